// glyve-driver: compiles a Glyve file from the command line, for the
// engine's tests and benchmarks (the editor never runs it).
//
//   glyve-driver [--root DIR] [--stats] [--repeat N] FILE.glv
//   glyve-driver --eval CODE
//   glyve-driver --math MARKUP
//   glyve-driver --check DIR
//   glyve-driver --realize|--text|--meta|--grids FILE.glv
//   glyve-driver --lines FILE.glv [--width PT]
//   glyve-driver --frames FILE.glv [--locations]
//   glyve-driver --pdf OUT.pdf [PDF FLAGS] [--root DIR] FILE.glv
//
// Every mode takes `--threads N` (the layout pool's size) and `--test-lines`
// (every word a line of its own, 5pt per byte wide and 10pt high, in place of
// inline layout, so that what is printed does not depend on fonts).
//
// Prints one line per diagnostic, "path:line:col: error|warning: message"
// (a diagnostic without a place drops "path:line:col: "), each hint
// indented below it. `--eval` evaluates CODE as the body of a code block
// and prints the representation of its value. `--math` evaluates MARKUP
// as markup and prints the item dump of every equation in it, or its
// diagnostics (glyve-library/src/math/ir/testing/math_markup.hpp). Exit status: 0 without
// errors, 1 with errors, 2 for a bad command line or an unreadable file.
//
// `--check` is the engine's markup-fixture runner: it compiles every
// `*.glv` under DIR (recursively, in sorted order, all in one process, DIR
// as the root) and compares what `glyve-driver FILE` would print with the
// sibling `*.expected`, where DIR's own path is written "{root}"; a missing
// `.expected` means nothing may be printed.
// A file whose first line is "// features: bundle" is compiled with the
// bundle feature on (for the bundle target's elements, which paged output
// then refuses).
// Each mismatch shows both texts; the run ends with "N passed, N failed"
// and exits 1 when any fixture failed.
//
// `--realize`, `--text` and `--meta` print what the last pass made: the
// realized pairs (realized again beside the laid-out document, which keeps
// none, with that pass's introspector), their plain text, or the document's
// metadata record, one field a line ("title: ...", "author: ...",
// "description: ...", "keywords: ...", "date: ...", "locale: ..."; absent
// fields as none).
// `--grids` prints the resolved cell grid of every table and grid among
// the realized pairs (inside the blocks their rules made), in their order
// (the form is cell_grid.hpp's).
//
// `--frames` prints the last pass's pages: "page N number M W×H pt bleed L T
// R B", then the dump of its frame (glyve-layout/src/flow/frame_dump.hpp);
// `--locations` adds each tag's location, which must not change from one
// run of the process to the next.
//
// `--lines` lays out every paragraph among the realized pairs of the last
// pass on its own, `--width` wide (453.54pt by default), as the first in
// its container, after a paragraph or after something else, and prints
// each line as `par P line L: W×H^B |text|` (points; the texts of its text
// items in frame order, U+FFFC for a nested frame), after the warnings.
//
// `--pdf` is a test mode of the PDF export (the editor calls the export
// itself): after the compile it exports with the application's options and
// writes OUT.pdf, or prints the diagnostics and exits 1. Each PDF flag
// overrides one option: `--pdf-pages 2-3,5-`, `--pdf-version 1.4|1.5|1.6|
// 1.7|2.0`, `--pdf-standard ua-1|a-1a|…|a-4e` (repeatable, one PDF/A level
// at most; without `--pdf-version` it picks the version: PDF 1.4 for
// PDF/A-1, PDF 2.0 for PDF/A-4 alone), `--pdf-untagged`, `--pdf-pretty`, `--pdf-ident TEXT`,
// `--pdf-creator TEXT|none`, `--pdf-timestamp 2024-05-01T10:00:00+02:00`.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "glyve-eval/src/eval.hpp"
#include "glyve-library/src/foundations/repr.hpp"
#include "glyve-library/src/introspection/memo/memo.hpp"
#include "glyve-library/src/introspection/traced.hpp"
#include "glyve-library/src/math/ir/testing/math_markup.hpp"
#include "glyve-syntax/src/lines.hpp"
#include "glyve-utils/src/heap.hpp"
#include "glyve-syntax/src/package.hpp"
#include "glyve-layout/src/flow/frame_dump.hpp"
#include "glyve-layout/src/pages/layout_document.hpp"
#include "glyve-pdf/src/convert.hpp"
#include "glyve-library/src/foundations/plain_text.hpp"
#include "glyve-library/src/introspection/tag_elem.hpp"
#include "glyve-library/src/layout/grid/resolve.hpp"
#include "glyve-library/src/model/document.hpp"
#include "glyve-library/src/pdf/accessibility/marker_tag.hpp"
#include "glyve-realize/src/realize.hpp"
#include "glyve/src/compile.hpp"
#include "glyve/src/library_build.hpp"
#include "glyve/testing/memory_world.hpp"
#include "glyve/tools/file_world.hpp"
#include "glyve/tools/lines_mode.hpp"
#include "glyve/tools/pdf_flags.hpp"
#include "glyve-utils/src/parallel.hpp"

