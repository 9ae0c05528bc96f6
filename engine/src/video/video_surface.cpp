/*
 * Plays one Ogg Theora stream: open finds the stream and decodes its three headers, advance
 * decodes a frame once the clock has passed its due time, uploadFrame moves the converted pixels
 * into a texture and draw shows it. Each plane's ready flag is the handover between the threads: a
 * conversion sets it, an upload clears it, and decodeFrame does nothing while it is set, so a
 * frame that is not uploaded holds the decoder back. The path taken, shader or processor
 * conversion, is fixed in the constructor and decides which planes exist. Reaching the end of the
 * file or a decoding error closes the surface and leaves it marked finished.
 */
#include "video/video_surface.h"

#include <algorithm>
#include <cstring>

#include "foundation/color.h"
#include "content_io/file_system.h"
#include "foundation/log_system.h"
#include "images/pixel_format.h"
#include "images/png_image.h"
#include "foundation/rect.h"
#include "drawing/render_system.h"
#include "drawing/sprite.h"
#include "drawing/sprite_manager.h"
#include "drawing/texture_manager.h"

namespace QN {

namespace {

// ((i - 128) * k) >> 7 for every byte value; the shift is arithmetic, so negative
// products round towards minus infinity.
struct ConversionTables {
    // Tables r and gv are indexed by the Cr byte, gu and b by the Cb byte. The entries run from
    // -226 to 224, so they need a signed type wider than a byte.
    int16_t r[256];
    int16_t gu[256];
    int16_t gv[256];
    int16_t b[256];
};

// Scales a chrominance byte, centred on 128, by k / 128. With k = 175, i = 127 gives the product
// -175 and the result -((175 + 127) >> 7) = -2, where plain division would give -1; i = 128 gives
// 0 for every k.
int16_t scaledChroma(int i, int k) {
    const int product = (i - 128) * k;
    // An arithmetic shift of a negative value, written so it holds on any compiler.
    return static_cast<int16_t>(product >= 0 ? product >> 7 : -((-product + 127) >> 7));
}

void buildTables(ConversionTables& t) {
    for (int i = 0; i < 256; ++i) {
        t.r[i] = scaledChroma(i, 175);
        t.gu[i] = scaledChroma(i, 44);
        t.gv[i] = scaledChroma(i, 91);
        t.b[i] = scaledChroma(i, 226);
    }
}

// Sums of luminance and chrominance leave the byte range: luma 255 with Cr 255 gives 255 + 173 =
// 428 for red, which a bare cast would wrap to 172.
uint8_t clampByte(int value) { return static_cast<uint8_t>(value < 0 ? 0 : (value > 255 ? 255 : value)); }

// This switch, pixelFormatOf and bytesPerPixelOf describe the same three kinds and must change
// together: the first sets how the texture is created, the second how the bytes are read at
// upload, the third how large the buffer is.
int textureFormatOf(int kind) {
    switch (kind) {
        case VideoSurface::PK_LUMINANCE: return TF_L8;
        case VideoSurface::PK_CHROMINANCE: return TF_A8L8;
        default: return TF_A8R8G8B8;
    }
}

int pixelFormatOf(int kind) {
    switch (kind) {
        case VideoSurface::PK_LUMINANCE: return PF_LUMINANCE;
        case VideoSurface::PK_CHROMINANCE: return PF_LUMINANCE_ALPHA;
        default: return PF_RGBA;
    }
}

uint32_t bytesPerPixelOf(int kind) {
    switch (kind) {
        case VideoSurface::PK_LUMINANCE: return 1;
        case VideoSurface::PK_CHROMINANCE: return 2;
        default: return 4;
    }
}

const char* colorSpaceLine(int colorSpace) {
    switch (colorSpace) {
        case TH_CS_UNSPECIFIED: return "VideoSurface: colorspace not specified.";
        case TH_CS_ITU_REC_470M: return "VideoSurface: colorspace ITU Rec 470M (NTSC)";
        case TH_CS_ITU_REC_470BG: return "VideoSurface: colorspace ITU Rec 470BG (PAL)";
        default: return "VideoSurface: Warning! unknown colorspace specified";
    }
}

}  // namespace

VideoSurface::VideoSurface() {
    mDecoderLock.init(1);
    mFrameLock.init(1);
    mTextureLock.init(1);
    RenderSystem* renderSystem = RenderSystem::getInstancePtr();
    if (renderSystem != nullptr) {
        renderSystem->loadShaderProgram(&mShaderProgram, "yuv2rgb_ps", "yuv2rgb_vs");
        renderSystem->getShaderConstant(&mShaderProgram, &mProjMat, "projMat", 0);
    }
    // Decided once for the surface's life: createPlanes, decodeFrame, uploadFrame and the setters
    // all branch on it, so changing it after open would leave them looking at planes that were
    // never created.
    mShaderPath = mShaderProgram.isValid();
}

VideoSurface::~VideoSurface() {
    if (mPlaying.load()) close();
    // A surface whose open failed still holds its file and its records.
    {
        // After a close this block finds null pointers and cleared flags and does nothing, so
        // running it in both cases is harmless.
        ScopedLock decoder(&mDecoderLock);
        resetRecords();
        closeFile();
    }
    RenderSystem* renderSystem = RenderSystem::getInstancePtr();
    if (renderSystem != nullptr) renderSystem->deleteShaderProgram(&mShaderProgram);
}

// Frees whatever part of the decoding state exists; the flags and null checks let it run after an
// open that stopped at any step, and run twice. The caller holds the decoder lock.
void VideoSurface::resetRecords() {
    if (mDecoder != nullptr) th_decode_free(mDecoder);
    mDecoder = nullptr;
    if (mSetup != nullptr) th_setup_free(mSetup);
    mSetup = nullptr;
    if (mHasTheoraStream) ogg_stream_clear(&mTheoraStream);
    mHasTheoraStream = false;
    if (mHeadersInitialized) {
        th_comment_clear(&mComment);
        th_info_clear(&mInfo);
    }
    mHeadersInitialized = false;
    if (mSyncInitialized) ogg_sync_clear(&mSync);
    mSyncInitialized = false;
    std::memset(&mTheoraStream, 0, sizeof(mTheoraStream));
    std::memset(&mSync, 0, sizeof(mSync));
    std::memset(&mPage, 0, sizeof(mPage));
    std::memset(&mPacket, 0, sizeof(mPacket));
    // The frame record only points into buffers owned by the decoder freed above, so its pointers
    // must not outlive it.
    std::memset(&mFrame, 0, sizeof(mFrame));
}

void VideoSurface::closeFile() {
    if (mFile == nullptr) return;
    mFile->close();
    delete mFile;
    mFile = nullptr;
}

// Reads up to 4096 bytes straight into space reserved in the sync layer, then reports how many
// arrived. A short read still counts as success; the end of the file and a failed read both return
// false.
bool VideoSurface::readBlock() {
    char* buffer = ogg_sync_buffer(&mSync, kReadBlock);
    if (buffer == nullptr || mFile == nullptr) return false;
    const int32_t bytes = mFile->read(buffer, kReadBlock);
    if (bytes <= 0) return false;
    ogg_sync_wrote(&mSync, bytes);
    return true;
}

int VideoSurface::open(File* file) {
    ScopedLock decoder(&mDecoderLock);
    if (file == nullptr) return 1;
    if (mFile != file) closeFile();
    mFile = file;
    // Drops everything from an earlier open, so the sync layer, headers and decoder start empty.
    resetRecords();
    ogg_sync_init(&mSync);
    mSyncInitialized = true;
    th_comment_init(&mComment);
    th_info_init(&mInfo);
    mHeadersInitialized = true;

    // Beginning-of-stream pages: find the Theora stream among them.
    int headers = 0;
    bool dataPageSeen = false;
    while (!dataPageSeen) {
        if (!readBlock()) return 1;
        while (ogg_sync_pageout(&mSync, &mPage) > 0) {
            if (ogg_page_bos(&mPage) == 0) {
                // Without a Theora stream among the first pages there is none at all.
                if (!mHasTheoraStream) return 1;
                // Usually carries the next headers, so it must reach the stream before the loop
                // ends. A page with another stream's serial number is rejected by the call and
                // does no harm.
                ogg_stream_pagein(&mTheoraStream, &mPage);
                dataPageSeen = true;
                break;
            }
            // Each beginning page belongs to a different logical stream, so it is tried in a
            // temporary one; the first whose packet is accepted as a Theora header is kept.
            ogg_stream_state test;
            if (ogg_stream_init(&test, ogg_page_serialno(&mPage)) != 0) return 1;
            if (ogg_stream_pagein(&test, &mPage) != 0 || ogg_stream_packetout(&test, &mPacket) == -1) {
                ogg_stream_clear(&test);
                return 1;
            }
            if (!mHasTheoraStream && th_decode_headerin(&mInfo, &mComment, &mSetup, &mPacket) > 0) {
                // The plain copy hands the stream's buffers to the member, which is why test is
                // cleared only in the other branch.
                mTheoraStream = test;
                mHasTheoraStream = true;
                headers = 1;
            } else {
                ogg_stream_clear(&test);
            }
        }
    }

    // The remaining header packets, page by page.
    while (headers < 3) {
        // Zero means that the packet needs another page, a negative value that data is missing,
        // which is fatal for a header. Pages already buffered are used before the file is read
        // again.
        int result;
        while (headers < 3 && (result = ogg_stream_packetout(&mTheoraStream, &mPacket)) != 0) {
            if (result < 0) return 1;
            if (th_decode_headerin(&mInfo, &mComment, &mSetup, &mPacket) <= 0) return 1;
            ++headers;
        }
        if (headers >= 3) break;
        if (ogg_sync_pageout(&mSync, &mPage) > 0) {
            ogg_stream_pagein(&mTheoraStream, &mPage);
        } else if (!readBlock()) {
            return 1;
        }
    }

    // The planes are sized for half-size chrominance only; a frame size is a claim of
    // the file, so it is bounded before the decoder and the planes are sized by it.
    if (mInfo.pixel_fmt != TH_PF_420 || mInfo.frame_width == 0 || mInfo.frame_height == 0 ||
        mInfo.frame_width > kMaxFrameSide || mInfo.frame_height > kMaxFrameSide ||
        mInfo.fps_numerator == 0 || mInfo.fps_denominator == 0) {
        // The file and the records stay with the surface here; the next open, a close or the
        // destructor gives them back.
        return 1;
    }
    mDecoder = th_decode_alloc(&mInfo, mSetup);
    if (mDecoder == nullptr) return 1;
    // The setup data is needed only to create the decoder, which keeps what it needs of it.
    th_setup_free(mSetup);
    mSetup = nullptr;
    logHeaders();

    // The decoding thread can see this flag before the planes exist, but advance and decodeFrame
    // wait for the decoder lock, which open holds until it returns.
    mPlaying = true;
    mFinished = false;
    mClockRunning = true;
    mAccumulatedTime = 0.0f;
    mPlaybackTime = 0.0f;
    mFramesDecoded = 0;
    // The rate is a fraction in the stream: 30000 / 1001 gives about 29.97 frames per second.
    mFrameRate = static_cast<float>(mInfo.fps_numerator) / static_cast<float>(mInfo.fps_denominator);
    restartClock();

    createPlanes();
    return 0;
}

void VideoSurface::logHeaders() {
    log("%s", colorSpaceLine(mInfo.colorspace));
    log("VideoSurface: dump comments");
    log("--BEGIN --");
    log("Vendor: %s", mComment.vendor != nullptr ? mComment.vendor : "");
    for (int i = 0; i < mComment.comments; ++i) {
        const char* text = mComment.user_comments[i];
        const int length = mComment.comment_lengths != nullptr ? mComment.comment_lengths[i] : 0;
        if (text == nullptr || length <= 0) continue;
        // Comments are counted strings, so the length bounds the output instead of a terminator.
        log("%.*s", length, text);
    }
    log("--END --");
}

void VideoSurface::createPlanes() {
    const uint32_t width = mInfo.frame_width;
    const uint32_t height = mInfo.frame_height;
    if (mShaderPath) {
        createPlane(mPlanes[PK_LUMINANCE], PK_LUMINANCE, width, height);
        // Chrominance is halved in both directions: a 640 x 368 frame gets a 320 x 184 plane.
        // Theora's coded sizes are multiples of 16, so the halves are exact.
        createPlane(mPlanes[PK_CHROMINANCE], PK_CHROMINANCE, width / 2, height / 2);
    } else {
        createPlane(mPlanes[PK_RGBA], PK_RGBA, width, height);
    }
}

void VideoSurface::createPlane(FramePlane& plane, int kind, uint32_t width, uint32_t height) {
    {
        ScopedLock frame(&mFrameLock);
        plane.kind = kind;
        plane.bytesPerPixel = bytesPerPixelOf(kind);
        plane.width = width;
        plane.height = height;
        if (!plane.data) {
            // The limit of 4096 per side keeps this within 32 bits: 4096 * 4096 * 4 is 67,108,864
            // bytes.
            plane.byteSize = width * height * plane.bytesPerPixel;
            plane.data.reset(new uint8_t[plane.byteSize]());
        }
        plane.ready = false;
    }
    ScopedLock texture(&mTextureLock);
    TextureManager* textures = TextureManager::getInstancePtr();
    SpriteManager<Sprite>* sprites = SpriteManager<Sprite>::getInstancePtr();
    for (int i = 0; i < kTextureCount; ++i) {
        plane.textures[i] = textures != nullptr
                                ? textures->createEmptyTexture(nextPowerOfTwo(width), nextPowerOfTwo(height),
                                                               textureFormatOf(kind))
                                : nullptr;
        plane.sprites[i] = plane.textures[i] != nullptr && sprites != nullptr
                               ? sprites->createSprite(plane.textures[i])
                               : nullptr;
        if (plane.sprites[i] != nullptr) {
            // The texture is rounded up to powers of two, so the frame rectangle confines the
            // sprite to the part the video fills. A 640 x 368 frame sits in a 1024 x 512 texture.
            plane.sprites[i]->setFrameRect(
                Rect(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)), 0, true);
            plane.sprites[i]->setSize(Vector2<float>(static_cast<float>(width), static_cast<float>(height)));
        }
    }
    plane.currentIndex = 0;
    plane.uploaded = false;
    plane.hasTextures = true;
}

