#pragma once
// `Result<T, E>`: a value or an ordinary error, never an exception.
//
//     Result<VirtualPath, PathError> r = virtual_path_new(text);
//     if (!r) return err(r.error());
//     auto path = TRY(virtual_path_new(text));   // the same, as an expression
//
// An error is built with `err(e)`, so `Result<Str, Str>` stays unambiguous.
// `TRY` uses a statement expression (g++ and clang both have them) and
// returns the error from the enclosing function, whose result type must be
// constructible from `Err<E>`. Reading the wrong side is a program fault.

#include <memory>
#include <new>
#include <optional>
#include <type_traits>
#include <utility>

#include "glyve-utils/src/fault.hpp"

namespace glyve {

template <class E>
struct Err {
    E error;
};

template <class E>
Err<std::decay_t<E>> err(E&& e) {
    return Err<std::decay_t<E>>{std::forward<E>(e)};
}

namespace detail {
template <class X>
struct is_err : std::false_type {};
template <class E>
struct is_err<Err<E>> : std::true_type {};
[[noreturn]] void result_bad_access(bool wanted_value);
} // namespace detail

// The two sides live in a union beside a flag rather than in a
// `std::variant`: `Result` is instantiated for hundreds of value types, and
// each variant brings its visitation tables, storage layers and special
// members into every translation unit that touches it, which made up a large
// share of the engine's compile time. Where the compiler can declare special
// members conditionally trivial (GCC 12; clang from 16, and the fuzzing
// build uses clang), they are, as the variant's were, so a result of trivial
// parts still travels in registers.
#if defined(__cpp_concepts) && __cpp_concepts >= 202002L
#define GLYVE_RESULT_TRIVIAL 1
#else
#define GLYVE_RESULT_TRIVIAL 0
#endif

template <class T, class E>
class [[nodiscard]] Result {
    static constexpr bool kTrivialCopy = GLYVE_RESULT_TRIVIAL &&
        std::is_trivially_copy_constructible_v<T> && std::is_trivially_copy_constructible_v<E>;
    static constexpr bool kTrivialMove = GLYVE_RESULT_TRIVIAL &&
        std::is_trivially_move_constructible_v<T> && std::is_trivially_move_constructible_v<E>;
    static constexpr bool kTrivialCopyAssign = kTrivialCopy &&
        std::is_trivially_copy_assignable_v<T> && std::is_trivially_copy_assignable_v<E> &&
        std::is_trivially_destructible_v<T> && std::is_trivially_destructible_v<E>;
    static constexpr bool kTrivialMoveAssign = kTrivialMove &&
        std::is_trivially_move_assignable_v<T> && std::is_trivially_move_assignable_v<E> &&
        std::is_trivially_destructible_v<T> && std::is_trivially_destructible_v<E>;
    static constexpr bool kCopyable = std::is_copy_constructible_v<T> && std::is_copy_constructible_v<E>;
    static constexpr bool kMovable = std::is_move_constructible_v<T> && std::is_move_constructible_v<E>;
    static constexpr bool kCopyAssignable =
        kCopyable && std::is_copy_assignable_v<T> && std::is_copy_assignable_v<E>;
    static constexpr bool kMoveAssignable =
        kMovable && std::is_move_assignable_v<T> && std::is_move_assignable_v<E>;
    static constexpr bool kNothrowMove =
        std::is_nothrow_move_constructible_v<T> && std::is_nothrow_move_constructible_v<E>;

public:
    using value_type = T;
    using error_type = E;

    template <class U = T>
        requires(std::is_constructible_v<T, U &&> && !std::is_same_v<std::decay_t<U>, Result> &&
                 !detail::is_err<std::decay_t<U>>::value)
    Result(U&& value) : ok_(true) {
        ::new (static_cast<void*>(std::addressof(value_))) T(std::forward<U>(value));
    }

