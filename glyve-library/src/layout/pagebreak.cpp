/*
 * Defines the page break and flush elements by filling an element descriptor for each with its
 * construct, hash and debug functions, plus a set function for the page break. Construct and set
 * read the same two named arguments and share one cast for `to`, so both accept the same values
 * and report the same errors. `to` is an optional inside an optional throughout: the outer layer
 * says whether it was given, the inner one whether it names a parity. Two ready-made breaks are
 * built on first use and handed out by reference.
 */
#include "glyve-library/src/layout/pagebreak.hpp"

#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/element_def.hpp"

namespace glyve {

namespace {

// The one description of what `to` accepts, used both for the field's input information and for
// the cast error, so the two cannot drift apart.
CastInfo pagebreak_parity_info() {
    return cast_info_union({CastInfo::of_value(Value(Str("even")), "Next page will be an even page."),
                            CastInfo::of_value(Value(Str("odd")), "Next page will be an odd page."),
                            CastInfo::of_kind(ValueKind::None)});
}

// An empty optional in a successful result means none was given as the value; it is not a failure.
// Strings match exactly, so "Odd" falls through to the error, as a value of any other kind does.
HintedResult<std::optional<Parity>> pagebreak_cast_parity(Value v) {
    if (v.is(ValueKind::None)) return std::optional<Parity>();
    if (v.is(ValueKind::Str)) {
        if (v.str().view() == "even") return std::optional<Parity>(Parity::Even);
        if (v.str().view() == "odd") return std::optional<Parity>(Parity::Odd);
    }
    return err(cast_info_error(pagebreak_parity_info(), v));
}

// Both tables are indexed by the numeric value of Parity, so their order must follow the enum:
// Even is 0, Odd is 1.
constexpr std::string_view kParityNames[] = {"even", "odd"};
constexpr std::string_view kParityDebug[] = {"Even", "Odd"};

} // namespace

SourceResult<std::optional<std::optional<Parity>>> args_named_parity(Args& args) {
    return args_named_with<std::optional<Parity>>(args, "to", pagebreak_cast_parity);
}

inline void field_hash(Sip13Hasher128& h, Parity v) { h.write_u64(static_cast<uint64_t>(v)); }
inline bool field_eq(Parity a, Parity b) { return a == b; }
Value field_into_value(const std::optional<Parity>& v) {
    return v ? Value(Str(kParityNames[static_cast<int>(*v)])) : Value::none();
}
void property_debug(DebugFormatter& f, const std::optional<Parity>& v) {
    if (!v) f.write("None");
    else f.tuple("Some").entry([&] { f.write(kParityDebug[static_cast<int>(*v)]); }).finish();
}
// The leading 1 or 0 keeps none apart from a parity: none feeds 0, Even feeds 1 then 0, Odd feeds
// 1 then 1.
void property_hash(Sip13Hasher128& h, const std::optional<Parity>& v) {
    h.write_u64(v ? 1 : 0);
    if (v) field_hash(h, *v);
}

template <>
struct FieldInput<std::optional<Parity>> {
    static CastInfo input() { return pagebreak_parity_info(); }
};

template <>
struct FieldStyle<&PagebreakElem::Fields::weak> {
    static constexpr bool kEnabled = true;
    // Must agree with the field's place in the field list and with the id written by the set
    // function; the same holds for id 1 of `to`.
    static constexpr uint8_t kId = 0;
    static constexpr bool kFolded = false;
    static bool default_value() { return false; }
};
template <>
struct FieldStyle<&PagebreakElem::Fields::to> {
    static constexpr bool kEnabled = true;
    static constexpr uint8_t kId = 1;
    static constexpr bool kFolded = false;
    static std::optional<Parity> default_value() { return std::nullopt; }
};

GLYVE_ELEMENT_IMPL(PagebreakElem, GLYVE_PAGEBREAK_FIELDS)

namespace {

SourceResult<Content> pagebreak_construct(Engine&, Args& args) {
    // `boundary` is not read from the arguments and stays empty, so a break built from markup
    // cannot carry it.
    PagebreakElem::Fields f;
    f.weak = TRY(args_named_bool(args, "weak"));
    f.to = TRY(args_named_parity(args));
    return content_new<PagebreakElem>(std::move(f));
}

SourceResult<Styles> pagebreak_set(Engine&, Args& args) {
    const std::optional<bool> weak = TRY(args_named_bool(args, "weak"));
    std::optional<std::optional<Parity>> to = TRY(args_named_parity(args));
    Styles out;
    // Reserves exactly one slot per argument given, between 0 and 2.
    styles_reserve(out, std::size_t(weak.has_value()) + std::size_t(to.has_value()));
    if (weak) out.push_back(StyleEntry(Style(Property{&PagebreakElem::kElement, 0, PropertyValue::of(*weak), Span::detached()})));
    // Tests the outer optional only and stores the inner one, so `to: none` produces an entry
    // while a missing `to` produces nothing.
    if (to) out.push_back(StyleEntry(Style(Property{&PagebreakElem::kElement, 1, PropertyValue::of(*to), Span::detached()})));
    return out;
}

Hash128 pagebreak_hash(const Content& c) {
    const PagebreakElem::Fields& f = content_fields<PagebreakElem>(c);
    Sip13Hasher128 h;
    field_hash(h, f.weak);
    field_hash(h, f.to);
    // Included although it is hidden; otherwise the two shared breaks, which differ in nothing
    // else, would hash alike.
    field_hash(h, f.boundary);
    return h.finish128();
}

void pagebreak_debug_bool(const std::optional<bool>& v, DebugFormatter& f) {
    if (!v) f.write("None");
    else f.tuple("Some").entry([&] { f.write(*v ? "true" : "false"); }).finish();
}

void pagebreak_debug(const Content& c, DebugFormatter& f) {
    const PagebreakElem::Fields& x = content_fields<PagebreakElem>(c);
    auto s = f.struct_("PagebreakElem");
    s.field("weak", [&] { pagebreak_debug_bool(x.weak, f); });
    // Absent prints as None, an explicit none as Some(None), and a parity as Some(Some(Odd)).
    s.field("to", [&] {
        if (!x.to) f.write("None");
        else f.tuple("Some").entry([&] { property_debug(f, *x.to); }).finish();
    });
    s.field("boundary", [&] { pagebreak_debug_bool(x.boundary, f); });
    s.finish();
}

} // namespace

// Constant initialisation makes the descriptor usable from other static initialisers, whatever
// order they run in.
constinit const Element PagebreakElem::kElement = element_descriptor<PagebreakElem>({
    .name = "pagebreak",
    .title = "Page Break",
    .docs = "A manual page break.\n\nMust not be used inside any containers.",
    .definition_path = __FILE__,
    .type_name = "PagebreakElem",
    .construct = &pagebreak_construct,
    .set = &pagebreak_set,
    .hash = &pagebreak_hash,
    .debug = &pagebreak_debug,
});

const Content& pagebreak_shared_weak() {
    // Held through a pointer and never deleted, so references to it stay valid even while statics
    // are destroyed at exit. The language makes the first initialisation thread-safe.
    static const Content* const shared = new Content(content_new<PagebreakElem>({.weak = true, .to = {}, .boundary = {}}));
    return *shared;
}

const Content& pagebreak_shared_boundary() {
    static const Content* const shared =
        new Content(content_new<PagebreakElem>({.weak = true, .to = {}, .boundary = true}));
    return *shared;
}

#define GLYVE_FLUSH_FIELDS(F)
GLYVE_ELEMENT_IMPL(FlushElem, GLYVE_FLUSH_FIELDS)

namespace {

// Reads nothing: an argument is left for the caller's check.
SourceResult<Content> flush_construct(Engine&, Args&) { return content_new<FlushElem>({}); }

// There are no fields to feed, so every flush has the same hash.
Hash128 flush_hash(const Content&) { return Sip13Hasher128().finish128(); }

void flush_debug(const Content&, DebugFormatter& f) { f.write("FlushElem"); }

} // namespace

// No set function is listed, since there is nothing to set.
constinit const Element FlushElem::kElement = element_descriptor<FlushElem>({
    .name = "flush",
    .title = "Flush",
    .docs = "Asks the layout algorithm to place pending floating elements before continuing with the content.",
    .definition_path = __FILE__,
    .type_name = "FlushElem",
    .construct = &flush_construct,
    .hash = &flush_hash,
    .debug = &flush_debug,
});

} // namespace glyve
