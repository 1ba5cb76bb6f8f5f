/*
 * Loads an image that a document names by a relative path, and gives an SVG a width and height
 * taken from its viewBox. Loading runs in a fixed order: choose the file, resolve its links, check
 * that it lies under the document's folder, take the type from the resolved path, then open it and
 * check the open file again. The SVG part edits the opening tag as plain text. Failures carry no
 * message, just an empty result.
 */
#include "lib/document_images.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "glyve-utils/src/number_text.hpp"
#include "lib/assets.h"
#include "lib/file_io.h"
#include "lib/image_types.h"
#include "lib/path_guard.h"
#include "lib/text.h"

namespace velmo {
namespace {

// stat follows links, so a link to a regular file passes here; where it leads is checked later on
// the canonical path.
bool is_regular_file(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Also the list of accepted formats: a type without an extension here makes the load fail.
std::optional<std::string_view> in_memory_extension(std::string_view mime) {
  if (mime == "image/png") return "png";
  if (mime == "image/jpeg") return "jpg";
  if (mime == "image/gif") return "gif";
  if (mime == "image/webp") return "webp";
  if (mime == "image/svg+xml") return "svg";
  return std::nullopt;
}

}  // namespace

std::optional<std::string> canonical_path(const std::string& path) {
  // Given a null buffer, realpath allocates the result, which must be released with free. It fails
  // if the path does not exist.
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (!resolved) return std::nullopt;
  std::string out(resolved);
  std::free(resolved);
  return out;
}

// Compares text only, so both paths must already be canonical. The slash after the prefix matters:
// "/d/abc" is not inside "/d/ab". The folder itself does not count as inside. The root needs its
// own case because its slash is already part of the prefix.
bool lies_inside(std::string_view inner, std::string_view folder) {
  if (folder == "/") return inner.size() > 1 && inner[0] == '/';
  return inner.size() > folder.size() && inner.substr(0, folder.size()) == folder && inner[folder.size()] == '/';
}

// The range covers the leading space and the closing quote, so erasing it removes the attribute
// cleanly. In `<svg width="5"` the name width gives start 4, end 14 and value 5. The space in the
// needle keeps stroke-width from matching width.
std::optional<TagAttribute> find_tag_attribute(std::string_view tag, std::string_view name) {
  std::string needle = " " + std::string(name) + "=\"";
  std::size_t at = tag.find(needle);
  if (at == std::string_view::npos) return std::nullopt;
  std::size_t value_start = at + needle.size();
  std::size_t close = tag.find('"', value_start);
  if (close == std::string_view::npos) return std::nullopt;
  return TagAttribute{at, close + 1, tag.substr(value_start, close - value_start)};
}

std::optional<double> read_finite_number(std::string_view text) {
  std::optional<double> v = glyve::parse_f64(text);
  if (!v || !std::isfinite(*v)) return std::nullopt;
  return v;
}

std::optional<DocumentImage> load_document_image(std::string_view folder, std::string_view destination) {
  // Refuses absolute paths and anything with a colon, which covers URLs with a scheme but also
  // file names containing one.
  if (destination.empty() || destination.find(':') != std::string_view::npos || destination[0] == '/' ||
      destination[0] == '\\') {
    return std::nullopt;
  }
  std::string decoded = percent_decode(destination);
  if (!is_valid_utf8(decoded)) return std::nullopt;

  // The name as written is tried first, so a file really called "a%20b.png" wins over "a b.png".
  std::string chosen = join_path(folder, destination);
  if (!is_regular_file(chosen)) {
    chosen = join_path(folder, decoded);
    if (!is_regular_file(chosen)) return std::nullopt;
  }
  // Resolving both sides removes ".." and links, so a destination that leads out of the folder
  // fails the check below, whichever way it got there.
  std::optional<std::string> image = canonical_path(chosen);
  std::optional<std::string> root = canonical_path(std::string(folder));
  if (!image || !root || !lies_inside(*image, *root)) return std::nullopt;

  std::optional<std::string_view> mime = image_mime_for_path(*image);
  std::optional<std::string_view> extension = mime ? in_memory_extension(*mime) : std::nullopt;
  if (!extension) return std::nullopt;

  // The canonical path has no links left; O_NOFOLLOW keeps it so if the
  // last one is swapped for a link meanwhile, and O_NONBLOCK keeps a FIFO
  // put in its place from blocking the export.
  Fd fd(::open(image->c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  if (!fd.ok()) return std::nullopt;
  struct stat st {};
  // Asked of the open descriptor, so the answer concerns the very file that is read next, not
  // whatever the path names by now.
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) ||
      static_cast<std::uint64_t>(st.st_size) > MAX_DOCUMENT_IMAGE_BYTES) {
    return std::nullopt;
  }
  DocumentImage out{std::string(*extension), {}};
  // Asking for one byte more than the limit exposes a file that grew after fstat; stopping at the
  // limit would cut it silently.
  if (read_up_to(fd.get(), MAX_DOCUMENT_IMAGE_BYTES + 1, static_cast<std::size_t>(st.st_size), out.bytes) != 0 ||
      out.bytes.size() > MAX_DOCUMENT_IMAGE_BYTES) {
    return std::nullopt;
  }
  return out;
}

// Returns the rewritten opening tag without its '>', and the offset of that '>' in the original
// text. For `<svg width="100%" viewBox="0 0 40 20">` the old width is erased and the head becomes
// `<svg viewBox="0 0 40 20" width="40" height="20"`. A missing viewBox, a bad number, a count
// other than four or a size not above zero gives a default result.
SizedSvgHead svg_dimensions_head(std::string_view svg) {
  std::size_t gt = svg.find('>');
  if (gt == std::string_view::npos) return {};
  std::string tag(svg.substr(0, gt));
  std::optional<TagAttribute> view_box = find_tag_attribute(tag, "viewBox");
  if (!view_box) return {};
  std::vector<float> numbers;
  std::string_view rest = view_box->value;
  while (!rest.empty()) {
    std::size_t end = rest.find_first_of(" \t\n\r\f,");
    std::string_view piece = rest.substr(0, end);
    // Neighbouring separators, as in "0, 0", leave empty pieces, which are skipped.
    if (!piece.empty()) {
      std::optional<float> f = read_finite_float(piece);
      if (!f) return {};
      numbers.push_back(*f);
    }
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  if (numbers.size() != 4 || !(numbers[2] > 0) || !(numbers[3] > 0)) return {};
  for (std::string_view name : {"width", "height"}) {
    // Searched afresh for each name, since the first erase shifts the offsets behind it.
    if (std::optional<TagAttribute> a = find_tag_attribute(tag, name)) tag.erase(a->start, a->end - a->start);
  }
  tag += " width=\"" + float_text(numbers[2]) + "\" height=\"" + float_text(numbers[3]) + "\"";
  return {std::move(tag), gt};
}

std::string svg_dimensions(std::string_view svg) {
  SizedSvgHead sized = svg_dimensions_head(svg);
  sized.head += svg.substr(sized.rest);
  return sized.head;
}

std::optional<float> read_finite_float(std::string_view text) {
  std::optional<double> v = read_finite_number(text);
  if (!v) return std::nullopt;
  float f = static_cast<float>(*v);
  // A double such as 1e39 is finite but too large for a float, so finiteness is tested again after
  // narrowing.
  if (!std::isfinite(f)) return std::nullopt;
  return f;
}

std::string float_text(float value) {
  char buf[128];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  std::string_view shortest(buf, static_cast<std::size_t>(end - buf));
  // The shortest form may use an exponent: 0.00001 comes out as "1e-05" and is then written again
  // in fixed notation as "0.00001".
  if (ec == std::errc() && shortest.find('e') == std::string_view::npos) return std::string(shortest);
  auto [fixed_end, fixed_ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
  if (fixed_ec != std::errc()) return std::string(shortest);
  return std::string(buf, static_cast<std::size_t>(fixed_end - buf));
}

}  // namespace velmo
