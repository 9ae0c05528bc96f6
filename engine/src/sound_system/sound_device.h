#pragma once

#include <cstdint>
#include <string>

struct ALCdevice_struct;
struct ALCcontext_struct;

namespace QN {

// Logs the pending OpenAL error, if any, with the place of the call; false then.
bool checkAlError(const char* file, int line);
#define QN_AL_OK() ::QN::checkAlError(__FILE__, __LINE__)

// How the device is opened. The default device plays through the system; a loopback
// device renders into memory on request (tests, headless runs); a named device that
// does not exist fails to open.
struct SoundDeviceOptions {
    bool loopback = false;
    // Loopback only: the rendered format is 16-bit stereo at this rate.
    int loopbackRate = 44100;
    // Empty for the default device.
    std::string name;
};

// The OpenAL device, its context and the listener.
class SoundDevice {
public:
    SoundDevice() = default;
    ~SoundDevice();
    SoundDevice(const SoundDevice&) = delete;
    SoundDevice& operator=(const SoundDevice&) = delete;

    // 0 success, 1 failure (logged).
    int open(const uint8_t* activeFlag);
    void close();
    // Listener gain 1 while the application is active, 0 while not; untouched without one.
    void updateListenerGain(const uint8_t* activeFlag);

    // Loopback devices only: renders frames of 16-bit stereo into samples; false otherwise.
    bool renderSamples(int16_t* samples, int frames);

    // Applies to devices opened from then on.
    static void setOptions(const SoundDeviceOptions& options);
    static SoundDeviceOptions getOptions();

private:
    ALCdevice_struct* mDevice = nullptr;
    ALCcontext_struct* mContext = nullptr;
    bool mLoopback = false;
};

}  // namespace QN
