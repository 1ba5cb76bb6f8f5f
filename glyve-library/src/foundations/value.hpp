#pragma once
// `Value`: the one dynamic value of the markup language.
//
// A hand-written tagged union of 32 bytes: an 8-byte head {u8 tag = the
// variant number, u8 sub-kind, u16 spare, u32 aux} and a 24-byte payload that
// holds the variant's object whole (a `Rel`, a `Content` handle, a `Module`
// with its name and body, `Args` with span and items, ...). The sub-kind
// repeats the discriminator that decides ownership (function kind, symbol
// form, colour kind, "string on the heap"); aux repeats the colour space or
// the datetime kind. Payload objects whose own discriminator would differ
// from the head are never handed out for writing, so the two always agree.
//
// Ownership: the table in value_kind.def says from which sub-kind a variant
// holds counted storage. Cloning or dropping a value that holds none is a
// 32-byte copy and one branch; the others go through an out-of-line switch
// that copies or destroys the payload object. Dropping recurses through
// arrays, dictionaries, content and the like, so it runs under `grow_stack`
// and never overflows the stack at any depth.
//
// Moving leaves `none` behind. Values are immutable to the markup language;
// the `_mut` accessors give the copy-on-write containers in place, whose
// writers copy shared storage first.

#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>
#include <type_traits>
#include <utility>

#include "glyve-library/src/foundations/bytes.hpp"
#include "glyve-library/src/foundations/color.hpp"
#include "glyve-library/src/foundations/datetime.hpp"
#include "glyve-library/src/foundations/decimal.hpp"
#include "glyve-library/src/foundations/duration.hpp"
#include "glyve-library/src/foundations/forward.hpp"
#include "glyve-library/src/foundations/label.hpp"
#include "glyve-library/src/foundations/length.hpp"
#include "glyve-library/src/foundations/symbol.hpp"
#include "glyve-library/src/foundations/ty.hpp"
#include "glyve-library/src/foundations/version.hpp"
#include "glyve-utils/src/cow_vec.hpp"
#include "glyve-utils/src/str.hpp"

namespace glyve {

enum class ValueKind : uint8_t {
#define GLYVE_VALUE_KIND(name, number, short_name, long_name, title, owns) name = number,
#include "glyve-library/src/foundations/value_kind.def"
#undef GLYVE_VALUE_KIND
};

inline constexpr int kValueKindCount = 30;

class Value;
struct StyleEntry;
using Array = CowVec<Value>;
using Styles = CowVec<StyleEntry>;
class Args;
class Content;
class Dict;
class Func;
class Gradient;
class Module;
class Tiling;

namespace detail {
inline constexpr uint8_t kValueOwnsFrom[kValueKindCount] = {
#define GLYVE_VALUE_KIND(name, number, short_name, long_name, title, owns) owns,
#include "glyve-library/src/foundations/value_kind.def"
#undef GLYVE_VALUE_KIND
};
} // namespace detail

class Value {
public:
    Value() noexcept { set_plain(ValueKind::None); }
    static Value none() noexcept { return Value(); }
    static Value auto_() noexcept { return plain(ValueKind::Auto, 0, 0); }
    static Value boolean(bool b) noexcept { return plain(ValueKind::Bool, 0, static_cast<uint8_t>(b)); }
    static Value integer(int64_t i) noexcept { return plain(ValueKind::Int, 0, i); }
    static Value float64(double f) noexcept { return plain(ValueKind::Float, 0, f); }

    explicit Value(Length v) noexcept { emplace(ValueKind::Length, 0, v); }
    explicit Value(Angle v) noexcept { emplace(ValueKind::Angle, 0, v); }
    explicit Value(Ratio v) noexcept { emplace(ValueKind::Ratio, 0, v); }
    explicit Value(Rel v) noexcept { emplace(ValueKind::Relative, 0, v); }
    explicit Value(Fraction v) noexcept { emplace(ValueKind::Fraction, 0, v); }
    explicit Value(Color v) noexcept {
        const uint8_t sub = static_cast<uint8_t>(v.kind());
        const uint32_t aux = v.is_spot() ? 0 : static_cast<uint32_t>(v.space());
        emplace(ValueKind::Color, sub, std::move(v));
        aux_ = aux;
    }
    explicit Value(Symbol v) noexcept { emplace(ValueKind::Symbol, static_cast<uint8_t>(v.form()), std::move(v)); }
    explicit Value(Str v) noexcept {
        const uint8_t heap = v.is_inline() ? 0 : 1;
        emplace(ValueKind::Str, heap, std::move(v));
    }
    explicit Value(std::string_view text) : Value(Str(text)) {}
    explicit Value(Label v) noexcept { emplace(ValueKind::Label, 0, v); }
    explicit Value(const Type& t) noexcept { emplace(ValueKind::Type, 0, &t); }
    explicit Value(Version v) noexcept { emplace(ValueKind::Version, 0, std::move(v)); }
    explicit Value(Bytes v) noexcept { emplace(ValueKind::Bytes, 0, std::move(v)); }
    explicit Value(Datetime v) noexcept {
        const auto kind = static_cast<uint32_t>(v.kind());
        emplace(ValueKind::Datetime, 0, v);
        aux_ = kind;
    }
    explicit Value(Decimal v) noexcept { emplace(ValueKind::Decimal, 0, v); }
    explicit Value(Duration v) noexcept { emplace(ValueKind::Duration, 0, v); }
    // Defined beside their payload types (each needs the complete type).
    explicit Value(Gradient v) noexcept;
    explicit Value(Tiling v) noexcept;
    explicit Value(Content v) noexcept;
    explicit Value(Dict v) noexcept;
    explicit Value(Func v) noexcept;
    explicit Value(Module v) noexcept;
    // Takes over one reference to `obj`.
    explicit Value(IntrusivePtr<DynObj> obj) noexcept { emplace(ValueKind::Dynamic, 0, std::move(obj)); }
    // The item types must be complete: see array.hpp, styles.hpp, args.hpp.
    static Value from_array(Array v) noexcept;
    static Value from_styles(Styles v) noexcept;
    static Value from_args(Args v) noexcept;

