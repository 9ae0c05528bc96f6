// The cut scene on its own: its configuration and defaults, its target nodes, skips by
// stage, the finish with its journal records, the music dip, and the "SKIP" caption's
// place, hover colour and click.
#include "cut_scene.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/config_manager.h"
#include "foundation/function.h"
#include "game.h"
#include "game_cursor_manager.h"
#include "game_state/view_test_support.h"
#include "log_capture.h"
#include "scene/scene_node.h"
#include "scene/scene_node_animation.h"
#include "scene_state_journal.h"
#include "sound_fixture.h"
#include "sound_system/sound_manager.h"
#include "text_fixture.h"
#include "ui/text_manager.h"
#include "ui/ui_font_manager.h"
#include "xml_test_files.h"

namespace {

using HOG::CutScene;
using HOG::SceneStateRecord;
using V2 = QN::Vector2<float>;
using viewtest::key;
using viewtest::list;

std::string cutSceneFile(const std::string& body) { return "<root><CutScene>" + body + "</CutScene></root>"; }

std::string stages(const std::vector<const char*>& durations) {
    std::vector<std::string> entries;
    for (const char* duration : durations) entries.push_back(key("duration", duration));
    return list("Stages", entries);
}

std::string animationNodes(const std::vector<std::string>& names) {
    std::string text = "<animationNodes>";
    for (size_t i = 0; i < names.size(); ++i) text += "<v" + std::to_string(i) + " v=\"" + names[i] + "\"/>";
    return text + "</animationNodes>";
}

// Key frames 0 and 240 (10 s at 24 a second) moving posX from 0 to 240: posX reads 24 per
// second of the node's time.
SG::ISceneNode* addRampNode(SG::ISceneNode* parent, const std::string& name) {
    auto* node = new SG::ISceneNode();
    node->setName(name);
    node->captureKeyFrame(0);
    node->captureKeyFrame(240);
    node->getAnimation()->getParameterValue<float>("posX", 0) = 0.0f;
    node->getAnimation()->getParameterValue<float>("posX", 1) = 240.0f;
    parent->addChild(node, true);
    return node;
}

struct FinishCounter {
    void finished() { ++count; }
    int count = 0;
};

// A 1366 x 768 workspace, the music on a loopback device, the journal, and a scene of the
// nodes "a" to "r" under "root".
class CutSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        mConfig = viewtest::workspaceConfig(mFiles, 1366, 768);
        mSounds = std::make_unique<QN::SoundManager>();
        mScene = std::make_unique<SG::ISceneNode>();
        mScene->setName("root");
        for (char c = 'a'; c <= 'r'; ++c) addRampNode(mScene.get(), std::string(1, c));
        mCut = std::make_unique<CutScene>();
        mCut->setFinishedCall(&mFinishedCall);
        mCut->setJournal(&mJournal);
        mCut->setScene(mScene.get());
    }
    void TearDown() override { mCut.reset(); }

    // Initialised from a file of that body and started.
    void play(const std::string& body, int32_t viewId = 5) {
        mFiles.addFile("cut_xml", cutSceneFile(body));
        ASSERT_EQ(mCut->init(viewId, "cut_xml"), 0);
        mCut->start();
    }
    SG::ISceneNode* node(const char* name) { return SG::findNode(name, mScene.get()); }
    std::vector<std::string> records() {
        std::vector<std::string> out;
        for (int32_t i = 0; i < mJournal.getCount(); ++i) {
            const SceneStateRecord& r = mJournal.getRecord(i);
            out.push_back(std::to_string(r.viewId) + " " + std::to_string(r.kind) + " " + r.name + " " +
                          std::to_string(r.value));
        }
        return out;
    }

    xmltest::XmlEnvironment mFiles;
    std::unique_ptr<QN::ConfigManager> mConfig;
    soundtest::LoopbackDevice mLoopback;
    std::unique_ptr<QN::SoundManager> mSounds;
    HOG::GameCursorManager mCursors;
    HOG::SceneStateJournal mJournal;
    FinishCounter mFinished;
    QN::Function<FinishCounter> mFinishedCall{&mFinished, &FinishCounter::finished};
    std::unique_ptr<SG::ISceneNode> mScene;
    std::unique_ptr<CutScene> mCut;
};

