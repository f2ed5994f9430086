#include "plsql/stack.h"

#include <pthread.h>

#include <cstdint>

namespace orv::engine {

namespace {

// The lowest address of this thread's stack (it grows down), read once per thread.
std::uintptr_t stackLow() {
    thread_local std::uintptr_t low = [] {
        pthread_attr_t attr;
        if (pthread_getattr_np(pthread_self(), &attr) != 0) return std::uintptr_t(0);
        void* addr = nullptr;
        std::size_t size = 0;
        const int rc = pthread_attr_getstack(&attr, &addr, &size);
        pthread_attr_destroy(&attr);
        return rc == 0 ? reinterpret_cast<std::uintptr_t>(addr) : std::uintptr_t(0);
    }();
    return low;
}

} // namespace

std::size_t stackLeft() {
    const std::uintptr_t low = stackLow();
    const auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
    if (low == 0 || here <= low) return SIZE_MAX / 2;
    return std::size_t(here - low);
}

} // namespace orv::engine
