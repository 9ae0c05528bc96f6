#pragma once

#include <array>
#include <string>
#include <vector>

#include "foundation/color.h"
#include "foundation/fatal_error.h"
#include "foundation/log_system.h"
#include "data_readers/nvp.h"
#include "foundation/object_factory.h"
#include "foundation/random.h"
#include "foundation/vector2.h"
#include "data_readers/visitor_archive.h"
#include "data_readers/xml_iarchive.h"
#include "data_readers/xml_oarchive.h"

namespace QN {

namespace timed_value_detail {

inline float zeroValue(float*) { return 0.0f; }
inline Color zeroValue(Color*) { return Color(); }

// Line i of n started from the range: the middle, each further line lower by a 1/n step.
inline float startValue(float minValue, float maxValue, int i, int n) {
    return minValue + (maxValue - minValue) / 2 - static_cast<float>(i) * (maxValue - minValue) / static_cast<float>(n);
}
inline Color startValue(Color minValue, Color maxValue, int i, int n) {
    Color span = maxValue - minValue;
    Color value = minValue + span / Color(2);
    if (i == 0) return value;
    // Channel bytes wrap like the colour's own arithmetic.
    auto step = [&](uint8_t channel) { return static_cast<int>(channel) * i / n; };
    return value - Color(step(span.getRed()), step(span.getGreen()), step(span.getBlue()), step(span.getAlpha()));
}

inline float blend(float lo, float hi, float w) { return w * lo + (1.0f - w) * hi; }
inline Color blend(Color lo, Color hi, float w) { return lo * Color(w) + hi * Color(1.0f - w); }

// The mean of value(i) for i in 0..n-1, n > 0, summed in line order; no list is made, as a
// birth asks for several means.
template <typename Value>
float mean(int n, Value&& value, float*) {
    float sum = 0.0f;
    for (int i = 0; i < n; ++i) sum += value(i);
    return sum / static_cast<float>(n);
}
template <typename Value>
Color mean(int n, Value&& value, Color*) {
    int r = 0, g = 0, b = 0, a = 0;
    for (int i = 0; i < n; ++i) {
        const Color c = value(i);
        r += c.getRed();
        g += c.getGreen();
        b += c.getBlue();
        a += c.getAlpha();
    }
    return Color(r / n, g / n, b / n, a / n);
}

inline float defaultMin(float*) { return 0.0f; }
inline float defaultMax(float*) { return 100.0f; }
inline Color defaultMin(Color*) { return Color(); }
inline Color defaultMax(Color*) { return Color(100); }

}  // namespace timed_value_detail

// Piecewise-linear curves ("lines") over a normalised time of 0..100. Each line holds its
// points in the order they were added; nothing sorts them.
template <typename T>
class TimedValueInterval {
public:
    struct timevalue : FactoryObject {
        int time = 0;
        T value{};

        timevalue() = default;
        timevalue(int t, T v) : time(t), value(v) {}

        virtual void serialize(VisitorArchive& a) { a << makeNvp("time", &time) << makeNvp("value", &value); }
        virtual void load(XmlIArchive& a) { a >> makeNvp("time", &time) >> makeNvp("value", &value); }
        virtual void save(XmlOArchive& a) { a << makeNvp("time", &time) << makeNvp("value", &value); }
    };
    using Line = std::vector<timevalue*>;

    TimedValueInterval()
        : mMinValue(timed_value_detail::defaultMin(static_cast<T*>(nullptr))),
          mMaxValue(timed_value_detail::defaultMax(static_cast<T*>(nullptr))) {}
    TimedValueInterval(int lines, T minValue, T maxValue)
        : mLinesCount(lines < 0 ? 0 : lines), mMinValue(minValue), mMaxValue(maxValue) {
        resetLines();
    }
    TimedValueInterval(const TimedValueInterval& other) { copyFrom(other); }
    TimedValueInterval& operator=(const TimedValueInterval& other) {
        if (this != &other) {
            clear();
            copyFrom(other);
        }
        return *this;
    }
    virtual ~TimedValueInterval() { clear(); }

    void resetLines() {
        clear();
        if (mLinesCount < 0) mLinesCount = 0;
        mValues.resize(static_cast<size_t>(mLinesCount));
        for (int i = 0; i < mLinesCount; ++i) {
            T v = timed_value_detail::startValue(mMinValue, mMaxValue, i, mLinesCount);
            mValues[i].push_back(new timevalue(0, v));
            mValues[i].push_back(new timevalue(100, v));
        }
    }

    // The fatal error's text for a line the curve does not have.
    std::string badLine(const char* what, int line) const {
        return formatString("Cannot %s line %d of a curve of %d lines", what, line, mLinesCount);
    }

    void addPoint(int line, int time, T value) {
        if (line < 0 || line >= mLinesCount)
            reportAssert("QN", badLine("add a point to", line), "timed_value_interval", 183);
        if (static_cast<int>(mValues.size()) <= line) mValues.resize(static_cast<size_t>(line) + 1);
        mValues[line].push_back(new timevalue(time, value));
    }

