// `yaml`: yaml-cpp's event parser (not its node tree) feeds the value
// builder; the scalar resolution below is ours, applied to the tag
// yaml-cpp reports ("?" plain, "!" quoted or block, "tag:yaml.org,2002:…"
// for "!!…", the text of a local tag).
//
// An anchored node is converted once and its alias shares that value
// (values are immutable), so aliases of aliases cost a reference each, not
// a conversion each: nine levels of ten aliases decode at once instead of
// building a billion nodes.
//
// Depth is counted here and stops at the 129th open collection (yaml-cpp's
// own guard of 2,000 stays behind it). Our own failures are thrown out of
// the handler as `YamlStop` and caught with yaml-cpp's at the call.

#include <charconv>
#include <cmath>
#include <istream>
#include <limits>
#include <streambuf>
#include <string>
#include <vector>

#include <yaml-cpp/eventhandler.h>
#include <yaml-cpp/exceptions.h>
#include <yaml-cpp/mark.h>
#include <yaml-cpp/parser.h>

#include "glyve-library/src/loading/decode.hpp"
#include "glyve-library/src/loading/encode.hpp"
#include "glyve-library/src/loading/load_common.hpp"
#include "glyve-library/src/loading/placeholders.hpp"
#include "glyve-library/src/loading/value_builder.hpp"

