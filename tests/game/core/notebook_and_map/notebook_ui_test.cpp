// The notebook over a real UI manager, small window scripts, record scenes of plain groups
// and a book button with empty markers: opening, the spreads and their arrows, the records
// the story pushes and when they are announced, the menu's hold on the controls, the
// records' fade-in, the button's appearance, the messages and the input.
#include "notebook_and_map/notebook_ui.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../ingame_ui/hud_fixture.h"
#include "foundation/engine_allocators.h"
#include "foundation/object_factory.h"
#include "game.h"
#include "log_capture.h"
#include "message_recorder.h"
#include "particles/particle_fx.h"
#include "particles/particle_system.h"
#include "profile_system.h"
#include "scene/marker.h"
#include "scene/scene_node.h"
#include "silent_particle_effect.h"
#include "temp_directory.h"
#include "ui/ui_label.h"
#include "ui/ui_widget.h"

namespace {

using HOG::GameMessage;
using HOG::NotebookPage;
using HOG::NotebookSection;
using HOG::NotebookUI;

// Records "a".."c" are single ones, "s1".."s3" double-page ones (a spread each); "lost"
// names a scene that is not there.
const char* const kConfig =
    "<root><NotebookConfig><pageSize v0=\"460\" v1=\"500\"/>"
    "<UIWidgetFile v=\"notebook_ui\"/><UIWidgetTable v=\"Notebook\"/>"
    "<UIControlsFile v=\"notebook_controls_ui\"/><UIControlsTable v=\"NotebookControls\"/>"
    "<UILeftPageLabel v=\"left_page_label\"/><UIRightPageLabel v=\"right_page_label\"/>"
    "<LoadingAnimationFilename v=\"notebook_loading_xml\"/>"
    "<topParticle v=\"notebook_top_fx\"/><bottomParticle v=\"notebook_bottom_fx\"/>"
    "<Sections><section1><name v=\"journal\"/><UIElement v=\"journal_element\"/><UIButton v=\"journal_tab\"/>"
    "<UILeftPagesWidget v=\"journal_left_pages\"/><UIRightPagesWidget v=\"journal_right_pages\"/>"
    "<UICover v=\"journal_cover\"/><recordsDistance v=\"20\"/>"
    "<UIPageLeftId v=\"NotebookPageLeft\"/><UIPageRightId v=\"NotebookPageRight\"/><records>"
    "<v0><id v=\"a\"/><SceneFile v=\"record_a_xml\"/></v0>"
    "<v1><id v=\"b\"/><SceneFile v=\"record_b_xml\"/></v1>"
    "<v2><id v=\"s1\"/><SceneFile v=\"record_s1_xml\"/><doublePage v=\"true\"/></v2>"
    "<v3><id v=\"s2\"/><SceneFile v=\"record_s2_xml\"/><doublePage v=\"true\"/></v3>"
    "<v4><id v=\"s3\"/><SceneFile v=\"record_s3_xml\"/><doublePage v=\"true\"/></v4>"
    "</records></section1></Sections></NotebookConfig></root>";

// Holds what the notebook needs around it: the factory, the particle system, a book button with
// markers and a dispatcher with a recorder of messages. The notebook is not built in SetUp; each
// test calls make() itself, because some must first change the configuration or set up a profile,
// which the notebook reads while it is built.
class NotebookUITest : public uitest::UITest {
protected:
    void SetUp() override {
        uitest::UITest::SetUp();
        mAllocators.createAllocators();
        mFactory = std::make_unique<QN::ObjectFactory>();
        mParticles = std::make_unique<QN::ParticleSystem>();
        mParticles->setAutoUpdate(false);
        // Both window scripts below call looks(), so its definition is put in front of each of
        // them.
        const std::string looks = hudtest::looksScript();
        addScript("notebook_ui",
                  looks +
                      "Notebook = { id = 'notebook', class = 'UIWidget', customClientRect = { 0, 0, 800, 600 },"
                      " states = looks('notebook'), childs = {"
                      " { id = 'left_page_label', class = 'UILabel', position = { 100, 560 } },"
                      " { id = 'right_page_label', class = 'UILabel', position = { 500, 560 } },"
                      " { id = 'journal_element', class = 'UIWidget', states = looks('journal_element'), childs = {"
                      "   { id = 'journal_left_pages', class = 'UIWidget', position = { 20, 40 },"
                      "     states = looks('journal_left_pages') },"
                      "   { id = 'journal_right_pages', class = 'UIWidget', position = { 420, 40 },"
                      "     states = looks('journal_right_pages') },"
                      "   { id = 'journal_cover', class = 'UIWidget', states = looks('journal_cover') },"
                      "   { id = 'journal_tab', class = 'UIButton' } } } } }\n"
                      "NotebookPageLeft = { id = 'page_left', class = 'UIWidget' }\n"
                      "NotebookPageRight = { id = 'page_right', class = 'UIWidget' }\n");
        // The click events name the commands notebookListLeft and notebookListRight. The notebook
        // must bind functions under exactly these names for the arrows to work.
        addScript("notebook_controls_ui",
                  looks +
                      "NotebookControls = { id = 'notebook_controls', class = 'UIWidget', states = "
                      "looks('notebook_controls'), childs = {"
                      " { id = 'notebookLeft', class = 'UIButton', position = { 10, 300 },"
                      "   events = { { element = 'notebookLeft', slot = 'clicked', command = 'notebookListLeft' } } },"
                      " { id = 'notebookRight', class = 'UIButton', position = { 740, 300 },"
                      "   events = { { element = 'notebookRight', slot = 'clicked', command = 'notebookListRight' } } "
                      "} } }");
        // The notebook finds its configuration by the id notebook_config_xml. A test can add
        // another file under that id before make() to run with a different one.
        mFiles.add("/config/notebook_config.xml", kConfig, "notebook_config_xml");
        // These are the five records of the configuration, each with a scene file, so each of them
        // can be placed.
        for (const char* id : {"a", "b", "s1", "s2", "s3"}) {
            const std::string name = std::string("record_") + id;
            mFiles.add("/scenes/" + name + ".xml", "<Scene>" + hudtest::sceneGroup(name) + "</Scene>",
                       (name + "_xml").c_str());
        }
        mFiles.add("/scenes/notebook_loading.xml", "<Scene>" + hudtest::sceneGroup("spinner") + "</Scene>",
                   "notebook_loading_xml");
        mFiles.add("/fx/notebook_top.xml", testsupport::silentParticleEffect(), "notebook_top_fx");
        mFiles.add("/fx/notebook_bottom.xml", testsupport::silentParticleEffect(), "notebook_bottom_fx");
        // The book button's looks; "force_disable" is only ever played.
        for (const char* name : {"open", "close", "appear", "pushRecord", "force_disable"}) {
            mButton.addMarker(new SG::Marker(name));
        }
    }
    // The notebook goes first, while the particle system, the factory and the UI manager that it
    // uses still exist.
    void TearDown() override {
        mNotebook.reset();
        mParticles.reset();
        mFactory.reset();
        uitest::UITest::TearDown();
    }

