#include "glyve-library/src/visualize/color_cmyk.hpp"

#include <lcms2.h>

#include <cmath>
#include <mutex>

#include "glyve-utils/src/fault.hpp"

namespace glyve {

namespace {

constexpr uint8_t kCmykProfile[] = {
#include "glyve-library/src/visualize/cmyk_profile.inc"
};

// The library reports through a process-wide handler; its messages would
// only reach stderr, and a failure shows in the returned handle anyway.
void drop_message(cmsContext, cmsUInt32Number, const char*) {}

cmsHTRANSFORM build_transform() {
    cmsSetLogErrorHandler(&drop_message);
    // The profiles stay open for the life of the process, like the transform.
    cmsHPROFILE cmyk = cmsOpenProfileFromMem(kCmykProfile, sizeof kCmykProfile);
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    if (!cmyk || !srgb) glyve_fault("cannot build the CMYK transform");
    cmsHTRANSFORM transform =
        cmsCreateTransform(cmyk, TYPE_CMYK_8, srgb, TYPE_RGB_8, INTENT_PERCEPTUAL, cmsFLAGS_NOCACHE);
    if (!transform) glyve_fault("cannot build the CMYK transform");
    return transform;
}

cmsHTRANSFORM cmyk_srgb_transform() {
    static std::once_flag once;
    static cmsHTRANSFORM transform = nullptr;
    std::call_once(once, [] { transform = build_transform(); });
    return transform;
}

uint8_t ink_byte(float x) {
    const float v = std::round(x * 255.0f);
    if (!(v > 0.0f)) return 0;
    if (v > 255.0f) return 255;
    return static_cast<uint8_t>(v);
}

} // namespace

std::array<float, 4> cmyk_to_srgb(float c, float m, float y, float k) {
    const uint8_t in[4] = {ink_byte(c), ink_byte(m), ink_byte(y), ink_byte(k)};
    uint8_t out[3] = {0, 0, 0};
    cmsDoTransform(cmyk_srgb_transform(), in, out, 1);
    return {out[0] / 255.0f, out[1] / 255.0f, out[2] / 255.0f, 1.0f};
}

std::span<const uint8_t> cmyk_icc_profile() noexcept { return kCmykProfile; }

} // namespace glyve
