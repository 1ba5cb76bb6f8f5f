#pragma once
// The process's heap policy, which each program's main sets once at start.

namespace glyve {

// Keeps freed memory in the process, up to a bound, instead of handing it
// back to the system at each free: the editor lays out, exports and compiles
// the same document again and again, and memory handed back is faulted in
// anew by the next round, a zeroed page at a time. The benchmarks set it
// too, so that their figures are the editor's.
void retain_freed_heap() noexcept;

} // namespace glyve
