/*
 * Defines footnotes, their entries and how both are displayed. A footnote's body is either
 * content, which declares a note and steps the counter, or a label, which refers to another
 * footnote and reuses its number. To show a footnote, the code follows labels to the declaring
 * note, displays the counter at that place and links to a location derived from it for the entry.
 * Showing an entry goes the other way, linking the number back to the note, so notes need their
 * locations before either step. Two elements without fields support HTML output.
 */
#include "glyve-library/src/model/footnote.hpp"

#include <unordered_set>

#include "glyve-library/src/foundations/capability.hpp"
#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/element_def.hpp"
#include "glyve-library/src/foundations/func.hpp"
#include "glyve-library/src/foundations/repr.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-library/src/foundations/plain_text.hpp"
#include "glyve-library/src/introspection/counter.hpp"
#include "glyve-library/src/introspection/query_label.hpp"
#include "glyve-library/src/layout/terms.hpp"
#include "glyve-library/src/model/placeholders.hpp"
#include "glyve-library/src/text/shift/shift.hpp"
#include "glyve-library/src/layout/container.hpp"
#include "glyve-library/src/layout/field_traits.hpp"
#include "glyve-library/src/model/numbering_field.hpp"
#include "glyve-library/src/model/par.hpp"
#include "glyve-library/src/text/text_style.hpp"
#include "glyve-library/src/visualize/line.hpp"
#include "glyve-utils/src/fault.hpp"

