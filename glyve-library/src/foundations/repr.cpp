/*
 * Turns values into the text a user would see for them, and lengths and ratios into their debug
 * forms. An entry point makes a sink, a put function writes the value into it, recursing through
 * put_value and put_content, and finish returns the text or a fixed message if the size limit was
 * hit. Lists go through put_list, which tries a small measuring sink before it decides between one
 * line and many. Leaf formatters for numbers, colours and gradients return ready strings instead.
 */
#include "glyve-library/src/foundations/repr.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <numbers>
#include <utility>
#include <vector>

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/array.hpp"
#include "glyve-library/src/foundations/closure.hpp"
#include "glyve-library/src/foundations/content.hpp"
#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/dict.hpp"
#include "glyve-library/src/foundations/element.hpp"
#include "glyve-library/src/foundations/func.hpp"
#include "glyve-library/src/foundations/gradient.hpp"
#include "glyve-library/src/foundations/limits.hpp"
#include "glyve-library/src/foundations/module.hpp"
#include "glyve-library/src/foundations/plugin.hpp"
#include "glyve-library/src/foundations/sequence.hpp"
#include "glyve-library/src/foundations/symbol.hpp"
#include "glyve-library/src/foundations/ty.hpp"
#include "glyve-library/src/foundations/value.hpp"
#include "glyve-library/src/visualize/color_convert.hpp"
#include "glyve-utils/src/round.hpp"
#include "glyve-utils/src/stack.hpp"
#include "glyve-utils/src/unicode.hpp"

namespace glyve {

namespace {

// Arrays and dictionaries show this many entries and then one line for the rest: 100 items give 40
// parts and ".. (60 items omitted)".
constexpr std::size_t kItemLimit = 40;
// The widest one-line list: its parts and separators, without parentheses.
constexpr std::size_t kLineWidth = 50;
// 2^-52: how close a gradient angle must be to a quarter turn to be named.
constexpr double kAngleTolerance = 2.220446049250313e-16;

// ---------------------------------------------------------------------------
// Where representations are written.
//
// A whole sink receives the text itself: capped at the string size limit,
// with the indentation of the broken lists it is inside written after every
// line break, and "\r" dropped before a line break inside such a list. A
// measuring sink only answers whether some text fits a small width: it keeps
// at most `limit` bytes and stops as soon as more arrive.

class ReprSink {
public:
    static ReprSink whole(std::size_t limit = kMaxStringBytes) { return ReprSink(limit, false); }
    static ReprSink measure(std::size_t limit) { return ReprSink(limit, true); }

    bool stopped() const noexcept { return over_; }
    void stop() noexcept { over_ = true; }
    bool measuring() const noexcept { return measuring_; }
    // The subtraction cannot wrap as long as bytes enter through put and newline, which check the
    // limit first. text() bypasses that check, so code that appends through it must not ask for
    // the remaining room afterwards.
    std::size_t remaining() const noexcept { return limit_ - buf_.size(); }
    std::size_t size() const noexcept { return buf_.size(); }
    std::string& text() noexcept { return buf_; }

    void put(char c) { put(std::string_view(&c, 1)); }
    void put(const Str& text) { put(text.view()); }
    // A piece that does not fit is dropped whole, and the sink then refuses every later put, so
    // callers may keep writing and look at stopped() when it suits them.
    void put(std::string_view text) {
        if (over_ || text.empty()) return;
        // A measuring sink keeps line breaks as they are, because put_wrapped or the second pass
        // of put_list indents them later.
        if (measuring_ || indent == 0 || std::memchr(text.data(), '\n', text.size()) == nullptr) {
            if (fits(text.size())) buf_.append(text);
            return;
        }
        while (true) {
            const std::size_t at = text.find('\n');
            // Without a further line break, `at` is npos and substr takes the whole rest. With an
            // indent of 2, "a\nb" is written as "a", a line break, two spaces and "b".
            const std::string_view line = text.substr(0, at);
            if (!fits(line.size())) return;
            buf_.append(line);
            if (at == std::string_view::npos) return;
            newline();
            text.remove_prefix(at + 1);
        }
    }

    // A line break, then the current indentation.
    void newline() {
        if (over_) return;
        if (lists > 0 && !buf_.empty() && buf_.back() == '\r') buf_.pop_back();
        if (!fits(1 + indent)) return;
        buf_ += '\n';
        buf_.append(indent, ' ');
    }

