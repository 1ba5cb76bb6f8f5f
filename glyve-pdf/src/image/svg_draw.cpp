/*
 * Turns a parsed SVG tree into PDF drawing operators, either inside a form that is reused when the
 * same image comes again, or straight onto the surface of a font glyph. A Drawer first indexes its
 * tree (ids, parents, style sheets), then walks it from the top. For an element it cascades a
 * style from the parent's, pushes transforms and clips through a Scope, resolves paints against
 * the shape's bounds and emits paths, glyphs or images. The Target carries the surface together
 * with a tracked transform, so the two must change together. A shared element budget and a stack
 * of references being expanded keep the walk finite when elements refer to one another.
 */
#include "glyve-pdf/src/image/svg_draw.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "glyve-pdf/src/image/svg_css.hpp"
#include "glyve-pdf/src/image/svg_geom.hpp"
#include "glyve-pdf/src/image/svg_shape.hpp"
#include "glyve-svg/src/svg_sheet.hpp"
#include "glyve-utils/src/stack.hpp"
#include "glyve-utils/src/unicode.hpp"

namespace glyve {

namespace svgdraw {

namespace {

using svg::SvgNode;
using Decl = svg::SvgDecl;
using ParentMap = std::unordered_map<const SvgNode*, const SvgNode*>;

// Caps chains of `use` inside `use` that never repeat a node, which the cycle check cannot stop.
// At a depth of 32 a further `use` draws nothing.
constexpr int kMaxUseDepth = 32;
// Links followed from one gradient or pattern to its templates. With the starting node a chain
// holds at most 17 nodes.
constexpr int kMaxHrefChain = 16;

// A fill or stroke as declared, not yet resolved. `Current` and `Url` stay symbolic through
// inheritance, because the colour is read from the element that paints and a gradient or pattern
// may need that element's bounds.
struct PaintSpec {
    enum class Kind : uint8_t { None, Color, Current, Url };
    Kind kind = Kind::None;
    Rgba color;
    // The id inside `url()`, without quotes or a leading `#`. An empty id finds no element.
    std::string url;
    // A `url()`'s fallback: none given (the paint is then none as well),
    // or a colour, `none` or `currentColor`.
    bool has_fallback = false;
    Kind fallback = Kind::None;
    Rgba fallback_color;
};

// Which point of a text chunk sits at its starting x.
enum class Anchor : uint8_t { Start, Middle, End };
// The CSS baseline keywords folded into the cases draw_text can place. `Auto` is the alphabetic
// baseline, and for `alignment` it also means that `dominant` decides.
enum class Baseline : uint8_t { Auto, Middle, Central, Hanging, Before, After };

// The computed properties of one element. cascade() copies the parent's Style whole and then calls
// reset_own(), so a new field is inherited unless it is also reset there.
struct Style {
    // Inherited.
    PaintSpec fill{PaintSpec::Kind::Color, Rgba{0, 0, 0, 1}, {}, false, PaintSpec::Kind::None, {}};
    // Defaults to no paint, unlike the fill, which defaults to opaque black.
    PaintSpec stroke;
    float fill_opacity = 1;
    float stroke_opacity = 1;
    pdfw::FillRule fill_rule = pdfw::FillRule::NonZero;
    pdfw::FillRule clip_rule = pdfw::FillRule::NonZero;
    // In user units; zero turns the stroke off in stroke_of().
    double stroke_width = 1;
    pdfw::LineCap cap = pdfw::LineCap::Butt;
    pdfw::LineJoin join = pdfw::LineJoin::Miter;
    double miter = 4;
    // Dash and gap lengths in user units, none of them negative. Empty means a solid line.
    std::vector<double> dash;
    double dash_offset = 0;
    Rgba color{0, 0, 0, 1};
    double font_size = 16;
    // Extra advance in user units, added once for each glyph cluster.
    double letter_spacing = 0;
    Anchor anchor = Anchor::Start;
    Baseline dominant = Baseline::Auto;
    // Inherited, so a child of a hidden group can show itself again. `display` differs: when false
    // it ends the walk of the whole subtree.
    bool visible = true;
    // Ids of `marker` elements; empty for none.
    std::string marker_start, marker_mid, marker_end;
    // Not inherited.
    float opacity = 1;
    // Id of the `clipPath` element; empty for none.
    std::string clip_path;
    bool display = true;
    Rgba stop_color{0, 0, 0, 1};
    float stop_opacity = 1;
    bool overflow_visible = false;
    Baseline alignment = Baseline::Auto;

