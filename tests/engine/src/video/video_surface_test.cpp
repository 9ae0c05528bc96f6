// Video surfaces and their streamer: Theora reading, the clock, the conversions and the
// shader path, on clips the video tool's writer makes in memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "log_capture.h"
#include "memory_files.h"
#include "render_system_fixture.h"
#include "sound_writer.h"
#include "drawing/sprite.h"
#include "drawing/sprite_manager.h"
#include "drawing/texture_manager.h"
#include "video/video_surface.h"
#include "video/video_surface_streamer.h"
#include "video_writer.h"

namespace {

using QN::VideoSurface;
using QN::VideoSurfaceStreamer;

// Encodes a Theora clip in memory; chroma is 420, 422 or 444 in these tests. An encoding that
// yields no bytes records a failure here but does not stop the test, so the caller still receives
// the empty string.
std::string clip(const std::string& kind, int width, int height, int frames, int chroma = 420,
                 std::vector<std::string> comments = {}) {
    videogen::VideoRecipe recipe;
    recipe.kind = kind;
    recipe.width = width;
    recipe.height = height;
    recipe.frames = frames;
    recipe.chroma = chroma;
    recipe.comments = std::move(comments);
    std::string bytes = videogen::encodeOggTheora(recipe);
    EXPECT_FALSE(bytes.empty()) << kind;
    return bytes;
}

// A manual clock for a surface: tests move it, the surface (perhaps on the decoding
// thread) reads it.
struct ManualClock {
    // Held through a shared pointer so that every function source() hands out reads the same
    // counter and keeps it alive by itself. It is atomic because a test stores to it while the
    // decoding thread may be loading it.
    std::shared_ptr<std::atomic<double>> now = std::make_shared<std::atomic<double>>(0.0);
    // Captures a copy of the pointer rather than this object, so a surface may go on calling the
    // function after the ManualClock is gone.
    VideoSurface::ClockSource source() const {
        std::shared_ptr<std::atomic<double>> shared = now;
        return [shared] { return shared->load(); };
    }
};

// One 4:2:0 frame of the given size whose planes the test fills.
struct YuvFrame {
    int width, height;
    std::vector<uint8_t> y, u, v;
    // Stride is the row length in bytes for all three planes, chroma included, so it must be at
    // least the luminance width. Chroma has half the rows: a 4 x 4 frame with stride 8 takes 32
    // bytes of y and 16 each of u and v.
    YuvFrame(int w, int h, int stride)
        : width(w), height(h), y(static_cast<size_t>(stride) * h), u(static_cast<size_t>(stride) * h / 2),
          v(static_cast<size_t>(stride) * h / 2), mStride(stride) {}
    // Rebuilds the plane descriptions on each call, in the order Y, U, V. They point into the
    // vectors, so a vector resized afterwards leaves the returned buffer stale until the next
    // call. Halving truncates, so width and height should be even.
    th_ycbcr_buffer& buffer() {
        mBuffer[0] = {width, height, mStride, y.data()};
        mBuffer[1] = {width / 2, height / 2, mStride, u.data()};
        mBuffer[2] = {width / 2, height / 2, mStride, v.data()};
        return mBuffer;
    }
    int mStride;
    th_ycbcr_buffer mBuffer;
};

// Each case fills a 2 x 2 frame with one colour, so every output pixel is the same and checking
// the first is enough. The T numbers name a factor: Tn[i] is ((i - 128) * n) >> 7, and the sum
// with the luminance is clamped to 0..255.
TEST(VideoConversion, TableNumbersClampAndShiftArithmetically) {
    struct Case {
        int y, u, v;
        int r, g, b;
        const char* what;
    };
    // The last row, traced: red is 0 + T175[0] = -175, clamped to 0; green is 0 - T91[0] -
    // T44[255] = 91 - 43 = 48; blue is T226[255] = (127 * 226) >> 7 = 224.
    const Case cases[] = {
        // T175[255] = 173 overflows red; T91[255] = 90.
        {128, 128, 255, 255, 38, 128, "full V"},
        // T44[0] = -44 raises green; T226[0] = -226 sinks blue below 0.
        {50, 0, 128, 50, 94, 0, "zero U"},
        // T226[1] = (-127 * 226) >> 7 = -225 (an arithmetic shift, not -224).
        {255, 1, 128, 255, 255, 30, "T226[1]"},
        {128, 128, 128, 128, 128, 128, "grey"},
        {0, 255, 0, 0, 48, 224, "dark"},
    };
    for (const Case& c : cases) {
        YuvFrame frame(2, 2, 2);
        std::fill(frame.y.begin(), frame.y.end(), static_cast<uint8_t>(c.y));
        std::fill(frame.u.begin(), frame.u.end(), static_cast<uint8_t>(c.u));
        std::fill(frame.v.begin(), frame.v.end(), static_cast<uint8_t>(c.v));
        // Four bytes per pixel without row padding, in the order red, green, blue, alpha. Alpha is
        // expected to be 255 whatever the input.
        std::vector<uint8_t> out(2 * 2 * 4);
        VideoSurface::convertToRgba(frame.buffer(), out.data());
        EXPECT_EQ(out[0], c.r) << c.what;
        EXPECT_EQ(out[1], c.g) << c.what;
        EXPECT_EQ(out[2], c.b) << c.what;
        EXPECT_EQ(out[3], 255) << c.what;
    }
}

// Uses a stride wider than the picture, so a conversion that took the width for the row length
// would read the zero padding and give wrong reds.
TEST(VideoConversion, ChromaIsSampledAtHalfRowAndColumnAndRowsFollowTheStride) {
    // 4 x 4 luminance over 2 x 2 chrominance, rows padded to a stride of 8.
    YuvFrame frame(4, 4, 8);
    std::fill(frame.y.begin(), frame.y.end(), static_cast<uint8_t>(100));
    std::fill(frame.u.begin(), frame.u.end(), static_cast<uint8_t>(128));
    // V by chroma cell: 128 + 16 * (2 * row + column); red shows it.
    for (int r = 0; r < 2; ++r) {
        // The cells become 128 and 144 in the first row, 160 and 176 in the second. The row is
        // multiplied by the stride of 8, not by the chroma width of 2.
        for (int c = 0; c < 2; ++c) frame.v[static_cast<size_t>(r) * 8 + c] = static_cast<uint8_t>(128 + 16 * (2 * r + c));
    }
    frame.y[static_cast<size_t>(3) * 8 + 3] = 200;  // the last pixel's own luminance
    std::vector<uint8_t> out(4 * 4 * 4);
    VideoSurface::convertToRgba(frame.buffer(), out.data());
    // The output is packed at 4 pixels a row, unlike the padded input, and red is byte 0 of each
    // pixel.
    auto red = [&](int r, int c) { return static_cast<int>(out[(static_cast<size_t>(r) * 4 + c) * 4]); };
    // Expected red per chroma cell, with the product shifted down before it is added: 100, 121,
    // 143 and 165.
    const int tr[4] = {100, 100 + (16 * 175 >> 7), 100 + (32 * 175 >> 7), 100 + (48 * 175 >> 7)};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            // Pixels in a 2 x 2 block share one cell: row 2, column 1 gives 2 * 1 + 0 = 2, so 143.
            // The last pixel has its own luminance and reaches 200 + 65 = 265, which is why the
            // expectation is capped at 255.
            const int cell = 2 * (r / 2) + c / 2;
            const int expected = (r == 3 && c == 3) ? 200 + (48 * 175 >> 7) : tr[cell];
            EXPECT_EQ(red(r, c), std::min(255, expected)) << r << "," << c;
        }
    }
}

