#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include <vorbis/vorbisfile.h>

namespace QN {

// One Ogg Vorbis file held compressed in memory; decodes any range of sample frames
// on request, so blocks can be decoded in any order and by several sources.
class VorbisStream {
public:
    // What vorbisfile reads through: the whole file in memory.
    struct MemorySource {
        const char* data = nullptr;
        int64_t size = 0;
        int64_t position = 0;
    };

    VorbisStream();
    ~VorbisStream();
    VorbisStream(const VorbisStream&) = delete;
    VorbisStream& operator=(const VorbisStream&) = delete;

    // Reads (name, "default") whole and opens it; false for a missing file (logged) or
    // one that is not Ogg Vorbis.
    bool open(const char* name);
    // Opens a file already in memory; the stream takes the bytes.
    bool openMemory(std::unique_ptr<char[]> data, int32_t size);
    // Bytes written: at most frameCount x channels x 2, 16-bit signed little-endian.
    int decode(char* destination, int firstFrame, int frameCount);
    void close();

    bool isOpen() const { return mOpen; }
    int getChannels() const { return mChannels; }
    int getRate() const { return mRate; }
    int32_t getTotalFrames() const { return mTotalFrames; }
    long getBitrate() const { return mBitrate; }

    // The vorbisfile callback set over a MemorySource.
    static size_t readCallback(void* destination, size_t elementSize, size_t count, void* source);
    static int seekCallback(void* source, ogg_int64_t offset, int origin);
    static int closeCallback(void* source);
    static long tellCallback(void* source);

private:
    OggVorbis_File mFile{};
    bool mOpen = false;
    std::unique_ptr<char[]> mData;
    MemorySource mSource;
    long mBitrate = 0;
    int mChannels = 0;
    int mRate = 0;
    int32_t mTotalFrames = 0;
};

}  // namespace QN