    // Puts the non-inherited properties back to their initial values, which must match the
    // initialisers above. Without it a group's opacity of 0.5 would be applied to the group and
    // then again to its children.
    void reset_own() {
        opacity = 1;
        clip_path.clear();
        display = true;
        stop_color = Rgba{0, 0, 0, 1};
        stop_opacity = 1;
        overflow_visible = false;
        alignment = Baseline::Auto;
    }
};

// The size that percentages refer to, in the user units of the content inside it.
struct Viewport {
    double w = 100;
    double h = 100;
    // The reference length for percentages that are neither horizontal nor vertical, such as a
    // radius or stroke width. For 300 by 400 it is sqrt((90000 + 160000) / 2), about 353.6; for a
    // square it is the side.
    double diag() const { return std::sqrt((w * w + h * h) / 2); }
};

// Where drawing goes: the surface, its transform since the surface's own
// space, and the surface's area in that space (for group bounds).
struct Target {
    // Not owned.
    pdfw::Surface* s = nullptr;
    // Must mirror what has been pushed on `s`. draw_inner() inverts it to bring `area` into user
    // space, so a transform pushed outside a Scope would give opacity groups a wrong box.
    pdfw::Transform ctm;
    pdfw::Rect area;
};

// Pushes undone on leaving a scope, with the tracked transform restored.
class Scope {
public:
    // Keeps a reference, so the Target must outlive the scope. Scopes on one Target must end in
    // reverse order of creation, as nested blocks do, because pops are counted and not matched to
    // their pushes.
    explicit Scope(Target& t) : t_(t), saved_(t.ctm) {}
    ~Scope() {
        for (int i = 0; i < pushes_; ++i) t_.s->pop();
        t_.ctm = saved_;
    }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
    void transform(const pdfw::Transform& m) {
        // An identity pushes nothing and so owes no pop.
        if (m.is_identity()) return;
        t_.s->push_transform(m);
        // The new transform goes on the inner side: points pass through `m` first, then through
        // what was there before.
        t_.ctm = pdfw::concat(t_.ctm, m);
        ++pushes_;
    }
    // The path is read in the space current at this moment, so the order of clip() and transform()
    // calls matters. The tracked transform is unaffected.
    void clip(const pdfw::Path& p, pdfw::FillRule rule) {
        t_.s->push_clip(p, rule);
        ++pushes_;
    }

private:
    Target& t_;
    pdfw::Transform saved_;
    int pushes_ = 0;
};

// Elements that may still be visited. It is spent by draw_element() and bounds() and shared with
// nested SVG images, so the total stays bounded however the content fans out. At zero the rest is
// left out without an error.
struct Budget {
    std::size_t left = svg::kSvgMaxElements;
};

// Reads a number that must fill the whole string, apart from trailing white space, so a number
// followed by a unit is refused. Infinities and NaN are refused too.
std::optional<float> draw_number(std::string_view v) {
    std::optional<double> d = take_number(v);
    if (!d || !svg::svg_css_trim(v).empty() || !std::isfinite(*d)) return std::nullopt;
    return static_cast<float>(*d);
}

// Reads an opacity or offset as a number or a percentage and clamps it: `50%` gives 0.5, `1.7`
// gives 1 and `-20%` gives 0. Text it cannot read gives the fallback as it stands.
float draw_unit(std::string_view v, float fallback) {
    v = svg::svg_css_trim(v);
    const bool percent = !v.empty() && v.back() == '%';
    if (percent) v.remove_suffix(1);
    std::optional<float> f = draw_number(v);
    if (!f) return fallback;
    return std::clamp(percent ? *f / 100 : *f, 0.0f, 1.0f);
}

// An empty result means the text is not a paint, and the declaration is then ignored. `none` is a
// valid paint of kind None, so the two must not be confused.
std::optional<PaintSpec> draw_parse_paint(std::string_view v) {
    v = svg::svg_css_trim(v);
    PaintSpec p;
    if (v == "none") return p;
    if (v == "currentColor" || v == "currentcolor") {
        p.kind = PaintSpec::Kind::Current;
        return p;
    }
    if (v.substr(0, 4) == "url(") {
        const std::size_t close = v.find(')');
        if (close == std::string_view::npos) return std::nullopt;
        std::string_view ref = svg::svg_css_trim(v.substr(4, close - 4));
        // Quotes are dropped only as a matching pair. The size check keeps a lone quote mark from
        // counting as both ends.
        if (ref.size() >= 2 && (ref.front() == '"' || ref.front() == '\'') && ref.back() == ref.front())
            ref = ref.substr(1, ref.size() - 2);
        p.kind = PaintSpec::Kind::Url;
        p.url = std::string(ref.substr(0, 1) == "#" ? ref.substr(1) : ref);
        const std::string_view rest = svg::svg_css_trim(v.substr(close + 1));
        if (!rest.empty()) {
            // What follows the parenthesis is read as a paint of its own: `url(#g) red` gives the
            // id `g` with red as fallback. A second `url()` or unreadable text there leaves the
            // reference without a fallback but still valid.
            std::optional<PaintSpec> fb = draw_parse_paint(rest);
            if (fb && fb->kind != PaintSpec::Kind::Url) {
                p.has_fallback = true;
                p.fallback = fb->kind;
                p.fallback_color = fb->color;
            }
        }
        return p;
    }
    std::optional<Rgba> c = parse_color(v);
    if (!c) return std::nullopt;
    p.kind = PaintSpec::Kind::Color;
    p.color = *c;
    return p;
}

// Reads `url()` as draw_parse_paint() does but keeps just the id. `none` and everything else that
// is not a `url()` give an empty string, which clears the reference.
std::string draw_url_id(std::string_view v) {
    v = svg::svg_css_trim(v);
    if (v.substr(0, 4) != "url(") return {};
    const std::size_t close = v.find(')');
    if (close == std::string_view::npos) return {};
    std::string_view ref = svg::svg_css_trim(v.substr(4, close - 4));
    if (ref.size() >= 2 && (ref.front() == '"' || ref.front() == '\'') && ref.back() == ref.front())
        ref = ref.substr(1, ref.size() - 2);
    if (ref.substr(0, 1) == "#") ref.remove_prefix(1);
    return std::string(ref);
}

// Unknown keywords give the fallback, so the style keeps the value it had.
Baseline draw_baseline(std::string_view v, Baseline fallback) {
    if (v == "auto" || v == "alphabetic" || v == "baseline") return Baseline::Auto;
    if (v == "middle") return Baseline::Middle;
    if (v == "central") return Baseline::Central;
    if (v == "hanging") return Baseline::Hanging;
    if (v == "text-before-edge" || v == "text-top") return Baseline::Before;
    if (v == "text-after-edge" || v == "text-bottom" || v == "ideographic") return Baseline::After;
    return fallback;
}

// Percentages and ems count from the parent's size, as do the relative keywords: with a parent of
// 20, `larger` gives 24. Negative, non-finite or unreadable sizes give the parent's size.
double draw_font_size(std::string_view v, double parent) {
    static constexpr std::pair<std::string_view, double> kNamed[] = {
        {"xx-small", 9}, {"x-small", 10}, {"small", 13}, {"medium", 16},
        {"large", 18},   {"x-large", 24}, {"xx-large", 32}};
    for (const auto& [name, size] : kNamed)
        if (v == name) return size;
    if (v == "larger") return parent * 1.2;
    if (v == "smaller") return parent / 1.2;
    std::optional<double> d = parse_length(v, parent, parent);
    return d && *d >= 0 && std::isfinite(*d) ? *d : parent;
}

// One property into the style; values it cannot read leave it as it was.
void draw_apply(Style& s, const Style& p, std::string_view n, std::string_view v, const Viewport& vp) {
    // `inherit` copies from `p`, the parent's style. That matters for properties reset_own() has
    // cleared, and for inherited ones that an earlier declaration of this element has already
    // changed.
    const bool inh = v == "inherit";
    if (n == "fill") {
        if (inh) s.fill = p.fill;
        else if (std::optional<PaintSpec> x = draw_parse_paint(v)) s.fill = std::move(*x);
    } else if (n == "stroke") {
        if (inh) s.stroke = p.stroke;
        else if (std::optional<PaintSpec> x = draw_parse_paint(v)) s.stroke = std::move(*x);
    } else if (n == "fill-opacity") {
        s.fill_opacity = inh ? p.fill_opacity : draw_unit(v, s.fill_opacity);
    } else if (n == "stroke-opacity") {
        s.stroke_opacity = inh ? p.stroke_opacity : draw_unit(v, s.stroke_opacity);
    } else if (n == "opacity") {
        s.opacity = inh ? p.opacity : draw_unit(v, s.opacity);
    } else if (n == "fill-rule" || n == "clip-rule") {
        // Both properties take the same keywords, so one branch serves them through a reference to
        // the field meant.
        pdfw::FillRule& r = n == "fill-rule" ? s.fill_rule : s.clip_rule;
        if (inh) r = n == "fill-rule" ? p.fill_rule : p.clip_rule;
        else if (v == "evenodd") r = pdfw::FillRule::EvenOdd;
        else if (v == "nonzero") r = pdfw::FillRule::NonZero;
    } else if (n == "stroke-width") {
        // Percentages count from the viewport's diagonal and ems from `s.font_size`, which
        // cascade() has settled before this call. A negative width is ignored.
        if (inh) s.stroke_width = p.stroke_width;
        else if (std::optional<double> d = parse_length(v, vp.diag(), s.font_size); d && *d >= 0) s.stroke_width = *d;
    } else if (n == "stroke-linecap") {
        if (inh) s.cap = p.cap;
        else if (v == "butt") s.cap = pdfw::LineCap::Butt;
        else if (v == "round") s.cap = pdfw::LineCap::Round;
        else if (v == "square") s.cap = pdfw::LineCap::Square;
    } else if (n == "stroke-linejoin") {
        // PDF knows three joins, so the two other SVG kinds are drawn as a miter.
        if (inh) s.join = p.join;
        else if (v == "miter" || v == "miter-clip" || v == "arcs") s.join = pdfw::LineJoin::Miter;
        else if (v == "round") s.join = pdfw::LineJoin::Round;
        else if (v == "bevel") s.join = pdfw::LineJoin::Bevel;
    } else if (n == "stroke-miterlimit") {
        // A limit below 1 is ignored, since a miter is never shorter than the line is wide.
        if (inh) s.miter = p.miter;
        else if (std::optional<float> f = draw_number(v); f && *f >= 1) s.miter = *f;
    } else if (n == "stroke-dasharray") {
        if (inh) {
            s.dash = p.dash;
        } else if (v == "none") {
            s.dash.clear();
        } else {
            std::vector<double> d = length_list(v, vp.diag(), s.font_size);
            double sum = 0;
            bool negative = false;
            for (double x : d) sum += x, negative |= x < 0;
            // One negative length, or a list that yields no lengths, voids the whole declaration
            // and leaves the earlier dash in place.
            if (negative || d.empty()) return;
            // Dashes that add up to zero would make no progress along the line, so `0 0` becomes a
            // solid stroke.
            if (!(sum > 0)) d.clear();
            else if (d.size() % 2 == 1) d.insert(d.end(), d.begin(), d.end());
            s.dash = std::move(d);
        }
    } else if (n == "stroke-dashoffset") {
        if (inh) s.dash_offset = p.dash_offset;
        else if (std::optional<double> d = parse_length(v, vp.diag(), s.font_size)) s.dash_offset = *d;
    } else if (n == "color") {
        if (inh) s.color = p.color;
        else if (std::optional<Rgba> c = parse_color(v)) s.color = *c;
    } else if (n == "letter-spacing") {
        // Percentages and ems both count from the element's own font size.
        if (inh || v == "normal") s.letter_spacing = inh ? p.letter_spacing : 0;
        else if (std::optional<double> d = parse_length(v, s.font_size, s.font_size)) s.letter_spacing = *d;
    } else if (n == "text-anchor") {
        if (inh) s.anchor = p.anchor;
        else if (v == "start") s.anchor = Anchor::Start;
        else if (v == "middle") s.anchor = Anchor::Middle;
        else if (v == "end") s.anchor = Anchor::End;
    } else if (n == "dominant-baseline") {
        s.dominant = inh ? p.dominant : draw_baseline(v, s.dominant);
    } else if (n == "alignment-baseline") {
        s.alignment = inh ? p.alignment : draw_baseline(v, s.alignment);
    } else if (n == "visibility") {
        if (inh) s.visible = p.visible;
        else if (v == "visible") s.visible = true;
        else if (v == "hidden" || v == "collapse") s.visible = false;
    } else if (n == "display") {
        // Any value other than `none` counts as shown, for the drawer does not tell display types
        // apart.
        s.display = inh ? p.display : v != "none";
    } else if (n == "overflow") {
        // `hidden`, `scroll` and unknown words all read as clipped.
        s.overflow_visible = inh ? p.overflow_visible : (v == "visible" || v == "auto");
    } else if (n == "clip-path") {
        s.clip_path = inh ? p.clip_path : draw_url_id(v);
    } else if (n == "marker-start" || n == "marker-mid" || n == "marker-end" || n == "marker") {
        // Serves the three marker properties and the `marker` shorthand, which sets all three. A
        // value that is not a `url()`, such as `none`, removes the marker.
        const auto set = [&](std::string& m, const std::string& from) { m = inh ? from : draw_url_id(v); };
        if (n == "marker-start" || n == "marker") set(s.marker_start, p.marker_start);
        if (n == "marker-mid" || n == "marker") set(s.marker_mid, p.marker_mid);
        if (n == "marker-end" || n == "marker") set(s.marker_end, p.marker_end);
    } else if (n == "stop-color") {
        if (inh) s.stop_color = p.stop_color;
        else if (v == "currentColor" || v == "currentcolor") s.stop_color = s.color;
        else if (std::optional<Rgba> c = parse_color(v)) s.stop_color = *c;
    } else if (n == "stop-opacity") {
        s.stop_opacity = inh ? p.stop_opacity : draw_unit(v, s.stop_opacity);
    }
}

// A plain `href` wins whenever it is present, even when empty. The pointer leads into the node's
// own attributes; it is null when the element has neither form.
const std::string* draw_href(const SvgNode& n) {
    const std::string* h = n.attr("href");
    return h ? h : n.attr("xlink:href");
}

// An element with a foreign namespace never matches, even under the same local name.
bool draw_is(const SvgNode& n, std::string_view name) { return n.ns.empty() && n.name == name; }

// Drops the alpha, so a caller must carry `c.a` on in an opacity.
pdfw::Rgb draw_rgb(const Rgba& c) { return pdfw::Rgb{c.r, c.g, c.b}; }

// Collapses XML white space as SVG's default `xml:space` does.
std::string draw_collapse(std::string_view in, bool& last_space) {
    std::string out;
    for (char c : in) {
        // Line breaks vanish and do not become spaces: `a`, newline, `b` gives `ab`. A tab counts
        // as a space.
        if (c == '\n' || c == '\r') continue;
        if (c == '\t') c = ' ';
        if (c == ' ') {
            // The flag belongs to the caller and lives across calls, so a space ending one `tspan`
            // swallows the space that opens the next.
            if (last_space) continue;
            last_space = true;
        } else {
            last_space = false;
        }
        out += c;
    }
    return out;
}

// A raster an `<image>` shows, as the writer's 8-bit channels.
class DrawRaster final : public pdfw::RasterSource {
public:
    explicit DrawRaster(RasterImage image) : image_(std::move(image)) {}
    uint32_t width() const override { return image_->pixels().width; }
    uint32_t height() const override { return image_->pixels().height; }
    pdfw::RasterColor color() const override {
        // CMYK pixels report RGB too, because split() converts them. The answer must agree with
        // the one or three bytes per pixel that split() writes.
        return image_->pixels().color == PixelColor::Luma ? pdfw::RasterColor::Gray : pdfw::RasterColor::Rgb;
    }
    // The span points into a member vector. It stays valid while this object lives, since split()
    // fills the vectors just once.
    std::span<const uint8_t> color_channel() override {
        split();
        return color_;
    }
    std::optional<std::span<const uint8_t>> alpha_channel() override {
        split();
        // An empty result means the picture has no alpha at all, as distinct from one that is
        // opaque throughout.
        if (!image_->pixels().alpha) return std::nullopt;
        return std::span<const uint8_t>(alpha_);
    }
    std::optional<pdfw::IccProfile> icc() const override { return std::nullopt; }
    Hash128 hash() const override { return image_->hash128(); }

private:
    // Separates interleaved pixels into a colour plane and an alpha plane at the first request, so
    // an image whose channels are never asked for costs no conversion.
    void split() {
        if (done_) return;
        done_ = true;
        const RasterPixels& px = image_->pixels();
        const std::size_t count = std::size_t(px.width) * px.height;
        // Bytes per sample: 1 for 8-bit channels and 2 for 16-bit ones, of which the first byte is
        // kept.
        const std::size_t step = px.bits / 8;
        const uint32_t ch = px.channels();
        const auto sample = [&](std::size_t pixel, uint32_t c) {
            const std::size_t at = (pixel * ch + c) * step;
            // Data shorter than the dimensions promise reads as zero and not past the buffer's
            // end.
            return at < px.data.size() ? px.data[at] : uint8_t(0);
        };
        const bool gray = px.color == PixelColor::Luma;
        color_.resize(count * (gray ? 1 : 3));
        if (px.alpha) alpha_.resize(count);
        for (std::size_t i = 0; i < count; ++i) {
            if (gray) {
                color_[i] = sample(i, 0);
            } else if (px.color == PixelColor::Rgb) {
                for (uint32_t c = 0; c < 3; ++c) color_[i * 3 + c] = sample(i, c);
            } else {
                // Brings both conventions to 0 for no ink and 255 for full ink before the
                // conversion below.
                const auto ink = [&](uint32_t c) {
                    const uint8_t v = sample(i, c);
                    return px.cmyk_inverted ? uint8_t(255 - v) : v;
                };
                const int k = ink(3);
                // Simple ink mixing without a colour profile: ink 55 with black 155 gives (255 -
                // 55) * (255 - 155) / 255 = 78. The products are computed in `int`, so they do not
                // overflow a byte.
                for (uint32_t c = 0; c < 3; ++c) color_[i * 3 + c] = uint8_t((255 - ink(c)) * (255 - k) / 255);
            }
            // Alpha is the last channel of a pixel, and channels() counts it.
            if (px.alpha) alpha_[i] = sample(i, ch - 1);
        }
    }