namespace glyve {

namespace {

// Collections may nest this deep.
constexpr std::size_t kYamlDepthLimit = 128;

// The prefix is cut off before the name is compared, so "tag:yaml.org,2002:int" is matched as
// "int". yaml_scalar acts on four names; under another one, such as str, the scalar stays text.
constexpr std::string_view kCoreTag = "tag:yaml.org,2002:";

// Carries a failure of our own out through the parser's callbacks, which return void and cannot
// report one. It derives from no exception class, so a catch of YAML::Exception does not take it
// and yaml_decode needs a handler of its own for it.
struct YamlStop {
    std::string message;
    YAML::Mark mark;
};

[[noreturn]] void yaml_invalid_type(std::string_view found, std::string_view expected, const YAML::Mark& mark) {
    throw YamlStop{"invalid type: " + std::string(found) + ", expected " + std::string(expected), mark};
}

// ------------------------------------------------------------ scalar resolution

bool yaml_is_null(std::string_view s) { return s.empty() || s == "~" || s == "null" || s == "Null" || s == "NULL"; }

// Three spellings of each word count. "yes", "on" and "tRue" give nullopt, so as plain scalars
// they end up as text.
std::optional<bool> yaml_bool(std::string_view s) {
    if (s == "true" || s == "True" || s == "TRUE") return true;
    if (s == "false" || s == "False" || s == "FALSE") return false;
    return std::nullopt;
}

// "0123", "-00": a zero followed only by digits reads as text.
bool yaml_leading_zero(std::string_view s) {
    // A lone "0", and "-0" once its sign is off, are too short here and stay numbers. "0x1F" and
    // "0.5" also go on to the number readers, since the loop meets a character that is no digit.
    if (s.size() < 2) return false;
    std::string_view rest = s;
    if (rest[0] == '+' || rest[0] == '-') rest.remove_prefix(1);
    if (rest.size() < 2 || rest[0] != '0') return false;
    for (char c : rest)
        if (c < '0' || c > '9') return false;
    return true;
}

// Returns -1 both for a character that is no digit and for a digit too big for the base: '8' is 8
// in base 10 but -1 in base 8, which makes yaml_int refuse "0o8".
int yaml_digit(char c, int base) {
    int d = -1;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    return d < base ? d : -1;
}

// Decimal, or 0x / 0o / 0b, optionally signed: an int, or the nearest float
// outside the signed 64-bit range.
std::optional<Value> yaml_int(std::string_view s) {
    bool negative = false;
    std::string_view rest = s;
    if (!rest.empty() && (rest[0] == '+' || rest[0] == '-')) {
        negative = rest[0] == '-';
        rest.remove_prefix(1);
    }
    int base = 10;
    // The sign is already off, so "-0x10" gives -16. At least one character must follow the
    // prefix: "0x" alone stays in base 10 and fails at its 'x'.
    if (rest.size() > 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'o' || rest[1] == 'b')) {
        base = rest[1] == 'x' ? 16 : rest[1] == 'o' ? 8 : 2;
        rest.remove_prefix(2);
    }
    // Without this a bare "+" or "-" would pass the loop without a step and come out as the
    // integer 0.
    if (rest.empty()) return std::nullopt;
    // exact holds the value while it fits 128 bits; approx follows it in floating point for longer
    // input and rounds on the way. Once overflow is set, exact is stale and the result no longer
    // uses it.
    unsigned __int128 exact = 0;
    double approx = 0;
    bool overflow = false;
    for (char c : rest) {
        const int d = yaml_digit(c, base);
        if (d < 0) return std::nullopt;
        approx = approx * base + d;
        // The limit is tested by dividing, because exact * base + d would wrap around silently.
        if (exact > (std::numeric_limits<unsigned __int128>::max() - d) / base) overflow = true;
        else exact = exact * base + d;
    }
    // This is 2^63, a magnitude that needs the minus sign to fit: "-9223372036854775808" is an
    // integer, "9223372036854775808" goes on to become a float.
    constexpr unsigned __int128 kMaxMagnitude = static_cast<unsigned __int128>(std::numeric_limits<int64_t>::max()) + 1;
    if (!overflow && (exact < kMaxMagnitude || (negative && exact == kMaxMagnitude))) {
        // Negating as uint64_t keeps the lowest value legal: 0 - 2^63 is 2^63 again in unsigned
        // arithmetic and converts to the int64_t minimum, where negating an int64_t would
        // overflow.
        const int64_t v = negative ? static_cast<int64_t>(0 - static_cast<uint64_t>(exact)) : static_cast<int64_t>(exact);
        return Value::integer(v);
    }
    double f = overflow ? approx : static_cast<double>(exact);
    if (base == 10) {
        // The decimal text rounds once, exactly.
        double parsed = 0;
        // rest has no sign here, which suits from_chars, as it accepts no leading plus. The minus
        // is put back at the return.
        const auto r = std::from_chars(rest.data(), rest.data() + rest.size(), parsed);
        if (r.ec == std::errc()) f = parsed;
        else f = std::numeric_limits<double>::infinity();
    }
    // Digits beyond the range of a double are refused, not turned into infinity. yaml_plain then
    // tries yaml_float, which refuses them too, so a run of 400 nines reads as text.
    if (!std::isfinite(f)) return std::nullopt;
    return Value::float64(negative ? -f : f);
}

std::optional<double> yaml_special_float(std::string_view s) {
    std::string_view rest = s;
    bool negative = false;
    if (!rest.empty() && (rest[0] == '+' || rest[0] == '-')) {
        negative = rest[0] == '-';
        rest.remove_prefix(1);
    }
    if (rest == ".inf" || rest == ".Inf" || rest == ".INF")
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    // Equal sizes mean that no sign was taken off: "-.inf" is a float, "-.nan" is not.
    if (rest.size() == s.size() && (s == ".nan" || s == ".NaN" || s == ".NAN"))
        return std::numeric_limits<double>::quiet_NaN();
    return std::nullopt;
}

// [+-]? (digits (. digits*)? | . digits) ([eE] [+-]? digits)?, finite.
std::optional<double> yaml_float(std::string_view s) {
    if (const auto special = yaml_special_float(s)) return special;
    std::string_view rest = s;
    bool negative = false;
    if (!rest.empty() && (rest[0] == '+' || rest[0] == '-')) {
        negative = rest[0] == '-';
        rest.remove_prefix(1);
    }
    std::size_t i = 0;
    const auto digits = [&] {
        const std::size_t from = i;
        while (i < rest.size() && rest[i] >= '0' && rest[i] <= '9') ++i;
        return i - from;
    };
    const std::size_t whole = digits();
    std::size_t fraction = 0;
    if (i < rest.size() && rest[i] == '.') {
        ++i;
        fraction = digits();
    }
    // Digits on one side of the point are enough: "1." and ".5" pass, while "." and "e5" have none
    // and are refused.
    if (whole == 0 && fraction == 0) return std::nullopt;
    // The sign of the exponent is kept because from_chars reports 1e-400 and 1e400 with the same
    // result code; the branch below gives 0 for the first and nullopt for the second.
    bool negative_exponent = false;
    if (i < rest.size() && (rest[i] == 'e' || rest[i] == 'E')) {
        ++i;
        if (i < rest.size() && (rest[i] == '+' || rest[i] == '-')) negative_exponent = rest[i++] == '-';
        if (digits() == 0) return std::nullopt;
    }
    // Leftover characters mean no float, as in "1.5kg". from_chars would stop before them and
    // still report success, and its end pointer is not looked at below.
    if (i != rest.size()) return std::nullopt;
    double f = 0;
    const auto r = std::from_chars(rest.data(), rest.data() + rest.size(), f);
    if (r.ec == std::errc::result_out_of_range) {
        // Too small rounds to zero; too large is no float.
        if (!negative_exponent) return std::nullopt;
        f = 0;
    } else if (r.ec != std::errc() || !std::isfinite(f)) {
        return std::nullopt;
    }
    return negative ? -f : f;
}

// The order of the tests matters. yaml_int would read "0123" as 123, so the leading-zero test
// precedes it, and yaml_float would accept "12" as 12.0, so integers are tried first. What no test
// claims, such as "12ab", is text.
Value yaml_plain(std::string_view s) {
    if (yaml_is_null(s)) return Value::none();
    if (const auto b = yaml_bool(s)) return Value::boolean(*b);
    if (yaml_leading_zero(s)) return Value(Str(s));
    if (auto i = yaml_int(s)) return std::move(*i);
    if (const auto f = yaml_float(s)) return Value::float64(*f);
    return Value(Str(s));
}

std::string yaml_quoted(std::string_view s) {
    std::string out = "string \"";
    out += s;
    out += '"';
    return out;
}

// A scalar with its tag.
Value yaml_scalar(std::string_view tag, std::string_view text, const YAML::Mark& mark) {
    if (tag == "?") return yaml_plain(text);
    // Must precede the next test, which a bare "!" would also match: a quoted "12" stays text
    // instead of failing as a local tag.
    if (tag == "!") return Value(Str(text));
    if (tag.starts_with("!")) yaml_invalid_type("enum", kGlyveValueExpected, mark);
    if (tag.starts_with(kCoreTag)) {
        const std::string_view name = tag.substr(kCoreTag.size());
        // Declared to return a Value so that the branches below can return its call, though it
        // leaves by throwing.
        const auto invalid = [&](std::string_view expected) -> Value {
            throw YamlStop{"invalid value: " + yaml_quoted(text) + ", expected " + std::string(expected), mark};
        };
        // An explicit tag skips the leading-zero test of yaml_plain: "!!int 0123" is 123, while a
        // plain 0123 is text.
        if (name == "int") {
            if (auto i = yaml_int(text)) return std::move(*i);
            return invalid("an integer");
        }
        if (name == "float") {
            if (const auto f = yaml_float(text)) return Value::float64(*f);
            return invalid("a float");
        }
        if (name == "bool") {
            if (const auto b = yaml_bool(text)) return Value::boolean(*b);
            return invalid("a boolean");
        }
        if (name == "null") {
            if (yaml_is_null(text)) return Value::none();
            return invalid("null");
        }
    }
    return Value(Str(text));
}

// ------------------------------------------------------------ the handler

class YamlHandler final : public YAML::EventHandler {
public:
    // The builder and the bytes behind text must outlive the handler, which keeps a reference and
    // a view. text has to be the input the parser reads, since null_text looks up the parser's
    // marks in it.
    YamlHandler(ValueBuilder& out, std::string_view text) : out_(out), text_(text) {}

