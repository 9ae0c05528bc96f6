#include "game_application.h"

#include "log_system.h"

GameApplication::GameApplication() { QN::log("Application started"); }

GameApplication::~GameApplication() = default;
