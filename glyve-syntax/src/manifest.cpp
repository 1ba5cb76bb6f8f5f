// Reading "glyve.toml" with toml++.
//
// toml++ is used here and nowhere else. Debian builds it with exceptions, so
// its parse error is caught right at the call and becomes the ordinary
// failure message. Its tables iterate in key order, while reading must go in
// document order (the first bad value in the file is the one reported), so
// each table's keys are sorted by their source position first.
//
// toml++ builds and drops nested tables recursively, one frame per level,
// and dotted keys (`a.a.a… = 1`) nest without bound: a 100 KB file takes
// more than an ordinary thread's stack. So before parsing, a scan over the
// text bounds the nesting any statement can produce, and the parse itself
// runs on a fresh stack segment when the thread has little stack left.

#include "glyve-syntax/src/manifest.hpp"

#include <algorithm>
#include <charconv>
#include <sstream>
#include <string>
#include <toml++/toml.h>
#include <utility>

#include "glyve-syntax/src/toml_nesting.hpp"
#include "glyve-utils/src/stack.hpp"
#include "glyve-utils/src/version.hpp"

namespace glyve {

// Binary search, so entries must be sorted by key bytes; convert fills them in that order. Returns
// null when the key is absent, which includes values that are not tables, as convert leaves their
// entries empty. The pointer leads into entries and holds only while that vector is unchanged.
const TomlValue* TomlValue::find(std::string_view key) const noexcept {
    const auto it = std::lower_bound(entries.begin(), entries.end(), key,
                                     [](const TomlEntry& e, std::string_view k) { return e.key.view() < k; });
    // lower_bound gives the first key that is not smaller, which may be a different one: looking
    // for b among a and c lands on c.
    if (it == entries.end() || it->key.view() != key) return nullptr;
    return &it->value;
}

namespace {

// The deepest nesting bound that is still parsed: a bound of 256 passes, 257 is refused.
constexpr std::size_t kMaxNesting = 256;
// What one parse may need at most, with the nesting bounded as above.
constexpr std::size_t kParseStack = 512 * 1024;

// ---------------------------------------------------------------- values

std::string float_text(double v) {
    char buf[64];
    // Without a precision, to_chars writes the shortest text that reads back as the same double,
    // well within 64 characters.
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    std::string out(buf, ec == std::errc() ? end : buf);
    // Whole numbers get a fraction so that they do not read as integers: 3 becomes 3.0. The n in
    // the set catches inf and nan, and the e catches forms such as 1e+20, which stay as they are.
    if (out.find_first_of(".eEn") == std::string::npos) out += ".0";
    return out;
}

// Escapes quotes, backslashes, newlines, carriage returns and tabs, which keeps the message on one
// line for ordinary text. Other bytes, UTF-8 sequences included, pass through unchanged.
std::string quoted(std::string_view s) {
    std::string out = "\"";
    for (char c : s) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default: out += c;
        }
    }
    return out + "\"";
}

// Uses the stream operators that toml++ defines for its date and time types.
template <class T>
std::string streamed(const T& v) {
    std::ostringstream os;
    os << v;
    return os.str();
}

// How a value found is named in "invalid type: {}, expected {}".
std::string describe(const toml::node& node) {
    switch (node.type()) {
    case toml::node_type::string: return "string " + quoted(node.as_string()->get());
    case toml::node_type::integer: return "integer `" + std::to_string(node.as_integer()->get()) + "`";
    case toml::node_type::floating_point: return "floating point `" + float_text(node.as_floating_point()->get()) + "`";
    case toml::node_type::boolean: return node.as_boolean()->get() ? "boolean `true`" : "boolean `false`";
    case toml::node_type::date: return "date-time `" + streamed(node.as_date()->get()) + "`";
    case toml::node_type::time: return "date-time `" + streamed(node.as_time()->get()) + "`";
    case toml::node_type::date_time: return "date-time `" + streamed(node.as_date_time()->get()) + "`";
    // Arrays and tables are named by type alone, so a message does not grow with their contents.
    case toml::node_type::array: return "sequence";
    case toml::node_type::table: return "map";
    case toml::node_type::none: break;
    }
    return "unit value";
}

