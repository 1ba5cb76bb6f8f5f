/*
 * Checks path resolution, path values and their casts, the `path` constructor, and loading through
 * a host. Resolution is tested by a table of cases, by the exact text of its failures, and by
 * random strings compared with a small independent model of the walk. The loading tests use
 * `FileHost`, an in-memory host that counts its reads, to show which sources were reached. The
 * current file is always given by a file id or by a span made from one, and that file itself need
 * not exist on the host.
 */
#include "glyve-library/src/foundations/rooted_path.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <random>

#include "glyve-library/src/foundations/equality.hpp"
#include "glyve-library/src/foundations/repr.hpp"
#include "glyve-library/src/foundations/testing/test_engine.hpp"
#include "glyve-library/src/foundations/test_values.hpp"
#include "glyve-library/src/introspection/memo/memo.hpp"

namespace glyve {
namespace {

using test::s;
using testing::only_error;
using testing::TestEngine;

// Both the path and the id are unwrapped without a check, so callers must pass a well-formed
// virtual path.
FileId project_file(std::string_view path) { return file_id_new(std::nullopt, *virtual_path_new(path)).value(); }
// Builds an equal spec on each call, so separately made package ids and paths can be compared by
// value.
PackageSpec test_package() { return PackageSpec{Str("preview"), Str("pkg"), {1, 2, 3}}; }
FileId package_file(std::string_view path) { return file_id_new(test_package(), *virtual_path_new(path)).value(); }

// Puts a failure into the returned text, so a table case that fails to resolve prints its message
// in the mismatch.
std::string resolved_text(std::string_view text, FileId current) {
    HintedResult<RootedPath> r = rooted_path_resolve(PathOrStr(Str(text)), current);
    if (!r) return "error: " + r.error()[0].to_string();
    return std::string(r.value().path.text());
}

// Gives the message followed by its hints. Success gives an empty list, which can't match the
// non-empty lists expected below.
std::vector<std::string> resolve_failure(std::string_view text, FileId current) {
    HintedResult<RootedPath> r = rooted_path_resolve(PathOrStr(Str(text)), current);
    std::vector<std::string> out;
    if (r) return out;
    for (const Str& line : r.error()) out.push_back(line.to_string());
    return out;
}

TEST(RootedPath, ResolvesAgainstTheCurrentDirectory) {
    const FileId chapter = project_file("/chapters/a.glv");
    // The base is `/chapters`. An empty string names that directory itself, a leading slash
    // restarts at the root, and `a/../b` enters `a`, steps back and ends at `/chapters/b`.
    const struct {
        std::string_view text;
        std::string_view path;
    } cases[] = {
        {"x.png", "/chapters/x.png"}, {"./x.png", "/chapters/x.png"}, {".//x.png", "/chapters/x.png"},
        {"/x.png", "/x.png"},         {"../x.png", "/x.png"},         {"", "/chapters"},
        {"img/", "/chapters/img"},    {"a/../b", "/chapters/b"},
    };
    for (const auto& c : cases) EXPECT_EQ(resolved_text(c.text, chapter), c.path) << c.text;
    // A file at the top is its own base.
    EXPECT_EQ(resolved_text("x", project_file("/main.glv")), "/x");
}

TEST(RootedPath, EscapeAndBackslashFailWithTheirHints) {
    const FileId chapter = project_file("/chapters/a.glv");
    // The base is one level deep: the first `..` reaches the root and the second would leave it.
    EXPECT_EQ(resolve_failure("../../x.png", chapter),
              (std::vector<std::string>{"path `\"../../x.png\"` would escape the project root",
                                        "cannot access files outside of the project sandbox",
                                        "you can adjust the project root with the `--root` argument"}));
    // The same text from a package names the package root and lacks the `--root` hint.
    EXPECT_EQ(resolve_failure("../../x.png", package_file("/src/lib.glv")),
              (std::vector<std::string>{"path `\"../../x.png\"` would escape the package root",
                                        "cannot access files outside of the package sandbox"}));
    EXPECT_EQ(resolve_failure("images\\logo.png", chapter),
              (std::vector<std::string>{"path must not contain a backslash",
                                        "use forward slashes instead: `\"images/logo.png\"`",
                                        "in earlier Glyve versions, backslashes indicated path separators on Windows",
                                        "this behavior is no longer supported as it is not portable"}));

    // A package file's paths stay in the package.
    HintedResult<RootedPath> in_package = rooted_path_resolve(PathOrStr(Str("/data.csv")), package_file("/src/lib.glv"));
    ASSERT_TRUE(in_package);
    // The leading slash means the root of the package here, not that of the project.
    EXPECT_EQ(in_package.value().package, test_package());
    EXPECT_EQ(in_package.value().path.text(), "/data.csv");
}

// Random segment strings over the characters that matter: whatever comes
// out is a clean path inside the root, and whatever escapes is refused.
TEST(RootedPath, ResolutionNeverLeavesTheRoot) {
    // The directory `/a/b` gives the model a starting depth of 2, so relative texts have room for
    // two `..` before they escape.
    const FileId current = project_file("/a/b/c.glv");
    // The fixed seed makes the same texts come up on every run, so a failing round can be
    // repeated.
    std::mt19937 rng(17);
    // `...` and a single space are ordinary names to the model and add a level; the empty piece
    // and `.` add none. The piece with a backslash triggers the other failure.
    const std::string_view pieces[] = {"", ".", "..", "x", "y.z", "...", "a\\b", " "};
    for (int round = 0; round < 5000; ++round) {
        std::string text;
        // Zero to six pieces, where zero leaves the empty string. An empty first piece followed by
        // another produces a leading slash, which is how absolute paths arise.
        const int count = static_cast<int>(rng() % 7);
        for (int i = 0; i < count; ++i) {
            if (i > 0) text += '/';
            text += pieces[rng() % std::size(pieces)];
        }
        // A model of the walk: depth below the root, starting in /a/b.
        int depth = (!text.empty() && text[0] == '/') ? 0 : 2;
        bool escapes = false;
        bool backslash = false;
        std::size_t pos = 0;
        // Stops at the first offence, so at most one flag is set and the earlier segment decides
        // which error is expected. From depth 2, `../../../a\b` counts as an escape, because the
        // third `..` comes before the backslash.
        while (!escapes && !backslash) {
            const std::size_t slash = text.find('/', pos);
            // With no further slash, `slash - pos` is a huge count that `substr` cuts down to the
            // rest of the text.
            const std::string_view seg = std::string_view(text).substr(pos, slash - pos);
            if (seg == "..") {
                if (depth == 0) escapes = true;
                else --depth;
            } else if (seg.find('\\') != std::string_view::npos) {
                backslash = true;
            } else if (!seg.empty() && seg != ".") {
                ++depth;
            }
            // Must come before the advance: `npos + 1` wraps to 0 and would start the walk over.
            if (slash == std::string::npos) break;
            pos = slash + 1;
        }

        HintedResult<RootedPath> r = rooted_path_resolve(PathOrStr(Str(text)), current);
        if (escapes || backslash) {
            ASSERT_FALSE(r) << text;
            // The backslash message begins with `path must not` and the escape message doesn't, so
            // comparing with the flag checks the kind of failure in both directions.
            EXPECT_EQ(r.error()[0].view().starts_with("path must not") , backslash) << text;
            continue;
        }
        ASSERT_TRUE(r) << text;
        const std::string_view out = r.value().path.text();
        ASSERT_TRUE(out.starts_with("/")) << text;
        // No empty or dot segment may survive, since the component count below is compared with
        // the model's depth.
        for (std::string_view seg : r.value().path.components()) {
            EXPECT_TRUE(!seg.empty() && seg != "." && seg != "..") << text << " -> " << out;
        }
        // For `../x/./y.z` the depth goes 2, 1, 2, 2, 3, matching the three components of
        // `/a/x/y.z`.
        EXPECT_EQ(static_cast<int>(r.value().path.components().size()), depth) << text;
    }
}

TEST(RootedPath, ValueEqualityReprAndCasts) {
    const FileId chapter = project_file("/chapters/a.glv");
    const Value a = rooted_path_value(*rooted_path_resolve(PathOrStr(Str("x.png")), chapter));
    // Climbs from `/chapters` to the root and back down, so a different spelling must give the
    // same value and the same hash as `a`.
    const Value b = rooted_path_value(*rooted_path_resolve(PathOrStr(Str("../chapters/x.png")), chapter));
    const Value in_package = rooted_path_value(RootedPath{test_package(), *virtual_path_new("/chapters/x.png")});
    EXPECT_TRUE(value_eq(a, b));
    EXPECT_FALSE(value_eq(a, in_package));
    // Equal text is not enough: a string is a different type from a path.
    EXPECT_FALSE(value_eq(a, s("/chapters/x.png")));
    EXPECT_EQ(hash_value128(a), hash_value128(b));
    // The path text is the same in both, so the difference in hash has to come from the root.
    EXPECT_NE(hash_value128(a), hash_value128(in_package));
    EXPECT_EQ(repr_value(a).view(), "path(\"/chapters/x.png\")");
    // Prints exactly like `a`, although the two are unequal, because the package is left out.
    EXPECT_EQ(repr_value(in_package).view(), "path(\"/chapters/x.png\")");
    EXPECT_EQ(value_type(a).long_name, "path");

    // The three messages widen with the casts: path, then string, then bytes. This pins the unions
    // that build the error text.
    EXPECT_EQ(path_from_value(Value::integer(1)).error()[0].view(), "expected path, found integer");
    EXPECT_EQ(path_or_str_from_value(Value::integer(1)).error()[0].view(), "expected path or string, found integer");
    EXPECT_EQ(data_source_cast(Value::integer(1)).error()[0].view(),
              "expected path, string, or bytes, found integer");
    EXPECT_TRUE(std::holds_alternative<Str>(*path_or_str_from_value(s("x"))));
    EXPECT_TRUE(std::holds_alternative<Bytes>(*data_source_cast(Value(Bytes::from_vector({1})))));
    EXPECT_TRUE(std::holds_alternative<RootedPath>(*data_source_cast(a)));
}

TEST(RootedPath, Constructor) {
    const FileId chapter = project_file("/chapters/a.glv");
    // The constructor learns the current file from the argument's span, so this span is what makes
    // `/chapters` the base.
    const Span here = span_from_number(chapter, 4);
    const Func ctor = Func::native(path_constructor());
    TestEngine t;

    SourceResult<Value> made = t.call(ctor, testing::args_of({arg_positional(s("x.png"), here)}));
    ASSERT_TRUE(made);
    EXPECT_EQ(repr_value(made.value()).view(), "path(\"/chapters/x.png\")");

    // A path value made in one file comes back unchanged in another.
    const Span elsewhere = span_from_number(package_file("/lib.glv"), 2);
    // A string with this span would be resolved inside the package; the path value must keep its
    // project root instead.
    SourceResult<Value> again = t.call(ctor, testing::args_of({arg_positional(made.value(), elsewhere)}));
    ASSERT_TRUE(again);
    EXPECT_TRUE(value_eq(again.value(), made.value()));

    // Without a span there is no current file to resolve against, so even a plain relative name
    // fails.
    EXPECT_EQ(only_error(t.call(ctor, testing::args_of({arg_positional(s("x.png"))}))),
              "cannot access file system from here");
    SourceResult<Value> escaped = t.call(ctor, testing::args_of({arg_positional(s("../../x"), here)}));
    ASSERT_FALSE(escaped);
    // The error has to point at the argument that held the path.
    EXPECT_EQ(escaped.error()[0].span, here);
    // The escape failure has three lines, of which the first is the message, leaving two hints.
    EXPECT_EQ(escaped.error()[0].hints.size(), 2u);
    EXPECT_EQ(only_error(t.call(ctor, testing::args_of({}))), "missing argument: path");
    EXPECT_EQ(only_error(t.call(ctor, testing::args_of({arg_positional(Value::integer(1), here)}))),
              "expected path or string, found integer");
    // Both arguments would resolve on their own, so the error shows that leftovers are rejected
    // before a result is returned.
    EXPECT_EQ(only_error(t.call(ctor, testing::args_of({arg_positional(s("x"), here), arg_positional(s("y"), here)}))),
              "unexpected argument");
    // Asking twice must yield the same object, so the scope is compared by address, as is the
    // constructor below.
    EXPECT_EQ(&type_scope(kPathType), &type_scope(kPathType));
    EXPECT_EQ(type_constructor(kPathType), &path_constructor());
}

// A host with a few files, which counts the reads.
class FileHost final : public World {
public:
    // Filled directly by the tests and looked up by interned id, so the ids must be made from the
    // same root and path that resolution will produce.
    std::map<FileId, std::string> files;
    // Mutable because `file` is const and still has to count.
    mutable int reads = 0;