// The second condition lets decodeFrame produce the first frame even while the clock is stopped.
// The caller holds the decoder lock.
bool VideoSurface::canAdvance() const {
    if (!mPlaying.load() || mFinished.load()) return false;
    return mClockRunning || mFramesDecoded == 0;
}

void VideoSurface::restartClock() {
    mClock.reset();
    if (mClockSource) mClockStart = mClockSource();
}

float VideoSurface::clockElapsed() const {
    if (mClockSource) return static_cast<float>(mClockSource() - mClockStart);
    return mClock.getElapsed();
}

void VideoSurface::setClockSource(ClockSource source) {
    ScopedLock decoder(&mDecoderLock);
    mClockSource = std::move(source);
    restartClock();
}

void VideoSurface::runClock() {
    ScopedLock decoder(&mDecoderLock);
    if (mClockRunning) return;
    mClockRunning = true;
    // Time from before the pause is already in mAccumulatedTime, so the running part must start
    // again from zero or it would count twice.
    restartClock();
}

void VideoSurface::pauseClock() {
    ScopedLock decoder(&mDecoderLock);
    // Only the first pause banks the time: idle passes that pause again add nothing.
    if (!mClockRunning) return;
    // Total time is the banked part plus the running part: 2 s played, a pause of any length, then
    // 1.5 s more gives 3.5 s.
    mAccumulatedTime += clockElapsed();
    mClockRunning = false;
}

