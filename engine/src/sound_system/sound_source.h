#pragma once

#include <cstdint>
#include <memory>

#include "sound_system/sound_params.h"
#include "sound_system/vorbis_stream.h"

namespace QN {

class SoundResource;

// One block of at most 8192 frames of a sound, uploaded into an OpenAL buffer while
// at least one queue entry holds it.
class SoundBuffer {
public:
    static constexpr int kFrames = 8192;

    SoundBuffer() = default;
    ~SoundBuffer();
    SoundBuffer(const SoundBuffer&) = delete;
    SoundBuffer& operator=(const SoundBuffer&) = delete;

    void acquire();
    void release();
    void upload(const void* data, int bytes, int rate, int channels);
    void unload();

    unsigned int mName = 0;
    SoundResource* mOwner = nullptr;
    bool mLoaded = false;
    int mStart = 0;
    int mLength = 0;
    int mRefCount = 0;
    int mByteSize = 0;
};

// One loaded sound: its decoder and its blocks, decoded when a source needs them.
class SoundResource {
public:
    explicit SoundResource(const SoundParams& params);
    ~SoundResource();
    SoundResource(const SoundResource&) = delete;
    SoundResource& operator=(const SoundResource&) = delete;

    SoundBuffer* getBuffer(int index);
    SoundBuffer* findBuffer(unsigned int name);
    void decodeInto(SoundBuffer& buffer);
    int getBufferCount() const { return mBufferCount; }
    const VorbisStream& getStream() const { return *mStream; }
    // How many times a block was decoded and uploaded.
    int getDecodeCount() const { return mDecodeCount; }

    std::unique_ptr<VorbisStream> mStream;
    std::unique_ptr<SoundBuffer[]> mBuffers;
    int mBufferCount = 0;
    int mGroup = 0;
    float mVolume = 1.0f;
    bool mLooped = false;
    int mPriority = 0;
    int mRefCount = 0;

private:
    void layOutBlocks();
    int mDecodeCount = 0;
};

// One playing instance of a sound: keeps at most two blocks queued on its OpenAL
// source and refills them once per frame.
class SoundSource {
public:
    explicit SoundSource(SoundResource* resource);
    ~SoundSource();
    SoundSource(const SoundSource&) = delete;
    SoundSource& operator=(const SoundSource&) = delete;

    void play();
    void refill();
    void rewind();
    void stop();
    bool isPlaying() const;
    void applyVolume(float volume);
    int getGroup() const;
    void release();

    unsigned int mName = 0;
    SoundResource* mResource = nullptr;
    int mCurrent = -1;
    float mVolume = 1.0f;
    bool mStopped = false;
    bool mValid = false;
    int mAge = 0;

private:
    bool queueBlock(int index);
    SoundBuffer* blockOf(unsigned int bufferName) const;
};

}  // namespace QN
