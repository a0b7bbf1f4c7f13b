/* A library preloaded into the filter (LD_PRELOAD) that fails one C
 * library call of its choice, the Nth after main begins, as an operator's
 * system might: a file that cannot be opened, read or written, a full
 * disk, memory that cannot be had, a thread that cannot start. It can also
 * interrupt every read and write once (EINTR) or cut each short, and
 * counts each call, so that a suite can fail every one in turn.
 *
 *   UESCAPE_FAIL_CALL    which call: open, read, write, close, fsync, rename,
 *                        mkostemp, fchmod, fstat, unlink, malloc (the C
 *                        library's and its users', operator new's among
 *                        them), new (C++'s operator new alone: under a
 *                        sanitizer, whose runtime's own allocations must go
 *                        through), pthread_create
 *   UESCAPE_FAIL_AT      N: that call's Nth after main fails (from 1)
 *   UESCAPE_FAIL_FROM    N: that call's Nth after main fails, and every
 *                        one after it, on every thread (memory that has run
 *                        out for good, two threads failing at once)
 *   UESCAPE_FAIL_MODE    eintr: every read and write fails with EINTR once
 *                        before it goes through; short: every read and
 *                        write moves at most half of what it is asked;
 *                        end-while-making: once a temporary file is made
 *                        (mkostemp), another thread runs out of memory
 *                        (calls the new handler, which ends the run) while
 *                        the call that made it has not yet returned
 *   UESCAPE_FAIL_COUNTS  a file where the counts are written at exit:
 *                        "NAME COUNT" a line
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdarg.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

enum Call { OPEN, READ, WRITE, CLOSE, FSYNC, RENAME, MKOSTEMP, FCHMOD, FSTAT, UNLINK, MALLOC, NEW, PTHREAD_CREATE, CALLS };
static const char* const names[CALLS] = {"open",   "read",   "write",  "close",  "fsync", "rename", "mkostemp",
                                         "fchmod", "fstat", "unlink", "malloc", "new",   "pthread_create"};
/* What each failure says, as the system would. */
static const int errors[CALLS] = {EACCES, EIO, ENOSPC, EIO, EIO, EIO, EACCES, EPERM, EIO, EIO, ENOMEM, ENOMEM, EAGAIN};

static atomic_int in_main;
static atomic_long counts[CALLS];
static atomic_long io_calls;
static int fail_call = -1;
static long fail_at;
static long fail_from;
static int interrupt_io, shorten_io, end_while_making;

static void read_settings(void) {
  const char* call = getenv("UESCAPE_FAIL_CALL");
  const char* at = getenv("UESCAPE_FAIL_AT");
  const char* mode = getenv("UESCAPE_FAIL_MODE");
  for (int i = 0; call && i < CALLS; ++i) {
    if (strcmp(call, names[i]) == 0) fail_call = i;
  }
  fail_at = at ? atol(at) : 0;
  const char* from = getenv("UESCAPE_FAIL_FROM");
  fail_from = from ? atol(from) : 0;
  interrupt_io = mode && strcmp(mode, "eintr") == 0;
  shorten_io = mode && strcmp(mode, "short") == 0;
  end_while_making = mode && strcmp(mode, "end-while-making") == 0;
}

/* Counts the call; whether it is the one to fail. */
static int fails(enum Call call) {
  if (!atomic_load(&in_main)) return 0;
  const long n = atomic_fetch_add(&counts[call], 1) + 1;
  return (int)call == fail_call && (n == fail_at || (fail_from > 0 && n >= fail_from));
}

static void* next(const char* name) { return dlsym(RTLD_NEXT, name); }

/* main, wrapped: counting starts with it. */
typedef int (*Main)(int, char**, char**);
static Main real_main;
static int counted_main(int argc, char** argv, char** env) {
  read_settings();
  atomic_store(&in_main, 1);
  return real_main(argc, argv, env);
}
int __libc_start_main(Main main, int argc, char** argv, void (*init)(void), void (*fini)(void),
                      void (*rtld_fini)(void), void* stack_end) {
  int (*start)(Main, int, char**, void (*)(void), void (*)(void), void (*)(void), void*) =
      (int (*)(Main, int, char**, void (*)(void), void (*)(void), void (*)(void), void*))next("__libc_start_main");
  real_main = main;
  return start(counted_main, argc, argv, init, fini, rtld_fini, stack_end);
}

