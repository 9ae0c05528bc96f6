// Scene lists over scenes built in code: boxes that know their size and hit, markers for
// the settings and the element looks.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fatal_test.h"
#include "scene/marker.h"
#include "scene/scene_node.h"
#include "ui/ui_scene_list.h"
#include "ui_fixture.h"

namespace {

using QN::UISceneList;
using QN::UISceneListItem;
using QN::Vector2;
using V2 = Vector2<float>;

// A plain node with a size, hit inside its world rectangle.
class BoxNode : public SG::ISceneNode {
public:
    // Passing a parent hangs the new node under it at once, so the tests can build a whole tree
    // from constructor calls and drop the pointers they don't need, as for "#icon:pic" below a
    // button.
    BoxNode(const std::string& name, const V2& size, SG::ISceneNode* parent = nullptr) : mBox(size) {
        setName(name);
        if (parent != nullptr) parent->addChild(this, true);
    }
    V2 getSize() const override { return mBox; }
    // The rectangle is half open: the left and top edges count, the right and bottom ones don't. A
    // 40 x 40 box at (0, 60) takes (39, 60) but not (40, 60), so boxes that touch never both
    // answer. Rotation and scale play no part; only the world position and the plain size are
    // used.
    bool hitTest(float x, float y, bool /*alphaTest*/) override {
        const V2 p = getWorldPosition();
        return x >= p.x && y >= p.y && x < p.x + mBox.x && y < p.y + mBox.y;
    }

private:
    V2 mBox;
};

// The markers carry the settings in their names, such as "#indent:10", so a test describes a
// scene's settings as a list of strings.
void addMarkers(SG::ISceneNode* node, const std::vector<std::string>& names) {
    for (const std::string& name : names) node->addMarker(new SG::Marker(name));
}

struct SceneShape {
    // Not explicit, and with defaults for all but the mask, so a table row can give a braced list
    // and stop early: {V2(100, 300), 0.0f, {"#indent:10"}} is an unturned mask with one marker and
    // no placeholder.
    SceneShape(const V2& maskSize, float rotation = 0.0f, std::vector<std::string> markers = {},
               bool withPlaceholder = false, const V2& at = V2())
        : mask(maskSize),
          maskRotation(rotation),
          listMarkers(std::move(markers)),
          placeholder(withPlaceholder),
          placeholderAt(at) {}
    V2 mask;
    float maskRotation;
    std::vector<std::string> listMarkers;
    bool placeholder;
    // Read by makeScene just when placeholder is true; otherwise no "#item" node is made and this
    // has no effect.
    V2 placeholderAt;
};

// A root with "#list" away from the origin (the list moves it back) and "#mask" at the origin.
SG::ISceneNode* makeScene(const SceneShape& shape) {
    auto* root = new SG::ISceneNode();
    root->setName("root");
    auto* list = new SG::ISceneNode();
    list->setName("#list");
    list->setPosition(V2(7, 3));
    root->addChild(list, true);
    addMarkers(list, shape.listMarkers);
    auto* mask = new BoxNode("#mask", shape.mask, root);
    // The size given to the mask is the one before turning. A 120 x 200 mask turned by a quarter
    // shows an area 200 wide and 120 high, which is what the turned layout cases count on.
    mask->setRotation(shape.maskRotation);
    if (shape.placeholder) {
        // Stands where the first item should go. The list takes its item offset from this position
        // and the node itself is gone once the list is built.
        auto* item = new SG::ISceneNode();
        item->setName("#item");
        item->setPosition(shape.placeholderAt);
        list->addChild(item, true);
    }
    root->update(0.0f);
    return root;
}

// A row of the given size whose "#btn:buy" covers its first 40 x 40 units.
SG::ISceneNode* makeRow(const V2& size) {
    auto* row = new BoxNode("row", size);
    // std::to_string writes a float with six decimals, so a 200 x 50 row gets
    // "#size:200.000000/50.000000". The item takes its size from this marker, so it has to agree
    // with the box for the positions and the hit area to match.
    addMarkers(row, {"#size:" + std::to_string(size.x) + "/" + std::to_string(size.y)});
    auto* button = new BoxNode("#btn:buy", V2(40, 40), row);
    // The first marker names a resting state, the others a change written as "from>to". Having
    // such change markers is what makes an element interactive, so without them the button would
    // not react to the pointer in these tests.
    addMarkers(button, {"regular", "regular>select", "select>pressed", "pressed>select", "select>regular"});
    return row;
}

// The state's number is the index into the names, so their order has to follow the states: 0
// regular, 1 select, 2 pressed. The item must have an element of the given name, since the result
// of the lookup is used directly.
std::string stateOf(const UISceneListItem* item, const char* element) {
    const char* const names[] = {"regular", "select", "pressed"};
    return names[item->getElement(element)->getState()];
}

// One object listens to both the list and its items and writes into a single log, so a test can
// check the order between the two sources, as in "on second", "click second:buy", "off second".
struct Recorder : QN::UISceneListObserver, QN::UISceneListItemObserver {
    std::vector<std::string> calls;
    void onItemActivated(UISceneList*, UISceneListItem* item) override { calls.push_back("on " + item->getName()); }
    void onItemReleased(UISceneList*, UISceneListItem* item) override { calls.push_back("off " + item->getName()); }
    void onElementClicked(UISceneListItem* item, const std::string& element) override {
        calls.push_back("click " + item->getName() + ":" + element);
    }
};

// A helper that is scrolling as long as the test says, and counts what it is asked.
struct FakeScrolling : QN::ScrollingHelper {
    explicit FakeScrolling(QN::IScrollingList* list) : QN::ScrollingHelper(list) {}
    // Kept in a function static rather than in the object, because the list creates the helper
    // itself through the factory. The log is therefore shared by the lists of a process and has to
    // be emptied between tests, which TearDown does.
    static std::vector<int>& wheel() {
        static std::vector<int> calls;
        return calls;
    }
    // Does nothing on purpose: the helper never moves the list by itself, so each change of offset
    // in a test comes from the test or from the list's own correction.
    void update(float) override {}
    // Sets the flag of the base class that marks the helper as scrolling. The list looks at it
    // during update to decide whether items may be taken up and whether an overshoot may be
    // corrected.
    void setScrolling(bool on) { mScrolling = on ? 1 : 0; }
    void scrollByWheel(bool forward) override { wheel().push_back(forward ? 1 : 0); }
    // Has the signature of a scrolling factory, so it can be handed to setScrollingFactory. The
    // integer argument is ignored, as the fake behaves the same for any value.
    static std::unique_ptr<QN::ScrollingHelper> make(UISceneList& list, int) {
        auto helper = std::make_unique<FakeScrolling>(&list);
        // Asks for the list node once through the interface the helper works with and once through
        // the list, so a list that answered differently through its base would show up here.
        EXPECT_EQ(static_cast<QN::IScrollingList*>(&list)->getListNode(), list.getListNode());
        return helper;
    }
};

class UISceneListTest : public uitest::UITest {
protected:
    // The lists of later tests in the same process get the kinds' own helpers again.
    void TearDown() override {
        // The factory is a static setting of the list class and outlives the fixture, so the value
        // saved in mFactory goes back even if the test replaced it.
        UISceneList::setScrollingFactory(mFactory);
        FakeScrolling::wheel().clear();
        uitest::UITest::TearDown();
    }
    // A shown window at (0, 0) holding a vertical list of three 200 x 50 rows under a
    // 200 x 120 mask, 10 apart.
    UISceneList* makeListInWindow(const std::string& windowName = "win") {
        // The window's name goes in twice, as its id and as the target of its own idle state, so
        // that state sets the window's own transparency to 1. With a name per call, two windows
        // can be open side by side.
        QN::UIWidget* window = loadWindow(R"({ id = ")" + windowName +
                                              R"(", class = "UIWidget", initialState = "onIdle", modal = 0,
            states = { { id = "onIdle", propertyChanges = { { target = ")" +
                                              windowName + R"(", property = "transparency", value = 1 } } } } })",
                                          windowName + "_ui");
        SceneShape shape{V2(200, 120)};
        shape.listMarkers = {"#indent:10"};
        auto* list = new UISceneList("list", makeScene(shape), UISceneList::kStrip, true, window);
        window->addChild(list);
        // Set before the rows go in, so they are placed down the y axis. Each takes 50 units plus
        // the indent of 10, which puts them at y 0, 60 and 120; the pointer positions in the tests
        // are worked out from that.
        list->setOrientation(UISceneList::kVertical);
        const char* const names[] = {"first", "second", "third"};
        for (const char* name : names) list->addItem(new UISceneListItem(makeRow(V2(200, 50)), name));
        list->addObserver(&mRecorder);
        // Activation is reported by the list and clicks by the items, so the recorder has to be
        // registered with both. This runs after the rows are added, because it goes over the items
        // the list holds.
        for (const auto& item : list->getItems()) item->addObserver(&mRecorder);
        return list;
    }
    // One frame as the list sees it. The pointer is set first because update reacts to it, and
    // only this list is updated, so a second window's list stays still unless a test steps it too.
    void step(UISceneList* list, float x, float y, bool down, float dt = 0.05f) {
        controller()->setPointer(V2(x, y), down);
        list->update(dt);
    }
    Recorder mRecorder;
    // Filled when the fixture is constructed, before a test body can install another factory, so
    // it holds the one to restore in TearDown.
    const UISceneList::ScrollingFactory mFactory = UISceneList::getScrollingFactory();
};

