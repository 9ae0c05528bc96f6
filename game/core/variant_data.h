// Script-visible state slots that live in an arena saved as raw bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/fatal_error.h"
#include "foundation/log_system.h"

namespace HOG {

// Count slots of width bytes each, at an address the owner's arena hands out. The slots'
// order and width are part of the save format.
template <int32_t kCount, int32_t kWidth>
class VariantDataProvider {
public:
    static constexpr size_t kBytes = static_cast<size_t>(kCount) * static_cast<size_t>(kWidth);

    VariantDataProvider() = default;
    virtual ~VariantDataProvider() = default;

    void setData(void* data) { mData = static_cast<unsigned char*>(data); }
    unsigned char* getData() const { return mData; }

    // The address of slot index; null when there is no data. An index outside the slots
    // (negative ones too) is fatal.
    void* at(int32_t index) const {
        if (index < 0 || static_cast<int64_t>(index) * kWidth + kWidth > static_cast<int64_t>(kBytes)) {
            QN::reportAssert("QN", QN::formatString("Variant data slot %i is outside the %i slots", index, kCount),
                             "variant_data", 40);
        }
        if (mData == nullptr) return nullptr;
        return mData + static_cast<size_t>(index) * kWidth;
    }

private:
    unsigned char* mData = nullptr;
};

}  // namespace HOG
