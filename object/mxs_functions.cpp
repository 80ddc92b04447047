// The functions of the script interface "mxs": the batch bracket with its
// super hold, row selection, adding, removing and replacing source nodes,
// the path, and the model version.
#include <vector>

#include "build/row_source_meshes.h"
#include "maxapi.h"
#include "object/node_validity.h"
#include "object/params_block.h"
#include "object/quarnel_molding_object.h"
#include "object/rollup_dlg_procs.h"
#include "plugin/quarnel_morlex.h"
#include "win_kernel32.h"

namespace {

// The label of the batch's undo step.
constexpr int kScriptUpdateString = 1630;

TimeValue CurrentTime() {
    Interface* ip = GetCOREInterface();
    return ip ? ip->GetTime() : 0;
}

// Clears the object's suspended flag for a scope and puts it back.
struct Unsuspended {
    QuarnelMoldingObject& obj;
    BYTE saved;
    explicit Unsuspended(QuarnelMoldingObject& o) : obj(o), saved(o.Suspended) { obj.Suspended = 0; }
    ~Unsuspended() { obj.Suspended = saved; }
};

// The row's "Length", "Width" and "Height" become its measured source size
// and its size is unlocked.
void ResetRowSizeToSource(QuarnelMoldingObject& obj, int row, TimeValue t) {
    IParamBlock2* pb = obj.ParamBlock;
    const Point3 size = obj.RowTable[row].MeasuredSize;
    pb->SetValue(QN_ROW_TAB(pb_Length), t, size.x, row);
    pb->SetValue(QN_ROW_TAB(pb_Width), t, size.y, row);
    pb->SetValue(QN_ROW_TAB(pb_Height), t, size.z, row);
    pb->SetValue(QN_ROW_TAB(pb_LockSize), t, 0, row);
}

}  // namespace

bool QuarnelMoldingObject::ScriptMayTakeNode(INode* node, bool asPath, int replacing) {
    if (!ParamBlock || !inode_is_valid(node)) return false;
    // The right kind of object: a shape for the path, geometry for a source.
    Object* o = node->EvalWorldState(CurrentTime()).obj;
    if (!o) return false;
    const SClass_ID want = asPath ? SHAPE_CLASS_ID : GEOMOBJECT_CLASS_ID;
    if (o->SuperClassID() != want) return false;
    // The validator's tests: not listed already, not the object's own node
    // nor anything else that depends on the object.
    const int n = ParamBlock->Count(pb_NodeList);
    for (int i = 0; i < n; ++i) {
        if (i == replacing) continue;
        INode* listed = nullptr;
        Interval iv = FOREVER;
        if (ParamBlock->GetValue(pb_NodeList, 0, listed, iv, i) && listed == node) return false;
    }
    if (DependsOn(node)) return false;
    PB2Value v;
    v.r = node;
    return Validator.Validate(v) != FALSE;
}

void QuarnelMoldingObject::BeginUpdate() {
    // One batch at a time: a second super hold would stay open and swallow
    // every later undo record.
    if (SuperHoldOpen) return;
    theHold.SuperBegin();
    SetUpdateState(false, false);
    AcceptsEdits = 1;
    UIDirty = 1;
    SuperHoldOpen = 1;
}

void QuarnelMoldingObject::EndUpdate0() {
    SetUpdateState(true, false);
    RebuildAll();
    if (SuperHoldOpen) {
        theHold.SuperAccept(GetString(kScriptUpdateString));
        SuperHoldOpen = 0;
    }
}

void QuarnelMoldingObject::EndUpdate(Tab<int>* indexes) {
    if (!indexes || indexes->Count() == 0) {
        EndUpdate0();
        return;
    }
    SetUpdateState(true, false);
    const TimeValue t = CurrentTime();
    const int n = ParamBlock ? ParamBlock->Count(pb_NodeList) : 0;
    for (int k = 0; k < indexes->Count(); ++k) {
        const int i = (*indexes)[k];
        if (i < 0 || i >= n) continue;
        if (i == SelectedRow) UpdateUIFromSelectedNode(t, true);
        PropagateDirtyRows(t, i, 0);
    }
    // Every dirty row is built, then the rows are merged once (not once per
    // row).
    if (SelectedRow >= 0 && SelectedRow < RowTable.Count()) UpdateUIFromSelectedNode(t, true);
    BuildMesh(t, -1, false);
    if (SuperHoldOpen) {
        theHold.SuperAccept(GetString(kScriptUpdateString));
        SuperHoldOpen = 0;
    }
}