TEST_F(UISceneListTest, ItemsAreLaidOutAlongTheAxisFromTheItemOffset) {
    struct Case {
        const char* what;
        int orientation;
        SceneShape shape;
        V2 rowSize;
        std::vector<V2> positions;
        // How far the layout has run along the axis after the last item. The item offset counts at
        // both ends: 5 + 3 * (50 + 10) + 5 = 190, and 180 without an offset.
        float cursor;
        // The lowest offset the list may rest at: the visible length less the layout length, but
        // not above 0. A visible length of 120 and a layout of 190 give -70; 200 and 190 give 0.
        float minScroll;
        // True when the items are longer than the visible area, and also when "#outside" allows
        // pulling past the ends, even if everything fits.
        bool needsScrolling;
    };
    // The first three cases reach the same result in different ways. The visible height is 120
    // each time: given directly, as the width of a 120 x 200 mask on its side, or as 60 scaled by
    // 2. The offset of 5 comes from the placeholder or from the padding. In the last case 100 -
    // 180 gives -80.
    const Case cases[] = {
        {"vertical, offset from the placeholder",
         UISceneList::kVertical,
         {V2(200, 120), 0.0f, {"#indent:10"}, true, V2(0, 5)},
         V2(200, 50),
         {V2(0, 5), V2(0, 65), V2(0, 125)},
         190.0f,
         -70.0f,
         true},
        {"vertical under a mask turned -90 degrees",
         UISceneList::kVertical,
         {V2(120, 200), -90.0f, {"#padding:0/5", "#indent:10"}},
         V2(200, 50),
         {V2(0, 5), V2(0, 65), V2(0, 125)},
         190.0f,
         -70.0f,
         true},
        {"vertical with the mask scaled",
         UISceneList::kVertical,
         {V2(200, 60), 0.0f, {"#area_scale:1/2", "#indent:10", "#padding:0/5"}},
         V2(200, 50),
         {V2(0, 5), V2(0, 65), V2(0, 125)},
         190.0f,
         -70.0f,
         true},
        {"horizontal under a mask turned 90 degrees that holds them all",
         UISceneList::kHorizontal,
         {V2(120, 200), 90.0f, {"#padding:5", "#indent:10"}},
         V2(50, 80),
         {V2(5, 5), V2(65, 5), V2(125, 5)},
         190.0f,
         0.0f,
         false},
        {"horizontal, pulled past its ends",
         UISceneList::kHorizontal,
         {V2(1000, 100), 0.0f, {"#outside:20", "#indent:10"}},
         V2(50, 80),
         {V2(0, 0), V2(60, 0), V2(120, 0)},
         180.0f,
         0.0f,
         true},
        {"horizontal and longer than the mask",
         UISceneList::kHorizontal,
         {V2(100, 300), 0.0f, {"#indent:10"}},
         V2(50, 80),
         {V2(0, 0), V2(60, 0), V2(120, 0)},
         180.0f,
         -80.0f,
         true},
    };
    for (const Case& c : cases) {
        UISceneList list("list", makeScene(c.shape), UISceneList::kStrip, true, nullptr);
        list.setOrientation(c.orientation);
        // Checked before the rows go in. It holds for the "#outside:20" case as well, so being
        // allowed to pull past the ends does not make an empty list scroll.
        EXPECT_FALSE(list.needsScrolling()) << c.what << ": no items";
        // makeScene put the node at (7, 3), so a zero here shows that the list's constructor moved
        // it.
        EXPECT_EQ(list.getListNode()->getPosition(), V2(0, 0)) << c.what;
        // The placeholder must not remain among the rows; just its position lives on as the item
        // offset. Scenes made without one pass this trivially.
        EXPECT_EQ(list.getRootNode()->findChild("#item"), nullptr) << c.what;
        for (size_t i = 0; i < c.positions.size(); ++i) {
            list.addItem(new UISceneListItem(makeRow(c.rowSize), "row" + std::to_string(i)));
        }
        // Stops the test if the count is wrong, because the loop below indexes the items by the
        // number of expected positions.
        ASSERT_EQ(list.getItems().size(), c.positions.size()) << c.what;
        for (size_t i = 0; i < c.positions.size(); ++i) {
            SG::ISceneNode* node = list.getItems()[i]->getNode();
            EXPECT_EQ(node->getParent(), list.getListNode()) << c.what << " item " << i;
            // makeRow calls each node "row", so the numbered name shows that the item gives its
            // own name to the node it takes.
            EXPECT_EQ(node->getName(), "row" + std::to_string(i)) << c.what;
            EXPECT_EQ(node->getPosition(), c.positions[i]) << c.what << " item " << i;
        }
        const V2 cursor = list.getLayoutCursor();
        // Only the component along the axis is compared; the expected number says nothing about
        // the other one.
        EXPECT_FLOAT_EQ(c.orientation == UISceneList::kHorizontal ? cursor.x : cursor.y, c.cursor) << c.what;
        EXPECT_FLOAT_EQ(list.getMinimumScroll(), c.minScroll) << c.what;
        EXPECT_EQ(list.needsScrolling(), c.needsScrolling) << c.what;
    }
}

