#pragma once

#include <string>

namespace QN::platform {

// Takes what is written to standard error (file descriptor 2, by any code in the process,
// libraries included) while it lives; finish() gives it back. Captures nest.
class StandardErrorCapture {
public:
    StandardErrorCapture();
    ~StandardErrorCapture();
    StandardErrorCapture(const StandardErrorCapture&) = delete;
    StandardErrorCapture& operator=(const StandardErrorCapture&) = delete;

    // Puts standard error back and returns what was written meanwhile; empty after the
    // first call, or when nothing could be captured.
    std::string finish();

private:
    int mSaved = -1;
    int mCapture = -1;
};

}  // namespace QN::platform
