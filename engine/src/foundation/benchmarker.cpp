#include "foundation/benchmarker.h"

#include <cstring>

namespace QN {

Benchmarker::Benchmarker() {
    // The names have no meaning until a slot is used; keep them empty rather than random.
    for (Slot& slot : mSlots) std::memset(slot.name, 0, sizeof(slot.name));
}

}  // namespace QN
