// Opening a folder in other programs: the desktop's file manager, or the
// command-line launcher of VSCodium or Visual Studio Code.
//
// Both commands take only an existing absolute folder (the path guard does
// not apply: showing a folder reveals nothing that listing it would not).
// The file manager is reached through the desktop's opener program, which is
// awaited for a short while so that a failing opener is reported; an opener
// that runs the file manager in the foreground is left running and reaped in
// the background, so the window never freezes. The code editor's launcher is
// started and left to itself.
//
// The launcher is looked for on every call, in the fixed folders and then on
// `PATH`. Only absolute `PATH` entries count and only a regular file the user
// may execute is taken: an empty entry would otherwise mean the folder the
// application was started from, and any file named "code" there would run.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace velmo {

struct CommandCall;

// Where the two editors' Debian packages put their launchers.
inline constexpr const char* CODE_EDITOR_FOLDERS[] = {"/usr/share/codium/bin", "/usr/share/code/bin"};
inline constexpr const char* SYSTEM_OPENER = "/usr/bin/xdg-open";

class ExternalOpeners {
 public:
  // The system's opener and the fixed launcher folders.
  ExternalOpeners();
  ExternalOpeners(std::string file_manager, std::vector<std::string> editor_folders,
                  std::chrono::milliseconds opener_wait = std::chrono::milliseconds(2000));

  // Each answers an error text, or nothing on success.
  std::optional<std::string> open_in_file_manager(const std::string& path) const;
  std::optional<std::string> open_in_code_editor(const std::string& path) const;
  // Opens an absolute file path with the desktop's default application for
  // it, through the same opener as the file manager.
  std::optional<std::string> open_with_default_application(const std::string& path) const;

  // "codium", "code", or nothing.
  std::optional<std::string> code_editor_name() const;
  // The launcher's path, or nothing. Reads the file system and `PATH` anew.
  std::optional<std::string> find_code_editor() const;

 private:
  std::optional<std::string> run_opener(const std::string& path) const;

  std::string file_manager_;
  std::vector<std::string> editor_folders_;
  std::chrono::milliseconds opener_wait_;
};

// The three command bodies, on the system's opener and launcher folders.
void cmd_open_in_file_manager(CommandCall& call);
void cmd_open_in_code_editor(CommandCall& call);
void cmd_code_editor_name(CommandCall& call);

}  // namespace velmo
