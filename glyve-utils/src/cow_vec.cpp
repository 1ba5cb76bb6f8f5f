/*
 * Keeps the parts of CowVec that don't depend on the item type out of the template: raising
 * faults, and allocating and freeing raw blocks.
 */
#include "glyve-utils/src/cow_vec.hpp"

#include <new>
#include <string>

namespace glyve::detail {

void cow_vec_index_fault(std::size_t index, std::size_t len) {
    glyve_fault("index " + std::to_string(index) + " out of bounds for length " + std::to_string(len));
}

void cow_vec_capacity_overflow() { throw std::bad_alloc(); }

void* cow_vec_allocate(std::size_t bytes) { return ::operator new(bytes); }

void cow_vec_free(CowHeader* header) noexcept {
    // The caller has already destroyed or moved out the items; only the header is left.
    header->~CowHeader();
    ::operator delete(static_cast<void*>(header));
}

} // namespace glyve::detail
