/*
 * Repeats a tile along X, as a triangle mesh or as a polygon mesh, copies the leading tiles of a
 * finished strip into a piece, trims overlapping ends and welds the seams between tiles. The
 * repeating and copying functions size the output first and then let workers write to positions
 * computed from the copy number or array range, so threads touch disjoint elements and need no
 * locks. Vertex, face and texture indices grow by one tile's counts per copy, which keeps every
 * copy self-contained until a weld joins its borders.
 */
#include "deform/tile_repeat.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "build/core_count.h"
#include "build/face_copy.h"
#include "deform/vertex_transform.h"
#include "deform/worker_threads.h"

namespace {
// One repetition worker per this many output vertices.
constexpr long long kVertsPerRepeatWorker = 250000;
constexpr float kCutThreshold = 0.0001f;

// The vertex flags a seam vertex carries for the border weld.
constexpr DWORD kSeamVertFlags = 0x1000001;

// The face counts must match because texture faces are copied with the same ranges and counts as
// mesh faces.
bool HasTexture(const Mesh& m) { return m.numTVerts > 0 && m.tvFace && m.numTVFaces == m.numFaces; }

// With n = 0 the result is an inverted range, lo = 1e30 above hi = -1e30, so callers have to rule
// out an empty mesh first.
void LowHighX(const Point3* v, int n, float& lo, float& hi) {
    lo = 1e30f;
    hi = -1e30f;
    for (int i = 0; i < n; ++i) {
        lo = std::min(lo, v[i].x);
        hi = std::max(hi, v[i].x);
    }
}
}  // namespace

void RepeatMeshThreadProc(qnParam_for_combine_cnt_thread* p) {
    const int nv = p->VertCount, nf = p->FaceCount, nt = p->TVertCount;
    const bool tex = nt > 0 && p->DestTVerts && p->DestTVFaces;
    for (int c = p->FirstCopy; c < p->EndCopy; ++c) {
        // Computed from the copy number rather than summed up step by step, so rounding does not
        // build up along the strip and the result does not depend on how copies are shared among
        // workers.
        const float dx = p->Start + p->Step * (float)c;
        Point3* dv = p->DestVerts + (size_t)c * (size_t)nv;
        for (int i = 0; i < nv; ++i) {
            dv[i] = p->SourceVerts[(size_t)i];
            dv[i].x += dx;
        }
        // With 8 vertices per tile, copy 3 starts at vertex 24, and its face corners are raised by
        // the same 24.
        const DWORD vo = (DWORD)((size_t)c * (size_t)nv);
        CopyFacesWithOffset(p->DestFaces + (size_t)c * (size_t)nf, p->SourceFaces.data(), (size_t)nf, vo);
        if (!tex) continue;
        UVVert* dt = p->DestTVerts + (size_t)c * (size_t)nt;
        for (int i = 0; i < nt; ++i) {
            dt[i] = p->SourceTVerts[(size_t)i];
            if (p->ShiftU) dt[i].x += dx;
        }
        const DWORD to = (DWORD)((size_t)c * (size_t)nt);
        CopyTVFacesWithOffset(p->DestTVFaces + (size_t)c * (size_t)nf, p->SourceTVFaces.data(), (size_t)nf, to);
    }
}

bool RepeatMeshThreaded(Mesh* out, Mesh* tileCopy, float step, float start, int copies) {
    return RepeatMeshCopies(out, tileCopy, step, start, copies, true);
}

