#pragma once

// The demo's story step by step as a player clicks it, for the play tests of each step and
// for a play of the whole game: each step starts with its first place the settled top
// view, ends settled, goes by mouse only, and relies only on the state of the places it
// plays in, so the steps chain in any run that reached them.

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "demo_play.h"
#include "game_message_dispatcher.h"
#include "game_state/dialog_view_extension.h"
#include "game_state/hos_quest_view_extension.h"
#include "game_state/hos_view_extension.h"
#include "ingame_ui/in_game_ui.h"
#include "menus/authors_movie.h"
#include "menus/main_menu.h"
#include "menus/options_window.h"
#include "notebook_and_map/locations_map.h"
#include "notebook_and_map/notebook_section.h"
#include "notebook_and_map/notebook_ui.h"
#include "profile_system.h"
#include "scene/scene_node.h"
#include "ui/ui_widget.h"

namespace testsupport {

class StoryPlay : public virtual DemoPlayTest {
protected:
    // The colours the world description paints (0xRRGGBB).
    static constexpr uint32_t kStoreroom = 0x3A3028;
    static constexpr uint32_t kCabinet = 0x503020;
    static constexpr uint32_t kCabinetDoor = 0xA08060;
    static constexpr uint32_t kUnlitLamp = 0x404040;
    static constexpr uint32_t kGoal = 0xFFF0A0;

    // ---- The storeroom behind the gallery.

    // Its coin, half an amulet, which the item window shows.
    static constexpr int32_t kStoreroomCoin = 1;
    // The HUD's back button, bottom left, which closes a close-up.
    static constexpr int kHudBackX = 60, kHudBackY = 708;

    // From the gallery through its passage.
    void enterTheStoreroomFromTheGallery() {
        clickTrigger(1);
        ASSERT_TRUE(settleFully("storeroom"));
    }
    // The first thing the storeroom lists now, found by a click; the coin stays in the item
    // window until the player closes it. Its trigger id goes to *found.
    void findTheFirstListed(int32_t* found = nullptr) {
        const std::vector<int32_t> listed = listedIn("storeroom");
        ASSERT_FALSE(listed.empty()) << "the storeroom lists nothing";
        const int32_t id = listed.front();
        if (found != nullptr) *found = id;
        clickTriggerAndRest(id);
        EXPECT_TRUE(trigger("storeroom", id)->isDead()) << id;
        if (id == kStoreroomCoin) closeItemWindow();
    }
    // The amulets case that the whole amulet opens by itself, closed with the HUD's back
    // button.
    void closeTheAmuletsCase() {
        ASSERT_TRUE(settleFully("progressamulets"));
        clickAndRest(kHudBackX, kHudBackY);
        ASSERT_TRUE(settleFully("storeroom"));
    }
    // From the gallery into the storeroom, everything still listed found in the list's
    // order, the finish's half of the amulet and the amulets case closed, and back.
    void searchTheStoreroom() {
        enterTheStoreroomFromTheGallery();
        ASSERT_FALSE(HasFatalFailure());
        const bool searchedBefore = story("storeroom_searched");
        auto* scene = dynamic_cast<HOG::HOSViewExtension*>(view("storeroom")->getExtension());
        ASSERT_NE(scene, nullptr);
        for (int turn = 0; turn < 10 && scene->getActiveCount() > 0; ++turn) {
            findTheFirstListed();
            ASSERT_FALSE(HasFatalFailure());
        }
        EXPECT_EQ(scene->getRemainingCount(), 0);
        // The finish gives the other half once; later entries finish with nothing to give.
        if (!searchedBefore) {
            closeItemWindow();
            ASSERT_FALSE(HasFatalFailure());
            ASSERT_TRUE(settleFully("storeroom"));
            EXPECT_TRUE(story("storeroom_searched"));
            EXPECT_TRUE(carries("amulet_half_left"));
            EXPECT_TRUE(carries("amulet_half_right"));
            closeTheAmuletsCase();
            ASSERT_FALSE(HasFatalFailure());
        }
        clickTrigger(0);
        ASSERT_TRUE(settleFully("gallery"));
    }

