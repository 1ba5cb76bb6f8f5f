// The YAML writer of `yaml.encode`: yaml-cpp's emitter lays out the block
// structure, with our own scalars, because on its own it leaves "123",
// "true" or ".inf" unquoted (they would read back as other types) and
// writes 0.1 as 0.10000000000000001. A string is double-quoted when it is
// empty, when its lower-case form is a YAML 1.1 null or boolean word, when
// it begins with a digit, "+", "-" or ".", or when it holds a control
// character or a line or word separator; otherwise yaml-cpp decides.
// Floats take the JSON form with ".0" before an exponent that has no point
// (1.0e+300), which YAML 1.1 readers also read as a float.

#include <cmath>
#include <string>

#include <yaml-cpp/emitter.h>
#include <yaml-cpp/emittermanip.h>

#include "glyve-library/src/loading/encoders.hpp"

namespace glyve {

namespace {

bool yaml_needs_quotes(std::string_view s) {
    if (s.empty()) return true;
    std::string lower(s);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    for (std::string_view word : {"null", "~", "true", "false", "yes", "no", "on", "off", "y", "n"})
        if (lower == word) return true;
    const char first = s.front();
    if ((first >= '0' && first <= '9') || first == '+' || first == '-' || first == '.') return true;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x20 || c == 0x7F) return true;
        const std::string_view rest = s.substr(i);
        // U+0085, U+2028, U+2029, U+FEFF
        if (rest.starts_with("\xC2\x85") || rest.starts_with("\xE2\x80\xA8") || rest.starts_with("\xE2\x80\xA9") ||
            rest.starts_with("\xEF\xBB\xBF"))
            return true;
    }
    return false;
}

std::string yaml_float_text(double f) {
    if (std::isnan(f)) return ".nan";
    if (std::isinf(f)) return f < 0 ? "-.inf" : ".inf";
    std::string text = float_text(f);
    const std::size_t e = text.find('e');
    if (e != std::string::npos && text.find('.') == std::string::npos) text.insert(e, ".0");
    return text;
}

class YamlWriter final : public DataWriter {
public:
    YamlWriter() { out_.SetNullFormat(YAML::LowerNull); }

    bool is_text() const noexcept override { return true; }
    void nothing() override {
        value();
        out_ << YAML::Null;
    }
    void boolean(bool b) override {
        value();
        out_ << (b ? "true" : "false");
    }
    void i64(int64_t i) override {
        value();
        out_ << std::to_string(i);
    }
    void f64(double f) override {
        value();
        out_ << yaml_float_text(f);
    }
    void text(std::string_view s) override {
        value();
        string(s);
    }
    void bytes(std::span<const uint8_t>) override {} // a text format gets "bytes(n)" instead
    void begin_seq(std::size_t) override {
        value();
        out_ << YAML::BeginSeq;
        maps_.push_back(false);
    }
    void begin_map(std::size_t) override {
        value();
        out_ << YAML::BeginMap;
        maps_.push_back(true);
    }
    void key(std::string_view k) override {
        out_ << YAML::Key;
        string(k);
        after_key_ = true;
    }
    void end() override {
        out_ << (maps_.back() ? YAML::EndMap : YAML::EndSeq);
        maps_.pop_back();
    }
    std::size_t size() const noexcept override { return out_.size(); }

    Result<std::string, std::string> take() {
        if (error) return err(std::move(*error));
        if (!out_.good()) return err(out_.GetLastError());
        return std::string(out_.c_str(), out_.size());
    }

private:
    void value() {
        if (after_key_) {
            out_ << YAML::Value;
            after_key_ = false;
        }
    }
    void string(std::string_view s) {
        if (yaml_needs_quotes(s)) out_ << YAML::DoubleQuoted;
        out_ << std::string(s);
    }

    YAML::Emitter out_;
    std::vector<bool> maps_;
    bool after_key_ = false;
};

} // namespace

Result<std::string, std::string> yaml_encode_value(const Value& value, std::size_t cap) {
    YamlWriter w;
    w.cap = cap;
    if (!serialize_value(value, w)) return err(std::move(*w.error));
    return w.take();
}

} // namespace glyve
