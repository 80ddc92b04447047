// Plane cut of a triangle mesh.
#include "mesh_slice.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "mesh_edit.h"

namespace qnmesh {

namespace {

// Splits mesh faces along a plane, reusing one new vertex per crossed edge, and can then detach or
// delete the part behind. SliceMesh normalizes the plane and builds a Cutter, whose constructor
// classifies every vertex and copies the vertex arrays. Run sends each chosen face through
// CutFace, which emits pieces using vertices from Crossing. Results collect in local and member
// arrays while the mesh is still read as input, so the mesh is written back only after the face
// loop and Separate have finished.
struct TexKey {
    uint64_t edge;
    uint64_t tv;
    bool operator==(const TexKey& o) const { return edge == o.edge && tv == o.tv; }
};
struct TexKeyHash {
    size_t operator()(const TexKey& k) const { return std::hash<uint64_t>()(k.edge * 0x9E3779B97F4A7C15ull ^ k.tv); }
};

// The order of a and b matters: (1, 2) gives 0x100000002 and (2, 1) gives 0x200000001. Callers
// wanting one key per undirected edge must sort first.
uint64_t PairKey(DWORD a, DWORD b) { return ((uint64_t)a << 32) | b; }

class Cutter {
public:
    Cutter(Mesh& m, const Point3& n, float off) : m_(m), n_(n), off_(off) {
        float scale = 1.0f;
        for (int i = 0; i < m.numVerts; ++i) {
            const Point3& p = m.verts[i];
            float a = std::max(std::fabs(p.x), std::max(std::fabs(p.y), std::fabs(p.z)));
            if (a > scale && std::isfinite(a)) scale = a;
        }
        scale = std::max(scale, std::fabs(off));
        // The tolerance grows with the largest finite coordinate or offset, because float error
        // does too: an extent of 200 gives about 0.002. Since scale starts at 1, it never falls
        // below 1e-5.
        tol_ = 1e-5f * scale;
        d_.resize((size_t)m.numVerts);
        side_.resize((size_t)m.numVerts);
        for (int i = 0; i < m.numVerts; ++i) {
            float d = (n_ % m.verts[i]) - off_;
            d_[(size_t)i] = d;
            side_[(size_t)i] = d > tol_ ? 1 : (d < -tol_ ? -1 : 0);  // NaN counts as on the plane
        }
        // Texture faces are matched to faces by index, so unequal counts switch off all texture
        // handling.
        tex_ = HasTexture(m) && m.numTVFaces == m.numFaces;
        newVerts_.assign(m.verts, m.verts + m.numVerts);
        if (tex_) newTVerts_.assign(m.tVerts, m.tVerts + m.numTVerts);
    }

    void Run(bool sep, bool remove, const BitArray* fslice) {
        const int nf = m_.numFaces;
        std::vector<Face> faces;
        std::vector<TVFace> tfaces;
        std::vector<signed char> faceSide;
        std::vector<char> sel;
        faces.reserve((size_t)nf);
        for (int f = 0; f < nf; ++f) {
            // One source face yields one, two or three output faces. Everything appended from
            // first onward takes its side and selection from face f, keeping faceSide and sel
            // parallel to faces.
            const size_t first = faces.size();
            const bool cut = FaceIsLegal(m_, f) && (!fslice || (*fslice)[f]);
            if (cut) CutFace(f, faces, tfaces);
            else {
                faces.push_back(m_.faces[f]);
                if (tex_) tfaces.push_back(m_.tvFace[f]);
            }
            for (size_t i = first; i < faces.size(); ++i) {
                // Side 0 marks a face that was not eligible for cutting. Separate skips it and
                // removal keeps it, wherever it lies.
                faceSide.push_back(cut ? SideOf(faces[i]) : 0);
                sel.push_back(m_.faceSel[f] ? 1 : 0);
            }
        }
        // This must precede the write-back because it appends vertices and renumbers corners. With
        // remove the faces behind disappear, so copies for them would be wasted.
        if (sep && !remove) Separate(faces, faceSide);

        const int oldVerts = m_.numVerts;
        m_.setNumVerts((int)newVerts_.size(), TRUE);
        // Only the added tail is copied, so the resize above has to preserve the existing
        // vertices.
        std::copy(newVerts_.begin() + oldVerts, newVerts_.end(), m_.verts + oldVerts);
        m_.setNumFaces((int)faces.size(), FALSE);
        std::copy(faces.begin(), faces.end(), m_.faces);
        if (tex_) {
            m_.setNumTVerts((int)newTVerts_.size(), TRUE);
            std::copy(newTVerts_.begin(), newTVerts_.end(), m_.tVerts);
            m_.setNumTVFaces((int)tfaces.size(), FALSE);
            std::copy(tfaces.begin(), tfaces.end(), m_.tvFace);
        }
        for (size_t i = 0; i < sel.size(); ++i)
            if (sel[i]) m_.faceSel.Set((int)i);
        m_.InvalidateGeomCache();
        m_.InvalidateTopologyCache();
        if (remove) {
            std::vector<char> keep(faceSide.size());
            for (size_t i = 0; i < keep.size(); ++i) keep[i] = faceSide[i] < 0 ? 0 : 1;
            RemoveFacesAndOrphans(m_, keep);
        }
    }

private:
    // Behind when a corner lies strictly behind the plane.
    signed char SideOf(const Face& f) const {
        // No piece spans the plane after cutting, so one corner behind settles it. A face lying
        // wholly on the plane counts as in front.
        for (int k = 0; k < 3; ++k)
            if (Side(f.v[k]) < 0) return -1;
        return 1;
    }
    int Side(DWORD v) const { return v < side_.size() ? side_[v] : 0; }

