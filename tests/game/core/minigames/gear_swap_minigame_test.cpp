/*
 * Plays a puzzle of gears on motors: clicking two gears of one type makes them trade places, and a
 * start button runs the motors to try the arrangement. Helpers build the configuration text and
 * the node list, start() loads and enters, then clicks and counted frames move the game on. A swap
 * exchanges the motors at the click, but the gears reach their new places only when the glide
 * ends. The arrangement is judged only while the motors run, so a test waits out the glides and
 * then presses start. Gear numbers in scene(), kTypes and kMotors must agree.
 */
#include "minigames/gear_swap_minigame.h"

#include <gtest/gtest.h>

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

std::string names(const std::vector<std::string>& values) {
    std::string out;
    for (size_t i = 0; i < values.size(); ++i) out += "<v" + std::to_string(i) + " v=\"" + values[i] + "\"/>";
    return out;
}
// Describes one motor: the gear it carries at first, its direction, its starting angle and its
// speed per second. A forward motor lowers the angle as it runs, the other kind raises it.
std::string motor(int gearId, bool forward, float angle, float w) {
    return key("gearid", std::to_string(gearId)) + key("forward", forward ? "true" : "false") +
           key("angle", std::to_string(angle)) + key("w", std::to_string(w));
}

// Big gears a1 and a2 (type 0), small ones b1 and b2 (type 1), each stood on the other's
// motor: motor 0 carries gear 1 and wants a gear named like gear 0, and so on.
const std::string kTypes = list("types", {names({"a1", "a2"}), names({"b1", "b2"})});
// Motors 0 and 1 hold each other's gears, and so do 2 and 3, so one swap per type solves the
// puzzle. The four angles differ so that a gear's turn tells which motor carries it.
const std::string kMotors =
    list("motors", {motor(1, true, 10, 90), motor(0, false, 20, 90), motor(3, false, 30, 60), motor(2, true, 40, 60)});

std::string puzzle(const std::string& more = std::string(), const std::string& motors = kMotors,
                   const std::string& startButton = "start") {
    return key("finish", "done") + key("startButton", startButton) + key("clickSound", "click") +
           key("gearsSound", "gears") + kTypes + motors + more;
}

// Each gear a node of its named node, its turned part a child and a mark in that part whose
// turn tells the frame the part shows.
std::vector<Piece> scene() {
    std::vector<Piece> pieces;
    const char* kinds[] = {"a1", "a2", "b1", "b2"};
    for (int i = 0; i < 4; ++i) {
        const std::string gear = "g" + std::to_string(i);
        pieces.push_back({kinds[i], 0, 0, 0, 0, {}, ""});
        pieces.push_back({gear, 100.0f * i, 0, 5, 5, {0, 10}, kinds[i]});
        pieces.push_back({gear + "_part", 0, 0, 40, 40, {0}, gear});
        pieces.push_back({gear + "_mark", 0, 0, 1, 1, {0, 20, 30}, gear + "_part"});
    }
    pieces.push_back({"start", 500, 0, 40, 40, {0, 30}, ""});
    pieces.push_back({"click", 700, 100, 10, 10, {0, 30}, ""});
    pieces.push_back({"gears", 700, 200, 10, 10, {0, 30}, ""});
    pieces.push_back({"done", 700, 0, 10, 10, {0, 30}, ""});
    return pieces;
}

// The 20, 20 is half of the 40 by 40 part; the gear node itself is only 5 by 5, so its own size
// would not give this point.
Vec middleOf(int gear) { return Vec(100.0f * gear + 20.0f, 20.0f); }
const Vec kStart(520, 20);

// Places set through a turned parent carry a rounding.
void expectAt(const Vec& actual, const Vec& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
}