namespace glyve {

// The variant index goes in before the payload so that content and a label can't feed the hasher
// the same words. Must stay in step with field_eq: bodies that compare equal have to hash equally.
inline void field_hash(Sip13Hasher128& h, const FootnoteBody& v) {
    h.write_u64(v.index());
    if (const Content* body = std::get_if<Content>(&v)) content_hash(*body, h);
    else h.write_u64(std::get<Label>(v).raw());
}
// Once the indices are known to match, the std::get calls on `b` can't throw. Content with a label
// is unequal whatever they hold.
inline bool field_eq(const FootnoteBody& a, const FootnoteBody& b) {
    if (a.index() != b.index()) return false;
    if (const Content* body = std::get_if<Content>(&a)) return content_eq(*body, std::get<Content>(b));
    return std::get<Label>(a) == std::get<Label>(b);
}
inline Value field_into_value(const FootnoteBody& v) {
    if (const Content* body = std::get_if<Content>(&v)) return Value(*body);
    return Value(std::get<Label>(v));
}
// Serves both as the declared input of the body field and as the list of accepted kinds in the
// constructor's error message, so the two can't drift apart.
static CastInfo footnote_body_info() {
    return cast_info_add(CastInfo::of_kind(ValueKind::Content), CastInfo::of_kind(ValueKind::Label));
}
template <>
struct FieldInput<FootnoteBody> {
    static CastInfo input() { return footnote_body_info(); }
};

// The id must be the one footnote_set pushes under. show_footnote passes the same default to its
// own style lookup, so a change of default has to be made in both places.
template <>
struct FieldStyle<&FootnoteElem::Fields::numbering> {
    static constexpr bool kEnabled = true;
    static constexpr uint8_t kId = kFootnoteNumberingField;
    static constexpr bool kFolded = false;
    static Numbering default_value() { return numbering_default_one(); }
};
template <>
struct FieldStyle<&FootnoteEntry::Fields::separator> {
    static constexpr bool kEnabled = true;
    static constexpr uint8_t kId = kFootnoteEntrySeparatorField;
    static constexpr bool kFolded = false;
    static Content default_value() { return footnote_entry_separator_default(); }
};
// The absolute part is zero and the em part 1, so the default follows the font size it is resolved
// against: 10pt of clearance at 10pt text, and 5pt for the gap of 0.5em below.
template <>
struct FieldStyle<&FootnoteEntry::Fields::clearance> {
    static constexpr bool kEnabled = true;
    static constexpr uint8_t kId = kFootnoteEntryClearanceField;
    static constexpr bool kFolded = false;
    static Length default_value() { return Length{Abs::zero(), Em::of(1.0)}; }
};
template <>
struct FieldStyle<&FootnoteEntry::Fields::gap> {
    static constexpr bool kEnabled = true;
    static constexpr uint8_t kId = kFootnoteEntryGapField;
    static constexpr bool kFolded = false;
    static Length default_value() { return Length{Abs::zero(), Em::of(0.5)}; }
};
template <>
struct FieldStyle<&FootnoteEntry::Fields::indent> {
    static constexpr bool kEnabled = true;
    static constexpr uint8_t kId = kFootnoteEntryIndentField;
    static constexpr bool kFolded = false;
    static Length default_value() { return Length{Abs::zero(), Em::of(1.0)}; }
};

GLYVE_ELEMENT_IMPL(FootnoteElem, GLYVE_FOOTNOTE_FIELDS)
GLYVE_ELEMENT_IMPL(FootnoteEntry, GLYVE_FOOTNOTE_ENTRY_FIELDS)

FootnoteElem::Fields footnote_fields_clone(const FootnoteElem::Fields& fields) {
    // The fields are listed by hand and in declaration order; a field added to FootnoteElem must
    // be added here too, or clones would carry its default value.
    return FootnoteElem::Fields{fields.numbering, fields.body};
}

// Built on the first call and kept for the whole run, so later calls hand out the same content
// instead of building another line. Initialization of a local static is thread-safe.
Content footnote_entry_separator_default() {
    static const Content kSeparator = [] {
        Stroke stroke;
        stroke.thickness = Length{Abs::zero(), Em::of(0.05)};
        LineElem::Fields line{};
        // A ratio of 0.3 plus a zero length: in a region 400pt wide the line is 120pt long.
        line.length = Rel{Ratio::of(0.3), Length{}};
        line.stroke = std::move(stroke);
        return content_new<LineElem>(std::move(line));
    }();
    return kSeparator;
}

SourceResult<std::optional<Content>> named_separator_arg(Args& args) { return args_named<Content>(args, "separator"); }

// Neither argument is read, so each entry gets the same two styles. Both are in em and keep their
// proportion to the text rather than fixing a size.
Styles footnote_entry_show_set(const Content&, StyleChain) {
    Styles out;
    styles_reserve(out, 2);
    style_push(out, ParElem::kElement, kParLeadingField, Length{Abs::zero(), Em::of(0.5)});
    style_push(out, TextElem::kElement, kTextSizeField, TextSize{Length{Abs::zero(), Em::of(0.85)}});
    return out;
}

namespace {

// --- The footnote

SourceResult<Content> footnote_construct(Engine&, Args& args) {
    // The named argument is taken out first, then the body as a raw value with its span. Casting
    // to content straight away would lose the choice between content and label, which decides
    // whether this is a declaration or a reference.
    std::optional<Numbering> numbering = TRY(named_numbering_arg(args));
    Spanned<Value> given = TRY(args_expect_spanned<Value>(args, "body"));
    if (given.value.is(ValueKind::Label)) {
        return content_new<FootnoteElem>({std::move(numbering), FootnoteBody(given.value.label())});
    }
    // The castable test comes before the cast so that the error can name both accepted kinds; a
    // failed cast to content would know of one.
    if (!Cast<Content>::castable(given.value)) {
        return err(detail::args_cast_error(given.span, cast_info_error(footnote_body_info(), given.value)));
    }
    Content body = TRY(hinted_result_at_span(Cast<Content>::from_value(std::move(given.value)), given.span));
    return content_new<FootnoteElem>({std::move(numbering), FootnoteBody(std::move(body))});
}

// The body can't be set by a rule, so numbering is the one argument read here.
SourceResult<Styles> footnote_set(Engine&, Args& args) {
    std::optional<Numbering> numbering = TRY(named_numbering_arg(args));
    Styles out;
    // Without the argument nothing is pushed, which leaves a numbering set further out in effect
    // instead of resetting it.
    if (numbering) style_push(out, FootnoteElem::kElement, kFootnoteNumberingField, std::move(*numbering));
    return out;
}

Scope footnote_scope() {
    // Makes the entry element reachable as `footnote.entry`. The key matches the name in the
    // descriptor of FootnoteEntry.
    Scope scope;
    scope_define(scope, "entry", Value(Func::element(FootnoteEntry::kElement)));
    return scope;
}

// A repeated reference takes no new number.
std::optional<CounterUpdate> footnote_update(const Content& elem) {
    // For a note with content, a reference to it and then a second note with content, the counter
    // reads 1, 1, 2.
    if (!std::holds_alternative<Content>(content_fields<FootnoteElem>(elem).body)) return std::nullopt;
    return CounterUpdate{std::size_t{1}};
}
constinit const Counting kFootnoteCounting{&footnote_update};

// The id decides the type behind the returned pointer: callers cast it back, so each id must
// return its own table. Locatable and Tagged have no operations, and a non-null marker is the
// whole answer. Null means the element lacks the capability.
const void* footnote_capability(CapabilityId id) {
    if (id == capability_id<Locatable>() || id == capability_id<Tagged>()) return &kCapabilityMarker;
    if (id == capability_id<Counting>()) return &kFootnoteCounting;
    return nullptr;
}

// Names the alternative held, so a declaration prints as `Content(..)` and a reference as
// `Reference(..)` with the label.
void footnote_debug(const Content& c, DebugFormatter& f) {
    const FootnoteElem::Fields& x = content_fields<FootnoteElem>(c);
    auto s = f.struct_("FootnoteElem");
    s.field("numbering", [&] { property_debug(f, x.numbering); });
    s.field("body", [&] {
        if (const Content* body = std::get_if<Content>(&x.body)) {
            f.tuple("Content").entry([&] { debug_content(*body, f); }).finish();
        } else {
            f.tuple("Reference").entry([&] { f.write(repr_label(std::get<Label>(x.body)).view()); }).finish();
        }
    });
    s.finish();
}

// --- The entry

SourceResult<Content> footnote_entry_construct(Engine&, Args& args) {
    Content note = TRY(args_expect<Content>(args, "note"));
    // Plain content is wrapped in a new footnote so that the rest of the code can rely on `note`
    // being a FootnoteElem. Without this, reading its fields as FootnoteElem's in
    // show_footnote_entry would be invalid.
    if (!content_is<FootnoteElem>(note)) {
        // Read before the wrap because the move below empties `note`; the new footnote keeps the
        // position of the content it came from.
        const Span span = note.span();
        note = content_new<FootnoteElem>({std::nullopt, FootnoteBody(std::move(note))}, span);
    }
    std::optional<Content> separator = TRY(named_separator_arg(args));
    std::optional<Length> clearance = TRY(args_named_length(args, "clearance"));
    std::optional<Length> gap = TRY(args_named_length(args, "gap"));
    std::optional<Length> indent = TRY(args_named_length(args, "indent"));
    // The initializer is positional, so the order here must follow the field list: note,
    // separator, clearance, gap, indent.
    return content_new<FootnoteEntry>({std::move(note), std::move(separator), clearance, gap, indent});
}

// Reads the same named arguments as the constructor apart from the note, which belongs to one
// entry and can't come from a style. Each argument left out adds no style, so outer rules for it
// still hold.
SourceResult<Styles> footnote_entry_set(Engine&, Args& args) {
    std::optional<Content> separator = TRY(named_separator_arg(args));
    std::optional<Length> clearance = TRY(args_named_length(args, "clearance"));
    std::optional<Length> gap = TRY(args_named_length(args, "gap"));
    std::optional<Length> indent = TRY(args_named_length(args, "indent"));
    Styles out;
    if (separator) style_push(out, FootnoteEntry::kElement, kFootnoteEntrySeparatorField, std::move(*separator));
    if (clearance) style_push(out, FootnoteEntry::kElement, kFootnoteEntryClearanceField, *clearance);
    if (gap) style_push(out, FootnoteEntry::kElement, kFootnoteEntryGapField, *gap);
    if (indent) style_push(out, FootnoteEntry::kElement, kFootnoteEntryIndentField, *indent);
    return out;
}

Styles footnote_entry_show_set_op(const Content& elem, StyleChain styles) { return footnote_entry_show_set(elem, styles); }
// A constant-initialized table, ready before any dynamic initialization runs, so its address can
// be handed out at any time.
constinit const ShowSet kFootnoteEntryShowSet{&footnote_entry_show_set_op};

const void* footnote_entry_capability(CapabilityId id) {
    if (id == capability_id<Locatable>() || id == capability_id<Tagged>()) return &kCapabilityMarker;
    if (id == capability_id<ShowSet>()) return &kFootnoteEntryShowSet;
    return nullptr;
}

// The note is printed directly because it is required; the other fields are optional and go
// through the helper that handles absence.
void footnote_entry_debug(const Content& c, DebugFormatter& f) {
    const FootnoteEntry::Fields& x = content_fields<FootnoteEntry>(c);
    auto s = f.struct_("FootnoteEntry");
    s.field("note", [&] { debug_content(x.note, f); });
    debug_option_field(s, f, "separator", x.separator, [&](const Content& v) { debug_content(v, f); });
    debug_option_field(s, f, "clearance", x.clearance, [&](const Length& v) { property_debug(f, v); });
    debug_option_field(s, f, "gap", x.gap, [&](const Length& v) { property_debug(f, v); });
    debug_option_field(s, f, "indent", x.indent, [&](const Length& v) { property_debug(f, v); });
    s.finish();
}

} // namespace

constinit const Element FootnoteElem::kElement = element_descriptor<FootnoteElem>({
    .name = "footnote",
    .title = "Footnote",
    .docs = "A footnote.",
    .definition_path = __FILE__,
    .type_name = "FootnoteElem",
    .construct = &footnote_construct,
    .set = &footnote_set,
    .scope = &footnote_scope,
    .capability = &footnote_capability,
    .debug = &footnote_debug,
});

// The short name works because the element is reached through the footnote's scope. The debug form
// uses `type_name` instead, which tells it apart from other elements.
constinit const Element FootnoteEntry::kElement = element_descriptor<FootnoteEntry>({
    .name = "entry",
    .title = "Footnote Entry",
    .docs = "An entry in a footnote list.",
    .definition_path = __FILE__,
    .type_name = "FootnoteEntry",
    .construct = &footnote_entry_construct,
    .set = &footnote_entry_set,
    .capability = &footnote_entry_capability,
    .debug = &footnote_entry_debug,
});

// ---------------------------------------------------------------------------
// The two internal elements of HTML footnotes

#define GLYVE_FOOTNOTE_NO_FIELDS(F)
// The list macro expands to nothing, so elements without fields go through the same generated code
// as the others.
GLYVE_ELEMENT_IMPL(FootnoteContainer, GLYVE_FOOTNOTE_NO_FIELDS)
GLYVE_ELEMENT_IMPL(FootnoteMarker, GLYVE_FOOTNOTE_NO_FIELDS)

namespace {

// These elements can be located, but they have no counting capability, so they can't change
// footnote numbers.
const void* footnote_internal_capability(CapabilityId id) {
    if (id == capability_id<Locatable>()) return &kCapabilityMarker;
    return nullptr;
}

template <class E>
SourceResult<Content> fieldless_construct(Engine&, Args& args) {
    // With no fields to take a position from, the content gets the span of the call's arguments.
    return content_new<E>({}, args.span);
}
SourceResult<Styles> fieldless_set(Engine&, Args&) { return Styles(); }
template <class E>
void fieldless_debug(const Content&, DebugFormatter& f) {
    // There is nothing to list, so the form is the bare type name, such as `FootnoteMarker`,
    // without braces.
    f.write(E::kElement.type_name);
}

// One plain function per element: a null check on a template's address is
// not a constant expression in sanitizer builds.
SourceResult<Content> footnote_container_construct(Engine& engine, Args& args) {
    return fieldless_construct<FootnoteContainer>(engine, args);
}
void footnote_container_debug(const Content& c, DebugFormatter& f) { fieldless_debug<FootnoteContainer>(c, f); }
SourceResult<Content> footnote_marker_construct(Engine& engine, Args& args) {
    return fieldless_construct<FootnoteMarker>(engine, args);
}
void footnote_marker_debug(const Content& c, DebugFormatter& f) { fieldless_debug<FootnoteMarker>(c, f); }

} // namespace

constinit const Element FootnoteContainer::kElement = element_descriptor<FootnoteContainer>({
    .name = "footnote-container",
    .title = "Footnote Container",
    .docs = "The footnote entries of an HTML document, at the end of its body.",
    .definition_path = __FILE__,
    .type_name = "FootnoteContainer",
    .construct = &footnote_container_construct,
    .set = &fieldless_set,
    .capability = &footnote_internal_capability,
    .debug = &footnote_container_debug,
});

constinit const Element FootnoteMarker::kElement = element_descriptor<FootnoteMarker>({
    .name = "footnote-marker",
    .title = "Footnote Marker",
    .docs = "Marks an HTML footnote as shown by the built-in rule.",
    .definition_path = __FILE__,
    .type_name = "FootnoteMarker",
    .construct = &footnote_marker_construct,
    .set = &fieldless_set,
    .capability = &footnote_internal_capability,
    .debug = &footnote_marker_debug,
});

// ---------------------------------------------------------------------------
// Display

Location footnote_entry_location(Location note) noexcept {
    // The entry's location is a pure function of the note's: the same note gives the same result,
    // so a link can be made before the entry has been laid out. Code that places or looks up
    // entries must use this function, since changing the hashed words or their order moves the
    // target.
    Sip13Hasher128 h;
    h.write_hash128(Hash128{note.lo, note.hi});
    h.write_u64(1);
    const Hash128 out = h.finish128();
    return Location{out.lo, out.hi};
}

namespace {

struct LocationHash {
    std::size_t operator()(Location l) const noexcept { return Hash128Hasher{}(Hash128{l.lo, l.hi}); }
};

// The header's location field means something only when its flag is set; turning the pair into an
// optional keeps callers from using an unset one.
std::optional<Location> location_of(const Content& c) {
    const BlockHeader& header = c.header();
    return header.location_present ? std::optional<Location>(header.location) : std::nullopt;
}

const CounterKey& footnote_counter() {
    // Allocated once and never freed, so the returned reference stays valid during static
    // destruction. Notes and entries display the counter under this one key, which is what makes
    // their numbers agree.
    static const CounterKey* key = new CounterKey{Selector::elem(FootnoteElem::kElement)};
    return *key;
}

Str plain_text_of(const Content& c) {
    Str out;
    content_plain_text_into(c, out);
    return out;
}

} // namespace

// Returns the location of the footnote that holds the content. If A refers to B and B to C, which
// has content, the result is C's location; a footnote with content returns its own. Errors are
// bare strings, and the caller adds the span.
Result<Location, Str> footnote_declaration_location(const Content& footnote, Engine& engine) {
    // Each footnote of the chain is asked in turn: a cycle meets a location
    // it has seen, and no step takes a frame of its own.
    Content current = footnote;
    std::unordered_set<Location, LocationHash> seen;
    for (;;) {
        const FootnoteElem::Fields& f = content_fields<FootnoteElem>(current);
        const std::optional<Location> here = location_of(current);
        if (std::holds_alternative<Content>(f.body)) {
            // A precondition rather than a user error: a note with content must have been given a
            // location before it is shown.
            if (!here) glyve_fault("footnote shown without a location");
            return *here;
        }
        Result<Content, Str> found = introspect_query_label(engine, std::get<Label>(f.body), current.span());
        if (!found) return err(std::move(found).error());
        // A label may be attached to any element, a heading for instance, and reading that
        // element's fields as a footnote's would be invalid.
        if (!content_is<FootnoteElem>(*found)) return err(Str("referenced element should be a footnote"));
        const std::optional<Location> there = location_of(*found);
        if (here) seen.insert(*here);
        // The first test also stops when neither footnote has a location, since two empty
        // optionals compare equal, and `seen` couldn't catch that case. The second finds longer
        // cycles: with A referring to B and B to A, the first round stores A, the second stores B,
        // finds A again and fails.
        if (there == here || (there && seen.contains(*there))) return err(Str("footnote cannot reference itself"));
        current = std::move(*found);
    }
}

SourceResult<Content> show_footnote(const Content& footnote, Engine& engine, StyleChain styles) {
    const Span span = footnote.span();
    Result<Location, Str> declared = footnote_declaration_location(footnote, engine);
    if (!declared) return err(diagnostics_from_one(SourceDiagnostic::error(span, std::move(declared).error())));
    const FootnoteElem::Fields& f = content_fields<FootnoteElem>(footnote);
    // The footnote's own field wins, then the style chain, then "1". This is the pattern of the
    // footnote being shown, so a reference may format the shared number differently from its
    // declaration.
    const Numbering numbering =
        f.numbering ? *f.numbering
                    : style_get<Numbering>(styles, FootnoteElem::kElement, kFootnoteNumberingField, numbering_default_one());
    // Displayed at the declaration's location, not at this footnote's. Otherwise a reference
    // placed after later notes would show their count instead of the number it refers to.
    Content number = TRY(counter_display_at_location(footnote_counter(), engine, *declared, styles, numbering, span));
    const Locale locale = style_get_lang_region(styles);
    // The alternative text is the localized word for a footnote, a space and the number as plain
    // text. It has to be complete before `number` is moved into the link below.
    std::string alt(local_name_lookup(locale.lang, locale.region, "footnote"));
    alt += ' ';
    alt += plain_text_of(number).view();
    return content_new<DirectLinkElem>(
        DirectLinkElem::Fields{footnote_entry_location(*declared), std::move(number), Str(alt)}, span);
}

SourceResult<FootnoteEntryParts> show_footnote_entry(const Content& entry, Span span, Engine& engine,
                                                     StyleChain styles) {
    const Content& note = content_fields<FootnoteEntry>(entry).note;
    const FootnoteElem::Fields& f = content_fields<FootnoteElem>(note);
    // The pattern comes from the note's field or the default; `styles` is passed on to the counter
    // display.
    const Numbering& numbering = f.numbering ? *f.numbering : numbering_default_one();
    const std::optional<Location> at = location_of(note);
    // Reported as an error with a hint, not as a fault, because a user can cause it: an entry
    // constructed from plain content wraps it in a new footnote that has no location yet.
    if (!at) {
        HintedString hinted;
        hinted.push_back(Str("footnote entry must have a location"));
        hinted.push_back(Str("try using a query or a show rule to customize the footnote instead"));
        return err(hinted_error_at(span, std::move(hinted)));
    }
    Content number = TRY(counter_display_at_location(footnote_counter(), engine, *at, styles, numbering, span));
    // Taken before the next line moves `number` away.
    Str alt = plain_text_of(number);
    // Points to the note itself, the reverse of the link in show_footnote, so a reader can go from
    // the text to the entry and back.
    Content link = content_new<DirectLinkElem>(DirectLinkElem::Fields{*at, std::move(number), std::move(alt)}, span);
    ShiftFields sup;
    sup.body = std::move(link);
    // An entry built by hand from a reference footnote has no note of its
    // own to show.
    const Content* body = std::get_if<Content>(&f.body);
    // The number and the body are returned apart, leaving their arrangement to the caller.
    return FootnoteEntryParts{content_new<SuperElem>(std::move(sup), span), body ? *body : content_empty_static()};
}

} // namespace glyve
