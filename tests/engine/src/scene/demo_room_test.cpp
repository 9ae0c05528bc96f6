// The demo content's scene files, loaded from the built media folder: every file the file
// lists name loads whole, with nothing it names missing; and the demo room plays.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "drawing/animation.h"
#include "foundation/config_manager.h"
#include "content_io/file_system.h"
#include "game_app_fixture.h"
#include "log_capture.h"
#include "data_readers/lua_data_file.h"
#include "memory_files.h"
#include "scene/marker.h"
#include "scene/movie_camera.h"
#include "scene/scene_loader.h"
#include "scene/scene_node.h"
#include "scene/sprite_scene_node.h"
#include "scene/text_scene_node.h"
#include "sound_fixture.h"
#include "drawing/sprite.h"
#include "drawing/trail.h"
#include "ui/text_manager.h"
#include "ui/ui_font.h"
#include "ui/ui_font_manager.h"

namespace {

using SG::ISceneNode;

// Each of the three colour channels within tolerance.
bool nearColour(uint32_t got, uint32_t expected, int tolerance) {
    for (int shift = 0; shift < 24; shift += 8) {
        const int a = static_cast<int>((got >> shift) & 0xFF), b = static_cast<int>((expected >> shift) & 0xFF);
        if (std::abs(a - b) > tolerance) return false;
    }
    return true;
}

struct SceneFile {
    std::string name;
    std::string path;
};

// The quoted value after key in line, or "".
std::string quotedValue(const std::string& line, const std::string& key) {
    const size_t at = line.find(key);
    if (at == std::string::npos) return "";
    const size_t open = line.find('"', at + key.size());
    const size_t close = open == std::string::npos ? open : line.find('"', open + 1);
    return close == std::string::npos ? "" : line.substr(open + 1, close - open - 1);
}

// The entries of the built file lists whose files are scenes (one entry per line).
std::vector<SceneFile> listedSceneFiles() {
    std::vector<SceneFile> out;
    for (const auto& file : std::filesystem::directory_iterator(std::string(QN_TEST_MEDIA_DIR) + "/filelists")) {
        std::ifstream in(file.path());
        std::string line;
        while (std::getline(in, line)) {
            const std::string path = quotedValue(line, "filename =");
            if (path.rfind("/scenes/", 0) == 0) out.push_back(SceneFile{quotedValue(line, "{ name ="), path});
        }
    }
    return out;
}

class DemoSceneTest : public testsupport::GameAppTest {
protected:
    // The scene's text, read through the file system as the loader reads it.
    static std::string sceneText(const std::string& name) {
        std::unique_ptr<char[]> buffer;
        int32_t size = 0;
        if (QN::FileSystem::getInstance()->readFile(buffer, name.c_str(), "default", &size) != 0) return "";
        return std::string(buffer.get(), static_cast<size_t>(size));
    }
    uint32_t pixel(int x, int y) { return scenePixel(x, y); }
};

// What one sprite object names must exist, or loading it would stop the program.
void expectSpriteResourcesExist(pugi::xml_node object, const std::string& scene) {
    QN::FileSystem& files = *QN::FileSystem::getInstance();
    const std::string file = object.attribute("filename").value();
    const std::string table = object.attribute("tablename").value();
    const std::string where = scene + ", object \"" + object.attribute("name").value() + "\"";
    ASSERT_TRUE(files.hasFile("default", file.c_str())) << where << " names a missing file " << file;
    if (table == "default") return;
    QN::LuaScript script;
    ASSERT_TRUE(script.load(file.c_str(), "default")) << where << ": " << script.getError();
    ASSERT_TRUE(script.openTable(table.c_str())) << where << " names a missing sprite table " << table;
    for (int i = 0;; ++i) {
        std::string image;
        if (!script.getString(("Image" + std::to_string(i)).c_str(), &image)) break;
        EXPECT_TRUE(files.hasFile("default", image.c_str())) << where << ": table " << table << " names " << image;
    }
    script.closeTable();
}

void collectObjects(pugi::xml_node node, std::vector<pugi::xml_node>& out) {
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (std::string(child.name()) == "Object") out.push_back(child);
        collectObjects(child, out);
    }
}