class GearSwapTest : public minigametest::MinigameViewTest {
protected:
    void start(const std::string& body = puzzle(), const std::vector<Piece>& pieces = scene()) {
        load("SwapTypeMinigameViewExtension", body, pieces);
        enter();
    }
    HOG::SwapTypeMinigameViewExtension& game() { return *minigame<HOG::SwapTypeMinigameViewExtension>(); }
    const HOG::SwapTypeMinigameViewExtension::Element& gear(size_t i) { return game().getElements()[i]; }
    void clickGear(int i) { click(middleOf(i).x, middleOf(i).y); }
    Vec placeOf(int i) { return node("g" + std::to_string(i))->getWorldPosition(); }
    int markOf(int i) { return shownFrame("g" + std::to_string(i) + "_mark"); }
    float turnOf(int i) { return node("g" + std::to_string(i) + "_part")->getRotation(); }
    // Both pairs swapped into their motors' wants, the glides done.
    void swapBoth() {
        clickGear(0);
        clickGear(1);
        // The second pair can be chosen only once the first stands, because a click on a gear
        // selects nothing during a glide. A failed ASSERT leaves only this helper, not the test
        // that called it.
        ASSERT_TRUE(idleUntil([&] { return gear(0).moving == 0 && gear(1).moving == 0; }));
        clickGear(2);
        clickGear(3);
        ASSERT_TRUE(idleUntil([&] { return gear(2).moving == 0 && gear(3).moving == 0; }));
    }
};

TEST_F(GearSwapTest, GearsAreReadByTypeAndNameAndTakeTheirMotorsTurns) {
    start();
    ASSERT_EQ(game().getElements().size(), 4u);
    struct Expect {
        int type, name, motor;
        float turn;
    };
    // Worked out from kMotors and kTypes: motor 1 carries gear 0 at angle 20, so gear 0 expects
    // motor 1 and turn 20. Gear 2 is b1, the first name of type 1, on motor 3 at angle 40.
    const Expect expected[] = {{0, 0, 1, 20}, {0, 1, 0, 10}, {1, 0, 3, 40}, {1, 1, 2, 30}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(gear(i).type, expected[i].type);
        EXPECT_EQ(gear(i).nameIndex, expected[i].name);
        EXPECT_EQ(gear(i).motor, expected[i].motor);
        EXPECT_EQ(turnOf(i), expected[i].turn) << "the turn of the motor carrying it";
        EXPECT_EQ(shownFrame("g" + std::to_string(i)), 10) << "the break frame when first read";
        EXPECT_EQ(gear(i).start, Vec(100.0f * i, 0));
    }
    // Motor k wants what gear k is.
    EXPECT_EQ(game().getMotors()[0].expectedName, 0);
    EXPECT_EQ(game().getMotors()[1].expectedName, 1);
    EXPECT_EQ(game().getMotors()[2].expectedType, 1);
    EXPECT_FALSE(node("start")->isEnabled()) << "the start button shows only while the motors run";
}

TEST_F(GearSwapTest, OnlyALeftReleaseOnAGearOrTheStartButtonIsAnswered) {
    start();
    struct Step {
        const char* what;
        Button button;
        Vec at;
        int32_t answer;
    };
    // The steps run in one game, so their order counts. The third selects gear 0, which is why the
    // same release answers 0 in the fourth. The start button comes last because running gears
    // cannot be chosen.
    const Step steps[] = {
        {"a press on a gear", Button::kPress, middleOf(0), 0},
        {"a hold on a gear", Button::kHold, middleOf(0), 0},
        {"a release on a gear selects it", Button::kRelease, middleOf(0), 1},
        {"a release on the selected gear", Button::kRelease, middleOf(0), 0},
        {"a release beside every gear", Button::kRelease, {200, 300}, 0},
        {"a right-button click on a gear", Button::kRight, middleOf(1), 0},
        {"a release on the start button", Button::kRelease, kStart, 1},
    };
    HOG::IViewExtension& extension = *view->getExtension();
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        EXPECT_EQ(extension.onMouseClick(minigametest::buttonInput(s.at.x, s.at.y, s.button)), s.answer);
        view->update(kFrame);
    }
    EXPECT_EQ(game().getFirst(), -1) << "the release beside the gears let go of the selection";
    EXPECT_TRUE(game().isRunning());
}

