/*
 * Checks the lookup from path to MIME type with one table of cases, both matches and refusals.
 */
#include "lib/image_types.h"

#include <gtest/gtest.h>

namespace velmo {
namespace {

TEST(ImageTypes, MimeByExtensionInAnyAsciiCase) {
  struct Case {
    std::string_view path;
    std::optional<std::string_view> mime;
  } cases[] = {
      {"a/B.PNG", "image/png"},     {"x.jpeg", "image/jpeg"}, {"/p/x.Jpg", "image/jpeg"},
      {"x.gif", "image/gif"},       {"x.webp", "image/webp"}, {"x.svg", "image/svg+xml"},
      {"/a.png/", "image/png"},     {".png", std::nullopt},   {"x.tiff", std::nullopt},
      {"x", std::nullopt},          {"x.", std::nullopt},     {"/a/b.png/..", std::nullopt},
      {"x.p\xFFng", std::nullopt},  {"x.png.bak", std::nullopt},
  };
  // The path is printed on a mismatch because all cases share this line. "x.png.bak" gives none,
  // since only the last extension counts.
  for (const Case& c : cases) EXPECT_EQ(image_mime_for_path(c.path), c.mime) << c.path;
}

}  // namespace
}  // namespace velmo
