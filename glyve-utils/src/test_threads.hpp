// Test support: deep-nesting tests must prove they fit an ordinary thread,
// not the larger stacks some runners give their main thread.
#pragma once

#include <gtest/gtest.h>
#include <pthread.h>

#include <functional>

namespace glyve {

// Runs `fn` on a fresh thread with an 8 MiB stack and waits for it.
inline void on_8mib_thread(std::function<void()> fn) {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, 8 * 1024 * 1024);
    pthread_t t;
    auto trampoline = [](void* p) -> void* {
        (*static_cast<std::function<void()>*>(p))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&t, &attr, trampoline, &fn), 0);
    pthread_join(t, nullptr);
    pthread_attr_destroy(&attr);
}

}  // namespace glyve
