/* The library from C, as a C program uses it: each call, from a C11
 * compiler with every warning, against the shared library (and, under
 * Wine, uescape.dll). Prints "N passed, N failed". */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <uescape.h>

static int passed, failed;

static void check(int ok, const char* what) {
  if (ok) {
    ++passed;
  } else {
    ++failed;
    printf("FAILED: %s\n", what);
  }
}

/* One call into a buffer of the room asked for; the output compared. */
static void check_one_call(unsigned mode, const char* input, size_t length, const char* expected, int status,
                           const char* what) {
  size_t room = uescape_output_room(mode, length);
  char* output = malloc(room);
  if (output == NULL) {
    check(0, "malloc");
    return;
  }
  uescape_result result = uescape_convert(mode, input, length, output, room);
  check(result.status == status && result.written == strlen(expected) &&
            memcmp(output, expected, result.written) == 0,
        what);
  free(output);
}

int main(void) {
  /* 中文 in UTF-8 and in code page 936 */
  static const char zhongwen[] = "\xE4\xB8\xAD\xE6\x96\x87";
  static const char zhongwen_gbk[] = "\xD6\xD0\xCE\xC4";

  check_one_call(UESCAPE_WINDOW_ESCAPES, "A1", 2, "\\u00E2\\u4E00", UESCAPE_OK, "the window's escapes");
  check_one_call(UESCAPE_OWN_ESCAPES, zhongwen, 6, "\\u4E2D\\u6587", UESCAPE_OK, "own escapes");
  check_one_call(UESCAPE_OWN_ESCAPES | UESCAPE_FROM_GBK, zhongwen_gbk, 4, "\\u4E2D\\u6587", UESCAPE_OK,
                 "own escapes from code page 936");
  check_one_call(UESCAPE_DECODE, "\\u4E2D\\u6587", 12, zhongwen, UESCAPE_OK, "decoding");
  check_one_call(UESCAPE_DECODE | UESCAPE_TO_GBK, "\\u4E2D\\u6587", 12, zhongwen_gbk, UESCAPE_OK,
                 "decoding to code page 936");
  check_one_call(UESCAPE_WINDOW_ESCAPES | UESCAPE_LINES, "a\nb", 3, "\\u00E2\n\\u0062\n", UESCAPE_OK, "lines");
  check_one_call(UESCAPE_OWN_ESCAPES, "a\xFF", 2, "a", UESCAPE_MALFORMED, "malformed input");

  /* A stream fed a byte at a time, into three bytes of room at a time. */
  {
    uescape_stream stream;
    char output[64], room[3];
    size_t written = 0, at;
    int status = UESCAPE_OK;
    memset(&stream, 0, sizeof stream);
    check(uescape_stream_init(&stream, UESCAPE_OWN_ESCAPES) == UESCAPE_OK, "stream made ready");
    for (at = 0; at <= 6 && status >= 0; ++at) {
      stream.next_in = zhongwen + at;
      stream.avail_in = at < 6 ? 1 : 0;
      do {
        stream.next_out = room;
        stream.avail_out = sizeof room;
        status = uescape_stream_convert(&stream, at < 6 ? UESCAPE_MORE : UESCAPE_FINISH);
        memcpy(output + written, room, sizeof room - stream.avail_out);
        written += sizeof room - stream.avail_out;
      } while (status == UESCAPE_OUTPUT_FULL);
    }
    check(status == UESCAPE_OK && written == 12 && memcmp(output, "\\u4E2D\\u6587", 12) == 0,
          "a stream cut inside characters");
    check(stream.total_in == 6 && stream.total_out == 12, "a stream's counts");
    uescape_stream_end(&stream);
    check(stream.state == NULL, "stream ended");
  }

  check(uescape_convert(UESCAPE_OWN_ESCAPES | UESCAPE_DECODE, "a", 1, NULL, 0).status == UESCAPE_BAD_ARGUMENT,
        "a mode that is none");
  check(strcmp(uescape_version(), UESCAPE_VERSION) == 0, "the version");
  check(uescape_simd_target() != NULL && uescape_simd_target()[0] != '\0', "the SIMD target");
  check(strcmp(uescape_status_text(UESCAPE_MALFORMED), "the input is not in its encoding") == 0, "status text");

  printf("%d passed, %d failed\n", passed, failed);
  return failed == 0 ? 0 : 1;
}