    // The notebook is registered before the recorder, so it handles a message first. Whatever it
    // sends while doing so is recorded ahead of the message that caused it, and the order expected
    // by the show record test depends on this.
    NotebookUI& make(SG::ISceneNode* button) {
        mNotebook = std::make_unique<NotebookUI>(button);
        mDispatcher.addListener(mNotebook.get());
        mDispatcher.addListener(&mSeen);
        return *mNotebook;
    }
    NotebookUI& make() { return make(&mButton); }
    SG::Marker* marker(const char* name) { return mButton.getMarker(name); }
    // The button's animations run their course (empty markers end at once).
    void finishMarkers() { mButton.update(0.1f); }
    // Opened by the HUD's button, to the end of its animation.
    void open() {
        // Opening only starts the button's marker; the windows appear when that marker ends, so
        // both steps are needed to reach an open book.
        mNotebook->setOpened(true);
        finishMarkers();
    }
    // Usable only after make() with a configuration that has a section, since the pointer is
    // followed unchecked.
    NotebookSection& section() { return *mNotebook->getSection(); }
    // The shown spread's page numbers, 0 for none.
    std::pair<int, int> spread() {
        const NotebookPage* left = section().getShownLeftPage();
        const NotebookPage* right = section().getShownRightPage();
        return {left != nullptr ? left->getNumber() : 0, right != nullptr ? right->getNumber() : 0};
    }
    // The update of zero seconds lets the notebook apply its per-frame rule for the arrows without
    // moving any animation on. Tests that want the state before that rule read the buttons
    // directly.
    std::pair<bool, bool> arrows() {
        mNotebook->update(0.0f);
        return {mNotebook->getListLeftButton()->isVisibleFlag(), mNotebook->getListRightButton()->isVisibleFlag()};
    }
    // A null text sends a plain message, while an empty text is still sent as a text message.
    void send(HOG::GameMessageType type, const char* text = nullptr) {
        mDispatcher.dispatchMessage(text != nullptr ? GameMessage::withText(type, text) : GameMessage(type));
    }
    // Three spreads, one double-page record each, and no record waiting to be shown.
    void threeSpreads() {
        // Each double-page record takes a whole spread, so s1, s2 and s3 end up on pages 1, 3 and
        // 5 of a six-page book. Placing them also marks the last one as the record to open on,
        // which the final call clears.
        for (const char* id : {"s1", "s2", "s3"}) mNotebook->pushRecordImmediately("journal", id);
        mNotebook->setRecordToShow(nullptr);
    }
    // Reading also empties the recorder, so each call returns only the messages since the one
    // before.
    std::vector<int> seen() {
        std::vector<int> types = mSeen.types();
        mSeen.seen.clear();
        return types;
    }

