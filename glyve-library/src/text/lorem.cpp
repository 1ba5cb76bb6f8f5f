/*
 * Produces blind text by walking a chain of word pairs and exposes it as the native function
 * `lorem`. The first request builds the chain from the corpus, and later ones share it read-only.
 * `lorem_wrapper` takes the word count from the arguments, checks it against the limit and hands
 * it to `lorem_text`, which draws the words, sets capitals and closes the text with a full stop.
 * The random state is local to each call, so calls do not influence one another.
 */
#include "glyve-library/src/text/lorem.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/limits.hpp"
#include "glyve-utils/src/fault.hpp"

namespace glyve {

// The generator walks a word chain built from a pseudo-Latin corpus written
// for this program: each pair of consecutive corpus words (the corpus read
// as a ring, so every pair has a successor) leads to the words that follow
// it there. From the pair "lorem ipsum" it draws each next word with
// SplitMix64, seeded with one fixed constant at every call, as `next() %
// count` (the standard distributions differ between libraries). A word after
// one ending in ".", "?" or "!" starts with a capital, and the last word
// ends with "." in place of its own punctuation.

namespace {

// Words are split at single spaces, so each literal but the last must end with one; otherwise the
// last word of a line would merge with the first of the next. Punctuation is part of a word:
// "elit", "elit," and "elit." are three vocabulary entries. The plain words "lorem" and "ipsum"
// must stay next to each other somewhere, since the walk starts from that pair. An edit here can
// change the generated text for a given count.
constexpr std::string_view kCorpus =
    "lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor incidunt ut labore et "
    "dolore magna aliqua. ut enim ad minim veniam, quis nostrud exercitation ullamco laboris nisi ut aliquip "
    "ex ea commodo consequat. duis aute irure dolor in reprehenderit in voluptate velit esse cillum dolore eu "
    "fugiat nulla pariatur. excepteur sint occaecat cupidatat non proident, sunt in culpa qui officia deserunt "
    "mollit anim id est laborum. curabitur pretium tincidunt lacus, nulla gravida orci a odio. nullam varius, "
    "turpis et commodo pharetra, est eros bibendum elit, nec luctus magna felis sollicitudin mauris. integer in "
    "mauris eu nibh euismod gravida. duis ac tellus et risus vulputate vehicula. donec lobortis risus a elit. "
    "etiam tempor, ut ullamcorper ligula eu tempor congue, eros est euismod turpis, id tincidunt sapien risus "
    "a quam. maecenas fermentum consequat mi. donec fermentum? pellentesque malesuada nulla a mi. duis sapien "
    "sem, aliquet nec, commodo eget, consequat quis, neque. aliquam faucibus, elit ut dictum aliquet, felis "
    "nisl adipiscing sapien, sed malesuada diam lacus eget erat. cras mollis scelerisque nunc. nullam arcu. "
    "aliquam consequat. curabitur augue lorem, dapibus quis, laoreet et, pretium ac, nisi. aenean magna nisl, "
    "mollis quis, molestie eu, feugiat in, orci. in hac habitasse platea dictumst! fusce convallis, mauris "
    "imperdiet gravida bibendum, nisl turpis suscipit mauris, sed placerat ipsum urna sed risus. in convallis "
    "tellus a mauris. curabitur non elit ut libero tristique sodales. mauris a lacus. donec mattis semper leo. "
    "in hac habitasse platea dictumst. vivamus facilisis diam at odio. mauris dictum, nisi eget consequat "
    "elementum, lacus ligula molestie metus, non feugiat orci magna ac sem. donec turpis. donec vitae metus. "
    "morbi tristique neque eu mauris. quisque gravida ipsum non sapien. proin turpis lacus, scelerisque vitae, "
    "elementum at, lobortis ac, quam. aliquam dictum eleifend risus. in hac habitasse platea dictumst. etiam "
    "sit amet diam. suspendisse odio. suspendisse at purus? ut augue et tortor, tincidunt volutpat, ornare "
    "non, luctus sed, pede. vestibulum ante ipsum primis in faucibus orci luctus et ultrices posuere cubilia "
    "curae; phasellus placerat, sapien nec pretium, velit augue venenatis nunc, vitae consectetur massa lectus "
    "eu est. sed gravida quam nec ante porttitor scelerisque. praesent blandit, ante eu commodo tincidunt, "
    "orci nulla luctus libero, ut sodales purus felis a tortor. quare tandem nobis, amice, tacere placet?";

// The corpus as word ids, with the vocabulary and the successor lists of
// every pair. Built once.
struct Chain {
    std::vector<std::string_view> vocabulary;
    // A list keeps duplicates, which weights the draw. The pair "habitasse platea" occurs three
    // times and holds "dictumst!", "dictumst.", "dictumst.", so the full stop is picked for two of
    // the three remainders.
    std::unordered_map<uint64_t, std::vector<uint32_t>> successors; // key: (first id << 32) | second id
    uint32_t lorem = 0;
    uint32_t ipsum = 0;
};

// Widening `a` before the shift is needed, because shifting a 32-bit value by 32 is undefined. For
// ids 1 and 2 the key is 0x1'0000'0002, so the order of the pair counts.
uint64_t pair_key(uint32_t a, uint32_t b) noexcept { return (uint64_t{a} << 32) | b; }

// The function-local static is initialised once even when several threads arrive together. The
// views in the vocabulary point into `kCorpus`, which has static storage, so they stay valid for
// the whole run.
const Chain& chain() {
    static const Chain kChain = [] {
        Chain c;
        std::unordered_map<std::string_view, uint32_t> ids;
        std::vector<uint32_t> words;
        std::size_t pos = 0;
        while (pos < kCorpus.size()) {
            std::size_t end = kCorpus.find(' ', pos);
            if (end == std::string_view::npos) end = kCorpus.size();
            const std::string_view w = kCorpus.substr(pos, end - pos);
            // A doubled space in the corpus would show up here as an empty word. The upper bound
            // is what the word limit in the header relies on.
            GLV_ASSERT(!w.empty() && w.size() <= 15, "corpus words are 1 to 15 bytes");
            // A new word gets the current vocabulary size as its id and is pushed right after, so
            // ids are dense and `vocabulary[id]` finds the word. A repeated word keeps its first
            // id.
            const auto [it, fresh] = ids.try_emplace(w, static_cast<uint32_t>(c.vocabulary.size()));
            if (fresh) c.vocabulary.push_back(w);
            words.push_back(it->second);
            pos = end + 1;
        }
        const std::size_t n = words.size();
        for (std::size_t i = 0; i < n; ++i) {
            // The modulo closes the ring: "tacere placet?" leads to "lorem", and "placet? lorem"
            // leads to "ipsum". Without it the walk could reach the end of the corpus and find no
            // successors.
            c.successors[pair_key(words[i], words[(i + 1) % n])].push_back(words[(i + 2) % n]);
        }
        c.lorem = ids.at("lorem");
        c.ipsum = ids.at("ipsum");
        return c;
    }();
    return kChain;
}

// The state advances by a fixed step and wraps as unsigned arithmetic does; the output is mixed
// from a copy. Changing a constant or a shift changes the drawn words.
struct SplitMix64 {
    uint64_t state;
    uint64_t next() noexcept {
        uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
};

constexpr uint64_t kSeed = 0x5eed'1a7e'0f0c'a11dULL;

// Needs a non-empty word, which the assertion in `chain` ensures. A comma, semicolon or colon does
// not end a sentence.
bool ends_sentence(std::string_view w) noexcept {
    const char last = w.back();
    return last == '.' || last == '?' || last == '!';
}
bool is_punct(char c) noexcept { return c == '.' || c == ',' || c == '?' || c == '!' || c == ';' || c == ':'; }

// Notes the position before appending, so that the first letter of the new word can be raised in
// place. Only ASCII a to z is changed, independent of the locale.
void append_word(std::string& out, std::string_view w, bool capital) {
    const std::size_t at = out.size();
    out.append(w);
    if (capital && out[at] >= 'a' && out[at] <= 'z') out[at] = static_cast<char>(out[at] - 'a' + 'A');
}

} // namespace

Str lorem_text(std::size_t words) {
    GLV_ASSERT(words <= kLoremMaxWords, "lorem count checked by the caller");
    // Without this early return, zero words would come out as a lone ".".
    if (words == 0) return Str();
    const Chain& c = chain();
    // A fresh generator per call makes a shorter text the beginning of a longer one, apart from
    // the final punctuation.
    SplitMix64 rng{kSeed};
    std::string out;
    out.reserve(words * 8);
    uint32_t a = c.lorem;
    uint32_t b = c.ipsum;
    bool capital = true;
    for (std::size_t i = 0; i < words; ++i) {
        uint32_t w;
        if (i == 0) {
            w = a;
        } else if (i == 1) {
            w = b;
        } else {
            // The lookup cannot miss: `b` was drawn as a word that follows in the corpus, so the
            // pair is one of those recorded in the ring.
            const std::vector<uint32_t>& next = c.successors.at(pair_key(a, b));
            w = next[rng.next() % next.size()];
            a = b;
            b = w;
        }
        if (i > 0) out.push_back(' ');
        const std::string_view text = c.vocabulary[w];
        append_word(out, text, capital);
        capital = ends_sentence(text);
    }
    while (!out.empty() && is_punct(out.back())) out.pop_back();
    // Gives exactly one closing full stop. Five words are "Lorem ipsum dolor sit amet," after the
    // loop, since each of these pairs has a single successor; the comma is dropped and the result
    // is "Lorem ipsum dolor sit amet."
    out.push_back('.');
    return Str(out);
}

namespace {

SourceResult<Value> lorem_wrapper(Engine&, Tracked<Context>, Args& args) {
    Spanned<Usize> words = TRY(args_expect_spanned<Usize>(args, "words"));
    TRY(args_finish(args));
    // Turns an excessive count into an error at the argument before `lorem_text` would hit its
    // assertion. The limit itself is allowed: 16'777'216 words of up to 16 bytes with their space
    // make at most 268'435'456 bytes.
    if (words.value.value > kLoremMaxWords) return err(hinted_error_at(words.span, size_limit_message("string")));
    return Value(lorem_text(words.value.value));
}

std::vector<ParamInfo> lorem_params() {
    return {param_positional("words", "The length of the blind text in words.", CastInfo::of_kind(ValueKind::Int))};
}
CastInfo lorem_returns() { return CastInfo::of_kind(ValueKind::Str); }

// Constant-initialised, so other static initialisers can use it in whatever order they run.
// Parameters and return type are given as functions because their descriptions are built at run
// time.
constinit const NativeFunc kLorem{
    .name = "lorem",
    .title = "Blind Text",
    .docs = "Creates blind text.",
    .qualified_name = "lorem",
    .definition_path = "glyve-library/src/text/lorem.cpp",
    .wrapper = &lorem_wrapper,
    .build_params = &lorem_params,
    .build_returns = &lorem_returns,
};

} // namespace

const NativeFunc& lorem_native() { return kLorem; }

} // namespace glyve
