// Event sounds: which entries of the configuration give an event its sound (shared
// sounds, the later entry winning, the volume kept at full when missing), playing one
// at once and through a task, and the release at the end.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "foundation/engine_allocators.h"
#include "event_sound_player.h"
#include "game_task_manager.h"
#include "sound_fixture.h"

namespace {

using HOG::EventSoundPlayer;
using HOG::SoundEventType;

std::string entry(int index, const std::string& keys) {
    const std::string tag = "v" + std::to_string(index);
    return "<" + tag + ">" + keys + "</" + tag + ">";
}

std::string config(const std::string& entries) {
    return "<root><EventSoundPlayer><Sounds>" + entries + "</Sounds></EventSoundPlayer></root>";
}

class EventSoundPlayerTest : public ::testing::Test {
protected:
    EventSoundPlayerTest() {
        allocators.createAllocators();
        for (const char* name : {"found_ogg", "open_ogg", "first_ogg", "second_ogg", "zero_ogg"}) {
            files.add(name, soundtest::recipe("tone", 1, 4410));
        }
    }
    void setConfig(const std::string& text) {
        files.files().add("/config/event_sound_player.xml", text, "event_sound_player_xml");
    }
    QN::SoundResource* resourceOf(int type) { return manager.getResource(player->getSoundId(type)); }

    soundtest::SoundFiles files;
    QN::EngineAllocators allocators;
    soundtest::LoopbackDevice loopback;
    QN::SoundManager manager;
    std::unique_ptr<EventSoundPlayer> player;
};

TEST_F(EventSoundPlayerTest, EntriesGiveEventsTheirSounds) {
    setConfig(config(entry(0, "<eventType v=\"1\"/><filename v=\"found_ogg\"/><volume v=\"0.5\"/>") +
                     // The same sound for another event is shared, not loaded again.
                     entry(1, "<eventType v=\"2\"/><filename v=\"found_ogg\"/><volume v=\"0.5\"/>") +
                     // No volume: full volume.
                     entry(2, "<eventType v=\"3\"/><filename v=\"open_ogg\"/>") +
                     // Two entries for one event: the second one's sound.
                     entry(3, "<eventType v=\"4\"/><filename v=\"first_ogg\"/><volume v=\"1\"/>") +
                     entry(4, "<eventType v=\"4\"/><filename v=\"second_ogg\"/><volume v=\"0.25\"/>") +
                     // No type: event 0.
                     entry(5, "<filename v=\"zero_ogg\"/>") +
                     // Skipped: types out of range, no file name.
                     entry(6, "<eventType v=\"11\"/><filename v=\"open_ogg\"/>") +
                     entry(7, "<eventType v=\"-1\"/><filename v=\"open_ogg\"/>") +
                     entry(8, "<eventType v=\"5\"/><volume v=\"1\"/>")));
    player = std::make_unique<EventSoundPlayer>();

    const int found = player->getSoundId(SoundEventType::HOS_ITEM_FOUND);
    ASSERT_NE(found, 0);
    EXPECT_EQ(player->getSoundId(SoundEventType::TRANSITION), found);
    EXPECT_EQ(manager.getResource(found)->mRefCount, 2);
    EXPECT_FLOAT_EQ(manager.getResource(found)->mVolume, 0.5f);

    ASSERT_NE(resourceOf(SoundEventType::CLOSEUP_OPENED), nullptr);
    EXPECT_FLOAT_EQ(resourceOf(SoundEventType::CLOSEUP_OPENED)->mVolume, 1.0f);

    const int second = manager.findSound("second_ogg");
    EXPECT_EQ(player->getSoundId(SoundEventType::VIEW_OPENED), second);
    manager.releaseSound(second);  // the reference findSound added
    EXPECT_FLOAT_EQ(resourceOf(SoundEventType::VIEW_OPENED)->mVolume, 0.25f);
    // The replaced sound is not kept loaded.
    EXPECT_EQ(manager.findSound("first_ogg"), 0);

    EXPECT_NE(player->getSoundId(0), 0);
    for (int type : {5, 6, 7, 8, 9, 10}) EXPECT_EQ(player->getSoundId(type), 0) << type;
    EXPECT_EQ(player->getSoundId(11), 0);
    EXPECT_EQ(player->getSoundId(-1), 0);

    // Leaving releases every sound it holds.
    player.reset();
    EXPECT_EQ(manager.getResource(found), nullptr);
    EXPECT_EQ(manager.findSound("open_ogg"), 0);
    EXPECT_EQ(EventSoundPlayer::getInstancePtr(), nullptr);
}

TEST_F(EventSoundPlayerTest, MissingFileOrSectionLeavesEveryEventSilent) {
    const std::string bodies[] = {"", "<root/>", "<root><EventSoundPlayer/></root>"};
    for (const std::string& body : bodies) {
        if (!body.empty()) setConfig(body);
        player = std::make_unique<EventSoundPlayer>();
        EXPECT_TRUE(player->load()) << body;
        for (int type = 0; type < SoundEventType::kCount; ++type) EXPECT_EQ(player->getSoundId(type), 0) << body;
        player->play(SoundEventType::HOS_ITEM_FOUND);
        EXPECT_TRUE(manager.getQueue().empty()) << body;
        player.reset();
    }
}

TEST_F(EventSoundPlayerTest, PlaysAtOnceOrWhenItsTaskRuns) {
    setConfig(config(entry(0, "<eventType v=\"3\"/><filename v=\"open_ogg\"/><volume v=\"1\"/>")));
    player = std::make_unique<EventSoundPlayer>();
    player->play(SoundEventType::VIEW_OPENED);
    EXPECT_TRUE(manager.getQueue().empty());
    player->play(SoundEventType::CLOSEUP_OPENED);
    EXPECT_EQ(manager.getQueue().size(), 1u);

    // The task form plays when the task runs, not when it is queued.
    HOG::GameTaskManager tasks;
    EventSoundPlayer::queuePlay(tasks, SoundEventType::CLOSEUP_OPENED);
    EXPECT_EQ(manager.getQueue().size(), 1u);
    tasks.update();
    ASSERT_EQ(manager.getQueue().size(), 2u);
    EXPECT_EQ(manager.getQueue().back()->mResource, manager.getResource(player->getSoundId(3)));
}

}  // namespace
