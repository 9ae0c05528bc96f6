/*
 * Plays queued movies one after another, with picture, sound track, subtitles and a caption that
 * skips the movie when clicked. playMovie only fills the next slot; update starts the movie in
 * slot 0, watches for a skip or the end and moves the queue up, and render draws whatever is
 * current. Public calls take mLock, while the private helpers expect it to be held already. A
 * movie's surface and playing sound are given back by endMovie alone, so it has to run before a
 * slot is reset or overwritten.
 */
#include "video/video_player.h"

#include <cstring>
#include <utility>

#include "foundation/config_manager.h"
#include "input/input_manager.h"
#include "drawing/render_system.h"
#include "sound_system/sound_manager.h"
#include "foundation/thread.h"
#include "ui/skip_caption.h"
#include "ui/ui_font_manager.h"
#include "video/video_surface.h"
#include "video/video_surface_streamer.h"
#include "data_readers/xml_data_reader.h"

namespace QN {

namespace {

constexpr int kFitKeepAll = 0;
constexpr float kMinimalAspect = 1.33f;
constexpr unsigned kFrameSleepMs = 16;

// Cut to the field's 63 characters, always terminated.
void copyName(char (&field)[VideoPlayer::kNameCapacity], const std::string& value) {
    std::memset(field, 0, sizeof(field));
    std::strncpy(field, value.c_str(), sizeof(field) - 1);
}

void releaseFont(UIFont*& font) {
    UIFontManager* fonts = UIFontManager::getInstancePtr();
    if (font != nullptr && fonts != nullptr) fonts->releaseFont(font);
    // Cleared in any case, so a second call on the same field does nothing.
    font = nullptr;
}

}  // namespace

VideoPlayer::Movie& VideoPlayer::Movie::operator=(Movie&& other) noexcept {
    if (this == &other) return *this;
    // Returns the target's old font and subtitles first. The surface and the sound handle are
    // merely forgotten here, so endMovie must have dealt with them.
    reset();
    std::memcpy(videoFile, other.videoFile, sizeof(videoFile));
    std::memcpy(soundTrackFile, other.soundTrackFile, sizeof(soundTrackFile));
    subtitles = std::move(other.subtitles);
    surface = other.surface;
    soundId = other.soundId;
    soundHandle = other.soundHandle;
    // For a moment both movies name the same font reference; it is taken from the source below,
    // before the source is reset.
    skipPreset = other.skipPreset;
    skipText = std::move(other.skipText);
    labelPosition = other.labelPosition;
    labelSize = other.labelSize;
    videoSize = other.videoSize;
    // The source keeps nothing it could give back a second time.
    other.skipPreset.font = nullptr;
    other.surface = nullptr;
    other.reset();
    return *this;
}

void VideoPlayer::Movie::reset() {
    std::memset(videoFile, 0, sizeof(videoFile));
    std::memset(soundTrackFile, 0, sizeof(soundTrackFile));
    subtitles.clear();
    // clear leaves the time and the box as they were; assigning a fresh track resets those too.
    subtitles = Subtitles();
    surface = nullptr;
    soundId = 0;
    soundHandle = 0;
    // Has to precede the new preset, which would overwrite the only pointer to the font.
    releaseFont(skipPreset.font);
    skipPreset = FontPreset();
    skipText.clear();
    labelPosition = Vector2<float>(0.0f, 0.0f);
    labelSize = Vector2<float>(0.0f, 0.0f);
    videoSize = Vector2<float>(0.0f, 0.0f);
}

VideoPlayer::VideoPlayer() { mLock.init(1); }

VideoPlayer::~VideoPlayer() {
    ScopedLock lock(&mLock);
    // Covers waiting movies as well: they have no surface or sound yet, and endMovie skips what is
    // not there.
    for (int i = 0; i < mCount; ++i) endMovie(mMovies[i]);
    for (Movie& movie : mMovies) movie.reset();
    mCount = 0;
    mCurrent = -1;
}

int VideoPlayer::playMovie(const std::string& name) {
    ScopedLock lock(&mLock);
    if (mCount >= kMaxMovies) return 1;
    XmlDataReader reader;
    if (!reader.load(name.c_str(), "default") || !reader.openTable("Movie")) return 1;

    // The slot just past the queue is filled while mCount still excludes it, so a failure leaves
    // the queue as it was.
    Movie& movie = mMovies[mCount];
    movie.reset();
    std::string value;
    reader.getString("VideoFilename", &value);
    copyName(movie.videoFile, value);
    // Keeps the video's name from carrying over as the sound track should the next read leave the
    // string alone.
    value.clear();
    reader.getString("SoundTrackFilename", &value);
    copyName(movie.soundTrackFile, value);

    movie.labelSize = loadSkipCaption(reader, &movie.skipPreset, &movie.skipText);

    if (movie.videoFile[0] == '\0') {
        // The skip caption's font may be loaded by now, and the reset gives it back.
        movie.reset();
        return 1;
    }
    // Read last, while the reader is still inside the "Movie" element.
    movie.subtitles.load(reader);
    ++mCount;
    return 0;
}

bool VideoPlayer::isPlaying() {
    ScopedLock lock(&mLock);
    return mCount > 0;
}

int VideoPlayer::getQueuedCount() {
    ScopedLock lock(&mLock);
    return mCount;
}

int VideoPlayer::getCurrentIndex() {
    ScopedLock lock(&mLock);
    return mCurrent;
}

bool VideoPlayer::isLabelHovered() {
    ScopedLock lock(&mLock);
    return mHovered;
}

Color VideoPlayer::getLabelColor() {
    ScopedLock lock(&mLock);
    return mLabelColor;
}

void VideoPlayer::update() {
    ScopedLock lock(&mLock);
    if (mCurrent >= 0) {
        Movie& movie = mMovies[mCurrent];
        Vector2<float> size;
        Vector2<float> offset;
        float scale = 1.0f;
        getWorkspaceViewport(&size, &offset, &scale);
        // The viewport's offset is divided by the scale before it is subtracted: an offset of 60
        // at scale 2 puts the caption 30 units above the plain margin.
        movie.labelPosition = Vector2<float>(skipCaptionLeft(movie.labelSize.x), kLabelMargin - offset.y / scale);
        mHovered = isOverSkipCaption(movie.labelPosition, movie.labelSize, Vector2<float>(getCursorPosition()));
        if (mHovered && (isLeftButtonPressed() || isRightButtonPressed())) {
            endMovie(movie);
            moveQueueUp();
            // Minus one means that slot 0 has not been started. After a skip, the next movie is
            // therefore started further down in this same update.
            mCurrent = -1;
        }
    }
    if (mCount == 0) return;
    if (mCurrent < 0) {
        mCurrent = 0;
        startMovie(mMovies[0]);
    }
    Movie& movie = mMovies[mCurrent];
    // Repeated at each update, so the picture follows a change of the workspace resolution.
    layOut(movie);
    // A movie without a surface falls through and ends in the update that started it, so a video
    // that cannot be opened does not block the queue.
    if (movie.surface != nullptr && !movie.surface->isFinished()) return;
    endMovie(movie);
    moveQueueUp();
    // Unlike after a skip, the next movie waits for the following update.
    mCurrent = -1;
}

void VideoPlayer::layOut(Movie& movie) {
    if (movie.surface == nullptr) return;
    Vector2<float> size;
    Vector2<float> offset;
    float scale = 1.0f;
    computeFitViewport(movie.videoSize, getWorkspaceResolution(), kFitKeepAll, kMinimalAspect, &size, &offset, &scale);
    // One unit of overlap on every edge hides the frame's border texels.
    movie.surface->setPosition(offset - Vector2<float>(1.0f, 1.0f));
    // A fitted picture of 800x450 at (0, 75) becomes 802x452 at (-1, 74).
    movie.surface->setSize(size + Vector2<float>(2.0f, 2.0f));
}

void VideoPlayer::startMovie(Movie& movie) {
    SoundManager* sounds = SoundManager::getInstancePtr();
    // Must come before the movie's own sound track starts, or that would be silenced too.
    if (sounds != nullptr) sounds->stopAll();
    VideoSurfaceStreamer* streamer = VideoSurfaceStreamer::getInstancePtr();
    movie.surface = streamer != nullptr ? streamer->createSurface(movie.videoFile) : nullptr;
    if (movie.surface != nullptr) {
        movie.videoSize = movie.surface->getVideoSize();
        layOut(movie);
    }
    if (movie.soundTrackFile[0] != '\0' && sounds != nullptr) {
        // Kept loaded after the movie, so that it plays again without a new read.
        movie.soundId = sounds->findSound(movie.soundTrackFile);
        // Zero stands for no sound: first not loaded yet, then, if it is still zero below, not
        // loadable, and the movie plays silently.
        if (movie.soundId == 0) {
            movie.soundId = sounds->loadSound(SoundParams(movie.soundTrackFile, kSoundGroupSounds, 1.0f, false, 0));
        }
        if (movie.soundId != 0) movie.soundHandle = sounds->createAndPlay(movie.soundId);
    }
}

void VideoPlayer::endMovie(Movie& movie) {
    movie.subtitles.clear();
    VideoSurfaceStreamer* streamer = VideoSurfaceStreamer::getInstancePtr();
    if (movie.surface != nullptr && streamer != nullptr) streamer->releaseSurface(movie.surface);
    movie.surface = nullptr;
    SoundManager* sounds = SoundManager::getInstancePtr();
    if (movie.soundHandle != 0 && sounds != nullptr) sounds->stop(movie.soundHandle);
    // Only the playing handle is dropped; soundId stays, as the sound itself remains loaded.
    movie.soundHandle = 0;
    releaseFont(movie.skipPreset.font);
}

void VideoPlayer::moveQueueUp() {
    if (mCount <= 0) return;
    // Each assignment resets its target and empties its source: A, B, C becomes B, C and an empty
    // slot. Slot 0 must have been through endMovie first.
    for (int i = 0; i + 1 < mCount; ++i) mMovies[i] = std::move(mMovies[i + 1]);
    // Needed above all with a single movie, when the loop moves nothing.
    mMovies[mCount - 1].reset();
    --mCount;
}

void VideoPlayer::render() {
    RenderSystem* render = RenderSystem::getInstancePtr();
    if (render == nullptr || render->getDevice() == nullptr) return;
    {
        ScopedLock lock(&mLock);
        if (mCurrent < 0) return;
    }
    render->beginFrame();
    {
        ScopedLock lock(&mLock);
        // The lock was released around beginFrame, so update may have ended the movie meanwhile;
        // the index is checked again and the frame may stay without a movie.
        if (mCurrent >= 0) drawMovie(mMovies[mCurrent]);
    }
    render->renderFrame();
    render->present();
    // Slept without the lock, so other threads can queue or update in the meantime; about 60
    // frames a second at most.
    sleep(kFrameSleepMs);
}

void VideoPlayer::drawMovie(Movie& movie) {
    if (movie.surface != nullptr) {
        movie.surface->draw();
        // The picture's own time drives the subtitles, so they stay with the video even when
        // frames are late.
        movie.subtitles.setTime(movie.surface->getTime());
    }
    movie.subtitles.render();
    // Kept in the member for getLabelColor; the hover flag is the one the last update found.
    mLabelColor = skipCaptionColor(movie.skipPreset, mHovered);
    drawSkipCaption(movie.skipPreset, mLabelColor, movie.labelPosition, movie.skipText, movie.labelSize);
}

}  // namespace QN
