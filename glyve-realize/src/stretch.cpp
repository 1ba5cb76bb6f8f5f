// A document's long top-level sequence realized in stretches of a few
// parts, a part ending with a paragraph break (a list's items run on over
// breaks: its part goes on to what ends the list), kept across passes and
// compiles (cache "realize stretch"). An edit changes one stretch; the
// others come back as they were realized, with their start and end tags and
// their elements' locations, while their reads of the introspector and the
// world still answer the same and the locator counts their keys as it did.
//
// A stretch is realized apart, on a realizer of its own whose arenas the
// cache entry keeps, under a copy of the sequence's chain, so that its
// pairs outlive the realization that made them. Only a stretch that stands
// alone is kept: it ends with no group open, puts no page break at the top
// level and sets no document metadata. Any other is realized in place, as
// without the cache.

#include <algorithm>
#include <utility>
#include <vector>

#include "glyve-library/src/foundations/parbreak.hpp"
#include "glyve-library/src/foundations/sequence.hpp"
#include "glyve-library/src/introspection/memo/memo.hpp"
#include "glyve-library/src/introspection/tag_elem.hpp"
#include "glyve-library/src/layout/pagebreak.hpp"
#include "glyve-library/src/model/enum.hpp"
#include "glyve-library/src/model/list.hpp"
#include "glyve-library/src/model/terms.hpp"
#include "glyve-library/src/text/markup_elems.hpp"
#include "glyve-realize/src/realizer.hpp"
#include "glyve/src/engine_memo.hpp"