TEST_F(UISceneListTest, SettingsAreReadFromEveryMarkerOfTheListAndZeroesThatWouldDivideAreRefused) {
    SceneShape shape{V2(100, 100)};
    // A single number fills both halves of a pair, so "#padding:4" means (4, 4). Text after a
    // number is ignored, as in "3.5px". A correction time of -1 is refused and the default of 0.25
    // stays. A scale with a zero half is refused whole: the mask stays 100 x 100 and does not
    // become 200 high.
    shape.listMarkers = {"other",     "#padding:4",     "#indent:3.5px", "#correctionTime:-1", "#toScrolling:2.5",
                         "#outside:", "#area_scale:0/2"};
    UISceneList list("list", makeScene(shape), UISceneList::kBook, true, nullptr);
    EXPECT_EQ(list.getKind(), UISceneList::kBook);
    EXPECT_EQ(list.getItemOffset(), V2(4, 4));
    EXPECT_FLOAT_EQ(list.getIndent(), 3.5f);
    EXPECT_FLOAT_EQ(list.getCorrectionTime(), 0.25f);
    EXPECT_FLOAT_EQ(list.getOutside(), 0.0f);
    EXPECT_EQ(list.getMaskSize(), V2(100, 100));

    shape.listMarkers = {"#correctionTime:0.5", "#area_scale:2"};
    // 7 is not a known kind, and the list falls back to a strip instead of keeping the number. Its
    // scale marker holds one number, which counts for both axes: 100 * 2 = 200.
    UISceneList other("other", makeScene(shape), 7, true, nullptr);
    EXPECT_EQ(other.getKind(), UISceneList::kStrip);
    EXPECT_FLOAT_EQ(other.getCorrectionTime(), 0.5f);
    EXPECT_EQ(other.getMaskSize(), V2(200, 200));

    struct Pair {
        const char* text;
        V2 value;
    };
    // The reader takes a sign, digits and a fraction but no exponent, so "1e5" stops at 1. A half
    // that doesn't start with a number counts as 0, as in "8/x". A lone number is copied to the
    // second half, and a long run of leading zeros does not disturb the value.
    const Pair pairs[] = {{"12", V2(12, 12)},
                          {"3/7", V2(3, 7)},
                          {"-4.5/+2", V2(-4.5f, 2)},
                          {"abc", V2(0, 0)},
                          {"8/x", V2(8, 0)},
                          {"1e5", V2(1, 1)},
                          {"00000000000000000000000000000000000000009", V2(9, 9)},
                          {"", V2(0, 0)}};
    for (const Pair& p : pairs) EXPECT_EQ(QN::parseSceneListPair(p.text), p.value) << p.text;

    // An item of no size keeps the default rather than stacking onto its neighbours.
    auto* node = new BoxNode("empty", V2(1, 1));
    // One zero is enough to drop the whole pair: the height becomes the default 100 too, not the
    // 40 given here.
    addMarkers(node, {"#size:0/40"});
    UISceneListItem empty(node, "");
    EXPECT_EQ(empty.getSize(), V2(100, 100));
    EXPECT_EQ(node->getName(), "empty");
}