namespace fs = std::filesystem;

namespace glyve {
namespace {

constexpr std::string_view kUsage =
    "usage: glyve-driver [--root DIR] [--stats] [--repeat N] FILE.glv\n"
    "       glyve-driver --eval CODE\n"
    "       glyve-driver --math MARKUP\n"
    "       glyve-driver --check DIR\n"
    "       glyve-driver --realize FILE.glv\n"
    "       glyve-driver --text FILE.glv\n"
    "       glyve-driver --meta FILE.glv\n"
    "       glyve-driver --grids FILE.glv\n"
    "       glyve-driver --lines FILE.glv [--width PT]\n"
    "       glyve-driver --frames FILE.glv [--locations]\n"
    "       glyve-driver --pdf OUT.pdf [--pdf-pages RANGES] [--pdf-version V] [--pdf-standard S]...\n"
    "                    [--pdf-untagged] [--pdf-pretty] [--pdf-ident TEXT] [--pdf-creator TEXT|none]\n"
    "                    [--pdf-timestamp YYYY-MM-DDTHH:MM:SS[Z|+HH:MM]] [--root DIR] FILE.glv\n"
    "every mode also takes [--threads N] [--test-lines]\n";

LibraryRef driver_library() { return library(); }

// The standard library with the bundle feature, for fixtures of the bundle
// target's elements; built on first use and kept.
LibraryRef driver_bundle_library() {
    struct Slot {
        Library library;
        HashSlot128 hash;
    };
    static const Slot* const slot = [] {
        const Routines& routines = *library()->routines;
        Module math = math_module_build();
        const Features bundle{0b10};
        Module global = global_module_build(routines.html_module_scope, math, Dict(), bundle);
        Library built = library_assemble(std::move(global), std::move(math));
        built.features = bundle;
        return new Slot{std::move(built), {}};
    }();
    return LibraryRef(slot->library, slot->hash);
}

// A file whose first line is "// features: bundle" compiles with the
// bundle feature.
LibraryRef library_for(const fs::path& main) {
    std::ifstream in(main, std::ios::binary);
    std::string first;
    std::getline(in, first);
    return first == "// features: bundle" ? driver_bundle_library() : driver_library();
}

// Where a span lies, as "path:line:col", for a host's own files; `line_shift`
// hides lines a wrapper put in front of the user's text.
std::optional<std::string> place(const World& world, Span span, SpanDetail detail, std::size_t line_shift) {
    const std::optional<FileId> file = span.file();
    if (!file) return std::nullopt;
    const FileResult source = world.source(*file);
    if (!source) return std::nullopt;
    // Errors in loaded data point at bytes of their file, not at a node.
    const std::optional<ByteRange> range = span.form() == SpanForm::Numbered
                                               ? source_span_range(source.value(), span, std::nullopt)
                                               : span_byte_range(span, detail);
    if (!range) return std::nullopt;
    const Lines& lines = source.value().lines();
    const std::optional<std::size_t> line = lines_byte_to_line(lines, range->start);
    const std::optional<std::size_t> column = lines_byte_to_column(lines, range->start);
    if (!line || !column) return std::nullopt;
    std::string path;
    if (const auto& package = file_id_package(*file)) path = package_spec_display(*package) + "/";
    path += file_id_vpath(*file).rootless();
    return path + ":" + std::to_string(*line + 1 - std::min(*line, line_shift)) + ":" + std::to_string(*column + 1);
}

void print(std::ostream& out, const World& world, const Diagnostics& list, std::size_t line_shift = 0) {
    for (const SourceDiagnostic& d : list) {
        std::string line;
        if (const std::optional<std::string> at = place(world, d.span, d.detail, line_shift)) line = *at + ": ";
        line += d.severity == Severity::Error ? "error: " : "warning: ";
        line += d.message.view();
        out << line << '\n';
        for (const Hint& h : d.hints) out << "  hint: " << h.text.view() << '\n';
    }
}

int eval_code(std::string_view code) {
    // The code is the body of a block bound to a name; the block starts on
    // a line of its own so that the code's lines keep their numbers.
    testing::MemoryWorld world;
    const std::string text = "#let value = {\n" + std::string(code) + "\n}";
    world.set_file("/eval.glv", text);
    const FileResult source = world.source(testing::test_file_id("/eval.glv"));
    Sink sink;
    const Traced traced;
    const Route route;
    SourceResult<Module> module = eval_source(Tracked<World>(world), driver_library(), Tracked<Traced>(traced),
                                              TrackedSink(sink), Tracked<Route>(route), source.value());
    print(std::cout, world, sink.warnings, 1);
    if (!module) {
        print(std::cout, world, module.error(), 1);
        return 1;
    }
    const Binding* value = module.value().body().scope.get("value");
    std::cout << (value ? repr_value(value->value).view() : std::string_view("none")) << '\n';
    return 0;
}

void print_stats(std::size_t passes, double millis) {
    std::cerr << "passes: " << passes << "\ntime: " << millis << " ms\n";
    for (const memo::CacheStats& c : memo::cache_stats()) {
        std::cerr << "cache " << c.name << ": " << c.stats.hits << " hits, " << c.stats.misses << " misses, "
                  << c.stats.entries << " entries\n";
    }
}

int compile_file(std::ostream& out, const fs::path& base, const fs::path& main, long repeat, bool stats);
int export_pdf_file(const fs::path& base, const fs::path& main, const fs::path& out, const PdfOptions& options);
// Takes one PDF flag at argv[i] (and its value); false for a flag it does
// not know or a value the flag does not take.
bool take_pdf_flag(int argc, char** argv, int& i, PdfOptions& options);
PdfVersion default_pdf_version(const PdfStandards& standards);
int check_folder(const fs::path& folder);
// What `realize_file` prints of the last pass.
enum class Inspect : uint8_t { Realize, Text, Meta, Grids };
int realize_file(const fs::path& file, Inspect what);
int lines_file(const fs::path& file, double width_pt);
int frames_file(const fs::path& file, bool locations);

// Takes the flags that hold for every mode out of argv: `--threads N` sets
// the layout pool, `--test-lines` installs the test lines in place of
// inline layout. False for a bad thread count.
bool take_layout_flags(int& argc, char** argv) {
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--threads" && i + 1 < argc) {
            char* end = nullptr;
            const long threads = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || threads < 1) return false;
            set_layout_threads_for_testing(static_cast<std::size_t>(threads));
        } else if (arg == "--test-lines") {
            tools::install_test_lines();
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    return true;
}

int run(int argc, char** argv) {
    if (!take_layout_flags(argc, argv)) {
        std::cerr << kUsage;
        return 2;
    }
    std::optional<fs::path> root;
    std::optional<fs::path> file;
    bool stats = false;
    long repeat = 1;
    std::optional<fs::path> pdf_out;
    bool pdf_flags = false;
    bool pdf_version_given = false;
    PdfOptions pdf_options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const bool has_value = i + 1 < argc;
        if (arg == "--pdf" && has_value) {
            pdf_out = argv[++i];
            continue;
        }
        if (arg.starts_with("--pdf-")) {
            pdf_version_given = pdf_version_given || arg == "--pdf-version";
            if (!take_pdf_flag(argc, argv, i, pdf_options)) {
                std::cerr << kUsage;
                return 2;
            }
            pdf_flags = true;
            continue;
        }
        if (arg == "--eval" && has_value && argc == 3) return eval_code(argv[++i]);
        if (arg == "--math" && has_value && argc == 3) {
            const MathMarkupDump dump = math_markup_dump(argv[++i]);
            std::cout << dump.text;
            return dump.ok ? 0 : 1;
        }
        if (arg == "--check" && has_value && argc == 3) return check_folder(argv[++i]);
        if (arg == "--realize" && has_value && argc == 3) return realize_file(argv[++i], Inspect::Realize);
        if (arg == "--text" && has_value && argc == 3) return realize_file(argv[++i], Inspect::Text);
        if (arg == "--meta" && has_value && argc == 3) return realize_file(argv[++i], Inspect::Meta);
        if (arg == "--grids" && has_value && argc == 3) return realize_file(argv[++i], Inspect::Grids);
        if (arg == "--lines" && has_value && (argc == 3 || argc == 5)) {
            const fs::path lines_of = argv[++i];
            double width_pt = 453.54;
            if (argc == 5) {
                if (std::string_view(argv[i + 1]) != "--width") break;
                char* end = nullptr;
                width_pt = std::strtod(argv[i + 2], &end);
                if (*end != '\0' || !(width_pt > 0)) break;
            }
            return lines_file(lines_of, width_pt);
        }
        if (arg == "--frames" && has_value && (argc == 3 || (argc == 4 && std::string_view(argv[3]) == "--locations")))
            return frames_file(argv[i + 1], argc == 4);
        if (arg == "--root" && has_value) root = argv[++i];
        else if (arg == "--stats") stats = true;
        else if (arg == "--repeat" && has_value) {
            char* end = nullptr;
            repeat = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || repeat < 1) {
                std::cerr << kUsage;
                return 2;
            }
        } else if (!arg.starts_with("--") && !file) file = arg;
        else {
            std::cerr << kUsage;
            return 2;
        }
    }
    if (!file || (pdf_flags && !pdf_out) || (pdf_out && (stats || repeat != 1))) {
        std::cerr << kUsage;
        return 2;
    }

    std::error_code ec;
    const fs::path main = fs::weakly_canonical(*file, ec);
    if (ec || !fs::is_regular_file(main, ec)) {
        std::cerr << "glyve-driver: cannot read " << file->string() << '\n';
        return 2;
    }
    const fs::path base = fs::weakly_canonical(root ? *root : main.parent_path(), ec);
    if (ec || !fs::is_directory(base, ec)) {
        std::cerr << "glyve-driver: " << (root ? root->string() : base.string()) << " is not a folder\n";
        return 2;
    }
    if (pdf_out) {
        if (!pdf_version_given) pdf_options.version = default_pdf_version(pdf_options.standards);
        return export_pdf_file(base, main, *pdf_out, pdf_options);
    }
    return compile_file(std::cout, base, main, repeat, stats);
}

