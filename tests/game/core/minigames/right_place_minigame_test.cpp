/*
 * Drives a puzzle of turning controls and draggable elements through its view and checks it
 * against small scenes built in code. Helpers write the puzzle's keys as text and list the scene's
 * nodes; start loads both and enters, and each test then clicks, drags and lets frames pass. State
 * is read from the extension's controls, elements and zones, and the visible result from node
 * positions, rotations, depths and frames. The usual path is to turn w1 once and w2 twice, drop
 * the elements into their zones, then count finish calls. Frames last a sixtieth of a second, so
 * the frame counts follow from the speeds and times in the keys.
 */
#include "minigames/right_place_minigame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "log_capture.h"
#include "minigame_view_fixture.h"

namespace {

using minigametest::Button;
using minigametest::key;
using minigametest::list;
using minigametest::Piece;

using Vec = QN::Vector2<float>;

// The arguments come as left, top, right, bottom, but the attributes are written top, left,
// bottom, right. For rect(100, 0, 160, 60) v0 is 0, v1 is 100, v2 is 60 and v3 is 160.
std::string rect(float left, float top, float right, float bottom) {
    return "<rect v0=\"" + std::to_string(top) + "\" v1=\"" + std::to_string(left) + "\" v2=\"" +
           std::to_string(bottom) + "\" v3=\"" + std::to_string(right) + "\"/>";
}
// Angles are given in quarter turns, not degrees: 1 means 90 and 2 means 180. The area is appended
// as it is, so it must already be a rect element.
std::string zone(const std::string& first, int firstAngle, const std::string& second, int secondAngle,
                 const std::string& element, const std::string& area) {
    return key("firstControl", first) + key("fControlAngleID", std::to_string(firstAngle)) +
           key("secondControl", second) + key("sControlAngleID", std::to_string(secondAngle)) +
           key("elementName", element) + area;
}

// The left zone takes "red" with w1 at a quarter turn and w2 at a half; the lower one "blue"
// with the same turns.
const std::string kRedZone = zone("w1", 1, "w2", 2, "red", rect(100, 0, 160, 60));
// The controls are named in the opposite order to the red zone, yet the turns asked for are the
// same: w1 at 1 and w2 at 2. One call of openZones therefore serves both zones.
const std::string kBlueZone = zone("w2", 2, "w1", 1, "blue", rect(100, 100, 160, 160));

// Without arguments this gives a solvable puzzle that leaves finishTime at its default. An empty
// zones text leaves the activeZones key out altogether. At 900 degrees a second a control moves 15
// degrees a frame, so a quarter takes 6 frames.
std::string puzzle(const std::string& more = std::string(),
                   const std::string& zones = list("activeZones", {kRedZone, kBlueZone})) {
    return key("finish", "done") + key("controls", "wheels") + key("elements", "blocks") + key("controlsW", "900") +
           key("putSound", "put") + zones + more;
}

// Tests look for frame 10 on a placed block's face and for frame 30 at the end of the finish
// animation, so both numbers have to stay in this list.
const std::vector<int> kFrames = {0, 10, 30};

// The wheels at the left; each block a holder at the right whose face gives its size.
std::vector<Piece> scene() {
    // Positions are relative to the parent named last: red_face at (0, 0) under red stands at
    // (300, 0). The holders are only 5x5, so a press at a face's middle, 20 in from its corner,
    // lands on the element only if the face's 40x40 counts. Order matters too, as one test changes
    // w1 by its index 1.
    return {{"wheels", 0, 0, 0, 0, {}, ""},         {"w1", 0, 0, 40, 40, {0}, "wheels"},
            {"w2", 0, 100, 40, 40, {0}, "wheels"},  {"blocks", 0, 0, 0, 0, {}, ""},
            {"red", 300, 0, 5, 5, {}, "blocks"},    {"red_face", 0, 0, 40, 40, kFrames, "red"},
            {"blue", 300, 100, 5, 5, {}, "blocks"}, {"blue_face", 0, 0, 40, 40, kFrames, "blue"},
            {"put", 700, 300, 10, 10, kFrames, ""}, {"done", 700, 0, 10, 10, kFrames, ""}};
}

// Middles worked out from scene and the zone rectangles: w2 at (0, 100) and 40 wide gives (20,
// 120), and the red zone from (100, 0) to (160, 60) gives (130, 30). Moving a piece or a zone
// means changing these as well.
const Vec kW1(20, 20), kW2(20, 120), kRed(320, 20), kBlue(320, 120), kRedZoneMiddle(130, 30), kBlueZoneMiddle(130, 130);

class RightPlaceTest : public minigametest::MinigameViewTest {
protected:
    void start(const std::string& body = puzzle(), const std::vector<Piece>& pieces = scene()) {
        load("RightPlaceMinigameViewExtension", body, pieces);
        enter();
    }
    HOG::RightPlaceMinigameViewExtension& game() { return *minigame<HOG::RightPlaceMinigameViewExtension>(); }
    // Indexes follow the scene's order: control 0 is w1 and 1 is w2, as element 0 is red and 1 is
    // blue.
    const HOG::RightPlaceMinigameViewExtension::Control& control(size_t i) { return game().getControls()[i]; }
    const HOG::RightPlaceMinigameViewExtension::Element& element(size_t i) { return game().getElements()[i]; }
    // Pressed, then left to turn until it stands.
    void turn(Vec at) {
        click(at.x, at.y);
        // A press on a control that is still turning is ignored, so without this wait two turns of
        // w2 in a row would count as one.
        ASSERT_TRUE(idleUntil([&] { return control(0).turning == 0 && control(1).turning == 0; }));
    }
    // Leaves w1 at 90 degrees and w2 at 180, which is what both default zones ask for.
    void openZones() {
        turn(kW1);
        turn(kW2);
        turn(kW2);
    }
    void dragTo(Vec from, Vec to) { drag(from.x, from.y, to.x, to.y); }
    // Gives the holder's corner, not the point where it is grabbed: red at home reads (300, 0)
    // although it is pressed at (320, 20).
    Vec placeOf(const std::string& name) { return node(name)->getWorldPosition(); }
};

TEST_F(RightPlaceTest, PressesTurnControlsAndPickElementsWhileHoldAndReleaseAnswerNothing) {
    start();
    struct Step {
        const char* what;
        Button button;
        Vec at;
        int32_t answer;
    };
    // The rows share one running puzzle, so their order counts. The fourth needs the turn begun by
    // the third, and the release needs the element picked up two rows before. The point (200, 300)
    // lies outside both zones, so the drop cannot place anything.
    const Step steps[] = {
        {"a press on nothing", Button::kPress, {200, 300}, 0},
        {"a release with nothing dragged", Button::kRelease, {200, 300}, 0},
        {"a press on a control turns it", Button::kPress, kW1, 1},
        {"a press on a control still turning", Button::kPress, kW1, 0},
        {"a press on an element picks it up", Button::kPress, kRed, 1},
        {"a hold drags it, unanswered", Button::kHold, {200, 300}, 0},
        {"its release drops it, unanswered", Button::kRelease, {200, 300}, 0},
        {"a right-button click is no press", Button::kRight, kW2, 0},
    };
    // The extension's own answer, as the view asks it.
    HOG::IViewExtension& extension = *view->getExtension();
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        EXPECT_EQ(extension.onMouseClick(minigametest::buttonInput(s.at.x, s.at.y, s.button)), s.answer);
        // A single frame turns w1 by 15 of its 90 degrees, which keeps it turning when the next
        // row presses it again.
        view->update(kFrame);
    }
    EXPECT_EQ(control(0).angleId, 1);
    EXPECT_EQ(control(1).angleId, 0);
    EXPECT_EQ(element(0).dragged, 0);
    EXPECT_TRUE(element(0).returnAnimation->isPlaying()) << "dropped nowhere: on its way home";
}