    Value(const Value& o) noexcept {
        std::memcpy(static_cast<void*>(this), &o, sizeof(Value));
        if (owns_counted()) [[unlikely]]
            copy_counted(o);
    }
    Value(Value&& o) noexcept {
        std::memcpy(static_cast<void*>(this), &o, sizeof(Value));
        o.set_plain(ValueKind::None);
    }
    Value& operator=(const Value& o) noexcept {
        Value copy(o);
        swap(copy);
        return *this;
    }
    Value& operator=(Value&& o) noexcept {
        if (this != &o) [[likely]] {
            // The old value goes last: `o` may live inside it.
            Value old(std::move(*this));
            std::memcpy(static_cast<void*>(this), &o, sizeof(Value));
            o.set_plain(ValueKind::None);
        }
        return *this;
    }
    ~Value() {
        if (owns_counted()) [[unlikely]]
            drop_counted();
    }

    void swap(Value& o) noexcept {
        alignas(8) unsigned char tmp[sizeof(Value)];
        std::memcpy(tmp, static_cast<void*>(this), sizeof(Value));
        std::memcpy(static_cast<void*>(this), &o, sizeof(Value));
        std::memcpy(static_cast<void*>(&o), tmp, sizeof(Value));
    }

    ValueKind kind() const noexcept { return static_cast<ValueKind>(tag_); }
    bool is(ValueKind k) const noexcept { return kind() == k; }
    uint8_t sub_kind() const noexcept { return sub_; }
    uint32_t aux() const noexcept { return aux_; }
    // Whether the payload holds counted storage that cloning must share.
    bool owns_counted() const noexcept { return sub_ >= detail::kValueOwnsFrom[tag_]; }

    // Payload access; the kind must match (checked in debug builds).
    bool as_bool() const noexcept { return payload<uint8_t>(ValueKind::Bool) != 0; }
    int64_t as_int() const noexcept { return payload<int64_t>(ValueKind::Int); }
    double as_float() const noexcept { return payload<double>(ValueKind::Float); }
    Length length() const noexcept { return payload<Length>(ValueKind::Length); }
    Angle angle() const noexcept { return payload<Angle>(ValueKind::Angle); }
    Ratio ratio() const noexcept { return payload<Ratio>(ValueKind::Ratio); }
    Rel relative() const noexcept { return payload<Rel>(ValueKind::Relative); }
    Fraction fraction() const noexcept { return payload<Fraction>(ValueKind::Fraction); }
    const Color& color() const noexcept { return payload<Color>(ValueKind::Color); }
    const Gradient& gradient() const noexcept { return payload<Gradient>(ValueKind::Gradient); }
    const Tiling& tiling() const noexcept { return payload<Tiling>(ValueKind::Tiling); }
    const Symbol& symbol() const noexcept { return payload<Symbol>(ValueKind::Symbol); }
    const Version& version() const noexcept { return payload<Version>(ValueKind::Version); }
    const Str& str() const noexcept { return payload<Str>(ValueKind::Str); }
    const Bytes& bytes() const noexcept { return payload<Bytes>(ValueKind::Bytes); }
    Label label() const noexcept { return payload<Label>(ValueKind::Label); }
    const Datetime& datetime() const noexcept { return payload<Datetime>(ValueKind::Datetime); }
    const Decimal& decimal() const noexcept { return payload<Decimal>(ValueKind::Decimal); }
    const Duration& duration() const noexcept { return payload<Duration>(ValueKind::Duration); }
    const Content& content() const noexcept { return payload<Content>(ValueKind::Content); }
    const Styles& styles() const noexcept { return payload<Styles>(ValueKind::Styles); }
    const Array& array() const noexcept { return payload<Array>(ValueKind::Array); }
    const Dict& dict() const noexcept { return payload<Dict>(ValueKind::Dict); }
    const Func& func() const noexcept { return payload<Func>(ValueKind::Func); }
    const Args& args() const noexcept { return payload<Args>(ValueKind::Args); }
    const Type& type() const noexcept { return *payload<const Type*>(ValueKind::Type); }
    const Module& module() const noexcept { return payload<Module>(ValueKind::Module); }
    const DynObj& dynamic() const noexcept { return *payload<IntrusivePtr<DynObj>>(ValueKind::Dynamic); }
    const IntrusivePtr<DynObj>& dynamic_ptr() const noexcept { return payload<IntrusivePtr<DynObj>>(ValueKind::Dynamic); }