TEST_F(DemoSceneTest, EveryListedSceneLoadsWholeWithVisibleNodesAndExistingResources) {
    const std::vector<SceneFile> scenes = listedSceneFiles();
    ASSERT_FALSE(scenes.empty()) << "the file lists name no scene";
    for (const SceneFile& scene : scenes) {
        SCOPED_TRACE(scene.name);
        const std::string text = sceneText(scene.name);
        ASSERT_FALSE(text.empty()) << scene.path << " is listed but not in the content";
        pugi::xml_document document;
        ASSERT_TRUE(document.load_buffer(text.data(), text.size()));
        std::vector<pugi::xml_node> objects;
        collectObjects(document.document_element(), objects);
        for (pugi::xml_node object : objects) {
            if (std::string(object.attribute("type").value()) == "Sprite") {
                expectSpriteResourcesExist(object, scene.name);
            }
        }
        if (HasFatalFailure()) return;

        LogCapture log;
        std::unique_ptr<ISceneNode> root(SG::loadScene(scene.name.c_str()));
        ASSERT_NE(root, nullptr);
        for (const std::string& line : log.lines()) EXPECT_EQ(line.find("Failed"), std::string::npos) << line;
        const std::vector<ISceneNode*> nodes = root->getDescendants();
        std::vector<ISceneNode*> loaded;
        for (ISceneNode* node : nodes) {
            if (node != root.get()) loaded.push_back(node);
        }
        EXPECT_EQ(loaded.size(), objects.size()) << "every object became a node";
        // A node that a marker of the scene plays may start transparent: the marker fades it in.
        std::vector<const ISceneNode*> played;
        std::vector<ISceneNode*> holders = nodes;
        holders.push_back(root.get());
        for (ISceneNode* holder : holders) {
            for (unsigned m = 0; m < holder->getMarkerCount(); ++m) {
                const SG::Marker* marker = holder->getMarkerAt(m);
                for (size_t e = 0; e < marker->getEntryCount(); ++e) played.push_back(marker->getEntry(e).node);
            }
        }
        for (ISceneNode* node : loaded) {
            bool shown = true;
            for (ISceneNode* n = node; n != nullptr; n = n->getParent()) shown = shown && n->isEnabled();
            if (!shown) continue;
            EXPECT_NE(node->getScaleX(), 0.0f) << node->getName();
            EXPECT_NE(node->getScaleY(), 0.0f) << node->getName();
            if (std::find(played.begin(), played.end(), node) != played.end()) continue;
            EXPECT_NE(node->getWorldColor().getAlpha(), 0) << node->getName();
        }
    }
}

