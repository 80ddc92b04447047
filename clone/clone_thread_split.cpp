// The two-way thread tree of the clone executor. The two top records stand
// for the power-of-two share of the workers and for the remainder share;
// every splitter halves its record and starts two threads, down to leaf
// workers that each copy one contiguous range of placements.
#include "clone/clone_thread_split.h"

#include "build/worker_start.h"
#include "clone/clone_mesh_to_spline.h"

std::mutex qnCloneMutex;

int LargestPowerOfTwoAtMost(int n) {
    int p = 1;
    while (p <= n / 2) p *= 2;
    return p;
}

int CloneWorkerCount(int placements, int cores) {
    if (placements <= 0) return 0;
    return std::min(placements, std::max(cores, 1));
}

void MakeTopCloneRecords(QN_CloneMeshToSpline* engine, int placements, int workers,
                         qnParam_for_clone_thread out[2]) {
    const int chunk = placements / workers;
    const int p = LargestPowerOfTwoAtMost(workers);
    int levels = 0;
    while ((1 << levels) < p) ++levels;
    const int remainder = workers - p;

    qnParam_for_clone_thread top;
    top.Engine = engine;
    top.First = 0;
    top.Chunk = chunk;
    top.Count = placements;
    top.SplitDepth = levels;
    top.Threads = p;
    out[0] = out[1] = top;
    if (remainder == 0) {
        out[0].Threads = out[1].Threads = p / 2;
        out[0].SplitDepth = out[1].SplitDepth = levels - 1;
        out[0].Count = chunk * (p / 2);
        out[1].First = out[0].Count;
        out[1].Count = placements - out[0].Count;
    } else {
        out[0].Count = chunk * p;
        out[1].First = chunk * p;
        out[1].Count = placements - chunk * p;
        out[1].Threads = remainder;
        out[1].SplitDepth = remainder == 1 ? 0 : -1;
    }
}

void SplitCloneRecord(const qnParam_for_clone_thread& record, qnParam_for_clone_thread out[2],
                      bool& childrenAreLeaves) {
    out[0] = out[1] = record;
    out[0].PrivateSource = out[1].PrivateSource = nullptr;
    if (record.SplitDepth > 0) {
        for (int i = 0; i < 2; ++i) {
            out[i].Threads = record.Threads >> 1;
            out[i].SplitDepth = record.SplitDepth - 1;
        }
        out[0].Count = record.Chunk * out[0].Threads;
        childrenAreLeaves = record.SplitDepth == 1;
    } else {
        const int t = record.Threads;
        const int p = LargestPowerOfTwoAtMost(t);
        out[0].Count = t == p ? record.Chunk * (t / 2) : record.Chunk * t;
        out[0].SplitDepth = out[1].SplitDepth = 0;
        childrenAreLeaves = true;
    }
    out[1].First = record.First + out[0].Count;
    out[1].Count = record.Count - out[0].Count;
}

void RunCloneRecordPair(qnParam_for_clone_thread pair[2], int (*proc)(void*)) {
    QN_WorkerThreads threads(2);
    for (int i = 0; i < 2; ++i) threads.StartOrRunInline([proc, record = &pair[i]] { proc(record); });
    threads.JoinAll();
}

int CloneThreadProc(void* param) {
    auto* record = static_cast<qnParam_for_clone_thread*>(param);
    if (!record || !record->Engine) return 0;
    try {
        QN_CloneMeshToSpline* engine = record->Engine;
        {
            // The worker's own copy of the source, so that the shared one is
            // locked once per worker, not once per copy. Without it (no
            // memory) the worker copies from the shared source.
            std::lock_guard<std::mutex> lock(qnCloneMutex);
            try {
                record->PrivateSource = new Mesh(engine->PreparedMesh);
            } catch (...) {
                record->PrivateSource = nullptr;
            }
        }
        engine->CloneRange(record->First, record->Count, record->PrivateSource);
    } catch (...) {
    }
    delete record->PrivateSource;
    record->PrivateSource = nullptr;
    return 0;
}

int CloneSplitThreadProc(void* param) {
    auto* record = static_cast<qnParam_for_clone_thread*>(param);
    if (!record || !record->Engine) return 0;
    if (record->SplitDepth == 0) return CloneThreadProc(record);
    try {
        qnParam_for_clone_thread pair[2];
        bool leaves = false;
        SplitCloneRecord(*record, pair, leaves);
        RunCloneRecordPair(pair, leaves ? CloneThreadProc : CloneSplitThreadProc);
    } catch (...) {
    }
    return 0;
}
