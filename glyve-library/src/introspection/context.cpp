#include "glyve-library/src/introspection/context.hpp"

#include <bit>

#include "glyve-library/src/introspection/memo/memo.hpp"

namespace glyve {

HintedString context_unknown_error() {
    HintedString h;
    h.push_back(Str("can only be used when context is known"));
    h.push_back(Str("try wrapping this in a `context` expression"));
    h.push_back(Str("the `context` expression should wrap everything that depends on this function"));
    return h;
}

HintedResult<Location> Context::location() const {
    if (location_) return *location_;
    return err(context_unknown_error());
}

HintedResult<StyleChain> Context::styles() const {
    if (styles_) return *styles_;
    return err(context_unknown_error());
}

HintedResult<std::monostate> Context::introspect_check() const {
    if (location_ || styles_) return std::monostate{};
    return err(context_unknown_error());
}

namespace {

void hinted_hash(const HintedString& error, Sip13Hasher128& h) {
    h.write_len(error.size());
    for (const Str& s : error) h.write_str(s.view());
}

} // namespace

void style_chain_hash(const StyleChain& chain, Sip13Hasher128& h) {
    // Every memo key of layout hashes a chain, often of a hundred entries.
    // The entries' cached hashes are random already, so folding them into
    // two lanes (a multiply and a rotation each, a bijection of the lane for
    // every entry, so the order counts) does what a hasher round per word
    // would at a fraction of the cost; the hasher takes the count and the
    // lanes. Only the entries count, not how they are split into links.
    uint64_t count = 0;
    uint64_t lo = 0x243f6a8885a308d3ULL;
    uint64_t hi = 0x13198a2e03707344ULL;
    for (const StyleChain* link = &chain; link; link = link->outer) {
        for (std::size_t i = 0; i < link->len; ++i) {
            const Hash128 e = style_entry_hash(link->entries[i]);
            lo = std::rotl((lo ^ e.lo) * 0x9fb21c651e98df25ULL, 29);
            hi = std::rotl((hi ^ e.hi) * 0xd6e8feb86659fd93ULL, 31);
        }
        count += link->len;
    }
    h.write_len(count);
    h.write_u64(lo);
    h.write_u64(hi);
}

Hash128 context_location_answer_hash(const HintedResult<Location>& answer) {
    Sip13Hasher128 h;
    if (answer) {
        h.write_u64(0);
        h.write_u64(answer.value().lo);
        h.write_u64(answer.value().hi);
    } else {
        h.write_u64(1);
        hinted_hash(answer.error(), h);
    }
    return h.finish128();
}

Hash128 context_styles_answer_hash(const HintedResult<StyleChain>& answer) {
    Sip13Hasher128 h;
    h.write_u64(answer ? 1 : 0);
    if (answer) style_chain_hash(answer.value(), h);
    return h.finish128();
}

Hash128 context_check_answer_hash(const HintedResult<std::monostate>& answer) {
    Sip13Hasher128 h;
    if (answer) {
        h.write_u64(0);
    } else {
        h.write_u64(1);
        hinted_hash(answer.error(), h);
    }
    return h.finish128();
}

HintedResult<Location> tracked_context_location(Tracked<Context> context) {
    HintedResult<Location> answer = context->location();
    if (context.recording()) memo::record(context, memo::Slot::Context, 0, {}, context_location_answer_hash(answer));
    return answer;
}

HintedResult<StyleChain> context_styles(Tracked<Context> context) {
    HintedResult<StyleChain> answer = context->styles();
    if (context.recording()) memo::record(context, memo::Slot::Context, 1, {}, context_styles_answer_hash(answer));
    return answer;
}

HintedResult<std::monostate> context_introspect_check(Tracked<Context> context) {
    HintedResult<std::monostate> answer = context->introspect_check();
    if (context.recording()) memo::record(context, memo::Slot::Context, 2, {}, context_check_answer_hash(answer));
    return answer;
}

} // namespace glyve
