/*
 * Checks how nested style entries resolve, what the modifiers do to a frame, and that the defaults
 * are single objects. The helpers build style entries, which a Chain takes in groups listed from
 * the outermost in; the tests then call the readers and look at the returned values or at the
 * frame's items.
 */
#include "glyve-layout/src/inline/style_readers.hpp"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "glyve-library/src/foundations/testing/test_chain.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-library/src/layout/hide.hpp"
#include "glyve-library/src/model/link.hpp"
#include "glyve-library/src/model/reference.hpp"
#include "glyve-library/src/text/text_style.hpp"

namespace glyve::style_readers_test {

template <class T>
StyleEntry prop(const Element& elem, uint8_t id, T value) {
    // The property keeps the element's address, so elem must outlive the entry; the callers here
    // pass the elements' kElement members.
    return StyleEntry(Property{&elem, id, PropertyValue::of(std::move(value)), Span::detached()});
}

using Chain = testing::TestChain;

StyleEntry link_to(const char* url) {
    // Dereferences the parsed result unchecked, so the text passed in has to be a valid URL.
    return prop(LinkElem::kElement, kLinkCurrentField, LinkDestination{*url_new(Str(url))});
}
StyleEntry concealed() { return prop(HideElem::kElement, kHideConcealedField, true); }

// Counts only the items directly in this frame and does not descend into nested ones.
std::size_t link_items(const Frame& f) {
    std::size_t n = 0;
    for (const PositionedItem& item : frame_items(f)) n += std::holds_alternative<LinkItem>(item.second) ? 1 : 0;
    return n;
}

TEST(FrameModifiers, ReadTheInnermostLinkAndHiddenFlag) {
    EXPECT_FALSE(link_current_in(StyleChain()).dest.has_value());
    EXPECT_FALSE(link_current_in(StyleChain()).hidden);
    // The inner group sets a link but no concealed flag. The link must therefore come from the
    // inner group and the flag from the outer one, which shows that the two are looked up
    // independently.
    const Chain c({{link_to("https://outer"), concealed()}, {link_to("https://inner")}});
    const FrameModifiers m = link_current_in(c.get());
    ASSERT_TRUE(m.dest.has_value());
    EXPECT_EQ(std::get<Url>(*m.dest).view(), "https://inner");
    EXPECT_TRUE(m.hidden);
}

TEST(FrameModifiers, HiddenLinkedFrameLosesItsLinkItem) {
    Frame f = frame_new(Size{Abs::pt(20), Abs::pt(10)});
    const Chain c({{link_to("https://a"), concealed()}});
    frame_add_active_link(f, link_current_in(c.get()));
    // The frame started empty, so a count of 0 means the link item was pushed and then removed by
    // hiding.
    EXPECT_EQ(link_items(f), 0u);
}

TEST(FrameModifiers, OutsetGrowsTheLinkAreaOnlyWhereGiven) {
    Frame f = frame_new(Size{Abs::pt(20), Abs::pt(10)});
    const Chain c({{link_to("https://a")}});
    // The sides run left, top, right, bottom: 2pt above and 2pt below move the area up to y = -2
    // and make its height 10 + 2 + 2 = 14, while the width stays 20.
    frame_add_active_link(f, link_current_in(c.get()),
                          Sides<Abs>{Abs::zero(), Abs::pt(2), Abs::zero(), Abs::pt(2)});
    ASSERT_EQ(frame_items(f).size(), 1u);
    const auto& [pos, item] = frame_items(f)[0];
    EXPECT_EQ(pos.x, Abs::zero());
    EXPECT_NEAR(pos.y.to_pt(), -2, 1e-12);
    const LinkItem& link = std::get<LinkItem>(item);
    EXPECT_NEAR(link.size.width.to_pt(), 20, 1e-12);
    EXPECT_NEAR(link.size.height.to_pt(), 14, 1e-12);
    // Without a destination nothing is added.
    Frame plain = frame_new(Size{Abs::pt(1), Abs::pt(1)});
    frame_add_active_link(plain, FrameModifiers{});
    EXPECT_TRUE(frame_items(plain).empty());
}

FontVariations vars(std::initializer_list<std::pair<const char*, float>> pairs) {
    FontVariations v;
    // Reads four characters of each tag, so every literal needs at least four.
    for (auto [tag, value] : pairs) v.items.push_back(FontVariation{FontTag{{tag[0], tag[1], tag[2], tag[3]}}, value});
    return v;
}

TEST(TextReaders, VariationsOuterFirstAndStrokeAsSet) {
    const Chain c({{prop(TextElem::kElement, kTextVariationsField, vars({{"wght", 300}, {"wdth", 90}}))},
                   {prop(TextElem::kElement, kTextVariationsField, vars({{"wght", 500}}))}});
    const FontVariations v = text_variations_in(c.get());
    ASSERT_EQ(v.items.size(), 3u);
    EXPECT_EQ(v.items[0].value, 300);
    EXPECT_EQ(v.items[1].value, 90);
    EXPECT_EQ(v.items[2].value, 500); // not merged with the outer wght
    EXPECT_TRUE(text_variations_in(StyleChain()).items.empty());

    EXPECT_FALSE(text_stroke_in(StyleChain()).has_value());
    Stroke partial;
    partial.thickness = Length{Abs::pt(2), Em::zero()};
    // The value is wrapped in std::optional because prop deduces the stored type from its
    // argument; a bare Stroke would be stored as a different type.
    const Chain s({{prop(TextElem::kElement, kTextStrokeField, std::optional<Stroke>(partial))}});
    const std::optional<Stroke> read = text_stroke_in(s.get());
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, partial); // unset parts stay unset
}

TEST(TextReaders, DefaultsAreBuiltOnceAcrossThreads) {
    std::vector<const void*> modifiers(8), variations(8);
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
        // Each thread writes only its own slot, so the vectors need no lock; i is captured by
        // value because the loop goes on changing it.
        threads.emplace_back([&, i] {
            (void)link_current_in(StyleChain());
            modifiers[i] = &frame_modifiers_default();
            variations[i] = &text_variations_default();
        });
    }
    // The slots may be read only after every join, which makes the threads' writes visible here.
    for (std::thread& t : threads) t.join();
    for (int i = 1; i < 8; ++i) {
        EXPECT_EQ(modifiers[i], modifiers[0]);
        EXPECT_EQ(variations[i], variations[0]);
    }
}

} // namespace glyve::style_readers_test
