// Opening and closing the object for editing: the rollups are opened by the
// class descriptor, the node validator is put on "NodeList" and "Surface",
// and the five rollup procedures are pointed at the object and bound to
// their parameter maps. Closing undoes all of it and ends any pick mode.
// An object opened while it is being created with the mouse has no icon
// size yet (DummySize -1 until the creation callback's first click); an
// object made by script is never opened that way and counts as created.
#include "maxapi.h"
#include "object/params_block.h"
#include "object/quarnel_molding_object.h"
#include "object/rollup_dlg_procs.h"
#include "plugin/quarnel_morlex.h"

namespace {

// The parameters the node validator guards.
constexpr ParamID kValidatedNodeParams[] = {pb_NodeList, pb_Surface};

}  // namespace

void QuarnelMoldingObject::BeginEditParams(IObjParam* ip, ULONG flags, Animatable* prev) {
    EditInterface = ip;
    SetCurrentEditInterface(ip);
    const TimeValue t = ip ? ip->GetTime() : 0;
    if (flags & BEGIN_EDIT_CREATE) DummySize = -1.0f;
    GetQuarnelMoldingObjectDesc()->BeginEditParams(ip, this, flags, prev);

    if (ParamBlock) {
        INode* path = nullptr;
        Interval iv = FOREVER;
        ParamBlock->GetValue(pb_Surface, t, path, iv);
        PathNode = path;
    }
    ParamBlockDesc2* desc = GetQuarnelMoldingParamsDesc();
    if (!desc) return;
    for (ParamID id : kValidatedNodeParams) desc->ParamOption(id, p_validator, static_cast<PBValidator*>(&Validator));
    for (int r = 0; r < QN_NUM_ROLLOUTS; ++r) {
        QN_RollupDlgProc* proc = GetRollupDlgProc(r);
        proc->Object = this;
        desc->SetUserDlgProc(QN_RolloutMapID(r), proc);
    }
}

void QuarnelMoldingObject::EndEditParams(IObjParam* ip, ULONG flags, Animatable* next) {
    GetQuarnelMoldingObjectDesc()->EndEditParams(ip, this, flags, next);
    ReleaseEditBindings();
    if (ip) ip->ClearPickMode();
    EditInterface = nullptr;
}

void QuarnelMoldingObject::ReleaseEditBindings() {
    ReleasePickObject();
    ParamBlockDesc2* desc = GetQuarnelMoldingParamsDesc();
    for (int r = 0; r < QN_NUM_ROLLOUTS; ++r) {
        QN_RollupDlgProc* proc = GetRollupDlgProc(r);
        if (proc->Object != this) continue;
        proc->Object = nullptr;
        if (desc && desc->GetUserDlgProc(QN_RolloutMapID(r)) == proc) desc->SetUserDlgProc(QN_RolloutMapID(r), nullptr);
    }
    // The description is the module's: a validator left on it would point
    // into this object after it is gone and judge other objects' nodes.
    if (!desc) return;
    for (ParamID id : kValidatedNodeParams)
        if (desc->GetParamDef(id).validator == &Validator)
            desc->ParamOption(id, p_validator, static_cast<PBValidator*>(nullptr));
}

int QuarnelMoldingObject::RedrawObject(TimeValue t) {
    if (!ViewExpPtr || !LastNode || !ViewExpPtr->IsAlive()) return 0;
    return Display(t, LastNode, ViewExpPtr, ExtendedDisplayFlags);
}
