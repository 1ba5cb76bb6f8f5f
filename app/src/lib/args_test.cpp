/*
 * Feeds literal request bodies to Args::decode and checks either the decoded values or the exact
 * failure message. Each row of ArgSpec entries sets the decoding order, and with it which failure
 * a body with several faults reports. For text and map rows nlohmann::json parses the same body
 * and serves as the measure. Every case decodes into an Args of its own, because the values are
 * unusable after a failure.
 */
#include "lib/args.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "lib/json_out.h"

namespace velmo {
namespace {

// The order matters to the failure tests: a body must give the required members that stand before
// the one meant to fail. Required here are path, id, x, languages and options. The state entry has
// no JSON member, so no body names it.
constexpr ArgSpec SPECS[] = {
    {"path", ArgKind::Text},           {"cwd", ArgKind::OptionalText},   {"force", ArgKind::OptionalBoolean},
    {"id", ArgKind::Unsigned},         {"x", ArgKind::Number},           {"languages", ArgKind::TextList},
    {"formulas", ArgKind::OptionalTextMap}, {"options", ArgKind::Record}, {"state", ArgKind::TerminalState},
};

TEST(Args, DecodesEveryKindStrictly) {
  Args args;
  // The id is 2^64 - 1, which a detour through double would round to 2^64. A null cwd and a
  // missing force cover both ways of being absent, and extra is outside the row, so it must not
  // cause a failure.
  auto failure = args.decode("cmd", SPECS, JsonBody{R"({"path":"/a.md","cwd":null,"id":18446744073709551615,
      "x":-2.5,"languages":["en","it"],"formulas":{"i:x":"<svg/>"},"options":{"paper":"a4"},"extra":1})"});
  // The message is dereferenced only when the assertion fails, which is just when the optional
  // holds one.
  ASSERT_FALSE(failure) << *failure;
  EXPECT_EQ(args.text("path"), "/a.md");
  EXPECT_EQ(args.optional_text("cwd"), nullptr);
  EXPECT_EQ(args.optional_boolean("force"), std::nullopt);
  EXPECT_EQ(args.unsigned_int("id"), 18446744073709551615ull);
  EXPECT_EQ(args.number("x"), -2.5);
  EXPECT_EQ(args.texts("languages"), (std::vector<std::string>{"en", "it"}));
  ASSERT_NE(args.text_map("formulas"), nullptr);
  EXPECT_EQ(args.text_map("formulas")->at("i:x"), "<svg/>");
  EXPECT_EQ(args.record("options").at("paper"), "a4");
  EXPECT_EQ(args.take_text("path"), "/a.md");
}

TEST(Args, RecordKeepsItsOwnText) {
  constexpr ArgSpec RECORD[] = {{"options", ArgKind::Record}};
  // The bodies probe where the slice starts and ends: brackets inside strings are no structure,
  // white space around the value is dropped but kept within it, an escaped key still matches its
  // plain name, and a leading byte order mark is skipped.
  struct Case {
    std::string body, text;
  } cases[] = {
      {R"({"options":{"a":1,"a":2}})", R"({"a":1,"a":2})"},
      {" {\n \"x\" : \"}\\\"{\" , \"options\" :\t[ \"]\", {\"options\":0} ] }\n", R"([ "]", {"options":0} ])"},
      {R"({"opt\u0069ons":-1.5e3,"y":true})", "-1.5e3"},
      {R"({"options":"first","options":null})", "null"},  // the one the parsed object keeps
      {"\xEF\xBB\xBF{\"options\":7}", "7"},
  };
  for (const Case& c : cases) {
    Args args;
    auto failure = args.decode("cmd", RECORD, JsonBody{c.body});
    ASSERT_FALSE(failure) << *failure;
    EXPECT_EQ(args.record_text("options"), c.text) << c.body;
    // Text and value must come from the same occurrence of the member. With {"a":1,"a":2} the
    // parsed record holds only a = 2 while the text still shows both, so comparing the parsed text
    // is right and comparing lengths or dumps would not be.
    EXPECT_EQ(nlohmann::json::parse(args.record_text("options")), args.record("options")) << c.body;
  }
}

TEST(Args, FirstFailureInRowOrderIsTheAnswer) {
  // Kind follows the spelling, not the value: 1e3 is a whole number yet reads as floating-point.
  // 18446744073709551616 is 2^64, one past the largest unsigned integer, so the JSON reader makes
  // it a double and the message speaks of kind, not of range. The last body also lacks id, but cwd
  // comes earlier in the row and is reported.
  struct Case {
    const char* body;
    const char* message;
  } cases[] = {
      // `path` fails before the later `id`.
      {R"({"path":1,"id":-1})", "invalid args `path` for command `cmd`: type must be string, but is number"},
      {R"({"path":"/a","id":-1})",
       "invalid args `id` for command `cmd`: type must be unsigned integer, but is negative integer"},
      {R"({"path":"/a","id":1.5})",
       "invalid args `id` for command `cmd`: type must be unsigned integer, but is floating-point number"},
      {R"({"path":"/a","id":1e3})",
       "invalid args `id` for command `cmd`: type must be unsigned integer, but is floating-point number"},
      {R"({"path":"/a","id":18446744073709551616})",
       "invalid args `id` for command `cmd`: type must be unsigned integer, but is floating-point number"},
      {R"({"path":"/a","force":1,"id":0})", "invalid args `force` for command `cmd`: type must be boolean, but is number"},
      {R"({"path":"/a","id":0,"x":"1"})", "invalid args `x` for command `cmd`: type must be number, but is string"},
      {R"({"path":"/a","id":0,"x":1,"languages":"en"})",
       "invalid args `languages` for command `cmd`: type must be array, but is string"},
      {R"({"path":"/a","id":0,"x":1,"languages":[],"formulas":[]})",
       "invalid args `formulas` for command `cmd`: type must be object, but is array"},
      {R"({"path":"/a","id":0,"x":1,"languages":[]})",
       "invalid args `options` for command `cmd`: command cmd missing required key options"},
      {R"({"path":"/a","cwd":false})", "invalid args `cwd` for command `cmd`: type must be string, but is boolean"},
  };
  for (const Case& c : cases) {
    Args args;
    auto failure = args.decode("cmd", SPECS, JsonBody{c.body});
    // Must be an ASSERT: going on with an empty optional would make the dereference below
    // undefined.
    ASSERT_TRUE(failure) << c.body;
    EXPECT_EQ(*failure, c.message);
  }
}

TEST(Args, NarrowUnsignedKindsRefuseWhatDoesNotFit) {
  constexpr ArgSpec NARROW[] = {{"id", ArgKind::Unsigned32}, {"rows", ArgKind::Unsigned16}};
  // Both limits are tried at the last value that fits and the first that does not, 4294967295 and
  // 4294967296 for 32 bits, 65535 and 65536 for 16. A negative number is refused for its kind
  // before any range is considered.
  struct Case {
    const char* body;
    const char* message;  // null: accepted
  } cases[] = {
      {R"({"id":4294967295,"rows":65535})", nullptr},
      {R"({"id":4294967296,"rows":0})",
       "invalid args `id` for command `cmd`: integer 4294967296 out of range for an unsigned 32-bit value"},
      {R"({"id":0,"rows":65536})",
       "invalid args `rows` for command `cmd`: integer 65536 out of range for an unsigned 16-bit value"},
      {R"({"id":0,"rows":-1})",
       "invalid args `rows` for command `cmd`: type must be unsigned integer, but is negative integer"},
  };
  for (const Case& c : cases) {
    Args args;
    auto failure = args.decode("cmd", NARROW, JsonBody{c.body});
    // A single case is accepted, so its rows value is written out here. Another accepted case
    // would need an expected value of its own.
    if (!c.message) {
      EXPECT_FALSE(failure) << c.body;
      EXPECT_EQ(args.unsigned_int("rows"), 65535u);
      continue;
    }
    ASSERT_TRUE(failure) << c.body;
    EXPECT_EQ(*failure, c.message);
  }
}

// Rows of text arguments read their bodies by a shorter road; what they
// decode, and what they refuse, is the JSON reader's.
TEST(Args, TextRowsDecodeAsTheJsonReaderDoes) {
  constexpr ArgSpec TEXTS[] = {{"markdown", ArgKind::Text}, {"base", ArgKind::OptionalText}};
  const char* accepted[] = {
      R"({"markdown":"# Title\n\n$x$ \"q\" \\ \/ \b\f\r\t"})",
      R"({"markdown":"\u00e9\u20AC\ud83d\ude00\u0000 é€😀","base":null})",
      "{\"markdown\":\"a delete \x7f stays\"}",
      " \n{ \"markdown\" :\t\"a\" , \"base\":\"/d\", \"other\": 1}\r\n",
      R"({"markdown":"first","base":"b","markdown":"last"})",
      R"({"mark\u0064own":"escaped key","extra":[1,{"markdown":"inner"}]})",
      "\xEF\xBB\xBF{\"markdown\":\"after a byte order mark\"}",
  };
  // Texts are scanned a word at a time: every escape and raw byte at every
  // place of a word, accepted or refused as the reader does.
  std::vector<std::string> bodies(std::begin(accepted), std::end(accepted));
  std::vector<std::string> refused_bodies;
  const char* pieces[] = {"\\\"", "\\\\", "\\n", "\\u00e9", "\xC3\xA9", "\\ud83d\\ude00", "\x7f", "\t", "\xFF"};
  for (const char* piece : pieces) {
    // Shifting the piece by 0 to 17 bytes puts it at every offset of an eight-byte word, in the
    // first word and in later ones. The nine bytes behind it keep it away from the end of the
    // text.
    for (std::size_t before = 0; before < 18; ++before) {
      std::string body = "{\"markdown\":\"" + std::string(before, 'p') + piece + "qqqqqqqqq\"}";
      (nlohmann::json::accept(body) ? bodies : refused_bodies).push_back(body);
    }
  }
  // Two of the nine pieces are invalid inside a JSON string, the raw tab and the byte 0xFF, and
  // each has 18 positions: 2 * 18 = 36. The count shows that the sorting above did produce
  // refusals; a new piece may change it.
  EXPECT_EQ(refused_bodies.size(), 36u);
  for (const std::string& body : bodies) {
    nlohmann::json expected = nlohmann::json::parse(body);
    Args args;
    auto failure = args.decode("cmd", TEXTS, JsonBody{body});
    ASSERT_FALSE(failure) << *failure;
    EXPECT_EQ(args.text("markdown"), expected["markdown"].get<std::string>()) << body;
    const std::string* base = args.optional_text("base");
    // The contains check comes first because operator[] on a non-const json object would insert a
    // null member. Missing and null both lead to the else branch.
    if (expected.contains("base") && expected["base"].is_string()) {
      ASSERT_NE(base, nullptr) << body;
      EXPECT_EQ(*base, expected["base"].get<std::string>());
    } else {
      EXPECT_EQ(base, nullptr) << body;
    }
  }

  // A body that does not parse gives no object to look in, so its failure names the first required
  // member of the row as missing, even where the text of that member could be read.
  const std::string missing = "invalid args `markdown` for command `cmd`: command cmd missing required key markdown";
  // A fault after a complete markdown value, such as the stray x or the trailing comma, still
  // refuses the whole body, so a reader may not stop once it has what the row asks for.
  struct Case {
    std::string body, message;
  } refused[] = {
      {"{\"markdown\":\"a\nb\"}", missing},  // a raw line break
      {R"({"markdown":"\x"})", missing},
      {R"({"markdown":"\ud800"})", missing},
      {R"({"markdown":"\udc00\ud800"})", missing},
      {R"({"markdown":"\u12G4"})", missing},
      {"{\"markdown\":\"\xC3\x28\"}", missing},  // not UTF-8
      {R"({"markdown":"a"} x)", missing},
      {R"({"markdown":"a",})", missing},
      {R"({"markdown":"unclosed)", missing},
      {R"({"base":"b"})", missing},
      {R"({"markdown":7})", "invalid args `markdown` for command `cmd`: type must be string, but is number"},
      {R"({"markdown":"a","base":false})", "invalid args `base` for command `cmd`: type must be string, but is boolean"},
  };
  for (const std::string& body : refused_bodies) {
    Args args;
    // An empty optional compares unequal to the string, so no separate check for a failure is
    // needed.
    EXPECT_EQ(args.decode("cmd", TEXTS, JsonBody{body}), missing) << body;
  }
  for (const Case& c : refused) {
    Args args;
    auto failure = args.decode("cmd", TEXTS, JsonBody{c.body});
    ASSERT_TRUE(failure) << c.body;
    EXPECT_EQ(*failure, c.message) << c.body;
  }
}

TEST(Args, MapRowsDecodeAsTheJsonReaderDoes) {
  constexpr ArgSpec ROW[] = {{"markdown", ArgKind::Text}, {"formulas", ArgKind::OptionalTextMap}};
  // A repeated key inside the map keeps its last value, and a repeated formulas member replaces
  // the whole map: in the third body the later null leaves no map at all.
  const char* accepted[] = {
      "{\"markdown\":\"m\",\"formulas\":{\"i:x\":\"<svg/>\",\"d:\\u0000y\":\"\\\"q\\\"\",\"i:x\":\"last\"}}",
      R"({"markdown":"m","formulas":{}})",
      R"({"formulas":{"a":"1"},"markdown":"m","formulas":null})",
      R"({"markdown":"m", "formulas" : { "a" : "1" , "b":"2" } })",
  };
  for (const char* body : accepted) {
    nlohmann::json expected = nlohmann::json::parse(body);
    Args args;
    auto failure = args.decode("cmd", ROW, JsonBody{body});
    ASSERT_FALSE(failure) << *failure;
    const TextMap* map = args.text_map("formulas");
    if (expected["formulas"].is_null()) {
      EXPECT_EQ(map, nullptr) << body;
    } else {
      ASSERT_NE(map, nullptr) << body;
      EXPECT_EQ(*map, expected["formulas"].get<TextMap>()) << body;
    }
  }
  // A wrong value inside the map is reported under the member formulas, not under its own key.
  // Null is refused for the required markdown, though it would mean absent for an optional
  // argument.
  struct Case {
    std::string body, message;
  } refused[] = {
      {R"({"markdown":"m","formulas":{"a":1}})",
       "invalid args `formulas` for command `cmd`: type must be string, but is number"},
      {R"({"markdown":"m","formulas":"x"})",
       "invalid args `formulas` for command `cmd`: type must be object, but is string"},
      {R"({"markdown":null,"formulas":{}})",
       "invalid args `markdown` for command `cmd`: type must be string, but is null"},
      {R"({"markdown":"m","formulas":{"a":"1",}})",
       "invalid args `markdown` for command `cmd`: command cmd missing required key markdown"},
  };
  for (const Case& c : refused) {
    Args args;
    auto failure = args.decode("cmd", ROW, JsonBody{c.body});
    ASSERT_TRUE(failure) << c.body;
    EXPECT_EQ(*failure, c.message) << c.body;
  }
}

// A map value's JSON text is kept when it is what the JSON writer would
// write for the value, so an answer can copy it.
TEST(Args, MapValuesKeepTheirSpellingWhenTheWriterWouldWriteIt) {
  constexpr ArgSpec ROW[] = {{"m", ArgKind::OptionalTextMap}};
  const char* body = R"({"m":{"plain":"<svg a=\"1\">\\","controls":"\n\u0001\u001f\t","slash":"a\/b",)"
                     R"("upper":"\u001F","short":"\u000a","letter":"\u0041","again":"x","again":"\/"}})";
  RequestBody request = JsonBody{body};  // the spellings stand in its text
  Args args;
  ASSERT_FALSE(args.decode("cmd", ROW, request));
  const TextMap& map = *args.text_map("m");
  const JsonSpellings* spellings = args.text_map_spellings("m");
  ASSERT_NE(spellings, nullptr);
  auto spelled = [&](const char* key) {
    // The lookup goes by the address of the value, so it needs the map held by args; a copy of the
    // map would find nothing.
    auto found = spellings->find(&map.at(key));
    return found == spellings->end() ? std::string("none") : std::string(found->second);
  };
  EXPECT_EQ(spelled("plain"), R"(<svg a=\"1\">\\)");
  EXPECT_EQ(spelled("controls"), R"(\n\u0001\u001f\t)");
  for (const char* key : {"slash", "upper", "short", "letter", "again"}) EXPECT_EQ(spelled(key), "none") << key;
  // Checks the promise from the other side: whatever was kept must equal the writer's own output
  // for the decoded value.
  for (const auto& [value, text] : *spellings) {
    std::string written;
    json_append_string_content(written, *value);
    EXPECT_EQ(written, text);
  }

  // The first m has a value worth keeping, but the later null discards the map, and its spellings
  // must go too, since they are keyed by addresses inside it.
  Args gone;
  ASSERT_FALSE(gone.decode("cmd", ROW, JsonBody{R"({"m":{"a":"1"},"m":null})"}));
  EXPECT_EQ(gone.text_map_spellings("m"), nullptr);
}

// With nothing to decode, neither a raw-bytes body nor malformed JSON is an error.
TEST(Args, RowWithoutArgumentsIgnoresTheBody) {
  Args args;
  EXPECT_FALSE(args.decode("initial_file", {}, RawBody{1, 2}));
  EXPECT_FALSE(args.decode("initial_file", {}, JsonBody{"not json"}));
}

}  // namespace
}  // namespace velmo