    RasterImage image_;
    // Set before the work starts, and makes later calls to split() return at once.
    bool done_ = false;
    std::vector<uint8_t> color_;
    std::vector<uint8_t> alpha_;
};

// Lets the PDF writer read font data held in the engine's Bytes. The object stores the Bytes
// itself, so the span it hands out lasts as long as the object does.
class EngineFontBytes final : public pdfw::FontBytes {
public:
    explicit EngineFontBytes(Bytes data) : data_(std::move(data)) {}
    std::span<const uint8_t> bytes() const override { return data_.data(); }

private:
    Bytes data_;
};

// One text run of a text element, before and after layout.
struct Piece {
    std::size_t style = 0;  // into the text's styles
    // The collapsed text the glyphs were shaped from, handed to the surface together with them.
    std::string text;
    std::vector<pdfw::Glyph> glyphs;
    // Points into the drawer's font list; not owned.
    const Font* font = nullptr;
    double advance = 0;  // user units
    // The pen position at the start of the piece. draw_text() later moves x for the anchor, while
    // y stays the unshifted baseline.
    double x = 0, y = 0;
    double shift = 0;    // the baseline's offset, y down
};

// Draws one tree. It keeps references to the tree and the budget, a span of fonts and a host
// pointer, so these must outlive it. With a null host, text and raster images are left out and
// shapes are still drawn.
class Drawer {
public:
    Drawer(const svg::SvgTree& tree, std::span<const Font> fonts, SvgDrawHost* host, Budget& budget, int nesting)
        : tree_(tree), fonts_(fonts), host_(host), budget_(budget), nesting_(nesting) {
        // Runs in the constructor's body, when the member maps exist, so every drawing method can
        // count on the lookups being complete.
        index();
    }

    // The tree at its own size (or the viewport given), its top-left at the
    // origin of the current space.
    void draw_root(Target& t) {
        const SvgNode& root = *tree_.root;
        draw_element(root, Style{}, t, Viewport{tree_.size.width, tree_.size.height});
    }

    // A glyph document's element, in the glyph's own space.
    void draw_glyph(Target& t, uint16_t glyph) {
        auto it = ids_.find("glyph" + std::to_string(glyph));
        const Viewport vp{tree_.size.width, tree_.size.height};
        if (it == ids_.end()) {
            // With no element for this glyph the whole document is the glyph. The flag stops
            // draw_inner() from mapping `svg` elements to a viewport or `viewBox`, which leaves
            // the content in the glyph's own units.
            glyph_doc_ = true;
            draw_element(*tree_.root, Style{}, t, vp);
            return;
        }
        // Ancestors pass on their inherited style but are not drawn, so their transforms, clips
        // and opacity do not apply.
        const SvgNode* up = parent(*it->second);
        draw_element(*it->second, up ? style_of(*up) : Style{}, t, vp);
    }

private:
    // --- The tree's indices ---------------------------------------------

    void index() {
        // An explicit stack takes the place of recursion, so a deep tree does not use up the call
        // stack here.
        std::vector<const SvgNode*> walk{tree_.root.get()};
        while (!walk.empty()) {
            const SvgNode* n = walk.back();
            walk.pop_back();
            // emplace() keeps the first entry, so of two elements with the same id the earlier one
            // in the document wins.
            if (const std::string* id = n->attr("id")) ids_.emplace(*id, n);
            if (draw_is(*n, "style")) {
                const std::string* type = n->attr("type");
                // A `style` element with no type or an empty one counts as CSS; other types are
                // passed over.
                if (!type || *type == "text/css" || type->empty()) sheet_.parse(n->text);
            }
            // Pushed in reverse so that nodes come off the stack in document order. Both the
            // first-id rule and the order of the style sheets depend on it.
            for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) {
                parents_.emplace(it->get(), n);
                walk.push_back(it->get());
            }
        }
    }

    // Null for the root, which has no entry in the map.
    const SvgNode* parent(const SvgNode& n) const {
        auto it = parents_.find(&n);
        return it == parents_.end() ? nullptr : it->second;
    }

    // An empty id gives null without a lookup, so empty reference fields in a Style mean no
    // reference.
    const SvgNode* by_id(std::string_view id) const {
        if (id.empty()) return nullptr;
        auto it = ids_.find(std::string(id));
        return it == ids_.end() ? nullptr : it->second;
    }

    // Follows references within the document alone: `#a` looks up `a`, while `other.svg#a` gives
    // null.
    const SvgNode* href_target(const SvgNode& n) const {
        const std::string* h = draw_href(n);
        if (!h || h->empty() || (*h)[0] != '#') return nullptr;
        return by_id(std::string_view(*h).substr(1));
    }

    // True while `n` is being expanded further up the call chain. Callers test it before following
    // a reference and would otherwise recurse without end on a cycle.
    bool active(const SvgNode* n) const { return std::find(active_.begin(), active_.end(), n) != active_.end(); }

    // --- Styles -----------------------------------------------------------

    Style cascade(const SvgNode& n, const Style& parent, const Viewport& vp) const {
        Style s = parent;
        // Must come before any declaration is applied, or it would erase what the element set
        // itself.
        s.reset_own();
        // Declarations from weakest to strongest, as later ones overwrite earlier ones. For
        // `fill="red"`, a sheet rule with blue and a `style` with green, the list ends in green;
        // an `!important` on the blue moves it behind the green, and blue wins. The views point
        // into the node, the sheet and `own`, which must live until the loops below are done.
        std::vector<std::pair<std::string_view, std::string_view>> decls;
        // Attributes that are not properties, such as `width`, go into the list as well;
        // draw_apply() has no branch for them and does nothing.
        for (const svg::SvgAttr& a : n.attrs)
            if (a.name != "style" && a.name != "class" && a.name != "id") decls.emplace_back(a.name, a.value);
        std::vector<const Decl*> sheet;
        // The order in which match() yields its declarations is kept, so among sheet rules the
        // later entry wins.
        if (!sheet_.empty()) sheet_.match(n, parent_of_, sheet);
        std::vector<Decl> own;
        if (const std::string* st = n.attr("style")) own = svg::svg_parse_declarations(*st);
        for (const Decl* d : sheet)
            if (!d->important) decls.emplace_back(d->name, d->value);
        for (const Decl& d : own)
            if (!d.important) decls.emplace_back(d.name, d.value);
        for (const Decl* d : sheet)
            if (d->important) decls.emplace_back(d->name, d->value);
        for (const Decl& d : own)
            if (d.important) decls.emplace_back(d.name, d.value);
        // The font size first: other lengths count ems of it.
        for (const auto& [name, value] : decls)
            if (name == "font-size")
                s.font_size = value == "inherit" ? parent.font_size : draw_font_size(svg::svg_css_trim(value), parent.font_size);
        for (const auto& [name, value] : decls)
            if (name != "font-size") draw_apply(s, parent, name, svg::svg_css_trim(value), vp);
        return s;
    }

    // An element's style from its own ancestors (markers, patterns, clip
    // paths and gradient stops inherit where they stand, not where used).
    Style style_of(const SvgNode& n) {
        // Results are kept per node and do not depend on where the node is used. That is why
        // percentages here count from the tree's own size and not from a caller's viewport.
        if (auto it = memo_.find(&n); it != memo_.end()) return it->second;
        std::vector<const SvgNode*> chain;
        for (const SvgNode* at = &n; at; at = parent(*at)) {
            // Climbs until an ancestor is already known or the root has been passed.
            if (memo_.count(at)) break;
            chain.push_back(at);
        }
        const Viewport vp{tree_.size.width, tree_.size.height};
        // Goes from the outermost node inwards, so a parent's style is in the memo before its
        // child needs it and at() cannot fail.
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            const SvgNode* up = parent(**it);
            const Style base = up ? memo_.at(up) : Style{};
            memo_.emplace(*it, cascade(**it, base, vp));
        }
        return memo_.at(&n);
    }

    // Reads a length attribute; a missing, unreadable or non-finite one gives the fallback.
    // Negative lengths pass through, so a caller that cannot use them must check.
    double length(const SvgNode& n, const char* name, double percent_of, double font_size, double fallback) const {
        const std::string* v = n.attr(name);
        if (!v) return fallback;
        std::optional<double> d = parse_length(*v, percent_of, font_size);
        return d && std::isfinite(*d) ? *d : fallback;
    }

    // --- Paints -----------------------------------------------------------

    std::vector<const SvgNode*> href_chain(const SvgNode& n) const {
        // Gradients and patterns take missing attributes from the element they refer to, and that
        // one from the next. The list begins with the node itself and ends before a repeat: if a
        // refers to b and b to a, it holds a and b.
        std::vector<const SvgNode*> chain{&n};
        for (int i = 0; i < kMaxHrefChain; ++i) {
            const SvgNode* next = href_target(*chain.back());
            if (!next || std::find(chain.begin(), chain.end(), next) != chain.end()) break;
            chain.push_back(next);
        }
        return chain;
    }

    // The nearest node carrying the attribute decides, so an element's own value hides its
    // template's.
    static const std::string* chain_attr(const std::vector<const SvgNode*>& chain, const char* name) {
        for (const SvgNode* n : chain)
            if (const std::string* v = n->attr(name)) return v;
        return nullptr;
    }

