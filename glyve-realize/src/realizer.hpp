#pragma once
// The state of one realization and the steps its parts share (realize.cpp:
// show rules and text rules; grouping.cpp: groups, builders and spaces;
// styled.cpp: styled elements and the set-rule checks).

#include <array>
#include <cstddef>
#include <span>
#include <variant>
#include <vector>

#include "glyve-realize/src/realize.hpp"

namespace glyve::realize_detail {

using Done = SourceResult<std::monostate>;

enum class Class : uint8_t { Trigger, Inner, Split, None };

struct Realizer;

struct GroupRule {
    Class (*classify)(const Content& content);
    bool (*interrupt)(const Element& elem);
    Done (*build)(Realizer& r, std::size_t start);
    uint8_t priority;
    bool tags;
};

struct OpenGroup {
    std::size_t start = 0;
    const GroupRule* rule = nullptr;
    bool interrupted = false;
    bool split = false;
};

// The recipes of one long style list, in its order, with what their
// selectors need of an element: every element realized under the list
// meets each of them, and most lists are properties with a few recipes
// among them, each naming one element.
struct RecipeRef {
    enum class Match : uint8_t { Never, Elem, Other };
    const Element* elem = nullptr; // Elem: the element the selector names
    uint32_t entry = 0;            // the recipe's index in the list
    Match match = Match::Never;
};
struct LinkRecipes {
    const StyleEntry* entries = nullptr;
    std::size_t len = 0;
    std::vector<RecipeRef> recipes;
};
// Lists from this long on are looked at through their recipes.
inline constexpr std::size_t kIndexedLink = 16;
// The long lists of a realization's chains are few: the document's own and
// those of the show rules it nests in.
inline constexpr std::size_t kLinkRecipesKept = 8;

// Three levels suffice: a group opens only inside one of lower priority.
inline constexpr std::size_t kMaxOpenGroups = 3;
inline constexpr std::size_t kMaxCloses = 512;

struct Realizer {
    RealizeKind& kind;
    std::vector<Pair> sink;
    Engine& engine;
    SplitLocator& locator;
    Arenas& arenas;
    std::span<const GroupRule* const> rules;
    std::array<OpenGroup, kMaxOpenGroups> groups{};
    std::size_t open = 0;
    bool outside = false;
    bool may_attach = false;
    bool saw_parbreak = false;
    // Content realization has just made and stored, held by nothing else:
    // its preparation takes it over rather than copying it.
    const Content* fresh = nullptr;
    // The recipes of the long lists met lately; their entries outlive the
    // realization.
    std::vector<LinkRecipes> link_recipes;
    std::size_t link_recipes_next = 0;
    // Realizing one stretch of a document's sequence apart (stretch.cpp);
    // `spoiled` once it met what only the whole document may hold there (a
    // page break at the top level, document metadata).
    bool in_stretch = false;
    bool spoiled = false;
};

// Content realization makes, kept alive by the arenas.
const Content* store(Realizer& r, Content content);
// A chain whose outer links live as long as the arenas.
StyleChain chain_extend(Realizer& r, StyleChain outer, const Styles& local);
const StyleChain* chain_keep(Realizer& r, StyleChain chain);

Done realize_one(Realizer& r, const Content* content, StyleChain styles);
// The children of a sequence, in order; a document's long ones in kept
// stretches (stretch.cpp).
Done realize_sequence(Realizer& r, std::span<const Content> children, StyleChain styles);
// `realize_one` of content just stored by realization itself.
Done realize_fresh(Realizer& r, const Content* stored, StyleChain styles);
Done realize_styled(Realizer& r, const Content* child, const Styles& local, StyleChain outer);
Done apply_text_rule_match(Realizer& r, std::vector<Pair> pairs, const TextRuleMatch& match);

std::span<const GroupRule* const> rules_of(RealizeKind::Tag tag) noexcept;
SourceResult<bool> try_grouping(Realizer& r, const Content* content, StyleChain styles);
Done close_innermost_group(Realizer& r);
Done close_interrupted_groups(Realizer& r, const Element& elem);
bool filter_block_level(Realizer& r, const Content& content, StyleChain styles);
void collapse_spaces(std::vector<Pair>& sink, std::size_t start);
// A fragment whose material so far is inline only.
bool fragment_still_inline(const Realizer& r);
const GroupRule& paragraph_rule() noexcept;

Diagnostics grouping_depth_error();
// The byte length a text-like element takes in a run's text.
std::size_t text_length(const Content& content);

} // namespace glyve::realize_detail