    QN::LogSystem mLog;
    QN::EngineAllocators mAllocators;
    std::unique_ptr<QN::ObjectFactory> mFactory;
    std::unique_ptr<QN::ParticleSystem> mParticles;
    SG::ISceneNode mButton;
    HOG::GameMessageDispatcher mDispatcher;
    testsupport::SeenMessages mSeen;
    // Declared last so that, even without TearDown, it would be destroyed before the button and
    // the dispatcher it is tied to.
    std::unique_ptr<NotebookUI> mNotebook;
};

// Checks the state straight after construction: the windows and buttons are found by their
// configured names, the book is hidden, and its section shows the cover instead of the pages.
TEST_F(NotebookUITest, TheConfigurationBuildsTheBookClosedWithItsSectionOnTheCover) {
    make();
    ASSERT_NE(mNotebook->getWindow(), nullptr);
    ASSERT_NE(mNotebook->getControlsWindow(), nullptr);
    ASSERT_NE(mNotebook->getListLeftButton(), nullptr);
    ASSERT_NE(mNotebook->getListRightButton(), nullptr);
    ASSERT_NE(mNotebook->getLeftPageLabel(), nullptr);
    ASSERT_NE(mNotebook->getSection(), nullptr);
    EXPECT_TRUE(mNotebook->getWindow()->isOwnerDrawn());
    EXPECT_FALSE(mNotebook->getWindow()->isVisible());
    EXPECT_EQ(mNotebook->getPageSize(), QN::Vector2<float>(460.0f, 500.0f));
    EXPECT_STREQ(mNotebook->getPageScript(), "notebook_ui");
    EXPECT_EQ(mNotebook->findSection("journal"), mNotebook->getSection());
    // Section names are matched with regard to case.
    EXPECT_EQ(mNotebook->findSection("Journal"), nullptr);
    EXPECT_EQ(section().getRecords().size(), 5u);
    EXPECT_TRUE(section().getCover()->isVisible());
    EXPECT_FALSE(section().getLeftPagesWidget()->isVisible());
    EXPECT_NE(mNotebook->getTopParticle(), nullptr);
    EXPECT_FALSE(mNotebook->getTopParticle()->isStarted());
    ASSERT_NE(mNotebook->getLoadingAnimation(), nullptr);
    // The window's client rectangle is 800 x 600, so its centre is (400, 300), and the animation
    // stands 200 further along y, at 500.
    EXPECT_EQ(mNotebook->getLoadingAnimation()->getPosition(), QN::Vector2<float>(400.0f, 300.0f + 200.0f));
    // Without a profile the book button is not there yet.
    EXPECT_TRUE(marker("force_disable")->isPlaying());
    EXPECT_FALSE(marker("open")->isPlaying());
}

TEST_F(NotebookUITest, WithoutItsConfigurationTheNotebookHasNothingAndStillOpensAndCloses) {
    // Added under the id the fixture already used and before make(), so the notebook reads a root
    // with nothing in it.
    mFiles.add("/config/notebook_config.xml", "<root/>", "notebook_config_xml");
    // With no button there is no marker to wait for, so opening must complete by itself and still
    // send both messages.
    make(nullptr);
    EXPECT_EQ(mNotebook->getWindow(), nullptr);
    EXPECT_EQ(mNotebook->getSection(), nullptr);
    mNotebook->setOpened(true);
    EXPECT_TRUE(mNotebook->isOpened());
    mNotebook->update(0.1f);
    mNotebook->close();
    EXPECT_FALSE(mNotebook->isOpened());
    EXPECT_EQ(seen(), std::vector<int>({HOG::GMT_NOTEBOOK_OPENED, HOG::GMT_NOTEBOOK_CLOSED}));
}

// The pages of an empty book are made only when the opening animation ends, not when the opening
// is asked for. With a single spread there is nowhere to turn, so neither arrow shows.
TEST_F(NotebookUITest, OpeningAnEmptyNotebookShowsItsFirstPagesWithoutArrows) {
    make();
    mNotebook->setOpened(true);
    // The windows wait for the button's opening animation.
    EXPECT_FALSE(mNotebook->getWindow()->isVisible());
    EXPECT_EQ(section().getPages().size(), 0u);
    finishMarkers();
    EXPECT_TRUE(mNotebook->getWindow()->isVisible());
    EXPECT_TRUE(mNotebook->getControlsWindow()->isVisible());
    EXPECT_EQ(mNotebook->getCurrentSection(), mNotebook->getSection());
    EXPECT_EQ(section().getPages().size(), 2u);
    EXPECT_EQ(spread(), std::make_pair(1, 2));
    EXPECT_TRUE(section().getLeftPagesWidget()->isVisible());
    EXPECT_EQ(arrows(), std::make_pair(false, false));
}

TEST_F(NotebookUITest, TheArrowsTurnTheSpreadsAndHideAtEitherEnd) {
    make();
    threeSpreads();
    ASSERT_EQ(section().getPages().size(), 6u);
    open();
    // No record is waiting and no spread was shown before, so the book opens on its newest spread,
    // the last of three, where only the left arrow has somewhere to go.
    EXPECT_EQ(spread(), std::make_pair(5, 6));
    EXPECT_EQ(arrows(), std::make_pair(true, false));
    // Each row turns once and gives the state after the turn, starting from the row above. The
    // third and sixth rows turn past an end and must change nothing. The last two bring the book
    // back to its first spread, on which the reopening below depends.
    const struct {
        bool left;
        std::pair<int, int> spread;
        std::pair<bool, bool> arrows;
    } steps[] = {
        {true, {3, 4}, {true, true}},  {true, {1, 2}, {false, true}},  {true, {1, 2}, {false, true}},
        {false, {3, 4}, {true, true}}, {false, {5, 6}, {true, false}}, {false, {5, 6}, {true, false}},
        {true, {3, 4}, {true, true}},  {true, {1, 2}, {false, true}},
    };
    for (size_t i = 0; i < sizeof(steps) / sizeof(steps[0]); ++i) {
        SCOPED_TRACE(i);
        if (steps[i].left) {
            mNotebook->listLeft();
        } else {
            mNotebook->listRight();
        }
        // The binder's own rule, before the frame's.
        EXPECT_EQ(mNotebook->getListLeftButton()->isVisibleFlag(), steps[i].arrows.first);
        EXPECT_EQ(spread(), steps[i].spread);
        // The left arrow was already right before any update, and arrows() now runs one. The rule
        // applied on turning and the one applied each frame must agree, or the arrow would
        // flicker.
        EXPECT_EQ(arrows(), steps[i].arrows);
    }
    // The book opens again where it was left.
    mNotebook->setOpened(false);
    // The walk ended on pages 1 and 2 while the newest spread is 5 and 6, so this tells a
    // remembered spread from a default one.
    open();
    EXPECT_EQ(spread(), std::make_pair(1, 2));
    // The page numbers are on the labels.
    EXPECT_EQ(static_cast<QN::UILabel*>(mNotebook->getLeftPageLabel())->getText(), u"1");
    EXPECT_EQ(static_cast<QN::UILabel*>(mNotebook->getRightPageLabel())->getText(), u"2");
}

// Calls the bound functions by name, as a click on an arrow would through the controls script, and
// checks that they are gone once the notebook is destroyed.
TEST_F(NotebookUITest, TheArrowsAreCommandsOfTheControlsWindow) {
    make();
    threeSpreads();
    open();
    QN::LexBindedFunctionManager* binders = QN::LexBindedFunctionManager::getInstancePtr();
    ASSERT_NE(binders, nullptr);
    // Stops the test here if the binding is missing, since the next line calls through the
    // pointer.
    ASSERT_NE(binders->findFunction("notebookListLeft"), nullptr);
    binders->findFunction("notebookListLeft")->call();
    EXPECT_EQ(spread(), std::make_pair(3, 4));
    binders->findFunction("notebookListRight")->call();
    EXPECT_EQ(spread(), std::make_pair(5, 6));
    // They are the notebook's for as long as it lives.
    mNotebook.reset();
    EXPECT_EQ(binders->findFunction("notebookListLeft"), nullptr);
}

TEST_F(NotebookUITest, TheBookOpensOnTheSpreadOfTheRecordPlacedLastUntilItIsClosed) {
    make();
    threeSpreads();
    open();
    // Leaves the book on 3 and 4, so that opening on 7 and 8 later can only come from the newly
    // placed record and not from the remembered spread.
    mNotebook->listLeft();
    mNotebook->setOpened(false);
    // Every spread is full: the new record opens one of its own, where the book opens.
    mNotebook->pushRecord("journal", "a");
    // The three double-page records take up pages 1 to 6, so a goes to page 7 and becomes the
    // record to open on.
    EXPECT_EQ(mNotebook->getRecordToShow(), section().findRecord("a"));
    open();
    EXPECT_EQ(spread(), std::make_pair(7, 8));
    mNotebook->listLeft();
    mNotebook->setOpened(false);
    // Closing forgets the waiting record. The next opening falls back to the spread last shown, 5
    // and 6, instead of jumping to record a again.
    EXPECT_EQ(mNotebook->getRecordToShow(), nullptr);
    open();
    EXPECT_EQ(spread(), std::make_pair(5, 6));
}

// Both calls place the record at once; they differ in when the particles and the button's flash
// start. A pushed record keeps a pending mark until the view is left, an immediate one never sets
// it.
TEST_F(NotebookUITest, APushedRecordIsAnnouncedWhenTheViewIsLeftAndAnImmediateOneAtOnce) {
    make();
    QN::ParticleFX* top = mNotebook->getTopParticle();
    QN::ParticleFX* bottom = mNotebook->getBottomParticle();
    mNotebook->pushRecord("journal", "a");
    EXPECT_TRUE(section().findRecord("a")->isPlaced());
    EXPECT_TRUE(mNotebook->isRecordPushed());
    EXPECT_FALSE(top->isStarted());
    EXPECT_FALSE(marker("pushRecord")->isPlaying());
    // Only leaving the view announces it.
    for (HOG::GameMessageType other : {HOG::GMT_VIEW_ACTIVATED, HOG::GMT_ACTIVE_VIEW_CHANGED, HOG::GMT_GAME_STARTED}) {
        send(other);
        EXPECT_FALSE(marker("pushRecord")->isPlaying()) << other;
    }
    // Leaving the view uses up the pending mark and starts both particle effects and the flash.
    send(HOG::GMT_VIEW_DEACTIVATED);
    EXPECT_FALSE(mNotebook->isRecordPushed());
    EXPECT_TRUE(top->isStarted());
    EXPECT_TRUE(bottom->isStarted());
    EXPECT_TRUE(marker("pushRecord")->isPlaying());
    // Once.
    finishMarkers();
    // The mark is gone, so leaving the view a second time must not flash the button again. The
    // marker was run to its end first, as it would otherwise still be playing from the first time.
    send(HOG::GMT_VIEW_DEACTIVATED);
    EXPECT_FALSE(marker("pushRecord")->isPlaying());

    // The interface shown again restarts them without starting them.
    mNotebook->restartParticles();
    // The effects were started by the announcement above, so finding one not started shows that
    // the restart put it back to its beginning.
    EXPECT_FALSE(top->isStarted());
    mNotebook->pushRecordImmediately("journal", "b");
    EXPECT_TRUE(section().findRecord("b")->isPlaced());
    EXPECT_FALSE(mNotebook->isRecordPushed());
    EXPECT_TRUE(top->isStarted());
    EXPECT_TRUE(marker("pushRecord")->isPlaying());
}

TEST_F(NotebookUITest, ANewAnimationOfTheButtonEndsThePlayingOne) {
    make();
    mNotebook->pushRecordImmediately("journal", "a");
    ASSERT_TRUE(marker("pushRecord")->isPlaying());
    mNotebook->setOpened(true);
    // The replaced marker has to be finished and not merely stopped, because work that waits for
    // the end of an animation would otherwise never be done.
    EXPECT_EQ(marker("pushRecord")->getState(), SG::Marker::Finished);
    EXPECT_TRUE(marker("open")->isPlaying());
}

// A marker cut short still ends: the opening shows the book, the appearing opens it.
TEST_F(NotebookUITest, AnOpeningOrAppearingCutShortStillEnds) {
    make();
    mNotebook->setOpened(true);
    ASSERT_TRUE(marker("open")->isPlaying());
    // The flash takes over from the opening marker. Ending that marker early must run the same
    // step as its normal end, which shows the window, so no call to finishMarkers() is needed
    // before the check.
    mNotebook->pushRecordImmediately("journal", "a");
    EXPECT_TRUE(marker("pushRecord")->isPlaying());
    EXPECT_TRUE(mNotebook->getWindow()->isVisible()) << "the book stayed hidden while open";
    mNotebook->close();
    finishMarkers();

    mNotebook->enableButton();
    ASSERT_TRUE(marker("appear")->isPlaying());
    // The same holds for the appearing marker, whose end opens the book. Cutting it short must
    // open the book and not lose that step.
    mNotebook->pushRecordImmediately("journal", "b");
    EXPECT_TRUE(mNotebook->isOpened()) << "the book given never opened";
}

// Until the story gives the book, the button goes back to its dim look after each flash,
// and a new game neither announces the old game's record nor lights the button.
TEST_F(NotebookUITest, TheButtonStaysDimUntilTheBookIsGiven) {
    testfiles::TempDirectory folder;
    // The profile has to exist with its flag cleared before make(), because the notebook chooses
    // the button's first look from it while it is built.
    HOG::ProfileSystem profiles(folder.path() + "/");
    ASSERT_NE(profiles.getCurrentProfile(), nullptr);
    profiles.getCurrentProfile()->mOptions.notebookButtonEnabled = 0;
    make();
    finishMarkers();
    // Stopped, so that a play of it again shows.
    marker("force_disable")->stop(true);
    mNotebook->pushRecordImmediately("journal", "a");
    ASSERT_TRUE(marker("pushRecord")->isPlaying());
    finishMarkers();
    // Compared with Stopped instead of asking whether it plays, since an empty marker may already
    // have run to its end within the same update. Either way it has been started again after the
    // flash.
    EXPECT_NE(marker("force_disable")->getState(), SG::Marker::Stopped) << "the flash left the book lit";
    marker("force_disable")->stop(true);
    mNotebook->pushRecord("journal", "b");
    // The record pushed just before is still waiting to be announced. The reset must drop that
    // mark, so that leaving the view afterwards does not flash the button.
    mNotebook->reset();
    EXPECT_FALSE(mNotebook->isRecordPushed());
    EXPECT_TRUE(marker("force_disable")->isPlaying());
    send(HOG::GMT_VIEW_DEACTIVATED);
    EXPECT_FALSE(marker("pushRecord")->isPlaying());
}

TEST_F(NotebookUITest, UnknownNamesAreLoggedAndChangeNothing) {
    make();
    struct Case {
        const char* section;
        const char* id;
        const char* line;
    };
    // Covers an unknown section, an empty section name, an unknown record and a record id that
    // differs only in case.
    const Case cases[] = {
        {"diary", "a", "ERROR: Bad section name specified! diary"},
        {"", "a", "ERROR: Bad section name specified! "},
        {"journal", "nothing", "ERROR: Bad record name specified! nothing"},
        {"journal", "A", "ERROR: Bad record name specified! A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        LogCapture log;
        mNotebook->pushRecord(c.section, c.id);
        mNotebook->pushRecordImmediately(c.section, c.id);
        // Both ways of pushing are tried, so the same line is expected exactly twice and nothing
        // else may be logged.
        EXPECT_EQ(log.lines(), std::vector<std::string>({c.line, c.line}));
        EXPECT_FALSE(mNotebook->isRecordPushed());
        EXPECT_FALSE(marker("pushRecord")->isPlaying());
        EXPECT_TRUE(section().getPages().empty());
        log.clear();
        // Unlike the push calls, this one also reports the failure through its result, again with
        // a single line in the log.
        EXPECT_FALSE(mNotebook->showRecord(c.section, c.id));
        EXPECT_EQ(log.lines(), std::vector<std::string>({c.line}));
    }
}

TEST_F(NotebookUITest, ShowRecordOpensTheBookOnTheRecordsSpread) {
    make();
    threeSpreads();
    EXPECT_TRUE(mNotebook->showRecord("journal", "s2"));
    EXPECT_TRUE(mNotebook->isOpened());
    EXPECT_EQ(mNotebook->getCurrentSection(), mNotebook->getSection());
    // The spread is chosen before the opening animation has ended. The second check, after the
    // animation, makes sure its end does not move the book to the newest spread, 5 and 6.
    EXPECT_EQ(spread(), std::make_pair(3, 4));
    finishMarkers();
    EXPECT_EQ(spread(), std::make_pair(3, 4));
    // A record the story has not revealed has no page to show.
    LogCapture log;
    // The result only tells that the names are known. Record a is configured but was never placed,
    // so it has no page, which is logged while the spread stays as it was.
    EXPECT_TRUE(mNotebook->showRecord("journal", "a"));
    EXPECT_TRUE(log.contains("ERROR: Cant show NULL page!")) << ::testing::PrintToString(log.lines());
    EXPECT_EQ(spread(), std::make_pair(3, 4));
}

TEST_F(NotebookUITest, TheShowRecordMessageNamesARecordOrASection) {
    make();
    threeSpreads();
    // The text holds the section and the record id with a bar between them; s1 stands on the first
    // spread, away from the newest one the book would otherwise open on.
    send(HOG::GMT_SHOW_NOTEBOOK_RECORD, "journal|s1");
    EXPECT_TRUE(mNotebook->isOpened());
    EXPECT_EQ(spread(), std::make_pair(1, 2));
    mNotebook->close();
    // A section alone opens the book.
    send(HOG::GMT_SHOW_NOTEBOOK_RECORD, "journal");
    EXPECT_TRUE(mNotebook->isOpened());
    EXPECT_EQ(mNotebook->getCurrentSection(), mNotebook->getSection());
    mNotebook->close();
    // Throws away the messages recorded so far, so that the list below holds only what the empty
    // request causes.
    seen();
    // Nothing named: opened and closed again at once.
    send(HOG::GMT_SHOW_NOTEBOOK_RECORD, "");
    EXPECT_FALSE(mNotebook->isOpened());
    EXPECT_EQ(seen(),
              std::vector<int>({HOG::GMT_NOTEBOOK_OPENED, HOG::GMT_NOTEBOOK_CLOSED, HOG::GMT_SHOW_NOTEBOOK_RECORD}))
        << "told while the message itself is still on its way";
}

TEST_F(NotebookUITest, TheMenuOpenWhenTheBookFinishesOpeningHoldsItsControls) {
    make();
    // The menu opens while the book is still closed, so the notebook has to remember it and
    // disable its controls when its own opening ends.
    send(HOG::GMT_INGAME_MENU_OPENED);
    open();
    EXPECT_FALSE(mNotebook->getControlsWindow()->isEnabled());
    send(HOG::GMT_INGAME_MENU_CLOSED);
    EXPECT_TRUE(mNotebook->getControlsWindow()->isEnabled());
    // A closed book's controls stay as they are.
    send(HOG::GMT_INGAME_MENU_OPENED);
    mNotebook->close();
    // Disabled by hand so that a notebook which enabled its controls on the menu's closing,
    // although the book is closed, would be noticed.
    mNotebook->getControlsWindow()->disable();
    send(HOG::GMT_INGAME_MENU_CLOSED);
    EXPECT_FALSE(mNotebook->getControlsWindow()->isEnabled());
}

// Records are held back until the section's element is nearly opaque. The cases place the limit
// between 0.96, where nothing happens yet, and 0.97, where records are both updated and drawn.
TEST_F(NotebookUITest, RecordsAreAnimatedAndDrawnOnlyOnceTheBookHasFadedIn) {
    make();
    mNotebook->pushRecordImmediately("journal", "a");
    open();
    HOG::NotebookRecord* record = section().findRecord("a");
    ASSERT_TRUE(record->isPlaced());
    SG::ISceneNode* scene = record->getScene();
    ASSERT_NE(scene, nullptr);
    QN::UIWidget* element = section().getElement();
    const struct {
        float alpha;
        bool shown;
    } cases[] = {{0.0f, false}, {0.5f, false}, {0.96f, false}, {0.97f, true}, {1.0f, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.alpha);
        element->setAlpha(c.alpha);
        // Moved since its last update: only an update brings the world position along.
        const QN::Vector2<float> before = scene->getWorldPosition();
        // Only the local position is set here. If the notebook passes the update on to the record,
        // the world position follows it; if not, it still equals the value read before.
        scene->setPosition(before + QN::Vector2<float>(1.0f, 0.0f));
        mNotebook->update(0.1f);
        EXPECT_EQ(!(scene->getWorldPosition() == before), c.shown);
    }
    // Drawn: a record without its scene yet asks for the loading animation this frame.
    record->unload();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.alpha);
        element->setAlpha(c.alpha);
        mNotebook->update(0.1f);
        // The update drops the request of the frame before, so a request seen after render() can
        // only come from this frame's drawing.
        EXPECT_FALSE(mNotebook->shouldDrawLoadingAnimation());
        mNotebook->render();
        EXPECT_EQ(mNotebook->shouldDrawLoadingAnimation(), c.shown);
    }
    // Nor while the book is closed.
    element->setAlpha(1.0f);
    // The element is fully opaque at this point, so only the closed state can keep the record from
    // being drawn.
    mNotebook->close();
    mNotebook->update(0.1f);
    mNotebook->render();
    EXPECT_FALSE(mNotebook->shouldDrawLoadingAnimation());
}

