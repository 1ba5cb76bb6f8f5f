// Collection of page runs over hand-built children: a letter is content,
// "|" a strong break, "," a weak one, "#" a boundary break, "o" / "e" a
// strong break to odd / even, "+n" and "-n" the start and end tags of
// element n. Items read "[A B]" for a run, "[]" for an empty run, "t(+1)"
// for tags, "odd" / "even" for parity requests.

#include "glyve-layout/src/pages/collect.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "glyve-library/src/foundations/location.hpp"
#include "glyve-library/src/introspection/tag_elem.hpp"
#include "glyve-library/src/model/markup_elems.hpp"

namespace glyve {
namespace {

Location loc(uint64_t n) { return Location{n, 0x77}; }

struct Children {
    std::deque<Content> store;
    std::vector<Pair> pairs;
    std::vector<std::string> names;

    Children& add(Content c, std::string name) {
        store.push_back(std::move(c));
        pairs.push_back(Pair{&store.back(), StyleChain()});
        names.push_back(std::move(name));
        return *this;
    }
    explicit Children(const std::string& spec) {
        std::size_t i = 0;
        while (i < spec.size()) {
            const char c = spec[i];
            if (c == ' ') {
                ++i;
            } else if (c == '+' || c == '-') {
                std::size_t j = i + 1;
                while (j < spec.size() && std::isdigit(static_cast<unsigned char>(spec[j]))) ++j;
                const uint64_t n = std::stoull(spec.substr(i + 1, j - i - 1));
                if (c == '+') {
                    Content elem = content_set_location(content_new<StrongElem>({std::nullopt, content_empty_static()}), loc(n));
                    add(tag_elem_new(Tag::start(elem, false)), spec.substr(i, j - i));
                } else {
                    add(tag_elem_new(Tag::end(loc(n), Hash128{n, 0})), spec.substr(i, j - i));
                }
                i = j;
            } else if (c == '|' || c == ',' || c == '#' || c == 'o' || c == 'e') {
                PagebreakElem::Fields f;
                if (c == ',' || c == '#') f.weak = true;
                if (c == '#') f.boundary = true;
                if (c == 'o') f.to = std::optional<Parity>(Parity::Odd);
                if (c == 'e') f.to = std::optional<Parity>(Parity::Even);
                add(content_new<PagebreakElem>(std::move(f)), std::string(1, c));
                ++i;
            } else {
                add(text_content_new(Str(std::string(1, c))), std::string(1, c));
                ++i;
            }
        }
    }
    std::string name_of(const Pair& p) const {
        for (std::size_t i = 0; i < store.size(); ++i)
            if (&store[i] == p.content) return names[i];
        return "?";
    }
    std::string slice(std::span<Pair> s) const {
        std::string out;
        for (const Pair& p : s) out += (out.empty() ? "" : " ") + name_of(p);
        return out;
    }
};

std::string collect(const std::string& spec) {
    Children c(spec);
    SplitLocator locator(locator_root());
    std::string out;
    for (const PageItem& item : collect_page_items(c.pairs, locator, StyleChain())) {
        if (!out.empty()) out += " ";
        if (const PageRunItem* run = std::get_if<PageRunItem>(&item)) out += "[" + c.slice(run->children) + "]";
        else if (const PageTagsItem* tags = std::get_if<PageTagsItem>(&item)) out += "t(" + c.slice(tags->children) + ")";
        else out += std::get<PageParityItem>(item).parity == Parity::Odd ? "odd" : "even";
    }
    return out;
}

TEST(PageCollection, EdgeCases) {
    const struct {
        const char* children;
        const char* items;
    } cases[] = {
        {"", "[]"},
        {", ,", "[]"},
        {"A | | B", "[A] [] [B]"},
        {"A | B", "[A] [B]"},
        {"A |", "[A] []"},
        {"A ,", "[A]"},
        {"| A", "[] [A]"},
        {", A", "[A]"},
        {"+1 -1", "[+1 -1]"},
        {"A , +1 -1 # #", "[A] t(+1 -1)"},
        {"A | +1 -1 # #", "[A] [+1 -1]"},
        {"e A", "[] even [A]"},
        {"o A", "[] odd [A]"},
        {"A o B", "[A] odd [B]"},
        // A start tag whose end follows the break moves behind it; a closed pair stays.
        {"A +1 | B -1", "[A] [+1 B -1]"},
        {"A +1 -1 | B", "[A +1 -1] [B]"},
        {"A +1 +2 -2 | B -1", "[A +2 -2] [+1 B -1]"},
        // Orphan start tags with no break after them: one run, and the loop ends.
        {"+1 +2", "[+1 +2]"},
        {"A | +1 +2", "[A] [+1 +2]"},
    };
    for (const auto& c : cases) EXPECT_EQ(collect(c.children), c.items) << c.children;
}

// The cut taken as realization sees the children: the pairs up to each
// page break in turn, copied as they come, each time only what can no
// longer change, and the rest at the end, with the staged empty run.
std::string collect_in_steps(const std::string& spec) {
    Children c(spec);
    std::vector<Pair> seen;
    PageScanState state{true, StyleChain()};
    std::size_t front = 0;
    std::string out;
    const auto take = [&](bool complete) {
        std::span<Pair> rest(seen.data() + front, seen.size() - front);
        const std::size_t before = rest.size();
        scan_page_items(state, rest, complete, [&](const ScannedPageItem& item) {
            if (!out.empty()) out += " ";
            if (item.kind == ScannedPageItem::Kind::Run) out += "[" + c.slice(item.children) + "]";
            else if (item.kind == ScannedPageItem::Kind::Tags) out += "t(" + c.slice(item.children) + ")";
            else out += item.parity == Parity::Odd ? "odd" : "even";
        });
        front += before - rest.size();
    };
    for (const Pair& pair : c.pairs) {
        seen.push_back(pair);
        if (content_is<PagebreakElem>(*pair.content)) take(false);
    }
    take(true);
    if (state.staged_empty) out += std::string(out.empty() ? "" : " ") + "[]";
    return out;
}

TEST(PageCollection, CutInStepsAsRealizationGoesIsTheSameCut) {
    for (const char* spec : {"", ", ,", "A | | B", "A |", "| A", ", A", "A , +1 -1 # #", "A | +1 -1 # #", "e A",
                             "A o B", "A | | o B", "A +1 | B -1", "A +1 +2 -2 | B -1", "A | +1 +2",
                             "A +1 | , | B -1 +2 | C -2 ,", "+1 | | -1 A , # B"}) {
        EXPECT_EQ(collect_in_steps(spec), collect(spec)) << spec;
    }
}

TEST(PageCollection, ParityFromAStrongBreakFollowsItsEmptyRun) {
    // A first break to odd stages the empty page first, then asks for odd.
    EXPECT_EQ(collect("A | | o B"), "[A] [] [] odd [B]");
}

TEST(PageCollection, MigrationIsStableAboveTwentyElements) {
    // 15 open starts, 15 closed pairs interleaved: closed ones keep their
    // order before the break, open ones theirs after it.
    std::string spec = "A";
    std::string closed, open;
    for (int n = 1; n <= 15; ++n) {
        spec += " +" + std::to_string(n) + " +" + std::to_string(100 + n) + " -" + std::to_string(100 + n);
        closed += " +" + std::to_string(100 + n) + " -" + std::to_string(100 + n);
        open += " +" + std::to_string(n);
    }
    spec += " | B";
    EXPECT_EQ(collect(spec), "[A" + closed + "] [" + open.substr(1) + " B]");
}

} // namespace
} // namespace glyve
