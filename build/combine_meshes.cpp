#include "build/combine_meshes.h"

#include "build/core_count.h"
#include "build/face_copy.h"
#include "build/worker_start.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// One worker per this many output vertices.
constexpr long long kVertsPerWorker = 250000;

bool HasTVerts(const Mesh* m) { return m->numTVerts > 0 && m->tVerts; }

// Faces of m that have their own texture face.
int TexturedFaces(const Mesh* m) {
    if (!HasTVerts(m) || !m->tvFace) return 0;
    return std::min(m->numTVFaces, m->numFaces);
}

}  // namespace

void qnParam_for_combine_thread::Setup(Mesh* target, const Tab<Mesh*>* list, int firstMesh, long long quota) {
    *this = qnParam_for_combine_thread();
    meshes = list;
    first = firstMesh;

    long long verts = 0, tverts = 0, faces = 0;
    for (int i = 0; i < first; ++i) {
        const Mesh* m = (*list)[i];
        verts += m->numVerts;
        faces += m->numFaces;
        if (HasTVerts(m)) tverts += m->numTVerts;
    }
    vertexOffset = (int)verts;
    tvertOffset = (int)tverts;
    vertOut = target->verts ? target->verts + verts : nullptr;
    faceOut = target->faces ? target->faces + faces : nullptr;
    tvertOut = target->tVerts ? target->tVerts + tverts : nullptr;
    // Texture faces stand at the index of their face.
    tvFaceOut = target->tvFace ? target->tvFace + faces : nullptr;

    end = first;
    long long sum = 0;
    const int count = list->Count();
    while (end < count) {
        sum += (*list)[end]->numVerts;
        ++end;
        if (sum >= quota) break;
    }
}

int CombineThreadProc(qnParam_for_combine_thread* p) {
    try {
        Face* faceOut = p->faceOut;
        Point3* vertOut = p->vertOut;
        TVFace* tvFaceOut = p->tvFaceOut;
        UVVert* tvertOut = p->tvertOut;
        DWORD vertexOffset = (DWORD)p->vertexOffset;
        DWORD tvertOffset = (DWORD)p->tvertOffset;
        const DWORD blank = (DWORD)p->blankTVert;

        for (int i = p->first; i < p->end; ++i) {
            const Mesh* m = (*p->meshes)[i];
            if (m->numVerts > 0) std::memcpy(vertOut, m->verts, sizeof(Point3) * (size_t)m->numVerts);
            if (m->numFaces > 0) CopyFacesWithOffset(faceOut, m->faces, (size_t)m->numFaces, vertexOffset);

            const bool textured = HasTVerts(m);
            if (textured && tvertOut)
                std::memcpy(tvertOut, m->tVerts, sizeof(UVVert) * (size_t)m->numTVerts);
            if (tvFaceOut) {
                const int own = TexturedFaces(m);
                if (own > 0) CopyTVFacesWithOffset(tvFaceOut, m->tvFace, (size_t)own, tvertOffset);
                for (int f = own; f < m->numFaces; ++f) tvFaceOut[f].setTVerts(blank, blank, blank);
                tvFaceOut += m->numFaces;
            }

            vertOut += m->numVerts;
            faceOut += m->numFaces;
            vertexOffset += (DWORD)m->numVerts;
            if (textured) {
                tvertOut += m->numTVerts;
                tvertOffset += (DWORD)m->numTVerts;
            }
        }
    } catch (...) {
        // Nothing here throws; a worker never lets an exception out.
    }
    return 0;
}