// For example, an integer 3 where a string belongs gives: invalid type: integer `3`, expected a
// string.
Str invalid_type(const toml::node& node, std::string_view expected) {
    return Str("invalid type: " + describe(node) + ", expected " + std::string(expected));
}

Str missing_field(std::string_view name) { return Str("missing field `" + std::string(name) + "`"); }

// Copies a toml++ node and all it contains into the program's own value type, so that the result
// does not depend on the parsed document, which is dropped after reading. Each level of nesting
// recurses through grow_stack. Dates and times of all three kinds become one kind that keeps its
// text.
TomlValue convert(const toml::node& node) {
    return grow_stack([&] {
        TomlValue v;
        switch (node.type()) {
        case toml::node_type::string:
            v.kind = TomlValue::Kind::String;
            v.text = Str(node.as_string()->get());
            break;
        case toml::node_type::integer:
            v.kind = TomlValue::Kind::Integer;
            v.integer = node.as_integer()->get();
            break;
        case toml::node_type::floating_point:
            v.kind = TomlValue::Kind::Float;
            v.floating = node.as_floating_point()->get();
            break;
        case toml::node_type::boolean:
            v.kind = TomlValue::Kind::Boolean;
            v.boolean = node.as_boolean()->get();
            break;
        case toml::node_type::date:
            v.kind = TomlValue::Kind::DateTime;
            v.text = Str(streamed(node.as_date()->get()));
            break;
        case toml::node_type::time:
            v.kind = TomlValue::Kind::DateTime;
            v.text = Str(streamed(node.as_time()->get()));
            break;
        case toml::node_type::date_time:
            v.kind = TomlValue::Kind::DateTime;
            v.text = Str(streamed(node.as_date_time()->get()));
            break;
        case toml::node_type::array:
            v.kind = TomlValue::Kind::Array;
            for (const toml::node& item : *node.as_array()) v.items.push_back(convert(item));
            break;
        case toml::node_type::table:
        case toml::node_type::none:
            v.kind = TomlValue::Kind::Table;
            // For a node of type none, as_table gives null and the result is an empty table.
            // Otherwise the entries are appended in toml++'s key order, which TomlValue::find
            // needs for its binary search; don't sort them by position here.
            if (const toml::table* t = node.as_table())
                for (const auto& [k, item] : *t) v.entries.push_back(TomlEntry{Str(k.str()), convert(item)});
            break;
        }
        return v;
    });
}

// ---------------------------------------------------------------- tables

using Entry = std::pair<std::string_view, const toml::node*>;

std::vector<Entry> in_document_order(const toml::table& table) {
    std::vector<std::pair<toml::source_position, Entry>> keyed;
    for (const auto& [k, node] : table) keyed.push_back({k.source().begin, Entry{k.str(), &node}});
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        if (a.first.line != b.first.line) return a.first.line < b.first.line;
        // The column decides between keys on the same line, as in an inline table.
        return a.first.column < b.first.column;
    });
    std::vector<Entry> out;
    out.reserve(keyed.size());
    for (auto& k : keyed) out.push_back(k.second);
    return out;
}

// Accepts strings alone and converts nothing: a number or a date in place of a string is an error
// that names what was found.
Result<Str, Str> read_string(const toml::node& node) {
    if (const toml::value<std::string>* s = node.as_string()) return Str(s->get());
    return err(invalid_type(node, "a string"));
}

// Fails at the first item that is not a string, so a caller gets the whole list or an error. An
// empty array gives an empty list.
Result<std::vector<Str>, Str> read_strings(const toml::node& node) {
    const toml::array* array = node.as_array();
    if (!array) return err(invalid_type(node, "a sequence"));
    std::vector<Str> out;
    // TRY leaves this function with the error when the read fails.
    for (const toml::node& item : *array) out.push_back(TRY(read_string(item)));
    return out;
}

