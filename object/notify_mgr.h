// QNNotifyMgr: the one-reference watcher that a row keeps on its source node
// (and the object on its path node). This is the part the row records need:
// releasing the watched target, resetting and deleting the watcher. The
// reference handling and the forwarding of notifications build on it.
#pragma once

class QNNotifyMgr {
public:
    QNNotifyMgr() = default;
    virtual ~QNNotifyMgr();
    QNNotifyMgr(const QNNotifyMgr&) = delete;
    QNNotifyMgr& operator=(const QNNotifyMgr&) = delete;

    // Drops the watched target, if any; returns 1.
    virtual int ReleaseTarget();
    // ReleaseTarget, then clears the callback.
    virtual void Reset();

    bool HasTarget() const { return target_ != nullptr; }

protected:
    void* target_ = nullptr;
    void* callback_ = nullptr;
    void* userData_ = nullptr;
};
