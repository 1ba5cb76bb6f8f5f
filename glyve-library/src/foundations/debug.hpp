#pragma once
// The text formatter behind Debug forms: the developer-facing text of values,
// elements, styles and dynamic objects (internal error messages quote them).
// It has a plain and a pretty mode (one item per line). The generic shapes
// (lists, maps, tuple and struct forms) and the value forms are added with
// the Debug forms themselves; what is here is what the interfaces that take a
// formatter need.

#include <string>
#include <string_view>

#include "glyve-utils/src/str.hpp"

namespace glyve {

class Value;

class DebugFormatter {
public:
    explicit DebugFormatter(bool pretty = false) noexcept : pretty_(pretty) {}

    bool pretty() const noexcept { return pretty_; }
    void write(std::string_view text) { out_.append(text); }
    const std::string& text() const noexcept { return out_; }
    std::string take() noexcept { return std::move(out_); }

private:
    std::string out_;
    bool pretty_;
};

// The Debug form of a value.
void debug_value(const Value& value, DebugFormatter& f);

} // namespace glyve