TEST_F(CutSceneTest, DefaultsPlayWithoutTheFileOrSectionAndStandInForMissingKeys) {
    struct Case {
        const char* file;  // nullptr: no file of that name
        int result;
        float duration;
        bool stopsMusic;
    };
    const Case cases[] = {
        {nullptr, 1, 10.0f, true},
        {"<root><Other/></root>", 1, 10.0f, true},
        {"<root><CutScene/></root>", 0, 5.0f, true},
        {"<root><CutScene><duration v=\"7.5\"/><stopMusicOnPlay v=\"false\"/></CutScene></root>", 0, 7.5f, false},
    };
    int serial = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file != nullptr ? c.file : "no file");
        const std::string name = "config" + std::to_string(++serial) + "_xml";
        if (c.file != nullptr) mFiles.addFile(name, c.file);
        EXPECT_EQ(mCut->init(3, name.c_str()), c.result);
        // Either way it plays, on the view's scene and without targets or stages.
        EXPECT_TRUE(mCut->isActive());
        EXPECT_FLOAT_EQ(mCut->getDuration(), c.duration);
        EXPECT_EQ(mCut->stopsMusicOnPlay(), c.stopsMusic);
        EXPECT_EQ(mCut->getStageCount(), 0);
        EXPECT_EQ(mCut->getTargetCount(), 0);
        EXPECT_EQ(mCut->getScene(), mScene.get());
        EXPECT_EQ(mCut->getViewId(), 3);
        EXPECT_EQ(std::string(mCut->getName()), name);
    }
    // The name is kept to 254 characters.
    const std::string longName(300, 'n');
    EXPECT_EQ(mCut->init(3, longName.c_str()), 1);
    EXPECT_EQ(std::string(mCut->getName()), longName.substr(0, 254));
    // Bars as high as the subtitles' box, 12.5 % of the workspace.
    EXPECT_FLOAT_EQ(mCut->getBarHeight(), 96.0f);
}

TEST_F(CutSceneTest, SkipMovesToTheNextStageAndFromTheLastOneFinishes) {
    struct Case {
        std::vector<const char*> stages;
        float at;
        float movedTo;  // the elapsed time and the nodes' time after the skip
        bool finishes;
    };
    const std::vector<const char*> three = {"2", "3", "4"};
    const Case cases[] = {
        {three, 0.0f, 2.0f, false},
        {three, 1.0f, 2.0f, false},
        // A stage starts at its boundary: the skip goes on to the next one.
        {three, 2.0f, 5.0f, false},
        {three, 2.5f, 5.0f, false},
        {three, 4.75f, 5.0f, false},
        {three, 5.0f, 9.0f, true},
        {three, 6.0f, 9.0f, true},
        {three, 9.0f, 9.0f, true},
        // Past the last stage's end it counts as in the last stage.
        {three, 12.0f, 9.0f, true},
        {{}, 0.0f, 0.0f, true},
        {{}, 3.0f, 0.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.stages.size()) + " stages, skip at " + std::to_string(c.at));
        mFinished.count = 0;
        play(key("duration", "20") + stages(c.stages) + animationNodes({"a"}));
        mCut->update(c.at);
        mCut->skipStage();
        EXPECT_EQ(mFinished.count, c.finishes ? 1 : 0);
        EXPECT_EQ(mCut->isActive(), !c.finishes);
        if (c.finishes) {
            // The node rests at the end of its animation.
            EXPECT_FLOAT_EQ(node("a")->getPosition().x, 240.0f);
            continue;
        }
        EXPECT_FLOAT_EQ(mCut->getElapsed(), c.movedTo);
        EXPECT_FLOAT_EQ(mCut->getSubtitles().getTime(), c.movedTo);
        EXPECT_FLOAT_EQ(node("a")->getPosition().x, 24.0f * c.movedTo);
    }
    EXPECT_FLOAT_EQ(mCut->stageStart(0), 0.0f);
    EXPECT_FLOAT_EQ(mCut->stageStart(4), 0.0f);  // reset: no stages left
}