namespace glyve::realize_detail {

namespace {

// Sequences this long are realized in stretches; a shorter one gains less
// than its stretches cost.
constexpr std::size_t kStretchedSequence = 32;

// A chain with copies of its lists, owned: what is realized under it may
// outlive the lists and links it was copied from.
struct CopiedChain final : ArenaHeld {
    StableList<Styles> lists;
    StableList<StyleChain> links;
    StyleChain head;
};

IntrusivePtr<const CopiedChain> copy_chain(const StyleChain& chain) {
    auto out = make_counted<CopiedChain>();
    std::vector<const StyleChain*> path;
    for (const StyleChain* link = &chain; link; link = link->outer) path.push_back(link);
    const StyleChain* outer = nullptr;
    for (std::size_t i = path.size(); i-- > 0;) {
        Styles list;
        for (std::size_t k = 0; k < path[i]->len; ++k) list.push_back(path[i]->entries[k]);
        out->lists.push_back(std::move(list));
        const StyleChain link(out->lists.back(), outer);
        if (i == 0) {
            out->head = link;
        } else {
            out->links.push_back(link);
            outer = &out->links.back();
        }
    }
    return IntrusivePtr<const CopiedChain>(std::move(out));
}

// A key the stretch located elements under: the count the locator had for
// it when the stretch began, and how many it took.
struct Located {
    Hash128 key;
    uint64_t first = 0;
    uint64_t uses = 0;
};

struct RealizedStretch final : ArenaHeld {
    // False for a stretch that does not stand alone: realized in place.
    bool kept = false;
    // The pairs point into these copies of the stretch's children, into the
    // arenas and into the copied chain.
    std::vector<Content> children;
    IntrusivePtr<const CopiedChain> chain;
    Arenas arenas;
    std::vector<Pair> pairs;
    std::vector<Located> located;
    bool may_attach = false;
    bool saw_parbreak = false;
};
using StretchRef = IntrusivePtr<const RealizedStretch>;

std::size_t stretch_weight(const RealizedStretch& s) noexcept {
    // Each made content or list stands for a block of its own.
    constexpr std::size_t kMade = 192;
    return sizeof(RealizedStretch) + s.pairs.capacity() * sizeof(Pair) + s.children.size() * sizeof(Content) +
           s.located.capacity() * sizeof(Located) + (s.arenas.content.size() + s.arenas.styles.size()) * kMade +
           s.arenas.bump.bytes();
}

std::vector<Located> located_of(const std::vector<std::pair<Hash128, uint64_t>>& journal) {
    std::vector<Located> out;
    for (const auto& [key, d] : journal) {
        auto it = std::find_if(out.begin(), out.end(), [&](const Located& l) { return l.key == key; });
        if (it == out.end()) out.push_back(Located{key, d, 1});
        else ++it->uses;
    }
    return out;
}

bool locator_agrees(const SplitLocator& locator, const std::vector<Located>& located) {
    return std::all_of(located.begin(), located.end(),
                       [&](const Located& l) { return locator.count(l.key) == l.first; });
}

// What the stretches of one sequence share: its chain's hash, and the one
// copy of a chain of that hash that every sequence under it is realized
// under, so that stretches realized in different compiles share their outer
// lists by address, as the pairs of one realization do: layout compares
// chains by address before it compares their entries, and keys mark a chain
// that repeats the last one's.
struct SequenceState {
    Hash128 chain_hash;
    IntrusivePtr<const CopiedChain> chain;
};

SequenceState sequence_state(const StyleChain& styles) {
    static auto* cache = new memo::Cache<IntrusivePtr<const CopiedChain>>("realize stretch chain");
    Sip13Hasher128 h;
    style_chain_hash(styles, h);
    SequenceState out{h.finish128(), {}};
    out.chain = memo::memoized_pure(*cache, out.chain_hash, [&] { return copy_chain(styles); });
    return out;
}

Done realize_in_place(Realizer& r, std::span<const Content> children, StyleChain styles) {
    for (const Content& child : children) TRY(realize_one(r, &child, styles));
    return std::monostate{};
}

void take_over(Realizer& r, const StretchRef& s) {
    r.sink.insert(r.sink.end(), s->pairs.begin(), s->pairs.end());
    r.may_attach = s->may_attach;
    r.saw_parbreak = s->saw_parbreak;
    r.arenas.held.push_back(s);
}

// The stretch realized apart, recording into `h`; the locator counts what
// it located when it is kept, and is as it was before otherwise.
StretchRef realize_apart(Realizer& r, std::span<const Content> children, const SequenceState& seq,
                         const memo::Handles& h) {
    auto out = make_counted<RealizedStretch>();
    out->children.assign(children.begin(), children.end());
    out->chain = seq.chain;
    // Its own sink, handed on only when the stretch is kept: one realized
    // in place again reports what it finds there.
    Sink sink;
    Engine engine = engine_of_handles(h, r.engine.library);
    engine.sink = TrackedSink(sink);
    DocumentMeta meta = *r.kind.document;
    RealizeKind kind = r.kind;
    kind.document = &meta;
    kind.breaks = nullptr;
    Realizer sub{kind, {}, engine, r.locator, out->arenas, r.rules};
    sub.outside = r.outside;
    sub.may_attach = r.may_attach;
    sub.saw_parbreak = r.saw_parbreak;
    sub.in_stretch = true;

    std::vector<std::pair<Hash128, uint64_t>> journal;
    struct Unjournal {
        SplitLocator& locator;
        ~Unjournal() { locator.set_journal(nullptr); }
    } unjournal{r.locator};
    r.locator.set_journal(&journal);
    const Done done = realize_in_place(sub, out->children, out->chain->head);

    const bool alone = done && sub.open == 0 && !sub.spoiled && sub.outside == r.outside &&
                       meta.locale.has_value() == r.kind.document->locale.has_value();
    if (!alone) {
        for (std::size_t i = journal.size(); i-- > 0;) r.locator.set_count(journal[i].first, journal[i].second);
        return StretchRef(make_counted<RealizedStretch>());
    }
    out->kept = true;
    out->pairs = std::move(sub.sink);
    out->located = located_of(journal);
    out->may_attach = sub.may_attach;
    out->saw_parbreak = sub.saw_parbreak;
    memo::tracked_sink_join(h.sink, sink);
    return StretchRef(std::move(out));
}

Done realize_stretch(Realizer& r, std::span<const Content> children, const SequenceState& seq) {
    static auto* cache = new memo::Cache<StretchRef>("realize stretch");
    Sip13Hasher128 key;
    key.write_hash128(r.engine.library.hash());
    key.write_hash128(seq.chain_hash);
    key.write_bool(r.outside);
    key.write_bool(r.may_attach);
    key.write_bool(r.saw_parbreak);
    key.write_len(children.size());
    for (const Content& child : children) content_hash(child, key);
    const Hash128 k = key.finish128();
    const memo::Handles handles = engine_memo_handles(r.engine);

    if (IntrusivePtr<memo::EntryBase> hit = cache->find_valid(k, handles)) {
        const StretchRef& s = memo::entry_result(*cache, *hit);
        if (!s->kept) {
            cache->note_hit(*hit);
            return realize_in_place(r, children, seq.chain->head);
        }
        if (locator_agrees(r.locator, s->located) && s->chain == seq.chain) {
            cache->note_hit(*hit);
            memo::detail::replay_hit(hit->recording, handles);
            for (const Located& l : s->located) r.locator.set_count(l.key, l.first + l.uses);
            take_over(r, s);
            return std::monostate{};
        }
        // What stands before it now counts its elements' keys otherwise (one
        // more like heading shown before it), or its chain's copy was made
        // anew: it is realized again, and the new entry serves from the next
        // compile on. An entry another place of equal content has just used
        // stays.
        memo::forget_unless_used_now(*cache, k, *hit);
    }
    cache->note_miss();
    auto entry = make_counted<memo::Entry<StretchRef>>(handles.parents());
    StretchRef made = realize_apart(r, children, seq, handles.recording_into(&entry->recording));
    entry->recording.seal();
    entry->weight = memo::detail::entry_weight(*entry, sizeof(StretchRef) + stretch_weight(*made));
    entry->result.emplace(made);
    memo::detail::stamp_use(*entry);
    cache->insert(k, IntrusivePtr<memo::EntryBase>(std::move(entry)));
    if (!made->kept) return realize_in_place(r, children, seq.chain->head);
    take_over(r, made);
    return std::monostate{};
}

bool is_filler(const Content& c) { return content_is<SpaceElem>(c) || content_is<ParbreakElem>(c); }

bool is_item(const Content& c) {
    return content_is<ListItem>(c) || content_is<EnumItem>(c) || content_is<TermItem>(c);
}

// The end of the part from `i`: past the next paragraph break that does not
// follow a list item (a list runs on over a break to its next item), else
// the sequence's end.
std::size_t part_end(std::span<const Content> children, std::size_t i) {
    std::size_t end = i;
    while (end < children.size()) {
        if (!content_is<ParbreakElem>(children[end])) {
            ++end;
            continue;
        }
        std::size_t last = end;
        while (last > i && is_filler(children[last - 1])) --last;
        ++end;
        if (last == i || !is_item(children[last - 1])) break;
    }
    return end;
}

// A long sequence, maybe under styles: what set and show rules make of
// the rest of a document.
bool holds_long_sequence(const Content& c) {
    const Content* inner = &c;
    while (content_is<StyledElem>(*inner)) inner = &content_fields<StyledElem>(*inner).child;
    return content_is<SequenceElem>(*inner) &&
           content_fields<SequenceElem>(*inner).children.size() >= kStretchedSequence;
}

// A part realized in place, in a stretch of its own: one with a page break
// at the top level, which is for the whole document to see (the runs it
// closes start as soon as it is realized), or with a long sequence, which
// is realized in stretches of its own.
bool holds_page_break(std::span<const Content> part) {
    return std::any_of(part.begin(), part.end(), [](const Content& c) { return content_is<PagebreakElem>(c); });
}

bool stays_in_place(std::span<const Content> part) {
    return holds_page_break(part) || std::any_of(part.begin(), part.end(), holds_long_sequence);
}

// Stretches take a few parts each, so that what every stretch costs is paid
// a few times less often; where one ends depends on its last part's content
// alone, so that an edit moves no other stretch's end.
constexpr uint64_t kPartsPerStretch = 8;
constexpr std::size_t kMostParts = 32;

bool ends_stretch(std::span<const Content> part) {
    for (std::size_t k = part.size(); k-- > 0;) {
        if (is_filler(part[k])) continue;
        return content_data_hash(part[k]).lo % kPartsPerStretch == 0;
    }
    return false;
}

} // namespace

Done realize_sequence(Realizer& r, std::span<const Content> children, StyleChain styles) {
    if (r.kind.tag != RealizeKind::Tag::Document || !r.kind.document || r.in_stretch ||
        children.size() < kStretchedSequence || !memo::enabled())
        return realize_in_place(r, children, styles);
    const SequenceState seq = sequence_state(styles);
    // Stretches taken over give the locator their keys' counts one by one
    // (about one located element for every two children).
    r.locator.reserve(children.size() / 2);
    r.arenas.held.push_back(seq.chain);
    const StyleChain& shared = seq.chain->head;
    std::size_t i = 0;
    while (i < children.size()) {
        // A group open here goes on into what follows.
        if (r.open != 0) {
            TRY(realize_one(r, &children[i], shared));
            ++i;
            continue;
        }
        std::size_t end = i;
        bool in_place = false;
        for (std::size_t parts = 0; end < children.size();) {
            const std::size_t next = part_end(children, end);
            const std::span<const Content> part = children.subspan(end, next - end);
            if (stays_in_place(part)) {
                if (end == i) {
                    end = next;
                    in_place = true;
                }
                break;
            }
            end = next;
            if (++parts == kMostParts || ends_stretch(part)) break;
        }
        const std::span<const Content> stretch = children.subspan(i, end - i);
        if (in_place || std::all_of(stretch.begin(), stretch.end(), is_filler)) {
            TRY(realize_in_place(r, stretch, shared));
            // A run is known to end at its break only once something other
            // than a break follows: the watch hears of the part a break
            // begins as well, or the run before the last break would wait
            // for the end of the document.
            if (r.open == 0 && r.kind.breaks && holds_page_break(stretch)) r.kind.breaks->at_break(r.sink);
        } else {
            TRY(realize_stretch(r, stretch, seq));
        }
        i = end;
    }
    return std::monostate{};
}

} // namespace glyve::realize_detail
