// The corner cuts of the deform pass: each piece is sorted into a start and
// an end band along X before it is bent, and after bending the faces of each
// band are cut by the run's start or end plane so that neighbouring pieces
// meet in a mitre.
#include <algorithm>
#include <cmath>
#include <vector>

#include "deform/mesh_compaction.h"
#include "deform/segment_deformer.h"
#include "deform/tile_repeat.h"
#include "deform/transform_mesh_to_spline.h"
#include "deform/vertex_transform.h"
#include "deform/worker_threads.h"

namespace {
constexpr float kCutThreshold = 0.0001f;
// A trimmed piece gets its far cut only when the kept span differs from the
// piece's length by this many percent or more; a nearly whole piece stays
// whole rather than cut a sliver off its end.
constexpr float kFarCutMinPercent = 5.0f;

struct Plane {
    Point3 N;
    float Offset = 0;
};

// The run's start or end plane; with flat alignment an end that is not
// joined to a neighbour is cut upright.
Plane CutPlane(const Point3& normal, float offset, const Point3& through, bool flatEnd) {
    Plane p{normal, offset};
    if (flatEnd) {
        Point3 n(normal.x, normal.y, 0.0f);
        n = n.Normalize();
        if (n.Length() > 0) {
            p.N = n;
            p.Offset = n % through;
        }
    }
    return p;
}

// How far the bands reach, in the piece's X before bending. A vertex at or
// below StartReach is in the start band, one at or above EndReach (or at or
// beyond the run's end) in the end band.
struct BandReach {
    float StartReach = 0;
    float EndReach = 0;
};

BandReach Reach(const QN_SegmentDeformer* run, const QN_RecordPass* pass, float start, float end, float e0, float e1,
                float L, float tileLength, float offsetStart, float re) {
    BandReach b;
    const float margin = std::min(L / 4.0f, tileLength);
    b.StartReach = (e0 - start) + margin;
    b.EndReach = end - 5.0f * e1 - margin;
    // A positive start offset moves the start plane StartTrim into the run:
    // everything before it must be within reach of the start cut.
    if (offsetStart > 0 && run->StartTrim > 0) b.StartReach = std::max(b.StartReach, run->StartTrim + e0 + margin);
    // The inner side of the end mitre lies up to e1 before the end point; an
    // end offset moves that point re before the run's end.
    float endPoint = L - (pass && pass->EndCutActive ? re : 0.0f);
    b.EndReach = std::min(b.EndReach, endPoint - e1 - margin);
    return b;
}

}  // namespace

bool QNN1_TransformMeshToSpline::StartCutDue(const QN_SegmentDeformer* run) const {
    return run->RecordClosed || run->KnotIndex != 0 || Settings.OffsetStart > 0;
}

void TrimPolyMesh(MNMesh& mesh, float x1, float x2, float x) {
    if (mesh.numv == 0) return;
    Box3 b;
    mesh.BBox(b);
    const float len = b.pmax.x - b.pmin.x;
    mesh.Translate(Point3(x1 - b.pmin.x, 0, 0));
    mesh.Slice(Point3(1, 0, 0), x, kCutThreshold, false, false);
    if (len > 0 && std::fabs(1.0f - std::fabs(x2 - x1) / len) * 100.0f >= kFarCutMinPercent)
        mesh.Slice(Point3(-1, 0, 0), -x2, kCutThreshold, true, true);
}

void QNN1_TransformMeshToSpline::MarkPolyCutVerts(MNMesh& piece, const QN_SegmentDeformer* run, const QN_RecordPass& pass,
                                                  float start, float end, float e0, float e1, float L, float re,
                                                  BitArray& startBand, BitArray& endBand) const {
    TrimPolyMesh(piece, start, end, L);
    startBand.SetSize(piece.numv);
    endBand.SetSize(piece.numv);
    startBand.ClearAll();
    endBand.ClearAll();
    const BandReach b = Reach(run, &pass, start, end, e0, e1, L, Settings.TileLength, Settings.OffsetStart, re);
    for (int i = 0; i < piece.numv; ++i) {
        const MNVert* v = piece.V(i);
        if (v->GetFlag(MN_DEAD)) continue;
        const float x = v->p.x;
        if (x <= b.StartReach) startBand.Set(i);
        if (x >= b.EndReach || x >= L) endBand.Set(i);
    }
}

