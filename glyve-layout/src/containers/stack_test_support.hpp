#pragma once
// Test-only: a stand-in for the flow in both layout entries (the engine's
// single-region routine and the flow's fragment entry), for the stack and
// list tests. Content says what the flow would make of it, so no font
// decides a size: the text "bWxH" is a box of W × H pt, "bWxHvB" the same
// with its baseline B pt from the top, "sH" is content H pt tall that fills
// each region and breaks into the next, and "lH" the same except that none
// of it goes into a region too short for all of it while another follows
// (its first frame stays empty). Any other text is a label box of 5 pt per
// character, 8 pt tall with its baseline at 6 pt. Styled, aligned, tagged
// and sequence wrappers are looked through (a sequence by its first child).
// Where a region forces an axis the box is placed in it by the alignment
// in effect. Every box is drawn as a rectangle of its size; the texts and
// the regions asked for are recorded. `boxes` and `size_of` read results.

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "glyve-library/src/foundations/element.hpp"
#include "glyve-library/src/foundations/repr.hpp"
#include "glyve-library/src/foundations/sequence.hpp"
#include "glyve-library/src/layout/align.hpp"
#include "glyve-library/src/layout/alignment.hpp"
#include "glyve-library/src/layout/regions.hpp"
#include "glyve-library/src/pdf/accessibility/marker_tag.hpp"