    // ---- The gallery's cabinet.

    // In the gallery the key picked from the panel opens the cabinet, which gives the oil
    // can.
    void takeTheOilCan() {
        EXPECT_EQ(pixelUnder(2), kCabinetDoor);
        select("key");
        ASSERT_FALSE(HasFatalFailure());
        clickTrigger(2);
        closeItemWindow();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(settleFully("gallery"));
        ASSERT_TRUE(carries("oil_can"));
        EXPECT_TRUE(story("cabinet_opened"));
        EXPECT_EQ(pixelUnder(2), kCabinet);
    }

    // ---- The journal and the book it gives.

    // The HUD's book button and the notebook's arrows, at their middles.
    static constexpr int kBookX = 160, kBookY = 698;
    static constexpr int kListLeftX = 150, kListRightX = 1216, kListY = 390;

    HOG::NotebookUI* notebook() { return mGame->getNotebook(); }
    // Open with the book faded in over the views and the records drawn on its pages.
    bool bookShown() {
        const HOG::NotebookSection* section = notebook()->getCurrentSection();
        return notebook()->isOpened() && notebook()->getWindow()->getAlpha() >= 1.0f && section != nullptr &&
               section->getElement()->getAlpha() >= 1.0f;
    }
    void openTheBook() {
        clickAndRest(kBookX, kBookY);
        ASSERT_TRUE(playUntil([&] { return bookShown(); }, 120)) << "the book button did not open the book";
        rest();
    }
    void closeTheBook() {
        clickAndRest(kBookX, kBookY);
        ASSERT_TRUE(playUntil([&] { return !notebook()->isOpened(); }, 60)) << "the book button did not close it";
    }
    // A click on one of the book's arrows.
    void turnTheBook(int x) { clickAndRest(x, kListY); }
    // In the town the journal at the foot of the house taken: the HUD gets its book, which
    // comes in and opens by itself.
    void takeTheJournal() {
        ASSERT_NE(notebook(), nullptr);
        QN::UIWidget* bookButton = mGame->getInGameUI().getWindow()->findChild("book_btn");
        ASSERT_NE(bookButton, nullptr);
        EXPECT_FALSE(bookButton->isVisibleFlag()) << "no book before the journal is found";
        clickTriggerAndRest(6);
        ASSERT_TRUE(playUntil([&] { return bookShown(); }, 240)) << "the book did not open by itself";
        rest();
        EXPECT_TRUE(bookButton->isVisibleFlag());
        EXPECT_TRUE(trigger("town", 6)->isDead());
        EXPECT_TRUE(story("journal_found"));
    }
    // The open book's arrows turn a spread and back to the one it showed; a book of one
    // spread shows neither.
    void turnASpreadAndBack() {
        const HOG::NotebookSection* section = notebook()->getCurrentSection();
        ASSERT_NE(section, nullptr);
        const HOG::NotebookPage* shown = section->getShownLeftPage();
        const bool earlier = notebook()->getListLeftButton()->isVisibleFlag();
        const bool later = notebook()->getListRightButton()->isVisibleFlag();
        if (!earlier && !later) {
            EXPECT_LE(section->getPages().size(), 2u) << "more than one spread and no arrow";
            return;
        }
        turnTheBook(earlier ? kListLeftX : kListRightX);
        EXPECT_NE(section->getShownLeftPage(), shown) << "the arrow turned nothing";
        turnTheBook(earlier ? kListRightX : kListLeftX);
        EXPECT_EQ(section->getShownLeftPage(), shown) << "not back on the spread it showed";
    }
    // In the town the journal taken, the book that opens by itself turned a spread and back
    // and closed with its button; the journal is gone from the town.
    void readTheJournal() {
        takeTheJournal();
        ASSERT_FALSE(HasFatalFailure());
        turnASpreadAndBack();
        ASSERT_FALSE(HasFatalFailure());
        closeTheBook();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(settleFully("town"));
        SG::ISceneNode* journal = node("journal");
        ASSERT_NE(journal, nullptr);
        EXPECT_FALSE(journal->isEnabled()) << "the journal is still drawn";
    }

