// The clone executor's two-way tree of worker threads: the work record of
// one worker or splitter, and the rules that halve a record level by level
// down to the leaf workers.
#pragma once
#include <mutex>

class QN_CloneMeshToSpline;
class Mesh;

// The clone engine's one lock: held only around copying the shared
// prepared source and appending finished copies to the row's piece table.
extern std::mutex qnCloneMutex;

struct qnParam_for_clone_thread {
    QN_CloneMeshToSpline* Engine = nullptr; // a record without an engine does nothing
    Mesh* PrivateSource = nullptr;          // the worker's own copy of the prepared source
    int First = 0;                          // first placement of the range
    int Chunk = 0;                          // placements per worker (placements / workers, rounded down)
    int Count = 0;                          // placements in the range
    int SplitDepth = 0;                     // 0 leaf; > 0 halve; -1 split by Threads
    int Threads = 0;                        // workers the range stands for
};

// Largest power of two not above n (1 for n < 2).
int LargestPowerOfTwoAtMost(int n);

// Number of workers for n placements on the given core count:
// min(n, max(cores, 1)), 0 when there is nothing to do.
int CloneWorkerCount(int placements, int cores);

// The two top records for n placements over W workers (W >= 2).
void MakeTopCloneRecords(QN_CloneMeshToSpline* engine, int placements, int workers,
                         qnParam_for_clone_thread out[2]);

// Splits a splitter record (SplitDepth != 0) into its two children.
// childrenAreLeaves tells whether they run as leaf workers.
void SplitCloneRecord(const qnParam_for_clone_thread& record, qnParam_for_clone_thread out[2],
                      bool& childrenAreLeaves);

// Runs the two records on two new threads (QN_WorkerThreads) and joins
// both; a record that gets no thread runs on the calling thread instead.
void RunCloneRecordPair(qnParam_for_clone_thread pair[2], int (*proc)(void*));

// Thread procedures; each takes a qnParam_for_clone_thread* and answers 0.
// No exception leaves them.
int CloneThreadProc(void* record);
int CloneSplitThreadProc(void* record);
