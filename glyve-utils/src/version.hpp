#pragma once
// The engine's own version, built once per process from "0.15.1". The package
// manifest check compares against it and the PDF writer prints "Glyve {}".

#include <cstdint>
#include <string_view>

namespace glyve {

struct CompilerVersion {
    std::string_view text;
    uint32_t major = 0;
    uint32_t minor = 0;
    uint32_t patch = 0;
};

const CompilerVersion& compiler_version();

} // namespace glyve
