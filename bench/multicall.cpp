/*
 * Matches the called name exactly against the caller's table and returns what the chosen entry
 * returns, or lists the table when nothing matches.
 */
#include "bench/multicall.hpp"

#include <cstdio>
#include <string_view>

#include "glyve-utils/src/heap.hpp"

namespace velmo::multicall {

int dispatch(const char* executable, std::span<const Program> programs, int argc, char** argv) {
    // With argc 0, argv[0] is null, from which no string_view may be built.
    std::string_view called = argc > 0 ? argv[0] : "";
    // Cuts after the last slash: "build/bin/memo_bench" becomes "memo_bench".
    if (const std::size_t slash = called.rfind('/'); slash != std::string_view::npos) called.remove_prefix(slash + 1);
    for (const Program& program : programs) {
        if (called != program.name) continue;
        // As the editor runs: the figures are its own.
        glyve::retain_freed_heap();
        return program.main(argc, argv);
    }
    // The precision bounds the print, since a string_view carries no terminator of its own.
    std::fprintf(stderr, "%.*s: not a benchmark of %s, which runs these when called by their names (the links in bin/):\n",
                 static_cast<int>(called.size()), called.data(), executable);
    for (const Program& program : programs) std::fprintf(stderr, "  %s\n", program.name);
    return 2;
}

} // namespace velmo::multicall
