#include "ui/select_by_name.h"

#include "macrorec.h"
#include "object/params_block.h"
#include "object/quarnel_molding_object.h"
#include "plugin/quarnel_morlex.h"
#include "resources/resource.h"
#include "ui/pick_hold.h"

const MCHAR* DumpHitDialog::dialogTitle() { return GetString(IDS_16); }
const MCHAR* DumpHitDialog::buttonText() { return GetString(IDS_16); }

int DumpHitDialog::filter(INode* node) {
    // Not yet a source and not depending on the object; of any class.
    return Object && Object->Validator.Admits(node, QN_NodeRole::Any) ? TRUE : FALSE;
}

void DumpHitDialog::proc(INodeTab& nodes) {
    QuarnelMoldingObject* obj = Object;
    if (!obj || !obj->ParamBlock || nodes.Count() == 0) return;
    PickHold hold(obj);
    for (int i = 0; i < nodes.Count(); ++i) {
        INode* node = nodes[i];
        obj->ParamBlock->Append(pb_NodeList, 1, &node);
        if (macroRecorder) macroRecorder->FunctionCall(L"$.QuarnelMoldingObjectOps.AddBlob", 1, 0, mr_reftarg, node);
    }
    hold.Accept();
    obj->NotifyDependents(FOREVER, PART_GEOM, REFMSG_CHANGE, NOTIFY_ALL, TRUE);
    if (Interface* ip = GetCOREInterface()) ip->RedrawViews(ip->GetTime(), REDRAW_NORMAL);
}

void RunSelectByName(QuarnelMoldingObject* obj) {
    Interface* ip = GetCOREInterface();
    if (!obj || !ip) return;
    DumpHitDialog dialog(obj);
    ip->DoHitByNameDialog(&dialog);
}
