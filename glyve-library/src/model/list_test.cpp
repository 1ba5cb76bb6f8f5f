// The routines the list layouts call (the marker for a depth, item numbers
// and their display), the nesting properties, and the link companions.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "glyve-library/src/foundations/capability.hpp"
#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/sequence.hpp"
#include "glyve-library/src/foundations/testing/test_engine.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-library/src/model/enum.hpp"
#include "glyve-library/src/model/link.hpp"
#include "glyve-library/src/model/list.hpp"
#include "glyve-library/src/model/placeholders.hpp"
#include "glyve-library/src/model/reference.hpp"

namespace glyve {
namespace {

using testing::TestEngine;
using testing::only_error;

// A marker function that records the depth it was called with.
std::vector<int64_t> g_marker_depths;
// Takes the first positional integer and appends it to g_marker_depths. A call without an argument
// records -1 and yields "d-1", so a depth that was not passed shows up as a failed comparison. The
// result is already content, so the marker text reaches plain_of unchanged.
SourceResult<Value> record_depth(Engine&, Tracked<Context>, Args& args) {
    std::optional<int64_t> depth = TRY(args_eat_int(args));
    g_marker_depths.push_back(depth ? *depth : -1);
    return Value(text_content_new(Str("d" + std::to_string(depth ? *depth : -1))));
}
SourceResult<Value> fail_marker(Engine&, Tracked<Context>, Args& args) {
    // The error carries the call's span and a fixed message, which lets the test below tell this
    // failure apart from a cast error on the result.
    return err(diagnostics_from_one(SourceDiagnostic::error(args.span, Str("marker failed"))));
}
// After taking n it looks for one more positional argument and appends "+" if there is one. A
// plain "n2" therefore shows that the function got the item's number and no parent numbers along
// with it.
SourceResult<Value> number_as_text(Engine&, Tracked<Context>, Args& args) {
    std::optional<int64_t> n = TRY(args_eat_int(args));
    const bool more = detail::args_first_positional(args).has_value();
    return Value(Str("n" + std::to_string(n ? *n : -1) + (more ? "+" : "")));
}
constinit const NativeFunc kRecordDepth{.name = "record-depth", .wrapper = &record_depth};
constinit const NativeFunc kFailMarker{.name = "fail-marker", .wrapper = &fail_marker};
constinit const NativeFunc kNumberAsText{.name = "number-as-text", .wrapper = &number_as_text};

// Folds the three outcomes into one string, so a failed expectation prints the error message or
// "<not text>" instead of stopping at a bad access. The order matters: the content may be read
// only after the error check, and its text fields only after the type check.
std::string plain_of(const SourceResult<Content>& c) {
    if (!c) return "<error: " + only_error(c) + ">";
    if (!content_is<TextElem>(*c)) return "<not text>";
    return content_fields<TextElem>(*c).text.to_string();
}

BulletMarker two_markers() {
    return BulletMarker(ContentList{text_content_new(Str("A")), text_content_new(Str("B"))});
}

TEST(ListMarker, CyclesThroughTheListByDepth) {
    TestEngine t;
    const BulletMarker markers = two_markers();
    // Two markers, so the entry is the depth mod 2: depth 0 gives A, 1 gives B and 2 wraps back to
    // A.
    EXPECT_EQ(plain_of(list_marker_for_depth(markers, 0, t.engine, t.context())), "A");
    EXPECT_EQ(plain_of(list_marker_for_depth(markers, 1, t.engine, t.context())), "B");
    EXPECT_EQ(plain_of(list_marker_for_depth(markers, 2, t.engine, t.context())), "A");
    // The default list has three markers, and 4 mod 3 is 1, so the second one (U+2023) is
    // expected.
    EXPECT_EQ(plain_of(list_marker_for_depth(list_default_marker(), 4, t.engine, t.context())), "\u2023");
}

TEST(ListMarker, AFunctionGetsTheFoldedDepth) {
    TestEngine t;
    // The recorder is a global that outlives a single test, so it is emptied before the exact
    // comparison at the end.
    g_marker_depths.clear();
    const BulletMarker marker(Func::native(kRecordDepth));
    // A top-level list, then one nested in an item: the layout adds one
    // depth level around the item's body.
    const StyleChain top;
    EXPECT_EQ(plain_of(list_marker_for_depth(marker, list_depth_in(top), t.engine, t.context())), "d0");
    Styles item;
    list_depth_push_level(item);
    const StyleChain nested = top.chain(item);
    EXPECT_EQ(plain_of(list_marker_for_depth(marker, list_depth_in(nested), t.engine, t.context())), "d1");
    // The same styles are chained a second time. The depth is the sum over the chain, 1 + 1 = 2,
    // where reading just the innermost property would give 1.
    const StyleChain deeper = nested.chain(item);
    EXPECT_EQ(list_depth_in(deeper), 2u);
    // Reading the depth of `deeper` calls no marker function, so just the two calls above are
    // recorded, in call order.
    EXPECT_EQ(g_marker_depths, (std::vector<int64_t>{0, 1}));
}

TEST(ListMarker, AFailingFunctionIsTheListsError) {
    TestEngine t;
    const BulletMarker marker(Func::native(kFailMarker));
    // The message arrives as the function gave it, with no second error added by the cast to
    // content that would have followed.
    EXPECT_EQ(only_error(list_marker_for_depth(marker, 0, t.engine, t.context())), "marker failed");
}

TEST(ListMarker, CastsAndReadBack) {
    const HintedResult<BulletMarker> one = bullet_marker_from_value(Value(Str("-")));
    ASSERT_TRUE(one);
    // The cast stores the string as a list of one, and a list of one reads back as plain content,
    // not as an array. The three default markers below do read back as an array.
    EXPECT_TRUE(bullet_marker_into_value(*one).is(ValueKind::Content));
    EXPECT_TRUE(bullet_marker_into_value(list_default_marker()).is(ValueKind::Array));
    DebugFormatter f;
    property_debug(f, *one);
    // Compares just the variant's name and the opening parenthesis, eight characters, so the test
    // does not depend on how the content inside is printed.
    EXPECT_EQ(f.text().substr(0, 8), "Content(");
}

TEST(EnumNumbers, CountFromStartAndExplicitNumbers) {
    constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
    using Opt = std::optional<uint64_t>;
    // `explicit_numbers` holds one entry per item, empty where the item has no number of its own.
    // Its length is thus also the item count that a reversed list without a start counts down
    // from.
    struct Row {
        const char* what;
        Smart<uint64_t> start;
        bool reversed;
        std::vector<Opt> explicit_numbers;
        std::vector<uint64_t> want;
    };
    // In the explicit row the items are 2, 5 and none: the third continues from the last explicit
    // number and gets 6. The last two rows pin the ends of the range: counting down from 1 gives
    // 1, 0, 0, and counting up from the largest uint64_t repeats it, so neither direction wraps
    // around.
    const Row rows[] = {
        {"start 3", Smart<uint64_t>::custom(3), false, {Opt(), Opt(), Opt()}, {3, 4, 5}},
        {"reversed from the count", Smart<uint64_t>::auto_(), true, {Opt(), Opt(), Opt()}, {3, 2, 1}},
        {"reversed from 10", Smart<uint64_t>::custom(10), true, {Opt(), Opt(), Opt()}, {10, 9, 8}},
        {"explicit numbers restart the count", Smart<uint64_t>::auto_(), false, {Opt(2), Opt(5), Opt()}, {2, 5, 6}},
        {"reversed past zero stays at zero", Smart<uint64_t>::custom(1), true, {Opt(), Opt(), Opt()}, {1, 0, 0}},
        {"the maximum stays", Smart<uint64_t>::custom(kMax), false, {Opt(), Opt()}, {kMax, kMax}},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(enum_item_numbers(row.start, row.reversed, row.explicit_numbers), row.want) << row.what;
    }
}

// Counterpart of plain_of for display results, which come as a Value: a pattern gives a string,
// and a function's result may be of another kind.
std::string shown(const SourceResult<Value>& v) {
    if (!v) return "<error: " + only_error(v) + ">";
    if (v->is(ValueKind::Str)) return v->str().to_string();
    return "<not a string>";
}

TEST(EnumNumbers, Display) {
    // Parses into two pieces, "1" without a prefix and "a" with the prefix ".", followed by the
    // suffix ".".
    const HintedResult<Numbering> letters = numbering_from_value(Value(Str("1.a.")));
    ASSERT_TRUE(letters);
    const Numbering by_func(Func::native(kNumberAsText));
    // The rows hold spans and pointers, which own nothing, so these arrays and the numberings
    // above must outlive the table.
    const uint64_t three[] = {3};
    const uint64_t one[] = {1};
    struct Row {
        const char* what;
        const Numbering* numbering;
        bool full;
        std::span<const uint64_t> parents;
        uint64_t n;
        std::string want;
        std::size_t warnings;
    };
    // With parent 3 and n 2, the full form pairs 3 with "1" and 2 with ".a" and adds the suffix:
    // "3.b.". Without full, one parent selects the second piece, written without its prefix: "b.".
    // Letters have no zero, so the last row falls back to the digit and expects one warning.
    const Row rows[] = {
        {"full: the parents then n", &*letters, true, three, 2, "3.b.", 0},
        {"not full: the system of the depth", &*letters, false, three, 2, "b.", 0},
        {"the default nested", &enum_default_numbering(), false, one, 1, "1.", 0},
        {"a function gets n alone", &by_func, false, three, 2, "n2", 0},
        {"a latin zero warns and writes digits", &*letters, false, three, 0, "0.", 1},
    };
    for (const Row& row : rows) {
        // A new engine per row keeps the warning count from adding up across rows.
        TestEngine t;
        EXPECT_EQ(shown(enum_number_display(t.engine, t.context(), *row.numbering, row.full, row.parents, row.n,
                                            Span::detached())),
                  row.want)
            << row.what;
        EXPECT_EQ(t.sink.warnings.size(), row.warnings) << row.what;
    }
}

TEST(EnumNumbers, ParentNumbersConcatenateOutermostFirst) {
    // Outside an enumeration there are no parent numbers, so the view is empty.
    EXPECT_TRUE(enum_nesting_in(StyleChain()).view().empty());
    Styles outer;
    enum_parent_number_push(outer, 3);
    Styles inner;
    enum_parent_number_push(inner, 2);
    // A chain links to its parent: the root must outlive it.
    const StyleChain root;
    const StyleChain a = root.chain(outer);
    const StyleChain b = a.chain(inner);
    const EnumParentNumbers numbers = enum_nesting_in(b);
    // The outer style pushed 3 and the inner one 2. The outer number comes first, the order in
    // which a full numbering pairs parents with its pieces.
    EXPECT_EQ(std::vector<uint64_t>(numbers.view().begin(), numbers.view().end()), (std::vector<uint64_t>{3, 2}));
}

TEST(LinkCompanions, RefuseConstructionAndKeepTheirForms) {
    TestEngine t;
    // Calling either element as a function is refused, and its descriptor lists no fields. Content
    // of these types is built directly with content_new, as below.
    for (const Element* e : {&LinkMarker::kElement, &DirectLinkElem::kElement}) {
        const SourceResult<Value> made = t.call(Func::element(*e), testing::args_of({}));
        EXPECT_EQ(only_error(made), "cannot be constructed manually") << e->name;
        EXPECT_TRUE(e->fields.empty()) << e->name;
    }
    const Content marker = content_new<LinkMarker>(LinkMarker::Fields{text_content_new(Str("x")), Value::none()});
    DebugFormatter fm;
    debug_content(marker, fm);
    // Just the type name and the first field name are compared; 17 is the length of that prefix,
    // and 21 plays the same part for the direct link.
    EXPECT_EQ(fm.text().substr(0, 17), "LinkMarker { body") << fm.text();
    const Content direct = content_new<DirectLinkElem>(DirectLinkElem::Fields{Location{}, text_content_new(Str("x")), Str("a")});
    DebugFormatter fd;
    debug_content(direct, fd);
    EXPECT_EQ(fd.text().substr(0, 21), "DirectLinkElem { loc:") << fd.text();
    EXPECT_NE(fd.text().find("Some(\"a\")"), std::string::npos) << fd.text();
    // The hash covers the body, then the alternative text.
    const Content other_alt = content_new<DirectLinkElem>(DirectLinkElem::Fields{Location{}, text_content_new(Str("x")), Str("b")});
    // Both contents share location and body and differ in the alternative text alone, so equal
    // hashes would mean that the text was left out.
    EXPECT_NE(DirectLinkElem::kElement.hash(direct), DirectLinkElem::kElement.hash(other_alt));
    EXPECT_NE(LinkMarker::kElement.capability(capability_id<Tagged>()), nullptr);
    EXPECT_EQ(DirectLinkElem::kElement.capability(capability_id<Tagged>()), nullptr);
    EXPECT_NE(LinkElem::kElement.capability(capability_id<Locatable>()), nullptr);
}

TEST(LinkCompanions, CurrentIsNoneOutsideLinksAndTheRulesDestinationInside) {
    EXPECT_EQ(link_destination_in(StyleChain()), nullptr);
    const Content marked = rule_content_build(text_content_new(Str("x")), Value::none(),
                                              LinkDestination{*url_new(Str("https://a"))}, Span::detached());
    ASSERT_TRUE(content_is<StyledElem>(marked));
    // A reference into `marked`, which the chain below links to in turn, so `marked` has to stay
    // alive until the destination has been read.
    const Styles& styles = content_fields<StyledElem>(marked).styles;
    const StyleChain root;
    const StyleChain inside = root.chain(styles);
    const LinkDestination* current = link_destination_in(inside);
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(std::get<Url>(current->repr).view(), "https://a");
}

TEST(LinkDests, EqualityAndAddresses) {
    const LinkDest a(Destination(*url_new(Str("https://a"))));
    EXPECT_TRUE(link_dest_eq(a, LinkDest(Destination(*url_new(Str("https://a"))))));
    EXPECT_FALSE(link_dest_eq(a, LinkDest(Destination(*url_new(Str("https://b"))))));
    EXPECT_TRUE(link_dest_eq(LinkDest(Label::intern("l")), LinkDest(Label::intern("l"))));
    // A label and a URL are different alternatives and never compare equal, whatever they hold.
    EXPECT_FALSE(link_dest_eq(LinkDest(Label::intern("l")), a));
    const PagedPosition p{2, Point{Abs::pt(1), Abs::pt(2)}};
    EXPECT_TRUE(link_dest_eq(LinkDest(Destination(p)), LinkDest(Destination(p))));
    // Same page and same x; the differing y alone makes the positions unequal.
    EXPECT_FALSE(link_dest_eq(LinkDest(Destination(p)), LinkDest(Destination(PagedPosition{2, Point{Abs::pt(1), Abs::pt(3)}}))));

    // The limit is inclusive: 8000 bytes pass and 8001 fail. A run of letters is accepted, so no
    // scheme is required here.
    EXPECT_TRUE(url_new(Str(std::string(8000, 'a'))));
    EXPECT_EQ(url_new(Str(std::string(8001, 'a'))).error().view(), "URL is too long");
    EXPECT_EQ(url_new(Str("")).error().view(), "URL must not be empty");
    // The "mailto:" prefix is dropped from the displayed text, which may leave it empty. The match
    // is case-sensitive, so the upper-case form is shown whole.
    EXPECT_EQ(link_display_text("mailto:"), "");
    EXPECT_EQ(link_display_text("MAILTO:x"), "MAILTO:x");
}

} // namespace
} // namespace glyve
