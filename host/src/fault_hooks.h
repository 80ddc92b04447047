// Switches the application face sets to inject faults into the SDK face:
// the processor-information query (forced core count, missing, failing),
// mesh operations that throw, and the count and failure of thread starts. The SDK
// face reads them here so that it never depends on the application.
#pragma once
#include <atomic>
#include <cstdint>
#include "win_types.h"

namespace qnhost_hooks {

enum class ProcessorQueryMode : int { Normal = 0, Missing = 1, Failing = 2 };

// Mesh operations that can be made to throw.
enum class MeshOp : int {
    Optimize, AttachMesh, Apply, Detach, Slice, DeepCopy, CopyBasics,
    BoundingBox, RemoveIllegalFaces, RemoveDegenerateFaces, Count
};

enum class FaultKind : int { Runtime = 0, BadAlloc = 1 };

// Processor query. A forced count > 0 is what the query reports (as that
// many single-thread cores); 0 reports the machine.
QN_HOST_EXPORT void SetForcedCoreCount(int cores);
QN_HOST_EXPORT int ForcedCoreCount();
QN_HOST_EXPORT void SetProcessorQueryMode(ProcessorQueryMode mode, DWORD error);
QN_HOST_EXPORT ProcessorQueryMode GetProcessorQueryMode();
QN_HOST_EXPORT DWORD ProcessorQueryError();

// The next `count` calls of op, after `skip` calls that pass, throw.
QN_HOST_EXPORT void ArmMeshOpFault(MeshOp op, int count, int skip, FaultKind kind);
QN_HOST_EXPORT void DisarmMeshOpFaults();
// Calls of op seen since the last disarm (counted only while any fault is
// armed or counting is on).
QN_HOST_EXPORT int64_t MeshOpCalls(MeshOp op);
QN_HOST_EXPORT void SetMeshOpCounting(bool on);

// Throws when a fault is armed for op. Cheap when nothing is armed.
QN_HOST_EXPORT void MeshOpCheckSlow(MeshOp op);
extern QN_HOST_EXPORT std::atomic<int> g_meshFaultsActive;
inline void MeshOpCheck(MeshOp op) {
    if (__builtin_expect(g_meshFaultsActive.load(std::memory_order_relaxed) != 0, 0)) MeshOpCheckSlow(op);
}

// Threads started in this process (successful thread creations) since load.
QN_HOST_EXPORT uint64_t ThreadsStarted();
// The next `count` thread creations fail as if the system had no thread to
// give (EAGAIN); a negative count fails every one until it is set again.
QN_HOST_EXPORT void SetThreadStartFailures(int count);

}  // namespace qnhost_hooks
