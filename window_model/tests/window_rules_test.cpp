// What follows from the window description, checked without any window.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "common/fatal_error_report.h"
#include "tests/support/memory_text_box.h"
#include "window_model/control_identities.h"
#include "common/event_lock.h"
#include "window_model/startup_steps.h"
#include "window_model/window_description.h"
#include "window_model/window_rules.h"

namespace uescape {
namespace {

// EXPECT_NE rather than ASSERT_NE, because gtest's ASSERT macros only work in functions that
// return void.
const WindowDescription& MainWindow() {
  const WindowDescription* description = LookUpWindowDescription(kMainWindowDescriptionId);
  EXPECT_NE(description, nullptr);
  return *description;
}

// Unit names in list order, so that orders compare as readable name lists.
std::vector<std::string> Names(const UnitList& units) {
  std::vector<std::string> names;
  for (const UnitDescription* unit : units) names.emplace_back(unit->name);
  return names;
}

// Input box, button, output box: both the creation order and the default tab order.
const std::vector<std::string> kInputButtonOutput = {"编辑框1", "按钮1", "编辑框2"};

TEST(WindowDescription, HoldsTheWindowThenItsControls) {
  const WindowDescription& description = MainWindow();
  // Four units: the window first, then the three controls, which the loop below reaches as
  // units[1] to units[3].
  ASSERT_EQ(description.units.size(), 4u);
  const UnitDescription* window = description.Window();
  ASSERT_EQ(window, &description.units[0]);
  EXPECT_EQ(window->id, kMainWindowUnitId);
  EXPECT_EQ(window->width, 860);
  EXPECT_EQ(window->height, 755);
  // One past the main id finds nothing, which the unknown-description fault relies on.
  EXPECT_EQ(LookUpWindowDescription(kMainWindowDescriptionId + 1), nullptr);

  struct Expected {
    ControlIdentity identity;
    UnitKind kind;
    int left, top, width, height;
  };
  // Rows follow the description: output box, button, input box, the reverse of the creation order.
  const Expected controls[] = {
      {kOutputBox, UnitKind::kEditBox, 8, 136, 768, 528},
      {kConvertButton, UnitKind::kButton, 232, 96, 80, 32},
      {kInputBox, UnitKind::kEditBox, 8, 8, 300, 72},
  };
  for (std::size_t i = 0; i < std::size(controls); ++i) {
    const UnitDescription& unit = description.units[i + 1];
    const Expected& expected = controls[i];
    EXPECT_EQ(unit.id, expected.identity.unitId) << unit.name;
    EXPECT_EQ(unit.name, expected.identity.name);
    EXPECT_EQ(unit.kind, expected.kind) << unit.name;
    EXPECT_EQ(unit.left, expected.left) << unit.name;
    EXPECT_EQ(unit.top, expected.top) << unit.name;
    EXPECT_EQ(unit.width, expected.width) << unit.name;
    EXPECT_EQ(unit.height, expected.height) << unit.name;
    EXPECT_EQ(unit.parent, kMainWindowUnitId) << unit.name;
    // Every control starts visible, enabled, a Tab stop with key 0 and no tag, so tab order falls
    // back to its tie rule and the not-built report quotes empty tags.
    EXPECT_TRUE(unit.visible && !unit.disabled && unit.stopsTab) << unit.name;
    EXPECT_EQ(unit.tabOrder, 0) << unit.name;
    EXPECT_TRUE(unit.tag.empty()) << unit.name;
  }
  // units[2] is the button, with its caption and its single click procedure; the boxes bind none.
  EXPECT_EQ(description.units[2].caption, "转换");
  ASSERT_EQ(description.units[2].events.size(), 1u);
  EXPECT_EQ(description.units[2].events[0].procedure, Procedure::kConvertText);
  EXPECT_TRUE(description.units[1].events.empty());
  EXPECT_TRUE(description.units[3].events.empty());
}

TEST(ControlIdentities, AreUniqueAndFoundByUnit) {
  std::set<std::int32_t> units;
  std::set<std::string_view> names;
  std::set<int> win32Ids;
  for (const ControlIdentity& control : kControls) {
    units.insert(control.unitId);
    names.insert(control.name);
    win32Ids.insert(control.win32Id);
    // FindControl must return the very array element, not another identity with equal fields.
    EXPECT_EQ(FindControl(control.unitId), &control);
  }
  EXPECT_EQ(units.size(), kControls.size());
  EXPECT_EQ(names.size(), kControls.size());
  EXPECT_EQ(win32Ids.size(), kControls.size());
  // The window unit itself has no control identity.
  EXPECT_EQ(FindControl(kMainWindowUnitId), nullptr);
}

// On Windows the controls are numbered in the order they are created,
// from 100 in steps of 10.
TEST(CreationOrder, IsTheReverseOfTheDescriptionAndGivesTheWin32Identifiers) {
  // Creation order input, button, output gives ids 100, 110 and 120 in turn.
  const UnitList order = CreationOrder(MainWindow());
  EXPECT_EQ(Names(order), kInputButtonOutput);
  int id = 100;
  for (const UnitDescription* unit : order) {
    const ControlIdentity* identity = FindControl(unit->id);
    ASSERT_NE(identity, nullptr);
    EXPECT_EQ(identity->win32Id, id) << unit->name;
    id += 10;
  }
}

TEST(TabOrder, SortsByKeyWithLaterUnitsFirstAmongEqualKeys) {
  const auto all = [](const UnitDescription&) { return true; };
  // With every key 0, later units come first among the ties: units 3, 2, 1 of the description,
  // that is input, button, output.
  EXPECT_EQ(Names(TabOrder(MainWindow(), all)), kInputButtonOutput);

  // Other descriptions: keys decide first; units that do not stop Tab, or
  // that the front end reports hidden or disabled, are left out.
  WindowDescription keyed = MainWindow();
  keyed.units[1].tabOrder = 2;  // the output box
  keyed.units[3].tabOrder = 1;  // the input box
  // Button key 0, input 1, output 2: lower keys come first, so button, input, output.
  EXPECT_EQ(Names(TabOrder(keyed, all)), (std::vector<std::string>{"按钮1", "编辑框1", "编辑框2"}));
  keyed.units[2].stopsTab = false;
  // Clearing the button's Tab stop drops it from the order.
  EXPECT_EQ(Names(TabOrder(keyed, all)), (std::vector<std::string>{"编辑框1", "编辑框2"}));
  const auto notTheInputBox = [](const UnitDescription& unit) { return unit.id != kInputBox.unitId; };
  // A front end that reports the input box hidden or disabled leaves only the output box.
  EXPECT_EQ(Names(TabOrder(keyed, notTheInputBox)), (std::vector<std::string>{"编辑框2"}));
  EXPECT_TRUE(TabOrder(keyed, [](const UnitDescription&) { return false; }).empty());
}

TEST(NextInTabOrder, CyclesForwardAndBackward) {
  const UnitList order = TabOrder(MainWindow(), [](const UnitDescription&) { return true; });
  const UnitDescription* input = order[0];
  const UnitDescription* button = order[1];
  const UnitDescription* output = order[2];
  struct Step {
    const UnitDescription* from;
    bool forward;
    const UnitDescription* to;
  };
  // Forward and backward wrap around the three; from nullptr, forward starts at the first and
  // backward at the last.
  const Step steps[] = {
      {input, true, button},   {button, true, output}, {output, true, input},
      {input, false, output},  {output, false, button}, {button, false, input},
      {nullptr, true, input},  {nullptr, false, output},
  };
  for (const Step& step : steps) {
    EXPECT_EQ(NextInTabOrder(order, step.from, step.forward), step.to)
        << (step.from ? step.from->name : "none") << (step.forward ? " forward" : " backward");
  }
  // An empty order has nothing to move to.
  EXPECT_EQ(NextInTabOrder({}, input, true), nullptr);
}

TEST(KeyActionFor, TabShiftTabAndEscWithTheirModifiersOnly) {
  struct Case {
    Key key;
    Modifiers modifiers;
    KeyAction action;
  };
  const Modifiers none, shift{.shift = true}, control{.control = true}, alt{.alt = true},
      controlShift{.control = true, .shift = true};
  // Tab moves focus only bare or with Shift alone; Ctrl, Alt or Ctrl+Shift pass it to the control,
  // and Esc closes only when pressed bare.
  const Case cases[] = {
      {Key::kTab, none, KeyAction::kFocusNext},
      {Key::kTab, shift, KeyAction::kFocusPrevious},
      {Key::kTab, control, KeyAction::kReachesControl},
      {Key::kTab, controlShift, KeyAction::kReachesControl},
      {Key::kTab, alt, KeyAction::kReachesControl},
      {Key::kEscape, none, KeyAction::kCloseWindow},
      {Key::kEscape, shift, KeyAction::kReachesControl},
      {Key::kEnter, none, KeyAction::kReachesControl},
      {Key::kOther, none, KeyAction::kReachesControl},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KeyActionFor(c.key, c.modifiers), c.action)
        << static_cast<int>(c.key) << " ctrl " << c.modifiers.control << " shift "
        << c.modifiers.shift << " alt " << c.modifiers.alt;
  }
}

class Boxes : public BoxProvider {
 public:
  testing::MemoryTextBox input{"Ab1"};
  testing::MemoryTextBox output{"kept "};
  // Every box but the input box is answered with the output box.
  TextBox& Box(const ControlIdentity& box) override {
    return box.unitId == kInputBox.unitId ? static_cast<TextBox&>(input) : output;
  }
};

TEST(RunBoundProcedures, TheButtonsClickConvertsAndNothingRunsUnderTheEventLock) {
  const WindowDescription& description = MainWindow();
  const UnitDescription& button = description.units[2];
  Boxes boxes;
  // The output box binds no procedure, so its click touches neither box.
  RunBoundProcedures(description.units[1], UnitEvent::kClick, boxes);  // the output box
  EXPECT_TRUE(boxes.input.calls().empty());

  // While the event lock is held, the button's click runs nothing either.
  HoldEventLock();
  RunBoundProcedures(button, UnitEvent::kClick, boxes);
  ReleaseEventLock();
  EXPECT_TRUE(boxes.input.calls().empty());

  // Unlocked, the click rewrites the input box and appends the escaped form after the output's
  // existing "kept ".
  RunBoundProcedures(button, UnitEvent::kClick, boxes);
  EXPECT_EQ(boxes.input.text(), "ab\xD2\xBB");
  EXPECT_EQ(boxes.output.text(), "kept \\u00E2\\u0062\\u4E00");
}

// The start-up reports, each as its fault asks for it.
void AskForStartupFault(const char* fault) {
#ifdef _WIN32
  // _putenv_s on Windows, setenv elsewhere; the faults read the variable at each call, so setting
  // it mid-test takes effect at once.
  _putenv_s("UESCAPE_TEST_STARTUP_FAULT", fault);
#else
  setenv("UESCAPE_TEST_STARTUP_FAULT", fault, 1);
#endif
}

// The sink throws so that ReportOf regains control at the first report and the step goes no
// further.
struct ThrownReport {
  FatalError error;
};

void ThrowReport(const FatalError& error) { throw ThrownReport{error}; }

class StartupSteps : public ::testing::Test {
 protected:
  // The previous sink is kept and put back in TearDown, so other tests run with the sink they had.
  void SetUp() override { previous_ = SetFatalErrorSink(&ThrowReport); }
  void TearDown() override {
    SetFatalErrorSink(previous_);
    // Clears the fault for the next test and releases the event lock as often as it is still held,
    // as after a test that stopped between Hold and Release.
    AskForStartupFault("");
    while (EventLockHeld()) ReleaseEventLock();
  }
  // The report text of the first fatal error the step raises, or "(no report)" when the step
  // returns normally.
  static std::string ReportOf(void (*step)()) {
    try {
      step();
    } catch (const ThrownReport& report) {
      return FatalErrorReportText(report.error);
    }
    return "(no report)";
  }
  FatalErrorSink previous_ = nullptr;
};

TEST_F(StartupSteps, ReadTheDescriptionOrReportWhyNot) {
  // With no fault asked for, the result is the very object the lookup gives.
  EXPECT_EQ(&ReadMainWindowDescription(), &MainWindow());
  AskForStartupFault("unreadable-description");
  EXPECT_EQ(ReportOf([] { ReadMainWindowDescription(); }),
            "运行时出错!\r\n\r\n错误信息：载入窗口模板数据段出错!\r\n\r\n0, 0\r\n");
  AskForStartupFault("unknown-description");
  // The report names the main description id, not the one actually looked up.
  EXPECT_EQ(ReportOf([] { ReadMainWindowDescription(); }),
            "运行时出错!\r\n\r\n错误信息：载入启动窗口失败\r\n\r\n1375797249, 0\r\n未找到所指定的窗口\r\n");
  // The built description's tags are empty, so both detail lines are a bare pair of quotes.
  EXPECT_EQ(ReportOf([] { ReportWindowNotBuilt(MainWindow()); }),
            "运行时出错!\r\n\r\n错误信息：载入启动窗口失败\r\n\r\n1375797249, 0\r\n\"\"\r\n\"\"\r\n");
}

}  // namespace
}  // namespace uescape
