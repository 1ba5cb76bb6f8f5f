// Grouping rules and spaces: consecutive elements that belong together are
// collected in the sink and replaced by one element when their group
// closes; runs of text are searched for text show rules first.

#include <algorithm>

#include "glyve-html/src/placeholders.hpp"
#include "glyve-library/src/foundations/parbreak.hpp"
#include "glyve-library/src/foundations/sequence.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-library/src/introspection/tag_elem.hpp"
#include "glyve-library/src/layout/placeholders.hpp"
#include "glyve-library/src/layout/spacing.hpp"
#include "glyve-library/src/model/markup_elems.hpp"
#include "glyve-library/src/model/placeholders.hpp"
#include "glyve-library/src/model/terms.hpp"
#include "glyve-library/src/text/markup_elems.hpp"
#include "glyve-realize/src/realizer.hpp"

namespace glyve::realize_detail {

namespace {

template <class E>
bool is(const Content& c) {
    return content_is<E>(c);
}

bool html_inline(const Content& c) {
    return is<HtmlElem>(c) && html_tag_is_inline(content_fields<HtmlElem>(c).tag.view());
}

// ---------------------------------------------------------------- the rules

Class classify_text(const Content& c) {
    // A trigger can open a group and marks how far it reaches. An inner element joins a group that
    // is already open, and those behind the last trigger are handed back by close_group. A space
    // therefore never starts a text run.
    if (is<TextElem>(c) || is<LinebreakElem>(c) || is<SmartQuoteElem>(c)) return Class::Trigger;
    if (is<SpaceElem>(c)) return Class::Inner;
    return Class::None;
}

// The inline test has to come before the plain HtmlElem test, or inline tags would split the
// paragraph too. Block-level HTML may enter an open group as Split, and close_innermost_group then
// builds separate paragraphs around it.
Class classify_par(const Content& c) {
    if (is<TextElem>(c) || is<HElem>(c) || is<LinebreakElem>(c) || is<SmartQuoteElem>(c) || is<InlineElem>(c) ||
        is<BoxElem>(c) || html_inline(c))
        return Class::Trigger;
    if (is<SpaceElem>(c)) return Class::Inner;
    if (is<HtmlElem>(c)) return Class::Split;
    return Class::None;
}

Class classify_cites(const Content& c) {
    if (is<CiteElem>(c)) return Class::Trigger;
    if (is<SpaceElem>(c)) return Class::Inner;
    return Class::None;
}

// A paragraph break between items is held as Inner instead of ending the list, because build_list
// reads it as the sign of a loose list.
template <class Item>
Class classify_items(const Content& c) {
    if (is<Item>(c)) return Class::Trigger;
    if (is<SpaceElem>(c) || is<ParbreakElem>(c)) return Class::Inner;
    return Class::None;
}

bool interrupt_all(const Element&) { return true; }
bool interrupt_par(const Element& e) { return &e == &ParElem::kElement || &e == &AlignElem::kElement; }
bool interrupt_cites(const Element& e) {
    return &e == &CiteGroup::kElement || &e == &ParElem::kElement || &e == &AlignElem::kElement;
}
template <class List>
bool interrupt_list(const Element& e) {
    return &e == &List::kElement || &e == &AlignElem::kElement;
}

// Declared ahead because the constexpr rules below take these addresses. A builder is called with
// its group already popped and the group's elements at the end of the sink, from start on.
Done close_text_run(Realizer& r, std::size_t start);
Done build_paragraph(Realizer& r, std::size_t start);
Done build_cite_group(Realizer& r, std::size_t start);
template <class Item, class List>
Done build_list(Realizer& r, std::size_t start);

// The number is the priority: a trigger opens a group inside the innermost open one only when its
// own number is larger. A paragraph (1) can hold a citation group (2), and that a text run (3), so
// the numbers rise from the outermost group inwards. The last flag tells close_group whether tags
// stay within the group.
constexpr GroupRule kTextRule{&classify_text, &interrupt_all, &close_text_run, 3, true};
constexpr GroupRule kParRule{&classify_par, &interrupt_par, &build_paragraph, 1, true};
constexpr GroupRule kCitesRule{&classify_cites, &interrupt_cites, &build_cite_group, 2, false};
constexpr GroupRule kListRule{&classify_items<ListItem>, &interrupt_list<ListElem>, &build_list<ListItem, ListElem>, 2,
                              false};
constexpr GroupRule kEnumRule{&classify_items<EnumItem>, &interrupt_list<EnumElem>, &build_list<EnumItem, EnumElem>, 2,
                              false};
constexpr GroupRule kTermsRule{&classify_items<TermItem>, &interrupt_list<TermsElem>,
                               &build_list<TermItem, TermsElem>, 2, false};

// Text comes before paragraphs because both are triggered by the same text elements and
// try_grouping takes the first match. The paragraph group over text is opened later by
// close_text_run, once the run is known to hold no match.
constexpr const GroupRule* kBlockRules[] = {&kTextRule, &kParRule, &kCitesRule, &kListRule, &kEnumRule, &kTermsRule};
// Without the paragraph rule, close_text_run leaves an unmatched run in the sink as it is.
constexpr const GroupRule* kParagraphRules[] = {&kTextRule, &kCitesRule, &kListRule, &kEnumRule, &kTermsRule};
constexpr const GroupRule* kMathRules[] = {&kCitesRule, &kListRule, &kEnumRule, &kTermsRule};

// ---------------------------------------------------------------- helpers

bool has_rule(const Realizer& r, const GroupRule& rule) {
    return std::find(r.rules.begin(), r.rules.end(), &rule) != r.rules.end();
}

void open_group(Realizer& r, const GroupRule& rule) {
    GLV_ASSERT(r.open < kMaxOpenGroups, "too many open groups");
    r.groups[r.open++] = OpenGroup{r.sink.size(), &rule, false, false};
}

std::vector<Pair> take_from(Realizer& r, std::size_t start) {
    std::vector<Pair> out(r.sink.begin() + static_cast<std::ptrdiff_t>(start), r.sink.end());
    r.sink.resize(start);
    return out;
}

Span first_span(const std::vector<Pair>& pairs) {
    for (const Pair& p : pairs) {
        if (!p.content->span().is_detached()) return p.content->span();
    }
    return Span::detached();
}

std::size_t chain_depth(const StyleChain& c) {
    std::size_t n = 0;
    for (const StyleChain* l = &c; l; l = l->outer) ++n;
    return n;
}

// The innermost `i`-th link counted from the outside (0 = outermost).
const StyleChain* link_from_outside(const StyleChain& c, std::size_t depth, std::size_t i) {
    // Expects i < depth, where depth is the full length of the chain. For depth 4 and i 1 the loop
    // steps outwards twice and stops at the second link from the outside.
    const StyleChain* l = &c;
    for (std::size_t k = depth; k-- > i + 1;) l = l->outer;
    return l;
}

struct Trunk {
    StyleChain chain;
    std::size_t depth = 0;
};

// The longest outer part of the chains shared by all pairs that `counts`.
template <class Pred>
Trunk shared_trunk(const std::vector<Pair>& pairs, Pred counts) {
    // Comparing with the first chain alone is enough: two chains that share 2 outer links with it
    // share those 2 with each other. Overlaps of 3 and 2 give a trunk of depth 2. With no counted
    // pair, or no common link, the result is an empty chain of depth 0.
    const Pair* first = nullptr;
    std::size_t shared = 0;
    for (const Pair& p : pairs) {
        if (!counts(*p.content)) continue;
        if (!first) {
            first = &p;
            shared = chain_depth(p.styles);
            continue;
        }
        shared = std::min(shared, style_chain_shared_prefix(first->styles, p.styles));
    }
    if (!first || shared == 0) return Trunk{};
    const std::size_t depth = chain_depth(first->styles);
    return Trunk{*link_from_outside(first->styles, depth, shared - 1), shared};
}

Done realize_again(Realizer& r, const std::vector<Pair>& pairs) {
    for (const Pair& p : pairs) TRY(realize_one(r, p.content, p.styles));
    return std::monostate{};
}

// ---------------------------------------------------------------- builders

Done build_paragraph(Realizer& r, std::size_t start) {
    // Spaces collapse before the pairs are divided into pieces, since a space and its neighbours
    // may have different styles.
    collapse_spaces(r.sink, start);
    std::vector<Pair> pairs = take_from(r, start);
    // Tags do not count, so a tag realized under a shallower chain cannot shorten the trunk and
    // push shared styles down into the pieces.
    const Trunk trunk = shared_trunk(pairs, [](const Content& c) { return !is<TagElem>(c); });
    std::vector<Content> pieces;
    for (std::size_t i = 0; i < pairs.size();) {
        std::size_t j = i + 1;
        while (j < pairs.size() && style_chain_same(pairs[j].styles, pairs[i].styles)) ++j;
        // Styles beyond the trunk are wrapped once around a run of pairs with the same chain; the
        // trunk's own come from the chain the paragraph is realized with. For chains A, A+B, A+B,
        // A the trunk is A and the body gets three pieces, the middle one a sequence styled with
        // B.
        Styles local = styles_from_chain(pairs[i].styles, trunk.depth);
        if (local.empty()) {
            for (std::size_t k = i; k < j; ++k) pieces.push_back(*pairs[k].content);
        } else {
            Content run = *pairs[i].content;
            if (j - i > 1) {
                ContentList children;
                for (std::size_t k = i; k < j; ++k) children.push_back(*pairs[k].content);
                run = content_new<SequenceElem>({std::move(children)});
            }
            pieces.push_back(content_styled_with_map(std::move(run), std::move(local)));
        }
        i = j;
    }
    Content body = content_empty_static();
    if (pieces.size() == 1) {
        body = std::move(pieces[0]);
    } else if (pieces.size() > 1) {
        ContentList children;
        for (Content& p : pieces) children.push_back(std::move(p));
        body = content_new<SequenceElem>({std::move(children)});
    }
    const Content* par = store(r, content_new<ParElem>({.body = std::move(body)}, first_span(pairs)));
    return realize_fresh(r, par, trunk.chain);
}

template <class Item, class List>
Done build_list(Realizer& r, std::size_t start) {
    std::vector<Pair> pairs = take_from(r, start);
    bool tight = true;
    // One paragraph break makes the whole list loose. In item, break, item, break the first one
    // decides; the last was already cut off as the group's tail.
    for (const Pair& p : pairs) tight = tight && !is<ParbreakElem>(*p.content);
    const Trunk trunk = shared_trunk(pairs, [](const Content& c) { return is<Item>(c); });
    ContentList children;
    for (const Pair& p : pairs) {
        if (!is<Item>(*p.content)) continue;
        Content item = *p.content;
        Styles local = styles_from_chain(p.styles, trunk.depth);
        if (!local.empty()) {
            // The list is realized with the trunk's styles, so what an item has beyond them is
            // moved into the item's own fields. A term item has two such fields, and both need the
            // styles.
            if constexpr (std::is_same_v<Item, TermItem>) {
                auto& fields = content_fields_mut<TermItem>(item);
                fields.term = content_styled_one(std::move(fields.term), local);
                fields.description = content_styled_one(std::move(fields.description), local);
            } else {
                auto& fields = content_fields_mut<Item>(item);
                fields.body = content_styled_one(std::move(fields.body), local);
            }
        }
        children.push_back(std::move(item));
    }
    typename List::Fields fields{};
    fields.tight = tight;
    fields.children = std::move(children);
    const Content* list = store(r, content_new<List>(std::move(fields), first_span(pairs)));
    return realize_fresh(r, list, trunk.chain);
}

Done build_cite_group(Realizer& r, std::size_t start) {
    std::vector<Pair> pairs = take_from(r, start);
    ContentList children;
    for (const Pair& p : pairs) children.push_back(*p.content);
    const Content* group = store(r, content_new<CiteGroup>({std::move(children)}, first_span(pairs)));
    // front() needs a non-empty vector, which holds because close_group keeps at least the
    // citation that opened the group.
    return realize_fresh(r, group, pairs.front().styles);
}

// The run's text is searched once per change of chain.
Done close_text_run(Realizer& r, std::size_t start) {
    enum class State : uint8_t { Destructive, Supportive, Space };
    std::string text;
    std::size_t base = 0;
    State state = State::Destructive;
    const StyleChain* current = nullptr;
    std::optional<TextRuleMatch> match;
    auto search = [&]() {
        if (text.empty() || !current) return;
        if (std::optional<TextRuleMatch> m = find_text_rule_match(text, *current)) {
            m->offset += base;
            match = std::move(m);
            return;
        }
        // A stretch without a match is dropped, but its length goes into base, so a later offset
        // still counts from the start of the run. After 5 characters in one chain, a match at 2 in
        // the next gets offset 7.
        base += text.size();
        text.clear();
    };
    for (std::size_t i = start; i < r.sink.size() && !match; ++i) {
        const Pair& p = r.sink[i];
        const Content& c = *p.content;
        if (is<TagElem>(c)) continue;
        if (!current || !style_chain_same(*current, p.styles)) {
            // The text gathered so far belongs to the old chain and is searched before current
            // moves on, so a match does not cross a change of styles. Tags were skipped above and
            // do not interrupt a stretch.
            search();
            if (match) break;
            current = &r.sink[i].styles;
        }
        if (is<LinebreakElem>(c)) {
            if (state == State::Space && !text.empty() && text.back() == ' ') text.pop_back();
            text += '\n';
            state = State::Destructive;
        } else if (is<SpaceElem>(c)) {
            if (state == State::Supportive) {
                text += ' ';
                state = State::Space;
            }
        } else if (is<SmartQuoteElem>(c)) {
            const ElementField& field = c.elem().fields[0];
            const std::optional<Value> dbl = field.get_with_styles ? field.get_with_styles(c, p.styles) : field.get(c);
            text += (!dbl || dbl->as_bool()) ? '"' : '\'';
            state = State::Supportive;
        } else if (is<TextElem>(c)) {
            text += content_fields<TextElem>(c).text.view();
            state = State::Supportive;
        }
    }
    if (!match) search();
    if (match) {
        // Spaces left out of the text must leave the sink as well, since apply_text_rule_match
        // counts each remaining one as a character.
        collapse_spaces(r.sink, start);
        std::vector<Pair> pairs = take_from(r, start);
        return apply_text_rule_match(r, std::move(pairs), *match);
    }
    // Without a match the run goes to a paragraph.
    if (r.open > 0 && r.groups[r.open - 1].rule == &kParRule && !r.groups[r.open - 1].interrupted)
        return std::monostate{};
    // With no group around it the run stays in place, and a paragraph group is opened over it from
    // the same start.
    if (r.open == 0) {
        if (has_rule(r, kParRule)) r.groups[r.open++] = OpenGroup{start, &kParRule, false, false};
        return std::monostate{};
    }
    // An outer group that is not a live paragraph has to end before this text. When text follows
    // two list items, the run is taken off the sink, the list is closed and built, and the run is
    // put back behind it, where a new paragraph group can start. An interrupted paragraph is
    // closed the same way.
    std::vector<Pair> pairs = take_from(r, start);
    std::size_t closes = 0;
    while (r.open > 0 && !(r.groups[r.open - 1].rule == &kParRule && !r.groups[r.open - 1].interrupted)) {
        // Closing a group realizes content, which can open groups again, so the loop is bounded by
        // a count and does not rely on r.open falling.
        if (++closes > kMaxCloses) return err(grouping_depth_error());
        TRY(close_innermost_group(r));
    }
    const std::size_t at = r.sink.size();
    r.sink.insert(r.sink.end(), pairs.begin(), pairs.end());
    if (r.open == 0 && has_rule(r, kParRule)) r.groups[r.open++] = OpenGroup{at, &kParRule, false, false};
    return std::monostate{};
}

// ---------------------------------------------------------------- closing

// Locations of a set of tags; larger sets are sorted and halved.
class LocationSet {
public:
    void add(Location l) { items_.push_back(l); }
    // Call this after the last add and before contains. From 16 items on the lookup is a binary
    // search and needs the order made here; smaller sets are scanned as they are.
    void seal() {
        if (items_.size() >= 16) {
            std::sort(items_.begin(), items_.end(), less);
            sorted_ = true;
        }
    }
    bool contains(Location l) const {
        if (sorted_) return std::binary_search(items_.begin(), items_.end(), l, less);
        return std::find(items_.begin(), items_.end(), l) != items_.end();
    }

private:
    static bool less(Location a, Location b) { return a.hi != b.hi ? a.hi < b.hi : a.lo < b.lo; }
    std::vector<Location> items_;
    bool sorted_ = false;
};

Location pair_location(const Pair& p) { return tag_location(content_fields<TagElem>(*p.content).tag); }

Done close_group(Realizer& r, const GroupRule& rule, std::size_t start) {
    // The group ends behind its last trigger. For item, space, item, space, end is 3 past start,
    // and the last space is realized again outside the group.
    std::size_t end = start;
    for (std::size_t i = start; i < r.sink.size(); ++i) {
        if (rule.classify(*r.sink[i].content) == Class::Trigger) end = i + 1;
    }
    if (rule.tags) {
        if (&rule == &kParRule) {
            std::size_t w = end;
            // Trailing spaces would be collapsed at the end of the paragraph anyway. Removing them
            // now moves the tags behind them up to the end, where the scan that fills after would
            // otherwise stop at a space.
            for (std::size_t i = end; i < r.sink.size(); ++i) {
                if (!is<SpaceElem>(*r.sink[i].content)) r.sink[w++] = r.sink[i];
            }
            r.sink.resize(w);
        }
        LocationSet before, inside, after;
        std::size_t b = start;
        while (b > 0 && is<TagElem>(*r.sink[b - 1].content)) before.add(pair_location(r.sink[--b]));
        for (std::size_t i = start; i < end; ++i) {
            if (is<TagElem>(*r.sink[i].content)) inside.add(pair_location(r.sink[i]));
        }
        std::size_t a = end;
        while (a < r.sink.size() && is<TagElem>(*r.sink[a].content)) after.add(pair_location(r.sink[a++]));
        before.seal();
        inside.seal();
        after.seal();
        std::size_t new_start = start;
        // The group is widened over neighbouring tags so that the start and end tag of one
        // element, which share a location, stay together. For start tag, text, end tag with start
        // 1 and end 2, the location is in both before and after, and the group becomes 0 to 3. The
        // loop goes on after a hit, so the farthest match sets the border and tags in between come
        // along.
        for (std::size_t i = start; i > b; --i) {
            const Location l = pair_location(r.sink[i - 1]);
            if (inside.contains(l) || after.contains(l)) new_start = i - 1;
        }
        std::size_t new_end = end;
        for (std::size_t i = end; i < a; ++i) {
            const Location l = pair_location(r.sink[i]);
            if (inside.contains(l) || before.contains(l)) new_end = i + 1;
        }
        start = new_start;
        end = new_end;
    }
    std::vector<Pair> tail(r.sink.begin() + static_cast<std::ptrdiff_t>(end), r.sink.end());
    r.sink.resize(end);
    std::vector<Pair> tags;
    if (!rule.tags) {
        std::size_t w = start;
        for (std::size_t i = start; i < r.sink.size(); ++i) {
            // List and citation builders get no tags; these are realized after the built element
            // and ahead of the tail. Item, tag, item, space gives the list, then the tag, then the
            // space.
            if (is<TagElem>(*r.sink[i].content)) tags.push_back(r.sink[i]);
            else r.sink[w++] = r.sink[i];
        }
        r.sink.resize(w);
    }
    TRY(rule.build(r, start));
    TRY(realize_again(r, tags));
    return realize_again(r, tail);
}

} // namespace

const GroupRule& paragraph_rule() noexcept { return kParRule; }

std::span<const GroupRule* const> rules_of(RealizeKind::Tag tag) noexcept {
    switch (tag) {
    case RealizeKind::Tag::Bundle: return {};
    case RealizeKind::Tag::Document:
    case RealizeKind::Tag::Fragment: return kBlockRules;
    case RealizeKind::Tag::Paragraph: return kParagraphRules;
    case RealizeKind::Tag::Math: return kMathRules;
    }
    return {};
}

bool fragment_still_inline(const Realizer& r) {
    // True while the fragment is a single open paragraph group with no more than tags and
    // block-level HTML before it and no paragraph break seen. In that case realize can return the
    // elements bare, without a ParElem around them.
    if (r.kind.tag != RealizeKind::Tag::Fragment || r.saw_parbreak || r.open != 1 || r.groups[0].rule != &kParRule)
        return false;
    for (std::size_t i = 0; i < r.groups[0].start; ++i) {
        const Content& c = *r.sink[i].content;
        if (is<TagElem>(c)) continue;
        if (is<HtmlElem>(c) && !html_inline(c)) continue;
        return false;
    }
    return true;
}

Done close_innermost_group(Realizer& r) {
    // Popped and copied before anything is built, because building realizes content that may open
    // a new group in the same slot.
    const OpenGroup group = r.groups[--r.open];
    if (!group.split) return close_group(r, *group.rule, group.start);
    std::vector<Pair> pairs = take_from(r, group.start);
    for (std::size_t i = 0; i < pairs.size();) {
        const bool split = group.rule->classify(*pairs[i].content) == Class::Split;
        std::size_t j = i + 1;
        while (j < pairs.size() && (group.rule->classify(*pairs[j].content) == Class::Split) == split) ++j;
        if (split) {
            for (std::size_t k = i; k < j; ++k) TRY(realize_one(r, pairs[k].content, pairs[k].styles));
        } else {
            std::size_t k = i;
            // close_group trims only behind the last trigger, so leading spaces and tags are
            // realized here first. A stretch without a trigger ends with k equal to j and builds
            // nothing.
            while (k < j && group.rule->classify(*pairs[k].content) != Class::Trigger) {
                TRY(realize_one(r, pairs[k].content, pairs[k].styles));
                ++k;
            }
            if (k < j) {
                const std::size_t at = r.sink.size();
                r.sink.insert(r.sink.end(), pairs.begin() + static_cast<std::ptrdiff_t>(k),
                              pairs.begin() + static_cast<std::ptrdiff_t>(j));
                TRY(close_group(r, *group.rule, at));
            }
        }
        i = j;
    }
    return std::monostate{};
}

SourceResult<bool> try_grouping(Realizer& r, const Content* content, StyleChain styles) {
    const GroupRule* trigger = nullptr;
    for (const GroupRule* rule : r.rules) {
        if (rule->classify(*content) == Class::Trigger) {
            trigger = rule;
            break;
        }
    }
    std::size_t closes = 0;
    while (true) {
        // Suppose a citation arrives while a block-level text run is the only open group. 2 is not
        // above 3 and the run does not accept it, so the run closes and, if nothing matched,
        // leaves a paragraph group (1). On the next turn 2 is above 1, and the citation group
        // opens inside the paragraph.
        if (trigger && (r.open == 0 || trigger->priority > r.groups[r.open - 1].rule->priority)) {
            open_group(r, *trigger);
            r.sink.push_back(Pair{content, styles});
            return true;
        }
        if (r.open == 0) return false;
        OpenGroup& inner = r.groups[r.open - 1];
        const Class c = inner.rule->classify(*content);
        if (c != Class::None && !inner.interrupted) {
            inner.split = inner.split || c == Class::Split;
            r.sink.push_back(Pair{content, styles});
            return true;
        }
        if (++closes > kMaxCloses) return err(grouping_depth_error());
        TRY(close_innermost_group(r));
    }
}

Done close_interrupted_groups(Realizer& r, const Element& elem) {
    std::size_t closes = 0;
    while (true) {
        bool any = false;
        // One affected group anywhere in the stack also closes those inside it, because groups are
        // closed from the innermost outwards.
        for (std::size_t i = 0; i < r.open && !any; ++i) any = r.groups[i].rule->interrupt(elem);
        if (!any) return std::monostate{};
        if (fragment_still_inline(r)) {
            // The fragment may still turn out inline, so no paragraph is built yet. The mark makes
            // try_grouping and close_text_run close this group before they add more paragraph
            // content.
            r.groups[0].interrupted = true;
            return std::monostate{};
        }
        if (++closes > kMaxCloses) return err(grouping_depth_error());
        TRY(close_innermost_group(r));
    }
}

bool filter_block_level(Realizer& r, const Content& content, StyleChain styles) {
    if (r.kind.tag == RealizeKind::Tag::Paragraph || r.kind.tag == RealizeKind::Tag::Math) return false;
    if (is<SpaceElem>(content)) return true;
    if (is<ParbreakElem>(content)) {
        r.may_attach = false;
        r.saw_parbreak = true;
        return true;
    }
    if (is<VElem>(content)) {
        const std::optional<bool>& own = content_fields<VElem>(content).attach;
        // An attached spacing is kept directly after a ParElem. Keeping it sets may_attach to
        // false, so a second one right behind it is dropped, as is one after a paragraph break.
        const bool attach = own ? *own : style_get<bool>(styles, VElem::kElement, 2, false);
        if (attach && !r.may_attach) return true;
    }
    r.may_attach = is<ParElem>(content);
    return false;
}

// A space survives only between two elements that support it, and tags are looked through. Space,
// a, space, tag, space, line break, space, b, space becomes a, tag, line break, b. Writing goes on
// in place at w, which never passes i, and elements before start are left alone.
void collapse_spaces(std::vector<Pair>& sink, std::size_t start) {
    enum class State : uint8_t { Destructive, Supportive, Space };
    State state = State::Destructive;
    std::optional<std::size_t> pending;
    std::size_t w = start;
    for (std::size_t i = start; i < sink.size(); ++i) {
        const Pair p = sink[i];
        const Content& c = *p.content;
        if (is<TagElem>(c)) {
            sink[w++] = p;
            continue;
        }
        if (is<SpaceElem>(c)) {
            if (state == State::Supportive) {
                pending = w;
                sink[w++] = p;
                state = State::Space;
            }
            continue;
        }
        bool destroys = false;
        if (is<LinebreakElem>(c)) {
            destroys = true;
        } else if (is<HElem>(c)) {
            const std::optional<bool>& own = content_fields<HElem>(c).weak;
            destroys = own ? *own : style_get<bool>(p.styles, HElem::kElement, 1, false);
        } else if (is<HtmlElem>(c)) {
            const std::string_view tag = content_fields<HtmlElem>(c).tag.view();
            destroys = tag == "br" || html_tag_kind(tag) == 0;
        }
        if (destroys) {
            if (state == State::Space && pending) {
                // Shift the tags written after the pending space down by one.
                for (std::size_t k = *pending; k + 1 < w; ++k) sink[k] = sink[k + 1];
                --w;
            }
            pending.reset();
            state = State::Destructive;
            sink[w++] = p;
            continue;
        }
        sink[w++] = p;
        // Spacing that is not weak leaves the state as it was, so spaces on its two sides count as
        // neighbours and only the first is kept.
        if (!is<HElem>(c)) state = State::Supportive;
    }
    if (state == State::Space && pending) {
        for (std::size_t k = *pending; k + 1 < w; ++k) sink[k] = sink[k + 1];
        --w;
    }
    sink.resize(w);
}

} // namespace glyve::realize_detail
