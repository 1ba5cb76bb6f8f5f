/*
 * Turns recorded drawing operations into the bytes of a PDF content stream, and holds the
 * transform and path geometry used for drawing. A stream keeps its operators in one list and their
 * operands in others, numbers apart from indices. The encoder walks the operators once and moves a
 * cursor through each operand list, so an operator must consume exactly what was recorded for it,
 * in the same order. The resource dictionary is written separately from the same stream and has to
 * use the names the encoder spells.
 */
#include "glyve-pdf/src/writer/content.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

namespace glyve::pdfw {

namespace detail {

// Counts are in elements, `size` is the bytes of one. Capacity at least doubles, with a minimum of
// 64: from 0 a need of 1 gives 64, from 64 a need of 65 gives 128. realloc moves raw bytes, so
// elements must be trivially copyable, and pointers into the old block end here.
void flat_list_grow(void*& data, std::size_t& capacity, std::size_t size, std::size_t need) {
    const std::size_t grown = std::max({need, capacity * 2, std::size_t{64}});
    void* moved = std::realloc(data, grown * size);
    // Thrown before `data` is changed: the old block survives a failed realloc and still belongs
    // to the caller.
    if (!moved) throw std::bad_alloc();
    data = moved;
    capacity = grown;
}

void flat_list_free(void* data) noexcept { std::free(data); }

} // namespace detail

std::optional<Transform> Transform::invert() const {
    const double det = double(sx) * sy - double(kx) * ky;
    if (det == 0 || !std::isfinite(det)) return std::nullopt;
    const double a = sy / det, b = -ky / det, c = -kx / det, d = sx / det;
    const double e = -(a * tx + c * ty), f = -(b * tx + d * ty);
    return Transform{float(a), float(b), float(c), float(d), float(e), float(f)};
}

// Applies `i` first and `o` after it, so the order of arguments matters: scaling by 2 as `o` over
// a shift by 5 as `i` shifts by 10. Sums are formed in double and rounded to float once.
Transform concat(const Transform& o, const Transform& i) {
    const double sx = double(o.sx) * i.sx + double(o.kx) * i.ky;
    const double ky = double(o.ky) * i.sx + double(o.sy) * i.ky;
    const double kx = double(o.sx) * i.kx + double(o.kx) * i.sy;
    const double sy = double(o.ky) * i.kx + double(o.sy) * i.sy;
    const double tx = double(o.sx) * i.tx + double(o.kx) * i.ty + o.tx;
    const double ty = double(o.ky) * i.tx + double(o.sy) * i.ty + o.ty;
    return {float(sx), float(ky), float(kx), float(sy), float(tx), float(ty)};
}

// The upright box around the four transformed corners. All four are needed because a rotation can
// make any of them the extreme one; it also puts swapped corners in order.
Rect transform_rect(const Transform& t, const Rect& r) {
    const Point corners[4] = {t.apply({r.x0, r.y0}), t.apply({r.x1, r.y0}), t.apply({r.x0, r.y1}),
                              t.apply({r.x1, r.y1})};
    Rect out{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
    for (const Point& p : corners) {
        out.x0 = std::min(out.x0, p.x), out.y0 = std::min(out.y0, p.y);
        out.x1 = std::max(out.x1, p.x), out.y1 = std::max(out.y1, p.y);
    }
    return out;
}

// Verbs and points are separate lists: a move or line owns one point, a curve three, a rectangle
// two, a close none. Readers walk both in step, so a verb must be added together with its points.
void Path::move_to(Point p) {
    // A move straight after a move would leave an empty subpath: the later
    // point replaces the earlier.
    if (!verbs_.empty() && verbs_[verbs_.size() - 1] == Verb::Move) {
        points_[points_.size() - 1] = p;
        return;
    }
    verbs_.push_back(Verb::Move);
    points_.push_back(p);
}

void Path::line_to(Point p) {
    verbs_.push_back(Verb::Line);
    points_.push_back(p);
}

void Path::cubic_to(Point c1, Point c2, Point p) {
    verbs_.push_back(Verb::Cubic);
    points_.push_back(c1);
    points_.push_back(c2);
    points_.push_back(p);
}

void Path::close() {
    // A second close in a row adds nothing and is dropped.
    if (!verbs_.empty() && verbs_[verbs_.size() - 1] == Verb::Close) return;
    verbs_.push_back(Verb::Close);
}

// Kept as one verb with two opposite corners rather than as four lines.
void Path::rect(Rect r) {
    verbs_.push_back(Verb::Rect);
    points_.push_back({r.x0, r.y0});
    points_.push_back({r.x1, r.y1});
}

// Covers curve control points too, so the box may be larger than the curve itself. Empty for a
// path without points or with one that is not finite; the check has to be explicit because
// std::min and std::max can let a NaN slip by.
std::optional<Rect> Path::bounds() const {
    if (points_.empty()) return std::nullopt;
    Rect b{points_[0].x, points_[0].y, points_[0].x, points_[0].y};
    for (const Point& p : points_) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return std::nullopt;
        b.x0 = std::min(b.x0, p.x), b.y0 = std::min(b.y0, p.y);
        b.x1 = std::max(b.x1, p.x), b.y1 = std::max(b.y1, p.y);
    }
    return b;
}

Path Path::transformed(const Transform& t) const {
    Path out;
    // Index of the next unread point; each case advances it by the number its verb owns.
    std::size_t k = 0;
    for (Verb v : verbs_) {
        switch (v) {
        case Verb::Move: out.move_to(t.apply(points_[k++])); break;
        case Verb::Line: out.line_to(t.apply(points_[k++])); break;
        case Verb::Cubic:
            out.cubic_to(t.apply(points_[k]), t.apply(points_[k + 1]), t.apply(points_[k + 2]));
            k += 3;
            break;
        case Verb::Close: out.close(); break;
        case Verb::Rect: {
            // Under a rotation or skew a rectangle is a general quadrilateral.
            const Point a = points_[k], b = points_[k + 1];
            k += 2;
            // Written out as four lines under any transform, even a plain shift, so the result
            // contains no rectangle verbs.
            out.move_to(t.apply(a));
            out.line_to(t.apply({b.x, a.y}));
            out.line_to(t.apply(b));
            out.line_to(t.apply({a.x, b.y}));
            out.close();
            break;
        }
        }
    }
    return out;
}

namespace {

// The spellings of the thousandths 0 to 1000 ("0", "0.001" … "0.5" … "1").
struct ComponentText {
    // No terminating NUL: the longest spelling, such as "0.125", fills all five bytes and `len`
    // tells the length.
    char text[5];
    uint8_t len;
};

constexpr std::array<ComponentText, 1001> kComponentTexts = [] {
    std::array<ComponentText, 1001> out{};
    out[0] = {{'0'}, 1};
    // Writes three digits and then cuts trailing zeros: 250 becomes "0.250" and then "0.25". The
    // cut stops before the point because a number from 1 to 999 has a non-zero digit.
    for (unsigned m = 1; m < 1000; ++m) {
        ComponentText& t = out[m];
        t.text[0] = '0';
        t.text[1] = '.';
        t.text[2] = static_cast<char>('0' + m / 100);
        t.text[3] = static_cast<char>('0' + m / 10 % 10);
        t.text[4] = static_cast<char>('0' + m % 10);
        t.len = 5;
        while (t.text[t.len - 1] == '0') --t.len;
    }
    out[1000] = {{'1'}, 1};
    return out;
}();

// Writes into a buffer that grows by whole ops: each op asks once for room
// for its longest spelling, so the bytes themselves are stored without a
// capacity check each.
struct ContentEncoder {
    const ContentStream& s;
    bool check;
    std::span<const std::vector<uint16_t>> cid_maps;
    FlatList<char>& buf;
    // Null means that glyph numbers are written as they are.
    const std::vector<uint16_t>* cid_map = nullptr;
    bool two_byte = false;
    // The first limit exceeded. Encoding carries on after it, so the output is complete either
    // way.
    LimitHit hit = LimitHit::None;
    // The cursors into the numbers and the indices; they only move forward.
    std::size_t ni = 0;
    std::size_t ii = 0;
    // The next byte to write, with `limit` the end of the buffer. Both point into `buf` and must
    // be renewed when it is resized.
    char* p = nullptr;
    char* limit = nullptr;

