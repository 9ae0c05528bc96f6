// One Ogg Theora video decoded on the streamer's thread and shown through textures.
#pragma once

#include <ogg/ogg.h>
#include <theora/theoradec.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "foundation/mutex.h"
#include "drawing/shader_program.h"
#include "foundation/timer_manager.h"
#include "foundation/vector2.h"

namespace QN {

class File;
class Sprite;
class Texture;

// Plays one Ogg Theora file: reads it in blocks, decodes frames at the stream's rate
// against its own clock (which stops while the application is inactive), converts each
// frame to RGBA on the processor or to a luminance and a chrominance plane for the
// "yuv2rgb" shaders, and shows the latest frame through three rotating textures.
//
// Threads: open, upload, draw and the setters run on the main thread; advance and
// decodeFrame on the decoding thread. Locks, always in this order: decoder lock, frame
// lock, texture lock; draw and the setters take the texture lock alone.
class VideoSurface {
public:
    static constexpr int kReadBlock = 4096;
    static constexpr int kTextureCount = 3;
    // Larger coded frames are refused at open.
    static constexpr uint32_t kMaxFrameSide = 4096;

    enum PlaneKind { PK_RGBA = 0, PK_LUMINANCE = 1, PK_CHROMINANCE = 2 };

    // One plane of the decoded frame with the textures it is shown through.
    struct FramePlane {
        std::unique_ptr<uint8_t[]> data;
        uint32_t byteSize = 0;
        uint32_t width = 0;
        uint32_t height = 0;
        // A converted frame waits for upload. Read without the frame lock by the
        // upload step, so that it never waits while a frame is converted.
        std::atomic<bool> ready{false};
        int kind = PK_RGBA;
        uint32_t bytesPerPixel = 4;
        Texture* textures[kTextureCount] = {nullptr, nullptr, nullptr};
        Sprite* sprites[kTextureCount] = {nullptr, nullptr, nullptr};
        int currentIndex = 0;
        bool hasTextures = false;
        bool uploaded = false;
    };

    VideoSurface();
    ~VideoSurface();
    VideoSurface(const VideoSurface&) = delete;
    VideoSurface& operator=(const VideoSurface&) = delete;

    // Takes the file (owned from here on, also on failure). 0 when a 4:2:0 Theora stream
    // was found and its headers decoded, else 1.
    int open(File* file);
    // Decoding thread: decodes the next frame when the clock says it is due.
    void advance();
    // Decoding thread: decodes one frame now, unless the last one waits for upload.
    void decodeFrame();
    // Main thread: copies a converted frame into the next texture of each plane.
    void uploadFrame();
    // Main thread: draws the latest uploaded frame.
    void draw();
    void close();

    void setPosition(const Vector2<float>& position);
    void setSize(const Vector2<float>& size);
    // The shown size of the frame; (1, 1) before there is a sprite.
    Vector2<float> getVideoSize();

    // The clock; pausing or resuming twice does what once does.
    void runClock();
    void pauseClock();
    bool isClockRunning() const { return mClockRunning.load(); }
    // Seconds from a monotonic source in place of the stopwatch (tests drive the clock by
    // hand); the clock restarts from it, dropping the running time since the last
    // restart. Null gives the stopwatch back.
    using ClockSource = std::function<double()>;
    void setClockSource(ClockSource source);

    float getTime();
    bool isFinished() const { return mFinished.load(); }
    bool isPlaying() const { return mPlaying.load(); }
    int getFramesDecoded();
    float getFrameRate() const { return mFrameRate; }
    bool usesShader() const { return mShaderPath; }
    // Seconds until the next frame is due by the clock (0 when due now, negative when
    // the surface has nothing to decode).
    float getTimeToNextFrame();

    // For tests and tools: a plane (0 RGBA, 1 luminance, 2 chrominance) and its sprite
    // of the current index.
    const FramePlane& getPlane(int kind) const { return mPlanes[kind]; }
    Sprite* getCurrentSprite(int kind);
    // Lets the decoder go on without an upload (readers that show nothing).
    void discardPendingFrame();

    // The processor conversion of one frame, rows of width pixels as R, G, B, A; U and V
    // are sampled at half the row and column.
    static void convertToRgba(const th_ycbcr_buffer& frame, uint8_t* out);

private:
    bool canAdvance() const;
    void restartClock();
    float clockElapsed() const;
    // The next page from the file into the sync layer; false at the end of the file.
    bool readBlock();
    void resetRecords();
    void closeFile();
    void logHeaders();
    void createPlanes();
    void createPlane(FramePlane& plane, int kind, uint32_t width, uint32_t height);
    bool framePending() const;
    void convertForShader(const th_ycbcr_buffer& frame);
    bool uploadPlane(FramePlane& plane);
    void releasePlane(FramePlane& plane);
    void endPlayback();

    bool mShaderPath = false;

    ogg_stream_state mTheoraStream{};
    bool mHasTheoraStream = false;
    ogg_sync_state mSync{};
    bool mSyncInitialized = false;
    ogg_page mPage{};
    ogg_packet mPacket{};
    th_comment mComment{};
    th_info mInfo{};
    th_setup_info* mSetup = nullptr;
    th_dec_ctx* mDecoder = nullptr;
    th_ycbcr_buffer mFrame{};
    bool mHeadersInitialized = false;

    Mutex mDecoderLock;
    Mutex mFrameLock;
    Mutex mTextureLock;

    File* mFile = nullptr;

    FramePlane mPlanes[3];

    int mFramesDecoded = 0;

    std::atomic<bool> mPlaying{false};
    std::atomic<bool> mFinished{false};
    std::atomic<bool> mClockRunning{true};

    float mPlaybackTime = 0.0f;
    float mAccumulatedTime = 0.0f;
    float mFrameRate = 0.0f;

    QTimer mClock;
    ClockSource mClockSource;
    double mClockStart = 0.0;

    ShaderProgram mShaderProgram;
    ShaderConstantHandle mProjMat;
};

}  // namespace QN
