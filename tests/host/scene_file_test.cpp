// Whole-scene files: a scene of host classes saves and loads back equal; a
// damaged file is refused without touching the scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>

#include "class_directory.h"
#include "notify.h"
#include "scene_file.h"
#include "session.h"
#include "splshape.h"
#include "stdmat.h"
#include "triobj.h"

namespace {

// Builds an object that no node owns yet: handing it to CreateNode passes it to the scene, while a
// copy made only for comparison has to be freed with DeleteMe. The two faces differ in material id
// (3 and 5), smoothing group and edge visibility, so a loader that swapped or dropped face data
// would not compare equal.
TriObject* Box(float size) {
    TriObject* t = CreateNewTriObject();
    Mesh& m = t->GetMesh();
    m.setNumVerts(4);
    m.setNumFaces(2);
    m.verts[0] = Point3(0, 0, 0), m.verts[1] = Point3(size, 0, 0);
    m.verts[2] = Point3(size, size, 0), m.verts[3] = Point3(0, size, size);
    m.faces[0].setVerts(0, 1, 2), m.faces[0].setMatID(3), m.faces[0].setSmGroup(1);
    m.faces[1].setVerts(0, 2, 3), m.faces[1].setMatID(5), m.faces[1].setEdgeVis(1, 0);
    m.setNumTVerts(3);
    m.setNumTVFaces(2);
    m.setTVert(0, 0, 0, 0), m.setTVert(1, 1, 0, 0), m.setTVert(2, 1, 1, 0);
    // The second texture face runs 0, 2, 1, unlike its mesh face, so tvFace[1].t[2] is 1. The
    // round trip checks that number after loading.
    m.tvFace[0].setTVerts(0, 1, 2), m.tvFace[1].setTVerts(0, 2, 1);
    return t;
}

// Builds one closed spline of three knots and one open spline of two, so a load has to keep the
// knot count and the closed flag of each spline apart. Ownership is as for Box.
SplineShape* Path() {
    auto* s = new SplineShape;
    BezierShape& sh = s->GetShape();
    Spline3D* a = sh.NewSpline();
    a->AddKnot(SplineKnot(KTYPE_CORNER, LTYPE_LINE, Point3(0, 0, 0), Point3(0, 0, 0), Point3(0, 0, 0)));
    a->AddKnot(SplineKnot(KTYPE_BEZIER, LTYPE_CURVE, Point3(100, 0, 0), Point3(90, -5, 0), Point3(110, 5, 0), 2));
    a->AddKnot(SplineKnot(KTYPE_CORNER, LTYPE_CURVE, Point3(100, 100, 0), Point3(100, 100, 0), Point3(100, 100, 0)));
    a->SetClosed(1);
    Spline3D* b = sh.NewSpline();
    b->AddKnot(SplineKnot(KTYPE_CORNER, LTYPE_LINE, Point3(0, 0, 50), Point3(0, 0, 50), Point3(0, 0, 50)));
    b->AddKnot(SplineKnot(KTYPE_CORNER, LTYPE_LINE, Point3(0, 40, 50), Point3(0, 40, 50), Point3(0, 40, 50)));
    sh.UpdateSels();
    ShapeVSel set;
    // The set takes its size from the shape, so both splines need all their knots by now. Only
    // after this call do set[0] and set[1] exist to be written.
    set.SetSize(sh);
    // Each knot has three points: in-vector, knot, out-vector. Bit 4 is 3 * 1 + 1, the knot point
    // of knot 1, and bit 1 is the knot point of knot 0 in the second spline.
    set[0].Set(4);
    set[1].Set(1);
    sh.vselSet.AppendSet(set, 7, MSTR(L"A"));
    sh.InvalidateGeomCache();
    return s;
}

// GoogleTest makes a new fixture object for each test, so every test starts with its own session.
// The load functions take no session argument, yet the tests find the loaded nodes in this one.
class SceneFile : public ::testing::Test {
protected:
    qnhost::Session session;

