/*
 * Builds view and item XML as strings, serves it from memory and runs a game on it that tests can
 * put into a known state. The small entry functions nest into worldViews and worldItems, which the
 * SaveGameWorld constructor registers before it creates the game. Tests check made() first, then
 * change views, triggers, slots and the stack through the helpers or all at once with
 * playIntoTheStory, and read them back with slot, stack and trigger. The view stack is touched
 * under the game's mutex, and the view streamer is stopped before the game goes.
 */
#pragma once

// A small game world for the save game's tests, fuzz target and benchmark: a real
// HOG::Game on in-memory content (no display), with one created profile, so that its save
// file is "savegame<id>.sav" in a per-user folder of its own. Views: "location01" (1),
// "town" (2), the close-ups "desk" (3, with the test extension) and "drawer" (4), and
// "forest" (5); triggers of all six classes; items a, b and c.

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "game.h"
#include "game_state/view.h"
#include "game_state/view_factory.h"
#include "user_data_folder.h"
#include "xml_test_files.h"

namespace savetest {

// The extra text is appended as it stands, so it can hold further values, a triggers block or
// both, as "desk" does.
inline std::string viewEntry(const char* name, int id, int type, const std::string& extra) {
    using xmltest::valueKey;
    return valueKey("name", name) + valueKey("id", std::to_string(id)) + valueKey("type", std::to_string(type)) + extra;
}

// Every trigger starts enabled with the same centre (100, 50) and size (40, 20), so a test can
// tell a changed one from these values.
inline std::string triggerEntry(int type, int id, const std::string& extra) {
    using xmltest::valueKey;
    return valueKey("type", std::to_string(type)) + valueKey("triggerID", std::to_string(id)) +
           valueKey("enabled", "1") + "<center v0=\"100\" v1=\"50\"/><size v0=\"40\" v1=\"20\"/>" + extra;
}

// Wraps the entries as the one areaTriggers block of a view; "drawer" and "forest" go without the
// block.
inline std::string triggers(const std::vector<std::string>& entries) {
    return "<areaTriggers>" + xmltest::listEntries(entries) + "</areaTriggers>";
}

// The world's "views_xml"; without the extension no view has one.
inline std::string worldViews(bool withExtension) {
    using xmltest::valueKey;
    const std::string extension = withExtension ? valueKey("extensionName", "TestViewExtension") : std::string();
    // Trigger types 0, 2 and 4 are in "town" and 1, 3 and 5 in "desk", so both views are needed to
    // cover the six. Trigger ids start again at 1 in each view. Tests and playIntoTheStory address
    // views by name and triggers by id, so renaming or renumbering here breaks them.
    return "<root><views>" +
           xmltest::listEntries({
               viewEntry("location01", 1, 0, triggers({triggerEntry(2, 1, valueKey("targetLocation", "town"))})),
               viewEntry("town", 2, 0,
                         triggers({triggerEntry(0, 1, valueKey("backlightParticleFX", "glow")),
                                   triggerEntry(2, 2,
                                                valueKey("targetLocation", "forest") + valueKey("singleUse", "true") +
                                                    valueKey("transitionTriggerRelativeTrigger", "1")),
                                   triggerEntry(4, 3,
                                                valueKey("animTriggerAnimation", "door") +
                                                    valueKey("animTriggerDelay", "0.5"))})),
               viewEntry(
                   "desk", 3, 1,
                   extension + triggers({triggerEntry(1, 1, valueKey("sceneObjectTriggerSceneNode", "key")),
                                         triggerEntry(3, 2,
                                                      valueKey("itemTriggerApplicableObjectID", "1") +
                                                          valueKey("itemTriggerItemName", "b") +
                                                          valueKey("itemTriggerWrongItemApplied0", "c") +
                                                          valueKey("itemTriggerMessage", "NEED_KEY")),
                                         triggerEntry(5, 3,
                                                      valueKey("HOSItemTriggerItemSceneNode", "coin") +
                                                          valueKey("HOSItemTriggerRelativeTriggersStr", "2,3"))})),
               viewEntry("drawer", 4, 1, ""),
               viewEntry("forest", 5, 0, ""),
           }) +
           "</views></root>";
}

inline std::string worldItems() {
    using xmltest::valueKey;
    // Only b has a multiUseCounter, so the list covers items with and without one.
    return "<root><items>" +
           xmltest::listEntries({valueKey("name", "a") + valueKey("id", "10"),
                                 valueKey("name", "b") + valueKey("id", "11") + valueKey("multiUseCounter", "2"),
                                 valueKey("name", "c") + valueKey("id", "12")}) +
           "</items></root>";
}

// Owns the content, the user folder and the game together. Copying is deleted because the game
// must have one owner and its folder one user.
class SaveGameWorld {
public:
    // Without a profile the game has only the placeholder, which owns no file.
    explicit SaveGameWorld(bool withExtension = true, bool withProfile = true) {
        // The content is registered before the game is constructed, so it is there for whatever
        // the game loads.
        mEnv.addFile("views_xml", worldViews(withExtension));
        mEnv.addFile("inventory_items_xml", worldItems());
        // Counts its own runs in a Lua global: 1 after the first run, 2 after a second in the same
        // Lua state.
        mEnv.addFile("views_lua", "views_ran = (views_ran or 0) + 1\n");
        mGame = std::make_unique<HOG::Game>();
        // A failed profile drops the game, so made() turns false instead of leaving a half-built
        // world.
        if (withProfile && !mGame->getProfiles().createProfile(u"Ann")) mGame.reset();
    }
    ~SaveGameWorld() {
        // The streamer is stopped while the game is still whole; the test for null covers a
        // constructor that dropped the game.
        if (mGame != nullptr) mGame->getViewStreamer().stop();
        mGame.reset();
    }
    SaveGameWorld(const SaveGameWorld&) = delete;
    SaveGameWorld& operator=(const SaveGameWorld&) = delete;

