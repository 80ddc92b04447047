// The object-level benchmarks' scene: a molding object on the frame path,
// its rows appended one source mesh at a time.
#pragma once
#include "frame_path.h"
#include "object/params_block.h"
#include "object/quarnel_molding_object.h"
#include "session.h"
#include "triobj.h"

// A new molding object on a node named "Molding", updating on every change,
// with the frame path as its "Surface".
inline QuarnelMoldingObject* NewMoldingOnFramePath(qnhost::Session& session) {
    auto* obj = new QuarnelMoldingObject();
    session.CreateNode(obj, L"Molding");
    obj->SetUpdateState(true, false);
    obj->ParamBlock->SetValue(pb_Surface, 0, session.CreateNode(BenchFramePath(), L"Path"));
    return obj;
}

// A node of the mesh appended to "NodeList" as the object's next row.
inline void AppendMeshRow(qnhost::Session& session, QuarnelMoldingObject* obj, const Mesh& mesh) {
    TriObject* tri = CreateNewTriObject();
    tri->GetMesh() = mesh;
    INode* node = session.CreateNode(tri);
    obj->ParamBlock->Append(pb_NodeList, 1, &node);
}
