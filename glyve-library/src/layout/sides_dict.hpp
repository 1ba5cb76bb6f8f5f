#pragma once
// The per-side dictionary walk that every per-side cast shares: "rest",
// then "x" and "y", then the four sides, so that a side key beats its axis
// key, which beats "rest". A side that falls back copies the entry it falls
// back to (for shared values, one more reference to the same record). A bad
// value under a recognised key is reported before any stray key.

#include <array>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "glyve-library/src/diag/diag.hpp"
#include "glyve-library/src/foundations/dict.hpp"
#include "glyve-library/src/layout/sides.hpp"

namespace glyve::sides_dict {

inline constexpr std::array<std::string_view, 7> kSideKeys = {"left", "top", "right", "bottom", "x", "y", "rest"};

template <std::size_t N>
bool has_any_key(const Dict& dict, const std::array<std::string_view, N>& keys) {
    for (std::string_view key : keys) {
        if (dict.get(key)) return true;
    }
    return false;
}

// The key's value taken out and cast; none when the key is absent.
template <class T, class Cast>
HintedResult<std::optional<T>> take(Dict& dict, std::string_view key, Cast&& cast) {
    if (!dict.get(key)) return std::optional<T>();
    Value v = TRY(dict_take(dict, key));
    T out = TRY(cast(std::move(v)));
    return std::optional<T>(std::move(out));
}

template <class T>
const std::optional<T>& first_of(const std::optional<T>& a, const std::optional<T>& b) {
    return a ? a : b;
}

// The walk, each step stopping at the first failure; keys left over fail
// with the seven valid keys.
template <class T, class Cast>
HintedResult<Sides<T>> sides_from_dict(Dict& dict, Cast&& cast) {
    const std::optional<T> rest = TRY(take<T>(dict, "rest", cast));
    const std::optional<T> x_value = TRY(take<T>(dict, "x", cast));
    const std::optional<T> y_value = TRY(take<T>(dict, "y", cast));
    const std::optional<T>& x = first_of(x_value, rest);
    const std::optional<T>& y = first_of(y_value, rest);
    Sides<T> out;
    out.left = first_of(TRY(take<T>(dict, "left", cast)), x);
    out.top = first_of(TRY(take<T>(dict, "top", cast)), y);
    out.right = first_of(TRY(take<T>(dict, "right", cast)), x);
    out.bottom = first_of(TRY(take<T>(dict, "bottom", cast)), y);
    TRY(dict_finish_unexpected_keys(dict, std::span<const std::string_view>(kSideKeys)));
    return out;
}

} // namespace glyve::sides_dict
