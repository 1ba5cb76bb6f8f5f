// The JSON writer of `json.encode`: compact, or pretty with two spaces a
// level and ": " after keys; empty containers stay "[]" and "{}". Strings
// escape '"' and '\', \b \t \n \f \r, other characters below U+0020 as
// \u00xx (lower-case); the slash and non-ASCII pass unchanged. NaN and the
// infinities have no JSON form and write null.

#include <cmath>
#include <vector>

#include "glyve-library/src/loading/encoders.hpp"

namespace glyve {

namespace {

class JsonWriter final : public DataWriter {
public:
    explicit JsonWriter(bool pretty) : pretty_(pretty) { out_.reserve(128); }

    bool is_text() const noexcept override { return true; }
    void nothing() override { scalar("null"); }
    void boolean(bool b) override { scalar(b ? "true" : "false"); }
    void i64(int64_t i) override { scalar(std::to_string(i)); }
    void f64(double f) override { scalar(std::isfinite(f) ? float_text(f) : "null"); }
    void text(std::string_view s) override {
        before_value();
        quoted(s);
    }
    void bytes(std::span<const uint8_t>) override {} // a text format gets "bytes(n)" instead
    void begin_seq(std::size_t) override { open('['); }
    void begin_map(std::size_t) override { open('{'); }
    void key(std::string_view k) override {
        separate();
        quoted(k);
        out_ += pretty_ ? ": " : ":";
        after_key_ = true;
    }
    void end() override {
        const Level level = levels_.back();
        levels_.pop_back();
        if (pretty_ && level.count > 0) newline();
        out_ += level.close;
    }
    std::size_t size() const noexcept override { return out_.size(); }

    std::string take() && { return std::move(out_); }

private:
    struct Level {
        char close;
        bool map;
        std::size_t count;
    };

    void newline() {
        out_ += '\n';
        out_.append(2 * levels_.size(), ' ');
    }
    // A new element or member of the open container.
    void separate() {
        if (levels_.empty()) return;
        Level& level = levels_.back();
        if (level.count++ > 0) out_ += ',';
        if (pretty_) newline();
    }
    void before_value() {
        if (after_key_) after_key_ = false;
        else if (!levels_.empty() && !levels_.back().map) separate();
    }
    void scalar(std::string_view s) {
        before_value();
        out_ += s;
    }
    void open(char bracket) {
        before_value();
        out_ += bracket;
        levels_.push_back(Level{bracket == '[' ? ']' : '}', bracket == '{', 0});
    }
    void quoted(std::string_view s) {
        static constexpr char kHex[] = "0123456789abcdef";
        out_ += '"';
        std::size_t run = 0; // start of the characters that need no escape
        for (std::size_t i = 0; i < s.size(); ++i) {
            const auto c = static_cast<unsigned char>(s[i]);
            if (c >= 0x20 && c != '"' && c != '\\') continue;
            out_.append(s.substr(run, i - run));
            run = i + 1;
            switch (c) {
            case '"': out_ += "\\\""; break;
            case '\\': out_ += "\\\\"; break;
            case '\b': out_ += "\\b"; break;
            case '\t': out_ += "\\t"; break;
            case '\n': out_ += "\\n"; break;
            case '\f': out_ += "\\f"; break;
            case '\r': out_ += "\\r"; break;
            default:
                out_ += "\\u00";
                out_ += kHex[(c >> 4) & 0xF];
                out_ += kHex[c & 0xF];
            }
        }
        out_.append(s.substr(run));
        out_ += '"';
    }

    bool pretty_;
    bool after_key_ = false;
    std::vector<Level> levels_;
    std::string out_;
};

} // namespace

Result<std::string, std::string> json_encode_value(const Value& value, bool pretty, std::size_t cap) {
    JsonWriter w(pretty);
    w.cap = cap;
    if (!serialize_value(value, w)) return err(std::move(*w.error));
    return std::move(w).take();
}

} // namespace glyve
