// QNNotifyMgr: a watcher that holds one reference to a node and forwards
// every notification of that node to a callback with user data. A row keeps
// one on its source node, the object one on its path node.
#pragma once
#include "ref.h"

// The receiver of a watcher's notifications: the change interval, the
// notifying target, its part mask, the message and the watcher's user data.
typedef RefResult (*QNNotifyCallback)(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                                      RefMessage message, void* userData);

class QNNotifyMgr : public ReferenceTarget {
public:
    QNNotifyMgr() = default;
    ~QNNotifyMgr() override;
    QNNotifyMgr(const QNNotifyMgr&) = delete;
    QNNotifyMgr& operator=(const QNNotifyMgr&) = delete;

    void GetClassName(MSTR& s, bool localized = true) const override;
    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int i) override { return i == 0 ? target_ : nullptr; }
    void SetReference(int i, RefTargetHandle rtarg) override {
        if (i == 0) target_ = rtarg;
    }
    // Forwards to the callback (success without one); propagate is not passed on.
    RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                               RefMessage message, BOOL propagate) override;

    // Makes the node the watched target (the old one is dropped); returns 1.
    int SetTarget(RefTargetHandle node);
    // Drops the watched target, if any; returns 1.
    virtual int ReleaseTarget();
    void SetCallback(QNNotifyCallback callback, void* userData);
    // ReleaseTarget, then clears the callback.
    virtual void Reset();

    bool HasTarget() const { return target_ != nullptr; }
    RefTargetHandle GetTarget() const { return target_; }
    QNNotifyCallback GetCallback() const { return callback_; }
    void* GetUserData() const { return userData_; }

protected:
    RefTargetHandle target_ = nullptr;
    QNNotifyCallback callback_ = nullptr;
    void* userData_ = nullptr;
};