TEST_F(GearSwapTest, ASecondGearOfAnotherTypeTakesTheSelectionOver) {
    start();
    clickGear(0);
    EXPECT_EQ(game().getFirst(), 0);
    EXPECT_EQ(markOf(0), 20) << "the selected frame";
    EXPECT_EQ(turnOf(0), 20.0f) << "still at its motor's turn";
    EXPECT_TRUE(node("click")->isPlaying());
    // Gears 0 and 2 are of different types and cannot trade places, so this click begins a new
    // selection instead of a swap.
    clickGear(2);
    EXPECT_EQ(game().getFirst(), 2);
    EXPECT_EQ(game().getSecond(), -1);
    EXPECT_EQ(gear(0).selected, 0);
    EXPECT_EQ(markOf(0), 0);
    EXPECT_EQ(markOf(2), 20);
    EXPECT_EQ(gear(2).moving, 0);
}

TEST_F(GearSwapTest, ATurnedGearLetGoOfKeepsItsMotorsTurn) {
    start();
    click(kStart.x, kStart.y);
    ASSERT_TRUE(idleUntil([&] { return !game().isRunning(); }));
    const float turned = game().getMotors()[1].angle;
    // A run lasts about a second at a speed of 90, which takes motor 1 from 20 to roughly 110.
    ASSERT_GT(turned, 100.0f) << "motor 1 turned gear 0 on from 20";
    clickGear(0);
    ASSERT_EQ(gear(0).selected, 1);
    click(200, 300);
    EXPECT_EQ(gear(0).selected, 0);
    EXPECT_EQ(markOf(0), 0) << "frame 0 shown again";
    EXPECT_EQ(turnOf(0), turned) << "not back at its key angle";
    click(kStart.x, kStart.y);
    idle(1);
    EXPECT_GT(turnOf(0), turned) << "the next run goes on from there";
}

