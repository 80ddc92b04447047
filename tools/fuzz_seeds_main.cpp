// Writes the fuzzers' seed corpus with the project's own save code:
//   fuzz_seeds <folder>
// fills <folder>/<target>/ for every fuzz target (tests/fuzz/corpus is the
// committed copy): whole scene files of host classes, of a molding object
// with rows and a path, and of a polygon mesh; the same files behind a read
// plan for the chunk reader; each maker's own chunks behind its loader's
// selector byte; and fixed byte strings for the two engines.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "chunkstream.h"
#include "class_directory.h"
#include "object/params_block.h"
#include "object/quarnel_molding_object.h"
#include "plugin/quarnel_morlex.h"
#include "polyobj.h"
#include "scene_codecs.h"
#include "scene_file.h"
#include "session.h"
#include "splshape.h"
#include "stdmat.h"
#include "triobj.h"

namespace fs = std::filesystem;

namespace {

// Set once from the command line in main before the first Write call, since Write builds each
// output path from it.
fs::path g_root;

// Creating the folder is harmless when it already exists, and opening the stream truncates a file
// of the same name, so a second run into the same root replaces the seeds instead of appending to
// them.
void Write(const char* target, const std::string& name, const std::vector<uint8_t>& bytes) {
    const fs::path dir = g_root / target;
    fs::create_directories(dir);
    std::ofstream out(dir / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), (std::streamsize)bytes.size());
}

// The bits of the vertex index pick the corner: vertex 5 is binary 101, so it lands at (size, 0,
// size). The four triangles cover only the squares at z = 0 and z = size; the sides stay open.
// Each face has its own material ID, 0 to 3.
TriObject* Box(float size) {
    TriObject* t = CreateNewTriObject();
    Mesh& m = t->GetMesh();
    m.setNumVerts(8);
    for (int i = 0; i < 8; ++i)
        m.verts[i] = Point3((i & 1) ? size : 0.0f, (i & 2) ? size : 0.0f, (i & 4) ? size : 0.0f);
    m.setNumFaces(4);
    m.faces[0].setVerts(0, 1, 3), m.faces[1].setVerts(0, 3, 2);
    m.faces[2].setVerts(4, 5, 7), m.faces[3].setVerts(4, 7, 6);
    for (int f = 0; f < 4; ++f) m.faces[f].setMatID((MtlID)f);
    m.setNumTVerts(3);
    m.setNumTVFaces(4);
    m.setTVert(0, 0, 0, 0), m.setTVert(1, 1, 0, 0), m.setTVert(2, 1, 1, 0);
    // Texture faces pair with mesh faces by index, so there are four of each; all four reuse the
    // same three texture vertices.
    for (int f = 0; f < 4; ++f) m.tvFace[f].setTVerts(0, 1, 2);
    return t;
}

// Builds one closed spline that mixes corner, Bezier and auto knots with line and curve segments,
// and one open straight spline at z = 50, so a saved shape holds both kinds.
SplineShape* Path() {
    auto* s = new SplineShape;
    BezierShape& sh = s->GetShape();
    Spline3D* a = sh.NewSpline();
    a->AddKnot(SplineKnot(KTYPE_CORNER, LTYPE_LINE, Point3(0, 0, 0), Point3(0, 0, 0), Point3(0, 0, 0)));
    a->AddKnot(SplineKnot(KTYPE_BEZIER, LTYPE_CURVE, Point3(100, 0, 0), Point3(90, -5, 0), Point3(110, 5, 0)));
    a->AddKnot(SplineKnot(KTYPE_AUTO, LTYPE_CURVE, Point3(100, 100, 0), Point3(100, 100, 0), Point3(100, 100, 0)));
    a->AddKnot(SplineKnot(KTYPE_CORNER, LTYPE_CURVE, Point3(0, 100, 20), Point3(0, 100, 20), Point3(0, 100, 20)));
    a->SetClosed(1);
    // Runs after the knots are added and the spline is closed, because an auto knot's handles are
    // derived from its neighbours, and closing makes the first and last knots neighbours.
    a->ComputeBezPoints();
    Spline3D* b = sh.NewSpline();
    b->AddKnot(SplineKnot(KTYPE_CORNER, LTYPE_LINE, Point3(0, 0, 50), Point3(0, 0, 50), Point3(0, 0, 50)));
    b->AddKnot(SplineKnot(KTYPE_CORNER, LTYPE_LINE, Point3(0, 40, 50), Point3(0, 40, 50), Point3(0, 40, 50)));
    sh.UpdateSels();
    ShapeVSel set;
    set.SetSize(sh);
    // Vertex selections count three points per knot: in handle, knot, out handle. Bit 4 = 1 * 3 +
    // 1 is therefore the point of knot 1 on the first spline.
    set[0].Set(4);
    sh.vselSet.AppendSet(set, 1, MSTR(L"Knot1"));
    sh.InvalidateGeomCache();
    return s;
}

