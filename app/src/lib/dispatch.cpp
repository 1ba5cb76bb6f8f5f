// The command table and the dispatcher.
//
// One constant table holds every command: its name, how it runs, its
// arguments in decoding order, and its body. Sync rows run inside
// invoke_dispatch and have answered when it returns; async rows hand the
// whole request to a task on the runtime, which decodes, runs and answers;
// blocking rows are async rows whose body moves its long work onto the
// runtime's blocking pool (or another thread: the HTTP client's, the main
// thread's clipboard callback) and answers from there. Rows whose body comes with later work decode their arguments as their row says and then answer
// "{name}: not available yet".
//
// A name is recognised only by an exact byte match, and compared only with
// the names of the same length.
#include "dispatch.h"

#include <atomic>
#include <cassert>
#include <cstring>
#include <exception>
#include <memory>

#include "args.h"
#include "assets.h"
#include "browser/browser.h"
#include "clipboard_commands.h"
#include "command.h"
#include "file_commands.h"
#include "folder_search.h"
#include "history.h"
#include "http/http_commands.h"
#include "listing.h"
#include "openers.h"
#include "pandoc_export.h"
#include "pdf_settings.h"
#include "render_html.h"
#include "runtime.h"
#include "session.h"
#include "spell.h"
#include "terminal/terminal.h"

