#include "object/notify_mgr.h"

QNNotifyMgr::~QNNotifyMgr() = default;

int QNNotifyMgr::ReleaseTarget() {
    target_ = nullptr;
    return 1;
}

void QNNotifyMgr::Reset() {
    ReleaseTarget();
    callback_ = nullptr;
    userData_ = nullptr;
}
