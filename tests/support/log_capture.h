#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/log_system.h"

// A timing line: prefix, a number with two decimals, suffix.
bool isTimingLine(const std::string& line, const std::string& prefix, const std::string& suffix);

// Records every log line while it lives. Needs a LogSystem instance.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    std::vector<std::string> lines() const;
    bool contains(const std::string& line) const;
    void clear();

private:
    struct Shared {
        mutable std::mutex lock;
        std::vector<std::string> lines;
    };
    class Listener;
    std::shared_ptr<Shared> mShared;
    QN::ILogListener* mListener;
};