bool QNN1_TransformMeshToSpline::BuildMeshPiece(Mesh& piece, const QN_SegmentDeformer* run, const QN_RecordPass& pass,
                                                float start, float end, float e0, float e1, float L, float re,
                                                BitArray& startBand, BitArray& endBand) const {
    const float shift = start - StripLowestX;
    // Enough whole tiles to reach the end of the piece's range (past the end
    // mitre however sharp the corner), plus one.
    const double step = (double)TileStep;
    double k = step > 0 ? std::ceil(((double)end - (double)start) / step) : 0.0;
    if (!(k >= 0)) k = 0;
    k = std::min(k, (double)kMaxTileCopies + 1.0);
    SizeMeshPiece(&piece, &Tile, &TileCopy, (int)k + 1);

    const BandReach b = Reach(run, &pass, start, end, e0, e1, L, Settings.TileLength, Settings.OffsetStart, re);
    QN_PieceBands bands;
    bands.StartReach = b.StartReach;
    bands.EndReach = b.EndReach;
    bands.RunLength = L;
    return CopyAndBendPieceThreaded(*run, Tile, piece, shift, AlignOffset, bands, startBand, endBand,
                                    std::max(pass.Workers, 1));
}

void QNN1_TransformMeshToSpline::CutPolyCorners(MNMesh& piece, const QN_SegmentDeformer* run, const BitArray& startBand,
                                                const BitArray& endBand) const {
    const bool flat = Settings.AlignTypeFlat != 0;
    for (int f = 0; f < piece.numf; ++f) {
        MNFace* face = piece.F(f);
        face->ClearFlag(kStartBandFace | kEndBandFace);
        if (face->GetFlag(MN_DEAD)) continue;
        for (int i = 0; i < face->deg; ++i) {
            if (startBand[face->vtx[i]]) face->SetFlag(kStartBandFace);
            if (endBand[face->vtx[i]]) face->SetFlag(kEndBandFace);
        }
    }
    const Plane sp = CutPlane(run->StartPlaneNormal, run->StartPlaneOffset, run->StartPoint, flat && !run->StartJoined);
    const Plane ep = CutPlane(run->EndPlaneNormal, run->EndPlaneOffset, run->EndPoint, flat && !run->EndJoined);
    // Only the band faces are cut: the middle of the piece stays as it is.
    if (StartCutDue(run)) piece.Slice(sp.N, sp.Offset, kCutThreshold, true, true, true, kStartBandFace);
    piece.Slice(ep.N, ep.Offset, kCutThreshold, true, true, true, kEndBandFace);
}

namespace {

// Distances from a plane as the polygon-mesh slice measures them.
struct PlaneDistance {
    double nx = 0, ny = 0, nz = 0, off = 0;
    bool usable = false;
    explicit PlaneDistance(const Plane& p) {
        const double len = std::sqrt((double)p.N.x * p.N.x + (double)p.N.y * p.N.y + (double)p.N.z * p.N.z);
        usable = std::isfinite(len) && len > 0 && std::isfinite(p.Offset);
        if (!usable) return;
        nx = p.N.x / len;
        ny = p.N.y / len;
        nz = p.N.z / len;
        off = p.Offset / len;
    }
    double operator()(const Point3& q) const { return nx * q.x + ny * q.y + nz * q.z - off; }
};

// What a slice that removes the back side does to one triangle: nothing
// (all of it in front or on the plane), removes it (behind or on), or cuts it.
enum class SliceFate : unsigned char { Keep = 0, Remove = 1, Cut = 2 };

SliceFate FateOf(const PlaneDistance& d, const Point3& a, const Point3& b, const Point3& c) {
    if (!d.usable) return SliceFate::Keep;
    bool behind = false, front = false;
    for (const Point3* q : {&a, &b, &c}) {
        const double x = d(*q);
        behind = behind || x < -kCutThreshold;
        front = front || x > kCutThreshold;  // NaN counts as on the plane
    }
    return !behind ? SliceFate::Keep : (front ? SliceFate::Cut : SliceFate::Remove);
}

}  // namespace

