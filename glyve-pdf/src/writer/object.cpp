/*
 * Spells numbers, names and strings as PDF bytes at the end of a caller's string, and composes
 * them into nested objects. The free functions write one token each and know nothing of their
 * surroundings; `ObjWriter` settles the separator first, then calls them. It keeps a stack with
 * one counted frame per open container, plus `after_key_`, and every value passes once through
 * `value_space`, which works on both. Calls must therefore pair each begin with its end and follow
 * each key with one value.
 */
#include "glyve-pdf/src/writer/object.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

namespace glyve::pdfw {

namespace {

constexpr char object_hex_digits[] = "0123456789ABCDEF";

// '#' is no delimiter, but it opens an escape inside a name, so it has to be escaped itself.
constexpr bool object_name_regular_char(unsigned char c) {
    if (c < 0x21 || c > 0x7e) return false;
    switch (c) {
    case '#': case '(': case ')': case '<': case '>': case '[': case ']': case '{': case '}': case '/': case '%':
        return false;
    default:
        return true;
    }
}

constexpr std::array<bool, 256> object_name_regular_table = [] {
    std::array<bool, 256> t{};
    for (int c = 0; c < 256; ++c) t[c] = object_name_regular_char(static_cast<unsigned char>(c));
    return t;
}();

bool object_name_regular(unsigned char c) { return object_name_regular_table[c]; }

// A name with a space before or after it as one append: names are nearly
// always short and regular, and the structure tree writes several for every
// element. Others take the escaping path.
void append_name_spaced(std::string& out, bool space_before, std::string_view name, bool space_after) {
    constexpr std::size_t kShort = 64;
    if (name.size() <= kShort) {
        char buf[kShort + 3];
        char* p = buf;
        if (space_before) *p++ = ' ';
        *p++ = '/';
        std::size_t i = 0;
        while (i < name.size() && object_name_regular(static_cast<unsigned char>(name[i]))) p[i] = name[i], ++i;
        // Stopping early means an irregular character; only `buf` was touched so far, so the path
        // below starts from an unchanged `out`.
        if (i == name.size()) {
            p += i;
            if (space_after) *p++ = ' ';
            out.append(buf, static_cast<std::size_t>(p - buf));
            return;
        }
    }
    if (space_before) out.push_back(' ');
    append_name(out, name);
    if (space_after) out.push_back(' ');
}

// Decodes one UTF-8 sequence; malformed input yields U+FFFD and one byte.
char32_t object_next_utf8(std::string_view s, std::size_t& i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    auto cont = [&](std::size_t k) -> int {
        if (i + k >= s.size()) return -1;
        const auto b = static_cast<unsigned char>(s[i + k]);
        return (b & 0xc0) == 0x80 ? (b & 0x3f) : -1;
    };
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    int len = 0;
    char32_t cp = 0;
    if ((b0 & 0xe0) == 0xc0) len = 2, cp = b0 & 0x1f;
    else if ((b0 & 0xf0) == 0xe0) len = 3, cp = b0 & 0x0f;
    else if ((b0 & 0xf8) == 0xf0) len = 4, cp = b0 & 0x07;
    else {
        ++i;
        return 0xfffd;
    }
    for (int k = 1; k < len; ++k) {
        const int c = cont(static_cast<std::size_t>(k));
        // Only the lead byte is skipped and decoding resumes right after it: E2 41 gives U+FFFD,
        // then 'A'.
        if (c < 0) {
            ++i;
            return 0xfffd;
        }
        cp = (cp << 6) | static_cast<char32_t>(c);
    }
    i += static_cast<std::size_t>(len);
    // A complete sequence is stepped over whole even when its value is refused: ED A0 80 decodes
    // to the surrogate D800 and gives one U+FFFD for three bytes.
    if (cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return 0xfffd;
    return cp;
}

} // namespace

namespace {

constexpr char object_digit_pairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// `std::llround` for |x| < 2^62 without the library call: x minus its
// truncation is exact, so halves round away from zero exactly as there.
int64_t object_round(double x) {
    auto i = static_cast<int64_t>(x);
    const double f = x - static_cast<double>(i);
    if (f >= 0.5) ++i;
    else if (f <= -0.5) --i;
    return i;
}

} // namespace

char* write_uint(char* p, uint64_t v) {
    // Most numbers of a page are below 10,000: their digits go straight to
    // their places; longer ones count their length first.
    if (v < 10) {
        *p = static_cast<char>('0' + v);
        return p + 1;
    }
    if (v < 100) {
        std::memcpy(p, object_digit_pairs + 2 * v, 2);
        return p + 2;
    }
    if (v < 1000) {
        *p = static_cast<char>('0' + v / 100);
        std::memcpy(p + 1, object_digit_pairs + 2 * (v % 100), 2);
        return p + 3;
    }
    if (v < 10000) {
        std::memcpy(p, object_digit_pairs + 2 * (v / 100), 2);
        std::memcpy(p + 2, object_digit_pairs + 2 * (v % 100), 2);
        return p + 4;
    }
    // At least five digits here; each further one adds a turn: 1234567 / 100000 is 12, two turns,
    // seven digits.
    int n = 5;
    for (uint64_t t = v / 100000; t > 0; t /= 10) ++n;
    char* const end = p + n;
    char* q = end;
    // Filled from the end in pairs: 1234567 puts down 67, 45 and 23, and the 1 left over goes in
    // front.
    while (v >= 100) {
        q -= 2;
        std::memcpy(q, object_digit_pairs + 2 * (v % 100), 2);
        v /= 100;
    }
    if (v >= 10) std::memcpy(q - 2, object_digit_pairs + 2 * v, 2);
    else q[-1] = static_cast<char>('0' + v);
    return end;
}

char* write_int(char* p, int64_t v) {
    if (v < 0) *p++ = '-';
    // Negated as unsigned because the magnitude of the smallest int64_t, 2^63, does not fit the
    // signed type.
    return write_uint(p, v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v));
}

void append_int(std::string& out, int64_t v) {
    char buf[24];
    const char* end = write_int(buf, v);
    out.append(buf, static_cast<std::size_t>(end - buf));
}

char* write_real(char* p, double v) {
    if (!std::isfinite(v)) {
        *p = '0';
        return p + 1;
    }
    // Below 1e12 the scaled value stays within about 1e17, well inside the range `object_round`
    // needs.
    if (std::fabs(v) < 1e12) {
        // Fixed point in hundred-thousandths: the integer digits, then five
        // fractional ones with their trailing zeros dropped.
        const int64_t scaled = object_round(v * 100000.0);
        // Tested after rounding and before the sign is written, so -1e-7 becomes "0" and not "-0".
        if (scaled == 0) {
            *p = '0';
            return p + 1;
        }
        const uint64_t mag = scaled < 0 ? static_cast<uint64_t>(-scaled) : static_cast<uint64_t>(scaled);
        if (scaled < 0) *p++ = '-';
        p = write_uint(p, mag / 100000);
        // 595.28 scales to 59528000: 595 whole, 28000 left. All six bytes ".28000" are stored
        // first, then the end steps back over three zeros to ".28"; the buffer at `p` must have
        // room for the untrimmed form.
        const auto frac = static_cast<uint32_t>(mag % 100000);
        if (frac != 0) {
            p[0] = '.';
            p[1] = static_cast<char>('0' + frac / 10000);
            std::memcpy(p + 2, object_digit_pairs + 2 * (frac / 100 % 100), 2);
            std::memcpy(p + 4, object_digit_pairs + 2 * (frac % 100), 2);
            // Trailing zeros counted without a loop: coordinates mix their
            // lengths too freely for a branch to guess.
            p += 6 - (frac % 10 == 0) - (frac % 100 == 0) - (frac % 1000 == 0) - (frac % 10000 == 0);
        }
        return p;
    }
    char buf[kMaxRealChars];
    // Precision 5 guarantees a decimal point, which stops the zero trimming before the integer
    // digits: 1e20 loses ".00000" and keeps its twenty zeros. The largest double takes 309 integer
    // digits, so with sign, point and fraction it still fits the buffer.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 5);
    (void)ec;
    while (end[-1] == '0') --end;
    if (end[-1] == '.') --end;
    const auto n = static_cast<std::size_t>(end - buf);
    std::memcpy(p, buf, n);
    return p + n;
}

void append_real(std::string& out, double v) {
    char buf[kMaxRealChars];
    out.append(buf, write_real(buf, v));
}

void append_name(std::string& out, std::string_view name) {
    // Names are nearly always regular characters alone, which go in one
    // append; the structure tree writes a few for every element.
    std::size_t regular = 0;
    while (regular < name.size() && object_name_regular(static_cast<unsigned char>(name[regular]))) ++regular;
    out.push_back('/');
    out.append(name.data(), regular);
    // From the first irregular byte on, each is judged alone: "A#B" becomes /A#23B. An empty name
    // leaves just the slash.
    for (char ch : name.substr(regular)) {
        const auto c = static_cast<unsigned char>(ch);
        if (object_name_regular(c)) {
            out.push_back(ch);
        } else {
            out.push_back('#');
            out.push_back(object_hex_digits[c >> 4]);
            out.push_back(object_hex_digits[c & 15]);
        }
    }
}

void append_literal_string(std::string& out, std::string_view bytes) {
    out.push_back('(');
    for (char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '(' || c == ')' || c == '\\') {
            out.push_back('\\');
            out.push_back(ch);
        } else if (c < 0x20 || c > 0x7e) {
            // Always three octal digits: with fewer, a digit following in the text would be read
            // as part of the escape. Byte 0A before '1' gives \0121.
            out.push_back('\\');
            out.push_back(static_cast<char>('0' + (c >> 6)));
            out.push_back(static_cast<char>('0' + ((c >> 3) & 7)));
            out.push_back(static_cast<char>('0' + (c & 7)));
        } else {
            out.push_back(ch);
        }
    }
    out.push_back(')');
}

