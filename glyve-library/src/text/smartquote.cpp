/*
 * Casts quote settings to and from values and picks the four quote strings for a language, region
 * and alternative flag. A given value passes through `quotes_from_value`, which sends each pair to
 * `quote_set_from_value`. On the reading side, `smartquote_quotes_in` gathers the settings from
 * the style chain and `smartquote_table` starts from a default, replaces it with the first
 * matching table row and lays the custom pairs on top. The debug and hash functions at the end
 * follow the same auto-or-custom nesting as the types.
 */
#include "glyve-library/src/text/smartquote.hpp"

#include <span>
#include <string>

#include "glyve-library/src/foundations/array.hpp"
#include "glyve-library/src/foundations/dict.hpp"
#include "glyve-library/src/foundations/styles.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-library/src/text/lang/lang.hpp"
#include "glyve-library/src/text/markup_elems.hpp"
#include "glyve-utils/src/unicode.hpp"

namespace glyve {

namespace {

// Symbols count as text here, so a symbol is accepted wherever a string of quotes is, although the
// cast errors name only the string kind.
bool is_text(const Value& v) noexcept { return v.is(ValueKind::Str) || v.is(ValueKind::Symbol); }

// "expected 2 {noun}s, found {n} {noun}", the plural only above one.
HintedString count_error(std::string_view noun, std::size_t n) {
    Str out("expected 2 ");
    out.append(noun);
    out.append("s, found ");
    out.append(std::to_string(n));
    out.append(" ");
    out.append(noun);
    if (n > 1) out.append("s");
    return hinted_from_message(std::move(out));
}

// The list must not be empty: its first kind is read unconditionally and the others are added to
// it in the order given.
CastInfo kinds(std::initializer_list<ValueKind> ks) {
    CastInfo out = CastInfo::of_kind(*ks.begin());
    for (auto it = ks.begin() + 1; it != ks.end(); ++it) out = cast_info_add(std::move(out), CastInfo::of_kind(*it));
    return out;
}

// Reads one entry of the quotes dictionary. Auto is tested first because `quote_set_from_value`
// rejects it; in the error case `v` has not been moved from, so it can still be described.
HintedResult<Smart<SmartQuoteSet>> set_or_auto(Value v) {
    if (v.is(ValueKind::Auto)) return Smart<SmartQuoteSet>::auto_();
    if (is_text(v) || v.is(ValueKind::Array)) return Smart<SmartQuoteSet>::custom(TRY(quote_set_from_value(std::move(v))));
    return err(cast_info_error(kinds({ValueKind::Array, ValueKind::Str, ValueKind::Auto}), v));
}

// A custom pair becomes a two-item array rather than a joined string, because an array item may be
// longer than one character and `quote_set_from_value` would then miscount the joined text.
Value set_into_value(const Smart<SmartQuoteSet>& set) {
    if (set.is_auto()) return Value::auto_();
    Array pair;
    pair.push_back(Value(set.get().open));
    pair.push_back(Value(set.get().close));
    return Value::from_array(std::move(pair));
}

// The accepted keys, handed to the check for leftover keys in `quotes_from_value`; a key added
// there has to be added here as well.
constexpr std::string_view kDictKeys[2] = {"double", "single"};

// ------------------------------------------------------------- the table

enum class Alt : uint8_t { Either, No, Yes };

// A row applies when the language is one of `langs` (codes separated by
// spaces), the region test passes and the alternative flag fits. The region
// test: whether the region is one of `regions`, with `negate` turning it
// round; a missing region passes exactly when `without` is set.
struct QuoteRow {
    std::string_view langs;
    std::string_view regions;
    bool negate;
    bool without;
    Alt alt;
    QuoteStrings quotes;
};

// Fills both `negate` and `without` in rows with an empty region list. No region is found in an
// empty list, `negate` turns that into a pass, and `without` lets a missing region pass too, so
// such rows ignore the region.
constexpr bool kAny = true;

// The narrow no-break space sits inside the French and Latin guillemets.
constexpr std::array<QuoteRow, 32> kRows = {{
    {"ar", "", kAny, kAny, Alt::No, {"’", "‘", "«", "»"}},
    {"ar", "", kAny, kAny, Alt::Yes, {"’", "‘", "”", "“"}},
    {"he", "", kAny, kAny, Alt::Either, {"’", "’", "”", "”"}},
    {"bg", "", kAny, kAny, Alt::Either, {"’", "’", "„", "“"}},
    {"bs", "", kAny, kAny, Alt::Either, {"’", "’", "”", "”"}},
    {"cs sk sl", "", kAny, kAny, Alt::No, {"‚", "‘", "„", "“"}},
    {"cs sk sl", "", kAny, kAny, Alt::Yes, {"›", "‹", "»", "«"}},
    {"da", "", kAny, kAny, Alt::No, {"‘", "’", "“", "”"}},
    {"da", "", kAny, kAny, Alt::Yes, {"›", "‹", "»", "«"}},
    {"de", "CH LI", false, false, Alt::No, {"‹", "›", "«", "»"}},
    {"de", "CH LI", false, false, Alt::Yes, {"‚", "‘", "„", "“"}},
    {"de", "CH LI", true, true, Alt::No, {"‚", "‘", "„", "“"}},
    {"de", "CH LI", true, true, Alt::Yes, {"›", "‹", "»", "«"}},
    {"el", "", kAny, kAny, Alt::Either, {"‘", "’", "«", "»"}},
    {"es", "ES", false, true, Alt::Either, {"“", "”", "«", "»"}},
    {"es", "ES", true, false, Alt::Either, {"‘", "’", "“", "”"}},
    {"et is lt lv", "", kAny, kAny, Alt::Either, {"‚", "‘", "„", "“"}},
    {"fi sv", "", kAny, kAny, Alt::No, {"’", "’", "”", "”"}},
    {"fi sv", "", kAny, kAny, Alt::Yes, {"’", "’", "»", "»"}},
    {"fr", "CH", false, false, Alt::No, {"‹\u202f", "\u202f›", "«\u202f", "\u202f»"}},
    {"fr", "CH", true, true, Alt::No, {"“", "”", "«\u202f", "\u202f»"}},
    {"fr", "", kAny, kAny, Alt::Yes, {"‘", "’", "“", "”"}},
    {"gl uk", "", kAny, kAny, Alt::Either, {"“", "”", "«", "»"}},
    {"hr", "", kAny, kAny, Alt::Either, {"‘", "’", "„", "”"}},
    {"hu pl ro", "", kAny, kAny, Alt::Either, {"’", "’", "„", "”"}},
    {"it", "", kAny, kAny, Alt::No, {"“", "”", "«", "»"}},
    {"it", "", kAny, kAny, Alt::Yes, {"‘", "’", "“", "”"}},
    {"la", "", kAny, kAny, Alt::No, {"“", "”", "«", "»"}},
    {"la", "", kAny, kAny, Alt::Yes, {"“", "”", "«\u202f", "\u202f»"}},
    {"nb nn no", "", kAny, kAny, Alt::No, {"’", "’", "«", "»"}},
    {"nb nn no", "", kAny, kAny, Alt::Yes, {"‚", "‘", "„", "“"}},
    {"ru", "", kAny, kAny, Alt::Either, {"„", "“", "«", "»"}},
}};

// Used for a two-letter left-to-right language without a matching row, and for every code that is
// not two letters long.
constexpr QuoteStrings kDefaultLtr = {"‘", "’", "“", "”"};
// The left-to-right pairs with opening and closing exchanged.
constexpr QuoteStrings kDefaultRtl = {"’", "‘", "”", "“"};

// Compares whole codes, never parts of them. For "sk" in "cs sk sl", the first pass compares "cs",
// drops three bytes and then matches "sk". The last code has no space after it, so `substr` takes
// the remainder and the loop ends. An empty list contains nothing.
bool listed(std::string_view list, std::string_view code) noexcept {
    while (!list.empty()) {
        const std::size_t space = list.find(' ');
        if (list.substr(0, space) == code) return true;
        if (space == std::string_view::npos) break;
        list.remove_prefix(space + 1);
    }
    return false;
}

// For "de" without the alternative flag, region CH passes the row listing "CH LI" with `negate`
// false. Region AT fails that row and passes the negated one, and a missing region also ends at
// the negated one, through `without`.
bool row_applies(const QuoteRow& row, std::string_view lang, std::optional<Region> region, bool alternative) {
    if (!listed(row.langs, lang)) return false;
    if (row.alt == Alt::No && alternative) return false;
    if (row.alt == Alt::Yes && !alternative) return false;
    if (!region) return row.without;
    return listed(row.regions, region->view()) != row.negate;
}

} // namespace

// Array items are taken as strings of any length, even empty; only the string form is cut into
// characters.
HintedResult<SmartQuoteSet> quote_set_from_value(Value v) {
    if (v.is(ValueKind::Array)) {
        const Array items = v.array();
        if (items.size() != 2) return err(count_error("quote", items.size()));
        Str open = TRY(str_from_value(items[0]));
        Str close = TRY(str_from_value(items[1]));
        return SmartQuoteSet{std::move(open), std::move(close)};
    }
    if (is_text(v)) {
        const Str text = TRY(str_from_value(std::move(v)));
        const std::string_view t = text.view();
        // Byte offsets: `bounds[1]` and `bounds[2]` are the ends of the first and second cluster.
        // For "«»", two bytes each, they become 0, 2, 4, giving the slices 0 to 2 and 2 to 4.
        std::size_t bounds[3] = {0, 0, 0};
        std::size_t count = 0;
        for_each_grapheme(t, GraphemeOrder::Forward, [&](std::size_t, std::size_t end) {
            // Only two ends are stored, which keeps the write inside the array, while counting
            // goes on so that the error reports the full number of characters.
            if (count < 2) bounds[count + 1] = end;
            ++count;
        });
        if (count != 2) return err(count_error("character", count));
        return SmartQuoteSet{Str(t.substr(0, bounds[1])), Str(t.substr(bounds[1], bounds[2] - bounds[1]))};
    }
    return err(cast_info_error(kinds({ValueKind::Array, ValueKind::Str}), v));
}

// A lone string or array sets only the double quotes and leaves the single ones auto, so they
// still follow the language.
HintedResult<SmartQuotes> quotes_from_value(Value v) {
    if (v.is(ValueKind::Auto)) return SmartQuotes::auto_();
    if (is_text(v) || v.is(ValueKind::Array)) {
        SmartQuoteDict dict;
        dict.double_ = Smart<SmartQuoteSet>::custom(TRY(quote_set_from_value(std::move(v))));
        return SmartQuotes::custom(std::move(dict));
    }
    if (v.is(ValueKind::Dict)) {
        // Each known key is taken out of this dictionary, so whatever is left at the end is
        // unexpected. The check for leftovers must therefore come after both takes.
        Dict rest = v.dict();
        SmartQuoteDict dict;
        // The key is looked up before it is taken, so a missing key keeps the auto default and is
        // no error.
        if (rest.get("double")) dict.double_ = TRY(set_or_auto(TRY(dict_take(rest, "double"))));
        if (rest.get("single")) dict.single = TRY(set_or_auto(TRY(dict_take(rest, "single"))));
        TRY(dict_finish_unexpected_keys(rest, std::span<const std::string_view>(kDictKeys)));
        return SmartQuotes::custom(std::move(dict));
    }
    return err(cast_info_error(kinds({ValueKind::Dict, ValueKind::Array, ValueKind::Str, ValueKind::Auto}), v));
}

Value smart_quote_dict_into_value(const SmartQuoteDict& dict) {
    Dict out;
    auto& map = out.make_mut();
    (void)map.insert(Str("double"), set_into_value(dict.double_));
    (void)map.insert(Str("single"), set_into_value(dict.single));
    return Value(std::move(out));
}

// Auto stays auto and does not turn into a dictionary of two autos; `quotes_from_value` reads both
// forms back.
Value smart_quotes_into_value(const SmartQuotes& quotes) {
    return quotes.is_auto() ? Value::auto_() : smart_quote_dict_into_value(quotes.get());
}

// The views for custom pairs point into `custom`, so it must outlive the result; the others point
// at string literals.
QuoteStrings smartquote_table(const SmartQuotes& custom, Lang lang, std::optional<Region> region, bool alternative) {
    QuoteStrings out = lang_text_direction(lang) == Dir::Rtl ? kDefaultRtl : kDefaultLtr;
    if (lang.len == 2) {
        // The first matching row wins, so where two rows could both match, the earlier one
        // decides.
        for (const QuoteRow& row : kRows) {
            if (row_applies(row, lang.view(), region, alternative)) {
                out = row.quotes;
                break;
            }
        }
    } else {
        // Replaces the default chosen by direction, so a three-letter code gets left-to-right
        // quotes whatever its direction.
        out = kDefaultLtr;
    }
    // Single and double are replaced independently: with only a custom double pair, slots 2 and 3
    // change and slots 0 and 1 keep the language's quotes.
    if (custom.is_custom()) {
        if (custom.get().single.is_custom()) {
            out[0] = custom.get().single.get().open.view();
            out[1] = custom.get().single.get().close.view();
        }
        if (custom.get().double_.is_custom()) {
            out[2] = custom.get().double_.get().open.view();
            out[3] = custom.get().double_.get().close.view();
        }
    }
    return out;
}

QuoteStrings smartquote_quotes_in(const StyleChain& styles) {
    // Being a named object, it lets the conditional below yield a reference. With a temporary in
    // its place, the stored quotes would be copied and the returned views would point into that
    // copy.
    static const SmartQuotes kAuto = SmartQuotes::auto_();
    const SmartQuotes* quotes = style_chain_read<SmartQuotes>(styles, SmartQuoteElem::kElement, kSmartQuoteQuotesField);
    const bool alternative = style_get<bool>(styles, SmartQuoteElem::kElement, kSmartQuoteAlternativeField, false);
    const Lang lang = style_get<Lang>(styles, TextElem::kElement, kTextLangField, Lang{});
    const std::optional<Region> region =
        style_get<std::optional<Region>>(styles, TextElem::kElement, kTextRegionField, std::nullopt);
    return smartquote_table(quotes ? *quotes : kAuto, lang, region, alternative);
}

namespace {
void debug_set(DebugFormatter& f, const Smart<SmartQuoteSet>& set) {
    if (set.is_auto()) {
        f.write("Auto");
        return;
    }
    f.tuple("Custom").entry([&] {
        auto s = f.struct_("SmartQuoteSet");
        s.field("open", [&] { f.write_quoted(set.get().open.view()); });
        s.field("close", [&] { f.write_quoted(set.get().close.view()); });
        s.finish();
    }).finish();
}
// The leading 0 or 1 keeps an auto set apart from a custom one, even one with two empty strings.
void hash_set(Sip13Hasher128& h, const Smart<SmartQuoteSet>& set) {
    h.write_u8(set.is_auto() ? 0 : 1);
    if (set.is_custom()) {
        h.write_str(set.get().open.view());
        h.write_str(set.get().close.view());
    }
}
} // namespace

void property_debug(DebugFormatter& f, const SmartQuotes& v) {
    if (v.is_auto()) {
        f.write("Auto");
        return;
    }
    f.tuple("Custom").entry([&] {
        auto s = f.struct_("SmartQuoteDict");
        s.field("double", [&] { debug_set(f, v.get().double_); });
        s.field("single", [&] { debug_set(f, v.get().single); });
        s.finish();
    }).finish();
}
// Double is hashed before single, each with its own tag, so the same pair given as double or as
// single feeds the hash differently.
void property_hash(Sip13Hasher128& h, const SmartQuotes& v) {
    h.write_u8(v.is_auto() ? 0 : 1);
    if (v.is_custom()) {
        hash_set(h, v.get().double_);
        hash_set(h, v.get().single);
    }
}

} // namespace glyve
