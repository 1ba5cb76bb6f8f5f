#pragma once
// `Label`: an interned name attached to content (`<intro>`). Labels are plain
// 64-bit values, equal exactly when their identifiers are; the text is looked
// up only for display. The raw value 0 is never an identifier, so content
// headers use it for "no label".

#include <string_view>

#include "glyve-utils/src/pico.hpp"

namespace glyve {

struct NativeFunc;

class Label {
public:
    PicoStr id;

    static Label intern(std::string_view text) { return Label{pico_intern(text)}; }
    uint64_t raw() const noexcept { return id.raw(); }
    PicoResolved resolve() const { return pico_resolve(id); }
    friend bool operator==(Label a, Label b) noexcept { return a.id == b.id; }
};

// The constructor `label`: any non-empty string.
const NativeFunc& label_constructor();

} // namespace glyve