TEST_F(GearSwapTest, AClickWhileOneGearOfAPairIsStillGlidingWaitsForIt) {
    struct Case {
        const char* what;
        Vec at;
        int32_t answer;  // the view's: 2 where neither the minigame nor a trigger took it
    };
    const Case cases[] = {{"beside every gear", {200, 300}, 2}, {"on a gear of the other type", middleOf(2), 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start();
        clickGear(0);
        clickGear(1);
        idle(10);
        // Gear 0 a hair from its place: it arrives a frame before gear 1.
        node("g0")->setWorldPosition(Vec(99.9f, 0));
        // A glide of 100 units in 60 frames covers about 1.7 a frame, more than the 0.1 left to
        // gear 0, while gear 1 has most of its way to go. That gives the state under test: one
        // gear of the pair stands and the other still moves.
        idle(1);
        ASSERT_EQ(gear(0).moving, 0);
        ASSERT_EQ(gear(1).moving, 1);
        EXPECT_EQ(release(c.at.x, c.at.y), c.answer);
        EXPECT_EQ(game().getSecond(), 1) << "the gliding gear keeps its selection";
        EXPECT_EQ(gear(2).selected, 0) << "no new choice while a gear moves";
        ASSERT_TRUE(idleUntil([&] { return gear(1).moving == 0; }));
        expectAt(placeOf(1), Vec(0, 0));
        EXPECT_EQ(game().getSecond(), -1);
        clickGear(2);
        EXPECT_EQ(gear(2).selected, 1) << "chosen once every gear stands";
        leave();
    }
}

TEST_F(GearSwapTest, TwoGearsOfOneTypeGlideToEachOthersPlacesInMoveTime) {
    struct Case {
        const char* moveTime;
        int frames;
    };
    // A second by default; a time of nothing arrives at once.
    const Case cases[] = {{nullptr, 60}, {"0.5", 30}, {"0", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.moveTime != nullptr ? c.moveTime : "default");
        start(puzzle(c.moveTime != nullptr ? key("moveTime", c.moveTime) : std::string()));
        clickGear(0);
        press(middleOf(1).x, middleOf(1).y);
        EXPECT_EQ(release(middleOf(1).x, middleOf(1).y), 1);
        // The release above already ran the first frame of the glide. With a moveTime of 0 that
        // frame also ended it and reset the targets, so they can be read only in the longer cases.
        if (c.frames > 1) {
            EXPECT_EQ(gear(0).target, Vec(100, 0));
            EXPECT_EQ(gear(1).target, Vec(0, 0));
        }
        // This holds from the click on, long before the gears arrive.
        EXPECT_EQ(gear(0).motor, 0) << "the two gears took each other's motors";
        EXPECT_EQ(gear(1).motor, 1);
        EXPECT_EQ(game().getMotors()[0].element, 0);
        EXPECT_EQ(node("g0")->getPosZ(), -1.0f) << "above every gear";
        if (c.frames > 2) {
            // For 60 frames: the release was frame 1 and 29 more make 30, half of the 100 units.
            // The release on gear 2 is frame 31, the 28 frames after it end at 59, and the last
            // two pass 60.
            idle(c.frames / 2 - 1);
            EXPECT_NEAR(placeOf(0).x, 50.0f, 2.0f) << "halfway";
            EXPECT_NEAR(placeOf(1).x, 50.0f, 2.0f);
            // Other clicks wait while they glide.
            EXPECT_EQ(release(middleOf(2).x, middleOf(2).y), 1);
            EXPECT_EQ(game().getFirst(), 0);
            EXPECT_EQ(gear(2).selected, 0);
            idle(c.frames / 2 - 2);
            EXPECT_EQ(gear(0).moving, 1) << "not there a frame early";
        }
        idle(2);
        EXPECT_EQ(gear(0).moving, 0);
        expectAt(placeOf(0), Vec(100, 0));
        expectAt(placeOf(1), Vec(0, 0));
        EXPECT_EQ(gear(0).start, Vec(100, 0));
        EXPECT_EQ(gear(0).target, Vec(-100, -100));
        EXPECT_EQ(game().getFirst(), -1);
        EXPECT_EQ(game().getSecond(), -1);
        EXPECT_EQ(markOf(0), 0) << "deselected on arrival";
        EXPECT_EQ(turnOf(0), 10.0f) << "the turn of the motor it came to";
        EXPECT_EQ(turnOf(1), 20.0f);
        leave();
    }
}

TEST_F(GearSwapTest, TheStartButtonRunsTheMotorsForASecondEvenWhileAGlideIsUnderWay) {
    start();
    clickGear(2);
    clickGear(3);
    ASSERT_EQ(gear(2).moving, 1);
    // Gears 2 and 3 now have the motors that want them, but 0 and 1 still stand on each other's,
    // so this run cannot solve the puzzle.
    EXPECT_EQ(release(kStart.x, kStart.y), 1);
    EXPECT_TRUE(game().isRunning());
    EXPECT_TRUE(node("start")->isEnabled());
    EXPECT_TRUE(node("gears")->isPlaying());
    idle(9);
    // Ten frames of 1/60 s: forward motors turn back, the others on, at their own speeds.
    EXPECT_NEAR(turnOf(0), 20.0f + 15.0f, 0.01f) << "motor 1, not forward, 90 a second";
    EXPECT_NEAR(turnOf(1), 10.0f - 15.0f, 0.01f) << "motor 0, forward";
    EXPECT_NEAR(game().getMotors()[1].angle, turnOf(0), 0.01f) << "the motor keeps the turn";
    clickGear(0);
    EXPECT_EQ(gear(0).selected, 0) << "a running gear is not chosen";
    EXPECT_EQ(game().getFirst(), 2);
    // The 10 frames so far, the click and these 40 stay under the 60 of a full second; the 20
    // further down pass it.
    idle(40);
    EXPECT_TRUE(game().isRunning());
    EXPECT_FALSE(game().isSolved()) << "a wrong arrangement";
    idle(20);
    EXPECT_FALSE(game().isRunning()) << "stopped a little over a second after the press";
    EXPECT_FALSE(node("start")->isEnabled());
    const float stopped = turnOf(0);
    idle(30);
    EXPECT_EQ(turnOf(0), stopped);
    EXPECT_EQ(finishCalls(), 0);
}

TEST_F(GearSwapTest, ARightArrangementIsSolvedOnlyWhileTheMotorsRun) {
    struct Case {
        const char* finishTime;
        int frames;
    };
    // 3 s by default, counted from the frame the run finds it solved.
    const Case cases[] = {{nullptr, 180}, {"0", 1}, {"0.49", 30}};
    // 3 s are 180 frames. For 0.49, frame 29 is at 0.483 s and frame 30 at 0.5 s, so 30 is the
    // first past the time.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.finishTime != nullptr ? c.finishTime : "default");
        start(puzzle(c.finishTime != nullptr ? key("finishTime", c.finishTime) : std::string()));
        swapBoth();
        // Waiting shows that a right arrangement starts nothing by itself; it counts only after
        // the click on the start button.
        idle(30);
        EXPECT_FALSE(game().isSolved()) << "standing still";
        EXPECT_FALSE(game().isFinishStarted());
        click(kStart.x, kStart.y);
        EXPECT_TRUE(game().isFinishStarted());
        EXPECT_TRUE(node("done")->isPlaying());
        expectFinishOnceAfter(c.frames, 120);
        EXPECT_TRUE(lockRaises().empty()) << "this puzzle leaves the lock timer alone";
        EXPECT_TRUE(game().isRunning()) << "once finishing the gears turn for good";
        // An ordinary run stops after about a second. Once the finish has started the motors keep
        // going, so the turn must still change from one frame to the next.
        const float turning = turnOf(0);
        idle(1);
        EXPECT_NE(turnOf(0), turning);
        click(kStart.x, kStart.y);
        EXPECT_TRUE(game().isRunning()) << "the start button is ignored then";
        EXPECT_EQ(gear(0).done, 1);
        leave();
    }
}

