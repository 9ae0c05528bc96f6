/*
 * Drives the view streamer through small graphs of neighbouring views and checks what it loads,
 * what it drops and in which order. Most tests set a top view, call runPass() by hand and compare
 * the loaded views and the loading queue as text, so each step is repeatable; the last two start
 * the real thread and poll for the result within a bound. Background jobs and item pictures take
 * the same path through a pass, but a picture is let go only in releaseHandedOverPictures(), which
 * belongs to the main thread. A streamer starts out paused, which stops runOnce() and the thread
 * but not a direct runPass().
 */
#include "view_streamer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "drawing/fast_sprite.h"
#include "game_state/view.h"
#include "game_task_manager.h"
#include "inventory.h"
#include "inventory_item_factory.h"
#include "log_capture.h"
#include "foundation/mutex.h"
#include "drawing/sprite_manager.h"
#include "texture_fixture.h"
#include "drawing/texture_manager.h"
#include "foundation/thread.h"
#include "xml_test_files.h"

namespace {

using HOG::View;
using HOG::ViewStreamer;

// The game's side of the streamer: the top view under a lock, as the game keeps it.
class TopView : public HOG::GameTaskGate {
public:
    TopView() { mMutex.init(1); }
    // The gate's answers are fixed, never busy and each view active, so the top view is the only
    // input that changes during a test.
    bool isBusy() const override { return false; }
    View* getTopView() override {
        // In the threaded tests the streamer's thread reads the pointer while the test moves it,
        // so both sides take the lock.
        QN::ScopedLock lock(&mMutex);
        return mTop;
    }
    bool isViewActive(const View*) const override { return true; }
    void set(View* view) {
        QN::ScopedLock lock(&mMutex);
        mTop = view;
    }

private:
    QN::Mutex mMutex;
    View* mTop = nullptr;
};

class ViewStreamerTest : public ::testing::Test {
protected:
    // Views named "V1", "V2", ... in creation order; type 1 is a close-up.
    View* addView(int32_t type = 0, bool keepLoaded = false) {
        // Ids start at 1 while the list starts at 0, so "V1" is mViews[0]. The views are owned
        // through pointers because neighbours and the streamer keep their addresses, which must
        // survive the growth of the vector.
        HOG::ViewDescription description;
        description.id = static_cast<int32_t>(mOwned.size()) + 1;
        description.name = "V" + std::to_string(description.id);
        description.type = type;
        description.doNotUnloadResources = keepLoaded ? 1 : 0;
        mOwned.push_back(std::make_unique<View>());
        mOwned.back()->initFromDescription(description);
        mViews.push_back(mOwned.back().get());
        return mViews.back();
    }
    // A chain of ordinary views, each listing the ones before and after it.
    void addChain(int count) {
        // All views have to exist before the linking starts, since each one also needs the view
        // after it.
        for (int i = 0; i < count; ++i) addView();
        for (int i = 0; i < count; ++i) {
            if (i > 0) mViews[i]->addNeighbour(mViews[i - 1]);
            if (i + 1 < count) mViews[i]->addNeighbour(mViews[i + 1]);
        }
    }
    // The streamer gets pointers to the fixture's top view and view list, not copies of them.
    // mStreamer is declared last and therefore destroyed first, while what it points to still
    // exists.
    ViewStreamer& makeStreamer() {
        mStreamer = std::make_unique<ViewStreamer>();
        mStreamer->setTopViewSource(&mTop);
        mStreamer->setViews(&mViews);
        return *mStreamer;
    }
    // "V1 V3" for the loaded views.
    std::string loaded() const {
        // The names come in creation order, not in the order of loading; tests that care about the
        // order compare after each pass.
        std::string names;
        for (const View* view : mViews) {
            if (!view->isLoaded()) continue;
            if (!names.empty()) names += " ";
            names += view->getName();
        }
        return names;
    }
    // Entries come in queue order as "name:depth", so the text shows both the priority and the
    // depth each view was given.
    std::string queue() const {
        std::string text;
        for (uint32_t i = 0; i < mStreamer->getQueueLength(); ++i) {
            const ViewStreamer::QueueEntry& entry = mStreamer->getQueueEntry(i);
            if (!text.empty()) text += " ";
            text += std::string(entry.view->getName()) + ":" + std::to_string(entry.depth);
        }
        return text;
    }

