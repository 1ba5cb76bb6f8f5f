#pragma once
// Links: `LinkElem` ("link", "Link"), its destination `LinkDest`, and the
// checked web address `Url` (foundations/url.hpp).
//
// A destination is a label (resolved when the link is shown) or a
// `Destination`: a web address, a position on a page or a location. The
// body may be left out only for a web address, which then shows its
// `link_display_text`. Field numbers: dest 0, body 1; `current` (2) is a
// style property of the link rules and no field.

#include <string>
#include <string_view>
#include <variant>

#include "glyve-library/src/diag/diag.hpp"
#include "glyve-library/src/foundations/element.hpp"
#include "glyve-library/src/foundations/frame.hpp"
#include "glyve-library/src/foundations/str.hpp"
#include "glyve-library/src/foundations/styles.hpp"
#include "glyve-library/src/foundations/url.hpp"
#include "glyve-utils/src/result.hpp"

namespace glyve {

struct Engine;

// Where a link leads: a label of the document, or a destination.
using LinkDest = std::variant<Label, Destination>;

// Labels by identity, addresses by bytes, positions by page and both
// coordinates, locations by value.
bool link_dest_eq(const LinkDest& a, const LinkDest& b);
// A label, an address string, a dictionary of "page", "x", "y" in that
// order, or a location.
Value link_dest_into_value(const LinkDest& dest);
// "Label(..)" or "Dest(..)".
void link_dest_debug(const LinkDest& dest, DebugFormatter& f);
// Whether it is a label, then the label or the destination.
void link_dest_hash(const LinkDest& dest, Sip13Hasher128& h);

#define GLYVE_LINK_FIELDS(F)                                                                       \
    F(LinkElem, dest, LinkDest, kFieldPositional | kFieldRequired, "The destination the link points to.") \
    F(LinkElem, body, Content, kFieldPositional | kFieldRequired, "The content that should become a link.")
struct LinkElem {
    GLYVE_ELEMENT_FIELDS(GLYVE_LINK_FIELDS)
    static const Element kElement;
};

// What a web address link shows: the address without a leading "mailto:"
// or "tel:" (compared byte for byte, case-sensitive).
std::string_view link_display_text(std::string_view url) noexcept;
// The same as a text element with a detached span.
Content link_display_content(std::string_view url);

// --- Resolving a link once the document is laid out

// A destination unchanged (the address text shared); a label through the
// recorded label lookup, as the location of the one element carrying it. A
// missing or repeated label is one error at the link's span with the
// lookup's message.
SourceResult<Destination> link_dest_resolve(const LinkDest& dest, Engine& engine, Span span);

// The word for "page" in the text language and region of the chain.
std::string_view link_page_word(const StyleChain& styles);

// "{word} {number}" for the page of the location: the page counter there,
// written with the page's numbering (arabic when the page has none), as
// plain text. Reads the page numbering and the counter through the engine,
// so both are recorded; only the counter's display can fail.
SourceResult<Str> link_page_reference_text(Engine& engine, Location location, Span span, const StyleChain& styles);

// Where an HTML or PDF link into the output writes its target: within the
// document that holds the link, or in another output document of the
// bundle (paths rooted at "/", the anchor possibly empty).
struct LinkUrlTarget {
    struct SameDocument {
        Str anchor;
    };
    struct OtherDocument {
        Str containing;
        Str target;
        Str anchor;
    };
    std::variant<SameDocument, OtherDocument> kind;
};

// "#anchor" within one document; otherwise the target's path relative to
// the containing document's directory, percent-encoded, then "#anchor"
// when there is one. The anchor is written as it is: writers that put the
// URL into markup escape it there (it may hold spaces and quotes). Fails
// with "containing document has invalid path" for the root.
Result<std::string, Str> link_destination_url(const LinkUrlTarget& target);

// Every byte but ASCII letters, digits, "-", ".", "_", "~" and "/" as "%XX"
// with upper-case hexadecimal digits.
std::string url_percent_encode(std::string_view text);

} // namespace glyve
