/*
 * Starts the Qt application and returns RunProgram's result as exit code.
 */
#include <QApplication>

#include "qt/startup.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  return uescape::RunProgram(application);
}
