/*
 * Feeds small TOML documents to `package_manifest_from_toml` and compares either the error message
 * or the fields of the result, then runs `package_manifest_validate` on parsed manifests against
 * one parsed spec. Messages are matched in full, apart from one syntax error whose wording is left
 * open, so rewording a message means changing its row here. The last test covers the nesting limit
 * from both sides: documents that are too deep, and one that is long but shallow. The tests share
 * no mutable state and can run in any order.
 */
#include "glyve-syntax/src/manifest.hpp"

#include <gtest/gtest.h>

#include <string>

namespace glyve {
namespace {

// Sets three keys and nothing else, so the optional fields and lists must come out empty without
// help from the document.
constexpr std::string_view kMinimal = R"(
[package]
name = "example"
version = "0.1.0"
entrypoint = "lib.glv"
)";

// Each document is valid TOML unless its row says it is a syntax error.
TEST(Manifest, ReadingFailures) {
    // Two rows hold the same pair of bad values, an integer name and the version `1.0`, in
    // opposite order and expect different messages. A reader that looked its keys up in a fixed
    // order would fail one of them.
    struct Case {
        std::string_view name;
        std::string_view toml;
        // An empty message accepts whatever non-empty error comes back.
        std::string_view message;
    } cases[] = {
        {"empty document", "", "missing field `package`"},
        {"package without name and version", "[package]\nentrypoint = \"lib.glv\"\n", "missing field `name`"},
        {"name as integer", "[package]\nname = 1\nversion = \"0.1.0\"\nentrypoint = \"a\"\n",
         "invalid type: integer `1`, expected a string"},
        {"two-component version", "[package]\nname = \"a\"\nversion = \"0.1\"\nentrypoint = \"a\"\n",
         "version number is missing patch version"},
        {"version before the integer name", "[package]\nversion = \"1.0\"\nname = 1\nentrypoint = \"a\"\n",
         "version number is missing patch version"},
        {"integer name before the version", "[package]\nname = 1\nversion = \"1.0\"\nentrypoint = \"a\"\n",
         "invalid type: integer `1`, expected a string"},
        {"authors as a string",
         "[package]\nname = \"a\"\nversion = \"0.1.0\"\nentrypoint = \"a\"\nauthors = \"Ann\"\n",
         "invalid type: string \"Ann\", expected a sequence"},
        {"authors holding an integer",
         "[package]\nname = \"a\"\nversion = \"0.1.0\"\nentrypoint = \"a\"\nauthors = [\"Ann\", 2]\n",
         "invalid type: integer `2`, expected a string"},
        {"boolean license", "[package]\nname = \"a\"\nversion = \"0.1.0\"\nentrypoint = \"a\"\nlicense = true\n",
         "invalid type: boolean `true`, expected a string"},
        {"float homepage", "[package]\nname = \"a\"\nversion = \"0.1.0\"\nentrypoint = \"a\"\nhomepage = 1.5\n",
         "invalid type: floating point `1.5`, expected a string"},
        {"date-time description",
         "[package]\nname = \"a\"\nversion = \"0.1.0\"\nentrypoint = \"a\"\ndescription = 1979-05-27T07:32:00Z\n",
         "invalid type: date-time `1979-05-27T07:32:00Z`, expected a string"},
        {"package as a string", "package = \"x\"\n", "invalid type: string \"x\", expected struct PackageInfo"},
        {"template as an array", std::string_view("template = [1]\n"), "invalid type: sequence, expected struct TemplateInfo"},
        {"bad compiler bound",
         "[package]\nname = \"a\"\nversion = \"0.1.0\"\nentrypoint = \"a\"\ncompiler = \"0.x\"\n",
         "`x` is not a valid minor version bound"},
        {"non-table tool entry", "[tool]\nlint = 1\n", "invalid type: integer `1`, expected a map"},
        {"tool as a table of one", "tool = 3\n", "invalid type: integer `3`, expected struct ToolInfo"},
        {"template without entrypoint", "[template]\npath = \"t\"\n", "missing field `entrypoint`"},
        {"duplicate key (syntax error)", "[package]\nname = \"a\"\nname = \"b\"\n",
         "Error while parsing key-value pair: cannot redefine existing string 'name'"},
        {"unclosed table header (syntax error)", "[package\n", ""},
    };
    for (const Case& c : cases) {
        const Result<PackageManifest, Str> manifest = package_manifest_from_toml(c.toml);
        // A document that is wrongly accepted ends the whole test here, since there is no error to
        // read below; a wrong message is recorded and the loop goes on.
        ASSERT_TRUE(manifest.is_err()) << c.name;
        if (c.message.empty())
            EXPECT_FALSE(manifest.error().empty()) << c.name;
        else
            EXPECT_EQ(manifest.error(), c.message) << c.name;
    }
}

TEST(Manifest, MinimalAndFull) {
    const Result<PackageManifest, Str> minimal = package_manifest_from_toml(kMinimal);
    // The streamed `error()` is evaluated only when the assertion fails, which is when there is an
    // error to read.
    ASSERT_TRUE(minimal.is_ok()) << minimal.error().view();
    EXPECT_EQ(minimal->package.name, "example");
    // The outer parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(minimal->package.version, (PackageVersion{0, 1, 0}));
    EXPECT_EQ(minimal->package.entrypoint, "lib.glv");
    EXPECT_TRUE(minimal->package.authors.empty());
    EXPECT_FALSE(minimal->package.compiler);
    EXPECT_FALSE(minimal->template_);
    EXPECT_TRUE(minimal->tool.tools.empty());

    // `zeta` has to stand before the first header: after `[package]` it would be a key of that
    // table and land in the package's `extra_keys`. `tool.lint` comes before `tool.aardvark` so
    // that the order of the resulting map differs from that of the document.
    const Result<PackageManifest, Str> full = package_manifest_from_toml(R"(
zeta = 1
[package]
name = "  spaced name  "
version = "+1.02.003"
entrypoint = "src/lib.glv"
authors = ["Ann", "Bo"]
license = "MIT"
keywords = []
compiler = "0.15"
funding = { url = "https://example.org" }
[template]
path = "template"
entrypoint = "main.glv"
thumbnail = "thumb.png"
colour = "red"
[tool.lint]
level = 3
rules = ["a", { deep = [1.5, true] }]
[tool.aardvark]
when = 1979-05-27
[alpha]
x = 1
)");
    ASSERT_TRUE(full.is_ok()) << full.error().view();
    const PackageInfo& p = full->package;
    EXPECT_EQ(p.name, "  spaced name  "); // text values are kept as written
    // A plus sign and leading zeros are accepted and lost: `+1.02.003` equals 1.2.3.
    EXPECT_EQ(p.version, (PackageVersion{1, 2, 3}));
    EXPECT_EQ(p.authors, (std::vector<Str>{Str("Ann"), Str("Bo")}));
    EXPECT_EQ(p.license, Str("MIT"));
    // A bound without a patch number keeps that part unset, which is not the same as patch 0.
    EXPECT_EQ(p.compiler, (VersionBound{0, 15, std::nullopt}));
    // The inline table given to `funding` is dropped; its key is what remains.
    EXPECT_EQ(p.extra_keys, (std::set<Str>{Str("funding")}));
    ASSERT_TRUE(full->template_);
    EXPECT_EQ(full->template_->thumbnail, Str("thumb.png"));
    EXPECT_EQ(full->template_->extra_keys, (std::set<Str>{Str("colour")}));
    EXPECT_EQ(full->extra_keys, (std::set<Str>{Str("alpha"), Str("zeta")}));

    const std::map<Str, TomlValue>& tools = full->tool.tools;
    // Fatal on a wrong size, because the next line dereferences `begin()`.
    ASSERT_EQ(tools.size(), 2u);
    EXPECT_EQ(tools.begin()->first, "aardvark");
    const TomlValue& lint = tools.at(Str("lint"));
    ASSERT_EQ(lint.kind, TomlValue::Kind::Table);
    ASSERT_TRUE(lint.find("level"));
    EXPECT_EQ(lint.find("level")->integer, 3);
    const TomlValue* rules = lint.find("rules");
    // The checks run left to right, so the kind and size are read only from a non-null pointer,
    // and the two elements indexed below are known to exist.
    ASSERT_TRUE(rules && rules->kind == TomlValue::Kind::Array && rules->items.size() == 2);
    EXPECT_EQ(rules->items[0].text, "a");
    const TomlValue* deep = rules->items[1].find("deep");
    ASSERT_TRUE(deep && deep->items.size() == 2);
    EXPECT_EQ(deep->items[0].floating, 1.5);
    EXPECT_TRUE(deep->items[1].boolean);
    EXPECT_EQ(tools.at(Str("aardvark")).find("when")->text, "1979-05-27");
}

TEST(Manifest, Validation) {
    // Leaves out the `compiler` key when its argument is empty. The result is unwrapped without a
    // check, so the arguments must form a readable manifest.
    const auto manifest = [](std::string_view name, std::string_view version, std::string_view compiler) {
        std::string toml = "[package]\nname = \"" + std::string(name) + "\"\nversion = \"" + std::string(version) +
                           "\"\nentrypoint = \"lib.glv\"\n";
        if (!compiler.empty()) toml += "compiler = \"" + std::string(compiler) + "\"\n";
        return package_manifest_from_toml(toml).value();
    };
    const PackageSpec spec = package_spec_from_str("@lab/example:0.1.0").value();
    EXPECT_TRUE(package_manifest_validate(manifest("example", "0.1.0", ""), spec).is_ok());
    // A bound equal to the current version is met: 0.15.1 is the version named in the last message
    // of this test.
    EXPECT_TRUE(package_manifest_validate(manifest("example", "0.1.0", "0.15.1"), spec).is_ok());
    // Name and version are both wrong here, which pins that the name is compared first.
    EXPECT_EQ(package_manifest_validate(manifest("other", "0.2.0", ""), spec).error(),
              "package manifest contains mismatched name `other`");
    EXPECT_EQ(package_manifest_validate(manifest("example", "0.2.0", ""), spec).error(),
              "package manifest contains mismatched version 0.2.0");
    // The message contains the engine's own version, so this expectation changes along with it.
    EXPECT_EQ(package_manifest_validate(manifest("example", "0.1.0", "0.16"), spec).error(),
              "package requires Glyve 0.16 or newer (current version is 0.15.1)");
}

TEST(Manifest, DeepNestingIsAnErrorNotACrash) {
    std::string dotted;
    // Makes one key of 50,001 parts; each dot opens another table inside the last.
    for (int i = 0; i < 50000; ++i) dotted += "a.";
    dotted += "a = 1\n";
    EXPECT_EQ(package_manifest_from_toml(dotted).error(), "exceeded maximum nesting depth of 256");
    std::string header = "[";
    for (int i = 0; i < 50000; ++i) header += "a.";
    header += "a]\n";
    EXPECT_EQ(package_manifest_from_toml(header).error(), "exceeded maximum nesting depth of 256");
    std::string arrays = "x = ";
    // The brackets balance, so the document is well formed and fails on depth alone: 300 is above
    // the limit of 256.
    for (int i = 0; i < 300; ++i) arrays += "[";
    for (int i = 0; i < 300; ++i) arrays += "]";
    EXPECT_EQ(package_manifest_from_toml(arrays).error(), "exceeded maximum nesting depth of 256");
    // Nesting counts, not length: dots in values and strings, and many
    // tables side by side, are fine.
    std::string wide = "[package]\nname = \"a.b.c\"\nversion = \"0.1.0\"\nentrypoint = \"a\"\nx = [";
    // Adds 5,000 dots in total, yet the deepest value lies only a few levels down: `package`, `x`,
    // an inline table, `m`, `n`.
    for (int i = 0; i < 1000; ++i) wide += "1.5, { k.l = 2.5, m.n = [1.5] },\n";
    wide += "2.5]\n";
    const Result<PackageManifest, Str> accepted = package_manifest_from_toml(wide);
    EXPECT_TRUE(accepted.is_ok()) << accepted.error().view();
}

} // namespace
} // namespace glyve