PolyObject* Poly() {
    PolyObject* p = CreateEditablePolyObject();
    MNMesh& mm = p->GetMesh();
    for (Point3 v : {Point3(0, 0, 0), Point3(10, 0, 0), Point3(10, 10, 0), Point3(0, 10, 0), Point3(5, 15, 3)})
        mm.NewVert(v);
    // The triangle walks the shared edge from 3 to 2 while the quad walks it from 2 to 3, which
    // keeps both faces wound the same way.
    const int quad[] = {0, 1, 2, 3}, tri[] = {3, 2, 4};
    mm.CreateFace(4, quad);
    mm.CreateFace(3, tri);
    // Edges are derived from the faces, so this has to follow the last CreateFace.
    mm.FillInMesh();
    return p;
}

std::vector<uint8_t> SaveScene() {
    std::vector<uint8_t> bytes;
    std::string error;
    if (!qnhost::SaveSceneToBytes(bytes, &error)) std::fprintf(stderr, "a seed scene did not save: %s\n", error.c_str());
    return bytes;
}

// The red material is both sub-material 0 of the box and the child's own material, so the saved
// scene contains an object that is referenced twice.
std::vector<uint8_t> HostScene(qnhost::Session& session) {
    INode* box = session.CreateNode(Box(10), L"Box");
    INode* child = session.CreateNode(Box(2), L"Child");
    session.CreateNode(Path(), L"Path");
    box->AttachChild(child);
    MultiMtl* multi = NewDefaultMultiMtl();
    multi->SetNumSubMtls(2);
    StdMat2* red = NewDefaultStdMat();
    red->SetName(L"Red");
    MSTR n0(L"first"), n1(L"second");
    multi->SetSubMtlAndName(0, red, n0);
    multi->SetSubMtlAndName(1, NewDefaultStdMat(), n1);
    box->SetMtl(multi);
    child->SetMtl(red);
    return SaveScene();
}

// The returned object belongs to a node in the session's scene, so the caller must finish with it
// before resetting the session.
QuarnelMoldingObject* Molding(qnhost::Session& session) {
    auto* obj = new QuarnelMoldingObject();
    session.CreateNode(obj, L"Molding");
    obj->SetUpdateState(true, false);
    INode* rows[] = {session.CreateNode(Box(5), L"S0"), session.CreateNode(Box(3), L"S1")};
    obj->ParamBlock->Append(pb_NodeList, 2, rows);
    obj->ParamBlock->SetValue(pb_Surface, 0, session.CreateNode(Path(), L"Path"));
    // The last argument is the row: row 1 gets this length and the distribution, row 0 the repeat
    // count and the "Knot1" selection set that Path creates.
    obj->ParamBlock->SetValue(QN_ROW_TAB(pb_Length), 0, 20.0f, 1);
    obj->ParamBlock->SetValue(QN_ROW_TAB(pb_RepeatX), 0, 4, 0);
    obj->ParamBlock->SetValue(pb_Distribution, 0, 1, 1);
    obj->ParamBlock->SetValue(pb_DistributionSelSet, 0, L"Knot1", 0);
    obj->SelectedRow = 1;
    return obj;
}

