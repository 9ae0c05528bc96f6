// Scene files read into node trees: object kinds and nesting, start values, key frames,
// defaults, markers, and the damaged or missing files that give no tree.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "content_io/file_system.h"
#include "log_capture.h"
#include "scene/loaded_roots.h"
#include "scene/marker.h"
#include "scene/scene_loader.h"
#include "scene/scene_node.h"
#include "scene/sprite_scene_node.h"
#include "scene/text_scene_node.h"
#include "ui/ui_font_manager.h"
#include "sprite_scene_fixture.h"

namespace {

using SG::ISceneNode;
using SG::SpriteSceneNode;
using V2 = QN::Vector2<float>;

// Four one-texel frames over a 4 x 1 texture.
const char kStripSprites[] =
    "strip = { Image0 = \"strip_png\", Size = { 4, 4 },\n"
    "  Animation = { Frames = { { SrcRect0 = { 0, 0, 1, 1 } }, { SrcRect0 = { 1, 0, 2, 1 } },\n"
    "                           { SrcRect0 = { 2, 0, 3, 1 } } } } }\n";

// Puts a small picture and a sprite table that cuts frames out of it into the content before a
// test body runs. The tests then write scene text, load it by file name and look at the finished
// tree, so file lookup, parsing and node creation are exercised together.
class SceneLoaderTest : public scenetest::SpriteSceneFixture {
protected:
    // A skip raised in the base SetUp returns from that function alone, so the skip flag has to be
    // checked here. Without the check the two add calls would still run on a fixture whose set-up
    // was cut short.
    void SetUp() override {
        SpriteSceneFixture::SetUp();
        if (IsSkipped()) return;
        // One value per texel. The picture is used in two ways below: directly, as a sprite with
        // the table name "default", and through the sprite table as a flip book.
        addPng("strip_png", 4, 1, {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu});
        addText("strip_sprites_lua", kStripSprites);
    }
    // The scene text as a file of the content, loaded; the test owns the tree.
    std::unique_ptr<ISceneNode> load(const std::string& text, const char* name = "test_scene_xml") {
        // The name given here is also the name the root node gets, and marker paths that start at
        // the root depend on it. Tests that loop over cases call this repeatedly with the same
        // name, so they count on the new text taking the place of the old.
        addText(name, text);
        return std::unique_ptr<ISceneNode>(SG::loadScene(name));
    }
    // XML allows one outermost element, so the wrapper lets a body hold several objects side by
    // side, as well as markers that belong to the root.
    static std::string scene(const std::string& body) { return "<Scene>" + body + "</Scene>"; }
};

// The root has no element name of its own to read, so both its name and its file name are the
// string passed to the loader. Its place in the list of loaded roots must end with its life, which
// the last two checks cover.
TEST_F(SceneLoaderTest, RootIsNamedAfterTheFileAndListedAsLoaded) {
    std::unique_ptr<ISceneNode> root = load(scene("<Object name=\"a\"/>"));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getName(), "test_scene_xml");
    EXPECT_EQ(root->getFileName(), "test_scene_xml");
    // Type 0 is the plain node. The sprite tests below expect 1 and the text test expects 4.
    EXPECT_EQ(root->getType(), 0);
    EXPECT_TRUE(SG::isLoadedRoot(root.get()));
    // After the reset root.get() would give null, so the address is copied first. From then on it
    // is only a value to look up and must not be dereferenced.
    ISceneNode* raw = root.get();
    root.reset();
    EXPECT_FALSE(SG::isLoadedRoot(raw));
}