TEST_F(RightPlaceTest, AControlTurnsAQuarterAtItsSpeedAndComesRoundToNothing) {
    struct Case {
        const char* speed;
        float afterOneFrame;
    };
    // Degrees a second, 5 by default; a speed of nothing snaps to the quarter at once.
    const Case cases[] = {{nullptr, 5.0f / 60.0f}, {"900", 15.0f}, {"0", 90.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed != nullptr ? c.speed : "default");
        // Written by hand because puzzle always sets controlsW to 900, which would hide the
        // default speed.
        std::string body = key("controls", "wheels") + key("elements", "blocks");
        if (c.speed != nullptr) body += key("controlsW", c.speed);
        start(body);
        press(kW1.x, kW1.y);
        // The press itself lets one frame pass, so the angle is already the speed divided by 60:
        // 900 gives 15 degrees.
        EXPECT_NEAR(control(0).angle, c.afterOneFrame, 1e-3f);
        EXPECT_NEAR(node("w1")->getRotation(), c.afterOneFrame, 1e-3f);
        leave();
    }
    LogCapture log;
    start();
    // The fourth quarter ends at 360 degrees, which must read as quarter 0 and angle 0, not as 4
    // and 360.
    for (int quarter : {1, 2, 3, 0}) {
        SCOPED_TRACE(quarter);
        turn(kW1);
        EXPECT_EQ(control(0).angleId, quarter);
        EXPECT_EQ(control(0).angle, 90.0f * quarter) << "exactly on the quarter";
        EXPECT_EQ(node("w1")->getRotation(), 90.0f * quarter);
        EXPECT_TRUE(log.contains("MINIGAMEmAngleID = " + std::to_string(quarter)));
    }
    EXPECT_EQ(control(1).angleId, 0) << "the other control stood still";
}