float VideoSurface::getTime() {
    ScopedLock decoder(&mDecoderLock);
    return mPlaybackTime;
}

int VideoSurface::getFramesDecoded() {
    ScopedLock decoder(&mDecoderLock);
    return mFramesDecoded;
}

float VideoSurface::getTimeToNextFrame() {
    ScopedLock decoder(&mDecoderLock);
    if (!canAdvance() || mFrameRate <= 0.0f) return -1.0f;
    const float now = mAccumulatedTime + (mClockRunning ? clockElapsed() : 0.0f);
    // Frame n, counted from 0, is due at n / rate. At 25 frames per second with 50 decoded, the
    // next is due at 2.0 s; at 1.9 s the answer is 0.1.
    const float due = static_cast<float>(mFramesDecoded) / mFrameRate;
    return std::max(0.0f, due - now);
}

void VideoSurface::advance() {
    ScopedLock decoder(&mDecoderLock);
    if (!canAdvance()) return;
    mPlaybackTime = mAccumulatedTime + (mClockRunning ? clockElapsed() : 0.0f);
    // One frame at most per pass: a surface that falls behind catches up and drops none.
    if (mPlaybackTime * mFrameRate > static_cast<float>(mFramesDecoded)) decodeFrame();
}

bool VideoSurface::framePending() const {
    if (mShaderPath) return mPlanes[PK_LUMINANCE].ready.load() || mPlanes[PK_CHROMINANCE].ready.load();
    return mPlanes[PK_RGBA].ready.load();
}

