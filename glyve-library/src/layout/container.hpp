#pragma once
// The containers: `BlockElem` ("block"), `BoxElem` ("box") and the internal
// `InlineElem` ("inline"), with the element-field traits of the per-side,
// per-corner, sizing, spacing and paint values they store (shapes store the
// same ones).
//
// Every stored field of block and box is settable and may be unset, so that
// an outer set rule or the default supplies it; an explicit value, even one
// equal to the default, counts as set, and an explicit none `fill` or
// `body` differs from an unset one. Sides, corners and strokes fold across
// set rules (fold.hpp), the element's own value folding in as the innermost;
// the other fields take the innermost setting whole (a box baseline too).
//
// The block's `spacing` is no field of an instance: it is an external
// parameter (index 8, no id) that the constructor and the set rule turn into
// `above` and `below` where those are not given themselves.
//
// Built-in show rules hand their own layout to the flow by giving a block a
// callback body, or by wrapping an inline layout in `InlineElem`; markup can
// construct neither callback, nor `InlineElem` at all.

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "glyve-library/src/foundations/cast.hpp"
#include "glyve-library/src/foundations/element.hpp"
#include "glyve-library/src/foundations/smart.hpp"
#include "glyve-library/src/foundations/stroke.hpp"
#include "glyve-library/src/foundations/value.hpp"
#include "glyve-library/src/layout/alignment.hpp"
#include "glyve-library/src/layout/regions.hpp"
#include "glyve-library/src/layout/sides.hpp"

namespace glyve {

struct Locator;

// Element-field traits of the shared value types: the hash words are those
// of sides.hpp (a relative length as ratio, absolute and em part).
void field_hash(Sip13Hasher128& h, const Smart<Rel>& v);
void field_hash(Sip13Hasher128& h, const Sizing& v);
void field_hash(Sip13Hasher128& h, const Smart<Spacing>& v);
void field_hash(Sip13Hasher128& h, const Paint& v);
void field_hash(Sip13Hasher128& h, const Sides<Rel>& v);
void field_hash(Sip13Hasher128& h, const Corners<Rel>& v);
void field_hash(Sip13Hasher128& h, const Sides<SideStroke>& v);
bool field_eq(const Smart<Rel>& a, const Smart<Rel>& b);
bool field_eq(const Sizing& a, const Sizing& b);
bool field_eq(const Smart<Spacing>& a, const Smart<Spacing>& b);
bool field_eq(const Paint& a, const Paint& b);
bool field_eq(const Sides<Rel>& a, const Sides<Rel>& b);
bool field_eq(const Corners<Rel>& a, const Corners<Rel>& b);
bool field_eq(const Sides<SideStroke>& a, const Sides<SideStroke>& b);
// A relative length stays one whatever its parts; spacing reads back in its
// simplest form (`spacing_into_value`).
Value field_into_value(const Smart<Rel>& v);
Value field_into_value(const Sizing& v);
Value field_into_value(const Smart<Spacing>& v);
Value field_into_value(const std::optional<Paint>& v);
Value field_into_value(const Sides<Rel>& v);
Value field_into_value(const Corners<Rel>& v);
Value field_into_value(const Sides<SideStroke>& v);

void property_debug(DebugFormatter& f, const Smart<Rel>& v);
void property_hash(Sip13Hasher128& h, const Smart<Rel>& v);
void property_debug(DebugFormatter& f, const Sizing& v);
void property_hash(Sip13Hasher128& h, const Sizing& v);
void property_debug(DebugFormatter& f, const Smart<Spacing>& v);
void property_hash(Sip13Hasher128& h, const Smart<Spacing>& v);

// ---------------------------------------------------------------------------
// Block

// The layout callbacks of built-in rules. How the flow calls them is the
// flow layout's; what counts here is what they hold: the content they lay
// out and the function, whose address is their identity in hashes.
using BlockSingleFn = SourceResult<Frame> (*)(const Content& captured, Engine& engine, Locator& locator,
                                              const StyleChain& styles, const LayoutRegion& region);
using BlockMultiFn = SourceResult<Fragment> (*)(const Content& captured, Engine& engine, Locator& locator,
                                                const StyleChain& styles, const Regions& regions);

struct BlockSingleCallback {
    Content captured;
    BlockSingleFn f = nullptr;
};
struct BlockMultiCallback {
    Content captured;
    BlockMultiFn f = nullptr;
};

// A block's body: content (the only form markup gives), or a callback that
// lays out one region or several. Equal bodies have the same kind and equal
// (captured) content: the function takes no part.
struct BlockInner {
    enum class Kind : uint8_t { Content = 0, SingleLayouter = 1, MultiLayouter = 2 };
    Kind kind = Kind::Content;
    // The body itself, or the content the callback captured.
    Content content;
    BlockSingleFn single = nullptr;
    BlockMultiFn multi = nullptr;

