// The corner cuts of the deform pass: each piece is sorted into a start and
// an end band along X before it is bent, and after bending the faces of each
// band are cut by the run's start or end plane so that neighbouring pieces
// meet in a mitre.
#include <algorithm>
#include <cmath>
#include <vector>

#include "build/combine_meshes.h"
#include "deform/segment_deformer.h"
#include "deform/tile_repeat.h"
#include "deform/transform_mesh_to_spline.h"

namespace {
constexpr float kCutThreshold = 0.0001f;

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
    if (len > 0 && std::fabs(1.0f - std::fabs(x2 - x1) / len) * 100.0f >= 5.0f)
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

void QNN1_TransformMeshToSpline::MarkMeshCutVerts(Mesh& piece, const QN_SegmentDeformer* run, const QN_RecordPass& pass,
                                                  float start, float end, float e0, float e1, float L, float re,
                                                  BitArray& startBand, BitArray& endBand) const {
    const float shift = start - StripLowestX;
    // Enough whole tiles to reach the end of the piece's range (past the end
    // mitre however sharp the corner), plus one.
    const double step = (double)TileStep;
    double k = step > 0 ? std::ceil(((double)end - (double)start) / step) : 0.0;
    if (!(k >= 0)) k = 0;
    k = std::min(k, (double)kMaxTileCopies + 1.0);
    RepeatMeshOnce(&piece, &Tile, &TileCopy, (int)k + 1, shift);

    startBand.SetSize(piece.numVerts);
    endBand.SetSize(piece.numVerts);
    startBand.ClearAll();
    endBand.ClearAll();
    const BandReach b = Reach(run, &pass, start, end, e0, e1, L, Settings.TileLength, Settings.OffsetStart, re);
    for (int i = 0; i < piece.numVerts; ++i) {
        const float x = piece.verts[i].x;
        const bool inStart = x <= b.StartReach;
        const bool inEnd = x >= b.EndReach || x >= L;
        if (inStart && inEnd) {
            // A vertex keeps the band of the end it is nearer to.
            if (x >= L / 2.0f)
                endBand.Set(i);
            else
                startBand.Set(i);
        } else if (inStart) {
            startBand.Set(i);
        } else if (inEnd) {
            endBand.Set(i);
        }
    }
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
    if (StartCutDue(run)) piece.Slice(sp.N, sp.Offset, kCutThreshold, true, true, true, kStartBandFace);
    piece.Slice(ep.N, ep.Offset, kCutThreshold, true, true, true, kEndBandFace);
}

void QNN1_TransformMeshToSpline::CutMeshCorners(Mesh& piece, const QN_SegmentDeformer* run, const BitArray& startBand,
                                                const BitArray& endBand) const {
    if (piece.numVerts == 0 || piece.numFaces == 0) return;
    const bool startCut = StartCutDue(run);
    const int nv = piece.numVerts, nf = piece.numFaces;

    // Faces with a vertex in a band that is cut. A face in both bands is
    // detached once and cut by both planes.
    std::vector<unsigned char> mark((size_t)nf, 0);
    bool any = false;
    for (int f = 0; f < nf; ++f) {
        const DWORD* v = piece.faces[f].v;
        unsigned char m = 0;
        for (int i = 0; i < 3; ++i) {
            if ((int)v[i] >= nv) continue;
            if (startCut && startBand[(int)v[i]]) m |= 1;
            if (endBand[(int)v[i]]) m |= 2;
        }
        mark[(size_t)f] = m;
        any = any || m;
    }
    if (!any) return;

    // Split the piece into the faces that stay as they are and the faces to
    // cut; each part keeps only the vertices its faces use, in their order.
    const bool tex = piece.numTVerts > 0 && piece.tvFace && piece.numTVFaces == nf;
    Mesh kept, cut;
    std::vector<unsigned char> cutFlags;
    auto extract = [&](Mesh& out, bool wantCut) {
        std::vector<int> vmap((size_t)nv, -1), tmap(tex ? (size_t)piece.numTVerts : 0, -1);
        int fcount = 0, vcount = 0, tcount = 0;
        for (int f = 0; f < nf; ++f) {
            if ((mark[(size_t)f] != 0) != wantCut) continue;
            const DWORD* v = piece.faces[f].v;
            if ((int)v[0] >= nv || (int)v[1] >= nv || (int)v[2] >= nv) continue;
            // Faces with a repeated vertex have no area; the cut part drops them.
            if (wantCut && (v[0] == v[1] || v[1] == v[2] || v[0] == v[2])) continue;
            ++fcount;
            for (int i = 0; i < 3; ++i)
                if (vmap[v[i]] < 0) vmap[v[i]] = vcount++;
            if (tex)
                for (int i = 0; i < 3; ++i) {
                    DWORD t = piece.tvFace[f].t[i];
                    if ((int)t < piece.numTVerts && tmap[t] < 0) tmap[t] = tcount++;
                }
        }
        out.setNumVerts(vcount);
        out.setNumFaces(fcount);
        out.setNumTVerts(tex ? tcount : 0);
        out.setNumTVFaces(tex ? fcount : 0);
        for (int i = 0; i < nv; ++i)
            if (vmap[(size_t)i] >= 0) out.verts[vmap[(size_t)i]] = piece.verts[i];
        if (tex)
            for (int i = 0; i < piece.numTVerts; ++i)
                if (tmap[(size_t)i] >= 0) out.tVerts[tmap[(size_t)i]] = piece.tVerts[i];
        int o = 0;
        for (int f = 0; f < nf; ++f) {
            if ((mark[(size_t)f] != 0) != wantCut) continue;
            const DWORD* v = piece.faces[f].v;
            if ((int)v[0] >= nv || (int)v[1] >= nv || (int)v[2] >= nv) continue;
            if (wantCut && (v[0] == v[1] || v[1] == v[2] || v[0] == v[2])) continue;
            out.faces[o] = piece.faces[f];
            for (int i = 0; i < 3; ++i) out.faces[o].v[i] = (DWORD)vmap[v[i]];
            if (tex)
                for (int i = 0; i < 3; ++i) {
                    DWORD t = piece.tvFace[f].t[i];
                    out.tvFace[o].t[i] = (int)t < piece.numTVerts ? (DWORD)tmap[t] : 0;
                }
            if (wantCut) cutFlags.push_back(mark[(size_t)f]);
            ++o;
        }
    };
    extract(kept, false);
    extract(cut, true);

    MNMesh poly;
    poly.SetFromTri(cut);
    if (poly.numf == (int)cutFlags.size()) {
        for (int f = 0; f < poly.numf; ++f) {
            if (cutFlags[(size_t)f] & 1) poly.F(f)->SetFlag(kStartBandFace);
            if (cutFlags[(size_t)f] & 2) poly.F(f)->SetFlag(kEndBandFace);
        }
    } else {
        // The conversion left faces out: cut every face by both planes.
        for (int f = 0; f < poly.numf; ++f) poly.F(f)->SetFlag(kEndBandFace | (startCut ? kStartBandFace : 0));
    }
    const bool flat = Settings.AlignTypeFlat != 0;
    const Plane sp = CutPlane(run->StartPlaneNormal, run->StartPlaneOffset, run->StartPoint, flat && !run->StartJoined);
    const Plane ep = CutPlane(run->EndPlaneNormal, run->EndPlaneOffset, run->EndPoint, flat && !run->EndJoined);
    if (startCut) poly.Slice(sp.N, sp.Offset, kCutThreshold, true, true, true, kStartBandFace);
    poly.Slice(ep.N, ep.Offset, kCutThreshold, true, true, true, kEndBandFace);
    cut.FreeAll();
    poly.OutToTri(cut);

    Tab<Mesh*> parts;
    Mesh* pc = &cut;
    parts.Append(1, &pc);
    CombineMeshes(&kept, parts, false);
    piece = std::move(kept);
    piece.InvalidateGeomCache();
}