void append_hex_string(std::string& out, std::string_view bytes) {
    out.push_back('<');
    for (char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        out.push_back(object_hex_digits[c >> 4]);
        out.push_back(object_hex_digits[c & 15]);
    }
    out.push_back('>');
}

std::string text_string_bytes(std::string_view utf8) {
    bool ascii = true;
    for (char ch : utf8) ascii = ascii && static_cast<unsigned char>(ch) < 0x80;
    if (ascii) return std::string(utf8);
    std::string units = "\xfe\xff";
    auto unit = [&](uint32_t u) {
        units.push_back(static_cast<char>(u >> 8));
        units.push_back(static_cast<char>(u & 0xff));
    };
    for (std::size_t i = 0; i < utf8.size();) {
        const char32_t cp = object_next_utf8(utf8, i);
        if (cp >= 0x10000) {
            // U+1F600 less 0x10000 is 0xF600: the upper ten bits, 0x3D, give D83D and the lower
            // ten, 0x200, give DE00.
            const uint32_t v = static_cast<uint32_t>(cp) - 0x10000;
            unit(0xd800 + (v >> 10));
            unit(0xdc00 + (v & 0x3ff));
        } else {
            unit(static_cast<uint32_t>(cp));
        }
    }
    return units;
}

void append_text_string(std::string& out, std::string_view utf8) {
    const std::string bytes = text_string_bytes(utf8);
    if (bytes.size() == utf8.size() && bytes == utf8) append_literal_string(out, utf8);
    else append_hex_string(out, bytes);
}