void VideoSurface::endPlayback() {
    close();
    // Must follow close, which clears this flag; set earlier, the end of the movie would go
    // unnoticed.
    mFinished = true;
}

void VideoSurface::decodeFrame() {
    // advance calls this with the decoder lock already held, and endPlayback takes it again
    // through close, so the lock has to allow repeated locking by one thread.
    ScopedLock decoder(&mDecoderLock);
    if (!canAdvance()) return;
    // Checked before a packet is taken, so the waiting packet stays in the stream and nothing is
    // lost.
    if (framePending()) return;
    while (ogg_stream_packetout(&mTheoraStream, &mPacket) <= 0) {
        // Pages already in the sync layer come first: a short file was read whole by open.
        if (ogg_sync_pageout(&mSync, &mPage) > 0) {
            ogg_stream_pagein(&mTheoraStream, &mPage);
            continue;
        }
        if (!readBlock()) {
            endPlayback();
            return;
        }
    }
    // Only negative results are errors: an empty packet, which repeats the previous picture,
    // returns a positive code and still counts as a frame, keeping the count in step with the
    // clock.
    if (th_decode_packetin(mDecoder, &mPacket, nullptr) < 0 || th_decode_ycbcr_out(mDecoder, mFrame) != 0) {
        endPlayback();
        return;
    }
    if (mShaderPath) {
        convertForShader(mFrame);
    } else {
        ScopedLock frame(&mFrameLock);
        FramePlane& plane = mPlanes[PK_RGBA];
        // The output buffer was sized from the headers, so a larger picture is not written into
        // it.
        if (plane.data && static_cast<uint32_t>(mFrame[0].width) <= plane.width &&
            static_cast<uint32_t>(mFrame[0].height) <= plane.height) {
            convertToRgba(mFrame, plane.data.get());
            plane.ready = true;
        }
    }
    ++mFramesDecoded;
}

