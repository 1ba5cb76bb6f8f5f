/*
 * Turns values into font lists and back, and supplies the default list, equality, debug output and
 * hash for them. A list comes from one string, symbol or dictionary, or from an array of these,
 * and each item passes through `font_family_from_value`, which lower-cases the name. A coverage
 * regex is accepted only if a small scanner finds that its pattern is exactly one unit: a
 * character, a dot, an escape or a bracketed class. The scanner's helpers take the start of a unit
 * and return the position just past it, or npos when they refuse it.
 */
#include "glyve-library/src/text/font/family.hpp"

#include <span>

#include "glyve-library/src/foundations/array.hpp"
#include "glyve-library/src/foundations/dict.hpp"
#include "glyve-library/src/foundations/limits.hpp"
#include "glyve-library/src/foundations/str_pattern.hpp"
#include "glyve-library/src/foundations/styles.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-library/src/foundations/ty.hpp"
#include "glyve-utils/src/unicode.hpp"

namespace glyve {

namespace {

constexpr std::string_view kLatinInCjkName = "latin-in-cjk";
constexpr std::string_view kLatinInCjkDocs = "Covers all codepoints except those used both in Latin and CJK fonts.";
constexpr std::string_view kFamilyKeys[2] = {"name", "covers"};

bool is_hex(char c) noexcept { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
// The cast to unsigned keeps bytes from 0x80 up out of the range, so no part of a multi-byte
// character counts as punctuation.
bool is_ascii_punct(char c) noexcept {
    const auto b = static_cast<unsigned char>(c);
    return b >= 0x21 && b <= 0x7e && !is_ascii_alpha(b) && !is_ascii_digit(b);
}

// The end of `{...}` starting at `pos` (which holds the brace), or npos.
std::size_t braced_end(std::string_view p, std::size_t pos) noexcept {
    // Empty braces are refused, and the contents are not examined. For `\x{4e00}` the brace is at
    // 2 and its partner at 7, so the result is 8.
    const std::size_t close = p.find('}', pos);
    return close == std::string_view::npos || close == pos + 1 ? std::string_view::npos : close + 1;
}

// Where the escape at `pos` (a backslash) ends, when it stands for one
// character or one class; npos for every other escape (`\b`, `\Q`, ...).
std::size_t escape_end(std::string_view p, std::size_t pos) noexcept {
    // A backslash at the very end escapes nothing.
    if (pos + 1 >= p.size()) return std::string_view::npos;
    const char c = p[pos + 1];
    switch (c) {
    case 'n': case 't': case 'r': case 'f': case 'v': case 'a':
    case 'd': case 'D': case 'w': case 'W': case 's': case 'S':
        return pos + 2;
    case 'x':
        if (pos + 2 < p.size() && p[pos + 2] == '{') return braced_end(p, pos + 2);
        // The form without braces takes exactly two hex digits: `\x41` at 0 ends at 4.
        if (pos + 3 < p.size() && is_hex(p[pos + 2]) && is_hex(p[pos + 3])) return pos + 4;
        return std::string_view::npos;
    case 'p': case 'P':
        if (pos + 2 >= p.size()) return std::string_view::npos;
        if (p[pos + 2] == '{') return braced_end(p, pos + 2);
        return is_ascii_alpha(static_cast<unsigned char>(p[pos + 2])) ? pos + 3 : std::string_view::npos;
    default:
        // Escaped punctuation, such as `\.`, is that literal character. Letters not listed above
        // and digits fall out here, so `\b` and `\1` are refused.
        return is_ascii_punct(c) ? pos + 2 : std::string_view::npos;
    }
}

// The end of one UTF-8 character at `pos`.
std::size_t char_end(std::string_view p, std::size_t pos) noexcept {
    // Moves at least one byte, which keeps the loop in `class_end` advancing.
    std::size_t end = pos + 1;
    while (end < p.size() && !is_char_boundary(p, end)) ++end;
    return end;
}

// The end of the bracketed class at `pos` (which holds `[`), or npos.
std::size_t class_end(std::string_view p, std::size_t pos) noexcept {
    std::size_t i = pos + 1;
    if (i < p.size() && p[i] == '^') ++i;
    // A `]` first is a member, not the end.
    if (i < p.size() && p[i] == ']') ++i;
    while (i < p.size()) {
        const char c = p[i];
        if (c == ']') return i + 1;
        if (c == '\\') {
            // Skipping the escape as a whole keeps an escaped bracket from closing the class: in
            // `[\]]` the escape ends at 3, and the bracket there gives 4.
            i = escape_end(p, i);
            if (i == std::string_view::npos) return i;
        } else if (c == '[' && i + 1 < p.size() && p[i + 1] == ':') {
            // A named class has a bracket of its own that must not end the outer one. In
            // `[[:alpha:]]` the `:]` is found at 8, scanning resumes at 10, and the class ends at
            // 11.
            const std::size_t close = p.find(":]", i + 2);
            if (close == std::string_view::npos) return close;
            i = close + 2;
        } else {
            i = char_end(p, i);
        }
    }
    return std::string_view::npos;
}

// Characters that cannot open a pattern as a plain literal; `coverage_regex_ok` handles a leading
// dot, backslash or opening bracket before it looks here.
constexpr std::string_view kMeta = ".+*?()|[]{}^$\\";

HintedString coverage_error() {
    HintedString out = hinted_from_message(kCoverageRegexMessage);
    out.push_back(Str(kCoverageRegexHint));
    return out;
}

CastInfo covers_info() {
    static const CastInfo kInfo =
        cast_info_add(CastInfo::of_value(Value(kLatinInCjkName), kLatinInCjkDocs), CastInfo::of_type(kRegexType));
    return kInfo;
}

HintedResult<Covers> covers_from_value(Value v) {
    // Any other string falls through to the cast error below, as does a value that is neither a
    // string nor a regex.
    if (v.is(ValueKind::Str) && v.str().view() == kLatinInCjkName) return Covers(LatinInCjk{});
    if (const RegexObj* re = dyn_cast<RegexObj>(v)) {
        if (!coverage_regex_ok(re->regex().pattern().view())) return err(coverage_error());
        return Covers(re->regex());
    }
    return err(cast_info_error(covers_info(), v));
}

Str lower_name(std::string_view name) {
    // Lower-casing may grow a name; a name near the string cap stays as it
    // is rather than overflowing it (it names no font either way).
    std::optional<Str> lower = case_map(name, LetterCase::Lower, kMaxStringBytes);
    return lower ? std::move(*lower) : Str(name);
}

Value family_into_value(const FontFamily& family) {
    // A family without coverage reads back as its bare name, the short form
    // `font_family_from_value` also accepts. Otherwise the result is a dictionary with the same
    // two keys that function takes.
    if (!family.covers) return Value(family.name);
    Dict d;
    auto& map = d.make_mut();
    (void)map.insert(Str("name"), Value(family.name));
    if (std::holds_alternative<LatinInCjk>(*family.covers)) (void)map.insert(Str("covers"), Value(kLatinInCjkName));
    else (void)map.insert(Str("covers"), regex_value(std::get<Regex>(*family.covers)));
    return Value(std::move(d));
}

} // namespace

bool coverage_regex_ok(std::string_view p) noexcept {
    if (p.empty()) return false;
    std::size_t end;
    if (p[0] == '.') end = 1;
    else if (p[0] == '\\') end = escape_end(p, 0);
    else if (p[0] == '[') end = class_end(p, 0);
    else if (kMeta.find(p[0]) != std::string_view::npos) return false;
    else end = char_end(p, 0);
    // The first unit must also be the last. `[a-z]` ends at 5, its full size, and passes; `[a-z]+`
    // ends at 5 of 6 and `ab` at 1 of 2, so both are refused.
    return end == p.size();
}

HintedResult<FontFamily> font_family_from_value(Value value) {
    if (value.is(ValueKind::Str) || value.is(ValueKind::Symbol)) {
        const Str name = TRY(str_from_value(std::move(value)));
        return FontFamily{lower_name(name.view()), std::nullopt};
    }
    if (value.is(ValueKind::Dict)) {
        // Works on a dictionary of its own, from which the known keys are taken one by one, so
        // that the final check can report what remains.
        Dict rest = value.dict();
        Value name_value = TRY(dict_take(rest, "name"));
        const Str name = TRY(str_from_value(std::move(name_value)));
        std::optional<Covers> covers;
        // `covers` is optional, so its presence is tested before it is taken; without it the
        // family keeps an empty `covers`.
        if (rest.get("covers")) {
            Value c = TRY(dict_take(rest, "covers"));
            covers = TRY(covers_from_value(std::move(c)));
        }
        Str lower = lower_name(name.view());
        // Comes after both keys have been taken and converted, so a bad name or coverage is
        // reported ahead of an unexpected key.
        TRY(dict_finish_unexpected_keys(rest, std::span<const std::string_view>(kFamilyKeys)));
        return FontFamily{std::move(lower), std::move(covers)};
    }
    return err(cast_info_error(cast_info_add(CastInfo::of_kind(ValueKind::Str), CastInfo::of_kind(ValueKind::Dict)), value));
}

// Looks at the kind only. `from_value` can still fail for a value that passes here, for example an
// empty array or a dictionary with a bad `covers`.
bool Cast<FontList>::castable(const Value& v) {
    return v.is(ValueKind::Str) || v.is(ValueKind::Symbol) || v.is(ValueKind::Dict) || v.is(ValueKind::Array);
}
HintedResult<FontList> Cast<FontList>::from_value(Value v) {
    FontList out;
    if (v.is(ValueKind::Str) || v.is(ValueKind::Symbol) || v.is(ValueKind::Dict)) {
        out.families.push_back(TRY(font_family_from_value(std::move(v))));
        return out;
    }
    if (v.is(ValueKind::Array)) {
        const Array items = v.array();
        // Because of this check, a list converted from a value holds at least one family.
        if (items.empty()) return err(hinted_from_message(kEmptyFontListMessage));
        out.families.reserve(items.size());
        // The first item that fails ends the conversion with its error. Arrays do not nest, since
        // `font_family_from_value` takes none.
        for (const Value& item : items) out.families.push_back(TRY(font_family_from_value(item)));
        return out;
    }
    return err(cast_info_error(info(), v));
}
CastInfo Cast<FontList>::info() {
    return cast_info_union({CastInfo::of_kind(ValueKind::Str), CastInfo::of_kind(ValueKind::Dict),
                            CastInfo::of_kind(ValueKind::Array)});
}

const FontList& default_font_list() {
    // Spelled in lower case by hand, because this name does not pass through `lower_name` and the
    // font book's keys are lower-cased.
    static const FontList kDefault{{FontFamily{Str("libertinus serif"), std::nullopt}}};
    return kDefault;
}

FontList text_font_in(const StyleChain& styles) {
    if (const FontList* own = style_chain_read<FontList>(styles, TextElem::kElement, kTextFontField)) return *own;
    return default_font_list();
}

Value font_list_into_value(const FontList& list) {
    // A single family reads back without an array around it, so an array of one item does not come
    // back as an array.
    if (list.families.size() == 1) return family_into_value(list.families[0]);
    Array items;
    items.reserve(list.families.size());
    for (const FontFamily& family : list.families) items.push_back(family_into_value(family));
    return Value::from_array(std::move(items));
}

bool operator==(const FontList& a, const FontList& b) {
    if (a.families.size() != b.families.size()) return false;
    for (std::size_t i = 0; i < a.families.size(); ++i) {
        const FontFamily& x = a.families[i];
        const FontFamily& y = b.families[i];
        if (x.name != y.name || x.covers.has_value() != y.covers.has_value()) return false;
        if (!x.covers) continue;
        // Both sides must hold the same alternative before the regexes are compared; otherwise the
        // `std::get` on `y` could throw. Two `LatinInCjk` values carry no data and need no further
        // test.
        if (x.covers->index() != y.covers->index()) return false;
        if (const Regex* rx = std::get_if<Regex>(&*x.covers)) {
            if (rx->pattern() != std::get<Regex>(*y.covers).pattern()) return false;
        }
    }
    return true;
}

void property_debug(DebugFormatter& f, const FontList& v) {
    auto t = f.tuple("FontList");
    t.entry([&] {
        auto l = f.list();
        for (const FontFamily& family : v.families) {
            l.entry([&] {
                auto s = f.struct_("FontFamily");
                s.field("name", [&] { f.write_quoted(family.name.view()); });
                // Reads as `None`, `Some(LatinInCjk)` or `Some(Regex("..."))` with the pattern
                // quoted.
                s.field("covers", [&] {
                    if (!family.covers) {
                        f.write("None");
                        return;
                    }
                    f.tuple("Some").entry([&] {
                        if (const Regex* re = std::get_if<Regex>(&*family.covers)) {
                            f.tuple("Regex").entry([&] { f.write_quoted(re->pattern().view()); }).finish();
                        } else {
                            f.write("LatinInCjk");
                        }
                    }).finish();
                });
                s.finish();
            });
        }
        l.finish();
    });
    t.finish();
}

void property_hash(Sip13Hasher128& h, const FontList& v) {
    // Feeds in what `operator==` compares: the count, then for each family the name, whether it
    // has coverage, which alternative, and a regex's pattern. Equal lists therefore hash alike,
    // and a change to one function needs the same change in the other.
    h.write_len(v.families.size());
    for (const FontFamily& family : v.families) {
        h.write_str(family.name.view());
        h.write_u8(family.covers ? 1 : 0);
        if (!family.covers) continue;
        h.write_u8(static_cast<uint8_t>(family.covers->index()));
        if (const Regex* re = std::get_if<Regex>(&*family.covers)) h.write_str(re->pattern().view());
    }
}

} // namespace glyve
