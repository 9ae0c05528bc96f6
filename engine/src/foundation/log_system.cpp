/*
 * Formats printf-style lines and passes them to the registered listeners. log and logV find the
 * singleton, format into a fixed buffer and call write, which walks the list under mListenerLock.
 * Listeners queued before a log system exists wait in a file-level list until the next constructor
 * takes them over.
 */
#include "foundation/log_system.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "platform/log_sink.h"

namespace QN {

namespace {
std::mutex gStartListenerLock;
std::vector<ILogListener*>& startListeners() {
    // Built on first use, so a listener can be queued even during static initialisation.
    static std::vector<ILogListener*> listeners;
    return listeners;
}
}  // namespace

LogSystem::LogSystem() {
    // The platform layer's lines come here too.
    platform::setLogSink(&logV);
    mMutex.init(0);
    mMutex.lock();
    mMutex.unlock();
    std::lock_guard<std::mutex> guard(gStartListenerLock);
    // addListener takes mListenerLock while gStartListenerLock is held; code needing both must
    // keep this order.
    for (ILogListener* listener : startListeners()) addListener(listener);
    // Ownership has moved to this instance; pointers left queued would be deleted again by a later
    // log system.
    startListeners().clear();
}

void LogSystem::addStartListener(ILogListener* listener) {
    if (listener == nullptr) return;
    std::lock_guard<std::mutex> guard(gStartListenerLock);
    startListeners().push_back(listener);
}

LogSystem::~LogSystem() {
    std::lock_guard<std::mutex> guard(mListenerLock);
    for (ILogListener* listener : mListeners) delete listener;
    mListeners.clear();
    mHasListeners = false;
}

void LogSystem::write(const std::string& message, int mask) {
    if (!mHasListeners.load(std::memory_order_acquire)) return;
    std::lock_guard<std::mutex> guard(mListenerLock);
    // The callbacks run with the non-recursive mListenerLock held, so a listener must not log or
    // change the listener list from inside onLogMessage.
    for (ILogListener* listener : mListeners) listener->onLogMessage(message, mask);
}

void LogSystem::addListener(ILogListener* listener) {
    if (listener == nullptr) return;
    std::lock_guard<std::mutex> guard(mListenerLock);
    mListeners.push_back(listener);
    mHasListeners = true;
}

void LogSystem::removeListener(ILogListener* listener) {
    std::lock_guard<std::mutex> guard(mListenerLock);
    auto it = std::find(mListeners.begin(), mListeners.end(), listener);
    // An unknown pointer is left alone and not deleted.
    if (it == mListeners.end()) return;
    delete *it;
    mListeners.erase(it);
    mHasListeners = !mListeners.empty();
}

std::string formatStringV(const char* format, va_list args) {
    char buffer[kFormatBufferSize];
    // Longer text is cut to 1095 characters plus the terminator; a formatting error gives an empty
    // string.
    int written = std::vsnprintf(buffer, sizeof(buffer), format, args);
    if (written < 0) buffer[0] = '\0';
    buffer[kFormatBufferSize - 1] = '\0';
    return std::string(buffer);
}

std::string formatString(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string result = formatStringV(format, args);
    va_end(args);
    return result;
}

template <typename T>
static std::string streamed(T value) {
    std::ostringstream stream;
    stream << value;
    return stream.str();
}

std::string toString(int value) { return streamed(value); }
std::string toString(unsigned int value) { return streamed(value); }
std::string toString(long value) { return streamed(value); }

void log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    logV(format, args);
    va_end(args);
}

void logV(const char* format, va_list args) {
    LogSystem* logSystem = LogSystem::getInstancePtr();
    if (logSystem == nullptr) return;
    logSystem->write(formatStringV(format, args), 0);
}

}  // namespace QN
