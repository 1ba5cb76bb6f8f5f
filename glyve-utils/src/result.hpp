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

#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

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

template <class T, class E>
class [[nodiscard]] Result {
public:
    using value_type = T;
    using error_type = E;

    template <class U = T>
        requires(std::is_constructible_v<T, U &&> && !std::is_same_v<std::decay_t<U>, Result> &&
                 !detail::is_err<std::decay_t<U>>::value)
    Result(U&& value) : v_(std::in_place_index<0>, std::forward<U>(value)) {}

    template <class G>
        requires std::is_constructible_v<E, G &&>
    Result(Err<G> e) : v_(std::in_place_index<1>, std::move(e.error)) {}

    bool is_ok() const noexcept { return v_.index() == 0; }
    bool is_err() const noexcept { return v_.index() == 1; }
    explicit operator bool() const noexcept { return is_ok(); }

    T& value() & { return *get<0>(true); }
    const T& value() const& { return *get<0>(true); }
    T&& value() && { return std::move(*get<0>(true)); }
    E& error() & { return *get<1>(false); }
    const E& error() const& { return *get<1>(false); }
    E&& error() && { return std::move(*get<1>(false)); }

    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    template <class U>
    T value_or(U&& fallback) const& {
        return is_ok() ? value() : static_cast<T>(std::forward<U>(fallback));
    }

private:
    template <std::size_t I>
    auto* get(bool wanted_value) {
        if (v_.index() != I) detail::result_bad_access(wanted_value);
        return std::get_if<I>(&v_);
    }
    template <std::size_t I>
    const auto* get(bool wanted_value) const {
        if (v_.index() != I) detail::result_bad_access(wanted_value);
        return std::get_if<I>(&v_);
    }

    std::variant<T, E> v_;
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