    // A coordinate of a gradient or pattern: a fraction of the box, or a
    // length in user units.
    static double unit_coord(const std::string* v, bool bbox_units, double percent_of, double fallback) {
        // In box units `25%` and `0.25` both give 0.25, a fraction the caller must still map onto
        // the box. In user units `25%` of 200 gives 50. The fallback must already be in the unit
        // chosen.
        if (!v) return fallback;
        std::string_view s = svg::svg_css_trim(*v);
        if (bbox_units) {
            const bool percent = !s.empty() && s.back() == '%';
            if (percent) s.remove_suffix(1);
            std::optional<double> d = take_number(s);
            return d ? (percent ? *d / 100 : *d) : fallback;
        }
        // No element's font is at hand here, so ems count from the default size of 16.
        std::optional<double> d = parse_length(s, percent_of, 16);
        return d ? *d : fallback;
    }

    std::vector<pdfw::Stop> stops(const std::vector<const SvgNode*>& chain, float& single_alpha) {
        // The first node in the chain with a `stop` child supplies the whole list; stops of
        // different nodes are never merged.
        const SvgNode* owner = nullptr;
        for (const SvgNode* n : chain) {
            if (std::any_of(n->children.begin(), n->children.end(),
                            [](const Rc<const SvgNode>& c) { return draw_is(*c, "stop"); })) {
                owner = n;
                break;
            }
        }
        std::vector<pdfw::Stop> out;
        if (!owner) return out;
        // Stops inherit from the gradient they stand in and not from the shape being painted.
        const Style base = style_of(*owner);
        const Viewport vp{tree_.size.width, tree_.size.height};
        float last = 0;
        for (const Rc<const SvgNode>& c : owner->children) {
            if (!draw_is(*c, "stop")) continue;
            const Style st = cascade(*c, base, vp);
            const std::string* off = c->attr("offset");
            float o = off ? draw_unit(*off, 0) : 0;
            // Offsets may not go backwards, so each is raised to the one before it: 0.5, 0.3, 0.8
            // becomes 0.5, 0.5, 0.8.
            o = std::max(o, last);
            last = o;
            pdfw::Stop& stop = out.emplace_back();
            stop.offset = o;
            stop.color = draw_rgb(st.stop_color);
            // Alpha from the colour and from `stop-opacity` multiply: 0.5 and 0.5 give 0.25.
            stop.opacity = st.stop_opacity * st.stop_color.a;
        }
        // For a caller that paints a lone stop as a plain colour, which has no place for the
        // opacity.
        single_alpha = out.empty() ? 1 : out.front().opacity;
        return out;
    }

    // A paint with the alpha that its colour could not hold. fill_of() and stroke_of() multiply it
    // into the opacity; gradients carry alpha in their stops and so leave it at 1.
    struct ResolvedPaint {
        pdfw::Paint paint;
        float alpha = 1;
    };

    // `Current` takes the `color` of the style doing the painting, alpha included.
    std::optional<ResolvedPaint> color_paint(PaintSpec::Kind kind, const Rgba& c, const Style& s) const {
        if (kind == PaintSpec::Kind::None) return std::nullopt;
        const Rgba& use = kind == PaintSpec::Kind::Current ? s.color : c;
        return ResolvedPaint{pdfw::Paint(pdfw::Color(draw_rgb(use))), use.a};
    }

    std::optional<ResolvedPaint> paint(const PaintSpec& p, const Style& s, const std::optional<pdfw::Rect>& bbox,
                                       Target& t) {
        // An empty result from this method means the fill or stroke is left out. The target is
        // needed for patterns, whose cell starts from its surface.
        if (p.kind != PaintSpec::Kind::Url) return color_paint(p.kind, p.color, s);
        const SvgNode* server = by_id(p.url);
        std::optional<ResolvedPaint> out;
        // The fallback serves ids that are missing or lead to some other kind of element. A
        // gradient or pattern that exists but yields nothing, such as one without stops, paints
        // nothing and does not fall back.
        if (server && (draw_is(*server, "linearGradient") || draw_is(*server, "radialGradient")))
            out = gradient(*server, bbox);
        else if (server && draw_is(*server, "pattern"))
            out = pattern(*server, bbox, t);
        else if (p.has_fallback)
            return color_paint(p.fallback, p.fallback_color, s);
        return out;
    }

    std::optional<ResolvedPaint> gradient(const SvgNode& g, const std::optional<pdfw::Rect>& bbox) {
        const std::vector<const SvgNode*> chain = href_chain(g);
        const std::string* units = chain_attr(chain, "gradientUnits");
        const bool bb = !units || *units != "userSpaceOnUse";
        // Box units need a box with area: a horizontal line has no height, so such a gradient does
        // not paint it. The negated comparisons turn away NaN as well.
        if (bb && (!bbox || !(bbox->x1 > bbox->x0) || !(bbox->y1 > bbox->y0))) return std::nullopt;
        float single = 1;
        std::vector<pdfw::Stop> st = stops(chain, single);
        if (st.empty()) return std::nullopt;
        // One stop has nothing to blend with and becomes a solid colour.
        if (st.size() == 1) return ResolvedPaint{pdfw::Paint(st.front().color), single};
        pdfw::Transform m;
        // Maps the unit square onto the box. For a box from (10, 20) to (110, 70) this is a scale
        // of 100 by 50 and a shift of (10, 20), taking (0.5, 0.5) to (60, 45).
        if (bb) m = {bbox->x1 - bbox->x0, 0, 0, bbox->y1 - bbox->y0, bbox->x0, bbox->y0};
        // Sits inside the box mapping, so `gradientTransform` acts on the raw coordinates first.
        // Swapping the two would make a rotation ignore the box's proportions.
        if (const std::string* gt = chain_attr(chain, "gradientTransform"))
            if (std::optional<pdfw::Transform> tf = parse_transform(*gt)) m = pdfw::concat(m, *tf);
        const double w = tree_.size.width, h = tree_.size.height, d = Viewport{w, h}.diag();
        const auto f = [](double v) { return static_cast<float>(v); };
        if (draw_is(g, "linearGradient")) {
            pdfw::LinearGradient lg;
            // Missing coordinates give a gradient from left to right: x2 falls back to the full
            // width, written as 1 in box units, and the others to 0.
            lg.start = {f(unit_coord(chain_attr(chain, "x1"), bb, w, 0)), f(unit_coord(chain_attr(chain, "y1"), bb, h, 0))};
            lg.end = {f(unit_coord(chain_attr(chain, "x2"), bb, w, bb ? 1 : w)),
                      f(unit_coord(chain_attr(chain, "y2"), bb, h, 0))};
            lg.transform = m;
            lg.stops = std::move(st);
            return ResolvedPaint{pdfw::Paint(std::move(lg)), 1};
        }
        pdfw::RadialGradient rg;
        // The centre and radius default to half of their reference length in either unit.
        const double cx = unit_coord(chain_attr(chain, "cx"), bb, w, bb ? 0.5 : w / 2);
        const double cy = unit_coord(chain_attr(chain, "cy"), bb, h, bb ? 0.5 : h / 2);
        const double r = unit_coord(chain_attr(chain, "r"), bb, d, bb ? 0.5 : d / 2);
        // With no radius the whole plane lies beyond the last stop, so its colour fills
        // everything.
        if (!(r > 0)) return ResolvedPaint{pdfw::Paint(st.back().color), st.back().opacity};
        rg.center = {f(cx), f(cy)};
        rg.radius = f(r);
        // The focus falls back to the centre already computed, which is in the same units.
        rg.focal_center = {f(unit_coord(chain_attr(chain, "fx"), bb, w, cx)), f(unit_coord(chain_attr(chain, "fy"), bb, h, cy))};
        rg.focal_radius = f(std::max(0.0, unit_coord(chain_attr(chain, "fr"), bb, d, 0)));
        rg.transform = m;
        rg.stops = std::move(st);
        return ResolvedPaint{pdfw::Paint(std::move(rg)), 1};
    }

    std::optional<ResolvedPaint> pattern(const SvgNode& pnode, const std::optional<pdfw::Rect>& bbox, Target& t) {
        // Content of the pattern that is itself painted with this pattern gets no paint, which
        // ends the recursion.
        if (active(&pnode)) return std::nullopt;
        const std::vector<const SvgNode*> chain = href_chain(pnode);
        const std::string* units = chain_attr(chain, "patternUnits");
        const bool bb = !units || *units != "userSpaceOnUse";
        const std::string* cunits = chain_attr(chain, "patternContentUnits");
        const bool cbb = cunits && *cunits == "objectBoundingBox";
        const bool has_box = bbox && bbox->x1 > bbox->x0 && bbox->y1 > bbox->y0;
        // Either kind of box unit needs a box with area. If neither is used, the zeros set below
        // for a missing box never enter a result.
        if ((bb || cbb) && !has_box) return std::nullopt;
        const double vw = tree_.size.width, vh = tree_.size.height;
        const double bx = has_box ? bbox->x0 : 0, by = has_box ? bbox->y0 : 0;
        const double bw = has_box ? bbox->x1 - bbox->x0 : 0, bh = has_box ? bbox->y1 - bbox->y0 : 0;
        double x = unit_coord(chain_attr(chain, "x"), bb, vw, 0), y = unit_coord(chain_attr(chain, "y"), bb, vh, 0);
        double w = unit_coord(chain_attr(chain, "width"), bb, vw, 0), h = unit_coord(chain_attr(chain, "height"), bb, vh, 0);
        // From fractions to user units: with a box starting at 10 and 200 wide, an x of 0.1
        // becomes 30 and a width of 0.25 becomes 50.
        if (bb) x = bx + x * bw, y = by + y * bh, w *= bw, h *= bh;
        // A tile without area could not repeat, so it gives no paint.
        if (!(w > 0) || !(h > 0) || !std::isfinite(w) || !std::isfinite(h)) return std::nullopt;
        const SvgNode* content = nullptr;
        // Like gradient stops, the content comes whole from the first node in the chain that has
        // children.
        for (const SvgNode* n : chain)
            if (!n->children.empty()) {
                content = n;
                break;
            }
        pdfw::Surface cell = t.s->start_cell();
        if (content) {
            Target ct{&cell, {}, pdfw::Rect{0, 0, float(w), float(h)}};
            // Lives in this inner block so that its pushes are popped before the cell is finished
            // and moved away.
            Scope scope(ct);
            const std::string* vbs = chain_attr(chain, "viewBox");
            std::optional<ViewBox> vb = vbs ? parse_view_box(*vbs) : std::nullopt;
            const std::string* par = chain_attr(chain, "preserveAspectRatio");
            // A `viewBox` takes precedence over box units for the content; they are alternatives
            // and never combined.
            if (vb) scope.transform(view_box_transform(*vb, par ? *par : "", 0, 0, w, h));
            else if (cbb) scope.transform(pdfw::Transform::scale(float(bw), float(bh)));
            active_.push_back(&pnode);
            // Content inherits from the place where the pattern stands, not from the shape it
            // fills.
            const Style base = style_of(*content);
            const Viewport vp = vb ? Viewport{vb->w, vb->h} : Viewport{vw, vh};
            for (const Rc<const SvgNode>& c : content->children) draw_element(*c, base, ct, vp);
            active_.pop_back();
        }
        pdfw::Transform m = pdfw::Transform::translate(float(x), float(y));
        // Unlike a gradient's, this transform goes on the outer side: the tile is first moved to x
        // and y, and the tiling so placed is then transformed.
        if (const std::string* pt = chain_attr(chain, "patternTransform"))
            if (std::optional<pdfw::Transform> tf = parse_transform(*pt)) m = pdfw::concat(*tf, m);
        pdfw::TilingPattern tp{pdfw::Surface::finish_cell(std::move(cell)), m, float(w), float(h), float(w), float(h)};
        return ResolvedPaint{pdfw::Paint(std::move(tp)), 1};
    }

