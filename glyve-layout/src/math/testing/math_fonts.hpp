#pragma once
// Test-only: the math fonts of the math layout tests, the values
// tools/math_expect.py read from them with fontTools (testdata/
// math_expect.json), and style chains that set the text font and size.

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "glyve-layout/src/inline/testing/font_host.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-library/src/text/font/family.hpp"

namespace glyve::testing {

inline constexpr double kTol = 1e-4; // pt
inline double pt(Abs a) { return a.to_pt(); }

inline const std::string kMathStored = GLYVE_STORED_FONTS;
inline const std::string kMathTestdata = GLYVE_MATH_TESTDATA;
inline const std::string kNewCMMath = kMathStored + "/NewCMMath-Regular.otf";
inline const std::string kNewCM10 = kMathStored + "/NewCM10-Regular.otf";
inline const std::string kKernFixture = kMathTestdata + "/math-kern-fixture.ttf";

inline const nlohmann::json& math_expect() {
    static const nlohmann::json* data = [] {
        std::ifstream in(kMathTestdata + "/math_expect.json");
        return new nlohmann::json(nlohmann::json::parse(in));
    }();
    return *data;
}
// The entry of a character ("U+0028") of a font ("NewCMMath-Regular").
inline const nlohmann::json& expect_glyph(const char* font, const char* code) {
    return math_expect().at(font).at("glyphs").at(code);
}

// Fonts in book order: NewCMMath, NewCM10, the kern fixture.
struct MathHost : FontHost {
    MathHost() : FontHost({kNewCMMath, kNewCM10, kKernFixture}) {}
};

template <class T>
StyleEntry text_entry(uint8_t id, T value) {
    return StyleEntry(Property{&TextElem::kElement, id, PropertyValue::of(std::move(value)), Span::detached()});
}
inline FontFamily font_family(const char* name, std::optional<Covers> covers = std::nullopt) {
    return FontFamily{Str(name), std::move(covers)};
}

// A chain of its own entries: fonts and size first, then any others.
struct TextChain {
    Styles list;
    StyleChain chain;
    TextChain(std::vector<FontFamily> families, double size_pt, std::vector<StyleEntry> more = {}) {
        list.push_back(text_entry(kTextFontField, FontList{std::move(families)}));
        list.push_back(text_entry(kTextSizeField, TextSize{Length{Abs::pt(size_pt), Em::zero()}}));
        for (StyleEntry& e : more) list.push_back(std::move(e));
        chain = StyleChain(list, nullptr);
    }
    TextChain(const TextChain&) = delete;
    TextChain& operator=(const TextChain&) = delete;
};

inline std::vector<FontFamily> math_families() { return {font_family("new computer modern math")}; }

} // namespace glyve::testing
