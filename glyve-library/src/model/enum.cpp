/*
 * Builds numbered lists and their items from arguments, works out the items' numbers and renders
 * them. The list's constructor and its set rule share one settings reader, and only the
 * constructor goes on to turn positional arguments into items. Nesting travels in the style chain:
 * each level pushes its own number, and folding joins them outermost first, the order in which the
 * display code takes the parents. Fields that neither the element nor the chain sets take their
 * defaults from the `FieldStyle` specializations.
 */
#include "glyve-library/src/model/enum.hpp"

#include <algorithm>
#include <limits>

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/capability.hpp"
#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/element_def.hpp"
#include "glyve-library/src/foundations/func.hpp"
#include "glyve-library/src/introspection/counter.hpp"
#include "glyve-library/src/layout/field_traits.hpp"
// The field traits of auto or a count, which grid cells share.
#include "glyve-library/src/layout/grid/cells.hpp"
#include "glyve-library/src/model/numbering_field.hpp"
#include "glyve/src/engine.hpp"

namespace glyve {

HintedResult<Smart<uint64_t>> cast_smart_u64(Value value) {
    if (value.is(ValueKind::Auto)) return Smart<uint64_t>::auto_();
    // Checked before the integer cast so that the error for, say, a string names both integer and
    // auto as accepted.
    if (!value.is(ValueKind::Int)) {
        return err(cast_info_error(cast_info_add(CastInfo::of_kind(ValueKind::Int), CastInfo::of_kind(ValueKind::Auto)), value));
    }
    return Smart<uint64_t>::custom(TRY(usize_from_value(std::move(value))));
}

SourceResult<std::optional<Smart<uint64_t>>> args_named_smart_u64(Args& args, std::string_view name) {
    return args_named_with<Smart<uint64_t>>(args, name, &cast_smart_u64);
}

// Takes the first positional integer or auto, wherever it stands, and leaves everything else in
// place. For the arguments `[x], 3` it removes the 3 at index 1 and keeps the content. With no
// match it returns an empty optional, which is not an error.
SourceResult<std::optional<Smart<uint64_t>>> args_find_smart_u64(Args& args) {
    for (std::size_t i = 0; i < args.items.size(); ++i) {
        const Arg& item = args.items[i];
        if (item.is_named() || !(item.value.is(ValueKind::Int) || item.value.is(ValueKind::Auto))) continue;
        // The removal ends the use of `item`, which refers into the list. The loop never continues
        // after it, so the shifted indexes don't matter.
        Arg arg = args.items.remove(i);
        return std::optional<Smart<uint64_t>>(TRY(hinted_result_at_span(cast_smart_u64(std::move(arg.value)), arg.value_span)));
    }
    return std::optional<Smart<uint64_t>>();
}

Value smart_u64_into_value(const Smart<uint64_t>& v) { return v.is_auto() ? Value::auto_() : usize_into_value(v.get()); }

void property_debug(DebugFormatter& f, const Numbering& v) { numbering_debug(v, f); }
void property_hash(Sip13Hasher128& h, const Numbering& v) { v.hash(h); }

// Outer numbers go first: outer [1] and inner [2, 3] give [1, 2, 3]. When one side is empty the
// other is returned without a new allocation. Otherwise the result is a fresh list, because the
// inputs' storage is shared and must not be changed.
EnumParentNumbers Fold<EnumParentNumbers>::fold(EnumParentNumbers inner, const EnumParentNumbers& outer) {
    if (outer.view().empty()) return inner;
    if (inner.view().empty()) return outer;
    auto joined = std::make_shared<SmallVec<uint64_t, 4>>();
    for (uint64_t n : outer.view()) joined->push_back(n);
    for (uint64_t n : inner.view()) joined->push_back(n);
    return EnumParentNumbers{std::move(joined)};
}

void property_debug(DebugFormatter& f, const EnumParentNumbers& v) {
    std::string text = "[";
    for (std::size_t i = 0; i < v.view().size(); ++i) {
        if (i) text += ", ";
        text += std::to_string(v.view()[i]);
    }
    f.write(text + "]");
}
void property_hash(Sip13Hasher128& h, const EnumParentNumbers& v) {
    // The length goes in first, so that the list's end is part of the hash and the numbers can't
    // run into whatever is hashed next.
    h.write_u64(v.view().size());
    for (uint64_t n : v.view()) h.write_u64(n);
}

// An empty result means the list is not nested. Its size is the nesting depth, which
// `enum_number_display` uses to pick a pattern piece.
EnumParentNumbers enum_nesting_in(const StyleChain& chain) {
    return style_get_folded<EnumParentNumbers>(chain, EnumElem::kElement, kEnumParentNumbersProperty, EnumParentNumbers{});
}

// Pushes this level's number alone. The outer ones are already in the chain, and pushing the whole
// path would make the fold repeat them.
void enum_parent_number_push(Styles& out, uint64_t n) {
    auto one = std::make_shared<SmallVec<uint64_t, 4>>();
    one->push_back(n);
    style_push(out, EnumElem::kElement, kEnumParentNumbersProperty, EnumParentNumbers{std::move(one)});
}

const Numbering& enum_default_numbering() { return numbering_default_one_dot(); }

// An explicit number restarts the count from there: with an auto start, the items unset, 10, unset
// become 1, 10, 11. Reversed, three unset items become 3, 2, 1. No items give an empty list.
std::vector<uint64_t> enum_item_numbers(const Smart<uint64_t>& start, bool reversed,
                                        std::span<const std::optional<uint64_t>> explicit_numbers) {
    constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
    // A custom start wins in both directions, so a start of 5 reversed counts 5, 4, 3. Only an
    // auto start depends on the direction, and reversed it is the number of items, explicit ones
    // included.
    uint64_t running = start.is_custom() ? start.get() : reversed ? explicit_numbers.size() : 1;
    std::vector<uint64_t> out;
    out.reserve(explicit_numbers.size());
    for (const std::optional<uint64_t>& own : explicit_numbers) {
        const uint64_t n = own ? *own : running;
        out.push_back(n);
        // Counting stops at the ends of the range, because unsigned arithmetic would wrap: after 0
        // a reversed list repeats 0, and after the maximum an ascending one repeats the maximum.
        if (reversed) running = n == 0 ? 0 : n - 1;
        else running = n == kMax ? kMax : n + 1;
    }
    return out;
}

SourceResult<Value> enum_number_display(Engine& engine, Tracked<Context> context, const Numbering& numbering, bool full,
                                        std::span<const uint64_t> parents, uint64_t n, Span span) {
    // Full numbering passes the whole path to the numbering, so parents 1 and 2 with n = 3 are
    // applied as 1, 2, 3.
    if (full) {
        std::vector<uint64_t> numbers(parents.begin(), parents.end());
        numbers.push_back(n);
        return numbering_apply(numbering, engine, context, span, numbers);
    }
    // Without full, a function gets just the item's own number and no sign of the depth. Its
    // result is returned as it is, so it need not be a string.
    if (!numbering.is_pattern()) return call_func_with_usize(engine, context, numbering.func(), n);
    const NumberingPattern& pattern = numbering.pattern();
    std::string text;
    // Guards the index below: with no pieces, `size() - 1` would wrap to a huge value and the read
    // would go out of bounds. Only the suffix is written then.
    if (!pattern.pieces.empty()) {
        text += pattern.pieces[0].prefix.view();
        // Depth picks the piece, and levels deeper than the pattern reuse the last one. The prefix
        // is that of the first piece at every depth. With prefix "(", the kinds 1 and a, and
        // suffix ")", the number 2 shows as "(2)" at the top and as "(b)" one or more levels down.
        const NumberingPiece& piece = pattern.pieces[std::min(parents.size(), pattern.pieces.size() - 1)];
        format_in_numeral_system(numbering_kind_format_or_warn(engine, span, piece.kind, n), text);
    }
    text += pattern.suffix.view();
    return Value(Str(text));
}

// In this and the following specializations, `kId` must be the id that `enum_set` pushes for the
// same field, or set rules would not reach it. `kFolded` is false throughout: these settings
// replace outer ones and are not joined with them, unlike the parent numbers.
template <>
struct FieldStyle<&EnumElem::Fields::tight> {
    static constexpr bool kEnabled = true;
    static constexpr uint8_t kId = kEnumTightField;
    static constexpr bool kFolded = false;
    static bool default_value() { return true; }
};
template <>
struct FieldStyle<&EnumElem::Fields::numbering> {
    static constexpr bool kEnabled = true;
    static constexpr uint8_t kId = kEnumNumberingField;
    static constexpr bool kFolded = false;
    static const Numbering& default_value() { return enum_default_numbering(); }
};
template <>
struct FieldStyle<&EnumElem::Fields::start> {
    static constexpr bool kEnabled = true;
    static constexpr uint8_t kId = kEnumStartField;
    static constexpr bool kFolded = false;
    // Auto and not 1, because the first number depends on the direction and the item count, which
    // only `enum_item_numbers` knows.
    static Smart<uint64_t> default_value() { return Smart<uint64_t>::auto_(); }
};
template <>
struct FieldStyle<&EnumElem::Fields::full> {
    static constexpr bool kEnabled = true;
    static constexpr uint8_t kId = kEnumFullField;
    static constexpr bool kFolded = false;
    static bool default_value() { return false; }
};
template <>
struct FieldStyle<&EnumElem::Fields::reversed> {
    static constexpr bool kEnabled = true;
    static constexpr uint8_t kId = kEnumReversedField;
    static constexpr bool kFolded = false;
    static bool default_value() { return false; }
};
template <>
struct FieldStyle<&EnumElem::Fields::indent> {
    static constexpr bool kEnabled = true;
    static constexpr uint8_t kId = kEnumIndentField;
    static constexpr bool kFolded = false;
    static Length default_value() { return Length{}; }
};
template <>
struct FieldStyle<&EnumElem::Fields::body_indent> {
    static constexpr bool kEnabled = true;
    static constexpr uint8_t kId = kEnumBodyIndentField;
    static constexpr bool kFolded = false;
    // Half an em, so the gap grows with the font size.
    static Length default_value() { return Length{Abs::zero(), Em::of(0.5)}; }
};
template <>
struct FieldStyle<&EnumElem::Fields::spacing> {
    static constexpr bool kEnabled = true;
    static constexpr uint8_t kId = kEnumSpacingField;
    static constexpr bool kFolded = false;
    static TermsSpacing default_value() { return TermsSpacing{Smart<Length>::auto_()}; }
};
template <>
struct FieldStyle<&EnumElem::Fields::number_align> {
    static constexpr bool kEnabled = true;
    static constexpr uint8_t kId = kEnumNumberAlignField;
    static constexpr bool kFolded = false;
    static Alignment default_value() { return Alignment::h(HAlignment::End); }
};
template <>
struct FieldStyle<&EnumItem::Fields::number> {
    static constexpr bool kEnabled = true;
    static constexpr uint8_t kId = kEnumItemNumberField;
    static constexpr bool kFolded = false;
    static Smart<uint64_t> default_value() { return Smart<uint64_t>::auto_(); }
};

// Both implementations come after the specializations, since C++ requires an explicit
// specialization to be declared before its first use.
GLYVE_ELEMENT_IMPL(EnumElem, GLYVE_ENUM_FIELDS)
GLYVE_ELEMENT_IMPL(EnumItem, GLYVE_ENUM_ITEM_FIELDS)

namespace {

// An empty optional means that the argument was not given. For `start` this is distinct from a
// given auto, which is recorded and can override an outer set rule.
struct EnumSettings {
    std::optional<bool> tight;
    std::optional<Numbering> numbering;
    std::optional<Smart<uint64_t>> start;
    std::optional<bool> full;
    std::optional<bool> reversed;
    std::optional<Length> indent;
    std::optional<Length> body_indent;
    std::optional<TermsSpacing> spacing;
    std::optional<Alignment> number_align;
};

// The first argument that fails to cast ends the read, so this order decides which of several bad
// settings gets reported.
SourceResult<EnumSettings> enum_read_settings(Args& args) {
    EnumSettings s;
    s.tight = TRY(args_named_bool(args, "tight"));
    s.numbering = TRY(named_numbering_arg(args));
    s.start = TRY(args_named_smart_u64(args, "start"));
    s.full = TRY(args_named_bool(args, "full"));
    s.reversed = TRY(args_named_bool(args, "reversed"));
    s.indent = TRY(args_named_length(args, "indent"));
    s.body_indent = TRY(args_named_length(args, "body-indent"));
    if (std::optional<Smart<Length>> spacing = TRY(args_named_smart_length(args, "spacing")))
        s.spacing = TermsSpacing{*spacing};
    s.number_align = TRY(named_alignment_arg(args, "number-align"));
    return s;
}

HintedResult<Content> enum_child(Value value) {
    // Must come first: an item is itself content, and the general case at the end would wrap it in
    // a second item.
    if (value.is(ValueKind::Content) && content_is<EnumItem>(value.content())) return value.content();
    if (value.is(ValueKind::Array)) {
        const Array& pair = value.array();
        // A pair is number and body: (3, [x]) becomes item 3, and (auto, [x]) an item with an
        // explicit auto. The size is checked before either index is read.
        if (pair.size() != 2) return err(hinted_from_message("array must contain exactly two entries"));
        Smart<uint64_t> number = TRY(cast_smart_u64(pair[0]));
        Content body = TRY(Cast<Content>::from_value(pair[1]));
        return content_new<EnumItem>({number, std::move(body)});
    }
    // Asked before casting so that the error lists both accepted kinds, array and content.
    if (!Cast<Content>::castable(value)) {
        return err(cast_info_error(cast_info_add(CastInfo::of_kind(ValueKind::Array), CastInfo::of_kind(ValueKind::Content)),
                                   value));
    }
    Content body = TRY(Cast<Content>::from_value(std::move(value)));
    // The number stays unset and is not auto, so that a set rule on the item can still supply it.
    return content_new<EnumItem>({std::nullopt, std::move(body)});
}

// Every positional argument as an item; all their errors together.
SourceResult<ContentList> args_all_enum_items(Args& args) { return args_all_list_items(args, &enum_child); }

SourceResult<Content> enum_construct(Engine& engine, Args& args) {
    EnumSettings s = TRY(enum_read_settings(args));
    // Has to run while the arrays are still among the arguments, because the next step converts
    // them into items.
    warn_array_items(engine, args, "implicit conversion from array to `enum.item` is deprecated",
                     "use `enum.item(number)[body]` instead");
    ContentList children = TRY(args_all_enum_items(args));
    return content_new<EnumElem>({std::move(s.tight), std::move(s.numbering), s.start, s.full, s.reversed, s.indent,
                                  s.body_indent, s.spacing, s.number_align, std::move(children)});
}

// Records only what was given, so an outer rule's other settings stay in force. Positional
// arguments are not read here, as children can't be set.
SourceResult<Styles> enum_set(Engine&, Args& args) {
    EnumSettings s = TRY(enum_read_settings(args));
    Styles out;
    // One slot for each setting that `enum_read_settings` can return.
    styles_reserve(out, 9);
    if (s.tight) style_push(out, EnumElem::kElement, kEnumTightField, *s.tight);
    if (s.numbering) style_push(out, EnumElem::kElement, kEnumNumberingField, std::move(*s.numbering));
    if (s.start) style_push(out, EnumElem::kElement, kEnumStartField, *s.start);
    if (s.full) style_push(out, EnumElem::kElement, kEnumFullField, *s.full);
    if (s.reversed) style_push(out, EnumElem::kElement, kEnumReversedField, *s.reversed);
    if (s.indent) style_push(out, EnumElem::kElement, kEnumIndentField, *s.indent);
    if (s.body_indent) style_push(out, EnumElem::kElement, kEnumBodyIndentField, *s.body_indent);
    if (s.spacing) style_push(out, EnumElem::kElement, kEnumSpacingField, *s.spacing);
    if (s.number_align) style_push(out, EnumElem::kElement, kEnumNumberAlignField, *s.number_align);
    return out;
}

// Makes the item element reachable as `enum.item`, the form that the deprecation warning
// recommends.
Scope enum_scope() {
    Scope scope;
    scope_define(scope, "item", Value(Func::element(EnumItem::kElement)));
    return scope;
}

const void* enum_capability(CapabilityId id) {
    if (id == capability_id<Locatable>() || id == capability_id<Tagged>()) return &kCapabilityMarker;
    return nullptr;
}

// The optional settings go through a helper that is told whether they are set, while the children
// are required and are written unconditionally.
void enum_debug(const Content& c, DebugFormatter& f) {
    const EnumElem::Fields& x = content_fields<EnumElem>(c);
    auto s = f.struct_("EnumElem");
    debug_option_field(s, f, "tight", x.tight, [&](bool v) { property_debug(f, v); });
    debug_option_field(s, f, "numbering", x.numbering, [&](const Numbering& v) { numbering_debug(v, f); });
    debug_option_field(s, f, "start", x.start, [&](const Smart<uint64_t>& v) { property_debug(f, v); });
    debug_option_field(s, f, "full", x.full, [&](bool v) { property_debug(f, v); });
    debug_option_field(s, f, "reversed", x.reversed, [&](bool v) { property_debug(f, v); });
    debug_option_field(s, f, "indent", x.indent, [&](const Length& v) { property_debug(f, v); });
    debug_option_field(s, f, "body_indent", x.body_indent, [&](const Length& v) { property_debug(f, v); });
    debug_option_field(s, f, "spacing", x.spacing, [&](const TermsSpacing& v) { property_debug(f, v); });
    debug_option_field(s, f, "number_align", x.number_align, [&](Alignment v) { property_debug(f, v); });
    s.field("children", [&] { debug_value(field_into_value(x.children), f); });
    s.finish();
}

void enum_item_debug(const Content& c, DebugFormatter& f) {
    const EnumItem::Fields& x = content_fields<EnumItem>(c);
    auto s = f.struct_("EnumItem");
    debug_option_field(s, f, "number", x.number, [&](const Smart<uint64_t>& v) { property_debug(f, v); });
    s.field("body", [&] { debug_content(x.body, f); });
    s.finish();
}

// The number is taken out first, from any position, and the body is then eaten from what remains.
// The number may be missing, but a missing body is an error.
SourceResult<Content> enum_item_construct(Engine&, Args& args) {
    std::optional<Smart<uint64_t>> number = TRY(args_find_smart_u64(args));
    std::optional<Content> body = TRY(args_eat_content(args));
    if (!body) return err(args_missing_error(args, "body"));
    return content_new<EnumItem>({number, std::move(*body)});
}

// The number is positional here too, since the search skips named arguments. The body is required
// on each item and so can't be set.
SourceResult<Styles> enum_item_set(Engine&, Args& args) {
    std::optional<Smart<uint64_t>> number = TRY(args_find_smart_u64(args));
    Styles out;
    if (number) style_push(out, EnumItem::kElement, kEnumItemNumberField, *number);
    return out;
}

const void* enum_item_capability(CapabilityId id) {
    // Items are tagged but, unlike the list itself, not locatable.
    if (id == capability_id<Tagged>()) return &kCapabilityMarker;
    return nullptr;
}

} // namespace

// `constinit` demands constant initialization, so the descriptor is ready before any dynamic
// initializer runs and its address can serve as the element's identity in style entries.
constinit const Element EnumElem::kElement = element_descriptor<EnumElem>({
    .name = "enum",
    .title = "Numbered List",
    .docs = "A numbered list.",
    .definition_path = __FILE__,
    .type_name = "EnumElem",
    .construct = &enum_construct,
    .set = &enum_set,
    .scope = &enum_scope,
    .capability = &enum_capability,
    .debug = &enum_debug,
});

constinit const Element EnumItem::kElement = element_descriptor<EnumItem>({
    .name = "item",
    .title = "Numbered List Item",
    .docs = "An item in a numbered list.",
    .definition_path = __FILE__,
    .type_name = "EnumItem",
    .construct = &enum_item_construct,
    .set = &enum_item_set,
    .capability = &enum_item_capability,
    .debug = &enum_item_debug,
});

} // namespace glyve