std::vector<uint8_t> MakerChunks(uint8_t selector, ReferenceMaker* m, bool builtin) {
    ChunkWriter w;
    // The maker is saved on its own, without a scene to number its references, so every reference
    // is written as ID 0.
    w.SetRefIDResolver([](void*) { return 0; });
    if (builtin) qnhost::SaveBuiltin(m, &w);
    else m->Save(&w);
    std::vector<uint8_t> out{selector};
    out.insert(out.end(), w.Bytes().begin(), w.Bytes().end());
    return out;
}

// Fixed pseudo-random bytes, most of them small palette indices.
std::vector<uint8_t> EngineBytes(uint32_t seed, size_t n) {
    std::vector<uint8_t> out(n);
    for (uint8_t& b : out) {
        // Unsigned arithmetic wraps, so a given seed yields the same bytes on every run. The
        // output is taken from the top byte because the low bits of such a generator repeat
        // quickly.
        seed = seed * 1664525u + 1013904223u;
        b = (uint8_t)(seed >> 24);
        // About three bytes in four are cut to 0..31, for example 0xE7 becomes 0x07; the rest keep
        // their full range.
        if ((seed >> 8) % 4) b &= 0x1f;
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds <folder>\n");
        return 2;
    }
    g_root = argv[1];
    qnhost::Session session;
    qnhost::RegisterBuiltinClasses();
    ClassDirectory::Get().AddClass(GetQuarnelMoldingObjectDesc());
    const std::vector<uint8_t> plan = {0, 3, 1, 3, 2, 3, 0, 3};

    std::vector<uint8_t> host = HostScene(session);
    // Empties the scene so that the next save holds only what is created after this point.
    session.Reset();
    QuarnelMoldingObject* molding = Molding(session);
    std::vector<uint8_t> moldingScene = SaveScene();
    // The loaders' seeds: the selector of each loader, then its chunks.
    Write("loaders", "block", MakerChunks(0, molding->ParamBlock, false));
    // The parameter block and the object are read from the live scene, so both are written before
    // the reset below.
    Write("loaders", "molding", MakerChunks(1, molding, false));
    session.Reset();
    session.CreateNode(Poly(), L"Poly");
    std::vector<uint8_t> poly = SaveScene();
    session.Reset();

    Write("scene_file", "host_classes.qns", host);
    Write("scene_file", "molding.qns", moldingScene);
    Write("scene_file", "poly.qns", poly);
    for (auto [name, bytes] : {std::pair{"host_classes", &host}, std::pair{"molding", &moldingScene}}) {
        // Each seed starts from a fresh copy of the plan, so the scene's bytes begin at offset 8.
        std::vector<uint8_t> in = plan;
        in.insert(in.end(), bytes->begin(), bytes->end());
        Write("chunk_reader", name, in);
    }

    TriObject* tri = Box(4);
    SplineShape* shape = Path();
    PolyObject* p = Poly();
    StdMat2* std = NewDefaultStdMat();
    MultiMtl* multi = NewDefaultMultiMtl();
    Write("loaders", "tri", MakerChunks(2, tri, true));
    Write("loaders", "shape", MakerChunks(3, shape, true));
    Write("loaders", "poly", MakerChunks(4, p, true));
    Write("loaders", "std_mtl", MakerChunks(5, std, true));
    Write("loaders", "multi_mtl", MakerChunks(6, multi, true));
    // These five were never given a node, so no session reset reaches them and they are deleted by
    // hand. The casts give the list a single element type.
    for (ReferenceTarget* m : {(ReferenceTarget*)tri, (ReferenceTarget*)shape, (ReferenceTarget*)p,
                               (ReferenceTarget*)std, (ReferenceTarget*)multi})
        m->DeleteMe();

    for (uint32_t i = 0; i < 4; ++i) {
        // Sizes run 96, 160, 224 and 288 bytes. The two engines use separate seed ranges, 11 to 14
        // and 71 to 74.
        Write("deform_engine", "bytes" + std::to_string(i), EngineBytes(11 + i, 96 + 64 * i));
        Write("clone_engine", "bytes" + std::to_string(i), EngineBytes(71 + i, 96 + 64 * i));
    }
    ClassDirectory::Get().RemoveClass(GetQuarnelMoldingObjectDesc());
    return 0;
}
