/*
 * Runs the two PDF commands: each checks its arguments on the calling thread, then hands
 * conversion and file work to a blocking task that answers the request. Export replaces the file
 * at the chosen path, while print creates a new file in the temporary folder and passes it to the
 * opener. `install_pdf_commands` must run before either command is dispatched, since it registers
 * them and sets that opener. Failures at any stage become error answers.
 */
#include "pdf/pdf_commands.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <exception>
#include <memory>
#include <utility>

#include "lib/clock.h"
#include "lib/dispatch.h"
#include "lib/file_commands.h"
#include "lib/file_io.h"
#include "lib/openers.h"
#include "lib/path_guard.h"
#include "lib/runtime.h"
#include "pdf/export_driver.h"

namespace velmo {

namespace {

// Set once at start-up, before any command runs.
std::string& print_opener() {
  static std::string opener = SYSTEM_OPENER;
  return opener;
}

// How many following nanoseconds are tried when a print file's name is taken.
constexpr int PRINT_NAME_ATTEMPTS = 100;

// On false the error has already been answered, so the caller must return without answering again.
bool decode_options_or_answer(CommandCall& call, PdfExportOptions& options) {
  if (auto reason = decode_pdf_export_options(call.args.record_text("options"), options)) {
    call.answer_error(invalid_args("options", call.name, *reason));
    return false;
  }
  return true;
}

// A clock set before 1970 gives a negative count, which the unsigned cast would turn into a huge
// number; it becomes 0 instead.
std::uint64_t epoch_nanoseconds(WallTime t) {
  auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
  return ns < 0 ? 0 : static_cast<std::uint64_t>(ns);
}

}  // namespace

void install_pdf_commands(std::string opener) {
  if (!opener.empty()) print_opener() = std::move(opener);
  set_pdf_command_bodies(cmd_export_pdf, cmd_print_pdf);
}

std::string print_file_name(std::int64_t pid, std::uint64_t nanoseconds) {
  return "velmo-print-" + std::to_string(pid) + "-" + std::to_string(nanoseconds) + ".pdf";
}

std::string print_folder() {
  const char* tmpdir = std::getenv("TMPDIR");
  // A relative folder would depend on the working directory. An empty value fails the same test,
  // as its first character is the terminator.
  if (tmpdir && tmpdir[0] == '/') return tmpdir;
  return "/tmp";
}

PrintFile write_print_file(const std::string& folder, std::int64_t pid, std::uint64_t nanoseconds,
                           std::string_view pdf) {
  // Avoids a doubled slash when the folder, as TMPDIR often does, already ends with one.
  const std::string prefix = folder.ends_with('/') ? folder : folder + "/";
  std::string path;
  int fd_number = -1;
  // The folder is writable by everyone: a name planted there (a link to
  // another file) is never opened, the next one is taken instead.
  for (int attempt = 0; attempt < PRINT_NAME_ATTEMPTS; ++attempt) {
    path = prefix + print_file_name(pid, nanoseconds + static_cast<std::uint64_t>(attempt));
    // O_EXCL makes creation fail with EEXIST if the name exists in any form, even as a dangling
    // link, so checking and creating are one step. Mode 0600 applies from the moment the file
    // appears.
    fd_number = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    // Only a taken name is worth another try; a missing folder or a refused permission would fail
    // the same way for each name.
    if (fd_number >= 0 || errno != EEXIST) break;
  }
  if (fd_number < 0) return {path, path_error(path, errno)};
  Fd fd(fd_number);
  int err = write_all(fd.get(), pdf);
  // Some file systems report a lost write only on closing, so an error here counts as a failed
  // write.
  if (err == 0) err = fd.close();
  // `err` was kept before the unlink, which may change errno. The half-written file is removed so
  // that no broken PDF stays behind.
  if (err != 0) {
    ::unlink(path.c_str());
    return {path, path_error(path, err)};
  }
  return {std::move(path), {}};
}

void cmd_export_pdf(CommandCall& call) {
  const std::string& path = call.args.text("path");
  auto options = std::make_shared<PdfExportOptions>();
  if (!decode_options_or_answer(call, *options)) return;
  constexpr std::string_view pdf_extension = "pdf";
  // Checked before the task starts, so a refused path costs no conversion and writes nothing.
  if (auto refused = ensure_path_allowed(path, Extensions(&pdf_extension, 1))) return call.answer_error(*refused);

  // The task can outlive this call, so it owns copies of the path and answer, takes the Markdown
  // text and shares the options.
  call.platform.runtime().spawn_blocking(
      [answer = call.request.answer, path, markdown = call.args.take_text("markdown"), options] {
        // An exception is turned into an answer here; otherwise the request would get none.
        try {
          PdfExportOutcome outcome = export_pdf_document(markdown, *options);
          if (outcome.error) return answer->error(std::move(*outcome.error));
          // Through a temporary file beside the target: a failed write
          // leaves the PDF that was there.
          if (auto failed = save_text_file(path, outcome.pdf)) return answer->error(std::move(*failed));
          answer->json("null");
        } catch (const std::exception& e) {
          answer->error(std::string("export_pdf: ") + e.what());
        }
      });
}

void cmd_print_pdf(CommandCall& call) {
  auto options = std::make_shared<PdfExportOptions>();
  if (!decode_options_or_answer(call, *options)) return;

  // `platform` is captured by reference and must therefore outlive the task, which reads its clock
  // after the conversion.
  call.platform.runtime().spawn_blocking([answer = call.request.answer, &platform = call.platform,
                                          markdown = call.args.take_text("markdown"), options] {
    try {
      PdfExportOutcome outcome = export_pdf_document(markdown, *options);
      if (outcome.error) return answer->error(std::move(*outcome.error));
      PrintFile file = write_print_file(print_folder(), static_cast<std::int64_t>(::getpid()),
                                        epoch_nanoseconds(platform.clock().now()), outcome.pdf);
      if (!file.error.empty()) return answer->error(std::move(file.error));
      const ExternalOpeners openers(print_opener(), {});
      // The file stays in the temporary folder on success and on failure, since the viewer may
      // read it after this task has ended.
      if (auto failed = openers.open_with_default_application(file.path)) return answer->error(std::move(*failed));
      answer->json("null");
    } catch (const std::exception& e) {
      answer->error(std::string("print_pdf: ") + e.what());
    }
  });
}

}  // namespace velmo