    std::optional<pdfw::Fill> fill_of(const Style& s, const std::optional<pdfw::Rect>& bbox, Target& t) {
        std::optional<ResolvedPaint> p = paint(s.fill, s, bbox, t);
        if (!p) return std::nullopt;
        // A colour alpha of 0.5 under a `fill-opacity` of 0.4 paints at 0.2.
        return pdfw::Fill{std::move(p->paint), s.fill_opacity * p->alpha, s.fill_rule};
    }

    std::optional<pdfw::Stroke> stroke_of(const Style& s, const std::optional<pdfw::Rect>& bbox, Target& t) {
        // PDF draws a zero-width line as the thinnest the device can show, so such a stroke has to
        // be left out altogether.
        if (!(s.stroke_width > 0)) return std::nullopt;
        std::optional<ResolvedPaint> p = paint(s.stroke, s, bbox, t);
        if (!p) return std::nullopt;
        pdfw::Stroke st;
        st.paint = std::move(p->paint);
        st.width = static_cast<float>(s.stroke_width);
        st.miter_limit = static_cast<float>(s.miter);
        st.cap = s.cap;
        st.join = s.join;
        st.opacity = s.stroke_opacity * p->alpha;
        // Without a dash the field stays unset, which means a solid line.
        if (!s.dash.empty()) {
            pdfw::Dash d;
            for (double v : s.dash) d.array.push_back(static_cast<float>(v));
            d.phase = static_cast<float>(s.dash_offset);
            st.dash = std::move(d);
        }
        return st;
    }

    // --- Geometry ---------------------------------------------------------

    Shape geometry(const SvgNode& n, const Style& s, const Viewport& vp) const {
        // An empty Shape means there is nothing to draw. Horizontal lengths take percentages of
        // the viewport's width, vertical ones of its height and a circle's radius of the diagonal.
        const double fs = s.font_size;
        if (n.name == "path") {
            const std::string* d = n.attr("d");
            return d ? parse_path_data(*d) : Shape{};
        }
        if (n.name == "rect") {
            const double x = length(n, "x", vp.w, fs, 0), y = length(n, "y", vp.h, fs, 0);
            const double w = length(n, "width", vp.w, fs, 0), h = length(n, "height", vp.h, fs, 0);
            if (!(w > 0) || !(h > 0)) return {};
            // -1 marks a radius as not given, and a negative one is treated alike. One given
            // radius serves for both, so `rx="10"` alone rounds by 10 and 10; with neither the
            // corners are square.
            double rx = length(n, "rx", vp.w, fs, -1), ry = length(n, "ry", vp.h, fs, -1);
            if (rx < 0 && ry < 0) rx = ry = 0;
            else if (rx < 0) rx = ry;
            else if (ry < 0) ry = rx;
            return rect_shape(x, y, w, h, rx, ry);
        }
        if (n.name == "circle") {
            const double r = length(n, "r", vp.diag(), fs, 0);
            if (!(r > 0)) return {};
            return ellipse_shape(length(n, "cx", vp.w, fs, 0), length(n, "cy", vp.h, fs, 0), r, r);
        }
        if (n.name == "ellipse") {
            // A missing radius copies the other. If both are missing they stay at -1 and the test
            // below rejects the ellipse.
            double rx = length(n, "rx", vp.w, fs, -1), ry = length(n, "ry", vp.h, fs, -1);
            if (rx < 0) rx = ry;
            if (ry < 0) ry = rx;
            if (!(rx > 0) || !(ry > 0)) return {};
            return ellipse_shape(length(n, "cx", vp.w, fs, 0), length(n, "cy", vp.h, fs, 0), rx, ry);
        }
        if (n.name == "line") {
            Shape sh;
            sh.move({length(n, "x1", vp.w, fs, 0), length(n, "y1", vp.h, fs, 0)});
            sh.line({length(n, "x2", vp.w, fs, 0), length(n, "y2", vp.h, fs, 0)});
            return sh;
        }
        if (n.name == "polyline" || n.name == "polygon") {
            const std::string* pts = n.attr("points");
            return pts ? poly_shape(*pts, n.name == "polygon") : Shape{};
        }
        return {};
    }

    static bool is_shape(const SvgNode& n) {
        // Must agree with the names geometry() handles: a name listed only here would give an
        // empty shape, and one handled only there would never be reached.
        static constexpr std::string_view kShapes[] = {"path", "rect", "circle", "ellipse", "line", "polyline", "polygon"};
        return n.ns.empty() && std::find(std::begin(kShapes), std::end(kShapes), n.name) != std::end(kShapes);
    }

    // The element's bounds in its own user space, for bounding-box units.
    std::optional<pdfw::Rect> bounds(const SvgNode& n, const Style& s, const Viewport& vp, int depth = 0) {
        // `use` can fan out: the walk spends the drawing's element budget.
        if (budget_.left == 0) return std::nullopt;
        // The result leaves out the node's own `transform`, which the caller's `add` applies, and
        // it does not grow by the stroke.
        --budget_.left;
        if (is_shape(n)) return shape_bounds(geometry(n, s, vp));
        // Text, images and nested `svg` elements have no bounds here and add nothing to a group's
        // box.
        if (depth > 16 || !(draw_is(n, "g") || draw_is(n, "a") || draw_is(n, "use") || draw_is(n, "switch")))
            return std::nullopt;
        std::optional<pdfw::Rect> out;
        // Adds a child's box to the union, first through the child's own transform and then
        // through `m`, the x and y shift of a `use`.
        const auto add = [&](const SvgNode& c, const pdfw::Transform& m) {
            const Style cs = cascade(c, s, vp);
            std::optional<pdfw::Rect> b = bounds(c, cs, vp, depth + 1);
            if (!b) return;
            if (const std::string* tf = c.attr("transform"))
                if (std::optional<pdfw::Transform> t = parse_transform(*tf)) *b = pdfw::transform_rect(*t, *b);
            *b = pdfw::transform_rect(m, *b);
            if (!out) out = *b;
            else out = pdfw::Rect{std::min(out->x0, b->x0), std::min(out->y0, b->y0), std::max(out->x1, b->x1),
                                  std::max(out->y1, b->y1)};
        };
        if (draw_is(n, "use")) {
            const SvgNode* target = href_target(n);
            // Catches a `use` that refers to itself directly. Longer cycles end at the depth limit
            // or when the budget is spent.
            if (target && target != &n)
                add(*target, pdfw::Transform::translate(float(length(n, "x", vp.w, s.font_size, 0)),
                                                        float(length(n, "y", vp.h, s.font_size, 0))));
            return out;
        }
        for (const Rc<const SvgNode>& c : n.children) add(*c, {});
        return out;
    }

    // --- Clipping ---------------------------------------------------------

    // Pushes the element's clip path; false when nothing of it can show.
    bool clip(const SvgNode& elem, const Style& s, const Viewport& vp, Scope& scope, int depth = 0) {
        const SvgNode* cp = by_id(s.clip_path);
        if (!cp || !draw_is(*cp, "clipPath")) return true;  // an invalid reference clips nothing
        // A clip path that leads back to itself hides the element, as does one nested too deeply.
        if (depth > 16 || active(cp)) return false;
        const Style cstyle = style_of(*cp);
        // The clip path's own clip is pushed first. Successive clips intersect, and sharing the
        // scope means that they are popped together.
        if (!cstyle.clip_path.empty() && !clip(*cp, cstyle, vp, scope, depth + 1)) return false;
        pdfw::Transform m;
        if (const std::string* tf = cp->attr("transform"))
            if (std::optional<pdfw::Transform> t = parse_transform(*tf)) m = *t;
        const std::string* units = cp->attr("clipPathUnits");
        if (units && *units == "objectBoundingBox") {
            // Box units take the bounds of the element being clipped, not those of the clip path's
            // shapes. Without an area nothing can show.
            std::optional<pdfw::Rect> b = bounds(elem, s, vp);
            if (!b || !(b->x1 > b->x0) || !(b->y1 > b->y0)) return false;
            // The clip path's transform acts first, in fractions of the box, and the box mapping
            // follows.
            m = pdfw::concat(pdfw::Transform{b->x1 - b->x0, 0, 0, b->y1 - b->y0, b->x0, b->y0}, m);
        }
        pdfw::Path all;
        pdfw::FillRule rule = pdfw::FillRule::NonZero;
        int parts = 0;
        active_.push_back(cp);
        for (const Rc<const SvgNode>& c : cp->children) {
            const SvgNode* shape = c.get();
            pdfw::Transform cm = m;
            if (const std::string* tf = c->attr("transform"))
                if (std::optional<pdfw::Transform> t = parse_transform(*tf)) cm = pdfw::concat(cm, *t);
            Style cs = cascade(*c, cstyle, vp);
            if (draw_is(*c, "use")) {
                // A `use` in a clip path counts only if it leads straight to a basic shape; a
                // group is passed over.
                shape = href_target(*c);
                if (!shape || !is_shape(*shape)) continue;
                // A point passes through the shape's own transform, then the shift by x and y,
                // then the transform of the `use`. The three concatenations are therefore made in
                // the opposite order.
                cm = pdfw::concat(cm, pdfw::Transform::translate(float(length(*c, "x", vp.w, cs.font_size, 0)),
                                                                 float(length(*c, "y", vp.h, cs.font_size, 0))));
                if (const std::string* tf = shape->attr("transform"))
                    if (std::optional<pdfw::Transform> t = parse_transform(*tf)) cm = pdfw::concat(cm, *t);
                // The shape inherits from the `use`, whose style in turn comes from the clip path.
                cs = cascade(*shape, cs, vp);
            }
            if (!is_shape(*shape) || !cs.display || !cs.visible) continue;
            const pdfw::Path p = to_path(geometry(*shape, cs, vp)).transformed(cm);
            // Appends the shape to the combined path. Verbs and points advance separately: a move
            // or line takes one point, a cubic three, a rectangle its two corners and a close
            // none, so `k` must step by just these counts.
            for (std::size_t i = 0, k = 0; i < p.verbs().size(); ++i) {
                const auto& pts = p.points();
                switch (p.verbs()[i]) {
                case pdfw::Path::Verb::Move: all.move_to(pts[k++]); break;
                case pdfw::Path::Verb::Line: all.line_to(pts[k++]); break;
                case pdfw::Path::Verb::Cubic: all.cubic_to(pts[k], pts[k + 1], pts[k + 2]); k += 3; break;
                case pdfw::Path::Verb::Close: all.close(); break;
                case pdfw::Path::Verb::Rect: all.rect({pts[k].x, pts[k].y, pts[k + 1].x, pts[k + 1].y}); k += 2; break;
                }
            }
            // Overwritten by each shape, and used below only when there was a single one.
            rule = cs.clip_rule;
            ++parts;
        }
        active_.pop_back();
        // An existing clip path without usable shapes clips everything away, in contrast to a
        // reference that leads nowhere.
        if (all.is_empty()) return false;
        // Several children are one path: their union under the nonzero rule.
        scope.clip(all, parts == 1 ? rule : pdfw::FillRule::NonZero);
        return true;
    }

