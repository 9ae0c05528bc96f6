/*
 * Collects log messages through a listener registered for the capture's lifetime. Listener and
 * capture share one locked list, which queries copy out before searching.
 */
#include "log_capture.h"

#include <algorithm>

class LogCapture::Listener : public QN::ILogListener {
public:
    explicit Listener(std::shared_ptr<Shared> shared) : mShared(std::move(shared)) {}
    void onLogMessage(const std::string& message, int) override {
        std::lock_guard<std::mutex> guard(mShared->lock);
        mShared->lines.push_back(message);
    }

private:
    // Shared ownership keeps the lock and lines valid for as long as the listener exists.
    std::shared_ptr<Shared> mShared;
};

LogCapture::LogCapture() : mShared(std::make_shared<Shared>()), mListener(new Listener(mShared)) {
    QN::LogSystem::getInstance()->addListener(mListener);
}

LogCapture::~LogCapture() {
    // The log system may already be gone, and then there is nothing to unregister from.
    if (QN::LogSystem* logSystem = QN::LogSystem::getInstancePtr()) logSystem->removeListener(mListener);
}

std::vector<std::string> LogCapture::lines() const {
    std::lock_guard<std::mutex> guard(mShared->lock);
    return mShared->lines;
}

bool LogCapture::contains(const std::string& line) const {
    // Searches a copy, so the lock is not held meanwhile; the whole line must match.
    auto all = lines();
    return std::find(all.begin(), all.end(), line) != all.end();
}

void LogCapture::clear() {
    std::lock_guard<std::mutex> guard(mShared->lock);
    mShared->lines.clear();
}

bool isTimingLine(const std::string& line, const std::string& prefix, const std::string& suffix) {
    // Four is the shortest number, such as 0.00; this also stops prefix and suffix overlapping,
    // which would make the length below wrap.
    if (line.size() < prefix.size() + suffix.size() + 4) return false;
    if (line.compare(0, prefix.size(), prefix) != 0) return false;
    if (line.compare(line.size() - suffix.size(), suffix.size(), suffix) != 0) return false;
    const std::string number = line.substr(prefix.size(), line.size() - prefix.size() - suffix.size());
    const size_t dot = number.find('.');
    // For 12.34 the dot is at 2 and 5 - 2 is 3; 12.3 gives 2 and is refused.
    return dot != std::string::npos && dot > 0 && number.size() - dot == 3 &&
           number.find_first_not_of("0123456789.") == std::string::npos;
}
