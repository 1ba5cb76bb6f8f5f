#pragma once
// `Paint` and `Stroke`: what a shape is filled or outlined with. Every part
// of a stroke may be unset, so strokes fold onto one another part by part
// (the layout elements own that folding); `+` builds one from a paint and a
// thickness alone. As a markup value the stroke is the dynamic type
// "stroke". Layout completes a stroke into a `FixedStroke` before it goes
// into a frame (../visualize/stroke_cast.hpp, with the casts and the
// constructor).
//
// No part is range-checked: a negative thickness, negative or all-zero dash
// arrays and any miter limit are kept as given, and repr, equality and
// hashing see them unchanged. The PDF writer must not emit such values as
// they are (a negative line width, an all-zero dash array or a miter limit
// below 1 is invalid PDF, and an all-zero dash hangs some viewers).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "glyve-library/src/foundations/dynamic.hpp"
#include "glyve-library/src/foundations/length.hpp"
#include "glyve-library/src/foundations/value.hpp"

namespace glyve {

class Color;
class DebugFormatter;

// A solid colour, a gradient or a tiling, held as the value of that kind:
// copying raises one count at most.
class Paint {
public:
    // None for any other value.
    static std::optional<Paint> from_value(Value v) noexcept;
    static Paint solid(const Color& color) noexcept;
    // Luma 0 with full alpha: the default of completed strokes.
    static Paint black() noexcept;
    const Value& value() const noexcept { return value_; }
    // The word paints hash by: 0 solid, 1 gradient, 2 tiling.
    uint64_t index() const noexcept;
    friend bool operator==(const Paint& a, const Paint& b);

private:
    explicit Paint(Value v) noexcept : value_(std::move(v)) {}
    Value value_;
};

// Kinds first, then colours, gradients and tilings by their own equality
// (identity of shared bodies first).
bool paint_eq(const Paint& a, const Paint& b);
// The kind index, then the colour's, gradient's or tiling's words.
void paint_hash_dyn(const Paint& paint, Sip13Hasher128& h);
void paint_repr(const Paint& paint, Str& out);
// The payload's Debug form, without a wrapper for the kind.
void debug_paint(const Paint& paint, DebugFormatter& f);

enum class LineCap : uint8_t { Butt, Round, Square };
enum class LineJoin : uint8_t { Miter, Round, Bevel };

std::string_view line_cap_name(LineCap cap) noexcept;
std::string_view line_join_name(LineJoin join) noexcept;

// One entry of a dash pattern: the line width (written "dot" in markup) or
// a length. `L` is `Length` for strokes as set and `Abs` for completed ones,
// whose entries are all lengths.
template <class L>
struct DashItemT {
    bool dot = false;
    L length{};
    friend bool operator==(const DashItemT&, const DashItemT&) = default;
};

// Raw room for one dash entry of either form.
struct alignas(std::max(alignof(DashItemT<Length>), alignof(DashItemT<Abs>))) DashSlot {
    std::byte bytes[std::max(sizeof(DashItemT<Length>), sizeof(DashItemT<Abs>))];
};
static_assert(std::is_trivially_copyable_v<DashItemT<Length>> && std::is_trivially_copyable_v<DashItemT<Abs>>);
static_assert(sizeof(DashSlot) % alignof(DashItemT<Length>) == 0 && sizeof(DashSlot) % alignof(DashItemT<Abs>) == 0);

// The entries of a dash pattern in one owned block whose every slot fits
// the larger of the two entry forms, so resolving a pattern of lengths into
// absolute lengths (and back) rewrites the entries where they lie instead of
// allocating a second array. Entries sit packed at their own size; only the
// block is sized for the larger form. Copies are deep: a block is never
// shared, so a moved-from array is the only one that holds it.
template <class L>
class DashArray {
public:
    using value_type = DashItemT<L>;
    using iterator = value_type*;
    using const_iterator = const value_type*;

    DashArray() noexcept = default;
    DashArray(std::initializer_list<value_type> items) { assign(items.begin(), items.end()); }
    DashArray(const DashArray& other) { assign(other.begin(), other.end()); }
    DashArray(DashArray&& other) noexcept
        : block_(std::exchange(other.block_, nullptr)), size_(std::exchange(other.size_, 0)),
          capacity_(std::exchange(other.capacity_, 0)) {}
    DashArray& operator=(const DashArray& other) {
        if (this != &other) assign(other.begin(), other.end());
        return *this;
    }
    DashArray& operator=(DashArray&& other) noexcept {
        if (this != &other) {
            release();
            block_ = std::exchange(other.block_, nullptr);
            size_ = std::exchange(other.size_, 0);
            capacity_ = std::exchange(other.capacity_, 0);
        }
        return *this;
    }
    ~DashArray() { release(); }

    std::size_t size() const noexcept { return size_; }
    bool empty() const noexcept { return size_ == 0; }
    std::size_t capacity() const noexcept { return capacity_; }
    value_type* data() noexcept { return size_ ? at(0) : nullptr; }
    const value_type* data() const noexcept { return size_ ? at(0) : nullptr; }
    iterator begin() noexcept { return data(); }
    iterator end() noexcept { return data() + size_; }
    const_iterator begin() const noexcept { return data(); }
    const_iterator end() const noexcept { return data() + size_; }
    value_type& operator[](std::size_t i) noexcept { return *at(i); }
    const value_type& operator[](std::size_t i) const noexcept { return *at(i); }

