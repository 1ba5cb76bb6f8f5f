/*
 * Turns values, content, functions, styles and scopes into Debug text inside one DebugFormatter,
 * which holds the growing output, the indentation depth and a full flag. Compound forms open a
 * Shape, write entries through callbacks that run at once, then call finish to close it.
 * debug_value picks the form by kind and comes back to itself for nested items, while content goes
 * to its element's own debug operation, for which the field helpers near the end print a struct of
 * fields. Walks over nested values test the full flag and stop when the size limit is hit.
 */
#include "glyve-library/src/foundations/debug.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/array.hpp"
#include "glyve-library/src/foundations/color_debug.hpp"
#include "glyve-library/src/foundations/content.hpp"
#include "glyve-library/src/foundations/dict.hpp"
#include "glyve-library/src/foundations/element.hpp"
#include "glyve-library/src/foundations/func.hpp"
#include "glyve-library/src/foundations/gradient.hpp"
#include "glyve-library/src/foundations/limits.hpp"
#include "glyve-library/src/foundations/module.hpp"
#include "glyve-library/src/foundations/repr.hpp"
#include "glyve-library/src/foundations/selector.hpp"
#include "glyve-library/src/foundations/styles.hpp"
#include "glyve-library/src/foundations/symbol.hpp"
#include "glyve-library/src/foundations/ty.hpp"
#include "glyve-library/src/foundations/value.hpp"
#include "glyve-utils/src/stack.hpp"
#include "glyve-utils/src/unicode.hpp"

namespace glyve {

// ---------------------------------------------------------------------------
// The formatter

void DebugFormatter::write(std::string_view text) {
    // Once one piece has been refused, later ones are refused too, even if they would fit, so the
    // output is a prefix of the whole text with no gap in it.
    if (full_) return;
    auto append = [&](std::string_view piece) {
        // out_ never grows past limit_, so the subtraction cannot wrap. A piece goes in whole or
        // not at all: with a limit of 10 and 8 bytes written, a piece of 3 is dropped and sets the
        // flag, though 2 bytes were free.
        if (piece.size() > limit_ - out_.size()) {
            full_ = true;
            return false;
        }
        out_.append(piece);
        return true;
    };
    if (!pretty_ || indent_ == 0) {
        append(text);
        return;
    }
    // Each line is its own piece, so lines before a refused one stay. At depth 1 the text a\nb
    // becomes a, a break, four spaces and b. After the last break find gives npos, substr takes
    // the rest and the loop ends.
    while (true) {
        const std::size_t at = text.find('\n');
        if (!append(text.substr(0, at)) || at == std::string_view::npos) return;
        // The break and its spaces are checked together: depth 2 needs 9 bytes, and with 8 left
        // neither is written.
        if (4 * indent_ + 1 > limit_ - out_.size()) {
            full_ = true;
            return;
        }
        out_ += '\n';
        out_.append(4 * indent_, ' ');
        text.remove_prefix(at + 1);
    }
}

void DebugFormatter::write_quoted(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    // The quoted text is built apart and written once, so the limit keeps the string with both
    // quotes or drops it all. Line breaks are escaped by then, so write has none to indent inside
    // the string.
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t at = pos;
        const char32_t c = decode_utf8(text, pos);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20 || (c >= 0x7f && c <= 0x9f)) {
                out += "\\u{";
                if (c >= 16) out += kHex[c >> 4];
                out += kHex[c & 15];
                out += '}';
            } else if (c == 0xfffd) {
                // Writes the encoding of U+FFFD itself instead of copying the source bytes that
                // decoded to it.
                char utf8[4];
                out.append(utf8, encode_utf8(c, utf8));
            } else {
                out.append(text.substr(at, pos - at));
            }
        }
    }
    out += '"';
    write(out);
}

DebugFormatter::Shape DebugFormatter::list() {
    write("[");
    return Shape(*this, Shape::Kind::List);
}

DebugFormatter::Shape DebugFormatter::map() {
    write("{");
    return Shape(*this, Shape::Kind::Map);
}

DebugFormatter::Shape DebugFormatter::tuple(std::string_view name) {
    // Only the name is written; begin adds the parenthesis with the first entry. Lists and maps
    // open at once instead, so they print [] or {} when empty. An empty name gives a bare (a, b).
    write(name);
    return Shape(*this, Shape::Kind::Tuple);
}