// Textures and sprites without a device; a file system with the clips.
class VideoSurfaceTest : public ::testing::Test {
protected:
    // Stores the surface before opening it, so after a refused clip the test can still inspect it
    // through mSurfaces.back(). The returned pointer is borrowed; mSurfaces owns the surface until
    // the fixture is destroyed.
    VideoSurface* openSurface(const std::string& bytes) {
        mSurfaces.push_back(std::make_unique<VideoSurface>());
        VideoSurface* surface = mSurfaces.back().get();
        if (surface->open(new testfiles::MemoryFile(bytes)) != 0) return nullptr;
        surface->setClockSource(mClock.source());
        return surface;
    }
    // Moves the manual clock to t and runs one decoding pass, then the upload (here: the
    // frame is taken away as an upload would).
    void passAt(VideoSurface& surface, double t, bool uploaded = true) {
        *mClock.now = t;
        // Without the discard the decoded frame stays pending, and a pending frame keeps the next
        // pass from decoding another.
        surface.advance();
        if (uploaded) surface.discardPendingFrame();
    }

    // Declaration order matters: members are destroyed from the last to the first, so the surfaces
    // go while the sprite and texture managers they use still exist.
    testfiles::MemoryFileSystem mFiles;
    QN::TextureManager mTextures;
    QN::SpriteManager<QN::Sprite> mSprites;
    ManualClock mClock;
    std::vector<std::unique_ptr<VideoSurface>> mSurfaces;
};