    // Longest spellings: an op's numbers and its operator.
    static constexpr std::size_t kOpRoom = 6 * (kMaxFloatChars + 1) + 32;

    void room(std::size_t n) {
        if (static_cast<std::size_t>(limit - p) < n) grow(n);
    }
    void grow(std::size_t n) {
        // The offset is taken before resizing, since the buffer may move and leave `p` pointing at
        // the old block.
        const auto used = static_cast<std::size_t>(p - buf.data());
        buf.resize_for_overwrite(std::max(buf.size() * 2, used + n + 4096));
        p = buf.data() + used;
        limit = buf.data() + buf.size();
    }
    void note(LimitHit h) {
        if (hit == LimitHit::None) hit = h;
    }
    // Copies the literal without its NUL. There is no capacity check, so `room` must have been
    // asked for enough beforehand.
    template <std::size_t N>
    void lit(const char (&text)[N]) {
        std::memcpy(p, text, N - 1);
        p += N - 1;
    }
    // Ends with a space, so that operands and operator can be strung together without further
    // separators.
    void num() {
        const float v = s.nums[ni++];
        if (check && std::fabs(v) > kPdf14MaxReal) note(LimitHit::Float);
        p = write_real(p, v);
        *p++ = ' ';
    }
    void nums(int n) {
        for (int k = 0; k < n; ++k) num();
    }
    // A colour component in [0, 1]: three digits tell 256 levels apart.
    void component() {
        // Rounds to thousandths: 128/255 is 501.96 and becomes "0.502". Anything below 0.5
        // thousandths, negative or NaN fails both comparisons and is written as 0; 999.5 and above
        // becomes 1.
        const double v = double(s.nums[ni++]) * 1000;
        unsigned m = 0;
        if (v >= 999.5) {
            m = 1000;
        } else if (v >= 0.5) {
            // Rounded half up, as `lround` does for these values.
            m = static_cast<unsigned>(v);
            if (v - m >= 0.5) ++m;
        }
        const ComponentText& t = kComponentTexts[m];
        // Copies all five bytes whatever the length and then advances by `len`; the surplus is
        // overwritten by what follows.
        std::memcpy(p, t.text, sizeof t.text);
        p += t.len;
        *p++ = ' ';
    }
    void components(int n) {
        for (int k = 0; k < n; ++k) component();
    }
    uint32_t index() { return s.idx[ii++]; }
    // Spells a name such as "/G12 ". The letter must be the one write_resources uses for that
    // kind, or the name would not resolve.
    void resource(char prefix) {
        *p++ = '/';
        *p++ = prefix;
        p = write_uint(p, index());
        *p++ = ' ';
    }
    void small_int() {
        p = write_uint(p, index());
        *p++ = ' ';
    }