// Without `--pdf-version` the application's PDF 1.7, unless the standards
// ask for another: PDF 1.4 for PDF/A-1, PDF 2.0 for PDF/A-4 alone.
PdfVersion default_pdf_version(const PdfStandards& standards) {
    switch (standards.pdfa) {
    case PdfALevel::A1a:
    case PdfALevel::A1b: return PdfVersion::Pdf14;
    case PdfALevel::A4:
    case PdfALevel::A4f:
    case PdfALevel::A4e: return standards.ua1 ? PdfVersion::Pdf17 : PdfVersion::Pdf20;
    default: return PdfVersion::Pdf17;
    }
}

bool take_pdf_flag(int argc, char** argv, int& i, PdfOptions& options) {
    const std::string_view flag = argv[i];
    if (flag == "--pdf-untagged") {
        options.tagged = false;
        return true;
    }
    if (flag == "--pdf-pretty") {
        options.pretty = true;
        return true;
    }
    if (i + 1 >= argc) return false;
    const std::string_view value = argv[++i];
    if (flag == "--pdf-pages") {
        std::optional<std::vector<PageRange>> ranges = tools::parse_pdf_pages(value);
        if (!ranges) return false;
        options.page_ranges = std::move(*ranges);
        return true;
    }
    if (flag == "--pdf-version") {
        const std::optional<PdfVersion> version = tools::parse_pdf_version(value);
        if (!version) return false;
        options.version = *version;
        return true;
    }
    if (flag == "--pdf-standard") return tools::add_pdf_standard(value, options.standards);
    if (flag == "--pdf-ident") {
        options.ident = Str(value);
        return true;
    }
    if (flag == "--pdf-creator") {
        options.creator = Smart<std::optional<Str>>::custom(value == "none" ? std::nullopt : std::optional(Str(value)));
        return true;
    }
    if (flag == "--pdf-timestamp") {
        std::optional<PdfTimestamp> timestamp = tools::parse_pdf_timestamp(value);
        if (!timestamp) return false;
        options.timestamp = std::move(timestamp);
        return true;
    }
    return false;
}

