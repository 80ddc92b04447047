// The corner cuts of the deform pass: each piece is sorted into a start and
// an end band along X before it is bent, and after bending the faces of each
// band are cut by the run's start or end plane so that neighbouring pieces
// meet in a mitre.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "deform/segment_deformer.h"
#include "deform/tile_repeat.h"
#include "deform/transform_mesh_to_spline.h"
#include "deform/vertex_transform.h"
#include "deform/worker_threads.h"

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
                                    InnerThreadBudget);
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

// A viewport piece as it comes from the strip: `count` blocks (tile copies)
// of V vertices, F faces and T texture vertices, each block's faces using
// only its own vertices. A mesh of another shape is one block.
struct Blocks {
    int V = 0, F = 0, T = 0, count = 1;
};

Blocks BlocksOf(const Mesh& m, const Mesh& tile) {
    const bool tex = m.numTVerts > 0;
    Blocks b{m.numVerts, m.numFaces, m.numTVerts, 1};
    if (tile.numVerts <= 0 || tile.numFaces <= 0 || m.numVerts % tile.numVerts) return b;
    const int k = m.numVerts / tile.numVerts;
    if (m.numFaces != k * tile.numFaces) return b;
    if (tex && (tile.numTVerts <= 0 || m.numTVerts != k * tile.numTVerts)) return b;
    return Blocks{tile.numVerts, tile.numFaces, tex ? tile.numTVerts : 0, k};
}

// Sets the counts of m without moving its arrays when they shrink.
void SetCounts(Mesh& m, int nv, int nf, int nt, bool tex) {
    if (nv <= m.numVerts) {
        m.numVerts = nv;
        m.vertSel.SetSize(nv, 1);
    } else {
        m.setNumVerts(nv, TRUE);
    }
    if (nf <= m.numFaces) {
        m.numFaces = nf;
        if (m.tvFace) m.numTVFaces = nf;
        m.faceSel.SetSize(nf, 1);
        m.edgeSel.SetSize(nf * 3, 1);
    } else {
        m.setNumFaces(nf, TRUE);
    }
    if (!tex) return;
    if (nt <= m.numTVerts)
        m.numTVerts = nt;
    else
        m.setNumTVerts(nt, TRUE);
    if (m.numTVFaces != nf) m.setNumTVFaces(nf, TRUE, m.numTVFaces);
}

// Removes the marked faces, and the vertices and texture vertices only they
// used, then appends `extra`. Marked faces lie only in the first `cs` and the
// last `count - ce` blocks; the blocks between move down whole, and nothing
// moves at all when the leading blocks lose nothing.
void ReplaceEdgeFaces(Mesh& m, const std::vector<unsigned char>& gone, const Blocks& b, int cs, int ce, const Mesh& extra,
                      int workers) {
    const bool tex = m.numTVerts > 0 && m.tvFace && m.numTVFaces == m.numFaces;
    int vo = 0, fo = 0, to = 0;
    std::vector<int> vmap, tmap;
    // Compacts blocks [c0, c1) in place to the write positions.
    auto compact = [&](int c0, int c1) {
        const int v0 = c0 * b.V, v1 = c1 * b.V, f0 = c0 * b.F, f1 = c1 * b.F, t0 = c0 * b.T, t1 = c1 * b.T;
        vmap.assign((size_t)(v1 - v0), -1);
        tmap.assign(tex ? (size_t)(t1 - t0) : 0, -1);
        for (int f = f0; f < f1; ++f) {
            if (gone[(size_t)f]) continue;
            for (int i = 0; i < 3; ++i) {
                const int v = (int)m.faces[f].v[i] - v0;
                if (v >= 0 && v < v1 - v0) vmap[(size_t)v] = 0;
                if (!tex) continue;
                const int t = (int)m.tvFace[f].t[i] - t0;
                if (t >= 0 && t < t1 - t0) tmap[(size_t)t] = 0;
            }
        }
        for (int i = v0; i < v1; ++i)
            if (vmap[(size_t)(i - v0)] == 0) {
                vmap[(size_t)(i - v0)] = vo;
                m.verts[vo++] = m.verts[i];
            }
        for (int i = t0; i < t1 && tex; ++i)
            if (tmap[(size_t)(i - t0)] == 0) {
                tmap[(size_t)(i - t0)] = to;
                m.tVerts[to++] = m.tVerts[i];
            }
        for (int f = f0; f < f1; ++f) {
            if (gone[(size_t)f]) continue;
            Face face = m.faces[f];
            for (int i = 0; i < 3; ++i) {
                const int v = (int)face.v[i] - v0;
                face.v[i] = v >= 0 && v < v1 - v0 ? (DWORD)vmap[(size_t)v] : 0;
            }
            if (tex) {
                TVFace tf = m.tvFace[f];
                for (int i = 0; i < 3; ++i) {
                    const int t = (int)tf.t[i] - t0;
                    tf.t[i] = t >= 0 && t < t1 - t0 ? (DWORD)tmap[(size_t)t] : 0;
                }
                m.tvFace[fo] = tf;
            }
            m.faces[fo++] = face;
        }
    };
    compact(0, cs);
    // The middle blocks keep their contents; their indices move by the
    // vertices the leading blocks lost.
    const int mv0 = cs * b.V, mf0 = cs * b.F, mt0 = cs * b.T;
    const int midV = (ce - cs) * b.V, midF = (ce - cs) * b.F, midT = (ce - cs) * b.T;
    const DWORD dv = (DWORD)(mv0 - vo), dt = (DWORD)(mt0 - to);
    if (midF > 0 && (vo != mv0 || fo != mf0 || to != mt0)) {
        auto same = [](const auto& x) { return x; };
        if (vo != mv0) ShiftDownThreaded(m.verts, (size_t)mv0, (size_t)vo, (size_t)midV, same, workers);
        if (tex && to != mt0) ShiftDownThreaded(m.tVerts, (size_t)mt0, (size_t)to, (size_t)midT, same, workers);
        ShiftDownThreaded(m.faces, (size_t)mf0, (size_t)fo, (size_t)midF, [dv](Face face) {
            face.v[0] -= dv;
            face.v[1] -= dv;
            face.v[2] -= dv;
            return face;
        }, workers);
        if (tex)
            ShiftDownThreaded(m.tvFace, (size_t)mf0, (size_t)fo, (size_t)midF, [dt](TVFace tf) {
                tf.t[0] -= dt;
                tf.t[1] -= dt;
                tf.t[2] -= dt;
                return tf;
            }, workers);
    }
    vo += midV;
    fo += midF;
    to += midT;
    compact(ce, b.count);

    // The sliced faces go last.
    const bool extraTex = extra.numTVerts > 0 && extra.tvFace && extra.numTVFaces == extra.numFaces;
    const int base = vo, tbase = to, fbase = fo;
    SetCounts(m, vo + extra.numVerts, fo + extra.numFaces, to + (tex && extraTex ? extra.numTVerts : 0), tex);
    for (int i = 0; i < extra.numVerts; ++i) m.verts[base + i] = extra.verts[i];
    for (int f = 0; f < extra.numFaces; ++f) {
        Face face = extra.faces[f];
        for (int i = 0; i < 3; ++i) face.v[i] += (DWORD)base;
        m.faces[fbase + f] = face;
    }
    if (tex) {
        for (int i = 0; extraTex && i < extra.numTVerts; ++i) m.tVerts[tbase + i] = extra.tVerts[i];
        for (int f = 0; f < extra.numFaces; ++f) {
            TVFace tf = extraTex ? extra.tvFace[f] : TVFace(0, 0, 0);
            if (extraTex)
                for (int i = 0; i < 3; ++i) tf.t[i] += (DWORD)tbase;
            m.tvFace[fbase + f] = tf;
        }
    }
}

