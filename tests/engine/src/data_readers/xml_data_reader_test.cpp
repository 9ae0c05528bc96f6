/*
 * Loads small XML documents into a reader and checks the typed getters, the cursor, list iteration
 * and the handling of bad files. A getter looks up a child of the element under the cursor;
 * openTable moves the cursor down, closeTable moves it up, and iterating a list moves it from
 * entry to entry. Files must be registered in the environment before load is called. The tests
 * also follow the parse buffer through the buddy allocator, and the last one reads the real
 * configuration from the built media.
 */
#include "data_readers/xml_data_reader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "fatal_test.h"
#include "xml_test_files.h"

namespace {

// Scalars keep their value in v, vectors in v0 and v1, rectangles in v0 to v3, and colours in r,
// g, b and a. Several elements lack some or all of these attributes, or hold text that does not
// convert neatly, to pin down what the getters do then.
const char* kValues = R"(<?xml version="1.0"?>
<root>
  <name v="Quorvale"/>
  <empty/>
  <flagOne v="1"/> <flagTrue v="true"/> <flagYes v="Yes"/> <flagNo v="no"/> <flagZero v="0"/>
  <speed v="1.5"/> <negative v="-7"/> <hex v="0x10"/> <junk v="12abc"/>
  <huge v="4294967295"/> <minusOne v="-1"/>
  <pos v0="3.25" v1="-4"/> <halfPos v1="2"/>
  <box v0="1" v1="2" v2="3" v3="4"/>
  <tint r="10" g="20" b="30" a="40"/> <noAlpha r="1" g="2" b="3"/> <wide r="257" g="-1" b="0" a="255"/>
  <section>
    <inner v="deep"/>
    <sub><leaf v="7"/></sub>
  </section>
</root>)";

template <typename T>
struct GetterCase {
    const char* key;
    bool found;
    // What the variable must hold after the call, also when found is false, since a failed lookup
    // overwrites it too.
    T value;
};

// Reads each case's key with get into a preset value: whether it was found, and the value
// it leaves.
template <typename T, typename Get>
void expectGetterCases(const std::vector<GetterCase<T>>& cases, const T& preset, Get get) {
    for (const GetterCase<T>& c : cases) {
        SCOPED_TRACE(c.key);
        // Set afresh for each case, so a getter that writes nothing is caught instead of passing
        // on the previous result.
        T value = preset;
        EXPECT_EQ(c.found, get(c.key, &value));
        EXPECT_EQ(c.value, value);
    }
}

class XmlDataReaderTest : public ::testing::Test {
protected:
    void SetUp() override { env.addFile("values_xml", kValues); }
    xmltest::XmlEnvironment env;
};

TEST_F(XmlDataReaderTest, ScalarGettersFollowTheAttributeRules) {
    QN::XmlDataReader reader;
    ASSERT_TRUE(reader.load("values_xml", "default"));

    // An element without v, such as empty or section, counts as found and gives an empty string. A
    // missing element gives the same string but returns false.
    expectGetterCases<std::string>(
        {{"name", true, "Quorvale"}, {"empty", true, ""}, {"missing", false, ""}, {"section", true, ""}}, "preset",
        [&](const char* key, std::string* value) { return reader.getString(key, value); });

    // A preset never survives.
    expectGetterCases<bool>({{"flagOne", true, true},
                             {"flagTrue", true, true},
                             {"flagYes", true, true},
                             {"flagNo", true, false},
                             {"flagZero", true, false},
                             {"empty", true, false},
                             {"missing", false, false}},
                            true, [&](const char* key, bool* value) { return reader.getBool(key, value); });

    struct NumberCase {
        const char* key;
        bool found;
        float f;
        int i;
        unsigned int u;
    };
    // Conversion stops at the first character that does not fit, so "12abc" gives 12. The integer
    // getters read "0x10" as 0, while the float getter understands hex and gives 16. "4294967295"
    // is clamped to 2147483647 for int, and unsigned gives the same number. Negative values wrap
    // in unsigned: -7 becomes 4294967296 - 7 = 4294967289.
    for (const NumberCase& c : std::vector<NumberCase>{{"speed", true, 1.5f, 1, 1u},
                                                       {"negative", true, -7.0f, -7, 4294967289u},
                                                       {"hex", true, 16.0f, 0, 0u},
                                                       {"junk", true, 12.0f, 12, 12u},
                                                       {"huge", true, 4294967295.0f, 2147483647, 2147483647u},
                                                       {"minusOne", true, -1.0f, -1, 4294967295u},
                                                       {"empty", true, 0.0f, 0, 0u},
                                                       {"missing", false, 0.0f, 0, 0u}}) {
        SCOPED_TRACE(c.key);
        // No case expects 9, so a value left untouched makes the comparison fail.
        float f = 9;
        int i = 9;
        unsigned int u = 9;
        EXPECT_EQ(c.found, reader.getFloat(c.key, &f));
        // Uses the std::string form of the key, while the neighbouring calls pass a C string.
        EXPECT_EQ(c.found, reader.getInt(std::string(c.key), &i));
        EXPECT_EQ(c.found, reader.getUnsigned(c.key, &u));
        EXPECT_FLOAT_EQ(c.f, f);
        EXPECT_EQ(c.i, i);
        EXPECT_EQ(c.u, u);
    }
}

