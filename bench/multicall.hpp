#pragma once
// Benchmark programs built as one executable each link set, busybox style:
// build/bin/NAME is a link to the executable, which runs the program that
// argv[0]'s basename names. One executable compiles its programs in batches
// and links the engine's archives once, where separate programs paid both
// for every benchmark.
//
// A program's source defines its entry in place of `main`, inside the
// file's own namespace, which keeps its helpers apart from the other
// programs of its batch:
//
//     namespace glyve::linebreak_bench {
//     ...
//     VELMO_BENCH_PROGRAM(linebreak_bench) {
//         const bool smoke = argc > 1 && std::strcmp(argv[1], "--smoke") == 0;
//         ...
//     }
//     } // namespace glyve::linebreak_bench
//
// `velmo_add_bench_programs` (bench/multicall.cmake) generates the
// executable's `main`: a table of its programs and `dispatch`. The entries
// have C linkage so that the table names them whatever namespace they are
// defined in; a program listed there without its entry fails the link.

#include <span>

namespace velmo::multicall {

struct Program {
    const char* name;
    int (*main)(int argc, char** argv);
};

// Runs the program that argv[0]'s basename names with the arguments as
// given; for any other name lists the programs of `executable` on stderr
// and returns 2.
int dispatch(const char* executable, std::span<const Program> programs, int argc, char** argv);

} // namespace velmo::multicall

#define VELMO_BENCH_PROGRAM(name)                              \
    extern "C" int velmo_bench_##name(int argc, char** argv); \
    extern "C" int velmo_bench_##name([[maybe_unused]] int argc, [[maybe_unused]] char** argv)
