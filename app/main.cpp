/*
 * Windows entry point: hands the instance handle to uescape::RunProgram and exits with its result.
 */
#include <windows.h>

#include "app/startup.h"

// The command line and show-window flag are ignored here.
int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  return uescape::RunProgram(instance);
}
