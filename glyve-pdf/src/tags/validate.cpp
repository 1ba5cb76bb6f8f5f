/*
 * Looks a parent type up in a table of allowed child types, turns each mismatch in a flat child
 * list into a diagnostic, and judges a heading level against the one before it. Nothing is
 * remembered between calls: the caller passes in the diagnostics list and the last heading level.
 * The nesting messages share one builder, so they name the standards passed in and carry two
 * hints, while the heading message names PDF/UA-1 alone.
 */
#include "glyve-pdf/src/tags/validate.hpp"

#include <string>

#include "glyve-pdf/src/standards.hpp"
#include "glyve-pdf/src/tags/attrs.hpp"

namespace glyve::tags {

namespace {

constexpr std::string_view kShowRuleHint = "this is probably caused by a show rule";

// What a type may hold; `checked` false for the types without a rule.
struct NestingRule {
    bool checked = false;
    std::span<const StructType> allowed;
    // Captions under such a type are counted instead of looked up, so `allowed` need not list
    // Caption.
    bool one_caption = false;
};

// The arrays are static because the returned rule holds just a span into them; an automatic array
// would be gone by the time the caller reads it.
NestingRule nesting_rule_of(StructType parent) {
    using T = StructType;
    static constexpr T toc[] = {T::TOC, T::TOCI};
    static constexpr T toci[] = {T::TOC, T::P, T::Lbl, T::Reference, T::NonStruct};
    static constexpr T list[] = {T::L, T::LI};
    static constexpr T item[] = {T::Lbl, T::LBody};
    static constexpr T table[] = {T::TR, T::THead, T::TBody, T::TFoot};
    static constexpr T row[] = {T::TH, T::TD};
    static constexpr T section[] = {T::TR};
    switch (parent) {
    case T::TOC: return {true, toc, false};
    case T::TOCI: return {true, toci, false};
    case T::L: return {true, list, true};
    case T::LI: return {true, item, false};
    case T::Table: return {true, table, true};
    case T::TR: return {true, row, false};
    case T::THead:
    case T::TBody:
    case T::TFoot: return {true, section, false};
    default: return {};
    }
}

// Zero means no location in both arguments: a child at 0 under a parent at 10 gets span 10, and 0
// under 0 gives the detached span.
Span span_or(uint64_t location, uint64_t fallback) {
    const uint64_t raw = location != 0 ? location : fallback;
    return raw == 0 ? Span::detached() : Span::from_raw(raw);
}

std::string description_of(StructType type) { return std::string(struct_type_info(type).description); }

SourceDiagnostic structure_error(const PdfStandards& standards, std::string_view parent, Span span,
                                 std::string first_hint, std::string_view second_hint) {
    SourceDiagnostic d = SourceDiagnostic::error(
        span, Str(standards_error_message(standards, "invalid " + std::string(parent) + " structure")));
    diag_add_hint(d, Str(first_hint));
    diag_add_hint(d, Str(second_hint));
    return d;
}

} // namespace

SourceDiagnostic multiple_captions_error(const PdfStandards& standards, std::string_view parent, Span span) {
    return structure_error(standards, parent, span,
                           std::string(parent) + " may not contain multiple " + description_of(StructType::Caption) +
                               " tags",
                           "avoid manually calling `figure.caption`");
}

void validate_children(const PdfStandards& standards, StructType parent, uint64_t parent_location,
                       std::span<const CheckedChild> children, Diagnostics& out) {
    const NestingRule rule = nesting_rule_of(parent);
    if (!rule.checked) return;
    const std::string parent_name = description_of(parent);
    std::size_t captions = 0;
    // An empty `type` compares unequal to Caption, so marked content is not counted. The total is
    // needed before the loop below because the first of several captions is reported too.
    for (const CheckedChild& c : children) captions += c.type == StructType::Caption;
    bool marked_content = false;
    for (const CheckedChild& c : children) {
        if (!c.type) {
            marked_content = true;
            continue;
        }
        const Span span = span_or(c.location, parent_location);
        // Where `one_caption` is false a caption goes on to the lookup in `allowed`, which lists
        // it for no type.
        if (*c.type == StructType::Caption && rule.one_caption) {
            if (captions > 1) out.push_back(multiple_captions_error(standards, parent_name, span));
            continue;
        }
        bool allowed = false;
        for (StructType t : rule.allowed) allowed = allowed || t == *c.type;
        if (allowed) continue;
        out.push_back(structure_error(standards, parent_name, span,
                                      parent_name + " may not contain " + description_of(*c.type), kShowRuleHint));
    }
    // The flag makes three pieces of marked content give one diagnostic, placed after those of the
    // typed children.
    if (marked_content) {
        out.push_back(structure_error(standards, parent_name, span_or(parent_location, 0),
                                      parent_name + " may not contain marked content directly", kShowRuleHint));
    }
}

std::optional<SourceDiagnostic> heading_order_error(uint16_t last, uint16_t level, Span span) {
    // The sum is computed as int, so a `last` of 65535 does not wrap. After level 2, level 3
    // passes and 4 fails; after 0, level 1 passes and 2 fails.
    if (level < last + 2) return std::nullopt;
    const std::string prefix = std::string(kPdfUa1Name) + " error: ";
    if (last == 0) return SourceDiagnostic::error(span, Str(prefix + "the first heading must be of level 1"));
    SourceDiagnostic d = SourceDiagnostic::error(
        span, Str(prefix + "skipped from heading level " + std::to_string(last) + " to " + std::to_string(level)));
    diag_add_hint(d, Str("heading levels must be consecutive"));
    return d;
}

} // namespace glyve::tags