TEST_F(VideoSurfaceTest, OpensAFourTwoZeroClipAtItsFrameRateAndCodedSize) {
    LogCapture capture;
    VideoSurface* surface = openSurface(clip("gradient", 40, 24, 5));
    ASSERT_NE(surface, nullptr);
    EXPECT_TRUE(surface->isPlaying());
    EXPECT_FALSE(surface->isFinished());
    EXPECT_FLOAT_EQ(surface->getFrameRate(), 25.0f);
    EXPECT_FALSE(surface->usesShader());
    // The coded frame is whole 16 x 16 blocks; the sprite shows all of it.
    const VideoSurface::FramePlane& plane = surface->getPlane(VideoSurface::PK_RGBA);
    // 40 x 24 rounds up to whole blocks as 48 x 32. The plane's byte size follows that coded size,
    // 48 * 32 * 4 = 6144, while the textures are 64 wide.
    EXPECT_EQ(plane.width, 48u);
    EXPECT_EQ(plane.height, 32u);
    EXPECT_EQ(plane.byteSize, 48u * 32u * 4u);
    EXPECT_TRUE(plane.hasTextures);
    for (QN::Texture* texture : plane.textures) {
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->getWidth(), 64u);
        EXPECT_EQ(texture->getHeight(), 32u);
        EXPECT_EQ(texture->getFormat(), QN::TF_A8R8G8B8);
    }
    EXPECT_EQ(surface->getVideoSize().x, 48.0f);
    EXPECT_EQ(surface->getVideoSize().y, 32.0f);
    EXPECT_TRUE(capture.contains("VideoSurface: colorspace not specified."));
}

TEST_F(VideoSurfaceTest, CommentsAreLoggedAsPlainTextBetweenTheMarkers) {
    LogCapture capture;
    // The percent signs would be altered or read missing arguments if a comment were passed to the
    // log as a format string; it has to come out unchanged.
    ASSERT_NE(openSurface(clip("flat", 16, 16, 1, 420, {"TITLE=100% %s%n%d", "ARTIST=none"})), nullptr);
    const std::vector<std::string> lines = capture.lines();
    auto at = std::find(lines.begin(), lines.end(), "VideoSurface: dump comments");
    ASSERT_NE(at, lines.end());
    // Guards the fixed offsets below, which reach five lines past the marker. The vendor line is
    // compared by its beginning only, since the rest depends on the encoding library.
    ASSERT_GE(lines.end() - at, 6);
    EXPECT_EQ(at[1], "--BEGIN --");
    EXPECT_EQ(at[2].rfind("Vendor: Xiph", 0), 0u) << at[2];
    EXPECT_EQ(at[3], "TITLE=100% %s%n%d");
    EXPECT_EQ(at[4], "ARTIST=none");
    EXPECT_EQ(at[5], "--END --");
}

