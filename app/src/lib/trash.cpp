#include "trash.h"

#include <gio/gio.h>

#include <string>
#include <type_traits>

#include "lazy_library.h"

namespace velmo {
namespace {

// GIO is opened on the first move to the Trash rather than at start-up: with
// the libraries it brings it was a tenth of what the dynamic loader did at
// every start of the command driver, which rarely trashes a file. (The
// window shell has it loaded already, for GTK.)
struct Gio {
  decltype(&g_file_new_for_path) file_new_for_path = nullptr;
  decltype(&g_file_trash) file_trash = nullptr;
  decltype(&g_object_unref) object_unref = nullptr;
  decltype(&g_error_free) error_free = nullptr;
  std::string failure;  // why GIO could not be opened
};

const Gio& gio() {
  static const Gio api = [] {
    Gio g;
    LazyLibrary library("libgio-2.0.so.0", "GIO");
    // GObject's and GLib's functions are found among GIO's own libraries.
    library.load(g.file_new_for_path, "g_file_new_for_path");
    library.load(g.file_trash, "g_file_trash");
    library.load(g.object_unref, "g_object_unref");
    library.load(g.error_free, "g_error_free");
    g.failure = library.failure;
    return g;
  }();
  return api;
}

}  // namespace

std::optional<std::string> move_to_trash_with_gio(const std::string& path) {
  const Gio& g = gio();
  if (!g.failure.empty()) return path + ": " + g.failure;
  GFile* file = g.file_new_for_path(path.c_str());
  GError* error = nullptr;
  bool ok = g.file_trash(file, nullptr, &error);
  g.object_unref(file);
  if (ok) return std::nullopt;
  std::string message = path + ": " + (error && error->message ? error->message : "cannot move to the Trash");
  if (error) g.error_free(error);
  return message;
}

}  // namespace velmo
