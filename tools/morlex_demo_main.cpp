// morlex_demo: builds the built-in example scene and prints what it made.
//
// The scene is a closed 100 x 60 path with rounded and sharp corners and two
// rows: a moulding profile laid as one continuous strip bent along the whole
// path (the deform engine), and 24 fence posts placed evenly along it (the
// clone engine). Both rows are built at viewport quality and merged into one
// mesh, as the object does for display; the deform row is built again at
// full quality (polygon pieces) for comparison.
//
//   morlex_demo [--obj FILE] [--threads N]
//
// --obj writes the merged mesh as a Wavefront OBJ file; --threads forces the
// processor-core count the engines see (default: the machine's).
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "build/combine_meshes.h"
#include "clone/clone_mesh_to_spline.h"
#include "deform/spline_path.h"
#include "deform/transform_mesh_to_spline.h"
#include "host_faults.h"
#include "mesh.h"
#include "mnmesh.h"
#include "shape.h"
#include "spline3d.h"

namespace {

// The example path: a closed loop of corner knots with two rounded corners
// (bezier knots) and two sharp ones.
BezierShape ExamplePath() {
    Spline3D* s = new Spline3D(KTYPE_CORNER, KTYPE_BEZIER);
    auto corner = [&](Point3 p) { s->AddKnot(SplineKnot(KTYPE_CORNER, LTYPE_CURVE, p, p, p)); };
    auto round = [&](Point3 p, Point3 in, Point3 out) { s->AddKnot(SplineKnot(KTYPE_BEZIER, LTYPE_CURVE, p, in, out)); };
    corner(Point3(0, 0, 0));
    corner(Point3(100, 0, 0));
    round(Point3(100, 45, 0), Point3(100, 35, 0), Point3(100, 53, 0));
    round(Point3(85, 60, 0), Point3(93, 60, 0), Point3(75, 60, 0));
    corner(Point3(0, 60, 0));
    s->SetClosed(1);
    s->ComputeBezPoints();
    BezierShape shape;
    shape.AddSpline(s);
    shape.UpdateSels();
    return shape;
}

// Adds the quad (a, b, c, d) as two triangles with the diagonal a-c hidden.
void AddQuad(Mesh& m, int& f, int a, int b, int c, int d, MtlID mtl) {
    m.faces[f].setVerts(a, b, c);
    m.faces[f].setEdgeVisFlags(1, 1, 0);
    m.faces[f].setMatID(mtl);
    m.faces[f++].setSmGroup(1);
    m.faces[f].setVerts(a, c, d);
    m.faces[f].setEdgeVisFlags(0, 1, 1);
    m.faces[f].setMatID(mtl);
    m.faces[f++].setSmGroup(1);
}

// A closed prism along X of the given profile (counter-clockwise in YZ),
// from x = 0 to x = length, with texture coordinates along its length.
Mesh Prism(const Point3* profile, int n, float length, MtlID mtl) {
    Mesh m;
    m.setNumVerts(2 * n);
    for (int i = 0; i < n; ++i) {
        m.verts[i] = Point3(0.0f, profile[i].y, profile[i].z);
        m.verts[n + i] = Point3(length, profile[i].y, profile[i].z);
    }
    m.setNumFaces(2 * n + 2 * (n - 2));
    int f = 0;
    for (int i = 0; i < n; ++i) {
        int j = (i + 1) % n;
        AddQuad(m, f, i, n + i, n + j, j, mtl);
    }
    for (int i = 1; i + 1 < n; ++i) {  // end caps as fans
        m.faces[f].setVerts(0, i + 1, i);
        m.faces[f].setEdgeVisFlags(i == 1, 1, i + 2 == n);
        m.faces[f++].setMatID(mtl);
        m.faces[f].setVerts(n, n + i, n + i + 1);
        m.faces[f].setEdgeVisFlags(i == 1, 1, i + 2 == n);
        m.faces[f++].setMatID(mtl);
    }
    m.setNumTVerts(2 * n);
    m.setNumTVFaces(m.numFaces);
    for (int i = 0; i < 2 * n; ++i) m.tVerts[i] = Point3(m.verts[i].x / length, (float)(i % n) / (float)n, 0.0f);
    for (int i = 0; i < m.numFaces; ++i) m.tvFace[i].setTVerts(m.faces[i].v[0], m.faces[i].v[1], m.faces[i].v[2]);
    return m;
}

// An L-shaped moulding profile, 4 wide and 6 high, 10 long per tile.
Mesh MouldingTile() {
    const Point3 p[] = {{0, -2, 0}, {0, 2, 0}, {0, 2, 2}, {0, 0, 2}, {0, 0, 6}, {0, -2, 6}};
    return Prism(p, 6, 10.0f, 1);
}

// A fence post: 2 x 2 wide, 8 high, standing on its pivot.
Mesh Post() {
    const Point3 p[] = {{0, -1, 0}, {0, 1, 0}, {0, 1, 8}, {0, -1, 8}};
    Mesh m = Prism(p, 4, 2.0f, 2);
    for (int i = 0; i < m.numVerts; ++i) m.verts[i].x -= 1.0f;
    return m;
}

QN_RowSettings RowSettings(int distribution) {
    QN_RowSettings s;
    s.Distribution = distribution;
    s.ModelVersion = 18;
    s.AlignTypeFlat = 1;
    s.PivotAlign = 4;
    s.AdaptiveInterpolation = 1;
    s.Interpolation = 2;
    return s;
}

struct DeformResult {
    Tab<Mesh> meshPieces;
    Tab<MNMesh> polyPieces;
};

// One deform row build at the given quality.
void BuildDeformRow(BezierShape& shape, Mesh& source, bool fullQuality, DeformResult& out) {
    QN_RowSettings settings = RowSettings(0);
    settings.FullQuality = fullQuality ? 1 : 0;
    QN_SplinePath path;
    path.Build(0, &shape, settings);
    QNN1_TransformMeshToSpline engine(&source);
    engine.Params.TargetSize = Point3(-1, -1, -1);
    engine.Params.MirrorSign = Point3(1, 1, 1);
    engine.Settings = settings;
    engine.Settings.SourceFitted = 0;
    engine.PolyPieces = &out.polyPieces;
    engine.MeshPieces = &out.meshPieces;
    engine.BuildMorlex(&path, 0);
}

// One clone row build: count copies spread evenly over the segments
// between the path's corners.
void BuildCloneRow(BezierShape& shape, Mesh& source, int count, Tab<Mesh>& pieces) {
    QN_CloneMeshToSpline engine(&source);
    engine.CurrentShape = &shape;
    engine.InputShape = &shape;
    engine.OutputPieces = &pieces;
    engine.Params.TargetSize = Point3(-1, -1, -1);
    engine.Params.MirrorSign = Point3(1, 1, 1);
    engine.PreparedMesh = source;
    engine.Settings = RowSettings(1);
    engine.Settings.DistributionType = 0;
    engine.Settings.Filling = 2;
    engine.Settings.RepeatX = count;
    engine.ComputePathRange();
    engine.BuildSegments(0.0f);
    engine.DistributeByCount();
    engine.CloneAll();
}

bool WriteObj(const char* file, const Mesh& m) {
    FILE* f = std::fopen(file, "w");
    if (!f) return false;
    std::fprintf(f, "# morlex_demo: %d vertices, %d faces\n", m.numVerts, m.numFaces);
    for (int i = 0; i < m.numVerts; ++i) std::fprintf(f, "v %.6f %.6f %.6f\n", m.verts[i].x, m.verts[i].y, m.verts[i].z);
    for (int i = 0; i < m.numFaces; ++i)
        std::fprintf(f, "f %u %u %u\n", m.faces[i].v[0] + 1, m.faces[i].v[1] + 1, m.faces[i].v[2] + 1);
    return std::fclose(f) == 0;
}

void PrintMesh(const char* what, Mesh& m) {
    Box3 b = m.getBoundingBox();
    std::printf("%-28s %9d vertices %9d faces", what, m.numVerts, m.numFaces);
    if (!b.IsEmpty())
        std::printf("  bounds (%.2f, %.2f, %.2f) - (%.2f, %.2f, %.2f)", b.pmin.x, b.pmin.y, b.pmin.z, b.pmax.x, b.pmax.y,
                    b.pmax.z);
    std::printf("\n");
}

bool Finite(const Mesh& m) {
    for (int i = 0; i < m.numVerts; ++i)
        if (!std::isfinite(m.verts[i].x) || !std::isfinite(m.verts[i].y) || !std::isfinite(m.verts[i].z)) return false;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const char* objFile = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--obj") && i + 1 < argc) {
            objFile = argv[++i];
        } else if (!std::strcmp(argv[i], "--threads") && i + 1 < argc) {
            int n = std::atoi(argv[++i]);
            if (n < 1 || n > 1024) {
                std::fprintf(stderr, "morlex_demo: --threads takes 1 to 1024\n");
                return 2;
            }
            qnhost::ForceProcessorCoreCount(n);
        } else {
            std::fprintf(stderr, "usage: morlex_demo [--obj FILE] [--threads N]\n");
            return 2;
        }
    }

    BezierShape path = ExamplePath();
    Mesh moulding = MouldingTile();
    Mesh post = Post();
    std::printf("path: 1 closed spline, %d knots, length %.3f\n", path.GetSpline(0)->KnotCount(),
                path.GetSpline(0)->SplineLength());

    auto t0 = std::chrono::steady_clock::now();
    DeformResult strip;
    BuildDeformRow(path, moulding, false, strip);
    Tab<Mesh> posts;
    BuildCloneRow(path, post, 24, posts);

    Tab<Mesh*> pieces;
    for (Mesh& m : strip.meshPieces) pieces.Append(&m);
    for (Mesh& m : posts) pieces.Append(&m);
    Mesh merged;
    CombineMeshes(&merged, pieces, true);
    auto t1 = std::chrono::steady_clock::now();

    DeformResult full;
    BuildDeformRow(path, moulding, true, full);
    Mesh fullStrip;
    for (MNMesh& p : full.polyPieces) {
        Mesh tri;
        p.OutToTri(tri);
        Tab<Mesh*> one;
        one.Append(&tri);
        CombineMeshes(&fullStrip, one, false);
    }
    auto t2 = std::chrono::steady_clock::now();

    std::printf("row 0 (deform, moulding):   %d pieces\n", strip.meshPieces.Count());
    std::printf("row 1 (clone, posts):       %d copies\n", posts.Count());
    PrintMesh("viewport mesh (both rows)", merged);
    PrintMesh("full-quality strip (row 0)", fullStrip);
    std::printf("viewport build %.1f ms, full-quality build %.1f ms\n",
                std::chrono::duration<double, std::milli>(t1 - t0).count(),
                std::chrono::duration<double, std::milli>(t2 - t1).count());

    if (merged.numFaces == 0 || !Finite(merged) || !Finite(fullStrip)) {
        std::fprintf(stderr, "morlex_demo: the example scene built no usable mesh\n");
        return 1;
    }
    if (objFile) {
        if (!WriteObj(objFile, merged)) {
            std::fprintf(stderr, "morlex_demo: cannot write %s\n", objFile);
            return 1;
        }
        std::printf("wrote %s\n", objFile);
    }
    return 0;
}
