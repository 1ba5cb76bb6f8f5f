#pragma once
// `MathItem`: the intermediate form of an equation. The resolver
// (resolve/resolver.hpp) makes every semantic decision once (classes,
// spacing, size levels, limits, stretch requests, rows and alignment
// segments) and math layout and MathML conversion only read the result.
//
// An item is a component (a header, one of the kinds of math_kind.def with
// its payload, and the style chain it was resolved under), a spacing, a
// space or an introspection tag. An owned item slot is a
// `std::unique_ptr<MathItem>`, null for "no item"; lists are vectors.
//
// Lifetimes: items borrow. `styles` chains point into the caller's
// `Arenas` and the equation (the outer links of a chain live there), and so
// does content created during resolution; the content held by `Box`,
// `MathMlElement`, `External` and tags is shared by count. The caller keeps
// the arenas and the equation alive until the item has been consumed.
//
// Dropping is iterative: the destructor moves the children of a component
// onto a local work list, so an item nested 10,000 deep is released
// without one frame per level.

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "glyve-library/src/foundations/content.hpp"
#include "glyve-library/src/foundations/frame.hpp"
#include "glyve-library/src/foundations/length.hpp"
#include "glyve-library/src/foundations/stroke.hpp"
#include "glyve-library/src/foundations/styles.hpp"
#include "glyve-library/src/introspection/locator.hpp"
#include "glyve-library/src/math/equation_elem.hpp"
#include "glyve-library/src/math/ir/stretch.hpp"
#include "glyve-syntax/src/math_class.hpp"
#include "glyve-syntax/src/span.hpp"
#include "glyve-utils/src/counted.hpp"
#include "glyve-utils/src/str.hpp"

namespace glyve {

enum class MathKind : uint8_t {
#define GLYVE_MATH_KIND(name) name,
#include "glyve-library/src/math/ir/math_kind.def"
#undef GLYVE_MATH_KIND
};
inline constexpr std::size_t kMathKindCount = 0
#define GLYVE_MATH_KIND(name) +1
#include "glyve-library/src/math/ir/math_kind.def"
#undef GLYVE_MATH_KIND
    ;
std::string_view math_kind_name(MathKind kind) noexcept;

enum class Limits : uint8_t { Never = 0, Display = 1, Always = 2 };

// The class byte: `MathClass` in its order, 255 for none.
inline constexpr uint8_t kMathClassNone = 255;
inline constexpr uint8_t math_class_byte(MathClass c) noexcept { return static_cast<uint8_t>(c); }
inline constexpr uint8_t math_class_byte(std::optional<MathClass> c) noexcept {
    return c ? static_cast<uint8_t>(*c) : kMathClassNone;
}

struct MathHeader {
    std::optional<double> lspace; // em; set once by the spacing rules
    std::optional<double> rspace;
    Span span = Span::detached();
    bool cramped = false;
    bool ignorant = false;
    bool spaced = false;
    bool after_align = false;
    Limits limits = Limits::Never;
    MathSize size = MathSize::Text;
    uint8_t math_class = kMathClassNone;