    // In-place access to the copy-on-write payloads; their writers copy
    // shared storage first, so other holders never see a change.
    Str& str_mut() noexcept {
        sub_ = 1; // the text may move to the heap
        return payload_mut<Str>(ValueKind::Str);
    }
    Version& version_mut() noexcept { return payload_mut<Version>(ValueKind::Version); }
    Content& content_mut() noexcept { return payload_mut<Content>(ValueKind::Content); }
    Styles& styles_mut() noexcept { return payload_mut<Styles>(ValueKind::Styles); }
    Array& array_mut() noexcept { return payload_mut<Array>(ValueKind::Array); }
    Dict& dict_mut() noexcept { return payload_mut<Dict>(ValueKind::Dict); }
    Args& args_mut() noexcept { return payload_mut<Args>(ValueKind::Args); }

    // Builds a value of `kind` around a payload object; used by the payload
    // headers that define the constructors above.
    template <class T>
    static Value make(ValueKind kind, uint8_t sub, T&& v, uint32_t aux = 0) noexcept {
        Value out;
        out.emplace(kind, sub, std::forward<T>(v));
        out.aux_ = aux;
        return out;
    }

private:
    template <class T>
    static Value plain(ValueKind kind, uint8_t sub, T v) noexcept {
        static_assert(sizeof(T) <= 8 && std::is_trivially_copyable_v<T>);
        uint64_t word = 0;
        std::memcpy(&word, &v, sizeof(T));
        Value out;
        out.set_head_and_word(kind, sub, word);
        return out;
    }

    // The head and the first payload word in one 16-byte store: a value is
    // then read back (moved, returned) by 16-byte loads that the store
    // forwards to, where two 8-byte stores would stall each such load.
    void set_head_and_word(ValueKind kind, uint8_t sub, uint64_t word) noexcept {
        using Pair = uint64_t __attribute__((vector_size(16)));
        const Pair pair = {static_cast<uint64_t>(kind) | static_cast<uint64_t>(sub) << 8, word};
        std::memcpy(static_cast<void*>(this), &pair, sizeof pair);
    }

    void set_plain(ValueKind kind) noexcept { set_head_and_word(kind, 0, 0); }

    template <class T>
    void emplace(ValueKind kind, uint8_t sub, T&& v) noexcept {
        using U = std::decay_t<T>;
        static_assert(sizeof(U) <= sizeof(payload_) && alignof(U) <= 8, "payload too large for a value");
        tag_ = static_cast<uint8_t>(kind);
        sub_ = sub;
        spare_ = 0;
        aux_ = 0;
        new (payload_) U(std::forward<T>(v));
    }

    template <class T>
    const T& payload(ValueKind kind) const noexcept {
        GLV_ASSERT(tag_ == static_cast<uint8_t>(kind), "value read as the wrong variant");
        (void)kind;
        return *std::launder(reinterpret_cast<const T*>(payload_));
    }
    template <class T>
    T& payload_mut(ValueKind kind) noexcept {
        GLV_ASSERT(tag_ == static_cast<uint8_t>(kind), "value written as the wrong variant");
        (void)kind;
        return *std::launder(reinterpret_cast<T*>(payload_));
    }

    // Out of line: the payload types' copy constructors and destructors.
    void copy_counted(const Value& source) noexcept;
    void drop_counted() noexcept;

    uint8_t tag_;
    uint8_t sub_;
    uint16_t spare_;
    uint32_t aux_;
    alignas(8) unsigned char payload_[24];
};

static_assert(sizeof(Value) == 32, "the value model relies on 32-byte values");

// The type a value reports: the variant's type, or the dynamic object's own.
const Type& value_type(const Value& value) noexcept;

// The dynamic object in `value` as T, checked by type id; null for any
// other value.
template <class T>
const T* dyn_cast(const Value& value) noexcept {
    if (!value.is(ValueKind::Dynamic)) return nullptr;
    const DynObj& obj = value.dynamic();
    if (obj.type_id() != type_id_of<T>()) return nullptr;
    return static_cast<const T*>(&obj);
}

// Takes the value out, leaving none behind.
inline Value value_take(Value& slot) noexcept { return std::move(slot); }

} // namespace glyve