    T getValue(int line, int time) const {
        if (line < 0 || line >= mLinesCount) reportAssert("QN", badLine("read", line), "timed_value_interval", 213);
        if (line >= static_cast<int>(mValues.size()) || mValues[line].empty()) {
            return timed_value_detail::zeroValue(static_cast<T*>(nullptr));
        }
        const Line& points = mValues[line];
        if (points.size() == 1) return points[0]->value;
        const timevalue* lo = nullptr;
        const timevalue* first = nullptr;
        const timevalue* hi = nullptr;
        for (const timevalue* p : points) {
            if (p->time <= time && (lo == nullptr || p->time >= lo->time)) lo = p;
            if (first == nullptr || p->time < first->time) first = p;
            if (p->time > time && (hi == nullptr || p->time < hi->time)) hi = p;
        }
        if (lo == nullptr) lo = first;
        if (hi == nullptr) hi = lo;
        if (hi->time == lo->time) return lo->value;
        float w = static_cast<float>(hi->time - time) / static_cast<float>(hi->time - lo->time);
        return timed_value_detail::blend(lo->value, hi->value, w);
    }

    // The value of the first line; the zero value when the curve counts no line (a file that
    // left out "mLinesCount"), where asking for line 0 would be fatal.
    T getFirstLineValue(int time) const {
        if (mLinesCount <= 0) return timed_value_detail::zeroValue(static_cast<T*>(nullptr));
        return getValue(0, time);
    }

    // With no counted lines the mean is the zero value.
    T getMeanValue(int time) const {
        int n = getLinesCount();
        if (n <= 0) return timed_value_detail::zeroValue(static_cast<T*>(nullptr));
        return timed_value_detail::mean(
            n, [this, time](int i) { return getValue(i, time); }, static_cast<T*>(nullptr));
    }

    int getLinesCount() const {
        int count = mLinesCount < 0 ? 0 : mLinesCount;
        return mSingleLine && count > 1 ? 1 : count;
    }

    void clear() {
        for (Line& line : mValues) {
            for (timevalue* p : line) delete p;
        }
        mValues.clear();
    }

    const std::vector<Line>& getLines() const { return mValues; }
    T getMinValue() const { return mMinValue; }
    T getMaxValue() const { return mMaxValue; }
    bool isSingleLine() const { return mSingleLine; }
    void setSingleLine(bool single) { mSingleLine = single; }

    virtual void serialize(VisitorArchive& a) {
        a << makeNvp("mValues", &mValues) << makeNvp("mLinesCount", &mLinesCount) << makeNvp("mMinValue", &mMinValue)
          << makeNvp("mMaxValue", &mMaxValue) << makeNvp("mSingleLine", &mSingleLine);
    }
    virtual void load(XmlIArchive& a) {
        clear();
        a >> makeNvp("mValues", &mValues) >> makeNvp("mLinesCount", &mLinesCount) >> makeNvp("mMinValue", &mMinValue) >>
            makeNvp("mMaxValue", &mMaxValue) >> makeNvp("mSingleLine", &mSingleLine);
    }
    virtual void save(XmlOArchive& a) {
        a << makeNvp("mValues", &mValues) << makeNvp("mLinesCount", &mLinesCount) << makeNvp("mMinValue", &mMinValue)
          << makeNvp("mMaxValue", &mMaxValue) << makeNvp("mSingleLine", &mSingleLine);
    }

private:
    void copyFrom(const TimedValueInterval& other) {
        mLinesCount = other.mLinesCount;
        mMinValue = other.mMinValue;
        mMaxValue = other.mMaxValue;
        mSingleLine = other.mSingleLine;
        mValues.resize(other.mValues.size());
        for (size_t i = 0; i < other.mValues.size(); ++i) {
            for (const timevalue* p : other.mValues[i]) mValues[i].push_back(new timevalue(p->time, p->value));
        }
    }

    std::vector<Line> mValues;
    int mLinesCount = 1;
    T mMinValue;
    T mMaxValue;
    bool mSingleLine = false;
};

// A pair of bounds with a uniform pick on the segment between them.
template <typename T>
class ValueRange {
public:
    ValueRange() = default;
    ValueRange(T minValue, T maxValue) : mMinVal(minValue), mMaxVal(maxValue) {}
    virtual ~ValueRange() = default;

    // One draw of the engine's generator scales both components alike.
    T getRandomValue() const {
        float r = static_cast<float>(QN::rand()) / static_cast<float>(kRandMax);
        return mMinVal + (mMaxVal - mMinVal) * r;
    }

    T getMinVal() const { return mMinVal; }
    T getMaxVal() const { return mMaxVal; }

    virtual void serialize(VisitorArchive& a) { a << makeNvp("mMinVal", &mMinVal) << makeNvp("mMaxVal", &mMaxVal); }
    virtual void load(XmlIArchive& a) { a >> makeNvp("mMinVal", &mMinVal) >> makeNvp("mMaxVal", &mMaxVal); }
    virtual void save(XmlOArchive& a) { a << makeNvp("mMinVal", &mMinVal) << makeNvp("mMaxVal", &mMaxVal); }

private:
    T mMinVal{};
    T mMaxVal{};
};


// One of a curve's readings (its first line, or the mean of its lines) over a pass of many
// particles: a pass asks for at most 101 whole percentages, so each value in 0..100 is
// worked out the first time it is asked for and read back after that.
template <typename T>
class CurvePassMemo {
public:
    using Reading = T (TimedValueInterval<T>::*)(int) const;
    CurvePassMemo(const TimedValueInterval<T>& curve, Reading reading) : mCurve(curve), mReading(reading) {}

    T at(int pct) {
        if (pct < 0 || pct > 100) return (mCurve.*mReading)(pct);
        const size_t i = static_cast<size_t>(pct);
        if (!mKnown[i]) {
            mValues[i] = (mCurve.*mReading)(pct);
            mKnown[i] = true;
        }
        return mValues[i];
    }

private:
    const TimedValueInterval<T>& mCurve;
    Reading mReading;
    std::array<T, 101> mValues{};
    std::array<bool, 101> mKnown{};
};

}  // namespace QN
