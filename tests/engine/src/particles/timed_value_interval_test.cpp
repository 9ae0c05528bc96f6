/*
 * Pins down the arithmetic of TimedValueInterval and ValueRange, for floats and for colours whose
 * channels are bytes. A curve has a counted number of lines, each a list of points in time;
 * getValue interpolates on one line and getMeanValue averages over the counted lines. Where exact
 * values matter, the tests empty a curve with clear and add their own points; elsewhere they use
 * the start lines the constructor lays. The archive tests send curves through XML and read
 * hand-written files whose sizes disagree with their contents.
 */
#include <gtest/gtest.h>

#include <string>

#include "fatal_test.h"
#include "particles/timed_value_interval.h"
#include "foundation/random.h"
#include "xml_test_files.h"

namespace {

using QN::Color;
using FloatCurve = QN::TimedValueInterval<float>;
using ColorCurve = QN::TimedValueInterval<Color>;
using QN::makeNvp;

FloatCurve makeCurve(std::initializer_list<std::pair<int, float>> points) {
    FloatCurve curve(1, 0.0f, 0.0f);
    curve.clear();
    for (auto& p : points) curve.addPoint(0, p.first, p.second);
    return curve;
}

TEST(TimedValueIntervalTest, ValuesBetweenAndBeyondThePoints) {
    struct Case {
        const char* name;
        FloatCurve curve;
        int time;
        float expected;
    };
    // In the tie rows, time 50 has the points 5 and 7. Asking for 50 starts from the last of them
    // and gives 7; asking for 49 heads for the first and gives 1 + (5 - 1) * 49 / 50 = 4.92.
    Case cases[] = {
        {"middle", makeCurve({{0, 1}, {100, 3}}), 50, 2.0f},
        {"first point", makeCurve({{0, 1}, {100, 3}}), 0, 1.0f},
        {"last point", makeCurve({{0, 1}, {100, 3}}), 100, 3.0f},
        {"after the end keeps the end", makeCurve({{0, 1}, {100, 3}}), 150, 3.0f},
        {"before the start keeps the start", makeCurve({{0, 1}, {100, 3}}), -10, 1.0f},
        {"stored out of order", makeCurve({{100, 3}, {0, 1}}), 50, 2.0f},
        {"tie: the last of equal time is lo", makeCurve({{0, 1}, {50, 5}, {50, 7}, {100, 9}}), 50, 7.0f},
        {"tie: the first of equal time is hi", makeCurve({{0, 1}, {50, 5}, {50, 7}, {100, 9}}), 49, 4.92f},
        {"one point", makeCurve({{30, 6}}), 90, 6.0f},
        {"no points", makeCurve({}), 10, 0.0f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(c.expected, c.curve.getValue(0, c.time), 1e-5f) << c.name;
    }
}

TEST(TimedValueIntervalTest, ColourLerpUsesByteArithmetic) {
    ColorCurve curve(1, Color(), Color());
    curve.clear();
    curve.addPoint(0, 0, Color(200, 0, 0, 255));
    curve.addPoint(0, 100, Color(100, 0, 0, 255));
    Color mid = curve.getValue(0, 50);
    // 200 * 127 / 255 + 100 * 127 / 255, each truncated: not the exact mean 150.
    EXPECT_EQ(148, mid.getRed());
    EXPECT_EQ(254, mid.getAlpha());

    ColorCurve empty(2, Color(), Color());
    empty.clear();
    EXPECT_EQ(0u, empty.getValue(1, 50).argb);
}

TEST(TimedValueIntervalTest, StartLinesStepDownFromTheMiddle) {
    FloatCurve curve(3, 0.0f, 90.0f);
    ASSERT_EQ(3, curve.getLinesCount());
    const float expected[] = {45.0f, 15.0f, -15.0f};
    for (int line = 0; line < 3; ++line) {
        for (int t : {0, 50, 100}) EXPECT_FLOAT_EQ(expected[line], curve.getValue(line, t)) << line << " at " << t;
    }
    // Channel bytes wrap and halve by truncation.
    ColorCurve colour(1, Color(10, 250, 0, 0), Color(21, 4, 255, 0));
    Color v = colour.getValue(0, 0);
    EXPECT_EQ(15, v.getRed());     // 10 + 11 / 2
    EXPECT_EQ(255, v.getGreen());  // 250 + ((4 - 250) wraps to 10) / 2
    EXPECT_EQ(127, v.getBlue());
}

TEST(TimedValueIntervalTest, MeanOverCountedLines) {
    FloatCurve curve(2, 0.0f, 0.0f);
    curve.clear();
    curve.addPoint(0, 0, 2.0f);
    curve.addPoint(1, 0, 4.0f);
    EXPECT_FLOAT_EQ(3.0f, curve.getMeanValue(40));
    curve.setSingleLine(true);
    EXPECT_EQ(1, curve.getLinesCount());
    EXPECT_FLOAT_EQ(2.0f, curve.getMeanValue(40));

    ColorCurve colour(2, Color(), Color());
    colour.clear();
    // The reds add up to 300, which would wrap to 44 in a byte and give a mean of 22.
    colour.addPoint(0, 0, Color(200, 0, 0, 0));
    colour.addPoint(1, 0, Color(100, 0, 0, 0));
    // Summed without wrap-around.
    EXPECT_EQ(150, colour.getMeanValue(0).getRed());

    FloatCurve none(0, 0.0f, 10.0f);
    EXPECT_FLOAT_EQ(0.0f, none.getMeanValue(50));
    ColorCurve noColour(0, Color(), Color(100));
    EXPECT_EQ(0u, noColour.getMeanValue(50).argb);
}

TEST(TimedValueIntervalTest, CopyIsDeep) {
    FloatCurve* original = new FloatCurve(makeCurve({{0, 1}, {100, 3}}));
    FloatCurve copy(*original);
    FloatCurve assigned;
    assigned = *original;
    // Shared points would still give the right values until the original is deleted, so identity
    // is checked first.
    ASSERT_NE(original->getLines()[0][0], copy.getLines()[0][0]);
    delete original;  // The copies keep their own points.
    EXPECT_FLOAT_EQ(2.0f, copy.getValue(0, 50));
    EXPECT_FLOAT_EQ(2.0f, assigned.getValue(0, 50));
}

TEST(TimedValueIntervalTest, NegativeLineCountGivesNoLines) {
    FloatCurve curve(-3, 0.0f, 10.0f);
    EXPECT_EQ(0, curve.getLinesCount());
    EXPECT_TRUE(curve.getLines().empty());
}

TEST(TimedValueIntervalDeathTest, LineIndexOutsideTheCountIsFatal) {
    FloatCurve curve(2, 0.0f, 10.0f);
    // The last argument must match the Line field of the fatal report, so 183 and 213 have to
    // follow when the reporting statements move in their source.
    auto box = [](const std::string& what, int line, int source) {
        return "Description:\n  Cannot " + what + " line " + std::to_string(line) +
               " of a curve of 2 lines\n\nFile:\n  timed_value_interval\n\nLine:\n  " + std::to_string(source);
    };
    QN_EXPECT_FATAL(curve.addPoint(2, 0, 1.0f), box("add a point to", 2, 183));
    QN_EXPECT_FATAL(curve.addPoint(-1, 0, 1.0f), box("add a point to", -1, 183));
    QN_EXPECT_FATAL(curve.getValue(2, 0), box("read", 2, 213));
    QN_EXPECT_FATAL(curve.getValue(-1, 0), box("read", -1, 213));
}

TEST(ValueRangeTest, PicksOnTheSegmentWithOneDraw) {
    QN::ValueRange<QN::Vector2<float>> range(QN::Vector2<float>(0, 0), QN::Vector2<float>(10, 20));
    // Seeding twice with 5 makes r the very draw that getRandomValue uses next. Both components
    // must scale by that same r / 32767; a second draw for y would leave the segment.
    QN::srand(5);
    int r = QN::rand();
    QN::srand(5);
    QN::Vector2<float> v = range.getRandomValue();
    EXPECT_FLOAT_EQ(10.0f * r / 32767.0f, v.x);
    EXPECT_FLOAT_EQ(20.0f * r / 32767.0f, v.y);
    for (int i = 0; i < 2000; ++i) {
        v = range.getRandomValue();
        EXPECT_FLOAT_EQ(v.x * 2.0f, v.y);
    }
}

class CurveArchiveTest : public ::testing::Test {
protected:
    struct Holder {
        FloatCurve curve;
        QN::ValueRange<QN::Vector2<float>> range;
        void load(QN::XmlIArchive& a) { a >> makeNvp("mCurve", &curve) >> makeNvp("mRange", &range); }
        void save(QN::XmlOArchive& a) { a << makeNvp("mCurve", &curve) << makeNvp("mRange", &range); }
    };
    void read(const std::string& xml, Holder& holder) {
        ASSERT_TRUE(env.readObject("curve_xml", xml, "Holder", holder));
    }
    xmltest::XmlEnvironment env;
    QN::ObjectFactory factory;
};

TEST_F(CurveArchiveTest, RoundTripKeepsLinesPointsAndRange) {
    Holder written;
    written.curve = FloatCurve(2, 0.0f, 10.0f);
    written.curve.addPoint(1, 50, 9.0f);
    written.curve.setSingleLine(true);
    written.range = QN::ValueRange<QN::Vector2<float>>(QN::Vector2<float>(1, 2), QN::Vector2<float>(3, 4));
    QN::XmlOArchive out;
    out << makeNvp("Holder", &written);
    std::string xml = out.toString();
    EXPECT_NE(std::string::npos, xml.find("<mValues sz=\"2\">")) << xml;

    Holder read_;
    read_.curve.addPoint(0, 0, 77.0f);  // Loading clears what was there.
    read(xml, read_);
    EXPECT_TRUE(read_.curve.isSingleLine());
    // The second line was stored although single-line mode hid it; turning the mode off brings the
    // count back to 2.
    read_.curve.setSingleLine(false);
    ASSERT_EQ(2, read_.curve.getLinesCount());
    EXPECT_EQ(2u, read_.curve.getLines()[0].size());
    EXPECT_FLOAT_EQ(5.0f, read_.curve.getValue(0, 30));
    EXPECT_FLOAT_EQ(9.0f, read_.curve.getValue(1, 50));
    EXPECT_FLOAT_EQ(3.0f, read_.range.getMaxVal().x);
    EXPECT_FLOAT_EQ(2.0f, read_.range.getMinVal().y);
}

TEST_F(CurveArchiveTest, FewerStoredLinesThanCountedReadEmpty) {
    Holder holder;
    read(
        "<root><Holder><mCurve><mValues sz=\"1\"><e0 sz=\"1\"><e0 class_name=\"\"><time v=\"0\"/><value "
        "v=\"4\"/></e0></e0>"
        "</mValues><mLinesCount v=\"3\"/></mCurve></Holder></root>",
        holder);
    EXPECT_FLOAT_EQ(4.0f, holder.curve.getValue(0, 70));
    EXPECT_FLOAT_EQ(0.0f, holder.curve.getValue(2, 70));
    // Lines without stored points count as zero but still divide the sum: (4 + 0 + 0) / 3.
    EXPECT_NEAR(4.0f / 3.0f, holder.curve.getMeanValue(70), 1e-6f);
}

TEST_F(CurveArchiveTest, HugeArrayClaimIsCapped) {
    Holder holder;
    read(
        "<root><Holder><mCurve><mValues sz=\"2000000000\"><e0 sz=\"2000000000\"/></mValues><mLinesCount v=\"1\"/>"
        "</mCurve></Holder></root>",
        holder);
    // Both the outer and the inner claim of 2000000000 are cut to the limit, and an mLinesCount of
    // 1 does not shrink the stored list.
    EXPECT_EQ(static_cast<size_t>(QN::XmlIArchive::kMaxArrayElements), holder.curve.getLines().size());
    EXPECT_EQ(static_cast<size_t>(QN::XmlIArchive::kMaxArrayElements), holder.curve.getLines()[0].size());
}

}  // namespace
