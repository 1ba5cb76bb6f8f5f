#include "glyve-pdf/src/convert.hpp"

#include "glyve-layout/src/pages/paged_document.hpp"
#include "glyve-pdf/src/attach.hpp"
#include "glyve-pdf/src/errors.hpp"
#include "glyve-pdf/src/frame.hpp"
#include "glyve-pdf/src/image/convert.hpp"
#include "glyve-pdf/src/image/svg_draw.hpp"
#include "glyve-pdf/src/link.hpp"
#include "glyve-pdf/src/metadata.hpp"
#include "glyve-pdf/src/outline.hpp"
#include "glyve-pdf/src/tags/figures.hpp"
#include "glyve-pdf/src/tags/replay.hpp"
#include "glyve-pdf/src/tags/resolve.hpp"
#include "glyve-pdf/src/tags/walk.hpp"
#include "glyve-library/src/introspection/memo/memo.hpp"
#include "glyve-utils/src/parallel.hpp"

namespace glyve {

namespace {

pdfw::Version writer_version(PdfVersion v) {
    switch (v) {
    case PdfVersion::Pdf14: return pdfw::Version::Pdf14;
    case PdfVersion::Pdf15: return pdfw::Version::Pdf15;
    case PdfVersion::Pdf16: return pdfw::Version::Pdf16;
    case PdfVersion::Pdf17: return pdfw::Version::Pdf17;
    case PdfVersion::Pdf20: break;
    }
    return pdfw::Version::Pdf20;
}

// Pushed rather than listed: inlined into the entry, the list constructor
// trips a false array-bounds warning of the optimiser.
Diagnostics error_at_detached(std::string_view message) {
    Diagnostics out;
    out.push_back(SourceDiagnostic::error(Span::detached(), Str(message)));
    return out;
}

std::optional<Paint> page_fill(const Page& page) {
    if (page.fill.is_auto()) return std::nullopt;
    return page.fill.get();
}

// Step 7 for one page.
SourceResult<void> convert_page(ExportContext& ctx, const Page& page, std::size_t index, uint32_t pdf_index) {
    const pdfw::PageSettings settings = TRY(page_settings(page, index, ctx.pages));
    pdfw::Surface& surface = ctx.document.start_page(settings);
    const Size full{Abs{page.frame.size.width.raw + page.bleed.left.raw + page.bleed.right.raw},
                    Abs{page.frame.size.height.raw + page.bleed.top.raw + page.bleed.bottom.raw}};
    FrameWalk walk = FrameWalk::for_page(pdf_index, full);
    tags::start_page_tags(ctx, walk.top(), surface);
    TRY(convert_frame(walk, page.frame, page.bleed, page_fill(page), surface, ctx));
    tags::end_page_tags(ctx, surface);
    ctx.document.finish_page();
    add_page_links(ctx, pdf_index, walk.links);
    return {};
}

} // namespace

ExportContext::ExportContext(pdfw::Document& document, ExportOptions options) : document(document), options(options) {
    tags.options = options;
}

ExportContext::~ExportContext() = default;

pdfw::Settings writer_settings(const PdfOptions& options) {
    pdfw::Settings s;
    s.version = writer_version(options.version);
    s.pretty = options.pretty;
    s.tagged = writer_tagging(options);
    s.standards.ua1 = options.standards.ua1;
    s.standards.pdfa = static_cast<pdfw::PdfALevel>(options.standards.pdfa);
    return s;
}

SourceResult<std::string> pdf_from_document(const PagedDocument& document, const PdfOptions& options,
                                            const LinkResolver* link_resolver) {
    // 1. The writer's document; its colour glyphs are drawn through the
    // export's SVG host, which the context owns.
    pdfw::Document doc(writer_settings(options));
    ExportContext ctx(doc, export_options_of(options));
    doc.set_svg_glyph_drawer(svg_glyph_drawer(export_svg_host(ctx)));

    // 2. Page selection.
    const CowVec<Page>& pages = document.pages();
    PageSelection selection = select_pages(pages.size(), options.page_ranges);

    // 3. Named destinations.
    NamedDestinationMap named = register_named_destinations(document, selection, doc);

    // 4. The option check looks at `tagged` alone: a standard that switches
    // the writer's tagging on does not build the tag tree from the pages.
    if (options.tagged && !options.page_ranges.empty()) {
        return err(error_at_detached("cannot enable tagged PDF and export a page range"));
    }
    // A file may not claim a standard its version rules out.
    if (std::optional<SourceDiagnostic> d = standards_version_error(options.standards, options.version)) {
        Diagnostics out;
        out.push_back(std::move(*d));
        return err(std::move(out));
    }

    // 5. The tag tree over every page, selected or not, with its checks.
    tags::set_root_locale(ctx.tags, document.meta().locale);
    ctx.tags.standards = options.standards;
    if (options.tagged) {
        // Gathering a page's steps reads only its frame; building from them
        // goes in page order.
        const std::vector<tags::TagSteps> steps =
            run_in_order(pages.size(), [&](std::size_t i) { return tags::tag_steps(pages[i].frame); });
        for (const tags::TagSteps& page_steps : steps) TRY(tags::build_tag_tree(ctx.tags, page_steps));
        TRY(tags::finish_tag_walk(ctx.tags));
    }

    // 6. The context for the steps that follow.
    ctx.paged = &document;
    ctx.pdf_options = &options;
    ctx.pages = std::move(selection);
    ctx.named_destinations = std::move(named);
    ctx.link_resolver = link_resolver;

    // The outline reads the document alone: it is built on the pool while
    // the pages are converted, and waited for at step 11.
    std::vector<pdfw::OutlineItem> outline;
    PoolTasks outline_task;
    outline_task.run([&] { outline = build_pdf_outline(document, options, ctx.pages); });

    // 7. Pages.
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const std::optional<uint32_t> pdf_index = ctx.pages.index_of(i);
        if (!pdf_index) continue;
        TRY(convert_page(ctx, pages[i], i, *pdf_index));
    }