TEST_F(NotebookUITest, EnablingTheButtonSetsTheProfileFlagAndTheBookOpensAfterItAppears) {
    testfiles::TempDirectory folder;
    HOG::ProfileSystem profiles(folder.path() + "/");
    ASSERT_NE(profiles.getCurrentProfile(), nullptr);
    // Clearing the flag before make() starts the button in its disabled look, from which enabling
    // has to bring it out.
    profiles.getCurrentProfile()->mOptions.notebookButtonEnabled = 0;
    make();
    EXPECT_TRUE(marker("force_disable")->isPlaying());
    mNotebook->enableButton();
    EXPECT_EQ(profiles.getCurrentProfile()->mOptions.notebookButtonEnabled, 1);
    EXPECT_TRUE(HOG::isNotebookEnabledInProfile());
    EXPECT_TRUE(marker("appear")->isPlaying());
    EXPECT_FALSE(mNotebook->isOpened());
    // Two animations follow one another: the end of the appearing opens the book and starts the
    // opening marker, and the second call further down ends that one and shows the window.
    finishMarkers();
    EXPECT_TRUE(mNotebook->isOpened());
    EXPECT_TRUE(marker("open")->isPlaying());
    finishMarkers();
    EXPECT_TRUE(mNotebook->getWindow()->isVisible());
    EXPECT_EQ(spread(), std::make_pair(1, 2));

    // A profile that has the book shows the button as it is.
    mNotebook.reset();
    mButton.getMarker("force_disable")->stop(true);
    // The profile still carries the flag set by enableButton(), so the new notebook must leave the
    // button as it is. The marker was stopped beforehand so that a play would show.
    make();
    EXPECT_FALSE(marker("force_disable")->isPlaying());
}

