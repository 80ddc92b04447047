// A molding object whose meshes are put in place by hand, for the display,
// hit-test and bounding-box tests: row r's result mesh is a 10 x 10 grid at
// x = 30 r, and the viewport mesh holds every row's grid.
#pragma once
#include "Graphics/IDisplayManager.h"
#include "host/mesh_fixtures.h"
#include "host_input.h"
#include "tests/object/molding_fixture.h"
#include "viewport_driver.h"

namespace displaytest {

constexpr float kRowSpacing = 30.0f;

inline Mesh RowGrid(int r) {
    Mesh m = meshfix::Grid(10, 10, false);
    for (int v = 0; v < m.numVerts; ++v) m.verts[v].x += kRowSpacing * (float)r;
    return m;
}

struct DisplayScene : moldtest::MoldingScene {
    qnhost::ViewportDriver driver;

    DisplayScene() {
        qnhost::SetRetainedModeEnabled(true);
        qnhost::ReleaseAllKeys();
        driver.View().HostSetWire(false);
        driver.View().getGW()->HostSetView(Matrix3(), PROJ_PARALLEL, 1.0f, 640, 480);
    }
    ~DisplayScene() {
        qnhost::SetRetainedModeEnabled(true);
        qnhost::ReleaseAllKeys();
    }

    // n built, clean rows with their result meshes and the merged viewport
    // mesh, as a viewport build leaves them once the rows' meshes exist.
    void BuiltRows(int n) {
        AddRows(n);
        obj->SyncRowsWithNodeList();
        obj->ViewportMesh.FreeAll();
        for (int r = 0; r < n; ++r) {
            QN_ObjROW& row = obj->RowTable[r];
            row.Node = pb()->GetINode(pb_NodeList, 0, r);
            delete row.ResultMesh;
            row.ResultMesh = new Mesh(RowGrid(r));
            row.ResultStale = 0;
            row.Dirty = 0;
            row.Built = 1;
            row.SourceChanged = 0;
            Mesh merged = obj->ViewportMesh;
            Matrix3 id;
            MeshDelta md(merged);
            md.AttachMesh(merged, *row.ResultMesh, id, 0);
            md.Apply(merged);
            obj->ViewportMesh = merged;
        }
        obj->RowsDirty = 0;
        obj->UpdateRequested = 0;
        obj->FullRebuildRequested = 0;
        obj->LastNode = objNode;
        obj->OwnNode = objNode;
    }

    // The pixel over world (x, y) in the default top view.
    static IPoint2 Pixel(float x, float y) { return IPoint2((int)std::lround(320 + x), (int)std::lround(240 - y)); }
};

}  // namespace displaytest