TEST_F(XmlDataReaderTest, CompoundGetters) {
    QN::XmlDataReader reader;
    ASSERT_TRUE(reader.load("values_xml", "default"));

    QN::Vector2<float> v(9, 9);
    EXPECT_TRUE(reader.getVector2("pos", &v));
    EXPECT_FLOAT_EQ(3.25f, v.x);
    EXPECT_FLOAT_EQ(-4.0f, v.y);
    // v still holds 3.25 and -4 from the call before. halfPos has no v0, so x must drop to 0
    // instead of keeping 3.25.
    EXPECT_TRUE(reader.getVector2("halfPos", &v));
    EXPECT_FLOAT_EQ(0.0f, v.x);
    EXPECT_FLOAT_EQ(2.0f, v.y);
    v = QN::Vector2<float>(9, 9);
    EXPECT_FALSE(reader.getVector2("missing", &v));
    EXPECT_FLOAT_EQ(0.0f, v.x);
    EXPECT_FLOAT_EQ(0.0f, v.y);

    // Stored top, left, bottom, right.
    QN::Rect r(9, 9, 9, 9);
    // box holds 1, 2, 3, 4 in that order, so top is 1, left 2, bottom 3 and right 4. Four
    // different numbers expose any swapped pair.
    EXPECT_TRUE(reader.getRect("box", &r));
    EXPECT_FLOAT_EQ(2.0f, r.left);
    EXPECT_FLOAT_EQ(1.0f, r.top);
    EXPECT_FLOAT_EQ(4.0f, r.right);
    EXPECT_FLOAT_EQ(3.0f, r.bottom);
    r = QN::Rect(9, 9, 9, 9);
    EXPECT_FALSE(reader.getRect("missing", &r));
    // The rectangle was preset to 9 on every side, which would add up to 36 if the failed call had
    // left it alone.
    EXPECT_FLOAT_EQ(0.0f, r.left + r.top + r.right + r.bottom);
    EXPECT_TRUE(reader.getRect("empty", &r));
    EXPECT_FLOAT_EQ(0.0f, r.left + r.top + r.right + r.bottom);

    struct ColorCase {
        const char* key;
        bool found;
        int r, g, b, a;
    };
    // A channel keeps the low 8 bits of its number: 257 becomes 1 and -1 becomes 255. A missing
    // attribute counts as 0, so noAlpha ends up with alpha 0 and empty with four zeros. A missing
    // element differs from both: it returns false and sets opaque white.
    for (const ColorCase& c : std::vector<ColorCase>{{"tint", true, 10, 20, 30, 40},
                                                     {"noAlpha", true, 1, 2, 3, 0},
                                                     {"wide", true, 1, 255, 0, 255},
                                                     {"missing", false, 255, 255, 255, 255},
                                                     {"empty", true, 0, 0, 0, 0}}) {
        SCOPED_TRACE(c.key);
        QN::Color color(uint8_t(5), uint8_t(5), uint8_t(5), uint8_t(5));
        EXPECT_EQ(c.found, reader.getColor(c.key, &color));
        EXPECT_EQ(c.r, color.getRed());
        EXPECT_EQ(c.g, color.getGreen());
        EXPECT_EQ(c.b, color.getBlue());
        EXPECT_EQ(c.a, color.getAlpha());
    }
}

