/*
 * Turns the text of a CSS colour into 8-bit red, green and blue with an alpha from 0 to 1.
 * `parse_color` trims and lowercases the text, then tries in turn a hex form, a function form and
 * a keyword, and a text that starts like one form is not tried as a later one. Function arguments
 * are cut apart first and then read one by one by small helpers that report failure as an empty
 * optional, which the parser passes on. Nothing is kept between calls, and the only shared data is
 * the constant keyword table.
 */
#include "glyve-pdf/src/image/svg_css.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "glyve-pdf/src/image/svg_geom.hpp"
#include "glyve-svg/src/svg_sheet.hpp"

namespace glyve::svgdraw {

namespace {

// Lists the CSS white space characters itself, so the result does not depend on the locale as that
// of isspace would.
bool css_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

std::string_view css_trim(std::string_view s) { return svg::svg_css_trim(s); }

// `rgb` is packed as 0xRRGGBB. Names must be in lower case, because the text is lowercased before
// the search, and a new entry has to go in its strcmp place: "darkgreen" stands between "darkgray"
// and "darkgrey".
struct NamedColor {
    const char* name;
    uint32_t rgb;
};

// The CSS colour keywords, sorted for binary search.
constexpr NamedColor kColors[] = {
    {"aliceblue", 0xf0f8ff}, {"antiquewhite", 0xfaebd7}, {"aqua", 0x00ffff}, {"aquamarine", 0x7fffd4},
    {"azure", 0xf0ffff}, {"beige", 0xf5f5dc}, {"bisque", 0xffe4c4}, {"black", 0x000000},
    {"blanchedalmond", 0xffebcd}, {"blue", 0x0000ff}, {"blueviolet", 0x8a2be2}, {"brown", 0xa52a2a},
    {"burlywood", 0xdeb887}, {"cadetblue", 0x5f9ea0}, {"chartreuse", 0x7fff00}, {"chocolate", 0xd2691e},
    {"coral", 0xff7f50}, {"cornflowerblue", 0x6495ed}, {"cornsilk", 0xfff8dc}, {"crimson", 0xdc143c},
    {"cyan", 0x00ffff}, {"darkblue", 0x00008b}, {"darkcyan", 0x008b8b}, {"darkgoldenrod", 0xb8860b},
    {"darkgray", 0xa9a9a9}, {"darkgreen", 0x006400}, {"darkgrey", 0xa9a9a9}, {"darkkhaki", 0xbdb76b},
    {"darkmagenta", 0x8b008b}, {"darkolivegreen", 0x556b2f}, {"darkorange", 0xff8c00}, {"darkorchid", 0x9932cc},
    {"darkred", 0x8b0000}, {"darksalmon", 0xe9967a}, {"darkseagreen", 0x8fbc8f}, {"darkslateblue", 0x483d8b},
    {"darkslategray", 0x2f4f4f}, {"darkslategrey", 0x2f4f4f}, {"darkturquoise", 0x00ced1}, {"darkviolet", 0x9400d3},
    {"deeppink", 0xff1493}, {"deepskyblue", 0x00bfff}, {"dimgray", 0x696969}, {"dimgrey", 0x696969},
    {"dodgerblue", 0x1e90ff}, {"firebrick", 0xb22222}, {"floralwhite", 0xfffaf0}, {"forestgreen", 0x228b22},
    {"fuchsia", 0xff00ff}, {"gainsboro", 0xdcdcdc}, {"ghostwhite", 0xf8f8ff}, {"gold", 0xffd700},
    {"goldenrod", 0xdaa520}, {"gray", 0x808080}, {"green", 0x008000}, {"greenyellow", 0xadff2f},
    {"grey", 0x808080}, {"honeydew", 0xf0fff0}, {"hotpink", 0xff69b4}, {"indianred", 0xcd5c5c},
    {"indigo", 0x4b0082}, {"ivory", 0xfffff0}, {"khaki", 0xf0e68c}, {"lavender", 0xe6e6fa},
    {"lavenderblush", 0xfff0f5}, {"lawngreen", 0x7cfc00}, {"lemonchiffon", 0xfffacd}, {"lightblue", 0xadd8e6},
    {"lightcoral", 0xf08080}, {"lightcyan", 0xe0ffff}, {"lightgoldenrodyellow", 0xfafad2}, {"lightgray", 0xd3d3d3},
    {"lightgreen", 0x90ee90}, {"lightgrey", 0xd3d3d3}, {"lightpink", 0xffb6c1}, {"lightsalmon", 0xffa07a},
    {"lightseagreen", 0x20b2aa}, {"lightskyblue", 0x87cefa}, {"lightslategray", 0x778899},
    {"lightslategrey", 0x778899}, {"lightsteelblue", 0xb0c4de}, {"lightyellow", 0xffffe0}, {"lime", 0x00ff00},
    {"limegreen", 0x32cd32}, {"linen", 0xfaf0e6}, {"magenta", 0xff00ff}, {"maroon", 0x800000},
    {"mediumaquamarine", 0x66cdaa}, {"mediumblue", 0x0000cd}, {"mediumorchid", 0xba55d3},
    {"mediumpurple", 0x9370db}, {"mediumseagreen", 0x3cb371}, {"mediumslateblue", 0x7b68ee},
    {"mediumspringgreen", 0x00fa9a}, {"mediumturquoise", 0x48d1cc}, {"mediumvioletred", 0xc71585},
    {"midnightblue", 0x191970}, {"mintcream", 0xf5fffa}, {"mistyrose", 0xffe4e1}, {"moccasin", 0xffe4b5},
    {"navajowhite", 0xffdead}, {"navy", 0x000080}, {"oldlace", 0xfdf5e6}, {"olive", 0x808000},
    {"olivedrab", 0x6b8e23}, {"orange", 0xffa500}, {"orangered", 0xff4500}, {"orchid", 0xda70d6},
    {"palegoldenrod", 0xeee8aa}, {"palegreen", 0x98fb98}, {"paleturquoise", 0xafeeee},
    {"palevioletred", 0xdb7093}, {"papayawhip", 0xffefd5}, {"peachpuff", 0xffdab9}, {"peru", 0xcd853f},
    {"pink", 0xffc0cb}, {"plum", 0xdda0dd}, {"powderblue", 0xb0e0e6}, {"purple", 0x800080},
    {"red", 0xff0000}, {"rosybrown", 0xbc8f8f}, {"royalblue", 0x4169e1}, {"saddlebrown", 0x8b4513},
    {"salmon", 0xfa8072}, {"sandybrown", 0xf4a460}, {"seagreen", 0x2e8b57}, {"seashell", 0xfff5ee},
    {"sienna", 0xa0522d}, {"silver", 0xc0c0c0}, {"skyblue", 0x87ceeb}, {"slateblue", 0x6a5acd},
    {"slategray", 0x708090}, {"slategrey", 0x708090}, {"snow", 0xfffafa}, {"springgreen", 0x00ff7f},
    {"steelblue", 0x4682b4}, {"tan", 0xd2b48c}, {"teal", 0x008080}, {"thistle", 0xd8bfd8},
    {"tomato", 0xff6347}, {"turquoise", 0x40e0d0}, {"violet", 0xee82ee}, {"wheat", 0xf5deb3},
    {"white", 0xffffff}, {"whitesmoke", 0xf5f5f5}, {"yellow", 0xffff00}, {"yellowgreen", 0x9acd32},
};

// Clamps first and rounds afterwards, so 300 gives 255, −5 gives 0 and 127.5 gives 128.
uint8_t css_byte(double v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 255.0))); }