TEST_F(VideoSurfaceTest, RefusesWhatIsNotAFourTwoZeroTheoraStream) {
    soundgen::SoundRecipe tone;
    tone.frames = 4410;
    const std::string vorbis = soundgen::encodeOggVorbis(tone);
    const std::string theora = clip("flat", 16, 16, 3);
    struct Case {
        std::string bytes;
        const char* what;
    };
    const Case cases[] = {
        {clip("flat", 16, 16, 3, 444), "4:4:4"},
        {clip("flat", 16, 16, 3, 422), "4:2:2"},
        {vorbis, "Ogg Vorbis"},
        {"", "empty"},
        {std::string(9000, 'x'), "not Ogg"},
        // The headers cut short: the setup header is missing.
        {theora.substr(0, 120), "truncated"},
    };
    for (const Case& c : cases) {
        LogCapture capture;
        EXPECT_EQ(openSurface(c.bytes), nullptr) << c.what;
        EXPECT_FALSE(mSurfaces.back()->isPlaying()) << c.what;
        // Nothing but a successful open logs.
        EXPECT_FALSE(capture.contains("--BEGIN --")) << c.what;
    }
}

// A frame lasts 0.04 s and falls due once the time has passed its start. At 1.0 the frames
// starting at 0.00 to 0.96 have been decoded, 25 in all; the one starting at exactly 1.00 is not
// due yet.
TEST_F(VideoSurfaceTest, OneSecondAtTwentyFiveFramesDecodesTwentyFive) {
    VideoSurface* surface = openSurface(clip("gradient", 16, 16, 60));
    ASSERT_NE(surface, nullptr);
    passAt(*surface, 0.0);
    EXPECT_EQ(surface->getFramesDecoded(), 0) << "no frame at time 0";
    for (int i = 1; i <= 100; ++i) passAt(*surface, i / 100.0);
    EXPECT_EQ(surface->getFramesDecoded(), 25);
    EXPECT_FLOAT_EQ(surface->getTime(), 1.0f);
}

TEST_F(VideoSurfaceTest, FramesNotUploadedHoldTheDecoderBack) {
    VideoSurface* surface = openSurface(clip("gradient", 16, 16, 60));
    ASSERT_NE(surface, nullptr);
    // The first pass decodes a frame and nobody takes it, so the other 99 decode nothing, although
    // 25 frames are due by the end.
    for (int i = 1; i <= 100; ++i) passAt(*surface, i / 100.0, false);
    EXPECT_EQ(surface->getFramesDecoded(), 1);
    EXPECT_TRUE(surface->getPlane(VideoSurface::PK_RGBA).ready.load());
    // Once uploads resume it catches up one frame per pass, dropping none.
    surface->discardPendingFrame();
    // Both passes stand at the same time. Each decodes one overdue frame and then discards it, so
    // the count goes from 1 to 3.
    passAt(*surface, 1.0);
    passAt(*surface, 1.0);
    EXPECT_EQ(surface->getFramesDecoded(), 3);
}

TEST_F(VideoSurfaceTest, PausedClockResumesAtTheSameMovieTime) {
    VideoSurface* surface = openSurface(clip("gradient", 16, 16, 60));
    ASSERT_NE(surface, nullptr);
    for (int i = 1; i <= 50; ++i) passAt(*surface, i / 100.0);
    // Frames starting at 0.00 to 0.48 are due by 0.50, which makes 13. The fourteenth starts at
    // 0.52.
    ASSERT_EQ(surface->getFramesDecoded(), 13);
    // The application is inactive for ten seconds; every idle pass pauses again.
    surface->pauseClock();
    for (int i = 1; i <= 10; ++i) {
        *mClock.now = 0.5 + i;
        // Pausing a clock that is already paused must not take a new reading, or the ten idle
        // seconds would leak into the movie time.
        surface->pauseClock();
        surface->advance();
    }
    EXPECT_FALSE(surface->isClockRunning());
    EXPECT_EQ(surface->getFramesDecoded(), 13);
    surface->runClock();
    // The second call must change nothing: a clock that is already running keeps its starting
    // point.
    surface->runClock();
    passAt(*surface, 10.5);
    EXPECT_NEAR(surface->getTime(), 0.5f, 1e-4f);
    EXPECT_EQ(surface->getFramesDecoded(), 13);
    // Ten and a half seconds on the clock is still 0.50 in the movie; 0.04 more gives 0.54, past
    // the 0.52 at which the fourteenth frame starts.
    passAt(*surface, 10.5 + 0.04);
    EXPECT_EQ(surface->getFramesDecoded(), 14);
}

