#include "qt/main_window.h"

#include <QApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

#include "qt/qt_edit_box.h"
#include "qt/x11_window_hints.h"
#include "window_model/window_rules.h"

// The icons are compiled in; a static library's resources are registered
// only when asked for (and the asking must stand outside any namespace).
static void RegisterProgramResources() { Q_INIT_RESOURCE(uescape); }

namespace uescape {
namespace {

// A caption bar with the system menu, minimise and close; no maximise.
constexpr Qt::WindowFlags kWindowFlags = Qt::Window | Qt::CustomizeWindowHint |
                                         Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                         Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;

QIcon ProgramIcon() {
  RegisterProgramResources();
  QIcon icon;
  for (int size : {16, 32, 48}) {
    icon.addFile(QStringLiteral(":/uescape/uescape-%1.png").arg(size), QSize(size, size));
  }
  return icon;
}

QPlainTextEdit* MakeBox(QWidget* parent) {
  auto* box = new QPlainTextEdit(parent);
  // Lines wrap at the right edge, wherever it falls, so an unbroken run
  // of escapes wraps too. (Wrapping at word breaks where there are any
  // costs Qt time quadratic in the length of an unbroken run: nearly a
  // minute for the escapes of 160,000 characters.) No scroll bars.
  box->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  box->setWordWrapMode(QTextOption::WrapAnywhere);
  box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Black on white; the selection shows only while the box has the focus.
  QPalette palette = box->palette();
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    palette.setColor(group, QPalette::Text, Qt::black);
    palette.setColor(group, QPalette::Base, Qt::white);
  }
  palette.setColor(QPalette::Inactive, QPalette::Highlight, Qt::white);
  palette.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::black);
  box->setPalette(palette);
  box->setFocusPolicy(Qt::StrongFocus);
  return box;
}

QPushButton* MakeButton(const UnitDescription& unit, QWidget* parent) {
  auto* button = new QPushButton(QString::fromUtf8(unit.caption.data(),
                                                   static_cast<qsizetype>(unit.caption.size())),
                                 parent);
  // An ordinary push button: never the default, so Enter never clicks it.
  button->setAutoDefault(false);
  button->setDefault(false);
  button->setFocusPolicy(Qt::StrongFocus);
  return button;
}

Key KeyOf(const QKeyEvent& event) {
  switch (event.key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:  // Qt's name for Shift+Tab; the Shift is in the modifiers
      return Key::kTab;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return Key::kEnter;
    case Qt::Key_Escape:
      return Key::kEscape;
    default:
      return Key::kOther;
  }
}

Modifiers ModifiersOf(const QKeyEvent& event) {
  const Qt::KeyboardModifiers held = event.modifiers();
  return {.control = held.testFlag(Qt::ControlModifier) || held.testFlag(Qt::MetaModifier),
          .shift = held.testFlag(Qt::ShiftModifier),
          .alt = held.testFlag(Qt::AltModifier)};
}

}  // namespace

MainWindow::MainWindow(const WindowDescription& description)
    : QWidget(nullptr, kWindowFlags), description_(description), window_(*description.Window()) {}

std::unique_ptr<MainWindow> MainWindow::Build(const WindowDescription& description) {
  if (description.Window() == nullptr) return nullptr;
  std::unique_ptr<MainWindow> window(new MainWindow(description));
  window->setObjectName(QString::fromLatin1(kMainWindowObjectName));
  window->setWindowTitle(QString());
  // An empty title alone is not enough: for a window with none, Qt hands
  // the window system the application's name instead, unless a display
  // name is set, which it adds to every title. An empty display name
  // keeps the caption bar and the taskbar empty.
  QGuiApplication::setApplicationDisplayName(QStringLiteral(""));
  window->setWindowIcon(ProgramIcon());
  // Until the window system tells the frame's width, the whole outer size
  // is taken for the inside; KeepOuterSize corrects it.
  window->setFixedSize(window->window_.width, window->window_.height);
  window->CreateControls();
  // The window's keyboard rules see every key press before its control.
  qApp->installEventFilter(window.get());
  return window;
}

MainWindow::~MainWindow() { qApp->removeEventFilter(this); }

