/*
 * Turns recorded drawing into the bytes of a PDF file. DocState hands out object numbers as
 * positions in a list of slots, so slots are appended and not moved, and equal bodies share one
 * object through a hash. Document opens and ends pages, encodes what it can on the pool while
 * drawing goes on, and subsets fonts before the streams that need their CID maps. finish joins
 * those results, writes the remaining objects, checks limits and standards, lays the objects out
 * in parallel runs and closes with the metadata packet, cross-reference table and trailer.
 * Reserved slots must be filled before the runs start.
 */
#include "glyve-pdf/src/writer/document.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "glyve-pdf/src/writer/cmap.hpp"
#include "glyve-pdf/src/writer/deflate.hpp"
#include "glyve-pdf/src/writer/font_subset.hpp"
#include "glyve-utils/src/fault.hpp"
#include "glyve-utils/src/hash.hpp"
#include "glyve-utils/src/parallel.hpp"
#include "glyve-utils/src/version.hpp"

namespace glyve::pdfw {

namespace {

// The 128-bit hash as a pair, which serves as a map key. Equal keys are taken as equal bytes:
// intern compares nothing else.
std::pair<uint64_t, uint64_t> document_key(std::string_view bytes) {
    Sip13Hasher128 h;
    h.write(bytes.data(), bytes.size());
    const Hash128 d = h.finish128();
    return {d.lo, d.hi};
}

// A stop's colour as (space, components); unnamed colorants as their fallback.
struct StopColor {
    // The number also indexes the device space name tables in separation and function_for, so the
    // order 0, 1, 2 must match theirs.
    int space = 0;  // 0 gray, 1 rgb, 2 cmyk, 3 separation
    // Filled for space 3 alone; the device spaces leave it empty.
    Colorant colorant;
    // One value for gray and separation, three for rgb, four for cmyk.
    std::vector<float> c;
};

// Spreads a device colour into the component list that the functions below write out in order. The
// last std::get throws if the variant holds none of the three kinds.
StopColor document_device(const DeviceColor& d) {
    if (auto* g = std::get_if<Gray>(&d)) return {0, {}, {byte_unit(g->v)}};
    if (auto* r = std::get_if<Rgb>(&d)) return {1, {}, {byte_unit(r->r), byte_unit(r->g), byte_unit(r->b)}};
    const auto& k = std::get<Cmyk>(d);
    return {2, {}, {byte_unit(k.c), byte_unit(k.m), byte_unit(k.y), byte_unit(k.k)}};
}

// A named or All colorant stays a separation with its tint as the single component. An unnamed one
// has no name to write into the file, so it is resolved to its device fallback at this point.
StopColor document_stop_color(const Color& c) {
    if (auto* s = std::get_if<SpotColor>(&c)) {
        if (s->colorant.kind == Colorant::Kind::Unnamed) return document_device(spot_fallback(*s));
        return {3, s->colorant, {byte_unit(s->tint)}};
    }
    return std::visit(
        [](const auto& v) -> StopColor {
            // Spot colours have returned above; this branch exists because the visitor must
            // compile for each alternative of the variant.
            if constexpr (std::is_same_v<std::decay_t<decltype(v)>, SpotColor>) return {};
            else return document_device(DeviceColor(v));
        },
        c);
}

// Used when a gradient mixes spaces and its stops need a common one. The result has three
// components whatever the input.
std::vector<float> document_to_rgb(const StopColor& s) {
    switch (s.space) {
    case 0: return {s.c[0], s.c[0], s.c[0]};
    case 1: return s.c;
    case 2: {
        // Black scales what the inks leave: c 0.2, m 0, y 0, k 0.5 gives (0.8, 1, 1) * 0.5 = (0.4,
        // 0.5, 0.5), and k 1 gives black for any inks.
        const float k = 1 - s.c[3];
        return {(1 - s.c[0]) * k, (1 - s.c[1]) * k, (1 - s.c[2]) * k};
    }
    default: {
        // The separation is rebuilt as an unnamed spot colour with the tint back in a byte, so
        // that document_stop_color takes its fallback path. That path yields space 0, 1 or 2, so
        // the call below recurses just once.
        const StopColor d = document_stop_color(SpotColor{Colorant{Colorant::Kind::Unnamed, {}, s.colorant.fallback},
                                                          static_cast<uint8_t>(std::lround(s.c[0] * 255))});
        return document_to_rgb(d);
    }
    }
}

// The paint must be one of the three gradients; std::get throws for another paint. The reference
// points into the paint, which has to outlive it.
const std::vector<Stop>& document_stops(const Paint& p) {
    if (auto* g = std::get_if<LinearGradient>(&p)) return g->stops;
    if (auto* g = std::get_if<RadialGradient>(&p)) return g->stops;
    return std::get<SweepGradient>(p).stops;
}

bool document_anti_alias(const Paint& p) {
    if (auto* g = std::get_if<LinearGradient>(&p)) return g->anti_alias;
    if (auto* g = std::get_if<RadialGradient>(&p)) return g->anti_alias;
    return std::get<SweepGradient>(p).anti_alias;
}

} // namespace

// `out` must be the string that `w` writes to, with the stream's dictionary still open: the head
// goes through the writer and the data is then appended right behind it. The body may be a view of
// `hex`, so it is copied before this call returns.
void document_stream(std::string& out, ObjWriter& w, std::string_view data, bool binary, bool compressed,
                     bool jpeg) {
    std::string hex;
    const std::string_view body = document_stream_head(w, data, binary, compressed, jpeg, hex);
    out.append("\nstream\n");
    out.append(body);
    out.append("\nendstream");
}

// Adds the entries that depend on the data and returns the bytes to write. `compressed` says that
// the data is deflated already; nothing is deflated in here. The result views either `data` or
// `hex`, so both must live until it is used.
std::string_view document_stream_head(ObjWriter& w, std::string_view data, bool binary, bool compressed, bool jpeg,
                                      std::string& hex) {
    // `w` has the dictionary open; this adds the filter and length and closes it.
    std::string_view body = data;
    // Pretty output spells binary data in hexadecimal to stay readable. This branch names no
    // FlateDecode, so with a pretty writer the data must not be deflated; the callers here pass
    // `compressed` as false or as the opposite of pretty.
    if (w.pretty() && (binary || jpeg)) {
        append_ascii_hex(hex, data);
        body = hex;
        if (jpeg) {
            w.key("Filter");
            // Readers undo filters in array order: the hexadecimal spelling comes off first, then
            // the JPEG is decoded.
            w.array_begin();
            w.name("ASCIIHexDecode");
            w.name("DCTDecode");
            w.array_end();
        } else {
            w.entry_name("Filter", "ASCIIHexDecode");
        }
    } else if (jpeg) {
        w.entry_name("Filter", "DCTDecode");
    } else if (compressed) {
        w.entry_name("Filter", "FlateDecode");
    }
    // Counts the bytes as they stand in the file, after the hexadecimal spelling, without the line
    // breaks around them.
    w.entry_int("Length", static_cast<int64_t>(body.size()));
    w.dict_end();
    return body;
}

// The page tree's root gets its number before any page exists, so each page can name it as its
// parent. Its body is built in finish, once the list of pages is complete.
DocState::DocState(Settings settings) : settings_(settings), conformance_(settings.standards) {
    pages_root_ = new_ref(SlotKind::Reserved);
}

// An object's number is its slot's position plus one: the slot at 0 is object 1, and number 0
// stays free to mean no object. What `index` points into depends on the kind, for example pages_,
// forms_ or images_; for a glyph procedure it is the stream itself.
Ref DocState::new_ref(SlotKind kind, uint32_t index) {
    slots_.push_back({kind, index, {}});
    return Ref{static_cast<uint32_t>(slots_.size())};
}

// The index stored in the stream is its position in streams_, and the encoded results are looked
// up by that same index. Streams must therefore keep their places.
Rc<RecordedStream> DocState::new_stream() {
    auto s = make_counted<RecordedStream>();
    s->index = static_cast<uint32_t>(streams_.size());
    streams_.push_back(s);
    return s;
}

// Stores a finished body once and returns the same object for an equal one later. This is how
// patterns, functions and graphics states that recur on many pages become one object, without a
// cache of their own.
Ref DocState::intern(std::string body) {
    const auto key = document_key(body);
    if (auto it = interned_.find(key); it != interned_.end()) return it->second;
    const Ref ref = new_ref(SlotKind::Bytes);
    // The slot is indexed after new_ref, which may have moved the slots to grow the list.
    slots_[ref.num - 1].bytes = std::move(body);
    interned_.emplace(key, ref);
    return ref;
}

// A cache in front of intern: a repeated pair of opacities is found without building its body. The
// keys are the floats' bits, so 0 and -0 are two entries here.
Ref DocState::opacity_state(float fill, float stroke) {
    const std::pair<uint32_t, uint32_t> key{std::bit_cast<uint32_t>(fill), std::bit_cast<uint32_t>(stroke)};
    if (auto it = opacity_states_.find(key); it != opacity_states_.end()) return it->second;
    std::string body;
    ObjWriter w(body, settings_.pretty, check_limits());
    w.dict_begin();
    w.entry_name("Type", "ExtGState");
    w.entry_real("ca", fill);
    w.entry_real("CA", stroke);
    w.dict_end();
    const Ref ref = intern(std::move(body));
    opacity_states_.emplace(key, ref);
    return ref;
}

// The mask's values come from the luminosity of what `group` draws. The body depends on the
// group's number alone, so intern already finds a repeat.
Ref DocState::soft_mask_state(Ref group) {
    std::string body;
    ObjWriter w(body, settings_.pretty, check_limits());
    w.dict_begin();
    w.entry_name("Type", "ExtGState");
    w.key("SMask");
    w.dict_begin();
    w.entry_name("Type", "Mask");
    w.entry_name("S", "Luminosity");
    w.entry_ref("G", group);
    w.dict_end();
    w.dict_end();
    return intern(std::move(body));
}

// Builds the colour space array of one colorant: its name, the device space of the fallback, and a
// function from tint to that space. Equal colorants end up as one object through intern, but the
// bookkeeping before it runs on each call.
Ref DocState::separation(const Colorant& colorant) {
    const StopColor fallback = document_device(colorant.fallback);
    // PDF/A wants one colorant to look the same wherever it is used.
    const std::string key = std::string(1, static_cast<char>(colorant.kind)) + colorant.name;
    // The first fallback seen for a colorant is kept and later ones are compared with it. The kind
    // leads the key as one byte, so a colorant that happens to be named "All" is not confused with
    // the All kind.
    const auto [known, fresh] = colorant_fallbacks_.emplace(key, colorant.fallback);
    if (!fresh && !(known->second == colorant.fallback)) {
        ValidationError e;
        e.kind = ValidationKind::SpotColorantFallbacks;
        e.sub_kind = colorant.kind == Colorant::Kind::Named ? kColorantNamed
                     : colorant.kind == Colorant::Kind::All ? kColorantAll
                                                            : kColorantUnnamed;
        e.text = colorant.name;
        conformance_.note(std::move(e));
    }
    // A fallback in DeviceCMYK counts as a use of that space, so the breach is noted here as it is
    // for direct CMYK colours.
    if (fallback.space == 2) conformance_.note(ValidationKind::MissingCmykProfile);
    static constexpr const char* spaces[] = {"DeviceGray", "DeviceRGB", "DeviceCMYK"};
    std::string body;
    ObjWriter w(body, settings_.pretty, check_limits());
    w.array_begin();
    w.name("Separation");
    w.name(colorant.kind == Colorant::Kind::All ? std::string_view("All") : std::string_view(colorant.name));
    w.name(spaces[fallback.space]);
    // Tint 0 is white (no ink), tint 1 the fallback.
    w.dict_begin();
    w.entry_int("FunctionType", 2);
    w.key("Domain");
    w.reals({0, 1});
    w.key("C0");
    w.array_begin();
    // No ink is 0 in CMYK but 1 in gray and RGB. With a fallback of RGB (1, 0, 0), tint 0.5 lies
    // halfway between (1, 1, 1) and that: (1, 0.5, 0.5).
    for (std::size_t i = 0; i < fallback.c.size(); ++i) w.real(fallback.space == 2 ? 0 : 1);
    w.array_end();
    w.key("C1");
    w.array_begin();
    for (float v : fallback.c) w.real(v);
    w.array_end();
    w.entry_int("N", 1);
    w.dict_end();
    w.array_end();
    note(w.limit_hit());
    return intern(std::move(body));
}

// Returns the function that maps a gradient's parameter to colour, and gives the caller the colour
// space as raw PDF text and the number of components. For a linear or radial gradient the function
// takes one input from 0 to 1; for a sweep it takes x and y, and `area`, `center`, `start` and
// `end` are read only then.
Ref DocState::function_for(const std::vector<Stop>& raw, std::string& space, int& components, bool sweep,
                           const Rect& area, const Point& center, float start, float end) {
    // Stops in one space (the caller unifies them; mixed stops fall back to
    // RGB), offsets clamped and ordered, and covering 0 to 1.
    std::vector<std::pair<float, StopColor>> stops;
    for (const Stop& s : raw) {
        // A non-finite offset counts as 0, and an offset below its predecessor is raised to it:
        // 0.2, 0.6, 0.4 becomes 0.2, 0.6, 0.6. The code below relies on this order.
        float o = std::isfinite(s.offset) ? std::clamp(s.offset, 0.0f, 1.0f) : 0.0f;
        if (!stops.empty()) o = std::max(o, stops.back().first);
        stops.emplace_back(o, document_stop_color(s.color));
    }
    // With no stops the gradient is plain black in gray, so that stops[0] exists from here on.
    if (stops.empty()) stops.emplace_back(0.0f, StopColor{0, {}, {0}});
    bool same = true;
    for (auto& s : stops) {
        // Two separations share a space only when their colorants are equal, fallback included as
        // far as Colorant's comparison covers it; the number 3 alone does not say so.
        same = same && s.second.space == stops[0].second.space &&
               (s.second.space != 3 || s.second.colorant == stops[0].second.colorant);
    }
    if (!same) {
        // Each stop is converted, also those that were RGB, because one function can only
        // interpolate between lists of equal length and meaning.
        for (auto& s : stops) s.second = StopColor{1, {}, document_to_rgb(s.second)};
    }
    // The end colours are carried outwards to 0 and 1. A lone stop at 0.3 becomes three stops at
    // 0, 0.3 and 1 of one colour, so there are at least two stops and one segment.
    if (stops.front().first > 0) stops.insert(stops.begin(), {0.0f, stops.front().second});
    if (stops.back().first < 1) stops.emplace_back(1.0f, stops.back().second);
    if (stops.size() == 1) stops.push_back(stops.front());
    const StopColor& first = stops[0].second;
    components = static_cast<int>(first.c.size());
    {
        std::string cs;
        if (first.space == 3) {
            const Ref sep = separation(first.colorant);
            // A separation is named by reference to its own object; the callers write this text as
            // it stands into the shading.
            cs = std::to_string(sep.num) + " 0 R";
        } else {
            static constexpr const char* names[] = {"/DeviceGray", "/DeviceRGB", "/DeviceCMYK"};
            cs = names[first.space];
            if (first.space == 2) conformance_.note(ValidationKind::MissingCmykProfile);
        }
        space = cs;
    }
    const bool check = check_limits();
    if (!sweep) {
        // One type-2 function per stop pair, stitched by a type-3 function.
        std::string body;
        ObjWriter w(body, settings_.pretty, check);
        w.dict_begin();
        w.entry_int("FunctionType", 3);
        w.key("Domain");
        w.reals({0, 1});
        w.key("Functions");
        w.array_begin();
        // Stops at 0, 0.25 and 1 give two functions, the bound 0.25 and Encode [0 1 0 1]: n stops
        // need n - 1 functions, n - 2 bounds and n - 1 pairs, and the three lists must stay in
        // step.
        for (std::size_t i = 0; i + 1 < stops.size(); ++i) {
            w.dict_begin();
            w.entry_int("FunctionType", 2);
            w.key("Domain");
            w.reals({0, 1});
            w.key("C0");
            w.array_begin();
            for (float v : stops[i].second.c) w.real(v);
            w.array_end();
            w.key("C1");
            w.array_begin();
            for (float v : stops[i + 1].second.c) w.real(v);
            w.array_end();
            w.entry_int("N", 1);
            w.dict_end();
        }
        w.array_end();
        w.key("Bounds");
        w.array_begin();
        // The first and last offsets are left out, since Domain already gives 0 and 1 as the outer
        // ends.
        for (std::size_t i = 1; i + 1 < stops.size(); ++i) w.real(stops[i].first);
        w.array_end();
        w.key("Encode");
        w.array_begin();
        // Each function runs over its own 0 to 1 whatever the width of its segment, so each gets
        // the same pair.
        for (std::size_t i = 0; i + 1 < stops.size(); ++i) w.real(0), w.real(1);
        w.array_end();
        w.dict_end();
        note(w.limit_hit());
        return intern(std::move(body));
    }
    // A sweep: a PostScript calculator function of (x, y) that takes the
    // angle about the centre and interpolates the stops, found by bisection.
    std::string code = "{ ";
    // Appends one number and a space. The code is built outside an ObjWriter, which cannot see
    // these numbers, so the real limit is checked here by hand.
    auto num = [&](double v) {
        if (check && std::fabs(v) > kPdf14MaxReal) note(LimitHit::Float);
        append_real(code, v);
        code.push_back(' ');
    };
    // The stack starts as x y. The centre is taken off y, the two are swapped and it is taken off
    // x, which leaves dy dx, the order atan expects. With centre (50, 50), the point (50, 60)
    // gives dy 10 and dx 0, an angle of about 90 degrees.
    num(center.y);
    code.append("sub exch ");
    num(center.x);
    // The tiny addition keeps atan from seeing 0 0 at the exact centre, for which PostScript
    // defines no angle.
    code.append("sub 0.00001 add atan ");
    num(start);
    // atan gives 0 to 360. Angles before the start wrap round to the far end: with a start of 45
    // and an end of 225, the angle 30 becomes -15, then 345, and 345 / 180 is cut to 1, the last
    // stop's colour.
    code.append("sub dup 0 lt { 360 add } if ");
    const double span = end - start;
    // Equal start and end angles would divide by zero; a full turn stands in for them.
    num(span == 0 ? 360 : span);
    code.append("div dup 1 gt { pop 1 } if\n");
    // Writes the code for segment i. It finds the parameter t on the stack and leaves the
    // components in its place. With offsets 0.25 and 0.75, t 0.5 becomes (0.5 - 0.25) / 0.5 = 0.5,
    // and a component from 0.2 to 0.6 becomes 0.4 * 0.5 + 0.2 = 0.4.
    auto interp = [&](std::size_t i) {
        const float o0 = stops[i].first, o1 = stops[i + 1].first;
        if (o1 > o0) {
            num(o0);
            code.append("sub ");
            num(o1 - o0);
            code.append("div ");
        } else {
            // Two stops at one offset have no width to divide by: t is replaced by 0, which
            // selects the segment's first colour.
            code.append("pop 0 ");
        }
        const auto& c0 = stops[i].second.c;
        const auto& c1 = stops[i + 1].second.c;
        for (std::size_t k = 0; k < c0.size(); ++k) {
            // Each component is computed from a copy of t, and the closing exch brings t back to
            // the top. The results thus pile up beneath it in component order, and the pop after
            // the loop drops t.
            code.append("dup ");
            num(c1[k] - c0[k]);
            code.append("mul ");
            num(c0[k]);
            code.append("add exch ");
        }
        code.append("pop ");
    };
    // Writes nested ifelse blocks that halve the stops between lo and hi until one segment is
    // left, so five stops take two comparisons for any point. hi must be greater than lo. The
    // lambda receives itself as `self` because it cannot name itself.
    auto segments = [&](auto& self, std::size_t lo, std::size_t hi) -> void {
        if (hi - lo == 1) {
            interp(lo);
            return;
        }
        const std::size_t mid = (lo + hi) / 2;
        // The comparison consumes a copy, so t is still there for the branch taken. A t equal to
        // the middle offset goes to the upper half.
        code.append("dup ");
        num(stops[mid].first);
        code.append("lt {\n");
        self(self, lo, mid);
        code.append("} {\n");
        self(self, mid, hi);
        code.append("} ifelse\n");
    };
    segments(segments, 0, stops.size() - 1);
    code.append("}");
    std::string body;
    ObjWriter w(body, settings_.pretty, check);
    w.dict_begin();
    w.entry_int("FunctionType", 4);
    w.key("Domain");
    // A function's Domain lists its inputs in pairs, x0 x1 y0 y1, not corner by corner as a Rect
    // does.
    w.reals({area.x0, area.x1, area.y0, area.y1});
    w.key("Range");
    w.array_begin();
    // A calculator function must state its Range; it also clips rounding errors to 0 and 1 and
    // tells readers how many components come out.
    for (int k = 0; k < components; ++k) w.real(0), w.real(1);
    w.array_end();
    // Neither binary nor deflated, so the code is stored as plain text. The call also closes the
    // dictionary opened above.
    document_stream(body, w, code, false, false, false);
    note(w.limit_hit());
    return intern(std::move(body));
}

// Builds three objects from the inside out: the colour function, the shading with its geometry,
// and the pattern that places the shading with `m`. The matrix sits in the pattern alone, so one
// gradient drawn under several transforms shares its shading, for a sweep as long as the area is
// the same too.
Ref DocState::gradient_pattern(const Paint& paint, const Transform& m, const Rect& area) {
    std::string space;
    int components = 0;
    const bool sweep = std::holds_alternative<SweepGradient>(paint);
    Point center;
    float start = 0, end = 360;
    // The defaults are passed on for linear and radial gradients, whose function ignores them.
    if (sweep) {
        const auto& g = std::get<SweepGradient>(paint);
        center = g.center, start = g.start_angle, end = g.end_angle;
    }
    const Ref function = function_for(document_stops(paint), space, components, sweep, area, center, start, end);
    std::string body;
    ObjWriter w(body, settings_.pretty, check_limits());
    w.dict_begin();
    if (auto* g = std::get_if<LinearGradient>(&paint)) {
        w.entry_int("ShadingType", 2);
        w.key("ColorSpace"), w.raw(space);
        w.key("Coords");
        w.reals({g->start.x, g->start.y, g->end.x, g->end.y});
    } else if (auto* r = std::get_if<RadialGradient>(&paint)) {
        w.entry_int("ShadingType", 3);
        w.key("ColorSpace"), w.raw(space);
        w.key("Coords");
        // The focal circle is where the parameter is 0 and the outer circle where it is 1.
        // Negative radii, which PDF does not allow, become 0.
        w.reals({r->focal_center.x, r->focal_center.y, std::max(0.0f, r->focal_radius), r->center.x, r->center.y,
                 std::max(0.0f, r->radius)});
    } else {
        w.entry_int("ShadingType", 1);
        w.key("ColorSpace"), w.raw(space);
        w.key("Domain");
        // The same rectangle and order as the Domain of the sweep's function, which is called with
        // points of this area.
        w.reals({area.x0, area.x1, area.y0, area.y1});
        // The default, but Ghostscript's interpreter refuses the shading
        // without it.
        w.key("Matrix");
        w.reals({1, 0, 0, 1, 0, 0});
    }
    // Both ends are extended, so the first and last colours go on beyond the gradient's geometry.
    // A function-based shading has no Extend, and its Domain was written above.
    if (!sweep) {
        w.key("Domain");
        w.reals({0, 1});
        w.key("Extend");
        w.array_begin();
        w.boolean(true);
        w.boolean(true);
        w.array_end();
    }
    w.entry_ref("Function", function);
    w.entry_bool("AntiAlias", document_anti_alias(paint));
    w.dict_end();
    note(w.limit_hit());
    const Ref shading = intern(std::move(body));
    std::string pattern;
    ObjWriter p(pattern, settings_.pretty, check_limits());
    p.dict_begin();
    p.entry_name("Type", "Pattern");
    p.entry_int("PatternType", 2);
    p.entry_ref("Shading", shading);
    p.key("Matrix");
    p.reals({m.sx, m.ky, m.kx, m.sy, m.tx, m.ty});
    p.dict_end();
    note(p.limit_hit());
    return intern(std::move(pattern));
}

// Records a tiling and returns its object; the body is written in finish, when the cell's stream
// is encoded. The cell is identified by its stream index, so the same cell under another matrix or
// step makes a new pattern, while its stream is still encoded once.
Ref DocState::tiling_pattern(const TilingPattern& t, const Transform& m) {
    GLV_ASSERT(t.cell, "a tiling has a cell");
    Sip13Hasher128 h;
    h.write_u32(t.cell->index);
    for (float v : {m.sx, m.ky, m.kx, m.sy, m.tx, m.ty, t.width, t.height, t.x_step, t.y_step}) h.write_f32(v);
    const Hash128 d = h.finish128();
    if (auto it = tiling_refs_.find({d.lo, d.hi}); it != tiling_refs_.end()) return it->second;
    // A step that is zero or negative falls back to the cell's own size, so tiles sit edge to
    // edge: a width of 20 with an x_step of 0 repeats every 20 points.
    tilings_.push_back({t.cell->index, m, t.width, t.height, t.x_step > 0 ? t.x_step : t.width,
                        t.y_step > 0 ? t.y_step : t.height});
    const Ref ref = new_ref(SlotKind::Tiling, static_cast<uint32_t>(tilings_.size() - 1));
    tiling_refs_.emplace(std::pair{d.lo, d.hi}, ref);
    return ref;
}

// An image drawn again, by content hash, gets the object of its first use. The location stored is
// therefore that of the first use, and errors found in finish point there. The mask and profile
// objects stay empty until finish has looked at the prepared image.
Ref DocState::image(const ImageHandle& image, uint64_t location) {
    const Hash128 d = image->hash();
    if (auto it = image_index_.find({d.lo, d.hi}); it != image_index_.end()) return images_[it->second].image;
    const auto index = static_cast<uint32_t>(images_.size());
    images_.push_back({image, location, {}, {}, {}});
    images_.back().image = new_ref(SlotKind::Image, index);
    image_index_.emplace(std::pair{d.lo, d.hi}, index);
    return images_.back().image;
}

// Opens a form for drawing: its own stream, an object number and a surface that records into the
// stream. The body is written in finish, so a page may refer to the form before its drawing is
// done.
FormId DocState::add_form(Rect bbox, Transform matrix, bool gray_group, bool group) {
    const auto index = static_cast<uint32_t>(forms_.size());
    auto stream = new_stream();
    FormRec rec;
    rec.bbox = bbox;
    rec.matrix = matrix;
    rec.gray_group = gray_group;
    rec.group = group;
    // Read before the stream is moved into the surface two lines further down.
    rec.stream = stream->index;
    rec.ref = new_ref(SlotKind::Form, index);
    // The surface starts with the identity transform, unlike a page's, which flips y. It is held
    // by pointer, so it stays in place when forms_ grows.
    rec.surface = std::make_unique<Surface>(*this, std::move(stream), Transform{}, bbox.y1 - bbox.y0);
    forms_.push_back(std::move(rec));
    return FormId{index};
}

Document::Document(Settings settings)
    : settings_(settings),
      state_(std::make_unique<DocState>(settings)),
      early_tasks_(std::make_unique<PoolTasks>()),
      finish_tasks_(std::make_unique<PoolTasks>()) {}

// Ends the open page, if there is one, and starts the next, whose surface records into a fresh
// stream. The base transform maps y to height - y: on a page 800 points high, a point drawn at y
// 100 lands at 700 in PDF's upward axes. The surface returned is destroyed when the page ends.
Surface& Document::start_page(const PageSettings& settings) {
    if (prepared_) glyve_fault("no page starts once the finish is prepared");
    if (page_) finish_page();
    DocState& d = *state_;
    auto stream = d.new_stream();
    if (!d.pages_.empty()) {
        // Pages tend to be alike: the last one's sizes spare the new stream
        // most of its growth.
        const ContentStream& last = d.streams_[d.pages_.back().stream]->content;
        // Only room is reserved, so a page much longer or shorter than the last one is still
        // recorded correctly.
        stream->content.ops.reserve(last.ops.size());
        stream->content.nums.reserve(last.nums.size());
        stream->content.idx.reserve(last.idx.size());
    }
    DocState::PageRec rec;
    rec.settings = settings;
    rec.stream = stream->index;
    const auto index = static_cast<uint32_t>(d.pages_.size());
    // The page dictionary and its content are two objects that carry the same page index.
    rec.page = d.new_ref(DocState::SlotKind::Page, index);
    rec.content = d.new_ref(DocState::SlotKind::PageContent, index);
    d.pages_.push_back(std::move(rec));
    // Callers draw y-down from the top-left corner.
    page_ = std::make_unique<Surface>(d, std::move(stream), Transform{1, 0, 0, -1, 0, settings.height},
                                      settings.height);
    return *page_;
}

// Closes the open page and does nothing when none is open, so it may be called from several
// places. Once it returns, a pool task may be reading the page's stream, which must not be drawn
// into again.
void Document::finish_page() {
    if (!page_) return;
    if (page_->open_marked() != 0) glyve_fault("page ended inside marked content");
    // Read while the surface still exists. The count decides later whether the page takes a
    // parent-tree key.
    state_->pages_.back().mcids = page_->mcid_count();
    while (page_->depth() > 0) page_->pop();
    page_.reset();
    const uint32_t stream = state_->pages_.back().stream;
    // The stream is counted and stays in streams_, so this reference holds while that list grows
    // and the task runs.
    const ContentStream& content = state_->streams_[stream]->content;
    // Two-byte codes are spelled through the CID maps of the font subsets, which are made only
    // after drawing ends. Such pages wait for prepare; the others are encoded right away.
    if (!content.cid_codes) encode_early(stream, content);
}

FormId Document::add_form(Rect bbox, Transform matrix) { return state_->add_form(bbox, matrix, false); }

// The caller must fill the object through write_raw before finish, which faults on a reserved
// object left without a body.
Ref Document::reserve_ref() { return state_->new_ref(DocState::SlotKind::Reserved); }

// The writer's own way to give a reserved object its body, for example a font that pages named
// before it was built. Changing the kind makes a second fill trip the assertion.
void DocState::fill_reserved(Ref ref, std::string body) {
    GLV_ASSERT(ref.num >= 1 && ref.num <= slots_.size() && slots_[ref.num - 1].kind == SlotKind::Reserved,
               "the writer fills only what it reserved");
    slots_[ref.num - 1].kind = SlotKind::Bytes;
    slots_[ref.num - 1].bytes = std::move(body);
}

// Makes the object a slice of a shared buffer, so many small bodies need no string each. The bytes
// are read from the buffer only when the file is laid out, so it must keep its contents until
// then. Offset and size are stored in 32 bits, hence the upper bound.
void DocState::fill_shared(Ref ref, uint32_t buffer, std::size_t offset, std::size_t size) {
    GLV_ASSERT(ref.num >= 1 && ref.num <= slots_.size() && slots_[ref.num - 1].kind == SlotKind::Reserved,
               "the writer fills only what it reserved");
    GLV_ASSERT(buffer < shared_.size() && offset + size <= shared_[buffer].size() && offset + size <= 0xffff'ffffu,
               "a slice inside its shared buffer");
    Slot& slot = slots_[ref.num - 1];
    slot.kind = SlotKind::Shared;
    slot.index = buffer;
    slot.offset = static_cast<uint32_t>(offset);
    slot.size = static_cast<uint32_t>(size);
}

void Document::write_raw(Ref ref, std::string body) { state_->write_raw(ref, std::move(body)); }

void DocState::write_raw(Ref ref, std::string body) {
    GLV_ASSERT(ref.num >= 1 && ref.num <= slots_.size(), "a reserved object");
    auto& slot = slots_[ref.num - 1];
    // This path serves callers outside the writer, so misuse is a fault of its own. The page
    // tree's root is a reserved slot as well and would pass the first test. An object already
    // written has changed its kind and fails it.
    if (slot.kind != SlotKind::Reserved || ref == pages_root_)
        glyve_fault("raw object written into a ref that was not reserved for it");
    slot.kind = SlotKind::Bytes;
    slot.bytes = std::move(body);
}

// What finish needs of one stream: its bytes as written, the hash of its text when that was asked
// for, and the first limit met.
struct EncodedStream {
    std::string data;
    Hash128 text_hash;
    LimitHit hit = LimitHit::None;
};

namespace {

// Consecutive objects as the file holds them: their framing and small
// bodies in `text`, each large payload (a stream's data, a stored body) only
// named where it goes, so that the file still copies each byte once.
struct ObjectRun {
    struct Payload {
        std::size_t at; // its place in `text`
        // A view of bytes owned elsewhere: a slot, a shared buffer, an encoded stream or a
        // prepared image. The owner must not change until the run is copied into the file.
        std::string_view bytes;
    };
    // Shorter bodies are copied into `text`; from this size on they are only named.
    static constexpr std::size_t kNamedPayload = 4096;