TEST_F(UISceneListTest, AMissingSceneListOrMaskIsFatal) {
    auto withoutList = [] {
        auto* root = new SG::ISceneNode();
        new BoxNode("#mask", V2(10, 10), root);
        return root;
    };
    // The list is there and the mask is not, so construction has to get past the first lookup
    // before it fails on the second.
    auto withoutMask = [] {
        auto* root = new SG::ISceneNode();
        new BoxNode("#list", V2(10, 10), root);
        return root;
    };
    // With no scene at all neither node can be found, and the message names the list node. A scene
    // that fails to load from a script, below, ends in the same message.
    QN_EXPECT_FATAL((UISceneList("l", nullptr, 0, true, nullptr)), "Not found #list scene node!");
    QN_EXPECT_FATAL((UISceneList("l", withoutList(), 0, true, nullptr)), "Not found #list scene node!");
    QN_EXPECT_FATAL((UISceneList("l", withoutMask(), 0, true, nullptr)), "Not found #mask scene node!");
    // Built from a UI script whose scene does not load.
    QN_EXPECT_FATAL(loadWindow(R"({ id = "w", class = "UIWidget", childs = {
                        { id = "l", class = "UISceneList", scene = "no_such_scene" } } })"),
                    "Not found #list scene node!");
}

TEST_F(UISceneListTest, ItemsTakeTheirElementsDepthFirstAndANodeOfTheListsSceneIsTheirsAlone) {
    auto* list = new UISceneList("list", makeScene(SceneShape{V2(100, 100)}), 0, true, nullptr);
    // A node of the list's own scene, with elements below it.
    auto* row = new BoxNode("spare", V2(10, 10), list->getRootNode());
    auto* a = new BoxNode("#btn:a", V2(5, 5), row);
    new BoxNode("#icon:pic", V2(5, 5), a);
    new BoxNode("#text:label", V2(5, 5), row);
    auto* b = new BoxNode("#btn:b", V2(5, 5), row);
    new BoxNode("plain", V2(5, 5), row);
    addMarkers(a, {"regular", "regular>select", "select>pressed", "select>regular"});
    addMarkers(b, {"select>pressed"});
    auto* item = new UISceneListItem(row, "entry");
    // Without this detachment the row would have two owners, the list's scene and the item, and
    // deleting both at the end would delete it twice.
    EXPECT_EQ(row->getParent(), nullptr);
    // Looked up by the item's name, because the node has already been renamed from "spare" to
    // "entry".
    EXPECT_EQ(list->getRootNode()->findChild("entry"), nullptr);
    std::vector<std::string> names;
    for (const auto& element : item->getElements()) {
        names.push_back(element->getName() + (element->isInteractive() ? "*" : "") +
                        (element->isButton() ? " btn" : ""));
    }
    // A node comes before its children and those before its next sibling, so "pic", which lies
    // under "a", precedes "label". The part up to the colon is dropped from the name, and "plain"
    // has no such prefix and yields no element. For "b" a single change marker is enough to be
    // interactive; "pic" and "label" have none.
    EXPECT_EQ(names, (std::vector<std::string>{"a* btn", "pic", "label", "b* btn"}));
    // The look follows the state change by change; the same state plays nothing.
    UISceneListItem::Element* element = item->getElement("a");
    element->setState(UISceneListItem::kSelect);
    EXPECT_EQ(a->getMarker("regular>select")->getState(), SG::Marker::Playing);
    // Asking again for the state it already has must start nothing, so the element still counts as
    // coming from select when the next line sends it back to regular.
    element->setState(UISceneListItem::kSelect);
    element->setState(UISceneListItem::kRegular);
    // A new change stops the marker of the one before, so the two looks don't play over each
    // other.
    EXPECT_EQ(a->getMarker("regular>select")->getState(), SG::Marker::Stopped);
    EXPECT_EQ(a->getMarker("select>regular")->getState(), SG::Marker::Playing);
    EXPECT_EQ(a->getMarker("select>pressed")->getState(), SG::Marker::Stopped);
    // The list's scene goes first; the item, never added, still deletes its node once.
    delete list;
    delete item;
}