// A button node without markers gives nothing to wait for, so appearing, opening and showing the
// window all have to happen within the single call to enableButton().
TEST_F(NotebookUITest, WithoutTheButtonsAnimationsEverythingHappensAtOnce) {
    SG::ISceneNode bare;
    make(&bare);
    mNotebook->enableButton();
    EXPECT_TRUE(mNotebook->isOpened());
    EXPECT_TRUE(mNotebook->getWindow()->isVisible());
    EXPECT_EQ(spread(), std::make_pair(1, 2));
}

// Only a change of state is told: opening an open book or closing a closed one sends nothing,
// whether it goes through setOpened() or close().
TEST_F(NotebookUITest, OpeningAndClosingTellTheOthersOnce) {
    make();
    mNotebook->setOpened(true);
    mNotebook->setOpened(true);
    // Sent as the notebook's own, which it does not hear again.
    ASSERT_EQ(mSeen.seen.size(), 1u);
    EXPECT_EQ(mSeen.seen[0].sender, mNotebook.get());
    EXPECT_EQ(seen(), std::vector<int>({HOG::GMT_NOTEBOOK_OPENED}));
    finishMarkers();
    mNotebook->setOpened(false);
    mNotebook->close();
    EXPECT_EQ(seen(), std::vector<int>({HOG::GMT_NOTEBOOK_CLOSED}));
    EXPECT_TRUE(marker("close")->isPlaying());
    // Hiding does not wait for the closing marker, which is still playing here, whereas opening
    // does wait for its own.
    EXPECT_FALSE(mNotebook->getWindow()->isVisible());
}