TEST_F(VideoSurfaceTest, EndOfFileFinishesAndReleasesTheSurface) {
    VideoSurface* surface = openSurface(clip("flat", 16, 16, 3));
    ASSERT_NE(surface, nullptr);
    const size_t spritesWhilePlaying = mSprites.getSpriteCount();
    EXPECT_EQ(spritesWhilePlaying, 3u);
    // The extra 0.001 keeps each pass clear of an exact frame boundary. Three passes take the
    // three frames, and the remaining ones leave room for the end of the file to be noticed.
    for (int i = 1; i <= 10; ++i) passAt(*surface, i * 0.04 + 0.001);
    EXPECT_EQ(surface->getFramesDecoded(), 3);
    EXPECT_TRUE(surface->isFinished());
    EXPECT_FALSE(surface->isPlaying());
    // Finishing gives the sprites back at once, without waiting for the surface to be destroyed,
    // and the reported width falls back to 1.
    EXPECT_EQ(mSprites.getSpriteCount(), 0u);
    EXPECT_EQ(surface->getVideoSize().x, 1.0f);
    // A finished surface stays finished.
    passAt(*surface, 2.0);
    EXPECT_TRUE(surface->isFinished());
}

// A streamer with clips in the file system.
class VideoStreamerTest : public VideoSurfaceTest {
protected:
    void SetUp() override {
        mFiles.add("/videos/small.ogv", clip("flat", 16, 16, 2), "small_ogv");
        mFiles.add("/videos/chroma444.ogv", clip("flat", 16, 16, 2, 444), "chroma444_ogv");
    }
    // Declared in the derived fixture, so it is destroyed before the managers, the clock and the
    // file system of the base.
    VideoSurfaceStreamer mStreamer;
};

TEST_F(VideoStreamerTest, HoldsAtMostOneHundredTwentySevenSurfaces) {
    std::vector<VideoSurface*> created;
    for (int i = 0; i < VideoSurfaceStreamer::kMaxSurfaces; ++i) {
        VideoSurface* surface = mStreamer.createSurface("small_ogv");
        ASSERT_NE(surface, nullptr) << i;
        created.push_back(surface);
    }
    EXPECT_EQ(mStreamer.getSurfaceCount(), 127);
    EXPECT_EQ(mStreamer.createSurface("small_ogv"), nullptr);
    // Releasing one makes room; releasing a stranger or twice finds nothing.
    EXPECT_EQ(mStreamer.releaseSurface(created[5]), 0);
    // The second release has to come before the next creation: a new surface might be given the
    // old address, and the stale pointer would then match it.
    EXPECT_EQ(mStreamer.releaseSurface(created[5]), 1);
    EXPECT_EQ(mStreamer.releaseSurface(nullptr), 1);
    VideoSurface* again = mStreamer.createSurface("small_ogv");
    EXPECT_NE(again, nullptr);
    // Puts the replacement in the freed place, so the loop below releases each of the 127 surfaces
    // exactly once.
    created[5] = again;
    for (VideoSurface* surface : created) EXPECT_EQ(mStreamer.releaseSurface(surface), 0);
    EXPECT_EQ(mStreamer.getSurfaceCount(), 0);
}

TEST_F(VideoStreamerTest, MissingAndRefusedFilesGiveNoSurface) {
    EXPECT_EQ(mStreamer.createSurface("missing_ogv"), nullptr);
    EXPECT_EQ(mStreamer.createSurface("chroma444_ogv"), nullptr);
    EXPECT_EQ(mStreamer.createSurface(nullptr), nullptr);
    // A failed creation must not use up one of the limited places.
    EXPECT_EQ(mStreamer.getSurfaceCount(), 0);
}