TEST_F(DemoSceneTest, DemoRoomPlaysForTwoSecondsWithLoopingAndFinishingMarkers) {
    std::unique_ptr<ISceneNode> root(SG::loadScene("demo_room_xml"));
    ASSERT_NE(root, nullptr);
    root->playMarker("idle", true);
    root->playMarker("open", true);
    SG::Marker* idle = root->getMarker("idle");
    SG::Marker* open = root->getMarker("open");
    ASSERT_NE(idle, nullptr);
    ASSERT_NE(open, nullptr);
    // Uploads the textures the load queued.
    mApp->render();

    constexpr uint32_t kBackground = 0x304050u, kLit = 0xffd040u, kDim = 0xc02010u, kSky = 0x60a0ffu,
                       kDoor = 0x805020u;
    struct Check {
        const char* what;
        int x, y;
        uint32_t colour;
    };
    // Frame 15 (0.5 s): the door halfway; the lamp on frame 12 of 40 (index 0).
    // Frame 30 (1 s): the door at its end; the lamp on frame 24 (index 1).
    // Frame 60 (2 s): the door still there; the lamp round again on frame 8 (index 0).
    const Check atHalf[] = {{"door halfway", 780, 360, kDoor}, {"door has left its start", 610, 360, kBackground},
                            {"lamp lit", 232, 132, kLit}};
    const Check atOne[] = {{"door at its end", 930, 360, kDoor}, {"lamp dim", 232, 132, kDim}};
    const Check atTwo[] = {
        {"background", 50, 50, kBackground},     {"lamp lit again", 232, 132, kLit},
        {"sky inside the window", 110, 410, kSky}, {"sky hidden beside the window", 260, 410, kBackground},
        {"sky hidden below the window", 110, 560, kBackground}, {"door stays at its end", 930, 360, kDoor},
        {"door start is empty", 630, 360, kBackground},
    };
    // Key-framed nodes mix their colour keys with the a * b / 255 modulate, which may take
    // a unit or two off a channel of white.
    auto near = [](uint32_t got, uint32_t expected) { return nearColour(got, expected, 3); };
    auto expectAll = [&](const Check* checks, size_t count, int frame) {
        for (size_t i = 0; i < count; ++i) {
            const uint32_t got = pixel(checks[i].x, checks[i].y);
            EXPECT_TRUE(near(got, checks[i].colour)) << checks[i].what << " at frame " << frame << ": " << std::hex
                                                     << got << " drawn, " << checks[i].colour << " expected";
        }
    };
    for (int frame = 1; frame <= 60; ++frame) {
        root->update(1.0f / 30.0f);
        mRender->beginFrame();
        root->renderTree();
        mRender->flush();
        if (frame == 15) expectAll(atHalf, std::size(atHalf), frame);
        if (frame == 30) expectAll(atOne, std::size(atOne), frame);
        if (frame == 60) {
            expectAll(atTwo, std::size(atTwo), frame);
            // The distortion sprite draws into the distortion target when there is one.
            const uint32_t ripple = pixel(1164, 564);
            if (mRender->isDistortionAvailable()) {
                EXPECT_EQ(ripple, kBackground);
                EXPECT_TRUE(mRender->isDistortionTargetUsed());
            } else {
                EXPECT_NE(ripple, kBackground);
            }
        }
        mRender->endScene();
    }
    // "open" has run its range and let the door stop; "idle" has nothing that must end,
    // and keeps the lamp going round.
    EXPECT_EQ(open->getState(), SG::Marker::Finished);
    EXPECT_FALSE(root->findChild("door")->isPlaying());
    EXPECT_NE(idle->getState(), SG::Marker::Stopped);
    EXPECT_TRUE(root->findChild("lamp")->isPlaying());
}

// The demo room through OpenAL's loopback device: the chime sounds from frame 10 to
// frame 40 of its keys, and the hum fades with its parent's alpha.
class DemoRoomSoundTest : public DemoSceneTest {
protected:
    void SetUp() override {
        mLoopback = std::make_unique<soundtest::LoopbackDevice>();
        DemoSceneTest::SetUp();
    }
    void TearDown() override {
        DemoSceneTest::TearDown();
        mLoopback.reset();
    }
    std::unique_ptr<soundtest::LoopbackDevice> mLoopback;
};

TEST_F(DemoRoomSoundTest, DemoRoomSoundsAtTheirFramesForTwoSeconds) {
    QN::SoundManager* sound = QN::SoundManager::getInstancePtr();
    ASSERT_NE(sound, nullptr);
    ASSERT_TRUE(sound->isInitialized());
    std::unique_ptr<ISceneNode> root(SG::loadScene("demo_room_xml"));
    ASSERT_NE(root, nullptr);
    root->playMarker("sounds", true);
    // 30 updates a second, each followed by its 1470 frames of output; the scene's keys
    // run at 24 frames a second, so key frame 10 falls in update 13 and key 40 in update 50.
    std::vector<double> chime, hum;
    for (int update = 1; update <= 60; ++update) {
        root->update(1.0f / 30.0f);
        sound->update();
        const std::vector<int16_t> out = soundtest::render(*sound, 1470);
        chime.push_back(soundtest::toneLevel(out, 880.0));
        hum.push_back(soundtest::toneLevel(out, 220.0));
    }
    for (int update = 1; update <= 60; ++update) {
        SCOPED_TRACE(testing::Message() << "update " << update);
        const double c = chime[update - 1];
        if (update <= 12 || update >= 52) {
            EXPECT_LT(c, 0.01);
        }
        if (update >= 14 && update <= 49) {
            EXPECT_GT(c, 0.1);
        }
    }
    // The hum's gain is the parent's alpha: about 0.9 at update 6 and 0.3 at update 42.
    EXPECT_GT(hum[5], 0.1);
    EXPECT_NEAR(hum[41] / hum[5], 0.3 / 0.9, 0.08);
}

