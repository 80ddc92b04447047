// Fault injection and probes of the stand-in host application, for tests:
// force the processor-core count, make the processor-information query
// missing or failing, make mesh operations throw, count started threads.
#pragma once
#include <cstdint>
#include <utility>
#include "win_types.h"

namespace qnhost {

// The processor-information query reports `cores` physical cores (each with
// one logical processor). 0 or less restores the machine's topology.
void ForceProcessorCoreCount(int cores);

// How GetProcAddress and GetLogicalProcessorInformation behave.
enum class ProcessorQuery {
    Normal,   // present, answering the (possibly forced) topology
    Missing,  // GetProcAddress(kernel32, "GetLogicalProcessorInformation") answers null
    Failing   // the query answers FALSE with the given error; with 122
              // (too small) it keeps answering so whatever the buffer
};
void SetProcessorQuery(ProcessorQuery mode, DWORD error = ERROR_INVALID_FUNCTION);

// Mesh operations that can be made to throw.
enum class MeshOp {
    Optimize,              // Mesh::Optimize
    AttachMesh,            // MeshDelta::AttachMesh
    Apply,                 // MeshDelta::Apply
    Detach,                // MeshDelta::Detach
    Slice,                 // MeshDelta::Slice
    DeepCopy,              // Mesh::DeepCopy
    CopyBasics,            // Mesh::CopyBasics
    BoundingBox,           // Mesh::getBoundingBox
    RemoveIllegalFaces,    // Mesh::RemoveIllegalFaces
    RemoveDegenerateFaces  // Mesh::RemoveDegenerateFaces
};
enum class FaultKind { Runtime, BadAlloc };  // std::runtime_error or std::bad_alloc

// The next `count` calls of op throw, after `skip` calls that succeed.
// count < 0 makes every later call throw.
void ThrowOnMeshOp(MeshOp op, int count = 1, int skip = 0, FaultKind kind = FaultKind::Runtime);
// Number of calls of op since the last reset, counted while CountMeshOps
// is on or a throw is armed for any operation.
int64_t MeshOpCalls(MeshOp op);
void CountMeshOps(bool on);

// Clears every switch: machine topology, query present, no throws, thread
// starts succeed.
void ResetFaults();

// Threads this process started so far (every successful pthread_create,
// std::thread included).
uint64_t ThreadsStarted();

// The next `count` thread starts fail as when the system has no thread to
// give (std::thread throws std::system_error); a negative count fails every
// start until ResetFaults.
void FailThreadStarts(int count);

// Starts and joins one thread, uncounted by CountThreadsStartedBy: a
// runtime that starts a helper thread of its own with the process's first
// thread (ThreadSanitizer does) has done so once this returns.
void SettleRuntimeThreads();

// Runs f and answers how many threads were started during it: the threads
// of the code under test, as long as no other thread of the process starts
// threads meanwhile (a test's own pool is started outside f).
template <class F>
uint64_t CountThreadsStartedBy(F&& f) {
    SettleRuntimeThreads();
    uint64_t before = ThreadsStarted();
    std::forward<F>(f)();
    return ThreadsStarted() - before;
}

// Resets every fault switch when it leaves scope.
class ScopedFaults {
public:
    ScopedFaults() = default;
    ScopedFaults(const ScopedFaults&) = delete;
    ScopedFaults& operator=(const ScopedFaults&) = delete;
    ~ScopedFaults() { ResetFaults(); }
};

}  // namespace qnhost
