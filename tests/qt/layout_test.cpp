// Where the window opens and how it and its controls are made.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QIcon>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QAccessible>
#include <QApplication>

#include "tests/qt/open_window.h"
#include "tests/support/placements.h"

namespace uescape::qt_testing {
namespace {

// The expected frame origin comes from a table keyed by the primary screen's size. A null result
// means the table has no row for this screen, and the test stops rather than compare against
// nothing.
TEST(Layout, WindowIsCentredByTruncationWithoutClamping) {
  const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
  const testing::Placement* expected = testing::PlacementOn(screen.width(), screen.height());
  ASSERT_NE(expected, nullptr) << "no expectation for a " << screen.width() << "x"
                               << screen.height() << " screen";
  OpenWindow open;
  // frameGeometry includes the window's frame, so the origin and the 860 by 755 size are the outer
  // edges, not the client area.
  const QRect frame = open.window().frameGeometry();
  EXPECT_EQ(frame.left(), expected->left);
  EXPECT_EQ(frame.top(), expected->top);
  EXPECT_EQ(frame.width(), 860);
  EXPECT_EQ(frame.height(), 755);
}

TEST(Layout, WindowHasMinimiseAndCloseButNoMaximiseNorTitleAndCannotBeResized) {
  OpenWindow open;
  const MainWindow& window = open.window();
  const Qt::WindowFlags flags = window.windowFlags();
  EXPECT_TRUE(flags.testFlag(Qt::Window));
  EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
  EXPECT_TRUE(flags.testFlag(Qt::WindowSystemMenuHint));
  EXPECT_TRUE(flags.testFlag(Qt::WindowMinimizeButtonHint));
  EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
  EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
  EXPECT_FALSE(flags.testFlag(Qt::WindowStaysOnTopHint));
  // Equal minimum and maximum sizes are how a fixed size shows. No particular value is checked
  // here.
  EXPECT_EQ(window.minimumSize(), window.maximumSize()) << "fixed size";
  EXPECT_TRUE(window.windowTitle().isEmpty());
  EXPECT_EQ(window.parentWidget(), nullptr) << "no owner";
  const QList<QSize> sizes = window.windowIcon().availableSizes();
  // The icon must offer at least these three square sizes. It may offer others as well.
  for (int size : {16, 32, 48}) EXPECT_TRUE(sizes.contains(QSize(size, size))) << size;
}

TEST(Layout, ControlsTheirPlacesKindsAndCaption) {
  OpenWindow open;
  struct Expected {
    ControlIdentity identity;
    const char* className;
    QRect place;  // in the window's client area, border included
  };
  const Expected controls[] = {
      {kInputBox, "QPlainTextEdit", QRect(8, 8, 300, 72)},
      {kConvertButton, "QPushButton", QRect(232, 96, 80, 32)},
      {kOutputBox, "QPlainTextEdit", QRect(8, 136, 768, 528)},
  };
  // className gives the most derived class that declares Q_OBJECT, so a control of another kind
  // fails here even where it would look alike.
  for (const Expected& expected : controls) {
    QWidget* control = open.window().Control(expected.identity);
    // ASSERT ends the test on a missing control, because every later line dereferences it.
    ASSERT_NE(control, nullptr) << expected.identity.name;
    EXPECT_STREQ(control->metaObject()->className(), expected.className);
    EXPECT_EQ(control->geometry(), expected.place) << expected.identity.name;
    EXPECT_EQ(control->parentWidget(), &open.window());
    EXPECT_TRUE(control->isVisible());
    EXPECT_TRUE(control->isEnabled());
    // The object name must equal the identity's name, because that is how a test from outside
    // finds a control with findChild.
    EXPECT_EQ(control->objectName().toStdString(), expected.identity.name);
  }
  EXPECT_EQ(open.button()->text(), QStringLiteral("转换"));
  // The button never becomes a default button, so Enter in the window does not click it. The
  // keyboard tests rely on this.
  EXPECT_FALSE(open.button()->autoDefault());
  EXPECT_FALSE(open.button()->isDefault());
  // Both boxes wrap at their own width, even inside a run with no spaces, and neither ever shows a
  // scroll bar.
  for (const ControlIdentity& identity : {kInputBox, kOutputBox}) {
    const QPlainTextEdit* box = open.box(identity);
    EXPECT_EQ(box->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_EQ(box->wordWrapMode(), QTextOption::WrapAnywhere);
    EXPECT_EQ(box->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(box->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_FALSE(box->isReadOnly());
    EXPECT_TRUE(box->toPlainText().isEmpty());
    // Only the Active colour group is checked. Inactive and disabled colours may differ.
    EXPECT_EQ(box->palette().color(QPalette::Active, QPalette::Text), QColor(Qt::black));
    EXPECT_EQ(box->palette().color(QPalette::Active, QPalette::Base), QColor(Qt::white));
  }
}

// A screen reader hears "输入", "转换" and "输出", as the accessibility
// layer reports them, not the units' names; nothing visible changes.
TEST(Layout, ControlsHaveNamesForScreenReaders) {
  OpenWindow open;
  const std::pair<ControlIdentity, QAccessible::Role> controls[] = {
      {kInputBox, QAccessible::EditableText},
      {kConvertButton, QAccessible::Button},
      {kOutputBox, QAccessible::EditableText},
  };
  for (const auto& [identity, role] : controls) {
    // The interface is looked up for the widget itself. A null result means the accessibility
    // layer has nothing for it.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(open.window().Control(identity));
    ASSERT_NE(accessible, nullptr) << identity.name;
    EXPECT_EQ(accessible->text(QAccessible::Name).toStdString(), identity.accessibleName) << identity.name;
    EXPECT_EQ(accessible->role(), role) << identity.name;
  }
  // These lines pin the identities' accessible names as well, so a change in the identity table
  // fails here and not only in the loop above.
  EXPECT_EQ(kInputBox.accessibleName, "输入");
  EXPECT_EQ(kConvertButton.accessibleName, "转换");
  EXPECT_EQ(kOutputBox.accessibleName, "输出");
}

// A line longer than the box wraps, an unbroken run of escapes too, and
// text taller than the box scrolls with the caret kept in view.
TEST(Layout, LongLinesWrapAndTheCaretStaysInView) {
  OpenWindow open;
  QPlainTextEdit* output = open.box(kOutputBox);
  std::string escapes;
  // 3000 escapes of six characters each make one unbroken line of 18,000 characters.
  for (int i = 0; i < 3000; ++i) escapes += "\\u4E00";
  open.SetText(kInputBox, "");
  open.SetText(kOutputBox, escapes);
  // Processing events lets the box lay out the new text before its lines and scroll range are
  // read.
  QApplication::processEvents();
  // With no line break in the text, the document holds a single block, so every extra line counted
  // comes from wrapping.
  EXPECT_EQ(output->document()->blockCount(), 1);
  EXPECT_GT(output->document()->firstBlock().layout()->lineCount(), 20) << "the run wraps";
  EXPECT_EQ(output->horizontalScrollBar()->maximum(), 0) << "no horizontal scrolling";

  // The output is filled by a real click, not by SetText, so the caret ends where the program's
  // own conversion leaves it.
  open.SetText(kInputBox, std::string(2000, '1'));
  output->setPlainText(QString());
  open.Click();
  QApplication::processEvents();
  const QRect caret = output->cursorRect();
  // cursorRect and the viewport's rect are in the same coordinates. A positive scroll value shows
  // that the text outgrew the box and did not simply fit.
  EXPECT_TRUE(output->viewport()->rect().contains(caret.center())) << "the caret is in view";
  EXPECT_GT(output->verticalScrollBar()->value(), 0) << "the box scrolled";
}

}  // namespace
}  // namespace uescape::qt_testing