    void OnDocumentStart(const YAML::Mark&) override {}
    void OnDocumentEnd() override {}

    void OnNull(const YAML::Mark& mark, YAML::anchor_t anchor) override {
        if (at_key()) {
            // Map keys are strings, so a null key is kept under its source text: "~: 1" gives the
            // key "~". The text is remembered with the anchor, so that an alias can serve as a key
            // later.
            const std::string text = null_text(mark);
            if (anchor != YAML::NullAnchor) remember(anchor, Value::none(), text);
            return key(text);
        }
        out_.null();
        if (anchor != YAML::NullAnchor) remember(anchor, Value::none(), null_text(mark));
        done();
    }

    void OnAlias(const YAML::Mark& mark, YAML::anchor_t anchor) override {
        // yaml-cpp refuses unknown anchors, but an alias inside its own
        // anchored node names one that is not finished: a value cannot hold
        // itself.
        if (anchor >= anchors_.size() || !anchors_[anchor].set) throw YamlStop{"recursive alias", mark};
        const Anchored& a = anchors_[anchor];
        // As a key an alias needs text, which is remembered for scalars and nulls; an anchored
        // collection has none and is refused.
        if (at_key()) {
            if (!a.scalar) yaml_invalid_type(a.value.kind() == ValueKind::Array ? "sequence" : "map", "a string", mark);
            return key(*a.scalar);
        }
        out_.value(a.value);
        done();
    }

