// Plain worker threads of the deform engine: one thread per work record,
// all joined before the call returns, started through QN_WorkerThreads (a
// record that gets no thread runs on the calling thread). The procedures
// must not throw.
#pragma once
#include <algorithm>
#include <cassert>
#include <cstddef>
#include <vector>

#include "build/worker_start.h"

template <class Record, class Proc>
void RunWorkerThreads(std::vector<Record>& records, Proc proc) {
    QN_WorkerThreads threads(records.size());
    for (Record& r : records) threads.StartOrRunInline([&proc, rec = &r] { proc(rec); });
    threads.JoinAll();
}

// Moves n elements of arr from `from` down to `to` (to <= from, the ranges
// may overlap), each passed through fn, on up to `workers` threads. Every
// worker's chunk is at least as long as the move distance, so only its last
// elements are overwritten by the next worker: those are read first, in a
// pass of their own, and written last.
template <class T, class Fn>
void ShiftDownThreaded(T* arr, size_t from, size_t to, size_t n, Fn fn, int workers) {
    assert(to <= from && "the move goes down only");
    const size_t d = from - to;
    constexpr size_t kMinChunk = 65536;
    size_t w = std::max<size_t>(1, std::min<size_t>((size_t)std::max(workers, 1), n / std::max(d, kMinChunk)));
    if (w < 2) {
        for (size_t i = 0; i < n; ++i) arr[to + i] = fn(arr[from + i]);
        return;
    }
    struct Chunk {
        size_t first = 0, end = 0;
        std::vector<T> tail;
    };
    std::vector<Chunk> chunks(w);
    for (size_t i = 0; i < w; ++i) {
        chunks[i].first = n * i / w;
        chunks[i].end = n * (i + 1) / w;
    }
    RunWorkerThreads(chunks, [&](Chunk* c) {
        const size_t keep = std::min(d, c->end - c->first);
        c->tail.resize(keep);
        for (size_t i = 0; i < keep; ++i) c->tail[i] = fn(arr[from + c->end - keep + i]);
    });
    RunWorkerThreads(chunks, [&](Chunk* c) {
        const size_t keep = c->tail.size(), body = c->end - c->first - keep;
        for (size_t i = 0; i < body; ++i) arr[to + c->first + i] = fn(arr[from + c->first + i]);
        for (size_t i = 0; i < keep; ++i) arr[to + c->first + body + i] = c->tail[i];
    });
}