    // --- Elements ---------------------------------------------------------

    void draw_element(const SvgNode& n, const Style& parent, Target& t, const Viewport& vp) {
        // Once the budget is gone, later elements are skipped quietly and what has been drawn
        // stays.
        if (budget_.left == 0) return;
        --budget_.left;
        // Nested elements recurse through this call, so grow_stack() wraps every level of the
        // walk.
        grow_stack([&] { draw_inner(n, parent, t, vp); });
    }

    void draw_inner(const SvgNode& n, const Style& parent, Target& t, const Viewport& vp) {
        // An element in a foreign namespace is dropped together with its children.
        if (!n.ns.empty()) return;
        // Elements that never paint where they stand. Some are reached from elsewhere: draw_use()
        // walks a `symbol` itself, collect_text() handles `tspan`, and gradients, patterns, clip
        // paths and markers are found by id.
        static constexpr std::string_view kSkipped[] = {
            "defs",   "symbol", "clipPath", "mask",  "marker", "pattern", "linearGradient", "radialGradient",
            "style",  "title",  "desc",     "metadata", "filter", "script", "stop", "foreignObject", "textPath",
            "tspan", "view", "cursor", "font", "animate", "set", "animateTransform", "animateMotion"};
        if (std::find(std::begin(kSkipped), std::end(kSkipped), n.name) != std::end(kSkipped)) return;
        const bool root = &n == tree_.root.get();
        const Style s = cascade(n, parent, vp);
        if (!s.display) return;
        // Every return below relies on this scope to pop what was pushed so far.
        Scope scope(t);
        if (const std::string* tf = n.attr("transform"))
            if (std::optional<pdfw::Transform> m = parse_transform(*tf)) scope.transform(*m);
        Viewport inner = vp;
        if (n.name == "svg" && !glyph_doc_) {
            // The root fills the tree's computed size and is not clipped here. An inner `svg` has
            // a position of its own and defaults to the whole parent viewport.
            double x = 0, y = 0, w = tree_.size.width, h = tree_.size.height;
            if (!root) {
                x = length(n, "x", vp.w, s.font_size, 0);
                y = length(n, "y", vp.h, s.font_size, 0);
                w = length(n, "width", vp.w, s.font_size, vp.w);
                h = length(n, "height", vp.h, s.font_size, vp.h);
                if (!(w > 0) || !(h > 0)) return;
                if (!s.overflow_visible)
                    scope.clip(rect_path({float(x), float(y), float(x + w), float(y + h)}), pdfw::FillRule::NonZero);
            }
            inner = {w, h};
            const std::string* vbs = n.attr("viewBox");
            if (std::optional<ViewBox> vb = vbs ? parse_view_box(*vbs) : std::nullopt) {
                const std::string* par = n.attr("preserveAspectRatio");
                scope.transform(view_box_transform(*vb, par ? *par : "", x, y, w, h));
                // Percentages inside now count from the `viewBox`: with `0 0 24 24`, a width of
                // `100%` is 24 whatever size the `svg` has.
                inner = {vb->w, vb->h};
            } else {
                scope.transform(pdfw::Transform::translate(float(x), float(y)));
            }
        }
        // Comes after the transforms, so that the clip's coordinates are read in the space the
        // content is drawn in.
        if (!s.clip_path.empty() && !clip(n, s, inner, scope)) return;
        if (s.opacity <= 0) return;
        if (s.opacity < 1) {
            // The element as one transparency group under its opacity.
            const std::optional<pdfw::Transform> inv = t.ctm.invert();
            if (!inv) return;
            const pdfw::Rect box = pdfw::transform_rect(*inv, t.area);
            pdfw::DocState& doc = t.s->doc();
            const pdfw::FormId form = doc.add_form(box, pdfw::Transform{}, false, true);
            // The form starts in the current user space, so its tracked transform starts at
            // identity again. Transforms already pushed on `t` take effect when the form is drawn.
            Target ft{&doc.form_surface(form), {}, box};
            draw_content(n, s, ft, inner);
            // Opacity is applied once to the finished group, so overlapping children do not show
            // through one another.
            t.s->draw_form(form, s.opacity);
            return;
        }
        draw_content(n, s, t, inner);
    }

    void draw_content(const SvgNode& n, const Style& s, Target& t, const Viewport& vp) {
        if (n.name == "g" || n.name == "a" || n.name == "svg") {
            for (const Rc<const SvgNode>& c : n.children) draw_element(*c, s, t, vp);
        } else if (n.name == "switch") {
            // Draws the first child without a foreign namespace and no other.
            for (const Rc<const SvgNode>& c : n.children)
                if (c->ns.empty()) {
                    draw_element(*c, s, t, vp);
                    break;
                }
        } else if (n.name == "use") {
            draw_use(n, s, t, vp);
        } else if (is_shape(n)) {
            draw_shape(n, s, t, vp);
        } else if (n.name == "text") {
            draw_text(n, s, t, vp);
        } else if (n.name == "image") {
            draw_image(n, s, t, vp);
        }
    }

    void draw_use(const SvgNode& n, const Style& s, Target& t, const Viewport& vp) {
        const SvgNode* target = href_target(n);
        // Both ends are tested. If a group holds a `use` of itself, the first pass expands the
        // group once more; inside that copy the same `use` is already active and stops.
        if (!target || use_depth_ >= kMaxUseDepth || active(target) || active(&n)) return;
        Scope scope(t);
        scope.transform(pdfw::Transform::translate(float(length(n, "x", vp.w, s.font_size, 0)),
                                                   float(length(n, "y", vp.h, s.font_size, 0))));
        ++use_depth_;
        // Two pushes that the two pops below must match, so nothing between them may return early.
        active_.push_back(&n);
        active_.push_back(target);
        if (draw_is(*target, "symbol") || draw_is(*target, "svg")) {
            const Style ts = cascade(*target, s, vp);
            // The width on the `use` wins, then the one on the target, then the viewport's. The
            // height goes the same way.
            const double w = length(n, "width", vp.w, s.font_size, length(*target, "width", vp.w, s.font_size, vp.w));
            const double h = length(n, "height", vp.h, s.font_size, length(*target, "height", vp.h, s.font_size, vp.h));
            if (ts.display && w > 0 && h > 0) {
                Scope inner(t);
                // Clipped before the `viewBox` transform, because the box is measured in the units
                // of the `use`.
                if (!ts.overflow_visible)
                    inner.clip(rect_path({0, 0, float(w), float(h)}), pdfw::FillRule::NonZero);
                Viewport cvp{w, h};
                const std::string* vbs = target->attr("viewBox");
                if (std::optional<ViewBox> vb = vbs ? parse_view_box(*vbs) : std::nullopt) {
                    const std::string* par = target->attr("preserveAspectRatio");
                    inner.transform(view_box_transform(*vb, par ? *par : "", 0, 0, w, h));
                    cvp = {vb->w, vb->h};
                }
                // The children are drawn directly, since draw_element() would skip a `symbol` and
                // would size an `svg` without regard to the `use`.
                for (const Rc<const SvgNode>& c : target->children) draw_element(*c, ts, t, cvp);
            }
        } else {
            // For other targets the width and height of the `use` have no effect.
            draw_element(*target, s, t, vp);
        }
        active_.pop_back();
        active_.pop_back();
        --use_depth_;
    }

    void draw_shape(const SvgNode& n, const Style& s, Target& t, const Viewport& vp) {
        if (!s.visible) return;
        const Shape sh = geometry(n, s, vp);
        // A lone move has no line to fill or stroke.
        if (sh.segs.size() < 2) return;
        // Taken from the outline without its stroke; both paints are resolved against this one
        // box.
        const std::optional<pdfw::Rect> bbox = shape_bounds(sh);
        const pdfw::Path path = to_path(sh);
        std::optional<pdfw::Fill> fill = fill_of(s, bbox, t);
        std::optional<pdfw::Stroke> stroke = stroke_of(s, bbox, t);
        if (fill || stroke) {
            // Both are set even when one is empty, so that a paint left by an earlier shape is not
            // used again.
            t.s->set_fill(std::move(fill));
            t.s->set_stroke(std::move(stroke));
            t.s->draw_path(path);
        }
        // SVG puts markers on paths, lines and polygons but not on these three. They come after
        // the path and so lie on top of it, and they are drawn even if the shape itself has no
        // paint.
        if (n.name != "rect" && n.name != "circle" && n.name != "ellipse" &&
            (!s.marker_start.empty() || !s.marker_mid.empty() || !s.marker_end.empty()))
            draw_markers(sh, s, t);
    }

    void draw_markers(const Shape& sh, const Style& s, Target& t) {
        const std::vector<Vertex> vs = shape_vertices(sh);
        for (std::size_t i = 0; i < vs.size(); ++i) {
            const bool first = i == 0, last = i + 1 == vs.size();
            // With four vertices the ids used are start, mid, mid and end.
            const std::string& id = first ? s.marker_start : last ? s.marker_end : s.marker_mid;
            const SvgNode* m = by_id(id);
            // The active test keeps a marker whose own content asks for the same marker from
            // recursing.
            if (!m || !draw_is(*m, "marker") || active(m)) continue;
            draw_marker(*m, vs[i], first, last, s, t);
        }
    }

