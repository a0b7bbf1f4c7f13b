// The click writes the input box eleven times with nothing shown between
// the writes; the box keeps them until the run ends. What the user is left
// with must be what eleven real writes leave: the text, the caret and
// selection, the scroll position and the undo history; and every read in
// between must give what a read after a real write would.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>
#include <QTextCursor>

#include <string>
#include <vector>

#include "engine/convert_text.h"
#include "qt/qt_edit_box.h"
#include "tests/qt/open_window.h"
#include "tests/support/click_cases.h"

namespace uescape::qt_testing {
namespace {

using testing::Bytes;

// What a user can see of a box, and what Ctrl+Z would do to it.
struct BoxState {
  QString text;
  int position;
  int anchor;
  int scrolledDown;
  int scrolledRight;
  bool canUndo;
  bool canRedo;
  bool modified;
  bool operator==(const BoxState&) const = default;
};

void PrintTo(const BoxState& s, std::ostream* out) {
  *out << "{" << s.text.size() << " characters, caret " << s.position << " anchor " << s.anchor << ", scrolled "
       << s.scrolledDown << " down " << s.scrolledRight << " right, undo " << s.canUndo << " redo " << s.canRedo
       << " modified " << s.modified << "}";
}

BoxState StateOf(QPlainTextEdit* box) {
  QApplication::processEvents();
  return {box->document()->toRawText(),
          box->textCursor().position(),
          box->textCursor().anchor(),
          box->verticalScrollBar()->value(),
          box->horizontalScrollBar()->value(),
          box->document()->isUndoAvailable(),
          box->document()->isRedoAvailable(),
          box->document()->isModified()};
}

// How the user left the box before the click.
enum class Before { kCaretInside, kSelection, kScrolledToEnd, kTypedAndUndone, kCaretAtStartScrolledAway };

void Prepare(QPlainTextEdit* box, const QString& text, Before before) {
  box->setPlainText(text);
  QTextCursor cursor(box->document());
  switch (before) {
    case Before::kCaretInside:
      cursor.setPosition(static_cast<int>(text.size() / 2));
      break;
    case Before::kSelection:
      cursor.setPosition(1);
      cursor.setPosition(static_cast<int>(text.size() - 1), QTextCursor::KeepAnchor);
      break;
    case Before::kScrolledToEnd:
      cursor.movePosition(QTextCursor::End);
      break;
    case Before::kTypedAndUndone:
      // Something to undo and something to redo.
      cursor.movePosition(QTextCursor::End);
      box->setTextCursor(cursor);
      box->insertPlainText(QStringLiteral("x"));
      box->insertPlainText(QStringLiteral("y"));
      box->undo();
      cursor = box->textCursor();
      break;
    case Before::kCaretAtStartScrolledAway:
      // The caret left at the start, the view scrolled with the scroll bars.
      box->setTextCursor(cursor);
      QApplication::processEvents();
      box->verticalScrollBar()->setValue(box->verticalScrollBar()->maximum());
      box->horizontalScrollBar()->setValue(box->horizontalScrollBar()->maximum());
      QApplication::processEvents();
      return;
  }
  box->setTextCursor(cursor);
  box->ensureCursorVisible();
  QApplication::processEvents();
}

// A long line, so that the box has lines to scroll down and, unwrapped,
// across.
QString Long(const QString& piece) { return piece.repeated(400); }

TEST(InputBoxWrites, ClickLeavesTheInputBoxAsElevenRealWritesWould) {
  const QString texts[] = {
      QStringLiteral("\u4E2D\u6587\n\u4E2D\u6587"),          // left as it was
      QStringLiteral("\u4E2D\u6587A\n1b"),                   // lowered, a numeral put in
      Long(QStringLiteral("\u4E2D\u6587\u3002")),            // long, left as it was
      Long(QStringLiteral("\u4E2D\u6587 7\n")),              // long, a numeral in every line
      QStringLiteral("a\U0001F600b\u00A0c"),                 // read as "a?b?c": the box gets the "?"s
      QString(QChar(u'\0')) + QStringLiteral("z"),           // a NUL, read as "?"
      QStringLiteral("a") + QChar(QChar::LineSeparator) + QStringLiteral("b"),  // Shift+Enter
  };
  for (const QString& text : texts) {
    for (Before before : {Before::kCaretInside, Before::kSelection, Before::kScrolledToEnd,
                          Before::kTypedAndUndone, Before::kCaretAtStartScrolledAway}) {
      for (bool wraps : {true, false}) {
        OpenWindow clicked;
        OpenWindow written;
        for (OpenWindow* open : {&clicked, &written}) {
          open->box(kInputBox)->setLineWrapMode(wraps ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
          Prepare(open->box(kInputBox), text, before);
        }
        ASSERT_EQ(StateOf(clicked.box(kInputBox)), StateOf(written.box(kInputBox)));
        clicked.Click();
        {
          QtEditBox input(written.box(kInputBox));
          QtEditBox output(written.box(kOutputBox));
          ConvertText(input, output);
        }
        const std::string name = text.left(12).toStdString() + " before " + std::to_string(static_cast<int>(before)) +
                                 (wraps ? " wrapped" : " unwrapped");
        EXPECT_EQ(StateOf(clicked.box(kInputBox)), StateOf(written.box(kInputBox))) << name;
        EXPECT_EQ(clicked.Text(kOutputBox), written.Text(kOutputBox)) << name;
      }
    }
  }
}

// Each text the conversion might write, then written again as it was
// read back: a read after each write gives what it gives after a real one.
TEST(InputBoxWrites, EachReadGivesWhatTheBoxWouldGive) {
  const std::vector<std::string> writes = {
      "a\rb\nc\r\nd",                          // every line break
      Bytes({0xD6, 0xD0, 0xD6}),               // a lead byte at the end
      Bytes({0x81, 0x20, 0x41}),               // a lead byte before a byte no pair has
      Bytes({0x80, 0xFF, 0x41}),               // bytes no character has alone
      Bytes({0xA2, 0xE3}),                     // a pair with no character
      "",                                      // nothing
      "plain",
  };
  OpenWindow open;
  QPlainTextEdit* box = open.box(kInputBox);
  QPlainTextEdit real;
  for (const std::string& first : writes) {
    box->setPlainText(QStringLiteral("before"));
    real.setPlainText(QStringLiteral("before"));
    QtEditBox deferred(box, QtEditBox::Writes::kDeferred);
    QtEditBox immediate(&real);
    ASSERT_EQ(View(deferred.GetText()), View(immediate.GetText()));
    std::string text = first;
    for (int write = 0; write < 3; ++write) {
      deferred.SetText(Text(text.data(), text.size()));
      immediate.SetText(Text(text.data(), text.size()));
      const Text readBack = immediate.GetText();
      EXPECT_EQ(View(deferred.GetText()), View(readBack)) << first << " write " << write;
      text.assign(readBack.data(), readBack.size());
    }
    deferred.Flush();
    EXPECT_EQ(box->document()->toRawText(), real.document()->toRawText()) << first;
  }
}

}  // namespace
}  // namespace uescape::qt_testing
