// The game's program as it starts and runs, entering "Game" once it has started (no menu
// leads there yet), for tests of the running game:
//   game_child
// Like the program, it reads the folder "media/" beside itself.
#include "system/main_window.h"

int main() {
    gFirstState = "Game";
    return WinMain(nullptr, nullptr, nullptr, 0);
}