    // A box with a Multi/Sub-Object material of two standard slots, a
    // second box (its child) sharing one of the slots, and a closed path.
    void Build() {
        INode* box = session.CreateNode(Box(10), L"Box001");
        INode* child = session.CreateNode(Box(2), L"Box 002");
        INode* path = session.CreateNode(Path(), L"Path");
        Matrix3 tm;
        tm.SetRow(3, Point3(1, 2, 3));
        box->SetNodeTM(0, tm);
        box->SetWireColor(0x00123456);
        box->AttachChild(child);
        path->Freeze(TRUE);
        StdMat2* red = NewDefaultStdMat();
        red->SetName(L"Red");
        red->SetDiffuse(Color(1.0f, 0.0f, 0.0f), 0);
        StdMat2* blue = NewDefaultStdMat();
        blue->SetName(L"Blue");
        MultiMtl* multi = NewDefaultMultiMtl();
        std::vector<Mtl*> spare;
        for (int i = 0; i < multi->NumSubMtls(); ++i) spare.push_back(multi->GetSubMtl(i));
        // The count is set before the slots are filled, so that indexes 0 and 1 are the whole
        // material. The round trip expects exactly two slots back.
        multi->SetNumSubMtls(2);
        MSTR n0(L"first"), n1(L"second");
        multi->SetSubMtlAndName(0, red, n0);
        multi->SetSubMtlAndName(1, blue, n1);
        multi->SetName(L"Combined");
        box->SetMtl(multi);
        // The red material is now referenced twice, by slot 0 and by the child. A loader that made
        // one material per reference would produce two objects and fail the pointer comparison
        // later.
        child->SetMtl(red);
        // Handles are kept as plain numbers because Reset takes the nodes away. Afterwards they
        // still serve as keys into nodeBySavedHandle.
        handles = {box->GetHandle(), child->GetHandle(), path->GetHandle()};
    }
    std::vector<ULONG> handles;
};

// Saves the built scene to memory, empties the session, loads the bytes and compares the result
// with freshly built objects. The originals cannot be used for the comparison, as they are gone
// after Reset.
TEST_F(SceneFile, HostClassesRoundTrip) {
    Build();
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(qnhost::SaveSceneToBytes(bytes, &error)) << error;
    // With the scene emptied first, any node found by name below must come from the bytes and not
    // from Build.
    session.Reset();
    ASSERT_TRUE(session.Nodes().empty());

    qnhost::SceneLoadResult res = qnhost::LoadSceneFromBytes(bytes);
    ASSERT_TRUE(res.ok) << res.error;
    ASSERT_EQ(res.nodes.size(), 3u);
    EXPECT_EQ(session.Nodes().size(), 3u);
    INode* box = session.FindNode(L"Box001");
    INode* child = session.FindNode(L"Box 002");
    INode* path = session.FindNode(L"Path");
    // The lines below dereference all three pointers, so a missing node has to end the test here.
    ASSERT_TRUE(box && child && path);
    // Saved handles map to the new nodes.
    EXPECT_EQ(res.nodeBySavedHandle[handles[0]], box);
    EXPECT_EQ(res.nodeBySavedHandle[handles[2]], path);

    EXPECT_EQ(box->GetNodeTM(0).GetTrans(), Point3(1, 2, 3));
    EXPECT_EQ(box->GetWireColor(), 0x00123456u);
    EXPECT_EQ(child->GetParentNode(), box);
    EXPECT_TRUE(path->IsFrozen());

    // The cast gives null if the loader made an object of another class, which the assertion turns
    // into a failure before the mesh is touched.
    auto* tri = dynamic_cast<TriObject*>(box->GetObjectRef());
    ASSERT_NE(tri, nullptr);
    Mesh& m = tri->GetMesh();
    // A second Box with the same size gives the expected values. It belongs to no node, so the
    // test frees it itself below.
    TriObject* want = Box(10);
    ASSERT_EQ(m.getNumVerts(), 4);
    ASSERT_EQ(m.getNumFaces(), 2);
    // The counts were asserted first because these loops index both meshes up to 4 vertices and 2
    // faces.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(m.verts[i], want->GetMesh().verts[i]);
    for (int i = 0; i < 2; ++i) EXPECT_TRUE(m.faces[i] == want->GetMesh().faces[i]);
    ASSERT_EQ(m.getNumTVerts(), 3);
    EXPECT_EQ(m.tvFace[1].t[2], 1u);
    want->DeleteMe();

    auto* shape = dynamic_cast<SplineShape*>(path->GetObjectRef());
    ASSERT_NE(shape, nullptr);
    SplineShape* wantShape = Path();
    BezierShape& sh = shape->GetShape();
    ASSERT_EQ(sh.splineCount, 2);
    for (int s = 0; s < 2; ++s) {
        Spline3D* a = sh.GetSpline(s);
        Spline3D* b = wantShape->GetShape().GetSpline(s);
        ASSERT_EQ(a->KnotCount(), b->KnotCount());
        EXPECT_EQ(a->Closed(), b->Closed());
        for (int k = 0; k < a->KnotCount(); ++k) EXPECT_TRUE(a->GetKnot(k) == b->GetKnot(k));
        // The length is a computed float, so it is compared within 0.001, while the knots
        // themselves must match exactly.
        EXPECT_NEAR(a->SplineLength(), b->SplineLength(), 1e-3f);
    }
    ASSERT_EQ(sh.vselSet.Count(), 1);
    EXPECT_EQ(std::wstring(*sh.vselSet.names[0]), L"A");
    EXPECT_EQ(sh.vselSet.ids[0], 7u);
    EXPECT_TRUE(sh.vselSet[0] == wantShape->GetShape().vselSet[0]);
    wantShape->DeleteMe();

    // The material graph keeps its sharing: the child's material is the
    // combined material's first slot.
    auto* multi = dynamic_cast<MultiMtl*>(box->GetMtl());
    ASSERT_NE(multi, nullptr);
    EXPECT_EQ(std::wstring(multi->GetName()), L"Combined");
    ASSERT_EQ(multi->NumSubMtls(), 2);
    MSTR slot;
    multi->GetSubMtlName(1, slot);
    EXPECT_EQ(std::wstring(slot), L"second");
    // This compares pointers, not names: two separate materials both called Red would fail here.
    EXPECT_EQ(multi->GetSubMtl(0), child->GetMtl());
    ASSERT_NE(child->GetMtl(), nullptr);
    EXPECT_EQ(std::wstring(child->GetMtl()->GetName()), L"Red");
    EXPECT_EQ(child->GetMtl()->GetDiffuse(), Color(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(std::wstring(multi->GetSubMtl(1)->GetName()), L"Blue");
}

// Takes the same scene through a real file, then removes the file and loads again to cover a path
// that does not exist.
TEST_F(SceneFile, SavesToAFileAndReadsItBack) {
    Build();
    // The process id in the name keeps test processes that run at the same time from writing to
    // each other's file.
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("scene_file_test_" + std::to_string(::getpid()) + ".qns");
    std::string error;
    ASSERT_TRUE(qnhost::SaveScene(file.wstring().c_str(), &error)) << error;
    session.Reset();
    qnhost::SceneLoadResult res = qnhost::LoadScene(file.wstring().c_str());
    EXPECT_TRUE(res.ok) << res.error;
    EXPECT_EQ(session.Nodes().size(), 3u);
    std::filesystem::remove(file);
    // A missing file has to come back as a result with ok false and a message, since the test
    // catches no exception.
    qnhost::SceneLoadResult missing = qnhost::LoadScene(file.wstring().c_str());
    EXPECT_FALSE(missing.ok);
    EXPECT_FALSE(missing.error.empty());
}

// Loads every proper prefix of the saved bytes, from 0 bytes up to one short of the full size. The
// full length is left out because it would load. The work grows with the square of the file size,
// so a larger scene in Build makes this test much slower.
TEST_F(SceneFile, EveryCutOfTheFileIsRefused) {
    Build();
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(qnhost::SaveSceneToBytes(bytes));
    session.Reset();
    for (size_t n = 0; n < bytes.size(); ++n) {
        std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + (long)n);
        qnhost::SceneLoadResult res = qnhost::LoadSceneFromBytes(cut);
        // An assertion stops at the first bad cut, so one loader fault does not print a failure
        // for each remaining length.
        ASSERT_FALSE(res.ok) << "cut at " << n;
        ASSERT_FALSE(res.error.empty());
        // The session was empty before the load, so any node here was left behind by a load that
        // had been refused.
        ASSERT_TRUE(session.Nodes().empty()) << "cut at " << n;
    }
}

// Each case overwrites four bytes in a copy of a good file, keeps the length, and looks for a
// piece of text in the error. Changing the chunk layout or the wording of an error means changing
// the table below.
TEST_F(SceneFile, DamagedFilesAreRefusedWithTheReason) {
    Build();
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(qnhost::SaveSceneToBytes(bytes));
    session.Reset();
    // Writes the value with its lowest byte first: 999, which is 0x3E7, becomes E7 03 00 00.
    auto put32 = [](std::vector<uint8_t>& b, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + (size_t)i] = (uint8_t)(v >> (8 * i));
    };
    // The first maker chunk follows the scene header (6) and the header chunk (6 + 8).
    const size_t entry = 6 + 14;
    // Checks that offset 20 really holds a maker chunk id, read low byte first. If the layout
    // moves, the test stops here and does not damage some unrelated bytes.
    ASSERT_EQ(bytes[entry] | (bytes[entry + 1] << 8), 0x2100);
    struct Case { const char* what; std::function<void(std::vector<uint8_t>&)> damage; const char* message; };
    // The offsets count from the start of the file. entry + 2 = 22 is the length just after the
    // two-byte chunk id, entry + 12 = 32 lies past two six-byte chunk headers, 6 + 6 = 12 is the
    // start of the header chunk's data, and entry + 30 = 50 is the reference index. The lambdas
    // capture entry and put32 by reference, so they must run inside this test.
    const Case cases[] = {
        {"a maker longer than the scene", [&](std::vector<uint8_t>& b) { put32(b, entry + 2, 0x80000000u | 0x7fffff00u); }, "damaged"},
        {"an unknown class", [&](std::vector<uint8_t>& b) { put32(b, entry + 6 + 6, 0xDEADBEEF); }, "unknown class"},
        {"not a scene", [&](std::vector<uint8_t>& b) { put32(b, 6 + 6, 0x11111111); }, "not a scene file"},
        {"a reference past the makers", [&](std::vector<uint8_t>& b) { put32(b, entry + 6 + 18 + 6, 999); }, "does not hold"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from the intact bytes, so damage from one case never adds to the next.
        std::vector<uint8_t> b = bytes;
        c.damage(b);
        qnhost::SceneLoadResult res = qnhost::LoadSceneFromBytes(b);
        EXPECT_FALSE(res.ok);
        EXPECT_NE(res.error.find(c.message), std::string::npos) << res.error;
        EXPECT_TRUE(session.Nodes().empty());
        // Clears the scene even after a failed expectation, so nodes left by one case cannot fail
        // the following ones.
        session.Reset();
    }
}

}  // namespace

namespace {

// Hear is a plain function without access to a fixture, so the codes go into one list that lives
// as long as the process. Whoever reads it has to clear it before the step under test.
std::vector<int>& Heard() {
    static std::vector<int> codes;
    return codes;
}
void Hear(void*, NotifyInfo* info) { Heard().push_back(info->intcode); }

// Runs save, open, merge, refused merge and refused open on one file, in that order, and checks
// the codes heard after each step. The node counts depend on the steps before them.
TEST_F(SceneFile, OpenMergeAndSaveSendTheFileNotifications) {
    const int codes[] = {NOTIFY_FILE_PRE_OPEN, NOTIFY_FILE_POST_OPEN, NOTIFY_FILE_OPEN_FAILED,
                         NOTIFY_FILE_PRE_MERGE, NOTIFY_FILE_POST_MERGE, NOTIFY_FILE_PRE_SAVE,
                         NOTIFY_FILE_POST_SAVE, NOTIFY_SCENE_ADDED_NODE};
    for (int c : codes) RegisterNotification(&Hear, nullptr, c);
    Build();
    // Build itself adds nodes while Hear is registered, so those notices are dropped before the
    // first check.
    Heard().clear();
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("scene_notify_test_" + std::to_string(::getpid()) + ".qns");
    ASSERT_TRUE(qnhost::SaveSceneFile(file.wstring().c_str()));
    // Comparing the whole list also proves that saving sends none of the other registered codes.
    EXPECT_EQ(Heard(), (std::vector<int>{NOTIFY_FILE_PRE_SAVE, NOTIFY_FILE_POST_SAVE}));

    // Opening replaces the scene; merging adds beside it.
    Heard().clear();
    ASSERT_TRUE(qnhost::OpenScene(file.wstring().c_str()).ok);
    // Build's three nodes were still in the scene, so a count of 3 and not 6 shows that they were
    // replaced.
    EXPECT_EQ(session.Nodes().size(), 3u);
    // Only the ends of the list are fixed, because the added-node notices arrive between them and
    // are counted separately.
    EXPECT_EQ(Heard().front(), NOTIFY_FILE_PRE_OPEN);
    EXPECT_EQ(Heard().back(), NOTIFY_FILE_POST_OPEN);
    EXPECT_EQ(std::count(Heard().begin(), Heard().end(), NOTIFY_SCENE_ADDED_NODE), 3);
    Heard().clear();
    ASSERT_TRUE(qnhost::MergeScene(file.wstring().c_str()).ok);
    // The three nodes from the open stay and three more come from the file: 3 + 3 = 6.
    EXPECT_EQ(session.Nodes().size(), 6u);
    EXPECT_EQ(Heard().front(), NOTIFY_FILE_PRE_MERGE);
    EXPECT_EQ(Heard().back(), NOTIFY_FILE_POST_MERGE);

    // A refused merge leaves the scene; a refused open reports the failure.
    std::filesystem::resize_file(file, 40);
    Heard().clear();
    EXPECT_FALSE(qnhost::MergeScene(file.wstring().c_str()).ok);
    EXPECT_EQ(session.Nodes().size(), 6u);
    // A refused merge still ends with the post-merge code, so a listener cannot tell success from
    // that notice alone. Opening is different: it ends with its own failure code.
    EXPECT_EQ(Heard(), (std::vector<int>{NOTIFY_FILE_PRE_MERGE, NOTIFY_FILE_POST_MERGE}));
    Heard().clear();
    EXPECT_FALSE(qnhost::OpenScene(file.wstring().c_str()).ok);
    EXPECT_EQ(Heard(), (std::vector<int>{NOTIFY_FILE_PRE_OPEN, NOTIFY_FILE_OPEN_FAILED}));
    std::filesystem::remove(file);
    // The registration is not tied to the session. Left in place, Hear would go on collecting
    // codes during later tests.
    UnRegisterNotification(&Hear, nullptr);
}

}  // namespace

#include "polyobj.h"

namespace {

// Builds a quad 0, 1, 2, 3 and a triangle 3, 2, 4, which share the edge between vertices 2 and 3
// and run along it in opposite directions, as neighbouring faces should.
PolyObject* QuadAndTriangle() {
    PolyObject* p = CreateEditablePolyObject();
    MNMesh& mm = p->GetMesh();
    for (Point3 v : {Point3(0, 0, 0), Point3(10, 0, 0), Point3(10, 10, 0), Point3(0, 10, 0), Point3(5, 15, 3)})
        mm.NewVert(v);
    const int quad[] = {0, 1, 2, 3}, tri[] = {3, 2, 4};
    mm.F(mm.CreateFace(4, quad))->material = 2;
    mm.F(mm.CreateFace(3, tri))->smGroup = 4;
    // A map count of 2 makes channels 0 and 1 available, so it has to be set before channel 1 is
    // initialised and fetched.
    mm.SetMapNum(2);
    mm.InitMap(1);
    MNMap* map = mm.M(1);
    map->setNumVerts(5);
    for (int i = 0; i < 5; ++i) *map->V(i) = UVVert(0.1f * (float)i, 0.2f * (float)i, 0);
    map->setNumFaces(2);
    const int tq[] = {4, 3, 2, 1}, tt[] = {0, 1, 2};
    // Each map face needs the same number of corners as its mesh face, here 4 and 3, but it
    // indexes the map's own vertices. These orders differ from the mesh faces, so mixing up the
    // two index lists would show.
    map->F(0)->MakePoly(4, tq);
    map->F(1)->MakePoly(3, tt);
    // Edges are derived from the faces, so this comes after the last face. The 4 + 3 = 7 sides
    // with one shared give 6 edges.
    mm.FillInMesh();
    return p;
}

TEST(ScenePolyObject, PolygonsAndTheirMapRoundTripAndCutsAreRefused) {
    qnhost::Session session;
    session.CreateNode(QuadAndTriangle(), L"Poly");
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(qnhost::SaveSceneToBytes(bytes, &error)) << error;
    session.Reset();
    // The cuts run before the intact load, so the load below also shows that many refused files
    // leave the session usable.
    for (size_t n = 0; n < bytes.size(); ++n) {
        std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + (long)n);
        ASSERT_FALSE(qnhost::LoadSceneFromBytes(cut).ok) << n;
    }
    qnhost::SceneLoadResult res = qnhost::LoadSceneFromBytes(bytes);
    ASSERT_TRUE(res.ok) << res.error;
    auto* poly = dynamic_cast<PolyObject*>(res.nodes.at(0)->GetObjectRef());
    ASSERT_NE(poly, nullptr);
    PolyObject* want = QuadAndTriangle();
    const MNMesh& a = poly->GetMesh();
    const MNMesh& b = want->GetMesh();
    ASSERT_EQ(a.VNum(), b.VNum());
    ASSERT_EQ(a.FNum(), b.FNum());
    for (int i = 0; i < a.VNum(); ++i) EXPECT_EQ(a.V(i)->p, b.V(i)->p);
    // The loop below reads channel 1 through M(1), so an inactive channel has to end the test
    // here.
    ASSERT_TRUE(a.MapActive(1));
    for (int f = 0; f < a.FNum(); ++f) {
        SCOPED_TRACE(f);
        // The degree bounds the corner loop for both meshes, so a mismatch must stop before vtx
        // and tv are indexed.
        ASSERT_EQ(a.F(f)->deg, b.F(f)->deg);
        EXPECT_EQ(a.F(f)->material, b.F(f)->material);
        EXPECT_EQ(a.F(f)->smGroup, b.F(f)->smGroup);
        for (int k = 0; k < a.F(f)->deg; ++k) {
            EXPECT_EQ(a.F(f)->vtx[k], b.F(f)->vtx[k]);
            EXPECT_EQ(a.M(1)->F(f)->tv[k], b.M(1)->F(f)->tv[k]);
        }
    }
    EXPECT_EQ(*a.M(1)->V(4), *b.M(1)->V(4));
    // The loaded mesh has its edges: the quad and the triangle share one.
    EXPECT_EQ(a.ENum(), b.ENum());
    want->DeleteMe();
}

}  // namespace
