/*
 * Checks the stored CMYK profile and the conversion built on it in three ways. The profile's bytes
 * are read directly, then run through the colour management to Lab, and cmyk_to_srgb is compared
 * with a separate calculation from Lab to sRGB. One table of ink corners with known Lab values
 * serves both of the latter checks. The remaining tests compare results across threads and follow
 * the colour conversions that start from CMYK.
 */
#include "glyve-library/src/visualize/color_cmyk.hpp"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "glyve-library/src/visualize/color_convert.hpp"

// A namespace of its own: the helpers below share their names with other
// test files that are compiled in the same batch.
namespace glyve::color_cmyk_test {
namespace {

// Profiles store numbers with the highest byte first. Each byte is widened before its shift, as a
// plain byte would become a signed int and 24 places could reach its sign bit. The caller must
// keep at + 3 inside the span.
uint32_t be32(std::span<const uint8_t> d, std::size_t at) {
    return uint32_t(d[at]) << 24 | uint32_t(d[at + 1]) << 16 | uint32_t(d[at + 2]) << 8 | d[at + 3];
}
uint16_t be16(std::span<const uint8_t> d, std::size_t at) { return static_cast<uint16_t>(d[at] << 8 | d[at + 1]); }
// Views four bytes in place, with no terminator; the view holds only as long as the profile bytes
// do.
std::string_view sig(std::span<const uint8_t> d, std::size_t at) {
    return std::string_view(reinterpret_cast<const char*>(d.data() + at), 4);
}

TEST(CmykProfile, HeaderAndTable) {
    const std::span<const uint8_t> p = cmyk_icc_profile();
    // Asserted first, so that the fixed header offsets read below lie within the data.
    ASSERT_EQ(p.size(), 8464u);
    // The header begins with the profile's own size, which must agree with the number of bytes
    // stored.
    EXPECT_EQ(be32(p, 0), 8464u);
    EXPECT_EQ(be32(p, 8), 0x02100000u);
    EXPECT_EQ(sig(p, 12), "scnr");
    EXPECT_EQ(sig(p, 16), "CMYK");
    EXPECT_EQ(sig(p, 20), "Lab ");
    EXPECT_EQ(sig(p, 36), "acsp");

    cmsHPROFILE h = cmsOpenProfileFromMem(p.data(), static_cast<cmsUInt32Number>(p.size()));
    ASSERT_NE(h, nullptr);
    char description[16] = {};
    cmsGetProfileInfoASCII(h, cmsInfoDescription, "en", "US", description, sizeof description);
    EXPECT_STREQ(description, "uCMY");
    // The tag's data belongs to the open profile, so it must be read before the profile is closed.
    const auto* white = static_cast<const cmsCIEXYZ*>(cmsReadTag(h, cmsSigMediaWhitePointTag));
    ASSERT_NE(white, nullptr);
    EXPECT_NEAR(white->X, 0.9642, 1e-4);
    EXPECT_NEAR(white->Y, 1.0, 1e-4);
    EXPECT_NEAR(white->Z, 0.8249, 1e-4);
    cmsCloseProfile(h);

    // The A2B0 table: 4 in, 3 out, 6 grid points, 48-entry input curves,
    // 2-entry output curves, an identity matrix.
    std::size_t lut = 0;
    // The tag count is at byte 128, followed by 12-byte entries of signature, offset and size.
    // Entry 1 starts at 132 + 12 = 144 and has its offset at 148.
    for (uint32_t i = 0, n = be32(p, 128); i < n; ++i) {
        if (sig(p, 132 + 12 * i) == "A2B0") lut = be32(p, 136 + 12 * i);
    }
    // 0 means that no entry matched: a real offset cannot be 0, where the header lies.
    ASSERT_NE(lut, 0u);
    EXPECT_EQ(sig(p, lut), "mft2");
    EXPECT_EQ(p[lut + 8], 4);
    EXPECT_EQ(p[lut + 9], 3);
    EXPECT_EQ(p[lut + 10], 6);
    // The matrix holds nine fixed-point numbers with 16 fraction bits, so 0x10000 is 1.0. The
    // indices 0, 4 and 8 are the diagonal.
    for (int i = 0; i < 9; ++i) EXPECT_EQ(be32(p, lut + 12 + 4 * i), i % 4 == 0 ? 0x10000u : 0u) << i;
    EXPECT_EQ(be16(p, lut + 48), 48);
    EXPECT_EQ(be16(p, lut + 50), 2);
}

// Inks are kept in percent, the scale of the double CMYK format in the colour management. For
// cmyk_to_srgb they are divided by 100.
struct Corner {
    double inks[4]; // percent
    double lab[3];
};
const Corner kCorners[] = {
    {{0, 0, 0, 0}, {100, 0, 0}},          {{100, 0, 0, 0}, {62.35, -44.17, -50.17}},
    {{0, 100, 0, 0}, {52.04, 80.62, -7.05}}, {{0, 0, 100, 0}, {94.97, -6.45, 95.52}},
    {{0, 0, 0, 100}, {12.31, 1.99, 0.11}}, {{100, 100, 100, 100}, {0, 0, 0}},
};

TEST(CmykProfile, TellingGridPointsThroughTheColourManagement) {
    const std::span<const uint8_t> p = cmyk_icc_profile();
    cmsHPROFILE cmyk = cmsOpenProfileFromMem(p.data(), static_cast<cmsUInt32Number>(p.size()));
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    // Converts to Lab with no RGB stage, so a failure here points to the profile or its reading
    // and not to the sRGB side.
    cmsHTRANSFORM t = cmsCreateTransform(cmyk, TYPE_CMYK_DBL, lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
    ASSERT_NE(t, nullptr);
    for (const Corner& c : kCorners) {
        cmsCIELab out;
        cmsDoTransform(t, c.inks, &out, 1);
        EXPECT_NEAR(out.L, c.lab[0], 0.5) << c.inks[0] << c.inks[1] << c.inks[2] << c.inks[3];
        EXPECT_NEAR(out.a, c.lab[1], 0.5);
        EXPECT_NEAR(out.b, c.lab[2], 0.5);
    }
    cmsDeleteTransform(t);
    cmsCloseProfile(lab);
    cmsCloseProfile(cmyk);
}

// Lab (D50) to encoded sRGB without the colour management: XYZ, Bradford to
// D65, the sRGB matrix, clipping, the transfer curve.
std::array<double, 3> lab_to_srgb(const double lab[3]) {
    const double fy = (lab[0] + 16) / 116;
    const double f[3] = {fy + lab[1] / 500, fy, fy - lab[2] / 200};
    const double white[3] = {0.9642, 1.0, 0.8249};
    double xyz[3];
    for (int i = 0; i < 3; ++i) {
        // The inverse Lab curve: a cube above 6/29 and a straight line below it, which keeps dark
        // values such as L = 0 at zero.
        const double t = f[i] > 6.0 / 29 ? f[i] * f[i] * f[i] : 3 * (6.0 / 29) * (6.0 / 29) * (f[i] - 4.0 / 29);
        xyz[i] = white[i] * t;
    }
    const double bradford[3][3] = {
        {0.9555766, -0.0230393, 0.0631636}, {-0.0282895, 1.0099416, 0.0210077}, {0.0122982, -0.0204830, 1.3299098}};
    const double to_rgb[3][3] = {
        {3.2404542, -1.5371385, -0.4985314}, {-0.9692660, 1.8760108, 0.0415560}, {0.0556434, -0.2040259, 1.0572252}};
    double d65[3], rgb[3];
    // The values so far are relative to D50, but the sRGB matrix expects D65, so the white is
    // adapted before the matrix is applied.
    for (int i = 0; i < 3; ++i) d65[i] = bradford[i][0] * xyz[0] + bradford[i][1] * xyz[1] + bradford[i][2] * xyz[2];
    for (int i = 0; i < 3; ++i) rgb[i] = to_rgb[i][0] * d65[0] + to_rgb[i][1] * d65[1] + to_rgb[i][2] * d65[2];
    std::array<double, 3> out;
    for (int i = 0; i < 3; ++i) {
        // Some inks lie outside sRGB: the cyan corner gives a red of about -0.21, which is clipped
        // to 0 before the transfer curve.
        const double x = std::clamp(rgb[i], 0.0, 1.0);
        out[i] = x <= 0.0031308 ? 12.92 * x : 1.055 * std::pow(x, 1 / 2.4) - 0.055;
    }
    return out;
}

TEST(CmykToSrgb, CornersAgreeWithAnIndependentComputation) {
    const auto white = cmyk_to_srgb(0, 0, 0, 0);
    for (float x : white) EXPECT_NEAR(x, 1.0f, 1.0f / 255);
    for (const Corner& c : kCorners) {
        const auto got = cmyk_to_srgb(float(c.inks[0] / 100), float(c.inks[1] / 100), float(c.inks[2] / 100),
                                      float(c.inks[3] / 100));
        const auto want = lab_to_srgb(c.lab);
        // Allows two byte steps, since one side is rounded to bytes and interpolated through the
        // profile while the other is computed in double.
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], 2.0 / 255) << c.inks[0] << c.inks[1] << c.inks[2] << i;
        EXPECT_EQ(got[3], 1.0f);
    }
}

std::vector<std::array<float, 4>> sample_inks(std::size_t n) {
    std::vector<std::array<float, 4>> out(n);
    // A fixed seed makes every run use the same inks. The state wraps at 32 bits, and its top 24
    // bits, which a float holds exactly, are scaled to 0 up to but not including 1.
    uint32_t state = 12345;
    auto next = [&] {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) * 0x1p-24f;
    };
    // Out-of-range and NaN inks clamp to the byte range.
    for (auto& ink : out) ink = {next() * 1.2f - 0.1f, next(), next(), next()};
    // Needs n of at least 1. These inks become the bytes 0, 255, 0 and 128, the last because 127.5
    // rounds away from zero.
    out[0] = {std::nanf(""), 2.0f, -1.0f, 0.5f};
    return out;
}

