/* uescape.h: UEscape's conversions for programs, in C (C11) and C++.
 *
 * UEscape turns text into \uXXXX escapes and back. This library gives a
 * program the same bytes as the command `uescape-cli`, in three ways of
 * working, each named by a mode (below):
 *
 *   - the window's escapes: the escapes that UEscape's output box gains
 *     from one click on the text (capitals lowered, digits made Chinese
 *     numerals, each character looked up in the program's own table, which
 *     gives some characters another code point's escape and some none);
 *   - own escapes: each character of U+0080 and above as the escape of its
 *     own code point, as Java, JSON and JavaScript read them (beyond U+FFFF
 *     a UTF-16 surrogate pair's two escapes), every ASCII byte as it stands;
 *   - decoding: each \uXXXX back to its character, everything else as it
 *     stands.
 *
 * Text is UTF-8, or code page 936 (GBK) where the mode says so.
 *
 * Two shapes of call:
 *   - uescape_convert() converts a whole text in one call into a buffer
 *     of the caller's, of at least uescape_output_room() bytes. It keeps
 *     no state and allocates nothing: the fastest where the text is at hand.
 *   - a uescape_stream converts a text that comes in pieces, cut anywhere
 *     (inside a character or an escape too), into buffers of any size: the
 *     library advances the stream's pointers, and the caller calls again
 *     until all is taken and written. The pieces give the same bytes as the
 *     whole text in one call.
 *
 * The contract: no call aborts, exits or prints. Every call returns a
 * status (UESCAPE_OK, or one of the others below); a bad argument and a
 * failed allocation are statuses too. Streams are independent of each
 * other: use each from one thread at a time, and as many at once as there
 * are threads. They share the library's tables, which are read-only once
 * made (at the first call that needs them).
 */
#ifndef UESCAPE_H
#define UESCAPE_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32) && defined(UESCAPE_BUILDING_SHARED)
#define UESCAPE_API __declspec(dllexport)
#elif defined(_WIN32) && !defined(UESCAPE_STATIC)
#define UESCAPE_API __declspec(dllimport)
#elif defined(__GNUC__) && defined(UESCAPE_BUILDING_SHARED)
#define UESCAPE_API __attribute__((visibility("default")))
#else
#define UESCAPE_API
#endif

/* The version of this header. uescape_version() gives the library's. */
#define UESCAPE_VERSION "1.1.0"
#define UESCAPE_VERSION_MAJOR 1
#define UESCAPE_VERSION_MINOR 1
#define UESCAPE_VERSION_PATCH 0

/* ---- Modes: what a call does, as flags or'ed together ----------------- */

/* What is written (one of three; the window's escapes when none is named). */
#define UESCAPE_WINDOW_ESCAPES 0x00u /* the escapes of UEscape's output box */
#define UESCAPE_OWN_ESCAPES 0x01u    /* each character's own code point's */
#define UESCAPE_DECODE 0x02u         /* escapes back to text */

/* How the text is read and written. */
#define UESCAPE_FROM_GBK 0x10u /* the input is code page 936, not UTF-8 */
#define UESCAPE_TO_GBK 0x20u   /* with UESCAPE_DECODE: write code page 936, not UTF-8 */
#define UESCAPE_LINES 0x40u    /* with the window's escapes: each line a text of its own,
                                  its escapes ended by a line feed (as --lines) */

/* ---- Statuses --------------------------------------------------------- */

#define UESCAPE_OK 0            /* done: all input taken, all output written */
#define UESCAPE_OUTPUT_FULL 1   /* stream: the output buffer is full; give more room and call again.
                                   one call: the buffer is smaller than uescape_output_room() */
#define UESCAPE_MALFORMED (-1)  /* the input is not in its encoding: not UTF-8, or with
                                   UESCAPE_OWN_ESCAPES and UESCAPE_FROM_GBK, not code page 936
                                   (the window's escapes and decoding take every byte of code
                                   page 936 as it stands); the escapes of the text before the
                                   first bad byte are written, and its offset is given */
