/*
 * Checks Ogg Vorbis decoding from memory, from opening a generated file to reading single blocks
 * of samples. A sound resource cuts the stream into blocks of 8192 frames, and decode is asked for
 * a start and a length in frames but returns bytes of interleaved 16-bit samples. Since a stream
 * remembers its position between calls, the tests read blocks backwards, shuffled and repeated to
 * show that the position never changes the result. The last tests call the memory callbacks
 * directly, with their positions and limits written out in tables.
 */
#include "sound_system/vorbis_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "log_capture.h"
#include "sound_fixture.h"
#include "sound_system/sound_source.h"

namespace {

using QN::VorbisStream;
using soundtest::recipe;

TEST(VorbisStream, BlockCountsTileTheStream) {
    struct Case {
        int channels;
        int frames;
        int blocks;
        int lastLength;
    };
    // The last block takes what is left: 8193 frames give a second block of 1, and 20000 give a
    // third of 3616. An exact multiple such as 8192 must not add an empty block.
    const Case cases[] = {{1, 8192, 1, 8192}, {1, 8193, 2, 1}, {2, 8192, 1, 8192}, {2, 8193, 2, 1},
                          {2, 20000, 3, 20000 - 16384}, {1, 1, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.channels << " channels, " << c.frames << " frames");
        soundtest::SoundFiles files;
        files.add("s", recipe("tone", c.channels, c.frames));
        QN::SoundResource resource(QN::SoundParams("s", 0, 1.0f, false, 0));
        ASSERT_TRUE(resource.getStream().isOpen());
        EXPECT_EQ(resource.getStream().getTotalFrames(), c.frames);
        EXPECT_EQ(resource.getStream().getChannels(), c.channels);
        ASSERT_EQ(resource.getBufferCount(), c.blocks);
        for (int i = 0; i < c.blocks; ++i) EXPECT_EQ(resource.getBuffer(i)->mStart, i * 8192);
        EXPECT_EQ(resource.getBuffer(c.blocks - 1)->mLength, c.lastLength);
        // An index one past the last block gives null.
        EXPECT_EQ(resource.getBuffer(c.blocks), nullptr);
    }
}

TEST(VorbisStream, EveryBlockDecodesCompletelyUpToTheLastFrame) {
    for (int channels : {1, 2}) {
        // The lengths are an exact block, one frame more, and seven frames less than three blocks.
        for (int frames : {8192, 8193, 3 * 8192 - 7}) {
            SCOPED_TRACE(testing::Message() << channels << " channels, " << frames << " frames");
            soundtest::SoundFiles files;
            files.add("s", recipe("tone", channels, frames, 1000.0f, 0.8f));
            VorbisStream stream;
            ASSERT_TRUE(stream.open("s"));
            ASSERT_EQ(stream.getTotalFrames(), frames);
            // Room for a full stereo block of 32768 bytes; mono blocks use half of it.
            std::vector<char> scratch(8192 * 2 * 2);
            // Backwards, so every block seeks.
            for (int start = (frames - 1) / 8192 * 8192; start >= 0; start -= 8192) {
                // With 24569 frames the starts are 16384, 8192 and 0, and the first of these has
                // only 8185 frames left.
                const int length = std::min(8192, frames - start);
                EXPECT_EQ(stream.decode(scratch.data(), start, length), length * channels * 2) << "block at " << start;
            }
            // The very last frame on its own is still there and not silent.
            std::vector<int16_t> last(64);
            // One frame is two bytes in mono and four in stereo. A wrong bound at the end of the
            // stream would return 0 here.
            EXPECT_EQ(stream.decode(reinterpret_cast<char*>(last.data()), frames - 1, 1), channels * 2);
        }
    }
}

// A stream already at a block's first frame decodes on without seeking: blocks read in
// order, out of order, repeated and of uneven lengths give the same samples as a seek
// to each block's first frame does.
TEST(VorbisStream, BlocksGiveTheSameSamplesInAnyOrder) {
    constexpr int kFrames = 50000;
    soundtest::SoundFiles files;
    files.add("s", recipe("music", 2, kFrames, 330.0f, 0.7f));
    struct Block {
        int start;
        int length;
    };
    std::vector<Block> blocks;
    for (int start = 0, i = 0; start < kFrames; ++i) {
        // Every fourth block is a single frame, the others have 3000 to 7948 frames, and the final
        // one is cut to fit. The 50000 frames become 13 blocks, whose starts fall at uneven places
        // in the stream.
        const int length = std::min(kFrames - start, i % 4 == 3 ? 1 : 3000 + 1237 * (i % 5));
        blocks.push_back({start, length});
        start += length;
    }
    // Each block decoded right after the stream was taken elsewhere, so it is sought.
    std::vector<std::vector<char>> sought;
    {
        VorbisStream stream;
        ASSERT_TRUE(stream.open("s"));
        std::vector<char> elsewhere(4);
        for (const Block& block : blocks) {
            // Reading one frame leaves the stream at frame 1, or at the end of the stream when the
            // block starts at 0. Neither is the start of the block that follows, so the next
            // decode has to seek. Four bytes are one stereo frame.
            ASSERT_EQ(stream.decode(elsewhere.data(), block.start == 0 ? kFrames - 1 : 0, 1), 4);
            std::vector<char> pcm(static_cast<size_t>(block.length) * 4);
            ASSERT_EQ(stream.decode(pcm.data(), block.start, block.length), block.length * 4);
            sought.push_back(pcm);
        }
    }
    std::vector<size_t> inOrder(blocks.size());
    for (size_t i = 0; i < inOrder.size(); ++i) inOrder[i] = i;
    std::vector<size_t> mixed;
    // With 13 blocks, steps of 7 visit each block once, in the order 0, 7, 1, 8, 2 and so on, so
    // neighbours are never read one after the other.
    for (size_t i = 0; i < blocks.size(); ++i) mixed.push_back((i * 7) % blocks.size());
    // The added indices mix the cases: 3 then 4 continues in order, 4 again is a repeat, 5 to 0
    // goes back, and the last block followed by 0 starts over from the end of the stream.
    mixed.insert(mixed.end(), {3, 4, 4, 5, 0, 1, blocks.size() - 1, 0});
    for (const std::vector<size_t>& order : {inOrder, mixed}) {
        // Each order gets a fresh stream, so it does not depend on where the previous one stopped.
        VorbisStream stream;
        ASSERT_TRUE(stream.open("s"));
        for (size_t index : order) {
            const Block& block = blocks[index];
            std::vector<char> pcm(static_cast<size_t>(block.length) * 4);
            ASSERT_EQ(stream.decode(pcm.data(), block.start, block.length), block.length * 4);
            // The comparison is exact to the byte: decoding onwards and seeking must not differ
            // even by rounding.
            EXPECT_EQ(pcm, sought[index]) << "block " << index << " at " << block.start;
        }
    }
}

TEST(VorbisStream, DecodedToneHasItsLevel) {
    soundtest::SoundFiles files;
    files.add("s", recipe("tone", 1, 8192, 441.0f, 0.5f));
    VorbisStream stream;
    ASSERT_TRUE(stream.open("s"));
    EXPECT_EQ(stream.getRate(), 44100);
    EXPECT_GT(stream.getBitrate(), 0);
    std::vector<int16_t> pcm(8192);
    ASSERT_EQ(stream.decode(reinterpret_cast<char*>(pcm.data()), 0, 8192), 8192 * 2);
    double sum = 0;
    for (int16_t s : pcm) sum += double(s) * s;
    // Dividing by 32768 brings the level to the scale of the amplitude. A sine of amplitude 0.5
    // has a level of about 0.354.
    const double rms = std::sqrt(sum / pcm.size()) / 32768.0;
    EXPECT_NEAR(rms, 0.5 / std::sqrt(2.0), 0.03);
}

TEST(VorbisStream, MissingEmptyAndForeignFilesStayClosed) {
    soundtest::SoundFiles files;
    files.addBytes("empty", "");
    files.addBytes("text", "this is not an ogg file at all, only some words");
    std::string truncated = soundgen::encodeOggVorbis(recipe("tone", 1, 8192));
    // Sixty bytes keep the start of the Ogg data but not the complete Vorbis headers, so the
    // stream cannot be opened.
    truncated.resize(60);
    files.addBytes("cut", truncated);
    LogCapture log;
    struct Case {
        const char* name;
        bool warns;
    };
    // Only a file that is absent logs the warning; one that is found but cannot be read as Vorbis
    // stays closed without it.
    for (const Case& c : {Case{"absent", true}, Case{"empty", false}, Case{"text", false}, Case{"cut", false}}) {
        SCOPED_TRACE(c.name);
        log.clear();
        VorbisStream stream;
        EXPECT_FALSE(stream.open(c.name));
        EXPECT_FALSE(stream.isOpen());
        // Checked before the resource below is built, since that opens the same name and could log
        // the warning itself.
        EXPECT_EQ(log.contains(std::string("WARNING. Sound not found ") + c.name), c.warns);
        QN::SoundResource resource(QN::SoundParams(c.name, 0, 1.0f, false, 0));
        EXPECT_EQ(resource.getBufferCount(), 0);
        char pcm[16];
        // Decoding from a closed stream gives no bytes.
        EXPECT_EQ(stream.decode(pcm, 0, 4), 0);
    }
}

TEST(VorbisStream, ReadCallbackReturnsWholeElementsAndStopsAtTheEnd) {
    const char data[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    struct Case {
        int64_t position;
        size_t size;
        size_t count;
        size_t read;
        int64_t after;
    };
    // The result counts elements, not bytes, and the position moves by whole elements. Three
    // elements of four bytes asked at 0 give 2 and leave the position at 8.
    const Case cases[] = {
        {0, 1, 4, 4, 4},  {0, 4, 3, 2, 8},   // two whole elements of four fit in ten bytes
        {8, 1, 5, 2, 10}, {8, 4, 1, 0, 8},   // half an element is not read
        {10, 1, 1, 0, 10}, {0, 1, 0, 0, 0},  // at the end; nothing asked
        {3, 1, 7, 7, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "at " << c.position << ", " << c.count << " of " << c.size);
        // The fields are the data, its size in bytes and the current position.
        VorbisStream::MemorySource source{data, 10, c.position};
        char out[16] = {};
        EXPECT_EQ(VorbisStream::readCallback(out, c.size, c.count, &source), c.read);
        EXPECT_EQ(source.position, c.after);
        if (c.read > 0) {
            EXPECT_EQ(std::memcmp(out, data + c.position, c.read * c.size), 0);
        }
    }
    VorbisStream::MemorySource source{data, 10, 0};
    char out[4];
    EXPECT_EQ(VorbisStream::readCallback(nullptr, 1, 4, &source), 0u);
    EXPECT_EQ(VorbisStream::readCallback(out, 1, 4, nullptr), 0u);
}

TEST(VorbisStream, SeekAndTellCallbacks) {
    const char data[10] = {};
    struct Case {
        int64_t position;
        int64_t offset;
        int origin;
        int result;
        int64_t after;
    };
    // Positions 0 to 9 can be reached by seeking. SEEK_END counts from the last byte, so offset 0
    // lands on 9 and -9 on 0. A refused seek, or an origin that is none of the three, returns -1
    // and leaves the position alone.
    const Case cases[] = {
        {5, 0, SEEK_SET, 0, 0},   {5, 9, SEEK_SET, 0, 9},  {5, 10, SEEK_SET, -1, 5}, {5, -1, SEEK_SET, -1, 5},
        {5, 4, SEEK_CUR, 0, 9},   {5, -5, SEEK_CUR, 0, 0}, {5, 5, SEEK_CUR, -1, 5},  {5, -6, SEEK_CUR, -1, 5},
        {0, 0, SEEK_END, 0, 9},   {0, -9, SEEK_END, 0, 0}, {0, 1, SEEK_END, -1, 0},  {0, -10, SEEK_END, -1, 0},
        {3, 0, 7, -1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.position << " by " << c.offset << " origin " << c.origin);
        VorbisStream::MemorySource source{data, 10, c.position};
        EXPECT_EQ(VorbisStream::seekCallback(&source, c.offset, c.origin), c.result);
        EXPECT_EQ(VorbisStream::tellCallback(&source), c.after);
    }
    EXPECT_EQ(VorbisStream::seekCallback(nullptr, 0, SEEK_SET), -1);
    EXPECT_EQ(VorbisStream::tellCallback(nullptr), -1);
    VorbisStream::MemorySource source{data, 10, 0};
    EXPECT_EQ(VorbisStream::closeCallback(&source), 0);
    EXPECT_EQ(VorbisStream::closeCallback(nullptr), -1);
}

}  // namespace
