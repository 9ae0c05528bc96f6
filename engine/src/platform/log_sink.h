#pragma once

#include <cstdarg>

namespace QN::platform {

// The layer's log lines go to whatever sink the program above installs (the engine's log
// does at its start); until then they are dropped. The sink formats the line itself.
using LogSink = void (*)(const char* format, va_list args);

void setLogSink(LogSink sink);
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace QN::platform
