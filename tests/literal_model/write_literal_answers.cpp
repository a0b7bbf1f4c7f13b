// Writes the literal lookup's answer for every unit to a file, for the
// fuzz targets to read at start-up.
//   write_literal_answers FILE
#include <cstdio>

#include "tests/literal_model/literal_answers.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: write_literal_answers FILE\n");
    return 2;
  }
  return uescape::literal::LiteralAnswers::WriteAll(argv[1]) ? 0 : 1;
}
