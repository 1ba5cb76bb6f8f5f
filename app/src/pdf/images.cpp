#include "pdf/images.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "glyve-utils/src/number_text.hpp"
#include "glyve-utils/src/unicode.hpp"
#include "lib/assets.h"
#include "lib/file_io.h"
#include "lib/image_types.h"
#include "lib/path_guard.h"
#include "lib/text.h"
#include "pdf/escape.h"

namespace velmo {
namespace {

bool is_regular_file(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::optional<std::string> canonical_path(const std::string& path) {
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (!resolved) return std::nullopt;
  std::string out(resolved);
  std::free(resolved);
  return out;
}

// Both paths canonical: `inner` lies below `folder`, component by component.
bool lies_inside(std::string_view inner, std::string_view folder) {
  if (folder == "/") return inner.size() > 1 && inner[0] == '/';
  return inner.size() > folder.size() && inner.substr(0, folder.size()) == folder && inner[folder.size()] == '/';
}

std::optional<std::string_view> in_memory_extension(std::string_view mime) {
  if (mime == "image/png") return "png";
  if (mime == "image/jpeg") return "jpg";
  if (mime == "image/gif") return "gif";
  if (mime == "image/webp") return "webp";
  if (mime == "image/svg+xml") return "svg";
  return std::nullopt;
}

// The value of the attribute `name` in a start tag: found only as a space,
// the name, "=" and a double quote; it runs to the next double quote.
struct Attribute {
  std::size_t start;  // of the leading space
  std::size_t end;    // after the closing quote
  std::string_view value;
};
std::optional<Attribute> find_attribute(std::string_view tag, std::string_view name) {
  std::string needle = " " + std::string(name) + "=\"";
  std::size_t at = tag.find(needle);
  if (at == std::string_view::npos) return std::nullopt;
  std::size_t value_start = at + needle.size();
  std::size_t close = tag.find('"', value_start);
  if (close == std::string_view::npos) return std::nullopt;
  return Attribute{at, close + 1, tag.substr(value_start, close - value_start)};
}

std::optional<double> read_number(std::string_view text) {
  std::optional<double> v = glyve::parse_f64(text);
  if (!v || !std::isfinite(*v)) return std::nullopt;
  return v;
}

// A size in ex: white space around it and any trailing "ex" (repeated too)
// removed.
std::optional<double> read_ex(std::string_view text) {
  text = trim_white_space(text);
  while (text.ends_with("ex")) text.remove_suffix(2);
  return read_number(trim_white_space(text));
}

std::optional<float> read_float(std::string_view text) {
  std::optional<double> v = read_number(text);
  if (!v) return std::nullopt;
  float f = static_cast<float>(*v);
  if (!std::isfinite(f)) return std::nullopt;
  return f;
}

struct FormulaSize {
  double width_ex;
  double vertical_align_ex;
};

std::optional<FormulaSize> formula_size(std::string_view svg) {
  std::string_view tag = svg.substr(0, std::min(svg.find('>'), svg.size()));
  std::optional<Attribute> width = find_attribute(tag, "width");
  std::optional<Attribute> height = find_attribute(tag, "height");
  if (!width || !height) return std::nullopt;
  std::optional<double> w = read_ex(width->value);
  std::optional<double> h = read_ex(height->value);
  if (!w || !h || *w <= 0 || *h <= 0) return std::nullopt;
  double align = 0;
  if (std::optional<Attribute> style = find_attribute(tag, "style")) {
    std::string_view rest = style->value;
    for (;;) {
      std::size_t semi = rest.find(';');
      std::string_view decl = trim_white_space(rest.substr(0, semi));
      constexpr std::string_view key = "vertical-align:";
      if (decl.starts_with(key)) {
        if (std::optional<double> v = read_ex(decl.substr(key.size()))) {
          align = *v;
          break;
        }
      }
      if (semi == std::string_view::npos) break;
      rest.remove_prefix(semi + 1);
    }
  }
  return FormulaSize{*w, align};
}

std::vector<std::uint8_t> to_bytes(std::string_view text) { return {text.begin(), text.end()}; }

}  // namespace

std::optional<DocumentImage> load_document_image(std::string_view folder, std::string_view destination) {
  if (destination.empty() || destination.find(':') != std::string_view::npos || destination[0] == '/' ||
      destination[0] == '\\') {
    return std::nullopt;
  }
  std::string decoded = percent_decode(destination);
  if (!is_valid_utf8(decoded)) return std::nullopt;

  std::string chosen = join_path(folder, destination);
  if (!is_regular_file(chosen)) {
    chosen = join_path(folder, decoded);
    if (!is_regular_file(chosen)) return std::nullopt;
  }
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
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) ||
      static_cast<std::uint64_t>(st.st_size) > MAX_DOCUMENT_IMAGE_BYTES) {
    return std::nullopt;
  }
  DocumentImage out{std::string(*extension), {}};
  if (read_up_to(fd.get(), MAX_DOCUMENT_IMAGE_BYTES + 1, static_cast<std::size_t>(st.st_size), out.bytes) != 0 ||
      out.bytes.size() > MAX_DOCUMENT_IMAGE_BYTES) {
    return std::nullopt;
  }
  return out;
}