// The room's text nodes in the demo font: the localised title, the preset label in its
// colour, a text cut at its clip rectangle and one shown only through the window's mask.
// The scene texture's pixels in a rectangle, row by row, without alpha.
std::vector<uint32_t> sceneRegion(QN::RenderSystem& render, int x, int y, int w, int h) {
    std::vector<uint32_t> out;
    QN::platform::Surface* surface = render.getSceneTexture()->getHandle()->getSurfaceLevel(0);
    EXPECT_TRUE(render.getDevice()->readPixels(surface, x, y, w, h, out));
    for (uint32_t& p : out) p &= 0x00FFFFFFu;
    return out;
}

int countNear(const std::vector<uint32_t>& pixels, uint32_t colour) {
    int n = 0;
    for (uint32_t p : pixels) n += nearColour(p, colour, 8) ? 1 : 0;
    return n;
}

TEST_F(DemoSceneTest, DemoRoomParticlesShowInTheWindowAndFreezeWithTheirPlayKeys) {
    std::unique_ptr<ISceneNode> root(SG::loadScene("demo_room_xml"));
    ASSERT_NE(root, nullptr);
    root->playMarker("idle", true);
    root->playMarker("sparks", true);
    mApp->render();
    constexpr uint32_t kYellow = 0xffff00u, kCyan = 0x00ffffu;
    // The window's sparks straddle the right edge (x 228) of its mask (128 x 128 at
    // (100, 400)); the drifting sparks around (600, 650), rising.
    std::vector<uint32_t> driftAt20, driftAt40;
    for (int frame = 1; frame <= 60; ++frame) {
        root->update(1.0f / 30.0f);
        mRender->beginFrame();
        root->renderTree();
        mRender->flush();
        if (frame == 20) driftAt20 = sceneRegion(*mRender, 570, 600, 60, 80);
        if (frame == 40) driftAt40 = sceneRegion(*mRender, 570, 600, 60, 80);
        if (frame == 60) {
            EXPECT_GT(countNear(sceneRegion(*mRender, 200, 440, 24, 40), kYellow), 20) << "sparks in the window";
            EXPECT_EQ(countNear(sceneRegion(*mRender, 230, 436, 20, 48), kYellow), 0) << "sparks beside the window";
            const std::vector<uint32_t> driftAt60 = sceneRegion(*mRender, 570, 600, 60, 80);
            EXPECT_GT(countNear(driftAt60, kCyan), 20) << "drifting sparks";
            EXPECT_NE(driftAt60, driftAt40) << "the sparks move on once play is back";
        }
        mRender->endScene();
    }
    // Play is 0 from key 12 to key 36 (0.5 s to 1.5 s): the picture stands still.
    EXPECT_GT(countNear(driftAt20, kCyan), 20);
    EXPECT_EQ(driftAt20, driftAt40);
}

