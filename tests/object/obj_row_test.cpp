#include "object/obj_row.h"

#include "hold.h"
#include "mesh.h"
#include "mnmesh.h"
#include "shape.h"
#include "object/knot.h"
#include "object/notify_mgr.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

// Gives every owned field something to free, so that a double free or a
// leak shows under the sanitizers.
void Fill(QN_ObjROW& row, int seed) {
    row.FullMesh = new Mesh;
    row.FullMesh->setNumVerts(3 + seed);
    row.BasicMesh = new Mesh;
    row.BoxProxyMesh = new Mesh;
    row.ResultMesh = new Mesh;
    row.ResultMesh->setNumFaces(2);
    row.ActiveMesh = row.FullMesh;
    row.PathShape = new BezierShape;
    row.PolyPieces->Append(MNMesh());
    row.MeshPieces->Append(Mesh());
    (*row.MeshPieces)[0].setNumVerts(5);
    row.Knots->Append(QN_Knot());
    row.KnotsForClone->Append(QN_Knot());
    row.KnotsForDeform->Append(QN_Knot());
    row.LinkCandidates->Append(nullptr);
    row.MaterialIDMap->Append((std::uint16_t)seed);
    row.BuildCost = seed;
}

bool OwnsNothing(const QN_ObjROW& r) {
    return !r.ActiveMesh && !r.FullMesh && !r.BasicMesh && !r.BoxProxyMesh && !r.EmptyMesh && !r.ResultMesh &&
           !r.Watcher && !r.PolyPieces && !r.MeshPieces && !r.PathShape && !r.Knots && !r.KnotsForClone &&
           !r.KnotsForDeform && !r.LinkCandidates && !r.MaterialIDMap;
}

}  // namespace

TEST(ObjRow, NewRowHasItsWatcherEmptyMeshAndTables) {
    QN_ObjROW row;
    EXPECT_NE(row.Watcher, nullptr);
    ASSERT_NE(row.EmptyMesh, nullptr);
    EXPECT_EQ(row.EmptyMesh->getNumVerts(), 0);
    for (const void* t : {(const void*)row.PolyPieces, (const void*)row.MeshPieces, (const void*)row.Knots,
                          (const void*)row.KnotsForClone, (const void*)row.KnotsForDeform,
                          (const void*)row.LinkCandidates, (const void*)row.MaterialIDMap})
        EXPECT_NE(t, nullptr);
    EXPECT_EQ(row.ActiveMesh, nullptr);
    EXPECT_EQ(row.Owner, 1);
}

TEST(ObjRow, ReleaseFreesEverythingOnceAndCanBeRepeated) {
    QN_ObjROW row;
    Fill(row, 1);
    row.Release();
    EXPECT_TRUE(OwnsNothing(row));
    row.Release();
    EXPECT_TRUE(OwnsNothing(row));
}

// Rows are created as temporaries and moved into the table; the table
// grows, moving its rows again. Every resource keeps exactly one owner.
TEST(ObjRow, RowsMoveThroughAGrowingTableWithoutSharingAnything) {
    Tab<QN_ObjROW> rows;
    for (int i = 0; i < 200; ++i) {
        QN_ObjROW temp;
        Fill(temp, i);
        Mesh* full = temp.FullMesh;
        rows.Append(std::move(temp));
        EXPECT_EQ(temp.Owner, 0);
        EXPECT_TRUE(OwnsNothing(temp));
        EXPECT_EQ(rows[i].FullMesh, full);
        EXPECT_EQ(rows[i].ActiveMesh, full);
        EXPECT_EQ(rows[i].Owner, 1);
    }
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(rows[i].BuildCost, i);
        EXPECT_EQ(rows[i].FullMesh->getNumVerts(), 3 + i);
        EXPECT_EQ((*rows[i].MaterialIDMap)[0], (std::uint16_t)i);
    }
    rows.Delete(10, 50);
    EXPECT_EQ(rows[10].BuildCost, 60);
    rows.ZeroCount();
}

TEST(ObjRow, MoveAssignmentReleasesWhatTheTargetHeld) {
    QN_ObjROW a, b;
    Fill(a, 1);
    Fill(b, 2);
    Mesh* bFull = b.FullMesh;
    a = std::move(b);
    EXPECT_EQ(a.FullMesh, bFull);
    EXPECT_EQ(a.BuildCost, 2);
    EXPECT_TRUE(OwnsNothing(b));
    a = std::move(a);
    EXPECT_EQ(a.FullMesh, bFull);
}

// A record that does not own its resources leaves them alone.
TEST(ObjRow, NonOwningRecordFreesNothingWhenDestroyed) {
    QN_ObjROW owner;
    {
        QN_ObjROW view;
        view.Release();
        view.FullMesh = owner.EmptyMesh;
        view.Owner = 0;
    }
    EXPECT_EQ(owner.EmptyMesh->getNumVerts(), 0);
}

namespace {
// Records whether undo recording was suspended while the row let go of it.
class RecordingWatcher : public QNNotifyMgr {
public:
    int* suspendedOnRelease;
    explicit RecordingWatcher(int* out) : suspendedOnRelease(out) {}
    int ReleaseTarget() override {
        *suspendedOnRelease = theHold.IsSuspended();
        return QNNotifyMgr::ReleaseTarget();
    }
};
}  // namespace

// Dropping the watcher's reference is bookkeeping: it must not land in the
// user's undo history.
TEST(ObjRow, WatcherIsReleasedWithUndoRecordingSuspended) {
    int suspended = -1;
    {
        QN_ObjROW row;
        delete row.Watcher;
        row.Watcher = new RecordingWatcher(&suspended);
    }
    EXPECT_TRUE(suspended);
    EXPECT_FALSE(theHold.IsSuspended());
}
