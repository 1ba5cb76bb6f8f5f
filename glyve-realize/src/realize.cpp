/*
 * Turns a content tree into a flat list of elements with their style chains, applying show rules
 * on the way. realize_one offers an element to apply_show_rules, unpacks sequences and styled
 * content, then tries grouping; what remains goes to the sink. A rule's output returns through
 * deliver into the same walk, and the Realizer carries the sink, open groups and arenas through
 * this recursion. Regex rules go another way: find_text_rule_match locates the text and
 * apply_text_rule_match replaces it. The resulting pairs point into the arenas or the input
 * content, so both must outlive the returned list.
 */
#include "glyve-realize/src/realize.hpp"

#include <algorithm>
#include <optional>
#include <utility>

#include "glyve-library/src/foundations/capability.hpp"
#include "glyve-library/src/foundations/sequence.hpp"
#include "glyve-library/src/foundations/symbol_elem.hpp"
#include "glyve-library/src/foundations/target.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-library/src/introspection/context.hpp"
#include "glyve-library/src/introspection/context_elem.hpp"
#include "glyve-library/src/introspection/memo/memo.hpp"
#include "glyve-library/src/introspection/selector_matches.hpp"
#include "glyve-library/src/introspection/tag_elem.hpp"
#include "glyve-library/src/layout/pagebreak.hpp"
#include "glyve-library/src/math/equation_elem.hpp"
#include "glyve-realize/src/realizer.hpp"
#include "glyve-utils/src/stack.hpp"
#include "glyve/src/native_rules.hpp"

