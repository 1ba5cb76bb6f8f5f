#pragma once
// Counts calls of the global `operator new` in a test binary that links
// `glyve_alloc_counter`. Read the count around the code under test:
//
//     AllocationCount count;
//     Str s("short");
//     EXPECT_EQ(count.since(), 0u);

#include <cstddef>

namespace glyve::testing {

std::size_t allocations_so_far() noexcept;

class AllocationCount {
public:
    AllocationCount() noexcept : start_(allocations_so_far()) {}
    std::size_t since() const noexcept { return allocations_so_far() - start_; }

private:
    std::size_t start_;
};

} // namespace glyve::testing
