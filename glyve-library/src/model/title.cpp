/*
 * Reads a title's body from call arguments and set rules and settles which content a title shows.
 * Construction and the set rule both take their argument through `args_find_title_body`, which
 * converts it with `cast_smart_content`; the one stores the result in the element, the other
 * pushes it as a style. `document_title_or_error` later weighs the element's own body, the style
 * chain and the document's title, in that order. An unset body and an explicit auto stay distinct
 * all the way, because that last step treats them differently.
 */
#include "glyve-library/src/model/title.hpp"

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/capability.hpp"
#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/element_def.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-library/src/layout/container.hpp"
#include "glyve-library/src/layout/field_traits.hpp"
#include "glyve-library/src/model/document.hpp"
#include "glyve-library/src/text/font/variant.hpp"

namespace glyve {

// The leading byte keeps auto (0) apart from content (1 followed by the content's hash). Keep this
// in step with `field_eq`, so that equal bodies hash alike.
void field_hash(Sip13Hasher128& h, const TitleBody& v) {
    h.write_u8(v.is_auto() ? 0 : 1);
    if (v.is_custom()) content_hash(v.get(), h);
}
bool field_eq(const TitleBody& a, const TitleBody& b) {
    // This line settles each case with an auto in it, so `get()` below runs only when both sides
    // hold content.
    if (a.is_auto() || b.is_auto()) return a.is_auto() == b.is_auto();
    return content_eq(a.get(), b.get());
}
Value field_into_value(const TitleBody& v) { return v.is_auto() ? Value::auto_() : Value(v.get()); }

CastInfo FieldInput<TitleBody>::input() {
    return cast_info_add(CastInfo::of_kind(ValueKind::Content), CastInfo::of_kind(ValueKind::Auto));
}

// Id 0 is also written out in `title_set` and `title_body_get`; the three must agree. The
// specialization stands before the element macro because C++ wants it declared before any use that
// would instantiate the primary template.
template <>
struct FieldStyle<&TitleElem::Fields::body> {
    static constexpr bool kEnabled = true;
    static constexpr uint8_t kId = 0;
    static constexpr bool kFolded = false;
    static TitleBody default_value() { return TitleBody::auto_(); }
};

GLYVE_ELEMENT_IMPL(TitleElem, GLYVE_TITLE_FIELDS)

void property_debug(DebugFormatter& f, const TitleBody& v) {
    debug_smart(v, f, [&](const Content& body) { debug_content(body, f); });
}
void property_hash(Sip13Hasher128& h, const TitleBody& v) { field_hash(h, v); }

// Shared by the cast and the argument search, so a kind added here is both picked out of the
// arguments and passed on to the content cast.
static bool title_body_castable(const Value& v) {
    return v.is(ValueKind::Auto) || v.is(ValueKind::None) || v.is(ValueKind::Symbol) || v.is(ValueKind::Str) ||
           v.is(ValueKind::Content);
}

HintedResult<TitleBody> cast_smart_content(Value value) {
    if (value.is(ValueKind::Auto)) return TitleBody::auto_();
    // Checked first so that the error names auto as well as content; the content cast below knows
    // nothing of auto.
    if (!title_body_castable(value)) return err(cast_info_error(FieldInput<TitleBody>::input(), value));
    return TitleBody::custom(TRY(Cast<Content>::from_value(std::move(value))));
}

namespace {

SourceResult<Content> title_construct(Engine&, Args& args) {
    std::optional<TitleBody> body = TRY(args_find_title_body(args));
    return content_new<TitleElem>({std::move(body)});
}

Styles title_show_set_op(const Content& elem, StyleChain styles) { return title_show_set(elem, styles); }
constinit const ShowSet kTitleShowSet{&title_show_set_op};

// The pointer comes back untyped: for `ShowSet` it is the table with the function to call, for the
// other two a bare marker whose presence is the answer. Null means the title lacks the capability.
const void* title_capability(CapabilityId id) {
    if (id == capability_id<Locatable>() || id == capability_id<Tagged>()) return &kCapabilityMarker;
    if (id == capability_id<ShowSet>()) return &kTitleShowSet;
    return nullptr;
}

Smart<Spacing> title_em_spacing(double em) {
    return Smart<Spacing>::custom(Spacing::of_rel(Rel{Ratio::zero(), Length{Abs::zero(), Em::of(em)}}));
}

} // namespace

SourceResult<std::optional<TitleBody>> args_find_title_body(Args& args) {
    for (std::size_t i = 0; i < args.items.size(); ++i) {
        const Arg& item = args.items[i];
        // Arguments skipped here stay in `args`. Given `(1, "A", [B])`, the search takes "A" and
        // leaves both 1 and [B].
        if (item.is_named() || !title_body_castable(item.value)) continue;
        // Removing inside the loop does not upset the index, since both paths below return. `item`
        // must not be used after this line.
        Arg arg = args.items.remove(i);
        HintedResult<TitleBody> cast = cast_smart_content(std::move(arg.value));
        if (!cast) return err(hinted_error_at(arg.value_span, std::move(cast).error()));
        return std::optional<TitleBody>(std::move(cast).value());
    }
    return std::optional<TitleBody>();
}

SourceResult<Styles> title_set(Engine&, Args& args) {
    std::optional<TitleBody> body = TRY(args_find_title_body(args));
    Styles out;
    // An explicit auto is pushed too and so covers content from an outer set rule; with no body
    // given the styles stay empty.
    if (body) style_push(out, TitleElem::kElement, 0, std::move(*body));
    return out;
}

TitleBody title_body_get(StyleChain styles) {
    return style_get<TitleBody>(styles, TitleElem::kElement, 0, TitleBody::auto_());
}

Styles title_show_set(const Content&, StyleChain) {
    Styles out;
    // Five matches the number of pushes below; adjust it when adding one.
    styles_reserve(out, 5);
    style_push(out, TextElem::kElement, kTextSizeField, TextSize{Length{Abs::zero(), Em::of(1.7)}});
    style_push(out, TextElem::kElement, kTextWeightField, FontWeight{700});
    style_push(out, BlockElem::kElement, kBlockAboveField, title_em_spacing(1.125));
    style_push(out, BlockElem::kElement, kBlockBelowField, title_em_spacing(0.75));
    style_push(out, BlockElem::kElement, kBlockStickyField, true);
    return out;
}

HintedResult<Content> document_title_or_error(const Content& title, StyleChain styles) {
    const std::optional<TitleBody>& own = content_fields<TitleElem>(title).body;
    if (own && own->is_custom()) return own->get();
    // Only an unset body looks at the set rules. With `set title[X]` in force, `title()` shows X,
    // while `title(auto)` passes over it and goes straight to the document's title.
    if (!own) {
        const TitleBody set = title_body_get(styles);
        if (set.is_custom()) return set.get();
    }
    if (std::optional<Content> document = document_title_get(styles)) return std::move(*document);
    HintedString failure = hinted_from_message("document title was not set");
    failure.push_back(Str("set the title with `set document(title: [...])`"));
    failure.push_back(Str("or provide an explicit body with `title[..]`"));
    return err(std::move(failure));
}

constinit const Element TitleElem::kElement = element_descriptor<TitleElem>({
    .name = "title",
    .title = "Title",
    .docs = "A document title, shown once at the start of the document.",
    .definition_path = __FILE__,
    .type_name = "TitleElem",
    .construct = &title_construct,
    .set = &title_set,
    .capability = &title_capability,
});

} // namespace glyve