TEST_F(UISceneListTest, AClickOnAButtonReachesTheItemsObserversAndADragCancelsIt) {
    UISceneList* list = makeListInWindow();
    UISceneListItem* second = list->getItems()[1].get();
    // The second row starts at y 60; its button covers (0..40, 60..100).
    step(list, 10, 70, false);
    EXPECT_EQ(list->getActiveItem(), second);
    EXPECT_EQ(stateOf(second, "buy"), "select");
    step(list, 10, 70, true);
    EXPECT_EQ(stateOf(second, "buy"), "pressed");
    // A shift of one unit on each axis between press and release still counts as a click. The
    // longer move of 4 units further down does not.
    step(list, 11, 71, true);
    step(list, 11, 71, false);
    // After the release the pointer is still over the button, so it goes back to select and not to
    // regular.
    EXPECT_EQ(stateOf(second, "buy"), "select");
    // Off the button with the pointer up: let go.
    step(list, 100, 70, false);
    EXPECT_EQ(list->getActiveItem(), nullptr);
    EXPECT_EQ(stateOf(second, "buy"), "regular");
    EXPECT_EQ(mRecorder.calls, (std::vector<std::string>{"on second", "click second:buy", "off second"}));

    // Pressed and moved 4 units before the release: no click.
    mRecorder.calls.clear();
    step(list, 10, 70, false);
    step(list, 10, 70, true);
    // The item is given up in the frame of the move, while the pointer is still held down, and the
    // button returns to regular without waiting for the release.
    step(list, 14, 70, true);
    EXPECT_EQ(list->getActiveItem(), nullptr);
    EXPECT_EQ(stateOf(second, "buy"), "regular");
    EXPECT_TRUE(list->isMoved());
    // The pointer is still above the button when it is let go. The frame of the release must
    // neither report a click nor take the row up again, hence just two entries in the log.
    step(list, 14, 70, false);
    EXPECT_EQ(mRecorder.calls, (std::vector<std::string>{"on second", "off second"}));

    // Outside the mask nothing is taken up: the third row's button lies below it.
    mRecorder.calls.clear();
    // The third row starts at y 120 and its button reaches to 160, so (10, 130) is on the button.
    // The mask ends at 120, and that alone keeps the row from being activated.
    step(list, 10, 130, false);
    EXPECT_EQ(list->getActiveItem(), nullptr);
    EXPECT_TRUE(mRecorder.calls.empty());
}