__attribute__((destructor)) static void write_counts(void) {
  const char* path = getenv("UESCAPE_FAIL_COUNTS");
  if (!path) return;
  atomic_store(&in_main, 0);
  FILE* file = fopen(path, "w");
  if (!file) return;
  for (int i = 0; i < CALLS; ++i) fprintf(file, "%s %ld\n", names[i], atomic_load(&counts[i]));
  fclose(file);
}

#define FAIL_WITH(call, value) \
  do {                         \
    errno = errors[call];      \
    return value;              \
  } while (0)

/* Files. */
static int open_with(const char* symbol, const char* path, int flags, va_list rest) {
  mode_t mode = (flags & (O_CREAT | O_TMPFILE)) ? va_arg(rest, mode_t) : 0;
  if (fails(OPEN)) FAIL_WITH(OPEN, -1);
  return ((int (*)(const char*, int, ...))next(symbol))(path, flags, mode);
}
int open(const char* path, int flags, ...) {
  va_list rest;
  va_start(rest, flags);
  const int result = open_with("open", path, flags, rest);
  va_end(rest);
  return result;
}
int open64(const char* path, int flags, ...) {
  va_list rest;
  va_start(rest, flags);
  const int result = open_with("open64", path, flags, rest);
  va_end(rest);
  return result;
}

/* Reads and writes: failed, interrupted once each, or cut short. */
static int interrupted(void) { return interrupt_io && atomic_fetch_add(&io_calls, 1) % 2 == 0; }
static size_t shortened(size_t count) { return shorten_io && count > 1 ? (count + 1) / 2 : count; }

ssize_t read(int descriptor, void* buffer, size_t count) {
  if (fails(READ)) FAIL_WITH(READ, -1);
  if (atomic_load(&in_main) && interrupted()) {
    errno = EINTR;
    return -1;
  }
  return ((ssize_t(*)(int, void*, size_t))next("read"))(descriptor, buffer, shortened(count));
}
ssize_t __read_chk(int descriptor, void* buffer, size_t count, size_t room) {
  (void)room;
  return read(descriptor, buffer, count);
}
ssize_t write(int descriptor, const void* buffer, size_t count) {
  if (fails(WRITE)) FAIL_WITH(WRITE, -1);
  if (atomic_load(&in_main) && interrupted()) {
    errno = EINTR;
    return -1;
  }
  return ((ssize_t(*)(int, const void*, size_t))next("write"))(descriptor, buffer, shortened(count));
}
int close(int descriptor) {
  if (fails(CLOSE)) {
    ((int (*)(int))next("close"))(descriptor);  /* as Linux does: the descriptor is gone all the same */
    FAIL_WITH(CLOSE, -1);
  }
  return ((int (*)(int))next("close"))(descriptor);
}
int fsync(int descriptor) {
  if (fails(FSYNC)) FAIL_WITH(FSYNC, -1);
  return ((int (*)(int))next("fsync"))(descriptor);
}
int rename(const char* from, const char* to) {
  if (fails(RENAME)) FAIL_WITH(RENAME, -1);
  return ((int (*)(const char*, const char*))next("rename"))(from, to);
}
typedef void (*NewHandler)(void);
extern NewHandler _ZSt15get_new_handlerv(void);
static void* run_out_of_memory(void* handler) {
  ((NewHandler)handler)();
  return NULL;
}
int mkostemp(char* pattern, int flags) {
  if (fails(MKOSTEMP)) FAIL_WITH(MKOSTEMP, -1);
  const int descriptor = ((int (*)(char*, int))next("mkostemp"))(pattern, flags);
  const NewHandler handler = end_while_making ? _ZSt15get_new_handlerv() : NULL;
  if (descriptor >= 0 && handler) {
    /* The file exists; the run ends on another thread before the program
     * hears of it. */
    pthread_t thread;
    ((int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*))next("pthread_create"))(
        &thread, NULL, run_out_of_memory, (void*)handler);
    usleep(300000);
  }
  return descriptor;
}
int mkostemp64(char* pattern, int flags) { return mkostemp(pattern, flags); }
int fchmod(int descriptor, mode_t mode) {
  if (fails(FCHMOD)) FAIL_WITH(FCHMOD, -1);
  return ((int (*)(int, mode_t))next("fchmod"))(descriptor, mode);
}
int fstat(int descriptor, struct stat* status) {
  if (fails(FSTAT)) FAIL_WITH(FSTAT, -1);
  return ((int (*)(int, struct stat*))next("fstat"))(descriptor, status);
}
int fstat64(int descriptor, struct stat64* status) {
  if (fails(FSTAT)) FAIL_WITH(FSTAT, -1);
  return ((int (*)(int, struct stat64*))next("fstat64"))(descriptor, status);
}
int unlink(const char* path) {
  if (fails(UNLINK)) FAIL_WITH(UNLINK, -1);
  return ((int (*)(const char*))next("unlink"))(path);
}

