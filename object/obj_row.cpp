/*
 * Creates, moves and frees the resources of one row. The constructor allocates the helpers a row
 * starts with, while the other meshes and the path shape stay null until something fills them.
 * Both move operations go through TakeFrom, which empties the source's pointers and passes on the
 * Owner flag; that flag decides whether the destructor or a move assignment calls Release.
 */
#include "object/obj_row.h"

#include "hold.h"
#include "mesh.h"
#include "mnmesh.h"
#include "shape.h"
#include "object/knot.h"
#include "object/notify_mgr.h"

#include <utility>

namespace {

// Takes the pointer by reference so that it ends up null and a repeated Release skips it.
template <class T>
void DeleteTable(Tab<T>*& table) {
    if (!table) return;
    table->ZeroCount();
    delete table;
    table = nullptr;
}

void DeleteMesh(Mesh*& mesh) {
    if (!mesh) return;
    mesh->FreeAll();
    delete mesh;
    mesh = nullptr;
}

// Drops the watcher's reference and deletes it. Undo recording is kept out
// of it: releasing a row is bookkeeping, not an edit the user can undo.
void DeleteWatcher(QNNotifyMgr*& watcher) {
    if (!watcher) return;
    theHold.Suspend();
    watcher->ReleaseTarget();
    // Reset calls ReleaseTarget again, which finds no target, and then clears the callback and its
    // user data.
    watcher->Reset();
    delete watcher;
    watcher = nullptr;
    theHold.Resume();
}

}  // namespace

QN_ObjROW::QN_ObjROW()
    : EmptyMesh(new Mesh),
      Watcher(new QNNotifyMgr),
      PolyPieces(new Tab<MNMesh>),
      MeshPieces(new Tab<Mesh>),
      Knots(new Tab<QN_Knot>),
      KnotsForClone(new Tab<QN_Knot>),
      KnotsForDeform(new Tab<QN_Knot>),
      LinkCandidates(new Tab<INode*>),
      MaterialIDMap(new Tab<std::uint16_t>) {}

QN_ObjROW::QN_ObjROW(QN_ObjROW&& other) noexcept { TakeFrom(other); }

QN_ObjROW& QN_ObjROW::operator=(QN_ObjROW&& other) noexcept {
    // On a self-move, Release would free the row's own resources and TakeFrom would then clear its
    // Owner flag.
    if (this != &other) {
        // The old resources must go first, since TakeFrom overwrites the pointers without freeing
        // anything.
        if (Owner) Release();
        TakeFrom(other);
    }
    return *this;
}

QN_ObjROW::~QN_ObjROW() {
    if (Owner) Release();
}

void QN_ObjROW::TakeFrom(QN_ObjROW& o) noexcept {
    Node = o.Node;
    SourceChanged = o.SourceChanged;
    // This alias stays valid after the move: the meshes keep their addresses and only the pointers
    // to them change hands.
    ActiveMesh = std::exchange(o.ActiveMesh, nullptr);
    FullMesh = std::exchange(o.FullMesh, nullptr);
    BasicMesh = std::exchange(o.BasicMesh, nullptr);
    BoxProxyMesh = std::exchange(o.BoxProxyMesh, nullptr);
    EmptyMesh = std::exchange(o.EmptyMesh, nullptr);
    MeasuredSize = o.MeasuredSize;
    LockedSize = o.LockedSize;
    LastOffset = o.LastOffset;
    PathScale = o.PathScale;
    ResultMesh = std::exchange(o.ResultMesh, nullptr);
    Dirty = o.Dirty;
    WatchedChange = o.WatchedChange;
    Built = o.Built;
    BuildCost = o.BuildCost;
    Watcher = std::exchange(o.Watcher, nullptr);
    MaterialIDModulus = o.MaterialIDModulus;
    CornerCut = o.CornerCut;
    CutTypeIsOne = o.CutTypeIsOne;
    ResultStale = o.ResultStale;
    SourcePivot = o.SourcePivot;
    PolyPieces = std::exchange(o.PolyPieces, nullptr);
    MeshPieces = std::exchange(o.MeshPieces, nullptr);
    PathShape = std::exchange(o.PathShape, nullptr);
    Knots = std::exchange(o.Knots, nullptr);
    KnotsForClone = std::exchange(o.KnotsForClone, nullptr);
    KnotsForDeform = std::exchange(o.KnotsForDeform, nullptr);
    LinkCandidates = std::exchange(o.LinkCandidates, nullptr);
    MaterialIDMap = std::exchange(o.MaterialIDMap, nullptr);
    BuildStatus = o.BuildStatus;
    // The resources now belong to this record; the source frees nothing.
    Owner = o.Owner;
    o.Owner = 0;
}

void QN_ObjROW::Release() {
    // The watcher goes first, so no notification from the source node can arrive through it while
    // the rest is being freed.
    DeleteWatcher(Watcher);

    DeleteMesh(ResultMesh);
    if (PathShape) {
        delete PathShape;
        PathShape = nullptr;
    }
    DeleteMesh(FullMesh);
    DeleteMesh(BasicMesh);
    DeleteMesh(BoxProxyMesh);
    DeleteMesh(EmptyMesh);
    // Its mesh was one of the four just deleted, so the alias is only cleared.
    ActiveMesh = nullptr;

    DeleteTable(MaterialIDMap);

    if (PolyPieces) {
        // A piece that fails to free stops the clearing; emptying the table
        // still destroys every piece.
        try {
            for (int i = 0; i < PolyPieces->Count(); ++i) (*PolyPieces)[i].ClearAndFree();
        } catch (...) {
        }
        DeleteTable(PolyPieces);
    }
    if (MeshPieces) {
        for (int i = 0; i < MeshPieces->Count(); ++i) (*MeshPieces)[i].FreeAll();
        DeleteTable(MeshPieces);
    }

    DeleteTable(Knots);
    DeleteTable(KnotsForClone);
    DeleteTable(KnotsForDeform);
    DeleteTable(LinkCandidates);
}
