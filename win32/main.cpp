/*
 * Windows entry point: hands the instance to RunProgram and returns its exit code.
 */
#include <windows.h>

#include "win32/startup.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  return uescape::RunProgram(instance);
}