/* Memory. dlsym may itself ask for memory before the next allocator is
 * known: that comes from a buffer of this library's, which is never freed. */
static char early[1 << 16];
static atomic_size_t early_used;
static void* (*next_malloc)(size_t);
static void* (*next_calloc)(size_t, size_t);
static void* (*next_realloc)(void*, size_t);
static void (*next_free)(void*);
static atomic_int finding;

static int find_allocator(void) {
  if (next_free) return 1;
  if (atomic_exchange(&finding, 1)) return 0;  /* dlsym asking, while it looks */
  next_malloc = (void* (*)(size_t))next("malloc");
  next_calloc = (void* (*)(size_t, size_t))next("calloc");
  next_realloc = (void* (*)(void*, size_t))next("realloc");
  next_free = (void (*)(void*))next("free");
  return next_free != NULL;
}
static void* early_memory(size_t size) {
  const size_t rounded = (size + 15) & ~(size_t)15;
  const size_t at = atomic_fetch_add(&early_used, rounded);
  return at + rounded <= sizeof early ? early + at : NULL;
}
static int is_early(void* address) { return (char*)address >= early && (char*)address < early + sizeof early; }

void* malloc(size_t size) {
  if (!find_allocator()) return early_memory(size);
  if (fails(MALLOC)) FAIL_WITH(MALLOC, NULL);
  return next_malloc(size);
}
void* calloc(size_t count, size_t size) {
  if (!find_allocator()) return early_memory(count * size);  /* zero: static storage */
  if (fails(MALLOC)) FAIL_WITH(MALLOC, NULL);
  return next_calloc(count, size);
}
void* realloc(void* address, size_t size) {
  if (!find_allocator()) return NULL;
  if (is_early(address)) {
    void* moved = malloc(size);
    if (moved) memcpy(moved, address, size);
    return moved;
  }
  if (fails(MALLOC)) FAIL_WITH(MALLOC, NULL);
  return next_realloc(address, size);
}
void free(void* address) {
  if (!address || is_early(address)) return;
  if (find_allocator()) next_free(address);
}

/* C++'s operator new, which a sanitizer's runtime takes for itself (so
 * that it never reaches malloc): failed as the C++ runtime fails it, by
 * calling the new handler (std::get_new_handler) and trying once more. */
static void* new_through(const char* symbol, size_t size) {
  if (fails(NEW)) {
    const NewHandler handler = _ZSt15get_new_handlerv();
    if (handler) handler();
  }
  return ((void* (*)(size_t))next(symbol))(size);
}
void* _Znwm(size_t size) { return new_through("_Znwm", size); }
void* _Znam(size_t size) { return new_through("_Znam", size); }

/* Threads. */
int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*body)(void*), void* argument) {
  if (fails(PTHREAD_CREATE)) return errors[PTHREAD_CREATE];
  return ((int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*))next("pthread_create"))(
      thread, attributes, body, argument);
}
