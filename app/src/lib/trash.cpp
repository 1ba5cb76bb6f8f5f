#include "trash.h"

#include <gio/gio.h>

namespace velmo {

std::optional<std::string> move_to_trash_with_gio(const std::string& path) {
  GFile* file = g_file_new_for_path(path.c_str());
  GError* error = nullptr;
  bool ok = g_file_trash(file, nullptr, &error);
  g_object_unref(file);
  if (ok) return std::nullopt;
  std::string message = path + ": " + (error && error->message ? error->message : "cannot move to the Trash");
  if (error) g_error_free(error);
  return message;
}

}  // namespace velmo
