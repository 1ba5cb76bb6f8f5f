// The typed and folded reads of the style chain and `styles_from_chain`,
// over test property types of our own.
#include <gtest/gtest.h>

#include <optional>

#include "glyve-library/src/foundations/sequence.hpp"
#include "glyve-library/src/foundations/styles.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"

namespace glyve {

// Any type stored in a `PropertyValue` needs a `property_debug` and a `property_hash` overload,
// because `PropertyBox` calls both. They sit in this type's own namespace so that
// argument-dependent lookup finds them when the template is instantiated.
struct Tenths {
    int v;
};
void property_debug(DebugFormatter& f, const Tenths& s) { f.write("Tenths(" + std::to_string(s.v) + ")"); }
void property_hash(Sip13Hasher128& h, const Tenths& s) { h.write_u64(static_cast<uint64_t>(s.v)); }

// A stroke of two optional parts, folded part-wise (inner wins).
struct TestStroke {
    // An empty optional means "not set at this level", so `Fold` may fill it from outside; a 0
    // counts as set and is kept.
    std::optional<int> paint;
    std::optional<int> thickness;
};
void property_debug(DebugFormatter& f, const TestStroke&) { f.write("TestStroke"); }
void property_hash(Sip13Hasher128& h, const TestStroke& s) {
    h.write_u64(static_cast<uint64_t>(s.paint.value_or(-1)));
    h.write_u64(static_cast<uint64_t>(s.thickness.value_or(-1)));
}
// The specialisation has to be visible before `style_get_folded<TestStroke>` is first used, since
// the primary template is only declared.
template <>
struct Fold<TestStroke> {
    static TestStroke fold(TestStroke inner, const TestStroke& outer) {
        if (!inner.paint) inner.paint = outer.paint;
        if (!inner.thickness) inner.thickness = outer.thickness;
        return inner;
    }
};

namespace {

// Lookups compare element addresses, so entries and reads must refer to this same object.
const Element& kText = TextElem::kElement;

// The type deduced for `T` becomes the stored identity, and a later read must ask for exactly that
// type.
template <class T>
StyleEntry prop(uint8_t field, T v) {
    return StyleEntry(Property{&kText, field, PropertyValue::of(std::move(v)), Span::detached()});
}
Styles tenths(std::initializer_list<int> values, uint8_t field = 0) {
    Styles out;
    for (int v : values) out.push_back(prop(field, Tenths{v}));
    return out;
}

TEST(StyleGet, LookupOrder) {
    const Styles outer = tenths({1, 2});
    const Styles empty;
    const Styles inner = tenths({3});
    // The 9 goes into field 1, so a read of field 0 passes over it.
    const Styles later_outer = tenths({9}, 1);
    // A chain borrows its list and its outer link by pointer, so the lists and links are named
    // locals that outlive each read.
    const StyleChain root(outer, nullptr);
    const StyleChain gap = root.chain(empty);
    const StyleChain chain = gap.chain(inner);
    const Tenths none{-1};
    EXPECT_EQ(style_get<Tenths>(root, kText, 0, none).v, 2) << "the later entry of a list";
    EXPECT_EQ(style_get<Tenths>(chain, kText, 0, none).v, 3) << "the inner list";
    EXPECT_EQ(style_get<Tenths>(gap, kText, 0, none).v, 2) << "through an empty link";
    EXPECT_EQ(style_get<Tenths>(chain, kText, 7, none).v, -1) << "the default";
    const Styles label = tenths({5}, kLabelFieldId);
    const StyleChain labelled = chain.chain(label);
    EXPECT_EQ(style_get<Tenths>(labelled, kText, kLabelFieldId, none).v, 5);
    // An inner setting beats an outer one applied later in the document.
    const StyleChain outer_later(later_outer, &chain);
    EXPECT_EQ(style_get<Tenths>(outer_later, kText, 0, none).v, 3);
}

// A matching entry of the wrong type raises a fault; the read neither falls back to the default
// nor searches further out.
TEST(StyleGet, MistypedEntryIsAnEngineFault) {
    Styles styles;
    styles.push_back(prop(0, TestStroke{}));
    const StyleChain chain(styles, nullptr);
    try {
        (void)style_get<Tenths>(chain, kText, 0, Tenths{0});
        FAIL() << "no fault";
    } catch (const EngineFault& fault) {
        // The text names the element, the field and the Debug form of the stored value, not of the
        // type asked for.
        EXPECT_EQ(fault.text(), "attempted to read a value of a different type than was written text.font: TestStroke");
    }
}

TEST(StyleGetFolded, InnerPartsWinUnsetOnesComeFromOutside) {
    Styles outer;
    outer.push_back(prop(2, TestStroke{1, 10}));
    Styles inner;
    inner.push_back(prop(2, TestStroke{std::nullopt, 20}));
    const StyleChain root(outer, nullptr);
    const StyleChain chain = root.chain(inner);
    // The inner {unset, 20} folded onto the outer {1, 10} gives {1, 20}. Folding that onto the
    // default {0, 1} changes nothing, as both parts are set.
    const TestStroke folded = style_get_folded<TestStroke>(chain, kText, 2, TestStroke{0, 1});
    EXPECT_EQ(folded.paint, 1);
    EXPECT_EQ(folded.thickness, 20);
    // An empty chain has no match, so the default comes back as it is, its unset thickness
    // included.
    const TestStroke fallback = style_get_folded<TestStroke>(StyleChain(), kText, 2, TestStroke{7, std::nullopt});
    EXPECT_EQ(fallback.paint, 7);
    EXPECT_FALSE(fallback.thickness);
    // Unset everywhere: the default fills in.
    Styles bare;
    // A stroke with no part set still counts as a match, so this takes the final fold onto {4, 5}
    // and not the early return.
    bare.push_back(prop(2, TestStroke{}));
    EXPECT_EQ(style_get_folded<TestStroke>(StyleChain(bare, nullptr), kText, 2, TestStroke{4, 5}).thickness, 5);
}

// The result of `get_if` is dereferenced unchecked, so the list may hold nothing but `Tenths`
// properties.
std::vector<int> values(const Styles& s) {
    std::vector<int> out;
    for (const StyleEntry& e : s) out.push_back(e.style.property().value.get_if<Tenths>()->v);
    return out;
}

TEST(StylesFromChain, InnermostLinksInApplicationOrder) {
    const Styles a = tenths({1, 2});
    const Styles b;
    const Styles c = tenths({3, 4});
    const StyleChain ca(a, nullptr);
    const StyleChain cb = ca.chain(b);
    const StyleChain cc = cb.chain(c);
    // The chain has three links; leaving out three or more of them takes none.
    EXPECT_TRUE(styles_from_chain(cc, 3).empty());
    EXPECT_TRUE(styles_from_chain(cc, 9).empty());
    EXPECT_EQ(values(styles_from_chain(cc, 0)), (std::vector<int>{1, 2, 3, 4}));
    // Leaving out the outermost link drops {1, 2}; the empty middle link adds nothing and {3, 4}
    // stays in order.
    EXPECT_EQ(values(styles_from_chain(cc, 1)), (std::vector<int>{3, 4}));
    // Pushed onto the outer links, it reads as the whole chain did.
    const Styles taken = styles_from_chain(cc, 2);
    // `taken` holds only the entries of `c`. Linked straight onto `ca`, they give the same last
    // match, 4, because the skipped link `cb` was empty.
    const StyleChain again = ca.chain(taken);
    EXPECT_EQ(style_get<Tenths>(again, kText, 0, Tenths{0}).v, style_get<Tenths>(cc, kText, 0, Tenths{0}).v);
}

} // namespace
} // namespace glyve
