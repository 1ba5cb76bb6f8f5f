/*
 * Supplies the behaviour a shell inherits where it overrides nothing, the gate that lets one
 * answer through, and the lookup of the home and application folders. The three answer methods
 * meet in claim(), whose atomic flag decides which call reaches a delivery hook. Folder lookup
 * runs from home_folder() through base_folder() to join_identifier(), reading the environment anew
 * on each call.
 */
#include "platform.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cassert>
#include <cstdlib>

#include "clock.h"

namespace velmo {

const Clock& Platform::clock() const {
  return system_clock();
}

namespace {

class NoChildViews final : public ChildViews {
 public:
  bool has_window(std::string_view) const override { return false; }
  bool exists(std::string_view) const override { return false; }
  std::optional<std::string> create(std::string_view, std::string_view, const std::string&, ViewBounds,
                                    ChildViewHandlers) override {
    return unsupported();
  }
  std::optional<std::string> set_bounds(std::string_view, ViewBounds) override { return unsupported(); }
  std::optional<std::string> show(std::string_view) override { return unsupported(); }
  std::optional<std::string> hide(std::string_view) override { return unsupported(); }
  std::optional<std::string> close(std::string_view) override { return unsupported(); }
  std::optional<std::string> navigate(std::string_view, const std::string&) override { return unsupported(); }
  std::optional<std::string> evaluate(std::string_view, const std::string&) override { return unsupported(); }

 private:
  static std::string unsupported() { return "child web views are not supported here"; }
};

}  // namespace

ChildViews& Platform::child_views() {
  // Holds no state, so one instance can serve every Platform; it is built on the first call.
  static NoChildViews none;
  return none;
}

void Platform::save_dialog(SaveDialogRequest, SaveDialogDone done) {
  done(std::nullopt);
}
std::variant<ResourceFolder, std::string> Platform::resource_folder() const {
  std::string exe(4096, '\0');
  ssize_t n = ::readlink("/proc/self/exe", exe.data(), exe.size());
  // readlink writes no terminator and cuts a long path silently, so a result that fills all 4096
  // bytes is taken as cut and refused.
  if (n <= 0 || static_cast<std::size_t>(n) >= exe.size()) return std::string("resources folder not found");
  exe.resize(static_cast<std::size_t>(n));
  // The slash is kept: /usr/bin/velmo gives /usr/bin/../share/velmo.
  std::string folder = exe.substr(0, exe.rfind('/') + 1) + "../share/velmo";
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return folder + ": resources folder not found";
  return ResourceFolder{std::move(folder)};
}

void Platform::set_spell_languages(const std::string&, const std::vector<std::string>&) {}

void Platform::emit_paced(std::string_view event, std::string json_payload, std::function<void()> delivered) {
  emit(event, std::move(json_payload));
  delivered();
}

bool Answer::claim() {
  // The exchange sets the flag and reads its old value in one step, so of two threads answering
  // together just one sees false. The flag is set before delivery, so answered() can be true while
  // the hook still runs. With NDEBUG the assert is gone and the return value alone stops a second
  // delivery.
  bool was_done = done_.exchange(true, std::memory_order_acq_rel);
  assert(!was_done && "a command request is answered once");
  return !was_done;
}

void Answer::json(std::string text) {
  if (claim()) deliver_json(std::move(text));
}

void Answer::bytes(std::vector<std::uint8_t> data) {
  if (claim()) deliver_bytes(std::move(data));
}

void Answer::error(std::string message) {
  if (claim()) deliver_error(std::move(message));
}

std::optional<std::string> home_folder() {
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return std::string(home);
  // Without $HOME, the password database knows the user's home.
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::string buf(size > 0 ? static_cast<std::size_t>(size) : 16384, '\0');
  passwd pw;
  passwd* found = nullptr;
  // getpwuid_r returns 0 with `found` left null when the user has no entry, so both are tested.
  // The entry's strings point into `buf`, hence the copy on return.
  if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir &&
      found->pw_dir[0] == '/')
    return std::string(found->pw_dir);
  return std::nullopt;
}

namespace {

// The base folder: the variable when it holds an absolute path (relative
// ones are to be ignored), else the home folder joined with the default.
std::optional<std::string> base_folder(const char* variable, std::string_view fallback,
                                       const std::optional<std::string>& home) {
  const char* value = std::getenv(variable);
  if (value && value[0] == '/') return std::string(value);
  if (!home) return std::nullopt;
  std::string path = *home;
  if (path.back() != '/') path += '/';
  path += fallback;
  return path;
}

std::string join_identifier(std::string base) {
  // back() needs a non-empty base; the paths from base_folder() start with '/', so that holds.
  if (base.back() != '/') base += '/';
  base += APP_IDENTIFIER;
  return base;
}

}  // namespace

std::variant<AppFolders, std::string> xdg_app_folders() {
  auto home = home_folder();
  auto config = base_folder("XDG_CONFIG_HOME", ".config", home);
  auto data = base_folder("XDG_DATA_HOME", ".local/share", home);
  auto cache = base_folder("XDG_CACHE_HOME", ".cache", home);
  // A missing home matters just when a default is needed: with all three variables absolute, this
  // succeeds without one.
  if (!config || !data || !cache) return std::string("home folder not found");
  return AppFolders{join_identifier(*config), join_identifier(*data), join_identifier(*cache)};
}

}  // namespace velmo
