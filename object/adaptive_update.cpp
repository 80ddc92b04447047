// The adaptive update rule and the watcher callback. Until change tracking
// is in place the rule holds no rebuild back, and the watcher callback
// changes nothing.
#include "object/quarnel_molding_object.h"

bool QuarnelMoldingObject::UseAdaptiveUpdate(TimeValue) { return true; }

RefResult WatchedRefNotifyProc(const Interval&, RefTargetHandle, PartID&, RefMessage, void*) { return REF_SUCCEED; }
