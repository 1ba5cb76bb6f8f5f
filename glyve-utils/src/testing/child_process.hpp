#pragma once
// Waits for a forked child in a test: its wait status once it has ended, or
// none when it is still running after ten seconds (it is killed then), so
// that a child hung at exit fails the test instead of stalling it.

#include <optional>

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace glyve::testing {

inline std::optional<int> wait_for_child(pid_t child) {
    int status = 0;
    for (int i = 0; i < 200; ++i) {
        const pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child) return status;
        if (done == -1) return std::nullopt;
        usleep(50'000);
    }
    kill(child, SIGKILL);
    (void)waitpid(child, &status, 0);
    return std::nullopt;
}

} // namespace glyve::testing
