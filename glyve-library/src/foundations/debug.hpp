#pragma once
// The text formatter behind Debug forms: the developer-facing text of values,
// elements, styles, scopes and dynamic objects (internal error messages quote
// them). They differ from representations (repr.hpp) and are not meant for
// people reading documents.
//
// The formatter has a plain mode and a pretty mode, and four shapes:
//
//   shape    plain                 pretty
//   list     [a, b]                "[", one item per line indented by four
//                                  spaces and followed by ",", "]"
//   map      {k: v, k2: v2}        the same with "{" and "}"
//   tuple    Name(a, b)            "Name(", one item per line, ")"
//   struct   Name { f: a, g: b }   "Name {", one field per line, "}"
//
// A tuple or struct without entries is its name alone. In pretty mode every
// line break written inside an entry gets the entry's indentation, so nested
// shapes indent by four spaces per level. Strings are written double-quoted
// with backslash escapes (\" \\ \n \r \t, and \u{..} for other control
// characters).
//
// The output is capped at the string size limit: past it further writes are
// dropped and `full()` answers true, so the walks that write stop early and a
// value that shares sub-values cannot print for ever.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "glyve-library/src/foundations/limits.hpp"
#include "glyve-library/src/foundations/smart.hpp"
#include "glyve-utils/src/str.hpp"

namespace glyve {

class Value;
class Content;
class Scope;
class Func;
struct Element;
struct StyleEntry;
template <class T>
class CowVec;
using Styles = CowVec<StyleEntry>;

class DebugFormatter {
public:
    explicit DebugFormatter(bool pretty = false) noexcept : pretty_(pretty) {}
    // With a smaller size limit than the string size limit.
    static DebugFormatter with_limit_for_testing(bool pretty, std::size_t limit) noexcept {
        DebugFormatter f(pretty);
        f.limit_ = limit;
        return f;
    }

    bool pretty() const noexcept { return pretty_; }
    // Appends text; in pretty mode its line breaks get the current
    // indentation.
    void write(std::string_view text);
    // `text` quoted and escaped.
    void write_quoted(std::string_view text);
    bool full() const noexcept { return full_; }
    const std::string& text() const noexcept { return out_; }
    std::string take() noexcept { return std::move(out_); }

    class Shape;
    Shape list();
    Shape map();
    Shape tuple(std::string_view name);
    Shape struct_(std::string_view name);

private:
    friend class Shape;
    std::string out_;
    std::size_t indent_ = 0;
    std::size_t limit_ = kMaxStringBytes;
    bool pretty_;
    bool full_ = false;
};

// One open shape; entries are written by callbacks, so that nested forms
// land at the right indentation.
class DebugFormatter::Shape {
public:
    enum class Kind : uint8_t { List, Map, Tuple, Struct };

    // A list or tuple item.
    template <class F>
    Shape& entry(F&& write) {
        begin();
        write();
        end();
        return *this;
    }
    // A map entry.
    template <class K, class V>
    Shape& entry(K&& key, V&& value) {
        begin();
        key();
        f_.write(": ");
        value();
        end();
        return *this;
    }
    // A struct field.
    template <class V>
    Shape& field(std::string_view name, V&& value) {
        begin();
        f_.write(name);
        f_.write(": ");
        value();
        end();
        return *this;
    }
    void finish();

private:
    friend class DebugFormatter;
    Shape(DebugFormatter& f, Kind kind) noexcept : f_(f), kind_(kind) {}
    void begin();
    void end();

    DebugFormatter& f_;
    Kind kind_;
    bool any_ = false;
};


// The Debug form of a value.
// A field an element instance may leave unset, in the elements' own Debug
// forms: "None", or "Some(..)" around what `write(value)` writes.
template <class T, class W>
void debug_option_field(DebugFormatter::Shape& s, DebugFormatter& f, std::string_view name, const std::optional<T>& v,
                        W&& write) {
    s.field(name, [&] {
        if (!v) {
            f.write("None");
            return;
        }
        f.tuple("Some").entry([&] { write(*v); }).finish();
    });
}

void debug_value(const Value& value, DebugFormatter& f);
// Of content: the element's own Debug operation.
void debug_content(const Content& content, DebugFormatter& f);
// "Element(name)".
void debug_element(const Element& elem, DebugFormatter& f);
// "Func(name)", "Func(..)" for a function without a name.
void debug_func(const Func& func, DebugFormatter& f);
// "Set(elem.field: value)", "Show(selector, transformation)", "RecipeIndex(n)".
void debug_style_entry(const StyleEntry& entry, DebugFormatter& f);
// "Styles " and the list of the entries.
void debug_styles(const Styles& styles, DebugFormatter& f);
// "Scope " and the map of the bindings: names to values.
void debug_scope(const Scope& scope, DebugFormatter& f);

// "Auto", or "Custom" around the value that `write` writes.
template <class T, class W>
void debug_smart(const Smart<T>& v, DebugFormatter& f, W&& write) {
    if (v.is_auto()) f.write("Auto");
    else f.tuple("Custom").entry([&] { write(v.get()); }).finish();
}
// "None", or "Some" around the value that `write` writes.
template <class T, class W>
void debug_option(const std::optional<T>& v, DebugFormatter& f, W&& write) {
    if (!v) f.write("None");
    else f.tuple("Some").entry([&] { write(*v); }).finish();
}
// "None" or "Some(n)"; the pretty form puts the number on its own line.
void option_int_debug(const std::optional<int64_t>& v, DebugFormatter& f);

} // namespace glyve
