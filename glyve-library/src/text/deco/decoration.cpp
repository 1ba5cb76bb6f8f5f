/*
 * Writes decoration lists to a debug formatter and feeds them to a 128-bit hasher. Both public
 * functions walk the list in order and visit the line variant, with one branch for highlights and
 * one shared by the three line kinds. The hash covers every member that the defaulted equality of
 * these structs compares, so a new member has to be added to it as well. Optional parts are
 * preceded by a presence flag and sequences by their length, which keeps neighbouring values from
 * running into each other.
 */
#include "glyve-library/src/text/deco/decoration.hpp"

#include <string>

#include "glyve-library/src/foundations/debug.hpp"

namespace glyve {

namespace {

void deco_debug_abs(DebugFormatter& f, Abs v) {
    f.write(std::to_string(v.to_pt()));
    f.write("pt");
}

void deco_debug_offset(DebugFormatter& f, const std::optional<Abs>& v) {
    if (!v) {
        f.write("Auto");
        return;
    }
    deco_debug_abs(f, *v);
}

// The order of the writes is part of the hash. Paint, thickness, cap, join, dash and miter limit
// must be fed the same way each time for equal strokes to agree.
void deco_hash_fixed_stroke(Sip13Hasher128& h, const FixedStroke& s) {
    paint_hash_dyn(s.paint, h);
    s.thickness.hash(h);
    h.write_u8(static_cast<uint8_t>(s.cap));
    h.write_u8(static_cast<uint8_t>(s.join));
    h.write_bool(s.dash.has_value());
    if (s.dash) {
        // The item count comes first, so the dash items can't be mistaken for the phase that
        // follows them.
        h.write_len(s.dash->array.size());
        for (const DashItemT<Abs>& item : s.dash->array) {
            h.write_bool(item.dot);
            item.length.hash(h);
        }
        s.dash->phase.hash(h);
    }
    s.miter_limit.hash(h);
}

void deco_hash_side(Sip13Hasher128& h, const std::optional<FixedStroke>& s) {
    h.write_bool(s.has_value());
    if (s) deco_hash_fixed_stroke(h, *s);
}

// The flag keeps an unset corner apart from one set to zero, which would otherwise differ only by
// the words written.
void deco_hash_corner(Sip13Hasher128& h, const std::optional<RelAbs>& c) {
    h.write_bool(c.has_value());
    if (!c) return;
    c->rel.hash(h);
    c->abs.hash(h);
}

void deco_hash_offset(Sip13Hasher128& h, const std::optional<Abs>& v) {
    h.write_bool(v.has_value());
    if (v) v->hash(h);
}

void deco_debug_one(DebugFormatter& f, const Decoration& d) {
    auto s = f.struct_("Decoration");
    s.field("line", [&] {
        std::visit(
            [&](const auto& line) {
                using T = std::decay_t<decltype(line)>;
                // The lambda is instantiated once for each alternative, so the branch must be
                // chosen at compile time: a highlight has no `offset` or `background` to name, and
                // a line has no `fill`.
                if constexpr (std::is_same_v<T, HighlightDeco>) {
                    auto hl = f.struct_("Highlight");
                    hl.field("fill", [&] {
                        if (line.fill) debug_paint(*line.fill, f);
                        else f.write("None");
                    });
                    hl.field("top_edge", [&] { property_debug(f, line.top_edge); });
                    hl.field("bottom_edge", [&] { property_debug(f, line.bottom_edge); });
                    hl.finish();
                } else {
                    const char* name = std::is_same_v<T, UnderlineDeco>       ? "Underline"
                                       : std::is_same_v<T, StrikethroughDeco> ? "Strikethrough"
                                                                              : "Overline";
                    auto ln = f.struct_(name);
                    ln.field("stroke", [&] { debug_stroke(line.stroke, f); });
                    ln.field("offset", [&] { deco_debug_offset(f, line.offset); });
                    if constexpr (!std::is_same_v<T, StrikethroughDeco>)
                        ln.field("evade", [&] { f.write(line.evade ? "true" : "false"); });
                    ln.field("background", [&] { f.write(line.background ? "true" : "false"); });
                    ln.finish();
                }
            },
            d.line);
    });
    s.field("extent", [&] { deco_debug_abs(f, d.extent); });
    s.finish();
}

} // namespace

void property_debug(DebugFormatter& f, const Decorations& v) {
    auto list = f.list();
    for (const Decoration& d : v) list.entry([&] { deco_debug_one(f, d); });
    list.finish();
}

void property_hash(Sip13Hasher128& h, const Decorations& v) {
    h.write_len(v.size());
    for (const Decoration& d : v) {
        // Underlines and overlines have identical members, so only this index tells them apart: 0
        // for an underline, 2 for an overline. Reordering `DecoLine` changes the hashes.
        h.write_u8(static_cast<uint8_t>(d.line.index()));
        std::visit(
            [&](const auto& line) {
                using T = std::decay_t<decltype(line)>;
                if constexpr (std::is_same_v<T, HighlightDeco>) {
                    h.write_bool(line.fill.has_value());
                    if (line.fill) paint_hash_dyn(*line.fill, h);
                    // The list holds pointers, so no stroke is copied. Sides are fed left, top,
                    // right, bottom, and an unset one still writes its flag, so a stroke on the
                    // left alone differs from one on the top alone.
                    for (const auto* side : {&line.stroke.left, &line.stroke.top, &line.stroke.right, &line.stroke.bottom})
                        deco_hash_side(h, *side);
                    property_hash(h, line.top_edge);
                    property_hash(h, line.bottom_edge);
                    for (const auto* c : {&line.radius.top_left, &line.radius.top_right, &line.radius.bottom_right,
                                          &line.radius.bottom_left})
                        deco_hash_corner(h, *c);
                } else {
                    stroke_hash_words(line.stroke, h);
                    deco_hash_offset(h, line.offset);
                    // A strikethrough has no `evade` member, so a plain `if` would not compile
                    // here.
                    if constexpr (!std::is_same_v<T, StrikethroughDeco>) h.write_bool(line.evade);
                    h.write_bool(line.background);
                }
            },
            d.line);
        d.extent.hash(h);
    }
}

} // namespace glyve