// The tile is saved into tileCopy before out is resized and overwritten, so the two must be
// different meshes. tileCopy has already been replaced when the counts turn out too large and the
// answer is false.
bool RepeatMeshCopies(Mesh* out, Mesh* tileCopy, float step, float start, int copies, bool shiftU) {
    if (!out || !tileCopy || copies < 0) return false;
    *tileCopy = *out;
    const Mesh& tile = *tileCopy;
    const bool tex = HasTexture(tile);
    const long long n = copies;
    const long long nv = (long long)tile.numVerts * n, nf = (long long)tile.numFaces * n;
    const long long nt = tex ? (long long)tile.numTVerts * n : 0;
    // The products are formed in 64 bits so that an overflow shows here: 100,000 vertices times
    // 30,000 copies is 3,000,000,000, more than an int holds. The check comes before the first
    // resize, which is what leaves out unchanged.
    if (nv > INT_MAX || nf > INT_MAX || nt > INT_MAX) return false;

    out->setNumVerts((int)nv);
    out->setNumFaces((int)nf);
    out->setNumTVerts((int)nt);
    out->setNumTVFaces(tex ? (int)nf : 0);

    // 1,000,000 output vertices ask for 4 workers, fewer when there are fewer cores or copies.
    // Below 500,000 the work stays on the calling thread, and zero copies still get one record,
    // with nothing to write.
    long long w = nv / kVertsPerRepeatWorker;
    w = std::min<long long>(w, std::max(GetProcessorCoreCount(), 1));
    w = std::min<long long>(w, n);
    const int workers = w < 2 ? 1 : (int)w;

    std::vector<qnParam_for_combine_cnt_thread> recs((size_t)workers);
    for (int i = 0; i < workers; ++i) {
        qnParam_for_combine_cnt_thread& r = recs[(size_t)i];
        SplitRange(copies, workers, i, r.FirstCopy, r.EndCopy);
        r.Step = step;
        r.Start = start;
        r.ShiftU = shiftU;
        r.FaceCount = tile.numFaces;
        r.VertCount = tile.numVerts;
        r.TVertCount = tex ? tile.numTVerts : 0;
        r.SourceVerts.assign(tile.verts, tile.verts + tile.numVerts);
        r.SourceFaces.assign(tile.faces, tile.faces + tile.numFaces);
        if (tex) {
            r.SourceTVerts.assign(tile.tVerts, tile.tVerts + tile.numTVerts);
            r.SourceTVFaces.assign(tile.tvFace, tile.tvFace + tile.numFaces);
        }
        r.DestFaces = out->faces;
        r.DestVerts = out->verts;
        r.DestTVFaces = tex ? out->tvFace : nullptr;
        r.DestTVerts = tex ? out->tVerts : nullptr;
    }
    if (workers < 2)
        RepeatMeshThreadProc(&recs[0]);
    else
        RunWorkerThreads(recs, RepeatMeshThreadProc);
    out->InvalidateGeomCache();
    out->InvalidateTopologyCache();
    return true;
}

namespace {
// One worker of a piece copy per this many vertices at least.
constexpr int kVertsPerCopyWorker = 65536;

struct PieceCopyRange {
    int v0 = 0, v1 = 0, f0 = 0, f1 = 0, t0 = 0, t1 = 0;
};
}  // namespace

QN_PieceCounts SizeMeshPiece(Mesh* out, const Mesh* strip, const Mesh* tile, int copies) {
    QN_PieceCounts c;
    if (!out || !strip || !tile) return c;
    const long long k = std::max(copies, 0);
    // With 100 vertices per tile, 3 copies and a strip of 250 vertices, the piece gets 250 and not
    // 300, so the copy never reads past the strip. A negative number of copies counts as zero.
    c.Verts = (int)std::min<long long>((long long)tile->numVerts * k, strip->numVerts);
    c.Faces = (int)std::min<long long>((long long)tile->numFaces * k, strip->numFaces);
    c.Tex = HasTexture(*strip) && tile->numTVerts > 0;
    c.TVerts = c.Tex ? (int)std::min<long long>((long long)tile->numTVerts * k, strip->numTVerts) : 0;
    out->setNumVerts(c.Verts);
    out->setNumFaces(c.Faces);
    out->setNumTVerts(c.TVerts);
    out->setNumTVFaces(c.Tex ? c.Faces : 0);
    return c;
}

void RepeatMeshOnce(Mesh* out, const Mesh* strip, const Mesh* tile, int copies, float shift, int maxWorkers) {
    if (!out || !strip || !tile) return;
    const QN_PieceCounts c = SizeMeshPiece(out, strip, tile, copies);
    const int nv = c.Verts, nf = c.Faces, nt = c.TVerts;
    const bool tex = c.Tex;
    auto copy = [&](const PieceCopyRange* r) {
        for (int i = r->v0; i < r->v1; ++i) {
            out->verts[i] = strip->verts[i];
            out->verts[i].x += shift;
        }
        // Faces need no index shift because the piece begins at the strip's vertex 0 and keeps its
        // numbering.
        std::copy(strip->faces + r->f0, strip->faces + r->f1, out->faces + r->f0);
        if (!tex) return;
        for (int i = r->t0; i < r->t1; ++i) {
            out->tVerts[i] = strip->tVerts[i];
            out->tVerts[i].x += shift;
        }
        std::copy(strip->tvFace + r->f0, strip->tvFace + r->f1, out->tvFace + r->f0);
    };
    // 200,000 vertices allow 3 workers, or 2 when maxWorkers is 2; small pieces and a maxWorkers
    // below 1 come out as one.
    const int w = std::max(1, std::min(nv / kVertsPerCopyWorker, std::max(maxWorkers, 1)));
    std::vector<PieceCopyRange> ranges((size_t)w);
    for (int i = 0; i < w; ++i) {
        SplitRange(nv, w, i, ranges[(size_t)i].v0, ranges[(size_t)i].v1);
        SplitRange(nf, w, i, ranges[(size_t)i].f0, ranges[(size_t)i].f1);
        SplitRange(nt, w, i, ranges[(size_t)i].t0, ranges[(size_t)i].t1);
    }
    if (w < 2)
        copy(&ranges[0]);
    else
        RunWorkerThreads(ranges, copy);
    out->InvalidateGeomCache();
}