// Compiles `main` under `base`, exports the document and writes `out`; the
// compile's and the export's diagnostics are printed as `compile_file`
// prints them.
int export_pdf_file(const fs::path& base, const fs::path& main, const fs::path& out, const PdfOptions& options) {
    const std::optional<FileId> id = tools::file_id_under(base, main);
    if (!id) {
        std::cerr << "glyve-driver: " << main.string() << " is not under the root " << base.string() << '\n';
        return 2;
    }
    tools::FileWorld world(base, library_for(main), *id);
    const Warned warned = detail::compile_with(
        world, [](Engine& engine, const Content& content, StyleChain styles) { return layout_document(engine, content, styles); });
    if (!warned.ok()) print(std::cout, world, warned.errors());
    print(std::cout, world, warned.warnings);
    if (!warned.ok()) return 1;
    const SourceResult<std::string> bytes = pdf_from_document(warned.document(), options);
    if (!bytes) {
        print(std::cout, world, bytes.error());
        return 1;
    }
    std::ofstream file(out, std::ios::binary | std::ios::trunc);
    file.write(bytes.value().data(), static_cast<std::streamsize>(bytes.value().size()));
    file.close();
    if (!file) {
        std::cerr << "glyve-driver: cannot write " << out.string() << '\n';
        return 2;
    }
    return 0;
}