std::string svg_dimensions(std::string_view svg) {
  std::size_t gt = svg.find('>');
  if (gt == std::string_view::npos) return std::string(svg);
  std::string tag(svg.substr(0, gt));
  std::optional<Attribute> view_box = find_attribute(tag, "viewBox");
  if (!view_box) return std::string(svg);
  std::vector<float> numbers;
  std::string_view rest = view_box->value;
  while (!rest.empty()) {
    std::size_t end = rest.find_first_of(" \t\n\r\f,");
    std::string_view piece = rest.substr(0, end);
    if (!piece.empty()) {
      std::optional<float> f = read_float(piece);
      if (!f) return std::string(svg);
      numbers.push_back(*f);
    }
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  if (numbers.size() != 4 || !(numbers[2] > 0) || !(numbers[3] > 0)) return std::string(svg);
  for (std::string_view name : {"width", "height"}) {
    if (std::optional<Attribute> a = find_attribute(tag, name)) tag.erase(a->start, a->end - a->start);
  }
  tag += " width=\"" + float_text(numbers[2]) + "\" height=\"" + float_text(numbers[3]) + "\"";
  tag += svg.substr(gt);
  return tag;
}

std::optional<std::string> image_markup(ExportContext& ctx, std::string_view destination, std::string_view alt,
                                        std::string_view title) {
  std::optional<float> ratio;
  std::string_view trimmed = trim_white_space(alt);
  if (trimmed.find('.') != std::string_view::npos) {
    std::optional<float> f = read_float(trimmed);
    if (f && *f >= 0.1f && *f <= 4.0f) ratio = f;
  }
  std::optional<DocumentImage> image;
  if (ctx.base_dir) image = load_document_image(*ctx.base_dir, destination);
  if (image) {
    std::string name = ctx.add_file("img", image->extension, std::move(image->bytes));
    std::string out = "#fitimg(";
    append_glyve_text(out, name);
    if (ratio) out += ", ratio: " + float_text(*ratio);
    if (!title.empty()) {
      out += ", caption: ";
      append_glyve_text(out, title);
    }
    out += ")";
    return out;
  }
  if (!ratio) return std::nullopt;
  std::string out = "#text(fill: luma(140))[";
  append_glyve_markup(out, "[image not found: " + std::string(destination) + "]");
  out += "]";
  return out;
}

void append_formula(ExportContext& ctx, std::string_view tex, bool display, std::string& out) {
  std::string key = formula_key(display, tex);
  auto found = ctx.formulas.find(key);
  std::optional<FormulaSize> size;
  if (found != ctx.formulas.end()) size = formula_size(found->second);
  if (!size) {
    out += "#raw(";
    append_glyve_text(out, tex);
    out += ")";
    return;
  }
  std::string name = ctx.add_file("math", "svg", to_bytes(svg_dimensions(found->second)));
  std::string width = two_decimals_text(POINTS_PER_EX * size->width_ex);
  if (display) {
    out += "#block(width: 100%, above: 0.9em, below: 0.9em, align(center, image(";
    append_glyve_text(out, name);
    out += ", width: " + width + "pt)))";
  } else {
    out += "#box(baseline: " + two_decimals_text(-POINTS_PER_EX * size->vertical_align_ex) + "pt, image(";
    append_glyve_text(out, name);
    out += ", width: " + width + "pt))";
  }
}

std::optional<std::string> diagram_markup(ExportContext& ctx, std::string_view info, std::string_view code) {
  if (!is_mermaid_info(info)) return std::nullopt;
  auto found = ctx.diagrams.find(trim_white_space(code));
  if (found == ctx.diagrams.end()) return std::nullopt;
  std::string name = ctx.add_file("diag", "svg", to_bytes(svg_dimensions(found->second)));
  std::string out = "#fitimg(";
  append_glyve_text(out, name);
  out += ")\n\n";
  return out;
}

std::string float_text(float value) {
  char buf[128];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  std::string_view shortest(buf, static_cast<std::size_t>(end - buf));
  if (ec == std::errc() && shortest.find('e') == std::string_view::npos) return std::string(shortest);
  auto [fixed_end, fixed_ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
  if (fixed_ec != std::errc()) return std::string(shortest);
  return std::string(buf, static_cast<std::size_t>(fixed_end - buf));
}

std::string two_decimals_text(double value) {
  if (value == 0) value = 0;  // no "-0.00"
  char buf[400];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 2);
  if (ec != std::errc()) return "0.00";
  return std::string(buf, static_cast<std::size_t>(end - buf));
}

}  // namespace velmo
