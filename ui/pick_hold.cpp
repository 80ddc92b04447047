/*
 * Remembers the object's hold depth before HoldBegin; Accept and Cancel act only while the depth
 * is greater, for example 1 after 0. Callers must end with one of them.
 */
#include "ui/pick_hold.h"

#include "object/quarnel_molding_object.h"
#include "plugin/quarnel_morlex.h"
#include "resources/resource.h"

PickHold::PickHold(QuarnelMoldingObject* obj) : obj_(obj), depth_(obj ? obj->HoldDepth : 0) {
    if (obj_) obj_->HoldBegin(false);
}

bool PickHold::Opened() const { return obj_ && obj_->HoldDepth > depth_; }

void PickHold::Accept() {
    if (Opened()) obj_->HoldAccept(GetString(IDS_16));
}

void PickHold::Cancel() {
    if (Opened()) obj_->HoldCancel();
}
