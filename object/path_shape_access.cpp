// The object's access to its path: the "Surface" node evaluated into a
// spline shape, and the names of that shape's named vertex selection sets.
#include <cwchar>

#include "build/corner_start_shape.h"
#include "object/params_block.h"
#include "object/quarnel_molding_object.h"

// Turns the path node into a spline shape, keeps it as the current path shape and copies its
// selection set names. EvalPathShape has FindPathShape evaluate the node and report whether the
// result must be deleted; PathShapeOwned carries that answer to ReleasePathShape.
// CollectSelectionSetNames reads the shape already held, so evaluation has to come first.
int QuarnelMoldingObject::FindPathShape(SplineShape** shape, BOOL* owned, TimeValue t) {
    if (!shape || !owned) return 0;
    if (IsInvalidPtr(PathNode)) return 0;
    Object* obj = nullptr;
    try {
        obj = PathNode->EvalWorldState(t, TRUE).obj;
    } catch (...) {
        return 0;
    }
    if (IsInvalidPtr(obj)) return 0;

    if (obj->ClassID() == splineShapeClassID) {
        *shape = static_cast<SplineShape*>(obj);
        *owned = FALSE;
    } else if (obj->CanConvertToType(splineShapeClassID)) {
        Object* converted = obj->ConvertToType(t, splineShapeClassID);
        if (IsInvalidPtr(converted)) return 0;
        if (converted->ClassID() != splineShapeClassID) {
            // A conversion can return the object itself, which belongs to the node's evaluation,
            // so only a separate result is deleted.
            if (converted != obj) converted->DeleteThis();
            return 0;
        }
        *shape = static_cast<SplineShape*>(converted);
        *owned = converted != obj;
    } else {
        return 0;
    }

    // Objects of model version 16 and later lay closed splines out from
    // their first corner.
    const int modelVersion = ParamBlock ? ParamBlock->GetInt(pb_ModelVersion, 0, 0) : -1;
    // Without a block the version is -1, so the shape stays as evaluated, just as for version 15.
    if (modelVersion > 15 && NeedsCornerStart(*shape)) MakeCornerStartShape(shape, owned);
    return 1;
}

void QuarnelMoldingObject::ReleasePathShape() {
    if (PathShapeOwned && !IsInvalidPtr(PathShapeObject)) PathShapeObject->DeleteThis();
    PathShapeObject = nullptr;
    PathShapeOwned = 0;
}

int QuarnelMoldingObject::EvalPathShape(TimeValue t) {
    // Releasing first means a failed evaluation leaves PathShapeObject null, not the previous
    // path.
    ReleasePathShape();
    SplineShape* shape = nullptr;
    BOOL owned = FALSE;
    const int found = FindPathShape(&shape, &owned, t);
    if (!found) return 0;
    PathShapeObject = shape;
    PathShapeOwned = owned ? 1 : 0;
    if (shape->shape.splineCount > 0) NotifyCallbackActive = 1;
    return found;
}

void QuarnelMoldingObject::FreeSelectionSetNames() {
    // Tab frees only its array of pointers, so the strings go before the count drops to 0.
    for (int i = 0; i < SelectionSetNames.Count(); ++i) delete[] SelectionSetNames[i];
    SelectionSetNames.ZeroCount();
}

void QuarnelMoldingObject::CollectSelectionSetNames() {
    // Without a spline shape the old names stay, since this returns before they are freed.
    if (IsInvalidPtr(PathShapeObject) || PathShapeObject->ClassID() != splineShapeClassID) return;
    const NamedVertSelSetList& sets = static_cast<SplineShape*>(PathShapeObject)->shape.vselSet;
    try {
        FreeSelectionSetNames();
        for (int i = 0; i < sets.Count(); ++i) {
            const MSTR& name = sets.GetName(i);
            const size_t len = (size_t)name.Length();
            // A name of 5 characters takes 6 elements, with the terminator at index 5.
            wchar_t* copy = new wchar_t[len + 1];
            std::wmemcpy(copy, name.data(), len);
            copy[len] = L'\0';
            SelectionSetNames.Append(std::move(copy));
        }
    } catch (...) {
        // The names copied so far stay.
    }
}
