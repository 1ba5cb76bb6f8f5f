// The session file.
//
// "session.json" in the application's data folder is replaced in one step:
// the text goes to "session.json.tmp" beside it (created or truncated),
// which is flushed to the disk and renamed over the old file. A reader never
// sees half a session, and a crash or power cut at any moment leaves the old
// session or the new one: without the flush a rename could reach the disk
// before the text and leave an empty file. A failed write removes the
// temporary file. The file holds copies of the user's documents, so it is
// private to the user, and so are the data folder and any folder above it
// that is missing (as the XDG base directories ask).
#include "session.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "file_io.h"
#include "json_out.h"
#include "path_guard.h"
#include "text.h"

namespace velmo {

std::string session_file_path(std::string_view data_folder) {
  return join_path(data_folder, "session.json");
}

std::optional<std::string> save_session(const std::string& data_folder, std::string_view json) {
  if (int err = make_folders(data_folder, 0700)) return path_error(data_folder, err);
  std::string target = session_file_path(data_folder);
  std::string temp = join_path(data_folder, "session.json.tmp");
  Fd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
  if (!fd.ok()) return path_error(temp, errno);
  if (auto failed = replace_through_temp(std::move(fd), temp, target, json))
    return path_error(failed->step == ReplaceFailure::Step::Write ? temp : target, failed->error);
  return std::nullopt;
}

void cmd_save_session(CommandCall& call) {
  auto data = data_folder_or_answer(call);
  if (!data) return;
  if (auto failed = save_session(*data, call.args.text("json"))) return call.answer_error(std::move(*failed));
  call.answer_null();
}

void cmd_load_session(CommandCall& call) {
  auto data = data_folder_or_answer(call);
  if (!data) return;
  // Whatever keeps the text from being read (no file, no access, not
  // UTF-8) means there is no session to offer.
  std::string text;
  if (read_file_up_to(session_file_path(*data), SIZE_MAX, text) != 0 || !is_valid_utf8(text))
    return call.answer_null();
  call.answer_json(json_string(text));
}

void cmd_clear_session(CommandCall& call) {
  auto data = data_folder_or_answer(call);
  if (!data) return;
  if (::unlink(session_file_path(*data).c_str()) != 0 && errno != ENOENT) return call.answer_error(error_text(errno));
  call.answer_null();
}

}  // namespace velmo