// Needs width * height * 4 bytes at out. For Y 100, Cb 128, Cr 200 the table values are r = 98 and
// gv = 51, with gu and b zero, so the pixel is 198, 49, 100, 255.
void VideoSurface::convertToRgba(const th_ycbcr_buffer& frame, uint8_t* out) {
    ConversionTables t;
    buildTables(t);
    const int width = frame[0].width;
    const int height = frame[0].height;
    for (int r = 0; r < height; ++r) {
        const uint8_t* y = frame[0].data + static_cast<ptrdiff_t>(r) * frame[0].stride;
        const uint8_t* u = frame[1].data + static_cast<ptrdiff_t>(r / 2) * frame[1].stride;
        const uint8_t* v = frame[2].data + static_cast<ptrdiff_t>(r / 2) * frame[2].stride;
        for (int c = 0; c < width; ++c) {
            const int luma = y[c];
            const int cb = u[c / 2];
            const int cr = v[c / 2];
            out[0] = clampByte(luma + t.r[cr]);
            out[1] = clampByte(luma - t.gu[cb] - t.gv[cr]);
            out[2] = clampByte(luma + t.b[cb]);
            out[3] = 255;
            out += 4;
        }
    }
}

void VideoSurface::convertForShader(const th_ycbcr_buffer& frame) {
    ScopedLock lock(&mFrameLock);
    FramePlane& luma = mPlanes[PK_LUMINANCE];
    FramePlane& chroma = mPlanes[PK_CHROMINANCE];
    if (!luma.data || !chroma.data) return;
    const uint32_t width = std::min<uint32_t>(frame[0].width, luma.width);
    const uint32_t height = std::min<uint32_t>(frame[0].height, luma.height);
    for (uint32_t r = 0; r < height; ++r) {
        // Copied row by row because the decoder's stride can differ from the plane's width.
        std::memcpy(luma.data.get() + static_cast<size_t>(r) * luma.width,
                    frame[0].data + static_cast<ptrdiff_t>(r) * frame[0].stride, width);
    }
    const uint32_t chromaWidth = std::min<uint32_t>(frame[1].width, chroma.width);
    const uint32_t chromaHeight = std::min<uint32_t>(frame[1].height, chroma.height);
    for (uint32_t r = 0; r < chromaHeight; ++r) {
        const uint8_t* u = frame[1].data + static_cast<ptrdiff_t>(r) * frame[1].stride;
        const uint8_t* v = frame[2].data + static_cast<ptrdiff_t>(r) * frame[2].stride;
        uint8_t* out = chroma.data.get() + static_cast<size_t>(r) * chroma.width * 2;
        for (uint32_t c = 0; c < chromaWidth; ++c) {
            // U and V are interleaved into two-byte pixels, so one luminance-alpha texture carries
            // both.
            out[2 * c] = u[c];
            out[2 * c + 1] = v[c];
        }
    }
    // Both flags go up only after both planes are written. An uploader that sees the first one
    // early still waits for the frame lock held here.
    luma.ready = true;
    chroma.ready = true;
}

