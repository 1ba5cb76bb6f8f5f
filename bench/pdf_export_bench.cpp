// PDF export of a laid-out document: 100 generated pages of 2,000 shapes and
// 50 groups each (rectangles filled from a palette of eight colours, stroked
// lines, every twentieth a stroked cubic outline; groups translated, every
// fifth turned, every tenth clipped), from `pdf_from_document` to the
// finished bytes. Figures: 40 ms with the pool on 8 threads, 120 ms on one.
// Then 100 generated pages of text (45 lines of 80 glyphs each, the lines
// taking turns among three fonts): 60 ms on 8 threads and 150 ms on one with
// the font memo emptied before every export, 45 ms on 8 threads with it warm.
//
// Prints both medians, the file size and the load of the run; exits non-zero
// when a median is above its figure. Beside them it prints the conversion's
// own share (the walk and the writer's recording, on the calling thread) and
// the floor that compression sets: zlib at the writer's level alone over the
// same document written uncompressed, on one thread. `--smoke` exports three small pages and
// checks nothing; `--tagged` runs the tagged figures alone, `--shapes` the
// shape document's alone.
//
// Tagged: the text document as paragraphs under headings, the tag walk
// alone (figure 3 ms) and the whole export against the untagged one
// (figure: at most 15 % slower), with the calling thread's tagged steps
// beside them; then 100 pages of headings, paragraphs, lists and a table
// each, tagged: 100 ms on 8 threads, 200 ms on one.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/multicall.hpp"
#include "glyve-library/bench/bench_figures.hpp"
#include "glyve-library/src/introspection/memo/memo.hpp"
#include "glyve-library/src/text/font.hpp"
#include "glyve-pdf/src/convert.hpp"
#include "glyve-pdf/src/frame.hpp"
#include "glyve-library/src/pdf/accessibility/marker_tag.hpp"
#include "glyve-pdf/src/tags/replay.hpp"
#include "glyve-pdf/src/tags/resolve.hpp"
#include "glyve-pdf/src/tags/test_support.hpp"
#include "glyve-pdf/src/tags/walk.hpp"
#include "glyve-pdf/src/testing/paged_builder.hpp"
#include "glyve-pdf/src/writer/deflate.hpp"
#include "glyve-utils/src/parallel.hpp"