// Compiles `main` under `base` (both resolved) `repeat` times and prints
// the last run's diagnostics to `out`; answers the exit status.
int compile_file(std::ostream& out, const fs::path& base, const fs::path& main, long repeat, bool stats) {
    const std::optional<FileId> id = tools::file_id_under(base, main);
    if (!id) {
        std::cerr << "glyve-driver: " << main.string() << " is not under the root " << base.string() << '\n';
        return 2;
    }

    tools::FileWorld world(base, library_for(main), *id);
    std::optional<Warned> warned;
    std::size_t passes = 0;
    const auto start = std::chrono::steady_clock::now();
    for (long n = 0; n < repeat; ++n) {
        passes = 0;
        warned = detail::compile_with(world, [&](Engine& engine, const Content& content, StyleChain styles) {
            ++passes;
            return layout_document(engine, content, styles);
        });
    }
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    if (!warned->ok()) print(out, world, warned->errors());
    print(out, world, warned->warnings);
    if (stats) print_stats(passes, took.count() / static_cast<double>(repeat));
    return warned->ok() ? 0 : 1;
}

// The metadata record, one field a line; strings and lists as their
// representations.
void meta_lines(const DocumentMeta& meta, std::vector<std::string>& lines) {
    const auto text = [](const std::optional<Str>& s) {
        return s ? repr_value(Value(*s)).to_string() : std::string("none");
    };
    const auto list = [](const CowVec<Str>& items) {
        Array values;
        for (const Str& s : items) values.push_back(Value(s));
        return repr_value(Value::from_array(std::move(values))).to_string();
    };
    std::string date = "auto";
    if (meta.date.is_custom()) date = meta.date.get() ? repr_value(Value(*meta.date.get())).to_string() : "none";
    std::string locale = "none";
    if (meta.locale) {
        locale = std::string(meta.locale->lang.view());
        if (meta.locale->region) locale += "-" + std::string(meta.locale->region->view());
    }
    lines.push_back("title: " + text(meta.title));
    lines.push_back("author: " + list(meta.author));
    lines.push_back("description: " + text(meta.description));
    lines.push_back("keywords: " + list(meta.keywords));
    lines.push_back("date: " + date);
    lines.push_back("locale: " + locale);
}

