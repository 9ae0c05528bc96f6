#pragma once

#include <cstdint>

#include "foundation/singleton.h"

namespace HOG {

class GameTaskManager;

struct SoundEventType {
    enum Type : int32_t {
        HOS_ITEM_FOUND = 1,
        TRANSITION = 2,
        CLOSEUP_OPENED = 3,
        VIEW_OPENED = 4,
        ITEM_ACTION_DONE = 5,
        HOS_MISS = 6,
        NOTEBOOK_PAGE_TURNED = 7,
        ITEM_ADDED = 8,
        NOTEBOOK_CLOSED = 10,
    };
    static constexpr int kCount = 11;
};

// One configured sound per game event, loaded once from "event_sound_player_xml".
class EventSoundPlayer : public QN::Singleton<EventSoundPlayer> {
public:
    EventSoundPlayer();
    ~EventSoundPlayer() override;

    // True when the file or one of its sections is missing (every event stays silent).
    bool load();
    // Starts the event's sound when it has one.
    void play(SoundEventType::Type type);
    // The sound id of an event type (0: none).
    int getSoundId(int type) const;

    // The task form: plays the event's sound when the queued call runs.
    static void playTask(SoundEventType::Type type);
    static void queuePlay(GameTaskManager& tasks, SoundEventType::Type type);

private:
    int32_t mSoundIds[SoundEventType::kCount] = {};
};

}  // namespace HOG
