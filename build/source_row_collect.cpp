// A row's source geometry: collecting the candidate meshes from the row's
// node, measuring the source, and rebuilding the row's own result mesh from
// its pieces.
#include "build/combine_meshes.h"
#include "build/node_mesh.h"
#include "build/row_source_meshes.h"
#include "build/transform_mesh.h"
#include "hold.h"
#include "object/node_validity.h"
#include "object/params_block.h"
#include "object/quarnel_molding_object.h"
#include "object/row_evaluation.h"

namespace {

// The block's change messages stay off for the programmatic writes of a
// build and come back as they were.
class MutedBlock {
public:
    explicit MutedBlock(IParamBlock2* pb) : pb_(pb), was_(pb ? pb->NotificationsEnabled() : FALSE) {
        if (pb_) pb_->EnableNotifications(FALSE);
    }
    ~MutedBlock() {
        if (pb_) pb_->EnableNotifications(was_);
    }
    MutedBlock(const MutedBlock&) = delete;
    MutedBlock& operator=(const MutedBlock&) = delete;

private:
    IParamBlock2* pb_;
    BOOL was_;
};

INode* NodeListEntry(IParamBlock2* pb, int row, TimeValue t) {
    if (!pb || row < 0 || row >= pb->Count(pb_NodeList)) return nullptr;
    INode* node = nullptr;
    Interval iv = FOREVER;
    if (!pb->GetValue(pb_NodeList, t, node, iv, row)) return nullptr;
    return node;
}

// Takes a fetched mesh into the row: the fetched mesh itself when the row
// may own it, else a copy.
Mesh* AdoptMesh(Mesh* fetched, int needDelete) {
    if (!fetched) return nullptr;
    return needDelete ? fetched : new Mesh(*fetched);
}

}  // namespace

void QuarnelMoldingObject::CollectSourceRow(int row, TimeValue t, bool skipEvaluation, bool fullQuality) {
    if (row < 0 || row >= RowTable.Count()) return;
    if (!skipEvaluation) EvaluateParameters(t, row);
    else Settings.Preview = QN_Preview::Full;

    QN_ObjROW& r = RowTable[row];
    r.Node = NodeListEntry(ParamBlock, row, t);
    if (!inode_is_valid(r.Node)) {
        r.Node = nullptr;
        return;
    }

    if (r.Watcher) {
        theHold.Suspend();
        r.Watcher->SetCallback(WatchedRefNotifyProc, this);
        r.Watcher->ReleaseTarget();
        r.Watcher->SetTarget(r.Node);
        theHold.Resume();
    }

    // The full mesh at the requested quality with the pivot; the basic copy
    // and the box proxy made from it, outside full quality.
    const int preview = Settings.Preview;
    QN_RowSettings fetch = Settings;
    fetch.Preview = QN_Preview::Full;
    int fullDelete = 0, basicDelete = 0, boxDelete = 0;
    Mesh* full = GetNodeMesh(r.Node, t, fullDelete, fetch, fullQuality, &r.SourcePivot, nullptr);
    Mesh* basic = nullptr;
    Mesh* box = nullptr;
    if (full) {
        fetch.Preview = QN_Preview::BasicCopy;
        basic = GetNodeMesh(r.Node, t, basicDelete, fetch, false, nullptr, full);
        fetch.Preview = QN_Preview::BoxProxy;
        box = GetNodeMesh(r.Node, t, boxDelete, fetch, false, nullptr, full);
    }
    Settings.Preview = preview;

    // The old candidates go; ActiveMesh never points into a freed mesh.
    if (r.ActiveMesh && r.ActiveMesh != r.EmptyMesh) r.ActiveMesh = nullptr;
    DeleteOwnedMesh(r.FullMesh);
    DeleteOwnedMesh(r.BasicMesh);
    DeleteOwnedMesh(r.BoxProxyMesh);

    if (!full) {
        r.MeasuredSize = Point3(50.0f, 50.0f, 50.0f);
        r.SourceChanged = 1;
        return;
    }
    r.FullMesh = AdoptMesh(full, fullDelete);
    r.BasicMesh = AdoptMesh(basic, basicDelete);
    r.BoxProxyMesh = AdoptMesh(box, boxDelete);
    r.MeasuredSize = MeshBoxSize(*r.FullMesh);
    SelectRowActiveMesh(&RowTable, row, Settings, fullQuality);
    r.SourceChanged = 0;
}