    template <class G>
        requires std::is_constructible_v<E, G &&>
    Result(Err<G> e) : ok_(false) {
        ::new (static_cast<void*>(std::addressof(error_))) E(std::move(e.error));
    }

#if GLYVE_RESULT_TRIVIAL
    Result(const Result&)
        requires kTrivialCopy
    = default;
#endif
    Result(const Result& other)
        requires(kCopyable && !kTrivialCopy)
        : ok_(other.ok_) {
        if (ok_) ::new (static_cast<void*>(std::addressof(value_))) T(other.value_);
        else ::new (static_cast<void*>(std::addressof(error_))) E(other.error_);
    }
#if GLYVE_RESULT_TRIVIAL
    Result(Result&&)
        requires kTrivialMove
    = default;
#endif
    Result(Result&& other) noexcept(kNothrowMove)
        requires(kMovable && !kTrivialMove)
        : ok_(other.ok_) {
        if (ok_) ::new (static_cast<void*>(std::addressof(value_))) T(std::move(other.value_));
        else ::new (static_cast<void*>(std::addressof(error_))) E(std::move(other.error_));
    }

#if GLYVE_RESULT_TRIVIAL
    Result& operator=(const Result&)
        requires kTrivialCopyAssign
    = default;
#endif
    Result& operator=(const Result& other)
        requires(kCopyAssignable && !kTrivialCopyAssign)
    {
        if (this != &other) assign(other);
        return *this;
    }
#if GLYVE_RESULT_TRIVIAL
    Result& operator=(Result&&)
        requires kTrivialMoveAssign
    = default;
#endif
    Result& operator=(Result&& other) noexcept(kNothrowMove && std::is_nothrow_move_assignable_v<T> &&
                                               std::is_nothrow_move_assignable_v<E>)
        requires(kMoveAssignable && !kTrivialMoveAssign)
    {
        if (this != &other) assign(std::move(other));
        return *this;
    }

#if GLYVE_RESULT_TRIVIAL
    ~Result()
        requires(std::is_trivially_destructible_v<T> && std::is_trivially_destructible_v<E>)
    = default;
#endif
    ~Result() { destroy(); }

    bool is_ok() const noexcept { return ok_; }
    bool is_err() const noexcept { return !ok_; }
    explicit operator bool() const noexcept { return ok_; }

    T& value() & { return checked_value(); }
    const T& value() const& { return const_cast<Result*>(this)->checked_value(); }
    T&& value() && { return std::move(checked_value()); }
    E& error() & { return checked_error(); }
    const E& error() const& { return const_cast<Result*>(this)->checked_error(); }
    E&& error() && { return std::move(checked_error()); }

    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    template <class U>
    T value_or(U&& fallback) const& {
        return is_ok() ? value() : static_cast<T>(std::forward<U>(fallback));
    }

private:
    T& checked_value() {
        if (!ok_) detail::result_bad_access(true);
        return value_;
    }
    E& checked_error() {
        if (ok_) detail::result_bad_access(false);
        return error_;
    }
    void destroy() noexcept {
        if (ok_) value_.~T();
        else error_.~E();
    }
    // Assignment keeps the variant's behaviour: the same side is assigned in
    // place, the other side is destroyed and the new one built.
    template <class R>
    void assign(R&& other) {
        using Fwd = std::conditional_t<std::is_lvalue_reference_v<R>, const Result&, Result&&>;
        Fwd src = static_cast<Fwd>(other);
        if (ok_ && src.ok_) {
            value_ = static_cast<std::conditional_t<std::is_lvalue_reference_v<R>, const T&, T&&>>(src.value_);
        } else if (!ok_ && !src.ok_) {
            error_ = static_cast<std::conditional_t<std::is_lvalue_reference_v<R>, const E&, E&&>>(src.error_);
        } else {
            destroy();
            if (src.ok_) {
                ::new (static_cast<void*>(std::addressof(value_)))
                    T(static_cast<std::conditional_t<std::is_lvalue_reference_v<R>, const T&, T&&>>(src.value_));
            } else {
                ::new (static_cast<void*>(std::addressof(error_)))
                    E(static_cast<std::conditional_t<std::is_lvalue_reference_v<R>, const E&, E&&>>(src.error_));
            }
            ok_ = src.ok_;
        }
    }

    union {
        T value_;
        E error_;
    };
    bool ok_;
};

template <class E>
class [[nodiscard]] Result<void, E> {
public:
    using value_type = void;
    using error_type = E;

    Result() = default;
    template <class G>
        requires std::is_constructible_v<E, G &&>
    Result(Err<G> e) : error_(std::in_place, std::move(e.error)) {}

    bool is_ok() const noexcept { return !error_.has_value(); }
    bool is_err() const noexcept { return error_.has_value(); }
    explicit operator bool() const noexcept { return is_ok(); }

    void value() const {
        if (error_) detail::result_bad_access(true);
    }
    E& error() & { return checked_error(); }
    const E& error() const& { return const_cast<Result*>(this)->checked_error(); }
    E&& error() && { return std::move(checked_error()); }

private:
    E& checked_error() {
        if (!error_) detail::result_bad_access(false);
        return *error_;
    }
    std::optional<E> error_;
};

template <class E>
Result<void, E> ok() {
    return Result<void, E>();
}

} // namespace glyve

// Evaluates a `Result`; on error returns the error from the enclosing
// function, otherwise yields the value.
#define TRY(...)                                                                                   \
    ({                                                                                             \
        auto glv_try_result_ = (__VA_ARGS__);                                                      \
        if (!glv_try_result_) return ::glyve::err(std::move(glv_try_result_).error());             \
        std::move(glv_try_result_).value();                                                        \
    })
