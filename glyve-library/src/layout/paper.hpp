#pragma once
// The named paper sizes a page set rule takes as a shorthand for its width
// and height: a fixed catalogue of 107 entries in declared order, widths and
// heights in millimetres as listed (wide formats are stored wide, not
// turned). Names match byte for byte: case and blanks matter, and five
// French names hold non-ASCII letters.

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "glyve-library/src/foundations/cast.hpp"
#include "glyve-library/src/foundations/length.hpp"

namespace glyve {

struct Paper {
    std::string_view name;
    double width;  // millimetres
    double height; // millimetres

    // Millimetres times 360 raw units.
    Abs width_abs() const noexcept { return Abs::from_raw(width * 360.0); }
    Abs height_abs() const noexcept { return Abs::from_raw(height * 360.0); }
};

// The catalogue in declared order.
std::span<const Paper> paper_catalogue() noexcept;
// The entry of that exact name; never allocates.
std::optional<Paper> paper_by_name(std::string_view name) noexcept;
// Whether the value is a string naming an entry.
bool paper_is_name(const Value& value) noexcept;
// The entry a string names, or the cast error over the 107 names.
HintedResult<Paper> paper_from_value(Value value);
// One value alternative per entry, each documented by its size; built on
// first use.
const CastInfo& paper_cast_info();

} // namespace glyve
