/*
 * Turns a tree of math items into indented text, two spaces per level, with a parent's line always
 * ahead of its children's. Small helpers format lengths, ratios, strokes and stretch requests, and
 * a `Dumper` appends to one string while it walks the tree. For a component, a first visit over
 * the payload completes its own line and a second one descends into its children. Many attributes
 * are written only when they differ from a quiet default, so a missing word carries information
 * too.
 */
#include "glyve-library/src/math/ir/dump.hpp"

#include <cmath>
#include <cstdio>

#include "glyve-library/src/math/op_class.hpp"
#include "glyve-utils/src/stack.hpp"

namespace glyve {

namespace {

// Shortest form, ".0" kept on whole ratios: "1.0", "0.5".
std::string ratio_text(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.4g", v);
    std::string s(buf);
    // A whole 2 prints as "2" and becomes "2.0", while "0.5" and the exponent form "1e+06" already
    // contain one of the two characters and stay as they are.
    if (s.find_first_of(".e") == std::string::npos) s += ".0";
    return s;
}
std::string num_text(double v) {
    char buf[32];
    // Magnitudes below 1e-12 print as "0", which hides rounding residue and also keeps a negative
    // zero from showing as "-0". Other values keep four significant digits: 12.3456 gives "12.35".
    std::snprintf(buf, sizeof buf, "%.4g", std::abs(v) < 1e-12 ? 0.0 : v);
    return buf;
}
std::string abs_text(Abs a) { return num_text(a.to_pt()) + "pt"; }
std::string length_text(Length l) {
    // The em part is tested first, so a length that is zero in both parts prints as "0pt". With
    // both parts present the result reads like "1pt+0.5em"; a negative em part keeps its own sign
    // after the plus.
    if (l.em.is_zero()) return abs_text(l.abs);
    if (l.abs.is_zero()) return num_text(l.em.get()) + "em";
    return abs_text(l.abs) + "+" + num_text(l.em.get()) + "em";
}
std::string rel_text(const Rel& r) {
    // The percentage is always written and the length only when it is not zero: a ratio of 1 with
    // 0.1em gives "100%+0.1em", and alone it gives "100%".
    std::string s = num_text(r.rel.get() * 100) + "%";
    if (!r.abs.is_zero()) s += "+" + length_text(r.abs);
    return s;
}

const char* size_name(MathSize s) {
    switch (s) {
    case MathSize::ScriptScript: return "script-script";
    case MathSize::Script: return "script";
    case MathSize::Text: return "text";
    case MathSize::Display: return "display";
    }
    return "?";
}

// The plain target reads like "(1.0, 0pt, 0.1em, rel)". When a scale is present the target is
// nested behind it, as in "scaled((1.2, 0pt), (1.0, 0pt, 0.1em, rel))", and the size as written,
// if there is one, follows either form.
std::string request_text(const StretchRequest& q) {
    std::string target = "(" + ratio_text(q.target_ratio) + ", " + abs_text(q.target_abs) + ", " +
                         num_text(q.short_fall.get()) + "em, " + (q.relative ? "rel" : "abs") + ")";
    std::string s = q.scale ? "scaled((" + ratio_text(q.scale->ratio) + ", " + abs_text(q.scale->abs) + "), " +
                                  target + ")"
                            : target;
    if (q.size_written) s += " written=" + rel_text(*q.size_written);
    return s;
}

std::string quoted(const Str& s) { return "\"" + s.to_string() + "\""; }

std::string rel_abs_text(const RelAbs& r) {
    // The reverse of `rel_text`: here the absolute part is always written and a zero percentage is
    // dropped, so 50% with no absolute part gives "50%+0pt".
    if (r.rel.get() == 0.0) return abs_text(r.abs);
    return num_text(r.rel.get() * 100) + "%+" + abs_text(r.abs);
}

std::string offsets_text(const std::vector<int64_t>& offsets) {
    std::string s = "(";
    // The separator goes before every entry but the first: 1 and 3 give "(1, 3)", and an empty
    // list gives "()".
    for (std::size_t i = 0; i < offsets.size(); ++i) s += (i ? ", " : "") + std::to_string(offsets[i]);
    return s + ")";
}

// The table's settings: gap (columns, rows), alignment and alternation
// bytes, and the augmentation lines when there are any.
std::string table_text(const TablePayload& p) {
    std::string s = " gap=(" + rel_abs_text(p.column_gap) + ", " + rel_abs_text(p.row_gap) +
                    ") align=" + std::to_string(p.align) + " alternation=" + std::to_string(p.alternation);
    if (p.augment) {
        // Of the lines' stroke only the thickness is shown, so a change in its other properties
        // leaves the dump unchanged.
        s += " hline=" + offsets_text(p.augment->hline) + " vline=" + offsets_text(p.augment->vline) +
             " thickness=" + abs_text(p.augment->stroke.thickness);
    }
    return s;
}

// "luma(0%) 0.55pt", the cap, join and dash where they are not the
// defaults of a completed stroke, then the miter limit.
std::string fixed_stroke_text(const FixedStroke& stroke) {
    Str paint;
    paint_repr(stroke.paint, paint);
    std::string s = paint.to_string() + " " + abs_text(stroke.thickness);
    if (stroke.cap != LineCap::Butt) s += " cap=" + std::string(line_cap_name(stroke.cap));
    if (stroke.join != LineJoin::Miter) s += " join=" + std::string(line_join_name(stroke.join));
    // A dash of 3pt and 2pt with no offset reads " dash=(3pt, 2pt) phase=0pt". The phase is
    // written even when it is zero.
    if (stroke.dash) {
        s += " dash=(";
        for (std::size_t i = 0; i < stroke.dash->array.size(); ++i)
            s += (i ? ", " : "") + abs_text(stroke.dash->array[i].length);
        s += ") phase=" + abs_text(stroke.dash->phase);
    }
    return s + " miter=" + num_text(stroke.miter_limit.get());
}

// The length, the angle (auto, degrees or a function), the stroke, and the
// two switches when set.
std::string cancel_text(const CancelPayload& p) {
    std::string s = " length=" + rel_abs_text(p.length) + " angle=";
    // A `Value` in the variant stands for an angle function; it is only reported as "func", never
    // called. Whatever alternative remains after these two tests prints as "auto".
    if (const Angle* a = std::get_if<Angle>(&p.angle)) s += num_text(a->to_deg()) + "deg";
    else if (std::holds_alternative<Value>(p.angle)) s += "func";
    else s += "auto";
    s += " stroke=(" + fixed_stroke_text(p.stroke) + ")";
    if (p.cross) s += " cross";
    if (p.inverted) s += " inverted";
    return s;
}

// Collects the text of one walk. The depth travels as an argument and is not stored, so nothing
// has to be restored when a recursive call returns.
struct Dumper {
    std::string out;

