// What the last build of one row gave, and why a row gave no geometry.
//
// The build pipeline writes a row's status at the end of each build of that
// row (and every row's status when the build stops before the rows, for
// example for want of a path). Whoever drives the object from outside (the
// command-line driver, a script) reads it through the object's row build
// report, an interface the object hands out by ID like any other host
// interface, so no caller needs the object's class.
#pragma once
#include "baseinterface.h"
#include "maxtypes.h"

// Interface ID of the object's row build report.
#define QN_ROW_BUILD_REPORT_INTERFACE_ID Interface_ID(0x5D1A2F63, 0x0B7E4C19)

enum class QN_RowBuildOutcome : int {
    NotBuilt = 0,         // no build has reached the row yet
    Built = 1,            // the row gave geometry (Faces of them)
    NoPath = 2,           // "Surface" holds no usable shape
    PathWithoutVertices = 3,
    InvalidSource = 4,    // the row's node is not a valid scene node
    NoSourceMesh = 5,     // the source gave no mesh, or one without faces
    NotRenderable = 6,    // a full-quality build of a row with "isRenderable" off
    FaceLimit = 7,        // the strip would need NeededFaces faces, more than FaceLimit
    NothingPlaced = 8,    // the engine ran and placed nothing along the path
};

struct QN_RowBuildStatus {
    QN_RowBuildOutcome Outcome = QN_RowBuildOutcome::NotBuilt;
    long long Faces = 0;        // faces the row gave in its last build
    long long NeededFaces = 0;  // FaceLimit: the faces the build would have needed
    long long FaceLimit = 0;    // FaceLimit: the engine's limit
};

// The object's row build report: one status per row, in row order.
class IQN_RowBuildReport : public BaseInterface {
public:
    Interface_ID GetID() override { return QN_ROW_BUILD_REPORT_INTERFACE_ID; }
    virtual int RowCount() = 0;
    // The status of row `row`; NotBuilt for a row that does not exist.
    virtual QN_RowBuildStatus RowBuildStatus(int row) = 0;
};