    // ---- The locations map.

    // Where the map scene puts each place (150 x 100 from its node's origin), and its marks:
    // the red ring 10 wide round the current place, the green or grey bar 16 high under it.
    struct MapPlace {
        const char* view;
        int x, y;
    };
    static constexpr MapPlace kMapTown{"town", 330, 400};
    static constexpr MapPlace kMapGallery{"gallery", 330, 170};
    static constexpr MapPlace kMapForest{"forest", 700, 400};
    static constexpr MapPlace kMapCave{"cave", 1000, 180};
    static constexpr MapPlace kMapMine{"mine", 1000, 460};
    static constexpr uint32_t kCurrentRing = 0xe03030;
    static constexpr uint32_t kActiveBar = 0x4fe04f;
    static constexpr uint32_t kInactiveBar = 0x616161;
    static constexpr int kMarkTolerance = 16;
    // The hint panel's map button and the map's close button.
    static constexpr int kMapButtonX = 1186, kMapButtonY = 50;
    static constexpr int kMapCloseX = 1070, kMapCloseY = 50;

    static const MapPlace* findMapPlace(const std::string& view) {
        for (const MapPlace* place : {&kMapTown, &kMapGallery, &kMapForest, &kMapCave, &kMapMine}) {
            if (view == place->view) return place;
        }
        return nullptr;
    }
    HOG::LocationsMap& map() { return *mGame->getInGameUI().getScreens().getMap(); }
    uint32_t ringOf(const MapPlace& place) { return scenePixel(place.x - 5, place.y + 50); }
    uint32_t barOf(const MapPlace& place) { return scenePixel(place.x + 75, place.y + 114); }
    bool mapButtonEnabled() {
        return HOG::ProfileSystem::getInstance()->getCurrentProfile()->mOptions.locationsMapButtonEnabled != 0;
    }
    void letTheMapSettle() {
        for (int i = 0; i < kRestFrames; ++i) frame(10, 10, false);
    }
    // In the forest its signpost read: the map button comes in, and at its end the map
    // opens by itself.
    void readTheSignpost() {
        EXPECT_FALSE(map().isShown());
        EXPECT_FALSE(mapButtonEnabled());
        clickTrigger(4);
        ASSERT_TRUE(playUntil([&] { return map().isShown(); }, 300)) << "the map never opened";
        EXPECT_TRUE(story("signpost_read"));
        EXPECT_TRUE(trigger("forest", 4)->isDead());
        EXPECT_TRUE(mapButtonEnabled());
        letTheMapSettle();
    }
    // The map open over the game: by the forest's signpost while it stands, after that by
    // the hint panel's map button. The place the player is at is ringed.
    void openTheMap() {
        if (!story("signpost_read")) {
            ASSERT_EQ(std::string(mGame->getTopView()->getName()), "forest") << "the signpost is in the forest";
            readTheSignpost();
        } else {
            clickAndRest(kMapButtonX, kMapButtonY);
            ASSERT_TRUE(map().isShown()) << "the map button did not open the map";
            letTheMapSettle();
        }
        ASSERT_FALSE(HasFatalFailure());
        if (const MapPlace* here = findMapPlace(mGame->getTopView()->getName())) {
            EXPECT_TRUE(nearColour(ringOf(*here), kCurrentRing, kMarkTolerance)) << here->view << " not ringed";
        }
    }
    // On the open map a place within reach clicked: the map closes and the game goes there.
    void travelOnTheMapTo(const char* place) {
        const MapPlace* to = findMapPlace(place);
        ASSERT_NE(to, nullptr) << place << " is not on the map";
        EXPECT_TRUE(nearColour(barOf(*to), kActiveBar, kMarkTolerance)) << place << " is out of reach";
        clickAndRest(to->x + 75, to->y + 50);
        EXPECT_FALSE(map().isShown());
        ASSERT_TRUE(settleFully(place));
        EXPECT_EQ(stack().back(), place);
    }
    // The map opened (the forest's signpost the first time) and a place within reach
    // travelled to.
    void travelByTheMap(const char* place) {
        openTheMap();
        ASSERT_FALSE(HasFatalFailure());
        travelOnTheMapTo(place);
    }