TEST_F(CutSceneTest, StartPlaysTheTargetsAndTheFinishLeavesThemAtTheirEndWithOneRecordEach) {
    node("a")->setEnabled(false);
    node("b")->setTime(3.0f, false);
    // Unknown names are skipped; the found nodes keep the order of the list.
    play(key("duration", "2") + animationNodes({"b", "nowhere", "a"}));
    ASSERT_EQ(mCut->getTargetCount(), 2);
    EXPECT_EQ(mCut->getTarget(0), node("b"));
    EXPECT_EQ(mCut->getTarget(1), node("a"));
    for (const char* name : {"a", "b"}) {
        EXPECT_TRUE(node(name)->isEnabled()) << name;
        EXPECT_TRUE(node(name)->isPlaying()) << name;
        EXPECT_FLOAT_EQ(node(name)->getPosition().x, 0.0f) << name;
    }
    EXPECT_EQ(records(), (std::vector<std::string>{"5 2 b 1", "5 1 b 1", "5 2 a 1", "5 1 a 1"}));

    // The scene plays on with the cut scene; at exactly its duration it still runs.
    mCut->update(1.0f);
    EXPECT_FLOAT_EQ(node("a")->getPosition().x, 24.0f);
    EXPECT_FLOAT_EQ(mCut->getSubtitles().getTime(), 1.0f);
    mCursors.setCursor(3);
    mCut->update(1.0f);
    EXPECT_EQ(mCursors.getCursor(), 0);
    EXPECT_EQ(mFinished.count, 0);
    mCut->update(0.25f);
    EXPECT_EQ(mFinished.count, 1);
    EXPECT_FALSE(mCut->isActive());
    EXPECT_EQ(mCut->getTargetCount(), 0);
    EXPECT_FLOAT_EQ(mCut->getElapsed(), 0.0f);
    for (const char* name : {"a", "b"}) EXPECT_FLOAT_EQ(node(name)->getPosition().x, 240.0f) << name;
    EXPECT_EQ(records(), (std::vector<std::string>{"5 2 b 1", "5 1 b 1", "5 2 a 1", "5 1 a 1", "5 5 b 0", "5 5 a 0"}));

    // Played again, the newer records replace the older ones of the same nodes.
    play(key("duration", "2") + animationNodes({"b", "a"}));
    mCut->update(3.0f);
    EXPECT_EQ(mFinished.count, 2);
    EXPECT_EQ(mJournal.getCount(), 6);
    // An update of an idle cut scene does nothing.
    mCut->update(1.0f);
    EXPECT_EQ(mFinished.count, 2);
}

TEST_F(CutSceneTest, ASeventeenthNodeIsLoggedAndLeftOutAndTheCutScenePlays) {
    LogCapture log;
    std::vector<std::string> names;
    for (char c = 'a'; c <= 'r'; ++c) names.push_back(std::string(1, c));
    play(key("duration", "4") + animationNodes(names));
    EXPECT_TRUE(log.contains("int CutScene::init(), Bad mAnimationTargetNodeNum specified! 17"));
    EXPECT_TRUE(log.contains("int CutScene::init(), Bad mAnimationTargetNodeNum specified! 18"));
    ASSERT_EQ(mCut->getTargetCount(), CutScene::kMaxTargets);
    EXPECT_EQ(mCut->getTarget(15), node("p"));
    EXPECT_TRUE(mCut->isActive());
    EXPECT_TRUE(node("p")->isPlaying());
    EXPECT_FALSE(node("q")->isPlaying());
    mCut->update(5.0f);
    EXPECT_EQ(mFinished.count, 1);
}

