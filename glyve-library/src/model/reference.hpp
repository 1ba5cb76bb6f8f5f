#pragma once
// References: what `@label` becomes once the document has been laid out,
// read through the tracked introspector of the previous run. A label on a
// numbered element gives a link reading its supplement and number ("Section
// 1"), the page form its page number, a bibliography key a citation, a
// footnote another mark of the same footnote. Each page reference logs a
// `PageSupplementIntrospection`, each label lookup a
// `QueryLabelIntrospection` (query_label.hpp), so that a reference that never settles is
// reported with what every run saw.
//
// Also the capabilities a reference asks of elements, and the small builders
// of citation groups, bibliography titles, quote attributions and link
// markers.

#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "glyve-library/src/diag/diag.hpp"
#include "glyve-library/src/foundations/capability.hpp"
#include "glyve-library/src/foundations/element.hpp"
#include "glyve-library/src/foundations/label.hpp"
#include "glyve-library/src/foundations/styles.hpp"
#include "glyve-library/src/foundations/url.hpp"
#include "glyve-library/src/introspection/counter.hpp"
#include "glyve-library/src/introspection/query_label.hpp"
#include "glyve-library/src/introspection/introspector.hpp"
#include "glyve-library/src/introspection/records.hpp"
#include "glyve-library/src/model/numbering.hpp"

namespace glyve {

struct Engine;

// The capability of elements a normal reference numbers.
struct Referenceable {
    Content (*supplement)(const Content& elem);
    CounterKey (*counter)(const Content& elem);
    std::optional<Numbering> (*numbering)(const Content& elem);
};

// A marker: the element can be referenced only inside a figure, and an
// automatic figure kind recognises it; one identity with `Figurable`.
using FigureContent = Figurable;

// Whether a bibliography of the document holds the key: every bibliography
// through the tracked introspector (logged as a query at `span`), the first
// in document order that holds it answers.
bool bibliography_has_key(Engine& engine, Label key, Span span);

// The synthesis step, before show rules: the citation reading always, the
// element reading (the one element with the target label) only when no
// bibliography holds the target; a failed lookup leaves `element` none, for
// the display rule to report.
SourceResult<std::monostate> ref_synthesize(Content& ref, Engine& engine, StyleChain styles);

// The reference's built-in rule, for paged and HTML output.
SourceResult<Content> ref_elem_realize(const Content& ref, Span span, Engine& engine, StyleChain styles);
// A link to the element reading its supplement and its number.
SourceResult<Content> numbered_ref_build(const Content& ref, Span span, Engine& engine, StyleChain styles,
                                         CounterKey counter, Numbering numbering, Content supplement, Content element);
// The reference as a citation of its target: a content supplement is
// passed on, auto, none and functions give none; the cite's own synthesis
// has run.
Content ref_as_citation(const Content& ref, StyleChain styles);

GLYVE_SITE_INTROSPECTION(PageSupplementIntrospection, 0x70616765'73757070ULL, 0x6c6d'0009'0000'0005ULL)

// The bibliography record: a place whose output depends on the citations.
class BibliographyIntrospection final : public Introspect {
public:
    static constexpr Hash128 kKindId{0x6269626c'696f6772ULL, 0x6170'0009'0000'0007ULL};
    explicit BibliographyIntrospection(Span span) noexcept : span_(span) {}
    Hash128 kind_id() const noexcept override { return kKindId; }
    void debug(DebugFormatter& f) const override;
    std::optional<SourceDiagnostic> diagnose(Tracked<World> world, const RunIntrospectors& runs) const override;
    bool eq(const Introspect& other) const override;
    void hash_fields(Sip13Hasher128& h) const override;

private:
    Span span_;
};

// One entry of a rendered bibliography: where it stands (derived from the
// bibliography's location, so citations can link to it), its content and
// the optional first field (a bracketed number, for instance).
struct RenderedReference {
    Location location;
    Content body;
    std::optional<Content> prefix;
};
// A bibliography's entries in the order the style gives them, or the errors
// rendering them gave, and whether the style hangs its entries.
struct BibliographyReferences {
    std::variant<std::vector<RenderedReference>, Diagnostics> result;
    bool hanging_indent = false;
};

// The rendered bibliographies of the document, keyed by bibliography
// location, and its rendered citations, keyed by citation-group location:
// the group's content or the errors rendering it gave.
struct Works {
    std::vector<std::pair<Location, BibliographyReferences>> references;
    std::vector<std::pair<Location, std::variant<Content, Diagnostics>>> citations;
};
using WorksRef = std::shared_ptr<const Works>;
// The works of the document. No bibliography renders entries yet: both
// maps are empty.
SourceResult<WorksRef> works_generate(Engine& engine);

// The bibliography at `location`, whose result then holds its entries; its
// rendering errors, copied; or "bibliography could not be located" at
// `span`, with the hints that it is not stably present.
SourceResult<const BibliographyReferences*> works_references_for(const Works& works, Location location, Span span);

// A citation group's content: looked up in the works by its location.
SourceResult<Content> cite_group_lookup(const Works& works, std::optional<Location> location, Span span);
SourceResult<Content> cite_group_resolve(std::optional<Location> location, Span span, Engine& engine);

// The heading above a bibliography's list: the localised word (auto), the
// given content, or nothing (none); a depth-1 heading with the
// bibliography's span.
std::optional<Content> bibliography_title_resolve(const Content& bibliography, Span span, StyleChain styles);

// Where a link points: a URL, a location in the document or a position
// on a page.
struct LinkDestination {
    std::variant<Url, Location, PagedPosition> repr;
};
void property_debug(DebugFormatter& f, const LinkDestination& v);
void property_hash(Sip13Hasher128& h, const LinkDestination& v);
inline constexpr uint8_t kLinkCurrentField = 2;
// The link whose content is being laid out: the innermost `current` of the
// chain, or null (none) outside every link or inside a cleared one.
const LinkDestination* link_destination_in(const StyleChain& chain);

// The value of a `current` entry that ends the links outside it: content
// laid out under it is no longer linked (a fractional box in a link is
// laid out under it, and the link is then put over its whole frame).
struct LinkCleared {
    friend bool operator==(LinkCleared, LinkCleared) = default;
};
void property_debug(DebugFormatter& f, LinkCleared v);
void property_hash(Sip13Hasher128& h, LinkCleared v);
StyleEntry link_cleared_entry();

// The body marked as covered by a link destination: a link marker holding
// the body and the alternative, styled with the destination.
Content rule_content_build(Content body, Value alt, LinkDestination destination, Span span);

// The two texts PDF export compares for a surface: a stored name, a name
// the surface gives and a text it gives for two arguments.
class SurfaceNames {
public:
    virtual ~SurfaceNames() = default;
    virtual std::optional<Str> surface_name() const = 0;
    virtual std::optional<Str> surface_text(uint64_t a, uint64_t b) const = 0;
};
struct SurfaceDiffers {
    Str stored;
    Str given;
    Str text;
};
// None, the text alone (the names agree or neither is known), or the
// disagreeing names with the text.
using SurfaceCall = std::variant<std::monostate, Str, SurfaceDiffers>;
SurfaceCall pdf_surface_dyn_call(const SurfaceNames& object, const std::optional<Str>& stored, uint64_t a, uint64_t b);

// What a quote shows after its body: an em dash, a space and the
// attribution (a label becomes a prose citation).
Content quote_attribution_content(const std::variant<Label, Content>& attribution, Span span);

} // namespace glyve
