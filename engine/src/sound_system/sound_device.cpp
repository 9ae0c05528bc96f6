/*
 * Opens an OpenAL device and context, sets up the listener and tears both down again. open works
 * on a copy of the process-wide options, which a mutex guards, and passes what the audio libraries
 * print to the log. A loopback device plays nothing by itself: renderSamples pulls its output into
 * memory. The listener calls act on the current context, so they follow its creation.
 */
#include "sound_system/sound_device.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "foundation/log_system.h"
#include "platform/standard_error_capture.h"

namespace QN {
namespace {

std::mutex gOptionsMutex;
SoundDeviceOptions gOptions;

// "src/a/b.cpp" becomes "b.cpp"; a path without a slash is returned whole.
const char* baseName(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}

// What the audio libraries printed while the device was opened goes to the log, line by
// line: the player gets one line of ours instead.
void logLibraryOutput(const std::string& text) {
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        // Empty lines are dropped, and a last line without a line break still counts: "a\n\nb"
        // logs "a" and "b".
        if (end > start) log("Audio library: %s", text.substr(start, end - start).c_str());
        start = end + 1;
    }
}

void sayWithoutSound(const char* line) {
    log("%s", line);
    std::fprintf(stderr, "%s\n", line);
}

}  // namespace

bool checkAlError(const char* file, int line) {
    // Reading the error also clears it, so a report covers the calls since the previous check and
    // may name a later place than the call that failed.
    ALenum error = alGetError();
    if (error == AL_NO_ERROR) return true;
    const ALchar* text = alGetString(error);
    log("OpenAL Error: %i %s at %s:%i", static_cast<int>(error), text != nullptr ? text : "", baseName(file), line);
    return false;
}

void SoundDevice::setOptions(const SoundDeviceOptions& options) {
    std::lock_guard<std::mutex> lock(gOptionsMutex);
    gOptions = options;
}

SoundDeviceOptions SoundDevice::getOptions() {
    std::lock_guard<std::mutex> lock(gOptionsMutex);
    return gOptions;
}

SoundDevice::~SoundDevice() { close(); }

int SoundDevice::open(const uint8_t* activeFlag) {
    const SoundDeviceOptions options = getOptions();
    log("Creating AL Device...");
    // A null name asks OpenAL for the default device. The pointer refers to the local copy of the
    // options, which lives until open returns.
    const char* name = options.name.empty() ? nullptr : options.name.c_str();
    mLoopback = options.loopback;
    platform::StandardErrorCapture openOutput;
    mDevice = mLoopback ? alcLoopbackOpenDeviceSOFT(name) : alcOpenDevice(name);
    logLibraryOutput(openOutput.finish());
    if (mDevice == nullptr) {
        log("ERROR: Failed to create AL Device");
        sayWithoutSound("No audio device was found; the game runs without sound.");
        return 1;
    }
    log("Creating AL Context...");
    // Pairs of key and value ended by 0. A loopback device has no hardware format to follow, so
    // the context must be told one; renderSamples relies on it being 16-bit stereo.
    const ALCint loopbackAttributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT,
                                         ALC_SHORT_SOFT, ALC_FREQUENCY, options.loopbackRate, 0};
    platform::StandardErrorCapture contextOutput;
    mContext = alcCreateContext(mDevice, mLoopback ? loopbackAttributes : nullptr);
    logLibraryOutput(contextOutput.finish());
    if (mContext == nullptr) {
        log("ERROR: Failed to create AL context");
        sayWithoutSound("The audio device could not be started; the game runs without sound.");
        // The device is already open here, and close copes with the missing context.
        close();
        return 1;
    }
    alcMakeContextCurrent(mContext);
    alListenerf(AL_GAIN, 1.0f);
    QN_AL_OK();
    alListener3f(AL_POSITION, 0.0f, 0.0f, 0.0f);
    QN_AL_OK();
    alListener3f(AL_VELOCITY, 0.0f, 0.0f, 0.0f);
    QN_AL_OK();
    // The first three values are the direction faced, the last three the up vector: the listener
    // looks along -Z with +Y up.
    const ALfloat orientation[] = {0.0f, 0.0f, -1.0f, 0.0f, 1.0f, 0.0f};
    alListenerfv(AL_ORIENTATION, orientation);
    QN_AL_OK();
    updateListenerGain(activeFlag);
    return 0;
}

void SoundDevice::updateListenerGain(const uint8_t* activeFlag) {
    if (activeFlag == nullptr || mContext == nullptr) return;
    alListenerf(AL_GAIN, *activeFlag != 0 ? 1.0f : 0.0f);
    QN_AL_OK();
}

// A frame holds a left and a right value, so samples needs room for 2 * frames entries: 512 frames
// fill 1024.
bool SoundDevice::renderSamples(int16_t* samples, int frames) {
    if (!mLoopback || mDevice == nullptr || mContext == nullptr || frames <= 0) return false;
    alcRenderSamplesSOFT(mDevice, samples, frames);
    return true;
}

void SoundDevice::close() {
    if (mDevice == nullptr && mContext == nullptr) return;
    // The order matters: a context has to be detached before it is destroyed, and a device can't
    // be closed while it still has one. Clearing the pointers makes a second call, such as the
    // destructor's, do nothing.
    alcMakeContextCurrent(nullptr);
    if (mContext != nullptr) alcDestroyContext(mContext);
    if (mDevice != nullptr) alcCloseDevice(mDevice);
    mContext = nullptr;
    mDevice = nullptr;
}

}  // namespace QN
