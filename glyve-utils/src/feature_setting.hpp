#pragma once
// One OpenType feature setting as the shaper takes it: the tag's four
// letters big-endian, the value, and the range of the run it applies to
// (by default all of it).

#include <cstdint>

#include "glyve-utils/src/small_vec.hpp"

namespace glyve {

struct FeatureSetting {
    uint32_t tag = 0;
    uint32_t value = 0;
    uint32_t start = 0;
    uint32_t end = 0xFFFFFFFFu;
    friend bool operator==(const FeatureSetting&, const FeatureSetting&) = default;
};

// A run's settings stay inline up to eight.
using FeatureSettings = SmallVec<FeatureSetting, 8>;

} // namespace glyve
