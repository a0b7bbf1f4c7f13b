/* The library's calls, each made as a program makes them, for the fault
 * suite, which fails every allocation in turn while this runs: each call
 * must end with its bytes or with UESCAPE_NO_MEMORY, never abort; a
 * stream that said UESCAPE_NO_MEMORY must still be usable, and say so
 * again or go on. Exits 0 when every call kept to that. */
#include <stdio.h>
#include <string.h>

#include <uescape.h>

static int kept = 1;

static void expect(int ok, const char* what) {
  if (!ok) {
    kept = 0;
    printf("not kept: %s\n", what);
  }
}

static void one_call(unsigned mode, const char* input, const char* expected) {
  char output[256];
  const uescape_result result = uescape_convert(mode, input, strlen(input), output, sizeof output);
  if (result.status == UESCAPE_NO_MEMORY) return;
  expect(result.status == UESCAPE_OK && result.written == strlen(expected) &&
             memcmp(output, expected, result.written) == 0,
         "a whole text's bytes, or UESCAPE_NO_MEMORY");
}

static void streamed(unsigned mode, const char* input, const char* expected) {
  uescape_stream stream;
  char output[256];
  size_t at = 0, written = 0;
  memset(&stream, 0, sizeof stream);
  const int made = uescape_stream_init(&stream, mode);
  if (made == UESCAPE_NO_MEMORY) {
    expect(stream.state == NULL, "a stream that could not be made holds nothing");
    return;
  }
  expect(made == UESCAPE_OK, "a stream made ready");
  /* A byte at a time; a call that says UESCAPE_NO_MEMORY is made again. */
  for (int calls = 0; calls < 1000; ++calls) {
    const int last = input[at] == '\0' || input[at + 1] == '\0';
    stream.next_in = input + at;
    stream.avail_in = input[at] ? 1 : 0;
    stream.next_out = output + written;
    stream.avail_out = sizeof output - written;
    const int status = uescape_stream_convert(&stream, last ? UESCAPE_FINISH : UESCAPE_MORE);
    expect(status == UESCAPE_OK || status == UESCAPE_NO_MEMORY, "a stream's status");
    at += input[at] ? 1 - stream.avail_in : 0;
    written = (size_t)(stream.next_out - output);
    if (status == UESCAPE_OK && last) break;
  }
  expect(written == strlen(expected) && memcmp(output, expected, written) == 0, "a stream's bytes");
  uescape_stream_end(&stream);
}

int main(void) {
  static const char text[] = "A1 \xE4\xB8\xAD\r\n\xF0\x9F\x98\x80";
  one_call(UESCAPE_WINDOW_ESCAPES, text, "\\u00E2\\u4E00\\u7C14\\u4E2D\\uFFFF\\u4DFF");
  one_call(UESCAPE_WINDOW_ESCAPES | UESCAPE_LINES, text, "\\u00E2\\u4E00\\u7C14\\u4E2D\n\\u4DFF\n");
  one_call(UESCAPE_WINDOW_ESCAPES | UESCAPE_FROM_GBK, "A\xD6\xD0", "\\u00E2\\u4E2D");
  one_call(UESCAPE_OWN_ESCAPES, text, "A1 \\u4E2D\r\n\\uD83D\\uDE00");
  one_call(UESCAPE_DECODE, "\\u4E2D\\u6587", "\xE4\xB8\xAD\xE6\x96\x87");
  one_call(UESCAPE_DECODE | UESCAPE_TO_GBK, "\\u4E2D", "\xD6\xD0");
  streamed(UESCAPE_WINDOW_ESCAPES, text, "\\u00E2\\u4E00\\u7C14\\u4E2D\\uFFFF\\u4DFF");
  streamed(UESCAPE_OWN_ESCAPES, text, "A1 \\u4E2D\r\n\\uD83D\\uDE00");
  streamed(UESCAPE_DECODE, "\\u4E2D\\u6587", "\xE4\xB8\xAD\xE6\x96\x87");
  return kept ? 0 : 1;
}