TEST_F(UISceneListTest, ACoveredListTakesNoInputButItsSceneKeepsUp) {
    UISceneList* list = makeListInWindow();
    // Loaded second, this window lies over the first at the same place. Its list reports to the
    // same recorder but is never stepped, so the log can stay empty only if the covered list
    // ignores the pointer.
    makeListInWindow("cover");
    list->setAlpha(0.5f);
    step(list, 10, 70, false);
    EXPECT_EQ(list->getActiveItem(), nullptr);
    EXPECT_TRUE(mRecorder.calls.empty());
    // The update that refused the input still passed the widget's alpha on to the scene: 0.5 * 255
    // is 127.5, cut to 127.
    EXPECT_EQ(list->getRootNode()->getColor().getAlpha(), 127);
}

TEST_F(UISceneListTest, AListPulledPastAnEndGlidesBackInTheCorrectionTime) {
    struct Case {
        float from;
        std::vector<float> glide;  // the offset after each frame of 0.125 s
    };
    // The rows take 180 units under a mask of 120, so the offset may rest between -60 and 0. The
    // first frame notices the overshoot without moving. After that 0.125 s is half the correction
    // time of 0.25 s: 30 goes to 15 and then 0, and -100 goes to -80 and then -60. From -20,
    // within the range, nothing moves.
    const Case cases[] = {
        {30.0f, {30.0f, 15.0f, 0.0f, 0.0f}},
        {-100.0f, {-100.0f, -80.0f, -60.0f, -60.0f}},
        {-20.0f, {-20.0f, -20.0f}},
    };
    for (const Case& c : cases) {
        UISceneList* list = makeListInWindow();
        list->setListOffset(c.from);
        for (size_t i = 0; i < c.glide.size(); ++i) {
            // The pointer is kept far outside the mask so that no row is taken up and the movement
            // comes from the correction alone.
            step(list, 500, 500, false, 0.125f);
            EXPECT_FLOAT_EQ(list->getListOffset(), c.glide[i]) << "from " << c.from << " frame " << i;
        }
        // The window goes before the next case, which loads another one under the same name.
        mUI->destroyWidget(list->getParent());
        mUI->update();
    }
}

