// `json`: nlohmann-json's SAX parser feeds the value builder, so the
// document never exists twice and no nesting reaches the C++ stack (the
// parser keeps its own state stack). The handler stops at the 128th open
// container. The parser runs non-strict: it stops after the first value, and
// our own loop allows only space, tab, line feed and carriage return after
// it. Positions come from the byte offsets, which a counting iterator
// tracks: line and column are counted in characters, 1-based.

#include <iterator>
#include <string>

#include <nlohmann/json.hpp>

#include "glyve-library/src/foundations/scope.hpp"
#include "glyve-library/src/loading/decode.hpp"
#include "glyve-library/src/loading/encode.hpp"
#include "glyve-library/src/loading/load_common.hpp"
#include "glyve-library/src/loading/placeholders.hpp"
#include "glyve-library/src/loading/value_builder.hpp"

namespace glyve {

namespace {

using Json = nlohmann::json;

// Opening this many nested containers is an error.
constexpr std::size_t kJsonDepthLimit = 128;

// A byte iterator that publishes how far the parser has read.
struct CountingIter {
    using iterator_category = std::forward_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    const char* at = nullptr;
    const char** cursor = nullptr;

    reference operator*() const noexcept { return *at; }
    CountingIter& operator++() noexcept {
        ++at;
        *cursor = at;
        return *this;
    }
    CountingIter operator++(int) noexcept {
        CountingIter old = *this;
        ++*this;
        return old;
    }
    friend bool operator==(const CountingIter& a, const CountingIter& b) noexcept { return a.at == b.at; }
};

struct JsonError {
    std::string text;
    std::size_t offset = 0;
};

class JsonHandler {
public:
    JsonHandler(ValueBuilder& out, const char* base, const char** cursor) : out_(out), base_(base), cursor_(cursor) {}

    bool null() { return scalar([&] { out_.null(); }); }
    bool boolean(bool b) { return scalar([&] { out_.boolean(b); }); }
    bool number_integer(Json::number_integer_t i) { return number([&] { out_.i64(i); }); }
    bool number_unsigned(Json::number_unsigned_t u) { return number([&] { out_.u64(u); }); }
    bool number_float(Json::number_float_t f, const Json::string_t&) { return number([&] { out_.f64(f); }); }
    bool string(Json::string_t& s) { return scalar([&] { out_.str(s); }); }
    bool binary(Json::binary_t&) { return true; } // not in JSON text
    bool start_object(std::size_t) { return open([&] { out_.begin_map(); }); }
    bool key(Json::string_t& k) {
        out_.key(k);
        return true;
    }
    bool end_object() {
        out_.end_map();
        return true;
    }
    bool start_array(std::size_t) { return open([&] { out_.begin_seq(); }); }
    bool end_array() {
        out_.end_seq();
        return true;
    }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& e) {
        // "[json.exception.parse_error.101] parse error at line 1, column 2: text"
        std::string_view what = e.what();
        const std::size_t colon = what.find(": ");
        error = JsonError{std::string(colon == std::string_view::npos ? what : what.substr(colon + 2)),
                          position > 0 ? position - 1 : 0};
        return false;
    }

    std::optional<JsonError> error;
    // Whether the root is a number, whose end the parser may have read past.
    bool number_root = false;

private:
    template <class F>
    bool scalar(F&& f) {
        f();
        return true;
    }
    template <class F>
    bool number(F&& f) {
        if (out_.depth() == 0) number_root = true;
        f();
        return true;
    }
    template <class F>
    bool open(F&& f) {
        if (out_.depth() + 1 >= kJsonDepthLimit) {
            error = JsonError{"recursion limit exceeded", static_cast<std::size_t>(*cursor_ - base_) - 1};
            return false;
        }
        f();
        return true;
    }

    ValueBuilder& out_;
    const char* base_;
    const char** cursor_;
};

// The end of a number value starting after `at` and white space: the
// parser has read one byte past it, unless the input ended.
std::size_t json_number_end(std::string_view text, std::size_t at) {
    const auto is = [&](auto pred) { return at < text.size() && pred(text[at]); };
    const auto digits = [&] {
        while (is([](char c) { return c >= '0' && c <= '9'; })) ++at;
    };
    while (is([](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; })) ++at;
    if (is([](char c) { return c == '-'; })) ++at;
    digits();
    if (is([](char c) { return c == '.'; })) {
        ++at;
        digits();
    }
    if (is([](char c) { return c == 'e' || c == 'E'; })) {
        ++at;
        if (is([](char c) { return c == '+' || c == '-'; })) ++at;
        digits();
    }
    return at;
}

Diagnostics json_failure(const LoadedSource& data, const JsonError& e) {
    const DataLineCol at = data_line_col_at(data.data.data(), e.offset);
    return load_failure(data, at,
                        "failed to parse JSON (" + e.text + " at line " + std::to_string(at.line) + " column " +
                            std::to_string(at.column) + ")");
}

} // namespace

SourceResult<Value> json_decode(const LoadedSource& data) {
    const std::span<const uint8_t> bytes = data.data.data();
    if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
        SourceDiagnostic d = load_error_at(data, DataLineCol{1, 1}, "failed to parse JSON (unexpected Byte Order Mark)");
        diag_add_hint(d, Str("JSON requires UTF-8 without a BOM"));
        return err(diagnostics_from_one(std::move(d)));
    }
    const char* begin = reinterpret_cast<const char*>(bytes.data());
    const char* end = begin + bytes.size();
    const char* cursor = begin;
    ValueBuilder out;
    JsonHandler handler(out, begin, &cursor);
    const bool ok = Json::sax_parse(CountingIter{begin, &cursor}, CountingIter{end, &cursor}, &handler,
                                    Json::input_format_t::json, /*strict=*/false);
    if (!ok) {
        if (handler.error) return err(json_failure(data, *handler.error));
        return err(json_failure(data, JsonError{"EOF while parsing a value", bytes.size()}));
    }
    const std::size_t after = handler.number_root ? json_number_end(std::string_view(begin, bytes.size()), 0)
                                                  : static_cast<std::size_t>(cursor - begin);
    for (std::size_t i = after; i < bytes.size(); ++i) {
        const char c = begin[i];
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return err(json_failure(data, JsonError{"trailing characters", i}));
    }
    return out.finish();
}

namespace {

std::vector<ParamInfo> json_params() { return {source_param("A path to a JSON file or raw JSON bytes.")}; }
void json_scope(Scope& scope) { bind_encode(scope, json_encode_native()); }

constinit const NativeFunc kJson{
    .name = "json",
    .title = "JSON",
    .docs = "Reads structured data from a JSON file.",
    .qualified_name = "json",
    .definition_path = "glyve-library/src/loading/json.cpp",
    .wrapper = &decoder_wrapper<&json_decode>,
    .build_params = &json_params,
    .build_scope = &json_scope,
};

} // namespace

const NativeFunc& json_native() { return kJson; }

} // namespace glyve