    // ---- The hermit's dialog.

    // Where the hermit's window puts its buttons (content/zip/ui/hermit_dialog.lua): 160 x 48
    // at x 1180, y 450 and 520.
    static constexpr int kHermitNextX = 1260, kHermitNextY = 474;
    // An empty place of the hermit's hut: no trigger, line or button.
    static constexpr int kHutEmptyX = 1250, kHutEmptyY = 620;
    // Each line's area in the hut (the world description's text lines), one row of letters.
    static constexpr int kHermitLineX = 80, kHermitLineWidth = 900, kHermitLineHeight = 40;
    static constexpr int kHermitLineY[] = {40, 180, 320, 460};

    // Bright pixels (the font's light letters) in a line's area of the drawn frame.
    int litInLine(int stage) {
        std::vector<uint32_t> out;
        QN::platform::Surface* surface = mRender->getSceneTexture()->getHandle()->getSurfaceLevel(0);
        EXPECT_TRUE(mRender->getDevice()->readPixels(surface, kHermitLineX, kHermitLineY[stage], kHermitLineWidth,
                                                     kHermitLineHeight, out));
        int count = 0;
        for (uint32_t pixel : out) {
            const uint32_t r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
            count += r > 0xB0 && g > 0xB0 && b > 0xB0 ? 1 : 0;
        }
        return count;
    }
    // The hermit's lines shown now, after their fade in has had time to end.
    std::vector<bool> hermitLinesShown() {
        for (int i = 0; i < 90; ++i) frame(kHutEmptyX, kHutEmptyY, false);
        std::vector<bool> shown;
        for (int stage = 0; stage < 4; ++stage) shown.push_back(litInLine(stage) > 20);
        return shown;
    }
    bool hudShown() {
        QN::UIWidget* hud = mGame->getInGameUI().getWindow();
        return hud != nullptr && hud->isVisibleFlag();
    }
    // From the forest into the hermit's hut: the dialog hides the interface and fades in
    // its lines one stage at a time, by a click, by his lantern lit (which opens the mine)
    // and by the Next button, which it refuses while it waits for the lantern; a click after
    // the last line closes the hut, back in the forest with the interface.
    void talkToTheHermit() {
        using Lines = std::vector<bool>;
        EXPECT_TRUE(trigger("forest", 2)->isDead()) << "the mine is shut before the hermit speaks";
        EXPECT_TRUE(hudShown());
        clickTrigger(3);
        ASSERT_TRUE(settleFully("hermit"));
        auto* dialog = dynamic_cast<HOG::DialogViewExtension*>(view("hermit")->getExtension());
        ASSERT_NE(dialog, nullptr);
        EXPECT_FALSE(hudShown());
        EXPECT_EQ(hermitLinesShown(), (Lines{true, false, false, false}));
        QN::UIWidget* window = view("hermit")->getWindow();
        ASSERT_NE(window, nullptr);
        QN::UIWidget* skip = window->findChild(HOG::DialogViewExtension::kSkipButton);
        ASSERT_NE(skip, nullptr);
        EXPECT_TRUE(skip->isVisibleFlag());

        // A click anywhere shows the second line, which waits for the lantern: no skip then,
        // and neither Next nor a click elsewhere moves it on.
        clickAndRest(kHutEmptyX, kHutEmptyY);
        EXPECT_EQ(dialog->getCurrentStage(), 1);
        EXPECT_EQ(hermitLinesShown(), (Lines{true, true, false, false}));
        EXPECT_FALSE(skip->isVisibleFlag());
        clickAndRest(kHermitNextX, kHermitNextY);
        clickAndRest(kHutEmptyX, kHutEmptyY);
        EXPECT_EQ(dialog->getCurrentStage(), 1);
        EXPECT_FALSE(story("hermit_lantern_lit"));

        // The lantern lit: the story moves the dialog on, opens the mine and closes the way
        // here.
        clickTriggerAndRest(1);
        ASSERT_TRUE(playUntil([&] { return dialog->getCurrentStage() == 2; }, 120));
        EXPECT_TRUE(story("hermit_lantern_lit"));
        EXPECT_EQ(hermitLinesShown(), (Lines{true, true, true, false}));
        EXPECT_TRUE(skip->isVisibleFlag());
        EXPECT_FALSE(trigger("forest", 2)->isDead());
        EXPECT_TRUE(trigger("forest", 3)->isDead());

        // Next shows the last line; a click after it ends the dialog, which closes the hut.
        clickAndRest(kHermitNextX, kHermitNextY);
        EXPECT_EQ(dialog->getCurrentStage(), 3);
        EXPECT_EQ(hermitLinesShown(), (Lines{true, true, true, true}));
        EXPECT_FALSE(hudShown());
        clickAndRest(kHutEmptyX, kHutEmptyY);
        ASSERT_TRUE(settleFully("forest"));
        EXPECT_TRUE(dialog->isDone());
        EXPECT_TRUE(hudShown()) << "the interface comes back with the forest";
        EXPECT_TRUE(story("hermit_talked"));
    }

