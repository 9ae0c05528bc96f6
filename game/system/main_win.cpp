/*
 * Installs the crash handler, then constructs the log system, which outlives the application
 * object.
 */
#include "crash_handler.h"
#include "game_application.h"
#include "log_system.h"

int main() {
    QN::installCrashHandler();
    QN::LogSystem logSystem;
    GameApplication application;
    return 0;
}