// Writes into the texture after the current one, in the order 0, 1, 2, 0, and makes it current
// only once the upload succeeded. On failure the old picture stays shown and the frame stays
// pending. The caller holds the frame and texture locks.
bool VideoSurface::uploadPlane(FramePlane& plane) {
    if (!plane.ready.load()) return false;
    const int next = (plane.currentIndex + 1) % kTextureCount;
    Sprite* sprite = plane.sprites[next];
    Texture* texture = sprite != nullptr ? sprite->getTexture(0) : nullptr;
    // A texture not yet on the device keeps the frame for the next upload.
    if (texture == nullptr || texture->getHandle() == nullptr || !plane.data) return false;
    if (texture->updateData(plane.data.get(), plane.width, plane.height, pixelFormatOf(plane.kind)) != 0) {
        return false;
    }
    plane.currentIndex = next;
    plane.ready = false;
    plane.uploaded = true;
    return true;
}

void VideoSurface::uploadFrame() {
    // Nothing new: return without waiting for a conversion in progress.
    if (!framePending()) return;
    ScopedLock frame(&mFrameLock);
    ScopedLock texture(&mTextureLock);
    if (mShaderPath) {
        uploadPlane(mPlanes[PK_LUMINANCE]);
        uploadPlane(mPlanes[PK_CHROMINANCE]);
    } else {
        uploadPlane(mPlanes[PK_RGBA]);
    }
}

Sprite* VideoSurface::getCurrentSprite(int kind) {
    ScopedLock texture(&mTextureLock);
    const FramePlane& plane = mPlanes[kind];
    return plane.sprites[plane.currentIndex];
}

void VideoSurface::discardPendingFrame() {
    ScopedLock frame(&mFrameLock);
    // Only the waiting frame is dropped; the texture uploaded last remains current.
    for (FramePlane& plane : mPlanes) plane.ready = false;
}

