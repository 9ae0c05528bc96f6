/*
 * Tests how object graphs pass through three archives: written to XML, read back from XML and
 * walked by a visitor. Scene is the root object and lists its members once; small wrappers turn
 * that list into calls on whichever archive is in use, and nested types answer with their own
 * load, save or serialize. The fixture registers class names so that Shape pointers can come back
 * as derived objects. A global count of living shapes, checked when the fixture is destroyed,
 * shows whether replaced members were deleted exactly once.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "fatal_test.h"
#include "log_capture.h"
#include "foundation/object_factory.h"
#include "data_readers/visitor_archive.h"
#include "data_readers/xml_iarchive.h"
#include "data_readers/xml_oarchive.h"
#include "xml_test_files.h"

namespace {

using QN::makeNvp;

struct Style {
    int weight = 3;
    std::string font = "serif";
    void load(QN::XmlIArchive& a) { a >> makeNvp("weight", &weight) >> makeNvp("font", &font); }
    void save(QN::XmlOArchive& a) { a << makeNvp("weight", &weight) << makeNvp("font", &font); }
    void serialize(QN::VisitorArchive& a) { a << makeNvp("weight", &weight) << makeNvp("font", &font); }
};

// Constructors add one and the destructor takes one away, so a leak leaves this above zero and a
// double delete would push it below.
int gAliveShapes = 0;

// Base of the polymorphic members. The copy constructor is written out because an implicit one
// would not count the new object, while its destructor would still count it down. The defaults are
// nonzero so that a test can tell a member that was read as zero from one that was left alone.
struct Shape : QN::FactoryObject {
    Shape() { ++gAliveShapes; }
    Shape(const Shape& other) : size(other.size), at(other.at) { ++gAliveShapes; }
    ~Shape() override { --gAliveShapes; }
    float size = 1.0f;
    QN::Vector2<float> at{7.0f, 8.0f};
    virtual void load(QN::XmlIArchive& a) { a >> makeNvp("size", &size) >> makeNvp("at", &at); }
    virtual void save(QN::XmlOArchive& a) { a << makeNvp("size", &size) << makeNvp("at", &at); }
    virtual void serialize(QN::VisitorArchive& a) { a << makeNvp("size", &size) << makeNvp("at", &at); }
};

// Handles its own members before calling the Shape version, in all three directions. That fixes
// the order in which a visitor sees them: radius, fill, size, at.
struct Circle : Shape {
    float radius = 0.0f;
    QN::Color fill;
    void load(QN::XmlIArchive& a) override {
        a >> makeNvp("radius", &radius) >> makeNvp("fill", &fill);
        Shape::load(a);
    }
    void save(QN::XmlOArchive& a) override {
        a << makeNvp("radius", &radius) << makeNvp("fill", &fill);
        Shape::save(a);
    }
    void serialize(QN::VisitorArchive& a) override {
        a << makeNvp("radius", &radius) << makeNvp("fill", &fill);
        Shape::serialize(a);
    }
};

// Its Shape part does not start at the object's address.
struct Padding {
    virtual ~Padding() = default;
    double pad[2] = {0, 0};
};
// Because Padding comes first, turning a pointer to the whole object into a Shape pointer changes
// the address. Code that creates a Label by name and stores it as a Shape has to make a real
// conversion; reinterpreting the pointer would break these tests.
struct Label : Padding, Shape {
    std::string text;
    void load(QN::XmlIArchive& a) override {
        a >> makeNvp("text", &text);
        Shape::load(a);
    }
    void save(QN::XmlOArchive& a) override {
        a << makeNvp("text", &text);
        Shape::save(a);
    }
};

// Can be created by the factory but cannot be converted to Shape, which makes it the case of a
// registered name that does not fit the member's type.
struct NotAShape : QN::FactoryObject {};

// Owns the shapes behind main, shapes and layers and deletes them in clear(), so they must come
// from new and must not appear twice. The other members start with nonzero or non-empty values,
// which lets a test see whether reading overwrote them.
struct Scene {
    ~Scene() { clear(); }
    void clear() {
        delete main;
        main = nullptr;
        for (Shape* s : shapes) delete s;
        shapes.clear();
        for (auto& layer : layers)
            for (Shape* s : layer) delete s;
        layers.clear();
    }
    int count = 1;
    float speed = 1.0f;
    std::string title = "untitled";
    bool visible = true;
    QN::Vector2<float> origin{5.0f, 6.0f};
    QN::Rect bounds{1, 1, 1, 1};
    QN::Color tint{uint8_t(9), uint8_t(9), uint8_t(9), uint8_t(9)};
    Style style;
    Shape* main = nullptr;
    std::vector<Shape*> shapes;
    std::vector<std::vector<Shape*>> layers;

    // Archive is one of the wrappers below, not an archive itself. Their operator% returns the
    // wrapper, which is what lets the chain go on, and the order here is the order in which
    // members are written and visited.
    template <typename Archive>
    void members(Archive& a) {
        a % makeNvp("count", &count) % makeNvp("speed", &speed) % makeNvp("title", &title) %
            makeNvp("visible", &visible) % makeNvp("origin", &origin) % makeNvp("bounds", &bounds) %
            makeNvp("tint", &tint) % makeNvp("style", &style) % makeNvp("main", &main) % makeNvp("shapes", &shapes) %
            makeNvp("layers", &layers);
    }
    void load(QN::XmlIArchive& a);
    void save(QN::XmlOArchive& a);
    void serialize(QN::VisitorArchive& a);
};

// One member list for the three archives.
struct In {
    QN::XmlIArchive& a;
    template <typename T>
    In& operator%(QN::nvp<T> p) {
        a >> p;
        return *this;
    }
};
struct Out {
    QN::XmlOArchive& a;
    template <typename T>
    Out& operator%(QN::nvp<T> p) {
        a << p;
        return *this;
    }
};
struct Visit {
    QN::VisitorArchive& a;
    template <typename T>
    Visit& operator%(QN::nvp<T> p) {
        a << p;
        return *this;
    }
};
void Scene::load(QN::XmlIArchive& a) {
    // The wrapper needs a name because members() takes it by non-const reference, which a
    // temporary cannot bind to.
    In in{a};
    members(in);
}
void Scene::save(QN::XmlOArchive& a) {
    Out out{a};
    members(out);
}
void Scene::serialize(QN::VisitorArchive& a) {
    Visit visit{a};
    members(visit);
}

class XmlArchiveTest : public ::testing::Test {
protected:
    XmlArchiveTest() {
        factory.registerClass<Circle>("Circle");
        factory.registerClass<Label>("Label");
        factory.registerClass<NotAShape>("NotAShape");
    }
    // Runs after the test body has returned, so a Scene local to the test is already destroyed and
    // its shapes should be gone.
    ~XmlArchiveTest() override { EXPECT_EQ(0, gAliveShapes); }

    // A failed ASSERT in here returns from this helper alone; the calling test carries on with the
    // scene as it is.
    void readScene(const std::string& xml, Scene& scene) {
        ASSERT_TRUE(env.readObject("scene_xml", xml, "Scene", scene));
    }

    xmltest::XmlEnvironment env;
    QN::ObjectFactory factory;
};

TEST_F(XmlArchiveTest, RoundTripThroughTheWriterAndReader) {
    std::string xml;
    {
        Scene scene;
        scene.count = -12;
        scene.speed = 2.5f;
        scene.title = "Ember <vault> & \"hall\"";
        scene.visible = false;
        scene.origin = QN::Vector2<float>(-1.5f, 0.25f);
        scene.bounds = QN::Rect(10, 20, 30.5f, 40);
        scene.tint = QN::Color(uint8_t(1), uint8_t(2), uint8_t(3), uint8_t(4));
        scene.style.weight = 7;
        scene.style.font = "mono";
        Label* label = new Label;
        label->text = "main";
        label->size = 4.0f;
        scene.main = label;
        Circle* circle = new Circle;
        circle->radius = 3.0f;
        circle->fill = QN::Color(uint8_t(255), uint8_t(128), uint8_t(0), uint8_t(200));
        circle->at = QN::Vector2<float>(1, 2);
        scene.shapes = {circle, new Shape, new Label};
        scene.layers = {{new Circle}, {}};

        QN::XmlOArchive out;
        out << makeNvp("Scene", &scene);
        xml = out.toString();
    }
    // Pins the text format as well as the round trip: the class of a pointer target is an
    // attribute, a vector carries its length in sz, and a float is printed with six decimals.
    // Reader and writer could otherwise change together without a failure.
    EXPECT_NE(std::string::npos, xml.find("<main class_name=\"Label\">"));
    EXPECT_NE(std::string::npos, xml.find("<shapes sz=\"3\">"));
    EXPECT_NE(std::string::npos, xml.find("<speed v=\"2.500000\""));
    EXPECT_NE(std::string::npos, xml.find("<visible v=\"false\""));

    Scene scene;
    readScene(xml, scene);
    EXPECT_EQ(-12, scene.count);
    EXPECT_FLOAT_EQ(2.5f, scene.speed);
    EXPECT_EQ("Ember <vault> & \"hall\"", scene.title);
    EXPECT_FALSE(scene.visible);
    EXPECT_FLOAT_EQ(-1.5f, scene.origin.x);
    EXPECT_FLOAT_EQ(0.25f, scene.origin.y);
    EXPECT_FLOAT_EQ(10, scene.bounds.left);
    EXPECT_FLOAT_EQ(20, scene.bounds.top);
    EXPECT_FLOAT_EQ(30.5f, scene.bounds.right);
    EXPECT_FLOAT_EQ(40, scene.bounds.bottom);
    EXPECT_EQ(1, scene.tint.getRed());
    EXPECT_EQ(4, scene.tint.getAlpha());
    EXPECT_EQ(7, scene.style.weight);
    EXPECT_EQ("mono", scene.style.font);

    Label* label = dynamic_cast<Label*>(scene.main);
    ASSERT_NE(nullptr, label);
    EXPECT_EQ("main", label->text);
    EXPECT_FLOAT_EQ(4.0f, label->size);

    ASSERT_EQ(3u, scene.shapes.size());
    Circle* circle = dynamic_cast<Circle*>(scene.shapes[0]);
    ASSERT_NE(nullptr, circle);
    EXPECT_FLOAT_EQ(3.0f, circle->radius);
    EXPECT_EQ(128, circle->fill.getGreen());
    EXPECT_EQ(200, circle->fill.getAlpha());
    EXPECT_FLOAT_EQ(2.0f, circle->at.y);
    // Comparing typeid demands exactly Shape; a dynamic_cast would also accept a Circle or Label
    // here.
    EXPECT_EQ(typeid(Shape), typeid(*scene.shapes[1]));
    EXPECT_NE(nullptr, dynamic_cast<Label*>(scene.shapes[2]));
    ASSERT_EQ(2u, scene.layers.size());
    ASSERT_EQ(1u, scene.layers[0].size());
    EXPECT_NE(nullptr, dynamic_cast<Circle*>(scene.layers[0][0]));
    EXPECT_TRUE(scene.layers[1].empty());
}

// An element whose class cannot be used is dropped, not stored as null, so four entries shrink to
// two: e0 becomes a Circle, and e3, which names no class, becomes a plain Shape. A single pointer
// has no such way out and ends up null. The registered but unrelated NotAShape gets the same
// warning as the unregistered Hexagon.
TEST_F(XmlArchiveTest, UnknownClassNamesAreLoggedAndSkipped) {
    LogCapture capture;
    Scene scene;
    readScene(R"(<root><Scene>
        <main class_name="Hexagon"><size v="2"/></main>
        <shapes sz="4">
          <e0 class_name="Circle"><radius v="1"/></e0>
          <e1 class_name="Hexagon"/>
          <e2 class_name="NotAShape"/>
          <e3/>
        </shapes>
      </Scene></root>)",
              scene);
    EXPECT_EQ(nullptr, scene.main);
    ASSERT_EQ(2u, scene.shapes.size());
    EXPECT_NE(nullptr, dynamic_cast<Circle*>(scene.shapes[0]));
    EXPECT_EQ(typeid(Shape), typeid(*scene.shapes[1]));
    for (Shape* s : scene.shapes) EXPECT_NE(nullptr, s);
    EXPECT_TRUE(capture.contains("WARNING: xml_iarchive: unknown class_name 'Hexagon' of 'main' skipped"));
    EXPECT_TRUE(capture.contains("WARNING: xml_iarchive: unknown class_name 'NotAShape' of 'e2' skipped"));
}

// The rule also holds inside an element that is present: tint has no alpha, so it becomes 0 and
// not the old 9, and bounds.top becomes 0 and not the old 1. Vector2 is the exception and keeps
// its value, both in origin and in the new Shape's at.
TEST_F(XmlArchiveTest, MissingMembersReadAsZeroExceptVectors) {
    Scene scene;
    scene.main = new Circle;  // replaced, not leaked
    readScene(R"(<root><Scene>
        <tint r="10" g="20" b="30"/>
        <bounds left="5"/>
        <shapes sz="2"><e0 class_name="Circle"><radius v="4"/></e0></shapes>
        <layers/>
      </Scene></root>)",
              scene);
    EXPECT_EQ(0, scene.count);
    EXPECT_FLOAT_EQ(0.0f, scene.speed);
    EXPECT_EQ("", scene.title);
    EXPECT_FALSE(scene.visible);
    EXPECT_FLOAT_EQ(5.0f, scene.origin.x);  // kept
    EXPECT_FLOAT_EQ(6.0f, scene.origin.y);
    EXPECT_FLOAT_EQ(5.0f, scene.bounds.left);
    EXPECT_FLOAT_EQ(0.0f, scene.bounds.top);
    EXPECT_EQ(10, scene.tint.getRed());
    EXPECT_EQ(30, scene.tint.getBlue());
    EXPECT_EQ(0, scene.tint.getAlpha());
    EXPECT_EQ(0, scene.style.weight);  // an object read from a missing element
    EXPECT_EQ("", scene.style.font);
    // A missing pointer element has no class name: the declared class, with zeros.
    ASSERT_NE(nullptr, scene.main);
    EXPECT_EQ(typeid(Shape), typeid(*scene.main));
    EXPECT_FLOAT_EQ(0.0f, scene.main->size);
    EXPECT_FLOAT_EQ(7.0f, scene.main->at.x);
    // sz promises two: the second is read from a missing element.
    ASSERT_EQ(2u, scene.shapes.size());
    EXPECT_FLOAT_EQ(4.0f, static_cast<Circle*>(scene.shapes[0])->radius);
    EXPECT_EQ(typeid(Shape), typeid(*scene.shapes[1]));
    EXPECT_TRUE(scene.layers.empty());
}

TEST_F(XmlArchiveTest, RefillingMembersDeletesWhatTheyHeld) {
    const char* xml = R"(<root><Scene>
        <main class_name="Circle"/>
        <shapes sz="2"><e0 class_name="Label"/><e1/></shapes>
        <layers sz="2"><e0 sz="1"><e0/></e0><e1 sz="-3"/></layers>
      </Scene></root>)";
    Scene scene;
    scene.shapes = {new Shape, new Shape, new Shape};
    scene.layers = {{new Shape, new Shape}};
    readScene(xml, scene);
    // One for main, two in shapes and one in layers[0]; the negative sz of the second layer counts
    // as empty. Five shapes were alive before the first read and four before the second, so a
    // stable four means the old ones were deleted both times.
    EXPECT_EQ(4, gAliveShapes);
    readScene(xml, scene);
    EXPECT_EQ(4, gAliveShapes);
    EXPECT_EQ(2u, scene.layers.size());
    EXPECT_TRUE(scene.layers[1].empty());
}

TEST_F(XmlArchiveTest, MissingFileIsLoggedAndLeavesTheArchiveUnopened) {
    LogCapture capture;
    QN::XmlIArchive archive("none_xml", "default", false);
    EXPECT_FALSE(archive.isOpened());
    EXPECT_EQ((std::vector<std::string>{"Failed to open file to load xml_iarchive: none_xml"}), capture.lines());
    int value = 5;
    // Reading from an unopened archive behaves like reading a missing element: the variable is set
    // to zero, not left at 5.
    archive >> makeNvp("value", &value);
    EXPECT_EQ(0, value);
}

// The last constructor argument decides whether a missing file is fatal. It has no say over
// malformed XML: the second case passes false and still dies.
TEST(XmlArchiveDeathTest, FatalWhenAskedOrBroken) {
    QN_EXPECT_FATAL(
        {
            xmltest::XmlEnvironment env;
            QN::XmlIArchive archive("none_xml", "default", true);
        },
        "Failed to open file to load xml_iarchive: none_xml");
    QN_EXPECT_FATAL(
        {
            xmltest::XmlEnvironment env;
            env.addFile("broken_xml", "<root><Scene></root>");
            QN::XmlIArchive archive("broken_xml", "default", false);
        },
        "Failed to parse xml");
}

// Turns the walk into a flat list of strings, so nesting shows as matching begin and end entries.
// Strings also record their value, which proves that the pointer handed to the visitor leads to
// the real member.
class RecordingVisitor : public QN::IArchiveVisitor {
public:
    std::vector<std::string> events;
    void begin(const std::string& name) override { events.push_back("begin " + name); }
    void end(const std::string& name) override { events.push_back("end " + name); }
    void visit(QN::nvp<bool> p) override { events.push_back("bool " + p.getName()); }
    void visit(QN::nvp<QN::Color> p) override { events.push_back("color " + p.getName()); }
    void visit(QN::nvp<QN::Rect> p) override { events.push_back("rect " + p.getName()); }
    void visit(QN::nvp<QN::Vector2<float>> p) override { events.push_back("vector " + p.getName()); }
    void visit(QN::nvp<std::string> p) override { events.push_back("string " + p.getName() + "=" + *p.getValue()); }
    void visit(QN::nvp<float> p) override { events.push_back("float " + p.getName()); }
    void visit(QN::nvp<int> p) override { events.push_back("int " + p.getName()); }
};

// The pointer main is visited as the Circle it points to, through the virtual serialize, and
// appears under its member name. Vector elements are named by position, as e0, and the empty
// layers still yields a begin and an end.
TEST_F(XmlArchiveTest, VisitorSeesEveryMemberInOrder) {
    Scene scene;
    scene.main = new Circle;
    scene.shapes = {new Shape};
    RecordingVisitor visitor;
    QN::VisitorArchive archive(&visitor);
    archive << makeNvp("Scene", &scene);
    std::vector<std::string> expected = {
        "begin Scene",  "int count",     "float speed",  "string title=untitled",
        "bool visible", "vector origin", "rect bounds",  "color tint",
        "begin style",  "int weight",    "string font=serif", "end style",
        "begin main",   "float radius",  "color fill",   "float size",
        "vector at",    "end main",      "begin shapes", "begin e0",
        "float size",   "vector at",     "end e0",       "end shapes",
        "begin layers", "end layers",    "end Scene"};
    EXPECT_EQ(expected, visitor.events);
}

}  // namespace