void QuarnelMoldingObject::UpdateObjectSize(int row, TimeValue t, bool) {
    if (row < 0 || row >= RowTable.Count() || !ParamBlock) return;
    EvaluateParameters(t, row);
    if (!Settings.Evaluated) return;
    QN_RowSettings fetch = Settings;
    fetch.Preview = QN_Preview::Full;
    int needDelete = 0;
    Mesh* mesh = GetNodeMesh(RowTable[row].Node, t, needDelete, fetch, false, nullptr, nullptr);
    if (!mesh) return;
    const Point3 size = MeshBoxSize(*mesh);
    RowTable[row].MeasuredSize = size;
    {
        MutedBlock muted(ParamBlock);
        ParamBlock->SetValue(pb_MeasuredSizes, t, size, row);
    }
    ReleaseNodeMesh(mesh, needDelete);
}

void QuarnelMoldingObject::StoreMeasuredSize(Point3 size, TimeValue t, int row) {
    if (row < 0 || row >= RowTable.Count() || !ParamBlock) return;
    QN_ObjROW& r = RowTable[row];
    MutedBlock muted(ParamBlock);
    if (size.x != r.MeasuredSize.x || size.y != r.MeasuredSize.y || size.z != r.MeasuredSize.z)
        ParamBlock->SetValue(pb_MeasuredSizes, t, size, row);
    // Axes that keep the source size take the size the build read before
    // this call.
    for (int a = 0; a < 3; ++a) {
        if (!(TransformParams.TargetSize[a] < 0.0f)) continue;
        const float measured = r.MeasuredSize[a];
        ParamBlock->SetValue(QN_ROW_TAB(pb_Length + a), t, measured, row);
        if (row == SelectedRow) ParamBlock->SetValue((ParamID)(pb_Length + a), t, measured);
        TransformParams.TargetSize[a] = measured;
    }
}

float QuarnelMoldingObject::MeasureRowGeometry(int row, bool zeroRotation) {
    INode* node = NodeListEntry(ParamBlock, row, 0);
    if (!inode_is_valid(node)) return -1.0f;
    QN_RowSettings fetch;
    fetch.Preview = QN_Preview::Full;
    int needDelete = 0;
    Mesh* mesh = GetNodeMesh(node, 0, needDelete, fetch, false, nullptr, nullptr);
    if (!mesh) return -1.0f;
    float length = -1.0f;
    {
        QN_TransformMesh fit(mesh);
        ReadTransformParams(ParamBlock, fit.Params, row, 0);
        if (zeroRotation) fit.Params.Rotation = Point3(0.0f, 0.0f, 0.0f);
        fit.StartAtZeroX = true;
        fit.Transform();
        length = fit.GetSize().x;
    }
    ReleaseNodeMesh(mesh, needDelete);
    return length;
}

void QuarnelMoldingObject::RebuildRowSourceMesh(int row) {
    if (row < 0 || row >= RowTable.Count()) return;
    QN_ObjROW& r = RowTable[row];
    if (!r.ResultStale || !r.MeshPieces || r.MeshPieces->Count() == 0) return;
    r.ResultStale = 0;
    DeleteOwnedMesh(r.ResultMesh);
    r.ResultMesh = new Mesh;
    Tab<Mesh*> pieces;
    pieces.SetCount(r.MeshPieces->Count());
    for (int i = 0; i < r.MeshPieces->Count(); ++i) pieces[i] = &(*r.MeshPieces)[i];
    CombineMeshes(r.ResultMesh, std::move(pieces), true);
}