TEST_F(UISceneListTest, TheScrollingHelperTakesTheWheelAndHoldsTheItemsWhileItScrolls) {
    // Has to come before the list is made: the helper is created by whatever factory is set at
    // that time.
    UISceneList::setScrollingFactory(&FakeScrolling::make);
    UISceneList* list = makeListInWindow();
    ASSERT_NE(list->getScrollingHelper(), nullptr);
    // The wheel messages reach the helper as 1 for forward and 0 for backward, and the press adds
    // nothing to the log. The 0 returned here is the result of processMessage, not the direction.
    EXPECT_EQ(list->processMessage(QN::kUIEventWheelForward), 0);
    EXPECT_EQ(list->processMessage(QN::kUIEventWheelBackward), 0);
    EXPECT_EQ(list->processMessage(QN::kUIEventLeftPressed), 0);
    EXPECT_EQ(FakeScrolling::wheel(), (std::vector<int>{1, 0}));

    // Pulled down by 30: the first row's button covers (0..40, 30..70).
    auto* helper = static_cast<FakeScrolling*>(list->getScrollingHelper());
    helper->setScrolling(true);
    // 30 is past the upper end of 0, so there is something to correct, and the pointer is over the
    // first button. While the helper scrolls, the list must leave both alone.
    list->setListOffset(30.0f);
    step(list, 10, 50, false);
    EXPECT_EQ(list->getActiveItem(), nullptr);
    EXPECT_FALSE(list->isCorrecting());
    helper->setScrolling(false);
    step(list, 10, 50, false);
    EXPECT_EQ(list->getActiveItem(), list->getItems()[0].get());
    // The pointer leaves the button, which releases the row. Only now does the test ask for the
    // correction, with neither a scrolling helper nor an active item in the way.
    step(list, 500, 500, false);
    EXPECT_EQ(list->getActiveItem(), nullptr);
    EXPECT_TRUE(list->isCorrecting());
}

}  // namespace

namespace {

// A plain scene object with the given name, size (in 64-unit steps) and markers.
std::string sceneObject(const std::string& name, float scaleX, float scaleY, const std::string& markers,
                        const std::string& children = "") {
    std::string text = R"(<Object name=")" + name + R"("><Parameters X="0" Y="0" scaleX=")" + std::to_string(scaleX) +
                       R"(" scaleY=")" + std::to_string(scaleY) + R"(" R="1" G="1" B="1" A="1" Enable="1"/>)";
    // Empty children or markers leave their element out altogether. Both arguments are ready-made
    // XML and go in as they are, so calls can be nested to build a tree.
    if (!children.empty()) text += "<Childs>" + children + "</Childs>";
    if (!markers.empty()) text += "<markers>" + markers + "</markers>";
    return text + "</Object>";
}

std::string marker(const std::string& name) { return "<marker><name>" + name + "</name></marker>"; }