// A component of rgb(): a number 0–255 or a percentage.
std::optional<double> css_channel(std::string_view s) {
    s = css_trim(s);
    const bool percent = !s.empty() && s.back() == '%';
    if (percent) s.remove_suffix(1);
    // `take_number` moves `s` past the number it reads, so whatever is left besides space is junk:
    // "12px" fails here.
    std::optional<double> v = take_number(s);
    if (!v || !css_trim(s).empty()) return std::nullopt;
    // "50%" becomes 127.5, and no rounding or clamping happens yet: that is left to `css_byte`.
    return percent ? *v * 255 / 100 : *v;
}

// Reads a number or a percentage like `css_channel`, but on a scale of 0 to 1, and clamps at once:
// "50%" gives 0.5 and "3" gives 1.
std::optional<double> css_alpha(std::string_view s) {
    s = css_trim(s);
    const bool percent = !s.empty() && s.back() == '%';
    if (percent) s.remove_suffix(1);
    std::optional<double> v = take_number(s);
    if (!v || !css_trim(s).empty()) return std::nullopt;
    return std::clamp(percent ? *v / 100 : *v, 0.0, 1.0);
}

// Cuts the text between the parentheses into trimmed arguments. "1 2 3 / 50%" and "1, 2, 3, 50%"
// both give four. The results are views into `s`, so the caller's string has to outlive them.
std::vector<std::string_view> css_args(std::string_view s) {
    std::vector<std::string_view> out;
    // Commas, or the space-separated form with "/" before the alpha.
    const bool commas = s.find(',') != std::string_view::npos;
    std::size_t at = 0;
    while (at < s.size()) {
        while (at < s.size() && (css_space(s[at]) || (!commas && s[at] == '/'))) ++at;
        if (at >= s.size()) break;
        std::size_t end = at;
        if (commas) {
            end = s.find(',', at);
            if (end == std::string_view::npos) end = s.size();
        } else {
            while (end < s.size() && !css_space(s[end]) && s[end] != '/') ++end;
        }
        out.push_back(css_trim(s.substr(at, end - at)));
        // In the comma form the comma itself is stepped over. In the other form the separator is
        // left for the skipping loop at the top.
        at = end + (commas ? 1 : 0);
    }
    return out;
}

