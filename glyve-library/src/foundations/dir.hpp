#pragma once
// `Dir`: the four directions, in this order: left to right, right to left,
// top to bottom, bottom to top ("ltr", "rtl", "ttb", "btt"). As a markup
// value it is the dynamic type "direction".

#include <cstdint>
#include <string_view>

#include "glyve-library/src/foundations/dynamic.hpp"

namespace glyve {

enum class Dir : uint8_t { Ltr = 0, Rtl = 1, Ttb = 2, Btt = 3 };

constexpr std::string_view dir_repr(Dir d) noexcept {
    switch (d) {
    case Dir::Ltr: return "ltr";
    case Dir::Rtl: return "rtl";
    case Dir::Ttb: return "ttb";
    case Dir::Btt: return "btt";
    }
    return "ltr";
}

class DirObj final : public DynObj {
public:
    explicit DirObj(Dir d) noexcept : dir_(d) {}
    Dir dir() const noexcept { return dir_; }

    void debug(DebugFormatter& f) const override;
    Str repr() const override;
    bool eq(const Value& other) const override;
    void hash(Sip13Hasher128& h) const override;
    const Type& type() const override;
    TypeId128 type_id() const noexcept override { return type_id_of<DirObj>(); }

private:
    Dir dir_;
};

Value dir_value(Dir d);

} // namespace glyve