namespace glyve::pdf_export_bench {

using namespace glyve::pdf_testing;

PagedDocumentRef make_document(int pages, int groups, int shapes_per_group) {
    uint32_t seed = 12345;
    auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    // Documents draw with a handful of colours: cell fills, rules, accents.
    const Paint palette[] = {rgb(230, 230, 230), rgb(200, 30, 40), rgb(20, 60, 160),   rgb(0, 0, 0),
                             rgb(250, 200, 0),   rgb(40, 150, 60), rgb(120, 120, 120), rgb(255, 255, 255)};
    PagedBuilder doc;
    for (int p = 0; p < pages; ++p) {
        FrameBuilder page(595.28, 841.89);
        for (int g = 0; g < groups; ++g) {
            FrameBuilder group(100, 60);
            for (int i = 0; i < shapes_per_group; ++i) {
                const uint32_t r = next();
                const double x = double(r % 90), y = double((r >> 8) % 50);
                const Paint& colour = palette[(r >> 13) % std::size(palette)];
                if (i % 20 == 0) {
                    Curve c{{CurveItem::move(point_pt(0, 0)),
                             CurveItem::cubic(point_pt(10, -5), point_pt(20, 15), point_pt(30, 0)),
                             CurveItem::line(point_pt(15, 25)), CurveItem::close()}};
                    group.shape(x, y, curve_shape(std::move(c), colour, stroke_of(luma(0), 0.5)));
                } else if (i % 4 == 0) {
                    group.shape(x, y, line(double(r % 13), double((r >> 4) % 7), stroke_of(colour, 0.75)));
                } else {
                    group.shape(x, y, rect(3.5 + double(r % 11), 2.25 + double((r >> 5) % 7), colour));
                }
            }
            Transform t = Transform::identity();
            if (g % 5 == 0) t = Transform::rotate(Angle::from_deg(double(g)));
            std::optional<Curve> clip;
            if (g % 10 == 0) clip = rect_curve(size_pt(100, 60));
            page.group(double((g % 5) * 100), double((g / 5) * 80), group.frame(), t, std::move(clip));
        }
        doc.page(page.frame());
    }
    return doc.build();
}

Font load_stored(const char* file) {
    std::ifstream in(std::string(GLYVE_STORED_FONTS) + "/" + file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string data = ss.str();
    Result<Font, std::string> font =
        font_load(Bytes::from_span({reinterpret_cast<const uint8_t*>(data.data()), data.size()}), 0);
    if (!font) {
        std::fprintf(stderr, "pdf_export_bench: cannot load %s\n", file);
        std::exit(2);
    }
    return font.value();
}

PagedDocumentRef make_text_document(int pages, int lines, int glyphs) {
    const Font fonts[] = {load_stored("LibertinusSerif-Regular.otf"), load_stored("LibertinusSerif-Bold.otf"),
                          load_stored("DejaVuSansMono.ttf")};
    uint32_t seed = 777;
    auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    PagedBuilder doc;
    for (int p = 0; p < pages; ++p) {
        FrameBuilder page(595.28, 841.89);
        for (int l = 0; l < lines; ++l) {
            const Font& font = fonts[l % 3];
            std::string text;
            for (int i = 0; i < glyphs; ++i) {
                const uint32_t r = next();
                text.push_back(r % 6 == 0 ? ' ' : char('a' + (r >> 8) % 26));
            }
            TextItem item{font, Abs::pt(10), luma(0), std::nullopt, Lang(), std::nullopt, Str(text), {}};
            item.glyphs.reserve(text.size());
            for (std::size_t i = 0; i < text.size(); ++i) {
                const uint32_t id = font.glyph(static_cast<unsigned char>(text[i])).value_or(0);
                Glyph g;
                g.id = static_cast<uint16_t>(id);
                g.x_advance = Em::of(glyph_advance_units(font, id).value_or(0) / font.units_per_em());
                g.range_start = static_cast<uint16_t>(i);
                g.range_end = static_cast<uint16_t>(i + 1);
                item.glyphs.push_back(g);
            }
            page.item(50, 60 + 16.0 * l, FrameItem(std::move(item)));
        }
        doc.page(page.frame());
    }
    return doc.build();
}

// The text document's lines as paragraphs under a heading every nine
// lines, each element with a location of its own, as realization gives.
PagedDocumentRef make_tagged_text_document(const PagedDocument& text) {
    const Content par = tags::tags_test::elem("par[a]");
    const Content heading = tags::tags_test::elem("heading[Section]");
    PagedBuilder doc;
    for (const Page& source : text.pages()) {
        FrameBuilder page(595.28, 841.89);
        std::optional<Content> open_heading;
        int line = 0;
        for (const PositionedItem& item : frame_items(source.frame)) {
            if (line % 9 == 0) {
                const Content h = tags::tags_test::located(heading);
                page.item(0, 0, FrameItem(Tag::start(h, false)));
                page.item(50, item.first.y.to_pt() - 12, FrameItem(std::get<TextItem>(item.second)));
                page.item(0, 0, FrameItem(Tag::end(h.header().location, Hash128{})));
            }
            const Content p = tags::tags_test::located(par);
            page.item(0, 0, FrameItem(Tag::start(p, false)));
            page.item(item.first.x.to_pt(), item.first.y.to_pt(), item.second);
            page.item(0, 0, FrameItem(Tag::end(p.header().location, Hash128{})));
            ++line;
        }
        doc.page(page.frame());
    }
    return doc.build();
}

// The text document's lines as a structured document: each page opens
// with a heading, then paragraphs, a list of three items (a label and a
// paragraph in each body) and one table of a header row and four rows of
// three cells, every cell holding one of the page's lines.
PagedDocumentRef make_structured_document(const PagedDocument& text) {
    using tags::tags_test::elem;
    using tags::tags_test::located;
    const Content par = elem("par[a]");
    const Content heading = elem("heading[Section]");
    const Content list = elem("list[a]");
    const Content table = tags::tags_test::resolved(
        "table(columns: 3, table.header([A], [B], [C]), ..range(12).map(i => [#i]))");
    const CellGrid& grid = *element_cell_grid(table);
    auto marker = [](PdfMarkerKind::Variant v) {
        return located(pdf_marker_tag_new(content_empty_static(), PdfMarkerKind::of(v), Span::detached()));
    };
    PagedBuilder doc;
    for (const Page& source : text.pages()) {
        FrameBuilder page(595.28, 841.89);
        auto start = [&](const Content& e) { page.item(0, 0, FrameItem(Tag::start(e, false))); };
        auto end = [&](const Content& e) { page.item(0, 0, FrameItem(Tag::end(e.header().location, Hash128{}))); };
        auto line_of = [&](const PositionedItem& item) { page.item(item.first.x.to_pt(), item.first.y.to_pt(), item.second); };
        const Content page_list = located(list), page_table = located(table);
        std::size_t line = 0;
        for (const PositionedItem& item : frame_items(source.frame)) {
            if (line == 0) {
                const Content h = located(heading);
                start(h), line_of(item), end(h);
            } else if (line >= 10 && line < 13) {
                if (line == 10) start(page_list);
                const Content label = marker(PdfMarkerKind::Variant::ListItemLabel);
                const Content body = marker(PdfMarkerKind::Variant::ListItemBody);
                const Content p = located(par);
                start(label), line_of(item), end(label);
                start(body), start(p), line_of(item), end(p), end(body);
                if (line == 12) end(page_list);
            } else if (line >= 20 && line < 35) {
                // Fifteen lines: the table's fifteen cells, row by row.
                if (line == 20) start(page_table);
                const std::size_t at = line - 20;
                const Content cell = located(cell_grid_cell(grid, at % 3, at / 3)->body);
                start(cell), line_of(item), end(cell);
                if (line == 34) end(page_table);
            } else {
                const Content p = located(par);
                start(p), line_of(item), end(p);
            }
            ++line;
        }
        doc.page(page.frame());
    }
    return doc.build();
}

std::string export_bytes(const PagedDocument& doc, bool tagged = false) {
    PdfOptions options;
    options.tagged = tagged;
    SourceResult<std::string> bytes = pdf_from_document(doc, options);
    if (!bytes) {
        std::fprintf(stderr, "pdf_export_bench: %s\n", std::string(bytes.error()[0].message.view()).c_str());
        std::exit(2);
    }
    return std::move(bytes).value();
}

// The conversion alone (the walk of every page on the calling thread, the
// writer recording), without the writer's finish.
double thread_cpu_ms() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Thread time, which a loaded machine disturbs less than wall time.
double convert_only_ms(const PagedDocument& doc) {
    const double start = thread_cpu_ms();
    pdfw::Document writer;
    ExportContext ctx(writer, ExportOptions{false, false, PdfVersion::Pdf17});
    for (std::size_t i = 0; i < doc.pages().size(); ++i) {
        const Page& page = doc.pages()[i];
        pdfw::Surface& surface = writer.start_page({595.28f, 841.89f});
        FrameWalk walk = FrameWalk::for_page(i, page.frame.size);
        if (!convert_frame(walk, page.frame, page.bleed, std::nullopt, surface, ctx)) std::exit(2);
        writer.finish_page();
    }
    const double ms = thread_cpu_ms() - start;
    bench::keep(writer);
    return ms;
}

// The calling thread's share of a tagged export, step by step, in thread
// time: the walk, the pages drawn with the replay (against the same pages
// untagged) and the resolution into the structure tree.
struct TaggedSteps {
    double walk = 0, pages = 0, untagged_pages = 0, resolve = 0;
    // Wall time, the writer's finish working on the pool (the resolution
    // included, which runs beside its first part).
    double finish = 0, untagged_finish = 0;
};

TaggedSteps tagged_steps(const PagedDocument& doc) {
    TaggedSteps steps;
    for (const bool tagged : {false, true}) {
        pdfw::Settings settings;
        settings.tagged = tagged;
        pdfw::Document writer(settings);
        ExportContext ctx(writer, ExportOptions{tagged, false, PdfVersion::Pdf17});
        double start = thread_cpu_ms();
        if (tagged) {
            for (const Page& page : doc.pages()) {
                if (!tags::build_tag_tree(ctx.tags, page.frame)) std::exit(2);
            }
            if (!tags::finish_tag_walk(ctx.tags)) std::exit(2);
            steps.walk = thread_cpu_ms() - start;
        }
        start = thread_cpu_ms();
        for (std::size_t i = 0; i < doc.pages().size(); ++i) {
            const Page& page = doc.pages()[i];
            pdfw::Surface& surface = writer.start_page({595.28f, 841.89f});
            FrameWalk walk = FrameWalk::for_page(i, page.frame.size);
            tags::start_page_tags(ctx, walk.top(), surface);
            if (!convert_frame(walk, page.frame, page.bleed, std::nullopt, surface, ctx)) std::exit(2);
            tags::end_page_tags(ctx, surface);
            writer.finish_page();
        }
        (tagged ? steps.pages : steps.untagged_pages) = thread_cpu_ms() - start;
        // As the export does: the writer subsets and encodes on the pool
        // while the structure tree is resolved.
        const auto finish_start = std::chrono::steady_clock::now();
        writer.prepare_finish();
        if (tagged) {
            start = thread_cpu_ms();
            auto resolved = tags::finish_tag_tree(ctx.tags, std::nullopt);
            if (!resolved) std::exit(2);
            steps.resolve = thread_cpu_ms() - start;
            writer.set_struct_tree(std::move(resolved->tree));
        }
        auto bytes = writer.finish();
        (tagged ? steps.finish : steps.untagged_finish) =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - finish_start).count();
        if (!bytes) std::exit(2);
        bench::keep(bytes);
    }
    return steps;
}

// Tagged: the walk over every page alone, then the whole export against
// the untagged one of the same document, timed in turns so that a change
// of the machine's load reaches both alike.
bool tagged_figures(const PagedDocument& text) {
    const PagedDocumentRef tagged_doc = make_tagged_text_document(text);
    set_layout_threads_for_testing(8);
    const double walk = bench::median(9, [&] {
        const double start = thread_cpu_ms();
        tags::TagBuilder builder;
        for (const Page& page : tagged_doc->pages()) {
            if (!tags::build_tag_tree(builder, page.frame)) std::exit(2);
        }
        if (!tags::finish_tag_walk(builder)) std::exit(2);
        bench::keep(builder.parents.size());
        return thread_cpu_ms() - start;
    });
    auto timed_export = [&](bool tagged) {
        const auto start = std::chrono::steady_clock::now();
        bench::keep(export_bytes(*tagged_doc, tagged));
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    };
    (void)timed_export(false);
    (void)timed_export(true);
    // The slowdown is the median of each round's own ratio: the machine's
    // speed drifts between rounds by more than the difference measured, and
    // a pair run back to back shares it.
    std::vector<double> untagged_rounds, tagged_rounds, ratios;
    for (int round = 0; round < 41; ++round) {
        untagged_rounds.push_back(timed_export(false));
        tagged_rounds.push_back(timed_export(true));
        ratios.push_back(tagged_rounds.back() / untagged_rounds.back());
    }
    auto median_of = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const double untagged_ms = median_of(untagged_rounds);
    const double tagged_ms = median_of(tagged_rounds);
    const double slower = (median_of(ratios) - 1) * 100;
    std::vector<TaggedSteps> step_rounds;
    for (int round = 0; round < 9; ++round) step_rounds.push_back(tagged_steps(*tagged_doc));
    auto step_median = [&](double TaggedSteps::*field) {
        std::vector<double> v;
        for (const TaggedSteps& s : step_rounds) v.push_back(s.*field);
        return median_of(v);
    };
    std::printf("pdf export tagged, the same 100 pages as paragraphs and headings: the tag walk %.2f ms of thread time "
                "(figure 3 ms), %.2f ms tagged against %.2f ms untagged on 8 threads (medians), %.1f %% slower by the "
                "median of each round's ratio (figure 15 %%)\n",
                walk, tagged_ms, untagged_ms, slower);
    std::printf("  on the calling thread, thread time: the pages %.2f ms tagged against %.2f ms untagged, the "
                "resolution into the structure tree %.2f ms; the writer's finish %.2f ms tagged against %.2f ms "
                "untagged\n",
                step_median(&TaggedSteps::pages), step_median(&TaggedSteps::untagged_pages),
                step_median(&TaggedSteps::resolve), step_median(&TaggedSteps::finish),
                step_median(&TaggedSteps::untagged_finish));
    return walk <= 3 && slower <= 15;
}

// The structured document tagged, from the laid-out pages to the bytes, on
// 8 pool threads and on one; figures 100 ms and 200 ms.
bool structured_figures(const PagedDocument& text) {
    const PagedDocumentRef doc = make_structured_document(text);
    std::size_t size = 0;
    auto timed = [&](std::size_t threads) {
        set_layout_threads_for_testing(threads);
        (void)export_bytes(*doc, true);
        return bench::median(9, [&] {
            const auto start = std::chrono::steady_clock::now();
            const std::string bytes = export_bytes(*doc, true);
            const auto end = std::chrono::steady_clock::now();
            size = bytes.size();
            bench::keep(bytes);
            return std::chrono::duration<double, std::milli>(end - start).count();
        });
    };
    const double parallel = timed(8);
    const double single = timed(1);
    set_layout_threads_for_testing(8);
    double load[1] = {0};
    getloadavg(load, 1);
    std::printf("pdf export tagged, 100 pages of a heading, paragraphs, a list of three items and a table of five "
                "rows: %.2f ms on 8 threads (figure 100 ms), %.2f ms on one (figure 200 ms), %zu bytes, load %.2f\n",
                parallel, single, size, load[0]);
    return parallel <= 100 && single <= 200;
}

VELMO_BENCH_PROGRAM(pdf_export_bench) {
    // Every export here is a fresh one: streams kept from the round before
    // would make each repeat a lookup.
    glyve::pdfw::set_recent_deflate_bytes(0);
    const bool smoke = argc > 1 && std::strcmp(argv[1], "--smoke") == 0;
    const bool tagged_only = argc > 1 && std::strcmp(argv[1], "--tagged") == 0;
    const bool shapes_only = argc > 1 && std::strcmp(argv[1], "--shapes") == 0;
    // The tagged exports' bytes into files, to compare builds and thread counts.
    if (argc > 2 && std::strcmp(argv[1], "--dump") == 0) {
        const PagedDocumentRef text = make_text_document(100, 45, 80);
        const std::string prefix = argv[2];
        std::ofstream(prefix + "-text.pdf", std::ios::binary) << export_bytes(*make_tagged_text_document(*text), true);
        std::ofstream(prefix + "-structured.pdf", std::ios::binary) << export_bytes(*make_structured_document(*text), true);
        return 0;
    }
    // One round of the tagged steps after a warm one, for callgrind.
    if (argc > 1 && std::strcmp(argv[1], "--steps") == 0) {
        const PagedDocumentRef tagged = make_tagged_text_document(*make_text_document(100, 45, 80));
        const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1;
        (void)tagged_steps(*tagged);
        TaggedSteps s;
        for (int round = 0; round < rounds; ++round) s = tagged_steps(*tagged);
        std::printf("tagged steps: walk %.2f ms, pages %.2f / %.2f ms, resolve %.2f ms, finish %.2f / %.2f ms\n", s.walk,
                    s.pages, s.untagged_pages, s.resolve, s.finish, s.untagged_finish);
        return 0;
    }
    if (smoke) {
        const std::string bytes = export_bytes(*make_document(3, 5, 40));
        std::printf("pdf export smoke: %zu bytes\n", bytes.size());
        return bytes.empty() ? 1 : 0;
    }
    if (tagged_only) {
        const PagedDocumentRef text = make_text_document(100, 45, 80);
        const bool ok = tagged_figures(*text);
        const bool structured_ok = structured_figures(*text);
        return ok && structured_ok ? 0 : 1;
    }
    const PagedDocumentRef doc = make_document(100, 50, 40);
    std::size_t size = 0;
    double cpu = 0;
    auto timed = [&](std::size_t threads) {
        set_layout_threads_for_testing(threads);
        (void)export_bytes(*doc); // warm the pool and the compressors
        return bench::median(9, [&] {
            const auto start = std::chrono::steady_clock::now();
            const std::clock_t cpu_start = std::clock();
            const std::string bytes = export_bytes(*doc);
            const auto end = std::chrono::steady_clock::now();
            cpu = double(std::clock() - cpu_start) * 1000.0 / CLOCKS_PER_SEC;
            size = bytes.size();
            bench::keep(bytes);
            return std::chrono::duration<double, std::milli>(end - start).count();
        });
    };
    const double parallel = timed(8);
    const double single = timed(1);
    const double converting = bench::median(9, [&] { return convert_only_ms(*doc); });
    PdfOptions pretty;
    pretty.tagged = false;
    pretty.pretty = true;
    const std::string plain = pdf_from_document(*doc, pretty).value();
    const double deflate_floor = bench::median(9, [&] {
        const auto start = std::chrono::steady_clock::now();
        bench::keep(pdfw::zlib_compress(plain, pdfw::Deflate::Fast));
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    });
    double load[1] = {0};
    getloadavg(load, 1);
    // On a loaded machine the processor time of the one-thread run (its
    // last round) tells what the wall time would be on an idle core.
    std::printf("pdf export, 100 pages of 2,000 shapes and 50 groups: %.2f ms on 8 threads (figure 40 ms), %.2f ms "
                "on one (figure 120 ms; %.2f ms of processor time), %zu bytes, %u hardware threads, load %.2f\n",
                parallel, single, cpu, size, std::thread::hardware_concurrency(), load[0]);
    std::printf("  of which the conversion on the calling thread (the finish left out): %.2f ms of thread time\n",
                converting);
    std::printf("  floor: zlib alone over the same document uncompressed (%zu bytes), one thread: %.2f ms\n",
                plain.size(), deflate_floor);
    if (shapes_only) return parallel <= 40 && single <= 120 ? 0 : 1;

    // Text: the font memo emptied before every export (cold), then kept.
    const PagedDocumentRef text = make_text_document(100, 45, 80);
    auto timed_text = [&](std::size_t threads, bool cold) {
        set_layout_threads_for_testing(threads);
        (void)export_bytes(*text);
        return bench::median(9, [&] {
            if (cold) memo::clear();
            const auto start = std::chrono::steady_clock::now();
            const std::string bytes = export_bytes(*text);
            const auto end = std::chrono::steady_clock::now();
            size = bytes.size();
            bench::keep(bytes);
            return std::chrono::duration<double, std::milli>(end - start).count();
        });
    };
    const double text_parallel = timed_text(8, true);
    const double text_single = timed_text(1, true);
    const double text_warm = timed_text(8, false);
    getloadavg(load, 1);
    std::printf("pdf export, 100 pages of 45 lines of 80 glyphs in three fonts: %.2f ms on 8 threads (figure 60 ms), "
                "%.2f ms on one (figure 150 ms), %.2f ms on 8 threads with the font memo warm (figure 45 ms), %zu "
                "bytes, load %.2f\n",
                text_parallel, text_single, text_warm, size, load[0]);

    const bool tagged_ok = tagged_figures(*text);
    const bool structured_ok = structured_figures(*text);
    return tagged_ok && structured_ok && parallel <= 40 && single <= 120 && text_parallel <= 60 && text_single <= 150 &&
                   text_warm <= 45
               ? 0
               : 1;
}

} // namespace glyve::pdf_export_bench
