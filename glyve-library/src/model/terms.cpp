/*
 * Builds term lists and their items from markup arguments and gives each list setting a style id
 * and a default. The constructor and the set rule share one settings reader, so both accept the
 * same names. The constructor reads the settings, then warns about array items, and then takes and
 * casts the items. Casting takes a function parameter, and the warning its texts, so neither
 * helper is tied to terms.
 */
#include "glyve-library/src/model/terms.hpp"

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/capability.hpp"
#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/element_def.hpp"
#include "glyve-library/src/foundations/func.hpp"
#include "glyve-library/src/introspection/memo/memo.hpp"
#include "glyve-library/src/layout/container.hpp"
#include "glyve-library/src/layout/field_traits.hpp"
#include "glyve-library/src/layout/spacing.hpp"
#include "glyve-library/src/model/footnote.hpp"
#include "glyve-library/src/text/text_style.hpp"
#include "glyve/src/engine.hpp"

namespace glyve {

// Auto writes a lone 0 and a length writes 1 before its own hash, so auto and a zero length stay
// distinct.
void field_hash(Sip13Hasher128& h, const TermsSpacing& v) {
    h.write_u8(v.value.is_auto() ? 0 : 1);
    if (v.value.is_custom()) field_hash(h, v.value.get());
}
// Equality and `field_hash` must cover the same data, so that equal spacings hash alike.
bool field_eq(const TermsSpacing& a, const TermsSpacing& b) { return a == b; }
Value field_into_value(const TermsSpacing& v) { return v.value.is_auto() ? Value::auto_() : Value(v.value.get()); }


void property_debug(DebugFormatter& f, const TermsSpacing& v) {
    debug_smart(v.value, f, [&](const Length& length) { property_debug(f, length); });
}
void property_hash(Sip13Hasher128& h, const TermsSpacing& v) { field_hash(h, v); }

// Casts every positional argument before deciding the result, so one call reports all bad items
// together. With three items of which two fail, the caller gets the errors of both and no list.
SourceResult<ContentList> args_all_list_items(Args& args, HintedResult<Content> (*cast)(Value)) {
    CowVec<Arg> taken = detail::args_take_positional(args);
    ContentList items;
    Diagnostics errors;
    for (Arg& item : taken.make_mut()) {
        HintedResult<Content> made = cast(std::move(item.value));
        // Only the argument's value was moved from above; its span is a separate member and still
        // locates the error.
        if (made) items.push_back(std::move(made).value());
        else diagnostics_extend(errors, hinted_error_at(item.value_span, std::move(made).error()));
    }
    if (!errors.empty()) return err(std::move(errors));
    return items;
}

// Only warns: the arrays stay in the argument list and are converted later by the cast. Named
// arguments are skipped, so an array given to a setting raises no warning here, and each
// positional array gets its own warning.
void warn_array_items(Engine& engine, const Args& args, std::string_view message, std::string_view replacement) {
    for (const Arg& item : args.items) {
        if (item.is_named() || !item.value.is(ValueKind::Array)) continue;
        SourceDiagnostic warning = SourceDiagnostic::warning(item.value_span, Str(message));
        diag_add_hint(warning, Str(replacement));
        diag_add_hint(warning, Str("this conversion was never documented and is being phased out"));
        memo::tracked_sink_warn(engine.sink, std::move(warning));
    }
}

const Content& terms_default_separator() {
    // Built on the first call and kept for the rest of the program, which lets the field default
    // below return a reference without dangling.
    static const Content separator = h_em(0.6, true);
    return separator;
}

// Each specialisation ties a field to the id that `terms_set` pushes under; both must use the same
// constant or a set rule would not reach its field. None of the five fields folds, so an inner
// rule replaces an outer one.
template <>
struct FieldStyle<&TermsElem::Fields::tight> {
    static constexpr bool kEnabled = true;
    static constexpr uint8_t kId = kTermsTightField;
    static constexpr bool kFolded = false;
    static bool default_value() { return true; }
};
template <>
struct FieldStyle<&TermsElem::Fields::separator> {
    static constexpr bool kEnabled = true;
    static constexpr uint8_t kId = kTermsSeparatorField;
    static constexpr bool kFolded = false;
    static const Content& default_value() { return terms_default_separator(); }
};
template <>
struct FieldStyle<&TermsElem::Fields::indent> {
    static constexpr bool kEnabled = true;
    static constexpr uint8_t kId = kTermsIndentField;
    static constexpr bool kFolded = false;
    static Length default_value() { return Length{}; }
};
template <>
struct FieldStyle<&TermsElem::Fields::hanging_indent> {
    static constexpr bool kEnabled = true;
    static constexpr uint8_t kId = kTermsHangingIndentField;
    static constexpr bool kFolded = false;
    // The em part scales with the font size: at 10pt text the default is 20pt.
    static Length default_value() { return Length{Abs::zero(), Em::of(2.0)}; }
};
template <>
struct FieldStyle<&TermsElem::Fields::spacing> {
    static constexpr bool kEnabled = true;
    static constexpr uint8_t kId = kTermsSpacingField;
    static constexpr bool kFolded = false;
    static TermsSpacing default_value() { return TermsSpacing{Smart<Length>::auto_()}; }
};

GLYVE_ELEMENT_IMPL(TermsElem, GLYVE_TERMS_FIELDS)
GLYVE_ELEMENT_IMPL(TermItem, GLYVE_TERM_ITEM_FIELDS)

namespace {

// An empty optional means the argument was not given. For spacing that is a third state beside
// auto and a length.
struct TermsSettings {
    std::optional<bool> tight;
    std::optional<Content> separator;
    std::optional<Length> indent;
    std::optional<Length> hanging_indent;
    std::optional<TermsSpacing> spacing;
};

// Stops at the first setting that fails to cast, unlike the items, whose errors are gathered.
SourceResult<TermsSettings> terms_read_settings(Args& args) {
    TermsSettings s;
    s.tight = TRY(args_named_bool(args, "tight"));
    s.separator = TRY(named_separator_arg(args));
    s.indent = TRY(args_named_length(args, "indent"));
    s.hanging_indent = TRY(args_named_length(args, "hanging-indent"));
    // The outer optional says whether spacing was given, the inner value whether it is auto. An
    // explicit auto is therefore stored, and can override a length from an outer rule.
    if (std::optional<Smart<Length>> spacing = TRY(args_named_smart_length(args, "spacing")))
        s.spacing = TermsSpacing{*spacing};
    return s;
}

// Accepts a finished term item unchanged or turns a two-entry array into one. Other content, none,
// strings and symbols share a fixed message, while remaining kinds such as numbers get the cast
// error naming array and content.
HintedResult<Content> terms_child(Value value) {
    if (value.is(ValueKind::Content)) {
        if (content_is<TermItem>(value.content())) return value.content();
        return err(hinted_from_message("expected term item or array"));
    }
    if (value.is(ValueKind::None) || value.is(ValueKind::Str) || value.is(ValueKind::Symbol))
        return err(hinted_from_message("expected term item or array"));
    if (!value.is(ValueKind::Array)) {
        return err(cast_info_error(cast_info_add(CastInfo::of_kind(ValueKind::Array), CastInfo::of_kind(ValueKind::Content)),
                                   value));
    }
    const Array& pair = value.array();
    // Checked before indexing, so the two reads below stay in range; arrays of one or three
    // entries are refused whole.
    if (pair.size() != 2) return err(hinted_from_message("array must contain exactly two entries"));
    Content term = TRY(Cast<Content>::from_value(pair[0]));
    Content description = TRY(Cast<Content>::from_value(pair[1]));
    return content_new<TermItem>({std::move(term), std::move(description)});
}

SourceResult<Content> terms_construct(Engine& engine, Args& args) {
    TermsSettings s = TRY(terms_read_settings(args));
    // Must run before the items are taken, because it looks for the arrays in `args.items`.
    warn_array_items(engine, args, "implicit conversion from array to `terms.item` is deprecated",
                     "use `terms.item(term, description)` instead");
    ContentList children = TRY(args_all_list_items(args, &terms_child));
    // The values are matched to fields by position, so their order must follow the field list.
    // Settings not given stay unset and are left to the style chain.
    return content_new<TermsElem>({std::move(s.tight), std::move(s.separator), std::move(s.indent),
                                   std::move(s.hanging_indent), std::move(s.spacing), std::move(children)});
}

SourceResult<Styles> terms_set(Engine&, Args& args) {
    TermsSettings s = TRY(terms_read_settings(args));
    Styles out;
    // One slot for each setting that may be pushed below; a new setting should raise this count
    // too.
    styles_reserve(out, 5);
    // Only settings that were given are pushed. Pushing a default for the others would hide the
    // values of outer rules.
    if (s.tight) style_push(out, TermsElem::kElement, kTermsTightField, *s.tight);
    if (s.separator) style_push(out, TermsElem::kElement, kTermsSeparatorField, std::move(*s.separator));
    if (s.indent) style_push(out, TermsElem::kElement, kTermsIndentField, *s.indent);
    if (s.hanging_indent) style_push(out, TermsElem::kElement, kTermsHangingIndentField, *s.hanging_indent);
    if (s.spacing) style_push(out, TermsElem::kElement, kTermsSpacingField, *s.spacing);
    return out;
}

// Makes the item's constructor reachable as `terms.item`, the form the array warning recommends.
Scope terms_scope() {
    Scope scope;
    scope_define(scope, "item", Value(Func::element(TermItem::kElement)));
    return scope;
}

const void* terms_capability(CapabilityId id) {
    if (id == capability_id<Locatable>() || id == capability_id<Tagged>()) return &kCapabilityMarker;
    return nullptr;
}

// The first content argument becomes the term and the next the description, so their order
// matters. Each is checked as soon as it is read, so the error names the first one missing.
SourceResult<Content> term_item_construct(Engine&, Args& args) {
    std::optional<Content> term = TRY(args_eat_content(args));
    if (!term) return err(args_missing_error(args, "term"));
    std::optional<Content> description = TRY(args_eat_content(args));
    if (!description) return err(args_missing_error(args, "description"));
    return content_new<TermItem>({std::move(*term), std::move(*description)});
}

// Items carry the tagged marker but, unlike the list, not the locatable one.
const void* term_item_capability(CapabilityId id) {
    if (id == capability_id<Tagged>()) return &kCapabilityMarker;
    return nullptr;
}

} // namespace

constinit const Element TermsElem::kElement = element_descriptor<TermsElem>({
    .name = "terms",
    .title = "Term List",
    .docs = "A list of terms and their descriptions.",
    .definition_path = __FILE__,
    .type_name = "TermsElem",
    .construct = &terms_construct,
    .set = &terms_set,
    .scope = &terms_scope,
    .capability = &terms_capability,
});

// There is no set function here: both fields come from required arguments, and no field style is
// defined for them above.
constinit const Element TermItem::kElement = element_descriptor<TermItem>({
    .name = "item",
    .title = "Term List Item",
    .docs = "An item in a term list.",
    .definition_path = __FILE__,
    .type_name = "TermItem",
    .construct = &term_item_construct,
    .capability = &term_item_capability,
});

} // namespace glyve
