#include "qt/fatal_error_box_qt.h"

#include <QEventLoop>
#include <QMessageBox>

#include <cstdio>
#include <cstdlib>

#include "common/fatal_error_report.h"

namespace uescape {
namespace {

void ShowBoxAndExit(const FatalError& error) {
  QString text = QString::fromStdString(FatalErrorReportText(error));
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));  // a label breaks lines at LF
  QMessageBox box(QMessageBox::Critical, QStringLiteral("错误"), text, QMessageBox::Ok, nullptr);
  // No owner and not modal: the main window, if there is one, stays
  // usable behind the box, but the event lock keeps its button from
  // starting anything.
  box.setWindowModality(Qt::NonModal);
  QEventLoop loop;
  QObject::connect(&box, &QMessageBox::finished, &loop, &QEventLoop::quit);
  box.show();
  loop.exec();
  std::fflush(nullptr);
  std::_Exit(-1);
}

}  // namespace

void InstallFatalErrorBox() { SetFatalErrorSink(&ShowBoxAndExit); }

}  // namespace uescape
