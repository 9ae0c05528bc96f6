/*
 * Walks an object's members and reports each to a visitor, choosing the route by the static type
 * of the pair. An object's serialize streams its members back into the same archive, so nested
 * objects recurse while the visitor sees a flat run of begin, visit and end calls. Pairs carry a
 * pointer to the member, so a visitor can change the object as well as read it.
 */
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "foundation/color.h"
#include "foundation/rect.h"
#include "foundation/vector2.h"
#include "data_readers/nvp.h"

namespace QN {

// Declarations are enough here, because a pair stores only a pointer to its value.
template <typename T>
class TimedValueInterval;
template <typename T>
class ValueRange;
class ParticleAffector;
class ParticleEmitter;

// Receives the members that a VisitorArchive walks. Objects, pointed-to objects and arrays
// come between begin and end; everything else is handed over as its pair.
class IArchiveVisitor {
public:
    virtual ~IArchiveVisitor() = default;
    virtual void begin(const std::string& name) = 0;
    virtual void end(const std::string& name) = 0;
    // The overloads with empty bodies are optional: a visitor that does not override them skips
    // such members without notice.
    virtual void visit(nvp<TimedValueInterval<Color>> pair) { (void)pair; }
    virtual void visit(nvp<ValueRange<Vector2<float>>> pair) { (void)pair; }
    virtual void visit(nvp<TimedValueInterval<float>> pair) { (void)pair; }
    virtual void visit(nvp<ParticleAffector*> pair) { (void)pair; }
    virtual void visit(nvp<ParticleEmitter*> pair) { (void)pair; }
    virtual void visit(nvp<bool> pair) = 0;
    virtual void visit(nvp<Color> pair) = 0;
    virtual void visit(nvp<Rect> pair) = 0;
    virtual void visit(nvp<Vector2<float>> pair) = 0;
    virtual void visit(nvp<std::string> pair) = 0;
    virtual void visit(nvp<float> pair) = 0;
    virtual void visit(nvp<int> pair) = 0;
};

// Hands each member of a serialisable object to a visitor, in the order the object lists them.
class VisitorArchive {
public:
    explicit VisitorArchive(IArchiveVisitor* visitor) : mVisitor(visitor) {}

    IArchiveVisitor* getVisitor() const { return mVisitor; }

    // These non-template overloads win over the templates below for the same pair type. A new leaf
    // type needs one here and a matching visit; otherwise it is taken for an object and must have
    // serialize.
    VisitorArchive& operator<<(nvp<TimedValueInterval<Color>> pair) { return pass(pair); }
    VisitorArchive& operator<<(nvp<ValueRange<Vector2<float>>> pair) { return pass(pair); }
    VisitorArchive& operator<<(nvp<TimedValueInterval<float>> pair) { return pass(pair); }
    VisitorArchive& operator<<(nvp<ParticleAffector*> pair) { return pass(pair); }
    VisitorArchive& operator<<(nvp<ParticleEmitter*> pair) { return pass(pair); }
    VisitorArchive& operator<<(nvp<bool> pair) { return pass(pair); }
    VisitorArchive& operator<<(nvp<Color> pair) { return pass(pair); }
    VisitorArchive& operator<<(nvp<Rect> pair) { return pass(pair); }
    VisitorArchive& operator<<(nvp<Vector2<float>> pair) { return pass(pair); }
    VisitorArchive& operator<<(nvp<std::string> pair) { return pass(pair); }
    VisitorArchive& operator<<(nvp<float> pair) { return pass(pair); }
    VisitorArchive& operator<<(nvp<int> pair) { return pass(pair); }

    // An object: its members between begin and end.
    template <typename T>
    VisitorArchive& operator<<(nvp<T> pair) {
        mVisitor->begin(pair.getName());
        if (pair.getValue() != nullptr) pair.getValue()->serialize(*this);
        mVisitor->end(pair.getName());
        return *this;
    }

    // Chosen over the plain object overload because nvp<T*> is more specialised. A null pointer
    // still yields begin and end with nothing between them, just like an object without members.
    template <typename T>
    VisitorArchive& operator<<(nvp<T*> pair) {
        mVisitor->begin(pair.getName());
        if (pair.getValue() != nullptr && *pair.getValue() != nullptr) (*pair.getValue())->serialize(*this);
        mVisitor->end(pair.getName());
        return *this;
    }

    template <typename T>
    VisitorArchive& operator<<(nvp<std::vector<T>> pair) {
        mVisitor->begin(pair.getName());
        if (std::vector<T>* array = pair.getValue()) {
            for (size_t i = 0; i < array->size(); ++i) {
                char name[16];
                // Elements are named by position, so a vector of two floats called "sizes" gives
                // begin "sizes", visits "e0" and "e1", then end "sizes". The longest name,
                // "e2147483647", takes 12 bytes with its terminator and fits.
                std::snprintf(name, sizeof(name), "e%i", static_cast<int>(i));
                *this << nvp<T>(name, &(*array)[i]);
            }
        }
        mVisitor->end(pair.getName());
        return *this;
    }

private:
    template <typename T>
    VisitorArchive& pass(const nvp<T>& pair) {
        mVisitor->visit(pair);
        return *this;
    }

    // Not owned: it must outlive the archive, and is used without a null check.
    IArchiveVisitor* mVisitor;
};

}  // namespace QN