    void draw_marker(const SvgNode& m, const Vertex& v, bool first, bool last, const Style& s, Target& t) {
        // The content takes its style from where the marker stands. The shape's style `s` supplies
        // just the stroke width for scaling.
        const Style ms = style_of(m);
        if (!ms.display) return;
        const Viewport root{tree_.size.width, tree_.size.height};
        const double mw = length(m, "markerWidth", root.w, ms.font_size, 3);
        const double mh = length(m, "markerHeight", root.h, ms.font_size, 3);
        if (!(mw > 0) || !(mh > 0)) return;
        double angle = 0;
        const std::string* orient = m.attr("orient");
        // The direction halfway between two angles along the shorter turn. For 170 and -170
        // degrees the difference of -340 wraps to 20 and the result is 180, where a plain average
        // would give 0 and point backwards.
        const auto bisect = [](double a, double b) {
            double d = b - a;
            while (d > std::numbers::pi) d -= 2 * std::numbers::pi;
            while (d < -std::numbers::pi) d += 2 * std::numbers::pi;
            return a + d / 2;
        };
        if (orient && (*orient == "auto" || *orient == "auto-start-reverse")) {
            // The first vertex has just an outgoing direction and the last just an incoming one;
            // those between take the middle of both.
            angle = first ? v.out : last ? v.in : bisect(v.in, v.out);
            if (first && *orient == "auto-start-reverse") angle += std::numbers::pi;
        } else if (orient) {
            std::string_view o = svg::svg_css_trim(*orient);
            // A bare number means degrees. The `rad` suffix sets the factor to 1, as the angle is
            // kept in radians.
            double unit = std::numbers::pi / 180;
            if (o.size() > 3 && o.substr(o.size() - 3) == "deg") o.remove_suffix(3);
            else if (o.size() > 3 && o.substr(o.size() - 3) == "rad") o.remove_suffix(3), unit = 1;
            if (std::optional<float> a = draw_number(o)) angle = *a * unit;
        }
        pdfw::Transform vbt;
        Viewport cvp{mw, mh};
        const std::string* vbs = m.attr("viewBox");
        if (std::optional<ViewBox> vb = vbs ? parse_view_box(*vbs) : std::nullopt) {
            const std::string* par = m.attr("preserveAspectRatio");
            vbt = view_box_transform(*vb, par ? *par : "", 0, 0, mw, mh);
            cvp = {vb->w, vb->h};
        }
        // The reference point is given in `viewBox` units and is needed in marker units. For a
        // `viewBox` of `0 0 10 10` in a 3 by 3 marker, a refX of 5 becomes 1.5.
        const pdfw::Point ref = vbt.apply({float(length(m, "refX", cvp.w, ms.font_size, 0)),
                                           float(length(m, "refY", cvp.h, ms.font_size, 0))});
        const std::string* units = m.attr("markerUnits");
        // By default a marker grows with the stroke, so a width of 2 draws it at twice its size.
        const double scale = units && *units == "userSpaceOnUse" ? 1 : s.stroke_width;
        Scope scope(t);
        const auto c = static_cast<float>(std::cos(angle)), sn = static_cast<float>(std::sin(angle));
        const auto k = static_cast<float>(scale);
        // Read from the inside out: move the reference point to the origin, scale and rotate, then
        // move to the vertex. The marker thus turns around its reference point.
        scope.transform(pdfw::concat(pdfw::Transform{c * k, sn * k, -sn * k, c * k, float(v.p.x), float(v.p.y)},
                                     pdfw::Transform::translate(-ref.x, -ref.y)));
        // Belongs between the two transforms, since the marker's box is in marker units and not in
        // those of its `viewBox`.
        if (!ms.overflow_visible) scope.clip(rect_path({0, 0, float(mw), float(mh)}), pdfw::FillRule::NonZero);
        scope.transform(vbt);
        active_.push_back(&m);
        for (const Rc<const SvgNode>& ch : m.children) draw_element(*ch, ms, t, cvp);
        active_.pop_back();
    }

    // --- Text -------------------------------------------------------------

    struct TextLayout {
        // One entry for each text element or `tspan`. Pieces refer to them by index, because the
        // vector may move its contents as it grows.
        std::vector<Style> styles;
        std::vector<Piece> pieces;
        std::vector<std::size_t> chunk_starts;  // piece indices where chunks start
        // Parallel to `chunk_starts`. A chunk is the stretch of text that `text-anchor` shifts as
        // one.
        std::vector<double> chunk_x;            // each chunk's start
        // Where the next piece begins, in user units.
        double pen_x = 0, pen_y = 0;
        // Starts as true so that white space at the start of the text is dropped.
        bool last_space = true;
    };

    // Null for an index outside the font list, which is always the case when that list is empty.
    const Font* face_font(uint32_t face) const { return face < fonts_.size() ? &fonts_[face] : nullptr; }

    void collect_text(const SvgNode& n, const Style& s, const Viewport& vp, TextLayout& lay, int depth) {
        const std::vector<double> xs = n.attr("x") ? length_list(*n.attr("x"), vp.w, s.font_size) : std::vector<double>{};
        const std::vector<double> ys = n.attr("y") ? length_list(*n.attr("y"), vp.h, s.font_size) : std::vector<double>{};
        const std::vector<double> dxs = n.attr("dx") ? length_list(*n.attr("dx"), vp.w, s.font_size) : std::vector<double>{};
        const std::vector<double> dys = n.attr("dy") ? length_list(*n.attr("dy"), vp.h, s.font_size) : std::vector<double>{};
        // An absolute x or y begins a new chunk. If only y is given, the chunk starts wherever the
        // pen has got to horizontally.
        if (!xs.empty() || !ys.empty()) {
            if (!xs.empty()) lay.pen_x = xs.front();
            if (!ys.empty()) lay.pen_y = ys.front();
            lay.chunk_starts.push_back(lay.pieces.size());
            lay.chunk_x.push_back(lay.pen_x);
        }
        if (!dxs.empty()) lay.pen_x += dxs.front();
        if (!dys.empty()) lay.pen_y += dys.front();
        // A dx right at the start of a chunk moves the chunk's start too, so the anchor counts
        // from there: x 100 and dx 5 make 105. Later in the chunk it merely leaves a gap.
        if (!dxs.empty() && !lay.chunk_starts.empty() && lay.chunk_starts.back() == lay.pieces.size())
            lay.chunk_x.back() = lay.pen_x;
        const std::size_t style_index = lay.styles.size();
        lay.styles.push_back(s);
        // The element's own text around its children, in document order.
        std::size_t from = 0;
        // Emits the text from `from` up to `to` and moves `from` on, even if collapsing leaves
        // nothing. For text `abd` with a child at offset 2 it gives `ab`, then the child is
        // handled, then `d`.
        const auto own_text = [&](std::size_t to) {
            to = std::min(to, n.text.size());
            if (to <= from) return;
            const std::string text = draw_collapse(std::string_view(n.text).substr(from, to - from), lay.last_space);
            from = to;
            if (!text.empty()) shape_pieces(n, text, style_index, lay);
        };
        for (std::size_t i = 0; i < n.children.size(); ++i) {
            own_text(i < n.child_at.size() ? n.child_at[i] : n.text.size());
            const SvgNode& c = *n.children[i];
            // Other children are passed over, while the text behind them is still collected.
            if (depth > 32 || !(draw_is(c, "tspan") || draw_is(c, "a"))) continue;
            const Style cs = cascade(c, s, vp);
            if (!cs.display) continue;
            grow_stack([&] { collect_text(c, cs, vp, lay, depth + 1); });
        }
        own_text(n.text.size());
    }

    // Splits the text by the first face covering each character and shapes
    // each part; the pen moves past each.
    void shape_pieces(const SvgNode& n, const std::string& text, std::size_t style_index, TextLayout& lay) {
        // Without a face there is nothing to shape with, so the text is dropped and the pen stays
        // where it is.
        if (n.faces.empty()) return;
        // The reference stays valid because nothing in this method adds to the styles.
        const Style& s = lay.styles[style_index];
        // Faces are tried in the node's order. If none covers the character, the first one is used
        // all the same, so the text still takes up room.
        const auto face_for = [&](char32_t c) -> const Font* {
            for (uint32_t f : n.faces)
                if (const Font* font = face_font(f); font && font->info().covers(c)) return font;
            return face_font(n.faces.front());
        };
        std::size_t i = 0, start = 0;
        const Font* cur = nullptr;
        const auto flush = [&](std::size_t end) {
            // Also reached with no font, when the face index is outside the list; such text
            // produces no piece.
            if (!cur || end <= start) return;
            Piece p;
            p.style = style_index;
            p.text = text.substr(start, end - start);
            p.font = cur;
            p.glyphs = shape_run(*cur, p.text, 0);
            const double size = s.font_size;
            for (std::size_t g = 0; g < p.glyphs.size(); ++g) {
                // Glyphs with the same `start` form one cluster, such as a letter and its accent,
                // and get the letter spacing once, after the last of them.
                const bool cluster_end = g + 1 == p.glyphs.size() || p.glyphs[g + 1].start != p.glyphs[g].start;
                // Advances are in ems, so the spacing is divided by the size: 2 units at size 16
                // add 0.125. The test on the size also avoids a division by zero.
                if (cluster_end && s.letter_spacing != 0 && size > 0)
                    p.glyphs[g].x_advance += static_cast<float>(s.letter_spacing / size);
                p.advance += p.glyphs[g].x_advance * size;
            }
            p.x = lay.pen_x;
            p.y = lay.pen_y;
            lay.pen_x += p.advance;
            lay.pieces.push_back(std::move(p));
        };
        while (i < text.size()) {
            const std::size_t at = i;
            const char32_t c = decode_utf8(text, i);
            // A space stays with the current font, so words in a fallback font are not cut into
            // separate runs at the spaces.
            const Font* f = c == ' ' && cur ? cur : face_for(c);
            if (f != cur) {
                // Must run before `start` and `cur` change, as it uses both for the part that ends
                // here.
                flush(at);
                start = at;
                cur = f;
            }
        }
        flush(text.size());
    }