    // Loading a source should need nothing but `file`, so the remaining operations abort the test
    // run if they are reached.
    LibraryRef library() const override { std::abort(); }
    const FontBook& book() const override { std::abort(); }
    FileId main() const override { std::abort(); }
    FileResult source(FileId) const override { std::abort(); }
    BytesResult file(FileId id) const override {
        // Counted before the lookup, so a miss counts as a read too.
        ++reads;
        auto it = files.find(id);
        if (it == files.end()) return err(FileError::not_found(Str(file_id_display(id))));
        return Bytes::from_str(Str(it->second));
    }
    std::optional<Font> font(uint64_t) const override { std::abort(); }
    std::optional<Datetime> today(std::optional<int64_t>) const override { std::abort(); }
};

TEST(DataSource, LoadsInOrderAndStopsAtTheFirstFailure) {
    FileHost host;
    host.files[project_file("/data/a.csv")] = "1,2";
    // Only the directory of this file matters: `a.csv` becomes `/data/a.csv`, and `main.glv` is
    // never stored on the host.
    const Span span = span_from_number(project_file("/data/main.glv"), 3);
    const Bytes inline_bytes = Bytes::from_vector({7});

    // Mixes a file with inline bytes to check that results keep the order of the sources and that
    // bytes carry no file id.
    const DataSource ok[] = {DataSource(Str("a.csv")), DataSource(inline_bytes)};
    HintedResult<std::vector<LoadedSource>> loaded = data_source_load(ok, span, Tracked<World>(host));
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded.value().size(), 2u);
    EXPECT_EQ(loaded.value()[0].data, Bytes::from_str(Str("1,2")));
    EXPECT_EQ(loaded.value()[0].file, project_file("/data/a.csv"));
    EXPECT_EQ(loaded.value()[1].file, std::nullopt);
    EXPECT_EQ(loaded.value()[1].data, inline_bytes);