    // The vertex where edge a-b crosses the plane (a and b on opposite sides).
    DWORD Crossing(DWORD a, DWORD b, DWORD ta, DWORD tb, DWORD* tvOut) {
        // Neighbouring faces usually walk a shared edge in opposite directions. Sorting the ends
        // gives both the same key and the same t, so they meet at one vertex without a crack.
        const DWORD lo = std::min(a, b), hi = std::max(a, b);
        const float dl = d_[lo], dh = d_[hi];
        // Opposite signs keep the divisor away from zero and t between 0 and 1. With dl = 1 and dh
        // = -3, t is 0.25, a quarter of the way from lo to hi.
        const float t = dl / (dl - dh);  // |dl|, |dh| > tol, opposite signs
        auto it = edgeVert_.find(PairKey(lo, hi));
        DWORD v;
        if (it != edgeVert_.end()) v = it->second;
        else {
            const Point3& pl = newVerts_[lo];
            const Point3& ph = newVerts_[hi];
            newVerts_.push_back(pl + (ph - pl) * t);
            // Keeps side_ in step with newVerts_, so SideOf can classify pieces that use this
            // vertex.
            side_.push_back(0);
            v = (DWORD)(newVerts_.size() - 1);
            edgeVert_.emplace(PairKey(lo, hi), v);
        }
        if (tex_) {
            const DWORD tl = a == lo ? ta : tb, th = a == lo ? tb : ta;
            // The texture pair is part of the key, so faces meeting at a texture seam share the
            // mesh vertex but get separate texture vertices.
            const TexKey key{PairKey(lo, hi), PairKey(tl, th)};
            auto jt = texVert_.find(key);
            if (jt != texVert_.end()) *tvOut = jt->second;
            else {
                const UVVert ul = tl < (DWORD)m_.numTVerts ? m_.tVerts[tl] : UVVert(0, 0, 0);
                const UVVert uh = th < (DWORD)m_.numTVerts ? m_.tVerts[th] : UVVert(0, 0, 0);
                newTVerts_.push_back(ul + (uh - ul) * t);
                *tvOut = (DWORD)(newTVerts_.size() - 1);
                texVert_.emplace(key, *tvOut);
            }
        }
        return v;
    }

    void Emit(std::vector<Face>& faces, std::vector<TVFace>& tfaces, const Face& src, DWORD a, DWORD b, DWORD c,
              int visA, int visB, int visC, DWORD ta, DWORD tb, DWORD tc) {
        // Copying the source carries over its other face data; only corners and edge visibility
        // are replaced.
        Face f = src;
        f.setVerts((int)a, (int)b, (int)c);
        f.setEdgeVisFlags(visA, visB, visC);
        faces.push_back(f);
        if (tex_) tfaces.push_back(TVFace(ta, tb, tc));
    }