// The two levels filter differently. Inside Childs, elements before the first Object are skipped
// and later ones become nodes whatever their tag, while directly under Scene a tag other than
// Object is skipped even between two objects.
TEST_F(SceneLoaderTest, ChildsReadsEveryElementFromTheFirstObjectOnButSceneOnlyObjects) {
    std::unique_ptr<ISceneNode> root = load(scene(
        "<Object name=\"top1\"><Childs><Ignored/><Object name=\"c1\"/><Extra name=\"c2\"/>"
        "<Object type=\"Unknown\" name=\"c3\"/></Childs></Object>"
        "<Extra name=\"notAnObject\"/><Object name=\"top2\"/>"));
    // Under Scene the Extra element between top1 and top2 gives no node, which leaves two
    // children. Under Childs, Ignored comes before the first Object and is dropped, but Extra
    // comes after it and becomes c2.
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->getChildCount(), 2u);
    EXPECT_EQ(root->getChild(0)->getName(), "top1");
    EXPECT_EQ(root->getChild(1)->getName(), "top2");
    ISceneNode* top1 = root->getChild(0);
    // An assertion rather than an expectation, because the loop below indexes three children and
    // must not run on a shorter list.
    ASSERT_EQ(top1->getChildCount(), 3u);
    const char* names[] = {"c1", "c2", "c3"};
    for (unsigned i = 0; i < 3; ++i) {
        EXPECT_EQ(top1->getChild(i)->getName(), names[i]);
        // An element with a foreign tag and an Object with an unknown type both end up as plain
        // nodes instead of being refused.
        EXPECT_EQ(top1->getChild(i)->getType(), 0) << names[i];
    }
}

// Each case varies the attributes of a lone Parameters element without key frames, so what the
// node holds after loading comes from those attributes or from the loader's defaults.
TEST_F(SceneLoaderTest, StartValuesAndTheirDefaults) {
    struct Case {
        const char* what;
        const char* parameters;
        V2 position;
        float scaleX;
        QN::Color color;
        bool enabled;
        bool parallax;
    };
    // The colour expected when no channel is given: missing channels count as 0, alpha included,
    // so such a node is fully transparent.
    const QN::Color clear(0, 0, 0, 0);
    // Colour channels are fractions scaled to 255 and truncated, so G 0.5 gives 127.5 and is
    // stored as 127. Text, "nan" and a number too large for a float are read as 0. For flags,
    // "true" and "yes" go with true results and "no" with false.
    const Case cases[] = {
        {"all given", "X=\"3\" Y=\"4\" scaleX=\"2\" scaleY=\"1\" R=\"1\" G=\"0.5\" B=\"0\" A=\"1\" Enable=\"1\" "
                      "ParallaxEnabled=\"0\"",
         V2(3, 4), 2, QN::Color(255, 127, 0, 255), true, false},
        {"nothing given: zero scale, transparent, disabled, parallax on", "", V2(0, 0), 0, clear, false, true},
        {"no A: transparent", "R=\"1\" G=\"1\" B=\"1\" Enable=\"true\"", V2(0, 0), 0, QN::Color(255, 255, 255, 0),
         true, true},
        {"bad numbers read as 0, unknown attributes ignored",
         "X=\"abc\" Y=\"nan\" scaleX=\"1e99\" Frobnicate=\"7\" Enable=\"no\" ParallaxEnabled=\"yes\"", V2(0, 0), 0,
         clear, false, true},
    };
    for (const Case& c : cases) {
        std::unique_ptr<ISceneNode> root =
            load(scene(std::string("<Object name=\"n\"><Parameters ") + c.parameters + "/></Object>"));
        ASSERT_NE(root, nullptr) << c.what;
        ISceneNode* node = root->getChild(0);
        EXPECT_EQ(node->getPosition(), c.position) << c.what;
        EXPECT_FLOAT_EQ(node->getScaleX(), c.scaleX) << c.what;
        // Comparing the packed value checks the four channels at once, so a wrong alpha fails here
        // as well.
        EXPECT_EQ(node->getColor().argb, c.color.argb) << c.what;
        EXPECT_EQ(node->isEnabled(), c.enabled) << c.what;
        EXPECT_EQ(node->getParallax(), c.parallax) << c.what;
    }
}

