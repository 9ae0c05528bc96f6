#include "platform/log_sink.h"

#include <atomic>

namespace QN::platform {

namespace {

// Set once at start-up, read by whichever thread logs.
std::atomic<LogSink> gSink{nullptr};

}  // namespace

void setLogSink(LogSink sink) { gSink.store(sink); }

void log(const char* format, ...) {
    const LogSink sink = gSink.load();
    if (sink == nullptr) return;
    va_list args;
    va_start(args, format);
    sink(format, args);
    va_end(args);
}

}  // namespace QN::platform
