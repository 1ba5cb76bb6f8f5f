#pragma once
// Hyphenation points of single words: Liang's pattern matcher over the
// pattern sets packed at build time (glyve-assets/src/hyph_data.hpp).
//
// A word is lower-cased character by character (simple case mapping), so
// its characters keep their count; the exception words of the set are
// looked up first and, when the word is one of them, give its points alone;
// otherwise every pattern that matches inside ".word." raises the levels
// between letters, and an odd level allows a point. No point lies closer
// to the start than the set's `left_min` characters or to the end than its
// `right_min`. Words of up to 256 characters are handled in stack buffers
// and allocate nothing; longer ones use the heap. The sets are read in
// place: nothing is parsed or loaded at start-up.

#include <cstddef>
#include <optional>
#include <string_view>
#include <type_traits>

namespace glyve {

struct HyphPatternSet;

// A pattern language: one packed set.
struct HyphLang {
    const HyphPatternSet* set = nullptr;
    friend bool operator==(const HyphLang&, const HyphLang&) = default;
};

// The pattern language of a two-letter code of the language table (nb, nn
// and no share one set); none for any other text, and for the codes of the
// table that have no patterns.
std::optional<HyphLang> hyph_lang_for_code(std::string_view code) noexcept;

// Calls `fn(ctx, byte, chars)` for each hyphenation point of `word`, in
// order: the byte offset of the point in `word` and the number of
// characters before it. `word` should be one word of letters; anything
// else simply finds few or no patterns.
void hyphenate_word(std::string_view word, HyphLang lang, void (*fn)(void* ctx, std::size_t byte, std::size_t chars),
                    void* ctx);
template <class F>
void for_each_hyphen_point(std::string_view word, HyphLang lang, F&& fn) {
    hyphenate_word(word, lang, [](void* ctx, std::size_t byte, std::size_t chars) {
        (*static_cast<std::remove_reference_t<F>*>(ctx))(byte, chars);
    }, static_cast<void*>(&fn));
}

} // namespace glyve