// The start values and the first key deliberately disagree: Parameters say position 100, 100 and
// scale 5, the first key says 1, 2 and scale 1. The node shows the key's values straight after
// loading, without an advance call from the test.
TEST_F(SceneLoaderTest, FirstKeyValuesWinOverParametersAndFramesWithoutAAreTransparent) {
    std::unique_ptr<ISceneNode> root = load(scene(
        "<Object name=\"n\"><Parameters X=\"100\" Y=\"100\" scaleX=\"5\" scaleY=\"5\" R=\"1\" G=\"1\" B=\"1\" A=\"1\" "
        "Enable=\"1\"/><frames loop=\"1\">"
        "<frame StartFrame=\"0\"><Attributes X=\"1\" Y=\"2\" scaleX=\"1\" scaleY=\"1\" R=\"1\" G=\"1\" B=\"1\" "
        "bezierCoeffX=\"0.25\" bezierPosEnabled=\"1\"/></frame>"
        "<frame StartFrame=\"10\"><Attributes X=\"11\" Y=\"12\" scaleX=\"1\" scaleY=\"1\" A=\"1\"/></frame>"
        "</frames></Object>"));
    ASSERT_NE(root, nullptr);
    ISceneNode* node = root->getChild(0);
    EXPECT_EQ(node->getKeyFrames(), (std::vector<uint32_t>{0, 10}));
    EXPECT_TRUE(node->isLooped());
    EXPECT_EQ(node->getPosition(), V2(1, 2));
    EXPECT_FLOAT_EQ(node->getScaleX(), 1.0f);
    // Parameters give A as 1, yet alpha is 0: a channel missing from a key is filled with 0 and
    // does not fall back to the start value.
    EXPECT_EQ(node->getColor().getAlpha(), 0) << "the first key has no A";
    // The attributes reach the tracks under other names. bezierCoeffX becomes the coefficient of
    // the posX track, and the one flag bezierPosEnabled also switches on smoothing for posY.
    EXPECT_FLOAT_EQ(node->getAnimation()->getParameterCoefficient("posX", 0), 0.25f);
    EXPECT_TRUE(node->getAnimation()->getParameterSmooth("posY", 0));
    // The second key has A but no R, G or B, so it is opaque black; the first key's white is not
    // carried over.
    EXPECT_EQ(node->getParameterValue<QN::Color>("color", 1).argb, QN::Color(0, 0, 0, 255).argb);
}

// The same frames go to three nodes. A plain node reads their shear values as they are, while a
// sprite takes them only if its Parameters mention shear; here shear00 alone is enough to let
// shear01 through.
TEST_F(SceneLoaderTest, ShearKeysComeFromFramesForPlainNodesAndNeedParametersForSprites) {
    const std::string frames =
        "<frames><frame StartFrame=\"0\"><Attributes scaleX=\"1\" scaleY=\"1\" A=\"1\" shear00=\"1\" "
        "shear01=\"0.5\" shear10=\"0\" shear11=\"1\"/></frame></frames>";
    std::unique_ptr<ISceneNode> root =
        load(scene("<Object name=\"plain\"><Parameters/>" + frames + "</Object>" +
                   "<Object type=\"Sprite\" name=\"sprite\" filename=\"strip_png\" tablename=\"default\">"
                   "<Parameters/>" + frames + "</Object>" +
                   "<Object type=\"Sprite\" name=\"sheared\" filename=\"strip_png\" tablename=\"default\">"
                   "<Parameters shear00=\"1\"/>" + frames + "</Object>"));
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->getChildCount(), 3u);
    EXPECT_FLOAT_EQ(root->getChild(0)->getParameterValue<float>("shear01", 0), 0.5f);
    // The frame says 0.5, so 0 shows that the sprite's shear keys were not taken from it. The
    // shear00 check that follows expects 1, which is what the frame holds too, so this line is the
    // one that tells the cases apart.
    EXPECT_FLOAT_EQ(root->getChild(1)->getParameterValue<float>("shear01", 0), 0.0f);
    EXPECT_FLOAT_EQ(root->getChild(1)->getParameterValue<float>("shear00", 0), 1.0f);
    EXPECT_FLOAT_EQ(root->getChild(2)->getParameterValue<float>("shear01", 0), 0.5f);
}

