/*
 * Starts the program through WinMain, whose result becomes the exit code.
 */
#include "system/main_window.h"

int main() { return WinMain(nullptr, nullptr, nullptr, 0); }