    // ---- The mine's quest.

    // The messages that told of one extension's change.
    class ExtensionChanges : public HOG::GameMessageListener {
    public:
        void onMessage(const HOG::GameMessage& message) override {
            if (message.type == HOG::GMT_VIEW_EXTENSION_CHANGED && message.object == watched) ++count;
        }
        const void* watched = nullptr;
        int count = 0;
    };
    static std::u16string briefing(HOG::HosQuestViewExtension* quest) {
        const std::u16string* text = quest->getBriefing();
        return text != nullptr ? *text : u"(none)";
    }
    // A click on an animation trigger of the mine, and the frames its animation takes.
    void useInTheMine(int32_t triggerId, const char* storyFlag) {
        clickTriggerAndRest(triggerId);
        EXPECT_TRUE(playUntil([&] { return story(storyFlag); }, 300)) << storyFlag;
        ASSERT_TRUE(settleFully("mine"));
    }
    // From the forest into the mine, whose quest goes from stage to stage as its triggers
    // are used, with the briefing the panel shows and the message that tells it, and
    // finishes once; then out by its way back.
    void clearTheMine() {
        clickTrigger(2);
        ASSERT_TRUE(settleFully("mine"));
        auto* quest = dynamic_cast<HOG::HosQuestViewExtension*>(view("mine")->getExtension());
        ASSERT_NE(quest, nullptr);
        // It leaves the dispatcher when it goes.
        ExtensionChanges changes;
        changes.watched = quest;
        mGame->getDispatcher().addListener(&changes);
        const std::u16string beam = u"Prop up the beam, then clear the fallen rocks";
        EXPECT_EQ(briefing(quest), beam);
        EXPECT_EQ(quest->getCurrentStage(), 0);
        // The rocks cannot be cleared before the beam holds.
        EXPECT_FALSE(trigger("mine", 2)->isEnabled());

        useInTheMine(1, "mine_beam_propped");
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(quest->getCurrentStage(), 1);
        EXPECT_EQ(changes.count, 1) << "the panel is told of the next stage";
        EXPECT_EQ(briefing(quest), beam) << "the second stage keeps the first one's briefing";

        useInTheMine(2, "mine_rocks_cleared");
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(quest->getCurrentStage(), 2);
        EXPECT_EQ(changes.count, 2);
        EXPECT_EQ(briefing(quest), u"Push the cart out of the way");
        EXPECT_FALSE(story("mine_cleared"));

        // The last stage: no message for a next one, and the quest finishes once.
        useInTheMine(3, "mine_cleared");
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(changes.count, 2) << "no next stage to tell of";
        EXPECT_EQ(luaValue("gGame.getViewStateS('mine', 0)"), "1");
        EXPECT_TRUE(quest->isSuspended());
        EXPECT_TRUE(hudShown());
        clickTrigger(0);
        ASSERT_TRUE(settleFully("forest"));
    }