TEST_F(CutSceneTest, AnAnimationFileIsTheCutScenesOwnSceneUntilItEnds) {
    mFiles.addFile("own_scene_xml",
                   "<Scene><Object name=\"flame\"><Childs><Object name=\"spark\"/></Childs></Object></Scene>");
    play(key("animationFile", "own_scene_xml") + animationNodes({"spark", "a"}));
    ASSERT_NE(mCut->getScene(), nullptr);
    EXPECT_NE(mCut->getScene(), mScene.get());
    EXPECT_TRUE(mCut->ownsScene());
    EXPECT_TRUE(mCut->getScene()->isPlaying());
    // Its nodes are found in its own scene, not the view's.
    ASSERT_EQ(mCut->getTargetCount(), 1);
    EXPECT_EQ(mCut->getTarget(0)->getName(), "spark");
    mCut->skipStage();
    EXPECT_EQ(mFinished.count, 1);
    // Finished, it let its scene go.
    EXPECT_EQ(mCut->getScene(), nullptr);
    EXPECT_FALSE(mCut->ownsScene());
    // One loaded and then replaced by the view's scene goes as well.
    play(key("animationFile", "own_scene_xml"));
    EXPECT_TRUE(mCut->ownsScene());
    mCut->setScene(mScene.get());
    EXPECT_FALSE(mCut->ownsScene());
    EXPECT_EQ(mCut->getScene(), mScene.get());
}

