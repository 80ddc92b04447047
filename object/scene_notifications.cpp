// Registration of the object's scene-notification callbacks. The callbacks
// come with the scene-event handling; until then nothing is registered and
// unhooking only releases the path watcher.
#include "object/quarnel_molding_object.h"

void QuarnelMoldingObject::HookSceneNotifications() {}

void QuarnelMoldingObject::HookNodeNotifications() {}

void QuarnelMoldingObject::UnhookNotifications(bool) {
    if (!CallbacksRegistered) return;
    CallbacksRegistered = 0;
    theHold.Suspend();
    PathWatcher.ReleaseTarget();
    PathWatcher.Reset();
    theHold.Resume();
}