    // Writes one complete line. At depth 2 with label "num:" it starts with four spaces, then
    // "num: " and the text; an empty label adds no extra space.
    void line(int depth, std::string_view label, const std::string& text) {
        out.append(static_cast<std::size_t>(depth) * 2, ' ');
        if (!label.empty()) {
            out += label;
            out += ' ';
        }
        out += text;
        out += '\n';
    }

    void slot(int depth, std::string_view label, const MathItemPtr& item) {
        // An empty slot leaves no line at all, so a radical without an index simply has no
        // "index:" entry.
        if (item) dump(depth, label, *item);
    }
    void list(int depth, const MathItemList& items) {
        for (const MathItem& item : items) dump(depth, "", item);
    }

    void dump(int depth, std::string_view label, const MathItem& item) {
        // Nested items come back through here and not straight to `dump_inner`, so each level of
        // nesting runs inside `grow_stack`. A direct recursive call would bypass it.
        grow_stack([&] { dump_inner(depth, label, item); });
    }

    void dump_inner(int depth, std::string_view label, const MathItem& item) {
        // Spacing, space and tags have neither header nor children, so each is written as a single
        // line and returns before the component code below.
        if (const MathSpacing* s = std::get_if<MathSpacing>(&item.value)) {
            line(depth, label, "Spacing " + length_text(s->amount) + (s->weak ? " weak" : ""));
            return;
        }
        if (item.is_space()) {
            line(depth, label, "Space");
            return;
        }
        if (const MathTag* t = std::get_if<MathTag>(&item.value)) {
            // Only a start tag reads its element to print the name; an end tag is written without
            // one.
            line(depth, label,
                 t->tag.kind == Tag::Kind::Start ? "Tag start " + std::string(t->tag.element->elem().name)
                                                 : std::string("Tag end"));
            return;
        }
        // Dereferenced without a check, relying on the returns above having dealt with every item
        // that is not a component. A new kind of item needs its own branch before this point.
        const MathComponent& c = *item.component();
        std::string text(math_kind_name(c.kind()));
        std::visit(
            [&](const auto& p) {
                using P = std::decay_t<decltype(p)>;
                // The branches have to be `if constexpr`, because each uses members that exist
                // only in its own payload types. A payload with no branch adds nothing after the
                // kind name.
                if constexpr (std::is_same_v<P, TextPayload> || std::is_same_v<P, NumberPayload> ||
                              std::is_same_v<P, GlyphPayload>)
                    text += " " + quoted(p.text);
                else if constexpr (std::is_same_v<P, PrimesPayload>)
                    text += " " + std::to_string(p.count);
                else if constexpr (std::is_same_v<P, RowsPayload>)
                    text += p.axis_centered ? " axis_centered" : "";
                else if constexpr (std::is_same_v<P, FractionPayload>)
                    text += p.line ? "" : " line=false";
                else if constexpr (std::is_same_v<P, DelimitedPayload>)
                    text += p.from_lr ? " from_lr" : "";
                else if constexpr (std::is_same_v<P, TablePayload>)
                    text += table_text(p);
                else if constexpr (std::is_same_v<P, AccentPayload>)
                    text += std::string(p.below ? " below" : "") + (p.dotless ? " dotless" : "") +
                            (p.exact ? " exact" : "");
                else if constexpr (std::is_same_v<P, LinePayload>)
                    text += p.under ? " under" : "";
                else if constexpr (std::is_same_v<P, CancelPayload>)
                    text += cancel_text(p);
                else if constexpr (std::is_same_v<P, BoxPayload> || std::is_same_v<P, ExternalPayload> ||
                                   std::is_same_v<P, MathMlElementPayload>)
                    text += " " + std::string(p.content.elem().name);
            },
            c.payload);
        const MathHeader& h = c.header;
        if (h.math_class != kMathClassNone)
            text += " class=" + std::string(math_class_name(static_cast<MathClass>(h.math_class)));
        // `Text` is the quiet size, so a line without "size=" means text size. The same goes for
        // limits below, where `Never` is not written.
        if (h.size != MathSize::Text) text += std::string(" size=") + size_name(h.size);
        if (h.cramped) text += " cramped";
        if (h.ignorant) text += " ignorant";
        if (h.spaced) text += " spaced";
        if (h.after_align) text += " after_align";
        if (h.limits != Limits::Never) text += h.limits == Limits::Display ? " limits=display" : " limits=always";
        char buf[48];
        // Tests whether a value is present, not whether it is non-zero: an explicit zero prints "
        // lspace=0.0000" and an unset one prints nothing. A sixth shows as 0.1667.
        if (h.lspace) {
            std::snprintf(buf, sizeof buf, " lspace=%.4f", *h.lspace);
            text += buf;
        }
        if (h.rspace) {
            std::snprintf(buf, sizeof buf, " rspace=%.4f", *h.rspace);
            text += buf;
        }
        if (const GlyphPayload* g = c.get<GlyphPayload>()) {
            if (g->horizontal) text += " h=" + request_text(*g->horizontal);
            if (g->vertical) text += " v=" + request_text(*g->vertical);
            // Three states: unset prints nothing, while a stored false is spelled out as
            // "mid=false".
            if (g->mid) text += *g->mid ? " mid=true" : " mid=false";
        }
        // The item's own line has to be written before the second visit, which appends the
        // children's lines to the same string.
        line(depth, label, text);
        const int in = depth + 1;
        std::visit(
            [&](const auto& p) {
                using P = std::decay_t<decltype(p)>;
                if constexpr (std::is_same_v<P, GroupPayload>) {
                    list(in, p.items);
                } else if constexpr (std::is_same_v<P, RowsPayload>) {
                    // The "row" line takes one level of its own, so the items of a row sit two
                    // levels below their component. An empty row still shows its "row" line.
                    for (const MathItemList& row : p.rows) {
                        line(in, "", "row");
                        list(in + 1, row);
                    }
                } else if constexpr (std::is_same_v<P, RadicalPayload>) {
                    slot(in, "radicand:", p.radicand);
                    slot(in, "sign:", p.sign);
                    slot(in, "index:", p.index);
                } else if constexpr (std::is_same_v<P, DelimitedPayload>) {
                    slot(in, "open:", p.open);
                    if (const MathItemPtr* body = std::get_if<MathItemPtr>(&p.body)) slot(in, "body:", *body);
                    else {
                        // A shared body shows the one segment of this part.
                        const LrShare& share = std::get<LrShare>(p.body);
                        // A share without a body counts as zero segments, so the test below fails
                        // and nothing is indexed.
                        const std::size_t count = share.body ? share.body->segments.size() : 0;
                        // The segment number is zero-based: the second of three prints "segment 1
                        // of 3".
                        line(in, "body:", "segment " + std::to_string(share.segment) + " of " + std::to_string(count));
                        if (share.segment < count) dump(in + 1, "", share.body->segments[share.segment]);
                    }
                    slot(in, "close:", p.close);
                } else if constexpr (std::is_same_v<P, FractionPayload> || std::is_same_v<P, SkewedFractionPayload>) {
                    slot(in, "num:", p.numerator);
                    slot(in, "denom:", p.denominator);
                    // The inner test is also needed at compile time, since this branch serves both
                    // fraction payloads and `slash` is read only for the skewed one.
                    if constexpr (std::is_same_v<P, SkewedFractionPayload>) slot(in, "slash:", p.slash);
                } else if constexpr (std::is_same_v<P, TablePayload>) {
                    // For a table at depth 0, rows are at depth 1, cells at 2 and their items at
                    // 3. Empty cells keep their "cell" line, so columns can still be counted.
                    for (const auto& row : p.rows) {
                        line(in, "", "row");
                        for (const MathItemList& cell : row) {
                            line(in + 1, "", "cell");
                            list(in + 2, cell);
                        }
                    }
                } else if constexpr (std::is_same_v<P, ScriptsPayload>) {
                    // The base comes first, then the six script positions in a fixed order; the
                    // labels tell which are present, as empty ones are skipped.
                    slot(in, "base:", p.base);
                    slot(in, "t:", p.t);
                    slot(in, "b:", p.b);
                    slot(in, "tl:", p.tl);
                    slot(in, "bl:", p.bl);
                    slot(in, "tr:", p.tr);
                    slot(in, "br:", p.br);
                } else if constexpr (std::is_same_v<P, AccentPayload>) {
                    slot(in, "base:", p.base);
                    slot(in, "accent:", p.accent);
                } else if constexpr (std::is_same_v<P, CancelPayload> || std::is_same_v<P, LinePayload>) {
                    // Both payloads share a branch because each has a single `body` child; their
                    // differences are already on the item's own line.
                    slot(in, "body:", p.body);
                } else if constexpr (std::is_same_v<P, MathMlElementPayload>) {
                    slot(in, "inner:", p.inner);
                }
            },
            c.payload);
    }
};

} // namespace

// Starts at depth 0 with no label. The returned text ends with a newline, as every line does.
std::string math_item_dump(const MathItem& item) {
    Dumper d;
    d.dump(0, "", item);
    // The explicit move is needed because `out` is a member: returning it by name alone would copy
    // the whole string.
    return std::move(d.out);
}

} // namespace glyve
