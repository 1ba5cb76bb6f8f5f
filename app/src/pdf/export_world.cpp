/*
 * Everything the Glyve compiler asks for during an export is answered from memory. A world owns
 * its main source and its registered files, while the font faces and their book are built on first
 * use and then shared by all worlds of the process. A path that is not there comes back as an
 * error value.
 */
#include "pdf/export_world.h"

#include <mutex>
#include <utility>
#include <vector>

#include "glyve-assets/src/stored_fonts.hpp"
#include "glyve-library/src/foundations/dynamic.hpp"
#include "glyve-syntax/src/path.hpp"
#include "glyve/src/library_build.hpp"

namespace velmo {

namespace {

// The program's own bytes, handed to the font code without a copy.
class StoredFontBody final : public glyve::BytesBody {
 public:
  // Just the view is kept, so the bytes under it must outlive every font made from them.
  explicit StoredFontBody(std::span<const std::uint8_t> data) : data_(data) {}
  glyve::TypeId128 kind_id() const noexcept override { return glyve::type_id_of<StoredFontBody>(); }
  std::span<const std::uint8_t> data() const noexcept override { return data_; }

 private:
  std::span<const std::uint8_t> data_;
};

// A font collection starts with "ttcf" and holds its face count as a big-endian number at bytes 8
// to 11: 00 00 00 03 means three faces. Other data counts as one face. The size test has to come
// first, as it guards the reads after it.
std::uint32_t stored_face_count(std::span<const std::uint8_t> data) {
  if (data.size() < 12 || data[0] != 't' || data[1] != 't' || data[2] != 'c' || data[3] != 'f') return 1;
  return (std::uint32_t(data[8]) << 24) | (std::uint32_t(data[9]) << 16) | (std::uint32_t(data[10]) << 8) |
         std::uint32_t(data[11]);
}

struct StoredFaces {
  std::vector<glyve::Font> fonts;
  glyve::FontBook book;
};

// Threads that arrive during the first build wait for it to end. The object is never deleted, so
// references to its fonts and book stay valid until the process ends.
const StoredFaces& stored_faces() {
  static std::once_flag once;
  static StoredFaces* faces = nullptr;
  std::call_once(once, [] {
    auto* built = new StoredFaces;
    for (const glyve::assets::StoredFont& stored : glyve::assets::stored_fonts()) {
      // Made once per stored file, so all faces of a collection share one body.
      const glyve::Bytes data =
          glyve::Bytes::from_body(glyve::make_counted<StoredFontBody>(stored.data));
      const std::uint32_t count = stored_face_count(stored.data);
      for (std::uint32_t index = 0; index < count; ++index) {
        auto font = glyve::font_load(data, index);
        // A face that does not load is left out and the later ones move up, so an index counts
        // usable faces, not table entries.
        if (font) built->fonts.push_back(std::move(font).value());
      }
    }
    // Built from the finished list, because a position in the book must name the same face as that
    // index in font().
    built->book = glyve::FontBook::from_fonts(built->fonts);
    faces = built;
  });
  return *faces;
}

// The searched path of a file the host does not have: the virtual path
// without its leading slash, whatever the package.
glyve::FileError export_not_found(glyve::FileId id) {
  return glyve::FileError::not_found(glyve::Str(glyve::file_id_vpath(id).rootless()));
}

}  // namespace

glyve::FileId export_main_id() {
  static const glyve::FileId id = glyve::file_id_new(std::nullopt, glyve::virtual_path_new("/main.glv").value()).value();
  return id;
}

std::span<const glyve::Font> export_fonts() { return stored_faces().fonts; }

ExportWorld::ExportWorld(glyve::Source main, Files files) : main_(std::move(main)), files_(std::move(files)) {}

glyve::LibraryRef ExportWorld::library() const { return glyve::library(); }

const glyve::FontBook& ExportWorld::book() const { return stored_faces().book; }

glyve::FileId ExportWorld::main() const { return main_.id(); }

// Registered files are not offered as sources: "img0.png" is found by file() but not here.
glyve::FileResult ExportWorld::source(glyve::FileId id) const {
  if (id == main_.id()) return main_;
  return glyve::err(export_not_found(id));
}

glyve::BytesResult ExportWorld::file(glyve::FileId id) const {
  if (id == main_.id()) {
    const std::string_view text = main_.text();
    return glyve::Bytes::from_span(
        std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  }
  // Files are registered without a leading slash, so "/img0.png" has to be looked up as
  // "img0.png".
  auto found = files_.find(glyve::file_id_vpath(id).rootless());
  if (found == files_.end()) return glyve::err(export_not_found(id));
  return found->second;
}

std::optional<glyve::Font> ExportWorld::font(std::uint64_t index) const {
  const std::vector<glyve::Font>& fonts = stored_faces().fonts;
  if (index >= fonts.size()) return std::nullopt;
  return fonts[index];
}

}  // namespace velmo
