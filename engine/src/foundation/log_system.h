#pragma once

#include <atomic>
#include <cstdarg>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/mutex.h"
#include "foundation/singleton.h"

namespace QN {

// Receives every line written to the log. The program registers none; tests do.
class ILogListener {
public:
    virtual ~ILogListener() = default;
    virtual void onLogMessage(const std::string& message, int mask) = 0;
};

// The single sink of all diagnostics. Without listeners a line is formatted and dropped.
class LogSystem : public Singleton<LogSystem> {
public:
    LogSystem();
    ~LogSystem() override;

    void write(const std::string& message, int mask);

    // Listeners are owned by the log system.
    void addListener(ILogListener* listener);
    // Removes (and deletes) a listener that was added earlier.
    void removeListener(ILogListener* listener);
    // A listener for the next log system to be made, from its first line on (the program
    // makes its log system deep inside the application's start-up); owned alike.
    static void addStartListener(ILogListener* listener);

private:
    std::vector<ILogListener*> mListeners;
    Mutex mMutex;
    std::atomic<bool> mHasListeners{false};
    std::mutex mListenerLock;  // only taken while a listener exists
};

constexpr int kFormatBufferSize = 1096;

std::string formatString(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string formatStringV(const char* format, va_list args);

std::string toString(int value);
std::string toString(unsigned int value);
std::string toString(long value);

// Formats a line and writes it to the log system when one exists.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logV(const char* format, va_list args);

}  // namespace QN
