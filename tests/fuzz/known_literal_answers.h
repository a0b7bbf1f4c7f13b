// The literal lookup's answer for every unit, for the targets that run the
// whole literal procedure: each answer costs the literal lookup a walk of
// the whole table, so they are read at start-up from the file the build
// worked them out in (where there is none, they are remembered as they are
// asked for), and the fuzzer spends its time on new texts.
#pragma once

#include "tests/literal_model/literal_answers.h"
#include "tests/literal_model/literal_model.h"

#ifndef UESCAPE_LITERAL_ANSWERS_FILE
#define UESCAPE_LITERAL_ANSWERS_FILE ""
#endif

namespace uescape::fuzzing {

inline literal::LiteralAnswers& Answers() {
  static literal::LiteralAnswers answers(UESCAPE_LITERAL_ANSWERS_FILE);
  return answers;
}

// A literal::UnitLookup.
inline literal::Text KnownAnswer(const literal::Text& unit, literal::WalkRule) {
  return Answers().EscapeOf(unit);
}

}  // namespace uescape::fuzzing