DebugFormatter::Shape DebugFormatter::struct_(std::string_view name) {
    write(name);
    return Shape(*this, Shape::Kind::Struct);
}

void DebugFormatter::Shape::begin() {
    // The first entry opens a tuple or struct. In plain mode a later entry writes the separator
    // before itself; in pretty mode end has already put a comma after the previous entry.
    if (!any_) {
        if (kind_ == Kind::Tuple) f_.write("(");
        if (kind_ == Kind::Struct) f_.write(f_.pretty_ ? " {" : " { ");
    } else if (!f_.pretty_) {
        f_.write(", ");
    }
    any_ = true;
    if (f_.pretty_) {
        // The depth must rise before the break is written, because write indents by the depth it
        // finds. end lowers it again, so the two calls belong in pairs.
        ++f_.indent_;
        f_.write("\n");
    }
}

void DebugFormatter::Shape::end() {
    if (!f_.pretty_) return;
    f_.write(",");
    --f_.indent_;
}

void DebugFormatter::Shape::finish() {
    // A tuple or struct without entries never opened its bracket, so there is nothing to close. No
    // destructor does this work: each shape needs one finish call after its last entry.
    const bool closes = kind_ == Kind::List || kind_ == Kind::Map || any_;
    if (!closes) return;
    // The depth is back at the level around the shape here, so the closing bracket lines up with
    // the line that opened it.
    if (f_.pretty_ && any_) f_.write("\n");
    switch (kind_) {
    case Kind::List: f_.write("]"); break;
    case Kind::Map: f_.write("}"); break;
    case Kind::Tuple: f_.write(")"); break;
    case Kind::Struct: f_.write(f_.pretty_ ? "}" : " }"); break;
    }
}

// ---------------------------------------------------------------------------
// Values