namespace {

// The merge behind CombineMeshes and ReplaceWithMerge. With keepOwn the
// target's contents come first; without, they are dropped, and the target's
// arrays are used again when they already have the merged sizes (no list
// entry may then be the target).
void MergeInto(Mesh* target, Tab<Mesh*>& meshes, bool allowThreads, bool keepOwn) {
    if (!target) return;

    // The target's own contents are taken out of the target (the target is
    // rebuilt anyway); a list entry that is the target itself reads them.
    Mesh own(std::move(*target));
    Tab<Mesh*> list;
    long long V = 0, F = 0, T = 0, tvertTotal = 0, workers = 1;
    std::vector<qnParam_for_combine_thread> params;
    bool reused = false;

    // Everything that can fail (a count that does not fit, memory) happens
    // before the first copy; on failure the target gets its contents back.
    try {
        bool listHasTarget = false;
        if (keepOwn && own.numVerts > 0) list.Append(&own);
        for (Mesh* m : meshes) {
            if (!m) continue;
            listHasTarget |= m == target;
            list.Append(m == target ? &own : m);
        }

        bool needsBlank = false;
        for (const Mesh* m : list) {
            V += m->numVerts;
            F += m->numFaces;
            if (HasTVerts(m)) T += m->numTVerts;
            if (TexturedFaces(m) < m->numFaces) needsBlank = true;
        }
        tvertTotal = T > 0 && needsBlank ? T + 1 : T;
        // Mesh counts and indices are 32-bit.
        if (V > INT_MAX || F > INT_MAX || tvertTotal > INT_MAX) {
            *target = std::move(own);
            return;
        }

        // Every entry of the result is written below, so arrays of the
        // right sizes serve as they are: no fresh memory to fault in.
        const int tvFaces = T > 0 ? (int)F : 0;
        if (!keepOwn && !listHasTarget && own.numVerts > 0 && own.numVerts == V && own.numFaces == F && own.numTVerts == tvertTotal &&
            (own.tvFace ? own.numTVFaces : 0) == tvFaces && (T == 0 || own.tvFace)) {
            *target = std::move(own);
            reused = true;
            if (tvertTotal > T) target->tVerts[T] = UVVert(0.0f, 0.0f, 0.0f);
        } else {
        target->setNumVerts((int)V, FALSE);
        target->setNumFaces((int)F, FALSE);
        if (T > 0) {
            target->setNumTVerts((int)tvertTotal, FALSE);
            target->setNumTVFaces((int)F, FALSE);
            if (tvertTotal > T) target->tVerts[T] = UVVert(0.0f, 0.0f, 0.0f);
        } else {
            target->setNumTVerts(0, FALSE);
            target->setNumTVFaces(0, FALSE);
        }
        }

        // The core count only matters once the result is large enough for
        // two workers; smaller merges skip the system query.
        workers = allowThreads ? V / kVertsPerWorker : 1;
        if (workers >= 2) workers = std::min<long long>(workers, std::max(GetProcessorCoreCount(), 1));
        params.resize(workers < 2 ? 1 : (size_t)workers);
    } catch (...) {
        if (!reused) *target = std::move(own);
        return;
    }
    const int blank = tvertTotal > T ? (int)T : -1;

    if (workers < 2) {
        // A quota above the total takes the whole list, meshes without
        // vertices at its end included.
        qnParam_for_combine_thread& p = params[0];
        p.Setup(target, &list, 0, V + 1);
        p.blankTVert = blank;
        CombineThreadProc(&p);
    } else {
        const long long quota = (long long)((unsigned long long)V / (unsigned long long)workers + 1);
        QN_WorkerThreads threads(params.size());
        int first = 0;
        for (long long i = 0; i < workers && first < list.Count(); ++i) {
            qnParam_for_combine_thread& p = params[(size_t)i];
            p.Setup(target, &list, first, quota);
            p.blankTVert = blank;
            first = p.end;
            threads.StartOrRunInline([rec = &p] { CombineThreadProc(rec); });
        }
        threads.JoinAll();
    }

    target->InvalidateGeomCache();
    target->InvalidateTopologyCache();
}

}  // namespace

void CombineMeshes(Mesh* target, Tab<Mesh*> meshes, bool allowThreads) { MergeInto(target, meshes, allowThreads, true); }

void ReplaceWithMerge(Mesh* target, Tab<Mesh*> meshes, bool allowThreads) {
    MergeInto(target, meshes, allowThreads, false);
}