void VideoSurface::draw() {
    ScopedLock lock(&mTextureLock);
    RenderSystem* renderSystem = RenderSystem::getInstancePtr();
    if (renderSystem == nullptr) return;
    if (mShaderPath && mShaderProgram.isValid()) {
        FramePlane& luma = mPlanes[PK_LUMINANCE];
        FramePlane& chroma = mPlanes[PK_CHROMINANCE];
        if (!luma.hasTextures || !chroma.hasTextures || !luma.uploaded || !chroma.uploaded) return;
        Sprite* lumaSprite = luma.sprites[luma.currentIndex];
        Sprite* chromaSprite = chroma.sprites[chroma.currentIndex];
        if (lumaSprite == nullptr || chromaSprite == nullptr) return;
        Texture* chromaTexture = chromaSprite->getTexture(0);
        if (chromaTexture == nullptr || chromaTexture->getWidth() == 0 || chromaTexture->getHeight() == 0) return;
        const Matrix4 projection = renderSystem->getProjectionMatrix();
        const float texWidth = static_cast<float>(chromaTexture->getWidth());
        const float texHeight = static_cast<float>(chromaTexture->getHeight());
        for (uint32_t row = 0; row < 2; ++row) {
            for (uint32_t column = 0; column < 2; ++column) {
                const Vector2<float> uv = chromaSprite->getVertexTexCoord(column, row);
                // The chrominance texture has its own size, so its coordinates travel to the
                // shader in the red and green of the luminance sprite's corners, scaled to 0..1.
                // For a 320 x 184 plane in a 512 x 256 texture, the far corner is 0.625, 0.71875.
                lumaSprite->setVertexColor(Color(uv.x / texWidth, uv.y / texHeight, 1.0f, 1.0f), column, row);
            }
        }
        // The batch drawn so far must not see stage 1.
        renderSystem->flush();
        renderSystem->setTexture(1, chromaTexture);
        renderSystem->setShaderProgram(&mShaderProgram);
        renderSystem->setShaderConstant(mProjMat, &projection.m[0][0], 4);
        lumaSprite->render();
        renderSystem->unsetShaderProgram(&mShaderProgram);
        renderSystem->setTexture(1, nullptr);
        renderSystem->invalidateStateCache();
        return;
    }
    // Also reached when the shader path is chosen but the program is no longer valid; this plane
    // then has no textures and nothing is drawn.
    FramePlane& rgba = mPlanes[PK_RGBA];
    if (!rgba.hasTextures || !rgba.uploaded) return;
    Sprite* sprite = rgba.sprites[rgba.currentIndex];
    if (sprite != nullptr) sprite->render();
}

void VideoSurface::setPosition(const Vector2<float>& position) {
    ScopedLock lock(&mTextureLock);
    FramePlane& plane = mPlanes[mShaderPath ? PK_LUMINANCE : PK_RGBA];
    // All three sprites are moved, since each upload makes another one current and the picture
    // would jump otherwise. On the shader path only the luminance sprite is rendered, so the
    // chrominance sprites need no position. Before open there are no sprites and the call has no
    // effect.
    for (Sprite* sprite : plane.sprites) {
        if (sprite != nullptr) sprite->setPosition(position);
    }
}

void VideoSurface::setSize(const Vector2<float>& size) {
    ScopedLock lock(&mTextureLock);
    FramePlane& plane = mPlanes[mShaderPath ? PK_LUMINANCE : PK_RGBA];
    for (Sprite* sprite : plane.sprites) {
        // The size holds until the next open, where createPlane sets the new sprites to the coded
        // frame size.
        if (sprite != nullptr) sprite->setSize(size);
    }
}

Vector2<float> VideoSurface::getVideoSize() {
    ScopedLock lock(&mTextureLock);
    const FramePlane& plane = mPlanes[mShaderPath ? PK_LUMINANCE : PK_RGBA];
    const Sprite* sprite = plane.sprites[plane.currentIndex];
    if (sprite == nullptr) return Vector2<float>(1.0f, 1.0f);
    return sprite->getSize();
}

// Called by close with the frame and texture locks held, so neither an upload nor a draw can be
// using the sprites.
void VideoSurface::releasePlane(FramePlane& plane) {
    plane.data.reset();
    plane.byteSize = 0;
    plane.ready = false;
    SpriteManager<Sprite>* sprites = SpriteManager<Sprite>::getInstancePtr();
    for (int i = 0; i < kTextureCount; ++i) {
        // The sprite manager hands the textures back; their device side goes in the
        // main thread's upload step.
        if (sprites != nullptr && plane.sprites[i] != nullptr) sprites->releaseSprite(plane.sprites[i]);
        plane.sprites[i] = nullptr;
        plane.textures[i] = nullptr;
    }
    plane.hasTextures = false;
    plane.uploaded = false;
    plane.currentIndex = 0;
}

// Takes all three locks in the class's order, which waits out a decode, upload or draw in
// progress. Afterwards the surface is neither playing nor finished.
void VideoSurface::close() {
    ScopedLock decoder(&mDecoderLock);
    ScopedLock frame(&mFrameLock);
    ScopedLock texture(&mTextureLock);
    resetRecords();
    closeFile();
    for (FramePlane& plane : mPlanes) releasePlane(plane);
    mPlaying = false;
    mFinished = false;
}

}  // namespace QN