    xmltest::XmlEnvironment mEnv;
    TopView mTop;
    std::vector<std::unique_ptr<View>> mOwned;
    std::vector<View*> mViews;
    std::unique_ptr<ViewStreamer> mStreamer;
};

TEST_F(ViewStreamerTest, ConfigurationKeepsTheDefaultsWithoutFileOrSectionAndReadsSixteenForAMissingKey) {
    struct Case {
        const char* file;  // nullptr: no "view_streamer_config_xml"
        int result;
        uint32_t count, depth;
    };
    // A section that lacks a key is not the same as a missing section: the depth then becomes 16
    // and not the default of 3. loadConfig() returns 0 when it found the section and 1 when it did
    // not.
    const Case cases[] = {
        {nullptr, 1, 16, 3},
        {"<root><other/></root>", 1, 16, 3},
        {"<root><config/></root>", 0, 16, 16},
        {"<root><config><maxLoadedViewCount v=\"4\"/></config></root>", 0, 4, 16},
        {"<root><config><maxStreamingDepth v=\"2\"/></config></root>", 0, 16, 2},
        {"<root><config><maxLoadedViewCount v=\"8\"/><maxStreamingDepth v=\"5\"/></config></root>", 0, 8, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file != nullptr ? c.file : "no file");
        xmltest::XmlEnvironment env;
        if (c.file != nullptr) env.addFile("view_streamer_config_xml", c.file);
        ViewStreamer streamer;
        // The constructor has already read the configuration at this point; the explicit
        // loadConfig() below is there for its return value.
        EXPECT_EQ(streamer.getMaxLoadedViewCount(), c.count);
        EXPECT_EQ(streamer.getMaxStreamingDepth(), c.depth);
        EXPECT_TRUE(streamer.isPaused());
        EXPECT_EQ(streamer.loadConfig(), c.result);
    }
}

TEST_F(ViewStreamerTest, AChainOfFiveWithDepthThreeLoadsTheFourNearestOnePerPassNearestFirst) {
    // V5 is four steps from V1 and so outside the streaming depth of 3.
    addChain(5);
    // V5 was loaded before: nobody wants it, so the first pass drops it.
    mViews[4]->load();
    ViewStreamer& streamer = makeStreamer();
    ASSERT_EQ(streamer.getMaxStreamingDepth(), 3u);
    mTop.set(mViews[0]);

    const char* const afterPass[] = {"V1", "V1 V2", "V1 V2 V3", "V1 V2 V3 V4", "V1 V2 V3 V4"};
    // The result of a pass is the number of wanted views still not loaded. Four are wanted and
    // each pass loads one, hence 3, 2, 1, 0; the fifth pass shows that nothing changes after that.
    const uint32_t pending[] = {3, 2, 1, 0, 0};
    for (size_t pass = 0; pass < 5; ++pass) {
        SCOPED_TRACE(pass);
        EXPECT_EQ(streamer.runPass(), pending[pass]);
        EXPECT_EQ(loaded(), afterPass[pass]);
        // The walk comes back to V2 and V3 from nearer: each keeps its smallest depth.
        EXPECT_EQ(queue(), "V1:0 V2:1 V3:2 V4:4");
    }
    EXPECT_FALSE(mViews[4]->isWanted());

    // Walking to the other end: V1 is dropped at once, V5 comes first.
    mTop.set(mViews[4]);
    // V2, V3 and V4 are still loaded from before, so the single load of this pass is enough and
    // nothing is left pending.
    EXPECT_EQ(streamer.runPass(), 0u);
    EXPECT_EQ(loaded(), "V2 V3 V4 V5");
    EXPECT_EQ(queue(), "V5:0 V4:1 V3:2 V2:4");
}

TEST_F(ViewStreamerTest, CloseUpsComeBeforeTheLocationsAround) {
    View* top = addView();
    View* location = addView();
    View* closeup = addView(View::kCloseup);
    top->addNeighbour(location);
    top->addNeighbour(closeup);
    ViewStreamer& streamer = makeStreamer();
    // With a depth of 1 both neighbours are on the last step. The location is queued at 2 and the
    // close-up at 1, so the close-up goes first although it was linked second.
    streamer.setMaxStreamingDepth(1);
    mTop.set(top);
    streamer.runPass();
    EXPECT_EQ(queue(), "V1:0 V3:1 V2:2");
    // The second pass loads only V3; V2 is wanted too but has to wait for a third.
    streamer.runPass();
    EXPECT_EQ(loaded(), "V1 V3");
}

TEST_F(ViewStreamerTest, ACountOfOneKeepsOnlyTheTopViewAndTheViewsThatKeepTheirResources) {
    addChain(3);
    View* kept = addView(0, true);
    mViews[1]->load();
    ViewStreamer& streamer = makeStreamer();
    // The count limits the walk from the top view, not the views that keep their resources: V4 has
    // no neighbours and is loaded anyway, while V2 is dropped although it is next to the top view
    // and was loaded before.
    streamer.setMaxLoadedViewCount(1);
    mTop.set(mViews[0]);
    // Two passes are enough to load V1 and V4; the further ones show that the walk does not pick
    // up V2 later.
    for (int pass = 0; pass < 4; ++pass) streamer.runPass();
    EXPECT_EQ(loaded(), "V1 V4");
    EXPECT_EQ(streamer.getVisited(), 1u);
    EXPECT_TRUE(kept->isWanted());
    EXPECT_FALSE(mViews[1]->isWanted());
}

TEST_F(ViewStreamerTest, WithoutATopViewOnlyTheViewsThatKeepTheirResourcesStay) {
    addChain(3);
    addView(0, true);
    for (View* view : mViews) view->load();
    ViewStreamer& streamer = makeStreamer();
    // Dropping is not limited to one view per pass: V1, V2 and V3 all go here, and nothing is left
    // to load.
    EXPECT_EQ(streamer.runPass(), 0u);
    EXPECT_EQ(loaded(), "V4");
    EXPECT_EQ(queue(), "V4:1");
}

TEST_F(ViewStreamerTest, ATopViewThatKeepsItsResourcesKeepsTheWishesOfThePassBefore) {
    addChain(3);
    View* keeper = addView(0, true);
    ViewStreamer& streamer = makeStreamer();
    streamer.setMaxStreamingDepth(1);
    mTop.set(mViews[2]);
    // Three views are wanted, the top view V3, its neighbour V2 and the keeper V4, and each takes
    // one pass.
    for (int pass = 0; pass < 3; ++pass) streamer.runPass();
    EXPECT_EQ(loaded(), "V2 V3 V4");
    // Opened over V3: V2 and V3 stay wanted and loaded.
    mTop.set(keeper);
    streamer.runPass();
    EXPECT_EQ(loaded(), "V2 V3 V4");
    // An ordinary top view resets the wishes again.
    mTop.set(mViews[0]);
    streamer.runPass();
    EXPECT_EQ(loaded(), "V1 V2 V4");
}

TEST_F(ViewStreamerTest, TheQueueHoldsOneEntryPerViewAtItsSmallestDepthAndDropsWhatPassesItsLimit) {
    for (uint32_t i = 0; i < ViewStreamer::kQueueSize; ++i) addView();
    ViewStreamer& streamer = makeStreamer();
    LogCapture log;
    const std::string overflow = "ERROR: HOG::ViewStreamer::putViewToLoadingQueue Loading queue overflow";

    struct Put {
        int view;
        uint32_t depth;
        uint32_t kept;
    };
    // Putting a view again never adds an entry. The stored depth only goes down: 7 leaves the 5, 2
    // replaces it, an equal depth changes nothing, and 0 is accepted as the smallest.
    const Put puts[] = {{0, 5, 5}, {0, 7, 5}, {0, 2, 2}, {0, 2, 2}, {0, 0, 0}};
    for (const Put& put : puts) {
        streamer.putViewToLoadingQueue(mViews[put.view], put.depth);
        EXPECT_EQ(streamer.getQueueLength(), 1u);
        EXPECT_EQ(streamer.getQueueEntry(0).depth, put.kept);
    }
    // Together with the view put above, this makes 255 entries, the most the queue accepts.
    for (uint32_t i = 1; i < ViewStreamer::kQueueLimit; ++i) streamer.putViewToLoadingQueue(mViews[i], 3);
    EXPECT_EQ(streamer.getQueueLength(), 255u);
    EXPECT_FALSE(log.contains(overflow));
    // The 256th view is dropped with the log line; so is a view already queued.
    streamer.putViewToLoadingQueue(mViews[255], 1);
    EXPECT_EQ(streamer.getQueueLength(), 255u);
    EXPECT_TRUE(log.contains(overflow));
    // The last slot still holds its earlier view, so the refused one has not overwritten it.
    EXPECT_NE(streamer.getQueueEntry(254).view, mViews[255]);
    // Without this the line logged for the 256th view would satisfy the next check as well.
    log.clear();
    streamer.putViewToLoadingQueue(mViews[1], 0);
    EXPECT_TRUE(log.contains(overflow));
    // A full queue refuses before it looks for the view, so even the better depth of 0 does not
    // reach the existing entry.
    EXPECT_EQ(streamer.getQueueEntry(1).depth, 3u);
}

TEST_F(ViewStreamerTest, TheWholeQueueOverflowsInAPassWithoutLosingTheTopView) {
    View* top = addView();
    // These 266 views are wanted without being linked to anything, which makes 267 with the top
    // view.
    for (uint32_t i = 0; i < ViewStreamer::kQueueSize + 10; ++i) addView(0, true);
    ViewStreamer& streamer = makeStreamer();
    LogCapture log;
    mTop.set(top);
    streamer.runPass();
    EXPECT_EQ(streamer.getQueueLength(), 255u);
    // The top view is queued ahead of the views that keep their resources, so it has its place
    // before the limit is reached.
    EXPECT_EQ(streamer.getQueueEntry(0).view, top);
    EXPECT_TRUE(top->isLoaded());
    size_t overflows = 0;
    for (const std::string& line : log.lines()) {
        if (line.find("Loading queue overflow") != std::string::npos) ++overflows;
    }
    // One line for each view that found no place: 267 - 255 = 12.
    EXPECT_EQ(overflows, 12u);
    // Views outside the queue are still wanted and count as pending.
    EXPECT_EQ(streamer.getPending(), 266u);
}

// Records the background jobs' calls in order.
struct JobLog {
    // Each call is logged with the number its argument points to. Jobs carry only the pointer, so
    // the int must outlive them, which is why the tests keep their arguments in local variables of
    // the test body.
    std::vector<std::string> calls;
    ViewStreamer* streamer = nullptr;
    // Ids start at 0, so -1 means that chain() has not run yet.
    int32_t addedId = -1;
    void work(void* argument) { calls.push_back("work " + std::to_string(*static_cast<int*>(argument))); }
    void done(void* argument) { calls.push_back("done " + std::to_string(*static_cast<int*>(argument))); }
    // A job that queues the next one while it runs.
    void chain(void* argument) {
        calls.push_back("chain " + std::to_string(*static_cast<int*>(argument)));
        // The streamer's list of jobs grows here in the middle of a pass. The new job gets the
        // same argument, which is how the test recognises it later as "work 13".
        addedId = streamer->addBackgroundTask(QN::Function1<void*, JobLog>(this, &JobLog::work),
                                              QN::Function1<void*, JobLog>(this, &JobLog::done), argument);
    }
};

TEST_F(ViewStreamerTest, BackgroundTasksRunInOrderWithTheirIdsAndAJobThatAddsAJobKeepsIt) {
    ViewStreamer& streamer = makeStreamer();
    JobLog jobs;
    jobs.streamer = &streamer;
    int arguments[] = {10, 11, 12, 13};
    const QN::Function1<void*, JobLog> work(&jobs, &JobLog::work);
    const QN::Function1<void*, JobLog> done(&jobs, &JobLog::done);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(streamer.addBackgroundTask(work, done, &arguments[i]), i);
    // 0 means removed and 1 means that no job has this id, so a second removal and an unknown id
    // give the same answer.
    EXPECT_EQ(streamer.removeBackgroundTask(1), 0);
    EXPECT_EQ(streamer.removeBackgroundTask(1), 1);
    EXPECT_EQ(streamer.removeBackgroundTask(7), 1);
    // The id is 3 although job 1 was removed: ids keep counting and are not given out twice.
    EXPECT_EQ(streamer.addBackgroundTask(QN::Function1<void*, JobLog>(&jobs, &JobLog::chain), done, &arguments[3]), 3);

    streamer.runPass();
    // Each job's completion call follows its work directly, before the next job begins, and the
    // removed job 11 leaves no trace.
    EXPECT_EQ(jobs.calls, (std::vector<std::string>{"work 10", "done 10", "work 12", "done 12", "chain 13", "done 13"}));
    // Ran jobs are gone; the one added while running waits for the next pass.
    EXPECT_EQ(streamer.removeBackgroundTask(0), 1);
    EXPECT_EQ(jobs.addedId, 4);
    EXPECT_EQ(streamer.getBackgroundTaskCount(), 1u);
    jobs.calls.clear();
    streamer.runPass();
    EXPECT_EQ(jobs.calls, (std::vector<std::string>{"work 13", "done 13"}));
    EXPECT_EQ(streamer.removeBackgroundTask(4), 1);
    EXPECT_EQ(streamer.getBackgroundTaskCount(), 0u);
}

TEST_F(ViewStreamerTest, NoPassWhilePausedAndTheSleepFollowsWhatIsLeftToLoad) {
    addChain(2);
    ViewStreamer& streamer = makeStreamer();
    JobLog jobs;
    int argument = 1;
    streamer.addBackgroundTask(QN::Function1<void*, JobLog>(&jobs, &JobLog::work),
                               QN::Function1<void*, JobLog>(&jobs, &JobLog::done), &argument);
    mTop.set(mViews[0]);
    ASSERT_TRUE(streamer.isPaused());
    // runOnce() returns how long the thread should sleep. While paused it runs neither the views
    // nor the jobs, although both have work waiting.
    EXPECT_EQ(streamer.runOnce(), ViewStreamer::kPausedSleepMs);
    EXPECT_EQ(loaded(), "");
    EXPECT_TRUE(jobs.calls.empty());

    streamer.setPaused(false);
    // V1 is loaded and V2 is still missing, so the short wait applies; the next call finishes V2
    // and gets the idle one.
    EXPECT_EQ(streamer.runOnce(), ViewStreamer::kBusySleepMs);
    EXPECT_EQ(loaded(), "V1");
    EXPECT_EQ(jobs.calls.size(), 2u);
    EXPECT_EQ(streamer.runOnce(), ViewStreamer::kIdleSleepMs);
    EXPECT_EQ(loaded(), "V1 V2");

    // Paused again: the views stay as they are.
    streamer.setPaused(true);
    // A real pass without a top view would unload both views, so the unchanged list shows that
    // none ran.
    mTop.set(nullptr);
    EXPECT_EQ(streamer.runOnce(), ViewStreamer::kPausedSleepMs);
    EXPECT_EQ(loaded(), "V1 V2");
}

// Item pictures that follow presence; counts what the streamer asked.
class FakePictures : public HOG::ItemPictures {
public:
    // The two lists are parallel and indexed by item. The count comes from present alone, so a
    // test must give both the same length.
    std::vector<bool> present, pictureLoaded;
    int loads = 0, releases = 0;
    size_t getItemCount() const override { return present.size(); }
    bool isItemPresent(size_t index) const override { return present[index]; }
    bool isPictureLoaded(size_t index) const override { return pictureLoaded[index]; }
    void loadPicture(size_t index) override {
        pictureLoaded[index] = true;
        ++loads;
    }
    void releasePicture(size_t index) override {
        pictureLoaded[index] = false;
        ++releases;
    }
};

TEST_F(ViewStreamerTest, ItemPicturesLoadOnThePassAndAreReleasedOnlyByTheMainThread) {
    ViewStreamer& streamer = makeStreamer();
    FakePictures pictures;
    // Carried without a picture, left with one, left without one, carried with one.
    pictures.present = {true, false, false, true};
    pictures.pictureLoaded = {false, true, false, true};
    streamer.setItemPictures(&pictures);
    streamer.runPass();
    // A second pass finds the same state and must neither load item 0 again nor hand over item 1
    // twice.
    streamer.runPass();
    EXPECT_EQ(pictures.loads, 1);
    EXPECT_EQ(pictures.pictureLoaded, (std::vector<bool>{true, true, false, true}));
    EXPECT_EQ(pictures.releases, 0);
    streamer.releaseHandedOverPictures();
    EXPECT_EQ(pictures.releases, 1);
    EXPECT_EQ(pictures.pictureLoaded, (std::vector<bool>{true, false, false, true}));
    // The first call emptied the hand-over, so a repeated call has nothing to release.
    streamer.releaseHandedOverPictures();
    EXPECT_EQ(pictures.releases, 1);

    // An item that leaves and comes back before the main thread's turn keeps its picture.
    pictures.present[0] = false;
    streamer.runPass();
    pictures.present[0] = true;
    // Presence is checked again at the moment of release, not only when the pass hands the picture
    // over; otherwise an item the player carries again would lose its picture.
    streamer.releaseHandedOverPictures();
    EXPECT_EQ(pictures.releases, 1);
    EXPECT_TRUE(pictures.pictureLoaded[0]);
}

// The item "key" with its picture in a small atlas, and the managers its picture needs.
class KeyItem {
public:
    // The item's table refers to the texture by the name "atlas", and load() reads both files, so
    // the texture and the files are set up before it. The image is 4 x 4 pixels of 4 bytes, which
    // gives the 64 bytes.
    explicit KeyItem(xmltest::XmlEnvironment& env) {
        mAtlas = textures.createTexture(new RawImage(4, 4, QN::PF_RGBA, std::vector<uint8_t>(64, 0xFF)), "atlas",
                                        "default");
        // The fixture's own reference, so the atlas does not depend on the sprites that come and
        // go; the destructor gives it back.
        mAtlas->addRef();
        env.addFile("items_lua", "key = { Image0 = \"atlas\" }");
        env.addFile("inventory_items_xml", "<root><items><v0><name v=\"key\"/><spriteFile v=\"items_lua\"/>"
                                           "<spriteTable v=\"key\"/></v0></items></root>");
        definitions.load();
        key = definitions.findItem("key");
    }
    ~KeyItem() {
        // The definitions let go of their sprites first, while the sprite and texture managers
        // still exist; only then is the atlas released.
        definitions.clear();
        textures.releaseTexture(mAtlas);
    }

