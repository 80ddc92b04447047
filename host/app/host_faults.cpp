// The application face's fault switches, forwarded to the host library.
#include "host_faults.h"

#include "../src/fault_hooks.h"

#include <mutex>
#include <system_error>
#include <thread>

namespace qnhost {

void ForceProcessorCoreCount(int cores) { qnhost_hooks::SetForcedCoreCount(cores); }

void SetProcessorQuery(ProcessorQuery mode, DWORD error) {
    // Normal is the starting value, so a mode that matches neither test below leaves the query
    // working.
    qnhost_hooks::ProcessorQueryMode m = qnhost_hooks::ProcessorQueryMode::Normal;
    if (mode == ProcessorQuery::Missing) m = qnhost_hooks::ProcessorQueryMode::Missing;
    if (mode == ProcessorQuery::Failing) m = qnhost_hooks::ProcessorQueryMode::Failing;
    qnhost_hooks::SetProcessorQueryMode(m, error);
}

// Maps by name, so the two enums need not keep the same order or values. A new operation needs a
// case here, or it falls through to Count.
static qnhost_hooks::MeshOp ToHook(MeshOp op) {
    switch (op) {
        case MeshOp::Optimize: return qnhost_hooks::MeshOp::Optimize;
        case MeshOp::AttachMesh: return qnhost_hooks::MeshOp::AttachMesh;
        case MeshOp::Apply: return qnhost_hooks::MeshOp::Apply;
        case MeshOp::Detach: return qnhost_hooks::MeshOp::Detach;
        case MeshOp::Slice: return qnhost_hooks::MeshOp::Slice;
        case MeshOp::DeepCopy: return qnhost_hooks::MeshOp::DeepCopy;
        case MeshOp::CopyBasics: return qnhost_hooks::MeshOp::CopyBasics;
        case MeshOp::BoundingBox: return qnhost_hooks::MeshOp::BoundingBox;
        case MeshOp::RemoveIllegalFaces: return qnhost_hooks::MeshOp::RemoveIllegalFaces;
        case MeshOp::RemoveDegenerateFaces: return qnhost_hooks::MeshOp::RemoveDegenerateFaces;
    }
    return qnhost_hooks::MeshOp::Count;
}

// With count 2 and skip 1 the first call of op succeeds, the second and third throw, and the
// fourth succeeds again. A kind other than BadAlloc arms the runtime error.
void ThrowOnMeshOp(MeshOp op, int count, int skip, FaultKind kind) {
    qnhost_hooks::ArmMeshOpFault(ToHook(op), count, skip,
                                 kind == FaultKind::BadAlloc ? qnhost_hooks::FaultKind::BadAlloc
                                                             : qnhost_hooks::FaultKind::Runtime);
}

int64_t MeshOpCalls(MeshOp op) { return qnhost_hooks::MeshOpCalls(ToHook(op)); }
void CountMeshOps(bool on) { qnhost_hooks::SetMeshOpCounting(on); }

// Puts the switches back one by one through their hooks. ScopedFaults relies on this, so a new
// switch needs its line here or it stays set for the next test.
void ResetFaults() {
    qnhost_hooks::SetForcedCoreCount(0);
    qnhost_hooks::SetProcessorQueryMode(qnhost_hooks::ProcessorQueryMode::Normal, ERROR_INVALID_FUNCTION);
    qnhost_hooks::DisarmMeshOpFaults();
    qnhost_hooks::SetThreadStartFailures(0);
}

void FailThreadStarts(int count) {
    // Settled first, so that the settling thread never takes an armed failure.
    SettleRuntimeThreads();
    qnhost_hooks::SetThreadStartFailures(count);
}

uint64_t ThreadsStarted() { return qnhost_hooks::ThreadsStarted(); }

void SettleRuntimeThreads() {
    static std::once_flag settled;
    // Concurrent callers wait here until the first one is done. The catch keeps the exception
    // inside, so a failed start also counts as settled and is not tried again.
    std::call_once(settled, [] {
        try {
            std::thread([] {}).join();
        } catch (const std::system_error&) {
            // No thread to be had: nothing to settle either.
        }
    });
}

}  // namespace qnhost