TEST_F(XmlDataReaderTest, NullResultPointersFailWithoutWriting) {
    QN::XmlDataReader reader;
    ASSERT_TRUE(reader.load("values_xml", "default"));
    // Every key used here exists in the file, so false can come from nothing but the null pointer.
    EXPECT_FALSE(reader.getString("name", nullptr));
    // The form without a key reads the element under the cursor itself.
    EXPECT_FALSE(reader.getString(nullptr));
    EXPECT_FALSE(reader.getBool("flagOne", nullptr));
    EXPECT_FALSE(reader.getFloat("speed", nullptr));
    EXPECT_FALSE(reader.getInt("speed", nullptr));
    EXPECT_FALSE(reader.getUnsigned("speed", nullptr));
    EXPECT_FALSE(reader.getVector2("pos", nullptr));
    EXPECT_FALSE(reader.getRect("box", nullptr));
    EXPECT_FALSE(reader.getColor("tint", nullptr));
}

TEST_F(XmlDataReaderTest, TablesMoveTheCursorAndChildFlagReadsTheCursorItself) {
    QN::XmlDataReader reader;
    ASSERT_TRUE(reader.load("values_xml", "default"));
    EXPECT_FALSE(reader.openTable("nowhere"));
    std::string text;
    EXPECT_TRUE(reader.getString("name", &text));  // cursor unchanged

    ASSERT_TRUE(reader.openTable(std::string("section")));
    // The lookup covers direct children of the current element; name is a child of root, not of
    // section.
    EXPECT_FALSE(reader.getString("name", &text));
    EXPECT_TRUE(reader.getString("inner", &text));
    EXPECT_EQ("deep", text);
    ASSERT_TRUE(reader.openTable("sub"));
    ASSERT_TRUE(reader.openTable("leaf"));
    int leaf = 0;
    // With false as the last argument the key is ignored and the cursor's own v is read, here the
    // 7 of leaf.
    EXPECT_TRUE(reader.getInt("ignored", &leaf, false));
    EXPECT_EQ(7, leaf);
    reader.closeTable();
    reader.closeTable();
    // Two closes lead from leaf through sub back to section, where inner can be found again.
    EXPECT_TRUE(reader.getString("inner", &text));
    // Jumps to root from inside section, without a matching closeTable.
    reader.resetToRoot();
    EXPECT_TRUE(reader.getString("name", &text));
    EXPECT_EQ("Quorvale", text);
}

// List entries are the children named v0, v1 and so on. gap has no v2, shuffled stores its entries
// out of order, none has no such entries, and after lies behind the lists to show that the cursor
// got back to root.
const char* kLists = R"(<root>
  <gap><v0 v="a"/><v1 v="b"/><v3 v="d"/></gap>
  <shuffled><v2 v="two"/><v0 v="zero"/><v1 v="one"/></shuffled>
  <tables>
    <v0><id v="10"/><pos v0="1" v1="2"/><deep><x v="5"/></deep></v0>
    <v1><id v="11"/></v1>
  </tables>
  <none><item v="x"/></none>
  <after v="next"/>
</root>)";

// Collects the own value of each entry of the list under the cursor. The reader is taken by
// reference because iterating moves its cursor; once the loop has ended, the cursor is on the list
// again, so callers close just the table they opened.
std::vector<std::string> entries(QN::XmlDataReader& reader) {
    std::vector<std::string> result;
    for (auto it = reader.begin(); it != reader.end(); ++it) {
        std::string value;
        EXPECT_TRUE((*it).getString(&value));
        result.push_back(value);
    }
    return result;
}

TEST_F(XmlDataReaderTest, ListsStopAtTheFirstMissingIndexInAnyFileOrder) {
    env.addFile("lists_xml", kLists);
    QN::XmlDataReader reader;
    ASSERT_TRUE(reader.load("lists_xml", "default"));

    ASSERT_TRUE(reader.openTable("gap"));
    // Iteration asks for v0, v1, v2 in turn and ends where v2 is missing, so "d" in v3 is not
    // reached.
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), entries(reader));
    reader.closeTable();
    ASSERT_TRUE(reader.openTable("shuffled"));
    // Entries come by index, not by their position in the file, which starts with v2.
    EXPECT_EQ((std::vector<std::string>{"zero", "one", "two"}), entries(reader));
    reader.closeTable();
    ASSERT_TRUE(reader.openTable("none"));
    EXPECT_TRUE(reader.begin() == reader.end());
    std::string item;
    EXPECT_TRUE(reader.getString("item", &item));  // the cursor stayed on the list
    reader.closeTable();

    ASSERT_TRUE(reader.openTable("tables"));
    std::vector<int> ids;
    for (auto it = reader.begin(); it != reader.end(); it++) {
        int id = 0;
        // The loop has placed the cursor on the current entry, so the reader itself can be asked
        // for the entry's children.
        EXPECT_TRUE(reader.getInt("id", &id));
        ids.push_back(id);
        // Exists in v0 alone. A table opened inside the loop must be closed before the next step,
        // so that the iterator finds the cursor on the entry where it left it.
        if (reader.openTable("deep")) {
            int x = 0;
            EXPECT_TRUE(reader.getInt("x", &x));
            EXPECT_EQ(5, x);
            reader.closeTable();
        }
    }
    EXPECT_EQ((std::vector<int>{10, 11}), ids);
    reader.closeTable();
    std::string after;
    EXPECT_TRUE(reader.getString("after", &after));
    EXPECT_EQ("next", after);
}

