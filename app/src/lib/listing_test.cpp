/*
 * Checks the listing functions and the keys they de-duplicate by, using tables of inputs and exact
 * expected results. The key helpers from the Markdown code are tested alone first, since both
 * listings drop a record whose key was already seen. The listings are then compared as whole JSON
 * strings, so record order, member order and escaping all count. The tests share no state and can
 * run in any order.
 */
#include "lib/listing.h"

#include <gtest/gtest.h>

#include "lib/markdown.h"

namespace velmo {
namespace {

TEST(Listing, LanguageKeys) {
  struct Case {
    const char* info;
    // Empty when no byte of the first word survives the filter; list_code_json then skips the
    // block.
    const char* key;
  } cases[] = {
      {"Haskell", "haskell"}, {"haskell linenos", "haskell"}, {"f#", "f#"}, {"{.sql}", ".sql"},
      {"C++_x-1.y", "c++_x-1.y"}, {"\xE6\x97\xA5\xE6\x9C\xAC", ""}, {"", ""}, {" \xC2\xA0 py\xE2\x80\x83rest", "py"},
  };
  for (const Case& c : cases) EXPECT_EQ(code_language_key(c.info), c.key) << c.info;
  // The length is spelled out because the key holds a NUL between language and code: 3 + 1 + 10 =
  // 14 bytes. Without it the expected string would end after "sql".
  EXPECT_EQ(code_block_key("sql", "select 1;\n"), std::string("sql\0select 1;\n", 14));
  // The key trims the TeX itself, Unicode spaces included, so callers may pass it untrimmed.
  EXPECT_EQ(formula_key(true, "\xE2\x80\x83 x^2 \n"), "d:x^2");
  EXPECT_EQ(formula_key(false, "x"), "i:x");
}

// Records merge only when both language key and code match: "Haskell" and "haskell linenos" both
// give "haskell", while "sql" with the same "main\n" stays separate.
TEST(Listing, CodeBlocks) {
  struct Case {
    const char* name;
    std::string markdown, out;
  } cases[] = {
      {"one record per language key and content",
       "```Haskell\nmain\n```\n\n```haskell linenos\nmain\n```\n\n```sql\nmain\n```\n",
       R"([{"lang":"haskell","code":"main\n"},{"lang":"sql","code":"main\n"}])"},
      {"keys of odd info strings", "~~~f#\na\n~~~\n\n```{.sql}\nb\n```\n\n```\xE6\x97\xA5\xE6\x9C\xAC\nc\n```\n",
       R"([{"lang":"f#","code":"a\n"},{"lang":".sql","code":"b\n"}])"},
      {"diagrams, indented blocks and bare fences are left out",
       "```MerMaid theme\ngraph TD\n```\n\n    indented\n\n```\nbare\n```\n", "[]"},
      {"blocks nested in lists and quotes, in document order",
       "> ```js\n> q()\n> ```\n\n- item\n\n  ```py\n  l()\n  ```\n",
       R"([{"lang":"js","code":"q()\n"},{"lang":"py","code":"l()\n"}])"},
      {"the same code under another key, and content kept exactly",
       "```c\nx  \n\n```\n\n```cpp\nx  \n\n```\n\n```c\nx  \n\n```\n",
       R"([{"lang":"c","code":"x  \n\n"},{"lang":"cpp","code":"x  \n\n"}])"},
      {"the second paragraph of a referenced footnote",
       "Text[^1].\n\n[^1]: First.\n\n    ```r\n    plot()\n    ```\n",
       R"([{"lang":"r","code":"plot()\n"}])"},
      {"an alert", "> [!WARNING]\n> ```sh\n> rm x\n> ```\n", R"([{"lang":"sh","code":"rm x\n"}])"},
      {"nothing", "", "[]"},
  };
  for (const Case& c : cases) EXPECT_EQ(list_code_json(c.markdown), c.out) << c.name;
}

// Four formulas can yield two records: "$ x $" and "$x$" share the key "i:x", and both display
// forms share "d:x".
TEST(Listing, Formulas) {
  struct Case {
    const char* name;
    std::string markdown, out;
  } cases[] = {
      {"inline", "$x^2$", R"([{"display":false,"tex":"x^2"}])"},
      {"surrounding white space does not count; display math is another record",
       "$ x $ and $x$ and $$x$$ and $$ x\xE2\x80\x83$$", R"([{"display":false,"tex":"x"},{"display":true,"tex":"x"}])"},
      {"a formula of white space only", "$ $ and $$\n$$", "[]"},
      {"a table cell and a list item", "| a |\n|---|\n| $t$ |\n\n- $l$\n",
       R"([{"display":false,"tex":"t"},{"display":false,"tex":"l"}])"},
      {"a referenced footnote and its indented second paragraph",
       "See[^1].\n\n[^1]: $E=mc^2$\n\n    More $a+b$.\n",
       R"([{"display":false,"tex":"E=mc^2"},{"display":false,"tex":"a+b"}])"},
      {"an unreferenced footnote is shown nowhere", "Text.\n\n[^9]: $u$\n", "[]"},
      {"an alert, its marker's line included", "> [!NOTE] $m$\n> $n$\n",
       R"([{"display":false,"tex":"m"},{"display":false,"tex":"n"}])"},
      {"code hides its dollars", "`$c$` and $d$", R"([{"display":false,"tex":"d"}])"},
      {"quotes and backslashes are escaped", R"($\frac{"a"}{b}$)", R"([{"display":false,"tex":"\\frac{\"a\"}{b}"}])"},
  };
  for (const Case& c : cases) EXPECT_EQ(list_math_json(c.markdown), c.out) << c.name;
}

}  // namespace
}  // namespace velmo
