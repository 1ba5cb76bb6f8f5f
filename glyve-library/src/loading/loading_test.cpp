// The data-loading functions through markup: values, exact errors and where
// they point (inside the data file, or at the argument with a line:column
// suffix for bytes).

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "glyve-eval/src/eval.hpp"
#include "glyve-library/src/foundations/array.hpp"
#include "glyve-library/src/foundations/dict.hpp"
#include "glyve-library/src/foundations/repr.hpp"
#include "glyve-library/src/loading/encoders.hpp"
#include "glyve-library/src/introspection/traced.hpp"
#include "glyve-syntax/src/file_id.hpp"
#include "glyve/testing/memory_world.hpp"

namespace glyve {
namespace {

// A file placed in the test world before evaluation. Paths are given from the root, as
// "/data/a.json", while the markup under test may write "data/a.json".
struct DataFile {
    const char* path;
    std::string bytes;
};

// The result of one evaluation. A success leaves `error` and `where` empty, and a failure leaves
// `value` empty.
struct Outcome {
    std::optional<Value> value; // `r` of the main file
    std::string error;          // "message | hint", the first error
    std::string where;          // the error's file and byte range, "/a.json 3..3"
};

// Evaluates `text` as the main file of a fresh in-memory world, then picks out the variable `r` or
// the first error. Nothing carries over between calls, so rows of a table cannot affect one
// another.
Outcome run(std::string_view text, const std::vector<DataFile>& files = {}) {
    testing::MemoryWorld world(text);
    for (const DataFile& f : files) world.set_file(f.path, f.bytes);
    const Source source = world.source(world.main()).value();
    Sink sink;
    const Traced traced(std::nullopt);
    const Route route;
    SourceResult<Module> result = eval_source(Tracked<World>(world), world.library(), Tracked<Traced>(traced),
                                              TrackedSink(sink), Tracked<Route>(route), source);
    Outcome out;
    if (result) {
        // A program that does not bind `r` leaves the value and the error both empty; `repr_of`
        // would then return a bare "error: ".
        if (const Binding* r = result.value().body().scope.get("r")) out.value = r->value;
        return out;
    }
    // Later diagnostics are dropped, so a test sees the first one alone.
    const SourceDiagnostic& d = result.error().front();
    out.error = d.message.to_string();
    // Hints are joined in order with " | ", which lets one string comparison cover the message and
    // its hints.
    for (const Hint& h : d.hints) out.error += " | " + h.text.to_string();
    // An error in the main file leaves `where` empty. That is how a test tells an error at the
    // `source` argument from one inside the data file.
    if (const std::optional<FileId> file = d.span.file(); file && *file != world.main()) {
        // The span names the file and `detail` goes with it to find the bytes. If no range comes
        // back, `where` holds just the file name.
        const auto range = span_byte_range(d.span, d.detail);
        out.where = file_id_display(*file);
        if (range) out.where += " " + std::to_string(range->start) + ".." + std::to_string(range->end);
    }
    return out;
}

// Puts the expression in a `#let`, so it is read as code, and returns either its repr or the error
// behind "error: ". One expected string can therefore stand for both outcomes. A string result
// shows its quotes and escapes, since this is the repr and not the raw text.
std::string repr_of(std::string_view expr, const std::vector<DataFile>& files = {}) {
    const Outcome out = run("#let r = " + std::string(expr), files);
    if (!out.value) return "error: " + out.error;
    return repr_value(*out.value).to_string();
}

// Returns the message without the "error: " prefix of `repr_of`. An unexpected success yields "<no
// error>", which makes the comparison fail visibly.
std::string error_of(std::string_view expr, const std::vector<DataFile>& files = {}) {
    const Outcome out = run("#let r = " + std::string(expr), files);
    return out.value ? "<no error>" : out.error;
}

// One table entry. Expressions pass through two levels of escaping, the C++ literal and then the
// markup string, so `\\n` here reaches the decoder as a line feed.
struct Row {
    const char* expr;
    const char* expected; // the repr, or the error after "error: "
};

// `EXPECT_EQ` does not stop at a mismatch, so the remaining rows still run, and the streamed
// expression tells which row failed.
void check_rows(std::span<const Row> rows, const std::vector<DataFile>& files = {}) {
    for (const Row& row : rows) EXPECT_EQ(repr_of(row.expr, files), row.expected) << row.expr;
}

// Makes a dictionary with one entry. The cap test needs it because a TOML document must have a
// dictionary at its root.
Dict dict_of(std::string_view key, Value v) {
    Dict d;
    dict_map_insert(dict_make_mut(d), Str(key), std::move(v));
    return d;
}

// Repeats `open`, then puts `inner`, then repeats `close`: `nested("[", "]", 2, "1")` gives
// "[[1]]". With an empty `close` it is a plain repeater, which the CBOR test uses.
std::string nested(std::string_view open, std::string_view close, int depth, std::string_view inner = "") {
    std::string out;
    for (int i = 0; i < depth; ++i) out += open;
    out += inner;
    for (int i = 0; i < depth; ++i) out += close;
    return out;
}

// ------------------------------------------------------------------ JSON

TEST(Json, ValuesAndErrors) {
    // Integers past the signed 64-bit range, from 9223372036854775808 up, become floats. A
    // repeated key keeps its first place but takes the last value, giving (a: 3, b: 2). For "12-"
    // the parser has read past the number, so `json_number_end` scans it again and stops at offset
    // 2, which puts the trailing character at column 3.
    const Row rows[] = {
        {"json(bytes(\"{}  \\n\"))", "(:)"},
        {"json(bytes(\"[1, 2.5, true, null, \\\"x\\\"]\"))", "(1, 2.5, true, none, \"x\")"},
        {"json(bytes(\"9223372036854775808\")) == 9223372036854775808.0", "true"},
        {"json(bytes(\"-9223372036854775808\"))", "-9223372036854775808"},
        {"json(bytes(\"18446744073709551615\")) == 18446744073709551616.0", "true"},
        {"json(bytes(\"12 \"))", "12"},
        {"json(bytes(\" -1.5e+3\"))", "-1500.0"},
        {"json(bytes(\"12-\"))", "error: failed to parse JSON (trailing characters at line 1 column 3 at 1:3)"},
        {"json(bytes(\"{\\\"a\\\": 1, \\\"b\\\": 2, \\\"a\\\": 3}\"))", "(a: 3, b: 2)"},
        {"json(bytes(\"{\\\"$__toml_private_datetime\\\": \\\"2024-02-29\\\"}\"))",
         "datetime(year: 2024, month: 2, day: 29)"},
        {"json(bytes(\"{}x\"))", "error: failed to parse JSON (trailing characters at line 1 column 3 at 1:3)"},
        {"json(bytes(\"12 x\"))", "error: failed to parse JSON (trailing characters at line 1 column 4 at 1:4)"},
        {"json(bytes(\"[1,\\n 2\\n\"))",
         "error: failed to parse JSON (syntax error while parsing array - unexpected end of input; expected ']' "
         "at line 3 column 1 at 3:1)"},
        {"json(bytes(\"\"))",
         "error: failed to parse JSON (syntax error while parsing value - unexpected end of input; expected '[', "
         "'{', or a literal at line 1 column 1 at 1:1)"},
        {"json(bytes((0xEF, 0xBB, 0xBF, 0x7B, 0x7D)))",
         "error: failed to parse JSON (unexpected Byte Order Mark at 1:1) | JSON requires UTF-8 without a BOM"},
        {"json()", "error: missing argument: source"},
        {"json(1)", "error: expected path, string, or bytes, found integer"},
        {"json(bytes(\"1\"), 2)", "error: unexpected argument"},
        {"json.encode", "encode"},
    };
    check_rows(rows);
    // The deepest nesting accepted: the handler refuses to open a container while 127 are already
    // open. Taking `len()` keeps the expected text short.
    EXPECT_EQ(repr_of("json(bytes(\"" + nested("[", "]", 127) + "\")).len()"), "1");
    // The refused bracket is the 128th byte. The cursor stands one past it, so the handler
    // subtracts one to get offset 127, which is column 128.
    EXPECT_EQ(repr_of("json(bytes(\"" + nested("[", "]", 128) + "\"))"),
              "error: failed to parse JSON (recursion limit exceeded at line 1 column 128 at 1:128)");
    // Objects count towards the same limit. Once unescaped, one level is five characters, so 127
    // levels take 635 and the refused brace is at column 636.
    EXPECT_EQ(repr_of("json(bytes(\"" + nested("{\\\"a\\\":", "}", 128, "1") + "\"))"),
              "error: failed to parse JSON (recursion limit exceeded at line 1 column 636 at 1:636)");
}

TEST(Json, ErrorsInAFilePointIntoIt) {
    const Outcome out = run("#let r = json(\"data/a.json\")", {{"/data/a.json", "{\n  \"a\": 1,\n  x\n}"}});
    EXPECT_EQ(out.error, "failed to parse JSON (syntax error while parsing object key - invalid literal; last read: "
                         "'1,<U+000A>  x'; expected string literal at line 3 column 3)");
    // The stray `x` follows 14 bytes: two for the first line, ten for the second and two spaces.
    // The range is empty and marks a point rather than a token.
    EXPECT_EQ(out.where, "/data/a.json 14..14");
    const Outcome bom = run("#let r = json(\"a.json\")", {{"/a.json", "\xEF\xBB\xBF{}"}});
    EXPECT_EQ(bom.error, "failed to parse JSON (unexpected Byte Order Mark) | JSON requires UTF-8 without a BOM");
    // The byte order mark is checked before parsing starts, so the error is placed at the first
    // byte.
    EXPECT_EQ(bom.where, "/a.json 0..0");
    // The same kind of file without the mark decodes normally; "(1,)" is the repr of an array with
    // one element.
    EXPECT_EQ(repr_of("json(\"a.json\")", {{"/a.json", "[1]"}}), "(1,)");
    // This error comes from loading the source, before the JSON decoder is called.
    EXPECT_EQ(error_of("json(\"missing.json\")"), "file not found (searched at /missing.json)");
}

// ------------------------------------------------------------------ TOML

TEST(Toml, ValuesAndErrors) {
    const Row rows[] = {
        {"toml(bytes(\"b = 1\\na = 1979-05-27T07:32:00Z\")) == (b: 1, a: datetime(year: 1979, month: 5, day: 27, "
         "hour: 7, minute: 32, second: 0))",
         "true"},
        {"toml(bytes(\"a = 1979-05-27T07:32:00.5Z\")).a == (\"$__toml_private_datetime\": \"1979-05-27T07:32:00.5Z\")",
         "true"},
        {"toml(bytes(\"\\\"é\\\" = 1979-05-27 07:32:00\")) == (é: (\"$__toml_private_datetime\": \"1979-05-27 07:32:00\"))",
         "true"},
        {"toml(bytes(\"t = 07:32:00\\nd = [1979-05-27]\")) == (t: datetime(hour: 7, minute: 32, second: 0), "
         "d: (datetime(year: 1979, month: 5, day: 27),))",
         "true"},
        {"toml(bytes(\"z = 1\\ny = [1.5, true, \\\"s\\\"]\\n[x]\\nq = {}\"))", "(z: 1, y: (1.5, true, \"s\"), x: (q: (:)))"},
        {"toml(bytes(\"\"))", "(:)"},
        {"toml(bytes(\"a = 1\\nb = = 2\"))",
         "error: failed to parse TOML (Error while parsing value: could not determine value type at 2:5)"},
        {"toml(bytes((0x61, 0x3D, 0x22, 0xFF, 0x22)))",
         "error: failed to convert to string (file is not valid UTF-8 at 1:4)"},
        {"toml.encode", "encode"},
    };
    check_rows(rows);
    // Builds a dotted key of 301 parts, each of which nests one table deeper, to pass the limit of
    // 256. This error carries no position.
    std::string dotted = "a";
    for (int i = 0; i < 300; ++i) dotted += ".a";
    EXPECT_EQ(repr_of("toml(bytes(\"" + dotted + " = 1\"))"),
              "error: failed to parse TOML (exceeded maximum nesting depth of 256)");
}

TEST(Toml, FileErrors) {
    const Outcome bad = run("#let r = toml(\"cfg/a.toml\")", {{"/cfg/a.toml", "a = 1\nb = \"\xC3\x28\""}});
    EXPECT_EQ(bad.error, "failed to convert to string (file is not valid UTF-8 in cfg/a.toml:2:6)");
    // Invalid UTF-8 is reported at the argument, with path and position in the message, unlike the
    // syntax error below, which points into the file.
    EXPECT_EQ(bad.where, ""); // at the `source` argument
    const Outcome syntax = run("#let r = toml(\"a.toml\")", {{"/a.toml", "a = 1\nb = = 2"}});
    EXPECT_EQ(syntax.error, "failed to parse TOML (Error while parsing value: could not determine value type)");
    EXPECT_EQ(syntax.where, "/a.toml 10..10");
}

// ------------------------------------------------------------------ YAML

TEST(Yaml, ValuesAndErrors) {
    // Scalars get their type from their spelling: "0123" has a leading zero and stays a string,
    // "0x1F" is 31 and "-0o17" is -15, while "1e999" is too large for a double and also stays a
    // string. Keys end up as strings, so `1` and `"1"` are the same key and the later value wins.
    // An alias to a node that is still open is an error at the alias, as in "&a [1, *a]" at column
    // 8.
    const Row rows[] = {
        {"yaml(bytes(\"a:\"))", "(a: none)"},
        {"yaml(bytes(\"[0123, -012, 0, .inf, -.Inf, +.INF, 0x1F, -0o17, 0b101, 1e999, 1e3, .5, 1.]\")) == "
         "(\"0123\", \"-012\", 0, float.inf, -float.inf, float.inf, 31, -15, 5, \"1e999\", 1000.0, 0.5, 1.0)",
         "true"},
        {"yaml(bytes(\".NaN\")) != yaml(bytes(\".NaN\"))", "true"},
        {"yaml(bytes(\"[~, null, Null, true, FALSE, yes, '1', \\\"2\\\", 9223372036854775808, 0x8000000000000000]\")) == "
         "(none, none, none, true, false, \"yes\", \"1\", \"2\", 9223372036854775808.0, 9223372036854775808.0)",
         "true"},
        {"yaml(bytes(\"[!!int 7, !!float 1, !!bool true, !!null ~, !!str 5, ! 6]\"))", "(7, 1.0, true, none, \"5\", \"6\")"},
        {"yaml(bytes(\"1: a\\n\\\"1\\\": b\\n~: c\"))", "(\"1\": \"b\", \"~\": \"c\")"},
        {"yaml(bytes(\"---\"))", "none"},
        {"yaml(bytes(\"x: &A [1, {b: 2}]\\ny: *A\\n&k k: 1\\n*k : 2\"))", "(x: (1, (b: 2)), y: (1, (b: 2)), k: 2)"},
        {"yaml(bytes(\"a: |\\n  line\\n\"))", "(a: \"line\\n\")"},
        {"yaml(bytes(\"&a [1, *a]\"))", "error: failed to parse YAML (recursive alias at 1:8)"},
        {"yaml(bytes(\"a: &a {b: *a}\"))", "error: failed to parse YAML (recursive alias at 1:11)"},
        {"yaml(bytes(\"\"))", "error: failed to parse YAML (EOF while parsing a value)"},
        {"yaml(bytes(\"a\\n---\\nb\"))",
         "error: failed to parse YAML (deserializing from YAML containing more than one document is not supported)"},
        {"yaml(bytes(\"!custom 5\"))", "error: failed to parse YAML (invalid type: enum, expected a Glyve value at 1:1)"},
        {"yaml(bytes(\"a: !!int x\"))",
         "error: failed to parse YAML (invalid value: string \"x\", expected an integer at 1:4)"},
        {"yaml(bytes(\"[a]: 1\"))", "error: failed to parse YAML (invalid type: sequence, expected a string at 1:1)"},
        {"yaml(bytes(\"a: 'x\"))", "error: failed to parse YAML (illegal EOF in scalar at 1:6)"},
        {"yaml(bytes((0x61, 0x3A, 0x20, 0xC3, 0x28)))",
         "error: failed to parse YAML (invalid type: byte array, expected a Glyve value at 1:4)"},
        {"yaml.encode", "encode"},
    };
    check_rows(rows);
    // YAML accepts 128 levels and refuses the 129th, one more than JSON, which already refuses the
    // 128th.
    EXPECT_EQ(repr_of("yaml(bytes(\"" + nested("[", "]", 128) + "\")).len()"), "1");
    EXPECT_EQ(repr_of("yaml(bytes(\"" + nested("[", "]", 129) + "\"))"),
              "error: failed to parse YAML (recursion limit exceeded at 1:129)");
}

TEST(Yaml, ErrorsInAFilePointIntoIt) {
    const Outcome out = run("#let r = yaml(\"a.yaml\")", {{"/a.yaml", "a: 1\nb: !!float x\n"}});
    EXPECT_EQ(out.error, "failed to parse YAML (invalid value: string \"x\", expected a float)");
    EXPECT_EQ(out.where, "/a.yaml 8..8");
}

// Aliases share the anchored value: nine levels of ten aliases each would
// otherwise make a billion nodes.
TEST(Yaml, BillionLaughsDecodesAtOnce) {
    // The first level holds nine strings, and the levels `b` to `i` each multiply that by ten, so
    // full expansion would give 900,000,000 leaves.
    std::string doc = "a: &a [lol, lol, lol, lol, lol, lol, lol, lol, lol]\\n";
    for (char level = 'b'; level <= 'i'; ++level) {
        const char prev = static_cast<char>(level - 1);
        // Writes one line such as "b: &b [*a,*a]", with ten aliases to the level before. The
        // anchor has to be defined before it is used, so the levels go upwards.
        doc += std::string(1, level) + ": &" + level + " [";
        for (int i = 0; i < 10; ++i) doc += std::string(i ? "," : "") + "*" + prev;
        doc += "]\\n";
    }
    const auto start = std::chrono::steady_clock::now();
    // Asks only for the length of the last level, because a repr of the whole value would have to
    // write out the expansion.
    EXPECT_EQ(repr_of("yaml(bytes(\"" + doc + "\")).i.len()"), "10");
    // The steady clock is not moved by changes to the system time. The second covers the
    // evaluation of the markup as well as the decoding.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

// ------------------------------------------------------------------ read and CSV

TEST(Read, EncodingsAndErrors) {
    const std::vector<DataFile> files = {{"/t.txt", "héllo"}, {"/bad.txt", "a\nb\xFF"}};
    const Row rows[] = {
        {"read(\"t.txt\")", "\"héllo\""},
        {"read(\"t.txt\", encoding: none)", "bytes(6)"},
        {"read(\"bad.txt\", encoding: none).len()", "4"},
        {"read(\"bad.txt\")", "error: failed to convert to string (file is not valid UTF-8 in bad.txt:2:2)"},
        {"read(\"t.txt\", encoding: \"latin1\")", "error: expected \"utf8\" or none"},
        {"read(\"t.txt\", encoding: 1)", "error: expected \"utf8\" or none, found integer"},
        {"read(bytes(\"a\"))", "error: expected path or string, found bytes"},
        {"read()", "error: missing argument: path"},
        {"read(\"t.txt\", 1)", "error: unexpected argument"},
    };
    check_rows(rows, files);
}

TEST(Csv, RowsAndErrors) {
    // A dictionary row type uses the first record as keys, so a header alone gives an empty array,
    // and a repeated header name keeps the last field. Blank lines are skipped. The line named in
    // the message counts records while the position counts physical lines: with a line break
    // inside a quoted field, record 3 starts at 4:1.
    const Row rows[] = {
        {"csv(bytes(\"a,b\\n1,2\"))", "((\"a\", \"b\"), (\"1\", \"2\"))"},
        {"csv(bytes(\"a,b\\n1,2\\n\"), row-type: dictionary)", "((a: \"1\", b: \"2\"),)"},
        {"csv(bytes(\"a,a\\n1,2\"), row-type: dictionary)", "((a: \"2\"),)"},
        {"csv(bytes(\"a;b\\r\\n1;2\\r3;4\"), delimiter: \";\")", "((\"a\", \"b\"), (\"1\", \"2\"), (\"3\", \"4\"))"},
        {"csv(bytes(\"\\\"x\\ny\\\",\\\"q\\\"\\\"q\\\"\\n\\n , \"))", "((\"x\\ny\", \"q\\\"q\"), (\" \", \" \"))"},
        {"csv(bytes(\"\\\"a\\\"b,c\"))", "((\"ab\", \"c\"),)"},
        {"csv(bytes(\"\"))", "()"},
        {"csv(bytes(\"a,b\"), row-type: dictionary)", "()"},
        {"csv(bytes(\"a,b\\n1\"))", "error: failed to parse CSV (found 1 instead of 2 fields in line 2 at 2:1)"},
        {"csv(bytes(\"a,b\\n1\"), row-type: dictionary)",
         "error: failed to parse CSV (found 1 instead of 2 fields in line 2 at 2:1)"},
        {"csv(bytes(\"\\\"a\\nb\\\",c\\n1,2\\n3\"))",
         "error: failed to parse CSV (found 1 instead of 2 fields in line 3 at 4:1)"},
        {"csv(bytes((0x61, 0x0A, 0xFF)))", "error: failed to parse CSV (file is not valid UTF-8 at 2:1)"},
        {"csv(bytes(\"a\"), delimiter: \"ab\")", "error: expected exactly one character"},
        {"csv(bytes(\"a\"), delimiter: \"é\")", "error: delimiter must be an ASCII character"},
        {"csv(bytes(\"a\"), delimiter: 1)", "error: expected string, found integer"},
        {"csv(bytes(\"a\"), row-type: str)", "error: expected `array` or `dictionary`"},
        {"csv(bytes(\"a\"), row-type: \"array\")", "error: expected type, found string"},
    };
    check_rows(rows);
    const Outcome out = run("#let r = csv(\"t.csv\")", {{"/t.csv", "a,b\n1,2\n3\n"}});
    EXPECT_EQ(out.error, "failed to parse CSV (found 1 instead of 2 fields in line 3)");
    // The short record starts after two lines of four bytes each, at offset 8.
    EXPECT_EQ(out.where, "/t.csv 8..8");
}

} // namespace
} // namespace glyve

namespace glyve {
namespace {

// ------------------------------------------------------------------ encoding and CBOR

TEST(Encode, JsonAndCbor) {
    // JSON has no bytes type, so bytes become the text "bytes(3)". In CBOR, -1 is stored as 0
    // under the negative type, which gives the byte 32, and 24 is the first integer that needs a
    // second byte. Floats take the shortest width that keeps the value: 1.5 fits in half
    // precision, 100000.0 needs single and 0.1 needs double.
    const Row rows[] = {
        {"json.encode(none)", "\"null\""},
        {"json.encode(\"a\\\"\\\\\\n\\u{1}/é\")", "\"\\\"a\\\\\\\"\\\\\\\\\\\\n\\\\u0001/é\\\"\""},
        {"json.encode(1.0, pretty: false)", "\"1.0\""},
        {"json.encode((a: 1, b: (1, 2))) == \"{\\n  \\\"a\\\": 1,\\n  \\\"b\\\": [\\n    1,\\n    2\\n  ]\\n}\"", "true"},
        {"json.encode((a: 1, b: (1, 2)), pretty: false)", "\"{\\\"a\\\":1,\\\"b\\\":[1,2]}\""},
        {"(json.encode(()), json.encode((:)), json.encode((), pretty: false))", "(\"[]\", \"{}\", \"[]\")"},
        {"json.encode((float.nan, float.inf, -float.inf), pretty: false)", "\"[null,null,null]\""},
        {"json.encode((bytes((1, 2, 3)), 1e300), pretty: false)", "\"[\\\"bytes(3)\\\",1e+300]\""},
        {"json.encode(1pt)", "\"\\\"1pt\\\"\""},
        {"json.encode(1, pretty: 1)", "error: expected boolean, found integer"},
        {"json.encode()", "error: missing argument: value"},
        {"cbor.encode(1, 2)", "error: unexpected argument"},
        {"array(cbor.encode(none))", "(246,)"},
        {"array(cbor.encode(-1))", "(32,)"},
        {"array(cbor.encode(24))", "(24, 24)"},
        {"array(cbor.encode(1.5))", "(249, 62, 0)"},
        {"array(cbor.encode(0.1))", "(251, 63, 185, 153, 153, 153, 153, 153, 154)"},
        {"array(cbor.encode(float.inf))", "(249, 124, 0)"},
        {"array(cbor.encode(float.nan))", "(249, 126, 0)"},
        {"array(cbor.encode(100000.0))", "(250, 71, 195, 80, 0)"},
        {"array(cbor.encode((a: 1)))", "(161, 97, 97, 1)"},
        {"array(cbor.encode(-9223372036854775807 - 1))", "(59, 127, 255, 255, 255, 255, 255, 255, 255)"},
        {"array(cbor.encode(bytes((1, 2, 3))))", "(67, 1, 2, 3)"},
        {"cbor(cbor.encode((none, true, -5, 2.5, \"s\", bytes((1,)), (a: (1, (b: 2)))))) == "
         "(none, true, -5, 2.5, \"s\", bytes((1,)), (a: (1, (b: 2))))",
         "true"},
        {"cbor(cbor.encode(sym.arrow))", "\"→\""},
        {"cbor(cbor.encode([= A])).keys()", "(\"func\", \"depth\", \"body\")"},
        {"json.encode([= A], pretty: false)", "\"{\\\"func\\\":\\\"heading\\\",\\\"depth\\\":1,\\\"body\\\":{\\\"func\\\":\\\"text\\\",\\\"text\\\":\\\"A\\\"}}\""},
        {"cbor(cbor.encode([*a*<l>])) == (func: \"strong\", body: (func: \"text\", text: \"a\"), label: \"<l>\")", "true"},
    };
    check_rows(rows);
}

TEST(Cbor, Decoding) {
    // Only the first item is read, so the bytes 1, 2 decode to 1. Text sent in chunks is joined
    // into "ab". The negative big integer holding 1 means -1 - 1, so -2, and the nine-byte one,
    // 2^64, becomes a float. An array header that claims a huge length fails because the input
    // ends, and a big integer of 17 bytes is refused.
    const Row rows[] = {
        {"cbor(bytes((0xF6,)))", "none"},
        {"cbor(bytes((0xF5,)))", "true"},
        {"cbor(bytes((0x20,)))", "-1"},
        {"cbor(bytes((0xF9, 0x3E, 0x00)))", "1.5"},
        {"cbor(bytes((0xA1, 0x61, 0x61, 0x01)))", "(a: 1)"},
        {"type(cbor(bytes((0x1B, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF))))", "float"},
        {"cbor(bytes((0x1B, 0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF)))", "9223372036854775807"},
        {"cbor(bytes((0xF7,)))", "none"},
        {"cbor(bytes((0x01, 0x02)))", "1"},
        {"cbor(bytes((0x9F, 0x01, 0x7F, 0x61, 0x61, 0x61, 0x62, 0xFF, 0xFF)))", "(1, \"ab\")"},
        {"cbor(bytes((0xBF, 0x61, 0x61, 0x01, 0xFF)))", "(a: 1)"},
        {"type(cbor(bytes((0xC2, 0x49, 0x01, 0, 0, 0, 0, 0, 0, 0, 0))))", "float"},
        {"cbor(bytes((0xC3, 0x41, 0x01)))", "-2"},
        {"cbor(bytes((0xC0, 0x61, 0x61)))", "error: failed to parse CBOR (invalid type: tag `0`, expected a Glyve value)"},
        {"cbor(bytes((0xA1, 0x01, 0x01)))", "error: failed to parse CBOR (invalid type: integer `1`, expected str)"},
        {"cbor(bytes(()))", "error: failed to parse CBOR (IO error: failed to fill whole buffer)"},
        {"cbor(bytes((0x9B, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF)))",
         "error: failed to parse CBOR (IO error: failed to fill whole buffer)"},
        {"cbor(bytes((0x62, 0xC3, 0x28)))", "error: failed to parse CBOR (syntax error)"},
        {"cbor(bytes((0xE0,)))", "error: failed to parse CBOR (invalid type: simple value `0`, expected a Glyve value)"},
        {"cbor(bytes((0xFF,)))", "error: failed to parse CBOR (invalid type: break, expected a Glyve value)"},
        {"cbor(bytes((0xC2, 0x51, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17)))",
         "error: failed to parse CBOR (bigint too large)"},
        {"cbor.encode", "encode"},
    };
    check_rows(rows);
    // 0x81 opens an array of one item, so this is 256 nested arrays around the integer 1, written
    // as a markup array of byte values. That is the deepest input accepted; one more level fails
    // below.
    std::string deep = "(" + nested("0x81, ", "", 256) + "0x01)";
    EXPECT_EQ(repr_of("cbor(bytes(" + deep + ")).len()"), "1");
    deep = "(" + nested("0x81, ", "", 257) + "0x01)";
    EXPECT_EQ(repr_of("cbor(bytes(" + deep + "))"), "error: failed to parse CBOR (recursion limit exceeded)");
    // 0x62 announces two bytes of text but only one follows. The explicit length 2 fixes the
    // contents at exactly these two bytes. The message names the file but gives no line or column.
    EXPECT_EQ(error_of("cbor(\"data.cbor\")", {{"/data.cbor", std::string("\x62\xC3", 2)}}),
              "failed to parse CBOR (IO error: failed to fill whole buffer in data.cbor)");
}

TEST(Encode, TomlAndYaml) {
    // TOML has no null: a dictionary entry holding `none` is left out, while `none` in an array is
    // an error, since dropping it would shift the later items. Plain entries are written before
    // sub-tables, so `l` comes ahead of `t`, because keys after a "[t]" header would belong to
    // that table. YAML quotes strings that would read back as another type, such as "123" or "~".
    const Row rows[] = {
        {"toml.encode((a: none, b: 1))", "\"b = 1\\n\""},
        {"toml.encode((a: (1, 2))) == \"a = [\\n    1,\\n    2,\\n]\\n\"", "true"},
        {"(toml.encode((a: (1,))), toml.encode((a: (1, 2)), pretty: false))", "(\"a = [1]\\n\", \"a = [1, 2]\\n\")"},
        {"toml.encode((x: 1, t: (y: \"s\\\"\", u: (:)), \"a b\": 1.0, l: ((k: none, m: 1),)), pretty: false) == "
         "\"x = 1\\n\\\"a b\\\" = 1.0\\nl = [{ m = 1 }]\\n\\n[t]\\ny = \\\"s\\\\\\\"\\\"\\n\\n[t.u]\\n\"",
         "true"},
        {"toml.encode((a: (float.inf, -float.inf)), pretty: false)", "\"a = [inf, -inf]\\n\""},
        {"toml.encode((a: (1, none)))", "error: failed to encode value as TOML (unsupported None value)"},
        {"toml.encode(1)", "error: expected dictionary, found integer"},
        {"toml.encode(1, pretty: 1)", "error: expected dictionary, found integer"},
        {"yaml.encode((a: none, b: (1, 2.5), c: \"x\"))", "\"a: null\\nb:\\n  - 1\\n  - 2.5\\nc: x\""},
        {"yaml.encode((float.nan, float.inf, -float.inf, 0.0, -0.0, 1e300, 0.1))",
         "\"- .nan\\n- .inf\\n- -.inf\\n- 0.0\\n- -0.0\\n- 1.0e+300\\n- 0.1\""},
        {"yaml.encode((\"\", \"123\", \"true\", \"Yes\", \"~\", \".inf\", \"-x\", \"a\\u{2028}b\", \"plain\"))",
         "\"- \\\"\\\"\\n- \\\"123\\\"\\n- \\\"true\\\"\\n- \\\"Yes\\\"\\n- \\\"~\\\"\\n- \\\".inf\\\"\\n- \\\"-x\\\"\\n- \\\"a\\u{2028}b\\\"\\n- plain\""},
        {"yaml.encode(bytes((1, 2, 3)))", "\"bytes(3)\""},
    };
    check_rows(rows);
}

// Shared sub-values double the output at each level: the cap ends it (a
// lower cap here, the same walk), in every format.
TEST(Encode, OutputIsCapped) {
    // After 40 rounds the value stands for 2^40 copies of "x", though each round adds only one
    // array of two items.
    Value v(Str("x"));
    for (int i = 0; i < 40; ++i) {
        Array pair;
        pair.push_back(v);
        pair.push_back(v);
        v = Value::from_array(std::move(pair));
    }
    // The text names the 256 MiB limit even though the test passes a cap of 1 MiB, so the message
    // does not depend on `cap`.
    const std::string capped = "string would exceed the size limit of 256 MiB";
    constexpr std::size_t kCap = 1 << 20;
    EXPECT_EQ(json_encode_value(v, true, kCap).error(), capped);
    EXPECT_EQ(cbor_encode_value(v, kCap).error(), capped);
    EXPECT_EQ(yaml_encode_value(v, kCap).error(), capped);
    EXPECT_EQ(toml_encode_value(Value(dict_of("v", v)), false, kCap).error(), capped);
    // Checks depth rather than size: a walk that recursed for each of the 100,000 levels could
    // exhaust the C++ stack. Each level adds one header byte, and the innermost empty array is one
    // more, giving 100001.
    EXPECT_EQ(repr_of("{ let v = (); for i in range(100000) { v = (v,) }; cbor.encode(v).len() }"), "100001");
    // Compact JSON writes two brackets for each of the 100,000 levels and two for the innermost
    // array: 200002.
    EXPECT_EQ(repr_of("{ let v = (); for i in range(100000) { v = (v,) }; json.encode(v, pretty: false).len() }"), "200002");
    // The same 200002 brackets, plus "a = " and the final line feed, make 200007. `pretty` is on
    // by default, but an array with one item stays on its line, so no indentation is added.
    EXPECT_EQ(repr_of("{ let v = (); for i in range(100000) { v = (v,) }; toml.encode((a: v)).len() }"), "200007");
}

} // namespace
} // namespace glyve
