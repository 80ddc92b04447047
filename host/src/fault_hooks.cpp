// State of the fault switches (see fault_hooks.h).
#include "fault_hooks.h"

#include <new>
#include <stdexcept>

namespace qnhost_hooks {

std::atomic<int> g_meshFaultsActive{0};

namespace {

std::atomic<int> g_forcedCores{0};
std::atomic<int> g_queryMode{0};
std::atomic<DWORD> g_queryError{ERROR_INVALID_FUNCTION};

constexpr int kOps = (int)MeshOp::Count;

struct OpFault {
    std::atomic<int> skip{0};
    std::atomic<int> count{0};  // < 0: every call
    std::atomic<int> kind{0};
    std::atomic<int64_t> calls{0};
};
OpFault g_ops[kOps];
std::atomic<bool> g_counting{false};

// Recomputes the gate that MeshOpCheck reads. It must run after a change to the counting switch or
// to a fault count, or the fast path would go on using the old answer.
void UpdateActive() {
    bool any = g_counting.load();
    for (auto& o : g_ops) any = any || o.count.load() != 0;
    g_meshFaultsActive.store(any ? 1 : 0);
}

}  // namespace

void SetForcedCoreCount(int cores) { g_forcedCores.store(cores > 0 ? cores : 0); }
int ForcedCoreCount() { return g_forcedCores.load(); }

void SetProcessorQueryMode(ProcessorQueryMode mode, DWORD error) {
    // The error goes in before the mode, so a reader that sees the new mode and then asks for the
    // error gets the one that belongs to it.
    g_queryError.store(error);
    g_queryMode.store((int)mode);
}
ProcessorQueryMode GetProcessorQueryMode() { return (ProcessorQueryMode)g_queryMode.load(); }
DWORD ProcessorQueryError() { return g_queryError.load(); }

void ArmMeshOpFault(MeshOp op, int count, int skip, FaultKind kind) {
    int i = (int)op;
    if (i < 0 || i >= kOps) return;
    g_ops[i].kind.store((int)kind);
    g_ops[i].skip.store(skip > 0 ? skip : 0);
    // Stored after the kind, so a call that claims a unit of the new count throws the matching
    // exception.
    g_ops[i].count.store(count);
    UpdateActive();
}

void DisarmMeshOpFaults() {
    for (auto& o : g_ops) {
        o.count.store(0);
        o.skip.store(0);
        o.calls.store(0);
    }
    g_counting.store(false);
    UpdateActive();
}

void SetMeshOpCounting(bool on) {
    g_counting.store(on);
    UpdateActive();
}

int64_t MeshOpCalls(MeshOp op) {
    int i = (int)op;
    return (i < 0 || i >= kOps) ? 0 : g_ops[i].calls.load();
}

void MeshOpCheckSlow(MeshOp op) {
    int i = (int)op;
    if (i < 0 || i >= kOps) return;
    OpFault& o = g_ops[i];
    o.calls.fetch_add(1);
    // Passing calls first, then the armed ones; each call claims one unit
    // atomically so concurrent callers never both take the last one.
    int s = o.skip.load();
    // A failed exchange reloads s, so the loop retries with the current value. With skip 2 and
    // count 1, two calls return here, the third throws and the fourth passes.
    while (s > 0) {
        if (o.skip.compare_exchange_weak(s, s - 1)) return;
    }
    int c = o.count.load();
    bool fire = false;
    while (c != 0) {
        // A negative count is never used up, so the op throws until it is armed anew or disarmed.
        if (c < 0) { fire = true; break; }
        if (o.count.compare_exchange_weak(c, c - 1)) {
            fire = true;
            // The last unit is gone, so the gate can drop unless counting or another op still
            // needs it.
            if (c == 1) UpdateActive();
            break;
        }
    }
    if (!fire) return;
    if (o.kind.load() == (int)FaultKind::BadAlloc) throw std::bad_alloc();
    throw std::runtime_error("injected mesh operation fault");
}

}  // namespace qnhost_hooks
