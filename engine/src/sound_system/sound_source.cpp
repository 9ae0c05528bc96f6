/*
 * Streams sounds through OpenAL with at most two blocks queued per source. A SoundResource cuts
 * its stream into blocks of 8192 frames, and a SoundSource queues them in order; each queue entry
 * holds one count on its block, and a block is decoded when it is acquired while not loaded. After
 * play, refill has to run regularly: it unqueues finished blocks, drops their counts and queues
 * the next ones. Several sources can share the blocks of one resource, so the resource must
 * outlive every source that points at it.
 */
#include "sound_system/sound_source.h"

#include <AL/al.h>

#include <algorithm>

#include "foundation/log_system.h"
#include "sound_system/sound_device.h"
#include "sound_system/sound_manager.h"

namespace QN {
namespace {

// One stereo block of 16-bit samples; blocks are uploaded as mono or stereo only.
constexpr int kScratchBytes = SoundBuffer::kFrames * 2 * 2;

}  // namespace

// --- SoundBuffer ---

SoundBuffer::~SoundBuffer() { unload(); }

// A block that another entry keeps loaded is only counted, not decoded again. The count rises even
// if decoding fails, so each call needs its own release.
void SoundBuffer::acquire() {
    ++mRefCount;
    if (!mLoaded && mOwner != nullptr) mOwner->decodeInto(*this);
}

// The last release deletes the OpenAL buffer, so the caller must unqueue the block first. A
// surplus release leaves the count at zero.
void SoundBuffer::release() {
    --mRefCount;
    if (mRefCount <= 0) {
        mRefCount = 0;
        unload();
    }
}

void SoundBuffer::upload(const void* data, int bytes, int rate, int channels) {
    ALuint name = 0;
    alGenBuffers(1, &name);
    if (!QN_AL_OK()) return;
    mName = name;
    alBufferData(mName, channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, data, bytes, rate);
    QN_AL_OK();
    mByteSize = bytes;
    mLoaded = true;
}

void SoundBuffer::unload() {
    if (mLoaded) {
        ALuint name = mName;
        alDeleteBuffers(1, &name);
        QN_AL_OK();
    }
    mName = 0;
    mByteSize = 0;
    // OpenAL may hand out a deleted name again, so findBuffer compares names only while this flag
    // is set.
    mLoaded = false;
}

// --- SoundResource ---

SoundResource::SoundResource(const SoundParams& params)
    : mStream(new VorbisStream()),
      mGroup(params.group),
      mVolume(params.volume),
      mLooped(params.looped),
      // The queue reads priorities as unsigned: a negative one would outrank every other.
      mPriority(std::max(0, params.priority)) {
    // If the file does not open, the resource stays with zero blocks, and play and refill return
    // early for it.
    if (mStream->open(params.name.c_str())) layOutBlocks();
}

SoundResource::~SoundResource() {
    mBuffers.reset();
    mStream.reset();
}

void SoundResource::layOutBlocks() {
    const int channels = mStream->getChannels();
    if (channels != 1 && channels != 2) {
        log("WARNING. Sound has %i channels; only mono and stereo play", channels);
        return;
    }
    const int32_t total = mStream->getTotalFrames();
    if (total <= 0) return;
    // The remainder gets a block of its own: 20000 frames make 2 full blocks and 1 more, starting
    // at 0, 8192 and 16384, the last 3616 frames long.
    const int count = total / SoundBuffer::kFrames + (total % SoundBuffer::kFrames != 0 ? 1 : 0);
    mBuffers.reset(new SoundBuffer[count]);
    mBufferCount = count;
    for (int i = 0; i < count; ++i) {
        SoundBuffer& block = mBuffers[i];
        block.mOwner = this;
        block.mStart = i * SoundBuffer::kFrames;
        block.mLength = std::min(total - block.mStart, SoundBuffer::kFrames);
    }
}

SoundBuffer* SoundResource::getBuffer(int index) {
    if (index < 0 || index >= mBufferCount) return nullptr;
    return &mBuffers[index];
}

SoundBuffer* SoundResource::findBuffer(unsigned int name) {
    for (int i = 0; i < mBufferCount; ++i)
        if (mBuffers[i].mLoaded && mBuffers[i].mName == name) return &mBuffers[i];
    return nullptr;
}

// One scratch block per thread is enough because alBufferData copies the samples before the next
// decode overwrites them. A full stereo block fills it exactly: 8192 x 2 channels x 2 bytes =
// 32768.
void SoundResource::decodeInto(SoundBuffer& buffer) {
    thread_local char scratch[kScratchBytes];
    const int bytes = mStream->decode(scratch, buffer.mStart, buffer.mLength);
    ++mDecodeCount;
    buffer.upload(scratch, bytes, mStream->getRate(), mStream->getChannels());
}

// --- SoundSource ---

SoundSource::SoundSource(SoundResource* resource) : mResource(resource) {
    ALuint name = 0;
    alGenSources(1, &name);
    QN_AL_OK();
    mName = name;
    alSourcef(mName, AL_PITCH, 1.0f);
    QN_AL_OK();
    alSource3f(mName, AL_POSITION, 0.0f, 0.0f, 0.0f);
    QN_AL_OK();
    alSource3f(mName, AL_VELOCITY, 0.0f, 0.0f, 0.0f);
    QN_AL_OK();
    // Looping is done by refill, which wraps the block index. OpenAL's own looping would repeat
    // the queued blocks and never mark them processed, so no later block could follow.
    alSourcei(mName, AL_LOOPING, AL_FALSE);
    QN_AL_OK();
    mValid = true;
    // Comes after mValid is set, because applyVolume does nothing on an invalid source.
    applyVolume(1.0f);
}

SoundSource::~SoundSource() { release(); }

SoundBuffer* SoundSource::blockOf(unsigned int bufferName) const {
    return mResource != nullptr ? mResource->findBuffer(bufferName) : nullptr;
}

bool SoundSource::queueBlock(int index) {
    SoundBuffer* block = mResource->getBuffer(index);
    if (block == nullptr) return false;
    // Must come before mName is read: loading the block is what gives it its OpenAL name.
    block->acquire();
    ALuint name = block->mName;
    alSourceQueueBuffers(mName, 1, &name);
    if (!QN_AL_OK()) {
        // The queue does not hold it, so neither may the count.
        block->release();
        return false;
    }
    return true;
}

void SoundSource::play() {
    if (!mValid) return;
    // Empties the queue of an earlier run, so its counts are given back before new ones are taken.
    rewind();
    if (mResource == nullptr || mResource->getBufferCount() == 0) return;
    mCurrent = -1;
    // A sound of one block starts with a single entry. With two or more, mCurrent ends at 1 and
    // refill goes on from block 2.
    const int first = std::min(mResource->getBufferCount(), 2);
    for (int i = 0; i < first; ++i) {
        ++mCurrent;
        if (!queueBlock(i)) return;
    }
    alSourcePlay(mName);
    QN_AL_OK();
    applyVolume(mVolume);
}

void SoundSource::refill() {
    if (!mValid || mStopped || mResource == nullptr || mResource->getBufferCount() == 0) return;
    ALint processed = 0;
    alGetSourcei(mName, AL_BUFFERS_PROCESSED, &processed);
    if (!QN_AL_OK()) return;
    for (ALint i = 0; i < processed; ++i) {
        ALuint name = 0;
        alSourceUnqueueBuffers(mName, 1, &name);
        if (!QN_AL_OK()) return;
        // The count is dropped only after the unqueue, since a buffer still in a queue cannot be
        // deleted.
        if (SoundBuffer* block = blockOf(name)) block->release();
    }
    ALint queued = 0;
    alGetSourcei(mName, AL_BUFFERS_QUEUED, &queued);
    if (!QN_AL_OK()) return;
    const int count = mResource->getBufferCount();
    for (ALint i = queued; i < 2; ++i) {
        ++mCurrent;
        // With three blocks and mCurrent at 2, the step gives 3: a looped sound wraps to block 0,
        // while a plain one queues nothing and lets the queue run out. A looped sound of one block
        // queues that block twice, with a count for each entry.
        if (mResource->mLooped || mCurrent < count) {
            mCurrent %= count;
            if (!queueBlock(mCurrent)) return;
        }
    }
    ALint state = 0;
    alGetSourcei(mName, AL_SOURCE_STATE, &state);
    if (!QN_AL_OK()) return;
    alGetSourcei(mName, AL_BUFFERS_QUEUED, &queued);
    if (!QN_AL_OK()) return;
    // A source that played out its queue before this call has stopped by itself and needs a new
    // start for the blocks just added. An empty queue means the sound has ended, so it stays
    // stopped.
    if (state != AL_PLAYING && queued != 0) {
        alSourcePlay(mName);
        QN_AL_OK();
    }
}

void SoundSource::rewind() {
    ALint state = 0;
    alGetSourcei(mName, AL_SOURCE_STATE, &state);
    if (!QN_AL_OK()) return;
    // Stopping also a source that never started marks all its queue processed, so every
    // entry can be unqueued and its block released.
    if (state != AL_STOPPED) {
        alSourceStop(mName);
        if (!QN_AL_OK()) return;
    }
    ALint entries = 0;
    alGetSourcei(mName, AL_BUFFERS_PROCESSED, &entries);
    if (!QN_AL_OK()) return;
    // A buffer still attached to a source cannot be deleted: release after the detach.
    SoundBuffer* held[2] = {nullptr, nullptr};
    // Two slots match the two entries that play and refill keep queued.
    int heldCount = 0;
    for (ALint i = 0; i < entries; ++i) {
        ALuint name = 0;
        alSourceUnqueueBuffers(mName, 1, &name);
        if (!QN_AL_OK()) break;
        SoundBuffer* block = blockOf(name);
        if (block == nullptr) continue;
        if (heldCount < 2)
            held[heldCount++] = block;
        else
            block->release();
    }
    mCurrent = -1;
    alSourcei(mName, AL_BUFFER, 0);
    QN_AL_OK();
    for (int i = 0; i < heldCount; ++i) held[i]->release();
}

void SoundSource::stop() {
    if (!mValid) return;
    rewind();
    // Without this flag the next refill would find an empty queue, begin again at block 0 and
    // restart the source.
    mStopped = true;
}

bool SoundSource::isPlaying() const {
    if (!mValid || mStopped) return false;
    // A looped sound counts as playing until stop is called, even if its queue has run dry for a
    // moment.
    if (mResource != nullptr && mResource->mLooped) return true;
    ALint state = 0;
    alGetSourcei(mName, AL_SOURCE_STATE, &state);
    if (!QN_AL_OK()) return false;
    if (state == AL_PLAYING) return true;
    ALint queued = 0;
    alGetSourcei(mName, AL_BUFFERS_QUEUED, &queued);
    if (!QN_AL_OK()) return false;
    // Finished entries stay queued until refill removes them, so a source that ran dry between two
    // refills is not yet taken for ended.
    return queued >= 1;
}

void SoundSource::applyVolume(float volume) {
    if (!mValid) return;
    // The plain factor is stored, not the product, so applying it again after a group or master
    // change does not multiply the old gains in twice.
    mVolume = volume;
    float gain = mResource != nullptr ? mResource->mVolume * volume : volume;
    if (SoundManager* manager = SoundManager::getInstancePtr())
        gain *= manager->getMasterGain() * manager->getGroupVolume(getGroup());
    // Only the product is clamped: a sound volume of 1.5 in a group at 0.5 still gives 0.75.
    gain = std::min(1.0f, std::max(0.0f, gain));
    alSourcef(mName, AL_GAIN, gain);
    QN_AL_OK();
}

int SoundSource::getGroup() const { return mResource != nullptr ? mResource->mGroup : 0; }

void SoundSource::release() {
    if (!mValid) return;
    // Empties the queue first, so the blocks get their counts back before the source is deleted.
    // Clearing mValid afterwards turns a second call, such as the destructor's, into a no-op.
    stop();
    ALuint name = mName;
    alDeleteSources(1, &name);
    QN_AL_OK();
    mValid = false;
}

}  // namespace QN