// The two cameras cut at frames 24 and 48 (1 s and 2 s): the close camera looks 200 units
// further right, so the room's plane moves 200 to the left, the layer at Z 2 100 and the
// layer at Z 4 50.
TEST_F(DemoSceneTest, DemoRoomCutsBetweenItsCamerasWithParallaxLayers) {
    std::unique_ptr<ISceneNode> root(SG::loadScene("demo_room_xml"));
    ASSERT_NE(root, nullptr);
    root->playMarker("cameras", true);
    mApp->render();
    constexpr uint32_t kBackground = 0x304050u, kLit = 0xffd040u, kNear = 0x805020u, kFar = 0xffffffu;
    struct Check {
        const char* what;
        int x, y;
        uint32_t wide, close;  // the colour under each camera
    };
    const Check checks[] = {
        {"lamp", 232, 132, kLit, kBackground},
        {"lamp 200 to the left", 32, 132, kBackground, kLit},
        // The room's right edge moves to x 1166; the frame is cleared to black around it.
        {"near layer", 1180, 160, kNear, 0},
        {"near layer 100 to the left", 1100, 160, kBackground, kNear},
        {"far layer", 1300, 130, kFar, 0},
        {"far layer 50 to the left", 1230, 130, kBackground, kFar},
    };
    // Frames of 1/30 s: the cuts fall between frames 30 and 31 and between 60 and 61.
    const struct {
        int frame;
        bool close;
    } moments[] = {{10, false}, {29, false}, {32, true}, {59, true}, {62, false}, {70, false}};
    size_t next = 0;
    for (int frame = 1; frame <= 70; ++frame) {
        root->update(1.0f / 30.0f);
        mRender->beginFrame();
        mRender->clear(0, 0, 0, 255);
        root->renderTree();
        mRender->flush();
        if (next < std::size(moments) && moments[next].frame == frame) {
            const bool close = moments[next].close;
            ASSERT_NE(root->getActiveCamera(), nullptr);
            EXPECT_EQ(root->getActiveCamera()->getName(), close ? "cam_close" : "cam_wide") << "frame " << frame;
            for (const Check& c : checks) {
                const uint32_t expected = close ? c.close : c.wide;
                const uint32_t got = pixel(c.x, c.y);
                EXPECT_TRUE(nearColour(got, expected, 3)) << c.what << " at frame " << frame << ": " << std::hex << got
                                                          << " drawn, " << expected << " expected";
            }
            ++next;
        }
        mRender->endScene();
    }
    EXPECT_EQ(next, std::size(moments));
}

// A trail over the room following a point that an animation moves from (700, 540) to
// (1000, 540) in one second; the ribbon spans its last half second, 8 units wide.
TEST_F(DemoSceneTest, TrailFollowsAnAnimatedPointOverTheRoom) {
    std::unique_ptr<ISceneNode> root(SG::loadScene("demo_room_xml"));
    ASSERT_NE(root, nullptr);
    mApp->render();
    QN::Sprite ribbon;
    ribbon.initWithTextureName("room_window_mask_png", "default");
    ribbon.setSize(QN::Vector2<float>(128, 4));
    QN::Trail trail(&ribbon, &ribbon, QN::Vector2<float>(700, 540), 0.5f, 10);
    QN::Animation path;
    trail.bindAnimation(path);
    path.addFrame(1.0f);
    path.addFrame(0.0f);
    path.getParameterValue<QN::Vector2<float>>("pos", 0) = QN::Vector2<float>(700, 540);
    path.getParameterValue<QN::Vector2<float>>("pos", 1) = QN::Vector2<float>(1000, 540);
    trail.setMoving(true);
    for (int frame = 1; frame <= 36; ++frame) {
        path.update(1.0f / 30.0f);
        trail.update(1.0f / 30.0f);
        mRender->beginFrame();
        root->renderTree();
        trail.render();
        mRender->flush();
        if (frame < 36) mRender->endScene();
    }
    constexpr uint32_t kBackground = 0x304050u, kWhite = 0xffffffu;
    EXPECT_FALSE(trail.isCollapsed());
    EXPECT_TRUE(nearColour(pixel(990, 540), kWhite, 3)) << "at the head";
    EXPECT_TRUE(nearColour(pixel(900, 538), kWhite, 3)) << "behind the head";
    EXPECT_TRUE(nearColour(pixel(760, 540), kBackground, 3)) << "the tail has moved on";
    EXPECT_TRUE(nearColour(pixel(900, 548), kBackground, 3)) << "past the ribbon's side";
    mRender->endScene();
}