void MainWindow::CreateControls() {
  for (const UnitDescription* unit : CreationOrder(description_)) {
    QWidget* widget = nullptr;
    if (unit->kind == UnitKind::kEditBox) {
      widget = MakeBox(this);
    } else {
      auto* button = MakeButton(*unit, this);
      QObject::connect(button, &QPushButton::clicked, this, [this, unit] { Click(*unit); });
      widget = button;
    }
    widget->setObjectName(QString::fromUtf8(unit->name.data(), static_cast<qsizetype>(unit->name.size())));
    if (const ControlIdentity* identity = FindControl(unit->id)) {
      widget->setAccessibleName(QString::fromUtf8(identity->accessibleName.data(),
                                                  static_cast<qsizetype>(identity->accessibleName.size())));
    }
    // Client-relative place and outer size, border included.
    widget->setGeometry(unit->left, unit->top, unit->width, unit->height);
    widget->setEnabled(!unit->disabled);
    widget->hide();
    controls_.push_back({unit, widget});
  }
}

void MainWindow::Show() {
  for (const BuiltControl& control : controls_) {
    if (control.unit->visible) control.widget->show();
  }
  // Centred on the primary screen, truncating, work area and screen edges
  // not considered: the window may lie partly off the screen.
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  move(screen.x() + (screen.width() - window_.width) / 2,
       screen.y() + (screen.height() - window_.height) / 2);
  show();
  OfferOnlyMoveMinimiseAndClose(*this);
  activateWindow();
  // From then on Qt keeps the rule for switching away and back: a window
  // that is activated again gives the focus back to the control that had
  // it last.
  FocusFirst();
}

QWidget* MainWindow::Control(const ControlIdentity& identity) const {
  return WidgetOfUnit(identity.unitId);
}

QWidget* MainWindow::WidgetOfUnit(std::int32_t unitId) const {
  for (const BuiltControl& control : controls_) {
    if (control.unit->id == unitId) return control.widget;
  }
  return nullptr;
}

const MainWindow::BuiltControl* MainWindow::ControlOf(const QWidget* widget) const {
  for (const BuiltControl& control : controls_) {
    if (control.widget == widget || control.widget->isAncestorOf(widget)) return &control;
  }
  return nullptr;
}

UnitList MainWindow::CurrentTabOrder() const {
  return TabOrder(description_, [this](const UnitDescription& unit) {
    const QWidget* widget = WidgetOfUnit(unit.id);
    return widget != nullptr && widget->isVisible() && widget->isEnabled();
  });
}

void MainWindow::FocusFirst() {
  const UnitList order = CurrentTabOrder();
  if (!order.empty()) WidgetOfUnit(order.front()->id)->setFocus(Qt::OtherFocusReason);
}

void MainWindow::MoveFocus(bool forward) {
  const BuiltControl* current = ControlOf(QApplication::focusWidget());
  const UnitDescription* next =
      NextInTabOrder(CurrentTabOrder(), current ? current->unit : nullptr, forward);
  if (next == nullptr) return;
  // A plain focus move: entering a box keeps its caret and selection.
  WidgetOfUnit(next->id)->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  if (widget == nullptr || (widget != this && !isAncestorOf(widget))) return false;
  const auto& key = static_cast<const QKeyEvent&>(*event);
  return ApplyKeyRules(
      KeyOf(key), ModifiersOf(key), [this](bool forward) { MoveFocus(forward); },
      [this] { close(); });
}

bool MainWindow::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
      KeepOuterSize();
      break;
    case QEvent::WindowStateChange:
      // The window has one size. A window manager may still put it into
      // full screen or maximise it (some offer that to every window): it
      // is taken back at once, and the window manager puts the window
      // back where it stood.
      if (windowState() & (Qt::WindowFullScreen | Qt::WindowMaximized)) {
        QMetaObject::invokeMethod(
            this, [this] { setWindowState(windowState() & ~(Qt::WindowFullScreen | Qt::WindowMaximized)); },
            Qt::QueuedConnection);
      }
      break;
    default:
      break;
  }
  return QWidget::event(event);
}

void MainWindow::KeepOuterSize() {
  const QWindow* handle = windowHandle();
  if (handle == nullptr) return;
  const QMargins frame = handle->frameMargins();
  // A frame that goes away is a full screen or a maximised state, for the
  // moment before that is taken back: there is no frame to measure then.
  if (frame.isNull() && hadFrame_) return;
  if (windowState() & (Qt::WindowFullScreen | Qt::WindowMaximized)) return;
  hadFrame_ = hadFrame_ || !frame.isNull();
  const QSize inside(window_.width - frame.left() - frame.right(),
                     window_.height - frame.top() - frame.bottom());
  if (inside != size() && inside.isValid()) setFixedSize(inside);
}

void MainWindow::Click(const UnitDescription& unit) {
  ClickBoxes<QtEditBox> boxes(static_cast<QPlainTextEdit*>(Control(kInputBox)),
                              static_cast<QPlainTextEdit*>(Control(kOutputBox)));
  RunBoundProcedures(unit, UnitEvent::kClick, boxes);
}

}  // namespace uescape
