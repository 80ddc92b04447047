// One row per source node: everything the object keeps for that source
// between builds. A row owns its meshes, piece and knot tables, path shape,
// material-ID remap and reference watcher, and frees them in Release. Rows
// live by value in the object's row table; they move (the moved-from row
// owns nothing afterwards) and are never duplicated.
#pragma once
#include "maxtypes.h"
#include "point3.h"
#include "tab.h"
#include "win_types.h"
#include <cstdint>

#include "object/row_build_status.h"

class INode;
class Mesh;
class MNMesh;
class BezierShape;
class QNNotifyMgr;
class QN_Knot;

class QN_ObjROW {
public:
    INode* Node = nullptr;              // the row's entry of "NodeList"; not owned
    BYTE SourceChanged = 1;             // collect again from the node before the next build
    Mesh* ActiveMesh = nullptr;         // one of the four candidates below; never freed through this
    Mesh* FullMesh = nullptr;           // copy of the node's mesh
    Mesh* BasicMesh = nullptr;          // basic copy ("Preview" 1)
    Mesh* BoxProxyMesh = nullptr;       // box proxy ("Preview" 2)
    Mesh* EmptyMesh = nullptr;          // "Preview" 3 and non-renderable full-quality rows
    Point3 MeasuredSize;                // measured size of the source
    Point3 LockedSize;                  // the row's copy of its "LockedSizes" entry
    Point3 LastOffset;                  // offsets of the last build, handed to linked rows
    float PathScale = 1.0f;             // Scale of the last path object
    Mesh* ResultMesh = nullptr;         // the row's result mesh
    BYTE Dirty = 1;                     // the row must be built again
    BYTE WatchedChange = 0;             // a watched geometry change dirtied the row
    BYTE Built = 0;                     // a build has completed at least once
    int BuildCost = 0;                  // milliseconds
    QNNotifyMgr* Watcher = nullptr;     // reference watcher on the source node
    std::uint16_t MaterialIDModulus = 1;
    int CornerCut = -1;                 // 1 when the last clone build cut corners with offsets
    BYTE CutTypeIsOne = 0;              // "CutType" was 1 at the last build
    BYTE ResultStale = 1;               // ResultMesh does not yet hold the row's pieces
    Point3 SourcePivot;                 // the node's pivot in the fetched mesh's coordinates
    Tab<MNMesh>* PolyPieces = nullptr;  // pieces of a full-quality deform build
    Tab<Mesh>* MeshPieces = nullptr;    // pieces of a viewport deform build and of clone builds
    BezierShape* PathShape = nullptr;   // working shape of the last path object
    Tab<QN_Knot>* Knots = nullptr;      // knots of the last deform build, or handed over
    Tab<QN_Knot>* KnotsForClone = nullptr;   // placements of the last clone build
    Tab<QN_Knot>* KnotsForDeform = nullptr;  // placements and path knots, sorted
    Tab<INode*>* LinkCandidates = nullptr;   // rows the geometry may be taken from
    Tab<std::uint16_t>* MaterialIDMap = nullptr;  // material-ID remap of the source
    BYTE Owner = 1;                     // this record releases what it points to
    QN_RowBuildStatus BuildStatus;      // what the row's last build gave (written by the build)

    // A row with the defaults above: a new watcher, an empty EmptyMesh and
    // seven empty tables.
    QN_ObjROW();
    // Takes over everything other owns; other is left owning nothing.
    QN_ObjROW(QN_ObjROW&& other) noexcept;
    QN_ObjROW& operator=(QN_ObjROW&& other) noexcept;
    QN_ObjROW(const QN_ObjROW&) = delete;
    QN_ObjROW& operator=(const QN_ObjROW&) = delete;
    // Releases when Owner is set.
    ~QN_ObjROW();

    // Frees everything the row owns and nulls each pointer; a second call
    // does nothing.
    void Release();

private:
    void TakeFrom(QN_ObjROW& other) noexcept;
};
