#include "lib/json_out.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velmo {
namespace {

TEST(JsonOut, StringsAreEscapedAsRfc8259Asks) {
  struct Case {
    std::string_view in;
    std::string_view out;
  } cases[] = {
      {"", R"("")"},
      {"a\"b\\c", R"("a\"b\\c")"},
      {"\n\r\t\b\f", R"("\n\r\t\b\f")"},
      {std::string_view("\x00\x1F\x7F", 3), "\"\\u0000\\u001f\x7F\""},
      {"/ \u00E9 \U0001F600", "\"/ \u00E9 \U0001F600\""},
      // Bytes that are not UTF-8 become U+FFFD, so the output stays valid.
      {"a\xFF\xE2\x82", "\"a\uFFFD\uFFFD\""},
  };
  for (const Case& c : cases) EXPECT_EQ(json_string(c.in), c.out);

  // Plain bytes are copied a word at a time: each case at every place of a
  // word, and runs long enough to fill the writer's buffer many times.
  for (const Case& c : cases) {
    for (std::size_t before = 0; before < 18; ++before) {
      std::string in(before, 'p'), out = "\"" + std::string(before, 'p');
      in.append(c.in);
      out.append(c.out.substr(1, c.out.size() - 2));
      in.append(9, 's');
      out += std::string(9, 's') + '"';
      EXPECT_EQ(json_string(in), out) << before << " " << c.out;
    }
  }
  std::string quotes(5000, '"'), escaped;
  for (std::size_t i = 0; i < quotes.size(); ++i) escaped += "\\\"";
  EXPECT_EQ(json_string(quotes), "\"" + escaped + "\"");
  std::string controls, long_out;
  for (int i = 0; i < 3000; ++i) {
    controls += std::string("text\x01\xC3\xA9", 7);
    long_out += "text\\u0001\xC3\xA9";
  }
  EXPECT_EQ(json_string(controls), "\"" + long_out + "\"");
}

TEST(JsonOut, WriterPlacesCommasAndKeepsMemberOrder) {
  std::string out;
  JsonWriter w(out);
  w.begin_object().key("hits").begin_array();
  w.begin_object().member("b", "x").member_u64("a", 18446744073709551615ull).end_object();
  w.begin_array().end_array();
  w.null().i64(-3).number(1.5).number(NAN);
  w.end_array().member_bool("truncated", false).end_object();
  EXPECT_EQ(out, R"({"hits":[{"b":"x","a":18446744073709551615},[],null,-3,1.5,null],"truncated":false})");
}

}  // namespace
}  // namespace velmo
