#pragma once
// Text runs for hand-built frames: the stored serif, one glyph per ASCII
// character at half an em, each glyph mapped to its own byte. Enough for
// the export's text, tagging and link tests, which read runs back by their
// text, not by their shaping. Needs GLYVE_STORED_FONTS.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "glyve-library/src/text/font.hpp"
#include "glyve-pdf/src/testing/paged_builder.hpp"
#include "glyve-pdf/src/writer/test_support.hpp"

namespace glyve::pdf_testing {

inline const Font& stored_serif() {
    static const Font font = [] {
        const std::string data =
            pdfw::pdfw_testing::read_file(std::string(GLYVE_STORED_FONTS) + "/LibertinusSerif-Regular.otf");
        return font_load(Bytes::from_span({reinterpret_cast<const uint8_t*>(data.data()), data.size()}), 0).value();
    }();
    return font;
}

inline TextItem nominal_run(std::string_view text, Lang lang = Lang()) {
    const Font& font = stored_serif();
    TextItem item{font, Abs::pt(10), luma(0), std::nullopt, lang, std::nullopt, Str(text), {}};
    for (std::size_t i = 0; i < text.size(); ++i) {
        Glyph g;
        g.id = static_cast<uint16_t>(font.glyph(static_cast<unsigned char>(text[i])).value_or(0));
        g.x_advance = Em::of(0.5);
        g.range_start = static_cast<uint16_t>(i);
        g.range_end = static_cast<uint16_t>(i + 1);
        item.glyphs.push_back(g);
    }
    return item;
}

} // namespace glyve::pdf_testing