// A result of 1 means the input was taken and 0 that it is left to others. The open book takes it
// wherever the pointer is, even at (5000, -20), far outside the window, and with no button or key
// pressed.
TEST_F(NotebookUITest, TheOpenBookTakesEveryInput) {
    make();
    const uint8_t buttons[6] = {0, 0, 0, 0, 0, 0};
    const uint8_t keys[3] = {0, 0, 0};
    const std::pair<int, int> points[] = {{400, 300}, {0, 0}, {5000, -20}};
    for (const auto& point : points) {
        const HOG::InputSnapshot input =
            HOG::InputSnapshot::make(point.first, point.second, point.first, point.second, buttons, keys);
        EXPECT_EQ(mNotebook->processInput(input), 0);
        mNotebook->setOpened(true);
        // While its opening animation plays as well.
        EXPECT_EQ(mNotebook->processInput(input), 1);
        finishMarkers();
        EXPECT_EQ(mNotebook->processInput(input), 1);
        mNotebook->close();
        EXPECT_EQ(mNotebook->processInput(input), 0);
    }
}

TEST_F(NotebookUITest, ResetEmptiesThePagesAndLeavesTheBookOpen) {
    make();
    threeSpreads();
    // The three spreads are taken, so a goes to page 7. The book then has a waiting record, filled
    // pages and a shown spread for the reset to clear.
    mNotebook->pushRecord("journal", "a");
    open();
    ASSERT_EQ(spread(), std::make_pair(7, 8));
    mNotebook->reset();
    // The reset empties the book without closing it, so for a while the book is open with no pages
    // at all. They are made again only by the closing and opening below.
    EXPECT_TRUE(mNotebook->isOpened());
    EXPECT_TRUE(section().getPages().empty());
    EXPECT_EQ(mNotebook->getRecordToShow(), nullptr);
    for (const auto* record : section().getRecords()) {
        EXPECT_FALSE(record->isPlaced()) << record->getId();
        EXPECT_EQ(record->getScene(), nullptr) << record->getId();
    }
    // The pages of the new game come back on the next opening.
    mNotebook->close();
    open();
    EXPECT_EQ(spread(), std::make_pair(1, 2));
}

