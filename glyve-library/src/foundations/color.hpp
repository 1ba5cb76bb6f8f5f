#pragma once
// Colours as the value model holds them.
//
// A process colour is a colour-space number and four 32-bit components (luma
// uses two); a spot colour is a tint of a shared `SpotColorant`, which names a
// printing ink and carries a process colour to show where the ink cannot be
// used. `Color` is 24 bytes: the kind word, the space word, then either the
// four components or the colorant pointer and the tint, so a `Value` holds it
// whole. Copying a spot colour shares the colorant.
//
// The conversions between spaces live in ../visualize/color_convert.hpp, the
// constructors in ../visualize/color_ctor.hpp; this file holds the layouts
// and the hex form that the value representation needs (`color_to_hex`).

#include <array>
#include <cstdint>
#include <cstring>
#include <utility>

#include "glyve-library/src/foundations/dynamic.hpp"
#include "glyve-utils/src/scalar.hpp"
#include "glyve-utils/src/str.hpp"

namespace glyve {

// The space tag of a process colour, numbered as colour values and hashes
// store them.
enum class ProcessSpace : uint32_t { Luma, Oklab, Oklch, Rgb, LinearRgb, Cmyk, Hsl, Hsv };

// A process space as the target of a conversion, in the order of the
// conversion dispatch (not the tag order above). `Srgb` is the space of
// `ProcessSpace::Rgb`, `D65Gray` that of `ProcessSpace::Luma`.
enum class ColorSpace : uint8_t { Oklab, Oklch, Srgb, D65Gray, LinearRgb, Hsl, Hsv, Cmyk };
inline constexpr std::size_t kColorSpaceCount = 8;

struct ProcessColor {
    ProcessSpace space = ProcessSpace::Luma;
    std::array<float, 4> c = {0, 0, 0, 0};

    static constexpr ProcessColor luma(float l, float alpha = 1) noexcept { return {ProcessSpace::Luma, {l, alpha, 0, 0}}; }
    static constexpr ProcessColor rgb(float r, float g, float b, float a = 1) noexcept { return {ProcessSpace::Rgb, {r, g, b, a}}; }
    static constexpr ProcessColor of(ProcessSpace s, float c0, float c1, float c2, float c3) noexcept { return {s, {c0, c1, c2, c3}}; }
};

enum class SpotNameKind : uint8_t { All, Custom, None };

// The shared definition of a spot colour: the dynamic type "spot".
class SpotColorant final : public DynObj {
public:
    SpotColorant(SpotNameKind kind, Str name, ProcessColor fallback) noexcept
        : kind_(kind), name_(std::move(name)), fallback_(fallback) {}

    SpotNameKind name_kind() const noexcept { return kind_; }
    // The custom name; empty for the other kinds.
    const Str& name() const noexcept { return name_; }
    const ProcessColor& fallback() const noexcept { return fallback_; }

    void debug(DebugFormatter& f) const override;
    Str repr() const override;
    bool eq(const Value& other) const override;
    void hash(Sip13Hasher128& h) const override;
    const Type& type() const override;
    TypeId128 type_id() const noexcept override { return type_id_of<SpotColorant>(); }

private:
    SpotNameKind kind_;
    Str name_;
    ProcessColor fallback_;
};

// Where gradients and colour mixing interpolate, and what a colour converts
// to: a process space, or the colorant space of a spot colorant (then
// `colorant` is set and `space` is unused).
struct MixingSpace {
    ColorSpace space = ColorSpace::Oklab;
    IntrusivePtr<SpotColorant> colorant;

    bool is_spot() const noexcept { return static_cast<bool>(colorant); }
};

enum class ColorKind : uint32_t { Process = 0, Spot = 1 };

class Color {
public:
    Color() noexcept : Color(ProcessColor{}) {}
    Color(const ProcessColor& p) noexcept : kind_(ColorKind::Process), space_(p.space) { u_.comps = p.c; }
    // Takes over one reference to `colorant`.
    static Color spot(IntrusivePtr<SpotColorant> colorant, Scalar tint) noexcept {
        Color c;
        c.kind_ = ColorKind::Spot;
        c.u_.spot.colorant = colorant.leak();
        c.u_.spot.tint = tint;
        return c;
    }

    Color(const Color& o) noexcept : kind_(o.kind_), space_(o.space_) {
        std::memcpy(&u_, &o.u_, sizeof u_);
        if (is_spot()) u_.spot.colorant->retain();
    }
    Color(Color&& o) noexcept : kind_(o.kind_), space_(o.space_) {
        std::memcpy(&u_, &o.u_, sizeof u_);
        o.kind_ = ColorKind::Process;
    }
    Color& operator=(Color o) noexcept {
        std::swap(kind_, o.kind_);
        std::swap(space_, o.space_);
        std::swap(u_, o.u_);
        return *this;
    }
    ~Color() {
        if (is_spot()) dyn_release(u_.spot.colorant);
    }

    ColorKind kind() const noexcept { return kind_; }
    bool is_spot() const noexcept { return kind_ == ColorKind::Spot; }
    // Process colours only.
    ProcessSpace space() const noexcept { return space_; }
    ProcessColor process() const noexcept { return ProcessColor{space_, u_.comps}; }
    // Spot colours only.
    const SpotColorant& colorant() const noexcept { return *u_.spot.colorant; }
    const SpotColorant* colorant_ptr() const noexcept { return u_.spot.colorant; }
    Scalar tint() const noexcept { return u_.spot.tint; }

private:
    ColorKind kind_;
    ProcessSpace space_;
    union U {
        std::array<float, 4> comps;
        struct {
            const SpotColorant* colorant;
            Scalar tint;
        } spot;
        U() noexcept : comps{} {}
    } u_;
};

static_assert(sizeof(Color) == 24);

// A hue in degrees reduced into [0, 360): shifted by whole turns into
// (-180, 180], then a negative remainder of the division by 360 raised by
// 360. Canonical components and representations use it.
float color_hue_normalized(float hue) noexcept;

// "#rrggbb", with "aa" appended when alpha is below full.
Str color_to_hex(const Color& c);
// "color.spot({name}, {fallback})".
Str spot_color_repr(const SpotColorant& colorant);

} // namespace glyve
