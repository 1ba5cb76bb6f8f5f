/*
 * Copies, destroys and names the type of a `Value`, whose payload lives as raw bytes inside it and
 * is given its C++ type only by the kind. `copy_counted` and `drop_counted` turn the kind into a
 * typed copy constructor or destructor call, so shared payloads keep correct ownership. Kinds with
 * plain payloads need neither and fall through the switches.
 */
#include "glyve-library/src/foundations/value.hpp"

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/array.hpp"
#include "glyve-library/src/foundations/content.hpp"
#include "glyve-library/src/foundations/dict.hpp"
#include "glyve-library/src/foundations/func.hpp"
#include "glyve-library/src/foundations/gradient.hpp"
#include "glyve-library/src/foundations/module.hpp"
#include "glyve-library/src/foundations/styles.hpp"
#include "glyve-utils/src/stack.hpp"

namespace glyve {

namespace {

// Every payload fits the head's 24 bytes, so a value never allocates for
// itself.
template <class T>
constexpr bool kFits = sizeof(T) <= 24 && alignof(T) <= 8;
// A payload type that outgrows the limit stops the build here instead of overrunning the buffer:
// three 8-byte pointers fit exactly, a fourth does not. Some types checked here, such as
// `Datetime` and `Rel`, have no case in the switches below because their bytes are plain.
static_assert(kFits<Color> && kFits<Gradient> && kFits<Tiling> && kFits<Symbol> && kFits<Version>);
static_assert(kFits<Str> && kFits<Bytes> && kFits<Datetime> && kFits<Decimal> && kFits<Duration>);
static_assert(kFits<Content> && kFits<Styles> && kFits<Array> && kFits<Dict> && kFits<Func>);
static_assert(kFits<Args> && kFits<Module> && kFits<IntrusivePtr<DynObj>> && kFits<Rel>);

// Constructs over whatever bytes are at `dst` without destroying them, so `dst` must not own a
// payload at that point, or its reference would be lost.
template <class T>
void copy_payload(void* dst, const void* src) noexcept {
    new (dst) T(*static_cast<const T*>(src));
}

template <class T>
void drop_payload(void* p) noexcept {
    static_cast<T*>(p)->~T();
}

} // namespace

// Switches on this value's own kind, so the head must already have been copied from `source`. The
// bytes that came with it own nothing yet; the copy constructor replaces them with a properly
// counted payload. Each kind listed here needs a case in exactly one switch of `drop_counted`, or
// references are leaked or released twice.
void Value::copy_counted(const Value& source) noexcept {
    const void* src = source.payload_;
    switch (kind()) {
    case ValueKind::Color: copy_payload<Color>(payload_, src); break;
    case ValueKind::Gradient: copy_payload<Gradient>(payload_, src); break;
    case ValueKind::Tiling: copy_payload<Tiling>(payload_, src); break;
    case ValueKind::Symbol: copy_payload<Symbol>(payload_, src); break;
    case ValueKind::Version: copy_payload<Version>(payload_, src); break;
    case ValueKind::Str: copy_payload<Str>(payload_, src); break;
    case ValueKind::Bytes: copy_payload<Bytes>(payload_, src); break;
    case ValueKind::Content: copy_payload<Content>(payload_, src); break;
    case ValueKind::Styles: copy_payload<Styles>(payload_, src); break;
    case ValueKind::Array: copy_payload<Array>(payload_, src); break;
    case ValueKind::Dict: copy_payload<Dict>(payload_, src); break;
    case ValueKind::Func: copy_payload<Func>(payload_, src); break;
    case ValueKind::Args: copy_payload<Args>(payload_, src); break;
    case ValueKind::Module: copy_payload<Module>(payload_, src); break;
    case ValueKind::Dynamic: copy_payload<IntrusivePtr<DynObj>>(payload_, src); break;
    default: break; // plain payloads were copied with the head
    }
}

// Kinds that hold no further values are released at once, without the cost of a stack check. The
// kind and the bytes are left unchanged, so the caller must not drop or read the payload again.
void Value::drop_counted() noexcept {
    void* p = payload_;
    switch (kind()) {
    case ValueKind::Color: drop_payload<Color>(p); return;
    case ValueKind::Symbol: drop_payload<Symbol>(p); return;
    case ValueKind::Version: drop_payload<Version>(p); return;
    case ValueKind::Str: drop_payload<Str>(p); return;
    case ValueKind::Bytes: drop_payload<Bytes>(p); return;
    default: break;
    }
    // The rest can hold further values, so the last release of a deeply
    // nested payload recurses: each level checks the stack first. Allocation
    // failure of a stack segment inside a destructor terminates, as every
    // allocation failure does.
    grow_stack([this, p]() noexcept {
        // In an array nested 100,000 deep and not shared, releasing the outer level destroys the
        // next one, which comes back through this function, and so on down.
        switch (kind()) {
        case ValueKind::Gradient: drop_payload<Gradient>(p); break;
        case ValueKind::Tiling: drop_payload<Tiling>(p); break;
        case ValueKind::Content: drop_payload<Content>(p); break;
        case ValueKind::Styles: drop_payload<Styles>(p); break;
        case ValueKind::Array: drop_payload<Array>(p); break;
        case ValueKind::Dict: drop_payload<Dict>(p); break;
        case ValueKind::Func: drop_payload<Func>(p); break;
        case ValueKind::Args: drop_payload<Args>(p); break;
        case ValueKind::Module: drop_payload<Module>(p); break;
        case ValueKind::Dynamic: drop_payload<IntrusivePtr<DynObj>>(p); break;
        default: break;
        }
    });
}

// The dynamic case comes first because `value_kind_type` refuses that kind: only the object itself
// knows which type record it belongs to.
const Type& value_type(const Value& value) noexcept {
    if (value.is(ValueKind::Dynamic)) return value.dynamic().type();
    return value_kind_type(value.kind());
}

} // namespace glyve
