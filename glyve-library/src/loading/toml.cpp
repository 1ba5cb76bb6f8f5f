// `toml`: toml++ parses the text into its table tree, which is walked into
// the value builder with an explicit stack, each table in document order
// (toml++ keeps its keys sorted). Date, time and date-time nodes become the
// one-entry date-time map holding the node's own source text, so that the
// builder's patterns decide exactly what the text says (fractions, offsets
// and a space for "T" stay dictionaries).
//
// toml++ builds and drops nested tables recursively and dotted keys nest
// without bound, so the nesting is bounded by a scan first and the parse
// runs on a fresh stack segment when this thread has little left. Debian's
// toml++ throws: its parse error is caught at the call.

#include <algorithm>
#include <string>
#include <vector>

#include <toml++/toml.h>

#include "glyve-library/src/loading/decode.hpp"
#include "glyve-library/src/loading/encode.hpp"
#include "glyve-library/src/loading/load_common.hpp"
#include "glyve-library/src/loading/placeholders.hpp"
#include "glyve-library/src/loading/value_builder.hpp"
#include "glyve-syntax/src/toml_nesting.hpp"
#include "glyve-utils/src/stack.hpp"

namespace glyve {

namespace {

constexpr std::size_t kTomlMaxNesting = 256;
// What one parse may need at most, with the nesting bounded as above.
constexpr std::size_t kTomlParseStack = 512 * 1024;

struct TomlFailure {
    std::string message;
    std::optional<toml::source_position> at;
};

// The byte of a toml++ position (1-based line, column in characters).
std::optional<std::size_t> toml_byte(const Lines& lines, const toml::source_position& at) {
    if (at.line == 0 || at.column == 0) return std::nullopt;
    const std::optional<uint64_t> byte = lines_line_column_to_byte(lines, at.line - 1, at.column - 1);
    if (!byte) return std::nullopt;
    return static_cast<std::size_t>(*byte);
}

using TomlEntry = std::pair<std::string_view, const toml::node*>;

std::vector<TomlEntry> toml_in_document_order(const toml::table& table) {
    std::vector<std::pair<toml::source_position, TomlEntry>> keyed;
    keyed.reserve(table.size());
    for (const auto& [k, node] : table) keyed.push_back({k.source().begin, TomlEntry{k.str(), &node}});
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        if (a.first.line != b.first.line) return a.first.line < b.first.line;
        return a.first.column < b.first.column;
    });
    std::vector<TomlEntry> out;
    out.reserve(keyed.size());
    for (auto& k : keyed) out.push_back(k.second);
    return out;
}

class TomlWalk {
public:
    TomlWalk(ValueBuilder& out, std::string_view text, const Lines& lines) : out_(out), text_(text), lines_(lines) {}

    void run(const toml::table& root) {
        open_table(root);
        while (!stack_.empty()) {
            Frame& top = stack_.back();
            if (top.next == top.size()) {
                if (top.array) out_.end_seq();
                else out_.end_map();
                stack_.pop_back();
                continue;
            }
            const std::size_t i = top.next++;
            const toml::node* node;
            if (top.array) {
                node = &(*top.array)[i];
            } else {
                out_.key(top.entries[i].first);
                node = top.entries[i].second;
            }
            visit(*node);
        }
    }

private:
    struct Frame {
        const toml::array* array = nullptr;
        std::vector<TomlEntry> entries;
        std::size_t next = 0;
        std::size_t size() const noexcept { return array ? array->size() : entries.size(); }
    };

    void open_table(const toml::table& t) {
        out_.begin_map();
        stack_.push_back(Frame{nullptr, toml_in_document_order(t), 0});
    }

    void visit(const toml::node& node) {
        switch (node.type()) {
        case toml::node_type::table: open_table(*node.as_table()); return;
        case toml::node_type::array: {
            const toml::array& a = *node.as_array();
            out_.begin_seq(a.size());
            stack_.push_back(Frame{&a, {}, 0});
            return;
        }
        case toml::node_type::string: out_.str(node.as_string()->get()); return;
        case toml::node_type::integer: out_.i64(node.as_integer()->get()); return;
        case toml::node_type::floating_point: out_.f64(node.as_floating_point()->get()); return;
        case toml::node_type::boolean: out_.boolean(node.as_boolean()->get()); return;
        case toml::node_type::date:
        case toml::node_type::time:
        case toml::node_type::date_time: datetime(node); return;
        case toml::node_type::none: out_.null(); return;
        }
    }

    // The one-entry map with the node's text.
    void datetime(const toml::node& node) {
        const auto start = toml_byte(lines_, node.source().begin);
        const auto end = toml_byte(lines_, node.source().end);
        out_.begin_map();
        out_.key(kTomlDatetimeKey);
        if (start && end && *start <= *end && *end <= text_.size()) out_.str(text_.substr(*start, *end - *start));
        else out_.str(std::string_view());
        out_.end_map();
    }

    ValueBuilder& out_;
    std::string_view text_;
    const Lines& lines_;
    std::vector<Frame> stack_;
};

struct TomlCall {
    std::string_view text;
    const Lines* lines;
    std::optional<Value> value;
    std::optional<TomlFailure> failure;
};

// Parses and walks; the tree is dropped before this returns, on the same stack.
void toml_parse_and_walk(TomlCall& call) {
    toml::table root;
    try {
        root = toml::parse(call.text);
    } catch (const toml::parse_error& e) {
        call.failure = TomlFailure{std::string(e.description()), e.source().begin};
        return;
    }
    ValueBuilder out;
    TomlWalk(out, call.text, *call.lines).run(root);
    call.value = out.finish();
}

} // namespace

SourceResult<Value> toml_decode(const LoadedSource& data) {
    Result<std::string_view, Utf8Error> text = data.data.text();
    if (!text) return err(diagnostics_from_one(utf8_load_error(data, text.error())));
    const std::optional<Rc<Lines>> lines = load_source_lines(data.data);
    GLV_ASSERT(lines.has_value(), "UTF-8 text has a line table");
    if (toml_nesting_bound(*text) > kTomlMaxNesting)
        return err(load_failure(data, std::monostate{},
                                "failed to parse TOML (exceeded maximum nesting depth of " +
                                    std::to_string(kTomlMaxNesting) + ")"));
    TomlCall call{*text, &**lines, std::nullopt, std::nullopt};
    if (stack_remaining() >= kTomlParseStack) toml_parse_and_walk(call);
    else grow_stack_run([](void* c) { toml_parse_and_walk(*static_cast<TomlCall*>(c)); }, &call);
    if (call.failure) {
        DataPosition position;
        if (call.failure->at) {
            if (const auto byte = toml_byte(**lines, *call.failure->at)) position = DataByteRange{*byte, *byte};
        }
        return err(load_failure(data, position, "failed to parse TOML (" + call.failure->message + ")"));
    }
    return std::move(*call.value);
}

namespace {

std::vector<ParamInfo> toml_params() { return {source_param("A path to a TOML file or raw TOML bytes.")}; }
void toml_scope(Scope& scope) { bind_encode(scope, toml_encode_native()); }

constinit const NativeFunc kToml{
    .name = "toml",
    .title = "TOML",
    .docs = "Reads structured data from a TOML file.",
    .qualified_name = "toml",
    .definition_path = "glyve-library/src/loading/toml.cpp",
    .wrapper = &decoder_wrapper<&toml_decode>,
    .build_params = &toml_params,
    .build_scope = &toml_scope,
};

} // namespace

const NativeFunc& toml_native() { return kToml; }

} // namespace glyve