void CleanPolyMesh(MNMesh& m, int maxDegree) {
    m.ReduceDisplayCaches();
    // Filling in builds the edge data that the next two steps work on, so it has to come before
    // them.
    m.FillInMesh();
    m.EliminateBadVerts();
    m.MakePolyMesh(std::max(maxDegree, 0), FALSE);
}

void TriToCleanPoly(const Mesh& from, MNMesh& to) {
    to.SetFromTri(from);
    CleanPolyMesh(to);
}

void ClipMeshOverlap(Mesh* mesh, float gap) {
    // Written as a negated comparison so that a NaN gap is turned away together with zero and
    // positive ones.
    if (!mesh || !(gap < 0) || mesh->numVerts == 0) return;
    const float g = std::fabs(gap);
    float lo, hi;
    LowHighX(mesh->verts, mesh->numVerts, lo, hi);
    MNMesh poly;
    poly.SetFromTri(*mesh);
    poly.FillInMesh();
    // Both planes come from the extent measured before any cut. For a mesh from 0 to 100 and a gap
    // of -5 the first lies at x = 5; the second faces the other way, so its offset is -95, which
    // is the plane x = 95.
    poly.Slice(Point3(1, 0, 0), lo + g, kCutThreshold, true, true);
    poly.Slice(Point3(-1, 0, 0), -(hi - g), kCutThreshold, true, true);
    poly.OutToTri(*mesh);
    mesh->InvalidateGeomCache();
}

void WeldTileSeams(MNMesh* mesh, float x1, float spacing, float t) {
    if (!mesh || mesh->numv == 0 || !(spacing > 0) || !std::isfinite(spacing) || !(t >= 0)) return;
    // This entry is for strips not yet merged into polygons. Unlike CleanPolyMesh it asks for
    // collinear vertices to be removed, then hands over to the shared weld.
    mesh->MakePolyMesh(0, TRUE);
    WeldMergedTileSeams(mesh, x1, spacing, t);
}

bool WeldMergedTileSeams(MNMesh* mesh, float x1, float spacing, float t) {
    if (!mesh || mesh->numv == 0 || !(spacing > 0) || !std::isfinite(spacing) || !(t >= 0)) return false;
    // Marks left from earlier work would otherwise take part in this weld.
    mesh->ClearVFlags(kSeamVertFlags);
    bool any = false;
    for (int i = 0; i < mesh->numv; ++i) {
        MNVert* v = mesh->V(i);
        if (v->GetFlag(MN_DEAD)) continue;
        const float x = v->p.x;
        // Rounds to the nearest seam. With spacing 10 and t = 0.01, x = 20.005 gives k = 2 and
        // lies 0.005 off, so it is marked; x = 24 lies 4 off and is not. The x1 test leaves the
        // strip's open start unmarked.
        const float k = std::floor(x / spacing + 0.5f);
        if (x - x1 > t && std::fabs(x - spacing * k) <= t) {
            v->SetFlag(kSeamVertFlags);
            any = true;
        }
    }
    if (!any) return false;
    if (!mesh->WeldBorderVerts(t, kSeamVertFlags)) return false;
    // The weld leaves the mesh filled in; once the dead structures are
    // collapsed its edges are, in order and content, the ones filling it in
    // afresh would build (edges follow the faces, which keep their order),
    // so it is not filled in again.
    mesh->CollapseDeadStructs();
    return true;
}