    void draw_text(const SvgNode& n, const Style& s, Target& t, const Viewport& vp) {
        if (!host_) return;
        TextLayout lay;
        // A first chunk at the origin, for text without x or y. If the element does give a
        // position, this chunk stays empty and is skipped below.
        lay.chunk_starts.push_back(0);
        lay.chunk_x.push_back(0);
        collect_text(n, s, vp, lay, 0);
        // Trailing white space of the element is dropped.
        for (auto it = lay.pieces.rbegin(); it != lay.pieces.rend(); ++it) {
            if (it->text.empty()) continue;
            // Collapsing leaves at most one space at the end, so taking off one glyph is enough.
            // The advance shrinks with it, or centred and end-aligned text would sit too far to
            // the left.
            if (it->text.back() == ' ' && !it->glyphs.empty()) {
                const double size = lay.styles[it->style].font_size;
                it->advance -= it->glyphs.back().x_advance * size;
                it->glyphs.pop_back();
                it->text.pop_back();
            }
            break;
        }
        for (std::size_t c = 0; c < lay.chunk_starts.size(); ++c) {
            const std::size_t from = lay.chunk_starts[c];
            const std::size_t to = c + 1 < lay.chunk_starts.size() ? lay.chunk_starts[c + 1] : lay.pieces.size();
            if (from >= to) continue;
            double end = lay.chunk_x[c];
            // Measured to the furthest piece end, so gaps made by dx count towards the width.
            for (std::size_t i = from; i < to; ++i) end = std::max(end, lay.pieces[i].x + lay.pieces[i].advance);
            const double width = end - lay.chunk_x[c];
            // The chunk's first piece decides for the whole chunk. A chunk 40 wide moves left by
            // 20 for `middle` and by 40 for `end`.
            const Anchor a = lay.styles[lay.pieces[from].style].anchor;
            const double shift = a == Anchor::Middle ? -width / 2 : a == Anchor::End ? -width : 0;
            for (std::size_t i = from; i < to; ++i) lay.pieces[i].x += shift;
        }
        for (Piece& p : lay.pieces) {
            const Style& ps = lay.styles[p.style];
            if (!ps.visible || p.glyphs.empty()) continue;
            std::optional<pdfw::FontId> id = host_->font_id(*p.font);
            // A font that the host cannot provide costs its own pieces only; the others keep their
            // places.
            if (!id) continue;
            const FontMetrics& fm = p.font->metrics();
            // The element's own `alignment-baseline` goes before the inherited
            // `dominant-baseline`.
            const Baseline b = ps.alignment != Baseline::Auto ? ps.alignment : ps.dominant;
            const double size = ps.font_size;
            // The shift is added to y, which points down, so a positive one lowers the text. With
            // an ascender of 0.8, a descender of -0.2 and size 20, `central` lowers it by 6,
            // `hanging` by 16, and `text-after-edge` raises it by 4.
            switch (b) {
            case Baseline::Auto: p.shift = 0; break;
            case Baseline::Middle: p.shift = fm.x_height / 2 * size; break;
            case Baseline::Central: p.shift = (fm.ascender + fm.descender) / 2 * size; break;
            case Baseline::Hanging:
            case Baseline::Before: p.shift = fm.ascender * size; break;
            case Baseline::After: p.shift = fm.descender * size; break;
            }
            // Gradients of text span the run, in the run's own space.
            const std::optional<pdfw::Rect> local =
                pdfw::Rect{0, float(-fm.ascender * size), float(std::max(p.advance, 0.0)), float(-fm.descender * size)};
            // Made anew for each piece, so its shift is undone before the next piece, also when
            // the loop continues early.
            Scope scope(t);
            scope.transform(pdfw::Transform::translate(float(p.x), float(p.y + p.shift)));
            std::optional<pdfw::Fill> fill = fill_of(ps, local, t);
            std::optional<pdfw::Stroke> stroke = stroke_of(ps, local, t);
            if (!fill && !stroke) continue;
            t.s->set_fill(std::move(fill));
            t.s->set_stroke(std::move(stroke));
            t.s->draw_glyphs(*id, float(size), p.glyphs, p.text);
        }
    }

    // --- Images -----------------------------------------------------------

    void draw_image(const SvgNode& n, const Style& s, Target& t, const Viewport& vp) {
        if (!s.visible || !n.image) return;
        const svg::SvgEmbeddedImage& img = *n.image;
        double iw = 0, ih = 0;
        pdfw::ImageHandle handle;
        if (img.kind == svg::SvgImageKind::Svg) {
            // Limits SVG images inside SVG images; the deepest ones are left out.
            if (!img.tree || nesting_ + 1 >= int(svg::kSvgMaxNestedImages)) return;
            iw = img.tree->size.width;
            ih = img.tree->size.height;
        } else {
            if (!host_) return;
            // Indexed by the value of the image's kind, so the order must match that enum. The SVG
            // kind has been handled above and must not get here.
            static constexpr ExchangeFormat kFormats[] = {ExchangeFormat::Png, ExchangeFormat::Jpg, ExchangeFormat::Gif,
                                                          ExchangeFormat::Webp};
            const RasterFormat format{kFormats[static_cast<int>(img.kind)]};
            Result<RasterImage, Str> raster = decode_raster_image(Bytes::from_span(img.data.bytes), format, std::nullopt);
            // An image that does not decode is left out and the rest of the drawing goes on.
            if (!raster) return;
            iw = raster.value()->pixel_width();
            ih = raster.value()->pixel_height();
            handle = host_->raster(raster.value());
            if (!handle) return;
        }
        if (!(iw > 0) || !(ih > 0)) return;
        const double x = length(n, "x", vp.w, s.font_size, 0), y = length(n, "y", vp.h, s.font_size, 0);
        // A missing width or height is taken from the image itself: pixels for a raster, the
        // tree's size for an SVG.
        const double w = length(n, "width", vp.w, s.font_size, iw), h = length(n, "height", vp.h, s.font_size, ih);
        if (!(w > 0) || !(h > 0)) return;
        const std::string* par = n.attr("preserveAspectRatio");
        Scope scope(t);
        // An aspect ratio set to `slice` scales the image past its box, so the box clips it. This
        // comes first because the box is in the element's space and not in the image's.
        scope.clip(rect_path({float(x), float(y), float(x + w), float(y + h)}), pdfw::FillRule::NonZero);
        // Treats the image as content with a `viewBox` of its own size, so `preserveAspectRatio`
        // works as it does for an `svg`.
        scope.transform(view_box_transform(ViewBox{0, 0, iw, ih}, par ? *par : "", x, y, w, h));
        // Rasters without a handle have returned above, so an empty handle here means an SVG
        // image.
        if (handle) {
            t.s->draw_image(handle, float(iw), float(ih));
            return;
        }
        // A separate Drawer, since ids, styles and active references belong to one tree. The
        // budget is shared, which keeps nested images from multiplying the work.
        Drawer nested(*img.tree, fonts_, host_, budget_, nesting_ + 1);
        nested.draw_root(t);
    }

    const svg::SvgTree& tree_;
    std::span<const Font> fonts_;
    SvgDrawHost* host_;
    Budget& budget_;
    int nesting_ = 0;
    // From child to parent; the root has no entry.
    ParentMap parents_;
    // Captures `this`, so a copied or moved Drawer would go on asking the old one. It lets the
    // sheet match selectors that look at ancestors.
    svg::SvgParentOf parent_of_ = [this](const SvgNode& n) { return parent(n); };
    std::unordered_map<std::string, const SvgNode*> ids_;
    svg::SvgSheet sheet_;
    // Styles by node as style_of() computes them. Styles met while drawing are not stored, because
    // under a `use` they depend on where the element is used.
    std::unordered_map<const SvgNode*, Style> memo_;
    // The `use` elements, their targets, patterns, clip paths and markers now being expanded. Used
    // strictly as a stack, so whoever pushes must pop before returning.
    std::vector<const SvgNode*> active_;
    int use_depth_ = 0;
    // Set when a glyph document is drawn whole, and never cleared: a Drawer made for a glyph
    // serves that one glyph.
    bool glyph_doc_ = false;
};

} // namespace

} // namespace svgdraw

std::optional<pdfw::FontId> BasicSvgDrawHost::font_id(const Font& font) {
    const Hash128 key = font.hash128();
    auto it = fonts_.find({key.lo, key.hi});
    if (it != fonts_.end()) return it->second;
    // Stays empty if the font has no data or does not load. That outcome is stored as well, so a
    // failing font is tried once and not for every piece of text.
    std::optional<pdfw::FontId> id;
    if (!font.data().data().empty()) {
        Rc<pdfw::FontBytes> bytes = make_counted<svgdraw::EngineFontBytes>(font.data());
        Result<Rc<pdfw::FontProgram>, std::string> program = pdfw::FontProgram::load(std::move(bytes), font.index(), {});
        if (program) id = doc_.add_font(program.value());
    }
    fonts_.emplace(std::pair{key.lo, key.hi}, id);
    return id;
}

pdfw::ImageHandle BasicSvgDrawHost::raster(const RasterImage& image) {
    // Wraps the image without converting it; the channels are separated when the writer first asks
    // for them.
    return pdfw::ImageData::raster(make_counted<svgdraw::DrawRaster>(image), true);
}

void draw_svg_tree(pdfw::Surface& surface, const SvgImage& image, SvgDrawHost& host) {
    pdfw::DocState& doc = surface.doc();
    const Hash128 key = image->hash128();
    // The key is the image's hash, so an image used again in this document costs one more
    // reference to the same form and no second walk.
    if (std::optional<pdfw::FormId> form = doc.keyed_form(key)) {
        surface.draw_form(*form);
        return;
    }
    const svg::SvgTree& tree = *image->tree();
    const pdfw::Rect box{0, 0, tree.size.width, tree.size.height};
    const pdfw::FormId form = doc.add_form(box, pdfw::Transform{}, false);
    doc.keep_form(key, form);
    // Each image starts with a full budget, which it shares only with the SVG images nested in it.
    svgdraw::Budget budget;
    svgdraw::Drawer drawer(tree, image->fonts(), &host, budget, 0);
    // Drawing goes to the form's surface in the tree's own units with its top-left at the origin.
    // Placing and scaling are left to whatever transform the outer surface has.
    svgdraw::Target target{&doc.form_surface(form), {}, box};
    drawer.draw_root(target);
    surface.draw_form(form);
}

pdfw::SvgGlyphDrawer svg_glyph_drawer(SvgDrawHost& host) {
    // The returned function holds the host by reference, so the host must outlive it. The document
    // is parsed anew on each call.
    return [&host](std::string_view text, uint16_t glyph, pdfw::Surface& surface) {
        svg::SvgOptions options;
        const svg::SvgParsed parsed =
            svg::svg_parse(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()), options);
        // False reports that the text is not usable SVG; nothing has been drawn on the surface by
        // then.
        if (!parsed.tree) return false;
        svgdraw::Budget budget;
        // The font list is empty, so no face is found for `text` elements and they draw nothing in
        // a glyph.
        svgdraw::Drawer drawer(**parsed.tree, {}, &host, budget, 0);
        // Glyph documents draw in font units around the baseline: the area
        // only bounds group forms, so it is generous.
        svgdraw::Target target{&surface, {}, pdfw::Rect{-65536, -65536, 65536, 65536}};
        drawer.draw_glyph(target, glyph);
        return true;
    };
}

} // namespace glyve