TEST(CmykToSrgb, BytesOnlyAndTheSameOnEveryThread) {
    const auto inks = sample_inks(10000);
    std::vector<std::array<float, 4>> want;
    want.reserve(inks.size());
    for (const auto& i : inks) {
        // Computed on this thread before the others start, so the transform is already built and
        // the expected values are only read from then on.
        want.push_back(cmyk_to_srgb(i[0], i[1], i[2], i[3]));
        for (int ch = 0; ch < 3; ++ch) {
            // A channel is a byte divided by 255, so multiplying it back must give a whole number
            // exactly.
            const float steps = want.back()[ch] * 255.0f;
            EXPECT_EQ(steps, std::round(steps));
        }
    }
    std::atomic<int> mismatches = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            for (std::size_t n = 0; n < inks.size(); ++n) {
                const auto& i = inks[n];
                // Compares for exact equality, with no tolerance: the shared transform must give
                // the same bytes on every thread.
                if (cmyk_to_srgb(i[0], i[1], i[2], i[3]) != want[n]) ++mismatches;
            }
        });
    }
    // The threads refer to the locals of this test, so they must end before the count is read and
    // the locals go away.
    for (auto& t : threads) t.join();
    EXPECT_EQ(mismatches.load(), 0);
}

TEST(CmykToSrgb, ConversionsFromCmykGoThroughTheProfile) {
    const ProcessColor cyan = ProcessColor::of(ProcessSpace::Cmyk, 1, 0, 0, 0);
    const auto rgb = cmyk_to_srgb(1, 0, 0, 0);
    EXPECT_EQ(color_to_rgba(cyan), rgb);
    // A colour already in CMYK is returned as it is; a round trip through sRGB would change the
    // inks.
    EXPECT_EQ(color_to_process_space(cyan, ColorSpace::Cmyk).c, cyan.c);
    // In a gray the second number is alpha. The fourth number of a CMYK colour is the black ink,
    // here 0, and must not be taken for it.
    EXPECT_EQ(color_to_luma(cyan).c[1], 1.0f);
}

} // namespace
} // namespace glyve::color_cmyk_test