bool RepeatPolyTile(const MNMesh& tile, int tileMeshVerts, float step, float start, int copies, MNMesh& strip,
                    int workers) {
    const auto& tv = tile.VertArray();
    const auto& te = tile.EdgeArray();
    const auto& tf = tile.FaceArray();
    const long long n = std::max(copies, 0);
    const long long nv = (long long)tv.size(), ne = (long long)te.size(), nf = (long long)tf.size();
    // All counts are checked before the strip is cleared, and the int offsets computed in the fill
    // below rely on these limits.
    if (nv * n > INT_MAX || ne * n > INT_MAX || nf * n > INT_MAX || (long long)tileMeshVerts * n > INT_MAX) return false;
    for (int mp = 0; mp < tile.MNum(); ++mp)
        if ((long long)tile.M(mp)->numv * n > INT_MAX || (long long)tile.M(mp)->numf * n > INT_MAX) return false;

    strip.ClearAndFree();
    strip.CopyFlags(tile);
    auto& V = strip.VertArray();
    auto& E = strip.EdgeArray();
    auto& F = strip.FaceArray();
    V.resize((size_t)(nv * n));
    E.resize((size_t)(ne * n));
    F.resize((size_t)(nf * n));
    strip.SetMapNum(tile.MNum());
    // Channels with a face per mesh face repeat with the mesh; others are
    // copied as they are.
    std::vector<int> repeatedMaps;
    for (int mp = 0; mp < tile.MNum(); ++mp) {
        const MNMap& src = *tile.M(mp);
        MNMap& dst = *strip.M(mp);
        // The full copy brings over the channel's own properties; a repeated channel is then
        // enlarged, and the fill writes its elements.
        dst = src;
        if (src.numf != (int)nf || nf == 0) continue;
        dst.setNumVerts((int)(src.numv * n));
        dst.setNumFaces((int)(src.numf * n));
        repeatedMaps.push_back(mp);
    }
    auto fill = [&](int c0, int c1) {
        for (int c = c0; c < c1; ++c) {
            // The same sum as the triangle-mesh repetition writes.
            const float dx = start + step * (float)c;
            const int vo = (int)(nv * c), eo = (int)(ne * c), fo = (int)(nf * c), oo = tileMeshVerts * c;
            for (long long i = 0; i < nv; ++i) {
                MNVert& o = V[(size_t)(vo + i)];
                o = tv[(size_t)i];
                o.p.x += dx;
                // orig counts vertices of the triangle mesh, so it moves by tileMeshVerts and not
                // by the polygon tile's count. If cleaning left 10 of 12 vertices, copy 2 moves
                // orig by 24 but vertex indices by 20. Negative values stay as they are.
                if (o.orig >= 0) o.orig += oo;
            }
            for (long long i = 0; i < ne; ++i) {
                const MNEdge& e = te[(size_t)i];
                MNEdge& o = E[(size_t)(eo + i)];
                o = e;
                // A negative index means there is no such element and must survive unchanged; -1
                // plus an offset would name a real vertex or face of another copy.
                o.v1 = e.v1 >= 0 ? e.v1 + vo : e.v1;
                o.v2 = e.v2 >= 0 ? e.v2 + vo : e.v2;
                o.f1 = e.f1 >= 0 ? e.f1 + fo : e.f1;
                o.f2 = e.f2 >= 0 ? e.f2 + fo : e.f2;
            }
            for (long long i = 0; i < nf; ++i) {
                MNFace& o = F[(size_t)(fo + i)];
                o = tf[(size_t)i];
                for (int k = 0; k < o.deg; ++k) {
                    if (o.vtx[k] >= 0) o.vtx[k] += vo;
                    if (o.edg[k] >= 0) o.edg[k] += eo;
                }
            }
            for (int mp : repeatedMaps) {
                const MNMap& src = *tile.M(mp);
                MNMap& dst = *strip.M(mp);
                const int to = src.numv * c;
                // Map vertices keep their coordinates in every copy; only the map faces' indices
                // move, so the texture repeats with the tile instead of running on along the
                // strip.
                std::copy(src.Verts().begin(), src.Verts().end(), dst.Verts().begin() + (ptrdiff_t)to);
                for (int f = 0; f < src.numf; ++f) {
                    MNMapFace& o = *dst.F(src.numf * c + f);
                    o = *src.F(f);
                    for (int k = 0; k < o.deg; ++k) o.tv[k] += to;
                }
            }
        }
    };
    // Workers write disjoint copies; one per 65,536 strip vertices at least.
    const long long w = std::min<long long>(std::min<long long>(std::max(workers, 1), n), nv * n / 65536);
    // Zero copies end up here too, with an empty range. 1,000 vertices times 200 copies allow at
    // most 3 workers. Every array already has its final size, so no worker can move memory another
    // is writing.
    if (w < 2) {
        fill(0, (int)n);
    } else {
        std::vector<std::pair<int, int>> ranges((size_t)w);
        for (int i = 0; i < (int)w; ++i) SplitRange((int)n, (int)w, i, ranges[(size_t)i].first, ranges[(size_t)i].second);
        RunWorkerThreads(ranges, [&](std::pair<int, int>* r) { fill(r->first, r->second); });
    }
    // The arrays were resized directly through references, so the mesh's own counts are brought
    // into line with them last.
    strip.SyncCounts();
    return true;
}
