#pragma once
// `Smart<T>`: a value or `auto`, for parameters and fields whose automatic
// choice is made later (by layout, by the styles in force).

#include <optional>
#include <utility>

namespace glyve {

template <class T>
class Smart {
public:
    static Smart auto_() { return Smart(); }
    static Smart custom(T value) { return Smart(std::move(value)); }

    bool is_auto() const noexcept { return !value_.has_value(); }
    bool is_custom() const noexcept { return value_.has_value(); }
    // The custom value; the smart value must not be auto.
    const T& get() const noexcept { return *value_; }
    T take() && { return std::move(*value_); }

    friend bool operator==(const Smart&, const Smart&) = default;

private:
    Smart() = default;
    explicit Smart(T value) : value_(std::move(value)) {}

    std::optional<T> value_;
};

} // namespace glyve
