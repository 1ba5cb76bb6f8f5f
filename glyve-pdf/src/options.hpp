#pragma once
// What one PDF export was asked for, as its conversion reads it.

namespace glyve {

struct ExportOptions {
    bool tagged = true;
    bool ua1 = false;
};

} // namespace glyve
