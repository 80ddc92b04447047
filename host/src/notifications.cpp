// System notifications: registration order, tolerant of changes during a broadcast.
#include "notify.h"
#include <vector>

namespace {
// Keeps callbacks in registration order and calls those whose code matches a broadcast. Removal
// just clears alive; compact drops the dead entries once no broadcast is running, so positions
// stay valid while BroadcastNotification walks the list by index. There is no locking, so calls
// from several threads need outside ordering.
struct Registration {
    NOTIFYPROC proc;
    void* param;
    int code;
    bool alive;
};
struct Registry {
    std::vector<Registration> regs;
    int broadcasting = 0;
    bool needsCompact = false;
    void compact() {
        // Broadcasts can nest, so the count must be back to zero before entries move.
        if (broadcasting || !needsCompact) return;
        std::vector<Registration> kept;
        for (const Registration& r : regs)
            if (r.alive) kept.push_back(r);
        regs.swap(kept);
        needsCompact = false;
    }
};
Registry& registry() {
    static Registry* r = new Registry;  // callbacks may unregister during static destruction
    return *r;
}
}  // namespace

int RegisterNotification(NOTIFYPROC proc, void* param, int code) {
    if (!proc) return FALSE;
    Registry& r = registry();
    // A live duplicate of the same proc, param and code is refused; a dead one does not count, so
    // a callback may remove and re-add itself during a broadcast.
    for (const Registration& e : r.regs)
        if (e.alive && e.proc == proc && e.param == param && e.code == code) return FALSE;
    r.regs.push_back(Registration{proc, param, code, true});
    return TRUE;
}

int UnRegisterNotification(NOTIFYPROC proc, void* param, int code) {
    Registry& r = registry();
    int found = FALSE;
    for (Registration& e : r.regs)
        if (e.alive && e.proc == proc && e.param == param && e.code == code) {
            e.alive = false;
            found = TRUE;
        }
    if (found) r.needsCompact = true;
    r.compact();
    return found;
}

// Without a code, the pair is removed for whatever codes it was registered under.
int UnRegisterNotification(NOTIFYPROC proc, void* param) {
    Registry& r = registry();
    int found = FALSE;
    for (Registration& e : r.regs)
        if (e.alive && e.proc == proc && e.param == param) {
            e.alive = false;
            found = TRUE;
        }
    if (found) r.needsCompact = true;
    r.compact();
    return found;
}

void BroadcastNotification(int code, void* callParam) {
    Registry& r = registry();
    // The count of running broadcasts is kept right also when a callback throws.
    struct Depth {
        Registry& r;
        explicit Depth(Registry& reg) : r(reg) { ++r.broadcasting; }
        ~Depth() {
            --r.broadcasting;
            r.compact();
        }
    } depth(r);
    // Registrations added during the broadcast are past n and wait for the next one.
    const size_t n = r.regs.size();
    for (size_t i = 0; i < n && i < r.regs.size(); ++i) {
        // Copied because the callback may register another one, and growing the vector would leave
        // a reference dangling.
        Registration e = r.regs[i];
        // Read at the moment of its turn, so an entry removed by an earlier callback of this
        // broadcast is skipped.
        if (!e.alive || e.code != code) continue;
        NotifyInfo info{code, callParam};
        e.proc(e.param, &info);
    }
}

void BroadcastNotification(int code) { BroadcastNotification(code, nullptr); }

void ClearAllNotifications() {
    Registry& r = registry();
    for (Registration& e : r.regs) e.alive = false;
    r.needsCompact = true;
    r.compact();
}

// A code of -1 counts live registrations of whatever code.
int NumNotificationRegistrations(int code) {
    int n = 0;
    for (const Registration& e : registry().regs)
        if (e.alive && (code == -1 || e.code == code)) ++n;
    return n;
}
