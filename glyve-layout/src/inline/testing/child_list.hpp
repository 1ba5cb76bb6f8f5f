#pragma once
// Test-only: realized paragraph children for the collection and paragraph
// tests.

#include <deque>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "glyve-layout/src/inline/testing/par_builder.hpp"
#include "glyve-library/src/layout/spacing.hpp"
#include "glyve-library/src/text/markup_elems.hpp"
#include "glyve-realize/src/arenas.hpp"

namespace glyve::testing {

// Realized children under chains of the builder's font (Libertinus Serif,
// then DejaVu Sans, at 10pt), with a paragraph configuration to collect them
// by. Contents and chains live as long as the list.
struct ChildList {
    ParBuilder b;
    std::deque<Content> contents;
    std::vector<std::unique_ptr<TestChain>> chains;
    std::vector<Pair> pairs;
    ParConfig config;

    ChildList() {
        config.font_size = Abs::pt(10);
        chain();
    }
    // A new chain (a new identity) with the builder's font and `extra`.
    const StyleChain& chain(std::vector<StyleEntry> extra = {}) {
        std::vector<StyleEntry> entries{
            text_entry(kTextFontField, FontList{{FontFamily{Str("libertinus serif"), std::nullopt},
                                                 FontFamily{Str("dejavu sans"), std::nullopt}}}),
            text_entry(kTextSizeField, TextSize{Length{Abs::pt(10), Em::zero()}})};
        for (StyleEntry& e : extra) entries.push_back(std::move(e));
        chains.push_back(std::make_unique<TestChain>(std::vector<std::vector<StyleEntry>>{std::move(entries)}));
        return chains.back()->get();
    }
    ChildList& add(Content c, const StyleChain& styles) {
        contents.push_back(std::move(c));
        pairs.push_back(Pair{&contents.back(), styles});
        return *this;
    }
    ChildList& add(Content c) { return add(std::move(c), chains.front()->get()); }
    ChildList& text(std::string_view s) { return add(content_new<TextElem>({Str(s)})); }
    ChildList& quote(bool double_) { return add(content_new<SmartQuoteElem>({double_, std::nullopt, std::nullopt, std::nullopt})); }
    ChildList& h(Spacing amount, std::optional<bool> weak = std::nullopt) { return add(content_new<HElem>({amount, weak})); }

};

inline Spacing spacing_pt(double v) { return Spacing::of_rel(Rel{Ratio::zero(), Length{Abs::pt(v), Em::zero()}}); }

} // namespace glyve::testing
