/*
 * Defines the bullet list and its items: how arguments become settings, what applies when a
 * setting is absent, and which marker a nesting depth gets. list_construct and list_set both go
 * through list_read_settings; the first stores the results in the element, the second pushes them
 * as styles. A marker is either a function or a list of contents, and bullet_marker_from_value
 * keeps that list non-empty, which list_marker_for_depth depends on. The depth itself is a folded
 * style property, written by list_depth_push_level and read by list_depth_in.
 */
#include "glyve-library/src/model/list.hpp"

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/capability.hpp"
#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/display.hpp"
#include "glyve-library/src/foundations/element_def.hpp"
#include "glyve-library/src/foundations/equality.hpp"
#include "glyve-library/src/layout/field_traits.hpp"

namespace glyve {

// A single marker is stored as a list of one, so that later code has two shapes to handle, a list
// or a function. None, strings and symbols go through the content cast first.
HintedResult<BulletMarker> bullet_marker_from_value(Value value) {
    if (value.is(ValueKind::None) || value.is(ValueKind::Str) || value.is(ValueKind::Symbol) ||
        value.is(ValueKind::Content)) {
        ContentList one;
        one.push_back(TRY(Cast<Content>::from_value(std::move(value))));
        return BulletMarker(std::move(one));
    }
    if (value.is(ValueKind::Array)) {
        const Array& items = value.array();
        // An empty list must not get through: list_marker_for_depth takes the depth modulo the
        // list's size, and a size of zero would be a division by zero.
        if (items.empty()) return err(hinted_from_message("array must contain at least one marker"));
        ContentList markers;
        markers.reserve(items.size());
        // Items are displayed, not cast, and this step has no error path. An array may therefore
        // hold kinds of value that would be refused as a single marker.
        for (const Value& item : items) markers.push_back(value_display(item));
        return BulletMarker(std::move(markers));
    }
    if (value.is(ValueKind::Func) || value.is(ValueKind::Type)) return BulletMarker(TRY(func_from_value(std::move(value))));
    // `value` is still intact for the message, since each branch that moves from it also returns.
    return err(cast_info_error(cast_info_union({CastInfo::of_kind(ValueKind::Content), CastInfo::of_kind(ValueKind::Array),
                                                CastInfo::of_kind(ValueKind::Func)}),
                               value));
}

// A list of one comes back as the bare content, so a marker given as an array with one item reads
// back without the array; three markers come back as an array of three.
Value bullet_marker_into_value(const BulletMarker& marker) {
    if (const Func* f = std::get_if<Func>(&marker)) return Value(*f);
    const ContentList& list = std::get<ContentList>(marker);
    if (list.size() == 1) return Value(list[0]);
    Array items;
    items.reserve(list.size());
    for (const Content& c : list) items.push_back(Value(c));
    return Value::from_array(std::move(items));
}

void property_debug(DebugFormatter& f, const BulletMarker& v) {
    if (const Func* fn = std::get_if<Func>(&v)) {
        f.tuple("Func").entry([&] { debug_value(Value(*fn), f); }).finish();
        return;
    }
    // Printed under "Content" whether there is one marker or several; the inner value shows the
    // difference, being a bare content or an array.
    f.tuple("Content").entry([&] { debug_value(bullet_marker_into_value(BulletMarker(std::get<ContentList>(v))), f); }).finish();
}

// The kind and, for a list, its length are written ahead of the items, so that lists of different
// lengths cannot run into whatever is hashed next.
void property_hash(Sip13Hasher128& h, const BulletMarker& v) {
    h.write_u8(static_cast<uint8_t>(v.index()));
    if (const Func* fn = std::get_if<Func>(&v)) {
        hash_value(Value(*fn), h);
        return;
    }
    const ContentList& list = std::get<ContentList>(v);
    h.write_u64(list.size());
    for (const Content& c : list) content_hash(c, h);
}

void field_hash(Sip13Hasher128& h, const BulletMarker& v) { property_hash(h, v); }
bool field_eq(const BulletMarker& a, const BulletMarker& b) {
    // Guards the std::get calls on `b`, which would throw for the other alternative. The size test
    // below does the same for the indexing in the loop.
    if (a.index() != b.index()) return false;
    if (const Func* fa = std::get_if<Func>(&a)) return value_eq(Value(*fa), Value(std::get<Func>(b)));
    const ContentList& la = std::get<ContentList>(a);
    const ContentList& lb = std::get<ContentList>(b);
    if (la.size() != lb.size()) return false;
    for (std::size_t i = 0; i < la.size(); ++i) {
        if (!content_eq(la[i], lb[i])) return false;
    }
    return true;
}
Value field_into_value(const BulletMarker& v) { return bullet_marker_into_value(v); }

// Names the same three kinds as the error in bullet_marker_from_value; the two lists are written
// out separately and have to be changed together.
template <>
struct FieldInput<BulletMarker> {
    static CastInfo input() {
        return cast_info_union({CastInfo::of_kind(ValueKind::Content), CastInfo::of_kind(ValueKind::Array),
                                CastInfo::of_kind(ValueKind::Func)});
    }
};

void property_debug(DebugFormatter& f, const ListDepth& v) { f.write(std::to_string(v.value)); }
void property_hash(Sip13Hasher128& h, const ListDepth& v) { h.write_u64(v.value); }

// Folds the depth entries of the whole chain instead of taking the innermost one. A chain with no
// entry gives the value of a default ListDepth.
uint64_t list_depth_in(const StyleChain& chain) {
    return style_get_folded<ListDepth>(chain, ListElem::kElement, kListDepthProperty, ListDepth{}).value;
}

// Pushes a step of one, not an absolute depth. The caller therefore need not know how deep it is;
// the folding in list_depth_in combines the steps.
void list_depth_push_level(Styles& out) { style_push(out, ListElem::kElement, kListDepthProperty, ListDepth{1}); }

// Built on the first call and kept for the life of the program, so handing out a reference is
// fine. Depths 0, 1 and 2 take the three markers in turn, and depth 3 starts over with the first.
const BulletMarker& list_default_marker() {
    static const BulletMarker markers = [] {
        ContentList list;
        for (std::string_view m : {"\u2022", "\u2023", "\u2013"}) list.push_back(text_elem_packed(Str(m)));
        return BulletMarker(std::move(list));
    }();
    return markers;
}

// A function is called with the depth, and a result that is no content is reported at the
// function's own span. A list is used in rotation: with three markers, depth 4 gives 4 % 3 = 1,
// the second marker.
SourceResult<Content> list_marker_for_depth(const BulletMarker& marker, uint64_t depth, Engine& engine,
                                            Tracked<Context> context) {
    if (const Func* f = std::get_if<Func>(&marker)) {
        Value result = TRY(call_func_with_usize(engine, context, *f, depth));
        return hinted_result_at_span(Cast<Content>::from_value(std::move(result)), f->span());
    }
    const ContentList& list = std::get<ContentList>(marker);
    return list[depth % list.size()];
}

// These specialisations tie a field to its style id and to its default. They have to be declared
// before any use that would instantiate the primary template for the same field. None of the
// fields is folded, in contrast to the list depth.
template <>
struct FieldStyle<&ListElem::Fields::tight> {
    static constexpr bool kEnabled = true;
    static constexpr uint8_t kId = kListTightField;
    static constexpr bool kFolded = false;
    static bool default_value() { return true; }
};
// Returns a reference to the shared default, so reading an unset marker builds no new list.
template <>
struct FieldStyle<&ListElem::Fields::marker> {
    static constexpr bool kEnabled = true;
    static constexpr uint8_t kId = kListMarkerField;
    static constexpr bool kFolded = false;
    static const BulletMarker& default_value() { return list_default_marker(); }
};
template <>
struct FieldStyle<&ListElem::Fields::indent> {
    static constexpr bool kEnabled = true;
    static constexpr uint8_t kId = kListIndentField;
    static constexpr bool kFolded = false;
    static Length default_value() { return Length{}; }
};
// Half an em with no absolute part, so the default gap grows with the font size.
template <>
struct FieldStyle<&ListElem::Fields::body_indent> {
    static constexpr bool kEnabled = true;
    static constexpr uint8_t kId = kListBodyIndentField;
    static constexpr bool kFolded = false;
    static Length default_value() { return Length{Abs::zero(), Em::of(0.5)}; }
};
template <>
struct FieldStyle<&ListElem::Fields::spacing> {
    static constexpr bool kEnabled = true;
    static constexpr uint8_t kId = kListSpacingField;
    static constexpr bool kFolded = false;
    static TermsSpacing default_value() { return TermsSpacing{Smart<Length>::auto_()}; }
};
template <>
struct FieldStyle<&ListElem::Fields::marker_align> {
    static constexpr bool kEnabled = true;
    static constexpr uint8_t kId = kListMarkerAlignField;
    static constexpr bool kFolded = false;
    static Alignment default_value() { return Alignment::h(HAlignment::End); }
};

GLYVE_ELEMENT_IMPL(ListElem, GLYVE_LIST_FIELDS)
GLYVE_ELEMENT_IMPL(ListItem, GLYVE_LIST_ITEM_FIELDS)

namespace {

// An empty optional means the argument was not given, which is different from one given with its
// default value: only the latter is stored or pushed.
struct ListSettings {
    std::optional<bool> tight;
    std::optional<BulletMarker> marker;
    std::optional<Length> indent;
    std::optional<Length> body_indent;
    std::optional<TermsSpacing> spacing;
    std::optional<Alignment> marker_align;
};

SourceResult<ListSettings> list_read_settings(Args& args) {
    ListSettings s;
    s.tight = TRY(args_named_bool(args, "tight"));
    s.marker = TRY(args_named_with<BulletMarker>(args, "marker", &bullet_marker_from_value));
    s.indent = TRY(args_named_length(args, "indent"));
    s.body_indent = TRY(args_named_length(args, "body-indent"));
    // There are two levels here: an empty optional for no argument, and an explicit auto inside a
    // filled one. Merging them would stop a user from setting the spacing back to auto.
    if (std::optional<Smart<Length>> spacing = TRY(args_named_smart_length(args, "spacing")))
        s.spacing = TermsSpacing{*spacing};
    s.marker_align = TRY(named_alignment_arg(args, "marker-align"));
    return s;
}

// Wraps anything that casts to content in an item and passes existing items through, so an item is
// not nested in another. The kind is tested first because content() is read only for content
// values.
HintedResult<Content> list_child(Value value) {
    if (value.is(ValueKind::Content) && content_is<ListItem>(value.content())) return value.content();
    Content body = TRY(Cast<Content>::from_value(std::move(value)));
    return content_new<ListItem>({std::move(body)});
}

SourceResult<Content> list_construct(Engine&, Args& args) {
    ListSettings s = TRY(list_read_settings(args));
    ContentList children = TRY(args_all_list_items(args, &list_child));
    // The initialiser is positional and has to follow the field order. `indent` and `body_indent`
    // are both lengths, so swapping them would compile and give wrong lists.
    return content_new<ListElem>({std::move(s.tight), std::move(s.marker), std::move(s.indent), std::move(s.body_indent),
                                  std::move(s.spacing), std::move(s.marker_align), std::move(children)});
}

// Pushes only what was given, so that a setting left out does not hide one from an outer style.
// Children are not read here, as they are no setting.
SourceResult<Styles> list_set(Engine&, Args& args) {
    ListSettings s = TRY(list_read_settings(args));
    Styles out;
    // Room for the six settings below; it has to grow with them only to spare a reallocation.
    styles_reserve(out, 6);
    if (s.tight) style_push(out, ListElem::kElement, kListTightField, *s.tight);
    if (s.marker) style_push(out, ListElem::kElement, kListMarkerField, std::move(*s.marker));
    if (s.indent) style_push(out, ListElem::kElement, kListIndentField, *s.indent);
    if (s.body_indent) style_push(out, ListElem::kElement, kListBodyIndentField, *s.body_indent);
    if (s.spacing) style_push(out, ListElem::kElement, kListSpacingField, *s.spacing);
    if (s.marker_align) style_push(out, ListElem::kElement, kListMarkerAlignField, *s.marker_align);
    return out;
}

// Puts the item element in the list's scope under "item", so that it is reached through the list.
Scope list_scope() {
    Scope scope;
    scope_define(scope, "item", Value(Func::element(ListItem::kElement)));
    return scope;
}

// The list is both Locatable and Tagged, whereas list_item_capability claims Tagged alone.
const void* list_capability(CapabilityId id) {
    if (id == capability_id<Locatable>() || id == capability_id<Tagged>()) return &kCapabilityMarker;
    return nullptr;
}

// Prints the fields as stored, before any style or default is applied. The names have underscores
// as in the struct, not the hyphens of the arguments: "body_indent" against "body-indent".
void list_debug(const Content& c, DebugFormatter& f) {
    const ListElem::Fields& x = content_fields<ListElem>(c);
    auto s = f.struct_("ListElem");
    debug_option_field(s, f, "tight", x.tight, [&](bool v) { property_debug(f, v); });
    debug_option_field(s, f, "marker", x.marker, [&](const BulletMarker& v) { property_debug(f, v); });
    debug_option_field(s, f, "indent", x.indent, [&](const Length& v) { property_debug(f, v); });
    debug_option_field(s, f, "body_indent", x.body_indent, [&](const Length& v) { property_debug(f, v); });
    debug_option_field(s, f, "spacing", x.spacing, [&](const TermsSpacing& v) { property_debug(f, v); });
    debug_option_field(s, f, "marker_align", x.marker_align, [&](Alignment v) { property_debug(f, v); });
    s.field("children", [&] { debug_value(field_into_value(x.children), f); });
    s.finish();
}

void list_item_debug(const Content& c, DebugFormatter& f) {
    auto s = f.struct_("ListItem");
    s.field("body", [&] { debug_content(content_fields<ListItem>(c).body, f); });
    s.finish();
}

// The body is the one thing an item takes, and it is required; an item has no settings of its own.
SourceResult<Content> list_item_construct(Engine&, Args& args) {
    std::optional<Content> body = TRY(args_eat_content(args));
    if (!body) return err(args_missing_error(args, "body"));
    return content_new<ListItem>({std::move(*body)});
}

const void* list_item_capability(CapabilityId id) {
    if (id == capability_id<Tagged>()) return &kCapabilityMarker;
    return nullptr;
}

} // namespace

constinit const Element ListElem::kElement = element_descriptor<ListElem>({
    .name = "list",
    .title = "Bullet List",
    .docs = "A bullet list.",
    .definition_path = __FILE__,
    .type_name = "ListElem",
    .construct = &list_construct,
    .set = &list_set,
    .scope = &list_scope,
    .capability = &list_capability,
    .debug = &list_debug,
});

// There is no set function or scope here: an item has only its body, and the settings that shape
// it belong to the list.
constinit const Element ListItem::kElement = element_descriptor<ListItem>({
    .name = "item",
    .title = "Bullet List Item",
    .docs = "A bullet list item.",
    .definition_path = __FILE__,
    .type_name = "ListItem",
    .construct = &list_item_construct,
    .capability = &list_item_capability,
    .debug = &list_item_debug,
});

} // namespace glyve
