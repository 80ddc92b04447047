// The object's pick-mode switch as the build uses it: mode 1 ends the pick
// mode the rollups started. Starting pick modes comes with the rollups.
#include "maxapi.h"
#include "object/quarnel_molding_object.h"

void QuarnelMoldingObject::SetPickMode(int mode) {
    constexpr int kEnd = 1;
    if (mode != kEnd) return;
    if (PickEntered) {
        if (Interface* ip = GetCOREInterface()) ip->ClearPickMode();
    }
    PickEntered = 0;
    PickMode = 0;
}