// A frame index is checked against the number of pictures in the sprite, and one at or past the
// end becomes 0 rather than the last frame. Negative indices are stored unchanged.
TEST_F(SceneLoaderTest, SpriteFrameIndexBeyondTheFlipBookBecomesZero) {
    struct Case {
        const char* object;
        int given;
        int stored;
    };
    const char* flipBook = "type=\"Sprite\" filename=\"strip_sprites_lua\" tablename=\"strip\"";
    const char* image = "type=\"Sprite\" filename=\"strip_png\" tablename=\"default\"";
    // The flip book has three frames, so 2 is the last index kept and 3 the first one reset. A
    // plain image has one picture, so 2 already becomes 0, while -4 stays -4.
    const Case cases[] = {
        {flipBook, 2, 2}, {flipBook, 3, 0}, {flipBook, 5, 0}, {flipBook, -1, -1},
        {image, 0, 0},    {image, 2, 0},    {image, -4, -4},
    };
    for (const Case& c : cases) {
        std::unique_ptr<ISceneNode> root =
            load(scene(std::string("<Object ") + c.object + " name=\"s\"><Parameters A=\"1\"/><frames>" +
                       "<frame StartFrame=\"0\"><Attributes frameIndex=\"" + std::to_string(c.given) +
                       "\" texX=\"1\" BlendMode=\"9\"/></frame></frames></Object>"));
        ASSERT_NE(root, nullptr);
        ASSERT_EQ(root->getChildCount(), 1u);
        auto* node = static_cast<SpriteSceneNode*>(root->getChild(0));
        // static_cast does not check the kind of node, so the type is asserted before the values
        // are read through the sprite pointer.
        ASSERT_EQ(node->getType(), 1);
        EXPECT_EQ(node->getParameterValue<int32_t>("frameIndex", 0), c.stored) << c.object << " " << c.given;
        // The upper end of the range: 9 in the key becomes 3. The lower end is covered by the next
        // test, where -5 becomes 0.
        EXPECT_EQ(node->getParameterValue<int32_t>("blendMode", 0), 3) << "clamped";
        // texX is given and texY is not, so the missing half of the pair reads as 0.
        EXPECT_EQ(node->getParameterValue<V2>("texPos", 0), V2(1, 0));
    }
}

TEST_F(SceneLoaderTest, SpriteParametersAndFlipBook) {
    std::unique_ptr<ISceneNode> root = load(scene(
        "<Object type=\"Sprite\" name=\"s\" filename=\"strip_sprites_lua\" tablename=\"strip\">"
        "<Parameters BlendMode=\"2\" UseStencil=\"1\" Distortion=\"1\" A=\"1\"/></Object>"
        "<Object type=\"Sprite\" name=\"b\" filename=\"strip_png\" tablename=\"default\">"
        "<Parameters BlendMode=\"-5\"/></Object>"));
    ASSERT_NE(root, nullptr);
    auto* node = static_cast<SpriteSceneNode*>(root->getChild(0));
    // The count comes from the SrcRect0 entries of the table named strip, not from the width of
    // the picture.
    EXPECT_EQ(node->getFrameCount(), 3);
    EXPECT_EQ(node->getBlendMode(), 2);
    EXPECT_EQ(node->getStencilMode(), 1);
    EXPECT_TRUE(node->getDistortion());
    EXPECT_EQ(node->getFileName(), "strip_sprites_lua");
    // The scene's tablename comes back as the package, beside the file name, so the pair that made
    // the sprite can be read back from the node.
    EXPECT_EQ(node->getPackage(), "strip");
    EXPECT_EQ(static_cast<SpriteSceneNode*>(root->getChild(1))->getBlendMode(), 0);
}

