#pragma once
// Item processing: what the resolver does with the pieces of one body
// before they become a finished item. `process_items` settles the class of
// vary atoms, spaces neighbouring atoms by their classes (`atom_spacing`),
// collapses weak spacing, keeps or drops written spaces and removes what
// may not end a row; `split_segments` cuts one row at its alignment points.
//
// The working list holds items and two markers that never survive into a
// finished item: a line break and an alignment point.

#include <cstddef>
#include <optional>
#include <variant>
#include <vector>

#include "glyve-library/src/math/ir/item.hpp"

namespace glyve {

struct MathLinebreak {};
struct MathAlignPoint {};
using MathPiece = std::variant<MathItem, MathLinebreak, MathAlignPoint>;

inline constexpr double kThinSpace = 1.0 / 6.0;
inline constexpr double kMediumSpace = 2.0 / 9.0;
inline constexpr double kThickSpace = 5.0 / 18.0;

enum class Breaks : uint8_t { Allowed, Forbidden };
// Whether a line break that ends the pieces goes (a body's last row is
// never empty) or stays (before the closing delimiter of an `lr`, which
// then starts a row of its own).
enum class TrailingBreak : uint8_t { Drop, Keep };

struct ProcessedItems {
    std::vector<MathPiece> items;
    std::size_t breaks = 0; // line breaks kept
    bool saw_break = false; // a line break was met, kept or not
    bool has_align = false; // an alignment point was kept
};

ProcessedItems process_items(std::vector<MathPiece> pieces, Breaks breaks,
                             TrailingBreak trailing = TrailingBreak::Drop);

// The space between two neighbouring atoms: set on their `rspace` or
// `lspace`, or the pending written space handed back for insertion.
std::optional<MathItem> atom_spacing(MathItem& left, std::optional<MathItem> pending, MathItem& right);

// One row's pieces cut at its alignment points: one item per segment
// (a lone item as it is, else a group built from `styles`).
MathItemList split_segments(std::vector<MathPiece> row, const StyleChain& styles);

// An empty group built from `styles`: no class, detached span.
MathItem math_empty_group(const StyleChain& styles);

} // namespace glyve