void QNN1_TransformMeshToSpline::CutMeshCorners(Mesh& piece, const QN_SegmentDeformer* run, const BitArray& startBand,
                                                const BitArray& endBand, int workers) const {
    if (piece.numVerts == 0 || piece.numFaces == 0) return;
    const bool startCut = StartCutDue(run);
    const bool flat = Settings.AlignTypeFlat != 0;
    const Plane sp = CutPlane(run->StartPlaneNormal, run->StartPlaneOffset, run->StartPoint, flat && !run->StartJoined);
    const Plane ep = CutPlane(run->EndPlaneNormal, run->EndPlaneOffset, run->EndPoint, flat && !run->EndJoined);
    const PlaneDistance ds(sp), de(ep);
    const int nv = piece.numVerts, nf = piece.numFaces;

    // The bands lie in the leading and trailing tile copies of the piece;
    // only those are looked at.
    const QN_MeshBlocks blocks = MeshBlocksOf(piece, TileCopy);
    auto hasBand = [&](int c) {
        for (int i = c * blocks.V; i < (c + 1) * blocks.V; ++i)
            if ((startCut && startBand[i]) || endBand[i]) return true;
        return false;
    };
    int cs = 0;
    while (cs < blocks.count && hasBand(cs)) ++cs;
    int ce = blocks.count;
    while (ce > cs && hasBand(ce - 1)) --ce;

    // The faces with a vertex in a band are those the band's plane cuts. Of
    // them, only the faces that cross a plane are detached and sliced (by
    // both planes when they are in both bands); faces wholly behind a plane
    // go, faces in front of it stay as they are.
    std::vector<unsigned char> gone((size_t)nf, 0), cut((size_t)nf, 0);
    std::vector<unsigned char> planes;  // per detached face: 1 start, 2 end
    bool anyGone = false, anyCut = false;
    auto classify = [&](int f) {
        const DWORD* v = piece.faces[f].v;
        if ((int)v[0] >= nv || (int)v[1] >= nv || (int)v[2] >= nv) return;
        unsigned char bands = 0;
        for (int i = 0; i < 3; ++i) {
            if (startCut && startBand[(int)v[i]]) bands |= 1;
            if (endBand[(int)v[i]]) bands |= 2;
        }
        if (!bands) return;
        const Point3 &a = piece.verts[v[0]], &b = piece.verts[v[1]], &c = piece.verts[v[2]];
        SliceFate fs = bands & 1 ? FateOf(ds, a, b, c) : SliceFate::Keep;
        SliceFate fe = bands & 2 ? FateOf(de, a, b, c) : SliceFate::Keep;
        if (fs == SliceFate::Remove || fe == SliceFate::Remove) {
            gone[(size_t)f] = 1;
            anyGone = true;
        } else if (fs == SliceFate::Cut || fe == SliceFate::Cut) {
            // A face with a repeated vertex has no area; it goes.
            gone[(size_t)f] = 1;
            anyGone = true;
            if (v[0] == v[1] || v[1] == v[2] || v[0] == v[2]) return;
            cut[(size_t)f] = 1;
            anyCut = true;
            planes.push_back((unsigned char)((fs == SliceFate::Cut ? 1 : 0) | (fe == SliceFate::Cut ? 2 : 0)));
        }
    };
    for (int f = 0; f < cs * blocks.F; ++f) classify(f);
    for (int f = ce * blocks.F; f < nf; ++f) classify(f);
    if (!anyGone) return;

    Mesh sliced;
    if (anyCut) {
        Mesh part = ExtractFaces(piece, cut);
        MNMesh poly;
        poly.SetFromTri(part);
        const bool oneToOne = poly.numf == (int)planes.size();
        for (int f = 0; f < poly.numf; ++f) {
            const unsigned char p = oneToOne ? planes[(size_t)f] : (unsigned char)3;
            if (p & 1) poly.F(f)->SetFlag(kStartBandFace);
            if (p & 2) poly.F(f)->SetFlag(kEndBandFace);
        }
        if (startCut) poly.Slice(sp.N, sp.Offset, kCutThreshold, true, true, true, kStartBandFace);
        poly.Slice(ep.N, ep.Offset, kCutThreshold, true, true, true, kEndBandFace);
        poly.OutToTri(sliced);
    }
    ReplaceEdgeFaces(piece, gone, blocks, cs, ce, sliced, std::max(workers, 1));
    piece.InvalidateGeomCache();
}
