#pragma once
// Rewrites a CFF font program as a CID-keyed one: ROS Adobe/Identity/0,
// charset GID = CID, FDSelect format 3, and every Private DICT with its
// local subroutines behind the FDArray (one font dict for a name-keyed
// input, the input's own for a CID-keyed one).
//
// Embedded under a `/CIDFontType0` font, a name-keyed CFF leaves it to the
// viewer how CIDs find glyphs; a CID-keyed program with an identity charset
// leaves no doubt. Charstrings and global subroutines are copied unchanged.

#include <optional>
#include <string>
#include <string_view>

namespace glyve::pdfw {

// The rewritten program, or none with `why` set when the input cannot be
// read as CFF.
std::optional<std::string> cid_keyed_cff(std::string_view cff, std::string& why);

} // namespace glyve::pdfw
