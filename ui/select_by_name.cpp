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
    if (!Object) return FALSE;
    IParamBlock2* pb = Object->ParamBlock;
    const int count = pb ? pb->Count(pb_NodeList) : 0;
    if (count != listedCount_) {
        listed_.clear();
        for (int i = 0; i < count; ++i)
            if (INode* entry = pb->GetINode(pb_NodeList, 0, i)) listed_.insert(entry);
        listedCount_ = count;
    }
    // Not yet a source and not depending on the object; of any class.
    return Object->Validator.Admits(node, QN_NodeRole::Any, listed_) ? TRUE : FALSE;
}

void DumpHitDialog::proc(INodeTab& nodes) {
    QuarnelMoldingObject* obj = Object;
    if (!obj || !obj->ParamBlock || nodes.Count() == 0) return;
    PickHold hold(obj);
    // All chosen nodes in one change of "NodeList", in the dialog's order:
    // the accessor then adds their rows, rebuilds the combined material,
    // walks the row links and refreshes the rollouts once for the whole
    // choice, so adding n nodes costs O(n + rows), where one append per node
    // would redo that work over all rows for each node.
    obj->ParamBlock->Append(pb_NodeList, nodes.Count(), nodes.Addr(0));
    listedCount_ = -1;
    if (macroRecorder)
        for (int i = 0; i < nodes.Count(); ++i)
            macroRecorder->FunctionCall(L"$.QuarnelMoldingObjectOps.AddBlob", 1, 0, mr_reftarg, nodes[i]);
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
