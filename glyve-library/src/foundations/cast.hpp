#pragma once
// `CastInfo`: what a cast accepts, one of four kinds: anything, a value
// alternative (a value and the static documentation of that alternative), a
// type, or a union of descriptions in order. Failed casts render it into
// their message (`cast_info_error`).

#include <string_view>

#include "glyve-library/src/diag/diag.hpp"
#include "glyve-library/src/foundations/value.hpp"
#include "glyve-utils/src/cow_vec.hpp"

namespace glyve {

enum class CastInfoKind : uint8_t { Any, Value, Type, Union };

class CastInfo {
public:
    static CastInfo any() { return CastInfo(CastInfoKind::Any); }
    static CastInfo of_value(Value value, std::string_view docs) {
        CastInfo c(CastInfoKind::Value);
        c.value_ = std::move(value);
        c.docs_ = docs;
        return c;
    }
    static CastInfo of_type(const Type& type) {
        CastInfo c(CastInfoKind::Type);
        c.type_ = &type;
        return c;
    }
    static CastInfo of_union(CowVec<CastInfo> members) {
        CastInfo c(CastInfoKind::Union);
        c.members_ = std::move(members);
        return c;
    }

    CastInfoKind kind() const noexcept { return kind_; }
    const Value& value() const noexcept { return value_; }
    std::string_view docs() const noexcept { return docs_; }
    const Type& type() const noexcept { return *type_; }
    const CowVec<CastInfo>& members() const noexcept { return members_; }

private:
    explicit CastInfo(CastInfoKind kind) noexcept : kind_(kind) {}

    CastInfoKind kind_;
    Value value_;
    std::string_view docs_;
    const Type* type_ = nullptr;
    CowVec<CastInfo> members_;
};

// The failure of a cast: "expected {what D accepts}, found {F's type}", with
// at most one hint.
HintedString cast_info_error(const CastInfo& expected, const Value& found);

} // namespace glyve