    // Removes white space at both ends of what was written since `mark`.
    void trim_from(std::size_t mark) {
        if (over_) return;
        while (buf_.size() > mark) {
            // Steps back over UTF-8 continuation bytes to the first byte of the last character, so
            // the trimming removes whole characters and never goes below mark.
            std::size_t start = buf_.size() - 1;
            while (start > mark && (static_cast<unsigned char>(buf_[start]) & 0xc0) == 0x80) --start;
            std::size_t pos = start;
            const char32_t c = decode_utf8(buf_, pos);
            // The decoded character must end exactly at the end of the buffer; otherwise the bytes
            // are not one complete character and trimming stops.
            if (pos != buf_.size() || !is_white_space(c)) break;
            buf_.resize(start);
        }
        std::size_t first = mark;
        while (first < buf_.size()) {
            std::size_t pos = first;
            if (!is_white_space(decode_utf8(buf_, pos))) break;
            first = pos;
        }
        // Leading white space is found first and erased in one go, which moves the remaining text
        // only once.
        if (first > mark) buf_.erase(mark, first - mark);
    }

    // Of the broken lists around the current position.
    std::size_t indent = 0;
    unsigned lists = 0;

private:
    ReprSink(std::size_t limit, bool measuring) : limit_(limit), measuring_(measuring) {}

    // Compares with the room left rather than adding n to the size, which could overflow. Failing
    // here is what marks the sink as stopped.
    bool fits(std::size_t n) {
        if (n > limit_ - buf_.size()) {
            over_ = true;
            return false;
        }
        return true;
    }

    std::string buf_;
    std::size_t limit_;
    bool measuring_;
    bool over_ = false;
};

// Text cut off at the limit is not returned; the fixed message replaces it entirely.
Str finish(ReprSink& s) { return s.stopped() ? Str(kReprTooLong) : Str(s.text()); }

// "(" joined ")", or the joined text wrapped line by line when it holds a
// line break: the last step of the pretty list.
void put_wrapped(ReprSink& s, std::string_view joined) {
    if (joined.find('\n') == std::string_view::npos) {
        s.put('(');
        s.put(joined);
        s.put(')');
        return;
    }
    // The joined text "a\nb" becomes "(", "  a", "  b" and ")" on four lines. It is built apart
    // and put at the end, so that the sink adds the indentation of the outer lists to each of
    // these lines.
    std::string out = "(\n";
    std::string_view rest = joined;
    while (!rest.empty()) {
        const std::size_t nl = rest.find('\n');
        std::string_view line = rest.substr(0, nl);
        // A line break at the very end leaves an empty rest, so the loop ends without adding a
        // blank line.
        rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        out += "  ";
        out += line;
        out += '\n';
    }
    out += ')';
    s.put(out);
}

// Lays out `n` parts the way `repr_pretty_list` does, each part written by
// `part(sink, i)`. The parts are measured first, into at most 50 bytes (less
// when an enclosing measure has less room left, since it could not fit them
// either; so a measure never descends more than 25 lists deep); a list that
// fits is written on one line, one that does not is written part by part in
// place, each part trimmed and on its own line.
template <class Part>
void put_list(ReprSink& s, std::size_t n, bool trailing, Part&& part) {
    if (s.stopped()) return;
    // Inside a measure, the parentheses around this list must fit too; a
    // measure without room for them stops here rather than descending.
    if (s.measuring() && s.remaining() < 2) {
        s.stop();
        return;
    }
    // Takes off the two parentheses: inside a fresh measure of 50 bytes, a nested list gets 48 for
    // its parts and separators.
    ReprSink joined = ReprSink::measure(s.measuring() ? std::min(kLineWidth, s.remaining() - 2) : kLineWidth);
    // Stops at the first overflow, so a list of thousands of parts costs about one line's worth of
    // work here.
    for (std::size_t i = 0; i < n && !joined.stopped(); ++i) {
        if (i != 0) joined.put(", ");
        part(joined, i);
    }
    if (!joined.stopped()) {
        // Appended past the limit check, so a single part of exactly 50 bytes still stays on one
        // line. An array holding just 1 becomes "(1,)".
        if (trailing) joined.text() += ',';
        put_wrapped(s, joined.text());
        return;
    }
    // What is too wide for this measure is too wide for the one around it, so the failure is
    // passed outwards instead of trying the broken form.
    if (s.measuring()) {
        s.stop();
        return;
    }
    // From here the parts are written a second time, now into the real sink. The part callback
    // must therefore give the same text on each call and not consume what it reads.
    s.put('(');
    s.indent += 2;
    ++s.lists;
    for (std::size_t i = 0; i < n && !s.stopped(); ++i) {
        s.newline();
        // Taken after the line break, so that trimming the part leaves the indentation before it
        // alone.
        const std::size_t mark = s.size();
        part(s, i);
        s.trim_from(mark);
        // In the broken form each part ends with a comma, the last one included, whatever
        // `trailing` says.
        s.put(',');
    }
    // Restored before the last line break, which puts the closing parenthesis level with the line
    // that opened the list.
    s.indent -= 2;
    --s.lists;
    s.newline();
    s.put(')');
}

// ---------------------------------------------------------------------------
// Numbers

template <class F>
void append_number_in(std::string& out, F x, bool debug_style) {
    // Large enough for the fixed form of any double: the largest has 309 digits, and 5e-324 takes
    // 326 characters.
    char buf[512];
    const F mag = std::fabs(x);
    // Debug style turns to exponents outside 1e-4 to 1e16: 0.0001 stays as it is, while 1e16
    // becomes "1e16". Zero is excluded by hand, since it is also below 1e-4.
    if (debug_style && x != 0 && (mag >= F(1e16) || mag < F(1e-4))) {
        const auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific);
        const std::string_view text(buf, static_cast<std::size_t>(r.ptr - buf));
        const std::size_t e = text.find('e');
        out.append(text.substr(0, e));
        out += 'e';
        // to_chars writes a sign and at least two exponent digits. Dropping the plus and the
        // leading zeros turns "1e+16" into "1e16" and "1e-05" into "1e-5".
        std::string_view exp = text.substr(e + 1);
        if (exp.front() == '-') out += '-';
        exp.remove_prefix(1);
        while (exp.size() > 1 && exp.front() == '0') exp.remove_prefix(1);
        out.append(exp);
        return;
    }
    const auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed);
    const std::string_view text(buf, static_cast<std::size_t>(r.ptr - buf));
    out.append(text);
    // Keeps whole numbers recognizable as floats in debug style: 1 is written "1.0".
    if (debug_style && text.find('.') == std::string_view::npos) out += ".0";
}

