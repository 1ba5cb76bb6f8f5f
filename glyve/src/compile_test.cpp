/*
 * Tests the compile loop itself: how many passes run, which warnings and errors survive, and what
 * failures turn into. Small native functions, bound in a custom library, let the compiled text
 * read the page count, warn, log a record or delay an error from inside a pass. Most tests go
 * through compile_run, which wraps the real layout, keeps each pass's document and can make a
 * chosen pass fail. The main texts are written so that the page count of one pass decides the page
 * breaks of the next, which gives control over when, or whether, a document settles.
 */
#include "glyve/src/compile.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "glyve-layout/src/flow/testing/test_lines.hpp"
#include "glyve-layout/src/pages/layout_document.hpp"
#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/func.hpp"
#include "glyve-library/src/introspection/introspector.hpp"
#include "glyve-library/src/introspection/memo/memo.hpp"
#include "glyve-utils/src/fault.hpp"
#include "glyve/src/library_build.hpp"
#include "glyve/testing/memory_world.hpp"

namespace glyve {
namespace {

// --- Test functions read the pages through the pass's engine ---------------

SourceResult<Value> pages_wrapper(Engine& engine, Tracked<Context>, Args& args) {
    TRY(args_finish(args));
    // Reads through the engine's tracked introspector, so the question lands in the pass's
    // recording. The loop replays that recording against the new document; a read that went round
    // it could not cause another pass.
    const std::optional<std::size_t> pages = tracked_pages(engine.introspector, Location{});
    // The empty introspector of pass 1 has no page count, and the text then sees none instead of a
    // number. growing_pages tests for exactly this.
    return pages ? Value::integer(static_cast<int64_t>(*pages)) : Value::none();
}

SourceResult<Value> warn_wrapper(Engine& engine, Tracked<Context>, Args& args) {
    const Span span = args.span;
    TRY(args_finish(args));
    // Goes to the sink of the running pass. The loop passes that sink on only for the last pass,
    // so a document with five passes shows this warning once and not five times.
    memo::tracked_sink_warn(engine.sink, SourceDiagnostic::warning(span, Str("layout warning")));
    return Value::none();
}

SourceResult<Value> delay_wrapper(Engine& engine, Tracked<Context>, Args& args) {
    const Span span = args.span;
    TRY(args_finish(args));
    // A delayed error does not stop the layout. It waits in the pass's sink, and compile_loop
    // turns it into the result only if it came from the last pass.
    memo::tracked_sink_call(engine.sink, memo::SinkCall::delay_error(SourceDiagnostic::error(span, Str("delayed failure"))));
    return Value::none();
}

// A record that reads the page count and reports when run 5 and the final
// introspector disagree; `tag` tells findings apart.
class PagesRecord final : public Introspect {
public:
    static constexpr Hash128 kKindId{0x7465'7374'7061'6765ULL, 0x73ULL};
    PagesRecord(Span span, int64_t tag) noexcept : span_(span), tag_(tag) {}

    void debug(DebugFormatter& f) const override { f.write("PagesRecord"); }
    Hash128 kind_id() const noexcept override { return kKindId; }
    std::optional<SourceDiagnostic> diagnose(Tracked<World>, const RunIntrospectors& runs) const override {
        // runs[4] is the introspector of pass 4's document, the one pass 5 read from, and runs[5]
        // is that of pass 5's own document. With growing_pages they answer 4 and 5, which gives a
        // finding; equal answers give none.
        if (runs[4]->pages(Location{}) == runs[5]->pages(Location{})) return std::nullopt;
        return SourceDiagnostic::warning(span_, Str("page count " + std::to_string(tag_) + " did not stabilize"));
    }
    // Equality covers the span and the tag, the same two fields that hash_fields writes. The two
    // have to stay in step: records that compare equal must also hash equal. The dynamic_cast
    // yields null for another kind of record, which makes the result false.
    bool eq(const Introspect& other) const override {
        const auto* o = dynamic_cast<const PagesRecord*>(&other);
        return o && o->span_ == span_ && o->tag_ == tag_;
    }
    void hash_fields(Sip13Hasher128& h) const override {
        h.write_u64(span_.raw());
        h.write_i64(tag_);
    }

private:
    Span span_;
    int64_t tag_;
};

SourceResult<Value> logged_pages_wrapper(Engine& engine, Tracked<Context> context, Args& args) {
    const Span span = args.span;
    // The tag is taken out of the arguments before pages_wrapper gets them, because that function
    // expects none and begins by finishing the list.
    const int64_t tag = TRY(args_expect<int64_t>(args, "tag"));
    // Logs the record for this call and then does the read it stands for, so a pass that asks for
    // the page count this way leaves both a record and a recorded question.
    memo::tracked_sink_call(engine.sink, memo::SinkCall::push(make_counted<const PagesRecord>(span, tag)));
    return pages_wrapper(engine, context, args);
}

constinit const NativeFunc kPages{.name = "pages", .wrapper = &pages_wrapper};
constinit const NativeFunc kWarn{.name = "warn", .wrapper = &warn_wrapper};
constinit const NativeFunc kLoggedPages{.name = "logged-pages", .wrapper = &logged_pages_wrapper};
constinit const NativeFunc kDelay{.name = "delay", .wrapper = &delay_wrapper};

const testing::OwnedLibrary& test_library() {
    // Built on the first call and released from its owner, so it lives until the process ends and
    // the returned reference stays valid for each test.
    static const testing::OwnedLibrary* library = [] {
        Scope global;
        scope_define(global, "pages", Value(Func::native(kPages)));
        scope_define(global, "warn", Value(Func::native(kWarn)));
        scope_define(global, "logged-pages", Value(Func::native(kLoggedPages)));
        scope_define(global, "delay", Value(Func::native(kDelay)));
        // Pages are shaped with page breaks.
        const Scope& standard = glyve::library()->global.body().scope;
        // These two are taken over from the standard library, since growing_pages needs them. The
        // lookup is dereferenced without a check, so a name added here must exist there.
        for (const char* name : {"pagebreak", "range"}) scope_define(global, name, standard.get(name)->value);
        // Using `old` raises a warning during evaluation, before any pass. The tests rely on this
        // to tell warnings of the evaluation from those of a layout pass.
        Binding& old = scope_define(global, "old", Value::integer(1));
        old.deprecation = std::make_unique<Deprecation>(Deprecation{Str("`old` is deprecated"), std::nullopt});
        return testing::make_library(std::move(global)).release();
    }();
    return *library;
}

// --- A host whose main file can be any path --------------------------------

class MainAt final : public World {
public:
    // Keeps a reference to the files, so they must outlive this world. The main path need not
    // exist among them: the missing-file case depends on source() failing for it.
    MainAt(const testing::MemoryWorld& files, std::string_view main) : files_(files), main_(testing::test_file_id(main)) {}
    LibraryRef library() const override { return files_.library(); }
    const FontBook& book() const override { return files_.book(); }
    FileId main() const override { return main_; }
    FileResult source(FileId id) const override { return files_.source(id); }
    BytesResult file(FileId id) const override { return files_.file(id); }
    std::optional<Font> font(uint64_t index) const override { return files_.font(index); }
    std::optional<Datetime> today(std::optional<int64_t> offset) const override { return files_.today(offset); }

private:
    const testing::MemoryWorld& files_;
    FileId main_;
};

// --- Compiling with real layout, pages shaped by the content --------------

struct Passes {
    // Counted from 1. When it is unset, the comparison with the pass number is false for each
    // pass, and no failure is injected.
    std::optional<std::size_t> fail_at;
    Diagnostics failure;
    // Filled by the compilation.
    std::vector<PagedDocumentRef> documents;
};

Warned compile_run(const World& world, Passes& run) {
    const testing::TestLinesScope lines;
    std::size_t pass = 0;
    return detail::compile_with(world, [&](Engine& engine, const Content& content, StyleChain styles)
                                           -> SourceResult<PagedDocumentRef> {
        // Counted before the failure check, so with fail_at = 3 the third call fails and
        // `documents` holds the two from before it.
        ++pass;
        if (run.fail_at == pass) return err(run.failure);
        PagedDocumentRef document = TRY(layout_document(engine, content, styles));
        // Holds a reference to each document, which keeps them alive after the compilation. Tests
        // use the list both as the pass count and to compare addresses.
        run.documents.push_back(document);
        return document;
    });
}

// Content whose pass n has n pages: one page break for each page the
// last pass had, before a word. `limit` caps the breaks.
std::string growing_pages(int limit = 100) {
    return "\n#context { let n = pages(); if n != none { if n > " + std::to_string(limit) +
           " { n = " + std::to_string(limit) + " }; for _ in range(n) { pagebreak() } } }\nX";
}

std::vector<std::string> messages(const Diagnostics& list) {
    std::vector<std::string> out;
    for (const SourceDiagnostic& d : list) {
        std::string line = d.message.to_string();
        for (const Hint& h : d.hints) line += " | " + h.text.to_string();
        out.push_back(line);
    }
    return out;
}

std::unique_ptr<testing::MemoryWorld> world_with(std::string_view main) {
    auto world = std::make_unique<testing::MemoryWorld>(main);
    world->set_library(test_library());
    return world;
}

const std::string kHelp(kConvergenceHelpHint);

TEST(Compile, PassesAndWarnings) {
    struct Case {
        const char* name;
        std::string main;
        std::size_t passes;
        std::vector<std::string> warnings;
    };
    // In the "one finding" row both contexts call f, so the two records come from the same call in
    // the source and have the same tag, and their findings are identical. The three-findings row
    // differs in tags and spans and keeps all three, in the order they were logged. Static content
    // asks no question at all, so nothing can disagree and pass 1 is the last.
    const std::vector<Case> cases = {
        {"static content", "Hello *there*", 1, {}},
        // Pass 1 reads none from the empty introspector; pass 2 reads the
        // count that pass 1 made, which its own document confirms.
        {"page count", "#context pages()\n#pagebreak()\nB\n#pagebreak()\nC", 2, {}},
        // Never settles, but no record was logged: nothing to report.
        {"unsettled without records", "#context pages()" + growing_pages(), 5, {}},
        {"evaluation and final-pass warnings", "#old #context warn()", 1, {"`old` is deprecated", "layout warning"}},
        // The same read logged twice gives one finding.
        {"one finding", "#let f() = logged-pages(1)\n#context f() #context f()" + growing_pages(), 5,
         {"document did not converge within five attempts | see 1 additional warning for more details | " + kHelp,
          "page count 1 did not stabilize"}},
        {"three findings", "#context logged-pages(1) #context logged-pages(2) #context logged-pages(3)" + growing_pages(),
         5,
         {"document did not converge within five attempts | see 3 additional warnings for more details | " + kHelp,
          "page count 1 did not stabilize", "page count 2 did not stabilize", "page count 3 did not stabilize"}},
        // Unsettled until pass 4; pass 5 and the final introspector agree.
        {"settled between the last two", "#context logged-pages(1)" + growing_pages(3), 5, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto owned = world_with(c.main);
        const testing::MemoryWorld& world = *owned;
        Passes run;
        const Warned warned = compile_run(world, run);
        ASSERT_TRUE(warned.ok()) << messages(warned.errors()).front();
        EXPECT_EQ(run.documents.size(), c.passes);
        // The last pass's document is the result.
        EXPECT_EQ(&warned.document(), run.documents.back().get());
        EXPECT_EQ(messages(warned.warnings), c.warnings);
    }
}

TEST(Compile, FailedPassKeepsOnlyEvaluationWarnings) {
    const auto owned = world_with("#old #context warn() #context pages()" + growing_pages());
        const testing::MemoryWorld& world = *owned;
    Passes run;
    // Passes 1 and 2 each raise "layout warning" but do not settle, so their sinks are dropped.
    // The failure in pass 3 leaves the loop before its sink is handed on. What remains is the
    // warning that evaluation put directly into the outer sink.
    run.fail_at = 3;
    SourceDiagnostic failure = SourceDiagnostic::error(Span::detached(), Str("layout failed"));
    run.failure.push_back(failure);
    // The same error is added twice on purpose of the check below: equal span and message collapse
    // into one error.
    run.failure.push_back(failure);
    const Warned warned = compile_run(world, run);
    ASSERT_FALSE(warned.ok());
    EXPECT_EQ(messages(warned.errors()), std::vector<std::string>{"layout failed"});
    EXPECT_EQ(messages(warned.warnings), std::vector<std::string>{"`old` is deprecated"});
    EXPECT_EQ(run.documents.size(), 2u);
}

// The last pass's delayed errors fail the compilation, also when the
// document never settled and nothing was reported about it.
TEST(Compile, DelayedErrorsOfTheLastPassAreTheResult) {
    // Without growing_pages the count goes from none to 1 and pass 2 confirms it. With it, all
    // five passes run, and as no record was logged there is no convergence warning next to the
    // error.
    for (const bool settles : {true, false}) {
        const auto owned = world_with("#context pages() #context delay()" + (settles ? std::string() : growing_pages()));
        Passes run;
        const Warned warned = compile_run(*owned, run);
        ASSERT_FALSE(warned.ok());
        EXPECT_EQ(messages(warned.errors()), std::vector<std::string>{"delayed failure"});
        EXPECT_TRUE(warned.warnings.empty());
        EXPECT_EQ(run.documents.size(), settles ? 2u : 5u);
    }
}

TEST(Compile, EvaluationErrorsStopBeforeLayout) {
    // The deprecated name comes before the failing addition, so the warning is already in the
    // outer sink when evaluation stops. The empty document list shows that no pass was started.
    const auto owned = world_with("#old #(1 + \"a\")");
        const testing::MemoryWorld& world = *owned;
    Passes run;
    const Warned warned = compile_run(world, run);
    ASSERT_FALSE(warned.ok());
    EXPECT_EQ(warned.errors().size(), 1u);
    EXPECT_EQ(messages(warned.warnings), std::vector<std::string>{"`old` is deprecated"});
    EXPECT_TRUE(run.documents.empty());
}

TEST(Compile, FaultsBecomeErrors) {
    const auto owned = world_with("#old");
        const testing::MemoryWorld& world = *owned;
    struct Case {
        std::function<void()> thrower;
        std::string message;
    };
    // One row for each of the two exception types the loop's caller translates: an EngineFault
    // keeps its text behind "internal error: ", while bad_alloc gets a fixed message.
    const std::vector<Case> cases = {
        {[] { glyve_fault("walk lost its place"); }, "internal error: walk lost its place"},
        {[] { throw std::bad_alloc(); }, "out of memory"},
    };
    for (const Case& c : cases) {
        // Calls compile_with directly, with a layout that does nothing but throw. The warning
        // survives because the outer sink lives outside the try block that catches the exception.
        const Warned warned = detail::compile_with(world, [&](Engine&, const Content&, StyleChain)
                                                              -> SourceResult<PagedDocumentRef> {
            c.thrower();
            // Not reached, as both throwers throw; it only gives the lambda a value to return.
            return err(Diagnostics());
        });
        ASSERT_FALSE(warned.ok());
        EXPECT_EQ(messages(warned.errors()), std::vector<std::string>{c.message});
        EXPECT_EQ(messages(warned.warnings), std::vector<std::string>{"`old` is deprecated"});
    }
}

TEST(Compile, UnchangedMainIsEvaluatedOnce) {
    if (!memo::enabled()) GTEST_SKIP() << "memoisation is off";
    // No other test here compiles this text, so the first compilation cannot find an entry that
    // one of them left in the cache.
    const auto owned = world_with("= Evaluated once per process");
        const testing::MemoryWorld& world = *owned;
    // Reads the running total of the cache named "eval_source", or 0 if no cache of that name is
    // listed. The total covers the whole process, so the test compares a difference.
    auto misses = [] {
        for (const memo::CacheStats& c : memo::cache_stats()) {
            if (c.name == "eval_source") return c.stats.misses;
        }
        return uint64_t{0};
    };
    const uint64_t before = misses();
    ASSERT_TRUE(compile(world).ok());
    ASSERT_TRUE(compile(world).ok());
    // The first compilation misses once and the second finds the stored module, although each of
    // them ended a compile epoch.
    EXPECT_EQ(misses() - before, 1u);
}

TEST(Compile, MainFileRule) {
    // The bytes 0xFF and 0xFE do not occur in valid UTF-8, so reading this text as a source has to
    // fail.
    const std::string bad_utf8 = "\xff\xfe";
    struct Case {
        const char* main;
        std::vector<std::pair<std::string, std::string>> files;
        std::vector<std::string> errors;
    };
    // A main file named .glv gets no hint even with bad bytes. For other names the second hint
    // needs a readable sibling: "/notes/doc" keeps its directory and becomes "/notes/doc.glv",
    // which the files contain. In the last row the error is of another kind, so the name is not
    // looked at.
    const std::vector<Case> cases = {
        {"/doc.glv", {{"/doc.glv", bad_utf8}}, {"file is not valid UTF-8"}},
        {"/doc.pdf",
         {{"/doc.pdf", bad_utf8}},
         {"file is not valid UTF-8 | a file with the `.pdf` extension is not usually a Glyve file"}},
        {"/doc.pdf",
         {{"/doc.pdf", bad_utf8}, {"/doc.glv", "= Doc"}},
         {"file is not valid UTF-8 | a file with the `.pdf` extension is not usually a Glyve file | check if you "
          "meant to use the `.glv` extension instead"}},
        {"/notes/doc",
         {{"/notes/doc", bad_utf8}, {"/notes/doc.glv", "= Doc"}},
         {"file is not valid UTF-8 | a file without an extension is not usually a Glyve file | check if you meant "
          "to use the `.glv` extension instead"}},
        {"/missing.glv", {}, {"file not found (searched at /missing.glv)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.main);
        testing::MemoryWorld files;
        files.set_library(test_library());
        for (const auto& [path, text] : c.files) files.set_file(path, text);
        const MainAt world(files, c.main);
        Passes run;
        const Warned warned = compile_run(world, run);
        ASSERT_FALSE(warned.ok());
        EXPECT_EQ(messages(warned.errors()), c.errors);
        // The main file is fetched before evaluation, so there is neither a warning nor a pass.
        EXPECT_TRUE(warned.warnings.empty());
        EXPECT_TRUE(run.documents.empty());
    }
}

} // namespace
} // namespace glyve
