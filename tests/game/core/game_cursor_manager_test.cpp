// The cursor list from "custom_cursors_xml" (missing scenes shift the later cursors
// down), the cursor choice, and when drawing shows the scene or the system arrow.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game_cursor_manager.h"
#include "log_capture.h"
#include "scene/scene_node.h"
#include "xml_test_files.h"

namespace {

using HOG::GameCursorManager;

// All the cursor files share this one scene, so the tests tell cursors apart by the scene's name,
// which matches the file name it was loaded from.
const char kPlainScene[] = "<Scene><Object name=\"arrow\"/></Scene>";

// Entries are keyed by position: two scenes become v0 and v1, in the order given. An empty vector
// still yields a cursors table, just with nothing in it. Names go in unescaped, so they must be
// valid inside an XML attribute.
std::string cursorList(const std::vector<std::string>& scenes) {
    std::string text = "<root><cursors>";
    for (size_t i = 0; i < scenes.size(); ++i) {
        text += "<v" + std::to_string(i) + "><sceneFile v=\"" + scenes[i] + "\"/></v" + std::to_string(i) + ">";
    }
    return text + "</cursors></root>";
}

// Counts the times the system arrow is asked for.
class CountingCursors : public GameCursorManager {
public:
    int arrows = 0;

protected:
    void showSystemArrow() override { ++arrows; }
};

// Both answers are plain fields, so a test can change them after construction. The defaults
// describe an existing profile system whose profile keeps the custom cursor.
class Profiles : public HOG::CursorProfileSource {
public:
    bool hasProfileSystem() const override { return exists; }
    bool wantsSystemCursor() const override { return systemCursor; }
    bool exists = true;
    bool systemCursor = false;
};

// The manager reads its list and scenes while it is being constructed, so each test must add its
// files to env before declaring one.
class GameCursorManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"default_xml", "hand_xml", "take_xml", "apply_xml"}) env.addFile(name, kPlainScene);
    }
    // Keeps the manager's order, so comparing the result also checks which index each cursor ended
    // up with.
    std::vector<std::string> names(const GameCursorManager& cursors) {
        std::vector<std::string> out;
        for (SG::ISceneNode* scene : cursors.getCursorScenes()) out.push_back(scene->getName());
        return out;
    }
    xmltest::XmlEnvironment env;
};

TEST_F(GameCursorManagerTest, MissingSceneShiftsTheLaterCursorsDown) {
    env.addFile("custom_cursors_xml", cursorList({"default_xml", "hand_xml", "missing_xml", "take_xml", "apply_xml"}));
    // Must exist before the manager, because the load failure is logged during construction.
    LogCapture log;
    GameCursorManager cursors;
    EXPECT_TRUE(log.contains("Failed to load cursor missing_xml"));
    EXPECT_EQ(names(cursors), (std::vector<std::string>{"default_xml", "hand_xml", "take_xml", "apply_xml"}));
    for (SG::ISceneNode* scene : cursors.getCursorScenes()) EXPECT_TRUE(scene->isPlaying());
    // In the file, index 2 is missing_xml and take_xml is index 3; with the missing entry dropped,
    // take_xml moves to 2.
    cursors.setCursor(2);
    EXPECT_EQ(cursors.getCurrentScene()->getName(), "take_xml");
}

TEST_F(GameCursorManagerTest, MissingFileOrTableLogsAndLeavesNoCursors) {
    struct Case {
        const char* file;  // null: no file at all
        const char* line;
    };
    // The null case has to come first: env lasts for the whole test, so a file added by one case
    // is still there for the next.
    const Case cases[] = {
        {nullptr, "Failed to load 'custom_cursors_xml'"},
        {"<root><pointers/></root>", "Failed to open table 'cursors' in 'custom_cursors_xml'"},
    };
    for (const Case& c : cases) {
        if (c.file != nullptr) env.addFile("custom_cursors_xml", c.file);
        LogCapture log;
        GameCursorManager cursors;
        EXPECT_TRUE(log.contains(c.line)) << c.line;
        EXPECT_TRUE(cursors.getCursorScenes().empty());
        EXPECT_EQ(cursors.getCurrentScene(), nullptr);
        cursors.draw(1.0f);
    }
}

TEST_F(GameCursorManagerTest, SetCursorKeepsThePreviousAndInvalidIndicesHaveNoScene) {
    env.addFile("custom_cursors_xml", cursorList({"default_xml", "hand_xml"}));
    GameCursorManager cursors;
    EXPECT_EQ(cursors.getCursor(), 0);
    EXPECT_EQ(cursors.getCurrentScene()->getName(), "default_xml");
    cursors.setCursor(1);
    // With two scenes only 0 and 1 are valid, yet 5 is still accepted as the current cursor, which
    // makes 1 the previous one.
    cursors.setCursor(5);
    EXPECT_EQ(cursors.getPreviousCursor(), 1);
    EXPECT_EQ(cursors.getCurrentScene(), nullptr);
    cursors.setCursor(-1);
    EXPECT_EQ(cursors.getCurrentScene(), nullptr);
    // Drawing an invalid cursor touches no scene.
    cursors.draw(2.0f);
    // Drawing sets the scale, so a scene still at 1 after draw(2.0f) was not drawn.
    for (SG::ISceneNode* scene : cursors.getCursorScenes()) EXPECT_FLOAT_EQ(scene->getScaleX(), 1.0f);
}

// Which of the scene and the system arrow each profile situation draws.
TEST_F(GameCursorManagerTest, SystemCursorOptionShowsTheArrowForTheDefaultCursor) {
    env.addFile("custom_cursors_xml", cursorList({"default_xml", "hand_xml"}));
    struct Case {
        const char* what;
        bool profiles;      // a profile source at all
        bool exists;        // the profile system exists
        bool systemCursor;  // the current profile's option
        int cursor;
        bool sceneDrawn;
        int arrows;
    };
    const Case cases[] = {
        {"no profile source yet", false, false, false, 0, true, 0},
        {"no profile system", true, false, true, 1, false, 0},
        {"custom cursor", true, true, false, 0, true, 0},
        {"arrow for the default", true, true, true, 0, false, 1},
        {"arrow and a trigger's cursor", true, true, true, 1, true, 1},
    };
    for (const Case& c : cases) {
        // A new manager for each row starts the arrow count at 0 again.
        CountingCursors cursors;
        Profiles profiles;
        profiles.exists = c.exists;
        profiles.systemCursor = c.systemCursor;
        if (c.profiles) cursors.setProfileSource(&profiles);
        cursors.setCursor(c.cursor);
        cursors.draw(1.5f);
        // A drawn cursor carries the workspace scale.
        EXPECT_EQ(cursors.getCurrentScene()->getScaleX() == 1.5f, c.sceneDrawn) << c.what;
        // 1.5 is exact in a float, so == is reliable, and comparing its result with sceneDrawn
        // checks both the drawn and the undrawn rows.
        EXPECT_EQ(cursors.getCurrentScene()->getScaleY() == 1.5f, c.sceneDrawn) << c.what;
        EXPECT_EQ(cursors.arrows, c.arrows) << c.what;
    }
}

}  // namespace