    void OnScalar(const YAML::Mark& mark, const std::string& tag, YAML::anchor_t anchor,
                  const std::string& value) override {
        // A key keeps its text and its tag is not looked at. Its anchor stands for that text too:
        // in "&k 12: *k" the value is the string "12", not the integer.
        if (at_key()) {
            if (anchor != YAML::NullAnchor) remember(anchor, Value(Str(value)), value);
            return key(value);
        }
        Value v = yaml_scalar(tag, value, mark);
        // The anchor is stored before v is moved into the builder; the other way round it would
        // record a moved-from value.
        if (anchor != YAML::NullAnchor) remember(anchor, v, value);
        out_.value(std::move(v));
        done();
    }

    void OnSequenceStart(const YAML::Mark& mark, const std::string& tag, YAML::anchor_t anchor,
                         YAML::EmitterStyle::value) override {
        open(mark, tag, anchor, "sequence");
        out_.begin_seq();
        frames_.push_back(Frame{false, false, anchor});
    }
    void OnSequenceEnd() override {
        // The frame is popped before done() runs, because done() must set the flag on the
        // enclosing map, not on the collection that just ended.
        const Frame f = frames_.back();
        frames_.pop_back();
        // The anchor is recorded at the end and not at the start, so an alias inside the sequence
        // finds its slot unset and is refused as recursive.
        if (f.anchor != YAML::NullAnchor) remember(f.anchor, out_.end_seq_shared(), std::nullopt);
        else out_.end_seq();
        done();
    }

    void OnMapStart(const YAML::Mark& mark, const std::string& tag, YAML::anchor_t anchor,
                    YAML::EmitterStyle::value) override {
        open(mark, tag, anchor, "map");
        out_.begin_map();
        frames_.push_back(Frame{true, true, anchor});
    }
    void OnMapEnd() override {
        const Frame f = frames_.back();
        frames_.pop_back();
        if (f.anchor != YAML::NullAnchor) remember(f.anchor, out_.end_map_shared(), std::nullopt);
        else out_.end_map();
        done();
    }

private:
    // One open collection. expect_key matters for maps: it starts true, key() clears it and done()
    // sets it again, so keys and values alternate.
    struct Frame {
        bool is_map;
        bool expect_key;
        YAML::anchor_t anchor;
    };
    // set tells a finished node from an empty slot that resizing created. scalar stays empty for
    // collections, which is how OnAlias knows that they cannot be keys.
    struct Anchored {
        bool set = false;
        Value value;
        std::optional<std::string> scalar; // the text, for a scalar
    };

