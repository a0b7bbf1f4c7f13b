// Focus and keys, as real key events through the application.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "tests/qt/open_window.h"

namespace uescape::qt_testing {
namespace {

class Keyboard : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(open_.Focus(), input()); }

  QWidget* input() const { return open_.box(kInputBox); }
  QWidget* button() const { return open_.button(); }
  QWidget* output() const { return open_.box(kOutputBox); }
  // Keys go where a user's would: to the control that has the focus.
  void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
  }
  void Type(const char* text) { QTest::keyClicks(QApplication::focusWidget(), text); }

  OpenWindow open_;
};

TEST_F(Keyboard, FirstFocusIsTheInputBoxWithTheCaretAtItsStart) {
  EXPECT_EQ(open_.box(kInputBox)->textCursor().position(), 0);
  EXPECT_FALSE(open_.box(kInputBox)->textCursor().hasSelection());
}

TEST_F(Keyboard, TabAndShiftTabCycleInputButtonOutput) {
  for (QWidget* next : {button(), output(), input(), button()}) {
    Press(Qt::Key_Tab);
    EXPECT_EQ(open_.Focus(), next);
  }
  // Qt reports Shift+Tab as Backtab with Shift held.
  for (QWidget* next : {input(), output(), button()}) {
    Press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(open_.Focus(), next);
  }
  EXPECT_EQ(open_.Text(kInputBox), "") << "Tab types nothing";
  EXPECT_EQ(open_.Text(kOutputBox), "");
}

TEST_F(Keyboard, TabWithControlIsTheBoxsOwn) {
  Press(Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(open_.Focus(), input()) << "only a plain Tab moves the focus";
}

// Only a plain Tab and Shift alone with Tab move the focus: with any other
// modifier the key is the control's, which keeps the focus (and does with
// the key what the toolkit's control does). Qt reports Tab with Shift as
// Backtab.
TEST_F(Keyboard, TabWithAnyOtherModifierIsTheControlsOwn) {
  struct Chord {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
  };
  const Chord chords[] = {
      {"Shift+Alt+Tab", Qt::Key_Backtab, Qt::ShiftModifier | Qt::AltModifier},
      {"Alt+Tab", Qt::Key_Tab, Qt::AltModifier},
      {"Ctrl+Shift+Tab", Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier},
      {"Ctrl+Tab", Qt::Key_Tab, Qt::ControlModifier},
  };
  for (QWidget* control : {input(), button(), output()}) {
    control->setFocus();
    for (const Chord& chord : chords) {
      Press(chord.key, chord.modifiers);
      EXPECT_EQ(open_.Focus(), control) << chord.name;
    }
  }
}

TEST_F(Keyboard, EnterTypesALineBreakInABoxAndNothingOnTheButton) {
  Type("A");
  Press(Qt::Key_Return);
  Type("B");
  EXPECT_EQ(open_.Text(kInputBox), "A\r\nB");

  Press(Qt::Key_Tab);
  ASSERT_EQ(open_.Focus(), button());
  Press(Qt::Key_Return);
  Press(Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_EQ(open_.Text(kOutputBox), "") << "Enter did not click the button";
  EXPECT_EQ(open_.Text(kInputBox), "A\r\nB");
}

TEST_F(Keyboard, SpaceOnTheButtonConverts) {
  open_.SetText(kInputBox, "A1");
  Press(Qt::Key_Tab);
  ASSERT_EQ(open_.Focus(), button());
  Press(Qt::Key_Space);
  EXPECT_EQ(open_.Text(kOutputBox), "\\u00E2\\u4E00");
  EXPECT_EQ(open_.Text(kInputBox), "a\xD2\xBB");
}

TEST_F(Keyboard, EscFromAnyControlClosesTheWindow) {
  for (int tabs = 0; tabs < 3; ++tabs) {
    OpenWindow other;
    for (int i = 0; i < tabs; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    other.SetText(kInputBox, "whatever is typed");
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, Qt::Key_Escape);
    EXPECT_FALSE(other.window().isVisible()) << "after " << tabs << " Tabs";
  }
}

TEST_F(Keyboard, FocusComesBackAfterSwitchingAway) {
  Press(Qt::Key_Tab);
  Press(Qt::Key_Tab);
  ASSERT_EQ(open_.Focus(), output());
  {
    OpenWindow other;
    ASSERT_TRUE(other.window().isActiveWindow());
    open_.window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&open_.window()));
    EXPECT_EQ(open_.Focus(), output());
  }
}

}  // namespace
}  // namespace uescape::qt_testing
