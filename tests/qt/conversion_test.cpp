// Conversions by clicking "转换" in the window: the same cases, and the
// same bytes in both boxes afterwards, as in the Windows program.
#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QClipboard>
#include <QTest>

#include "engine/convert_text.h"
#include "tests/qt/open_window.h"
#include "tests/support/click_cases.h"
#include "tests/support/plain_text_box.h"
#include "tests/support/sample_texts.h"

namespace uescape::qt_testing {
namespace {

using testing::Bytes;

class Conversion : public ::testing::Test {
 protected:
  OpenWindow open_;
};

TEST_F(Conversion, ClickNormalisesTheInputAndAppendsEscapes) {
  for (const testing::ClickCase& c : testing::ClickCases()) {
    open_.SetText(kOutputBox, "");
    open_.SetText(kInputBox, c.input);
    open_.Click();
    EXPECT_EQ(open_.Text(kInputBox), c.inputAfter) << c.name;
    EXPECT_EQ(open_.Text(kOutputBox), c.outputAppended) << c.name;
  }
}

// A push button clicks on a release over itself: pressed on "转换" and
// released outside it, it converts nothing.
TEST_F(Conversion, APressReleasedOutsideTheButtonConvertsNothing) {
  open_.SetText(kInputBox, "A");
  QPushButton* button = open_.button();
  QTest::mousePress(button, Qt::LeftButton, {}, button->rect().center());
  QTest::mouseMove(button, QPoint(button->width() / 2, button->height() + 100));
  QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(button->width() / 2, button->height() + 100));
  EXPECT_EQ(open_.Text(kInputBox), "A");
  EXPECT_EQ(open_.Text(kOutputBox), "");
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_EQ(open_.Text(kOutputBox), "\\u00E2") << "a click over the button converts";
}

TEST_F(Conversion, SecondClickAppendsTheSameEscapesAgain) {
  open_.SetText(kInputBox, "Ab1");
  open_.Click();
  open_.Click();
  EXPECT_EQ(open_.Text(kInputBox), "ab" + Bytes({0xD2, 0xBB}));
  EXPECT_EQ(open_.Text(kOutputBox), "\\u00E2\\u0062\\u4E00\\u00E2\\u0062\\u4E00");
}

TEST_F(Conversion, AppendGoesToTheEndWhereverTheCaretOrSelectionIs) {
  QPlainTextEdit* output = open_.box(kOutputBox);
  open_.SetText(kOutputBox, "typed by hand");
  QTextCursor selection(output->document());
  selection.setPosition(2);
  selection.setPosition(6, QTextCursor::KeepAnchor);  // a selection in the middle
  output->setTextCursor(selection);
  open_.SetText(kInputBox, "b");
  open_.Click();
  const std::string expected = "typed by hand\\u0062";
  EXPECT_EQ(open_.Text(kOutputBox), expected);
  EXPECT_EQ(output->textCursor().position(), static_cast<int>(expected.size()))
      << "the caret stands after the added text";
  EXPECT_FALSE(output->textCursor().hasSelection());

  QTextCursor caret(output->document());
  caret.setPosition(3);  // the caret in the middle
  output->setTextCursor(caret);
  open_.Click();
  EXPECT_EQ(open_.Text(kOutputBox), expected + "\\u0062");
  EXPECT_FALSE(output->document()->isUndoAvailable()) << "an append cannot be undone";
}

// Every form of line break a box can hold reads as CR LF, which is what
// the conversion turns into "\uFFFF".
TEST_F(Conversion, EveryLineBreakReadsAsCrLf) {
  QPlainTextEdit* input = open_.box(kInputBox);
  input->setPlainText(QStringLiteral("a\nb\rc\r\nd"));
  EXPECT_EQ(open_.Text(kInputBox), "a\r\nb\r\nc\r\nd");
  input->setPlainText(QStringLiteral("a"));
  QTextCursor end = input->textCursor();
  end.movePosition(QTextCursor::End);
  end.insertText(QString(QChar::LineSeparator) + QStringLiteral("b"));  // Shift+Enter
  EXPECT_EQ(open_.Text(kInputBox), "a\r\nb");
  open_.Click();
  EXPECT_EQ(open_.Text(kOutputBox), "\\u00E2\\uFFFF\\u0062");
}

// What code page 936 cannot hold reaches the conversion as "?", and the
// click writes the box back with it; everything else stays.
TEST_F(Conversion, CharactersOutsideCodePage936BecomeQuestionMarks) {
  struct Case {
    QString typed;
    std::string read;
  };
  const Case cases[] = {
      {QStringLiteral("a\U0001F600b"), "a?b"},                   // an emoji, two UTF-16 units
      {QStringLiteral("x\u00A0y"), "x?y"},                       // no-break space
      {QStringLiteral("\u20A9"), "?"},                           // won sign
      {QStringLiteral("\u00E9\u00B7"), Bytes({0xA8, 0xA6, 0xA1, 0xA4})},  // é and · are there
      {QString(QChar(u'\0')) + QStringLiteral("z"), "?z"},      // a NUL pasted in
  };
  for (const Case& c : cases) {
    open_.box(kInputBox)->setPlainText(c.typed);
    EXPECT_EQ(open_.Text(kInputBox), c.read) << c.typed.toStdString();
  }
  open_.box(kInputBox)->setPlainText(QStringLiteral("A\U0001F600"));
  open_.box(kOutputBox)->clear();
  open_.Click();
  EXPECT_EQ(open_.Text(kInputBox), "a?");
  EXPECT_EQ(open_.box(kInputBox)->toPlainText(), QStringLiteral("a?"));
  // The escape of "?" is whatever the table's last "?" stands behind.
  uescape::testing::PlainTextBox expectedIn("a?"), expectedOut;
  ConvertText(expectedIn, expectedOut);
  EXPECT_EQ(open_.Text(kOutputBox), View(expectedOut.text()));
}

TEST_F(Conversion, PastedTextConvertsLikeTypedText) {
  QApplication::clipboard()->setText(QStringLiteral("你好，世界！2026"));
  open_.box(kInputBox)->setFocus();
  QTest::keyClick(open_.box(kInputBox), Qt::Key_V, Qt::ControlModifier);
  open_.Click();
  EXPECT_EQ(open_.Text(kOutputBox), "\\u4F60\\u597D\\u4E16\\u754C\\u4E8C\\u96F6\\u4E8C\\u516D");
}

TEST(HugeInput, AThousandClicksLeaveAThousandCopies) {
  OpenWindow open;
  open.SetText(kInputBox, "A1\xD6\xD0");  // A1中
  for (int click = 0; click < 1000; ++click) open.Click();
  const std::string output = open.Text(kOutputBox);
  const std::string escapes = "\\u00E2\\u4E00\\u4E2D";
  ASSERT_EQ(output.size(), 1000 * escapes.size());
  for (std::size_t at = 0; at < output.size(); at += escapes.size()) {
    ASSERT_EQ(output.compare(at, escapes.size(), escapes), 0) << "at byte " << at;
  }
  EXPECT_EQ(open.Text(kInputBox), "a\xD2\xBB\xD6\xD0");
}

TEST(HugeInput, OutputPastSixtyFourKilobytesIsNotCutOff) {
  OpenWindow open;
  std::string input;
  for (int i = 0; i < 11000; ++i) input += "\xD2\xBB";  // 一
  open.SetText(kInputBox, input);
  open.Click();
  const std::string output = open.Text(kOutputBox);
  ASSERT_EQ(output.size(), 66000u);
  for (std::size_t at = 0; at < output.size(); at += 6) {
    ASSERT_EQ(output.compare(at, 6, "\\u4E00"), 0) << "at byte " << at;
  }
}

TEST(HugeInput, AMegabyteOfMixedTextConvertsWhole) {
  OpenWindow open;
  std::string input = testing::MixedGbkText(1 << 20);
  // Ending on a whole character, not on a lead byte or a CR cut from its
  // partner: then the box holds exactly these bytes.
  std::size_t last = 0;
  for (std::size_t at = 0; at < input.size();) {
    last = at;
    const auto byte = static_cast<unsigned char>(input[at]);
    const bool pair = at + 1 < input.size() && (byte >= 0x81 || (byte == '\r' && input[at + 1] == '\n'));
    at += pair ? 2 : 1;
  }
  if (const auto byte = static_cast<unsigned char>(input[last]); last + 1 == input.size() && (byte >= 0x81 || byte == '\r')) {
    input.pop_back();
  }
  open.SetText(kInputBox, input);
  open.SetText(kOutputBox, "kept ");
  // What the conversion must give for these bytes, worked out by the
  // engine between boxes in memory.
  testing::PlainTextBox expectedInput(input), expectedOutput;
  ConvertText(expectedInput, expectedOutput);
  open.Click();
  const std::string output = open.Text(kOutputBox);
  EXPECT_EQ(output.rfind("kept \\u", 0), 0u);
  EXPECT_GT(output.size(), 2'000'000u);
  // Compared by size and at the first difference: a megabyte of escapes
  // would flood the test's output.
  const std::string expected = "kept " + std::string(View(expectedOutput.text()));
  ASSERT_EQ(output.size(), expected.size());
  const auto difference = std::mismatch(output.begin(), output.end(), expected.begin());
  EXPECT_TRUE(difference.first == output.end()) << "first difference at byte " << (difference.first - output.begin());
  EXPECT_TRUE(open.Text(kInputBox) == std::string(View(expectedInput.text()))) << "the normalised input";
  EXPECT_GT(open.Text(kInputBox).size(), input.size()) << "digits became two-byte numerals";
}

}  // namespace
}  // namespace uescape::qt_testing
