/*
 * Keeps one reference in slot 0 and turns the change messages arriving for it into calls of a
 * stored callback. Setting and releasing the target go through the reference system, which writes
 * target_ through SetReference, so dependency and pointer change together.
 */
#include "object/notify_mgr.h"

QNNotifyMgr::~QNNotifyMgr() {
    // Unregister from the watched node so that it keeps no dependent that
    // no longer exists.
    try {
        DeleteAllRefsFromMe();
    } catch (...) {
    }
    target_ = nullptr;
}

void QNNotifyMgr::GetClassName(MSTR& s, bool) const { s = L"(This Reference Watcher)"; }

RefResult QNNotifyMgr::NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                                        RefMessage message, BOOL) {
    if (!callback_) return REF_SUCCEED;
    return callback_(changeInt, hTarget, partID, message, userData_);
}

int QNNotifyMgr::SetTarget(RefTargetHandle node) {
    ReplaceReference(0, node, TRUE);
    return 1;
}

int QNNotifyMgr::ReleaseTarget() {
    if (target_) {
        try {
            DeleteReference(0);
        } catch (...) {
        }
    }
    // Cleared here as well, because a DeleteReference that throws may leave the old pointer in
    // place.
    target_ = nullptr;
    return 1;
}

void QNNotifyMgr::SetCallback(QNNotifyCallback callback, void* userData) {
    callback_ = callback;
    userData_ = userData;
}

void QNNotifyMgr::Reset() {
    ReleaseTarget();
    callback_ = nullptr;
    userData_ = nullptr;
}
