/*
 * Runs short programs with imports and includes against files held in memory, and checks the names
 * they bind, their errors and warnings, and the trace entries on those errors. A test passes its
 * files and a main text to one of the `run` overloads, which evaluates the text as markup and
 * copies the outcome into an `Imported`. The tests then compare that record, mostly as rendered or
 * joined strings. Only the library is shared between runs; world, sink, route and machine are new
 * each time, so no row can affect the next.
 */
#include "glyve-eval/src/eval.hpp"

#include "glyve-eval/src/eval_impl.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "glyve-library/src/foundations/assert.hpp"
#include "glyve-library/src/foundations/func.hpp"
#include "glyve-library/src/foundations/rooted_path.hpp"
#include "glyve-library/src/foundations/sequence.hpp"
#include "glyve-library/src/introspection/introspector.hpp"
#include "glyve-library/src/introspection/traced.hpp"
#include "glyve-library/src/model/markup_elems.hpp"
#include "glyve/testing/memory_world.hpp"

// A namespace of its own: the helpers below share their names with other
// test files that are compiled in the same batch.
namespace glyve::import_test {
namespace {

using Files = std::vector<std::pair<std::string, std::string>>;

// What one run left behind. `content` is set only on success, `errors` and `diagnostics` only on
// failure; `warnings` and `bound` are filled either way.
struct Imported {
    std::vector<std::string> errors;   // "message | hint"
    std::vector<std::string> warnings; // messages
    std::vector<std::string> bound;    // the main file's top-level names, in order
    // The same errors unrendered, for tests that look at traces and spans, which the strings leave
    // out.
    Diagnostics diagnostics;
    std::optional<Content> content;
};

// An error "m" with hints "a" and "b" becomes "m | a | b", so one string comparison covers the
// hints as well.
std::string render(const SourceDiagnostic& d) {
    std::string out = d.message.to_string();
    for (const Hint& h : d.hints) out += " | " + h.text.to_string();
    return out;
}

// Evaluates /main.glv in a machine of its own, so that the names it bound
// can be read even when it failed.
// A library whose `assert` carries a scope of its own (`eq`, `ne`), and the
// `path` constructor.
const testing::OwnedLibrary& import_library() {
    // Built once and released from its owner, so it is never destroyed and the returned reference
    // stays valid for every world that uses it.
    static const testing::OwnedLibrary* library = [] {
        Scope global;
        scope_define(global, "assert", Value(Func::native(assert_native())));
        scope_define(global, "path", Value(Func::native(path_constructor())));
        return testing::make_library(std::move(global)).release();
    }();
    return *library;
}

// The library has to be set before the engine parts are built, because they read it back from the
// world. Any `/main.glv` already in the world is replaced.
Imported run(testing::MemoryWorld& world, std::string_view main) {
    world.set_library(import_library());
    world.set_file("/main.glv", main);
    const Source source = world.source(world.main()).value();
    // The engine parts wrap these locals in tracked handles, so they are declared before the
    // machine and outlive it.
    Sink sink;
    const Traced traced;
    const Route route;
    const Context context;
    // The route starts empty and main's own id is handed in beside it; the cycle tests depend on
    // main counting as a file being evaluated.
    const EngineParts parts{Tracked<World>(world), world.library(), Tracked<Introspector>(empty_introspector()),
                            Tracked<Traced>(traced), TrackedSink(sink), Tracked<Route>(route), source.id()};
    Vm vm(parts, Tracked<Context>(context), Scopes(&world.library().get()), source.root().span());
    ExprCursor exprs = ExprCursor::markup(source.root());
    SourceResult<Content> result = eval_markup(vm, exprs);
    Imported out;
    if (result) {
        out.content = result.value();
    } else {
        out.diagnostics = result.error();
        for (const SourceDiagnostic& d : result.error()) out.errors.push_back(render(d));
    }
    for (const SourceDiagnostic& d : sink.warnings) out.warnings.push_back(d.message.to_string());
    // Library names sit in the base of the scopes, not in `top`, so only what main itself bound is
    // listed.
    for (const auto& entry : vm.scopes.top) out.bound.push_back(entry.key.to_string());
    return out;
}

Imported run(const Files& files, std::string_view main) {
    testing::MemoryWorld world;
    for (const auto& [path, text] : files) world.set_file(path, text);
    return run(world, main);
}

// An empty list gives an empty string, which is how the tables write "nothing bound" and "no
// warnings".
std::string joined(const std::vector<std::string>& parts) {
    std::string out;
    for (const std::string& p : parts) out += (out.empty() ? "" : ", ") + p;
    return out;
}

// One row per form of statement. Names bound before a failure stay in the expected list: importing
// `q, x, r` from a file with only `x` gives two errors and still binds `x`. The row with
// `assert.with(true)` reaches the scope through a partial application, and `a.x` walks through a
// module that the imported file has itself imported.
TEST(EvalImport, Table) {
    const Files lib = {{"/a.glv", "#let x = 1\n#let z = 2"},
                       {"/parts/my-notes.glv", "#let note = 3"},
                       {"/2x.glv", ""},
                       {"/order.glv", "#let c = 1\n#let a = 2\n#let b = 3"},
                       {"/nested.glv", "#import \"a.glv\"\n#let n = 4"}};
    const struct {
        const char* main;
        const char* bound;
        // Compared as a whole list, so the number and order of the errors matter too.
        std::vector<std::string> errors;
        // Rows that leave this out assert that there are no warnings.
        const char* warnings = "";
    } rows[] = {
        {"#import \"parts/my-notes.glv\"", "my-notes", {}},
        {"#import \"2x.glv\"", "", {"module name would not be a valid identifier | you can rename the import with `as`"}},
        {"#import \"2x.glv\" as two", "two", {}},
        {"#let p = \"a.glv\"\n#import p", "p",
         {"dynamic import requires an explicit name | you can name the import with `as`"}},
        {"#let p = \"a.glv\"\n#import p as m", "p, m", {}},
        {"#import \"a.glv\": x as y", "y", {}},
        {"#import \"a.glv\": q, x, r", "x", {"unresolved import", "unresolved import"}},
        {"#import \"order.glv\": *", "c, a, b", {}},
        {"#import \"nested.glv\": a.x, a.z as w", "x, w", {}},
        {"#import \"a.glv\": x as x", "x", {}, "unnecessary import rename to same name"},
        {"#import \"a.glv\"\n#import a", "a", {}, "this import has no effect"},
        {"#import \"a.glv\"\n#import a as a", "a", {}, "unnecessary import rename to same name"},
        {"#import \"a.glv\"\n#let k = 1\n#import a: *", "a, k, x, z", {}},
        {"#import \"nested.glv\": n.x", "", {"expected module, function, or type, found integer"}},
        {"#import path(\"a.glv\"): x", "x", {}},
        {"#import path(\"a.glv\")", "", {"dynamic import requires an explicit name | you can name the import with `as`"}},
        {"#import \"a.glv\"\n#let r = [#include a]", "a, r", {}},
        {"#import assert: eq, ne as n", "eq, n", {}},
        {"#import assert.with(true): *", "eq, ne", {}},
        {"#import 5", "", {"expected path, module, function, or type, found integer"}},
        {"#let f() = 1\n#import f", "f", {"cannot import from user-defined functions"}},
        {"#import \"missing.glv\"", "", {"file not found (searched at /missing.glv)"}},
        {"#import \"../../etc/passwd\"",
         "",
         {"path `\"../../etc/passwd\"` would escape the project root | cannot access files outside of the project "
          "sandbox | you can adjust the project root with the `--root` argument"}},
        {"#include 5", "", {"expected path or module, found integer"}},
    };
    for (const auto& row : rows) {
        // The checks are expectations, not assertions, so a failing row does not hide the ones
        // after it; the main text in the message tells which row it was.
        const Imported out = run(lib, row.main);
        EXPECT_EQ(out.errors, row.errors) << row.main;
        EXPECT_EQ(joined(out.bound), row.bound) << row.main;
        EXPECT_EQ(joined(out.warnings), row.warnings) << row.main;
    }
}

// Uses one file both ways: the import binds `one`, from the file's stem, and `one.v` reads through
// that module, while the include adds content but no name.
TEST(EvalImport, ImportedModuleScopeAndInclude) {
    const Imported out = run({{"/ch/one.glv", "= One\n#let v = 7"}},
                        "#import \"ch/one.glv\"\n#let r = one.v\n#include \"ch/one.glv\"");
    // `errors[0]` is read only when the assertion fails, that is, when the list has an entry.
    ASSERT_TRUE(out.errors.empty()) << out.errors[0];
    EXPECT_EQ(joined(out.bound), "one, r");
    ASSERT_TRUE(out.content);
    // The included file's content is the last piece of main's.
    const Content& included = content_fields<SequenceElem>(*out.content).children.back();
    // The included file arrives as a nested sequence of its own, with its heading as the first
    // child, rather than being spliced into main's.
    ASSERT_TRUE(content_is<SequenceElem>(included));
    EXPECT_TRUE(content_is<HeadingElem>(content_fields<SequenceElem>(included).children[0]));
}

// Covers a file importing itself by relative path, including itself by rooted path, and a loop
// through a second file. In the loop the error arises inside `b.glv` and must reach main as a
// single error with the same text.
TEST(EvalImport, CyclesAreErrors) {
    const struct {
        Files files;
        const char* main;
    } rows[] = {
        {{}, "#import \"main.glv\""},
        {{}, "#include \"/main.glv\""},
        {{{"/b.glv", "#import \"main.glv\""}}, "#import \"b.glv\""},
    };
    for (const auto& row : rows) {
        const Imported out = run(row.files, row.main);
        // Asserted, not expected, because the next line indexes the list.
        ASSERT_EQ(out.errors.size(), 1u) << row.main;
        EXPECT_EQ(out.errors[0], "cyclic import") << row.main;
    }
}

TEST(EvalImport, TracePointsPerImportLevel) {
    // main imports b, b includes c, and c fails: two entries, innermost
    // first; a missing file at the statement itself gets none.
    const Imported nested = run({{"/b.glv", "#include \"c.glv\""}, {"/c.glv", "#(1 + \"a\")"}}, "#import \"b.glv\"");
    ASSERT_EQ(nested.diagnostics.size(), 1u);
    const SourceDiagnostic& error = nested.diagnostics[0];
    ASSERT_EQ(error.trace.size(), 2u);
    EXPECT_EQ(error.trace[0].kind, TracepointKind::Include);
    EXPECT_EQ(error.trace[0].text.view(), "c.glv");
    // An entry's span points to the file that holds the statement, while its text names the file
    // being loaded: the include of `c.glv` is located in `b.glv`.
    EXPECT_EQ(error.trace[0].span.file(), testing::test_file_id("/b.glv"));
    EXPECT_EQ(error.trace[1].kind, TracepointKind::Import);
    EXPECT_EQ(error.trace[1].text.view(), "b.glv");
    EXPECT_EQ(error.trace[1].span.file(), testing::test_file_id("/main.glv"));

    const Imported missing = run({}, "#import \"gone.glv\"");
    ASSERT_EQ(missing.diagnostics.size(), 1u);
    // The error lies on the path string, inside the import statement, so an entry for that
    // statement would add nothing.
    EXPECT_TRUE(missing.diagnostics[0].trace.empty());
}

// The entry point only imports `helper` from a sibling file, so the rows also show that paths
// resolve inside the package and that a name a file imports can be imported from it in turn.
// Version 0.2.0 is never stored, so its manifest is not found.
TEST(EvalImport, Packages) {
    constexpr std::string_view spec = "@lab/pkg:0.1.0";
    const std::string manifest = "[package]\nname = \"pkg\"\nversion = \"0.1.0\"\nentrypoint = \"src/lib.glv\"\n";
    const struct {
        const char* manifest;
        const char* main;
        const char* bound;
        // A prefix of the single expected error, since some messages go on with parser details or
        // a path; empty means the import must succeed.
        const char* error;
    } rows[] = {
        {manifest.c_str(), "#import \"@lab/pkg:0.1.0\"", "pkg", ""},
        {manifest.c_str(), "#import \"@lab/pkg:0.1.0\": helper", "helper", ""},
        {"[package", "#import \"@lab/pkg:0.1.0\"", "", "package manifest is malformed ("},
        {manifest.c_str(), "#import \"@lab/pkg:0.2.0\"", "", "file not found (searched at "},
        {"[package]\nname = \"other\"\nversion = \"0.1.0\"\nentrypoint = \"src/lib.glv\"\n", "#import \"@lab/pkg:0.1.0\"",
         "", "package manifest contains mismatched name `other`"},
        {manifest.c_str(), "#import \"@lab\"", "", "package specification is missing name"},
    };
    for (const auto& row : rows) {
        // Each row needs its own world because the stored manifest differs.
        testing::MemoryWorld world;
        world.set_package_file(spec, "/glyve.toml", row.manifest);
        world.set_package_file(spec, "/src/lib.glv", "#import \"util.glv\": helper");
        world.set_package_file(spec, "/src/util.glv", "#let helper = 1");
        const Imported out = run(world, row.main);
        EXPECT_EQ(joined(out.bound), row.bound) << row.main;
        if (*row.error == 0) {
            EXPECT_TRUE(out.errors.empty()) << row.main << ": " << out.errors[0];
        } else {
            ASSERT_EQ(out.errors.size(), 1u) << row.main;
            // Cuts the actual message to the length of the expected prefix, so any text after it
            // is ignored.
            EXPECT_EQ(out.errors[0].substr(0, std::strlen(row.error)), row.error) << row.main;
        }
    }
}

} // namespace
} // namespace glyve::import_test
