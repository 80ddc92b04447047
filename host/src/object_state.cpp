// ObjectState: an evaluated object and its optional transform.
#include "object.h"

// Holds an evaluated object with an owned, optional copy of its transform; the object pointer
// itself is shared between copies and is not deleted here.
ObjectState::ObjectState(const ObjectState& o) : obj(o.obj), tm(o.tm ? new Matrix3(*o.tm) : nullptr), tmvi(o.tmvi), mtlID(o.mtlID) {}

ObjectState& ObjectState::operator=(const ObjectState& o) {
    if (this == &o) return *this;
    Matrix3* copy = o.tm ? new Matrix3(*o.tm) : nullptr;
    delete tm;
    tm = copy;
    obj = o.obj;
    tmvi = o.tmvi;
    mtlID = o.mtlID;
    return *this;
}

ObjectState::~ObjectState() { delete tm; }

Interval ObjectState::obValid(TimeValue t) const { return obj ? obj->ObjectValidity(t) : FOREVER; }

void ObjectState::SetTM(Matrix3* mat, Interval iv) {
    // Copied before the old matrix is deleted, so passing the state's own tm works.
    Matrix3* copy = mat ? new Matrix3(*mat) : nullptr;
    delete tm;
    tm = copy;
    tmvi = iv;
}

void ObjectState::ApplyTM(Matrix3* mat, Interval iv) {
    if (!mat) return;
    if (tm) *tm = *tm * *mat;
    else tm = new Matrix3(*mat);
    // Validity can only shrink: the result holds where both intervals do.
    tmvi &= iv;
}
