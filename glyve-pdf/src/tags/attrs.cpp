/*
 * Turns structure types, paints and languages into the names and values written for a tagged PDF.
 * A fixed table indexed by the enum's numeric value holds the name, description and category of
 * each type; the level of a heading is added to its name on request. The paint and language
 * conversions stand alone and share no state with the table.
 */
#include "glyve-pdf/src/tags/attrs.hpp"

#include <array>
#include <cmath>

#include "glyve-library/src/visualize/color_convert.hpp"
#include "glyve-utils/src/fault.hpp"

namespace glyve::tags {

namespace {

using C = StructCategory;

// Row order must follow the enumerators of StructType, since lookup is by position. The name is no
// unique key: Span and P each occur twice, with different descriptions.
constexpr std::array<StructTypeInfo, 39> kStructTypes = {{
    {"Part", "part (Part)", C::Grouping},
    {"Art", "article (Art)", C::Grouping},
    {"Sect", "section (Section)", C::Grouping},
    {"Div", "division (Div)", C::Grouping},
    {"BlockQuote", "block quote (BlockQuote)", C::Grouping},
    {"Caption", "caption (Caption)", C::Grouping},
    {"TOC", "outline (TOC)", C::Grouping},
    {"TOCI", "outline entry (TOCI)", C::Grouping},
    {"Index", "index (Index)", C::Grouping},
    {"P", "paragraph (P)", C::Block},
    {"H", "heading (Hn)", C::Block},
    {"L", "list (L)", C::Block},
    {"LI", "list item (LI)", C::Block},
    {"Lbl", "label (Lbl)", C::Block},
    {"LBody", "list body (LBody)", C::Block},
    {"Table", "table (Table)", C::Block},
    {"TR", "table row (TR)", C::Table},
    {"TH", "table header cell (TH)", C::Table},
    {"TD", "table data cell (TD)", C::Table},
    {"THead", "table header (THead)", C::Table},
    {"TBody", "table body (TBody)", C::Table},
    {"TFoot", "table footer (TFoot)", C::Table},
    {"Span", "span (Span)", C::Inline},
    {"Quote", "inline quote (Quote)", C::Inline},
    {"Note", "note (Note)", C::Inline},
    {"Reference", "reference (Reference)", C::Inline},
    {"BibEntry", "bibliography entry (BibEntry)", C::Inline},
    {"Code", "raw text (Code)", C::Inline},
    {"Link", "link (Link)", C::Inline},
    {"Annot", "annotation (Annot)", C::Inline},
    {"Figure", "figure (Figure)", C::Inline},
    {"Formula", "equation (Formula)", C::Inline},
    {"Form", "form field (Form)", C::Inline},
    {"NonStruct", "non structural element (NonStruct)", C::Grouping},
    // PDF 1.7 has no type of their own for these two.
    {"Span", "date time (Span)", C::Inline},
    {"P", "terms (P)", C::Grouping},
    {"Title", "title (Title)", C::Block},
    {"Strong", "strong (Strong/Span)", C::Inline},
    {"Em", "emph (Em/Span)", C::Inline},
}};

// Catches a type added without its row as long as Em stays the last enumerator: 38 + 1 = 39 rows.
// Two swapped rows would still pass.
static_assert(static_cast<std::size_t>(StructType::Em) + 1 == kStructTypes.size());

} // namespace

const StructTypeInfo& struct_type_info(StructType type) { return kStructTypes[static_cast<std::size_t>(type)]; }

std::string struct_type_name(StructType type, uint16_t level) {
    std::string name(struct_type_info(type).name);
    // Level 0, the default, counts as 1, so it gives H1, and level 3 gives H3. Other types ignore
    // the level.
    if (type == StructType::Hn) name += std::to_string(level == 0 ? 1 : level);
    return name;
}

std::optional<pdfw::Rgb8> paint_rgb(const Paint& paint) {
    const Value& v = paint.value();
    if (v.kind() == ValueKind::Gradient || v.kind() == ValueKind::Tiling) return std::nullopt;
    const std::array<float, 4> rgba = color_to_rgba_tinted(v.color());
    pdfw::Rgb8 out{};
    for (int i = 0; i < 3; ++i) {
        // Negated so that NaN, which fails both comparisons, faults as well. The fourth channel is
        // not read.
        if (!(rgba[i] >= 0.0f && rgba[i] <= 1.0f)) glyve_fault("a colour channel outside 0 to 1");
        // Rounds to the nearest step: 0.5 gives 127.5 and so 128, where a bare cast would cut it
        // to 127.
        out[i] = static_cast<uint8_t>(std::lround(rgba[i] * 255.0f));
    }
    return out;
}

std::string lang_region_text(const Lang& lang, const std::optional<Region>& region) {
    std::string text(lang.view());
    if (region) text.append("-").append(region->view());
    return text;
}

} // namespace glyve::tags
