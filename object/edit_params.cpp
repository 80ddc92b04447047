// Opening and closing the object for editing. An object opened while it is
// being created with the mouse has no icon size yet (DummySize -1 until the
// creation callback's first click); an object made by script is never
// opened that way and counts as created.
#include "object/quarnel_molding_object.h"
#include "plugin/quarnel_morlex.h"

void QuarnelMoldingObject::BeginEditParams(IObjParam* ip, ULONG flags, Animatable* prev) {
    EditInterface = ip;
    if (flags & BEGIN_EDIT_CREATE) DummySize = -1.0f;
    GetQuarnelMoldingObjectDesc()->BeginEditParams(ip, this, flags, prev);
}

void QuarnelMoldingObject::EndEditParams(IObjParam* ip, ULONG flags, Animatable* next) {
    GetQuarnelMoldingObjectDesc()->EndEditParams(ip, this, flags, next);
    EditInterface = nullptr;
}
