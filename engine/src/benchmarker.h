#pragma once

#include "singleton.h"
#include "timer_manager.h"

namespace QN {

// Timer slots for ad-hoc measurements; the game only checks that it exists.
class Benchmarker : public Singleton<Benchmarker> {
public:
    static constexpr int kSlotCount = 100;

    struct Slot {
        int id = 0;
        float elapsed = 0.0f;
        float total = 0.0f;
        int count = 0;
        char name[32];
        QTimer timer;
        uint8_t running = 0;
    };

    Benchmarker();
    ~Benchmarker() override = default;

    bool isEnabled() const { return mEnabled != 0; }
    const Slot& getSlot(int index) const { return mSlots[index]; }

private:
    int mEnabled = 1;
    Slot mSlots[kSlotCount];
};

}  // namespace QN