TEST_F(NotebookUITest, TheZoomFollowsTheControllersScale) {
    make();
    open();
    // The zoom to 2 takes half a second. Two updates of 0.25 cover it, and the short third one
    // makes sure the scale holds at its target once the time is over.
    mNotebook->getTransformationController().zoomTo(2.0f, 0.5f);
    mNotebook->update(0.25f);
    mNotebook->update(0.25f);
    mNotebook->update(0.01f);
    EXPECT_FLOAT_EQ(mNotebook->getZoomScale(), 2.0f);
    // The centre of the workspace stays where it is.
    const QN::Vector2<float> centre = mNotebook->getZoomTransform().transform(QN::Vector2<float>(400.0f, 300.0f));
    EXPECT_NEAR(centre.x, 400.0f, 1e-3f);
    EXPECT_NEAR(centre.y, 300.0f, 1e-3f);
    // The inverse halves the distance from the centre: 600 is 200 to the right of 400, which
    // becomes 100 and gives 500.
    const QN::Vector2<float> back = mNotebook->getInverseZoomTransform().transform(QN::Vector2<float>(600.0f, 300.0f));
    EXPECT_NEAR(back.x, 500.0f, 1e-3f);
    // Closing zooms back.
    mNotebook->close();
    // Closing starts a zoom back instead of jumping, so ten updates of 0.05, half a second in all,
    // are given before the scale must be 1 again.
    for (int i = 0; i < 10; ++i) mNotebook->update(0.05f);
    EXPECT_FLOAT_EQ(mNotebook->getZoomScale(), 1.0f);
}

}  // namespace