#define UESCAPE_BAD_ARGUMENT (-2) /* a null pointer, or a mode that is not one of the above */
#define UESCAPE_NO_MEMORY (-3)    /* an allocation failed; nothing else changed */
#define UESCAPE_BAD_VERSION (-4)  /* the header and the library do not match (uescape_stream_init) */

/* A sentence that says what a status means, in English; "unknown status"
 * for a number that is none. */
UESCAPE_API const char* uescape_status_text(int status);

/* The library's version, "MAJOR.MINOR.PATCH". */
UESCAPE_API const char* uescape_version(void);

/* The SIMD target that the conversions run on: the best that this
 * processor runs ("avx512vbmi2", "avx512", "avx2", "sse4", "ssse3" on
 * x86-64, "simd128" in WebAssembly, "portable" everywhere), chosen once,
 * when the library is loaded; or the one that the environment variable
 * UESCAPE_SIMD names, where this processor runs it (the library ignores
 * any other value; the filter uescape-cli refuses it). Every target gives
 * the same bytes.
 * Since 1.1. */
UESCAPE_API const char* uescape_simd_target(void);

/* ---- One call over a whole text --------------------------------------- */

/* The most that a conversion in `mode` writes for `input_length` bytes of
 * input: the room that uescape_convert() needs. Six bytes for each byte
 * at most, and a few more; SIZE_MAX where that does not fit in a size_t.
 * 0 for a mode that is none. */
UESCAPE_API size_t uescape_output_room(unsigned mode, size_t input_length);

typedef struct uescape_result {
  int status;     /* UESCAPE_OK, UESCAPE_MALFORMED, UESCAPE_OUTPUT_FULL, UESCAPE_BAD_ARGUMENT
                     or UESCAPE_NO_MEMORY */
  size_t read;    /* input bytes taken: all of them, or with UESCAPE_MALFORMED the offset of
                     the first bad byte, counted from 0 */
  size_t written; /* output bytes written */
} uescape_result;

/* Converts the whole text `input` (`input_length` bytes; `input` may be
 * NULL where the length is 0) in `mode` into `output`, which has room for
 * `output_room` bytes: at least uescape_output_room(mode, input_length),
 * or nothing is written and the status is UESCAPE_OUTPUT_FULL. The output
 * is not NUL-terminated. */
UESCAPE_API uescape_result uescape_convert(unsigned mode, const char* input, size_t input_length,
                                           char* output, size_t output_room);

/* ---- Streams: a text in pieces ---------------------------------------- */

struct uescape_state; /* the library's, opaque */

typedef struct uescape_stream {
  const char* next_in; /* the next input byte; advanced as input is taken */
  size_t avail_in;     /* how many bytes are there; counted down */
  uint64_t total_in;   /* input bytes taken so far in this text */

  char* next_out;      /* where the next output byte goes; advanced */
  size_t avail_out;    /* how much room is there; counted down */
  uint64_t total_out;  /* output bytes written so far in this text */

  /* With UESCAPE_MALFORMED: the offset of the first bad byte, counted
     from the text's first byte. */
  uint64_t malformed_at;

  /* The allocator, or NULL for malloc() and free(); set before
     uescape_stream_init(), both or neither (a stream with one alone is
     refused: UESCAPE_BAD_ARGUMENT). `opaque` is handed to both; `alloc`
     returns memory aligned for any object, as malloc() does, or NULL. */
  void* (*alloc)(void* opaque, size_t size);
  void (*free)(void* opaque, void* address);
  void* opaque;

  struct uescape_state* state;
} uescape_stream;

/* Makes `stream` ready for a text in `mode`: allocates its state (a few
 * tens of kilobytes, through `alloc`) and sets the counts to 0. The
 * pointers and counts of input and output are the caller's to set before
 * each call of uescape_stream_convert(). Returns UESCAPE_OK,
 * UESCAPE_BAD_ARGUMENT (also for an allocator of `alloc` or `free`
 * alone), UESCAPE_NO_MEMORY (the stream then holds nothing
 * to end), or UESCAPE_BAD_VERSION where the header the program was built
 * with is not of this library's major version or its stream is of another
 * size. */
