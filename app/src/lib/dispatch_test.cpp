/*
 * Checks the dispatcher from outside: which names it knows, and which error a request gets when
 * its arguments do not fit the row. Requests go through a headless platform, so the expected
 * strings cover the lookup, the decoding and the answer together. The error texts are compared
 * whole, so a change of wording in the decoder shows up here.
 */
#include "lib/dispatch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless/headless_platform.h"

namespace velmo {
namespace {

using Kind = CommandOutcome::Kind;

TEST(Dispatch, TableHoldsTheFortyEightNamesInOrder) {
  // Written out by hand rather than derived from the table, so adding, renaming or moving a row
  // means changing this list as well as the count asserted beside the table.
  const std::vector<std::string_view> expected = {
      "list_dir", "read_text_file", "write_text_file", "delete_file", "file_mtime", "read_image_file",
      "initial_file", "open_in_file_manager", "open_in_code_editor", "code_editor_name", "save_session",
      "load_session", "clear_session", "history_add", "history_list", "history_read", "import_asset",
      "save_asset", "fetch_remote_image", "search_folder", "clipboard_get", "primary_get", "clipboard_set",
      "primary_set", "set_spellcheck", "spell_suggest", "term_start", "term_write", "term_resize", "term_stop",
      "browser_show", "browser_bounds", "browser_hide", "browser_close", "browser_go", "browser_nav",
      "http_send", "http_env", "http_process_env", "http_dotenv", "render_html", "list_math", "list_code",
      "export_pdf", "print_pdf", "export_pandoc", "load_pdf_settings", "save_pdf_settings"};
  EXPECT_EQ(command_names_for_testing(), expected);
}

// The upper-case and hyphen cases have the same length as a real name (14 and 8 bytes), so the
// byte comparison has to reject them, not the length check.
TEST(Dispatch, UnknownNamesAreNotHandled) {
  HeadlessPlatform platform;
  // Empty, 7 and 21 bytes (no command has those lengths), one letter upper case, a space.
  for (std::string name : {"", "list_di", "open_in_file_managerx", "Read_text_file", "list_dir ", "list-dir"}) {
    auto out = platform.run(name, "{}");
    // The dispatcher returns false without answering; the platform turns that into this outcome
    // and its message.
    EXPECT_EQ(out.kind, Kind::NotFound) << name;
    EXPECT_EQ(out.text, "Command " + name + " not found");
  }
}

// Mixes rows that reach their body with rows that fail in decoding. The first case holds while the
// export_pdf slot is empty, and nothing here calls set_pdf_command_bodies. With good arguments
// browser_go gets as far as its own error, "browser not open". In term_start the state argument is
// absent from the JSON without complaint, id 0 passes, and the error names cwd, the next in row
// order.
TEST(Dispatch, LaterRowsDecodeThenAnswerNotAvailable) {
  HeadlessPlatform platform;
  struct Case {
    const char* name;
    const char* body;
    // The texts separate kinds of failure. A null value is a type error, while a body that is an
    // array or not JSON at all reads as a missing key. For term_stop, 18446744073709551615 is a
    // valid unsigned 64-bit integer, so the complaint is its range for 32 bits, not its type. In
    // browser_bounds 1, 2.5 and -3 all pass as numbers, and height fails for being a boolean.
    const char* error;
  } cases[] = {
      {"export_pdf", R"({"path":"/d/a.pdf","markdown":"","options":{}})", "export_pdf: not available yet"},
      {"export_pdf", R"({"path":"/d/a.pdf","markdown":""})",
       "invalid args `options` for command `export_pdf`: command export_pdf missing required key options"},
      {"render_html", R"({"markdown":"","title":"t","css":"","formulas":{"a":1}})",
       "invalid args `formulas` for command `render_html`: type must be string, but is number"},
      {"browser_go", R"({"url":"https://e.org/"})", "browser not open"},
      {"term_start", R"({"id":0,"cwd":7,"rows":24,"cols":80})",
       "invalid args `cwd` for command `term_start`: type must be string, but is number"},
      {"set_spellcheck", R"({"languages":["en",1]})",
       "invalid args `languages` for command `set_spellcheck`: type must be string, but is number"},
      {"history_read", R"({"path":"/a.md","id":-1})",
       "invalid args `id` for command `history_read`: type must be unsigned integer, but is negative integer"},
      {"history_read", R"({"path":"/a.md","id":1.5})",
       "invalid args `id` for command `history_read`: type must be unsigned integer, but is floating-point number"},
      {"history_read", R"({"path":"/a.md","id":"1"})",
       "invalid args `id` for command `history_read`: type must be unsigned integer, but is string"},
      {"term_stop", R"({"id":18446744073709551615})",
       "invalid args `id` for command `term_stop`: integer 18446744073709551615 out of range for an unsigned 32-bit value"},
      {"history_add", R"({"path":"/a.md","content":"","force":"yes"})",
       "invalid args `force` for command `history_add`: type must be boolean, but is string"},
      {"browser_bounds", R"({"x":1,"y":2.5,"width":-3,"height":true})",
       "invalid args `height` for command `browser_bounds`: type must be number, but is boolean"},
      {"spell_suggest", R"({"word":"x"})",
       "invalid args `languages` for command `spell_suggest`: command spell_suggest missing required key languages"},
      {"read_text_file", "[1]",
       "invalid args `path` for command `read_text_file`: command read_text_file missing required key path"},
      {"read_text_file", "not json",
       "invalid args `path` for command `read_text_file`: command read_text_file missing required key path"},
      {"read_text_file", R"({"path":null})",
       "invalid args `path` for command `read_text_file`: type must be string, but is null"},
  };
  for (const Case& c : cases) {
    auto out = platform.run(c.name, c.body);
    // The body is printed too, because several cases share a command name.
    EXPECT_EQ(out.kind, Kind::Error) << c.name << " " << c.body;
    EXPECT_EQ(out.text, c.error) << c.name << " " << c.body;
  }
}

// A bytes payload has no keys, so decoding stops at the first argument that must come from the
// body. save_asset is not among the cases, as it declares no arguments and reads the raw body
// itself.
TEST(Dispatch, RawBodyFailsOnTheFirstArgument) {
  HeadlessPlatform platform;
  struct Case {
    const char* name;
    // The first argument looked up in the body, not always the first in the row: set_spellcheck
    // starts with the calling window and term_write with the terminal state, which are supplied
    // without it, so languages and id are named instead.
    const char* member;
  } cases[] = {{"list_dir", "path"},       {"write_text_file", "path"}, {"search_folder", "root"},
               {"set_spellcheck", "languages"}, {"term_write", "id"},      {"http_send", "request"},
               {"fetch_remote_image", "url"}};
  for (const Case& c : cases) {
    // The cases include both sync rows and rows run by a task, so the same message is expected
    // from either path.
    auto out = platform.run(c.name, RawBody{1, 2, 3});
    EXPECT_EQ(out.text, std::string("invalid args `") + c.member + "` for command `" + c.name + "`: command " +
                            c.name + " expected a value for key " + c.member +
                            " but the IPC call used a bytes payload");
  }
}

}  // namespace
}  // namespace velmo