// Two objects share one font file: the first sets its fields one by one and then has them overlaid
// by key frames, the second takes its alignment from a named preset.
TEST_F(SceneLoaderTest, TextObjectsTakeTheirParametersAndTextKeys) {
    // Declared before the tree because locals are destroyed in reverse order. If an assertion
    // leaves the test early, the nodes still go first and find the manager alive when they return
    // their fonts.
    QN::UIFontManager fonts;
    addText("ui_fnt", "Image = \"strip_png\"\nCharList = { { 97, 0, 0, 1, 1 } }\n");
    addText("font_presets_lua", "big = { halign = 1 }\n");
    std::unique_ptr<ISceneNode> root = load(scene(
        "<Object type=\"Text\" name=\"t\" filename=\"ui_fnt\">"
        "<Parameters A=\"1\" Text=\"caf\xC3\xA9\" WordWrap=\"1\" Clipping=\"true\" LocaleEnable=\"0\" PixelPrec=\"0\""
        " XCoeff=\"0.5\" YCoeff=\"1.5\" VAlign=\"2\" HAlign=\"4294967295\" TextAreaX=\"40\" TextAreaY=\"20\""
        " ClipRect0=\"1\" ClipRect1=\"2\" ClipRect2=\"3\" ClipRect3=\"4\" MaxChar=\"-1\" Stencil=\"1\" Distortion=\"y\"/>"
        "<frames><frame StartFrame=\"0\"><Attributes A=\"1\" MaxChar=\"2\" TextAreaX=\"8\" TextAreaY=\"9\" HAlign=\"4294967295\" XCoeff=\"0.25\"/></frame>"
        "<frame StartFrame=\"10\"><Attributes A=\"1\" MaxChar=\"5\" ClipRect2=\"7\"/></frame></frames></Object>"
        "<Object type=\"Text\" name=\"p\" filename=\"ui_fnt\"><Parameters Preset=\"big\" UsePreset=\"1\"/></Object>"));
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->getChildCount(), 2u);
    auto* text = static_cast<SG::TextSceneNode*>(root->getChild(0));
    EXPECT_EQ(text->getType(), 4);
    EXPECT_EQ(text->getName(), "t");
    EXPECT_NE(text->getFont(), nullptr);
    // The file holds the last letter as the two UTF-8 bytes C3 A9; the node keeps it as the single
    // UTF-16 unit 00E9.
    EXPECT_EQ(text->getText(), u"caf\u00E9");
    EXPECT_TRUE(text->getWordWrap());
    EXPECT_TRUE(text->getClipping());
    EXPECT_FALSE(text->getLocalized());
    EXPECT_FALSE(text->getPixelSnap());
    EXPECT_TRUE(text->getStencil());
    EXPECT_TRUE(text->getDistortion());
    EXPECT_FALSE(text->getUsePreset());
    // The frames' text keys; the bound tracks then write the first key into the fields,
    // over the start values.
    ASSERT_EQ(text->getKeyFrameCount(), 2u);
    EXPECT_EQ(text->getParameterValue<int32_t>("maxChar", 0), 2);
    EXPECT_EQ(text->getParameterValue<V2>("textArea", 0), V2(8, 9));
    // Read as unsigned: its 32-bit pattern lands in the int field (an alignment that acts as left).
    EXPECT_EQ(text->getParameterValue<int32_t>("halign", 0), -1);
    // Parameters say 0.5 and the first key 0.25, so this value and the XCoeff field below show
    // that the key has won. HAlign cannot show it, being the same in both places.
    EXPECT_EQ(text->getParameterValue<float>("xcoeff", 0), 0.25f);
    EXPECT_EQ(text->getHAlign(), -1);
    EXPECT_EQ(text->getXCoeff(), 0.25f);
    EXPECT_EQ(text->getParameterValue<int32_t>("maxChar", 1), 5);
    // The second key gives ClipRect2 alone, so the other half of the corner is 0 and not the 4
    // from Parameters.
    EXPECT_EQ(text->getParameterValue<V2>("clipRB", 1), V2(7, 0));
    auto* preset = static_cast<SG::TextSceneNode*>(root->getChild(1));
    EXPECT_TRUE(preset->getUsePreset());
    EXPECT_EQ(preset->getPresetName(), "big");
    // The object has no HAlign attribute, so the 1 can only come from the table big in
    // font_presets_lua.
    EXPECT_EQ(preset->getHAlign(), 1);
    root.reset();  // the nodes give their fonts back before the manager goes
}

