// Object conversion: the default answers, the standard objects, render meshes.
#include <gtest/gtest.h>

#include <memory>

#include "polyobj.h"
#include "session.h"
#include "splshape.h"
#include "triobj.h"

namespace {

// A geometric object that converts only to a triangle mesh (a new one each time).
class Converting : public GeomObject {
public:
    Class_ID ClassID() override { return Class_ID(0x4242, 0); }
    ObjectState Eval(TimeValue) override { return ObjectState(this); }
    // The triangle mesh is added to what the base class accepts; the object's own class still goes
    // through Object.
    int CanConvertToType(Class_ID c) override { return c == triObjectClassID || Object::CanConvertToType(c); }
    Object* ConvertToType(TimeValue t, Class_ID c) override {
        if (c != triObjectClassID) return Object::ConvertToType(t, c);
        TriObject* tri = CreateNewTriObject();
        tri->GetMesh().setNumVerts(3);
        tri->GetMesh().setNumFaces(1);
        tri->GetMesh().faces[0].setVerts(0, 1, 2);
        return tri;
    }
};

TEST(ObjectConversion, DefaultConvertsOnlyToTheObjectsOwnClass) {
    qnhost::Session session;
    Converting obj;
    EXPECT_TRUE(obj.CanConvertToType(obj.ClassID()));
    // Converting to the object's own class hands back the object itself, so a caller has to
    // compare the result with the source before deleting it.
    EXPECT_EQ(obj.ConvertToType(0, obj.ClassID()), &obj);
    EXPECT_FALSE(obj.CanConvertToType(polyObjectClassID));
    EXPECT_EQ(obj.ConvertToType(0, polyObjectClassID), nullptr);

    Tab<Class_ID> classes;
    Tab<MSTR*> names;
    // The object's own class is not listed, only the mesh type it converts to. The name strings
    // are allocated for the caller, hence the deletes below.
    obj.GetCollapseTypes(classes, names);
    ASSERT_EQ(classes.Count(), 1);
    EXPECT_EQ(classes[0], triObjectClassID);
    EXPECT_EQ(*names[0], MSTR(L"Editable Mesh"));
    for (MSTR* n : names) delete n;
}

TEST(ObjectConversion, DefaultRenderMeshIsACopyTheCallerDeletes) {
    qnhost::Session session;
    Converting obj;
    View view;
    BOOL needDelete = FALSE;
    // needDelete starts FALSE, so TRUE must come from the call; it means the mesh is the caller's,
    // which is why a unique_ptr takes it.
    std::unique_ptr<Mesh> m(obj.GetRenderMesh(0, nullptr, view, needDelete));
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(needDelete);
    EXPECT_EQ(m->getNumFaces(), 1);

    // A triangle-mesh object hands out its own mesh.
    TriObject* tri = CreateNewTriObject();
    // needDelete is still TRUE from the call above, so this also shows that the call writes FALSE
    // and does not leave the flag alone. The mesh belongs to tri and goes with it.
    EXPECT_EQ(tri->GetRenderMesh(0, nullptr, view, needDelete), &tri->GetMesh());
    EXPECT_FALSE(needDelete);
    tri->DeleteMe();
}

TEST(ObjectConversion, PolygonObjectConvertsToANewTriangleMesh) {
    qnhost::Session session;
    PolyObject* poly = CreateEditablePolyObject();
    // The bits of i give the corners (0,0), (1,0), (0,1), (1,1). The quad lists them as 0, 1, 3, 2
    // to walk round the square; 0, 1, 2, 3 would cross itself.
    for (int i = 0; i < 4; ++i) poly->GetMesh().NewVert(Point3((float)(i & 1), (float)(i >> 1), 0));
    poly->GetMesh().NewQuad(0, 1, 3, 2);
    int faces = 0, verts = 0;
    ASSERT_TRUE(poly->PolygonCount(0, faces, verts));
    EXPECT_EQ(faces, 1);
    EXPECT_EQ(verts, 4);
    ASSERT_TRUE(poly->CanConvertToType(triObjectClassID));
    Object* tri = poly->ConvertToType(0, triObjectClassID);
    ASSERT_NE(tri, poly);
    // One four-sided polygon splits into 4 - 2 = 2 triangles.
    EXPECT_EQ(static_cast<TriObject*>(tri)->GetMesh().getNumFaces(), 2);
    Box3 box;
    tri->GetDeformBBox(0, box);
    EXPECT_EQ(box.pmax, Point3(1, 1, 0));
    tri->DeleteMe();
    poly->DeleteMe();
}

TEST(ObjectConversion, SplineShapeIsAShapeThatIsNoGeometrySource) {
    qnhost::Session session;
    SplineShape* s = new SplineShape;
    EXPECT_TRUE(s->IsSubClassOf(splineShapeClassID));
    EXPECT_TRUE(s->CanConvertToType(splineShapeClassID));
    EXPECT_FALSE(s->CanConvertToType(triObjectClassID));
    EXPECT_EQ(s->SuperClassID(), (SClass_ID)SHAPE_CLASS_ID);
    EXPECT_EQ(s->NumberOfCurves(0), 0);
    EXPECT_EQ(s->InterpCurve3D(0, 3, 0.5f), Point3(0, 0, 0));  // a curve that is not there
    s->DeleteMe();
}

}  // namespace
