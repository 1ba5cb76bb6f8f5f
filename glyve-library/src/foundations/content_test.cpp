/*
 * Checks how content behaves as a handle on a shared block: which operations hand back the same
 * block, which copy before they write, and what enters the hash, equality and repr.
 * shares_block_with tells a reused child from an equal copy. A probe element counts the calls of
 * its hash function, which shows when a stored data hash is used again. Its counter and its zero
 * switch are globals, so the tests that depend on them set both before hashing. The last tests
 * cover the layout of printed lists and the field tables of element descriptors.
 */
#include "glyve-library/src/foundations/content.hpp"

#include <gtest/gtest.h>

#include "glyve-library/src/foundations/element_def.hpp"
#include "glyve-library/src/foundations/sequence.hpp"
#include "glyve-library/src/foundations/styles.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-utils/src/parallel.hpp"
#include "glyve-utils/src/testing/alloc_counter.hpp"

namespace glyve {

// A test element whose data hash is counted and can be forced to 0.
#define GLYVE_PROBE_FIELDS(F) F(ProbeElem, body, Str, kFieldPositional | kFieldRequired, "The body.")

struct ProbeElem {
    GLYVE_ELEMENT_FIELDS(GLYVE_PROBE_FIELDS)
    static const Element kElement;
};

GLYVE_ELEMENT_IMPL(ProbeElem, GLYVE_PROBE_FIELDS)

namespace {
int g_probe_hashes = 0;
bool g_probe_hash_zero = false;

Hash128 probe_hash(const Content& c) {
    // Counted before the early return, so calls that are forced to zero count as well.
    ++g_probe_hashes;
    if (g_probe_hash_zero) return Hash128{};
    return ElementImpl<ProbeElem>::hash(c);
}
} // namespace

// Setting `.hash` routes the element's data hash through the counter; probe_hash then calls the
// ElementImpl version itself, so real digests are unchanged.
constinit const Element ProbeElem::kElement = element_descriptor<ProbeElem>({
    .name = "probe",
    .title = "Probe",
    .type_name = "ProbeElem",
    .hash = &probe_hash,
});

// A property value type of the tests' own.
struct Weight {
    int grams;
};
// This function and property_hash stand in the namespace of Weight, where argument-dependent
// lookup can find them from a template that stores a Weight.
void property_debug(DebugFormatter& f, const Weight& w) { f.write(std::to_string(w.grams) + "g"); }
// The cast keeps distinct weights distinct; a negative one wraps, so -1 becomes the largest 64-bit
// value.
void property_hash(Sip13Hasher128& h, const Weight& w) { h.write_u64(static_cast<uint64_t>(w.grams)); }

namespace {

using testing::AllocationCount;

Content text(std::string_view s) { return text_elem_packed(Str(s)); }
Content seq(std::initializer_list<Content> items, Span span = Span::detached()) {
    return content_new<SequenceElem>({ContentList(items)}, span);
}
// Returns a reference into the content's own fields, so the content has to outlive its use.
const ContentList& children(const Content& c) { return content_fields<SequenceElem>(c).children; }
// Makes one entry per number, in the given order and all for the same property, so a test can tell
// from the weights alone where each entry ended up.
Styles weights(std::initializer_list<int> grams) {
    Styles list;
    for (int g : grams) {
        list.push_back(StyleEntry(Property{&TextElem::kElement, 0, PropertyValue::of(Weight{g}), Span::detached()}));
    }
    return list;
}
// get_if gives a pointer that is dereferenced unchecked, so this is only for lists made by
// weights().
int weight_at(const Styles& list, std::size_t i) { return list[i].style.property().value.get_if<Weight>()->grams; }

// Two different spans that are not detached, so a test can see which side's span survived a join.
const Span kS1 = span_from_range(*FileId::from_raw(1), 0, 10);
const Span kS2 = span_from_range(*FileId::from_raw(1), 20, 30);

TEST(ContentJoin, TheFourCases) {
    const Content a = text("a"), b = text("b"), c = text("c");

    // Both sequences: lhs grows by rhs's children and keeps its span.
    Content both = content_add(seq({a}, kS1), seq({b, c}, kS2));
    ASSERT_EQ(children(both).size(), 3u);
    // Finding `c` in the last place shows that the right side's children were appended in order,
    // and the shared block shows that they were not rebuilt.
    EXPECT_TRUE(children(both)[2].shares_block_with(c));
    EXPECT_EQ(both.span(), kS1);

    // Only lhs: rhs becomes the last child.
    Content left = content_add(seq({a}, kS1), b);
    ASSERT_EQ(children(left).size(), 2u);
    EXPECT_TRUE(children(left)[1].shares_block_with(b));
    EXPECT_EQ(left.span(), kS1);

    // Only rhs: lhs becomes the first child, and rhs's span stays.
    Content right = content_add(a, seq({b}, kS2));
    ASSERT_EQ(children(right).size(), 2u);
    // Only the order tells this case from the previous one: the left operand has to come first
    // even though the right one is the sequence that grows.
    EXPECT_TRUE(children(right)[0].shares_block_with(a));
    EXPECT_EQ(right.span(), kS2);

    // Neither: a new two-child sequence with the detached span.
    Content neither = content_add(a.spanned_copy(kS1), b);
    ASSERT_TRUE(content_is<SequenceElem>(neither));
    EXPECT_EQ(children(neither).size(), 2u);
    // The left operand carried kS1, so a detached span here shows that it is not handed on to the
    // new sequence.
    EXPECT_TRUE(neither.span().is_detached());
}

TEST(ContentJoin, FlattensOneLevelOnly) {
    const Content inner = seq({text("x")});
    Content joined = content_add(seq({text("a")}), seq({inner}));
    // The count alone proves little: flattening all the way down would also give two children, "a"
    // and "x". The block check that follows settles it, since the second child has to be `inner`
    // itself, still a sequence.
    ASSERT_EQ(children(joined).size(), 2u);
    EXPECT_TRUE(children(joined)[1].shares_block_with(inner));
}

TEST(ContentJoin, SharedSequenceStaysUnchanged) {
    const Content shared = seq({text("a")});
    Content joined = content_add(shared, text("b"));
    // `shared` still holds the block while the join runs, so growing it in place would show up
    // here as a second child.
    EXPECT_EQ(children(shared).size(), 1u);
    EXPECT_EQ(children(joined).size(), 2u);

    // The same rule for the assigning form: `slot` starts on the block of `shared` and has to move
    // to its own before it grows.
    Content slot = shared;
    content_add_assign(slot, text("c"));
    EXPECT_EQ(children(slot).size(), 2u);
    EXPECT_EQ(children(shared).size(), 1u);
}

TEST(ContentStyle, EmptyListReturnsTheSameContent) {
    const Content c = text("a").spanned_copy(kS1);
    Content styled = content_styled_with_map(c, Styles());
    // With no styles there is nothing to wrap, so the result is the same block and not a styled
    // element with an empty list.
    EXPECT_TRUE(styled.shares_block_with(c));
    EXPECT_EQ(styled.span(), kS1);
}

TEST(ContentStyle, StylingTwiceGivesOneStyledElementNewEntriesFirst) {
    const Content c = text("a");
    Content once = content_styled_with_map(c, weights({1}));
    // A second holder of the styled block, so the next call may not add its entries in place.
    const Content kept = once;
    Content twice = content_styled_with_map(once, weights({2, 3}));
    ASSERT_TRUE(content_is<StyledElem>(twice));
    const auto& fields = content_fields<StyledElem>(twice);
    // The child is the original text and not the first styled element, so styling again merges
    // into one layer and does not nest.
    EXPECT_TRUE(fields.child.shares_block_with(c));
    // Two new entries go in front of the old one and keep their own order: {2, 3} added to {1}
    // gives 2, 3, 1.
    ASSERT_EQ(fields.styles.size(), 3u);
    EXPECT_EQ(weight_at(fields.styles, 0), 2);
    EXPECT_EQ(weight_at(fields.styles, 1), 3);
    EXPECT_EQ(weight_at(fields.styles, 2), 1);
    EXPECT_EQ(content_fields<StyledElem>(kept).styles.size(), 1u); // the other holder's copy
}

TEST(ContentHash, DataHashIsComputedOnceCopiedAndClearedByFieldWrites) {
    g_probe_hashes = 0;
    g_probe_hash_zero = false;
    Content c = content_new<ProbeElem>({Str("body")});
    const Hash128 first = content_data_hash(c);
    // Asked again with nothing changed in between, so the stored digest answers and the counter
    // stays at 1.
    content_data_hash(c);
    EXPECT_EQ(g_probe_hashes, 1);

    Content copy = c;
    content_make_unique(copy); // a new block, carrying the hash along
    EXPECT_FALSE(copy.shares_block_with(c));
    EXPECT_EQ(content_data_hash(copy), first);
    EXPECT_EQ(g_probe_hashes, 1);

    content_set_label(copy, Label::intern("intro")); // not part of the data hash
    content_data_hash(copy);
    EXPECT_EQ(g_probe_hashes, 1);

    // Taking the fields for writing drops the stored digest, so the next request runs the hash
    // function again and the counter goes from 1 to 2.
    content_fields_mut<ProbeElem>(copy).body = Str("other");
    EXPECT_NE(content_data_hash(copy), first);
    EXPECT_EQ(g_probe_hashes, 2);
    // The write went to the block that `copy` got above, so the original still reads "body".
    EXPECT_EQ(content_fields<ProbeElem>(c).body.view(), "body");
}

// A zero digest is not taken as a stored one. Each of the three rounds hashes the same block and
// asks the element again, so the counter reaches 3 where a nonzero digest would leave it at 1.
TEST(ContentHash, ZeroDigestIsAskedForOnEveryUse) {
    g_probe_hashes = 0;
    g_probe_hash_zero = true;
    const Content c = content_new<ProbeElem>({Str("body")});
    for (int i = 0; i < 3; ++i) {
        Sip13Hasher128 h;
        content_hash(c, h);
    }
    EXPECT_EQ(g_probe_hashes, 3);
    // The switch is global; left on, it would force a zero digest on any later use of the probe.
    g_probe_hash_zero = false;
}

TEST(ContentHash, HeaderAndSpanTakePart) {
    // Uses content_hash, which takes in the header and the span, and not content_data_hash, which
    // a label leaves unchanged.
    auto digest = [](const Content& c) {
        Sip13Hasher128 h;
        content_hash(c, h);
        return h.finish128();
    };
    const Content a = text("a");
    Content labelled = a;
    content_set_label(labelled, Label::intern("intro"));
    Content guarded = a;
    content_header_mut(guarded).lifecycle.insert(200);
    EXPECT_NE(digest(a), digest(labelled));
    EXPECT_NE(digest(a), digest(guarded));
    EXPECT_NE(digest(a), digest(a.spanned_copy(kS1)));
    // Two separately built texts agree, so the identity of the block plays no part in the digest.
    EXPECT_EQ(digest(a), digest(text("a")));
}

// A long list is hashed in stretches side by side: the same on any number
// of threads, and a child anywhere, or one more child, still counts.
TEST(ContentHash, ALongListHashesAlikeOnAnyThreadsAndSeesEveryChild) {
    // Item i is its own number as text, except that the item at `changed` is "x". SIZE_MAX matches
    // no index and so gives the unchanged list.
    auto long_sequence = [](std::size_t n, std::size_t changed) {
        std::vector<Content> items;
        for (std::size_t i = 0; i < n; ++i) items.push_back(text(i == changed ? "x" : std::to_string(i)));
        return content_new<SequenceElem>({ContentList(std::span<const Content>(items))});
    };
    // Several times kLongContentList with 7 items over, so the length does not end on a round
    // multiple.
    const std::size_t n = 3 * kLongContentList + 7;
    set_layout_threads_for_testing(1);
    const Hash128 one = content_data_hash(long_sequence(n, SIZE_MAX));
    set_layout_threads_for_testing(8);
    // The sequence is built afresh for each digest; hashing the same one again would return the
    // stored result and test nothing about threads.
    const Hash128 eight = content_data_hash(long_sequence(n, SIZE_MAX));
    set_layout_threads_for_testing(0);
    EXPECT_EQ(one, eight);
    // Changes the first, a middle and the last child in turn, so a stretch left out at either end
    // would be noticed.
    for (std::size_t changed : {std::size_t{0}, n / 2, n - 1})
        EXPECT_NE(content_data_hash(long_sequence(n, changed)), one) << changed;
    EXPECT_NE(content_data_hash(long_sequence(n + 1, SIZE_MAX)), one);
}

TEST(ContentEmpty, AllocatesOnce) {
    (void)content_empty_static();
    AllocationCount count;
    const Content a = content_empty_static();
    const Content b = content_empty_static();
    EXPECT_EQ(count.since(), 0u);
    EXPECT_TRUE(a.shares_block_with(b));
    EXPECT_TRUE(content_is<SequenceElem>(a));
    EXPECT_TRUE(children(a).empty());
    EXPECT_TRUE(a.span().is_detached());
}

TEST(ContentFromValue, NoneStringsAndContent) {
    // None becomes an empty sequence and not an error.
    const Content none = content_from_value(Value::none()).value();
    EXPECT_TRUE(content_is<SequenceElem>(none));
    EXPECT_TRUE(children(none).empty());

    const Content t = content_from_value(Value(Str("hi"))).value();
    ASSERT_TRUE(content_is<TextElem>(t));
    EXPECT_EQ(content_fields<TextElem>(t).text.view(), "hi");
    EXPECT_TRUE(t.span().is_detached());

    const Content c = text("a");
    // Content passes through as it is, on the same block and without a wrapper.
    EXPECT_TRUE(content_from_value(Value(c)).value().shares_block_with(c));
}

TEST(ContentEq, FieldsDecideLabelsDoNot) {
    Content a = text("a");
    // Only one side has a label, and the two still compare equal, although content_hash tells them
    // apart.
    content_set_label(a, Label::intern("x"));
    EXPECT_TRUE(content_eq(a, text("a")));
    EXPECT_FALSE(content_eq(text("a"), text("b")));
    EXPECT_FALSE(content_eq(text("a"), seq({})));
    EXPECT_TRUE(content_eq(seq({text("a")}), seq({text("a")})));
    // A sequence that is a prefix of the other is not equal to it, so the lengths have to count
    // too.
    EXPECT_FALSE(content_eq(seq({text("a")}), seq({text("a"), text("b")})));
}

TEST(ContentEq, StyledComparesChildrenNotStyles) {
    const Content one = content_styled_with_map(text("a"), weights({1}));
    const Content two = content_styled_with_map(text("a"), weights({2, 3}));
    const Content other = content_styled_with_map(text("b"), weights({1}));
    // The lists differ in length as well as in weights, yet only the child decides.
    EXPECT_TRUE(content_eq(one, two));
    EXPECT_FALSE(content_eq(one, other));
}

TEST(ContentRepr, Sequences) {
    EXPECT_EQ(content_repr(seq({})).view(), "[]");
    // An empty sequence prints as "[]" at any depth, while the outer one, which has a child,
    // prints by name.
    EXPECT_EQ(content_repr(seq({seq({})})).view(), "sequence([])");
    EXPECT_EQ(content_repr(content_styled_with_map(seq({}), weights({1}))).view(), "styled(child: [], ..)");
}

TEST(ReprPrettyList, Layout) {
    auto parts = [](std::initializer_list<std::string_view> texts) {
        CowVec<Str> out;
        for (auto t : texts) out.push_back(Str(t));
        return out;
    };
    // Parts sized around the limit of 50 bytes, which counts the two-byte separators between parts
    // but not the parentheses.
    const std::string a24(24, 'a'), b24(24, 'b'), b25(25, 'b');
    struct Row {
        CowVec<Str> parts;
        bool trailing;
        std::string expected;
    };
    // A list that is too wide gets one part per line, each followed by a comma. A line break
    // inside a part instead keeps the parts joined by ", ", adds no final comma and indents each
    // resulting line by two spaces; "\r\n" comes out as a plain "\n". The `trailing` flag adds a
    // comma on one line, even to an empty list.
    const Row rows[] = {
        {parts({}), false, "()"},
        {parts({}), true, "(,)"},
        {parts({"1"}), true, "(1,)"},
        {parts({"1", "2"}), false, "(1, 2)"},
        // 24 + 2 + 24 = 50 bytes stay on one line.
        {parts({a24, b24}), false, "(" + a24 + ", " + b24 + ")"},
        // 51 bytes break, one trimmed part per line.
        {parts({" " + a24, b25}), false, "(\n  " + a24 + ",\n  " + b25 + ",\n)"},
        // A part with a line break forces the wrapping.
        {parts({"x\ny", "z"}), false, "(\n  x\n  y, z\n)"},
        {parts({"x\r\ny"}), false, "(\n  x\n  y\n)"},
    };
    for (const Row& r : rows) EXPECT_EQ(repr_pretty_list(r.parts.as_span(), r.trailing).view(), r.expected);
}

TEST(ElementDescriptor, FieldTableAndIds) {
    const Element& seq_elem = SequenceElem::kElement;
    const Element& styled = StyledElem::kElement;
    EXPECT_EQ(seq_elem.field_id("children"), std::optional<uint8_t>(0));
    EXPECT_EQ(styled.field_id("child"), std::optional<uint8_t>(0));
    EXPECT_EQ(styled.field_id("styles"), std::optional<uint8_t>(1));
    // The label has no id in the table, which is why field lookups by name have to treat it
    // separately.
    EXPECT_EQ(styled.field_id("label"), std::nullopt);
    // Asserted because the checks that follow index the second field.
    ASSERT_EQ(styled.fields.size(), 2u);
    EXPECT_EQ(styled.fields[1].qualified_name, "StyledElem::styles");
    EXPECT_TRUE(styled.fields[1].positional && styled.fields[1].required && !styled.fields[1].settable);
    EXPECT_EQ(element_field_name(styled, 255), "label");
    // Ids beyond the table still get a name: 255 stands for the label, and 7, which no field has
    // here, reads "internal".
    EXPECT_EQ(element_field_name(styled, 7), "internal");
    // Calls the getter straight from the table, the way the content methods read a field, and gets
    // the children as an array value.
    const std::optional<Value> kids = seq_elem.fields[0].get(seq({text("a")}));
    ASSERT_TRUE(kids && kids->is(ValueKind::Array));
    EXPECT_EQ(kids->array().size(), 1u);
}

} // namespace
} // namespace glyve