    void CutFace(int fi, std::vector<Face>& faces, std::vector<TVFace>& tfaces) {
        const Face& src = m_.faces[fi];
        const DWORD* v = src.v;
        int s[3] = {Side(v[0]), Side(v[1]), Side(v[2])};
        const bool anyFront = s[0] > 0 || s[1] > 0 || s[2] > 0;
        const bool anyBack = s[0] < 0 || s[1] < 0 || s[2] < 0;
        DWORD t[3] = {0, 0, 0};
        if (tex_) for (int k = 0; k < 3; ++k) t[k] = m_.tvFace[fi].t[k];
        // A face that merely touches the plane is passed through whole.
        if (!anyFront || !anyBack) {
            faces.push_back(src);
            if (tex_) tfaces.push_back(m_.tvFace[fi]);
            return;
        }
        const int vis[3] = {src.getEdgeVis(0), src.getEdgeVis(1), src.getEdgeVis(2)};
        // Case 1: one corner on the plane, the other two on opposite sides.
        for (int k = 0; k < 3; ++k) {
            if (s[k] != 0) continue;
            const int p = (k + 1) % 3, q = (k + 2) % 3;  // edge p-q crosses
            DWORD tx = 0;
            const DWORD x = Crossing(v[p], v[q], t[p], t[q], &tx);
            // Corners in winding order: k, p, x and k, x, q.
            Emit(faces, tfaces, src, v[k], v[p], x, vis[k], vis[p], EDGE_VIS, t[k], t[p], tx);
            Emit(faces, tfaces, src, v[k], x, v[q], EDGE_VIS, vis[p], vis[q], t[k], tx, t[q]);
            return;
        }
        // Case 2: corner a alone on its side, b and c on the other.
        int a = 0;
        // No corner is on the plane here, so exactly two share a sign. Sides {1, 1, -1} give a =
        // 2, b = 0, c = 1.
        if (s[1] != s[0] && s[1] != s[2]) a = 1;
        else if (s[2] != s[0] && s[2] != s[1]) a = 2;
        const int b = (a + 1) % 3, c = (a + 2) % 3;
        DWORD tx = 0, ty = 0;
        const DWORD x = Crossing(v[a], v[b], t[a], t[b], &tx);
        const DWORD y = Crossing(v[c], v[a], t[c], t[a], &ty);
        // Edge indices of the source: a-b is edge a, b-c edge b, c-a edge c.
        Emit(faces, tfaces, src, v[a], x, y, vis[a], EDGE_VIS, vis[c], t[a], tx, ty);
        // The remaining quad x, b, c, y is split along x-c. That diagonal is hidden because it is
        // neither an original edge nor part of the cut line.
        Emit(faces, tfaces, src, x, v[b], v[c], vis[a], vis[b], EDGE_INVIS, tx, t[b], t[c]);
        Emit(faces, tfaces, src, x, v[c], y, EDGE_INVIS, vis[c], EDGE_VIS, tx, t[c], ty);
    }

    // Gives the faces behind their own copies of the vertices they share
    // with faces in front.
    void Separate(std::vector<Face>& faces, const std::vector<signed char>& faceSide) {
        std::vector<char> front(newVerts_.size(), 0), back(newVerts_.size(), 0);
        for (size_t f = 0; f < faces.size(); ++f) {
            if (faceSide[f] == 0) continue;
            for (int k = 0; k < 3; ++k) {
                const DWORD v = faces[f].v[k];
                if (v >= newVerts_.size()) continue;
                (faceSide[f] > 0 ? front : back)[v] = 1;
            }
        }
        std::vector<DWORD> copyOf(newVerts_.size(), 0xFFFFFFFFu);
        // Fixed before copies are appended, so the loops visit and remap only the vertices that
        // existed on entry.
        const size_t n = newVerts_.size();
        for (size_t v = 0; v < n; ++v) {
            if (!front[v] || !back[v]) continue;
            copyOf[v] = (DWORD)newVerts_.size();
            newVerts_.push_back(newVerts_[v]);
        }
        for (size_t f = 0; f < faces.size(); ++f) {
            // Faces in front and faces left out of the cut keep the original vertices; only those
            // behind move to copies.
            if (faceSide[f] >= 0) continue;
            for (int k = 0; k < 3; ++k) {
                const DWORD v = faces[f].v[k];
                if (v < n && copyOf[v] != 0xFFFFFFFFu) faces[f].v[k] = copyOf[v];
            }
        }
    }

    Mesh& m_;
    Point3 n_;
    float off_;
    float tol_ = 0;
    bool tex_ = false;
    // Signed distances of the original vertices only. Crossing may index it because CutFace passes
    // it source corners, never new vertices.
    std::vector<float> d_;
    // 1 in front, -1 behind, 0 within tolerance. Copies made by Separate get no entry, as sides
    // are no longer read by then.
    std::vector<signed char> side_;
    std::vector<Point3> newVerts_;
    std::vector<UVVert> newTVerts_;
    std::unordered_map<uint64_t, DWORD> edgeVert_;
    std::unordered_map<TexKey, DWORD, TexKeyHash> texVert_;
};

}  // namespace

void SliceMesh(Mesh& m, Point3 N, float offset, bool sep, bool remove, const BitArray* fslice) {
    const float len = N.Length();
    // Written as a negated comparison so that a NaN length is rejected too.
    if (!(len > 0.0f) || !std::isfinite(len) || !std::isfinite(offset) || m.numFaces <= 0) return;
    // Dividing both by the length keeps the same plane and makes the distances true lengths,
    // comparable with the tolerance: N = (0, 0, 2) with offset 6 becomes z = 3.
    Cutter cut(m, N / len, offset / len);
    cut.Run(sep, remove, fslice);
}

}  // namespace qnmesh
