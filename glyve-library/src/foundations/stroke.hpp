#pragma once
// `Paint` and `Stroke`: what a shape is filled or outlined with. Every part
// of a stroke may be unset, so strokes fold onto one another part by part
// (the layout elements own that folding); `+` builds one from a paint and a
// thickness alone. As a markup value the stroke is the dynamic type
// "stroke".

#include <optional>
#include <vector>

#include "glyve-library/src/foundations/dynamic.hpp"
#include "glyve-library/src/foundations/length.hpp"
#include "glyve-library/src/foundations/value.hpp"

namespace glyve {

// A solid colour, a gradient or a tiling, held as the value of that kind.
class Paint {
public:
    // None for any other value.
    static std::optional<Paint> from_value(Value v) noexcept;
    const Value& value() const noexcept { return value_; }
    friend bool operator==(const Paint& a, const Paint& b);

private:
    explicit Paint(Value v) noexcept : value_(std::move(v)) {}
    Value value_;
};

enum class LineCap : uint8_t { Butt, Round, Square };
enum class LineJoin : uint8_t { Miter, Round, Bevel };

// One entry of a dash pattern: a dot (zero length, drawn with the cap) or
// a length.
struct DashItem {
    bool dot = false;
    Length length;
    friend bool operator==(const DashItem&, const DashItem&) = default;
};

struct DashPattern {
    std::vector<DashItem> array;
    Length phase;
    friend bool operator==(const DashPattern&, const DashPattern&) = default;
};

// The dash setting: unset (outer none), no dashes (inner none), a pattern.
using DashSetting = std::optional<std::optional<DashPattern>>;

struct Stroke {
    std::optional<Paint> paint;
    std::optional<Length> thickness;
    std::optional<LineCap> cap;
    std::optional<LineJoin> join;
    DashSetting dash;
    std::optional<double> miter_limit;
    friend bool operator==(const Stroke&, const Stroke&) = default;
};

class StrokeObj final : public DynObj {
public:
    explicit StrokeObj(Stroke s) noexcept : stroke_(std::move(s)) {}
    const Stroke& stroke() const noexcept { return stroke_; }

    void debug(DebugFormatter& f) const override;
    Str repr() const override;
    bool eq(const Value& other) const override;
    void hash(Sip13Hasher128& h) const override;
    const Type& type() const override;
    TypeId128 type_id() const noexcept override { return type_id_of<StrokeObj>(); }

private:
    Stroke stroke_;
};

// The stroke boxed as a dynamic value.
Value stroke_into_value(Stroke stroke);
// The stroke a value holds, or null.
const Stroke* stroke_of(const Value& v) noexcept;

// Field access: a line cap as auto (unset) or its name.
Value stroke_cap_into_value(std::optional<LineCap> cap);
// Field access: an owned copy of the dash setting.
DashSetting stroke_subfield_into_value(const DashSetting& dash);

} // namespace glyve