    // ---- The cave's lamp.

    // From the forest into the cave, and the oil can picked from the panel and applied to
    // the lamp, which starts its cut scene.
    void oilTheLamp() {
        clickTrigger(1);
        ASSERT_TRUE(settleFully("cave"));
        EXPECT_EQ(luaValue("gGame.getViewStateS('cave', 0)"), "0");
        EXPECT_EQ(pixelUnder(1), kUnlitLamp);
        select("oil_can");
        ASSERT_FALSE(HasFatalFailure());
        clickTrigger(1);
        ASSERT_TRUE(playUntil([&] { return mGame->getCutScene().isActive(); }, 600)) << "the lamp started no cut scene";
    }
    // The lamp oiled and its cut scene skipped stage by stage on its caption: the cave
    // settled with the goal lit over the lamp.
    void lightTheLamp() {
        oilTheLamp();
        ASSERT_FALSE(HasFatalFailure());
        const HOG::CutScene& cut = mGame->getCutScene();
        int x = 0, y = 0;
        for (int stage = 0; stage < 8 && cut.isActive(); ++stage) {
            ASSERT_TRUE(playUntil([&] { return !cut.isActive() || cutSceneSkipPoint(&x, &y); }, 600));
            if (!cut.isActive()) break;
            clickAndRest(x, y);
        }
        ASSERT_TRUE(playUntil([&] { return mGame->mMode == HOG::Game::kModeViews; }, 600));
        ASSERT_TRUE(settleFully("cave"));
        EXPECT_TRUE(story("done"));
        EXPECT_EQ(luaValue("gGame.getViewStateS('cave', 0)"), "1");
        EXPECT_TRUE(trigger("cave", 1)->isDead());
        EXPECT_EQ(pixelUnder(1), kGoal) << std::hex << pixelUnder(1);
    }

    // ---- The credits.

    // The credits' plate along the top (demo_ui_sprites.lua), and the options windows' Credits
    // button.
    static constexpr int kCreditsPlateX = 40, kCreditsPlateY = 40;
    static constexpr uint32_t kCreditsPlate = 0x3B295C;
    static constexpr int kOptionsCreditsX = 683, kOptionsCreditsY = 568;

    // The credits' plate is up, the window faded in, and the names rise under it.
    void seeTheCredits() {
        ASSERT_TRUE(isState("AuthorsMovie"));
        rest();
        EXPECT_TRUE(nearColour(scenePixel(kCreditsPlateX, kCreditsPlateY), kCreditsPlate, 6))
            << std::hex << scenePixel(kCreditsPlateX, kCreditsPlateY);
        SG::ISceneNode* column = HOG::AuthorsMovie::getInstance()->getSceneRoot()->findByPath("/root_group/credits");
        ASSERT_NE(column, nullptr);
        const float before = column->getPosition().y;
        rest();
        EXPECT_LT(column->getPosition().y, before - 30.0f);
    }
    // From the main menu its Options and their Credits button: the credits shown, and their
    // Back button leads to the main menu with the options closed.
    void seeTheCreditsFromTheOptions() {
        ASSERT_TRUE(isState("MainMenu"));
        HOG::OptionsWindow* options = HOG::MainMenu::getInstance()->getOptionsWindow();
        clickMenu(kMenuOptionsX, kMenuOptionsY);
        ASSERT_TRUE(options->isShown());
        clickMenu(kOptionsCreditsX, kOptionsCreditsY);
        seeTheCredits();
        ASSERT_FALSE(HasFatalFailure());
        clickMenu(kCreditsBackX, kCreditsBackY);
        ASSERT_TRUE(reachMainMenu());
        EXPECT_FALSE(options->isShown()) << "the options stayed up under the menu";
    }
};

}  // namespace testsupport