// A mesh of the marked faces of m with only the vertices they use.
Mesh ExtractFaces(const Mesh& m, const std::vector<unsigned char>& take) {
    const int nv = m.numVerts, nf = m.numFaces;
    const bool tex = m.numTVerts > 0 && m.tvFace && m.numTVFaces == nf;
    std::vector<int> vmap((size_t)nv, -1), tmap(tex ? (size_t)m.numTVerts : 0, -1);
    int fc = 0, vc = 0, tc = 0;
    for (int f = 0; f < nf; ++f) {
        if (!take[(size_t)f]) continue;
        ++fc;
        for (int i = 0; i < 3; ++i) {
            if (vmap[m.faces[f].v[i]] < 0) vmap[m.faces[f].v[i]] = vc++;
            if (tex && (int)m.tvFace[f].t[i] < m.numTVerts && tmap[m.tvFace[f].t[i]] < 0) tmap[m.tvFace[f].t[i]] = tc++;
        }
    }
    Mesh out;
    out.setNumVerts(vc);
    out.setNumFaces(fc);
    out.setNumTVerts(tex ? tc : 0);
    out.setNumTVFaces(tex ? fc : 0);
    for (int i = 0; i < nv; ++i)
        if (vmap[(size_t)i] >= 0) out.verts[vmap[(size_t)i]] = m.verts[i];
    for (int i = 0; i < (int)tmap.size(); ++i)
        if (tmap[(size_t)i] >= 0) out.tVerts[tmap[(size_t)i]] = m.tVerts[i];
    int o = 0;
    for (int f = 0; f < nf; ++f) {
        if (!take[(size_t)f]) continue;
        out.faces[o] = m.faces[f];
        for (int i = 0; i < 3; ++i) out.faces[o].v[i] = (DWORD)vmap[m.faces[f].v[i]];
        if (tex)
            for (int i = 0; i < 3; ++i) {
                DWORD tv = m.tvFace[f].t[i];
                out.tvFace[o].t[i] = (int)tv < m.numTVerts ? (DWORD)tmap[tv] : 0;
            }
        ++o;
    }
    return out;
}

}  // namespace

void QNN1_TransformMeshToSpline::CutMeshCorners(Mesh& piece, const QN_SegmentDeformer* run, const BitArray& startBand,
                                                const BitArray& endBand) const {
    if (piece.numVerts == 0 || piece.numFaces == 0) return;
    const bool startCut = StartCutDue(run);
    const bool flat = Settings.AlignTypeFlat != 0;
    const Plane sp = CutPlane(run->StartPlaneNormal, run->StartPlaneOffset, run->StartPoint, flat && !run->StartJoined);
    const Plane ep = CutPlane(run->EndPlaneNormal, run->EndPlaneOffset, run->EndPoint, flat && !run->EndJoined);
    const PlaneDistance ds(sp), de(ep);
    const int nv = piece.numVerts, nf = piece.numFaces;

    // The bands lie in the leading and trailing tile copies of the piece;
    // only those are looked at.
    const Blocks blocks = BlocksOf(piece, TileCopy);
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
    ReplaceEdgeFaces(piece, gone, blocks, cs, ce, sliced, InnerThreadBudget);
    piece.InvalidateGeomCache();
}
