#include "glyve-library/src/visualize/color_cmyk.hpp"

#include <lcms2.h>

#include <cmath>
#include <mutex>

#include "glyve-library/src/foundations/equality.hpp"
#include "glyve-utils/src/fault.hpp"

namespace glyve {

namespace {

constexpr uint8_t kCmykProfile[] = {
#include "glyve-library/src/visualize/cmyk_profile.inc"
};

// The library reports through a process-wide handler; its messages would
// only reach stderr, and a failure shows in the returned handle anyway.
void drop_message(cmsContext, cmsUInt32Number, const char*) {}

// The two profiles and the transform, built once and kept for the life of
// the process.
struct CmykState {
    cmsHPROFILE cmyk = nullptr;
    cmsHPROFILE srgb = nullptr;
    cmsHTRANSFORM transform = nullptr;
};

void build(CmykState& state) {
    cmsSetLogErrorHandler(&drop_message);
    if (!state.cmyk) state.cmyk = cmsOpenProfileFromMem(kCmykProfile, sizeof kCmykProfile);
    if (!state.srgb) state.srgb = cmsCreate_sRGBProfile();
    if (!state.cmyk || !state.srgb) glyve_fault("cannot build the CMYK transform");
    state.transform =
        cmsCreateTransform(state.cmyk, TYPE_CMYK_8, state.srgb, TYPE_RGB_8, INTENT_PERCEPTUAL, cmsFLAGS_NOCACHE);
    if (!state.transform) glyve_fault("cannot build the CMYK transform");
}

cmsHTRANSFORM cmyk_srgb_transform() {
    static std::once_flag once;
    static CmykState state;
    std::call_once(once, [] { build(state); });
    return state.transform;
}

} // namespace

std::array<float, 4> cmyk_to_srgb(float c, float m, float y, float k) {
    const uint8_t in[4] = {color_channel_byte(c), color_channel_byte(m), color_channel_byte(y), color_channel_byte(k)};
    uint8_t out[3] = {0, 0, 0};
    cmsDoTransform(cmyk_srgb_transform(), in, out, 1);
    return {out[0] / 255.0f, out[1] / 255.0f, out[2] / 255.0f, 1.0f};
}

std::span<const uint8_t> cmyk_icc_profile() noexcept { return kCmykProfile; }

} // namespace glyve