TEST_F(DemoSceneTest, DemoRoomTextNodesDrawTheirText) {
    std::unique_ptr<ISceneNode> root(SG::loadScene("demo_room_xml"));
    ASSERT_NE(root, nullptr);
    mApp->render();  // uploads the textures the load queued
    root->update(0.0f);
    mRender->beginFrame();
    root->renderTree();
    mRender->flush();

    auto* title = dynamic_cast<SG::TextSceneNode*>(root->findChild("title"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getDisplayText(), QN::TextManager::getInstance()->getText("QUORVALE_TITLE"));
    auto* label = dynamic_cast<SG::TextSceneNode*>(root->findChild("label"));
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->getUsePreset());

    // Pixels of exactly one colour in a box of the scene (glyph edges are blended, so only
    // the cores of the strokes count).
    auto count = [&](int left, int top, int right, int bottom, uint32_t colour) {
        std::vector<uint32_t> out;
        EXPECT_TRUE(mRender->getDevice()->readPixels(mRender->getSceneTexture()->getHandle()->getSurfaceLevel(0), left,
                                                     top, right - left, bottom - top, out));
        int n = 0;
        for (uint32_t p : out) n += (p & 0x00FFFFFFu) == colour ? 1 : 0;
        return n;
    };
    constexpr uint32_t kWhite = 0xFFFFFFu, kPresetColour = 0xFFD040u;
    EXPECT_GT(count(400, 20, 800, 40, kWhite), 40) << "title";
    EXPECT_GT(count(400, 700, 700, 720, kPresetColour), 20) << "preset label";
    EXPECT_EQ(count(400, 700, 700, 720, kWhite), 0) << "preset label";
    EXPECT_GT(count(900, 650, 960, 670, kWhite), 15) << "clipped text inside its rectangle";
    EXPECT_EQ(count(960, 650, 1100, 670, kWhite), 0) << "clipped text past its rectangle";
    EXPECT_GT(count(100, 430, 228, 448, kWhite), 15) << "masked text inside the mask";
    EXPECT_EQ(count(0, 430, 96, 448, kWhite), 0) << "masked text left of the mask";
    EXPECT_EQ(count(232, 430, 300, 448, kWhite), 0) << "masked text right of the mask";
    mRender->endScene();
}

// The hermit's lines fade in through their frames and keep the text area their scene gives
// them, so each sentence, wrapped in that area as the node wraps it, fills one line.
TEST_F(DemoSceneTest, HermitLinesKeepTheirTextAreaThroughTheirFadeAndWrapWithinIt) {
    std::unique_ptr<ISceneNode> root(SG::loadScene("hermit_scene_xml"));
    ASSERT_NE(root, nullptr);
    const char* const stages[] = {"s1", "s2", "s3", "s4"};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(stages[i]);
        auto* line = dynamic_cast<SG::TextSceneNode*>(root->findChild("hermit_" + std::string(stages[i])));
        ASSERT_NE(line, nullptr);
        root->playMarker(stages[i], true);
        for (int frame = 0; frame < 30; ++frame) {
            root->update(1.0f / 30.0f);
            // Between two equal keys the blend may be off by a rounding step.
            EXPECT_NEAR(line->getTextArea().x, 1000.0f, 0.01f) << "frame " << frame;
            EXPECT_NEAR(line->getTextArea().y, 40.0f, 0.01f) << "frame " << frame;
        }
        EXPECT_EQ(line->getWorldColor().getAlpha(), 255) << "faded in";
        const std::u16string text = QN::TextManager::getInstance()->getText("HERMIT_S" + std::to_string(i + 1));
        ASSERT_GT(text.size(), 40u);
        QN::UIFont::Line lines[QN::UIFont::kMaxLines];
        QN::UIFont* font = line->getFont();
        ASSERT_NE(font, nullptr);
        EXPECT_TRUE(line->getWordWrap());
        const QN::Vector2<float>& area = line->getTextArea();
        EXPECT_EQ(font->layout(text.data(), text.size(), line->getWordWrap(), area.x, line->getXCoeff(), lines), 1);
    }
}

