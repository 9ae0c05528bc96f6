/*
 * Decodes ranges of sample frames from an Ogg Vorbis file that stays compressed in memory. open
 * reads the file and passes its bytes to openMemory, which keeps them in mData and points mSource
 * at them; vorbisfile then reads and seeks through the callbacks, which move mSource.position. The
 * bytes must stay in place until ov_clear has run. Each decode moves the one position of the
 * stream, so two calls on the same stream must not overlap.
 */
#include "sound_system/vorbis_stream.h"

#include <cstring>
#include <utility>

#include "content_io/file_system.h"
#include "foundation/log_system.h"

namespace QN {

VorbisStream::VorbisStream() = default;

VorbisStream::~VorbisStream() { close(); }

bool VorbisStream::open(const char* name) {
    close();
    WholeFile file;
    FileSystem* fileSystem = FileSystem::getInstancePtr();
    WholeFileStatus status = fileSystem != nullptr ? fileSystem->readWhole(name, "default", file)
                                                   : WholeFileStatus::Missing;
    if (status == WholeFileStatus::Missing) {
        log("WARNING. Sound not found %s", name);
        return false;
    }
    if (status != WholeFileStatus::Read) return false;
    return openMemory(std::move(file.data), file.size);
}

bool VorbisStream::openMemory(std::unique_ptr<char[]> data, int32_t size) {
    close();
    mData = std::move(data);
    mSource.data = mData.get();
    // Null data or a size of zero or less becomes an empty source, on which the open below fails.
    mSource.size = mData != nullptr && size > 0 ? size : 0;
    mSource.position = 0;
    ov_callbacks callbacks{};
    callbacks.read_func = &VorbisStream::readCallback;
    callbacks.seek_func = &VorbisStream::seekCallback;
    callbacks.close_func = &VorbisStream::closeCallback;
    callbacks.tell_func = &VorbisStream::tellCallback;
    // vorbisfile keeps the address of mSource, so this object must not move while open. After a
    // failure it has already cleared mFile; mOpen stays false and close does not clear it again.
    if (ov_open_callbacks(&mSource, &mFile, nullptr, 0, callbacks) != 0) return false;
    vorbis_info* info = ov_info(&mFile, -1);
    if (info != nullptr) {
        mBitrate = info->bitrate_nominal;
        mChannels = info->channels;
        mRate = static_cast<int>(info->rate);
    }
    mTotalFrames = static_cast<int32_t>(ov_pcm_total(&mFile, -1));
    mOpen = true;
    return true;
}

int VorbisStream::decode(char* destination, int firstFrame, int frameCount) {
    if (!mOpen || destination == nullptr || frameCount <= 0 || mChannels <= 0) return 0;
    // Blocks are mostly asked for in order: a stream already at the first frame decodes on
    // from there (the same samples) instead of seeking and decoding the block before again.
    if (ov_pcm_tell(&mFile) != firstFrame && ov_pcm_seek(&mFile, firstFrame) != 0) return 0;
    const int wanted = frameCount * mChannels * 2;
    int written = 0;
    while (written < wanted) {
        int section = 0;
        // One call returns at most one packet's worth of samples, hence the loop. The arguments 0,
        // 2, 1 ask for little-endian, 16-bit, signed samples.
        long got = ov_read(&mFile, destination + written, wanted - written, 0, 2, 1, &section);
        // Zero is the end of the stream and a negative value an error; both end the loop, and the
        // caller gets the bytes written so far.
        if (got <= 0) break;
        written += static_cast<int>(got);
    }
    return written;
}

void VorbisStream::close() {
    if (mOpen) ov_clear(&mFile);
    mOpen = false;
    mData.reset();
    mSource = MemorySource();
}

size_t VorbisStream::readCallback(void* destination, size_t elementSize, size_t count, void* source) {
    auto* memory = static_cast<MemorySource*>(source);
    if (destination == nullptr || memory == nullptr || elementSize == 0) return 0;
    if (memory->position < 0 || memory->position > memory->size) return 0;
    const auto remaining = static_cast<size_t>(memory->size - memory->position);
    // Only whole elements are copied, as with fread: 10 bytes left and elements of 4 give 2
    // elements. Dividing also avoids an overflow that multiplying count by the size could cause.
    if (count > remaining / elementSize) count = remaining / elementSize;
    if (count == 0) return 0;
    std::memcpy(destination, memory->data + memory->position, elementSize * count);
    memory->position += static_cast<int64_t>(elementSize * count);
    return count;
}

int VorbisStream::seekCallback(void* source, ogg_int64_t offset, int origin) {
    auto* memory = static_cast<MemorySource*>(source);
    if (memory == nullptr) return -1;
    int64_t target = 0;
    switch (origin) {
        case SEEK_SET: target = offset; break;
        case SEEK_CUR: target = memory->position + offset; break;
        case SEEK_END: target = memory->size - 1 + offset; break;
        default: return -1;
    }
    // A refused seek returns before position changes, so the next read goes on from the old place.
    if (target < 0 || target >= memory->size) return -1;
    memory->position = target;
    return 0;
}

// There is no handle to close: mData owns the bytes, and close frees them after ov_clear.
int VorbisStream::closeCallback(void* source) { return source == nullptr ? -1 : 0; }

long VorbisStream::tellCallback(void* source) {
    auto* memory = static_cast<MemorySource*>(source);
    return memory == nullptr ? -1 : static_cast<long>(memory->position);
}

}  // namespace QN
