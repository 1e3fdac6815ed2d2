// The program takes no arguments; everything happens in WinMain.
#include "app/app.h"

int main() {
  PlatformStartProgram();
  const int status = WinMain();
  PlatformEndProgram();
  return status;
}