Result<PackageInfo, Str> package_info_deserialize(const toml::node& node) {
    const toml::table* table = node.as_table();
    if (!table) return err(invalid_type(node, "struct PackageInfo"));
    PackageInfo info;
    // The required fields are kept in optionals until the end, so a missing key can be told from
    // one set to an empty string, which is accepted here.
    std::optional<Str> name, entrypoint;
    std::optional<PackageVersion> version;
    // A bad value ends the loop at once, so it is reported ahead of any missing field. TOML
    // forbids defining a key twice and the parser rejects that, so no field is overwritten here.
    for (const auto& [key, value] : in_document_order(*table)) {
        if (key == "name") {
            name = TRY(read_string(*value));
        } else if (key == "version") {
            const Str text = TRY(read_string(*value));
            // This field can fail in two ways: the value is not a string, or the string does not
            // parse as a version. The version bound of the compiler field below works the same
            // way.
            version = TRY(package_version_from_str(text.view()));
        } else if (key == "entrypoint") {
            entrypoint = TRY(read_string(*value));
        } else if (key == "authors") {
            info.authors = TRY(read_strings(*value));
        } else if (key == "license") {
            info.license = TRY(read_string(*value));
        } else if (key == "description") {
            info.description = TRY(read_string(*value));
        } else if (key == "homepage") {
            info.homepage = TRY(read_string(*value));
        } else if (key == "repository") {
            info.repository = TRY(read_string(*value));
        } else if (key == "keywords") {
            info.keywords = TRY(read_strings(*value));
        } else if (key == "categories") {
            info.categories = TRY(read_strings(*value));
        } else if (key == "disciplines") {
            info.disciplines = TRY(read_strings(*value));
        } else if (key == "compiler") {
            const Str text = TRY(read_string(*value));
            info.compiler = TRY(version_bound_from_str(text.view()));
        } else if (key == "exclude") {
            info.exclude = TRY(read_strings(*value));
        } else {
            // Unknown keys are no error. Their names are recorded and their values are not looked
            // at, so a wrong type under such a key goes unreported.
            info.extra_keys.insert(Str(key));
        }
    }
    // Checked in a fixed order, not in document order: if both name and entrypoint are absent, the
    // message is about name.
    if (!name) return err(missing_field("name"));
    if (!version) return err(missing_field("version"));
    if (!entrypoint) return err(missing_field("entrypoint"));
    info.name = std::move(*name);
    info.version = *version;
    info.entrypoint = std::move(*entrypoint);
    return info;
}

// Follows the same scheme as package_info_deserialize: read in document order, keep unknown names,
// then check the required path and entrypoint. The thumbnail may be absent.
Result<TemplateInfo, Str> template_info_deserialize(const toml::node& node) {
    const toml::table* table = node.as_table();
    if (!table) return err(invalid_type(node, "struct TemplateInfo"));
    TemplateInfo info;
    std::optional<Str> path, entrypoint;
    for (const auto& [key, value] : in_document_order(*table)) {
        if (key == "path") {
            path = TRY(read_string(*value));
        } else if (key == "entrypoint") {
            entrypoint = TRY(read_string(*value));
        } else if (key == "thumbnail") {
            info.thumbnail = TRY(read_string(*value));
        } else {
            info.extra_keys.insert(Str(key));
        }
    }
    if (!path) return err(missing_field("path"));
    if (!entrypoint) return err(missing_field("entrypoint"));
    info.path = std::move(*path);
    info.entrypoint = std::move(*entrypoint);
    return info;
}