    void reserve(std::size_t n) {
        if (n <= capacity_) return;
        Slot* grown = std::allocator<Slot>().allocate(n);
        for (std::size_t i = 0; i < size_; ++i) {
            ::new (static_cast<void*>(reinterpret_cast<std::byte*>(grown) + i * sizeof(value_type)))
                value_type(*at(i));
        }
        if (block_) std::allocator<Slot>().deallocate(block_, capacity_);
        block_ = grown;
        capacity_ = n;
    }
    void push_back(const value_type& item) {
        if (size_ == capacity_) {
            const value_type copy = item; // `item` may lie in the block being regrown
            reserve(capacity_ ? capacity_ * 2 : 4);
            ::new (slot(size_)) value_type(copy);
        } else {
            ::new (slot(size_)) value_type(item);
        }
        ++size_;
    }
    template <class It>
    void assign(It first, It last) {
        DashArray fresh;
        fresh.reserve(static_cast<std::size_t>(std::distance(first, last)));
        for (; first != last; ++first) fresh.push_back(*first);
        *this = std::move(fresh);
    }

    // Consumes the array, rewriting each entry with `f` in the same block.
    // Packed entries move forward when the new form is no larger and
    // backward otherwise, so no entry is overwritten before it is read.
    template <class M, class F>
    DashArray<M> convert(F&& f) && {
        using Out = DashItemT<M>;
        DashArray<M> out;
        const auto one = [&](std::size_t i) {
            const value_type from = *at(i);
            ::new (slot(i, sizeof(Out))) Out(f(from));
        };
        if constexpr (sizeof(Out) <= sizeof(value_type)) {
            for (std::size_t i = 0; i < size_; ++i) one(i);
        } else {
            for (std::size_t i = size_; i-- > 0;) one(i);
        }
        out.block_ = std::exchange(block_, nullptr);
        out.size_ = std::exchange(size_, 0);
        out.capacity_ = std::exchange(capacity_, 0);
        return out;
    }

    friend bool operator==(const DashArray& a, const DashArray& b) noexcept {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

private:
    template <class>
    friend class DashArray;

    using Slot = DashSlot;

    void* slot(std::size_t i, std::size_t stride = sizeof(value_type)) const noexcept {
        return reinterpret_cast<std::byte*>(block_) + i * stride;
    }
    value_type* at(std::size_t i) const noexcept { return std::launder(static_cast<value_type*>(slot(i))); }
    void release() noexcept {
        if (block_) std::allocator<Slot>().deallocate(block_, capacity_);
        block_ = nullptr;
        size_ = capacity_ = 0;
    }

    Slot* block_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

template <class L>
struct DashPatternT {
    DashArray<L> array;
    L phase{};
    friend bool operator==(const DashPatternT&, const DashPatternT&) = default;
};

using DashItem = DashItemT<Length>;
using DashPattern = DashPatternT<Length>;
using FixedDashPattern = DashPatternT<Abs>;

// The dash setting: unset (outer none), no dashes (inner none), a pattern.
using DashSetting = std::optional<std::optional<DashPattern>>;

// Six parts in this order (the order of casting, equality, hashing, the
// Debug form and the repr); nullopt is auto. A NaN miter limit is stored as
// 0, so no part ever holds NaN.
struct Stroke {
    std::optional<Paint> paint;
    std::optional<Length> thickness;
    std::optional<LineCap> cap;
    std::optional<LineJoin> join;
    DashSetting dash;
    std::optional<Scalar> miter_limit;
    friend bool operator==(const Stroke&, const Stroke&) = default;
};

// A stroke with every part decided and every length absolute. The default
// is the one layout completes against: black, 1pt, butt, miter, no dash,
// miter limit 4.
struct FixedStroke {
    Paint paint = Paint::black();
    Abs thickness = Abs::pt(1.0);
    LineCap cap = LineCap::Butt;
    LineJoin join = LineJoin::Miter;
    std::optional<FixedDashPattern> dash;
    Scalar miter_limit = Scalar(4.0);
    friend bool operator==(const FixedStroke&, const FixedStroke&) = default;
};

// An independent copy: the paint's shared body counted up, the dash array
// copied.
FixedStroke clone_fixed_stroke(const FixedStroke& stroke);

// The words a stroke hashes by, part by part: a presence word each, then
// the paint's hash, the thickness's absolute and em parts, the cap's and
// join's variant index, the dash (0 none or 1 pattern; the entry count,
// each entry's kind word and length, the phase), the miter limit's bits.
// The dynamic value writes its type identity first; element hashes do not.
void stroke_hash_words(const Stroke& stroke, Sip13Hasher128& h);
// "1pt + red" while only paint and thickness are set ("1pt + black" when
// nothing is), else the set parts as a dictionary.
Str stroke_repr(const Stroke& stroke);
// "Stroke { paint: Auto, thickness: Custom(1.0pt), .. }".
void debug_stroke(const Stroke& stroke, DebugFormatter& f);
void debug_fixed_stroke(const FixedStroke& stroke, DebugFormatter& f);
// "DashPattern { array: [LineWidth, Length(2.0pt)], phase: 0.0pt }".
void debug_dash_pattern(const DashPattern& dash, DebugFormatter& f);
void debug_dash_pattern(const FixedDashPattern& dash, DebugFormatter& f);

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