TEST_F(XmlDataReaderTest, LeavingALoopEarlyPutsTheCursorBackOnTheList) {
    env.addFile("lists_xml", kLists);
    QN::XmlDataReader reader;
    ASSERT_TRUE(reader.load("lists_xml", "default"));
    ASSERT_TRUE(reader.openTable("tables"));
    for (auto it = reader.begin(); it != reader.end(); ++it) {
        int id = 0;
        EXPECT_TRUE(reader.getInt("id", &id));
        // Leaves while the cursor is on v0. The iterator goes out of scope here, and that has to
        // put the cursor back on the list, as no closeTable is called for the entry.
        break;
    }
    // On the list element again: its entries are its children, and closing reaches root.
    int id = 0;
    // id is a child of v0, so this would succeed if the cursor were still on the entry.
    EXPECT_FALSE(reader.getInt("id", &id));
    EXPECT_TRUE(reader.openTable("v1"));
    reader.closeTable();
    reader.closeTable();
    std::string after;
    EXPECT_TRUE(reader.getString("after", &after));
}

// Covers an empty file, one with just a declaration and blank space, and one whose top element is
// not named root. Loading succeeds for all three, but the cursor has no element to read from.
TEST_F(XmlDataReaderTest, FilesWithoutARootLoadButEveryGetterFails) {
    env.addFile("empty_xml", "");
    env.addFile("blank_xml", "<?xml version=\"1.0\"?>\n  \n");
    env.addFile("other_xml", "<config><name v=\"x\"/><v0 v=\"y\"/></config>");
    for (const char* name : {"empty_xml", "blank_xml", "other_xml"}) {
        SCOPED_TRACE(name);
        QN::XmlDataReader reader;
        ASSERT_TRUE(reader.load(name, "default"));
        std::string text;
        QN::Color color;
        EXPECT_FALSE(reader.getString("name", &text));
        EXPECT_FALSE(reader.getString(&text));
        EXPECT_FALSE(reader.getColor("name", &color));
        // The failed colour lookup still writes its result, opaque white, hence alpha 255.
        EXPECT_EQ(255, color.getAlpha());
        // Although config is the top element of other_xml, it cannot be opened, because lookups
        // start below root.
        EXPECT_FALSE(reader.openTable("config"));
        EXPECT_TRUE(reader.begin() == reader.end());
    }
}

// A file that is not registered makes load return false without ending the program, and the reader
// can still be asked for values, which then fail.
TEST_F(XmlDataReaderTest, MissingFileIsAnOrdinaryFalse) {
    QN::XmlDataReader reader;
    EXPECT_FALSE(reader.load("no_such_xml", "default"));
    std::string text;
    EXPECT_FALSE(reader.getString("name", &text));
}

TEST_F(XmlDataReaderTest, ParseBufferGoesBackToTheBuddyAllocator) {
    EngineBuddyAllocator* buddy = env.allocators().getBuddyAllocator();
    // The text is a little over 40000 bytes, too much for 32 KiB, so it takes a 64 KiB block. That
    // block spans units 0 to 3, of 16 KiB each.
    std::string big = "<root><pad v=\"" + std::string(40000, 'x') + "\"/></root>";
    env.addFile("big_xml", big);  // 64 KiB block: four units
    {
        QN::XmlDataReader reader;
        ASSERT_TRUE(reader.load("big_xml", "default"));
        EXPECT_TRUE(buddy->isUnitUsed(0));
        EXPECT_TRUE(buddy->isUnitUsed(3));
        ASSERT_TRUE(reader.load("values_xml", "default"));  // the big block is returned first
        EXPECT_TRUE(buddy->isUnitUsed(0));
        // The small file needs one unit. Unit 0 is in use again and unit 1 is free, which shows
        // that the big block went back before the new one was taken.
        EXPECT_FALSE(buddy->isUnitUsed(1));
        std::string text;
        EXPECT_TRUE(reader.getString("name", &text));
        EXPECT_EQ("Quorvale", text);
    }
    // The reader has been destroyed at the end of the block above, and with it the last parse
    // buffer must be gone.
    for (size_t unit = 0; unit < EngineBuddyAllocator::kUnitCount; ++unit) EXPECT_FALSE(buddy->isUnitUsed(unit));
}

