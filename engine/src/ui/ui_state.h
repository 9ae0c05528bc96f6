#pragma once

#include <string>
#include <vector>

#include "foundation/color.h"
#include "foundation/vector2.h"

namespace QN {

class UIWidget;

// A named look of a widget: property changes that move widget values to end values.
class UIState {
public:
    // One value moving toward its end value. No start value is kept: each step moves the
    // present value, so a switch mid-way continues from wherever the value is.
    class IPropertyChange {
    public:
        IPropertyChange(UIWidget* owner, float duration, UIWidget* targetWidget)
            : mOwner(owner), mDuration(duration), mTargetWidget(targetWidget) {}
        virtual ~IPropertyChange() = default;
        IPropertyChange(const IPropertyChange&) = delete;
        IPropertyChange& operator=(const IPropertyChange&) = delete;

        virtual void update(float dt) = 0;
        virtual void start() {
            mElapsed = 0.0f;
            mActive = 1;
        }
        virtual void finish() = 0;

        UIWidget* getOwner() const { return mOwner; }
        // The widget whose value moves, so that its destruction can drop the change.
        UIWidget* getTargetWidget() const { return mTargetWidget; }
        float getDuration() const { return mDuration; }
        float getElapsed() const { return mElapsed; }
        bool isActive() const { return mActive != 0; }

    protected:
        // The fraction of the remaining way this step covers, or a negative value when
        // the change has reached its end.
        float advance(float dt);

        UIWidget* mOwner;
        float mDuration;
        float mElapsed = 0.0f;
        unsigned char mActive = 0;
        UIWidget* mTargetWidget;
    };

    // A change of one float, Vector2<float> or Color inside a widget.
    template <typename T>
    class PropertyChange : public IPropertyChange {
    public:
        // A new change is active; it runs once its state is current.
        PropertyChange(UIWidget* owner, T* target, const T& endValue, float duration, UIWidget* targetWidget = nullptr)
            : IPropertyChange(owner, duration, targetWidget != nullptr ? targetWidget : owner),
              mTarget(target),
              mEndValue(endValue) {
            start();
        }

        void update(float dt) override {
            if (!mActive) return;
            float k = advance(dt);
            if (k < 0.0f) {
                finish();
                return;
            }
            step(k);
        }
        void finish() override {
            *mTarget = mEndValue;
            mActive = 0;
        }

        T* getTarget() const { return mTarget; }
        const T& getEndValue() const { return mEndValue; }

    private:
        void step(float k);

        T* mTarget;
        T mEndValue;
    };

    explicit UIState(const std::string& name) : mName(name) {}
    ~UIState();
    UIState(const UIState&) = delete;
    UIState& operator=(const UIState&) = delete;

    // Takes ownership.
    void addChange(IPropertyChange* change);
    const std::string& getName() const { return mName; }
    bool hasChanges() const { return !mChanges.empty(); }
    const std::vector<IPropertyChange*>& getChanges() const { return mChanges; }

    void update(float dt);
    void start();
    void finish();

    // Deletes the changes that move a value of a widget for which the predicate holds.
    template <typename Predicate>
    void removeChangesTargeting(Predicate gone) {
        for (size_t i = 0; i < mChanges.size();) {
            if (gone(mChanges[i]->getTargetWidget())) {
                delete mChanges[i];
                mChanges.erase(mChanges.begin() + static_cast<long>(i));
            } else {
                ++i;
            }
        }
    }

private:
    std::string mName;
    std::vector<IPropertyChange*> mChanges;
};

template <>
void UIState::PropertyChange<float>::step(float k);
template <>
void UIState::PropertyChange<Vector2<float>>::step(float k);
template <>
void UIState::PropertyChange<Color>::step(float k);

}  // namespace QN