// Reads the tool section without interpreting it: each key names a tool, and its table is
// converted whole for others to use.
Result<ToolInfo, Str> tool_info_deserialize(const toml::node& node) {
    const toml::table* table = node.as_table();
    if (!table) return err(invalid_type(node, "struct ToolInfo"));
    ToolInfo info;
    for (const auto& [key, value] : in_document_order(*table)) {
        // Every entry must itself be a table, so x = 1 directly under tool fails with: invalid
        // type: integer `1`, expected a map.
        if (!value->is_table()) return err(invalid_type(*value, "a map"));
        info.tools.insert_or_assign(Str(key), convert(*value));
    }
    return info;
}

// Reads the top level. Only package is required; template and tool keep their defaults when
// absent, and other keys are recorded by name.
Result<PackageManifest, Str> package_manifest_deserialize(const toml::table& root) {
    PackageManifest manifest;
    std::optional<PackageInfo> package;
    for (const auto& [key, value] : in_document_order(root)) {
        if (key == "package") {
            package = TRY(package_info_deserialize(*value));
        } else if (key == "template") {
            manifest.template_ = TRY(template_info_deserialize(*value));
        } else if (key == "tool") {
            manifest.tool = TRY(tool_info_deserialize(*value));
        } else {
            manifest.extra_keys.insert(Str(key));
        }
    }
    // Comes after the loop, so an error inside template or tool is reported even when package is
    // missing as well.
    if (!package) return err(missing_field("package"));
    manifest.package = std::move(*package);
    return manifest;
}

// Parses and reads; the parsed document is dropped before this returns, on
// the same stack.
Result<PackageManifest, Str> parse_and_read(std::string_view text) {
    // Declared outside the try block, so that the block covers the parse alone and the table is
    // still there for reading.
    toml::table root;
    try {
        root = toml::parse(text);
    } catch (const toml::parse_error& e) {
        // Keeps the parser's description but not the source position that the exception also
        // carries.
        return err(Str(e.description()));
    }
    return package_manifest_deserialize(root);
}

} // namespace

Result<PackageManifest, Str> package_manifest_from_toml(std::string_view text) {
    // Must come before the parse, since the parser's own recursion is what could use up the stack.
    if (toml_nesting_bound(text) > kMaxNesting)
        return err(Str("exceeded maximum nesting depth of " + std::to_string(kMaxNesting)));
    // The usual case: enough stack is left, so no new segment is needed.
    if (stack_remaining() >= kParseStack) return parse_and_read(text);
    // Carries the argument in and the result out through the single void pointer that
    // grow_stack_run passes on. It lives in this frame, so the callback must have finished before
    // this function returns.
    struct Call {
        std::string_view text;
        // Empty until the callback runs, as there is no result to start with.
        std::optional<Result<PackageManifest, Str>> out;
    } call{text, std::nullopt};
    // The lambda captures nothing, which lets it convert to a plain function pointer; what it
    // needs comes through its argument.
    grow_stack_run([](void* c) {
        auto* call = static_cast<Call*>(c);
        call->out.emplace(parse_and_read(call->text));
    }, &call);
    return std::move(*call.out);
}

// Compares a manifest that has been read with the spec it was requested by, then with the running
// compiler. The checks run in the order name, version, compiler, and the first that fails gives
// the message.
Result<void, Str> package_manifest_validate(const PackageManifest& manifest, const PackageSpec& spec) {
    const PackageInfo& info = manifest.package;
    if (info.name != spec.name)
        return err(Str("package manifest contains mismatched name `" + info.name.to_string() + "`"));
    if (info.version != spec.version)
        return err(Str("package manifest contains mismatched version " + package_version_display(info.version)));
    // A manifest without a compiler field puts no demand on the version.
    if (info.compiler) {
        const CompilerVersion& current = compiler_version();
        // Just major, minor and patch enter the comparison and the message, in the form that
        // version_at_least takes.
        const PackageVersion engine{current.major, current.minor, current.patch};
        if (!version_at_least(engine, *info.compiler))
            return err(Str("package requires Glyve " + version_bound_display(*info.compiler) +
                           " or newer (current version is " + package_version_display(engine) + ")"));
    }
    return {};
}

} // namespace glyve
