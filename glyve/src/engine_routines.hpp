#pragma once
// The process-wide routines table, built on first use. Only the library
// builder reaches it directly; everyone else goes through
// `Library::routines`.

#include "glyve/src/routines.hpp"

namespace glyve {

const Routines& engine_routines() noexcept;

} // namespace glyve
