#pragma once

#include "foundation/singleton.h"
#include "foundation/timer_manager.h"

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

private:
    int mEnabled = 1;
    // Nothing starts, stops or reads a slot; kept for the record's shape.
    [[maybe_unused]] Slot mSlots[kSlotCount];
};

}  // namespace QN
