// Plain worker threads of the deform engine: one thread per work record,
// all joined before the call returns. A thread that cannot be started runs
// its record on the calling thread. The procedures must not throw.
#pragma once
#include <system_error>
#include <thread>
#include <vector>

template <class Record, class Proc>
void RunWorkerThreads(std::vector<Record>& records, Proc proc) {
    std::vector<std::thread> threads;
    threads.reserve(records.size());
    std::vector<Record*> inline_;
    for (Record& r : records) {
        try {
            threads.emplace_back([&proc, rec = &r] { proc(rec); });
        } catch (const std::system_error&) {
            inline_.push_back(&r);
        }
    }
    for (Record* r : inline_) proc(r);
    for (std::thread& t : threads) t.join();
}
