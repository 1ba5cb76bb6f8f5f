#include "glyve/src/compile.hpp"

#include <array>
#include <new>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>

#include "glyve-eval/src/eval.hpp"
#include "glyve-layout/src/pages/layout_document.hpp"
#include "glyve-library/src/foundations/target.hpp"
#include "glyve-library/src/introspection/introspector.hpp"
#include "glyve-library/src/introspection/memo/memo.hpp"
#include "glyve-library/src/introspection/route.hpp"
#include "glyve-library/src/introspection/traced.hpp"
#include "glyve-syntax/src/path.hpp"
#include "glyve-utils/src/fault.hpp"
#include "glyve-utils/src/stack.hpp"

namespace glyve {

namespace {

// The documents of unsettled passes kept for the next pass and the reports.
inline constexpr std::size_t kHeldDocuments = kMaxCompilePasses - 1;

// Deep documents recurse far before any walk needs a fresh segment.
#ifdef VELMO_SANITIZED
inline constexpr std::size_t kCompileStack = std::size_t{64} << 20;
#else
inline constexpr std::size_t kCompileStack = std::size_t{16} << 20;
#endif

Diagnostics one_error(std::string_view message) {
    return diagnostics_from_one(SourceDiagnostic::error(Span::detached(), Str(message)));
}

// --- The main file ---------------------------------------------------------

// The error for a main file the host cannot give. A main file that is not
// UTF-8 and is not named `.glv` may simply be the wrong file: say so, and
// point to a `.glv` file of the same name when the host has one.
Diagnostics main_file_error(const World& world, FileId main, const FileError& error) {
    SourceDiagnostic d = SourceDiagnostic::error(Span::detached(), Str(error.message()));
    if (error.kind() == FileError::Kind::InvalidUtf8) {
        const VirtualPath& path = file_id_vpath(main);
        const std::optional<std::string_view> extension = path.extension();
        if (!extension || *extension != "glv") {
            if (extension) {
                diag_add_hint(d, Str("a file with the `." + std::string(*extension) +
                                     "` extension is not usually a Glyve file"));
            } else {
                diag_add_hint(d, Str("a file without an extension is not usually a Glyve file"));
            }
            const std::string_view text = path.text();
            const std::string sibling =
                std::string(text.substr(0, text.rfind('/') + 1)) + std::string(path.file_stem().value_or("")) + ".glv";
            if (Result<VirtualPath, PathError> vpath = virtual_path_new(sibling)) {
                if (Result<FileId, Str> id = file_id_new(file_id_package(main), std::move(vpath).value())) {
                    if (world.source(id.value())) diag_add_hint(d, Str("check if you meant to use the `.glv` extension instead"));
                }
            }
        }
    }
    return diagnostics_from_one(std::move(d));
}

// --- Convergence -----------------------------------------------------------

// After a fifth unsettled pass: every record pass 5 logged is asked whether
// its read settled between pass 5 and the final introspector; identical
// findings collapse into one. Only when something did not settle is the
// summary given, in front of the findings.
void report_nonconvergence(const World& world, const std::array<PagedDocumentRef, kHeldDocuments>& held,
                           const PagedDocument& last, Sink pass_sink, Sink& outer) {
    RunIntrospectors runs;
    runs[0] = Tracked<Introspector>(empty_introspector());
    for (std::size_t i = 0; i < kHeldDocuments; ++i) runs[i + 1] = Tracked<Introspector>(held[i]->introspector());
    runs[5] = Tracked<Introspector>(last.introspector());

    Sink scratch;
    for (const IntrospectPtr& record : pass_sink.introspections) {
        if (std::optional<SourceDiagnostic> finding = record->diagnose(Tracked<World>(world), runs)) {
            sink_warn(scratch, std::move(*finding));
        }
    }
    // The pass's own side results stay whether or not anything is reported:
    // its document is the one returned.
    sink_extend(outer, std::move(pass_sink));

    const std::size_t n = scratch.warnings.size();
    if (n == 0) return;
    SourceDiagnostic summary =
        SourceDiagnostic::warning(Span::detached(), Str("document did not converge within five attempts"));
    diag_add_hint(summary, Str("see " + std::to_string(n) + " additional warning" + (n == 1 ? "" : "s") +
                               " for more details"));
    diag_add_hint(summary, Str(kConvergenceHelpHint));
    sink_warn(outer, std::move(summary));
    for (const SourceDiagnostic& finding : scratch.warnings) sink_warn(outer, finding);
}

// --- The loop --------------------------------------------------------------

SourceResult<PagedDocumentRef> compile_loop(const World& world, const Traced& traced, Sink& outer,
                                            const detail::LayoutDocumentFn& layout) {
    const LibraryRef library = world.library();
    Styles paged;
    paged.push_back(StyleEntry(Property{&TargetElem::kElement, 0, PropertyValue::of(Target::Paged), Span::detached()}));
    const StyleChain library_styles(library->styles, nullptr);
    const StyleChain base = library_styles.chain(paged);

    const FileId main = world.main();
    FileResult source = world.source(main);
    if (!source) return err(main_file_error(world, main, source.error()));

    Content content = content_empty_static();
    {
        const Route root;
        SourceResult<Module> module = eval_source(Tracked<World>(world), library, Tracked<Traced>(traced),
                                                  TrackedSink(outer), Tracked<Route>(root), source.value());
        if (!module) return err(std::move(module).error());
        content = std::move(module).value().into_content();
    }

    std::array<PagedDocumentRef, kHeldDocuments> held;
    std::size_t held_count = 0;
    PagedDocumentRef document;
    for (;;) {
        const Introspector& introspector = held_count == 0 ? static_cast<const Introspector&>(empty_introspector())
                                                           : held[held_count - 1]->introspector();
        Sink pass_sink;
        memo::Recording recording;
        Engine engine{Tracked<World>(world),   library,
                      Tracked<Introspector>(introspector, &recording),
                      Tracked<Traced>(traced), TrackedSink(pass_sink),
                      Route()};
        document = TRY(layout(engine, content, base));

        // The pass has settled when every question it asked gets the same
        // answer from the introspector it built. The recording is complete:
        // the pass's workers have all returned.
        if (memo::memo_check_introspector_calls(document->introspector(), recording.reads())) {
            sink_extend(outer, std::move(pass_sink));
            break;
        }
        if (held_count < kHeldDocuments) {
            held[held_count++] = document;
            continue;
        }
        report_nonconvergence(world, held, *document, std::move(pass_sink), outer);
        break;
    }

    if (!outer.delayed.empty()) return err(std::exchange(outer.delayed, Diagnostics()));
    return document;
}

// Errors with the same span and message are one error.
Diagnostics deduplicate(Diagnostics errors) {
    std::unordered_set<Hash128, Hash128Hasher> seen;
    Diagnostics kept;
    for (const SourceDiagnostic& e : errors) {
        Sip13Hasher128 h;
        h.write_u64(e.span.raw());
        h.write_str(e.message.view());
        if (seen.insert(h.finish128()).second) kept.push_back(e);
    }
    return kept;
}

Warned finish(SourceResult<PagedDocumentRef> result, Sink& outer) {
    Warned warned;
    if (result) warned.output = std::move(result).value();
    else warned.output = deduplicate(std::move(result).error());
    warned.warnings = sink_into_warnings(std::move(outer));
    return warned;
}

// A fault or exhausted memory fails the compilation with one error; the
// warnings given before it stay.
template <class F>
Warned catch_engine_fault(Sink& outer, F&& body) {
    try {
        return body();
    } catch (const EngineFault& fault) {
        return finish(err(one_error("internal error: " + std::string(fault.text()))), outer);
    } catch (const std::bad_alloc&) {
        return finish(err(one_error("out of memory")), outer);
    }
}

template <class F>
Warned on_compile_stack(F&& body) {
    struct Frame {
        std::remove_reference_t<F>* body;
        std::optional<Warned> out;
    } frame{&body, std::nullopt};
    try {
        glyve::run_on_big_stack(
            kCompileStack, 1, [](void* c) {
                auto* f = static_cast<Frame*>(c);
                f->out.emplace((*f->body)());
            },
            &frame);
    } catch (const std::bad_alloc&) {
        // No thread for the segment.
        Warned failed;
        failed.output = one_error("out of memory");
        return failed;
    }
    return std::move(*frame.out);
}

// Ends the compile epoch of the memo caches however the compilation ends.
struct EndCompile {
    EndCompile() = default;
    EndCompile(const EndCompile&) = delete;
    EndCompile& operator=(const EndCompile&) = delete;
    ~EndCompile() { memo::end_compile(); }
};

} // namespace

namespace detail {

Warned compile_with(const World& world, const LayoutDocumentFn& layout) {
    const EndCompile end;
    return on_compile_stack([&] {
        Sink outer;
        const Traced traced;
        return catch_engine_fault(outer, [&] { return finish(compile_loop(world, traced, outer, layout), outer); });
    });
}

} // namespace detail

Warned compile(const World& world) { return detail::compile_with(world, &layout_document); }

} // namespace glyve