    bool at_key() const noexcept { return !frames_.empty() && frames_.back().is_map && frames_.back().expect_key; }
    void key(std::string_view text) {
        out_.key(text);
        frames_.back().expect_key = false;
    }
    // A value is complete: its map waits for the next key.
    void done() {
        if (!frames_.empty() && frames_.back().is_map) frames_.back().expect_key = true;
    }

    // Callers run this before they touch the builder or push a frame, so frames_ holds just the
    // enclosing collections. A collection used as a key is refused first, whatever its tag or
    // depth. Tags under kCoreTag and a bare "!" pass without effect.
    void open(const YAML::Mark& mark, std::string_view tag, YAML::anchor_t, std::string_view what) {
        if (at_key()) yaml_invalid_type(what, "a string", mark);
        if (tag.size() > 1 && tag.starts_with("!")) yaml_invalid_type("enum", kGlyveValueExpected, mark);
        if (frames_.size() >= kYamlDepthLimit) throw YamlStop{"recursion limit exceeded", mark};
    }

    void remember(YAML::anchor_t anchor, Value value, std::optional<std::string> scalar) {
        // The anchor id is the index. With an anchored item 2 inside an anchored list 1, the item
        // is stored first and slot 1 stays unset until the list ends.
        if (anchors_.size() <= anchor) anchors_.resize(anchor + 1);
        anchors_[anchor] = Anchored{true, std::move(value), std::move(scalar)};
    }

    // yaml-cpp resolves "~" and "null" itself; a key keeps the text it had.
    std::string null_text(const YAML::Mark& mark) const {
        // A mark outside the text gives an empty string; substr would throw for a position past
        // the end.
        if (mark.pos < 0 || static_cast<std::size_t>(mark.pos) >= text_.size()) return std::string();
        const std::string_view at = text_.substr(static_cast<std::size_t>(mark.pos));
        for (std::string_view word : {"null", "Null", "NULL", "~"})
            if (at.starts_with(word)) return std::string(word);
        return std::string();
    }

    ValueBuilder& out_;
    std::string_view text_;
    std::vector<Frame> frames_;
    std::vector<Anchored> anchors_;
};

// Counts a later document without building it.
class YamlDiscard final : public YAML::EventHandler {
public:
    void OnDocumentStart(const YAML::Mark&) override {}
    void OnDocumentEnd() override {}
    void OnNull(const YAML::Mark&, YAML::anchor_t) override {}
    void OnAlias(const YAML::Mark&, YAML::anchor_t) override {}
    void OnScalar(const YAML::Mark&, const std::string&, YAML::anchor_t, const std::string&) override {}
    void OnSequenceStart(const YAML::Mark&, const std::string&, YAML::anchor_t, YAML::EmitterStyle::value) override {}
    void OnSequenceEnd() override {}
    void OnMapStart(const YAML::Mark&, const std::string&, YAML::anchor_t, YAML::EmitterStyle::value) override {}
    void OnMapEnd() override {}
};

// The bytes as a stream, without a copy.
class MemoryBuf final : public std::streambuf {
public:
    // setg takes char pointers, hence the cast; the class sets up a read area and no write area.
    // At its end the inherited underflow reports end of file. The bytes must outlive the buffer.
    explicit MemoryBuf(std::string_view bytes) {
        char* p = const_cast<char*>(bytes.data());
        setg(p, p, p + bytes.size());
    }
};

// True makes yaml_decode skip its UTF-8 check and leave the decoding to yaml-cpp. Without a mark,
// "a" in little-endian UTF-16 is 61 00 and is caught by its second byte. Fewer than two bytes
// count as UTF-8.
bool yaml_other_encoding(std::span<const uint8_t> b) {
    // A byte-order mark, or the zero bytes of UTF-16 and UTF-32 text.
    return (b.size() >= 2 && ((b[0] == 0xFE && b[1] == 0xFF) || (b[0] == 0xFF && b[1] == 0xFE))) ||
           (b.size() >= 2 && (b[0] == 0 || b[1] == 0));
}

// The message and position of a failure: yaml-cpp's line and column are
// 0-based.
Diagnostics yaml_failure(const LoadedSource& data, const std::string& text, const YAML::Mark& mark) {
    // Stays empty for a null mark, so failures that concern the whole input carry no position.
    DataPosition position;
    if (!mark.is_null() && mark.pos >= 0) {
        const auto pos = static_cast<std::size_t>(mark.pos);
        position = DataRangeLineCol{DataByteRange{pos, pos}, DataLineCol{static_cast<std::size_t>(mark.line) + 1,
                                                                        static_cast<std::size_t>(mark.column) + 1}};
    }
    return load_failure(data, position, "failed to parse YAML (" + text + ")");
}

} // namespace

