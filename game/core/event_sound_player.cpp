/*
 * Maps game events to sounds. The constructor loads the configuration and stores a sound id per
 * event type in a table, where 0 means silence; play then looks the id up and starts it. queuePlay
 * defers the same step to the task queue. The destructor gives the ids back to the sound manager.
 */
#include "event_sound_player.h"

#include <string>

#include "game_task_manager.h"
#include "sound_system/sound_manager.h"
#include "sound_system/sound_params.h"
#include "data_readers/xml_data_reader.h"

namespace HOG {

EventSoundPlayer::EventSoundPlayer() { load(); }

EventSoundPlayer::~EventSoundPlayer() {
    QN::SoundManager* sounds = QN::SoundManager::getInstancePtr();
    if (sounds == nullptr) return;
    for (int32_t& id : mSoundIds) {
        if (id != 0) sounds->releaseSound(id);
        id = 0;
    }
}

bool EventSoundPlayer::load() {
    QN::XmlDataReader reader;
    if (!reader.load("event_sound_player_xml", "default")) return true;
    if (!reader.openTable("EventSoundPlayer")) return true;
    if (!reader.openTable("Sounds")) return true;
    QN::SoundManager* sounds = QN::SoundManager::getInstancePtr();
    for (auto it = reader.begin(); it != reader.end(); ++it) {
        QN::SoundParams params;
        int type = 0;
        std::string fileName;
        reader.getInt("eventType", &type);
        reader.getString("filename", &fileName);
        // A sound without a volume keeps full volume.
        reader.getKept("volume", &params.volume);
        // The type becomes an index into mSoundIds, so anything outside 0 to 10 is dropped, as are
        // entries that name no file.
        if (fileName.empty() || type < 0 || type >= SoundEventType::kCount || sounds == nullptr) continue;
        params.name = fileName;
        // A sound the manager already knows is used again, and loadSound runs only for a new one.
        int id = sounds->findSound(params.name);
        if (id == 0) id = sounds->loadSound(params);
        // A later entry for the same event replaces the earlier one.
        if (mSoundIds[type] != 0) sounds->releaseSound(mSoundIds[type]);
        mSoundIds[type] = id;
    }
    return false;
}

void EventSoundPlayer::play(SoundEventType::Type type) {
    const int id = getSoundId(type);
    if (id == 0) return;
    if (QN::SoundManager* sounds = QN::SoundManager::getInstancePtr()) sounds->createAndPlay(id);
}

int EventSoundPlayer::getSoundId(int type) const {
    return type >= 0 && type < SoundEventType::kCount ? mSoundIds[type] : 0;
}

// Static, so a queued call holds no pointer to the player: it looks the instance up when it runs
// and does nothing if there is none.
void EventSoundPlayer::playTask(SoundEventType::Type type) {
    if (EventSoundPlayer* player = getInstancePtr()) player->play(type);
}

void EventSoundPlayer::queuePlay(GameTaskManager& tasks, SoundEventType::Type type) {
    tasks.queueCall(&EventSoundPlayer::playTask, type);
}

}  // namespace HOG