// The file to compile, made canonical, with its folder as the world's root;
// none (with the message printed) when it cannot be read.
struct MainFile {
    fs::path main;
    fs::path base;
    FileId id;
};

std::optional<MainFile> open_main_file(const fs::path& file) {
    std::error_code ec;
    const fs::path main = fs::weakly_canonical(file, ec);
    if (ec || !fs::is_regular_file(main, ec)) {
        std::cerr << "glyve-driver: cannot read " << file.string() << '\n';
        return std::nullopt;
    }
    fs::path base = main.parent_path();
    const std::optional<FileId> id = tools::file_id_under(base, main);
    if (!id) return std::nullopt;
    return MainFile{main, std::move(base), *id};
}

// Compiles `file` and prints what the last pass gave: for `Realize` one
// realized pair a line, tags as "tag start NAME" / "tag end" and other
// content as its representation; for `Text` the plain text of each non-tag
// pair; for `Meta` the document's metadata; for `Grids` the cell grids.
int realize_file(const fs::path& file, Inspect what) {
    const bool text_only = what == Inspect::Text;
    const std::optional<MainFile> opened = open_main_file(file);
    if (!opened) return 2;
    tools::FileWorld world(opened->base, library_for(opened->main), opened->id);
    std::vector<std::string> lines;
    const Warned warned = detail::compile_with(world, [&](Engine& engine, const Content& content,
                                                          StyleChain styles) -> SourceResult<PagedDocumentRef> {
        lines.clear();
        PagedDocumentRef document = TRY(layout_document(engine, content, styles));
        if (what == Inspect::Meta) {
            meta_lines(document->meta(), lines);
            return document;
        }
        // The realized pairs of the pass, which a laid-out document does not keep.
        const RealizedDocument realized = TRY(realize_document_apart(engine, content, styles));
        for (const Pair& pair : realized.pairs) {
            if (what == Inspect::Grids) {
                if (const CellGrid* grid = shown_cell_grid(*pair.content)) {
                    std::string dump = cell_grid_dump(*grid);
                    dump.pop_back(); // its last line break; the lines are printed with one each
                    lines.push_back(std::move(dump));
                }
                continue;
            }
            if (content_is<TagElem>(*pair.content)) {
                if (text_only) continue;
                const Tag& tag = content_fields<TagElem>(*pair.content).tag;
                lines.push_back(tag.kind == Tag::Kind::Start ? "tag start " + std::string(tag.element->elem().name)
                                                             : std::string("tag end"));
            } else if (text_only) {
                Str text;
                content_plain_text_into(*pair.content, text);
                lines.push_back(text.to_string());
            } else {
                lines.push_back(content_repr(*pair.content).to_string());
            }
        }
        return document;
    });
    if (!warned.ok()) print(std::cout, world, warned.errors());
    print(std::cout, world, warned.warnings);
    if (!warned.ok()) return 1;
    for (const std::string& line : lines) std::cout << line << '\n';
    return 0;
}