    // 8. Embedded files, dated as the document is.
    TRY(embed_attached_files(document, creation_date(document.meta().date, options.timestamp), doc));

    // 9. The replay must have met every entry of the walk's log.
    if (options.tagged) TRY(tags::check_tag_traversal(ctx));

    // Nothing draws any more: the writer subsets and encodes on the pool
    // while the structure tree, the outline and the metadata are built.
    doc.prepare_finish();

    // 10. Figures get their captions and modes; table tagging and
    // resolution build on them. What the walk and the pages found wrong
    // with the structure (heading titles, combined decorations) comes back
    // with what resolution adds to it.
    std::optional<tags::ResolvedTags> resolved;
    if (options.tagged) {
        tags::place_figure_captions(ctx.tags);
        // The root's language: the document's, else what its first text run
        // offered.
        std::optional<Locale> root_lang = std::get<tags::kinds::Root>(ctx.tags.groups[tags::GroupId{}].kind).locale;
        resolved = TRY(tags::finish_tag_tree(ctx.tags, std::move(root_lang)));
    }

    // 11. Outline.
    outline_task.wait();
    doc.set_outline(std::move(outline));

    // 12. Metadata; a tagged file names the language its tree settled on.
    doc.set_metadata(document_metadata(document.meta(), options, resolved ? resolved->lang : document.meta().locale));

    // 13. The tag tree; its annotation kids name the slots the pages filled.
    if (resolved) {
        resolved->tree.annotations = annotation_ids(ctx);
        doc.set_struct_tree(std::move(resolved->tree));
        // Nothing reads the walk's groups any more: they are freed on the
        // memo's freeing thread, not on this one while the pool encodes.
        memo::free_value_later(std::move(ctx.tags));
    }

    // 14. The writer's finish.
    Result<std::string, pdfw::WriterError> bytes = doc.finish();
    if (!bytes) {
        const ExportErrorState state{ctx.font_sources, &ctx.image_spans, &ctx.image_to_span, options.standards,
                                     options.version};
        return err(map_writer_error(state, bytes.error()));
    }
    return std::move(bytes).value();
}

namespace {

struct KeptPdf final : Counted {
    PagedDocumentRef document;
    std::string bytes;
};

void hash_optional_u64(Sip13Hasher128& h, const std::optional<uint64_t>& v) {
    h.write_bool(v.has_value());
    if (v) h.write_u64(*v);
}

// Every field of the options: equal keys, equal files.
void hash_pdf_options(Sip13Hasher128& h, const PdfOptions& o) {
    static_assert(sizeof(PdfOptions) == 112, "a new option must be hashed here too");
    h.write_bool(o.ident.has_value());
    if (o.ident) h.write_str(o.ident->view());
    h.write_len(o.page_ranges.size());
    for (const PageRange& r : o.page_ranges) {
        hash_optional_u64(h, r.start);
        hash_optional_u64(h, r.end);
    }
    h.write_bool(o.creator.is_auto());
    if (!o.creator.is_auto()) {
        h.write_bool(o.creator.get().has_value());
        if (o.creator.get()) h.write_str(o.creator.get()->view());
    }
    h.write_bool(o.timestamp.has_value());
    if (o.timestamp) {
        const Datetime& d = o.timestamp->datetime;
        h.write_u8(static_cast<uint8_t>(d.kind()));
        h.write_i64(d.year());
        for (uint32_t part : {uint32_t{d.month()}, uint32_t{d.day()}, uint32_t{d.hour()}, uint32_t{d.minute()},
                              uint32_t{d.second()}, d.nanosecond()})
            h.write_u64(part);
        h.write_bool(o.timestamp->offset.has_value());
        if (o.timestamp->offset) {
            h.write_i64(o.timestamp->offset->hours);
            h.write_i64(o.timestamp->offset->minutes);
        }
    }
    h.write_bool(o.standards.ua1);
    h.write_u8(static_cast<uint8_t>(o.standards.pdfa));
    h.write_u8(static_cast<uint8_t>(o.version));
    h.write_bool(o.tagged);
    h.write_bool(o.pretty);
}

std::size_t kept_pdf_weight(const IntrusivePtr<const KeptPdf>& kept) noexcept {
    return sizeof(KeptPdf) + kept->bytes.capacity();
}

} // namespace

SourceResult<std::string> pdf_from_document_kept(const PagedDocumentRef& document, const PdfOptions& options) {
    static auto* cache = new memo::Cache<IntrusivePtr<const KeptPdf>>("pdf from document");
    Sip13Hasher128 h;
    h.write_u64(reinterpret_cast<uintptr_t>(document.get()));
    hash_pdf_options(h, options);
    const Hash128 key = h.finish128();
    if (const std::optional<IntrusivePtr<const KeptPdf>> kept = memo::find_pure(*cache, key);
        kept && (*kept)->document.get() == document.get())
        return (*kept)->bytes;
    SourceResult<std::string> bytes = pdf_from_document(*document, options);
    if (bytes) {
        auto kept = make_counted<KeptPdf>();
        kept->document = document;
        kept->bytes = *bytes;
        memo::keep_pure(*cache, key, IntrusivePtr<const KeptPdf>(std::move(kept)), &kept_pdf_weight);
    }
    return bytes;
}

} // namespace glyve
