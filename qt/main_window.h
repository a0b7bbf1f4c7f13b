// The main window on Qt: built from its description, it owns the two boxes
// and the button, keeps the focus rules and looks at every key press meant
// for it or its controls before the control does.
#pragma once

#include <QWidget>

#include <cstdint>
#include <memory>
#include <vector>

#include "window_model/control_identities.h"
#include "window_model/window_description.h"

namespace uescape {

class MainWindow : public QWidget {
 public:
  // Builds the window and its controls from `description`, hidden.
  // Returns nullptr when the description holds no window.
  static std::unique_ptr<MainWindow> Build(const WindowDescription& description);
  ~MainWindow() override;

  // Shows the controls, then the window, centred on the primary screen,
  // and gives the first focus.
  void Show();

  QWidget* Control(const ControlIdentity& identity) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool event(QEvent* event) override;

 private:
  struct BuiltControl {
    const UnitDescription* unit;
    QWidget* widget;
  };

  explicit MainWindow(const WindowDescription& description);
  void CreateControls();
  QWidget* WidgetOfUnit(std::int32_t unitId) const;
  std::vector<const UnitDescription*> CurrentTabOrder() const;
  void FocusFirst();
  void MoveFocus(bool forward);
  void Click(const UnitDescription& unit);
  // Keeps the outer size, frame included, at the description's, once the
  // window system says how wide its frame is.
  void KeepOuterSize();
  const BuiltControl* ControlOf(const QWidget* widget) const;

  const WindowDescription& description_;
  const UnitDescription& window_;
  std::vector<BuiltControl> controls_;
  bool hadFrame_ = false;  // the window system has shown a frame around the window
};

}  // namespace uescape
