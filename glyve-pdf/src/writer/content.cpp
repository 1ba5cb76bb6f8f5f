#include "glyve-pdf/src/writer/content.hpp"

#include <algorithm>
#include <cmath>

namespace glyve::pdfw {

std::optional<Transform> Transform::invert() const {
    const double det = double(sx) * sy - double(kx) * ky;
    if (det == 0 || !std::isfinite(det)) return std::nullopt;
    const double a = sy / det, b = -ky / det, c = -kx / det, d = sx / det;
    const double e = -(a * tx + c * ty), f = -(b * tx + d * ty);
    return Transform{float(a), float(b), float(c), float(d), float(e), float(f)};
}

Transform concat(const Transform& o, const Transform& i) {
    const double sx = double(o.sx) * i.sx + double(o.kx) * i.ky;
    const double ky = double(o.ky) * i.sx + double(o.sy) * i.ky;
    const double kx = double(o.sx) * i.kx + double(o.kx) * i.sy;
    const double sy = double(o.ky) * i.kx + double(o.sy) * i.sy;
    const double tx = double(o.sx) * i.tx + double(o.kx) * i.ty + o.tx;
    const double ty = double(o.ky) * i.tx + double(o.sy) * i.ty + o.ty;
    return {float(sx), float(ky), float(kx), float(sy), float(tx), float(ty)};
}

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

void Path::move_to(Point p) {
    // A move straight after a move would leave an empty subpath: the later
    // point replaces the earlier.
    if (!verbs_.empty() && verbs_.back() == Verb::Move) {
        points_.back() = p;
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
    if (!verbs_.empty() && verbs_.back() == Verb::Close) return;
    verbs_.push_back(Verb::Close);
}

void Path::rect(Rect r) {
    verbs_.push_back(Verb::Rect);
    points_.push_back({r.x0, r.y0});
    points_.push_back({r.x1, r.y1});
}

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

struct ContentEncoder {
    const ContentStream& s;
    bool check;
    std::span<const std::vector<uint16_t>> cid_maps;
    const std::vector<uint16_t>* cid_map = nullptr;
    bool two_byte = false;
    std::string out;
    LimitHit hit = LimitHit::None;
    std::size_t ni = 0;
    std::size_t ii = 0;

    void limit(LimitHit h) {
        if (hit == LimitHit::None) hit = h;
    }
    void num() {
        const float v = s.nums[ni++];
        if (check && std::fabs(v) > kPdf14MaxReal) limit(LimitHit::Float);
        append_real(out, v);
        out.push_back(' ');
    }
    void nums(int n) {
        for (int k = 0; k < n; ++k) num();
    }
    // A colour component in [0, 1]: three digits tell 256 levels apart.
    void component() {
        const float v = s.nums[ni++];
        const int64_t milli = std::lround(double(v) * 1000);
        if (milli <= 0) out.push_back('0');
        else if (milli >= 1000) out.push_back('1');
        else {
            char d[4] = {'.', char('0' + milli / 100), char('0' + milli / 10 % 10), char('0' + milli % 10)};
            int n = 4;
            while (d[n - 1] == '0') --n;
            out.push_back('0');
            out.append(d, static_cast<std::size_t>(n));
        }
        out.push_back(' ');
    }
    void components(int n) {
        for (int k = 0; k < n; ++k) component();
    }
    uint32_t index() { return s.idx[ii++]; }
    void resource(char prefix) {
        out.push_back('/');
        out.push_back(prefix);
        append_int(out, index());
        out.push_back(' ');
    }
    void word(std::string_view w) {
        out.append(w);
        out.push_back('\n');
    }

    void show_text() {
        static constexpr char digits[] = "0123456789ABCDEF";
        const uint32_t n = index();
        if (check && n > kPdf14MaxArray) limit(LimitHit::Array);
        out.push_back('[');
        bool in_string = false;
        for (uint32_t k = 0; k < n; ++k) {
            uint32_t item = index();
            if (item == kTextAdjust) {
                if (in_string) out.push_back('>'), in_string = false;
                else if (out.back() != '[') out.push_back(' ');
                const float v = s.nums[ni++];
                append_real(out, v);
                continue;
            }
            if (!in_string) {
                if (out.back() != '[') out.push_back(' ');
                out.push_back('<');
                in_string = true;
            }
            if (two_byte) {
                if (cid_map) item = item < cid_map->size() ? (*cid_map)[item] : 0;
                out.push_back(digits[item >> 12 & 15]);
                out.push_back(digits[item >> 8 & 15]);
            }
            out.push_back(digits[item >> 4 & 15]);
            out.push_back(digits[item & 15]);
        }
        if (in_string) out.push_back('>');
        out.append("] ");
        word("TJ");
    }

    void run() {
        out.reserve(s.ops.size() * 14 + 64);
        for (Op op : s.ops) {
            switch (op) {
            case Op::Save: word("q"); break;
            case Op::Restore: word("Q"); break;
            case Op::Concat: nums(6), word("cm"); break;
            case Op::Move: nums(2), word("m"); break;
            case Op::Line: nums(2), word("l"); break;
            case Op::Cubic: nums(6), word("c"); break;
            case Op::Close: word("h"); break;
            case Op::Rectangle: nums(4), word("re"); break;
            case Op::Fill: word(index() == 0 ? "f" : "f*"); break;
            case Op::Stroke: word("S"); break;
            case Op::FillStroke: word(index() == 0 ? "B" : "B*"); break;
            case Op::Clip: word(index() == 0 ? "W n" : "W* n"); break;
            case Op::FillGray: component(), word("g"); break;
            case Op::FillRgb: components(3), word("rg"); break;
            case Op::FillCmyk: components(4), word("k"); break;
            case Op::StrokeGray: component(), word("G"); break;
            case Op::StrokeRgb: components(3), word("RG"); break;
            case Op::StrokeCmyk: components(4), word("K"); break;
            case Op::FillSpace: resource('C'), out.append("cs "), component(), word("scn"); break;
            case Op::StrokeSpace: resource('C'), out.append("CS "), component(), word("SCN"); break;
            case Op::FillPattern: out.append("/Pattern cs "), resource('P'), word("scn"); break;
            case Op::StrokePattern: out.append("/Pattern CS "), resource('P'), word("SCN"); break;
            case Op::GState: resource('G'), word("gs"); break;
            case Op::LineWidth: num(), word("w"); break;
            case Op::MiterLimit: num(), word("M"); break;
            case Op::LineCap: append_int(out, index()), out.push_back(' '), word("J"); break;
            case Op::LineJoin: append_int(out, index()), out.push_back(' '), word("j"); break;
            case Op::Dash: {
                const uint32_t n = index();
                if (check && n > kPdf14MaxArray) limit(LimitHit::Array);
                out.push_back('[');
                for (uint32_t k = 0; k < n; ++k) num();
                if (n > 0) out.pop_back();
                out.append("] ");
                num();
                word("d");
                break;
            }
            case Op::SolidDash: word("[] 0 d"); break;
            case Op::XObject: resource('X'), word("Do"); break;
            case Op::BeginMarked: {
                out.append(index() == 0 ? "/Span " : "/Artifact ");
                out.append(s.properties[index()]);
                out.push_back(' ');
                word("BDC");
                break;
            }
            case Op::EndMarked: word("EMC"); break;
            case Op::BeginText: word("BT"); break;
            case Op::EndText: word("ET"); break;
            case Op::SetFont: {
                resource('F');
                const uint32_t map = index();
                two_byte = map != 0;
                cid_map = map != 0 && map <= cid_maps.size() ? &cid_maps[map - 1] : nullptr;
                num();
                word("Tf");
                break;
            }
            case Op::TextMatrix: nums(6), word("Tm"); break;
            case Op::TextRender: append_int(out, index()), out.push_back(' '), word("Tr"); break;
            case Op::ShowText: show_text(); break;
            case Op::GlyphWidth: num(), word("0 0 d0"); break;
            }
        }
    }
};

} // namespace

EncodedContent encode_content(const ContentStream& stream, bool check_limits,
                              std::span<const std::vector<uint16_t>> cid_maps) {
    ContentEncoder e{stream, check_limits, cid_maps};
    e.run();
    return {std::move(e.out), e.hit};
}

void write_resources(ObjWriter& w, const ContentStream& stream) {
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
        if (first == list.end()) continue;
        w.key(k.key);
        w.dict_begin();
        for (auto it = first; it != list.end() && it->first == k.kind; ++it) {
            w.key(std::string(1, k.prefix) + std::to_string(it->second));
            w.ref(Ref{it->second});
        }
        w.dict_end();
    }
    w.dict_end();
}

} // namespace glyve::pdfw
