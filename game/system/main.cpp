#include "main_win.h"

int main() { return WinMain(nullptr, nullptr, nullptr, 0); }