namespace glyve::testing {

struct StandInCode {
    char kind = 0;
    double w = 0;
    double h = 0;
    std::optional<double> baseline;
    Axes<ResolvedAlignment> align{ResolvedAlignment::Start, ResolvedAlignment::Start};
    std::string text;
    std::vector<PdfMarkerKind> tags;
};

struct StandInLog {
    std::vector<std::string> texts;
    std::vector<LayoutRegion> frames;
    std::vector<Regions> fragments;
    std::vector<StandInCode> codes;
};

inline StandInLog& stand_in_log() {
    static StandInLog log;
    return log;
}

inline void stand_in_decode(const Content& content, const StyleChain& chain, StandInCode& code) {
    if (content_is<StyledElem>(content)) {
        const StyleChain inner = chain.chain(content_fields<StyledElem>(content).styles);
        stand_in_decode(content_fields<StyledElem>(content).child, inner, code);
        return;
    }
    if (content_is<PdfMarkerTag>(content)) {
        code.tags.push_back(content_fields<PdfMarkerTag>(content).kind);
        stand_in_decode(content_fields<PdfMarkerTag>(content).body, chain, code);
        return;
    }
    if (content_is<AlignElem>(content)) {
        Styles own;
        const std::optional<Alignment>& a = content_fields<AlignElem>(content).alignment;
        if (a) own.push_back(StyleEntry(Style(Property{&AlignElem::kElement, kAlignAlignmentField,
                                                       PropertyValue::of(*a), Span::detached()})));
        stand_in_decode(content_fields<AlignElem>(content).body, chain.chain(own), code);
        return;
    }
    if (content_is<SequenceElem>(content) && !content_fields<SequenceElem>(content).children.empty()) {
        stand_in_decode(content_fields<SequenceElem>(content).children[0], chain, code);
        return;
    }
    const std::string repr = content_repr(content).to_string();
    code.text = repr.size() >= 2 ? repr.substr(1, repr.size() - 2) : repr;
    code.align = alignment_resolve(
        style_get_alignment(chain, AlignElem::kElement, kAlignAlignmentField, kDefaultAlignment), chain);
    const char kind = code.text.empty() ? 0 : code.text[0];
    double b = 0;
    if (kind == 'b' && std::sscanf(code.text.c_str() + 1, "%lfx%lfv%lf", &code.w, &code.h, &b) >= 2) {
        code.kind = 'b';
        if (code.text.find('v') != std::string::npos) code.baseline = b;
    } else if ((kind == 's' || kind == 'l') && std::sscanf(code.text.c_str() + 1, "%lf", &code.h) == 1) {
        code.kind = kind;
    } else {
        code.kind = 'b';
        std::size_t chars = 0;
        for (const char c : code.text) chars += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        code.w = 5.0 * static_cast<double>(chars);
        code.h = 8;
        code.baseline = 6;
    }
}

inline Abs stand_in_align(ResolvedAlignment a, double free) {
    return Abs::pt(a == ResolvedAlignment::Start ? 0.0 : a == ResolvedAlignment::Center ? free / 2 : free);
}

// A box of the code's size, or the region's where it forces a bounded axis.
inline Frame stand_in_box(const StandInCode& code, Size region, Axes<bool> expand, double h) {
    const bool fill_x = expand.x && std::isfinite(region.width.to_raw());
    const bool fill_y = expand.y && std::isfinite(region.height.to_raw());
    const double fw = fill_x ? region.width.to_pt() : code.w;
    const double fh = fill_y ? region.height.to_pt() : h;
    Frame f = frame_new(Size{Abs::pt(fw), Abs::pt(fh)});
    const Point at{stand_in_align(code.align.x, fw - code.w), stand_in_align(code.align.y, fh - h)};
    if (code.baseline) f.baseline = Abs::pt(at.y.to_pt() + *code.baseline);
    if (code.w > 0 || h > 0)
        frame_push(f, at, Shape{Size{Abs::pt(code.w), Abs::pt(h)}, std::nullopt, {}, std::nullopt, {}});
    return f;
}

inline StandInCode stand_in_code(const Content& content, const StyleChain& styles) {
    StandInCode code;
    stand_in_decode(content, styles, code);
    stand_in_log().texts.push_back(code.text);
    stand_in_log().codes.push_back(code);
    return code;
}

inline SourceResult<Frame> stand_in_frame(Engine&, const Content& content, Locator&, StyleChain styles,
                                          const LayoutRegion& region) {
    stand_in_log().frames.push_back(region);
    const StandInCode code = stand_in_code(content, styles);
    return stand_in_box(code, region.size, region.expand, code.h);
}

inline SourceResult<Fragment> stand_in_fragment(Engine&, const Content& content, Locator&, StyleChain styles,
                                                const Regions& r) {
    stand_in_log().fragments.push_back(r);
    const StandInCode code = stand_in_code(content, styles);
    Fragment out;
    if (code.kind == 'b') {
        out.push_back(stand_in_box(code, Size{r.size.width, r.size.height}, r.expand, code.h));
        return out;
    }
    std::vector<Abs> heights{r.size.height};
    heights.insert(heights.end(), r.backlog.begin(), r.backlog.end());
    const bool more = heights.size() > 1 || r.last;
    std::size_t i = 0;
    if (code.kind == 'l' && more && Abs::pt(code.h).to_raw() > r.size.height.to_raw()) {
        out.push_back(frame_new(Size{r.size.width, Abs::zero()}));
        i = 1;
    }
    double left = code.h;
    for (; left > 0; ++i) {
        const Abs region = i < heights.size() ? heights[i] : (r.last ? *r.last : Abs::from_raw(HUGE_VAL));
        const bool final_region = i + 1 >= heights.size() && !r.last;
        const double piece = final_region ? left : std::min(left, region.to_pt());
        StandInCode part = code;
        part.w = r.size.width.to_pt();
        out.push_back(stand_in_box(part, Size{r.size.width, region}, Axes<bool>{false, false}, piece));
        left -= piece;
    }
    if (out.empty()) out.push_back(frame_new(Size{r.size.width, Abs::zero()}));
    return out;
}

inline void stand_in_reset() { stand_in_log() = StandInLog{}; }

// "x,y" of every box drawn in the frame, in drawing order.
inline std::vector<std::string> boxes(const Frame& frame, Point offset = Point::zero()) {
    std::vector<std::string> out;
    for (const PositionedItem& item : frame_items(frame)) {
        const Point at{Abs::from_raw(offset.x.to_raw() + item.first.x.to_raw()),
                       Abs::from_raw(offset.y.to_raw() + item.first.y.to_raw())};
        if (const GroupItem* g = std::get_if<GroupItem>(&item.second)) {
            for (std::string& s : boxes(g->frame, at)) out.push_back(std::move(s));
        } else if (std::holds_alternative<Shape>(item.second)) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "%g,%g", at.x.to_pt(), at.y.to_pt());
            out.emplace_back(buf);
        }
    }
    return out;
}

inline std::string size_of(const Frame& f) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%gx%g", f.size.width.to_pt(), f.size.height.to_pt());
    return buf;
}

} // namespace glyve::testing
