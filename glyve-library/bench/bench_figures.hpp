#pragma once
// What the engine's benchmark programs share: keeping a result alive against
// the optimiser, medians of timed rounds, and the figure lines they print.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include <sys/resource.h>

namespace glyve::bench {

template <class T>
void keep(const T& v) {
    asm volatile("" : : "g"(&v) : "memory");
}

// A negative limit: a measurement printed beside the figure above it, not checked.
struct Figure {
    const char* name;
    double value;
    double limit;
    const char* unit;
    bool at_least = false;  // throughput figures: higher is better
};

// The median of `rounds` results of `run`.
template <class F>
double median(int rounds, F&& run) {
    std::vector<double> samples;
    for (int r = 0; r < rounds; ++r) samples.push_back(run());
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

template <class F>
double ns_of(F&& body) {
    const auto start = std::chrono::steady_clock::now();
    body();
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::nano>(end - start).count();
}

// The thread's own CPU time: the figures are for one core, and a shared
// machine's other work would otherwise count as ours.
inline double thread_cpu_ns() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

// The work of a machine's own floor for a parallel figure: computing that
// touches no memory, in steps of a fixed size. `spin_steps` takes `steps`
// of them; `spin_for` takes as many as fit in `ns` of this thread's
// processor time and says how many that was, so that the same work can then
// be split over a pool.
inline void spin_steps(uint64_t steps) {
    unsigned long long x = 1;
    for (uint64_t s = 0; s < steps; ++s) {
        for (int i = 0; i < 20000; ++i) x = x * 6364136223846793005ull + 1442695040888963407ull;
        keep(x);
    }
}

inline uint64_t spin_for(double ns) {
    const double start = thread_cpu_ns();
    uint64_t steps = 0;
    while (thread_cpu_ns() - start < ns) {
        spin_steps(1);
        ++steps;
    }
    return steps;
}

// The calling thread's context switches so far: voluntary ones are waits
// (a lock, a condition, the allocator), involuntary ones preemptions.
struct ThreadSwitches {
    long voluntary = 0;
    long involuntary = 0;
};
inline ThreadSwitches thread_switches() {
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return {u.ru_nvcsw, u.ru_nivcsw};
}

// The machine's one-minute load: parallel figures mean little without it.
inline double load_average() {
    double load = -1;
    getloadavg(&load, 1);
    return load;
}

// The median thread time per operation of `rounds` calls of `run(ops)`.
template <class F>
double median_thread_ns_per_op(int rounds, long ops, F&& run) {
    return median(rounds, [&] {
        const double start = thread_cpu_ns();
        run(ops);
        return (thread_cpu_ns() - start) / static_cast<double>(ops);
    });
}

// One line a figure, "MISSED" where one is; whether all were met.
inline bool print_figures(const std::vector<Figure>& figures) {
    bool ok = true;
    for (const Figure& f : figures) {
        if (f.limit < 0) {
            std::printf("%-40s %10.2f %s\n", f.name, f.value, f.unit);
            continue;
        }
        const bool met = f.at_least ? f.value >= f.limit : f.value <= f.limit;
        std::printf("%-40s %10.2f %s (figure %s %.0f %s)%s\n", f.name, f.value, f.unit, f.at_least ? ">=" : "<=",
                    f.limit, f.unit, met ? "" : "  MISSED");
        ok = ok && met;
    }
    return ok;
}

}  // namespace glyve::bench
