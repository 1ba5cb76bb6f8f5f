/*
 * Resolves references to labels into links, citations or footnotes, and defines the elements and
 * the link property involved. Synthesis stores a citation in the reference and, where the target
 * is no bibliography key, the element found. Realization looks the target up again and picks the
 * result by form, bibliography match and the element's capabilities. Numbered targets go through
 * numbered_ref_build, which reads the counter at the target's location. Reading a page supplement
 * leaves a record in the engine's sink, whose diagnose compares the last two runs. The rest serves
 * citation groups, bibliography titles, link destinations in the style chain and PDF export.
 */
#include "glyve-library/src/model/reference.hpp"

#include <array>
#include <memory>
#include <cstdio>
#include <string>

#include "glyve-library/src/foundations/capability.hpp"
#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/location.hpp"
#include "glyve-library/src/foundations/display.hpp"
#include "glyve-library/src/foundations/element_def.hpp"
#include "glyve-library/src/foundations/equality.hpp"
#include "glyve-utils/src/fault.hpp"
#include "glyve-library/src/foundations/plain_text.hpp"
#include "glyve-library/src/foundations/repr.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-library/src/introspection/introspector.hpp"
#include "glyve-library/src/introspection/location_records.hpp"
#include "glyve-library/src/introspection/locations.hpp"
#include "glyve-library/src/introspection/memo/memo.hpp"
#include "glyve-library/src/introspection/queries.hpp"
#include "glyve-library/src/introspection/query.hpp"
#include "glyve-library/src/layout/terms.hpp"
#include "glyve-library/src/math/equation_elem.hpp"
#include "glyve-library/src/text/lang/lang.hpp"
#include "glyve-library/src/model/markup_elems.hpp"
#include "glyve-library/src/model/placeholders.hpp"
#include "glyve-library/src/text/markup_elems.hpp"
#include "glyve-library/src/foundations/sequence.hpp"
#include "glyve/src/engine.hpp"

