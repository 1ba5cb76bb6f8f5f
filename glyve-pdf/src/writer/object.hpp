#pragma once
// PDF object syntax: the one place that knows how names, numbers, strings,
// arrays and dictionaries are spelled.
//
// `ObjWriter` appends tokens to a byte buffer and keeps the nesting, so the
// caller writes `dict_begin(); key("Type"); name("Page"); ... dict_end();`
// and never thinks about separators. In pretty mode every dictionary entry
// sits on a line of its own, indented by depth; the output is ASCII either
// way (strings escape every byte outside the printable range).
//
// Reals carry at most five fractional digits, trailing zeros dropped, never
// an exponent; -0 and non-finite values are written 0. At PDF 1.4 the writer
// records the first limit it meets (a real above 32767 in magnitude, an array
// of more than 8191 items, a dictionary of more than 4095 entries) and keeps
// writing; the document turns that record into its one error.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace glyve::pdfw {

// An indirect object's number; 0 is no object.
struct Ref {
    uint32_t num = 0;
    explicit operator bool() const noexcept { return num != 0; }
    friend bool operator==(Ref, Ref) = default;
};

enum class LimitHit : uint8_t { None, Float, Array, Dictionary };

inline constexpr double kPdf14MaxReal = 32767.0;
inline constexpr uint32_t kPdf14MaxArray = 8191;
inline constexpr uint32_t kPdf14MaxDict = 4095;

// Token spellings, shared with the content encoder.
void append_real(std::string& out, double v);
// The spelling of `append_real` written at `p`; returns its end. A value that
// came from a float takes at most `kMaxFloatChars`, any double at most
// `kMaxRealChars`.
inline constexpr std::size_t kMaxFloatChars = 48;
inline constexpr std::size_t kMaxRealChars = 330;
char* write_real(char* p, double v);
// A non-negative integer at `p` (at most 20 digits); returns its end.
char* write_uint(char* p, uint64_t v);
// The same with its sign.
char* write_int(char* p, int64_t v);
void append_int(std::string& out, int64_t v);
void append_name(std::string& out, std::string_view name);  // with the slash
void append_literal_string(std::string& out, std::string_view bytes);
void append_hex_string(std::string& out, std::string_view bytes);
// The bytes of a text string: the text itself when it is ASCII, else
// UTF-16BE with a byte-order mark.
std::string text_string_bytes(std::string_view utf8);
// A text string: PDFDocEncoding (a literal) when the text is ASCII, else
// UTF-16BE with a byte-order mark (a hex string).
void append_text_string(std::string& out, std::string_view utf8);
// Bytes as ASCIIHex stream data, lines of 64 digits, ending with '>'.
void append_ascii_hex(std::string& out, std::string_view bytes);

class ObjWriter {
public:
    ObjWriter(std::string& out, bool pretty, bool check_limits, int depth = 0)
        : out_(out), pretty_(pretty), check_(check_limits), base_depth_(depth) {}

    void name(std::string_view n);
    void integer(int64_t v);
    void real(double v);
    void boolean(bool v);
    void null();
    void ref(Ref r);
    void literal(std::string_view bytes);
    void hex(std::string_view bytes);
    void text(std::string_view utf8);
    // A value the caller spelled already (an inline dictionary, a keyword).
    void raw(std::string_view token);

    void dict_begin();
    void key(std::string_view n);
    void dict_end();
    void array_begin();
    void array_end();

    // The same entry in one call.
    void entry_name(std::string_view k, std::string_view v) { key(k), name(v); }
    void entry_int(std::string_view k, int64_t v) { key(k), integer(v); }
    void entry_real(std::string_view k, double v) { key(k), real(v); }
    void entry_ref(std::string_view k, Ref r) { key(k), ref(r); }
    void entry_bool(std::string_view k, bool v) { key(k), boolean(v); }
    void reals(std::initializer_list<double> values);

    LimitHit limit_hit() const noexcept { return hit_; }
    bool pretty() const noexcept { return pretty_; }

private:
    struct Frame {
        bool dict = false;
        uint32_t count = 0;
    };
    // Whether the value about to be written needs a space before it; counts
    // it in its container.
    bool value_space();
    void before_value();
    void newline(int depth);
    void hit(LimitHit h) {
        if (hit_ == LimitHit::None) hit_ = h;
    }

    std::string& out_;
    bool pretty_;
    bool check_;
    int base_depth_;
    bool after_key_ = false;
    LimitHit hit_ = LimitHit::None;
    std::vector<Frame> stack_;
};

} // namespace glyve::pdfw