namespace glyve {

namespace realize_detail {

const Content* store(Realizer& r, Content content) {
    // Pairs keep this address while more content is stored, so the container must not move its
    // elements when it grows.
    r.arenas.content.push_back(std::move(content));
    return &r.arenas.content.back();
}

const StyleChain* chain_keep(Realizer& r, StyleChain chain) { return r.arenas.bump.make<StyleChain>(chain); }

StyleChain chain_extend(Realizer& r, StyleChain outer, const Styles& local) {
    // An empty list adds no link. Otherwise the new link refers to local, which the callers here
    // first put into the styles arena, and outer is copied to the arena because links point
    // outwards.
    if (local.empty()) return outer;
    return StyleChain(local, chain_keep(r, outer));
}

Diagnostics grouping_depth_error() {
    return hinted_error_at(Span::detached(), hinted_from_message(Str("maximum grouping depth exceeded")));
}

std::size_t text_length(const Content& content) {
    // Gives the units in which match offsets are counted: the full size of a text or symbol, and 1
    // for elements such as a line break, for which close_text_run adds one character.
    if (content_is<TextElem>(content)) return content_fields<TextElem>(content).text.size();
    if (content_is<SymbolElem>(content)) return content_fields<SymbolElem>(content).text.size();
    return 1;
}

namespace {

bool has(const Content& c, CapabilityId id) { return element_can(c.elem(), id); }

template <class C>
const C* capability(const Content& c) {
    return static_cast<const C*>(c.elem().capability(capability_id<C>()));
}

const LinkRecipes& link_recipes(Realizer& r, const StyleChain& link) {
    // A link is recognized by the address and length of its entries. The returned reference holds
    // until the next call, which may grow the list or overwrite a slot.
    for (const LinkRecipes& kept : r.link_recipes)
        if (kept.entries == link.entries && kept.len == link.len) return kept;
    LinkRecipes made{link.entries, link.len, {}};
    for (std::size_t i = 0; i < link.len; ++i) {
        const Style& style = link.entries[i].style;
        if (style.kind() != StyleKind::Recipe) continue;
        // A recipe without a selector is listed too, since the walk numbers recipes by counting
        // through this list; leaving one out would shift the index of others.
        RecipeRef ref;
        ref.entry = static_cast<uint32_t>(i);
        if (const std::optional<Selector>& selector = style.recipe().selector) {
            ref.match = selector->kind() == SelectorKind::Elem ? RecipeRef::Match::Elem : RecipeRef::Match::Other;
            if (ref.match == RecipeRef::Match::Elem) ref.elem = &selector->element();
        }
        made.recipes.push_back(ref);
    }
    if (r.link_recipes.size() < kLinkRecipesKept) {
        r.link_recipes.push_back(std::move(made));
        return r.link_recipes.back();
    }
    LinkRecipes& slot = r.link_recipes[r.link_recipes_next];
    r.link_recipes_next = (r.link_recipes_next + 1) % kLinkRecipesKept;
    slot = std::move(made);
    return slot;
}

// Scanned, not indexed: it runs while the walk holds an indexed list.
std::size_t count_recipes(StyleChain chain) {
    std::size_t n = 0;
    for (const StyleChain* link = &chain; link; link = link->outer) {
        for (std::size_t i = 0; i < link->len; ++i) n += link->entries[i].style.kind() == StyleKind::Recipe;
    }
    return n;
}

// The index counts recipes from the outermost, starting at 1. With 3 in the chain the innermost
// gets 3 - 0 = 3 and the outermost 3 - 2 = 1. If another is added further inside, the former
// innermost gets 4 - 1 = 3 again, so an index noted in lifecycle stays valid, and 0 is free to
// mark preparation.
struct UserStep {
    const Recipe* recipe;
    uint64_t index;
};
using Step = std::variant<std::monostate, UserStep, NativeShowRule>;

// Show-set lists found while walking outwards: each outer one is applied
// before the inner ones, so the inner wins.
Styles join_show_sets(std::vector<const Styles*>& found, Styles front) {
    // The built-in styles in front come first, so that show-set rules from the chain override
    // them.
    Styles out = std::move(front);
    for (std::size_t i = found.size(); i-- > 0;) {
        for (const StyleEntry& e : *found[i]) out.push_back(e);
    }
    return out;
}

Done deliver(Realizer& r, const Content& input, StyleChain styles, Content output, Styles show_set,
             std::optional<std::pair<Tag, Tag>> tags) {
    const Content* out = output.shares_block_with(input) && output.span() == input.span() ? &input
                                                                                          : store(r, std::move(output));
    // The start tag is realized before the output and the end tag after it, both under the outer
    // styles, so they enclose whatever the output turns into.
    if (tags) TRY(realize_one(r, store(r, tag_elem_new(std::move(tags->first))), styles));
    const bool saved = r.outside;
    // The flag stays true only through context elements. Leave restores it and the route on an
    // early error return as well.
    r.outside = saved && content_is<ContextElem>(input);
    // Realization nests on its own route segment, so the depth counts the
    // rules applied here even when the segment is a root.
    route_enter(r.engine.route);
    struct Leave {
        Realizer& r;
        bool saved;
        ~Leave() {
            route_leave(r.engine.route);
            r.outside = saved;
        }
    } leave{r, saved};
    // Fails when rules nest too deeply, which ends a rule whose output keeps calling for further
    // rules.
    TRY(route_check_show_rule_depth(route_track(r.engine.route), input.span()));
    r.arenas.styles.push_back(std::move(show_set));
    TRY(realize_styled(r, out, r.arenas.styles.back(), styles));
    if (tags) TRY(realize_one(r, store(r, tag_elem_new(std::move(tags->second))), styles));
    return std::monostate{};
}

} // namespace

// Handled (true) when the element was consumed.
SourceResult<bool> apply_show_rules(Realizer& r, const Content& input, StyleChain styles) {
    // Mark 0 says that preparation is done, so an element that comes back through deliver is not
    // prepared twice.
    const bool prepared = input.header().lifecycle.contains(0);
    // The hint is cleared at once, because it holds for the element realize_fresh passed in and
    // not for anything nested in it.
    const bool fresh = std::exchange(r.fresh, nullptr) == &input;

    // The match target: with synthesized fields, so selectors see them.
    std::optional<Content> synthesized;
    if (!prepared) {
        // A trial run on a copy, whose result is ignored. The synthesis that counts happens below,
        // once the show-set styles are known.
        if (const Synthesize* synth = capability<Synthesize>(input)) {
            Content copy = input;
            content_make_unique(copy);
            (void)synth->synthesize(copy, r.engine, styles);
            synthesized = std::move(copy);
        }
    }
    const Content& target = synthesized ? *synthesized : input;

    Step step;
    std::vector<const Styles*> show_sets;
    std::optional<std::size_t> n;
    std::size_t c = 0;
    bool done = false;
    // Whether the walk ends at this recipe, the `passed`-th met.
    const auto consider = [&](const Recipe& recipe, std::size_t passed) {
        if (!recipe.selector || !selector_matches(*recipe.selector, target, &styles)) return false;
        // Show-set styles are gathered only before preparation. deliver then puts them around the
        // element, so gathering them again on its return would apply them twice.
        if (recipe.transformation.kind() == TransformationKind::Styles) {
            if (!prepared) show_sets.push_back(&recipe.transformation.styles());
            return false;
        }
        // The innermost matching recipe wins. For an unprepared element the walk still goes on, to
        // find show-sets further out; a prepared one has no use for them, hence the return of
        // prepared below.
        if (!std::holds_alternative<std::monostate>(step)) return false;
        if (!n) n = count_recipes(styles);
        const uint64_t index = *n - passed;
        if (input.header().lifecycle.contains(index)) return false;
        step = UserStep{&recipe, index};
        return prepared;
    };
    const Element* const kind_of_target = target.elem_ptr();
    for (const StyleChain* link = &styles; link && !done; link = link->outer) {
        if (link->len >= kIndexedLink) {
            const std::vector<RecipeRef>& recipes = link_recipes(r, *link).recipes;
            for (std::size_t k = recipes.size(); k-- > 0;) {
                const RecipeRef ref = recipes[k];
                // Counted before the tests that skip a recipe, so that the indexed and the plain
                // walk give it the same number.
                const std::size_t passed = c++;
                if (ref.match == RecipeRef::Match::Never) continue;
                if (ref.match == RecipeRef::Match::Elem && ref.elem != kind_of_target) continue;
                if (consider(link->entries[ref.entry].style.recipe(), passed)) {
                    done = true;
                    break;
                }
            }
            continue;
        }
        for (std::size_t i = link->len; i-- > 0;) {
            const Style& style = link->entries[i].style;
            if (style.kind() != StyleKind::Recipe) continue;
            if (consider(style.recipe(), c++)) {
                done = true;
                break;
            }
        }
    }
    // A built-in rule is looked up only when the walk found no user rule to apply.
    if (std::holds_alternative<std::monostate>(step)) {
        // The target is read from the chain only for an element whose rules
        // differ by target: most have the same one (or none) for all.
        const NativeRuleMap& rules = r.engine.library->rules;
        const std::optional<const NativeShowRule*> any = rules.get_for_every_target(input.elem());
        if (const NativeShowRule* rule = any ? *any : rules.get(input.elem(), target_of_styles(styles))) {
            if (!native_rule_is_placeholder(*rule)) step = *rule;
        }
    }

    const bool no_step = std::holds_alternative<std::monostate>(step);
    if (no_step && show_sets.empty()) {
        if (prepared) return false;
        // Even without a rule, an element with a label, a location or one of these capabilities
        // goes through preparation, which gives it its tags, styles or synthesized fields.
        const bool needs = input.header().label != 0 || input.header().location_present ||
                           has(input, capability_id<ShowSet>()) || has(input, capability_id<Locatable>()) ||
                           has(input, capability_id<Tagged>()) || has(input, capability_id<Synthesize>());
        if (!needs) return false;
    }

    // Preparation, on a copy. Content that realization has just made and
    // that nothing else holds is taken over instead, and its slot gets the
    // prepared element back: a paragraph is copied once (for its start tag,
    // which keeps the unprepared element), not twice.
    Content* taken = !prepared && fresh && input.is_unique() ? const_cast<Content*>(&input) : nullptr;
    // Hashed before the element is moved or changed, since both the new location and the end tag
    // use the key of the unprepared content.
    const Hash128 key = prepared ? Hash128{} : content_data_hash(input);
    const bool had_location = input.header().location_present != 0;
    const bool labelled = input.header().label != 0;
    Content elem = taken ? std::move(*taken) : input;
    // Also when preparation fails: the slot never stays empty.
    struct GiveBack {
        Content*& slot;
        const Content& elem;
        ~GiveBack() {
            if (slot) *slot = elem;
        }
    } give_back{taken, elem};
    Styles show_set;
    std::optional<std::pair<Tag, Tag>> tags;
    if (!prepared) {
        const bool locatable = has(elem, capability_id<Locatable>());
        const bool tagged = has(elem, capability_id<Tagged>());
        if (!had_location && (locatable || labelled || tagged)) {
            const Location loc = r.locator.child_location(r.engine, key, elem.span());
            BlockHeader& header = content_header_mut(elem);
            header.location_present = 1;
            header.location = loc;
        }
        Styles builtin;
        // The located copy: a show-set may keep the element itself (an outline
        // hands itself to its entries), which must carry its location.
        if (const ShowSet* ss = capability<ShowSet>(elem)) builtin = ss->show_set(elem, styles);
        show_set = join_show_sets(show_sets, std::move(builtin));
        r.arenas.styles.push_back(show_set);
        const StyleChain extended = chain_extend(r, styles, r.arenas.styles.back());
        if (const Synthesize* synth = capability<Synthesize>(elem)) {
            // Unless it was taken over, elem still shares its data with input, so it needs its own
            // block before synthesis writes into it.
            content_make_unique(elem);
            TRY(synth->synthesize(elem, r.engine, extended));
        }
        for (const ElementField& field : elem.elem().fields) {
            if (field.materialize) field.materialize(elem, extended);
        }
        if (elem.header().location_present) {
            // Hashed once here, the start tag's element and the prepared
            // copy made below share the hash: layout keys on both.
            (void)content_data_hash(elem);
            Tag start = Tag::start(elem, tagged);
            start.introspectable = locatable || labelled || had_location;
            tags.emplace(std::move(start), Tag::end(elem.header().location, key));
        }
        content_header_mut(elem).lifecycle.insert(0);
    }
    if (taken) {
        *taken = elem;
        // The slot has its element back, so GiveBack has nothing left to do.
        taken = nullptr;
    }

    // show_set can be non-empty only if it was filled during preparation above, so back() is the
    // list pushed there.
    const StyleChain chained = show_set.empty() ? styles : chain_extend(r, styles, r.arenas.styles.back());
    Content output = elem;
    if (const UserStep* user = std::get_if<UserStep>(&step)) {
        std::optional<Location> loc;
        if (elem.header().location_present) loc = elem.header().location;
        const StyleChain* kept = chain_keep(r, chained);
        const Context context(loc, *kept);
        Content guarded = elem;
        // The recipe gets a copy that carries its index. Where the output contains that copy, the
        // same recipe is passed over, while others can still apply to it.
        content_header_mut(guarded).lifecycle.insert(static_cast<std::size_t>(user->index));
        SourceResult<Content> shown = recipe_apply(r.engine, Tracked<Context>(context), *user->recipe, guarded);
        if (shown) {
            output = std::move(shown).value();
        } else {
            // A failing rule does not stop the walk: its error is delayed into the engine's sink
            // and empty content takes the place of the output.
            memo::tracked_sink_call(r.engine.sink, memo::SinkCall::delay(std::move(shown).error()));
            output = content_empty_static();
        }
    } else if (const NativeShowRule* rule = std::get_if<NativeShowRule>(&step)) {
        GLV_ASSERT(rule->elem == elem.elem_ptr(), "a built-in rule got another element");
        SourceResult<Content> shown = rule->fn(elem, r.engine, chained);
        if (shown) {
            output = std::move(shown).value();
            if (output.span().is_detached()) output.set_span(elem.span());
        } else {
            memo::tracked_sink_call(r.engine.sink, memo::SinkCall::delay(std::move(shown).error()));
            output = content_empty_static();
        }
    }
    // styles is passed without the show-set list, because deliver adds that list itself.
    TRY(deliver(r, input, styles, std::move(output), std::move(show_set), std::move(tags)));
    return true;
}

Done realize_fresh(Realizer& r, const Content* stored, StyleChain styles) {
    r.fresh = stored;
    // The result is held and not returned at once, so the hint is also cleared when realization
    // fails.
    Done done = realize_one(r, stored, styles);
    r.fresh = nullptr;  // when nothing prepared it
    return done;
}

Done realize_one(Realizer& r, const Content* content, StyleChain styles) {
    return grow_stack([&]() -> Done {
        const Content& c = *content;
        // Tags bypass rules, groups and filters. One between two pieces of text neither closes the
        // run nor counts as an element for attached spacing.
        if (content_is<TagElem>(c)) {
            r.sink.push_back(Pair{content, styles});
            return std::monostate{};
        }
        const Content* current = content;
        if (r.kind.tag == RealizeKind::Tag::Math) {
            if (content_is<EquationElem>(c)) return realize_one(r, &content_fields<EquationElem>(c).body, styles);
            if (content_is<TextElem>(c) || content_is<SymbolElem>(c)) {
                const Str& text = content_is<TextElem>(c) ? content_fields<TextElem>(c).text
                                                          : content_fields<SymbolElem>(c).text;
                // Math has no text groups, so each text or symbol is searched alone and a match
                // cannot span two of them.
                if (std::optional<TextRuleMatch> m = find_text_rule_match(text.view(), styles)) {
                    return apply_text_rule_match(r, {Pair{content, styles}}, *m);
                }
            }
        } else {
            if (!content_is<EquationElem>(c) && element_can(c.elem(), capability_id<MathOnly>())) {
                EquationElem::Fields fields{.body = c};
                return realize_one(r, store(r, content_new<EquationElem>(std::move(fields), c.span())), styles);
            }
            if (content_is<SymbolElem>(c)) {
                // Outside math a symbol becomes ordinary text before rules and grouping see it, so
                // it can join a text run. The label has to be carried over by hand.
                Content text = content_new<TextElem>({content_fields<SymbolElem>(c).text}, c.span());
                if (const std::optional<Label> label = c.header().label_opt()) content_set_label(text, *label);
                current = store(r, std::move(text));
            }
        }
        const Content& elem = *current;
        // Rules come before unpacking, so that they meet a sequence or styled element whole.
        if (TRY(apply_show_rules(r, elem, styles))) return std::monostate{};
        if (content_is<SequenceElem>(elem)) {
            const ContentList& children = content_fields<SequenceElem>(elem).children;
            return realize_sequence(r, std::span<const Content>(children.data(), children.size()), styles);
        }
        if (content_is<StyledElem>(elem)) {
            const auto& styled = content_fields<StyledElem>(elem);
            return realize_styled(r, &styled.child, styled.styles, styles);
        }
        // Grouping must come before the filter: a space inside an open paragraph joins that group,
        // while the filter would drop it as a block-level space.
        if (TRY(try_grouping(r, current, styles))) return std::monostate{};
        if (filter_block_level(r, elem, styles)) return std::monostate{};
        r.sink.push_back(Pair{current, styles});
        // This waits until no group is open, since an open group holds a start index into the sink
        // that is handed on here.
        if (r.open == 0 && r.kind.tag == RealizeKind::Tag::Document && content_is<PagebreakElem>(elem)) {
            if (r.in_stretch) r.spoiled = true;
            else if (r.kind.breaks) r.kind.breaks->at_break(r.sink);
        }
        return std::monostate{};
    });
}

namespace {

// Text and symbols cut to [from, to) of their own text.
Content cut(const Content& c, std::size_t from, std::size_t to) {
    Content copy = c;
    if (content_is<TextElem>(c)) {
        Str& text = content_fields_mut<TextElem>(copy).text;
        text = Str(text.view().substr(from, to - from));
    } else {
        Str& text = content_fields_mut<SymbolElem>(copy).text;
        text = Str(text.view().substr(from, to - from));
    }
    return copy;
}

bool cuttable(const Content& c) { return content_is<TextElem>(c) || content_is<SymbolElem>(c); }

} // namespace

Done apply_text_rule_match(Realizer& r, std::vector<Pair> pairs, const TextRuleMatch& match) {
    // Take the texts foo and bar with the match ob at offset 2, so the range is 2 to 4. For foo (0
    // to 3), fo is realized and then the rule's output. For bar (3 to 6) the output is already
    // shown, and the cut from 4 - 3 = 1 leaves ar.
    const std::size_t m_start = match.offset;
    const std::size_t m_end = match.offset + match.text.size();
    bool shown = false;
    std::size_t cursor = 0;
    for (const Pair& pair : pairs) {
        const Content& c = *pair.content;
        if (content_is<TagElem>(c)) {
            TRY(realize_one(r, pair.content, pair.styles));
            continue;
        }
        const std::size_t s = cursor;
        const std::size_t e = cursor + text_length(c);
        if (s < m_start) {
            if (e <= m_start) TRY(realize_one(r, pair.content, pair.styles));
            else TRY(realize_one(r, store(r, cut(c, 0, m_start - s)), pair.styles));
        }
        if (m_start < e && !shown) {
            shown = true;
            // A match within one text or symbol is cut from a copy, which keeps that element's
            // other data. A match across several elements becomes a new TextElem.
            Content piece = m_end <= e && cuttable(c) && m_start >= s
                                ? cut(c, m_start - s, m_end - s)
                                : content_new<TextElem>({match.text}, c.span());
            const Context context(std::nullopt, *chain_keep(r, match.styles));
            // An error here ends the realization, unlike in apply_show_rules, where it is delayed.
            Content output = TRY(recipe_apply(r.engine, Tracked<Context>(context), *match.recipe, std::move(piece)));
            Styles revoke;
            // The revocation goes on the chain of the output alone. The rule cannot match its own
            // result again, while text after the match is realized with its old chain and can
            // still match.
            revoke.push_back(StyleEntry(Style(Revocation{match.index})));
            r.arenas.styles.push_back(std::move(revoke));
            TRY(realize_one(r, store(r, std::move(output)), chain_extend(r, match.styles, r.arenas.styles.back())));
        }
        if (e > m_end) {
            if (s >= m_end) TRY(realize_one(r, pair.content, pair.styles));
            else TRY(realize_one(r, store(r, cut(c, m_end - s, e - s)), pair.styles));
        }
        cursor = e;
    }
    return std::monostate{};
}

} // namespace realize_detail

using namespace realize_detail;

std::optional<TextRuleMatch> find_text_rule_match(std::string_view text, StyleChain styles) {
    std::optional<TextRuleMatch> best;
    std::vector<uint64_t> revoked;
    std::optional<std::size_t> n;
    std::size_t seen = 0;
    for (const StyleChain* link = &styles; link; link = link->outer) {
        for (std::size_t i = link->len; i-- > 0;) {
            const Style& style = link->entries[i].style;
            if (style.kind() == StyleKind::Revocation) {
                // The walk goes outwards, so a revocation is met before the recipes it applies to,
                // those further out.
                revoked.push_back(style.revocation().index);
                continue;
            }
            if (style.kind() != StyleKind::Recipe) continue;
            // Recipes without a regex are counted as well, which gives the same numbering as in
            // apply_show_rules.
            ++seen;
            const Recipe& recipe = style.recipe();
            if (!recipe.selector || recipe.selector->kind() != SelectorKind::Regex) continue;
            const std::optional<ByteRange> found = recipe.selector->re().search(text);
            if (!found || found->start == found->end) continue;
            // The earliest start wins, and on a tie the inner recipe, which was met first. An
            // inner match at 4 loses to an outer one at 1; with both at 1 the inner one stays.
            if (best && found->start >= best->offset) continue;
            if (!n) {
                std::size_t count = 0;
                for (const StyleChain* l = &styles; l; l = l->outer) {
                    for (std::size_t j = 0; j < l->len; ++j) count += l->entries[j].style.kind() == StyleKind::Recipe;
                }
                n = count;
            }
            const uint64_t index = *n - (seen - 1);
            if (std::find(revoked.begin(), revoked.end(), index) != revoked.end()) continue;
            best = TextRuleMatch{static_cast<std::size_t>(found->start),
                                 Str(text.substr(found->start, found->end - found->start)), &recipe, index, styles};
        }
    }
    return best;
}

SourceResult<std::vector<Pair>> realize(RealizeKind& kind, Engine& outer_engine, SplitLocator& locator,
                                        Arenas& arenas, const Content& content, StyleChain styles) {
    Engine engine = engine_nested(outer_engine);
    Realizer r{kind, {}, engine, locator, arenas, rules_of(kind.tag)};
    r.outside = kind.tag == RealizeKind::Tag::Document;
    TRY(realize_one(r, &content, styles));

    std::size_t closes = 0;
    while (r.open > 0) {
        if (kind.tag == RealizeKind::Tag::Fragment && r.open == 1 && r.groups[0].rule == &paragraph_rule() &&
            fragment_still_inline(r)) {
            *kind.fragment = FragmentKind::Inline;
            // The group is dropped without being built, as its elements already stand in the sink
            // in order. The spaces that build_paragraph would have collapsed are handled here
            // instead.
            r.open = 0;
            collapse_spaces(r.sink, 0);
            break;
        }
        if (++closes > kMaxCloses) return err(grouping_depth_error());
        TRY(close_innermost_group(r));
    }
    // For these kinds the block-level filter lets spaces through and no paragraph is built from
    // the rules, so spaces are collapsed here at the end, across the whole sink.
    if (kind.tag == RealizeKind::Tag::Paragraph || kind.tag == RealizeKind::Tag::Math) collapse_spaces(r.sink, 0);
    return std::move(r.sink);
}

} // namespace glyve
