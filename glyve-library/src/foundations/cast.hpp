#pragma once
// Casting: turning a dynamic `Value` into the concrete type a native
// function, an element field or a method needs.
//
// Every cast target T has a `Cast<T>` specialisation with three parts: a
// test whether a value is castable, the conversion itself, and a `CastInfo`
// describing what the target accepts. `from_value` consumes its value either
// way; on failure it builds the message first (from the description and the
// value found) and then releases the value. Failures are hinted messages
// without a span; the caller places them at the span of the offending value.
//
// `CastInfo` is one of four kinds: anything, a value alternative (a value and
// the static documentation of that alternative), a type, or a union of
// descriptions in order. Descriptions that accept several things are built
// by adding single ones from left to right (`cast_info_add`), so the order of
// addition is the order of the message:
//
//     expected length, color, gradient, tiling, dictionary, or stroke, found integer
//
// Specialisations live beside their target types (`Cast<Func>` in
// func.hpp, `Cast<Selector>` in selector.hpp, ...); their bodies are out of
// line.

#include <cstdint>
#include <span>
#include <string_view>

#include "glyve-library/src/diag/diag.hpp"
#include "glyve-library/src/foundations/bytes.hpp"
#include "glyve-library/src/foundations/length.hpp"
#include "glyve-library/src/foundations/smart.hpp"
#include "glyve-library/src/foundations/value.hpp"
#include "glyve-utils/src/cow_vec.hpp"

namespace glyve {

class Args;
class Content;
class Dict;
class SpotColorant;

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
    static CastInfo of_kind(ValueKind kind) { return of_type(value_kind_type(kind)); }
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
    CowVec<CastInfo>& members_mut() noexcept { return members_; }

private:
    explicit CastInfo(CastInfoKind kind) noexcept : kind_(kind) {}

    CastInfoKind kind_;
    Value value_;
    std::string_view docs_;
    const Type* type_ = nullptr;
    CowVec<CastInfo> members_;
};

// The union of two descriptions, flattened one level; a member already held
// is not added again, except when neither side is a union.
CastInfo cast_info_add(CastInfo lhs, CastInfo rhs);
// The union of the descriptions, added from left to right.
CastInfo cast_info_union(std::initializer_list<CastInfo> parts);

// The failure of a cast: "expected {what D accepts}, found {F's type}", with
// at most one hint.
HintedString cast_info_error(const CastInfo& expected, const Value& found);
// Releases a list of descriptions (unions and value alternatives with it).
void drop_cast_infos(CowVec<CastInfo> infos) noexcept;

// Joins texts as a list: "A", "A or B", "A, B, or C" (with `word` "or").
Str join_with_conjunction(std::span<const Str> parts, std::string_view word);

template <class T>
struct Cast;

// The cast of `value` to T, with the failure built from `Cast<T>::info()`.
template <class T>
HintedResult<T> cast_value(Value value) {
    return Cast<T>::from_value(std::move(value));
}

// The failure message of a cast to T for the value found.
template <class T>
HintedString cast_failure(const Value& found) {
    return cast_info_error(Cast<T>::info(), found);
}

#define GLYVE_DECLARE_CAST(T)                                                                      \
    template <>                                                                                    \
    struct Cast<T> {                                                                               \
        static bool castable(const Value& value);                                                  \
        static HintedResult<T> from_value(Value value);                                            \
        static CastInfo info();                                                                    \
    };

// Anything, unchanged.
template <>
struct Cast<Value> {
    static bool castable(const Value&) { return true; }
    static HintedResult<Value> from_value(Value value) { return value; }
    static CastInfo info() { return CastInfo::any(); }
};

// Machine-size integers checked on the way in: a count or index of 0 or
// more (`Usize`), or of 1 or more (`PositiveUsize`).
struct Usize {
    std::size_t value = 0;
};
struct PositiveUsize {
    std::size_t value = 1;
};

GLYVE_DECLARE_CAST(bool)
GLYVE_DECLARE_CAST(int64_t)
GLYVE_DECLARE_CAST(uint32_t)
GLYVE_DECLARE_CAST(Usize)
GLYVE_DECLARE_CAST(PositiveUsize)
GLYVE_DECLARE_CAST(double)
GLYVE_DECLARE_CAST(Angle)
GLYVE_DECLARE_CAST(char32_t)
GLYVE_DECLARE_CAST(Decimal)
GLYVE_DECLARE_CAST(Duration)
GLYVE_DECLARE_CAST(Version)
GLYVE_DECLARE_CAST(Str)
GLYVE_DECLARE_CAST(Length)
GLYVE_DECLARE_CAST(Ratio)
GLYVE_DECLARE_CAST(Rel)
GLYVE_DECLARE_CAST(Smart<Length>)
GLYVE_DECLARE_CAST(Smart<bool>)
GLYVE_DECLARE_CAST(Bytes)
GLYVE_DECLARE_CAST(Label)
GLYVE_DECLARE_CAST(Content)
GLYVE_DECLARE_CAST(Styles)
GLYVE_DECLARE_CAST(Array)
GLYVE_DECLARE_CAST(Dict)
GLYVE_DECLARE_CAST(Args)
GLYVE_DECLARE_CAST(Datetime)
GLYVE_DECLARE_CAST(Module)
GLYVE_DECLARE_CAST(IntrusivePtr<SpotColorant>)

// A string unchanged, a symbol as its current text.
HintedResult<Str> str_from_value(Value value);
// The same, with the castable test first (items of array-valued attributes).
HintedResult<Str> cast_str_or_symbol(Value value);
// An integer from 0 to 4294967295: the type first, then the sign, then the
// bound.
HintedResult<uint32_t> cast_u32(Value value);
// An integer of 1 or more: "number must be positive" below.
HintedResult<std::size_t> nonzero_usize_from_value(Value value);
// A float greater than zero (an integer made the nearest float): "number
// must be positive" for zero, negatives and NaN; the type error names float.
HintedResult<double> positive_f64_from_value(Value value);
// An integer of 0 or more: "number must be at least zero" below.
HintedResult<std::size_t> usize_from_value(Value value);
// A string or symbol of exactly one Unicode scalar value (not grapheme):
// "expected exactly one character" otherwise.
HintedResult<char32_t> char_from_value(Value value);
// A float, or an integer made the nearest float; the message names float.
HintedResult<double> float_from_value(Value value);
// A length or auto.
HintedResult<Smart<Length>> cast_smart_length(Value value);
// The failure of the stroke cast: length, color, gradient, tiling,
// dictionary, or stroke.
HintedString cast_error_with_info(const Value& found);

} // namespace glyve
