#pragma once
// Smart quotes: the custom quotes a document may give (`SmartQuoteDict`),
// their casts and value form, the built-in table of quote characters per
// language, region and alternative flag, and the read of the four quotes in
// effect at a point of the style chain.
//
// The table is a constexpr array of UTF-8 views; the chain read hands out
// views into it or into the custom dictionary stored in the chain, so they
// live as long as the chain does. Only two-letter language codes have rows;
// a three-letter code gets the first (left-to-right) default.

#include <array>
#include <optional>
#include <string_view>

#include "glyve-library/src/foundations/cast.hpp"
#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/lang.hpp"
#include "glyve-library/src/foundations/smart.hpp"
#include "glyve-utils/src/hash.hpp"

namespace glyve {

struct StyleChain;

struct SmartQuoteSet {
    Str open;
    Str close;
    friend bool operator==(const SmartQuoteSet&, const SmartQuoteSet&) = default;
};

// Auto stands for the language's quotes of that kind.
struct SmartQuoteDict {
    Smart<SmartQuoteSet> double_ = Smart<SmartQuoteSet>::auto_();
    Smart<SmartQuoteSet> single = Smart<SmartQuoteSet>::auto_();
    friend bool operator==(const SmartQuoteDict&, const SmartQuoteDict&) = default;
};

// What the element's `quotes` holds when set: auto or a dictionary.
using SmartQuotes = Smart<SmartQuoteDict>;

// Single opening, single closing, double opening, double closing.
using QuoteStrings = std::array<std::string_view, 4>;

// auto; a string or array as the double set; a dictionary of "double" and
// "single". The cast error names dictionary, array, string and auto.
HintedResult<SmartQuotes> quotes_from_value(Value value);
// Exactly two grapheme clusters of a string, or an array of two strings.
HintedResult<SmartQuoteSet> quote_set_from_value(Value value);
// A dictionary with "double" then "single", each auto or (open, close).
Value smart_quote_dict_into_value(const SmartQuoteDict& dict);
Value smart_quotes_into_value(const SmartQuotes& quotes);

// The built-in quotes, with the custom pairs of `custom` in place of their
// kind.
QuoteStrings smartquote_table(const SmartQuotes& custom, Lang lang, std::optional<Region> region, bool alternative);
// The quotes in effect: the element's `quotes` and `alternative` and the
// text's `lang` and `region` read from the chain.
QuoteStrings smartquote_quotes_in(const StyleChain& styles);

void property_debug(DebugFormatter& f, const SmartQuotes& v);
void property_hash(Sip13Hasher128& h, const SmartQuotes& v);

} // namespace glyve