#define uescape_stream_init(stream, mode) \
  uescape_stream_init_version((stream), (mode), UESCAPE_VERSION_MAJOR, sizeof(uescape_stream))
UESCAPE_API int uescape_stream_init_version(uescape_stream* stream, unsigned mode, int header_major,
                                            size_t stream_size);

/* Whether uescape_stream_convert() is given the text's last input. */
#define UESCAPE_MORE 0   /* more may come */
#define UESCAPE_FINISH 1 /* the input given, if any, ends the text */

/* Converts as much as it can of the `avail_in` bytes at `next_in` into the
 * `avail_out` bytes of room at `next_out`, advancing both and counting
 * them down. Any input and output buffers will do, of any size, cut
 * anywhere; what a cut leaves open (the first bytes of a character, of an
 * escape, of a CR LF) is kept in the state until the next call.
 *
 * Returns:
 *   UESCAPE_OK           with UESCAPE_MORE: all input taken (some may be
 *                        kept in the state); give more and call again.
 *                        With UESCAPE_FINISH: the text is whole and all of
 *                        it written; the stream is ready for the next text
 *                        (total_in and total_out keep this text's counts
 *                        until the next call, which starts them again).
 *   UESCAPE_OUTPUT_FULL  the output room ran out (input may be left):
 *                        give more room and call again. Nothing is lost.
 *   UESCAPE_MALFORMED    the input is not in its encoding: `malformed_at`
 *                        gives the first bad byte's offset in the text,
 *                        and the output holds the escapes of the text
 *                        before it (where it had room; else OUTPUT_FULL
 *                        comes first). Calls return it again until
 *                        uescape_stream_reset().
 *   UESCAPE_BAD_ARGUMENT a null stream, one without a state (ended, or
 *                        whose init failed), a copy of a stream, a null
 *                        pointer with a count above 0, or a `flush` that
 *                        is neither of the two above.
 *   UESCAPE_NO_MEMORY    the tables that the first conversion makes could
 *                        not be had: nothing was taken or written, and the
 *                        call may be made again.
 */
UESCAPE_API int uescape_stream_convert(uescape_stream* stream, int flush);

/* Forgets the text so far (what it kept, the counts, a malformed input)
 * and makes the stream ready for a new text in the same mode. */
UESCAPE_API int uescape_stream_reset(uescape_stream* stream);

/* Frees the stream's state (through `free`); the stream may then be made
 * ready again with uescape_stream_init(). A stream that holds nothing is
 * left as it is. */
UESCAPE_API void uescape_stream_end(uescape_stream* stream);

/* ---- A stream's state, saved and loaded ------------------------------ */

/* Writes what `stream` holds of its text so far (what a cut left open, its
 * counts, output not yet written) into `saved`, which has room for `room`
 * bytes, so that another stream of the same mode can go on from there with
 * uescape_stream_load(): in this process or in another with a library of
 * the same major version. The bytes hold no pointer and are the same on
 * every machine. Returns how many bytes the state takes; nothing is
 * written where that is more than `room` (a call with no room gives the
 * size). 0 for a stream that is not ready. Since 1.1. */
UESCAPE_API size_t uescape_stream_save(const uescape_stream* stream, void* saved, size_t room);

/* Makes the ready `stream` go on from a state that uescape_stream_save()
 * wrote (`size` bytes at `saved`), as if the saved stream's pieces had been
 * given to it. Returns UESCAPE_OK, or UESCAPE_BAD_ARGUMENT where the bytes
 * are not such a state, of this major version and of this stream's mode
 * (the stream is then as it was). Since 1.1. */
UESCAPE_API int uescape_stream_load(uescape_stream* stream, const void* saved, size_t size);

#ifdef __cplusplus
}
#endif

#endif /* UESCAPE_H */
