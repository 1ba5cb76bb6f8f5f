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
// The colour-space operations, constructors and methods belong to the colour
// subsystem; this file holds the layouts and the conversion that the value
// representation needs (`color_to_hex`).

#include <array>
#include <cstdint>
#include <cstring>
#include <utility>

#include "glyve-library/src/foundations/dynamic.hpp"
#include "glyve-utils/src/scalar.hpp"
#include "glyve-utils/src/str.hpp"

namespace glyve {

// Process colour spaces, numbered as colour values and hashes store them.
enum class ColorSpace : uint32_t { Luma, Oklab, Oklch, Rgb, LinearRgb, Cmyk, Hsl, Hsv };

struct ProcessColor {
    ColorSpace space = ColorSpace::Luma;
    std::array<float, 4> c = {0, 0, 0, 0};

    static ProcessColor luma(float l, float alpha = 1) noexcept { return {ColorSpace::Luma, {l, alpha, 0, 0}}; }
    static ProcessColor rgb(float r, float g, float b, float a = 1) noexcept { return {ColorSpace::Rgb, {r, g, b, a}}; }
    static ProcessColor of(ColorSpace s, float c0, float c1, float c2, float c3) noexcept { return {s, {c0, c1, c2, c3}}; }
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
    ColorSpace space() const noexcept { return space_; }
    ProcessColor process() const noexcept { return ProcessColor{space_, u_.comps}; }
    // Spot colours only.
    const SpotColorant& colorant() const noexcept { return *u_.spot.colorant; }
    const SpotColorant* colorant_ptr() const noexcept { return u_.spot.colorant; }
    Scalar tint() const noexcept { return u_.spot.tint; }

private:
    ColorKind kind_;
    ColorSpace space_;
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

// Four sRGB-encoded numbers (red, green, blue, alpha) of a process colour,
// clamped to 0..1 except for rgb and linear-rgb sources.
std::array<float, 4> color_to_rgba(const ProcessColor& c);
// A spot colour's process form: the fallback lightened by 1 - tint.
ProcessColor spot_color_process(const SpotColorant& colorant, Scalar tint);
// "#rrggbb", with "aa" appended when alpha is below full.
Str color_to_hex(const Color& c);
// "color.spot({name}, {fallback})".
Str spot_color_repr(const SpotColorant& colorant);

} // namespace glyve
