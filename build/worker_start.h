// How every part of the plug-in starts worker threads, with one contract:
// - a worker is started with QN_WorkerThreads::StartOrRunInline; when the
//   system gives no thread (std::system_error) or no memory for one
//   (std::bad_alloc), the worker runs on the calling thread before the call
//   returns, so every worker runs exactly once whatever the system allows;
// - JoinAll (also run by the destructor) waits for every started worker;
// - a worker must not throw: it is called through a noexcept wrapper on
//   either path, so an escaping exception ends the process at once rather
//   than only on some runs;
// - workers write only their own records or ranges, so the result does not
//   depend on which of them got a thread or in which order they ran.
// SplitRange gives worker `index` of `workers` its contiguous share of
// `count` items; the shares cover [0, count) in order.
#pragma once
#include <cstddef>
#include <new>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

class QN_WorkerThreads {
public:
    // expected is the number of workers the caller means to start; a failed
    // reservation only means that later starts may run inline.
    explicit QN_WorkerThreads(size_t expected = 0) {
        try {
            Threads.reserve(expected);
        } catch (const std::bad_alloc&) {
        }
    }
    QN_WorkerThreads(const QN_WorkerThreads&) = delete;
    QN_WorkerThreads& operator=(const QN_WorkerThreads&) = delete;
    ~QN_WorkerThreads() { JoinAll(); }

    // Starts a copy of fn on a new thread, or runs fn here when no thread can
    // be had. Answers whether a thread was started.
    template <class Fn>
    bool StartOrRunInline(Fn fn) {
        auto worker = [fn = std::move(fn)]() mutable noexcept { fn(); };
        try {
            Threads.emplace_back(worker);
            return true;
        } catch (const std::system_error&) {
        } catch (const std::bad_alloc&) {
        }
        worker();
        return false;
    }

    void JoinAll() {
        for (std::thread& t : Threads)
            if (t.joinable()) t.join();
        Threads.clear();
    }

private:
    std::vector<std::thread> Threads;
};

// Worker `index` (0 <= index < workers) of `workers` gets [first, end) of
// `count` items: equal shares, the first count % workers one item longer.
// A worker count below 1 counts as 1.
void SplitRange(int count, int workers, int index, int& first, int& end);