void append_ascii_hex(std::string& out, std::string_view bytes) {
    out.reserve(out.size() + bytes.size() * 2 + bytes.size() / 32 + 2);
    std::size_t col = 0;
    for (char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        out.push_back(object_hex_digits[c >> 4]);
        out.push_back(object_hex_digits[c & 15]);
        if (++col == 32) {
            out.push_back('\n');
            col = 0;
        }
    }
    out.push_back('>');
}

void ObjWriter::newline(int depth) {
    out_.push_back('\n');
    out_.append(static_cast<std::size_t>(2 * (base_depth_ + depth)), ' ');
}

// Has side effects, so each value must call it once, directly or through `before_value`. After a
// key it only clears the flag, since the key wrote the space and was itself counted; outside any
// container there is nothing to count; in an array it counts the item and asks for a space from
// the second on.
bool ObjWriter::value_space() {
    if (after_key_) {
        after_key_ = false;
        return false;
    }
    if (stack_.empty()) return false;
    Frame& top = stack_.back();
    // The increment comes first in the condition so that the count, which also drives spacing,
    // advances with checks off.
    if (++top.count > kPdf14MaxArray && check_) hit(LimitHit::Array);
    return top.count > 1;
}

void ObjWriter::before_value() {
    if (value_space()) out_.push_back(' ');
}