namespace velmo {

namespace {

enum class Mode : std::uint8_t { Sync, Async, Blocking };

struct CommandRow {
  std::string_view name;
  Mode mode;
  std::span<const ArgSpec> args;
  CommandBody body;
};

void not_available(CommandCall& call) {
  std::string message(call.name);
  message += ": not available yet";
  call.answer_error(std::move(message));
}

std::atomic<CommandBody> export_pdf_body{nullptr};
std::atomic<CommandBody> print_pdf_body{nullptr};

void run_export_pdf_slot(CommandCall& call) {
  CommandBody body = export_pdf_body.load(std::memory_order_acquire);
  body ? body(call) : not_available(call);
}

void run_print_pdf_slot(CommandCall& call) {
  CommandBody body = print_pdf_body.load(std::memory_order_acquire);
  body ? body(call) : not_available(call);
}

using K = ArgKind;
constexpr ArgSpec NONE[1] = {};
constexpr std::span<const ArgSpec> no_args{NONE, 0};

constexpr ArgSpec PATH[] = {{"path", K::Text}};
constexpr ArgSpec PATH_CONTENT[] = {{"path", K::Text}, {"content", K::Text}};
constexpr ArgSpec JSON_TEXT[] = {{"json", K::Text}};
constexpr ArgSpec HISTORY_ADD[] = {{"path", K::Text}, {"content", K::Text}, {"force", K::OptionalBoolean}};
constexpr ArgSpec HISTORY_READ[] = {{"path", K::Text}, {"id", K::Unsigned}};
constexpr ArgSpec IMPORT_ASSET[] = {{"src", K::Text}, {"docDir", K::Text}};
constexpr ArgSpec URL[] = {{"url", K::Text}};
constexpr ArgSpec SEARCH[] = {{"root", K::Text}, {"query", K::Text}, {"caseSensitive", K::Boolean}};
constexpr ArgSpec TEXT[] = {{"text", K::Text}};
constexpr ArgSpec SET_SPELLCHECK[] = {{"window", K::CallingWindow}, {"languages", K::TextList}};
constexpr ArgSpec SPELL_SUGGEST[] = {{"word", K::Text}, {"languages", K::TextList}};
constexpr ArgSpec TERM_START[] = {{"state", K::TerminalState}, {"id", K::Unsigned32}, {"cwd", K::OptionalText},
                                  {"rows", K::Unsigned16},     {"cols", K::Unsigned16}};
constexpr ArgSpec TERM_WRITE[] = {{"state", K::TerminalState}, {"id", K::Unsigned32}, {"data", K::Text}};
constexpr ArgSpec TERM_RESIZE[] = {
    {"state", K::TerminalState}, {"id", K::Unsigned32}, {"rows", K::Unsigned16}, {"cols", K::Unsigned16}};
constexpr ArgSpec TERM_STOP[] = {{"state", K::TerminalState}, {"id", K::Unsigned32}};
constexpr ArgSpec BROWSER_SHOW[] = {
    {"url", K::OptionalText}, {"x", K::Number}, {"y", K::Number}, {"width", K::Number}, {"height", K::Number}};
constexpr ArgSpec BOUNDS[] = {{"x", K::Number}, {"y", K::Number}, {"width", K::Number}, {"height", K::Number}};
constexpr ArgSpec ACTION[] = {{"action", K::Text}};
constexpr ArgSpec HTTP_SEND[] = {{"request", K::Record}};
constexpr ArgSpec NAME[] = {{"name", K::Text}};
constexpr ArgSpec HTTP_DOTENV[] = {{"folder", K::Text}, {"name", K::Text}};
constexpr ArgSpec RENDER_HTML[] = {{"markdown", K::Text},          {"baseDir", K::OptionalText},
                                   {"title", K::Text},             {"css", K::Text},
                                   {"diagrams", K::OptionalTextMap}, {"formulas", K::OptionalTextMap},
                                   {"highlights", K::OptionalTextMap}};
constexpr ArgSpec MARKDOWN[] = {{"markdown", K::Text}};
constexpr ArgSpec EXPORT_PDF[] = {{"path", K::Text}, {"markdown", K::Text}, {"options", K::Record}};
constexpr ArgSpec PRINT_PDF[] = {{"markdown", K::Text}, {"options", K::Record}};
constexpr ArgSpec EXPORT_PANDOC[] = {
    {"path", K::Text}, {"markdown", K::Text}, {"format", K::Text}, {"baseDir", K::OptionalText}};
constexpr ArgSpec SETTINGS[] = {{"settings", K::Record}};

constexpr CommandRow COMMANDS[] = {
    {"list_dir", Mode::Sync, PATH, cmd_list_dir},
    {"read_text_file", Mode::Sync, PATH, cmd_read_text_file},
    {"write_text_file", Mode::Sync, PATH_CONTENT, cmd_write_text_file},
    {"delete_file", Mode::Sync, PATH, cmd_delete_file},
    {"file_mtime", Mode::Sync, PATH, cmd_file_mtime},
    {"read_image_file", Mode::Sync, PATH, cmd_read_image_file},
    {"initial_file", Mode::Sync, no_args, cmd_initial_file},
    {"open_in_file_manager", Mode::Sync, PATH, cmd_open_in_file_manager},
    {"open_in_code_editor", Mode::Sync, PATH, cmd_open_in_code_editor},
    {"code_editor_name", Mode::Sync, no_args, cmd_code_editor_name},
    {"save_session", Mode::Sync, JSON_TEXT, cmd_save_session},
    {"load_session", Mode::Sync, no_args, cmd_load_session},
    {"clear_session", Mode::Sync, no_args, cmd_clear_session},
    {"history_add", Mode::Sync, HISTORY_ADD, cmd_history_add},
    {"history_list", Mode::Sync, PATH, cmd_history_list},
    {"history_read", Mode::Sync, HISTORY_READ, cmd_history_read},
    {"import_asset", Mode::Sync, IMPORT_ASSET, cmd_import_asset},
    // Takes a raw body and two headers, which its body reads itself.
    {"save_asset", Mode::Sync, no_args, cmd_save_asset},
    // Answered from the HTTP client's thread.
    {"fetch_remote_image", Mode::Blocking, URL, cmd_fetch_remote_image},
    {"search_folder", Mode::Blocking, SEARCH, cmd_search_folder},
    // Answered from the main thread's clipboard callback.
    {"clipboard_get", Mode::Blocking, no_args, cmd_clipboard_get},
    {"primary_get", Mode::Blocking, no_args, cmd_primary_get},
    {"clipboard_set", Mode::Sync, TEXT, cmd_clipboard_set},
    {"primary_set", Mode::Sync, TEXT, cmd_primary_set},
    {"set_spellcheck", Mode::Sync, SET_SPELLCHECK, cmd_set_spellcheck},
    {"spell_suggest", Mode::Async, SPELL_SUGGEST, cmd_spell_suggest},
    {"term_start", Mode::Sync, TERM_START, cmd_term_start},
    {"term_write", Mode::Sync, TERM_WRITE, cmd_term_write},
    {"term_resize", Mode::Sync, TERM_RESIZE, cmd_term_resize},
    {"term_stop", Mode::Sync, TERM_STOP, cmd_term_stop},
    {"browser_show", Mode::Sync, BROWSER_SHOW, cmd_browser_show},
    {"browser_bounds", Mode::Sync, BOUNDS, cmd_browser_bounds},
    {"browser_hide", Mode::Sync, no_args, cmd_browser_hide},
    {"browser_close", Mode::Sync, no_args, cmd_browser_close},
    {"browser_go", Mode::Sync, URL, cmd_browser_go},
    {"browser_nav", Mode::Sync, ACTION, cmd_browser_nav},
    // Answered from the HTTP client's thread.
    {"http_send", Mode::Blocking, HTTP_SEND, cmd_http_send},
    {"http_env", Mode::Sync, no_args, cmd_http_env},
    {"http_process_env", Mode::Sync, NAME, cmd_http_process_env},
    {"http_dotenv", Mode::Sync, HTTP_DOTENV, cmd_http_dotenv},
    {"render_html", Mode::Sync, RENDER_HTML, cmd_render_html},
    {"list_math", Mode::Sync, MARKDOWN, cmd_list_math},
    {"list_code", Mode::Sync, MARKDOWN, cmd_list_code},
    {"export_pdf", Mode::Blocking, EXPORT_PDF, run_export_pdf_slot},
    {"print_pdf", Mode::Blocking, PRINT_PDF, run_print_pdf_slot},
    {"export_pandoc", Mode::Blocking, EXPORT_PANDOC, cmd_export_pandoc},
    {"load_pdf_settings", Mode::Sync, no_args, cmd_load_pdf_settings},
    {"save_pdf_settings", Mode::Sync, SETTINGS, cmd_save_pdf_settings},
};
static_assert(std::size(COMMANDS) == 48);

const CommandRow* find_command(std::string_view name) {
  for (const CommandRow& row : COMMANDS)
    if (row.name.size() == name.size() && std::memcmp(row.name.data(), name.data(), name.size()) == 0)
      return &row;
  return nullptr;
}

// Decodes and runs one command on the current thread. A body that throws,
// or (outside the blocking pool) returns without answering, still gets its
// request answered: no caller waits forever.
void run_row(const CommandRow& row, CommandCall& call) {
  try {
    if (auto failure = call.args.decode(row.name, row.args, call.request.body)) {
      call.answer_error(std::move(*failure));
      return;
    }
    row.body(call);
  } catch (const std::exception& e) {
    if (!call.request.answer->answered()) call.answer_error(std::string(row.name) + ": " + e.what());
    return;
  }
  if (row.mode != Mode::Blocking && !call.request.answer->answered()) {
    assert(false && "a command body returned without answering");
    call.answer_error(std::string(row.name) + ": no answer");
  }
}

}  // namespace

bool invoke_dispatch(Platform& platform, CommandRequest request) {
  const CommandRow* row = find_command(request.name);
  if (!row) return false;
  if (row->mode == Mode::Sync) {
    CommandCall call{platform, std::move(request), Args{}, row->name};
    run_row(*row, call);
    return true;
  }
  auto answer = request.answer;
  try {
    auto call = std::make_shared<CommandCall>(CommandCall{platform, std::move(request), Args{}, row->name});
    platform.runtime().spawn([row, call] { run_row(*row, *call); });
  } catch (const std::exception& e) {
    if (!answer->answered()) answer->error(std::string(row->name) + ": " + e.what());
  }
  return true;
}

void set_pdf_command_bodies(CommandBody export_pdf, CommandBody print_pdf) {
  export_pdf_body.store(export_pdf, std::memory_order_release);
  print_pdf_body.store(print_pdf, std::memory_order_release);
}

std::vector<std::string_view> command_names_for_testing() {
  std::vector<std::string_view> names;
  for (const CommandRow& row : COMMANDS) names.push_back(row.name);
  return names;
}

}  // namespace velmo
