/*
 * Turns user values into link destinations, builds the link element from them, and later resolves
 * destinations and writes output URLs. link_construct casts the first argument with
 * link_dest_from_value and stores the result beside the body; a label stays a label there until
 * link_dest_resolve looks it up through the engine. The equality, value and hash functions on
 * LinkDest test the label first and then the kind of Destination, so a new kind of destination has
 * to be added to them together. The URL functions at the end need no engine: they cut paths into
 * components, join them relative to a directory and escape the result.
 */
#include "glyve-library/src/model/link.hpp"

#include <array>
#include <optional>
#include <vector>

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/capability.hpp"
#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/dict.hpp"
#include "glyve-library/src/foundations/element_def.hpp"
#include "glyve-library/src/foundations/location.hpp"
#include "glyve-library/src/foundations/repr.hpp"
#include "glyve-library/src/foundations/plain_text.hpp"
#include "glyve-library/src/introspection/counter.hpp"
#include "glyve-library/src/introspection/locations.hpp"
#include "glyve-library/src/introspection/introspector.hpp"
#include "glyve-library/src/introspection/query_label.hpp"
#include "glyve-library/src/layout/terms.hpp"
#include "glyve-library/src/model/numbering.hpp"
#include "glyve-utils/src/fault.hpp"

namespace glyve {

// At most one prefix is removed: "mailto:tel:1" gives "tel:1". The result is a view into the
// caller's bytes and is valid only as long as they are.
std::string_view link_display_text(std::string_view url) noexcept {
    for (std::string_view prefix : {std::string_view("mailto:"), std::string_view("tel:")}) {
        if (url.starts_with(prefix)) return url.substr(prefix.size());
    }
    return url;
}

Content link_display_content(std::string_view url) { return text_elem_packed(Str(link_display_text(url))); }

bool link_dest_eq(const LinkDest& a, const LinkDest& b) {
    // Comparing the alternatives first is what lets std::get on `b` succeed below; a label against
    // an address would otherwise throw std::bad_variant_access. The same holds for the inner
    // variant.
    if (a.index() != b.index()) return false;
    if (const Label* la = std::get_if<Label>(&a)) return *la == std::get<Label>(b);
    const Destination& da = std::get<Destination>(a);
    const Destination& db = std::get<Destination>(b);
    if (da.index() != db.index()) return false;
    if (const Url* ua = std::get_if<Url>(&da)) return ua->view() == std::get<Url>(db).view();
    if (const PagedPosition* pa = std::get_if<PagedPosition>(&da)) {
        const PagedPosition& pb = std::get<PagedPosition>(db);
        return pa->page == pb.page && pa->point == pb.point;
    }
    return std::get<Location>(da) == std::get<Location>(db);
}

// A position becomes the dictionary that link_position_from_dict reads. The em parts are zero, so
// reading back only the absolute parts loses nothing: page 3 at (1pt, 2pt) gives page 3, x 1pt, y
// 2pt.
Value link_dest_into_value(const LinkDest& dest) {
    if (const Label* label = std::get_if<Label>(&dest)) return Value(*label);
    const Destination& d = std::get<Destination>(dest);
    if (const Url* url = std::get_if<Url>(&d)) return Value(url->str());
    if (const PagedPosition* pos = std::get_if<PagedPosition>(&d)) {
        Dict out;
        auto& map = out.make_mut();
        (void)map.insert(Str("page"), Value::integer(static_cast<int64_t>(pos->page)));
        (void)map.insert(Str("x"), Value(Length{pos->point.x, Em::zero()}));
        (void)map.insert(Str("y"), Value(Length{pos->point.y, Em::zero()}));
        return Value(std::move(out));
    }
    return location_value(std::get<Location>(d));
}

void link_dest_debug(const LinkDest& dest, DebugFormatter& f) {
    if (const Label* label = std::get_if<Label>(&dest)) {
        f.tuple("Label").entry([&] { debug_value(Value(*label), f); }).finish();
        return;
    }
    // The inner value is the one from link_dest_into_value, so an address prints as its string and
    // a position as its dictionary.
    f.tuple("Dest").entry([&] { debug_value(link_dest_into_value(dest), f); }).finish();
}

// Feeds the same parts that link_dest_eq compares. A part added to one has to be added to the
// other, or equal destinations could hash differently.
void link_dest_hash(const LinkDest& dest, Sip13Hasher128& h) {
    const Label* label = std::get_if<Label>(&dest);
    h.write_bool(label != nullptr);
    if (label) {
        h.write_u64(label->raw());
        return;
    }
    const Destination& d = std::get<Destination>(dest);
    // The kind goes in before the payload, so that two kinds whose payload bytes happen to match
    // still feed different input to the hasher.
    h.write_u8(static_cast<uint8_t>(d.index()));
    if (const Url* url = std::get_if<Url>(&d)) {
        h.write_str(url->view());
    } else if (const PagedPosition* pos = std::get_if<PagedPosition>(&d)) {
        h.write_u64(pos->page);
        h.write_f64(pos->point.x.to_pt());
        h.write_f64(pos->point.y.to_pt());
    } else {
        h.write_u64(std::get<Location>(d).lo);
        h.write_u64(std::get<Location>(d).hi);
    }
}

// Thin overloads under the generic field names; they forward, so a link field and a bare LinkDest
// hash, compare and convert alike.
void field_hash(Sip13Hasher128& h, const LinkDest& v) { link_dest_hash(v, h); }
bool field_eq(const LinkDest& a, const LinkDest& b) { return link_dest_eq(a, b); }
Value field_into_value(const LinkDest& v) { return link_dest_into_value(v); }
// Also supplies the list of accepted kinds for the error at the end of link_dest_from_value, so
// the two cannot drift apart.
template <>
struct FieldInput<LinkDest> {
    static CastInfo input() {
        return cast_info_union({CastInfo::of_kind(ValueKind::Str), CastInfo::of_kind(ValueKind::Dict),
                                Cast<Location>::info(), CastInfo::of_kind(ValueKind::Label)});
    }
};

GLYVE_ELEMENT_IMPL(LinkElem, GLYVE_LINK_FIELDS)

namespace {

constexpr std::array<std::string_view, 3> kLinkPositionKeys = {"page", "x", "y"};

// The three known keys are taken out of `rest` before the closing check, which then sees just what
// the user added beyond them. TRY returns at the first failure, so a bad page is reported before a
// bad x or y.
HintedResult<PagedPosition> link_position_from_dict(Dict rest) {
    PagedPosition pos;
    pos.page = TRY(nonzero_usize_from_value(TRY(dict_take(rest, "page"))));
    // Only the absolute part of a length places the point; an em part has
    // no font to be resolved against here.
    pos.point.x = TRY(Cast<Length>::from_value(TRY(dict_take(rest, "x")))).abs;
    pos.point.y = TRY(Cast<Length>::from_value(TRY(dict_take(rest, "y")))).abs;
    TRY(dict_finish_unexpected_keys(rest, std::span<const std::string_view>(kLinkPositionKeys)));
    return pos;
}

// The kind of the value alone picks the branch. A string is taken as an address and not tried as a
// label, so "intro" becomes a Url with that text. A dictionary with wrong keys fails with its own
// error instead of the general one at the end.
HintedResult<LinkDest> link_dest_from_value(Value value) {
    if (value.is(ValueKind::Str) || value.is(ValueKind::Symbol)) {
        Str text = TRY(str_from_value(std::move(value)));
        Result<Url, Str> url = url_new(std::move(text));
        if (!url) return err(hinted_from_message(url.error().view()));
        return LinkDest(Destination(std::move(url).value()));
    }
    if (value.is(ValueKind::Dict)) return LinkDest(Destination(TRY(link_position_from_dict(value.dict()))));
    if (value.is(ValueKind::Label)) return LinkDest(value.label());
    // Asking castable first sends unsuitable values on to the general error, which lists the
    // accepted kinds, instead of failing inside the location cast.
    if (Cast<Location>::castable(value)) return LinkDest(Destination(TRY(Cast<Location>::from_value(std::move(value)))));
    return err(cast_info_error(FieldInput<LinkDest>::input(), value));
}

SourceResult<Content> link_construct(Engine&, Args& args) {
    const std::optional<std::size_t> first = detail::args_first_positional(args);
    if (!first) return err(args_missing_error(args, "destination"));
    Arg arg = args.items.remove(*first);
    // Only `arg.value` is moved away; the span is a separate member and still places a cast error
    // at the argument itself.
    LinkDest dest = TRY(hinted_result_at_span(link_dest_from_value(std::move(arg.value)), arg.value_span));
    std::optional<Content> body = TRY(args_eat_content(args));
    if (!body) {
        const Destination* d = std::get_if<Destination>(&dest);
        // `url` is null both for a label and for a destination of another kind, so one test covers
        // the two cases that need an explicit body.
        const Url* url = d ? std::get_if<Url>(d) : nullptr;
        if (!url) return err(args_missing_error(args, "body"));
        // `url` points into `dest`, so the body has to be made before `dest` is moved into the
        // element below.
        body = link_display_content(url->view());
    }
    return content_new<LinkElem>({std::move(dest), std::move(*body)});
}

// Both fields are required and positional, which leaves nothing for a set rule to store; the
// arguments are not read here.
SourceResult<Styles> link_set(Engine&, Args&) { return Styles(); }

// The address of the shared marker means yes and null means no. Links claim Locatable only.
const void* link_capability(CapabilityId id) {
    if (id == capability_id<Locatable>()) return &kCapabilityMarker;
    return nullptr;
}

Hash128 link_hash(const Content& c) {
    const LinkElem::Fields& f = content_fields<LinkElem>(c);
    Sip13Hasher128 h;
    link_dest_hash(f.dest, h);
    content_hash(f.body, h);
    return h.finish128();
}

void link_debug(const Content& c, DebugFormatter& f) {
    const LinkElem::Fields& fields = content_fields<LinkElem>(c);
    auto s = f.struct_("LinkElem");
    s.field("dest", [&] { link_dest_debug(fields.dest, f); });
    s.field("body", [&] { debug_content(fields.body, f); });
    s.finish();
}

} // namespace

// constinit forces constant initialisation, so code running during static initialisation elsewhere
// can already refer to the descriptor. An initialiser that needs run-time work would fail to
// compile.
constinit const Element LinkElem::kElement = element_descriptor<LinkElem>({
    .name = "link",
    .title = "Link",
    .docs = "Links to a URL or a location in the document.",
    .definition_path = __FILE__,
    .type_name = "LinkElem",
    .construct = &link_construct,
    .set = &link_set,
    .capability = &link_capability,
    .hash = &link_hash,
    .debug = &link_debug,
});

// ---------------------------------------------------------------------------
// Resolution and output URLs

SourceResult<Destination> link_dest_resolve(const LinkDest& dest, Engine& engine, Span span) {
    // Returns before the engine is touched, so a link with a given destination records no lookup.
    if (const Destination* given = std::get_if<Destination>(&dest)) return *given;
    Result<Content, Str> found = introspect_query_label(engine, std::get<Label>(dest), span);
    if (!found) return err(diagnostics_from_one(SourceDiagnostic::error(span, std::move(found).error())));
    // An element found by label is expected to have its location by now. Its absence is an
    // internal error and not the user's, hence a fault instead of a diagnostic.
    if (!found->header().location_present) glyve_fault("link target without a location");
    return Destination(found->header().location);
}

std::string_view link_page_word(const StyleChain& styles) {
    const Locale locale = style_get_lang_region(styles);
    return local_name_lookup(locale.lang, locale.region, "page");
}

SourceResult<Str> link_page_reference_text(Engine& engine, Location location, Span span, const StyleChain& styles) {
    // Kept in a named local because `numbering` can refer into it, and that reference is used by
    // the counter display below.
    const std::optional<Numbering> own = introspect_page_numbering(engine, location, span);
    const Numbering& numbering = own ? *own : numbering_default_one();
    const Content number =
        TRY(counter_display_at_location(CounterKey::page(), engine, location, styles, numbering, span));
    // The counter is displayed as content and flattened to text here. A page counter of 4 with the
    // numbering "i" gives "iv", and the result is "page iv".
    Str plain;
    content_plain_text_into(number, plain);
    std::string out(link_page_word(styles));
    out += ' ';
    out += plain.view();
    return Str(out);
}

namespace {

// The bytes a URL path keeps as they are.
constexpr std::array<bool, 256> kUrlKept = [] {
    // Filled at compile time and indexed by byte value. Bytes from 0x80 up stay false, so
    // non-ASCII text is escaped byte by byte; "/" is kept so that whole paths can be encoded at
    // once.
    std::array<bool, 256> kept{};
    for (int c = '0'; c <= '9'; ++c) kept[c] = true;
    for (int c = 'A'; c <= 'Z'; ++c) kept[c] = true;
    for (int c = 'a'; c <= 'z'; ++c) kept[c] = true;
    for (char c : std::string_view("-._~/")) kept[static_cast<unsigned char>(c)] = true;
    return kept;
}();

// The components of a rooted path: without the leading "/", split at every
// "/"; the root has none.
std::vector<std::string_view> path_components(std::string_view path) {
    // The components are views into `path`. "/a/b" gives "a" and "b"; a trailing slash, as in
    // "/a/", adds an empty last component.
    std::vector<std::string_view> out;
    if (path.starts_with('/')) path.remove_prefix(1);
    if (path.empty()) return out;
    for (;;) {
        const std::size_t slash = path.find('/');
        // Without a further slash the count is npos, and substr then takes all that is left, which
        // is the last component.
        out.push_back(path.substr(0, slash));
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return out;
}

// The directory of a document's path: cut before its last "/", the root
// kept when that is the only one; the root itself has none.
std::optional<std::string_view> path_directory(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    // "/docs/intro.html" gives "/docs" and "/index.html" gives "/". A path with no slash has no
    // directory either, so it fails like the root.
    if (slash == std::string_view::npos || path.size() <= 1) return std::nullopt;
    return slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}

// The target relative to the directory: the shared leading components
// skipped, one ".." for each of the directory's others, then the target's.
std::string relative_path(std::string_view directory, std::string_view target) {
    // For "/a/b" and "/a/c/d.html" the components are a, b and a, c, d.html. One is shared, b
    // turns into "..", and the result is "../c/d.html".
    const std::vector<std::string_view> base = path_components(directory);
    const std::vector<std::string_view> to = path_components(target);
    // Whole components are compared, not characters: "/doc" and "/docs" share nothing.
    std::size_t shared = 0;
    while (shared < base.size() && shared < to.size() && base[shared] == to[shared]) ++shared;
    std::string out;
    const auto push = [&out](std::string_view part) {
        if (!out.empty()) out += '/';
        out += part;
    };
    for (std::size_t i = shared; i < base.size(); ++i) push("..");
    for (std::size_t i = shared; i < to.size(); ++i) push(to[i]);
    return out;
}

} // namespace

std::string url_percent_encode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        // char may be signed, and a byte such as 0xC3 would then index before the table. The
        // unsigned value also gives the right digits: a space is 0x20 and becomes "%20".
        const auto byte = static_cast<unsigned char>(ch);
        if (kUrlKept[byte]) {
            out += ch;
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        }
    }
    return out;
}

Result<std::string, Str> link_destination_url(const LinkUrlTarget& target) {
    if (const auto* same = std::get_if<LinkUrlTarget::SameDocument>(&target.kind)) {
        // The "#" is written even for an empty anchor, unlike in the branch for another document.
        return "#" + std::string(same->anchor.view());
    }
    const auto& other = std::get<LinkUrlTarget::OtherDocument>(target.kind);
    const std::optional<std::string_view> directory = path_directory(other.containing.view());
    if (!directory) return err(Str("containing document has invalid path"));
    // Encoding after the join works because "." and "/" are kept, so ".." and the separators
    // survive. It has to come before the anchor is added, since the "#" would turn into "%23".
    std::string out = url_percent_encode(relative_path(*directory, other.target.view()));
    if (!other.anchor.view().empty()) {
        out += '#';
        out += other.anchor.view();
    }
    return out;
}

} // namespace glyve