    // Drops the read made by the successful load above, so the count covers the failing list
    // alone.
    host.reads = 0;
    // The first source misses on the host, the second would fail in resolution and the third would
    // load, so going past the first would change the error or the read count.
    const DataSource bad[] = {DataSource(Str("missing.csv")), DataSource(Str("../../up")), DataSource(Str("a.csv"))};
    HintedResult<std::vector<LoadedSource>> failed = data_source_load(bad, span, Tracked<World>(host));
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error()[0].view(), "file not found (searched at /data/missing.csv)");
    // A missing file with an ordinary name gets the message without the network hint.
    EXPECT_EQ(failed.error().size(), 1u);
    // The single read is the miss itself; `a.csv` was not asked for afterwards.
    EXPECT_EQ(host.reads, 1);

    // A path that looks like a web address gets a hint; its path value does not.
    HintedResult<LoadedSource> web = datasource_load(DataSource(Str("https://x.org/a.csv")), span, Tracked<World>(host));
    ASSERT_FALSE(web);
    // The text resolves as a relative path and fails as a missing file, so the first line is the
    // file error and the second the hint.
    ASSERT_EQ(web.error().size(), 2u);
    EXPECT_EQ(web.error()[1].view(), "network access is not supported");

    // Inline bytes need no file; a path does.
    EXPECT_TRUE(datasource_load(DataSource(inline_bytes), Span::detached(), Tracked<World>(host)));
    EXPECT_EQ(datasource_load(DataSource(Str("a.csv")), Span::detached(), Tracked<World>(host)).error()[0].view(),
              "cannot access file system from here");
}

TEST(DataSource, ReadsAreRecordedWithTheAnswerHash) {
    FileHost host;
    const FileId id = project_file("/data/a.csv");
    host.files[id] = "1,2";
    // Passed by pointer to the tracked world, so it must outlive the load that writes to it.
    memo::Recording recording;
    const Span span = span_from_number(project_file("/data/main.glv"), 3);
    ASSERT_TRUE(datasource_load(DataSource(Str("a.csv")), span, Tracked<World>(host, &recording)));
    // Built separately from the host's reply, so the match below shows that the recorded hash
    // depends on content and not on which object held the bytes.
    const BytesResult answer = Bytes::from_str(Str("1,2"));
    // One load must leave exactly one entry, which also makes the index below valid.
    ASSERT_EQ(recording.reads().size(), 1u);
    EXPECT_EQ(recording.reads()[0].answer, hash128_file_result_bytes(answer));
    // A failed read must hash differently from a successful one, or a memoised caller could not
    // notice that a file had become unreadable.
    EXPECT_NE(hash128_file_result_bytes(answer), hash128_file_result_bytes(err(FileError::access_denied())));
}

} // namespace
} // namespace glyve