TEST_F(VideoStreamerTest, SurfacesCreatedWhileAClockSourceIsSetRunOnIt) {
    mStreamer.setApplicationActive(true);
    mStreamer.setClockSource(mClock.source());
    *mClock.now = 2.0;
    // Creation takes the clock's current 2.0 as the start, so a reading of 2.5 means 0.5 s of
    // movie time.
    VideoSurface* clocked = mStreamer.createSurface("small_ogv");
    ASSERT_NE(clocked, nullptr);
    // Its time is the clock's since it began, whichever thread advanced it last.
    *mClock.now = 2.5;
    clocked->advance();
    EXPECT_FLOAT_EQ(clocked->getTime(), 0.5f);
    // Without the source the next surface keeps its own stopwatch.
    mStreamer.setClockSource(nullptr);
    VideoSurface* own = mStreamer.createSurface("small_ogv");
    ASSERT_NE(own, nullptr);
    *mClock.now = 100.0;
    own->advance();
    // Had it followed the manual clock it would read about 97.5. The wide bound leaves a slow
    // machine plenty of real time.
    EXPECT_LT(own->getTime(), 50.0f);
    EXPECT_EQ(mStreamer.releaseSurface(clocked), 0);
    EXPECT_EQ(mStreamer.releaseSurface(own), 0);
}

TEST_F(VideoStreamerTest, TheThreadAdvancesSurfacesOnlyWhileTheApplicationIsActive) {
    VideoSurface* surface = mStreamer.createSurface("small_ogv");
    ASSERT_NE(surface, nullptr);
    surface->setClockSource(mClock.source());
    *mClock.now = 1.0;
    // Inactive: the thread pauses the clock and decodes nothing.
    for (int i = 0; i < 200 && surface->isClockRunning(); ++i) QN::sleep(5);
    EXPECT_FALSE(surface->isClockRunning());
    EXPECT_EQ(surface->getFramesDecoded(), 0);
    mStreamer.setApplicationActive(true);
    // The two frames, each taken away as the main thread's upload would, then the end.
    for (int i = 0; i < 2000 && !surface->isFinished(); ++i) {
        // Needed on every turn: the second frame, and so the end of the file, is not reached while
        // the first is pending.
        surface->discardPendingFrame();
        mClock.now->store(mClock.now->load() + 0.01);
        QN::sleep(1);
    }
    EXPECT_TRUE(surface->isFinished());
    EXPECT_EQ(surface->getFramesDecoded(), 2);
    EXPECT_EQ(mStreamer.releaseSurface(surface), 0);
}

}  // namespace