// The demo's UI font: two levels of the same glyphs at scales 1 and 2, Latin-1 and
// Cyrillic, and every character of the demo's English strings.
TEST_F(DemoSceneTest, DemoUIFontHasTwoLevelsForLatinAndCyrillic) {
    QN::UIFontManager& fonts = *QN::UIFontManager::getInstance();
    EXPECT_EQ(fonts.getFontPackage(), "default");
    QN::UIFont* font = fonts.getFont("ui_font_fnt");
    ASSERT_NE(font, nullptr);
    ASSERT_EQ(font->getLevelCount(), 2);
    EXPECT_EQ(font->getLevelScale(0), 1.0f);
    EXPECT_EQ(font->getLevelScale(1), 2.0f);
    for (char16_t c : {u'A', u'\u00E9', u'\u00FF', u'\u0416', u'\u044F'}) {
        const QN::UIFont::Glyph* g0 = font->getGlyph(c, 0);
        const QN::UIFont::Glyph* g1 = font->getGlyph(c, 1);
        ASSERT_NE(g0, nullptr) << static_cast<int>(c);
        ASSERT_NE(g1, nullptr) << static_cast<int>(c);
        EXPECT_NEAR(g1->height, 2.0f * g0->height, 2.0f) << static_cast<int>(c);
        EXPECT_NEAR(g1->width, 2.0f * g0->width, 2.0f) << static_cast<int>(c);
    }
    const std::u16string title = QN::TextManager::getInstance()->getText("QUORVALE_TITLE");
    for (char16_t c : title) EXPECT_NE(font->getGlyph(c), nullptr) << static_cast<int>(c);
    fonts.releaseFont(font);
}

// The CJK sample comes from a second font; Japanese wrapping with its real advances may
// break between kana but keeps the full stop on the line of the word before it.
TEST_F(DemoSceneTest, DemoUIFontHasCJKGlyphsAtBothLevelsAndWrapsJapaneseByItsRule) {
    QN::UIFontManager& fonts = *QN::UIFontManager::getInstance();
    QN::UIFont* font = fonts.getFont("ui_font_fnt");
    ASSERT_NE(font, nullptr);
    for (char16_t c : std::u16string(u"\u65E5\u672C\u8A9E\u306E\u30B2\u30FC\u30E0\u3001\u3002\u4E2D\u6587\uD55C\uAD6D\uC5B4")) {
        const QN::UIFont::Glyph* g0 = font->getGlyph(c, 0);
        const QN::UIFont::Glyph* g1 = font->getGlyph(c, 1);
        ASSERT_NE(g0, nullptr) << static_cast<int>(c);
        ASSERT_NE(g1, nullptr) << static_cast<int>(c);
        EXPECT_GT(g0->width, 0.0f) << static_cast<int>(c);
        EXPECT_NEAR(g1->width, 2.0f * g0->width, 2.0f) << static_cast<int>(c);
        EXPECT_NEAR(g1->height, 2.0f * g0->height, 2.0f) << static_cast<int>(c);
    }
    fonts.releaseFont(font);
    const std::string table = sceneText("ui_font_fnt");
    ASSERT_FALSE(table.empty());

    // The wrap rule follows the configured language: the same table under a "ja" configuration.
    TearDown();
    testfiles::MemoryFileSystem files;
    files.add("/config.lua",
              "config = { platforms = { { name = \"pc\", directories = {}, resolution = { 16, 16 } } }, "
              "currentPlatform = \"pc\", currentLanguage = \"ja\" }");
    QN::ConfigManager config;
    files.add("/__font__/default/ui_font_fnt", table, "ui_font_fnt");
    QN::UIFont japanese("ui_font_fnt", "default");
    const std::u16string text = u"\u3088\u3046\u3053\u305D\u3002\u3088\u3046\u3053\u305D\u3002";
    float word = 0;
    for (size_t i = 0; i < 4; ++i) word += japanese.getCharAdvance(text[i]);
    ASSERT_GT(word, 0.0f);
    // The first word fits the box, but its full stop may not start the next line.
    QN::UIFont::Line lines[QN::UIFont::kMaxLines];
    const int count = japanese.layout(text.data(), text.size(), true, word + 1.0f, 0, lines);
    ASSERT_GE(count, 2);
    EXPECT_EQ(lines[0].first, 0);
    EXPECT_EQ(lines[0].last, 2);
    EXPECT_EQ(lines[1].first, 3);
    for (int i = 0; i < count; ++i) EXPECT_NE(text[static_cast<size_t>(lines[i].first)], u'\u3002') << "line " << i;
}

}  // namespace
