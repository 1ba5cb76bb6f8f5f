// The paged introspector, built through registration: the answers of its
// sixteen operations on a small nested document, the fixed bisection
// against Python's bisect_left, and the within case where the end
// predicate is not monotone.

#include "glyve-layout/src/introspect/introspect.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "glyve-library/src/model/markup_elems.hpp"

namespace glyve::introspect_test {
namespace {

Location loc(uint64_t n) { return Location{n, 0x51}; }

Content located(Content c, uint64_t n, const char* label = nullptr) {
    BlockHeader& header = content_header_mut(c);
    header.location_present = 1;
    header.location = loc(n);
    if (label) content_set_label(c, Label::intern(label));
    return c;
}

Content heading(uint64_t n, int64_t level, const char* label = nullptr) {
    return located(content_new<HeadingElem>({.level = heading_level_custom(static_cast<std::size_t>(level)), .body = content_empty_static()}), n, label);
}
Content strong(uint64_t n, const char* label = nullptr) {
    return located(content_new<StrongElem>({std::nullopt, content_empty_static()}), n, label);
}

// A tag sequence: "+n" starts element n, "-n" ends it (key n).
struct Doc {
    std::vector<Content> elements; // by number
    IntrospectionIndexer indexer;

    void start(uint64_t n, std::size_t page = 1) {
        introspect_start(indexer, elements.at(n), page, Point{Abs::pt(double(n)), Abs::pt(2.0 * double(n))});
    }
    void end(uint64_t n) { introspect_end(indexer, loc(n), Hash128{n, 0}); }
};

// The numbers of the elements of a result, in order.
std::string numbers(const ElementList& list) {
    std::string out;
    for (const Content& c : list) out += (out.empty() ? "" : " ") + std::to_string(c.header().location.lo);
    return out;
}

std::string numbers(const std::optional<Content>& c) { return c ? std::to_string(c->header().location.lo) : "none"; }

//   0 heading(1) <a>      [ 1 strong ]
//   2 heading(2) <a>      [ 3 heading(1) [ 4 strong ] ]
//   5 strong, on page 2
PagedIntrospectorPtr sample() {
    Doc d;
    d.elements = {heading(0, 1, "a"), strong(1), heading(2, 2, "a"), heading(3, 1), strong(4), strong(5)};
    d.start(0), d.start(1), d.end(1), d.end(0);
    d.start(2), d.start(3), d.start(4), d.end(4), d.end(3), d.end(2);
    d.start(5, 2), d.end(5);
    d.start(0, 2); // a second start of the same location is ignored
    NumberingPattern roman;
    roman.pieces.push_back(NumberingPiece{Str(""), NumeralSystem::LowerRoman});
    return introspect_build(std::move(d.indexer), {std::nullopt, Numbering(roman)},
                            {content_empty_static(), text_content_new(Str("p2"))});
}

Selector heading_sel() { return Selector::elem(HeadingElem::kElement); }
Selector strong_sel() { return Selector::elem(StrongElem::kElement); }
Selector nothing_sel() { return Selector::label(Label::intern("nowhere")); }
Selector level_sel(int64_t level) {
    FieldFilters f;
    f.push_back(FieldFilter{*HeadingElem::kElement.field_id("level"), Value::integer(level)});
    return Selector::elem(HeadingElem::kElement, f);
}

Selector label_sel() {
    FieldFilters f;
    f.push_back(FieldFilter{255, Value(Label::intern("a"))});
    return Selector::elem(HeadingElem::kElement, f);
}

TEST(PagedIntrospector, Queries) {
    const PagedIntrospectorPtr intr = sample();
    const Selector h = heading_sel(), s = strong_sel();
    struct Row {
        const char* what;
        Selector selector;
        const char* expected;
    } rows[] = {
        {"elements", h, "0 2 3"},
        {"field filter", level_sel(1), "0 3"},
        {"label filter", label_sel(), "0 2"},
        {"location", Selector::location(loc(4)), "4"},
        {"unknown location", Selector::location(loc(99)), ""},
        {"label", Selector::label(Label::intern("a")), "0 2"},
        {"regex", *regex_selector_new(*Regex::compile("x")), ""},
        {"or lists once, in order", Selector::or_({s, Selector::label(Label::intern("a")), level_sel(1)}), "0 1 2 3 4 5"},
        {"and", Selector::and_({h, Selector::label(Label::intern("a"))}), "0 2"},
        {"empty and", Selector::and_({}), ""},
        {"before inclusive", Selector::before(s, Selector::location(loc(4)), true), "1 4"},
        {"before exclusive", Selector::before(s, Selector::location(loc(4)), false), "1"},
        {"before a non-match", Selector::before(s, Selector::location(loc(2)), true), "1"},
        {"before nothing", Selector::before(s, nothing_sel(), false), "1 4 5"},
        {"after inclusive", Selector::after(h, Selector::location(loc(2)), true), "2 3"},
        {"after exclusive", Selector::after(h, Selector::location(loc(2)), false), "3"},
        {"after nothing", Selector::after(h, nothing_sel(), false), "0 2 3"},
        {"within", Selector::within(s, h), "1 4"},
        {"nested within never lists the ancestor", Selector::within(h, h), "3"},
        {"within an unknown ancestor", Selector::within(s, Selector::location(loc(99))), ""},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(numbers(intr->query(row.selector)), row.expected) << row.what;
        // The second answer comes from the cache and is the same.
        EXPECT_EQ(numbers(intr->query(row.selector)), row.expected) << row.what;
    }
}

TEST(PagedIntrospector, FirstUniqueLabelsAndCounts) {
    const PagedIntrospectorPtr intr = sample();
    const Label a = Label::intern("a");
    EXPECT_EQ(intr->query_label(a).error(), "label `<a>` occurs multiple times in the document");
    EXPECT_EQ(intr->query_label(Label::intern("b")).error(), "label `<b>` does not exist in the document");
    EXPECT_EQ(numbers(intr->query_first(Selector::label(a))), "0");
    EXPECT_EQ(intr->label_count(a), 2u);
    EXPECT_EQ(intr->label_count(Label::intern("b")), 0u);
    EXPECT_EQ(numbers(intr->labelled()), "0 2");

    EXPECT_EQ(numbers(intr->query_first(strong_sel())), "1");
    EXPECT_EQ(numbers(intr->query_first(Selector::location(loc(99)))), "none");
    EXPECT_EQ(intr->query_unique(Selector::location(loc(99))).error(), "element does not exist in the document");
    EXPECT_EQ(intr->query_unique(nothing_sel()).error(), "label `<nowhere>` does not exist in the document");
    EXPECT_EQ(intr->query_unique(strong_sel()).error(), "selector matches multiple elements");
    EXPECT_EQ(intr->query_unique(level_sel(2)).value().header().location.lo, 2u);
    EXPECT_EQ(intr->query_unique(Selector::and_({})).error(), "selector does not match any element");
    EXPECT_EQ(empty_introspector().query_unique(Selector::location(loc(4))).error(),
              "selector does not match any element");

    // Matches up to and including the location; all of them for an unknown one.
    EXPECT_EQ(intr->query_before_index(strong_sel(), loc(4)), 2u);
    EXPECT_EQ(intr->query_before_index(strong_sel(), loc(3)), 1u);
    EXPECT_EQ(intr->query_before_index(strong_sel(), loc(99)), 3u);
}

TEST(PagedIntrospector, KeyedNear) {
    Doc d;
    for (uint64_t n = 0; n < 4; ++n) d.elements.push_back(strong(n));
    for (uint64_t n = 0; n < 4; ++n) d.start(n);
    // Key 7 ends at 3, then 1; key 8 ends at 0 and 1; key 9 at two unknown locations.
    for (uint64_t n : {3, 1}) introspect_end(d.indexer, loc(n), Hash128{7, 0});
    for (uint64_t n : {1, 0}) introspect_end(d.indexer, loc(n), Hash128{8, 0});
    for (uint64_t n : {40, 41}) introspect_end(d.indexer, loc(n), Hash128{9, 0});
    const PagedIntrospectorPtr intr = introspect_build(std::move(d.indexer), {std::nullopt}, {content_empty_static()});
    struct Row {
        uint64_t key, anchor;
        std::optional<uint64_t> expected;
    } rows[] = {
        {7, 2, 3},            // the nearest at or after the anchor
        {7, 1, 1},            // the anchor itself
        {8, 3, 0},            // all before: the earliest
        {8, 99, 0},           // an unknown anchor comes after everything
        {9, 0, 40},           // equal distances: the earlier in the list
        {5, 0, std::nullopt}, // no such key
    };
    for (const Row& row : rows) {
        const std::optional<Location> got = intr->resolve_keyed_near(Hash128{row.key, 0}, loc(row.anchor));
        ASSERT_EQ(got.has_value(), row.expected.has_value()) << row.key << " near " << row.anchor;
        if (got) {
            EXPECT_EQ(got->lo, *row.expected) << row.key << " near " << row.anchor;
        }
    }
}

TEST(PagedIntrospector, PagesPositionsNumberings) {
    const PagedIntrospectorPtr intr = sample();
    EXPECT_EQ(intr->pages(loc(99)), std::optional<std::size_t>(2));
    EXPECT_EQ(intr->page(loc(5)), std::optional<std::size_t>(2));
    EXPECT_EQ(intr->page(loc(0)), std::optional<std::size_t>(1)); // its first start tag
    EXPECT_EQ(intr->page(loc(99)), std::nullopt);
    const std::optional<PagedPosition> pos = intr->position(loc(4));
    ASSERT_TRUE(pos);
    EXPECT_EQ(pos->page, 1u);
    EXPECT_EQ(pos->point, (Point{Abs::pt(4), Abs::pt(8)}));
    EXPECT_FALSE(intr->page_numbering(loc(0))); // page 1 has none
    ASSERT_TRUE(intr->page_numbering(loc(5)));
    EXPECT_EQ(intr->page_numbering(loc(5))->pattern().pieces[0].kind, NumeralSystem::LowerRoman);
    EXPECT_EQ(intr->page_supplement(loc(5))->elem().name, "text");
    EXPECT_FALSE(intr->page_supplement(loc(99)));
    EXPECT_FALSE(intr->anchor(loc(0)));

    // No pages at all still count one.
    const PagedIntrospectorPtr none = introspect_build(IntrospectionIndexer{}, {}, {});
    EXPECT_EQ(none->pages(loc(0)), std::optional<std::size_t>(1));
    EXPECT_FALSE(none->page_numbering(loc(0)));
    EXPECT_EQ(empty_introspector().pages(loc(0)), std::nullopt);
}

TEST(PagedIntrospector, Insertions) {
    // 1 is inserted after 0 from a group laid out on page 2; 3's parent 9
    // never starts, so 3 is nowhere; 2 ends after both.
    Doc d;
    d.elements = {strong(0), strong(1), strong(2), strong(3)};
    d.start(2);
    d.start(0);
    d.end(0);
    introspect_insertion_begin(d.indexer);
    d.start(1, 2);
    d.end(1);
    introspect_insertion_end(d.indexer, loc(0));
    introspect_insertion_begin(d.indexer);
    d.start(3);
    introspect_insertion_end(d.indexer, loc(9));
    d.end(2);
    d.end(8); // never started: keyed only
    introspect_link_target(d.indexer, loc(0));
    const PagedIntrospectorPtr intr = introspect_build(std::move(d.indexer), {std::nullopt}, {content_empty_static()});
    EXPECT_EQ(numbers(intr->query(strong_sel())), "2 0 1");
    EXPECT_EQ(intr->page(loc(1)), std::optional<std::size_t>(2));
    EXPECT_EQ(intr->page(loc(3)), std::nullopt);
    EXPECT_EQ(numbers(intr->query(Selector::within(strong_sel(), Selector::location(loc(2))))), "0 1");
    EXPECT_EQ(intr->resolve_keyed_near(Hash128{8, 0}, loc(0)), std::optional<Location>(loc(8)));
    EXPECT_EQ(intr->link_targets().count(loc(0)), 1u);
}

// Sorted unique keys, targets, and Python's bisect.bisect_left of each
// target (random.seed(20261216)).
struct BisectRow {
    std::vector<std::size_t> keys, targets, expected;
};
const BisectRow kBisectRows[] = {
    {{}, {38, 223, 103, 281, 269, 253}, {0, 0, 0, 0, 0, 0}},
    {{243}, {80, 127, 30, 24, 236, 256, 243}, {0, 0, 0, 0, 0, 1, 0}},
    {{210, 294}, {159, 15, 219, 294, 222, 69, 294, 210}, {0, 0, 1, 1, 1, 0, 1, 0}},
    {{75, 224, 248}, {97, 278, 288, 212, 26, 55, 75, 224, 248}, {1, 3, 3, 1, 0, 0, 0, 1, 2}},
    {{21, 22, 52, 110, 185, 196, 265}, {289, 25, 223, 86, 149, 190, 22, 21, 52}, {7, 2, 6, 3, 4, 5, 1, 0, 2}},
    {{3, 32, 76, 82, 83, 90, 93, 110, 198, 202, 219, 227, 228, 241, 273, 292}, {111, 148, 226, 71, 184, 101, 228, 273, 83}, {8, 8, 11, 2, 8, 7, 12, 14, 4}},
    {{3, 4, 14, 34, 47, 56, 59, 60, 68, 70, 90, 92, 93, 103, 106, 114, 116, 130, 134, 154, 202, 210, 232, 237, 239, 240, 249, 252, 258, 264, 292, 297, 299}, {36, 211, 119, 88, 291, 275, 292, 93, 103}, {4, 22, 17, 10, 30, 30, 30, 12, 13}},
    {{5, 12, 20, 22, 27, 33, 34, 53, 55, 65, 66, 70, 73, 77, 83, 86, 87, 88, 92, 95, 101, 103, 105, 109, 131, 132, 137, 140, 142, 148, 150, 152, 157, 158, 160, 166, 167, 169, 180, 182, 194, 200, 201, 210, 212, 221, 229, 232, 233, 235, 240, 241, 248, 252, 255, 256, 266, 270, 274, 275, 279, 288, 295, 296}, {4, 119, 214, 4, 162, 261, 87, 34, 140}, {0, 24, 45, 0, 35, 56, 16, 6, 27}},
};

// A patched index shares its key table and keeps its changes beside it:
// a changed key reads its new locations, a removed one none, the others
// the table's; past an eighth of the table the changes are folded in, and
// the reads stay the same.
TEST(KeyedLocations, ChangesBesideTheSharedTableReadAsOne) {
    const auto key = [](uint64_t n) { return Hash128{n, ~n}; };
    const auto one = [](uint64_t n) {
        InlineFirstList<Location> list;
        list.push_back(Location{n, n});
        return list;
    };
    KeyTable table;
    for (uint64_t n = 0; n < 64; ++n) table.insert_or_assign(key(n), one(n));
    const KeyedLocations base(std::move(table));
    const auto read = [&](const KeyedLocations& keys) {
        std::vector<std::string> out;
        keys.for_each([&](const Hash128& k, const InlineFirstList<Location>& list) {
            std::string line = std::to_string(k.lo) + ":";
            for (std::size_t i = 0; i < list.size(); ++i) line += " " + std::to_string(list[i].lo);
            out.push_back(line);
        });
        std::sort(out.begin(), out.end());
        std::string all;
        for (const std::string& line : out) all += line + ";";
        return all;
    };
    KeyedLocations patched = base;
    patched.assign(key(3), one(30));
    patched.assign(key(5), {});
    patched.assign(key(100), one(41));
    ASSERT_NE(patched.find(key(3)), nullptr);
    EXPECT_EQ((*patched.find(key(3)))[0].lo, 30u);
    EXPECT_EQ(patched.find(key(5)), nullptr);
    EXPECT_EQ((*patched.find(key(100)))[0].lo, 41u);
    EXPECT_EQ((*patched.find(key(7)))[0].lo, 7u);
    // The base it was copied from is untouched.
    EXPECT_EQ((*base.find(key(3)))[0].lo, 3u);
    ASSERT_NE(base.find(key(5)), nullptr);
    EXPECT_EQ(base.find(key(100)), nullptr);
    const std::string before_fold = read(patched);
    EXPECT_EQ(before_fold.find("5: 5;"), std::string::npos);
    EXPECT_NE(before_fold.find("3: 30;"), std::string::npos);
    // Six more changes (to what the keys held) pass an eighth of the table
    // and fold it: the reads do not change with it.
    KeyedLocations folded = patched;
    for (uint64_t n = 9; n < 15; ++n) folded.assign(key(n), one(n));
    EXPECT_EQ(read(folded), before_fold);
    EXPECT_EQ(folded.find(key(5)), nullptr);
    EXPECT_EQ((*folded.find(key(3)))[0].lo, 30u);
}

TEST(Bisection, AgreesWithBisectLeftOnSortedUniqueKeys) {
    for (const BisectRow& row : kBisectRows) {
        for (std::size_t t = 0; t < row.targets.size(); ++t) {
            const std::size_t target = row.targets[t];
            const BisectResult got = bisect_by_key(row.keys.size(), [&](std::size_t k) { return row.keys[k]; }, target);
            const std::size_t want = row.expected[t];
            EXPECT_EQ(got.pos, want) << "target " << target << " of " << row.keys.size();
            EXPECT_EQ(got.found, want < row.keys.size() && row.keys[want] == target);
            const std::size_t point =
                bisect_partition_point(row.keys.size(), [&](std::size_t k) { return row.keys[k] < target; });
            EXPECT_EQ(point, want);
        }
    }
}

TEST(Bisection, WithinFollowsTheFixedFormWhereEndsAreNotMonotone) {
    //   0 h [ 1 h [ 2 h ] ]   3 h [ 4 s [ 5 h [ 6 s ] ]  7 s ]
    // Heading ends in index order are 3 3 3 8 7: the partition point under
    // "end <= 7" of the strong at 4 lands before heading 5, so the fixed
    // bisection lists nothing where a scan would list heading 5.
    Doc d;
    d.elements = {heading(0, 1), heading(1, 1), heading(2, 1), heading(3, 1),
                  strong(4),     heading(5, 1), strong(6),     strong(7)};
    for (uint64_t n : {0, 1, 2}) d.start(n);
    for (uint64_t n : {2, 1, 0}) d.end(n);
    for (uint64_t n : {3, 4, 5, 6}) d.start(n);
    for (uint64_t n : {6, 5, 4}) d.end(n);
    d.start(7), d.end(7), d.end(3);
    const PagedIntrospectorPtr intr = introspect_build(std::move(d.indexer), {std::nullopt}, {content_empty_static()});
    EXPECT_EQ(numbers(intr->query(Selector::within(heading_sel(), strong_sel()))), "");
    EXPECT_EQ(numbers(intr->query(Selector::within(strong_sel(), heading_sel()))), "4 6 7");
}

} // namespace
} // namespace glyve::introspect_test