TEST_F(CutSceneTest, TheMusicIsDippedForTheDurationAndComesBackWithItsFadeInWhenItEnds) {
    struct Case {
        const char* how;
        std::vector<const char*> stages;
        float update;  // before the skip, when there is one
        bool skip;
    };
    const Case cases[] = {
        {"duration passed", {}, 6.5f, false},
        {"skipped from the last stage", {"2", "4"}, 2.5f, true},
        {"skipped without stages", {}, 1.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        mSounds->stopVolumeFilters();
        play(key("duration", "6") + stages(c.stages));
        const QN::SoundManager::VolumeFilter& music = mSounds->getVolumeFilter(QN::kSoundGroupMusic);
        EXPECT_TRUE(music.active);
        EXPECT_FLOAT_EQ(music.fadeOut, 0.0f);
        EXPECT_FLOAT_EQ(music.hold, 6.0f);
        EXPECT_FLOAT_EQ(music.fadeIn, 3.0f);
        // The other groups play on.
        EXPECT_FALSE(mSounds->getVolumeFilter(QN::kSoundGroupSounds).active);
        EXPECT_FALSE(mSounds->getVolumeFilter(QN::kSoundGroupAmbient).active);
        mCut->update(c.update);
        if (c.skip) mCut->skipStage();
        ASSERT_FALSE(mCut->isActive());
        // The hold ends now: the fade-in starts over from silence.
        EXPECT_TRUE(music.active);
        EXPECT_FLOAT_EQ(music.hold, 0.0f);
        EXPECT_FLOAT_EQ(music.fadeIn, 3.0f);
        EXPECT_FLOAT_EQ(music.elapsed, 0.0f);
    }
    // Without the dip nothing touches the music, at the start or the end.
    mSounds->stopVolumeFilters();
    play(key("duration", "1") + key("stopMusicOnPlay", "false"));
    EXPECT_FALSE(mSounds->getVolumeFilter(QN::kSoundGroupMusic).active);
    mCut->update(2.0f);
    EXPECT_FALSE(mCut->isActive());
    EXPECT_FALSE(mSounds->getVolumeFilter(QN::kSoundGroupMusic).active);
}

// The caption drawn with a font of known glyphs over a 1366 x 768 workspace in a window of
// the same size.
class CutSceneCaptionTest : public texttest::TextRenderFixture {
protected:
    void SetUp() override {
        TextRenderFixture::SetUp();
        if (IsSkipped()) return;
        mAllocators.createAllocators();
        // "SKIP" is 50 x 20 in the caption's font.
        useSkipFontWorkspace(1366, 768, "caption_fnt");
        addFile("font_presets_lua",
                "caption = { font = \"caption_fnt\", halign = 1, valign = 1, color = { 200, 100, 40, 255 } }\n");
        addFile("strings_xml", "<root><string><text>SKIP</text><translate>SKIP</translate></string></root>");
        addFile("cut_xml", cutSceneFile(key("duration", "9") + key("fontPresetFile", "font_presets_lua") +
                                        key("fontPresetTable", "caption") + stages({"2", "3", "4"})));
        mFonts = std::make_unique<QN::UIFontManager>();
        mTexts = std::make_unique<QN::TextManager>();
        mTexts->loadFile("strings_xml", "default");
        mCut = std::make_unique<CutScene>();
        mCut->setFinishedCall(&mFinishedCall);
        ASSERT_EQ(mCut->init(1, "cut_xml"), 0);
        mCut->start();
    }
    void TearDown() override {
        mCut.reset();
        mTexts.reset();
        mFonts.reset();
        TextRenderFixture::TearDown();
    }
    static HOG::InputSnapshot pointer(int x, int y, bool leftPressed = false, bool leftDown = false,
                                      bool rightPressed = false) {
        const uint8_t buttons[6] = {static_cast<uint8_t>(leftPressed),  0, static_cast<uint8_t>(leftDown),
                                    static_cast<uint8_t>(rightPressed), 0, 0};
        const uint8_t keys[3] = {0, 0, 0};
        return HOG::InputSnapshot::make(x, y, x, y, buttons, keys);
    }

    QN::EngineAllocators mAllocators;
    std::unique_ptr<QN::UIFontManager> mFonts;
    std::unique_ptr<QN::TextManager> mTexts;
    FinishCounter mFinished;
    QN::Function<FinishCounter> mFinishedCall{&mFinished, &FinishCounter::finished};
    std::unique_ptr<CutScene> mCut;
};

TEST_F(CutSceneCaptionTest, TheCaptionSitsTopRightAndDarkensOnlyWhileThePointerIsOverIt) {
    if (IsSkipped()) return;
    EXPECT_EQ(mCut->getCaptionText(), u"SKIP");
    EXPECT_EQ(mCut->getCaptionSize(), V2(50, 20));
    // Placed by its position alone.
    EXPECT_EQ(mCut->getCaptionPreset().halign, 0);
    EXPECT_EQ(mCut->getCaptionPreset().valign, 0);
    EXPECT_EQ(mCut->getCaptionPosition(), V2(1366 - 64 - 50, 64));
    // Strictly inside (1252, 64) .. (1302, 84).
    const struct {
        int x, y;
        bool hovered;
    } cases[] = {{1253, 65, true},  {1301, 83, true},  {1277, 74, true},  {1252, 74, false},
                 {1302, 74, false}, {1277, 64, false}, {1277, 84, false}, {100, 100, false}};
    for (const auto& c : cases) {
        mCut->processInput(pointer(c.x, c.y));
        EXPECT_EQ(mCut->isCaptionHovered(), c.hovered) << c.x << "," << c.y;
    }
    // Drawn in the preset's colour, and at 0.85 of each channel while hovered.
    mRender->beginFrame();
    mCut->processInput(pointer(100, 100));
    mCut->render();
    EXPECT_EQ(mCut->getCaptionColor().argb, QN::Color(200, 100, 40, 255).argb);
    mCut->processInput(pointer(1277, 74));
    mCut->render();
    EXPECT_EQ(mCut->getCaptionColor().argb, QN::Color(169, 84, 33, 216).argb);
    // The black bars: the workspace's width, the overhang above the top one.
    ASSERT_NE(mCut->getBarSprite(), nullptr);
    EXPECT_EQ(mCut->getBarSprite()->getSize(), V2(1366, 104));
    EXPECT_EQ(mCut->getBarSprite()->getVertexColor(0, 0).argb, QN::Color(0, 0, 0, 255).argb);
    mRender->flush();
}

TEST_F(CutSceneCaptionTest, OnlyALeftPressOnTheCaptionSkipsAStage) {
    if (IsSkipped()) return;
    mCut->update(0.5f);
    // A press beside it, the button held over it, a right press over it: nothing.
    mCut->processInput(pointer(1240, 74, true));
    mCut->processInput(pointer(1277, 74, false, true));
    mCut->processInput(pointer(1277, 74, false, false, true));
    EXPECT_FLOAT_EQ(mCut->getElapsed(), 0.5f);
    mCut->processInput(pointer(1277, 74, true, true));
    EXPECT_FLOAT_EQ(mCut->getElapsed(), 2.0f);
    mCut->processInput(pointer(1277, 74, true, true));
    EXPECT_FLOAT_EQ(mCut->getElapsed(), 5.0f);
    EXPECT_EQ(mFinished.count, 0);
    mCut->processInput(pointer(1277, 74, true, true));
    EXPECT_EQ(mFinished.count, 1);
    EXPECT_FALSE(mCut->isActive());
}

}  // namespace