// Checks the encoding, lets the parser drive a YamlHandler over the first document, and then makes
// sure that no second one follows. Exceptions end here: callers see failures as an error result.
SourceResult<Value> yaml_decode(const LoadedSource& data) {
    const std::span<const uint8_t> bytes = data.data.data();
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // yaml-cpp would put U+FFFD in place of bytes that are no UTF-8; the
    // data would change silently, so they fail as the byte string they are.
    if (!yaml_other_encoding(bytes)) {
        if (Result<std::string_view, Utf8Error> utf8 = data.data.text(); !utf8) {
            const std::size_t at = utf8.error().valid_up_to;
            return err(load_failure(data, DataByteRange{at, at},
                                    "failed to parse YAML (invalid type: byte array, expected " +
                                        std::string(kGlyveValueExpected) + ")"));
        }
    }
    MemoryBuf buf(text);
    std::istream in(&buf);
    // Declared outside the try block because its depth and its finished value are read after it.
    ValueBuilder out;
    try {
        YAML::Parser parser(in);
        YamlHandler handler(out, text);
        // False means that the input holds no document, as with an empty file or one of comments
        // alone; that is an error, not a null value.
        if (!parser.HandleNextDocument(handler))
            return err(yaml_failure(data, "EOF while parsing a value", YAML::Mark::null_mark()));
        // The second document is still parsed in full, so a syntax error in it is reported in
        // place of the message about several documents.
        YamlDiscard discard;
        if (parser.HandleNextDocument(discard))
            return err(yaml_failure(data, "deserializing from YAML containing more than one document is not supported",
                                    YAML::Mark::null_mark()));
    } catch (const YamlStop& stop) {
        return err(yaml_failure(data, stop.message, stop.mark));
    } catch (const YAML::Exception& e) {
        // msg is the bare text; what() would repeat the position, which already travels in the
        // mark.
        return err(yaml_failure(data, e.msg, e.mark));
    }
    // finish() is reached only when each collection that was begun has also ended.
    if (out.depth() != 0) return err(yaml_failure(data, "EOF while parsing a value", YAML::Mark::null_mark()));
    return out.finish();
}

namespace {

std::vector<ParamInfo> yaml_params() { return {source_param("A path to a YAML file or raw YAML bytes.")}; }
void yaml_scope(Scope& scope) { bind_encode(scope, yaml_encode_native()); }

constinit const NativeFunc kYaml{
    .name = "yaml",
    .title = "YAML",
    .docs = "Reads structured data from a YAML file.",
    .qualified_name = "yaml",
    .definition_path = "glyve-library/src/loading/yaml.cpp",
    .wrapper = &decoder_wrapper<&yaml_decode>,
    .build_params = &yaml_params,
    .build_scope = &yaml_scope,
};

} // namespace

// kYaml is local to this file, so other code reaches it through this reference, which stays valid
// for the whole program.
const NativeFunc& yaml_native() { return kYaml; }

} // namespace glyve