// One channel of an HSL colour, between `m1` and `m2`. The caller shifts the hue by a third of a
// turn for red and blue, so `h` may lie just outside 0 to 1 and is brought back by one turn. Over
// the turn the value rises during the first sixth, stays at `m2` up to a half, falls until two
// thirds and then stays at `m1`.
double css_hue(double h, double m1, double m2) {
    if (h < 0) h += 1;
    if (h > 1) h -= 1;
    if (h * 6 < 1) return m1 + (m2 - m1) * h * 6;
    if (h * 2 < 1) return m2;
    if (h * 3 < 2) return m1 + (m2 - m1) * (2.0 / 3 - h) * 6;
    return m1;
}

} // namespace

std::optional<Rgba> parse_color(std::string_view text) {
    // A copy, because the text is changed below. The views taken further down point into it and
    // are used only within this call.
    std::string s(css_trim(text));
    // Only the letters A to Z are changed, by setting bit 0x20, so bytes of other characters stay
    // as they are. Hex digits, function names and keywords can then be compared in lower case
    // alone.
    std::transform(s.begin(), s.end(), s.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? char(c | 0x20) : c; });
    if (s.empty()) return std::nullopt;
    if (s[0] == '#') {
        const std::string_view h = std::string_view(s).substr(1);
        const auto hex = [](char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1; };
        // All digits are checked before any is used, so the −1 for a bad one can't get into the
        // sums below.
        for (char c : h)
            if (hex(c) < 0) return std::nullopt;
        if (h.size() == 3 || h.size() == 4) {
            // In the short form each digit stands for a doubled one, and times 17 does that: "c"
            // is 12, and 12 · 17 is 204, or 0xcc.
            Rgba c{uint8_t(hex(h[0]) * 17), uint8_t(hex(h[1]) * 17), uint8_t(hex(h[2]) * 17), 1};
            if (h.size() == 4) c.a = float(hex(h[3]) * 17) / 255;
            return c;
        }
        if (h.size() == 6 || h.size() == 8) {
            // `i` is the position of the first of two digits, not the number of the byte.
            const auto byte = [&](int i) { return uint8_t(hex(h[i]) * 16 + hex(h[i + 1])); };
            Rgba c{byte(0), byte(2), byte(4), 1};
            if (h.size() == 8) c.a = float(byte(6)) / 255;
            return c;
        }
        return std::nullopt;
    }
    const std::size_t open = s.find('(');
    if (open != std::string::npos) {
        if (s.back() != ')') return std::nullopt;
        const std::string_view fn = css_trim(std::string_view(s).substr(0, open));
        // Takes what lies between the parentheses. For "rgb(1,2,3)" `open` is 3 and the size 10,
        // which leaves the 5 characters "1,2,3". The check for ")" above guarantees that at least
        // two characters remain, so the subtraction can't wrap.
        const std::vector<std::string_view> args = css_args(std::string_view(s).substr(open + 1, s.size() - open - 2));
        if (args.size() != 3 && args.size() != 4) return std::nullopt;
        double alpha = 1;
        if (args.size() == 4) {
            std::optional<double> a = css_alpha(args[3]);
            if (!a) return std::nullopt;
            alpha = *a;
        }
        // The names with and without the "a" are treated alike, so the number of arguments alone
        // decides whether there is an alpha.
        if (fn == "rgb" || fn == "rgba") {
            std::optional<double> r = css_channel(args[0]), g = css_channel(args[1]), b = css_channel(args[2]);
            if (!r || !g || !b) return std::nullopt;
            return Rgba{css_byte(*r), css_byte(*g), css_byte(*b), float(alpha)};
        }
        if (fn == "hsl" || fn == "hsla") {
            std::string_view hs = args[0];
            if (hs.size() > 3 && hs.substr(hs.size() - 3) == "deg") hs.remove_suffix(3);
            std::optional<double> h = take_number(hs);
            std::string_view ss = args[1], ls = args[2];
            if (!ss.empty() && ss.back() == '%') ss.remove_suffix(1);
            if (!ls.empty() && ls.back() == '%') ls.remove_suffix(1);
            std::optional<double> sat = take_number(ss), light = take_number(ls);
            if (!h || !sat || !light) return std::nullopt;
            // fmod keeps the sign of its argument, so one turn is added and the remainder taken
            // again: −30 gives 330, and the result is a fraction of a turn from 0 up to but not
            // including 1.
            const double hh = std::fmod(std::fmod(*h, 360) + 360, 360) / 360;
            const double sv = std::clamp(*sat / 100, 0.0, 1.0), lv = std::clamp(*light / 100, 0.0, 1.0);
            // `m2` is the highest and `m1` the lowest channel value, with the lightness halfway
            // between them. For hsl(120, 100%, 25%) they are 0.5 and 0, and the colour comes out
            // as 0, 128, 0.
            const double m2 = lv <= 0.5 ? lv * (sv + 1) : lv + sv - lv * sv;
            const double m1 = lv * 2 - m2;
            return Rgba{css_byte(css_hue(hh + 1.0 / 3, m1, m2) * 255), css_byte(css_hue(hh, m1, m2) * 255),
                        css_byte(css_hue(hh - 1.0 / 3, m1, m2) * 255), float(alpha)};
        }
        return std::nullopt;
    }
    // Handled apart from the table, whose entries have no alpha and come out opaque.
    if (s == "transparent") return Rgba{0, 0, 0, 0};
    const auto* end = std::end(kColors);
    // Finds the first name that is not less than `s`, which is only a candidate: for "bluish" it
    // is "brown".
    const auto* it = std::lower_bound(std::begin(kColors), end, s,
                                      [](const NamedColor& c, const std::string& k) { return std::strcmp(c.name, k.c_str()) < 0; });
    // The test for the end must come first, since a text that sorts after "yellowgreen" leaves no
    // entry to look at.
    if (it == end || s != it->name) return std::nullopt;
    // The casts keep the low byte after each shift: 0xff8c00 moved by 8 is 0xff8c, which leaves
    // 0x8c for green.
    return Rgba{uint8_t(it->rgb >> 16), uint8_t(it->rgb >> 8), uint8_t(it->rgb), 1};
}

} // namespace glyve::svgdraw