// Rounded to two decimals, Display style.
Str unit_number(double v, std::string_view unit) { return repr_float(v, true, 2, false, unit); }
// Takes a fraction of one, so 0.5 gives "50%"; NaN counts as zero.
Str percent(double v) { return unit_number((std::isnan(v) ? 0.0 : v) * 100.0, "%"); }
Str degrees(Angle a) { return unit_number(a.to_deg(), "deg"); }
Str points(Abs a) { return unit_number(a.to_pt(), "pt"); }
Str plain3(double v) { return repr_float(v, true, 3, false, ""); }
Str hue(float h) { return degrees(Angle::from_deg(color_hue_normalized(h))); }

// The longest input, the smallest int64_t, needs 20 characters.
void put_int(ReprSink& s, int64_t v) {
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    s.put(std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
}

// ---------------------------------------------------------------------------
// Strings and labels

bool escaped(char32_t c) {
    // These two must be let through first, because the grapheme-extend test further down would
    // catch them.
    if (c == 0xff9e || c == 0xff9f) return false;
    if (c < 0x20 || (c >= 0x7f && c <= 0x9f)) return true;
    if (c < 0x7f) return false;
    // The three private use areas, for which no common glyph can be expected.
    if ((c >= 0xe000 && c <= 0xf8ff) || (c >= 0xf0000 && c <= 0xffffd) || (c >= 0x100000 && c <= 0x10fffd)) return true;
    // The ordinary space has already returned false as ASCII, so this concerns others such as the
    // no-break space U+00A0.
    if (is_white_space(c) || is_grapheme_extend(c) || is_default_ignorable(c)) return true;
    const GeneralCategory gc = general_category(c);
    return gc == GeneralCategory::Format || gc == GeneralCategory::Unassigned;
}

// Since line breaks in the text come out as "\n" escapes, a literal stays on one line and never
// triggers the sink's indentation.
void put_string_literal(ReprSink& s, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string chunk;
    chunk.reserve(std::min<std::size_t>(text.size() + 2, 4096 + 16));
    chunk += '"';
    std::size_t pos = 0;
    while (pos < text.size()) {
        const auto b = static_cast<unsigned char>(text[pos]);
        if (b >= 0x20 && b < 0x7f && b != '"' && b != '\\') {
            chunk += static_cast<char>(b);
            ++pos;
        } else {
            // Advances pos past the whole character, so no branch below has to.
            const char32_t c = decode_utf8(text, pos);
            switch (c) {
            case '\t': chunk += "\\t"; break;
            case '\n': chunk += "\\n"; break;
            case '\r': chunk += "\\r"; break;
            case '\\': chunk += "\\\\"; break;
            case '"': chunk += "\\\""; break;
            default:
                if (escaped(c)) {
                    chunk += "\\u{";
                    char digits[8];
                    int n = 0;
                    char32_t v = c;
                    do {
                        digits[n++] = kHex[v & 15];
                        v >>= 4;
                    } while (v != 0);
                    while (n > 0) chunk += digits[--n];
                    chunk += '}';
                } else {
                    char utf8[4];
                    chunk.append(utf8, encode_utf8(c, utf8));
                }
            }
        }
        // Hands the text over in pieces of about 4 KiB, so a long string stops early once a
        // measuring or full sink refuses it.
        if (chunk.size() >= 4096) {
            s.put(chunk);
            chunk.clear();
            if (s.stopped()) return;
        }
    }
    chunk += '"';
    s.put(chunk);
}

// ---------------------------------------------------------------------------
// Colours, gradients, tilings

Str color_value_repr(const Color& c) {
    return c.is_spot() ? repr_color_tint(c.colorant(), c.tint()) : repr_color(c.process());
}

// Appends ", {alpha}" when alpha is not 1.
void append_alpha(Str& out, float alpha) {
    // Callers add this after the components and before the closing parenthesis, which they write
    // themselves.
    if (alpha == 1.0f) return;
    out.append(", ");
    out.append(percent(alpha).view());
}

double reduced_turn(Angle a) {
    const double turn = 2.0 * std::numbers::pi;
    double r = std::fmod(a.to_rad(), turn);
    // fmod keeps the sign of its input: minus a quarter turn gives -pi/2, which becomes 3pi/2
    // here.
    if (r < 0) r += turn;
    return r;
}

void append_center(Str& out, const Axes<Ratio>& center) {
    // A centre of 50%, 50% is left out. Otherwise the text ends in ", ", because the stops still
    // follow.
    if (center.x == Ratio::of(0.5) && center.y == Ratio::of(0.5)) return;
    out.append("center: (");
    out.append(percent(center.x.get()).view());
    out.append(", ");
    out.append(percent(center.y.get()).view());
    out.append("), ");
}

Str gradient_repr(const Gradient& g) {
    switch (g.kind()) {
    case GradientKind::Linear: return repr_gradient_linear(g);
    case GradientKind::Radial: return repr_gradient_radial(g);
    case GradientKind::Conic: return repr_gradient_conic(g);
    }
    return Str();
}

// The space, placement and stops that every gradient form ends with.
void append_gradient_tail(Str& out, const Gradient& gradient) {
    const GradientBody& g = gradient.body();
    // Oklab falls through both branches and is not mentioned.
    if (g.space.is_spot()) {
        out.append("space: ");
        out.append(spot_color_repr(*g.space.colorant).view());
        out.append(", ");
    } else if (g.space.space != ColorSpace::Oklab) {
        out.append("space: ");
        out.append(color_space_info(g.space.space).constructor);
        out.append(", ");
    }
    if (g.relative == RelativeTo::Self) out.append("relative: \"self\", ");
    if (g.relative == RelativeTo::Parent) out.append("relative: \"parent\", ");
    for (std::size_t i = 0; i < g.stops.size(); ++i) {
        const GradientStop& stop = g.stops[i];
        if (i != 0) out.append(", ");
        out.push_back('(');
        out.append(color_value_repr(stop.color).view());
        out.append(", ");
        // Offsets are stored as fractions: 0.25 is written "90deg" on a conic gradient and "25%"
        // on the others.
        if (gradient.kind() == GradientKind::Conic) out.append(unit_number(stop.offset.get() * 360.0, "deg").view());
        else out.append(percent(stop.offset.get()).view());
        out.push_back(')');
    }
    // Closes the parenthesis that the calling gradient form opened.
    out.push_back(')');
}

// ---------------------------------------------------------------------------
// Values

void put_value(ReprSink& s, const Value& v);

void put_content(ReprSink& s, const Content& c);

void put_fields(ReprSink& s, const Content& c) {
    const Element& elem = c.elem();
    // Read once up front, since put_list may ask for the same part twice. Fields without a value
    // are left out.
    std::vector<std::pair<std::string_view, Value>> fields;
    for (const ElementField& field : elem.fields) {
        if (std::optional<Value> v = field.get(c)) fields.emplace_back(field.name, std::move(*v));
    }
    s.put(elem.name);
    put_list(s, fields.size(), false, [&](ReprSink& p, std::size_t i) {
        p.put(fields[i].first);
        p.put(": ");
        put_value(p, fields[i].second);
    });
}

void put_content(ReprSink& s, const Content& c) {
    if (s.stopped()) return;
    // Content can nest deeply, and each level passes through here, so the recursion runs under
    // grow_stack.
    grow_stack([&] {
        const Element* elem = c.elem_ptr();
        // Elements are compared by address, so each element type must have a single kElement.
        if (elem == &SequenceElem::kElement) {
            const ContentList& children = content_fields<SequenceElem>(c).children;
            if (children.empty()) {
                s.put("[]");
                return;
            }
            s.put("sequence");
            put_list(s, children.size(), false, [&](ReprSink& p, std::size_t i) { put_content(p, children[i]); });
        } else if (elem == &StyledElem::kElement) {
            // Only the child is shown; the styles are reduced to "..".
            s.put("styled(child: ");
            put_content(s, content_fields<StyledElem>(c).child);
            s.put(", ..)");
        } else if (elem->repr) {
            // An element's own representation takes precedence over the generic list of fields.
            s.put(elem->repr(c));
        } else {
            put_fields(s, c);
        }
    });
}

void put_symbol(ReprSink& s, const Symbol& symbol) {
    if (symbol.form() == SymbolForm::Single) {
        s.put("symbol(");
        put_string_literal(s, symbol.single_text());
        s.put(')');
        return;
    }
    const CowVec<Str> variants = symbol_variant_reprs(symbol);
    s.put("symbol");
    put_list(s, variants.size(), false, [&](ReprSink& p, std::size_t i) { p.put(variants[i]); });
}

// "{word}(name: n, ...)" of named integers.
void put_named_numbers(ReprSink& s, std::string_view word, const std::vector<std::pair<std::string_view, int64_t>>& items) {
    s.put(word);
    put_list(s, items.size(), false, [&](ReprSink& p, std::size_t i) {
        p.put(items[i].first);
        p.put(": ");
        put_int(p, items[i].second);
    });
}

void put_datetime(ReprSink& s, const Datetime& d) {
    std::vector<std::pair<std::string_view, int64_t>> items;
    // Either half may be missing. A date alone gives "datetime(year: 2024, month: 1, day: 2)";
    // with a time of 3:04:05 added, the parts take 59 bytes and the list breaks into lines.
    if (d.has_date()) {
        items.emplace_back("year", d.year());
        items.emplace_back("month", d.month());
        items.emplace_back("day", d.day());
    }
    if (d.has_time()) {
        items.emplace_back("hour", d.hour());
        items.emplace_back("minute", d.minute());
        items.emplace_back("second", d.second());
    }
    put_named_numbers(s, "datetime", items);
}

void put_duration(ReprSink& s, const Duration& d) {
    // 90061 seconds leave 3661 after one day, 61 after one hour and 1 after one minute, so the
    // result names 1 of each. For -90 the result is minutes: -1, seconds: -30, and zero gives
    // "duration()".
    int64_t rest = d.seconds();
    std::vector<std::pair<std::string_view, int64_t>> items;
    static constexpr std::pair<std::string_view, int64_t> kUnits[] = {
        {"weeks", 604800}, {"days", 86400}, {"hours", 3600}, {"minutes", 60}, {"seconds", 1}};
    for (const auto& [name, size] : kUnits) {
        const int64_t n = rest / size; // truncates toward zero
        rest %= size;
        if (n != 0) items.emplace_back(name, n);
    }
    put_named_numbers(s, "duration", items);
}

void put_array(ReprSink& s, const Array& a) {
    const std::size_t shown = std::min(a.size(), kItemLimit);
    const std::size_t omitted = a.size() - shown;
    // The extra part exists only when something was omitted. The comma after a single item sets
    // "(1,)" apart from a parenthesized 1.
    put_list(s, shown + (omitted ? 1 : 0), a.size() == 1, [&](ReprSink& p, std::size_t i) {
        if (i < shown) {
            put_value(p, a[i]);
            return;
        }
        p.put(".. (");
        put_int(p, static_cast<int64_t>(omitted));
        p.put(" items omitted)");
    });
}

void put_dict(ReprSink& s, const Dict& d) {
    // An empty array is already written as "()", so an empty dictionary needs its own form.
    if (d.empty()) {
        s.put("(:)");
        return;
    }
    const OrderedMap<Value>& map = d.map();
    const std::size_t shown = std::min(map.size(), kItemLimit);
    const std::size_t omitted = map.size() - shown;
    put_list(s, shown + (omitted ? 1 : 0), false, [&](ReprSink& p, std::size_t i) {
        if (i == shown) {
            p.put(".. (");
            put_int(p, static_cast<int64_t>(omitted));
            p.put(" pairs omitted)");
            return;
        }
        const auto& entry = map.entry(i);
        // A key that is not an identifier is written as a string literal, for example "my key": 1.
        if (is_ident(entry.key.view())) p.put(entry.key);
        else put_string_literal(p, entry.key.view());
        p.put(": ");
        put_value(p, entry.value);
    });
}

void put_args(ReprSink& s, const Args& args) {
    const CowVec<Arg>& items = args.items;
    s.put("arguments");
    put_list(s, items.size(), false, [&](ReprSink& p, std::size_t i) {
        if (items[i].name) {
            p.put(*items[i].name);
            p.put(": ");
        }
        put_value(p, items[i].value);
    });
}

void put_func(ReprSink& s, const Func& f) {
    static constexpr std::string_view kAnonymous = "(..) => ..";
    switch (f.kind()) {
    case FuncKind::Native: s.put(f.as_native().name); return;
    case FuncKind::Element: s.put(f.as_element().name); return;
    case FuncKind::Closure: {
        const std::optional<std::string_view> name = closure_name(func_as_closure(f));
        s.put(name ? *name : kAnonymous);
        return;
    }
    case FuncKind::Plugin: s.put(func_as_plugin(f).name); return;
    // A function with arguments already applied is shown like an unnamed closure; the function
    // underneath is not named.
    case FuncKind::With: s.put(kAnonymous); return;
    }
}

void put_type(ReprSink& s, const Type& t) {
    // put_value writes the values auto and none as these bare words, so their types get a form of
    // their own.
    if (&t == &value_kind_type(ValueKind::Auto)) s.put("type(auto)");
    else if (&t == &value_kind_type(ValueKind::None)) s.put("type(none)");
    else s.put(t.short_name);
}

void put_value(ReprSink& s, const Value& v) {
    // Once the limit is hit, the calls still pending in the recursion return without formatting
    // anything.
    if (s.stopped()) return;
    using K = ValueKind;
    switch (v.kind()) {
    case K::None: s.put("none"); return;
    case K::Auto: s.put("auto"); return;
    case K::Bool: s.put(v.as_bool() ? "true" : "false"); return;
    case K::Int: put_int(s, v.as_int()); return;
    // Debug style without rounding tells the float 1.0 from the integer 1.
    case K::Float: s.put(repr_float(v.as_float(), false, 0, true, "")); return;
    case K::Length: s.put(repr_length_units(v.length().abs, v.length().em)); return;
    case K::Angle: s.put(degrees(v.angle())); return;
    case K::Ratio: s.put(percent(v.ratio().get())); return;
    case K::Relative: s.put(repr_relative_length(v.relative())); return;
    case K::Fraction: s.put(unit_number(v.fraction().get(), "fr")); return;
    case K::Color: s.put(color_value_repr(v.color())); return;
    case K::Gradient: s.put(gradient_repr(v.gradient())); return;
    case K::Tiling: s.put(repr_tiling(v.tiling())); return;
    case K::Symbol: put_symbol(s, v.symbol()); return;
    case K::Version: {
        const auto components = v.version().components();
        s.put("version");
        put_list(s, components.size(), false, [&](ReprSink& p, std::size_t i) { put_int(p, components[i]); });
        return;
    }
    case K::Str: put_string_literal(s, v.str().view()); return;
    case K::Bytes:
        s.put("bytes(");
        put_int(s, static_cast<int64_t>(v.bytes().size()));
        s.put(')');
        return;
    case K::Label: s.put(repr_label(v.label())); return;
    case K::Datetime: put_datetime(s, v.datetime()); return;
    case K::Decimal:
        s.put("decimal(");
        put_string_literal(s, v.decimal().plain_text());
        s.put(')');
        return;
    case K::Duration: put_duration(s, v.duration()); return;
    case K::Content: put_content(s, v.content()); return;
    case K::Styles: s.put("styles(..)"); return;
    case K::Array: grow_stack([&] { put_array(s, v.array()); }); return;
    case K::Dict: grow_stack([&] { put_dict(s, v.dict()); }); return;
    case K::Func: put_func(s, v.func()); return;
    case K::Args: grow_stack([&] { put_args(s, v.args()); }); return;
    case K::Type: put_type(s, v.type()); return;
    case K::Module: {
        const Str* name = v.module().name();
        if (!name) {
            s.put("<module>");
            return;
        }
        s.put("<module ");
        s.put(*name);
        s.put('>');
        return;
    }
    // The text arrives finished, so its layout does not adapt to the width here; put only indents
    // its line breaks.
    case K::Dynamic: grow_stack([&] { s.put(v.dynamic().repr()); }); return;
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Entry points

Result<Str, Str> try_repr_value_for_testing(const Value& value, std::size_t limit) {
    // A small limit makes the overflow path reachable without building a huge value.
    ReprSink s = ReprSink::whole(limit);
    put_value(s, value);
    if (s.stopped()) return err(Str(kReprTooLong));
    return Str(s.text());
}

Result<Str, Str> try_repr_value(const Value& value) { return try_repr_value_for_testing(value, kMaxStringBytes); }

// Unlike try_repr_value, this reports an oversized result as ordinary text, which callers cannot
// tell from a real representation by type.
Str repr_value(const Value& value) {
    ReprSink s = ReprSink::whole();
    put_value(s, value);
    return finish(s);
}

void append_number(std::string& out, double value, bool debug_style) { append_number_in(out, value, debug_style); }
// Stays in float so that the shortest digits are chosen for that type: 0.1f gives "0.1", where the
// same value as a double would give 0.10000000149011612.
void append_number_f32(std::string& out, float value) { append_number_in(out, value, true); }

Str repr_float(double value, bool round, uint8_t digits, bool debug_style, std::string_view unit) {
    if (round) value = round_with_precision(value, digits);
    std::string out;
    if (std::isnan(value) || std::isinf(value)) {
        if (std::isinf(value) && value < 0) out += '-';
        out += std::isnan(value) ? "float.nan" : "float.inf";
        // A unit cannot follow a name directly, so infinite points read "float.inf * 1pt".
        if (!unit.empty()) out += " * 1";
    } else {
        append_number(out, value, debug_style);
    }
    out += unit;
    return Str(out);
}

Str repr_length_units(Abs abs, Em em) {
    // Tested first, so a length with both parts zero is written "0pt".
    if (em.is_zero()) return points(abs);
    if (abs.is_zero()) return unit_number(em.get(), "em");
    Str out = points(abs);
    out.append(" + ");
    out.append(unit_number(em.get(), "em").view());
    return out;
}

// Both parts are written even when one is zero, as in "50% + 0pt"; debug_relative below drops zero
// parts.
Str repr_relative_length(Rel rel) {
    Str out = percent(rel.rel.get());
    out.append(" + ");
    out.append(repr_length_units(rel.abs.abs, rel.abs.em).view());
    return out;
}

Str repr_color(const ProcessColor& color) {
    const auto& c = color.c;
    Str out;
    // Leaves the parenthesis open, so that alpha can still be added; the end of the function
    // closes it for every space.
    auto args = [&](std::string_view name, std::initializer_list<Str> parts) {
        out.append(name);
        out.push_back('(');
        bool first = true;
        for (const Str& p : parts) {
            if (!first) out.append(", ");
            first = false;
            out.append(p.view());
        }
    };
    switch (color.space) {
    case ProcessSpace::Luma:
        args("luma", {percent(c[0])});
        // Luma keeps alpha in slot 1, the three-component spaces in slot 3. Cmyk uses all four
        // slots for its inks and so has no alpha here.
        append_alpha(out, c[1]);
        break;
    case ProcessSpace::Oklab:
        args("oklab", {percent(c[0]), plain3(c[1]), plain3(c[2])});
        append_alpha(out, c[3]);
        break;
    case ProcessSpace::Oklch:
        args("oklch", {percent(c[0]), plain3(c[1]), hue(c[2])});
        append_alpha(out, c[3]);
        break;
    case ProcessSpace::Rgb: args("rgb", {repr_string_literal(color_to_hex(Color(color)).view())}); break;
    case ProcessSpace::LinearRgb:
        args("color.linear-rgb", {percent(c[0]), percent(c[1]), percent(c[2])});
        append_alpha(out, c[3]);
        break;
    case ProcessSpace::Cmyk: args("cmyk", {percent(c[0]), percent(c[1]), percent(c[2]), percent(c[3])}); break;
    case ProcessSpace::Hsl:
        args("color.hsl", {hue(c[0]), percent(c[1]), percent(c[2])});
        append_alpha(out, c[3]);
        break;
    case ProcessSpace::Hsv:
        args("color.hsv", {hue(c[0]), percent(c[1]), percent(c[2])});
        append_alpha(out, c[3]);
        break;
    }
    out.push_back(')');
    return out;
}

Str repr_color_tint(const SpotColorant& colorant, Scalar tint) {
    Str out = spot_color_repr(colorant);
    out.append(".tint(");
    out.append(percent(tint.get()).view());
    out.push_back(')');
    return out;
}

Str repr_gradient_linear(const Gradient& gradient) {
    const GradientBody& g = gradient.body();
    Str out("gradient.linear(");
    // Directions are recognized on the reduced angle, so a full turn more or less makes no
    // difference to the naming.
    const double a = reduced_turn(g.angle);
    const double pi = std::numbers::pi;
    if (std::fabs(a) < kAngleTolerance) {
        // left to right, the default
    } else if (std::fabs(a - pi / 2) < kAngleTolerance) {
        out.append("dir: ttb, ");
    } else if (std::fabs(a - pi) < kAngleTolerance) {
        out.append("dir: rtl, ");
    } else if (std::fabs(a - 3 * pi / 2) < kAngleTolerance) {
        out.append("dir: btt, ");
    } else {
        // Writes the stored angle rather than the reduced one, so 405 degrees stays "405deg".
        out.append("angle: ");
        out.append(degrees(g.angle).view());
        out.append(", ");
    }
    append_gradient_tail(out, gradient);
    return out;
}

Str repr_gradient_radial(const Gradient& gradient) {
    const GradientBody& g = gradient.body();
    Str out("gradient.radial(");
    append_center(out, g.center);
    if (!(g.radius == Ratio::of(0.5))) {
        out.append("radius: ");
        out.append(percent(g.radius.get()).view());
        out.append(", ");
    }
    // The default is the gradient's own centre, not 50%: moving both together to 30%, 30% writes
    // only the centre.
    if (!(g.focal_center == g.center)) {
        out.append("focal-center: (");
        out.append(percent(g.focal_center.x.get()).view());
        out.append(", ");
        out.append(percent(g.focal_center.y.get()).view());
        out.append("), ");
    }
    if (!(g.focal_radius == Ratio::zero())) {
        out.append("focal-radius: ");
        out.append(percent(g.focal_radius.get()).view());
        out.append(", ");
    }
    append_gradient_tail(out, gradient);
    return out;
}

Str repr_gradient_conic(const Gradient& gradient) {
    const GradientBody& g = gradient.body();
    Str out("gradient.conic(");
    // The reduced angle is not negative, so one comparison is enough to recognize zero.
    if (reduced_turn(g.angle) > kAngleTolerance) {
        out.append("angle: ");
        out.append(degrees(g.angle).view());
        out.append(", ");
    }
    append_center(out, g.center);
    append_gradient_tail(out, gradient);
    return out;
}

Str repr_tiling(const Tiling& tiling) {
    const TilingBody& t = tiling.body();
    Str out("tiling((");
    out.append(points(t.size.width).view());
    out.append(", ");
    out.append(points(t.size.height).view());
    out.push_back(')');
    auto pair = [&](std::string_view name, const Axes<Abs>& a) {
        if (a.x.is_zero() && a.y.is_zero()) return;
        out.append(name);
        out.append(points(a.x).view());
        out.append(", ");
        out.append(points(a.y).view());
        out.push_back(')');
    };
    // The names carry the leading separator and the opening parenthesis, so a pair of zeros leaves
    // no trace: with only spacing set, the result reads like "tiling((10pt, 10pt), spacing: (2pt,
    // 2pt), ..)".
    pair(", spacing: (", t.spacing);
    pair(", offset: (", t.offset);
    out.append(", ..)");
    return out;
}

Str repr_string_literal(std::string_view text) {
    ReprSink s = ReprSink::whole();
    put_string_literal(s, text);
    return finish(s);
}

Str repr_label(Label label) {
    // Must outlive `name`, which is a view obtained from it.
    const PicoResolved resolved = label.resolve();
    const std::string_view name = resolved.view();
    // A valid name gives "<intro>"; one that the angle brackets cannot hold, such as one rejected
    // for a space, gives label("my label").
    if (is_valid_label_name(name)) {
        Str out("<");
        out.append(name);
        out.push_back('>');
        return out;
    }
    Str out("label(");
    out.append(repr_string_literal(name).view());
    out.push_back(')');
    return out;
}

Str repr_dict(const Dict& dict) {
    ReprSink s = ReprSink::whole();
    // put_value normally supplies this wrapper; calling put_dict directly needs it here.
    grow_stack([&] { put_dict(s, dict); });
    return finish(s);
}

Str repr_duration(const Duration& duration) {
    ReprSink s = ReprSink::whole();
    put_duration(s, duration);
    return finish(s);
}

Str content_repr(const Content& content) {
    ReprSink s = ReprSink::whole();
    put_content(s, content);
    return finish(s);
}

Str content_repr_fields(const Content& content) {
    ReprSink s = ReprSink::whole();
    // Goes past elem->repr straight to the fields, so an element's own repr function can call this
    // without ending up in itself again.
    grow_stack([&] { put_fields(s, content); });
    return finish(s);
}

Str repr_pretty_list(std::span<const Str> parts, bool trailing_comma) {
    ReprSink s = ReprSink::whole();
    // The parts may themselves contain line breaks; put_list and the sink indent those to match.
    put_list(s, parts.size(), trailing_comma, [&](ReprSink& p, std::size_t i) { p.put(parts[i]); });
    return finish(s);
}

// ---------------------------------------------------------------------------
// Debug forms of lengths and ratios

namespace {
void repr_debug_number(double v, std::string_view unit, DebugFormatter& f) {
    std::string out;
    // Neither rounded nor shortened to whole numbers: one point is "1.0pt" here and "1pt" in a
    // representation.
    append_number(out, v, true);
    out += unit;
    f.write(out);
}
} // namespace

void debug_abs(Abs abs, DebugFormatter& f) { repr_debug_number(abs.to_pt(), "pt", f); }
void debug_em(Em em, DebugFormatter& f) { repr_debug_number(em.get(), "em", f); }
void debug_ratio(Ratio ratio, DebugFormatter& f) { repr_debug_number(ratio.get() * 100.0, "%", f); }
void debug_angle(Angle angle, DebugFormatter& f) { repr_debug_number(angle.to_deg(), "deg", f); }

void debug_point(Point point, DebugFormatter& f) {
    auto t = f.tuple("Point");
    t.entry([&] { debug_abs(point.x, f); });
    t.entry([&] { debug_abs(point.y, f); });
    t.finish();
}

void debug_size(Size size, DebugFormatter& f) {
    auto t = f.tuple("Size");
    t.entry([&] { debug_abs(size.width, f); });
    t.entry([&] { debug_abs(size.height, f); });
    t.finish();
}

void debug_length(Length length, DebugFormatter& f) {
    if (!length.abs.is_zero() && !length.em.is_zero()) {
        debug_abs(length.abs, f);
        f.write(" + ");
        debug_em(length.em, f);
    } else if (!length.em.is_zero()) {
        debug_em(length.em, f);
    } else {
        // Also reached when both parts are zero, which gives "0.0pt".
        debug_abs(length.abs, f);
    }
}

void debug_relative(Rel rel, DebugFormatter& f) {
    // A relative length that is zero throughout takes this branch and is written as a length,
    // "0.0pt", not as a percentage.
    if (rel.rel.is_zero()) {
        debug_length(rel.abs, f);
    } else if (rel.abs.is_zero()) {
        debug_ratio(rel.rel, f);
    } else {
        debug_ratio(rel.rel, f);
        f.write(" + ");
        debug_length(rel.abs, f);
    }
}

} // namespace glyve
