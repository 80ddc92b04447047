// The functions of the script interface "mxs": the batch bracket with its
// super hold, row selection, adding, removing and replacing source nodes,
// the path, and the model version.
#include "build/row_source_meshes.h"
#include "maxapi.h"
#include "object/params_block.h"
#include "object/quarnel_molding_object.h"
#include "object/rollup_dlg_procs.h"
#include "plugin/quarnel_morlex.h"
#include "win_kernel32.h"

namespace {

// The labels of the batch's undo step and of a removal.
constexpr int kScriptUpdateString = 1630;
constexpr int kRemoveSourceString = 17;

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

}  // namespace

void QuarnelMoldingObject::BeginUpdate() {
    // The batch's super hold is the script's own, apart from the object's
    // nested brackets, whose holds inside the batch go into it. One batch at
    // a time: a second super hold would stay open and swallow every later
    // undo record.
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
    // Only a hold opened here is accepted: while holds are suppressed (the
    // host deleting nodes) nothing opens, and an outer hold of the object's
    // must stay open.
    const int depth = HoldDepth;
    HoldBegin(false);
    SelectedRow = index;
    ParamBlock->SetValue(pb_SelectedNodeIndex, t, index);
    if (HoldDepth > depth) HoldAccept(nullptr);
    UpdateUIFromSelectedNode(t, false);
    GetRollupDlgProc(QN_ROLLOUT_BASE_PARAMS)->SelectNodeListRow(index);
    UIDirty = 1;
    RefreshRowRollouts(t);
    GetRollupDlgProc(QN_ROLLOUT_PARAMS)->FillSelectionSetCombo();
    RedrawObject(t);
}

void QuarnelMoldingObject::AddNodes(Tab<INode*>* nodes) {
    if (!nodes || !ParamBlock) return;
    Unsuspended scope(*this);
    for (int i = 0; i < nodes->Count(); ++i) {
        INode* node = (*nodes)[i];
        if (Validator.Admits(node, QN_NodeRole::Source)) ParamBlock->Append(pb_NodeList, 1, &node);
    }
}

void QuarnelMoldingObject::RemoveNodes(Tab<int>* indexes) {
    if (!indexes || !ParamBlock) return;
    Unsuspended scope(*this);
    // From the highest index down, so the rest stay valid; the caller's
    // table is left as it was.
    Tab<int> order(*indexes);
    order.Sort(CompareIndexDescending);
    // All the removals are one undo step, the list entries with the rows'
    // table entries: without a hold of its own, undo would bring back only
    // the table entries that each row's deletion records, and the tables
    // would no longer match the list.
    const int depth = HoldDepth;
    HoldBegin(false);
    int last = -1;
    for (int k = 0; k < order.Count(); ++k) {
        const int i = order[k];
        if (i < 0 || i >= ParamBlock->Count(pb_NodeList) || i == last) continue;
        ParamBlock->Delete(pb_NodeList, i, 1);
        last = i;
    }
    if (HoldDepth > depth) HoldAccept(GetString(kRemoveSourceString));
}

void QuarnelMoldingObject::ReplaceNode(INode* node, int index, bool resetSize) {
    if (index < 0 || !ParamBlock) return;
    Unsuspended scope(*this);
    const TimeValue t = CurrentTime();
    // The row table may be shorter than the node list (appends made while
    // suspended): both bound the index.
    if (index < ParamBlock->Count(pb_NodeList) && index < RowTable.Count() && Validator.Admits(node, QN_NodeRole::Source, index)) {
        ParamBlock->SetValue(pb_NodeList, t, node, index);
        RowTable[index].Node = nullptr;
        CollectSourceRow(index, t, false, false);
        BuildMultiMaterial();
        RemapRowMaterialIDs(&RowTable, CombinedMaterialOn != 0, index);
        if (resetSize)
            ResetRowSize(index, t);
        else
            UpdateObjectSize(index, t);
        PropagateDirtyRows(t, index, 0);
    }
    if (SelectedRow >= 0 && SelectedRow < RowTable.Count()) UpdateUIFromSelectedNode(t, true);
    BuildMesh(t, -1, false);
}

void QuarnelMoldingObject::SetPath(INode* node) {
    if (!ParamBlock || (node && !Validator.Admits(node, QN_NodeRole::Path))) return;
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
