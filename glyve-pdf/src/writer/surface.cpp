/*
 * Turns drawing calls into PDF operators in one recorded content stream: op codes go to one list,
 * their operands to the number and index lists, and each resource named is registered as used.
 * `draw_path` takes the stored fill and stroke through `draw_one`, which settles mask, opacity,
 * colour and line style before the path and its painting op; `draw_solid` follows the same order
 * without masks. `state_` mirrors what the stream has set so that repeats can be skipped, and
 * `stack_` holds a copy for each open save, so a tracked save and its `pop` must stay paired.
 * Patterns, graphics states, images and forms come from the shared `DocState`, which also collects
 * notes on features that may break conformance.
 */
#include "glyve-pdf/src/writer/surface.hpp"

#include <algorithm>
#include <cmath>

#include "glyve-pdf/src/writer/document.hpp"
#include "glyve-utils/src/fault.hpp"

namespace glyve::pdfw {

namespace {

// Clamping alone would let NaN through, as it compares false with both limits. NaN and the
// infinities therefore count as opaque, while -0.5 gives 0 and 1.7 gives 1.
float surface_opacity(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 1.0f; }

// True only for a gradient with at least one stop below full opacity after clamping. Plain colours
// and tilings leave `stops` null and so never ask for a soft mask.
bool surface_has_translucent_stops(const Paint& paint) {
    const std::vector<Stop>* stops = nullptr;
    if (auto* g = std::get_if<LinearGradient>(&paint)) stops = &g->stops;
    if (auto* g = std::get_if<RadialGradient>(&paint)) stops = &g->stops;
    if (auto* g = std::get_if<SweepGradient>(&paint)) stops = &g->stops;
    if (!stops) return false;
    return std::any_of(stops->begin(), stops->end(), [](const Stop& s) { return surface_opacity(s.opacity) < 1; });
}

// The same gradient with gray stops equal to the opacities: the soft mask's.
Paint surface_opacity_paint(const Paint& paint) {
    Paint out = paint;
    auto gray = [](std::vector<Stop>& stops) {
        for (Stop& s : stops) {
            // Opacity becomes a gray level from 0 to 255: 0.5 gives 127.5, which rounds to 128.
            // The opacity must be clamped first, or the cast to a byte could wrap.
            s.color = Gray{static_cast<uint8_t>(std::lround(surface_opacity(s.opacity) * 255))};
            // Opaque stops keep the mask's own drawing from asking for another mask, which is what
            // ends the recursion through `soft_mask`.
            s.opacity = 1;
        }
    };
    std::visit(
        [&](auto& p) {
            // Paints without stops pass through unchanged; the check is made at compile time for
            // each alternative of the variant.
            if constexpr (requires { p.stops; }) gray(p.stops);
        },
        out);
    return out;
}

} // namespace

// Approximates a tint of a spot colour with device colours by scaling its full-strength fallback.
// Gray and RGB fade towards 255, which is white, while CMYK fades towards 0, which is no ink. At
// half strength a gray of 55 becomes 255 - 200 × 0.5 = 155, and an ink of 200 becomes 100.
DeviceColor spot_fallback(const SpotColor& spot) {
    const float t = byte_unit(spot.tint);
    auto light = [&](uint8_t v) { return static_cast<uint8_t>(std::lround(255 - (255 - v) * t)); };
    auto ink = [&](uint8_t v) { return static_cast<uint8_t>(std::lround(v * t)); };
    // A local struct cannot capture variables, so it holds references to the two lambdas; it must
    // not outlive this call.
    struct Visit {
        decltype(light)& l;
        decltype(ink)& i;
        DeviceColor operator()(const Gray& g) const { return Gray{l(g.v)}; }
        DeviceColor operator()(const Rgb& c) const { return Rgb{l(c.r), l(c.g), l(c.b)}; }
        DeviceColor operator()(const Cmyk& c) const { return Cmyk{i(c.c), i(c.m), i(c.y), i(c.k)}; }
    };
    return std::visit(Visit{light, ink}, spot.colorant.fallback);
}

Surface::Surface(DocState& doc, Rc<RecordedStream> stream, Transform base, float height)
    : doc_(&doc), stream_(std::move(stream)), base_(base), height_(height) {
    // The base matrix is written to the stream but not put into `state_.ctm`, which stays the
    // identity. `set_paint` multiplies the two, so adding the base to the CTM here would apply it
    // twice to every pattern.
    if (!base_.is_identity()) {
        out().op(Op::Concat);
        nums(base_.sx, base_.ky, base_.kx, base_.sy, base_.tx, base_.ty);
    }
}

Surface::~Surface() = default;

// PDF 1.4 readers keep at most 28 saved graphics states.
constexpr std::size_t kPdf14MaxNesting = 28;

// The state is copied before the CTM changes, so `pop` brings back the old matrix along with the
// old colours and line style. The 29th nested save is the first to be noted; it is still written.
void Surface::push_transform(const Transform& t) {
    out().op(Op::Save);
    stack_.push_back(state_);
    if (stack_.size() > kPdf14MaxNesting) doc_->conformance().note(ValidationKind::NestingTooDeep);
    out().op(Op::Concat);
    nums(t.sx, t.ky, t.kx, t.sy, t.tx, t.ty);
    // The tracked CTM must follow the `cm` just written, or patterns set later would be placed by
    // a stale matrix.
    state_.ctm = concat(state_.ctm, t);
}

// A clip can only be undone by restoring the graphics state, so it opens a save of its own and
// needs its own `pop`. The CTM is unchanged, but the path is read in the space current now.
void Surface::push_clip(const Path& path, FillRule rule) {
    out().op(Op::Save);
    stack_.push_back(state_);
    if (stack_.size() > kPdf14MaxNesting) doc_->conformance().note(ValidationKind::NestingTooDeep);
    write_path(path);
    out().op(Op::Clip);
    out().idx.push_back(rule == FillRule::NonZero ? 0 : 1);
}

void Surface::pop() {
    GLV_ASSERT(!stack_.empty(), "every pop matches a push");
    // Calling `back` on an empty vector is undefined, and a restore without a save would make the
    // stream invalid, so nothing is written when there is no open save.
    if (stack_.empty()) return;
    out().op(Op::Restore);
    state_ = std::move(stack_.back());
    stack_.pop_back();
}

// Verbs and points are separate lists, and `k` walks the points: a move or line takes one, a cubic
// three, a rectangle two and a close none. A wrong step would shift every later segment.
void Surface::write_path(const Path& path) {
    ContentStream& s = out();
    const auto& pts = path.points();
    std::size_t k = 0;
    for (Path::Verb v : path.verbs()) {
        switch (v) {
        case Path::Verb::Move:
            s.op(Op::Move);
            nums(pts[k].x, pts[k].y);
            k += 1;
            break;
        case Path::Verb::Line:
            s.op(Op::Line);
            nums(pts[k].x, pts[k].y);
            k += 1;
            break;
        case Path::Verb::Cubic:
            s.op(Op::Cubic);
            nums(pts[k].x, pts[k].y, pts[k + 1].x, pts[k + 1].y, pts[k + 2].x, pts[k + 2].y);
            k += 3;
            break;
        case Path::Verb::Close: s.op(Op::Close); break;
        case Path::Verb::Rect:
            s.op(Op::Rectangle);
            // The two points are opposite corners, while the PDF operator wants a corner and a
            // size: (10, 20) and (40, 60) are written as 10 20 30 40.
            nums(pts[k].x, pts[k].y, pts[k + 1].x - pts[k].x, pts[k + 1].y - pts[k].y);
            k += 2;
            break;
        }
    }
}

// Writes a device colour unless it is already current. The key puts the colour kind in the top
// byte and the components below, so equal numbers in different colour spaces cannot match: RGB
// (255, 128, 0) is kind 2 with 0xFF8000. No key is 0, which leaves 0 free to mean unknown.
void Surface::set_device(const DeviceColor& c, bool stroke) {
    ContentStream& s = out();
    uint64_t& current = stroke ? state_.stroke_color : state_.fill_color;
    uint64_t key;
    if (auto* g = std::get_if<Gray>(&c)) {
        key = (uint64_t{1} << 56) | g->v;
        if (key == current) return;
        s.op(stroke ? Op::StrokeGray : Op::FillGray);
        nums(byte_unit(g->v));
    } else if (auto* r = std::get_if<Rgb>(&c)) {
        key = (uint64_t{2} << 56) | (uint64_t{r->r} << 16) | (uint64_t{r->g} << 8) | r->b;
        if (key == current) return;
        s.op(stroke ? Op::StrokeRgb : Op::FillRgb);
        nums(byte_unit(r->r), byte_unit(r->g), byte_unit(r->b));
    } else {
        const auto& k = std::get<Cmyk>(c);
        key = (uint64_t{3} << 56) | (uint64_t{k.c} << 24) | (uint64_t{k.m} << 16) | (uint64_t{k.y} << 8) | k.k;
        if (key == current) return;
        // Noted only when the colour is really written; a repeat has returned already.
        doc_->conformance().note(ValidationKind::MissingCmykProfile);
        s.op(stroke ? Op::StrokeCmyk : Op::FillCmyk);
        nums(byte_unit(k.c), byte_unit(k.m), byte_unit(k.y), byte_unit(k.k));
    }
    current = key;
}

// Chooses the colour operator by kind of paint. Keys of kind 4 (spot colours) and 5 (patterns)
// share the tracked field with the device keys of `set_device`, so a change between kinds is
// always seen as a change.
void Surface::set_paint(const Paint& paint, bool stroke, const Rect& bbox) {
    ContentStream& s = out();
    uint64_t& current = stroke ? state_.stroke_color : state_.fill_color;
    auto pattern = [&](Ref ref) {
        const uint64_t key = (uint64_t{5} << 56) | ref.num;
        if (key == current) return;
        s.op(stroke ? Op::StrokePattern : Op::FillPattern);
        s.idx.push_back(ref.num);
        s.use(ResourceKind::Pattern, ref);
        current = key;
    };
    if (auto* color = std::get_if<Color>(&paint)) {
        if (auto* spot = std::get_if<SpotColor>(color)) {
            // An unnamed colorant gets no separation space here and is written as its tinted
            // fallback in device colours.
            if (spot->colorant.kind == Colorant::Kind::Unnamed) {
                set_device(spot_fallback(*spot), stroke);
                return;
            }
            const Ref space = doc_->separation(spot->colorant);
            // The tint takes the low byte and the colour space number sits above it, so two tints
            // of one ink are distinct keys.
            const uint64_t key = (uint64_t{4} << 56) | (uint64_t{space.num} << 8) | spot->tint;
            if (key == current) return;
            s.op(stroke ? Op::StrokeSpace : Op::FillSpace);
            s.idx.push_back(space.num);
            nums(byte_unit(spot->tint));
            s.use(ResourceKind::ColorSpace, space);
            current = key;
            return;
        }
        std::visit(
            [&](const auto& c) {
                // The visitor is compiled for every alternative, and the spot colour, handled
                // above, is left out because it is not a device colour.
                if constexpr (!std::is_same_v<std::decay_t<decltype(c)>, SpotColor>) set_device(DeviceColor(c), stroke);
            },
            *color);
        return;
    }
    if (auto* tiling = std::get_if<TilingPattern>(&paint)) {
        pattern(doc_->tiling_pattern(*tiling, concat(concat(base_, state_.ctm), tiling->transform)));
        return;
    }
    // This is a reference, so the fallback identity has to be static; returning a temporary would
    // leave it dangling.
    const Transform& own = std::visit(
        [](const auto& p) -> const Transform& {
            if constexpr (requires { p.transform; }) return p.transform;
            else {
                static const Transform identity;
                return identity;
            }
        },
        paint);
    // A sweep is drawn by a PostScript calculator function.
    if (std::holds_alternative<SweepGradient>(paint)) doc_->conformance().note(ValidationKind::PostScript, location_);
    // The box arrives in drawing coordinates but the gradient is defined in its own space, so it
    // is mapped back through the paint's transform. If that transform cannot be inverted, the box
    // is passed as it stands.
    Rect area = bbox;
    if (auto inv = own.invert()) area = transform_rect(*inv, bbox);
    pattern(doc_->gradient_pattern(paint, concat(concat(base_, state_.ctm), own), area));
}

void Surface::set_opacity(float fill, float stroke) {
    fill = surface_opacity(fill);
    stroke = surface_opacity(stroke);
    // A stream that has set no graphics state dictionary is opaque already, so nothing is needed.
    // Once one has been set, full opacity has to be written out to replace an earlier alpha.
    if (fill == 1 && stroke == 1 && state_.gstate == 0) return;
    if (fill < 1 || stroke < 1) doc_->conformance().note(ValidationKind::Transparency, location_);
    const Ref ref = doc_->opacity_state(fill, stroke);
    if (ref.num == state_.gstate) return;
    out().op(Op::GState);
    out().idx.push_back(ref.num);
    out().use(ResourceKind::ExtGState, ref);
    state_.gstate = ref.num;
}

// The tracked defaults (width 1, miter limit 10, cap 0, join 0) are the initial values PDF
// defines, so a stroke that uses them writes nothing.
void Surface::set_line_style(float width, float miter_limit, LineCap line_cap, LineJoin line_join) {
    ContentStream& s = out();
    if (width != state_.line_width) {
        s.op(Op::LineWidth);
        nums(width);
        state_.line_width = width;
    }
    // PDF has no miter limit below 1.
    const float miter = std::isfinite(miter_limit) ? std::max(1.0f, miter_limit) : 10.0f;
    if (miter != state_.miter) {
        s.op(Op::MiterLimit);
        nums(miter);
        state_.miter = miter;
    }
    const auto cap = static_cast<uint8_t>(line_cap);
    if (cap != state_.cap) {
        s.op(Op::LineCap);
        s.idx.push_back(cap);
        state_.cap = cap;
    }
    const auto join = static_cast<uint8_t>(line_join);
    if (join != state_.join) {
        s.op(Op::LineJoin);
        s.idx.push_back(join);
        state_.join = join;
    }
}

void Surface::set_solid_dash() {
    // An empty string stands for a solid line. The initial "?" is not empty, so the first stroke
    // still writes its dash.
    if (state_.dash.empty()) return;
    out().op(Op::SolidDash);
    state_.dash.clear();
}

void Surface::set_line(const Stroke& st) {
    ContentStream& s = out();
    set_line_style(st.width, st.miter_limit, st.cap, st.join);
    // A dash that sums to zero or holds a negative or non-finite length is
    // invalid (and hangs some viewers): it is drawn solid.
    bool dashed = st.dash && !st.dash->array.empty();
    if (dashed) {
        double sum = 0;
        for (float v : st.dash->array) {
            if (!std::isfinite(v) || v < 0) dashed = false;
            sum += v;
        }
        dashed = dashed && sum > 0 && std::isfinite(st.dash->phase);
    }
    // Stays empty for a solid line and otherwise spells out the lengths and the phase: a dash of 3
    // and 2 with phase 0 gives "3.000000 2.000000 0.000000".
    std::string key;
    if (dashed) {
        for (float v : st.dash->array) key.append(std::to_string(v)).push_back(' ');
        key.append(std::to_string(st.dash->phase));
    }
    if (key == state_.dash) return;
    if (dashed) {
        s.op(Op::Dash);
        // The count of lengths goes with the op, since the lengths and the phase land in the same
        // number list with nothing else to tell them apart.
        s.idx.push_back(static_cast<uint32_t>(st.dash->array.size()));
        s.nums.append(st.dash->array.data(), st.dash->array.data() + st.dash->array.size());
        s.nums.push_back(st.dash->phase);
    } else {
        s.op(Op::SolidDash);
    }
    state_.dash = std::move(key);
}

// Returns the graphics state that holds the mask, or nothing if the paint has no translucent stop.
// It runs before the caller writes anything for this path, and the mask's ops go to the form's own
// stream.
std::optional<Ref> Surface::soft_mask(const Path& path, const Paint& paint, bool stroke, const Stroke* style,
                                      const Rect& bbox) {
    if (!surface_has_translucent_stops(paint)) return std::nullopt;
    // The mask group paints the same geometry in the space current at `gs`,
    // with gray stops equal to the opacities.
    const FormId form = doc_->add_form(bbox, Transform{}, true);
    Surface& mask = doc_->form_surface(form);
    if (stroke) {
        Stroke s = *style;
        s.paint = surface_opacity_paint(paint);
        // The constant opacity is applied by the outer drawing through `set_opacity`; keeping it
        // here too would count it twice.
        s.opacity = 1;
        mask.set_stroke(std::move(s));
    } else {
        mask.set_fill(Fill{surface_opacity_paint(paint), 1, fill_ ? fill_->rule : FillRule::NonZero});
    }
    mask.draw_path(path);
    doc_->conformance().note(ValidationKind::Transparency, location_);
    return doc_->soft_mask_state(doc_->form_ref(form));
}

void Surface::draw_one(const Path& path, const Rect& bounds, const Fill* fill, const Stroke* stroke) {
    Rect stroke_box = bounds;
    if (stroke) {
        // A miter reaches at most half the line width times the miter limit from the path, here
        // with the limit held between 1 and 10 and one unit added. Width 2 with limit 4 grows the
        // box by 2 × 4 / 2 + 1 = 5 on each side.
        const float grow = stroke->width * std::max(1.0f, std::min(stroke->miter_limit, 10.0f)) / 2 + 1;
        stroke_box = {bounds.x0 - grow, bounds.y0 - grow, bounds.x1 + grow, bounds.y1 + grow};
    }
    std::optional<Ref> mask;
    // Only one mask is made per call. When both paints are present neither is translucent, because
    // `draw_path` has split the other cases.
    if (fill) mask = soft_mask(path, fill->paint, false, nullptr, bounds);
    else if (stroke) mask = soft_mask(path, stroke->paint, true, stroke, stroke_box);
    ContentStream& s = out();
    if (mask) {
        s.op(Op::Save);
        stack_.push_back(state_);
        s.op(Op::GState);
        s.idx.push_back(mask->num);
        s.use(ResourceKind::ExtGState, *mask);
        // Recording the mask's number keeps `set_opacity` from taking its shortcut for an
        // untouched state. The `pop` at the end restores the earlier number.
        state_.gstate = mask->num;
    }
    set_opacity(fill ? fill->opacity : 1, stroke ? stroke->opacity : 1);
    if (fill) set_paint(fill->paint, false, bounds);
    if (stroke) {
        set_line(*stroke);
        set_paint(stroke->paint, true, stroke_box);
    }
    // All state must be set by now: PDF allows no colour or line operators between building a path
    // and painting it.
    write_path(path);
    paint_op(fill, stroke, fill ? fill->rule : FillRule::NonZero);
    if (mask) pop();
}

// Paints the path just written. The index is 0 for the nonzero rule and 1 for even-odd; a stroke
// has none. With neither flag set it would stroke, so callers return early when there is nothing
// to paint.
void Surface::paint_op(bool fill, bool stroke, FillRule rule) {
    ContentStream& s = out();
    if (fill && stroke) {
        s.op(Op::FillStroke);
        s.idx.push_back(rule == FillRule::NonZero ? 0 : 1);
    } else if (fill) {
        s.op(Op::Fill);
        s.idx.push_back(rule == FillRule::NonZero ? 0 : 1);
    } else {
        s.op(Op::Stroke);
    }
}

void Surface::draw_path(const Path& path) {
    const Fill* fill = fill_ ? &*fill_ : nullptr;
    // Callers drop strokes without width; one that slips through is not
    // written, since PDF reads a zero width as the thinnest line.
    const Stroke* stroke = stroke_ && std::isfinite(stroke_->width) && stroke_->width > 0 ? &*stroke_ : nullptr;
    if (!fill && !stroke) return;
    const std::optional<Rect> bounds = path.bounds();
    if (!bounds) return;
    // A mask applies to everything painted under it, so a fill and a stroke cannot share one op if
    // either needs a mask. The fill goes first, leaving the stroke on top.
    const bool separate = (fill && stroke) && (surface_has_translucent_stops(fill->paint) ||
                                               surface_has_translucent_stops(stroke->paint));
    if (separate) {
        draw_one(path, *bounds, fill, nullptr);
        draw_one(path, *bounds, nullptr, stroke);
    } else {
        draw_one(path, *bounds, fill, stroke);
    }
}

void Surface::draw_solid(const Path& path, const SolidFill* fill, const SolidStroke* stroke) {
    // As `draw_path`: a stroke without width is not written. Colours have
    // no soft mask, so fill and stroke are one op.
    if (stroke && !(std::isfinite(stroke->width) && stroke->width > 0)) stroke = nullptr;
    if (!fill && !stroke) return;
    set_opacity(fill ? fill->opacity : 1, stroke ? stroke->opacity : 1);
    if (fill) set_device(fill->color, false);
    if (stroke) {
        set_line_style(stroke->width, stroke->miter_limit, stroke->cap, stroke->join);
        set_solid_dash();
        set_device(stroke->color, true);
    }
    write_path(path);
    paint_op(fill, stroke, fill ? fill->rule : FillRule::NonZero);
}

void Surface::draw_image(const ImageHandle& image, float width, float height) {
    // Written as a negated test so that NaN, which fails every comparison, is rejected along with
    // zero, negative and infinite sizes.
    if (!(width > 0 && height > 0 && std::isfinite(width) && std::isfinite(height))) return;
    const Ref ref = doc_->image(image, location_);
    ContentStream& s = out();
    s.op(Op::Save);
    // Image space is y-up: undo the page's flip inside the box.
    s.op(Op::Concat);
    // An image fills the unit square with its top at y = 1. For a box 100 by 50 the matrix is 100
    // 0 0 -50 0 50, which sends y = 1 to 0 and y = 0 to 50, so the top lands on the box's upper
    // edge.
    nums(width, 0, 0, -height, 0, height);
    s.op(Op::XObject);
    s.idx.push_back(ref.num);
    s.use(ResourceKind::XObject, ref);
    // `stack_` is left out of this pair because no tracked state other than the matrix changes
    // between the save and the restore.
    s.op(Op::Restore);
}

void Surface::draw_xobject(Ref ref) {
    doc_->conformance().note(ValidationKind::EmbeddedPdf, location_);
    out().op(Op::XObject);
    out().idx.push_back(ref.num);
    out().use(ResourceKind::XObject, ref);
}

void Surface::draw_form(FormId form, float opacity) {
    const Ref ref = doc_->form_ref(form);
    const bool faded = surface_opacity(opacity) < 1;
    if (faded) {
        out().op(Op::Save);
        // The save is tracked, unlike the one in `draw_image`, because `set_opacity` changes
        // `state_`; `pop` then drops the alpha from both the stream and the mirror.
        stack_.push_back(state_);
        set_opacity(opacity, opacity);
    }
    out().op(Op::XObject);
    out().idx.push_back(ref.num);
    out().use(ResourceKind::XObject, ref);
    if (faded) pop();
}

// Ids count up from 0 and are not reused within a surface. The first index tells how the
// properties are stored: 2 means a bare id follows, 0 a position in `properties`, and
// `start_artifact` uses 1, also with a position.
uint32_t Surface::start_span(const SpanProps& props) {
    const uint32_t mcid = next_mcid_++;
    ++open_marked_;
    out().op(Op::BeginMarked);
    // Most spans name their id alone: the stream's text is written from
    // the id, with no dictionary kept for each.
    if (!props.lang && !props.alt) {
        out().idx.push_back(2);
        out().idx.push_back(mcid);
        return mcid;
    }
    std::string dict;
    ObjWriter w(dict, false, doc_->check_limits());
    w.dict_begin();
    w.entry_int("MCID", mcid);
    if (props.lang) w.key("Lang"), w.text(*props.lang);
    if (props.alt) w.key("Alt"), w.text(*props.alt);
    w.dict_end();
    out().idx.push_back(0);
    // The position is read before the dictionary is appended, so it names the entry about to be
    // added. The first dictionary in a stream gets 0.
    out().idx.push_back(static_cast<uint32_t>(out().properties.size()));
    out().properties.push_back(std::move(dict));
    return mcid;
}

void Surface::start_artifact(ArtifactType type, std::optional<Rect> bbox) {
    const bool v20 = doc_->settings().version == Version::Pdf20;
    // Below PDF 1.7 a header or footer cannot say what it is.
    if ((type == ArtifactType::Header || type == ArtifactType::Footer) && doc_->settings().version < Version::Pdf17)
        doc_->conformance().note(ValidationKind::StructureNeedsVersion, location_, 1);
    const char* kind = nullptr;
    const char* subtype = nullptr;
    switch (type) {
    case ArtifactType::Header: kind = "Pagination", subtype = "Header"; break;
    case ArtifactType::Footer: kind = "Pagination", subtype = "Footer"; break;
    case ArtifactType::Watermark: kind = "Pagination", subtype = "Watermark"; break;
    // Subtypes PDF 1.7 lacks: pagination alone below 2.0.
    case ArtifactType::PageNumber: kind = "Pagination", subtype = v20 ? "PageNum" : nullptr; break;
    case ArtifactType::LineNumber: kind = "Pagination", subtype = v20 ? "LineNum" : nullptr; break;
    case ArtifactType::Redaction: kind = "Pagination", subtype = v20 ? "Redaction" : nullptr; break;
    case ArtifactType::Bates: kind = "Pagination", subtype = v20 ? "Bates" : nullptr; break;
    case ArtifactType::Pagination: kind = "Pagination"; break;
    case ArtifactType::Layout: kind = "Layout"; break;
    case ArtifactType::Page: kind = "Page"; break;
    case ArtifactType::Background: kind = "Background"; break;
    // No kind is set, so the dictionary has no type and holds at most the bounding box.
    case ArtifactType::Other: break;
    }
    std::string dict;
    ObjWriter w(dict, false, doc_->check_limits());
    w.dict_begin();
    if (kind) w.entry_name("Type", kind);
    if (subtype) w.entry_name("Subtype", subtype);
    if (bbox) {
        // Only the base is applied, not the CTM, so the box has to be given in the stream's
        // starting coordinates. On a page 800 high, y values 20 and 40 become 780 and 760.
        const Rect b = transform_rect(base_, *bbox);
        w.key("BBox");
        w.reals({b.x0, b.y0, b.x1, b.y1});
    }
    w.dict_end();
    doc_->note(w.limit_hit());
    out().op(Op::BeginMarked);
    out().idx.push_back(1);
    out().idx.push_back(static_cast<uint32_t>(out().properties.size()));
    out().properties.push_back(std::move(dict));
    ++open_marked_;
}

// Closes the innermost open span or artifact; both share one counter, as the end operator does not
// say what it ends.
void Surface::end_marked() {
    GLV_ASSERT(open_marked_ > 0, "marked content ends only after it started");
    if (open_marked_ == 0) return;
    out().op(Op::EndMarked);
    --open_marked_;
}

// The identity base makes pattern matrices inside the cell relative to the cell's own space. The
// new surface shares the document but none of this surface's state.
Surface Surface::start_cell() { return Surface(*doc_, doc_->new_stream(), Transform{}, 0); }

// Saves still open are closed by writing their restores, which keeps the cell's stream balanced.
// Open marked content is treated as a fault instead. The stream is moved out, so the cell must not
// be drawn on afterwards.
Rc<RecordedStream> Surface::finish_cell(Surface&& cell) {
    if (cell.open_marked_ != 0) glyve_fault("tiling cell ended inside marked content");
    while (!cell.stack_.empty()) cell.pop();
    return std::move(cell.stream_);
}

} // namespace glyve::pdfw