    QN::TextureManager textures;
    QN::SpriteManager<QN::FastSprite> sprites;
    HOG::InventoryItemFactory definitions;
    // Takes the address of definitions, which is therefore declared before it.
    HOG::InventoryItemPictures pictures{&definitions};
    HOG::InventoryItem* key = nullptr;

private:
    QN::Texture* mAtlas = nullptr;
};

TEST_F(ViewStreamerTest, TheItemDefinitionsPicturesStayUntilTheMainThreadsTurn) {
    KeyItem item(mEnv);
    HOG::InventoryItem* key = item.key;
    ASSERT_NE(key, nullptr);
    ViewStreamer& streamer = makeStreamer();
    streamer.setItemPictures(&item.pictures);

    // Presence is set directly on the definition, so this test needs neither an inventory nor a
    // thread.
    key->present = 1;
    streamer.runPass();
    QN::FastSprite* picture = item.definitions.getSprite(key);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(item.sprites.getSpriteCount(), 1u);
    key->present = 0;
    streamer.runPass();
    // The pass only hands the picture over. The pointer taken earlier is still the current one and
    // its sprite still exists, so a main thread that is drawing it is not disturbed.
    EXPECT_EQ(item.definitions.getSprite(key), picture);
    EXPECT_TRUE(item.sprites.ownsSprite(picture));
    streamer.releaseHandedOverPictures();
    EXPECT_EQ(item.definitions.getSprite(key), nullptr);
    EXPECT_EQ(item.sprites.getSpriteCount(), 0u);
}

// The thread keeps the pictures in step with the inventory that the main thread changes,
// and the main thread reads the pictures meanwhile, as the inventory panel does.
TEST_F(ViewStreamerTest, TheThreadLoadsThePictureOfAnItemTheMainThreadAddsAndLetsItGoAfterItLeaves) {
    KeyItem item(mEnv);
    HOG::InventoryItem* key = item.key;
    ASSERT_NE(key, nullptr);
    HOG::Inventory inventory(&item.definitions);
    ViewStreamer& streamer = makeStreamer();
    streamer.setItemPictures(&item.pictures);
    ASSERT_EQ(streamer.start(), 0);
    streamer.setPaused(false);
    // Bounded waits; nothing here depends on speed.
    auto waitFor = [&](auto condition) {
        for (int tries = 0; tries < 20000 && !condition(); ++tries) {
            streamer.wake();
            QN::sleep(1);
        }
        return condition();
    };

    // No early return while the thread reads the item: it is stopped below.
    EXPECT_EQ(inventory.addItem("key", false), 0);
    EXPECT_TRUE(waitFor([&] { return item.definitions.getSprite(key) != nullptr; }));
    inventory.removeItem("key");
    // The thread hands the picture over; only the main thread's turn lets it go.
    EXPECT_TRUE(waitFor([&] {
        streamer.releaseHandedOverPictures();
        return item.definitions.getSprite(key) == nullptr;
    }));
    // The thread must have ended before the item and its managers go out of scope, and before the
    // sprites are counted.
    streamer.stop();
    EXPECT_EQ(item.sprites.getSpriteCount(), 0u);
}

TEST_F(ViewStreamerTest, TheThreadStreamsTheNeighbourhoodOfTheTopViewAsItMovesAndStopsOnRequest) {
    addChain(5);
    ViewStreamer& streamer = makeStreamer();
    JobLog jobs;
    int argument = 5;
    ASSERT_EQ(streamer.start(), 0);
    // Starting a streamer that already runs is accepted and also returns 0.
    ASSERT_EQ(streamer.start(), 0);
    EXPECT_TRUE(streamer.isRunning());
    streamer.setPaused(false);
    // Waits for the thread to leave the views as wanted; nothing here depends on speed.
    auto settle = [&](const char* expected) {
        for (int tries = 0; tries < 20000 && loaded() != expected; ++tries) {
            // The main thread's side of a frame: it only tries a view's lock.
            for (View* view : mViews) {
                // tryLock() returns 0 when it got the lock, and only then may it be unlocked. A
                // view the thread is busy with is skipped, so this loop does not wait for a load.
                if (view->getMutex().tryLock() == 0) {
                    (void)view->isLoaded();
                    view->getMutex().unlock();
                }
            }
            QN::sleep(1);
        }
        EXPECT_EQ(loaded(), expected);
    };
    mTop.set(mViews[0]);
    settle("V1 V2 V3 V4");
    streamer.addBackgroundTask(QN::Function1<void*, JobLog>(&jobs, &JobLog::work),
                               QN::Function1<void*, JobLog>(&jobs, &JobLog::done), &argument);
    mTop.set(mViews[4]);
    // Waiting for V5 also makes sure that a pass has run since the job was added, so the job is
    // done before the stop.
    settle("V2 V3 V4 V5");
    mTop.set(mViews[2]);
    // From the middle each end is only two steps away, so the whole chain is wanted and only V1
    // has to be loaded.
    settle("V1 V2 V3 V4 V5");
    streamer.stop();
    EXPECT_TRUE(streamer.isStopped());
    // The job ran on the thread before it stopped (once the pass after it was added ran).
    QN::ScopedLock lock(&streamer.getStateMutex());
    EXPECT_EQ(streamer.getBackgroundTaskCount(), 0u);
    EXPECT_EQ(jobs.calls, (std::vector<std::string>{"work 5", "done 5"}));
}

}  // namespace
