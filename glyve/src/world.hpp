#pragma once
// `World`: the host a compilation reads through. The editor's export host and
// the test hosts implement it. Shared by the compiling thread and the page
// layout workers, and never changed through this interface: the same id
// gives the same answer for the whole compilation.
//
// Only the source lookup exists so far; the library, the font book, the main
// file, file bytes, fonts and today's date join it with the compile driver.

#include "glyve/src/file_error.hpp"
#include "glyve/src/forward.hpp"
#include "glyve-syntax/src/file_id.hpp"
#include "glyve-utils/src/result.hpp"

namespace glyve {

class World {
public:
    virtual ~World() = default;

    // The source of a file, or why it cannot be had.
    virtual Result<Source, FileError> source(FileId id) const = 0;
};

} // namespace glyve