namespace glyve {

// ---------------------------------------------------------------------------
// The elements a reference makes

#define GLYVE_REFERENCE_NO_TABLE(F)
// The empty list gives these elements no field-table entries. Their hash functions below go
// through Fields by hand, so a field added to a struct must be added there too.
GLYVE_ELEMENT_IMPL(DirectLinkElem, GLYVE_REFERENCE_NO_TABLE)
GLYVE_ELEMENT_IMPL(CiteElem, GLYVE_REFERENCE_NO_TABLE)
GLYVE_ELEMENT_IMPL(QuoteElem, GLYVE_REFERENCE_NO_TABLE)

namespace {

Hash128 direct_link_hash(const Content& c) {
    const DirectLinkElem::Fields& f = content_fields<DirectLinkElem>(c);
    Sip13Hasher128 h;
    h.write_u64(f.loc.lo);
    h.write_u64(f.loc.hi);
    content_hash(f.body, h);
    // The flag byte keeps an unset alternative text apart from one that is set but empty.
    h.write_u8(f.alt ? 1 : 0);
    if (f.alt) h.write_str(f.alt->view());
    return h.finish128();
}

void direct_link_debug(const Content& c, DebugFormatter& f) {
    const DirectLinkElem::Fields& fields = content_fields<DirectLinkElem>(c);
    auto s = f.struct_("DirectLinkElem");
    s.field("loc", [&] { debug_value(location_value(fields.loc), f); });
    s.field("body", [&] { debug_content(fields.body, f); });
    debug_option_field(s, f, "alt", fields.alt, [&](const Str& alt) { f.write(repr_string_literal(alt.view()).view()); });
    s.finish();
}

void direct_link_plain_text(const Content& c, Str& out) {
    Str text;
    content_plain_text_into(content_fields<DirectLinkElem>(c).body, text);
    out.append(text.view());
}
constinit const PlainTextSource kDirectLinkPlainText{&direct_link_plain_text};

const void* direct_link_capability(CapabilityId id) {
    if (id == capability_id<PlainTextSource>()) return &kDirectLinkPlainText;
    return nullptr;
}

Hash128 cite_hash(const Content& c) {
    const CiteElem::Fields& f = content_fields<CiteElem>(c);
    Sip13Hasher128 h;
    h.write_u64(f.key.raw());
    // The tag separates unset (0), none (1) and content (2), and just the last is followed by a
    // content hash.
    h.write_u8(f.supplement ? (*f.supplement ? 2 : 1) : 0);
    if (f.supplement && *f.supplement) content_hash(**f.supplement, h);
    // Shifted by one so that 0 stays free for an unset form: Normal writes 1 and None writes 6.
    h.write_u8(f.form ? static_cast<uint8_t>(*f.form) + 1 : 0);
    h.write_u8(f.lang ? 1 : 0);
    if (f.lang) property_hash(h, *f.lang);
    h.write_u8(f.region ? 1 : 0);
    if (f.region) property_hash(h, *f.region);
    return h.finish128();
}

void cite_debug(const Content& c, DebugFormatter& f) {
    const CiteElem::Fields& fields = content_fields<CiteElem>(c);
    auto s = f.struct_("CiteElem");
    s.field("key", [&] { f.write(repr_label(fields.key).view()); });
    // The form appears as its number, so Prose prints as 1. Supplement, language and region are
    // left out of this debug form though they are part of the hash.
    if (fields.form) s.field("form", [&] { f.write(std::to_string(static_cast<int>(*fields.form))); });
    s.finish();
}

SourceResult<std::monostate> cite_synthesize_op(Content& elem, Engine&, StyleChain styles) {
    cite_synthesize(elem, styles);
    return std::monostate{};
}
constinit const Synthesize kCiteSynthesize{&cite_synthesize_op};

const void* cite_capability(CapabilityId id) {
    if (id == capability_id<Synthesize>()) return &kCiteSynthesize;
    return nullptr;
}

Hash128 quote_hash(const Content& c) {
    const QuoteElem::Fields& f = content_fields<QuoteElem>(c);
    Sip13Hasher128 h;
    h.write_u8(f.block ? (*f.block ? 2 : 1) : 0);
    h.write_u8(!f.quotes ? 0 : f.quotes->is_auto() ? 1 : f.quotes->get() ? 3 : 2);
    h.write_u8(f.attribution ? (*f.attribution ? 2 : 1) : 0);
    if (f.attribution && *f.attribution) {
        const auto& a = **f.attribution;
        // The index of the alternative is hashed first, 0 for a label and 1 for content, so the
        // two kinds stay distinct.
        h.write_u64(a.index());
        if (const Label* l = std::get_if<Label>(&a)) h.write_u64(l->raw());
        else content_hash(std::get<Content>(a), h);
    }
    h.write_u8(f.body ? 1 : 0);
    if (f.body) content_hash(*f.body, h);
    return h.finish128();
}

} // namespace

constinit const Element DirectLinkElem::kElement = internal_element_descriptor<DirectLinkElem>({
    .name = "direct-link",
    .title = "Direct Link",
    .definition_path = __FILE__,
    .type_name = "DirectLinkElem",
    .capability = &direct_link_capability,
    .hash = &direct_link_hash,
    .debug = &direct_link_debug,
});

constinit const Element CiteElem::kElement = placeholder_element_descriptor<CiteElem>({
    .name = "cite",
    .title = "Citation",
    .definition_path = __FILE__,
    .type_name = "CiteElem",
    .capability = &cite_capability,
    .hash = &cite_hash,
    .debug = &cite_debug,
});

constinit const Element QuoteElem::kElement = placeholder_element_descriptor<QuoteElem>({
    .name = "quote",
    .title = "Quote",
    .definition_path = __FILE__,
    .type_name = "QuoteElem",
    .hash = &quote_hash,
});

// Overwrites both values, so a second synthesis under other styles leaves the newer locale; key,
// supplement and form are untouched.
void cite_synthesize(Content& cite, StyleChain styles) {
    const Locale locale = style_get_lang_region(styles);
    CiteElem::Fields& f = content_fields_mut<CiteElem>(cite);
    f.lang = locale.lang;
    f.region = locale.region;
}

// ---------------------------------------------------------------------------
// Lookups

namespace {

void log(Engine& engine, IntrospectPtr record) { memo::tracked_sink_call(engine.sink, memo::SinkCall::push(std::move(record))); }

Diagnostics error_at(Span span, Str message, std::initializer_list<std::string_view> hints = {}) {
    SourceDiagnostic d = SourceDiagnostic::error(span, std::move(message));
    for (std::string_view hint : hints) diag_add_hint(d, Str(hint));
    return diagnostics_from_one(std::move(d));
}

std::string elem_name(const Content& elem) { return std::string(elem.elem().name); }

} // namespace

// Asks for every bibliography through the tracked introspector and stops at the first one that
// lists the key. Bibliographies whose sources are still null are passed over, so before loading
// the answer is false.
bool bibliography_has_key(Engine& engine, Label key, Span span) {
    const ElementList bibliographies = tracked_introspector_query(engine, QueryIntrospection(Selector::elem(BibliographyElem::kElement), span));
    for (const Content& bibliography : bibliographies) {
        const BibliographySourcesRef& sources = content_fields<BibliographyElem>(bibliography).sources;
        if (sources && sources->contains(key)) return true;
    }
    return false;
}

SourceResult<std::monostate> ref_synthesize(Content& ref, Engine& engine, StyleChain styles) {
    // The citation, target and span are taken before content_fields_mut is called, because that
    // call may give `ref` a fresh copy of its block, and references into the old fields must not
    // be held across it.
    Content citation = ref_as_citation(ref, styles);
    const Label target = content_fields<RefElem>(ref).target;
    const Span span = ref.span();
    {
        RefElem::Fields& f = content_fields_mut<RefElem>(ref);
        f.citation = std::optional<Content>(std::move(citation));
        // Cleared first, so that the early return for a bibliography key, or a failed label query,
        // leaves no element from an earlier synthesis.
        f.element = std::optional<Content>();
    }
    if (bibliography_has_key(engine, target, span)) return std::monostate{};
    Result<Content, Str> found = introspect_query_label(engine, target, span);
    // A missing or repeated label is the display rule's to report.
    if (found) content_fields_mut<RefElem>(ref).element = std::optional<Content>(std::move(*found));
    return std::monostate{};
}

Content ref_as_citation(const Content& ref, StyleChain styles) {
    const RefElem::Fields& f = content_fields<RefElem>(ref);
    const SupplementSetting setting =
        f.supplement ? *f.supplement
                     : style_get<SupplementSetting>(styles, RefElem::kElement, kRefSupplementField, SupplementSetting::auto_());
    CiteElem::Fields cite;
    cite.key = f.target;
    // Content is the one kind of supplement a citation can take over. Auto, none and any other
    // alternative leave `given` null, and the citation then records an explicit none, not an unset
    // supplement.
    const Content* given = setting.is_custom() && setting.get() ? std::get_if<Content>(&*setting.get()) : nullptr;
    cite.supplement = given ? std::optional<Content>(*given) : std::optional<Content>();
    // The citation starts without a span; ref_elem_realize gives it the reference's span when the
    // citation is what gets shown.
    Content out = content_new<CiteElem>(std::move(cite), Span::detached());
    cite_synthesize(out, styles);
    return out;
}

// ---------------------------------------------------------------------------
// Realization

SourceResult<Content> numbered_ref_build(const Content& ref, Span span, Engine& engine, StyleChain styles,
                                         CounterKey counter, Numbering numbering, Content supplement, Content element) {
    const BlockHeader& header = element.header();
    const Location location = header.location;
    // The flag is set on a copy of the pattern, so the element's own numbering keeps its setting.
    // A numbering that is not a pattern goes on unchanged.
    if (numbering.is_pattern()) {
        NumberingPattern trimmed = numbering.pattern();
        trimmed.trimmed = true;
        numbering = Numbering(std::move(trimmed));
    }
    // The counter is read at the target's location and not at the reference's, so the number is
    // the one that belongs to the target.
    const Content numbers = TRY(counter_display_at_location(counter, engine, location, styles, numbering, span));
    const RefElem::Fields& f = content_fields<RefElem>(ref);
    const SupplementSetting setting =
        f.supplement ? *f.supplement
                     : style_get<SupplementSetting>(styles, RefElem::kElement, kRefSupplementField, SupplementSetting::auto_());
    Content shown = content_empty_static();
    // Auto takes the supplement handed in by the caller, none keeps the empty content, and a given
    // one is resolved against the target element, where an error ends the build.
    if (setting.is_auto()) shown = std::move(supplement);
    else if (setting.get()) shown = TRY(supplement_resolve(*setting.get(), engine, styles, element));

    Str alt;
    // This must run before `shown` is moved into the body below. For a supplement "Figure" and
    // number 3 the text is "Figure 3" with a plain space, while the visible body joins them with a
    // no-break space.
    content_plain_text_into(shown, alt);
    alt.append(" ");
    content_plain_text_into(numbers, alt);

    // With no supplement the number stands alone; testing for an empty sequence avoids a leading
    // no-break space.
    const bool empty = &shown.elem() == &SequenceElem::kElement && content_fields<SequenceElem>(shown).children.empty();
    Content body = empty ? numbers
                         : content_add(content_add(std::move(shown), text_content_new(Str("\u00a0"))), numbers);
    if (body.span().is_detached()) body.set_span(span);
    return content_new<DirectLinkElem>(DirectLinkElem::Fields{location, std::move(body), std::move(alt)}, span);
}

// Tries the outcomes in a fixed order: page form, clash of label and key, citation, footnote,
// numbered element, and then errors. The order matters, since later steps rely on the earlier ones
// having returned.
SourceResult<Content> ref_elem_realize(const Content& ref, Span span, Engine& engine, StyleChain styles) {
    const RefElem::Fields& f = content_fields<RefElem>(ref);
    // A failed lookup is not returned yet, because the target may be a bibliography key with no
    // label in the document. The error is used once that has been ruled out, or at once in page
    // form.
    Result<Content, Str> found = introspect_query_label(engine, f.target, span);
    const RefForm form = f.form ? *f.form : style_get<RefForm>(styles, RefElem::kElement, kRefFormField, RefForm::Normal);

    // Page form needs an element on a page, so bibliographies are not consulted and a target that
    // is just a bibliography key ends in the label error.
    if (form == RefForm::Page) {
        if (!found) return err(error_at(span, found.error()));
        const Content& elem = *found;
        const Location location = elem.header().location;
        std::optional<Numbering> numbering = introspect_page_numbering(engine, location, span);
        if (!numbering) {
            return err(error_at(span, Str("cannot reference without page numbering"),
                                {"you can enable page numbering with `#set page(numbering: \"1\")`"}));
        }
        Content supplement = tracked_page_supplement(engine.introspector, location).value_or(content_empty_static());
        // The record keeps the same location that was just read, so that its diagnose can repeat
        // the read on each run.
        log(engine, make_counted<PageSupplementIntrospection>(IntrospectionSite{location, span}));
        return numbered_ref_build(ref, span, engine, styles, CounterKey::page(), std::move(*numbering),
                                  std::move(supplement), elem);
    }

    const bool key = bibliography_has_key(engine, f.target, span);
    if (key && found) {
        SourceDiagnostic d = SourceDiagnostic::error(
            span, Str("label `" + repr_label(f.target).to_string() + "` occurs both in the document and a bibliography"));
        diag_add_hint(d, Str("change either the " + elem_name(*found) +
                             "'s label or the bibliography key to resolve the ambiguity"));
        return err(diagnostics_from_one(std::move(d)));
    }
    if (key) {
        Content citation = ref_as_citation(ref, styles);
        if (citation.span().is_detached()) citation.set_span(span);
        return citation;
    }
    if (!found) return err(error_at(span, found.error()));
    const Content& elem = *found;

    if (&elem.elem() == &FootnoteElem::kElement) {
        // The new note copies the other fields of the one found, but its body becomes the target
        // label, so it points to the first note and does not repeat its text.
        FootnoteElem::Fields note = footnote_fields_clone(content_fields<FootnoteElem>(elem));
        note.body = f.target;
        return content_new<FootnoteElem>(std::move(note), span);
    }
    // Checked before FigureContent, so an element with both capabilities is referenced directly
    // and not sent to a figure.
    if (const auto* referenceable =
            static_cast<const Referenceable*>(elem.elem().capability(capability_id<Referenceable>()))) {
        std::optional<Numbering> numbering = referenceable->numbering(elem);
        if (!numbering) {
            const std::string name = elem_name(elem);
            // The hint names the function to set, which for most elements is the bare element
            // name. Equations live in the math module, so theirs reads `#set
            // math.equation(numbering: "1.")`.
            const std::string setter = &elem.elem() == &EquationElem::kElement ? std::string("math.equation") : name;
            return err(error_at(span, Str("cannot reference " + name + " without numbering"),
                                {"you can enable " + name + " numbering with `#set " + setter + "(numbering: \"1.\")`"}));
        }
        return numbered_ref_build(ref, span, engine, styles, referenceable->counter(elem), std::move(*numbering),
                                  referenceable->supplement(elem), elem);
    }
    if (element_can(elem.elem(), capability_id<FigureContent>())) {
        return err(error_at(span, Str("cannot reference " + elem_name(elem) + " directly, try putting it into a figure")));
    }
    return err(error_at(span, Str("cannot reference " + elem_name(elem))));
}

// ---------------------------------------------------------------------------
// Records

namespace {

std::string span_text(Span span) {
    // The longest 64-bit number has 20 digits, so the text takes at most 27 bytes with its
    // terminator and fits.
    char buf[40];
    std::snprintf(buf, sizeof buf, "Span(%llu)", static_cast<unsigned long long>(span.raw()));
    return buf;
}

} // namespace

void PageSupplementIntrospection::debug(DebugFormatter& f) const {
    debug_introspection_site(f, "PageSupplementIntrospection", site_);
}

std::optional<SourceDiagnostic> PageSupplementIntrospection::diagnose(Tracked<World>, const RunIntrospectors& runs) const {
    // Runs are indexed up to 5 and each writes its own slot, so `runs` must hold exactly six
    // entries. A run that has no supplement for the location counts as empty content.
    std::array<Content, 6> seen{content_empty_static(), content_empty_static(), content_empty_static(),
                                content_empty_static(), content_empty_static(), content_empty_static()};
    for (std::size_t i = 0; i < runs.size(); ++i) {
        seen[i] = tracked_page_supplement(runs[i], site_.location).value_or(content_empty_static());
    }
    // Agreement of the last two runs is what counts as stable; differences among the first four
    // alone are not reported.
    if (element_hash128(seen[4]) == element_hash128(seen[5])) return std::nullopt;
    // The element is looked up in the last run. It may be missing there, and then the message says
    // "element" and has no hint with a position.
    const std::optional<Content> elem = tracked_element_at(runs[5], site_.location);
    const std::string name = elem ? std::string(elem->elem().name) : std::string("element");
    SourceDiagnostic warning = SourceDiagnostic::warning(
        site_.span, Str("supplement of the page on which the " + name + " is located did not stabilize"));
    if (elem && !elem->span().is_detached()) {
        warning.hints.push_back(Hint{elem->span(), SpanDetail::none(), Str(name + " was created here")});
    }
    std::string observed = "the following supplements were observed:";
    // Lists all six runs and not just the two compared, so the reader can see how the value moved.
    for (std::size_t i = 0; i < 6; ++i) observed += "\n- " + run_label(i) + ": `" + repr_value(Value(seen[i])).to_string() + "`";
    warning.hints.push_back(Hint{Span::detached(), SpanDetail::none(), Str(observed)});
    return warning;
}

void BibliographyIntrospection::debug(DebugFormatter& f) const {
    f.write("BibliographyIntrospection(" + span_text(span_) + ")");
}

bool BibliographyIntrospection::eq(const Introspect& other) const {
    // The kind is compared first, which makes the cast valid. Equality rests on the span alone,
    // and hash_fields uses the same span so that equal records hash alike.
    return other.kind_id() == kKindId && static_cast<const BibliographyIntrospection&>(other).span_ == span_;
}

void BibliographyIntrospection::hash_fields(Sip13Hasher128& h) const { span_.hash(h); }

std::optional<SourceDiagnostic> BibliographyIntrospection::diagnose(Tracked<World>, const RunIntrospectors& runs) const {
    CowVec<Selector> both;
    // Groups and bibliographies are queried together through one selector, so a change in either
    // kind shows in a single hash per run.
    both.push_back(Selector::elem(BibliographyElem::kElement));
    both.push_back(Selector::elem(CiteGroup::kElement));
    const Selector selector = Selector::or_(std::move(both));
    std::array<Hash128, 6> hashes{};
    for (std::size_t i = 0; i < runs.size(); ++i) hashes[i] = element_list_answer_hash(tracked_query_forward(runs[i], selector));
    if (hashes[4] == hashes[5]) return std::nullopt;
    return SourceDiagnostic::warning(span_, Str("citations and bibliographies did not stabilize"));
}

// ---------------------------------------------------------------------------
// Quote attributions

Content quote_attribution_content(const std::variant<Label, Content>& attribution, Span span) {
    Content part = content_empty_static();
    // A label becomes a prose citation with no locale yet, since cite_synthesize is not called
    // here; content is used as it is. Both follow an em dash and a space.
    if (const Label* label = std::get_if<Label>(&attribution)) {
        CiteElem::Fields cite;
        cite.key = *label;
        cite.form = CiteForm::Prose;
        part = content_new<CiteElem>(std::move(cite), span);
    } else {
        part = std::get<Content>(attribution);
    }
    ContentList children;
    children.push_back(text_content_new(Str("\u2014")));
    children.push_back(shared_space());
    children.push_back(std::move(part));
    return content_sequence_from_vec(std::move(children));
}

// ---------------------------------------------------------------------------
// Citation groups and bibliography titles

SourceResult<WorksRef> works_generate(Engine&) {
    static const WorksRef* none = new WorksRef(std::make_shared<const Works>());
    return *none;
}

SourceResult<Content> cite_group_lookup(const Works& works, std::optional<Location> location, Span span) {
    GLV_ASSERT(location.has_value(), "only located citation groups are shown");
    for (const auto& [at, rendered] : works.citations) {
        if (!(at == *location)) continue;
        if (const Content* content = std::get_if<Content>(&rendered)) return *content;
        return err(std::get<Diagnostics>(rendered));
    }
    return err(error_at(span, Str("citation could not be located"),
                        {"this citation is not stably present in the document",
                         "this can be caused by measurement or introspection"}));
}

SourceResult<const BibliographyReferences*> works_references_for(const Works& works, Location location, Span span) {
    for (const auto& [at, references] : works.references) {
        if (!(at == location)) continue;
        if (const Diagnostics* errors = std::get_if<Diagnostics>(&references.result)) return err(*errors);
        // Points into `works`, so the caller must keep that object alive while using the result.
        return &references;
    }
    return err(error_at(span, Str("bibliography could not be located"),
                        {"this bibliography is not stably present in the document",
                         "this can be caused by measurement or introspection"}));
}

SourceResult<Content> cite_group_resolve(std::optional<Location> location, Span span, Engine& engine) {
    const WorksRef works = TRY(works_generate(engine));
    return cite_group_lookup(*works, location, span);
}

std::optional<Content> bibliography_title_resolve(const Content& bibliography, Span span, StyleChain styles) {
    const std::optional<Smart<std::optional<Content>>>& own = content_fields<BibliographyElem>(bibliography).title;
    // The bibliography's own title wins over the style chain, and auto is the fallback.
    const Smart<std::optional<Content>> title =
        own ? *own
            : style_get<Smart<std::optional<Content>>>(styles, BibliographyElem::kElement, 1,
                                                       Smart<std::optional<Content>>::auto_());
    Content body = content_empty_static();
    if (title.is_auto()) {
        const Locale locale = style_get_lang_region(styles);
        body = text_content_new(Str(local_name_lookup(locale.lang, locale.region, "bibliography")));
    } else if (title.get()) {
        body = *title.get();
    } else {
        // An explicit none means no heading at all, which differs from auto with its localized
        // word.
        return std::nullopt;
    }
    return content_new<HeadingElem>({.depth = PositiveUsize{1}, .body = std::move(body)}, span);
}

// ---------------------------------------------------------------------------
// Link markers

void property_debug(DebugFormatter& f, const LinkDestination& v) {
    if (const Url* url = std::get_if<Url>(&v.repr)) {
        f.tuple("Url").entry([&] { f.write(repr_string_literal(url->view()).view()); }).finish();
        return;
    }
    if (const PagedPosition* at = std::get_if<PagedPosition>(&v.repr)) {
        char buf[96];
        // Raw lengths are divided into points, so a position on page 2 at 72 and 36.5 points
        // prints as Position(2, 72pt, 36.5pt).
        std::snprintf(buf, sizeof buf, "Position(%zu, %gpt, %gpt)", at->page, at->point.x.to_raw() / Abs::kRawPerPt,
                      at->point.y.to_raw() / Abs::kRawPerPt);
        f.write(buf);
        return;
    }
    const Location at = std::get<Location>(v.repr);
    char buf[48];
    // High half first, each half padded to 16 hex digits, so the two make 32 digits. With the
    // name, brackets and terminator that is 43 of the 48 bytes.
    std::snprintf(buf, sizeof buf, "Location(%016llx%016llx)", static_cast<unsigned long long>(at.hi),
                  static_cast<unsigned long long>(at.lo));
    f.write(buf);
}

void property_hash(Sip13Hasher128& h, const LinkDestination& v) {
    // The index goes in first so that the three kinds of destination cannot share a hash input.
    h.write_u64(v.repr.index());
    if (const Url* url = std::get_if<Url>(&v.repr)) {
        h.write_str(url->view());
    } else if (const PagedPosition* at = std::get_if<PagedPosition>(&v.repr)) {
        h.write_u64(at->page);
        at->point.x.hash(h);
        at->point.y.hash(h);
    } else {
        h.write_u64(std::get<Location>(v.repr).lo);
        h.write_u64(std::get<Location>(v.repr).hi);
    }
}

const LinkDestination* link_destination_in(const StyleChain& chain) {
    const PropertyValue* found = style_chain_find_property(chain, LinkElem::kElement, kLinkCurrentField);
    // A cleared entry gives the same null as no entry, which hides any destination set further out
    // in the chain.
    if (!found || found->get_if<LinkCleared>()) return nullptr;
    const LinkDestination* typed = found->get_if<LinkDestination>();
    if (!typed) detail::property_type_mismatch(LinkElem::kElement, kLinkCurrentField, *found);
    return typed;
}

void property_debug(DebugFormatter& f, LinkCleared) { f.write("None"); }
void property_hash(Sip13Hasher128& h, LinkCleared) { h.write_u8(0); }

// Put on content inside a link, this entry makes link_destination_in return null there.
StyleEntry link_cleared_entry() {
    return StyleEntry(Style(Property{&LinkElem::kElement, kLinkCurrentField, PropertyValue::of(LinkCleared{}),
                                     Span::detached()}));
}

GLYVE_ELEMENT_IMPL(LinkMarker, GLYVE_REFERENCE_NO_TABLE)

namespace {

Hash128 link_marker_hash(const Content& c) {
    const LinkMarker::Fields& f = content_fields<LinkMarker>(c);
    Sip13Hasher128 h;
    content_hash(f.body, h);
    hash_value(f.alt, h);
    return h.finish128();
}

void link_marker_debug(const Content& c, DebugFormatter& f) {
    const LinkMarker::Fields& fields = content_fields<LinkMarker>(c);
    auto s = f.struct_("LinkMarker");
    s.field("body", [&] { debug_content(fields.body, f); });
    s.field("alt", [&] { debug_value(fields.alt, f); });
    s.finish();
}

// Realization gives the marker a location and tags, for the link
// annotations of tagged output.
const void* link_marker_capability(CapabilityId id) {
    if (id == capability_id<Tagged>()) return &kCapabilityMarker;
    return nullptr;
}

} // namespace

constinit const Element LinkMarker::kElement = internal_element_descriptor<LinkMarker>({
    .name = "link-marker",
    .title = "Link Marker",
    .definition_path = __FILE__,
    .type_name = "LinkMarker",
    .capability = &link_marker_capability,
    .hash = &link_marker_hash,
    .debug = &link_marker_debug,
});

Content rule_content_build(Content body, Value alt, LinkDestination destination, Span span) {
    // The destination is styled around the marker, so both the marker and everything in its body
    // see it in their chain.
    Content marker = content_new<LinkMarker>(LinkMarker::Fields{std::move(body), std::move(alt)}, span);
    Styles styles;
    styles.push_back(StyleEntry(Style(Property{&LinkElem::kElement, kLinkCurrentField,
                                               PropertyValue::of<LinkDestination>(std::move(destination)),
                                               Span::detached()})));
    return content_styled_one(std::move(marker), styles);
}

// ---------------------------------------------------------------------------
// Surfaces of PDF export

SurfaceCall pdf_surface_dyn_call(const SurfaceNames& object, const std::optional<Str>& stored, uint64_t a, uint64_t b) {
    const std::optional<Str> given = object.surface_name();
    std::optional<Str> text = object.surface_text(a, b);
    if (!text) return std::monostate{};
    // Exactly one name known: the two cannot be compared, so nothing is said.
    if (stored.has_value() != given.has_value()) return std::monostate{};
    // The test above leaves both names present or both absent, so `*given` can be read once
    // `stored` is known to be set. With stored A and given A the text is returned; with A and B
    // the result carries both names and the text.
    if (!stored || *stored == *given) return std::move(*text);
    return SurfaceDiffers{*stored, *given, std::move(*text)};
}

} // namespace glyve
