// The PDF/UA-1 structure checks: the rules by parent type over plain child
// lists, then through resolution over tag trees built by hand. Diagnostics
// print as "span: message | hint | hint", span by its raw value.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "glyve-pdf/src/tags/attrs.hpp"
#include "glyve-pdf/src/tags/resolve.hpp"
#include "glyve-pdf/src/tags/validate.hpp"

namespace glyve::tags {
namespace validate_test {
namespace {

std::string show(const SourceDiagnostic& d) {
    // Detachment is tested first because a detached span has a raw value too, 1, which would print
    // like a real location.
    std::string out = (d.span.is_detached() ? std::string("detached") : std::to_string(d.span.raw())) + ": " +
                      std::string(d.message.view());
    for (const Hint& h : d.hints) {
        // The printed form leaves out a hint's own span, so that it has none is checked apart.
        EXPECT_TRUE(h.span.is_detached());
        out += " | " + std::string(h.text.view());
    }
    return out;
}

// Keeps list order, so one comparison of vectors checks the count, the order and the text of the
// diagnostics together.
std::vector<std::string> show_all(const Diagnostics& list) {
    std::vector<std::string> out;
    for (const SourceDiagnostic& d : list) out.push_back(show(d));
    return out;
}

// With no PDF/A level set, the message prefix holds the single name PDF/UA-1.
constexpr PdfStandards kUa1{true, PdfALevel::None};
using T = StructType;
// Lets the child lists below mix marked content with typed children in the same brace form.
constexpr std::optional<StructType> kContent = std::nullopt;

TEST(ValidateTest, ChildrenByParentType) {
    struct Case {
        StructType parent;
        std::vector<CheckedChild> children;
        std::vector<std::string> expected;
    };
    const std::string show_rule = " | this is probably caused by a show rule";
    // Holds both hints of the caption error, so the two expected lines differ in span alone: 11
    // for the first caption, and the parent's 10 for the second, which has no location.
    const std::string two_captions = " | table (Table) may not contain multiple caption (Caption) tags | avoid "
                                     "manually calling `figure.caption`";
    // THead and TFoot share the rule of TBody and appear here just as children of a table. A
    // single caption passes under Table and L, which is why the faulty table case needs two.
    const Case cases[] = {
        {T::LI, {{T::Lbl, 11}, {T::LBody, 12}}, {}},
        {T::LI,
         {{kContent, 0}, {T::LBody, 12}},
         {"10: PDF/UA-1 error: invalid list item (LI) structure | list item (LI) may not contain marked content "
          "directly" + show_rule}},
        {T::TR,
         {{T::TD, 11}, {T::P, 12}, {T::TH, 0}, {T::Div, 0}},
         {"12: PDF/UA-1 error: invalid table row (TR) structure | table row (TR) may not contain paragraph (P)" +
              show_rule,
          "10: PDF/UA-1 error: invalid table row (TR) structure | table row (TR) may not contain division (Div)" +
              show_rule}},
        // Invalid children first, in order, the marked content last.
        {T::TBody,
         {{kContent, 0}, {T::TD, 11}, {T::TR, 12}},
         {"11: PDF/UA-1 error: invalid table body (TBody) structure | table body (TBody) may not contain table "
          "data cell (TD)" + show_rule,
          "10: PDF/UA-1 error: invalid table body (TBody) structure | table body (TBody) may not contain marked "
          "content directly" + show_rule}},
        {T::Table, {{T::Caption, 11}, {T::THead, 12}, {T::TBody, 13}, {T::TFoot, 14}}, {}},
        {T::Table,
         {{T::Caption, 11}, {T::TBody, 12}, {T::Caption, 0}},
         {"11: PDF/UA-1 error: invalid table (Table) structure" + two_captions,
          "10: PDF/UA-1 error: invalid table (Table) structure" + two_captions}},
        {T::L, {{T::Caption, 11}, {T::LI, 12}, {T::L, 13}}, {}},
        // A caption where none may be is an invalid child like any other.
        {T::TOC,
         {{T::TOCI, 11}, {T::Caption, 12}},
         {"12: PDF/UA-1 error: invalid outline (TOC) structure | outline (TOC) may not contain caption (Caption)" +
          show_rule}},
        {T::TOCI, {{T::TOC, 11}, {T::P, 12}, {T::Lbl, 13}, {T::Reference, 14}, {T::NonStruct, 15}}, {}},
        {T::TOCI,
         {{T::Span, 11}},
         {"11: PDF/UA-1 error: invalid outline entry (TOCI) structure | outline entry (TOCI) may not contain span "
          "(Span)" + show_rule}},
        // Types without a rule hold anything.
        {T::Div, {{kContent, 0}, {T::TD, 11}, {T::Caption, 12}, {T::Caption, 13}}, {}},
    };
    for (const Case& c : cases) {
        Diagnostics out;
        // The parent sits at 10 in every case, so an expected span of 10 shows the fallback. In
        // the TR case P keeps its own 12, the Div at 0 is reported at 10, and TD and TH give
        // nothing.
        validate_children(kUa1, c.parent, 10, c.children, out);
        EXPECT_EQ(show_all(out), c.expected) << struct_type_name(c.parent);
    }
}

// Parent and children all have location 0, so there is no span to borrow and both diagnostics end
// up detached.
TEST(ValidateTest, PrefixNamesEveryStandardAndDetachedParentsStayDetached) {
    Diagnostics out;
    const CheckedChild children[] = {{T::P, 0}, {kContent, 0}};
    // A PDF/A level next to PDF/UA-1 puts both names in the prefix, PDF/A first.
    validate_children(PdfStandards{true, PdfALevel::A2a}, T::TR, 0, children, out);
    // An assertion that ends the test, since the lines below index both entries.
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(show(out[0]), "detached: PDF/A-2a, PDF/UA-1 error: invalid table row (TR) structure | table row (TR) "
                            "may not contain paragraph (P) | this is probably caused by a show rule");
    // This entry is the one for the marked content, which comes after the paragraph although both
    // are at fault in the same row.
    EXPECT_TRUE(out[1].span.is_detached());
}

TEST(ValidateTest, HeadingOrder) {
    struct Case {
        uint16_t last, level;
        std::string expected;  // empty: no diagnostic
    };
    // The limit lies two above `last`: 1 to 2 passes and 1 to 3 fails. Staying at 2 or going back
    // from 3 to 1 passes as well.
    const Case cases[] = {
        {0, 1, ""},
        {0, 2, "7: PDF/UA-1 error: the first heading must be of level 1"},
        {1, 3, "7: PDF/UA-1 error: skipped from heading level 1 to 3 | heading levels must be consecutive"},
        {1, 2, ""},
        {3, 1, ""},
        {2, 2, ""},
        {2, 5, "7: PDF/UA-1 error: skipped from heading level 2 to 5 | heading levels must be consecutive"},
    };
    for (const Case& c : cases) {
        const std::optional<SourceDiagnostic> d = heading_order_error(c.last, c.level, Span::from_raw(7));
        // A missing diagnostic becomes an empty string, so one comparison covers both outcomes.
        EXPECT_EQ(d ? show(*d) : "", c.expected) << c.last << " -> " << c.level;
    }
}

// Trees built by hand and resolved.
GroupId add_group(TagBuilder& b, GroupKind kind, GroupId parent, uint64_t span) {
    Group g;
    g.kind = std::move(kind);
    g.parent = parent;
    // A `span` of 0 keeps the group's default span, for groups whose faults should be reported at
    // their parent.
    if (span != 0) g.span = Span::from_raw(span);
    const GroupId id = b.groups.list.push(std::move(g));
    // The link is made in both directions, `g.parent` above and the parent's child list here, so
    // the parent has to be added before its children.
    push_group_child(b.groups, parent, id);
    return id;
}

// The record goes into its own arena first and the group refers to it by id. `level` matters for
// headings; other types keep 0.
GroupId tag_group(TagBuilder& b, StructType type, GroupId parent, uint64_t span, uint16_t level = 0) {
    return add_group(b, kinds::Tag{b.groups.tags.push(TagRecord{type, level, Str("t")})}, parent, span);
}

// Callers give each leaf of one tree a different `mcid`.
void content_leaf(TagBuilder& b, GroupId group, uint32_t mcid) {
    b.groups[group].children.push_back(GroupChild::of_content(ContentId{0, mcid}));
}

// The flag exists in `options` and in `standards`; both are set together so that the builder does
// not give two answers about PDF/UA-1.
TagBuilder ua1_builder(bool ua1 = true) {
    TagBuilder b;
    b.options.ua1 = ua1;
    b.standards.ua1 = ua1;
    return b;
}

TEST(ValidateTest, ResolutionReportsNestingFaultsAndGoesOn) {
    TagBuilder b = ua1_builder();
    // `GroupId{}` is index 0, the root group, so this list and the table below become the two
    // roots counted at the end.
    const GroupId list = tag_group(b, T::L, GroupId{}, 100);
    const GroupId item = tag_group(b, T::LI, list, 101);
    // Content directly in the item, with no LBody between, is the first fault and is reported at
    // the item's own 101. The second is the paragraph in the row, reported at the child's 202 and
    // not at the row's 201.
    content_leaf(b, item, 0);
    const GroupId table = tag_group(b, T::Table, GroupId{}, 200);
    const GroupId row = tag_group(b, T::TR, table, 201);
    content_leaf(b, tag_group(b, T::P, row, 202), 1);
    const ResolvedTags r = resolve_tags(b, std::nullopt);
    EXPECT_EQ(show_all(r.diagnostics),
              (std::vector<std::string>{
                  "101: PDF/UA-1 error: invalid list item (LI) structure | list item (LI) may not contain marked "
                  "content directly | this is probably caused by a show rule",
                  "202: PDF/UA-1 error: invalid table row (TR) structure | table row (TR) may not contain paragraph "
                  "(P) | this is probably caused by a show rule"}));
    // Resolution finished the whole tree.
    EXPECT_EQ(r.tree.roots.size(), 2u);
}

// The first caption has span 301; the second has none, so its error falls back to the table's 300.
// The body, row and cell between them are nested correctly, which leaves the captions as the only
// faults.
TEST(ValidateTest, ResolutionReportsEveryExtraCaption) {
    TagBuilder b = ua1_builder();
    const GroupId table = tag_group(b, T::Table, GroupId{}, 300);
    content_leaf(b, tag_group(b, T::Caption, table, 301), 0);
    const GroupId body = tag_group(b, T::TBody, table, 0);
    content_leaf(b, tag_group(b, T::TD, tag_group(b, T::TR, body, 0), 0), 1);
    content_leaf(b, tag_group(b, T::Caption, table, 0), 2);
    const std::vector<std::string> shown = show_all(resolve_tags(b, std::nullopt).diagnostics);
    const std::string rest = "PDF/UA-1 error: invalid table (Table) structure | table (Table) may not contain "
                             "multiple caption (Caption) tags | avoid manually calling `figure.caption`";
    EXPECT_EQ(shown, (std::vector<std::string>{"301: " + rest, "300: " + rest}));
}

TEST(ValidateTest, ResolutionChecksHeadingsOnlyUnderUa1) {
    struct Case {
        std::vector<uint16_t> levels;
        std::vector<std::string> expected;
    };
    // Heading i sits at span i + 2 (1 is the detached span).
    const Case cases[] = {
        {{1, 3}, {"3: PDF/UA-1 error: skipped from heading level 1 to 3 | heading levels must be consecutive"}},
        {{2}, {"2: PDF/UA-1 error: the first heading must be of level 1"}},
        {{1, 2, 1, 2}, {}},
        // The last level is kept after a fault, so one skip is reported once.
        {{1, 3, 4, 6},
         {"3: PDF/UA-1 error: skipped from heading level 1 to 3 | heading levels must be consecutive",
          "5: PDF/UA-1 error: skipped from heading level 4 to 6 | heading levels must be consecutive"}},
    };
    for (const Case& c : cases) {
        // The same tree is built and resolved with the flag on and off, so an empty list in the
        // second run is due to the flag and not to the tree.
        for (bool ua1 : {true, false}) {
            TagBuilder b = ua1_builder(ua1);
            // The offset of 2 avoids 0, which sets no span, and 1. In {1, 3, 4, 6} level 3 is at
            // span 3 and level 6 at span 5; the 4 between them passes because it is compared with
            // 3.
            for (std::size_t i = 0; i < c.levels.size(); ++i)
                content_leaf(b, tag_group(b, T::Hn, GroupId{}, i + 2, c.levels[i]), static_cast<uint32_t>(i));
            // Without PDF/UA-1 nothing is checked, nesting included.
            const GroupId item = tag_group(b, T::LI, GroupId{}, 50);
            // 99 stays clear of the numbers given to the headings, which count up from 0.
            content_leaf(b, item, 99);
            std::vector<std::string> expected = ua1 ? c.expected : std::vector<std::string>{};
            // The item was added after the headings, so its error is expected last.
            if (ua1) {
                expected.push_back("50: PDF/UA-1 error: invalid list item (LI) structure | list item (LI) may not "
                                   "contain marked content directly | this is probably caused by a show rule");
            }
            EXPECT_EQ(show_all(resolve_tags(b, std::nullopt).diagnostics), expected) << ua1;
        }
    }
}

} // namespace
} // namespace validate_test
} // namespace glyve::tags