    // Writes one TJ array. Glyphs that follow each other share a hex string and an adjustment ends
    // it: two-byte glyphs 36 and 37, an adjustment of -50 and glyph 36 again give [<00240025>-50
    // <0024>].
    void show_text() {
        static constexpr char digits[] = "0123456789ABCDEF";
        const uint32_t n = index();
        if (check && n > kPdf14MaxArray) note(LimitHit::Array);
        // Each item: four hex digits, or a number and a bracket.
        room(std::size_t{n} * (kMaxFloatChars + 3) + 16);
        // Taken after `room`, which may move the buffer. The loop does not ask for more, so the
        // pointer holds; it serves to tell whether something already stands behind the bracket.
        char* const open = p;
        *p++ = '[';
        bool in_string = false;
        for (uint32_t k = 0; k < n; ++k) {
            uint32_t item = index();
            if (item == kTextAdjust) {
                // A closing bracket separates by itself, but two adjustments in a row need the
                // space or they would run together as one token.
                if (in_string) *p++ = '>', in_string = false;
                else if (p - 1 != open) *p++ = ' ';
                p = write_real(p, s.nums[ni++]);
                continue;
            }
            if (!in_string) {
                if (p - 1 != open) *p++ = ' ';
                *p++ = '<';
                in_string = true;
            }
            if (two_byte) {
                // A glyph beyond the end of the map becomes 0, the notdef glyph. Fonts with
                // one-byte codes skip this and write two digits, so 36 becomes 24.
                if (cid_map) item = item < cid_map->size() ? (*cid_map)[item] : 0;
                *p++ = digits[item >> 12 & 15];
                *p++ = digits[item >> 8 & 15];
            }
            *p++ = digits[item >> 4 & 15];
            *p++ = digits[item & 15];
        }
        if (in_string) *p++ = '>';
        lit("] TJ\n");
    }