void QuarnelMoldingObject::SetSelection(int index) {
    if (!ParamBlock || index < 0 || index >= ParamBlock->Count(pb_NodeList) || index == SelectedRow) return;
    const TimeValue t = CurrentTime();
    theHold.Begin();
    SelectedRow = index;
    ParamBlock->SetValue(pb_SelectedNodeIndex, t, index);
    theHold.Accept(nullptr);
    UpdateUIFromSelectedNode(t, false);
    GetRollupDlgProc(QN_ROLLOUT_BASE_PARAMS)->SelectNodeListRow(index);
    UIDirty = 1;
    GetRollupDlgProc(QN_ROLLOUT_PARAMS)->UpdateRowControls(ParamsWnd, t);
    GetRollupDlgProc(QN_ROLLOUT_ADVANCED)->UpdateRowControls(AdvancedWnd, t);
    GetRollupDlgProc(QN_ROLLOUT_BASE_PARAMS)->UpdateRowControls(BaseParamsWnd, t);
    GetRollupDlgProc(QN_ROLLOUT_PARAMS)->FillSelectionSetCombo();
    RedrawObject(t);
}

void QuarnelMoldingObject::AddNodes(Tab<INode*>* nodes) {
    if (!nodes || !ParamBlock) return;
    Unsuspended scope(*this);
    for (int i = 0; i < nodes->Count(); ++i) {
        INode* node = (*nodes)[i];
        if (ScriptMayTakeNode(node, false, -1)) ParamBlock->Append(pb_NodeList, 1, &node);
    }
}

void QuarnelMoldingObject::RemoveNodes(Tab<int>* indexes) {
    if (!indexes || !ParamBlock) return;
    Unsuspended scope(*this);
    // From the highest index down, so the rest stay valid; the caller's
    // table is left as it was.
    Tab<int> order(*indexes);
    order.Sort(CompareIndexDescending);
    int last = -1;
    for (int k = 0; k < order.Count(); ++k) {
        const int i = order[k];
        if (i < 0 || i >= ParamBlock->Count(pb_NodeList) || i == last) continue;
        ParamBlock->Delete(pb_NodeList, i, 1);
        last = i;
    }
}

void QuarnelMoldingObject::ReplaceNode(INode* node, int index, bool resetSize) {
    if (index < 0 || !ParamBlock) return;
    Unsuspended scope(*this);
    const TimeValue t = CurrentTime();
    // The row table may be shorter than the node list (appends made while
    // suspended): both bound the index.
    if (index < ParamBlock->Count(pb_NodeList) && index < RowTable.Count() && ScriptMayTakeNode(node, false, index)) {
        ParamBlock->SetValue(pb_NodeList, t, node, index);
        RowTable[index].Node = nullptr;
        CollectSourceRow(index, t, false, false);
        BuildMultiMaterial();
        RemapRowMaterialIDs(&RowTable, CombinedMaterialOn != 0, index);
        UpdateObjectSize(index, t);
        if (resetSize) ResetRowSizeToSource(*this, index, t);
        PropagateDirtyRows(t, index, 0);
    }
    if (SelectedRow >= 0 && SelectedRow < RowTable.Count()) UpdateUIFromSelectedNode(t, true);
    BuildMesh(t, -1, false);
}

void QuarnelMoldingObject::SetPath(INode* node) {
    if (!ParamBlock || (node && !ScriptMayTakeNode(node, true, -1))) return;
    const TimeValue t = CurrentTime();
    PathNode = node;
    ParamBlock->SetValue(pb_Surface, t, node);
    UpdatePathLabel();
    RowsDirty = 1;
    for (int i = 0; i < RowTable.Count(); ++i) RowTable[i].Dirty = 1;
    FirstEditTick = GetTickCount();
}

void QuarnelMoldingObject::UpdateModelVersion() {
    if (ParamBlock) ParamBlock->SetValue(pb_ModelVersion, 0, QN_PARAMS_BLOCK_VERSION);
    RebuildAll();
}

int QuarnelMoldingObject::GetModelVersion() { return ParamBlock ? ParamBlock->GetInt(pb_ModelVersion, 0) : 0; }
