#pragma once

#include <string>

#include "foundation/mutex.h"
#include "foundation/singleton.h"
#include "ui/skip_caption.h"
#include "ui/ui_font.h"
#include "foundation/vector2.h"
#include "video/subtitles.h"

namespace QN {

class VideoSurface;

// Plays full-screen movies one after another from a short queue. While a movie is queued
// the application hands its frame over: the player updates, skips the game and draws the
// movie with its subtitles and skip label instead.
class VideoPlayer : public Singleton<VideoPlayer> {
public:
    static constexpr int kMaxMovies = 8;
    static constexpr size_t kNameCapacity = 64;  // 63 characters and the terminator
    static constexpr float kLabelMargin = kSkipCaptionMargin;

    // One queued movie. Moving a record hands its subtitles, surface, sound and label font
    // over and leaves the source an empty movie.
    struct Movie {
        char videoFile[kNameCapacity] = {};
        char soundTrackFile[kNameCapacity] = {};
        Subtitles subtitles;
        VideoSurface* surface = nullptr;
        int soundId = 0;
        int soundHandle = 0;
        FontPreset skipPreset;  // its font is a reference of the record's
        std::u16string skipText;
        Vector2<float> labelPosition;
        Vector2<float> labelSize;
        Vector2<float> videoSize;

        Movie() = default;
        Movie(const Movie&) = delete;
        Movie& operator=(const Movie&) = delete;
        Movie& operator=(Movie&& other) noexcept;
        // Back to an empty movie, giving back the label font and any subtitles it holds;
        // a surface or sound it names is left to the movie's end.
        void reset();
    };

    VideoPlayer();
    ~VideoPlayer() override;
    VideoPlayer(const VideoPlayer&) = delete;
    VideoPlayer& operator=(const VideoPlayer&) = delete;

    // 0 queued, 1 refused (queue full, file missing or without "Movie", no video named).
    int playMovie(const std::string& name);
    bool isPlaying();
    void update();
    void render();

    int getQueuedCount();
    int getCurrentIndex();
    bool isLabelHovered();
    // The colour the skip label was last drawn in.
    Color getLabelColor();
    // Queue records, for inspection; index below kMaxMovies.
    const Movie& getMovie(int index) const { return mMovies[index]; }

private:
    void startMovie(Movie& movie);
    void endMovie(Movie& movie);
    void layOut(Movie& movie);
    void moveQueueUp();
    void drawMovie(Movie& movie);

    Movie mMovies[kMaxMovies];
    int mCount = 0;
    int mCurrent = -1;
    Mutex mLock;
    Color mLabelColor;
    bool mHovered = false;
};

}  // namespace QN
