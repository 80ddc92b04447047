// Counts the threads the process starts: the host library provides
// pthread_create ahead of the C library, counts each successful creation
// and forwards to the next definition (the C library's, or a sanitizer's
// interceptor that in turn forwards here). std::thread goes through it too.
// A test can make the next creations fail as the system would without
// threads to give.
#include <dlfcn.h>
#include <errno.h>
#include <pthread.h>

#include <atomic>

#include "fault_hooks.h"

namespace {
std::atomic<uint64_t> g_threadsStarted{0};
std::atomic<int> g_failThreadStarts{0};

// Consumes one armed failure; true when this creation is to fail.
bool TakeThreadStartFailure() {
    int n = g_failThreadStarts.load(std::memory_order_relaxed);
    while (n != 0) {
        if (n < 0) return true;
        if (g_failThreadStarts.compare_exchange_weak(n, n - 1, std::memory_order_relaxed)) return true;
    }
    return false;
}
using CreateFn = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

CreateFn NextCreate() {
    static CreateFn next = reinterpret_cast<CreateFn>(dlsym(RTLD_NEXT, "pthread_create"));
    return next;
}
}  // namespace

extern "C" QN_HOST_EXPORT int pthread_create(pthread_t* __restrict thread, const pthread_attr_t* __restrict attr,
                                             void* (*start)(void*), void* __restrict arg) noexcept {
    CreateFn next = NextCreate();
    if (!next || TakeThreadStartFailure()) return EAGAIN;
    int rc = next(thread, attr, start, arg);
    if (rc == 0) g_threadsStarted.fetch_add(1, std::memory_order_relaxed);
    return rc;
}

namespace qnhost_hooks {
uint64_t ThreadsStarted() { return g_threadsStarted.load(); }
void SetThreadStartFailures(int count) { g_failThreadStarts.store(count); }
}  // namespace qnhost_hooks