    static BlockInner of_content(Content c) { return BlockInner{Kind::Content, std::move(c), nullptr, nullptr}; }
    static BlockInner of_single(BlockSingleCallback cb) {
        return BlockInner{Kind::SingleLayouter, std::move(cb.captured), cb.f, nullptr};
    }
    static BlockInner of_multi(BlockMultiCallback cb) {
        return BlockInner{Kind::MultiLayouter, std::move(cb.captured), nullptr, cb.f};
    }
};

void field_hash(Sip13Hasher128& h, const BlockInner& v);
bool field_eq(const BlockInner& a, const BlockInner& b);
// None, the content, or auto for a callback.
Value field_into_value(const std::optional<BlockInner>& v);
void property_debug(DebugFormatter& f, const std::optional<BlockInner>& v);
void property_hash(Sip13Hasher128& h, const std::optional<BlockInner>& v);

using BlockFill = std::optional<Paint>;
using BlockBody = std::optional<BlockInner>;

#define GLYVE_BLOCK_FIELDS(F)                                                                      \
    F(BlockElem, width, std::optional<Smart<Rel>>, kFieldSettable, "The block's width.")           \
    F(BlockElem, height, std::optional<Sizing>, kFieldSettable, "The block's height.")             \
    F(BlockElem, breakable, std::optional<bool>, kFieldSettable,                                   \
      "Whether the block can be broken and continue on the next page.")                            \
    F(BlockElem, fill, std::optional<BlockFill>, kFieldSettable, "The block's background color.") \
    F(BlockElem, stroke, std::optional<Sides<SideStroke>>, kFieldSettable, "The block's border color.") \
    F(BlockElem, radius, std::optional<Corners<Rel>>, kFieldSettable, "How much to round the block's corners.") \
    F(BlockElem, inset, std::optional<Sides<Rel>>, kFieldSettable, "How much to pad the block's content.") \
    F(BlockElem, outset, std::optional<Sides<Rel>>, kFieldSettable,                                \
      "How much to expand the block's size without affecting the layout.")                         \
    F##_EXTERNAL(BlockElem, spacing, Smart<Spacing>, 0, "The spacing around the block.")           \
    F(BlockElem, above, std::optional<Smart<Spacing>>, kFieldSettable,                             \
      "The spacing between this block and its predecessor.")                                       \
    F(BlockElem, below, std::optional<Smart<Spacing>>, kFieldSettable,                             \
      "The spacing between this block and its successor.")                                         \
    F(BlockElem, clip, std::optional<bool>, kFieldSettable, "Whether to clip the content inside the block.") \
    F(BlockElem, sticky, std::optional<bool>, kFieldSettable,                                      \
      "Whether this block must stick to the following one, with no break in between.")             \
    F(BlockElem, body, std::optional<BlockBody>, kFieldPositional | kFieldSettable, "The contents of the block.")
struct BlockElem {
    GLYVE_ELEMENT_FIELDS(GLYVE_BLOCK_FIELDS)
    static const Element kElement;
};

// Field indices, which style properties carry.
inline constexpr uint8_t kBlockBreakableField = 2;
inline constexpr uint8_t kBlockStrokeField = 4;
inline constexpr uint8_t kBlockRadiusField = 5;
inline constexpr uint8_t kBlockInsetField = 6;
inline constexpr uint8_t kBlockOutsetField = 7;
inline constexpr uint8_t kBlockAboveField = 9;
inline constexpr uint8_t kBlockBelowField = 10;
inline constexpr uint8_t kBlockStickyField = 12;
inline constexpr uint8_t kBlockBodyField = 13;

// The default of the block's and the box's stroke, unset on every side:
// built once, on first use, and copied by every read.
const Sides<SideStroke>& container_default_stroke();

// The unfolded reads of the block's fill and body from styles alone.
std::optional<Paint> block_fill_from_styles(const StyleChain& chain);
std::optional<BlockInner> block_body_from_styles(const StyleChain& chain);

// ---------------------------------------------------------------------------
// Box

// Where a box's baseline sits: at an alignment of its height (auto: its
// contents' baseline), moved up by `shift`. Either part may be unset.
struct BaselinePos {
    std::optional<Smart<VAlignment>> at;
    std::optional<Rel> shift;
    friend bool operator==(const BaselinePos&, const BaselinePos&) = default;
};

// Auto or an alignment (top, horizon or bottom) as `at`; a relative length
// as `shift`; a dictionary of "at" and "shift".
HintedResult<BaselinePos> cast_baseline(Value value);
SourceResult<std::optional<BaselinePos>> args_named_baseline(Args& args);

void field_hash(Sip13Hasher128& h, const BaselinePos& v);
bool field_eq(const BaselinePos& a, const BaselinePos& b);
// The dictionary of the set parts ("at", then "shift").
Value field_into_value(const BaselinePos& v);
Value field_into_value(const std::optional<Content>& v);
void property_debug(DebugFormatter& f, const BaselinePos& v);
void property_hash(Sip13Hasher128& h, const BaselinePos& v);
void property_debug(DebugFormatter& f, const std::optional<Content>& v);
void property_hash(Sip13Hasher128& h, const std::optional<Content>& v);
void property_debug(DebugFormatter& f, const Content& v);
void property_hash(Sip13Hasher128& h, const Content& v);

using BoxBody = std::optional<Content>;

template <class T>
struct FieldInput;
// Content or none: the box's body, the page's background and foreground.
template <>
struct FieldInput<std::optional<Content>> {
    static CastInfo input() {
        return cast_info_union({CastInfo::of_kind(ValueKind::Content), CastInfo::of_kind(ValueKind::None)});
    }
};

#define GLYVE_BOX_FIELDS(F)                                                                        \
    F(BoxElem, width, std::optional<Sizing>, kFieldSettable, "The width of the box.")              \
    F(BoxElem, height, std::optional<Smart<Rel>>, kFieldSettable, "The height of the box.")        \
    F(BoxElem, baseline, std::optional<BaselinePos>, kFieldSettable, "The vertical position of the box's baseline.") \
    F(BoxElem, fill, std::optional<BlockFill>, kFieldSettable, "The box's background color.")     \
    F(BoxElem, stroke, std::optional<Sides<SideStroke>>, kFieldSettable, "The box's border color.") \
    F(BoxElem, radius, std::optional<Corners<Rel>>, kFieldSettable, "How much to round the box's corners.") \
    F(BoxElem, inset, std::optional<Sides<Rel>>, kFieldSettable, "How much to pad the box's content.") \
    F(BoxElem, outset, std::optional<Sides<Rel>>, kFieldSettable,                                  \
      "How much to expand the box's size without affecting the layout.")                           \
    F(BoxElem, clip, std::optional<bool>, kFieldSettable, "Whether to clip the content inside the box.") \
    F(BoxElem, body, std::optional<BoxBody>, kFieldPositional | kFieldSettable, "The contents of the box.")
struct BoxElem {
    GLYVE_ELEMENT_FIELDS(GLYVE_BOX_FIELDS)
    static const Element kElement;
};

inline constexpr uint8_t kBoxRadiusField = 5;
inline constexpr uint8_t kBoxOutsetField = 7;

// ---------------------------------------------------------------------------
// Inline

// What an inline layout contributes to a line, in order: spacing or a frame.
struct InlineSpacing {
    Abs amount;
    bool weak = false;
};
using InlinePiece = std::variant<InlineSpacing, Frame>;
using InlineLayoutFn = SourceResult<std::vector<InlinePiece>> (*)(const Content& captured, Engine& engine,
                                                                   Locator& locator, const StyleChain& styles,
                                                                   Size region);

struct InlineCallback {
    Content captured;
    InlineLayoutFn f = nullptr;
};

// No fields: the body is seen only by hash and Debug.
struct InlineElem {
    struct Fields {
        InlineCallback body;
    };
    static const Element kElement;
};

Content inline_new(InlineCallback body, Span span = Span::detached());

} // namespace glyve
