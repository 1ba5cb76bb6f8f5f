/*
 * These tests check what an export world serves and what it refuses. One asks for the main source,
 * a registered image and paths that do not exist; one compares the stored faces with a table of
 * names in the test data; the last asks for the font book from two threads. The font tests
 * register empty bytes as the image, since they read no file.
 */
#include "pdf/export_world.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "glyve-assets/src/stored_fonts.hpp"
#include "glyve-syntax/src/package.hpp"
#include "glyve-syntax/src/path.hpp"

namespace velmo {
namespace {

// Both results are unwrapped at once, so this is for well-formed paths. Without a package the id
// is of the same kind as the main file's.
glyve::FileId file_id(const char* path, std::optional<glyve::PackageSpec> package = std::nullopt) {
  return glyve::file_id_new(std::move(package), glyve::virtual_path_new(path).value()).value();
}

ExportWorld world_with_image(const glyve::Bytes& image) {
  ExportWorld::Files files;
  files.emplace("img0.png", image);
  return ExportWorld(glyve::source_new(export_main_id(), std::string_view("= Title\n")), std::move(files));
}

TEST(ExportWorld, ServesMainAndRegisteredFilesOnly) {
  const glyve::Bytes image = glyve::Bytes::from_vector({0x89, 'P', 'N', 'G'});
  const ExportWorld world = world_with_image(image);

  EXPECT_EQ(world.main(), export_main_id());
  EXPECT_EQ(glyve::file_id_vpath(world.main()).rootless(), "main.glv");
  auto main = world.source(world.main());
  ASSERT_TRUE(main);
  EXPECT_EQ(main.value().text(), "= Title\n");
  auto main_bytes = world.file(world.main());
  ASSERT_TRUE(main_bytes);
  EXPECT_EQ(main_bytes.value().text().value(), "= Title\n");

  auto found = world.file(file_id("/img0.png"));
  ASSERT_TRUE(found);
  // The world must hand out the registered body itself, not equal bytes in a new one.
  EXPECT_TRUE(found.value().same_body(image));

  // The whole path counts, so the image's name inside another folder is not a match. For a file of
  // a package, the message shows the path and leaves the package out.
  struct Case {
    glyve::FileId id;
    const char* message;
  } missing[] = {
      {file_id("/sub/img0.png"), "file not found (searched at sub/img0.png)"},
      {file_id("/lib.glv", glyve::PackageSpec{glyve::Str("preview"), glyve::Str("pkg"), {0, 1, 0}}),
       "file not found (searched at lib.glv)"},
  };
  for (const Case& c : missing) {
    auto result = world.file(c.id);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message(), c.message);
  }
  auto other_source = world.source(file_id("/img0.png"));
  ASSERT_FALSE(other_source);
  EXPECT_EQ(other_source.error().message(), "file not found (searched at img0.png)");
  EXPECT_EQ(world.today(std::nullopt), std::nullopt);
  EXPECT_EQ(world.today(2), std::nullopt);
}

// The fields stand in the order of the table's columns. A "-" in a typographic field means that
// the plain family or subfamily name applies.
struct NameRow {
  std::string file, family, subfamily, typographic_family, typographic_subfamily;
  int weight = 0;
};

// Splitting at single tabs keeps an empty field in its place instead of shifting the later
// columns. A table that cannot be opened gives no rows, which the caller's check for 20 catches.
std::vector<NameRow> stored_font_names() {
  std::ifstream in(VELMO_PDF_TESTDATA "/stored_font_names.tsv");
  std::vector<NameRow> rows;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    NameRow row;
    std::string weight;
    std::getline(fields, row.file, '\t');
    std::getline(fields, row.family, '\t');
    std::getline(fields, row.subfamily, '\t');
    std::getline(fields, row.typographic_family, '\t');
    std::getline(fields, row.typographic_subfamily, '\t');
    std::getline(fields, weight, '\t');
    row.weight = std::stoi(weight);
    rows.push_back(row);
  }
  return rows;
}

// One index is used for the table row, the stored file and the world's face. That works while each
// file holds exactly one face that loads: a skipped face would shift all the later ones.
TEST(ExportWorld, StoredFacesInTableOrderWithoutCopies) {
  const std::vector<NameRow> rows = stored_font_names();
  ASSERT_EQ(rows.size(), 20u);
  const ExportWorld world = world_with_image({});
  const auto stored = glyve::assets::stored_fonts();
  ASSERT_EQ(stored.size(), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const NameRow& row = rows[i];
    SCOPED_TRACE(row.file);
    EXPECT_EQ(stored[i].file, row.file);
    std::optional<glyve::Font> font = world.font(i);
    ASSERT_TRUE(font);
    // The face reads the program's own bytes.
    EXPECT_EQ(font->data().data().data(), stored[i].data.data());
    EXPECT_EQ(font->index(), 0u);
    const glyve::FontInfo& info = font->info();
    // The two names fall back separately, so a font may have a typographic family and still use
    // its plain subfamily.
    const std::string& family = row.typographic_family != "-" ? row.typographic_family : row.family;
    const std::string& style = row.typographic_subfamily != "-" ? row.typographic_subfamily : row.subfamily;
    EXPECT_EQ(info.family, family);
    // Oblique is looked for first and wins if a style name holds both words; a name with neither,
    // such as "Bold", means Normal.
    const glyve::FontStyle expected = style.find("Oblique") != std::string::npos  ? glyve::FontStyle::Oblique
                                      : style.find("Italic") != std::string::npos ? glyve::FontStyle::Italic
                                                                                   : glyve::FontStyle::Normal;
    EXPECT_EQ(info.variant.style, expected);
    EXPECT_EQ(info.variant.weight.value, row.weight);
    // The book and font() must agree on positions, since a face chosen in the book is then fetched
    // by its index.
    EXPECT_EQ(world.book().infos()[i], info);
  }
  // 20 is the first index past the end. The largest value would show an index that is narrowed or
  // wraps around before the comparison.
  EXPECT_EQ(world.font(20), std::nullopt);
  EXPECT_EQ(world.font(UINT64_MAX), std::nullopt);
  EXPECT_EQ(world.book().infos().size(), 20u);
  // The engine's name for the math family finds the stored math faces.
  const auto* math = world.book().family("new computer modern math");
  ASSERT_NE(math, nullptr);
  EXPECT_EQ(math->size(), 2u);
}

TEST(ExportWorld, BookBuiltOnceAcrossThreads) {
  const ExportWorld a = world_with_image({});
  std::atomic<const glyve::FontBook*> seen[2] = {nullptr, nullptr};
  std::thread first([&] { seen[0] = &a.book(); });
  // This world is a temporary that is gone once the statement ends. The stored address is still
  // good because the book belongs to the process, not to the world.
  std::thread second([&] { seen[1] = &ExportWorld(glyve::source_new(export_main_id(), std::string_view("")), {}).book(); });
  first.join();
  second.join();
  // Equal addresses, not just equal contents, show that there is a single book. Both threads are
  // joined before the values are read.
  EXPECT_EQ(seen[0].load(), seen[1].load());
  EXPECT_EQ(seen[0].load(), &a.book());
  EXPECT_EQ(a.library().hash(), ExportWorld(glyve::source_new(export_main_id(), std::string_view("")), {}).library().hash());
}

}  // namespace
}  // namespace velmo