namespace {

void debug_int(int64_t v, DebugFormatter& f) {
    // The longest int64_t text has 20 characters, a sign and 19 digits, so to_chars cannot run out
    // of room.
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    f.write(std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
}

// The float Debug form: shortest digits with a decimal point, the exponent
// form from 1e16 on and below 1e-4.
void debug_float(double v, std::string_view unit, DebugFormatter& f) {
    std::string out;
    if (std::isnan(v)) out = "NaN";
    else if (std::isinf(v)) out = v < 0 ? "-inf" : "inf";
    else append_number(out, v, true);
    out += unit;
    f.write(out);
}

void debug_symbol(const Symbol& symbol, DebugFormatter& f) {
    auto t = f.tuple("Symbol");
    // A symbol of the single form prints just its text. The others list (modifiers, value) pairs,
    // and a modified one adds its applied modifiers as a second entry.
    if (symbol.form() == SymbolForm::Single) {
        t.entry([&] { f.write_quoted(symbol.single_text()); });
        t.finish();
        return;
    }
    const SymbolVariants variants(symbol);
    t.entry([&] {
        auto l = f.list();
        for (std::size_t i = 0; i < variants.size() && !f.full(); ++i) {
            l.entry([&] {
                auto pair = f.tuple("");
                pair.entry([&] { f.write_quoted(variants[i].modifiers); });
                pair.entry([&] { f.write_quoted(variants[i].value); });
                pair.finish();
            });
        }
        l.finish();
    });
    if (symbol.form() == SymbolForm::Modified) t.entry([&] { f.write_quoted(symbol_applied_modifiers(symbol)); });
    t.finish();
}

void two_digits(std::string& out, unsigned v) {
    out += static_cast<char>('0' + v / 10 % 10);
    out += static_cast<char>('0' + v % 10);
}

// Year-month-day, hours:minutes:seconds with the fraction, or both.
void debug_datetime(const Datetime& d, DebugFormatter& f) {
    std::string text;
    if (d.has_date()) {
        char year[16];
        std::snprintf(year, sizeof year, "%04d", static_cast<int>(d.year()));
        text += year;
        text += '-';
        two_digits(text, d.month());
        text += '-';
        two_digits(text, d.day());
    }
    if (d.has_time()) {
        if (!text.empty()) text += ' ';
        two_digits(text, d.hour());
        text += ':';
        two_digits(text, d.minute());
        text += ':';
        two_digits(text, d.second());
        char frac[16];
        // Nine digits with leading zeros keep the place value: 5000000 nanoseconds become
        // 005000000 and, trimmed, 005. One digit always stays, so a whole second ends in .0.
        std::snprintf(frac, sizeof frac, "%09u", static_cast<unsigned>(d.nanosecond()));
        std::string_view digits(frac);
        while (digits.size() > 1 && digits.back() == '0') digits.remove_suffix(1);
        text += '.';
        text += digits;
    }
    static constexpr std::string_view kNames[] = {"Date", "Time", "Datetime"};
    // The kind serves as the index, so the names must follow the order of the enum's values.
    auto t = f.tuple(kNames[static_cast<int>(d.kind())]);
    t.entry([&] { f.write(text); });
    t.finish();
}

void debug_args(const Args& args, DebugFormatter& f) {
    auto l = f.list();
    for (const Arg& arg : args.items) {
        if (f.full()) break;
        l.entry([&] {
            if (arg.name) {
                f.write_quoted(arg.name->view());
                f.write(": ");
            }
            debug_value(arg.value, f);
        });
    }
    l.finish();
}

void debug_payload(const Value& v, DebugFormatter& f) {
    using K = ValueKind;
    switch (v.kind()) {
    case K::None: f.write("None"); return;
    case K::Auto: f.write("Auto"); return;
    case K::Bool: f.write(v.as_bool() ? "true" : "false"); return;
    case K::Int: debug_int(v.as_int(), f); return;
    case K::Float: debug_float(v.as_float(), "", f); return;
    case K::Length: debug_length(v.length(), f); return;
    case K::Angle: debug_float(v.angle().to_deg(), "deg", f); return;
    case K::Ratio: debug_ratio(v.ratio(), f); return;
    case K::Relative: debug_relative(v.relative(), f); return;
    case K::Fraction: debug_float(v.fraction().get(), "fr", f); return;
    case K::Color: color_debug(v.color(), f); return;
    case K::Gradient: gradient_debug(v.gradient(), f); return;
    case K::Tiling: tiling_debug(v.tiling(), f); return;
    case K::Symbol: debug_symbol(v.symbol(), f); return;
    case K::Version: {
        auto t = f.tuple("Version");
        t.entry([&] {
            auto l = f.list();
            for (uint32_t c : v.version().components()) l.entry([&] { debug_int(c, f); });
            l.finish();
        });
        t.finish();
        return;
    }
    case K::Str: f.write_quoted(v.str().view()); return;
    case K::Bytes:
        // Only the length is shown. Written without a Shape, this stays on one line in pretty
        // mode, unlike Version or Label.
        f.write("Bytes(");
        debug_int(static_cast<int64_t>(v.bytes().size()), f);
        f.write(")");
        return;
    case K::Label: {
        const PicoResolved name = v.label().resolve();
        auto t = f.tuple("Label");
        t.entry([&] { f.write_quoted(name.view()); });
        t.finish();
        return;
    }
    case K::Datetime: debug_datetime(v.datetime(), f); return;
    case K::Decimal: {
        auto t = f.tuple("Decimal");
        t.entry([&] { f.write(v.decimal().plain_text()); });
        t.finish();
        return;
    }
    case K::Duration: {
        auto s = f.struct_("Duration");
        s.field("seconds", [&] { debug_int(v.duration().seconds(), f); });
        s.field("nanoseconds", [&] { debug_int(v.duration().nanoseconds(), f); });
        s.finish();
        return;
    }
    case K::Content: debug_content(v.content(), f); return;
    case K::Styles: debug_styles(v.styles(), f); return;
    case K::Array: {
        auto l = f.list();
        for (const Value& item : v.array()) {
            // Shared sub-values can make the text far larger than the data: 30 levels of arrays,
            // each holding the next level twice, give 2^30 leaves. This check ends the walk at
            // each level once the formatter is full.
            if (f.full()) break;
            l.entry([&] { debug_value(item, f); });
        }
        l.finish();
        return;
    }
    case K::Dict: {
        auto m = f.map();
        for (const auto& entry : v.dict().map()) {
            if (f.full()) break;
            m.entry([&] { f.write_quoted(entry.key.view()); }, [&] { debug_value(entry.value, f); });
        }
        m.finish();
        return;
    }
    case K::Func: debug_func(v.func(), f); return;
    case K::Args: debug_args(v.args(), f); return;
    case K::Type:
        f.write("Type(");
        f.write(v.type().long_name);
        f.write(")");
        return;
    case K::Module: {
        const Module& m = v.module();
        auto s = f.struct_("Module");
        s.field("name", [&] {
            if (!m.name()) {
                f.write("None");
                return;
            }
            auto some = f.tuple("Some");
            some.entry([&] { f.write_quoted(m.name()->view()); });
            some.finish();
        });
        s.field("scope", [&] { debug_scope(m.body().scope, f); });
        s.finish();
        return;
    }
    case K::Dynamic: v.dynamic().debug(f); return;
    }
}

} // namespace

void debug_value(const Value& value, DebugFormatter& f) {
    if (f.full()) return;
    // Nested arrays, dictionaries and modules come back through here once per level, so the data
    // sets the recursion depth and each level runs under grow_stack.
    grow_stack([&] { debug_payload(value, f); });
}

void debug_func(const Func& func, DebugFormatter& f) {
    const std::optional<std::string_view> name = func_name(func);
    f.write("Func(");
    f.write(name ? *name : "..");
    f.write(")");
}

void debug_content(const Content& content, DebugFormatter& f) {
    if (f.full()) return;
    grow_stack([&] { content.elem().debug(content, f); });
}

void debug_element(const Element& elem, DebugFormatter& f) {
    f.write("Element(");
    f.write(elem.name);
    f.write(")");
}

void content_debug_table_fields(const Content& content, DebugFormatter::Shape& s, DebugFormatter& f) {
    for (const ElementField& field : content.elem().fields) {
        if (f.full()) break;
        // A field without a value is left out, whereas debug_option_field prints None. The
        // callback runs inside field, so its reference to v stays valid.
        std::optional<Value> v = field.get(content);
        if (v) s.field(field.name, [&] { debug_value(*v, f); });
    }
}

void content_debug_fields(const Content& content, DebugFormatter& f) {
    auto s = f.struct_(content.elem().title);
    content_debug_table_fields(content, s, f);
    s.finish();
}

void content_debug_type_fields(const Content& content, DebugFormatter& f) {
    auto s = f.struct_(content.elem().type_name);
    content_debug_table_fields(content, s, f);
    s.finish();
}

// ---------------------------------------------------------------------------
// Styles and scopes

void debug_style_entry(const StyleEntry& entry, DebugFormatter& f) {
    const Style& style = entry.style;
    switch (style.kind()) {
    case StyleKind::Property: {
        const Property& p = style.property();
        // The parts are written directly and not as Shape entries, so the text stays on one line
        // in pretty mode unless the value brings breaks of its own.
        f.write("Set(");
        f.write(p.element->name);
        f.write(".");
        f.write(element_field_name(*p.element, p.field_id));
        f.write(": ");
        p.value.box().debug(f);
        f.write(")");
        return;
    }
    case StyleKind::Recipe: {
        const Recipe& r = style.recipe();
        f.write("Show(");
        if (r.selector) {
            selector_debug(*r.selector, f);
            f.write(", ");
        }
        const Transformation& t = r.transformation;
        switch (t.kind()) {
        case TransformationKind::Content: debug_content(t.content(), f); break;
        case TransformationKind::Func: debug_func(t.func(), f); break;
        case TransformationKind::Styles: debug_styles(t.styles(), f); break;
        }
        f.write(")");
        return;
    }
    case StyleKind::Revocation:
        f.write("RecipeIndex(");
        debug_int(static_cast<int64_t>(style.revocation().index), f);
        f.write(")");
        return;
    }
}

void debug_styles(const Styles& styles, DebugFormatter& f) {
    f.write("Styles ");
    auto l = f.list();
    for (const StyleEntry& entry : styles) {
        if (f.full()) break;
        // A recipe can hold styles itself, and that path returns here without passing debug_value,
        // so entries need their own grow_stack.
        l.entry([&] { grow_stack([&] { debug_style_entry(entry, f); }); });
    }
    l.finish();
}

void option_int_debug(const std::optional<int64_t>& v, DebugFormatter& f) {
    debug_option(v, f, [&](int64_t n) { f.write(std::to_string(n)); });
}

void debug_scope(const Scope& scope, DebugFormatter& f) {
    f.write("Scope ");
    auto m = f.map();
    for (const auto& entry : scope.map()) {
        if (f.full()) break;
        m.entry([&] { f.write_quoted(entry.key.view()); }, [&] { debug_value(entry.value.value, f); });
    }
    m.finish();
}

} // namespace glyve
