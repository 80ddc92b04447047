// A small scene for the molding object's tests: box sources, a path spline
// shape with a named vertex selection set, and a molding object in a node.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "object/params_block.h"
#include "object/quarnel_molding_object.h"
#include "session.h"
#include "shape.h"
#include "splshape.h"
#include "support/spline_fixtures.h"
#include "triobj.h"

namespace moldtest {

// A build-cost clock that advances by `stepMs` at every reading, so that each
// row build (timed between two readings) lasts exactly that long.
inline QN_BuildCostClock SteppingCostClock(long long stepMs) {
    auto readings = std::make_shared<long long>(0);
    return [readings, stepMs] { return (*readings)++ * stepMs * 1000; };
}

// A node holding a triangle-mesh box of the given size.
inline INode* MakeBoxNode(qnhost::Session& s, const MCHAR* name, Point3 size = Point3(10, 20, 30)) {
    TriObject* tri = CreateNewTriObject();
    Mesh& m = tri->GetMesh();
    m.setNumVerts(8);
    for (int i = 0; i < 8; ++i)
        m.verts[i] = Point3((i & 1) ? size.x : 0.0f, (i & 2) ? size.y : 0.0f, (i & 4) ? size.z : 0.0f);
    m.setNumFaces(2);
    m.faces[0].setVerts(0, 1, 2);
    m.faces[1].setVerts(4, 5, 6);
    return s.CreateNode(tri, name);
}

// A spline shape of the given splines. The named set "Knot1" selects knot 1
// of every spline; the current vertex selection selects knot 0 of spline 0.
inline SplineShape* MakePathShape(const std::vector<Spline3D>& splines) {
    auto* shape = new SplineShape;
    BezierShape& b = shape->shape;
    for (const Spline3D& sp : splines) b.AddSpline(new Spline3D(sp));
    b.UpdateSels();
    ShapeVSel named;
    named.SetSize(b);
    for (int s = 0; s < b.splineCount; ++s) named[s].Set(3 * 1 + 1);
    b.vselSet.AppendSet(named, 1, MSTR(L"Knot1"));
    b.vertSel.SetSize(b);
    b.vertSel[0].Set(3 * 0 + 1);
    return shape;
}

// A spline shape that counts how many of its kind are alive.
struct CountedShape : SplineShape {
    static inline int alive = 0;
    CountedShape() { ++alive; }
    ~CountedShape() override { --alive; }
};

inline CountedShape* MakeCountedShape(const std::vector<Spline3D>& splines) {
    auto* shape = new CountedShape;
    for (const Spline3D& sp : splines) shape->shape.AddSpline(new Spline3D(sp));
    shape->shape.UpdateSels();
    return shape;
}

// One molding object in a node "Obj", resumed as after a creation.
struct MoldingScene {
    qnhost::Session session;
    QuarnelMoldingObject* obj = nullptr;
    INode* objNode = nullptr;

    MoldingScene() {
        obj = new QuarnelMoldingObject();
        objNode = session.CreateNode(obj, L"Obj");
        obj->SetUpdateState(true, false);
    }
    IParamBlock2* pb() { return obj->ParamBlock; }
    // Appends a node to "NodeList" (the node-list accessor grows the tables).
    void AddRow(INode* node) { pb()->Append(pb_NodeList, 1, &node); }
    // Appends n box sources in one append, named "S0", "S1", ...
    void AddRows(int n) {
        std::vector<INode*> nodes;
        for (int i = 0; i < n; ++i)
            nodes.push_back(MakeBoxNode(session, (L"S" + std::to_wstring(i)).c_str()));
        pb()->Append(pb_NodeList, n, nodes.data());
    }
    INode* SetPath(const std::vector<Spline3D>& splines, const MCHAR* name = L"Path") {
        INode* path = session.CreateNode(MakePathShape(splines), name);
        pb()->SetValue(pb_Surface, 0, path);
        return path;
    }
};

// The indexes of the object's rows marked dirty, in order.
inline std::vector<int> DirtyRows(QuarnelMoldingObject* obj) {
    std::vector<int> out;
    for (int i = 0; i < obj->RowTable.Count(); ++i)
        if (obj->RowTable[i].Dirty) out.push_back(i);
    return out;
}

}  // namespace moldtest
