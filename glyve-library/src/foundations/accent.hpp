#pragma once
// `AccentElem` ("accent", "Accent"): an accent mark on a base in math. Its
// layout is math's; its fields are `base` (0), `accent` (1: one combining
// character), `size` (2: an optional relative length) and `dotless` (3: an
// optional boolean).
//
// The accent table has nineteen rows, each a combining character with the
// spacing forms markup may write for it ("^" and "ˆ" both mean U+0302).
// Calling a symbol whose text names an accent gives that row's generated
// function (`accent_function`), built once for the whole run.

#include <optional>
#include <span>
#include <string_view>

#include "glyve-library/src/foundations/element.hpp"
#include "glyve-library/src/foundations/length.hpp"

namespace glyve {

struct NativeFunc;

// One combining character.
struct Accent {
    char32_t c = 0;
    friend bool operator==(Accent, Accent) = default;
};

#define GLYVE_ACCENT_FIELDS(F)                                                                     \
    F(AccentElem, base, Content, kFieldPositional | kFieldRequired, "The base to which the accent is applied.") \
    F(AccentElem, accent, Accent, kFieldPositional | kFieldRequired, "The accent to apply to the base.")         \
    F(AccentElem, size, std::optional<Rel>, kFieldSettable,                                        \
      "The size of the accent, relative to the width of the base.")                               \
    F(AccentElem, dotless, std::optional<bool>, kFieldSettable,                                    \
      "Whether to remove the dot on top of lowercase i and j when adding a top accent.")

struct AccentElem {
    GLYVE_ELEMENT_FIELDS(GLYVE_ACCENT_FIELDS)
    static const Element kElement;
};

// The combining character an accent text selects: a one-character text by
// its own character or one of its forms, a longer one by its forms; the
// first matching row wins. None when no row matches.
std::optional<char32_t> accent_combining_char(std::string_view text) noexcept;

// The combining characters of the table, in its order.
std::span<const char32_t> accent_table_chars() noexcept;
// The generated function of the row of `combining`; null for any other.
const NativeFunc* accent_table_function(char32_t combining);

} // namespace glyve
