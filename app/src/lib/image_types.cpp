/*
 * Finds an image MIME type by taking a path's last component, splitting off its extension and
 * searching a small table without regard to ASCII case.
 */
#include "image_types.h"

#include "path_guard.h"
#include "text.h"

namespace velmo {

namespace {

struct ImageType {
  std::string_view extension;
  std::string_view mime;
};

// A type added here also needs its extension in IMAGE_EXTENSIONS, a separate list.
constexpr ImageType IMAGE_TYPES[] = {
    {"png", "image/png"},   {"jpg", "image/jpeg"},  {"jpeg", "image/jpeg"},
    {"gif", "image/gif"},   {"webp", "image/webp"}, {"svg", "image/svg+xml"},
};

}  // namespace

std::optional<std::string_view> image_mime_for_path(std::string_view path) {
  std::string_view name = path_file_name(path);
  if (name.empty()) return std::nullopt;
  bool has = false;
  std::string_view ext = file_name_extension(name, has);
  if (!has || !is_valid_utf8(ext)) return std::nullopt;
  for (const ImageType& t : IMAGE_TYPES)
    if (ascii_iequals(ext, t.extension)) return t.mime;
  return std::nullopt;
}

}  // namespace velmo
