#pragma once
// Recorded content: geometry in points and the compact op list of one
// content stream (a page, a form, a tiling cell or a soft mask).
//
// Drawing records ops on the exporting thread: an op code, its f32 operands
// and its resource or property indices, in three flat arrays. The document
// encodes each stream to PDF syntax only when it finishes, one task per
// stream, so recording stays cheap and the text is written exactly once.
// Resources are document-wide objects named after their object number
// (`/X12`), so a stream's names never depend on which other streams exist;
// each stream lists the resources it used for its `/Resources`.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "glyve-pdf/src/writer/flat_list.hpp"
#include "glyve-pdf/src/writer/object.hpp"
#include "glyve-utils/src/small_vec.hpp"

namespace glyve::pdfw {

struct Point {
    float x = 0;
    float y = 0;
};

// A rectangle by its corners, x0 <= x1 and y0 <= y1.
struct Rect {
    float x0 = 0;
    float y0 = 0;
    float x1 = 0;
    float y1 = 0;
};

// (x, y) -> (sx·x + kx·y + tx, ky·x + sy·y + ty); PDF's [a b c d e f] is
// [sx ky kx sy tx ty]. Translations in points.
struct Transform {
    float sx = 1;
    float ky = 0;
    float kx = 0;
    float sy = 1;
    float tx = 0;
    float ty = 0;

    static Transform translate(float x, float y) { return {1, 0, 0, 1, x, y}; }
    static Transform scale(float x, float y) { return {x, 0, 0, y, 0, 0}; }
    bool is_identity() const { return sx == 1 && ky == 0 && kx == 0 && sy == 1 && tx == 0 && ty == 0; }
    Point apply(Point p) const { return {sx * p.x + kx * p.y + tx, ky * p.x + sy * p.y + ty}; }
    std::optional<Transform> invert() const;
};

// `outer` after `inner`: the point goes through `inner` first.
Transform concat(const Transform& outer, const Transform& inner);
// The bounds of a rectangle's four corners under `t`.
Rect transform_rect(const Transform& t, const Rect& r);

enum class FillRule : uint8_t { NonZero, EvenOdd };

// A path builder: move, line, cubic and close commands in points. A move
// directly after a move replaces it and a close directly after a close is
// dropped; a line after a close starts, as in PDF, at the subpath's start.
class Path {
public:
    // A rectangle keeps its two corners as its points and is written `re`.
    enum class Verb : uint8_t { Move, Line, Cubic, Close, Rect };

    void move_to(Point p);
    void line_to(Point p);
    void cubic_to(Point c1, Point c2, Point p);
    void close();
    void rect(Rect r);
    // Empty again, for a path reused for many shapes; most outlines fit
    // the inline room, so nothing is allocated again. Popped rather than
    // assigned afresh, which would zero the whole inline room per shape.
    void clear() {
        while (!verbs_.empty()) verbs_.pop_back();
        while (!points_.empty()) points_.pop_back();
    }

    std::size_t len() const { return verbs_.size(); }
    bool is_empty() const { return verbs_.empty(); }
    // The bounds of every point (control points included); none when the
    // path is empty or holds a non-finite coordinate.
    std::optional<Rect> bounds() const;
    Path transformed(const Transform& t) const;

    std::span<const Verb> verbs() const { return {verbs_.data(), verbs_.size()}; }
    std::span<const Point> points() const { return {points_.data(), points_.size()}; }

private:
    // Most paths drawn are rectangles, lines and short outlines: those need
    // no heap block, which would cost more than recording them.
    SmallVec<Verb, 8> verbs_;
    SmallVec<Point, 14> points_;
};

enum class Op : uint8_t {
    Save,        // q
    Restore,     // Q
    Concat,      // 6 nums: cm
    Move,        // 2
    Line,        // 2
    Cubic,       // 6
    Close,       // h
    Rectangle,   // 4: x y w h re
    Fill,        // 1 idx: fill rule
    Stroke,      // S
    FillStroke,  // 1 idx: fill rule
    Clip,        // 1 idx: fill rule; then n
    FillGray,    // 1 (colour components are written with 3 digits, enough for 8 bits)
    FillRgb,     // 3
    FillCmyk,    // 4
    StrokeGray,
    StrokeRgb,
    StrokeCmyk,
    FillSpace,      // 1 idx (colour space ref), 1 num (tint)
    StrokeSpace,    // the same
    FillPattern,    // 1 idx (pattern ref)
    StrokePattern,  // 1 idx
    GState,         // 1 idx (ExtGState ref)
    LineWidth,      // 1
    MiterLimit,     // 1
    LineCap,        // 1 idx
    LineJoin,       // 1 idx
    Dash,           // 1 idx (count n), n + 1 nums (lengths, phase)
    SolidDash,      // [] 0 d
    XObject,        // 1 idx (XObject ref)
    BeginMarked,    // 2 idx (tag: 0 Span, 1 Artifact, then the property list index; 2 a Span of an MCID alone, then the MCID)
    EndMarked,      // EMC
    BeginText,      // BT
    EndText,        // ET
    SetFont,        // 2 idx (font ref; CID map + 1, or 0 for one-byte codes), 1 num (size): Tf
    TextMatrix,     // 6 nums: Tm
    TextRender,     // 1 idx: Tr
    ShowText,       // 1 idx (count n), n idx items: a code, or kTextAdjust taking 1 num: TJ
    GlyphWidth,     // 1 num: wx 0 d0
};

// A `ShowText` item that is a TJ number rather than a code.
inline constexpr uint32_t kTextAdjust = 0x10000;

enum class ResourceKind : uint8_t { ExtGState, ColorSpace, Pattern, XObject, Shading, Font };

struct ContentStream {
    FlatList<Op> ops;
    FlatList<float> nums;
    FlatList<uint32_t> idx;
    std::vector<std::string> properties;  // inline property dictionaries
    std::vector<std::pair<ResourceKind, uint32_t>> resources;
    // Shows two-byte codes, which the encoding spells through the font
    // subsets' CID maps.
    bool cid_codes = false;

    void op(Op o) { ops.push_back(o); }
    void use(ResourceKind kind, Ref ref) { resources.emplace_back(kind, ref.num); }
};

// Appends the stream's text to `out` and returns the first PDF 1.4 limit it
// met when `check_limits` asks for them. Two-byte codes go through their
// font's CID map (glyph id → CID).
LimitHit encode_content(const ContentStream& stream, bool check_limits,
                        std::span<const std::vector<uint16_t>> cid_maps, FlatList<char>& out);
// The stream's resource dictionary (sorted, each resource once).
void write_resources(ObjWriter& w, const ContentStream& stream);

} // namespace glyve::pdfw