// The sprite file exists but has no table called missing. One bad object must not cost the whole
// scene: the loader logs it, leaves out its subtree and goes on with its siblings.
TEST_F(SceneLoaderTest, SpriteWithoutPictureIsDroppedWithItsChildrenAndLogged) {
    LogCapture log;
    std::unique_ptr<ISceneNode> root = load(scene(
        "<Object type=\"Sprite\" name=\"gone\" filename=\"strip_sprites_lua\" tablename=\"missing\">"
        "<Childs><Object name=\"lost\"/></Childs></Object><Object name=\"kept\"/>"));
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->getChildCount(), 1u);
    EXPECT_EQ(root->getChild(0)->getName(), "kept");
    // The child is gone along with its parent rather than being moved up to the root.
    EXPECT_EQ(root->findChild("lost"), nullptr);
    EXPECT_TRUE(log.contains("Failed to create sprite from strip_sprites_lua missing"));
}

// Paths start with the name of the node that owns the markers: door/leaf for the door's own
// marker, test_scene_xml/door for the root's. Entries with a name instead of a path are matched
// against nodes below the owner, and unmatched ones are left out.
TEST_F(SceneLoaderTest, MarkersFindTheirNodesByPathAndByName) {
    std::unique_ptr<ISceneNode> root = load(scene(
        "<Object name=\"door\"><Childs><Object name=\"leaf\"/><Object name=\"knob\"/></Childs>"
        "<markers><m><name>open</name><playList>"
        "<e path=\"door/leaf\" from=\"0\" to=\"10\" looped=\"1\"/>"
        "<e name=\"knob\" from=\"2\" to=\"4\" recursive=\"true\"/>"
        "<e name=\"leaf\" from=\"5\" to=\"6\"/>"
        "<e name=\"nobody\"/>"
        "</playList></m><m/></markers></Object>"
        "<markers><m><name>all</name><playList><e path=\"test_scene_xml/door\" from=\"1\" to=\"2\"/>"
        "</playList></m></markers>"));
    ASSERT_NE(root, nullptr);
    ISceneNode* door = root->findChild("door");
    ASSERT_NE(door, nullptr);
    ASSERT_EQ(door->getMarkerCount(), 2u);
    SG::Marker* open = door->getMarkerAt(0);
    EXPECT_EQ(open->getName(), "open");
    // Of four entries two remain. leaf already has an entry by its path, so the later one by name
    // is a duplicate, and nobody matches no node.
    ASSERT_EQ(open->getEntryCount(), 2u) << "the second leaf entry and the missing node are dropped";
    EXPECT_EQ(open->getEntry(0).node, root->findChild("leaf"));
    EXPECT_EQ(open->getEntry(0).to, 10);
    EXPECT_TRUE(open->getEntry(0).looped);
    EXPECT_EQ(open->getEntry(1).node, root->findChild("knob"));
    EXPECT_TRUE(open->getEntry(1).recursive);
    EXPECT_EQ(door->getMarkerAt(1)->getName(), "") << "a marker without a name";
    ASSERT_EQ(root->getMarkerCount(), 1u);
    ASSERT_EQ(root->getMarkerAt(0)->getEntryCount(), 1u);
    EXPECT_EQ(root->getMarkerAt(0)->getEntry(0).node, door);
}

