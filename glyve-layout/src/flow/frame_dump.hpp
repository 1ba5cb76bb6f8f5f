#pragma once
// `frame_dump`: a frame as text, one item per line, nested items indented
// under their group. Sizes and positions are in points with three decimals,
// locations their low 32 bits as 8 hex digits, so the text is the same for
// the same frame on every thread count; layout tests compare whole frames
// through it. Locations hash element identities, which differ from process
// to process: golden files kept on disk leave them out.

#include <string>

#include "glyve-library/src/foundations/frame.hpp"

namespace glyve {

struct FrameDumpOptions {
    bool locations = true;
};

std::string frame_dump(const Frame& frame, const FrameDumpOptions& options = {});

} // namespace glyve
