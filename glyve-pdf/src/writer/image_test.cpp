/*
 * Checks the JPEG header reader on hand-built byte strings, then draws one CMYK JPEG into a
 * document to see that the Adobe marker reaches the written image dictionary.
 */
#include "glyve-pdf/src/writer/image.hpp"

#include "glyve-pdf/src/writer/document.hpp"

#include <gtest/gtest.h>

namespace glyve::pdfw {
namespace {

// A JPEG header: SOI, optional segments, a baseline frame of the given size
// and components, then the start of scan.
std::string jpeg_header(uint16_t w, uint16_t h, uint8_t components, bool adobe) {
    std::string s = "\xff\xd8";
    // The explicit length of 16 keeps the NUL bytes. The literal is split before "Adobe" because A
    // is a hex digit and would be read as part of the \x0e escape. The length field 0x0e is 14,
    // the 16 bytes without the marker.
    if (adobe) s += std::string("\xff\xee\x00\x0e" "Adobe\x00\x64\x00\x00\x00\x00\x02", 16);
    std::string sof = "\xff\xc0";
    // Eight bytes cover the length itself, precision, height, width and component count, and three
    // more follow per component, so gray gives 11.
    const uint16_t len = static_cast<uint16_t>(8 + 3 * components);
    sof += char(len >> 8), sof += char(len & 0xff), sof += char(8);
    // Height comes before width in the frame, the reverse of the parameter order.
    sof += char(h >> 8), sof += char(h & 0xff), sof += char(w >> 8), sof += char(w & 0xff), sof += char(components);
    for (uint8_t c = 0; c < components; ++c) sof += char(c + 1), sof += char(0x11), sof += char(0);
    return s + sof + std::string("\xff\xda\x00\x02", 4);
}

TEST(ImageTest, JpegHeadersGiveSizeComponentsAndTheAdobeMarker) {
    struct Case {
        std::string data;
        bool ok;
        uint32_t w, h;
        uint8_t components;
        bool adobe;
    };
    // Cut to 10 bytes, this header still announces a segment of 11 bytes starting at offset 4, so
    // the reader refuses it.
    const std::string gray = jpeg_header(300, 200, 1, false);
    const Case cases[] = {
        {gray, true, 300, 200, 1, false},
        {jpeg_header(16, 8, 4, true), true, 16, 8, 4, true},
        {gray.substr(0, 10), false, 0, 0, 0, false},       // the frame header cut off
        {"\xff\xd8\xff\xda\x00\x02", false, 0, 0, 0, false},  // a scan without a frame
        {"GIF89a", false, 0, 0, 0, false},
        {jpeg_header(0, 8, 3, false), false, 0, 0, 0, false},
        {jpeg_header(8, 8, 2, false), false, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        std::string why;
        auto info = read_jpeg_info(c.data, why);
        // The assertion stops the test before a missing result could be dereferenced below.
        ASSERT_EQ(info.has_value(), c.ok) << why;
        if (!info) {
            EXPECT_FALSE(why.empty());
            continue;
        }
        EXPECT_EQ(info->width, c.w);
        EXPECT_EQ(info->height, c.h);
        EXPECT_EQ(info->components, c.components);
        EXPECT_EQ(info->adobe, c.adobe);
    }
    const auto cmyk = ImageData::jpeg(jpeg_header(16, 8, 4, true), std::nullopt, false);
    EXPECT_TRUE(cmyk->prepared(false).adobe_inverted);
    Document doc;
    doc.start_page({100, 100}).draw_image(cmyk, 16, 8);
    auto bytes = doc.finish();
    ASSERT_TRUE(bytes);
    // Adobe CMYK samples are stored inverted, so the Decode array maps 1 to 0 for the four
    // channels.
    EXPECT_NE(bytes.value().find("/ColorSpace /DeviceCMYK /BitsPerComponent 8 /Decode [1 0 1 0 1 0 1 0]"),
              std::string::npos);
    EXPECT_NE(bytes.value().find("/Filter /DCTDecode"), std::string::npos);
}

} // namespace
} // namespace glyve::pdfw
