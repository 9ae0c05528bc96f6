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
    std::shared_ptr<Shared> mShared;
};

LogCapture::LogCapture() : mShared(std::make_shared<Shared>()), mListener(new Listener(mShared)) {
    QN::LogSystem::getInstance()->addListener(mListener);
}

LogCapture::~LogCapture() {
    if (QN::LogSystem* logSystem = QN::LogSystem::getInstancePtr()) logSystem->removeListener(mListener);
}

std::vector<std::string> LogCapture::lines() const {
    std::lock_guard<std::mutex> guard(mShared->lock);
    return mShared->lines;
}

bool LogCapture::contains(const std::string& line) const {
    auto all = lines();
    return std::find(all.begin(), all.end(), line) != all.end();
}

void LogCapture::clear() {
    std::lock_guard<std::mutex> guard(mShared->lock);
    mShared->lines.clear();
}
