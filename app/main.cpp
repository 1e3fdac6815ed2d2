// The program takes no arguments; everything happens in WinMain.
#include "app/app.h"

int main() { return WinMain(); }