TEST_F(GearSwapTest, TheHintSkipsItWhateverEnableHintSays) {
    // The empty string leaves enableHint out. The gears still stand on the wrong motors, so the
    // finish can come only from the skip request, which the next frame takes up.
    for (const char* hint : {"", "false"}) {
        SCOPED_TRACE(hint);
        start(puzzle(key("finishTime", "0") + (hint[0] != '\0' ? key("enableHint", hint) : std::string())));
        idle(1);
        EXPECT_EQ(finishCalls(), 0);
        game().mSkipRequested = 1;
        idle(1);
        EXPECT_EQ(finishCalls(), 1);
        clickGear(0);
        EXPECT_EQ(game().getFirst(), -1) << "a finished gear is not chosen";
        leave();
    }
}

TEST_F(GearSwapTest, ReEnteringMidGlideFinishesTheSwapAndKeepsAFinishedPuzzle) {
    start(puzzle(key("finishTime", "0")));
    clickGear(0);
    // Gear 2 takes the selection over from gear 0, so the click on gear 3 starts a glide of 2 and
    // 3. The leave interrupts it after about a third of its 60 frames.
    clickGear(2);
    clickGear(3);
    idle(20);
    leave();
    enter();
    EXPECT_EQ(markOf(2), 20) << "still selected";
    EXPECT_EQ(markOf(0), 0);
    // The new entry puts gear 2 back where its glide began, and it sets out for 300 again. The
    // motor traded at the click stays with it: its turn is the 30 of motor 2, not the 40 of motor
    // 3.
    expectAt(placeOf(2), Vec(200, 0));
    EXPECT_EQ(turnOf(2), 30.0f) << "the turn of the motor it was given";
    ASSERT_TRUE(idleUntil([&] { return gear(2).moving == 0; }));
    expectAt(placeOf(2), Vec(300, 0));
    expectAt(placeOf(3), Vec(200, 0));
    clickGear(0);
    clickGear(1);
    ASSERT_TRUE(idleUntil([&] { return gear(0).moving == 0; }));
    click(kStart.x, kStart.y);
    ASSERT_EQ(finishCalls(), 1);
    leave();
    enter();
    expectAt(placeOf(0), Vec(100, 0));
    EXPECT_TRUE(node("start")->isEnabled()) << "the motors still run";
    idle(30);
    EXPECT_EQ(finishCalls(), 0) << "entering again calls no finish";
    EXPECT_EQ(shownFrame("done"), 30);
}