    bool has_class(MathClass c) const noexcept { return math_class == math_class_byte(c); }
};

// A fresh header: no spaces, flags clear, limits never, the size level and
// crampedness in effect in `styles`, the given class and span.
MathHeader math_header_new(const StyleChain& styles, uint8_t math_class, Span span);

struct MathItem;
using MathItemPtr = std::unique_ptr<MathItem>;
using MathItemList = std::vector<MathItem>;

struct GroupPayload {
    MathItemList items;
};
struct RowsPayload {
    std::vector<MathItemList> rows; // one item per alignment segment, all of one length
    bool axis_centered = false;
};
struct RadicalPayload {
    MathItemPtr radicand;
    MathItemPtr sign;
    MathItemPtr index;
};
// The body an `lr` shares among its rows and segments: every part's
// delimiters are sized from the whole. Only the layout of its own equation
// writes the extent cache, on one thread.
struct LrBody : Counted {
    MathItemList segments;
    StyleChain styles;
    std::optional<std::pair<Abs, Abs>> extent; // height, depth
};
struct LrShare {
    IntrusivePtr<LrBody> body;
    std::size_t segment = 0;
};
struct DelimitedPayload {
    MathItemPtr open;
    MathItemPtr close;
    std::variant<MathItemPtr, LrShare> body;
    bool from_lr = false;
};
struct FractionPayload {
    MathItemPtr numerator;
    MathItemPtr denominator;
    Em padding = Em::of(0.1);
    bool line = true;
};
struct SkewedFractionPayload {
    MathItemPtr numerator;
    MathItemPtr denominator;
    MathItemPtr slash;
};
struct MathAugment {
    std::vector<int64_t> hline;
    std::vector<int64_t> vline;
    FixedStroke stroke;
};
struct TablePayload {
    std::optional<MathAugment> augment;
    std::vector<std::vector<MathItemList>> rows; // cells: one item per segment
    RelAbs column_gap;
    RelAbs row_gap;
    uint8_t align = 1; // start 0, center 1, end 2
    uint8_t alternation = 0;
};
struct ScriptsPayload {
    MathItemPtr base;
    MathItemPtr t, b, tl, bl, tr, br;
};
struct AccentPayload {
    MathItemPtr base;
    MathItemPtr accent;
    bool below = false;
    bool dotless = false;
    bool exact = false;
};
struct CancelPayload {
    MathItemPtr body;
    FixedStroke stroke;
    RelAbs length;
    // auto, an angle, or the function that gives one.
    std::variant<std::monostate, Angle, Value> angle;
    bool cross = false;
    bool inverted = false;
};
struct LinePayload {
    MathItemPtr body;
    bool under = false;
};
struct PrimesPayload {
    uint64_t count = 0;
};
struct TextPayload {
    Locator locator;
    Span span = Span::detached();
    Str text;
};
struct NumberPayload {
    Str text;
};
struct GlyphPayload {
    Str text; // one grapheme cluster, already in the styled alphabet
    std::optional<StretchRequest> horizontal;
    std::optional<StretchRequest> vertical;
    std::optional<bool> mid;
    MathClass math_class = MathClass::Normal;
    // Set by math layout on its own copy (an accent over a tall base): the
    // glyph is shaped in its flattened form.
    bool flattened_accent = false;
};
struct BoxPayload {
    Locator locator;
    Content content;
};
struct MathMlElementPayload {
    MathItemPtr inner;
    Content content;
};
struct ExternalPayload {
    Locator locator;
    Content content;
};

using MathPayload = std::variant<GroupPayload, RowsPayload, RadicalPayload, DelimitedPayload, FractionPayload,
                                 SkewedFractionPayload, TablePayload, ScriptsPayload, AccentPayload, CancelPayload,
                                 LinePayload, PrimesPayload, TextPayload, NumberPayload, GlyphPayload, BoxPayload,
                                 MathMlElementPayload, ExternalPayload>;
static_assert(std::variant_size_v<MathPayload> == kMathKindCount);
#define GLYVE_MATH_KIND(name)                                                                      \
    static_assert(std::is_same_v<std::variant_alternative_t<static_cast<std::size_t>(MathKind::name), MathPayload>, \
                                 name##Payload>);
#include "glyve-library/src/math/ir/math_kind.def"
#undef GLYVE_MATH_KIND

struct MathComponent {
    MathHeader header;
    MathPayload payload;
    StyleChain styles;

    MathKind kind() const noexcept { return static_cast<MathKind>(payload.index()); }
    template <class P>
    P* get() noexcept { return std::get_if<P>(&payload); }
    template <class P>
    const P* get() const noexcept { return std::get_if<P>(&payload); }
};

struct MathSpacing {
    Length amount;
    Abs font_size; // what the em part is taken against
    bool weak = false;

    // The absolute width: the absolute part plus the em part at `font_size`.
    double width_raw() const noexcept { return amount.abs.to_raw() + amount.em.get() * font_size.to_raw(); }
};
struct MathSpace {};
struct MathTag {
    Tag tag;
};

struct MathItem {
    std::variant<MathComponent, MathSpacing, MathSpace, MathTag> value;

    MathItem(MathComponent c) noexcept : value(std::move(c)) {}
    MathItem(MathSpacing s) noexcept : value(s) {}
    MathItem(MathSpace s) noexcept : value(s) {}
    MathItem(MathTag t) noexcept : value(std::move(t)) {}
    MathItem(MathItem&&) noexcept = default;
    MathItem& operator=(MathItem&& o) noexcept;
    MathItem(const MathItem&) = delete;
    MathItem& operator=(const MathItem&) = delete;
    ~MathItem();

    MathComponent* component() noexcept { return std::get_if<MathComponent>(&value); }
    const MathComponent* component() const noexcept { return std::get_if<MathComponent>(&value); }
    bool is_spacing() const noexcept { return std::holds_alternative<MathSpacing>(value); }
    bool is_space() const noexcept { return std::holds_alternative<MathSpace>(value); }
    bool is_tag() const noexcept { return std::holds_alternative<MathTag>(value); }
    bool is_ignorant() const noexcept {
        const MathComponent* c = component();
        return c && c->header.ignorant;
    }
};

// A component of kind `P` with a header and chain.
template <class P>
MathItem math_component(MathHeader header, P payload, StyleChain styles) {
    return MathItem(MathComponent{header, MathPayload(std::move(payload)), styles});
}
inline MathItemPtr math_item_box(MathItem item) { return std::make_unique<MathItem>(std::move(item)); }

// The class an enclosing construct takes from an item: space for spacing
// and spaces, special for tags, else the component's own (maybe none).
uint8_t math_class_from_item(const MathItem& item) noexcept;

// Moves every item nested in the component into `out` (its slots left
// empty); the step of the iterative drop.
void drop_math_item(MathComponent& component, std::vector<MathItem>& out);

} // namespace glyve