    // Check this before the other methods, as they use mGame without testing it.
    bool made() const { return mGame != nullptr && mHome.made(); }
    HOG::Game& game() { return *mGame; }
    std::string savePath() const {
        const int32_t current = mGame->getProfiles().getCurrentIndex();
        return mGame->getProfiles().getSaveGamePath(static_cast<unsigned>(current));
    }
    std::string folder() const { return mHome.gameFolder(); }

    HOG::View* view(const char* name) { return mGame->getViewFactory()->findView(name); }
    // Needs the view's name as well as the id, since ids repeat between views. Null when the view
    // or its trigger is not found.
    HOG::IBaseAreaTrigger* trigger(const char* viewName, int32_t id) {
        HOG::View* found = view(viewName);
        return found != nullptr ? found->findTrigger(id) : nullptr;
    }
    // The stack as given, bottom first, entered as the loader enters views.
    void setStack(const std::vector<const char*>& names) {
        mGame->clearViewStack();
        for (const char* name : names) {
            {
                // The lock covers the push alone and is released before onViewEntered runs, so the
                // callback is not called with the mutex held.
                QN::ScopedLock lock(&mGame->getViewStackMutex());
                mGame->getViewStack().push_back(view(name));
            }
            mGame->onViewEntered(view(name));
        }
    }
    void setSlot(const char* name, int32_t index, int32_t value) {
        // Copies the raw bytes of the value, so the slot's declared type and alignment do not
        // matter. The view must exist.
        std::memcpy(view(name)->getStateSlots().at(index), &value, sizeof(value));
    }
    int32_t slot(const char* name, int32_t index) {
        int32_t value = 0;
        std::memcpy(&value, view(name)->getStateSlots().at(index), sizeof(value));
        return value;
    }
    std::vector<std::string> stack() {
        // Held while the entries are read; the names are copied into strings that stay valid once
        // it is released.
        QN::ScopedLock lock(&mGame->getViewStackMutex());
        std::vector<std::string> names;
        for (const HOG::View* entry : mGame->getViewStack()) names.push_back(entry->getName());
        return names;
    }

    // A game in the middle of its story: triggers used, items carried in the order c, a,
    // journal records, view states, the extension's flags, a close-up open over the town.
    void playIntoTheStory() {
        // Comes first, so that the changes below are made to the new game.
        mGame->startNewGame();
        setStack({"location01", "town", "desk"});
        HOG::IBaseAreaTrigger* passage = trigger("town", 2);
        // The single-use passage from "town" to "forest" is left dead, disabled and with a state
        // of its own, unlike its entry in the XML.
        passage->setDead(true);
        passage->setEnabled(false);
        passage->setState(1, 7);
        trigger("town", 3)->setCursorType(3);
        // Moves the centre from (100, 50) to a fractional and a negative coordinate, which a save
        // that kept whole or unsigned numbers would lose.
        trigger("desk", 1)->setCenter(QN::Vector2<float>(12.5f, -4.0f));
        // c comes before a, against the order of the item list, so a loader that sorted the items
        // would show.
        mGame->getInventory().addItem("c", false);
        mGame->getInventory().addItem("a", false);
        HOG::SceneStateJournal& journal = *mGame->getSceneStateJournal();
        journal.add(HOG::SceneStateRecord::make(2, HOG::SceneStateRecord::kEnable, "door", false));
        journal.add(HOG::SceneStateRecord::make(3, HOG::SceneStateRecord::kPlay, "lid", true));
        setSlot("town", 0, 1);
        // A negative value in a slot other than the first; slot("desk", 2) must give -5 again
        // after loading.
        setSlot("desk", 2, -5);
        // Null in a world made without the extension, where the flags are left out. The values 1,
        // 1 and 0 differ, so not every mix-up of fields goes unseen.
        if (HOG::IViewExtension* extension = view("desk")->getExtension()) {
            extension->mSuspendable = 1;
            extension->mFinished = 1;
            extension->mSuspended = 0;
        }
    }

private:
    // Members are destroyed in reverse order, so the content and the user folder outlast the game
    // that uses them.
    xmltest::XmlEnvironment mEnv;
    testfiles::UserDataFolder mHome;
    std::unique_ptr<HOG::Game> mGame;
};

}  // namespace savetest
