// The creation callback of the molding object.
#include "object/creation_callback.h"

#include <algorithm>

#include "maxapi.h"
#include "object/params_block.h"
#include "object/quarnel_molding_object.h"

namespace {

// Outline coordinates of the icon, which is drawn at "DummySize" / 25 times
// them: the drag sizes the icon so that its extent toward the mouse follows it.
constexpr float kIconRight = 5.9185f;
constexpr float kIconDown = -2.91929f;
constexpr float kIconLeft = -5.96461f;
constexpr float kIconUp = 11.9748f;
constexpr float kIconScale = 25.0f;
constexpr float kFirstClickIconSize = 50.0f;
constexpr DWORD kSnapInPlane = 1;

}  // namespace

QuarnelMoldingObjectCreateCallBack& GetQuarnelMoldingCreateCallBack() {
    static QuarnelMoldingObjectCreateCallBack callback;
    return callback;
}

int QuarnelMoldingObjectCreateCallBack::proc(ViewExp* vpt, int msg, int point, int, IPoint2 m, Matrix3& mat) {
    if (!vpt || !vpt->IsAlive()) return CREATE_STOP;
    if (!Object || !Object->ParamBlock) return CREATE_ABORT;
    IParamBlock2* pb = Object->ParamBlock;
    IPoint2 snapped;
    switch (msg) {
        case MOUSE_POINT:
            if (point == 0) {
                StartPoint = vpt->SnapPoint(m, snapped, nullptr, kSnapInPlane);
                mat.SetTrans(StartPoint);
                pb->SetValue(pb_DummySize, 0, kFirstClickIconSize);
                Object->SetUpdateState(true, false);
                return CREATE_CONTINUE;
            }
            // An object made by the user is of this version: it never runs
            // the upgrade of older data.
            pb->SetValue(pb_DataVersion, 0, QN_PARAMS_BLOCK_VERSION);
            pb->SetValue(pb_ModelVersion, 0, QN_PARAMS_BLOCK_VERSION);
            return CREATE_STOP;
        case MOUSE_MOVE: {
            const Point3 d = vpt->SnapPoint(m, snapped, nullptr, kSnapInPlane) - StartPoint;
            const float extent = std::max({d.x / kIconRight, d.y / kIconDown, d.x / kIconLeft, d.y / kIconUp});
            pb->SetValue(pb_DummySize, 0, kIconScale * extent);
            Object->SetUpdateState(true, false);
            return CREATE_CONTINUE;
        }
        case MOUSE_ABORT:
            return CREATE_ABORT;
        default:
            return CREATE_CONTINUE;
    }
}