TEST_F(UISceneListTest, UIScriptsBuildAListFromItsSceneWithTheirItemsAndSkipWhatDoesNotLoad) {
    // The mask's scale of 2 x 1 gives 128 x 64 in steps of 64, the mask size expected below.
    mFiles.add(
        "/list.xml",
        "<Scene>" + sceneObject("#list", 1, 1, marker("#indent:4")) + sceneObject("#mask", 2, 1, "") + "</Scene>",
        "list_scene");
    // The size marker belongs to the scene and not to "body", so it is found on the row's root,
    // while the button lies one level further down.
    mFiles.add("/row.xml",
               "<Scene>" + sceneObject("body", 1, 1, "", sceneObject("#btn:go", 1, 1, marker("regular>select"))) +
                   "<markers>" + marker("#size:30/20") + "</markers></Scene>",
               "row_scene");
    struct Case {
        const char* keys;
        int kind;
        int orientation;
        int scrolling;
        // Two positions for four entries, since two of them don't load. The second is the size
        // from the marker plus the indent: 30 + 4 = 34 across or 20 + 4 = 24 down.
        std::vector<V2> positions;
    };
    // The last case gives neither type, orientation nor scrolling and so shows the defaults: a
    // horizontal strip with scrolling 0. The package key it has instead changes none of the
    // checked results.
    const Case cases[] = {
        {R"(type = "book", orient = "hor", scrolling = 3)",
         UISceneList::kBook,
         UISceneList::kHorizontal,
         3,
         {V2(0, 0), V2(34, 0)}},
        {R"(type = "strip", orient = "vert")", UISceneList::kStrip, UISceneList::kVertical, 0, {V2(0, 0), V2(0, 24)}},
        {R"(package = "other")", UISceneList::kStrip, UISceneList::kHorizontal, 0, {V2(0, 0), V2(34, 0)}},
    };
    for (const Case& c : cases) {
        // Starts before the window is loaded, because the messages looked for below are written
        // during loading. Each case has its own capture, so lines from an earlier one cannot
        // satisfy the checks.
        LogCapture log;
        QN::UIWidget* window = loadWindow(std::string(R"({ id = "w", class = "UIWidget", childs = {
            { id = "odd", class = "UINoSuchWidget", childs = { { id = "lost", class = "UIWidget" } } },
            { id = "l", class = "UISceneList", scene = "list_scene", )") +
                                          c.keys + R"(, items = {
                { scene = "row_scene", id = "a" }, { scene = "no_such_row", id = "b" }, 7,
                { scene = "row_scene", id = "c" } } } } })");
        ASSERT_NE(window, nullptr) << c.keys;
        // An unknown class loses its whole branch: the child "lost" is of a known class but has no
        // parent to go into. The list after it is still built.
        EXPECT_EQ(window->findChild("odd"), nullptr) << c.keys;
        EXPECT_EQ(window->findChild("lost"), nullptr) << c.keys;
        auto* list = dynamic_cast<UISceneList*>(window->findChild("l"));
        ASSERT_NE(list, nullptr) << c.keys;
        EXPECT_EQ(list->getType(), QN::UIWidget::kTypeSceneList);
        EXPECT_EQ(list->getKind(), c.kind) << c.keys;
        EXPECT_EQ(list->getOrientation(), c.orientation) << c.keys;
        EXPECT_EQ(list->getScrollingBits(), c.scrolling) << c.keys;
        EXPECT_TRUE(list->ownsRoot());
        EXPECT_EQ(list->getMaskSize(), V2(128, 64)) << c.keys;
        ASSERT_EQ(list->getItems().size(), c.positions.size()) << c.keys;
        for (size_t i = 0; i < c.positions.size(); ++i) {
            const UISceneListItem* item = list->getItems()[i].get();
            EXPECT_EQ(item->getSize(), V2(30, 20)) << c.keys;
            EXPECT_EQ(item->getNode()->getPosition(), c.positions[i]) << c.keys << " item " << i;
            ASSERT_EQ(item->getElements().size(), 1u) << c.keys;
            EXPECT_TRUE(item->getElements()[0]->isInteractive()) << c.keys;
        }
        // The skipped entries leave no gap: "c", the fourth in the script, becomes the second item
        // and sits right after "a".
        EXPECT_EQ(list->getItems()[1]->getNode()->getName(), "c");
        const std::vector<std::string> lines = log.lines();
        auto logged = [&](const char* text) {
            return std::any_of(lines.begin(), lines.end(),
                               [&](const std::string& line) { return line.find(text) != std::string::npos; });
        };
        EXPECT_TRUE(logged("UINoSuchWidget")) << c.keys;
        EXPECT_TRUE(logged("no_such_row")) << c.keys;
        mUI->destroyWidget(window);
        mUI->update();
    }
}

}  // namespace
