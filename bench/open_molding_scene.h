// The set-up the rollout benchmarks share: a molding object in a session,
// its sources appended as rows, opened in the modify panel with the
// plug-in's module attached. Each benchmark adds its own sources and
// settings between NewMoldingObject and OpenInModifyPanel.
#pragma once
#include <algorithm>
#include <string>
#include <vector>

#include "attach_plugin.h"
#include "hold.h"
#include "host_core.h"
#include "object/params_block.h"
#include "object/quarnel_molding_object.h"
#include "session.h"
#include "triobj.h"

// A source node of one face: the right triangle (0,0,0), (10,0,0), (0,10,0).
inline INode* MakeTriangleNode(qnhost::Session& session, const std::wstring& name) {
    TriObject* tri = CreateNewTriObject();
    Mesh& m = tri->GetMesh();
    m.setNumVerts(3);
    m.verts[1] = Point3(10, 0, 0);
    m.verts[2] = Point3(0, 10, 0);
    m.setNumFaces(1);
    m.faces[0].setVerts(0, 1, 2);
    return session.CreateNode(tri, name.c_str());
}

// `count` nodes named prefix0, prefix1, ..., each made by make(session, name).
template <class MakeNode>
std::vector<INode*> MakeNodes(qnhost::Session& session, int count, const wchar_t* prefix, MakeNode make) {
    std::vector<INode*> nodes;
    nodes.reserve((size_t)std::max(0, count));
    for (int i = 0; i < count; ++i) nodes.push_back(make(session, prefix + std::to_wstring(i)));
    return nodes;
}

// A new molding object on a node named "Obj" with the module attached and
// the command panel in modify mode; it updates its UI on every change.
inline QuarnelMoldingObject* NewMoldingObject(qnhost::Session& session) {
    AttachPluginModule();
    HostCore::Get().SetCommandPanelTaskMode(TASK_MODE_MODIFY);
    auto* obj = new QuarnelMoldingObject();
    session.CreateNode(obj, L"Obj");
    obj->SetUpdateState(true, false);
    return obj;
}

// The nodes appended as the object's rows.
inline void AppendRows(QuarnelMoldingObject* obj, const std::vector<INode*>& nodes) {
    if (!nodes.empty()) obj->ParamBlock->Append(pb_NodeList, (int)nodes.size(), nodes.data());
}

// The object's rollouts opened in the modify panel, with no undo history
// left from the set-up.
inline void OpenInModifyPanel(qnhost::Session& session, QuarnelMoldingObject* obj) {
    session.BeginEdit(obj, 0);
    theHold.Reset();
}