namespace {

// Reads in binary so the bytes arrive unchanged. A file that cannot be opened gives an empty
// string and no error.
std::string readSource(const std::string& relative) {
    std::ifstream in(std::string(QN_TEST_SOURCE_DIR) + "/" + relative, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// One frame drawn at its own size into the 16 x 16 scene, through either path.
class VideoDrawTest : public rendertest::RenderSystemFixture {
protected:
    void SetUp() override {
        RenderSystemFixture::SetUp();
        // A skip in the base set-up only returns from that function, so it must be checked again
        // before the device is used.
        if (IsSkipped()) return;
        createRenderSystem();
        for (int stage = 0; stage < 2; ++stage) {
            // Point sampling takes single texels without blending neighbours, which lets the two
            // paths be compared pixel by pixel.
            device().setTextureStageState(stage, QN::platform::TextureStageState::MagFilter, QN::platform::TEXF_POINT);
            device().setTextureStageState(stage, QN::platform::TextureStageState::MinFilter, QN::platform::TEXF_POINT);
        }
    }

    // Draws the first frame of a clip and returns the scene row by row. The path is chosen by
    // whether the shader files exist, and the surface settles that when constructed, so the files
    // must be added or removed before it. A clip that fails to open returns an empty picture,
    // which the caller's size check catches.
    std::vector<uint32_t> picture(bool shader) {
        if (shader) {
            mFiles.add("/shaders/yuv2rgb_ps.psh", readSource("content/loose/shaders/yuv2rgb_ps.psh"), "yuv2rgb_ps");
            mFiles.add("/shaders/yuv2rgb_vs.vsh", readSource("content/loose/shaders/yuv2rgb_vs.vsh"), "yuv2rgb_vs");
        } else {
            mFiles.remove("/shaders/yuv2rgb_ps.psh");
            mFiles.remove("/shaders/yuv2rgb_vs.vsh");
        }
        std::vector<uint32_t> out;
        VideoSurface surface;
        EXPECT_EQ(surface.usesShader(), shader);
        if (surface.open(new testfiles::MemoryFile(clip("gradient", 16, 16, 2))) != 0) return out;
        // Decodes directly, without a clock, so the same frame is ready on both paths.
        surface.decodeFrame();
        // Nothing to draw before the first upload.
        mRender->beginFrame();
        mRender->clear(0, 0, 0, 255);
        surface.draw();
        mRender->flush();
        mRender->endScene();
        EXPECT_EQ(pixel(8, 8), 0u) << "drawn before an upload";
        // The textures have to be on the device before uploadFrame() can fill them with the
        // decoded frame.
        mTextures->uploadTextures();
        surface.uploadFrame();
        mRender->beginFrame();
        surface.draw();
        mRender->flush();
        mRender->endScene();
        for (int y = 0; y < rendertest::kSize; ++y) {
            for (int x = 0; x < rendertest::kSize; ++x) out.push_back(pixel(x, y));
        }
        surface.close();
        return out;
    }
};

// Extracts one 8-bit channel: shift 8 turns 0x00123456 into 0x34.
int channel(uint32_t pixel, int shift) { return static_cast<int>((pixel >> shift) & 0xFF); }

TEST_F(VideoDrawTest, ShaderAndProcessorPathsDrawTheSamePicture) {
    const std::vector<uint32_t> cpu = picture(false);
    const std::vector<uint32_t> gpu = picture(true);
    ASSERT_EQ(cpu.size(), static_cast<size_t>(rendertest::kSize * rendertest::kSize));
    ASSERT_EQ(gpu.size(), cpu.size());
    // The gradient shows: the luminance rises left to right.
    const int row = 8 * rendertest::kSize;
    EXPECT_GT(channel(cpu[row + 15], 8), channel(cpu[row], 8) + 100);
    int worst = 0;
    // Keeps the largest difference over all pixels and the three colour channels; alpha is left
    // out.
    for (size_t i = 0; i < cpu.size(); ++i) {
        for (int shift : {0, 8, 16}) worst = std::max(worst, std::abs(channel(cpu[i], shift) - channel(gpu[i], shift)));
    }
    // The same decoded samples on both paths: only the shader's rounding differs.
    EXPECT_LE(worst, 3);
}

TEST_F(VideoDrawTest, FrameCompositionUploadsTheStreamersFrames) {
    mFiles.add("/videos/clip.ogv", clip("gradient", 16, 16, 2), "clip_ogv");
    VideoSurfaceStreamer streamer;
    VideoSurface* surface = streamer.createSurface("clip_ogv");
    ASSERT_NE(surface, nullptr);
    // The application has not been set active, so the streamer's thread decodes nothing and this
    // call alone supplies the frame.
    surface->decodeFrame();
    const VideoSurface::FramePlane& plane = surface->getPlane(VideoSurface::PK_RGBA);
    ASSERT_TRUE(plane.ready.load());
    mRender->beginFrame();
    mRender->renderFrame();
    // The textures reached the device in the same frame, before the frame's upload.
    EXPECT_FALSE(plane.ready.load());
    EXPECT_TRUE(plane.uploaded);
    // The upload moves the index on from the first texture to the second.
    EXPECT_EQ(plane.currentIndex, 1);
    EXPECT_EQ(streamer.releaseSurface(surface), 0);
}

}  // namespace
