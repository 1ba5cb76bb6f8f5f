/*
 * Registers each usable picture as a file in the ExportContext and builds the Glyve call that
 * names it. A formula's size is read in ex from its SVG start tag and turned into points before
 * the SVG's dimensions are rewritten for the registered copy. Where no picture can be had, a
 * formula writes its TeX itself, while images and diagrams may hand back none and leave the
 * fallback to the caller.
 */
#include "pdf/images.h"

#include <charconv>
#include <cmath>

#include "lib/text.h"
#include "pdf/escape.h"

namespace velmo {
namespace {

// A size in ex: white space around it and any trailing "ex" (repeated too)
// removed.
std::optional<double> read_ex(std::string_view text) {
  // The first trim lets the suffix test see the unit: " 2exex " becomes "2exex", then "2". A bare
  // "ex" leaves nothing to read as a number.
  text = trim_white_space(text);
  while (text.ends_with("ex")) text.remove_suffix(2);
  return read_finite_number(trim_white_space(text));
}

struct FormulaSize {
  double width_ex;
  double vertical_align_ex;
};

std::optional<FormulaSize> formula_size(std::string_view svg) {
  // Only the start tag counts, so attributes of nested elements are not mistaken for the
  // formula's. Without a '>' the whole text is searched.
  std::string_view tag = svg.substr(0, std::min(svg.find('>'), svg.size()));
  std::optional<TagAttribute> width = find_tag_attribute(tag, "width");
  std::optional<TagAttribute> height = find_tag_attribute(tag, "height");
  if (!width || !height) return std::nullopt;
  std::optional<double> w = read_ex(width->value);
  std::optional<double> h = read_ex(height->value);
  if (!w || !h || *w <= 0 || *h <= 0) return std::nullopt;
  double align = 0;
  if (std::optional<TagAttribute> style = find_tag_attribute(tag, "style")) {
    std::string_view rest = style->value;
    for (;;) {
      std::size_t semi = rest.find(';');
      std::string_view decl = trim_white_space(rest.substr(0, semi));
      constexpr std::string_view key = "vertical-align:";
      if (decl.starts_with(key)) {
        // The first readable value wins. An unreadable one is passed over, so "vertical-align: x;
        // vertical-align: 1ex" gives 1.
        if (std::optional<double> v = read_ex(decl.substr(key.size()))) {
          align = *v;
          break;
        }
      }
      // Tested after the declaration is read, so a last one without a semicolon still counts. It
      // must also precede the next step, where npos + 1 would wrap to 0 and the loop would never
      // end.
      if (semi == std::string_view::npos) break;
      rest.remove_prefix(semi + 1);
    }
  }
  return FormulaSize{*w, align};
}

std::vector<std::uint8_t> to_bytes(std::string_view text) { return {text.begin(), text.end()}; }

}  // namespace

std::optional<std::string> image_markup(ExportContext& ctx, std::string_view destination, std::string_view alt,
                                        std::string_view title) {
  std::optional<float> ratio;
  std::string_view trimmed = trim_white_space(alt);
  if (trimmed.find('.') != std::string_view::npos) {
    std::optional<float> f = read_finite_float(trimmed);
    // Both bounds are included: 0.1 and 4.0 are ratios, 4.01 is not. The dot required above keeps
    // a plain "1" as alternative text.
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
  // A size exists only if the key was found, so `found` may be dereferenced after this block.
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
    // Glyve's baseline takes the opposite sign to the SVG's vertical-align: -0.5ex becomes 2.70pt.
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

std::string two_decimals_text(double value) {
  // A formula without vertical-align arrives here as -5.4 * 0, which is negative zero and would
  // print its sign.
  if (value == 0) value = 0;  // no "-0.00"
  // The largest double has 309 digits before the point, so sign, point and two decimals still fit.
  char buf[400];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 2);
  if (ec != std::errc()) return "0.00";
  return std::string(buf, static_cast<std::size_t>(end - buf));
}

}  // namespace velmo