void ObjWriter::name(std::string_view n) {
    append_name_spaced(out_, value_space(), n, false);
}

void ObjWriter::integer(int64_t v) {
    char buf[24];
    char* p = buf;
    if (value_space()) *p++ = ' ';
    p = write_int(p, v);
    out_.append(buf, static_cast<std::size_t>(p - buf));
}

void ObjWriter::real(double v) {
    before_value();
    if (check_ && std::fabs(v) > kPdf14MaxReal) hit(LimitHit::Float);
    append_real(out_, v);
}

void ObjWriter::boolean(bool v) {
    before_value();
    out_.append(v ? "true" : "false");
}

void ObjWriter::null() {
    before_value();
    out_.append("null");
}

void ObjWriter::ref(Ref r) {
    // Spelled whole before one append: the structure tree writes a few
    // for every element.
    char buf[32];
    char* p = buf;
    if (value_space()) *p++ = ' ';
    p = write_uint(p, r.num);
    std::memcpy(p, " 0 R", 4);
    out_.append(buf, static_cast<std::size_t>(p + 4 - buf));
}

void ObjWriter::literal(std::string_view bytes) {
    before_value();
    append_literal_string(out_, bytes);
}

void ObjWriter::hex(std::string_view bytes) {
    before_value();
    append_hex_string(out_, bytes);
}

void ObjWriter::text(std::string_view utf8) {
    before_value();
    append_text_string(out_, utf8);
}

// Counts as one value whatever the token holds, and nothing inside it is checked against the
// limits.
void ObjWriter::raw(std::string_view token) {
    before_value();
    out_.append(token);
}

void ObjWriter::reals(std::initializer_list<double> values) {
    array_begin();
    for (double v : values) real(v);
    array_end();
}

void ObjWriter::dict_begin() {
    // The new object is counted in its parent before its own frame goes on the stack; pushed
    // first, it would be counted in itself.
    if (value_space()) out_.append(" <<", 3);
    else out_.append("<<", 2);
    stack_.push_back({true, 0});
}

// Needs an open dictionary, as `stack_.back()` is undefined on an empty stack. `count` holds keys
// here and not their values, so it equals the number of entries.
void ObjWriter::key(std::string_view n) {
    Frame& top = stack_.back();
    bool space = false;
    if (pretty_) newline(static_cast<int>(stack_.size()));
    else space = top.count > 0;
    if (++top.count > kPdf14MaxDict && check_) hit(LimitHit::Dictionary);
    // The space after the name is written here, and `after_key_` keeps the value from adding a
    // second.
    append_name_spaced(out_, space, n, true);
    after_key_ = true;
}

void ObjWriter::dict_end() {
    // Read before the pop. An empty dictionary stays "<<>>" even in pretty mode; otherwise the
    // shortened stack puts ">>" back at the level where the dictionary began.
    const bool empty = stack_.back().count == 0;
    stack_.pop_back();
    if (pretty_ && !empty) newline(static_cast<int>(stack_.size()));
    out_.append(">>", 2);
}

void ObjWriter::array_begin() {
    if (value_space()) out_.append(" [", 2);
    else out_.push_back('[');
    stack_.push_back({false, 0});
}

// No line break in pretty mode: the bracket follows the last item directly.
void ObjWriter::array_end() {
    stack_.pop_back();
    out_.push_back(']');
}

} // namespace glyve::pdfw