// A failed load has to leave three traces: a null result, an unchanged list of loaded roots, and a
// log line that starts with the expected text.
TEST_F(SceneLoaderTest, MissingOrDamagedFilesGiveNoTreeAndALogLine) {
    struct Case {
        const char* what;
        const char* text;  // null: no such file
        const char* logged;
    };
    const Case cases[] = {
        {"missing file", nullptr, "Failed to load scene broken_xml: no such file"},
        {"not XML", "<Scene><Object>", "Failed to load scene broken_xml: "},
        {"empty", "", "Failed to load scene broken_xml: "},
        {"no Scene", "<Other><Object name=\"a\"/></Other>", "Failed to load scene broken_xml: "},
    };
    for (const Case& c : cases) {
        // The cases share one file name, so the text left by the previous one is taken away first;
        // otherwise a case that expects no file could find an old one.
        mFiles.remove("/broken_xml");
        LogCapture log;
        // Taken before the load so that a root which was listed and then abandoned halfway shows
        // up as a difference.
        const size_t before = SG::getLoadedRootCount();
        ISceneNode* root = nullptr;
        if (c.text != nullptr) {
            addText("broken_xml", c.text);
            root = SG::loadScene("broken_xml");
        } else {
            root = SG::loadScene("broken_xml");
        }
        EXPECT_EQ(root, nullptr) << c.what;
        // Does nothing for the expected null; if a load wrongly succeeds, the tree is still freed.
        delete root;
        EXPECT_EQ(SG::getLoadedRootCount(), before) << c.what;
        bool found = false;
        // rfind with position 0 can match at the start of the line only, so this is a prefix test.
        // It leaves the parser's own wording after the colon open.
        for (const std::string& line : log.lines()) found = found || line.rfind(c.logged, 0) == 0;
        EXPECT_TRUE(found) << c.what;
    }
}

// A name not added to the content is looked up on disk. Names that climb out of the content folder
// and absolute names are refused, even where the file exists.
TEST_F(SceneLoaderTest, DiskFallBackOpensOnlyPathsInsideTheContentFolder) {
    const std::string content = mFiles.contentDirectory();
    // The stream is a temporary that is destroyed at the end of the statement, so the file is
    // flushed and closed before the loader opens it.
    std::ofstream(content + "/inside.xml") << "<Scene><Object name=\"disk\"/></Scene>";
    // This file really exists, so a null result for its paths means that the path was refused and
    // not that nothing was found.
    std::ofstream(content + "/../outside_scene.xml") << "<Scene><Object name=\"escaped\"/></Scene>";
    std::unique_ptr<ISceneNode> inside(SG::loadScene("inside.xml"));
    ASSERT_NE(inside, nullptr);
    EXPECT_NE(inside->findChild("disk"), nullptr);
    // Kept in a named string because the array below stores its c_str pointer. It names the same
    // file that has just loaded by its relative name, so the absolute form alone is what gets it
    // refused.
    const std::string absolute = content + "/inside.xml";
    const char* refused[] = {"../outside_scene.xml", "sub/../../outside_scene.xml", absolute.c_str()};
    for (const char* name : refused) {
        std::unique_ptr<ISceneNode> root(SG::loadScene(name));
        EXPECT_EQ(root, nullptr) << name;
    }
    std::remove((content + "/../outside_scene.xml").c_str());
}

// Reading nested objects costs stack for each level, so the loader stops at a fixed depth. Going
// too deep is not treated as damage: the part above the limit is still returned as a tree.
TEST_F(SceneLoaderTest, DeepNestingIsCutOffInsteadOfExhaustingTheStack) {
    std::string text;
    for (int i = 0; i < 5000; ++i) text += "<Object><Childs>";
    for (int i = 0; i < 5000; ++i) text += "</Childs></Object>";
    LogCapture log;
    std::unique_ptr<ISceneNode> root = load(scene(text));
    ASSERT_NE(root, nullptr);
    size_t depth = 0;
    // Counts steps down from the root, which itself counts as 0, so 200 means 200 nested objects
    // were kept out of 5000.
    for (ISceneNode* node = root.get(); node->getChildCount() > 0; node = node->getChild(0)) ++depth;
    EXPECT_EQ(depth, 200u);
}

}  // namespace