TEST_F(RightPlaceTest, AControlStartsAtItsNodesTurnAndTurnsOnToTheNextQuarter) {
    struct Case {
        int turn;
        int angleId;
        // Where one click brings the control: from 200 it goes 70 degrees to 270, and from 330 it
        // goes 30 to a full circle, which reads as 0.
        float next;
    };
    // Whole quarters of the node's turn give the quarter; a turn between them turns on up to
    // the next one.
    const Case cases[] = {{90, 1, 180.0f}, {200, 2, 270.0f}, {330, 3, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.turn);
        std::vector<Piece> pieces = scene();
        // Index 1 is w1 in scene. The number of a control's single key frame comes out as its
        // node's turn in degrees.
        pieces[1].keyFrames = {c.turn};
        start(puzzle(), pieces);
        EXPECT_EQ(control(0).angleId, c.angleId);
        EXPECT_EQ(control(0).angle, static_cast<float>(c.turn));
        turn(kW1);
        EXPECT_EQ(control(0).angle, c.next);
        leave();
    }
}

TEST_F(RightPlaceTest, AZoneTakesOnlyItsElementAndOnlyWithBothControlsAtItsQuarters) {
    struct Case {
        const char* what;
        std::vector<Vec> turns;
        Vec from, to;
        bool placed;
    };
    // The red zone wants w1 at 1 and w2 at 2, so each refused row breaks one condition and keeps
    // the others. The last row drops on the bottom right corner of the rectangle, which still
    // counts as inside.
    const Case cases[] = {
        {"its element with both quarters", {kW1, kW2, kW2}, kRed, kRedZoneMiddle, true},
        {"the second control a quarter short", {kW1, kW2}, kRed, kRedZoneMiddle, false},
        {"the first control a quarter past", {kW1, kW1, kW2, kW2}, kRed, kRedZoneMiddle, false},
        {"another element", {kW1, kW2, kW2}, kBlue, kRedZoneMiddle, false},
        {"outside every zone", {kW1, kW2, kW2}, kRed, {200, 300}, false},
        {"the zone's own edge", {kW1, kW2, kW2}, kRed, {160, 60}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start();
        for (Vec at : c.turns) turn(at);
        dragTo(c.from, c.to);
        // Red starts at y 20 and blue at y 120, so the starting point tells which element the row
        // drags.
        const size_t moved = c.from.y == kRed.y ? 0 : 1;
        EXPECT_EQ(element(moved).placed, c.placed ? 1 : 0);
        EXPECT_EQ(game().getZones()[0].filled, c.placed ? 1 : 0);
        EXPECT_EQ(control(0).locked, c.placed ? 1 : 0);
        EXPECT_EQ(control(1).locked, c.placed ? 1 : 0);
        EXPECT_EQ(node("put")->isPlaying(), c.placed);
        // The flight home takes no more than 30 frames, so after 40 a refused element has landed.
        idle(40);
        if (c.placed) {
            // The element snaps to the zone's top left corner wherever inside it was dropped, so
            // the row that releases at (160, 60) ends at (100, 0) too.
            EXPECT_EQ(placeOf(moved == 0 ? "red" : "blue"), Vec(100, 0)) << "at the zone's corner";
            EXPECT_EQ(shownFrame("red_face"), 10) << "the block frame";
        } else {
            EXPECT_EQ(placeOf(moved == 0 ? "red" : "blue"), moved == 0 ? Vec(300, 0) : Vec(300, 100)) << "back home";
        }
        leave();
    }
}

TEST_F(RightPlaceTest, PlacedElementsAndLockedControlsIgnorePresses) {
    start();
    openZones();
    dragTo(kRed, kRedZoneMiddle);
    ASSERT_EQ(element(0).placed, 1);
    click(kW1.x, kW1.y);
    click(kW2.x, kW2.y);
    // A quarter takes 6 frames, so a control that had accepted the click would show it by now.
    idle(20);
    EXPECT_EQ(control(0).angleId, 1) << "locked for good";
    EXPECT_EQ(control(1).angleId, 2);
    EXPECT_EQ(press(kRedZoneMiddle.x, kRedZoneMiddle.y), 0) << "a placed element is not picked up";
    release(kRedZoneMiddle.x, kRedZoneMiddle.y);
    EXPECT_EQ(placeOf("red"), Vec(100, 0));
}

TEST_F(RightPlaceTest, AFilledZoneSendsTheElementHomeWithoutTryingTheZonesAfterIt) {
    // A third zone over the first one would take "blue"; the first, filled, is met first.
    const std::string zones =
        list("activeZones", {kRedZone, kBlueZone, zone("w1", 1, "w2", 2, "blue", rect(100, 0, 160, 60))});
    start(puzzle(std::string(), zones));
    openZones();
    dragTo(kRed, kRedZoneMiddle);
    ASSERT_EQ(game().getZones()[0].filled, 1);
    // Both controls still stand at the turns the third zone asks for and blue is its element, so
    // the filled first zone is the one thing in the way.
    dragTo(kBlue, kRedZoneMiddle);
    EXPECT_EQ(element(1).placed, 0);
    EXPECT_EQ(game().getZones()[2].filled, 0);
    idle(40);
    EXPECT_EQ(placeOf("blue"), Vec(300, 100));
}

TEST_F(RightPlaceTest, ADropElsewhereFliesHomeAlongACurveInFrontOfTheRest) {
    start();
    press(kRed.x, kRed.y);
    // Red was grabbed 20 in from its corner on both axes, so holding at (320, 320) puts that
    // corner at (300, 300).
    hold(320, 320);
    release(320, 320);
    // From (300, 300) straight up to (300, 0): the bow stands 150 to the right of the way's
    // middle, the way home turned a quarter.
    ASSERT_TRUE(element(0).returnAnimation->isPlaying());
    EXPECT_EQ(node("red_face")->getPosZ(), -100000.0f) << "away from home it draws above the rest";
    // The curve leans towards its bow: furthest out, halfway home, at a quarter of the bow.
    Vec furthest = placeOf("red");
    for (int i = 0; i < 30; ++i) {
        idle(1);
        if (placeOf("red").x > furthest.x) furthest = placeOf("red");
    }
    // A quadratic curve from (300, 300) to (300, 0) with its bow at (450, 150) has its middle at x
    // = 300/4 + 450/2 + 300/4 = 375. The tolerance is there because places are sampled once a
    // frame.
    EXPECT_NEAR(furthest.x, 375.0f, 0.5f);
    EXPECT_NEAR(furthest.y, 150.0f, 0.5f);
    EXPECT_EQ(placeOf("red"), Vec(300, 0));
    EXPECT_EQ(node("red_face")->getPosZ(), 0.0f) << "at home its own depth again";
}

TEST_F(RightPlaceTest, ADropRightAtHomeOrNearItStaysThereAtItsOwnDepth) {
    struct Case {
        const char* what;
        Vec releaseAt;
        Vec expected;
    };
    // Pressed without a hold, the element never left home: there is no flight to make.
    const Case cases[] = {{"released where it was picked", kRed, Vec(300, 0)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start();
        press(kRed.x, kRed.y);
        release(c.releaseAt.x, c.releaseAt.y);
        EXPECT_FALSE(element(0).returnAnimation->isPlaying());
        EXPECT_EQ(placeOf("red"), c.expected);
        // The way home has no length here, and taking a direction from it would divide zero by
        // zero and give NaN.
        EXPECT_FALSE(std::isnan(element(0).position.x) || std::isnan(element(0).position.y));
        EXPECT_EQ(node("red_face")->getPosZ(), 0.0f);
        leave();
    }
    // Held 3 units from home, it keeps its own depth while it flies back.
    start();
    press(kRed.x, kRed.y);
    hold(kRed.x + 3, kRed.y);
    release(kRed.x + 3, kRed.y);
    // Three units is too near for the raised depth, unlike the 300 units of the curved flight,
    // which draws at -100000.
    EXPECT_EQ(node("red_face")->getPosZ(), 0.0f);
    idle(30);
    EXPECT_EQ(placeOf("red"), Vec(300, 0));
}

TEST_F(RightPlaceTest, SolvedPlaysTheFinishAndFinishesOnceAfterFinishTime) {
    struct Case {
        const char* finishTime;
        int framesAfterSolved;
    };
    // 5 s by default, counted from the solving drop's own frame.
    const Case cases[] = {{nullptr, 300}, {"0", 1}, {"0.49", 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.finishTime != nullptr ? c.finishTime : "default");
        start(puzzle(c.finishTime != nullptr ? key("finishTime", c.finishTime) : std::string()));
        openZones();
        dragTo(kRed, kRedZoneMiddle);
        // One filled zone of two must not start the finish.
        EXPECT_FALSE(game().isFinishStarted());
        dragTo(kBlue, kBlueZoneMiddle);
        EXPECT_TRUE(game().isSolved());
        EXPECT_TRUE(node("done")->isPlaying());
        // The time is rounded up to whole frames: 0.49 s is 29.4 frames, so the finish comes on
        // the 30th. A time of 0 still needs one frame.
        expectFinishOnceAfter(c.framesAfterSolved);
        EXPECT_TRUE(lockRaises().empty()) << "this puzzle leaves the lock timer alone";
        EXPECT_EQ(shownFrame("done"), 30) << "held at its end";
        leave();
    }
    // Without zones there is nothing to fill.
    start(puzzle(key("finishTime", "0"), std::string()));
    // Entering alone does not finish a puzzle without zones; the first update does.
    EXPECT_EQ(finishCalls(), 0);
    idle(1);
    EXPECT_EQ(finishCalls(), 1);
}

TEST_F(RightPlaceTest, TheHintSkipsItWhateverEnableHintSays) {
    // The empty entry leaves the enableHint key out, while the other writes it as false.
    for (const char* hint : {"", "false"}) {
        SCOPED_TRACE(hint);
        start(puzzle(key("finishTime", "0") + (hint[0] != '\0' ? key("enableHint", hint) : std::string())));
        idle(1);
        // The zones are unfilled, so a finish time of 0 does not finish by itself. The call after
        // the next frame can then come only from the skip.
        EXPECT_EQ(finishCalls(), 0);
        game().mSkipRequested = 1;
        idle(1);
        EXPECT_EQ(finishCalls(), 1);
        leave();
    }
}

TEST_F(RightPlaceTest, ReEnteringKeepsTurnsPlacesAndAFinishedPuzzle) {
    start(puzzle(key("finishTime", "0")));
    openZones();
    dragTo(kRed, kRedZoneMiddle);
    leave();
    enter();
    EXPECT_EQ(node("w1")->getRotation(), 90.0f) << "a new scene's control shows its kept turn";
    EXPECT_EQ(node("w2")->getRotation(), 180.0f);
    EXPECT_EQ(shownFrame("red_face"), 10);
    // The new scene plays every node: the kept state must outlast its tracks.
    idle(30);
    EXPECT_EQ(node("w1")->getRotation(), 90.0f) << "still at its kept turn after some frames";
    EXPECT_EQ(node("w2")->getRotation(), 180.0f);
    EXPECT_EQ(shownFrame("red_face"), 10) << "a placed block's face stays at blockFrame";
    EXPECT_EQ(placeOf("red"), Vec(100, 0));
    dragTo(kBlue, kBlueZoneMiddle);
    // With a finish time of 0 the drop's own frame already reaches the finish, so no idle is
    // needed before this check.
    ASSERT_EQ(finishCalls(), 1);
    leave();
    enter();
    idle(30);
    // The count read 1 before leaving and starts anew on entering, so 0 means that the kept puzzle
    // did not report its finish again.
    EXPECT_EQ(finishCalls(), 0) << "entering again calls no finish";
    EXPECT_EQ(shownFrame("done"), 30);
}

TEST_F(RightPlaceTest, NodesAndControlsTheSceneLacksAreLoggedAndNeverOpenAZone) {
    LogCapture log;
    // Both turns asked for are 0, where w1 already stands, so the missing control alone keeps this
    // zone shut.
    start(puzzle(std::string(), list("activeZones", {zone("w1", 0, "ghost", 0, "red", rect(100, 0, 160, 60))})));
    EXPECT_TRUE(log.contains("Can't find control ghost"));
    dragTo(kRed, kRedZoneMiddle);
    EXPECT_EQ(element(0).placed, 0) << "a zone without its controls takes nothing";
    // As long as the default finish time of 5 s, so a finish started by mistake would have been
    // called by now.
    idle(300);
    EXPECT_EQ(finishCalls(), 0);

    // Cleared so that the messages below can come only from the second start.
    log.clear();
    start(key("controls", "nowheels") + key("elements", "noblocks") + key("finish", "nodone") +
          key("putSound", "noput"));
    EXPECT_TRUE(log.contains("MINIGAME: Can't find node nowheels in puzzle_scene_xml"));
    EXPECT_TRUE(log.contains("MINIGAME: Can't find node noblocks in puzzle_scene_xml"));
    EXPECT_TRUE(log.contains("MINIGAME puzzle_scene. Can't find node nodone"));
    EXPECT_TRUE(log.contains("MINIGAME puzzle_scene. Can't find node noput"));
    EXPECT_TRUE(game().getControls().empty());
    EXPECT_TRUE(game().getElements().empty());
    EXPECT_EQ(view->getExtension()->onMouseClick(minigametest::buttonInput(kW1.x, kW1.y, Button::kPress)), 0);
}

}  // namespace