int lines_file(const fs::path& file, double width_pt) {
    const std::optional<MainFile> opened = open_main_file(file);
    if (!opened) return 2;
    tools::FileWorld world(opened->base, library_for(opened->main), opened->id);
    std::vector<std::string> lines;
    const Warned warned = detail::compile_with(world, [&](Engine& engine, const Content& content,
                                                          StyleChain styles) -> SourceResult<PagedDocumentRef> {
        lines.clear();
        PagedDocumentRef document = TRY(layout_document(engine, content, styles));
        const RealizedDocument realized = TRY(realize_document_apart(engine, content, styles));
        lines = TRY(tools::paragraph_lines(engine, realized.pairs, width_pt));
        return document;
    });
    print(std::cout, world, warned.warnings);
    if (!warned.ok()) {
        print(std::cout, world, warned.errors());
        return 1;
    }
    for (const std::string& line : lines) std::cout << line << '\n';
    return 0;
}

std::string frames_pt(Abs v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", v.to_pt());
    std::string out = buf;
    return out == "-0.000" ? "0.000" : out;
}

// Compiles `file` and prints the last pass's pages: "page N number M W×H pt
// bleed L T R B", then the items of its frame.
int frames_file(const fs::path& file, bool locations) {
    const std::optional<MainFile> opened = open_main_file(file);
    if (!opened) return 2;
    tools::FileWorld world(opened->base, library_for(opened->main), opened->id);
    const Warned warned = compile(world);
    print(std::cout, world, warned.warnings);
    if (!warned.ok()) {
        print(std::cout, world, warned.errors());
        return 1;
    }
    const CowVec<Page>& pages = warned.document().pages();
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const Page& page = pages[i];
        std::cout << "page " << i + 1 << " number " << page.number << " " << frames_pt(page.frame.size.width) << "x"
                  << frames_pt(page.frame.size.height) << " pt bleed " << frames_pt(page.bleed.left) << " "
                  << frames_pt(page.bleed.top) << " " << frames_pt(page.bleed.right) << " "
                  << frames_pt(page.bleed.bottom) << '\n'
                  << frame_dump(page.frame, FrameDumpOptions{.locations = locations});
    }
    return 0;
}

std::optional<std::string> read_whole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return std::move(text).str();
}

int check_folder(const fs::path& folder) {
    std::error_code ec;
    const fs::path base = fs::weakly_canonical(folder, ec);
    if (ec || !fs::is_directory(base, ec)) {
        std::cerr << "glyve-driver: " << folder.string() << " is not a folder\n";
        return 2;
    }
    std::vector<fs::path> fixtures;
    for (fs::recursive_directory_iterator it(base, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file(ec) && it->path().extension() == ".glv") fixtures.push_back(it->path());
    }
    if (ec) {
        std::cerr << "glyve-driver: cannot list " << folder.string() << ": " << ec.message() << '\n';
        return 2;
    }
    std::sort(fixtures.begin(), fixtures.end());

    std::size_t passed = 0;
    std::size_t failed = 0;
    for (const fs::path& fixture : fixtures) {
        const fs::path expected_path = fs::path(fixture).replace_extension(".expected");
        std::string expected;
        if (fs::exists(expected_path, ec)) {
            std::optional<std::string> text = read_whole(expected_path);
            if (!text) {
                std::cerr << "glyve-driver: cannot read " << expected_path.string() << '\n';
                return 2;
            }
            expected = std::move(*text);
        }
        std::ostringstream out;
        const int status = compile_file(out, base, fixture, 1, false);
        if (status == 2) return 2;
        // Host paths in messages are written "{root}/..." in expectations, so
        // that they hold wherever the checkout is.
        std::string actual = out.str();
        const std::string root = base.string();
        for (std::size_t at = 0; (at = actual.find(root, at)) != std::string::npos; at += 6) actual.replace(at, root.size(), "{root}");
        const std::string name = fs::relative(fixture, base, ec).string();
        if (actual == expected) {
            ++passed;
            continue;
        }
        ++failed;
        std::cout << "FAILED " << name << "\n--- expected\n" << expected << "--- actual\n" << actual
                  << "---\n";
    }
    std::cout << passed << " passed, " << failed << " failed\n";
    return failed == 0 ? 0 : 1;
}

} // namespace
} // namespace glyve

int main(int argc, char** argv) {
    glyve::retain_freed_heap();
    return glyve::run(argc, argv);
}