    void run() {
        // Bytes already in the buffer are kept; the new ones go behind them.
        const auto start = buf.size();
        // Most ops of a page are short: a guess that spares most growth.
        buf.resize_for_overwrite(start + s.ops.size() * 6 + s.nums.size() * 7 + 256);
        p = buf.data() + start;
        limit = buf.data() + buf.size();
        for (Op op : s.ops) {
            // Enough for operators with at most six numbers. Text, dashes and property strings
            // have no such bound and ask again once they know their length.
            room(kOpRoom);
            switch (op) {
            case Op::Save: lit("q\n"); break;
            case Op::Restore: lit("Q\n"); break;
            case Op::Concat: nums(6), lit("cm\n"); break;
            case Op::Move: nums(2), lit("m\n"); break;
            case Op::Line: nums(2), lit("l\n"); break;
            case Op::Cubic: nums(6), lit("c\n"); break;
            case Op::Close: lit("h\n"); break;
            case Op::Rectangle: nums(4), lit("re\n"); break;
            case Op::Fill:
                // Index 0 picks the nonzero winding rule, any other value even-odd, shown by the
                // star. Fill-and-stroke and clipping read it the same way.
                if (index() == 0) lit("f\n");
                else lit("f*\n");
                break;
            case Op::Stroke: lit("S\n"); break;
            case Op::FillStroke:
                if (index() == 0) lit("B\n");
                else lit("B*\n");
                break;
            case Op::Clip:
                if (index() == 0) lit("W n\n");
                else lit("W* n\n");
                break;
            case Op::FillGray: component(), lit("g\n"); break;
            case Op::FillRgb: components(3), lit("rg\n"); break;
            case Op::FillCmyk: components(4), lit("k\n"); break;
            case Op::StrokeGray: component(), lit("G\n"); break;
            case Op::StrokeRgb: components(3), lit("RG\n"); break;
            case Op::StrokeCmyk: components(4), lit("K\n"); break;
            case Op::FillSpace: resource('C'), lit("cs "), component(), lit("scn\n"); break;
            case Op::StrokeSpace: resource('C'), lit("CS "), component(), lit("SCN\n"); break;
            case Op::FillPattern: lit("/Pattern cs "), resource('P'), lit("scn\n"); break;
            case Op::StrokePattern: lit("/Pattern CS "), resource('P'), lit("SCN\n"); break;
            case Op::GState: resource('G'), lit("gs\n"); break;
            case Op::LineWidth: num(), lit("w\n"); break;
            case Op::MiterLimit: num(), lit("M\n"); break;
            case Op::LineCap: small_int(), lit("J\n"); break;
            case Op::LineJoin: small_int(), lit("j\n"); break;
            case Op::Dash: {
                const uint32_t n = index();
                if (check && n > kPdf14MaxArray) note(LimitHit::Array);
                // One number more than the dashes, for the phase that follows the array.
                room((std::size_t{n} + 1) * (kMaxFloatChars + 1) + 16);
                *p++ = '[';
                for (uint32_t k = 0; k < n; ++k) num();
                // Takes back the space after the last dash, as in "[3 2] 0 d". With no dashes the
                // last byte is the bracket, which must stay.
                if (n > 0) --p;
                lit("] ");
                num();
                lit("d\n");
                break;
            }
            case Op::SolidDash: lit("[] 0 d\n"); break;
            case Op::XObject: resource('X'), lit("Do\n"); break;
            case Op::BeginMarked: {
                // 2 is a span identified by a number, 0 a span and anything else an artifact with
                // a ready-made property string. The meaning of the next index depends on it: the
                // number itself or a position in `properties`.
                const uint32_t tag = index();
                if (tag == 2) {
                    lit("/Span <</MCID ");
                    p = write_uint(p, index());
                    lit(">> BDC\n");
                    break;
                }
                if (tag == 0) lit("/Span ");
                else lit("/Artifact ");
                const std::string& props = s.properties[index()];
                room(props.size() + 8);
                std::memcpy(p, props.data(), props.size());
                p += props.size();
                lit(" BDC\n");
                break;
            }
            case Op::EndMarked: lit("EMC\n"); break;
            case Op::BeginText: lit("BT\n"); break;
            case Op::EndText: lit("ET\n"); break;
            case Op::SetFont: {
                resource('F');
                const uint32_t map = index();
                // Holds for the text that follows until another font is set. 0 means one-byte
                // codes; k means two-byte codes through map k - 1. If there is no such map,
                // two-byte glyph numbers are written unchanged.
                two_byte = map != 0;
                cid_map = map != 0 && map <= cid_maps.size() ? &cid_maps[map - 1] : nullptr;
                num();
                lit("Tf\n");
                break;
            }
            case Op::TextMatrix: nums(6), lit("Tm\n"); break;
            case Op::TextRender: small_int(), lit("Tr\n"); break;
            case Op::ShowText: show_text(); break;
            case Op::GlyphWidth: num(), lit("0 0 d0\n"); break;
            }
        }
        // The buffer was sized by guesses, so it is cut back to the bytes really written.
        buf.resize_for_overwrite(static_cast<std::size_t>(p - buf.data()));
    }
};

} // namespace

// Appends to `out` and returns the first PDF 1.4 limit exceeded, or None if limits are not
// checked.
LimitHit encode_content(const ContentStream& stream, bool check_limits,
                        std::span<const std::vector<uint16_t>> cid_maps, FlatList<char>& out) {
    ContentEncoder e{stream, check_limits, cid_maps, out};
    e.run();
    return e.hit;
}

void write_resources(ObjWriter& w, const ContentStream& stream) {
    // A sorted copy: an object used several times gets one entry, and entries of a kind stand next
    // to each other, which the loop below depends on.
    auto list = stream.resources;
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
    static constexpr struct {
        ResourceKind kind;
        const char* key;
        char prefix;
    } kinds[] = {{ResourceKind::ExtGState, "ExtGState", 'G'},
                 {ResourceKind::ColorSpace, "ColorSpace", 'C'},
                 {ResourceKind::Pattern, "Pattern", 'P'},
                 {ResourceKind::XObject, "XObject", 'X'},
                 {ResourceKind::Shading, "Shading", 'S'},
                 {ResourceKind::Font, "Font", 'F'}};
    w.dict_begin();
    for (const auto& k : kinds) {
        auto first = std::find_if(list.begin(), list.end(), [&](auto& r) { return r.first == k.kind; });
        // Kinds that are not used get no dictionary at all.
        if (first == list.end()) continue;
        w.key(k.key);
        w.dict_begin();
        for (auto it = first; it != list.end() && it->first == k.kind; ++it) {
            // The object number serves both as name and as reference: graphics state 12 is listed
            // as G12 and points to object 12.
            w.key(std::string(1, k.prefix) + std::to_string(it->second));
            w.ref(Ref{it->second});
        }
        w.dict_end();
    }
    w.dict_end();
}

} // namespace glyve::pdfw