TEST(XmlDataReaderDeathTest, MalformedFileIsFatalAfterLoggingItsName) {
    // The open element is closed by the wrong tag. The log listener is added so that the logged
    // lines can be matched along with the fatal report, and the pattern demands them in that
    // order. The parser's own wording and the byte position are left open.
    QN_EXPECT_FATAL(
        {
            xmltest::XmlEnvironment env;
            QN::LogSystem::getInstance()->addListener(new xmltest::StderrLogListener);
            env.addFile("broken_xml", "<root><open v=\"1\"></root>");
            QN::XmlDataReader reader;
            reader.load("broken_xml", "default");
        },
        "Failed to parse XML file: broken_xml\nError description: [^\n]+\n(.|\n)*"
        "Description:\n  Failed to parse XML file: broken_xml: [^\n]+ at byte [0-9]+\n\nFile:\n  xml_data_reader");
}

TEST(XmlDataReaderDeathTest, FileLargerThanTheArenaIsFatal) {
    // The file has 6 + 2100000 + 7 = 2100013 characters, and the message asks for one byte more,
    // 2100014.
    QN_EXPECT_FATAL(
        {
            xmltest::XmlEnvironment env;
            env.addFile("huge_xml", "<root>" + std::string(2100000, ' ') + "</root>");
            QN::XmlDataReader reader;
            reader.load("huge_xml", "default");
        },
        "Description:\n  XML file huge_xml: no room for its 2100014 bytes in the buddy allocator\n\nFile:\n  "
        "xml_data_reader");
}

// The demo configuration, read through the content folder that the build lays out.
TEST(XmlDataReaderContentTest, GeneralConfigFromTheBuiltMedia) {
    std::string media = std::string(QN_TEST_MEDIA_DIR) + "/";
    struct stat info;
    // The build makes the archive before the tests: without it the build is broken.
    ASSERT_EQ(stat((media + "data.zip").c_str(), &info), 0) << "no data.zip in " << media;
    // Set before the file system object is created. The log system, allocators and file system are
    // built by hand here in place of the test environment, and the reader comes last, so it is
    // destroyed first, while the allocators still exist.
    QN::FileSystem::setContentDirectory(media);
    QN::LogSystem logSystem;
    QN::EngineAllocators allocators;
    allocators.createAllocators();
    QN::FileSystem fileSystem;
    fileSystem.setPath("general_config_xml", "/config/general_config.xml", "default");

    QN::XmlDataReader reader;
    ASSERT_TRUE(reader.load("general_config_xml", "default"));
    // In this file config is a child of root, so it opens like any other table.
    ASSERT_TRUE(reader.openTable("config"));
    // These starting values differ from the expected ones, so a getter that writes nothing cannot
    // pass. The numbers checked below are those of the configuration file itself, and changing
    // them there means changing them here.
    float scale = 0, height = 0, userScale = 0, triggers = 0;
    int quality = -1;
    EXPECT_TRUE(reader.getFloat("closeupSystemScale", &scale));
    EXPECT_TRUE(reader.getFloat("viewMaximumUserScale", &userScale));
    EXPECT_TRUE(reader.getFloat("inventoryPanelHeight", &height));
    EXPECT_TRUE(reader.getFloat("globalTriggersScale", &triggers));
    EXPECT_TRUE(reader.getInt("hosItemDissapearenceEffectQuality", &quality));
    EXPECT_FLOAT_EQ(1.0f, scale);
    EXPECT_FLOAT_EQ(2.0f, userScale);
    EXPECT_FLOAT_EQ(150.0f, height);
    EXPECT_FLOAT_EQ(1.0f, triggers);
    EXPECT_EQ(1, quality);
}

}  // namespace