    std::string text;
    std::vector<Payload> payloads;
    // The total size of the payloads, kept so that size() needs no loop.
    std::size_t named = 0;
    // Each object's offset in the run.
    std::vector<std::size_t> starts;
    // Covers the run's bytes in file order, object headers included.
    Hash128 hash;
    LimitHit hit = LimitHit::None;

    // The length the run will have in the file, and thus the offset of whatever comes next: 30
    // bytes of text and a payload of 5000 put the next object at 5030.
    std::size_t size() const noexcept { return text.size() + named; }
    // The payload's place is the present end of `text`. Everything that precedes it must therefore
    // be in `text` already, which holds because the object writers append straight to that string.
    void put(std::string_view bytes) {
        if (bytes.size() < kNamedPayload) {
            text.append(bytes);
            return;
        }
        payloads.push_back(Payload{text.size(), bytes});
        named += bytes.size();
    }
    // The counterpart of document_stream for a run. `w` must write into `text` with the dictionary
    // open, and `data` must outlive the run, as a large body is not copied here.
    void stream(ObjWriter& w, std::string_view data, bool binary, bool compressed, bool jpeg) {
        std::string hex;
        const std::string_view body = document_stream_head(w, data, binary, compressed, jpeg, hex);
        text.append("\nstream\n");
        // A hexadecimal spelling lives in `hex`, which goes with this call.
        if (hex.empty()) put(body);
        else text.append(body);
        text.append("\nendstream");
    }
    // The run's bytes in order.
    template <class F>
    void each_piece(F&& f) const {
        // Cuts the text at the payloads' places and hands out text and payload in turn, then the
        // rest of the text. The hash and the copy into the file both go through here, so they see
        // the same bytes. A text piece is empty when two payloads touch.
        const std::string_view all(text);
        std::size_t from = 0;
        for (const Payload& p : payloads) {
            f(all.substr(from, p.at - from));
            f(p.bytes);
            from = p.at;
        }
        f(all.substr(from));
    }
};

// Runs are cut by the objects' sizes alone, never by the pool's, so that
// the file is the same at any thread count.
constexpr std::size_t kRunBytes = std::size_t{64} << 10;
// Closes a run of many small objects before its bytes reach the limit above.
constexpr std::size_t kRunObjects = 256;

// A stream's bytes as written: its text, deflated unless `pretty`, and the
// hash of that text when `hash` asks for it (so the first `/ID` value is the
// same whether the file is compressed or not). The text goes through a
// buffer each worker keeps, so that only the compressed bytes are allocated
// per stream.
LimitHit document_encode(const ContentStream& content, bool check, std::span<const std::vector<uint16_t>> cid_maps,
                         bool pretty, std::string& data, Hash128* hash) {
    // Streams far larger than pages (a huge glyph procedure) keep no buffer.
    constexpr std::size_t kKeptText = std::size_t{4} << 20;
    // One buffer per thread: a stream's text is gone once the next stream on the same thread
    // starts, so nothing may keep a view of it.
    thread_local FlatList<char> text;
    // encode_content appends, so text left by the previous stream would end up in front of this
    // one. Clearing comes before each use.
    text.clear();
    const LimitHit hit = encode_content(content, check, cid_maps, text);
    const std::string_view view(text.data(), text.size());
    // Taken before deflating, so the hash depends on what is drawn and not on the compression.
    if (hash) {
        Sip13Hasher128 h;
        h.write(view.data(), view.size());
        *hash = h.finish128();
    }
    data = pretty ? std::string(view) : zlib_compress(view, Deflate::Fast);
    // Assigning an empty list gives the large buffer back, where clear would keep it with the
    // thread.
    if (text.capacity() > kKeptText) text = FlatList<char>();
    return hit;
}

// Room for the metadata in `/Info` and XMP: each text twice, escaped as
// UTF-16 hex or XML character references at worst.
std::size_t document_metadata_room(const Metadata& m) {
    // The 2 per author or keyword is the ", " between them. A title of 100 bytes and nothing else
    // gives 8192 + 100 * 24 = 10592.
    std::size_t n = 0;
    for (const auto* text : {&m.title, &m.description, &m.language, &m.creator}) n += text->value_or("").size();
    for (const auto& item : m.authors) n += item.size() + 2;
    for (const auto& item : m.keywords) n += item.size() + 2;
    return 8192 + n * 24;
}

// Keeps the earlier of two hits, so that the limit reported follows the order of the objects.
LimitHit document_first_hit(LimitHit a, LimitHit b) { return a != LimitHit::None ? a : b; }

// Must not be called with None, which would come out as a dictionary limit.
ValidationKind document_limit_kind(LimitHit hit) {
    return hit == LimitHit::Float   ? ValidationKind::FloatTooLarge
           : hit == LimitHit::Array ? ValidationKind::ArrayTooLong
                                    : ValidationKind::DictionaryTooLarge;
}

// PDF/A-1 holds the file to the limits of PDF 1.4 as rules of its own: a
// breach reported with the others.
WriterError document_limit_error(LimitHit hit, Conformance& conformance) {
    // When a chosen standard forbids the breach, the error carries the list of breaches noted so
    // far with this one added. Otherwise the limit is an error by itself.
    if (conformance.forbids(document_limit_kind(hit))) {
        conformance.note(document_limit_kind(hit));
        return ValidationErrors{conformance.take()};
    }
    switch (hit) {
    case LimitHit::Float: return FloatLimitError{};
    case LimitHit::Array: return ArrayLimitError{};
    default: return DictionaryLimitError{};
    }
}

// Spells a hash as the usual 36 characters. The bytes are taken in the same order as in
// document_id_bytes, so the identifiers in the metadata packet and in the trailer restate the same
// 16 bytes.
std::string document_uuid(const Hash128& h) {
    char buf[40];
    unsigned char b[16];
    for (int i = 0; i < 8; ++i) b[i] = static_cast<unsigned char>(h.lo >> (8 * i));
    for (int i = 0; i < 8; ++i) b[8 + i] = static_cast<unsigned char>(h.hi >> (8 * i));
    std::snprintf(buf, sizeof buf, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[0], b[1],
                  b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    return buf;
}

std::string document_id_bytes(const Hash128& h) {
    std::string s(16, '\0');
    // Low byte first by shifting, so the result is the same on machines of either byte order: a
    // `lo` of 0x0102 starts with the bytes 02 01.
    for (int i = 0; i < 8; ++i) s[static_cast<std::size_t>(i)] = static_cast<char>(h.lo >> (8 * i));
    for (int i = 0; i < 8; ++i) s[static_cast<std::size_t>(8 + i)] = static_cast<char>(h.hi >> (8 * i));
    return s;
}

void document_label(ObjWriter& w, const PageLabel& label) {
    w.dict_begin();
    if (label.style) {
        // Indexed by the label style's value, so the order must follow that enumeration. A label
        // without a style gets no S entry and shows its prefix alone.
        static constexpr const char* styles[] = {"D", "r", "R", "a", "A"};
        w.entry_name("S", styles[static_cast<int>(*label.style)]);
    }
    if (label.prefix) w.key("P"), w.text(*label.prefix);
    // PDF numbers pages from 1 at the least; a start of 0 counts as 1.
    if (label.start && *label.start > 1) w.entry_int("St", *label.start);
    w.dict_end();
}

} // namespace

// A page stream encoded before the finish: its hash is always taken,
// since the metadata that may spare it comes later.
struct EarlyEncoding {
    // The stream's index in streams_, which tells finish where the result belongs.
    uint32_t stream = 0;
    std::string data;
    Hash128 text_hash;
    LimitHit hit = LimitHit::None;
};

// What `finish` does first and no later call changes: the font subsets and
// every stream not encoded early, images prepared on the way.
struct FinishPrep {
    // One entry per font, at the font's index, empty for a font without a Type 0 form.
    std::vector<FontSubset> subsets;
    // One entry per stream at the stream's index, followed by an empty one per image from the
    // shared task batch.
    std::vector<EncodedStream> encoded;
};

// Subsets every font, one task each (content streams write the subsets'
// CIDs), then encodes every stream that `skip` leaves and prepares every
// image, one task each. A failed subset leaves the streams unencoded: the
// finish reports it.
void Document::prepare(const DocState& d, const std::vector<bool>& skip, const std::vector<bool>& hashed,
                      bool pretty, bool check, FinishPrep& out) {
    out.subsets = run_in_order(d.fonts_.size(), [&](std::size_t i) -> FontSubset {
        const DocFont& f = d.fonts_[i];
        // An empty subset keeps the indices in step with fonts_.
        if (!f.type0) return {};
        return subset_font(f, pretty);
    });
    for (const FontSubset& subset : out.subsets) {
        if (subset.error) return;
    }
    std::vector<std::vector<uint16_t>> cid_maps(out.subsets.size());
    // Moved out, not copied: the subsets no longer hold their maps afterwards. The streams need
    // the maps of all fonts at once, since one stream may switch between fonts.
    for (std::size_t i = 0; i < out.subsets.size(); ++i) cid_maps[i] = std::move(out.subsets[i].cid_of);
    const std::size_t stream_count = d.streams_.size();
    // Streams and images share one batch so that the pool can balance them. With 10 streams and 3
    // images, tasks 0 to 9 encode streams and 10 to 12 prepare images 0 to 2.
    out.encoded = run_in_order(stream_count + d.images_.size(), [&](std::size_t i) -> EncodedStream {
        if (i >= stream_count) {
            (void)d.images_[i - stream_count].handle->prepared(pretty);
            return {};
        }
        EncodedStream encoded;
        // The entry stays empty until finish moves the early encoding into it.
        if (skip[i]) return encoded;
        encoded.hit = document_encode(d.streams_[i]->content, check, cid_maps, pretty, encoded.data,
                                      hashed[i] ? &encoded.text_hash : nullptr);
        return encoded;
    });
}

// Defaulted here because the unique_ptr members need the full types of FinishPrep and
// EarlyEncoding, which are defined above.
Document::~Document() = default;

// Drawing is over: the page open ends, forms restore what they saved.
void Document::end_drawing() {
    // Ending the last page may start one more early encoding, so early_streams must be asked after
    // this.
    finish_page();
    // A form's stream ends like a page's: states still saved are restored,
    // so that its q and Q balance.
    for (auto& form : state_->forms_) {
        while (form.surface->depth() > 0) form.surface->pop();
    }
}

// Which streams the early tasks encode: the pages ended without two-byte
// codes.
std::vector<bool> Document::early_streams() const {
    // prepare uses the result to pass over streams that a page's own task encodes; encoding them
    // there as well would be double work.
    std::vector<bool> early(state_->streams_.size(), false);
    for (const auto& job : early_) early[job->stream] = true;
    return early;
}

// Starts the subsetting and encoding on the pool and returns, so the caller can hand over metadata
// or a structure tree meanwhile. Drawing ends here: start_page faults from now on. It is optional,
// as finish does the same work itself when this was not called.
void Document::prepare_finish() {
    if (finished_ || prep_) glyve_fault("the finish is prepared once, before it");
    end_drawing();
    prepared_ = true;
    DocState& d = *state_;
    // prep_ stays empty after a failed drawing. finish returns the failure before it would look at
    // it.
    if (d.failure_) return;
    prep_ = std::make_unique<FinishPrep>();
    // The metadata that may spare the page streams' hash comes later: they
    // are hashed, as early encodings are.
    std::vector<bool> hashed(d.streams_.size(), false);
    for (const auto& page : d.pages_) hashed[page.stream] = true;
    // The two lists are moved into the task, which outlives this call. The task also works on the
    // state and on prep_ through `this`, so the document must stay where it is until finish has
    // waited.
    finish_tasks_->run([this, skip = early_streams(), hashed = std::move(hashed)] {
        prepare(*state_, skip, hashed, settings_.pretty, state_->check_limits(), *prep_);
    });
}

// The result lives behind a pointer, so its address holds while early_ grows and the task writes
// to it. It may be read only after early_tasks_ has been waited for. The empty CID maps are
// enough, because finish_page sends no stream with two-byte codes here.
void Document::encode_early(uint32_t stream, const ContentStream& content) {
    auto job = std::make_unique<EarlyEncoding>();
    job->stream = stream;
    EarlyEncoding* out = job.get();
    const bool check = state_->check_limits();
    const bool pretty = settings_.pretty;
    early_tasks_->run([out, &content, check, pretty] {
        out->hit = document_encode(content, check, {}, pretty, out->data, &out->text_hash);
    });
    early_.push_back(std::move(job));
}

// A Type 3 font: its glyph procedures, widths and encoding in code order,
// the resources of every procedure, and its own ToUnicode map.
void document_type3(DocState& d, const DocFont& f, const Type3Font& t3) {
    const FontProgram& program = *f.program;
    const bool pretty = d.settings_.pretty;
    const bool check = d.check_limits();
    std::vector<Ref> procs;
    ContentStream resources;
    for (const Type3Glyph& g : t3.glyphs) {
        // A glyph procedure's slot holds the stream's index directly, with no record in between.
        procs.push_back(d.new_ref(DocState::SlotKind::GlyphProc, g.stream));
        const auto& used = d.streams_[g.stream]->content.resources;
        // Joined without looking for repeats, as write_resources sorts the list and writes each
        // resource once.
        resources.resources.insert(resources.resources.end(), used.begin(), used.end());
    }
    // Found by the element's distance from the start of the list, so `t3` must be the element
    // inside f.type3 and not a copy.
    const auto font_index = static_cast<uint16_t>(&t3 - f.type3.data());
    std::vector<std::pair<uint32_t, std::string>> entries;
    for (const GlyphUse& use : f.uses) {
        if (use.color && use.type3 == font_index && use.mapped) entries.emplace_back(use.code, use.text);
    }
    // Puts the entries in code order whatever the order in which the glyphs were used.
    std::sort(entries.begin(), entries.end());
    std::string cmap_body;
    {
        const std::string cmap = to_unicode_cmap(entries, 1);
        ObjWriter w(cmap_body, pretty, check);
        w.dict_begin();
        // Deflated here, before the call: the flags only tell document_stream which filter to
        // name. Pretty output keeps the map as text.
        document_stream(cmap_body, w, pretty ? cmap : zlib_compress(cmap), false, !pretty, false);
    }
    const Ref cmap = d.intern(std::move(cmap_body));

    // Scales glyph units to text space: 1000 units per em give a matrix factor of 0.001. The boxes
    // and widths below stay in glyph units.
    const double em = 1.0 / program.units_per_em();
    const FontMetrics& m = program.metrics();
    std::string body;
    ObjWriter w(body, pretty, check);
    w.dict_begin();
    w.entry_name("Type", "Font");
    w.entry_name("Subtype", "Type3");
    w.key("FontBBox");
    w.reals({m.bbox.x0, m.bbox.y0, m.bbox.x1, m.bbox.y1});
    w.key("FontMatrix");
    w.reals({em, 0, 0, em, 0, 0});
    w.key("CharProcs");
    w.dict_begin();
    for (std::size_t i = 0; i < procs.size(); ++i) w.entry_ref("g" + std::to_string(i), procs[i]);
    w.dict_end();
    w.key("Encoding");
    w.dict_begin();
    w.entry_name("Type", "Encoding");
    w.key("Differences");
    w.array_begin();
    // Names the codes from 0 on, so code i selects "g" followed by i, the same name under which
    // CharProcs lists the procedure. Widths and LastChar rely on that order too.
    w.integer(0);
    for (std::size_t i = 0; i < procs.size(); ++i) w.name("g" + std::to_string(i));
    w.array_end();
    w.dict_end();
    w.entry_int("FirstChar", 0);
    w.entry_int("LastChar", static_cast<int64_t>(procs.size()) - 1);
    w.key("Widths");
    w.array_begin();
    for (const Type3Glyph& g : t3.glyphs) w.real(g.width);
    w.array_end();
    w.key("Resources");
    write_resources(w, resources);
    w.entry_ref("ToUnicode", cmap);
    w.dict_end();
    d.note(w.limit_hit());
    // The font's object was reserved earlier, so content streams could name it while its glyphs
    // were still being collected.
    d.fill_reserved(t3.ref, std::move(body));
}

// Gives annotations_ one list per page, then hands each annotation claimed by the structure tree
// its parent-tree key. It must run before the annotations are written, since the key is part of
// their bodies, and after the last page ended, since page_keys counts pages by their final mcids.
void Document::claim_annotations() {
    DocState& d = *state_;
    annotations_.resize(d.pages_.size());
    // The annotations the structure tree claims take parent-tree keys after
    // the pages' keys, one for each page with marked content.
    if (!settings_.tagged || !struct_tree_) return;
    // With five pages of which three hold marked content this is 3: the pages use keys 0 to 2.
    const auto page_keys = static_cast<uint32_t>(
        std::count_if(d.pages_.begin(), d.pages_.end(), [](const auto& page) { return page.mcids > 0; }));
    const std::vector<std::optional<uint32_t>> keys = annotation_struct_parents(*struct_tree_, page_keys);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const std::optional<AnnotationId>& id = struct_tree_->annotations[i];
        // Claims without a key, and those that name a page or an annotation that does not exist,
        // are passed over.
        if (!keys[i] || !id || id->page >= annotations_.size() || id->index >= annotations_[id->page].size())
            continue;
        annotations_[id->page][id->index].struct_parent = *keys[i];
    }
}

// Stores the tree and, when the preparation is already running, writes its objects at once. In
// that case the link annotations are written here as well and finish reuses them, so annotations
// must be complete before the tree is handed over.
void Document::set_struct_tree(StructTree tree) {
    if (struct_objects_) glyve_fault("a structure tree written beside the preparation is handed over once");
    struct_tree_ = std::move(tree);
    DocState& d = *state_;
    // Before the preparation, or once it failed, `finish` writes it.
    if (!prepared_ || finished_ || !settings_.tagged || d.failure_) return;
    // The preparation reads the fonts, streams and images alone; the
    // annotations, the structure's objects and the pages' parent-tree keys
    // are written beside it.
    StructObjects& out = struct_objects_.emplace();
    // The order matters: keys go into the annotations first, then the annotations become objects,
    // and the tree refers to those objects. The root is reserved before the tree is written,
    // because its elements name it.
    claim_annotations();
    out.annots = write_link_annotations(d, annotations_);
    out.root = d.new_ref(DocState::SlotKind::Reserved);
    // The finish checks the limits the annotations hit, as before the tree
    // was written: the tree's own notes are left out of that check, as when
    // it is written after it.
    const LimitHit checked = d.hit_;
    // A failure is kept and returned by finish at the point where it would otherwise have written
    // the tree.
    out.error = document_struct_tree(d, *struct_tree_, out.root, out.annots);
    d.hit_ = checked;
    // Only the standards' checks read the tree again; without them it is
    // freed now, while the pool still encodes, not after the file is done.
    if (!settings_.standards.any()) struct_tree_.reset();
}

// Makes the file or returns the first error. Errors come in a fixed order: drawing, fonts, limits,
// images, the breaches of the standards, then the structure tree and the limits met while laying
// out objects. It may run once, since it moves results out of the document.
Result<std::string, WriterError> Document::finish() {
    if (finished_) glyve_fault("a writer document finishes once");
    finished_ = true;
    DocState& d = *state_;
    const bool pretty = settings_.pretty;
    const bool check = d.check_limits();
    if (!prepared_) {
        end_drawing();
        if (d.failure_) return err(std::move(*d.failure_));
        // Without a given identifier the first `/ID` value hashes the page
        // streams' text.
        std::vector<bool> hashed(d.streams_.size(), false);
        if (!metadata_.ident) {
            // Only page streams enter the identifier; forms and glyph procedures are not hashed.
            for (const auto& page : d.pages_) hashed[page.stream] = true;
        }
        prep_ = std::make_unique<FinishPrep>();
        prepare(d, early_streams(), hashed, pretty, check, *prep_);
    } else {
        if (d.failure_) return err(std::move(*d.failure_));
        // prep_ belongs to the pool task until this returns.
        finish_tasks_->wait();
    }
    std::vector<FontSubset>& subsets = prep_->subsets;
    for (std::size_t i = 0; i < subsets.size(); ++i) {
        // The error carries the font's index. It is returned before encoded is read, which a
        // failed subset leaves empty.
        if (subsets[i].error) return err(FontError{i, *subsets[i].error});
    }
    const std::size_t stream_count = d.streams_.size();
    std::vector<EncodedStream>& encoded = prep_->encoded;
    // The early tasks must be done before their data is moved. Their results fill exactly the
    // entries that prepare skipped.
    early_tasks_->wait();
    for (const auto& job : early_) {
        encoded[job->stream] = EncodedStream{std::move(job->data), job->text_hash, job->hit};
    }
    // Annotations, named destinations and the outline point at pages by
    // their objects, which all exist now.
    std::vector<std::vector<Ref>> annots;
    if (struct_objects_) {
        // set_struct_tree has claimed and written the annotations already; doing so again would
        // create a second set of objects.
        annots = std::move(struct_objects_->annots);
    } else {
        claim_annotations();
        annots = write_link_annotations(d, annotations_);
    }
    // These three may come back empty when there is nothing to write; the catalog tests them
    // before naming them.
    const Ref dests = write_dests_tree(d, dests_);
    const Ref embedded = write_embedded_files(d, files_, compress_embedded_files(files_, pretty));
    const Ref outline = write_outline(d, outline_);
    // A limit that a standard sets joins the other breaches below.
    auto limit_failure = [&](LimitHit hit) -> std::optional<WriterError> {
        if (hit == LimitHit::None) return std::nullopt;
        if (!d.conformance_.forbids(document_limit_kind(hit))) return document_limit_error(hit, d.conformance_);
        d.conformance_.note(document_limit_kind(hit));
        return std::nullopt;
    };
    // Covers the bodies built so far, whose writers passed their hits to the state. The streams
    // follow in index order, so the limit reported does not depend on which task ended first.
    if (auto failure = limit_failure(d.hit_)) return err(std::move(*failure));
    for (std::size_t i = 0; i < stream_count; ++i) {
        if (auto failure = limit_failure(encoded[i].hit)) return err(std::move(*failure));
    }
    for (auto& img : d.images_) {
        const PreparedImage& p = img.handle->prepared(pretty);
        if (p.error) return err(ImageError{*p.error, img.location});
        // Mask and profile numbers are given out here, one image after the other, so they are the
        // same at any thread count. The slot holds the image's index, found by its distance from
        // the start of images_; new_ref grows the slots and leaves images_ in place.
        if (p.alpha) img.smask = d.new_ref(DocState::SlotKind::SMask, static_cast<uint32_t>(&img - d.images_.data()));
        if (p.icc) img.icc = d.new_ref(DocState::SlotKind::Icc, static_cast<uint32_t>(&img - d.images_.data()));
        if (p.alpha) d.conformance_.note(ValidationKind::Transparency, img.location);
        if (img.handle->interpolate()) d.conformance_.note(ValidationKind::SmoothImageScaling, img.location);
        // Four components without a profile are written as DeviceCMYK.
        if (p.components == 4 && !p.icc) d.conformance_.note(ValidationKind::MissingCmykProfile);
    }

    // What the standards ask of the document as a whole; every breach found
    // so far, drawing included, fails the finish at once.
    if (settings_.standards.any()) {
        for (std::size_t i = 0; i < d.fonts_.size(); ++i) {
            if (subsets[i].name.size() > kMaxNameBytes) d.conformance_.note(ValidationKind::NameTooLong);
            if (d.fonts_[i].program->restricted_license()) {
                ValidationError e;
                e.kind = ValidationKind::RestrictedFontLicense;
                e.font = i;
                d.conformance_.note(std::move(e));
            }
        }
        if (d.slots_.size() + 8 > kMaxIndirectObjects) d.conformance_.note(ValidationKind::TooManyIndirectObjects);
        check_finished_document(d.conformance_,
                                FinishedDocument{metadata_, settings_.tagged && struct_tree_ ? &*struct_tree_ : nullptr,
                                                 outline_, annotations_, files_, settings_.version < Version::Pdf15});
        // Includes what was noted while drawing, so no object is laid out for a document that
        // breaks its standard.
        if (!d.conformance_.empty()) return err(ValidationErrors{d.conformance_.take()});
    }

    for (std::size_t i = 0; i < d.fonts_.size(); ++i) {
        const DocFont& f = d.fonts_[i];
        // One font may have both a Type 0 form and several Type 3 fonts; each is written as
        // objects of its own.
        if (f.type0) write_font_objects(d, f, subsets[i]);
        for (const Type3Font& t3 : f.type3) document_type3(d, f, t3);
    }

    // The structure tree's objects come before the document-level ones: the
    // metadata packet stays last.
    Ref struct_root;
    if (struct_objects_) {
        // The tree was written beside the preparation. Its error is returned here, where the other
        // branch would return its own.
        struct_root = struct_objects_->root;
        if (struct_objects_->error) return err(std::move(*struct_objects_->error));
    } else if (settings_.tagged) {
        struct_root = d.new_ref(DocState::SlotKind::Reserved);
        // Bound to a name, not chosen by `?:`, which would copy the tree.
        const StructTree empty_tree;
        const StructTree& tree = struct_tree_ ? *struct_tree_ : empty_tree;
        if (auto error = document_struct_tree(d, tree, struct_root, annots)) return err(std::move(*error));
    }

    // PDF/A: device colours are read as sRGB.
    Ref output_profile;
    if (settings_.standards.has_pdfa()) {
        output_profile = d.new_ref(DocState::SlotKind::Reserved);
        std::string body;
        ObjWriter w(body, pretty, false);
        w.dict_begin();
        w.entry_int("N", 3);
        document_stream(body, w, srgb_icc_profile(), true, false, false);
        // Bound to the catalog's output intent below. The profile is stored without a filter in
        // compact output and in hexadecimal in pretty output.
        d.fill_reserved(output_profile, std::move(body));
    }

    // The document-level objects.
    const Ref info = d.new_ref(DocState::SlotKind::Reserved);
    const Ref catalog = d.new_ref(DocState::SlotKind::Reserved);
    // Reserved last, as the layout below depends on the packet being the final object. None of the
    // three gets a body in its slot: info and catalog are recognised by number inside the runs,
    // and the packet is written after them.
    const Ref xmp = d.new_ref(DocState::SlotKind::Reserved);

    const Metadata& meta = metadata_;
    const std::string producer = std::string("Glyve ").append(compiler_version().text);
    Hash128 id0;
    {
        Sip13Hasher128 h;
        // The first identifier names the document rather than this export: a given one is hashed
        // alone, otherwise the title and the text of the pages in order.
        if (meta.ident) {
            h.write_str(*meta.ident);
        } else {
            h.write_str(meta.title.value_or(""));
            for (const auto& page : d.pages_) h.write_hash128(encoded[page.stream].text_hash);
        }
        id0 = h.finish128();
    }

    // Writes the body of one object into a run. It is called from several pool threads at once, so
    // it only reads the document and writes to its own run.
    auto body_of = [&](std::size_t slot_index, ObjectRun& run) {
        const Ref self{static_cast<uint32_t>(slot_index + 1)};
        const DocState::Slot& slot = d.slots_[slot_index];
        std::string& out = run.text;
        ObjWriter w(out, pretty, check);
        switch (slot.kind) {
        // This case and the next return without the check at the end: their bytes were spelled
        // earlier, when their writers' limits could be noted.
        case DocState::SlotKind::Bytes: run.put(slot.bytes); return;
        case DocState::SlotKind::Shared:
            run.put(std::string_view(d.shared_[slot.index]).substr(slot.offset, slot.size));
            return;
        case DocState::SlotKind::Reserved: {
            // The page tree's root is the one reserved slot expected here; a reserved object that
            // was not filled ends in the fault below.
            if (self == d.pages_root_) {
                w.dict_begin();
                w.entry_name("Type", "Pages");
                w.key("Kids");
                w.array_begin();
                for (const auto& page : d.pages_) w.ref(page.page);
                w.array_end();
                w.entry_int("Count", static_cast<int64_t>(d.pages_.size()));
                w.dict_end();
                break;
            }
            glyve_fault("reserved object never written");
        }
        case DocState::SlotKind::Page: {
            const auto& page = d.pages_[slot.index];
            const PageSettings& ps = page.settings;
            w.dict_begin();
            w.entry_name("Type", "Page");
            w.entry_ref("Parent", d.pages_root_);
            w.key("MediaBox");
            w.reals({0, 0, ps.width, ps.height});
            if (ps.trim_box) {
                const Rect& t = *ps.trim_box;
                w.key("TrimBox");
                // The trim box is given y-down like the drawing. On a page 800 high, y from 10 to
                // 700 becomes 100 to 790: y1 gives the lower edge, so the corners stay in order.
                w.reals({t.x0, ps.height - t.y1, t.x1, ps.height - t.y0});
            }
            w.key("Resources");
            write_resources(w, d.streams_[page.stream]->content);
            w.entry_ref("Contents", page.content);
            if (!annots[slot.index].empty()) {
                w.key("Annots");
                w.array_begin();
                for (Ref annot : annots[slot.index]) w.ref(annot);
                w.array_end();
                // Tagged: the tab order follows the structure.
                if (settings_.tagged) w.entry_name("Tabs", "S");
            }
            // A negative value means that the page has no parent-tree key.
            if (page.struct_parents >= 0) w.entry_int("StructParents", page.struct_parents);
            w.dict_end();
            break;
        }
        case DocState::SlotKind::PageContent: {
            const auto& page = d.pages_[slot.index];
            // run.stream adds the filter and length and closes this dictionary, so the cases that
            // end in a stream call no dict_end.
            w.dict_begin();
            run.stream(w, encoded[page.stream].data, false, !pretty, false);
            break;
        }
        case DocState::SlotKind::Form: {
            const auto& form = d.forms_[slot.index];
            w.dict_begin();
            w.entry_name("Type", "XObject");
            w.entry_name("Subtype", "Form");
            w.key("BBox");
            w.reals({form.bbox.x0, form.bbox.y0, form.bbox.x1, form.bbox.y1});
            // The identity is PDF's default and is left out.
            if (!form.matrix.is_identity()) {
                const Transform& m = form.matrix;
                w.key("Matrix");
                w.reals({m.sx, m.ky, m.kx, m.sy, m.tx, m.ty});
            }
            if (form.gray_group || form.group) {
                w.key("Group");
                w.dict_begin();
                w.entry_name("Type", "Group");
                w.entry_name("S", "Transparency");
                // A gray group gives its colours in DeviceGray, so that a luminosity mask reads
                // the gray value directly.
                if (form.gray_group) w.entry_name("CS", "DeviceGray");
                w.dict_end();
            }
            w.key("Resources");
            write_resources(w, d.streams_[form.stream]->content);
            run.stream(w, encoded[form.stream].data, false, !pretty, false);
            break;
        }
        case DocState::SlotKind::Tiling: {
            const auto& t = d.tilings_[slot.index];
            w.dict_begin();
            w.entry_name("Type", "Pattern");
            w.entry_int("PatternType", 1);
            w.entry_int("PaintType", 1);
            w.entry_int("TilingType", 1);
            // The cell spans 0 to its width and height, while the steps may be larger or smaller
            // and so leave gaps or overlaps.
            w.key("BBox");
            w.reals({0, 0, t.width, t.height});
            w.entry_real("XStep", t.x_step);
            w.entry_real("YStep", t.y_step);
            w.key("Matrix");
            w.reals({t.matrix.sx, t.matrix.ky, t.matrix.kx, t.matrix.sy, t.matrix.tx, t.matrix.ty});
            w.key("Resources");
            write_resources(w, d.streams_[t.stream]->content);
            run.stream(w, encoded[t.stream].data, false, !pretty, false);
            break;
        }
        case DocState::SlotKind::Image: {
            // The mask and profile were given their numbers in finish's loop over the images, so
            // they can be named here.
            const auto& img = d.images_[slot.index];
            const PreparedImage& p = img.handle->prepared(pretty);
            w.dict_begin();
            w.entry_name("Type", "XObject");
            w.entry_name("Subtype", "Image");
            w.entry_int("Width", p.width);
            w.entry_int("Height", p.height);
            w.key("ColorSpace");
            if (img.icc) {
                w.array_begin();
                w.name("ICCBased");
                w.ref(img.icc);
                w.array_end();
            } else {
                w.name(p.components == 1 ? "DeviceGray" : p.components == 3 ? "DeviceRGB" : "DeviceCMYK");
            }
            w.entry_int("BitsPerComponent", 8);
            if (p.adobe_inverted) {
                w.key("Decode");
                // One pair per CMYK component, each reversed: a stored 0 reads as 1 and a stored
                // 255 as 0.
                w.reals({1, 0, 1, 0, 1, 0, 1, 0});
            }
            if (img.smask) w.entry_ref("SMask", img.smask);
            w.entry_bool("Interpolate", img.handle->interpolate());
            // For a JPEG both flags may be set. document_stream_head tests `jpeg` first, so the
            // data is named DCTDecode and not FlateDecode.
            run.stream(w, p.color, true, !pretty, p.jpeg);
            break;
        }
        case DocState::SlotKind::SMask: {
            const auto& img = d.images_[slot.index];
            const PreparedImage& p = img.handle->prepared(pretty);
            w.dict_begin();
            w.entry_name("Type", "XObject");
            w.entry_name("Subtype", "Image");
            w.entry_int("Width", p.width);
            w.entry_int("Height", p.height);
            w.entry_name("ColorSpace", "DeviceGray");
            w.entry_int("BitsPerComponent", 8);
            w.entry_bool("Interpolate", img.handle->interpolate());
            // Present because this slot is made only for images with alpha.
            run.stream(w, *p.alpha, true, !pretty, false);
            break;
        }
        case DocState::SlotKind::GlyphProc: {
            w.dict_begin();
            // Here the slot's index is the stream's own, so no record is looked up.
            run.stream(w, encoded[slot.index].data, false, !pretty, false);
            break;
        }
        case DocState::SlotKind::Icc: {
            const PreparedImage& p = d.images_[slot.index].handle->prepared(pretty);
            w.dict_begin();
            w.entry_int("N", p.icc_components);
            run.stream(w, *p.icc, true, !pretty, false);
            break;
        }
        }
        run.hit = document_first_hit(run.hit, w.limit_hit());
    };

    // The document information dictionary, with the same metadata that the XMP packet is built
    // from. Fields that were not set are left out; the producer is written regardless.
    auto write_info = [&](ObjectRun& run) {
        std::string& out = run.text;
        ObjWriter w(out, pretty, check);
        w.dict_begin();
        auto joined = [](const std::vector<std::string>& items) {
            std::string s;
            for (const auto& item : items) s.append(s.empty() ? "" : ", ").append(item);
            return s;
        };
        if (meta.title) w.key("Title"), w.text(*meta.title);
        if (!meta.authors.empty()) w.key("Author"), w.text(joined(meta.authors));
        if (meta.description) w.key("Subject"), w.text(*meta.description);
        if (!meta.keywords.empty()) w.key("Keywords"), w.text(joined(meta.keywords));
        if (meta.creator) w.key("Creator"), w.text(*meta.creator);
        w.key("Producer"), w.text(producer);
        if (meta.date) {
            const std::string date = pdf_date(*meta.date);
            // One date serves as both creation and modification date.
            w.key("CreationDate"), w.literal(date);
            w.key("ModDate"), w.literal(date);
        }
        w.dict_end();
        run.hit = document_first_hit(run.hit, w.limit_hit());
    };
    // The catalog ties the document together: page tree, labels, names, files, outline, metadata
    // and structure. Empty parts are left out, each tested by its ref or list.
    auto write_catalog = [&](ObjectRun& run) {
        std::string& out = run.text;
        ObjWriter w(out, pretty, check);
        w.dict_begin();
        w.entry_name("Type", "Catalog");
        w.entry_ref("Pages", d.pages_root_);
        bool any_label = false;
        for (const auto& page : d.pages_) any_label = any_label || page.settings.label.has_value();
        if (any_label) {
            // Pages whose labels continue the previous one share its entry;
            // an unlabelled page keeps its plain number.
            w.key("PageLabels");
            w.dict_begin();
            w.key("Nums");
            w.array_begin();
            std::optional<PageLabel> previous;
            for (std::size_t i = 0; i < d.pages_.size(); ++i) {
                // An unlabelled page i counts as decimal i + 1. This matters once another page has
                // a label, because an entry in Nums applies until the next one.
                PageLabel label = d.pages_[i].settings.label.value_or(
                    PageLabel{LabelStyle::Decimal, std::nullopt, static_cast<uint32_t>(i + 1)});
                const uint32_t start = std::max<uint32_t>(1, label.start.value_or(1));
                // Pages i, ii, iii followed by 1, 2 need entries at indices 0 and 3 alone. Without
                // a style no number is shown, so the starts need not follow on.
                const bool continues = previous && previous->style == label.style &&
                                       previous->prefix == label.prefix &&
                                       (!label.style || previous->start.value_or(1) + 1 == start);
                previous = label;
                // Updated also for pages that get no entry, so that the next page is compared with
                // its neighbour and not with the start of the range.
                previous->start = start;
                if (continues) continue;
                w.integer(static_cast<int64_t>(i));
                document_label(w, label);
            }
            w.array_end();
            w.dict_end();
        }
        if (dests || embedded) {
            w.key("Names");
            w.dict_begin();
            if (dests) w.entry_ref("Dests", dests);
            if (embedded) w.entry_ref("EmbeddedFiles", embedded);
            w.dict_end();
        }
        if (!files_.empty()) {
            w.key("AF");
            w.array_begin();
            for (const EmbeddedFileRec& file : files_) w.ref(file.spec);
            w.array_end();
        }
        if (outline) w.entry_ref("Outlines", outline);
        w.entry_ref("Metadata", xmp);
        if (output_profile) {
            w.key("OutputIntents");
            w.array_begin();
            w.dict_begin();
            w.entry_name("Type", "OutputIntent");
            w.entry_name("S", "GTS_PDFA1");
            w.key("OutputConditionIdentifier"), w.text("sRGB IEC61966-2.1");
            w.key("Info"), w.text("sRGB IEC61966-2.1");
            w.entry_ref("DestOutputProfile", output_profile);
            w.dict_end();
            w.array_end();
        }
        if (struct_root) {
            w.entry_ref("StructTreeRoot", struct_root);
            w.key("MarkInfo");
            w.dict_begin();
            w.entry_bool("Marked", true);
            w.dict_end();
        }
        if (meta.language) w.key("Lang"), w.text(*meta.language);
        // Written only when there is a preference to state; the title is shown in the window only
        // if one was given.
        if (meta.direction == Direction::RightToLeft || meta.title) {
            w.key("ViewerPreferences");
            w.dict_begin();
            if (meta.direction == Direction::RightToLeft) w.entry_name("Direction", "R2L");
            if (meta.title) w.entry_bool("DisplayDocTitle", true);
            w.dict_end();
        }
        w.dict_end();
        run.hit = document_first_hit(run.hit, w.limit_hit());
    };
    // XMP, never compressed, so that tools read it without inflating.
    auto write_xmp = [&](std::string& out, const Hash128& id1) {
        // Needs the second identifier, which exists once the runs are hashed. That is why the
        // packet is written on its own after them.
        const std::string packet = xmp_packet(meta, producer, document_uuid(id0), document_uuid(id1),
                                              xmp_identification(settings_.standards));
        ObjWriter w(out, pretty, check);
        w.dict_begin();
        w.entry_name("Type", "Metadata");
        w.entry_name("Subtype", "XML");
        document_stream(out, w, packet, false, false, false);
    };

    // Indexed by the version setting, so the order must follow that enumeration.
    static constexpr const char* versions[] = {"1.4", "1.5", "1.6", "1.7", "2.0"};
    // An upper bound of the file, so that it is never copied while growing:
    // the bytes known, a dictionary and a cross-reference line per object, a
    // resource entry per use.
    std::size_t total = 16384 + d.slots_.size() * 320 + document_metadata_room(metadata_);
    for (const auto& e : encoded) total += e.data.size() * (pretty ? 3 : 1);
    for (const auto& slot : d.slots_) total += slot.bytes.size();
    for (const auto& buffer : d.shared_) total += buffer.size();
    for (const auto& stream : d.streams_) total += stream->content.resources.size() * 32;
    for (const auto& img : d.images_) {
        const PreparedImage& p = img.handle->prepared(pretty);
        const std::size_t bytes = p.color.size() + (p.alpha ? p.alpha->size() : 0) + (p.icc ? p.icc->size() : 0);
        // Pretty output spells image data in hexadecimal, at least two characters per byte, so
        // three are allowed for.
        total += bytes * (pretty ? 3 : 1);
    }
    std::string file;
    file.reserve(total);
    file.append("%PDF-").append(versions[static_cast<int>(settings_.version)]).push_back('\n');
    // A comment of high bytes tells transfer tools the file is binary;
    // pretty output stays ASCII.
    if (!pretty) file.append("%\xc2\xb5\xc2\xb6\n");
    // Every object before the metadata packet (the last object) is written
    // in runs on the pool. The second `/ID` value hashes each run's bytes,
    // then those hashes in order, so that the packet's InstanceID can be
    // that value: the packet itself only restates them.
    GLV_ASSERT(xmp.num == d.slots_.size(), "the metadata packet is the last object");
    // The slots before the packet: those at 0 up to this number, exclusive.
    const std::size_t before_packet = d.slots_.size() - 1;
    // A rough size that serves to cut the runs and nothing else, so leaving out dictionaries does
    // no harm. It must depend on the document alone for the cuts to be repeatable.
    auto slot_size = [&](std::size_t i) -> std::size_t {
        const DocState::Slot& slot = d.slots_[i];
        switch (slot.kind) {
        case DocState::SlotKind::Bytes: return slot.bytes.size();
        case DocState::SlotKind::Shared: return slot.size;
        case DocState::SlotKind::PageContent: return encoded[d.pages_[slot.index].stream].data.size();
        case DocState::SlotKind::Form: return encoded[d.forms_[slot.index].stream].data.size();
        case DocState::SlotKind::Tiling: return encoded[d.tilings_[slot.index].stream].data.size();
        case DocState::SlotKind::GlyphProc: return encoded[slot.index].data.size();
        case DocState::SlotKind::Image: return d.images_[slot.index].handle->prepared(pretty).color.size();
        default: return 256;
        }
    };
    std::vector<std::size_t> run_starts;
    {
        // Starting at the limit makes the first object open the first run. With objects of 40 KiB
        // the count goes 40, then 80, so the third opens a new run: a run may pass 64 KiB by its
        // last object, and an object is not split.
        std::size_t bytes = kRunBytes, objects = 0;
        for (std::size_t i = 0; i < before_packet; ++i) {
            if (bytes >= kRunBytes || objects >= kRunObjects) {
                run_starts.push_back(i);
                bytes = 0;
                objects = 0;
            }
            bytes += slot_size(i);
            ++objects;
        }
    }
    std::vector<ObjectRun> runs = run_in_order(run_starts.size(), [&](std::size_t r) {
        const std::size_t from = run_starts[r];
        const std::size_t to = r + 1 < run_starts.size() ? run_starts[r + 1] : before_packet;
        ObjectRun run;
        run.starts.reserve(to - from);
        for (std::size_t i = from; i < to; ++i) {
            // Taken before the header is written: the cross-reference table points at the object's
            // number.
            run.starts.push_back(run.size());
            append_int(run.text, static_cast<int64_t>(i + 1));
            run.text.append(" 0 obj\n");
            const uint32_t num = static_cast<uint32_t>(i + 1);
            // The two objects keep their reserved slots and must be caught here, as body_of would
            // fault on them.
            if (num == info.num) write_info(run);
            else if (num == catalog.num) write_catalog(run);
            else body_of(i, run);
            run.text.append("\nendobj\n");
        }
        Sip13Hasher128 h;
        run.each_piece([&](std::string_view piece) { h.write(piece.data(), piece.size()); });
        run.hash = h.finish128();
        return run;
    });
    LimitHit hit = LimitHit::None;
    Sip13Hasher128 all;
    // Runs are joined in file order, so both the limit reported and the identifier are independent
    // of which run was done first.
    for (const ObjectRun& run : runs) {
        hit = document_first_hit(hit, run.hit);
        all.write_hash128(run.hash);
    }
    if (hit != LimitHit::None) return err(document_limit_error(hit, d.conformance_));
    const Hash128 id1 = all.finish128();
    // Filled in slot order: entry i is the position of object i + 1.
    std::vector<std::size_t> offsets;
    offsets.reserve(d.slots_.size());
    for (ObjectRun& run : runs) {
        const std::size_t base = file.size();
        // A start counts from the run's beginning. With the file at 1000 bytes when the run is
        // appended, a start of 250 becomes 1250.
        for (std::size_t start : run.starts) offsets.push_back(base + start);
        run.each_piece([&](std::string_view piece) { file.append(piece); });
        // Frees the run's text as soon as it is copied, so that the file and all runs are not held
        // in full together.
        run = ObjectRun();
    }
    // The packet is outside the runs, so its offset is added by hand, as the last one.
    offsets.push_back(file.size());
    append_int(file, static_cast<int64_t>(xmp.num));
    file.append(" 0 obj\n");
    write_xmp(file, id1);
    file.append("\nendobj\n");
    const std::size_t xref = file.size();
    file.append("xref\n0 ");
    // One more than the objects, because entry 0 is the head of the free list, written next with
    // generation 65535.
    append_int(file, static_cast<int64_t>(d.slots_.size() + 1));
    file.append("\n0000000000 65535 f \n");
    // One line per object, its offset padded to ten digits: spelled
    // directly, as a formatter call per line costs more than the rest of a
    // small object's writing (a tagged file has one per element), and
    // appended whole.
    for (std::size_t off : offsets) {
        char line[48];
        char digits[24];
        // For an offset of 1234, n is 4 and pad is 6, which gives "0000001234 00000 n " and a line
        // break: 20 bytes, the fixed entry length that lets readers jump to an object's line.
        const std::size_t n = static_cast<std::size_t>(write_uint(digits, off) - digits);
        const std::size_t pad = n < 10 ? 10 - n : 0;
        std::memset(line, '0', pad);
        std::memcpy(line + pad, digits, n);
        std::memcpy(line + pad + n, " 00000 n \n", 10);
        file.append(line, pad + n + 10);
    }
    file.append("trailer\n");
    {
        ObjWriter w(file, pretty, false);
        w.dict_begin();
        // The highest object number plus one, the same count as in the table.
        w.entry_int("Size", static_cast<int64_t>(d.slots_.size() + 1));
        w.entry_ref("Root", catalog);
        w.entry_ref("Info", info);
        w.key("ID");
        w.array_begin();
        // The first value stays the same for the same document, while the second follows the bytes
        // written.
        w.hex(document_id_bytes(id0));
        w.hex(document_id_bytes(id1));
        w.array_end();
        w.dict_end();
    }
    file.append("\nstartxref\n");
    // The position of the word xref, where a reader that starts at the end of the file finds the
    // table.
    append_int(file, static_cast<int64_t>(xref));
    file.append("\n%%EOF\n");
    return file;
}

} // namespace glyve::pdfw