TEST_F(GearSwapTest, AConfigurationReadAgainBindsTheGearsAnewAtTheNextEntry) {
    start();
    clickGear(0);
    clickGear(1);
    ASSERT_EQ(gear(0).motor, 0);
    leave();
    // Reading the configuration empties the gear list, so gear() must not be used until enter()
    // has filled it again. The swap made above is dropped too: gear 0 goes from motor 0 back to
    // motor 1.
    view->getExtension()->loadConfig("puzzle_config_xml");
    EXPECT_TRUE(game().getElements().empty()) << "no gear is left over from the old motors";
    EXPECT_EQ(game().getFirst(), -1);
    enter();
    ASSERT_EQ(game().getElements().size(), 4u);
    EXPECT_EQ(gear(0).motor, 1) << "carried as the file says";
    clickGear(2);
    EXPECT_EQ(game().getFirst(), 2);
}

TEST_F(GearSwapTest, MissingNodesMotorsAndGearsWithoutAMotorAreLeftOut) {
    // The capture has to exist before start(), whose loading writes the messages checked below.
    LogCapture log;
    // Motor 1 names a gear that does not exist, motor 2 one already carried: gears 0 and 3
    // are carried by none.
    start(puzzle(
        std::string(),
        list("motors", {motor(1, true, 0, 90), motor(7, true, 0, 90), motor(1, true, 0, 90), motor(2, true, 0, 90)}),
        "nostart"));
    EXPECT_TRUE(log.contains("MINIGAME puzzle_scene. Can't open file nostart"));
    EXPECT_TRUE(log.contains("MINIGAME motor 1 carries gear 7 of 4; it is left out"));
    EXPECT_TRUE(log.contains("MINIGAME motor 2 carries gear 1 of 4; it is left out"));
    EXPECT_TRUE(log.contains("MINIGAME gear 0 has no motor; it is left out"));
    EXPECT_TRUE(log.contains("MINIGAME gear 3 has no motor; it is left out"));
    ASSERT_EQ(game().getElements().size(), 2u);
    ASSERT_EQ(game().getMotors().size(), 2u);
    // Gears 1 and 2 and motors 0 and 3 remain, each pair renumbered 0 and 1, and the two lists
    // must refer to each other by the new numbers. That is why clicking scene gear 1 below selects
    // element 0.
    EXPECT_EQ(game().getMotors()[game().getElements()[0].motor].element, 0);
    EXPECT_EQ(game().getMotors()[game().getElements()[1].motor].element, 1);
    clickGear(0);
    EXPECT_EQ(game().getFirst(), -1) << "a gear left out is not chosen";
    clickGear(1);
    EXPECT_EQ(game().getFirst(), 0);
    EXPECT_EQ(view->getExtension()->onMouseClick(minigametest::buttonInput(kStart.x, kStart.y, Button::kRelease)), 0)
        << "no start button";

    log.clear();
    start(key("finish", "nodone") + key("gearsSound", "nogears") + list("types", {names({"nokind"})}) +
          list("motors", {motor(0, true, 0, 90)}));
    EXPECT_TRUE(log.contains("MINIGAME puzzle_scene. Can't open file nodone"));
    EXPECT_TRUE(log.contains("MINIGAME puzzle_scene. Can't open file nogears"));
    EXPECT_TRUE(log.contains("MINIGAME puzzle_scene. Can't open node nokind"));
    EXPECT_TRUE(log.contains("MINIGAME motor 0 carries gear 0 of 0; it is left out"));
    EXPECT_TRUE(game().getElements().empty());
    // 120 frames are two seconds. With no gears at all none stands wrong, yet nothing may start,
    // because solving is looked for only during a run.
    idle(120);
    EXPECT_FALSE(game().isRunning()) << "a standing mechanism never starts by itself";
}

}  // namespace
