// Mesh::Optimize: merges near-coplanar neighbouring faces.
//
// Faces are first grouped into regions: connected faces whose normals lie
// within the normal threshold of the region's first face, that share the
// texture vertices along the edges between them and map texture space the
// same way (one affine map per region), and, as the flags ask, share the
// material ID and the smoothing group. Then vertices are removed by
// half-edge collapses: a vertex inside one region moves onto a neighbour,
// and a vertex on a straight stretch of a region boundary (or of the mesh's
// border) moves onto one of its two neighbours along that line, so
// boundaries keep their shape and no T-junction appears. A collapse is made
// only when no remaining face flips, degenerates, leaves its region's
// normal cone, gets worse than the bias allows or an edge longer than
// maxEdge. The work is sequential and in index order, so the result is the
// same on every run.
#include <algorithm>
#include <cmath>
#include <deque>
#include <utility>
#include <vector>

#include "fault_hooks.h"
#include "mesh.h"
#include "mesh_edit.h"

namespace {

constexpr int kFrozen = -1;
constexpr int kMaxFan = 64;

struct UVGrad {
    Point3 g[3];
};

float Quality(const Point3& a, const Point3& b, const Point3& c) {
    const float l = (b - a).LengthSquared() + (c - b).LengthSquared() + (a - c).LengthSquared();
    if (!(l > 0.0f)) return 0.0f;
    return 6.92820323f * 0.5f * ((b - a) ^ (c - a)).Length() / l;  // 1 for an equilateral triangle
}

class Optimizer {
public:
    Optimizer(Mesh& m, float normThresh, float edgeThresh, float bias, float maxEdge, DWORD flags)
        : m_(m), bias_(bias), maxEdge_(maxEdge), flags_(flags) {
        float t = std::isfinite(normThresh) ? std::clamp(normThresh, 0.0f, 3.14159265f) : 0.0f;
        cosNorm_ = std::min(std::cos(t) + 1e-5f, 1.0f - 1e-6f);
        float e = std::isfinite(edgeThresh) ? std::clamp(edgeThresh, 0.0f, 3.14159265f) : 0.0f;
        cosEdge_ = std::cos(e);
        tex_ = qnmesh::HasTexture(m) && m.numTVFaces == m.numFaces;
    }

    void Run() {
        const int nf = m_.numFaces;
        if (nf <= 0 || m_.numVerts <= 0) return;
        // A partial texture channel cannot be kept in step with new faces.
        if (m_.tvFace && m_.numTVFaces != nf) return;
        BuildFaces();
        BuildCorners();
        BuildRegions();
        Collapse();
        Finish();
    }

private:
    // ---------------------------------------------------------------- setup
    void BuildFaces() {
        const int nf = m_.numFaces;
        normal_.resize((size_t)nf);
        region_.assign((size_t)nf, kFrozen);
        alive_.assign((size_t)nf, 1);
        frozen_.assign((size_t)nf, 0);
        modified_.assign((size_t)nf, 0);
        if (tex_) grad_.resize((size_t)nf);
        for (int f = 0; f < nf; ++f) {
            const Face& fc = m_.faces[f];
            bool ok = qnmesh::FaceIsLegal(m_, f) && fc.v[0] != fc.v[1] && fc.v[1] != fc.v[2] && fc.v[0] != fc.v[2];
            if (ok && tex_) {
                for (int k = 0; k < 3; ++k) ok = ok && m_.tvFace[f].t[k] < (DWORD)m_.numTVerts;
            }
            Point3 n;
            if (ok) {
                n = RawNormal(fc.v[0], fc.v[1], fc.v[2]);
                const float len = n.Length();
                ok = std::isfinite(len) && len > 1e-12f * EdgeScale(fc.v[0], fc.v[1], fc.v[2]);
                if (ok) n = n / len;
            }
            if (!ok) {
                frozen_[(size_t)f] = 1;
                continue;
            }
            normal_[(size_t)f] = n;
            if (tex_) grad_[(size_t)f] = Gradient(f);
        }
    }

    Point3 RawNormal(DWORD a, DWORD b, DWORD c) const {
        const Point3 &pa = m_.verts[a], &pb = m_.verts[b], &pc = m_.verts[c];
        return (pb - pa) ^ (pc - pa);
    }
    float EdgeScale(DWORD a, DWORD b, DWORD c) const {
        const Point3 &pa = m_.verts[a], &pb = m_.verts[b], &pc = m_.verts[c];
        return (pb - pa).LengthSquared() + (pc - pb).LengthSquared() + (pa - pc).LengthSquared();
    }

    // Gradients of the three texture coordinates over face f.
    UVGrad Gradient(int f) const {
        const Face& fc = m_.faces[f];
        const TVFace& tf = m_.tvFace[f];
        const Point3 p0 = m_.verts[fc.v[0]];
        const Point3 e1 = m_.verts[fc.v[1]] - p0, e2 = m_.verts[fc.v[2]] - p0;
        const Point3 n = e1 ^ e2;
        const float nn = n % n;
        const Point3 a = (e2 ^ n) / nn, b = (n ^ e1) / nn;
        const UVVert u0 = m_.tVerts[tf.t[0]], u1 = m_.tVerts[tf.t[1]], u2 = m_.tVerts[tf.t[2]];
        UVGrad g;
        for (int i = 0; i < 3; ++i) g.g[i] = a * (u1[i] - u0[i]) + b * (u2[i] - u0[i]);
        return g;
    }

    static bool SameGradient(const UVGrad& a, const UVGrad& b) {
        for (int i = 0; i < 3; ++i) {
            const float diff = (a.g[i] - b.g[i]).Length();
            if (!(diff <= 1e-3f * (a.g[i].Length() + b.g[i].Length()) + 1e-12f)) return false;
        }
        return true;
    }

    // Corner lists: every corner (3f + k) is linked into its vertex's list.
    void BuildCorners() {
        head_.assign((size_t)m_.numVerts, -1);
        degree_.assign((size_t)m_.numVerts, 0);
        next_.assign((size_t)m_.numFaces * 3, -1);
        for (int c = m_.numFaces * 3 - 1; c >= 0; --c) {
            const int f = c / 3;
            if (!qnmesh::FaceIsLegal(m_, f)) continue;
            const DWORD v = m_.faces[f].v[c % 3];
            next_[(size_t)c] = head_[v];
            head_[v] = c;
            ++degree_[v];
        }
    }

    DWORD V(int f, int k) const { return m_.faces[f].v[k]; }
    DWORD TV(int f, int k) const { return tex_ ? m_.tvFace[f].t[k] : 0; }

    // Corner index of vertex v in face f.
    int CornerOf(int f, DWORD v) const {
        for (int k = 0; k < 3; ++k)
            if (V(f, k) == v) return k;
        return -1;
    }

    // Whether faces f and g, which share the edge a-b, meet without a
    // boundary: same region and the same texture vertices at a and b.
    bool Soft(int f, int g, DWORD a, DWORD b) const {
        if (region_[(size_t)f] == kFrozen || region_[(size_t)f] != region_[(size_t)g]) return false;
        if (!tex_) return true;
        return TV(f, CornerOf(f, a)) == TV(g, CornerOf(g, a)) && TV(f, CornerOf(f, b)) == TV(g, CornerOf(g, b));
    }

    // The neighbour of f across its edge k: the one live face running the
    // edge the other way, when no other face uses the edge (-1 otherwise).
    int Neighbour(int f, int k) const {
        const DWORD a = V(f, k), b = V(f, (k + 1) % 3);
        int found = -1, count = 0;
        for (int c = head_[a]; c >= 0; c = next_[(size_t)c]) {
            const int g = c / 3;
            if (g == f || !alive_[(size_t)g]) continue;
            const int kc = c % 3;
            if (V(g, (kc + 1) % 3) == b) return -1;  // a second face runs the same way
            if (V(g, (kc + 2) % 3) == b) { found = g; ++count; }
        }
        return count == 1 ? found : -1;
    }

    void BuildRegions() {
        const int nf = m_.numFaces;
        std::vector<int> queue;
        int next = 0;
        for (int seed = 0; seed < nf; ++seed) {
            if (frozen_[(size_t)seed] || region_[(size_t)seed] != kFrozen) continue;
            const int r = next++;
            seedNormal_.push_back(normal_[(size_t)seed]);
            region_[(size_t)seed] = r;
            queue.assign(1, seed);
            for (size_t qi = 0; qi < queue.size(); ++qi) {
                const int f = queue[qi];
                for (int k = 0; k < 3; ++k) {
                    const int g = Neighbour(f, k);
                    if (g < 0 || frozen_[(size_t)g] || region_[(size_t)g] != kFrozen) continue;
                    if (!Joins(seed, f, g, k)) continue;
                    region_[(size_t)g] = r;
                    queue.push_back(g);
                }
            }
        }
    }

    bool Joins(int seed, int f, int g, int k) const {
        if (!(normal_[(size_t)g] % normal_[(size_t)seed] >= cosNorm_)) return false;
        const Face &a = m_.faces[seed], &b = m_.faces[g];
        if ((flags_ & OPTIMIZE_SAVEMATBOUNDRIES) && a.getMatID() != b.getMatID()) return false;
        if ((flags_ & OPTIMIZE_SAVESMOOTHBOUNDRIES) && a.smGroup != b.smGroup) return false;
        if ((a.flags & FACE_HIDDEN) != (b.flags & FACE_HIDDEN)) return false;
        if (tex_) {
            const DWORD va = V(f, k), vb = V(f, (k + 1) % 3);
            if (TV(f, k) != TV(g, CornerOf(g, va)) || TV(f, (k + 1) % 3) != TV(g, CornerOf(g, vb))) return false;
            if (!SameGradient(grad_[(size_t)seed], grad_[(size_t)g])) return false;
        }
        return true;
    }

    // ------------------------------------------------------------- collapse
    struct FanFace {
        int f;
        int k;       // corner of the centre vertex
        DWORD a, b;  // next and previous vertex around the face (v -> a, b -> v)
    };

    // Orders the live faces around v into one fan. Answers false when they
    // do not form a single manifold fan (or a face is frozen).
    // Unlinks the corners of removed faces from v's list.
    void Prune(DWORD v) {
        int* link = &head_[v];
        while (*link >= 0) {
            if (!alive_[(size_t)(*link / 3)]) *link = next_[(size_t)*link];
            else link = &next_[(size_t)*link];
        }
    }

    bool BuildFan(DWORD v, std::vector<FanFace>& fan, bool& closed) {
        std::vector<FanFace>& faces = scratch_;
        faces.clear();
        if (degree_[v] > kMaxFan) return false;
        Prune(v);
        for (int c = head_[v]; c >= 0; c = next_[(size_t)c]) {
            const int f = c / 3;
            if (frozen_[(size_t)f] || (int)faces.size() >= kMaxFan) return false;
            const int k = c % 3;
            faces.push_back({f, k, V(f, (k + 1) % 3), V(f, (k + 2) % 3)});
        }
        if (faces.empty()) return false;
        const size_t n = faces.size();
        // Successor of face i: the face whose previous vertex is i's next one.
        byPrev_.clear();
        for (size_t i = 0; i < n; ++i) byPrev_.push_back({faces[i].b, (int)i});
        std::sort(byPrev_.begin(), byPrev_.end());
        for (size_t i = 1; i < n; ++i)
            if (byPrev_[i].first == byPrev_[i - 1].first) return false;
        succ_.assign(n, -1);
        hasPred_.assign(n, 0);
        for (size_t i = 0; i < n; ++i) {
            auto it = std::lower_bound(byPrev_.begin(), byPrev_.end(), std::make_pair(faces[i].a, -1));
            if (it == byPrev_.end() || it->first != faces[i].a) continue;
            if (hasPred_[(size_t)it->second]) return false;  // two faces lead to the same one
            succ_[i] = it->second;
            hasPred_[(size_t)it->second] = 1;
        }
        // An open fan starts at the face no face leads to.
        size_t start = 0;
        closed = true;
        for (size_t i = 0; i < n; ++i)
            if (!hasPred_[i]) { start = i; closed = false; break; }
        fan.clear();
        for (int cur = (int)start; cur >= 0 && fan.size() < n; cur = succ_[(size_t)cur]) {
            fan.push_back(faces[(size_t)cur]);
            if (closed && succ_[(size_t)cur] == (int)start) break;
        }
        if (fan.size() != n) return false;
        if (closed && fan.back().a != fan.front().b) return false;
        return true;
    }

    bool Collinear(DWORD p, DWORD v, DWORD q) const {
        const Point3 u1 = m_.verts[p] - m_.verts[v], u2 = m_.verts[q] - m_.verts[v];
        const float l1 = u1.Length(), l2 = u2.Length();
        if (!(l1 > 0.0f) || !(l2 > 0.0f)) return false;
        return (u1 % u2) < 0.0f && (u1 ^ u2).Length() <= 1e-4f * l1 * l2;
    }

    bool TryCollapse(DWORD v) {
        bool closed = false;
        if (!BuildFan(v, fan_, closed)) return false;
        const size_t n = fan_.size();
        // Feature edges between consecutive faces: edge v-fan[i].a lies
        // between fan[i] and fan[i+1].
        std::vector<DWORD> targets;
        std::vector<size_t> features;
        sector_.assign(n, 0);
        int sector = 0;
        for (size_t i = 0; i < n; ++i) {
            sector_[i] = sector;
            if (i + 1 == n && !closed) break;
            const FanFace& f = fan_[i];
            const FanFace& g = fan_[(i + 1) % n];
            if (!Soft(f.f, g.f, v, f.a)) {
                features.push_back(i);
                ++sector;
            }
        }
        // In a closed fan the run after the last feature edge continues the
        // first sector.
        if (closed && !features.empty())
            for (size_t i = features.back() + 1; i < n; ++i) sector_[i] = 0;
        if (closed && features.empty()) {
            for (const FanFace& f : fan_) targets.push_back(f.a);
        } else if (closed && features.size() == 2) {
            const DWORD p = fan_[features[0]].a, q = fan_[features[1]].a;
            if (!Collinear(p, v, q)) return false;
            targets = {p, q};
        } else if (!closed && features.empty()) {
            const DWORD p = fan_.front().b, q = fan_.back().a;
            if (!Collinear(p, v, q)) return false;
            targets = {p, q};
        } else {
            return false;
        }
        const Point3 pv = m_.verts[v];
        std::stable_sort(targets.begin(), targets.end(), [&](DWORD x, DWORD y) {
            const float lx = (m_.verts[x] - pv).LengthSquared(), ly = (m_.verts[y] - pv).LengthSquared();
            return lx < ly || (lx == ly && x < y);
        });
        for (DWORD w : targets)
            if (CollapseOnto(v, w, closed)) return true;
        return false;
    }

    // Whether x and w share a live face (walking the shorter list).
    bool Adjacent(DWORD x, DWORD w) {
        const DWORD from = degree_[x] <= degree_[w] ? x : w, other = from == x ? w : x;
        Prune(from);
        for (int c = head_[from]; c >= 0; c = next_[(size_t)c]) {
            const int f = c / 3;
            if (V(f, 0) == other || V(f, 1) == other || V(f, 2) == other) return true;
        }
        return false;
    }

    bool CollapseOnto(DWORD v, DWORD w, bool closed) {
        const size_t n = fan_.size();
        // Faces holding the edge v-w go away; their third vertices must be
        // the only vertices v and w share (otherwise the surface folds).
        std::vector<DWORD> opposite;
        std::vector<char> gone(n, 0);
        for (size_t i = 0; i < n; ++i) {
            if (fan_[i].a == w) { gone[i] = 1; opposite.push_back(fan_[i].b); }
            else if (fan_[i].b == w) { gone[i] = 1; opposite.push_back(fan_[i].a); }
        }
        if (opposite.empty() || opposite.size() > 2) return false;
        ringV_.clear();
        for (const FanFace& f : fan_) { ringV_.push_back(f.a); ringV_.push_back(f.b); }
        std::sort(ringV_.begin(), ringV_.end());
        ringV_.erase(std::unique(ringV_.begin(), ringV_.end()), ringV_.end());
        std::sort(opposite.begin(), opposite.end());
        size_t shared = 0;
        for (DWORD x : ringV_) {
            if (x == w || !Adjacent(x, w)) continue;
            if (!std::binary_search(opposite.begin(), opposite.end(), x)) return false;
            ++shared;
        }
        if (shared != opposite.size()) return false;
        // An interior vertex may not be pulled onto the border through an
        // inner edge of a fan that would then close on itself wrongly.
        if (!closed && opposite.size() != 1) return false;

        // Texture vertex of w per sector (sectors are bounded by feature
        // edges): each remaining face takes it from the removed face of its
        // sector.
        std::vector<DWORD> newTV(n, 0);
        if (tex_) {
            sectorTV_.assign(n, kNone);
            for (size_t i = 0; i < n; ++i) {
                if (!gone[i]) continue;
                const DWORD t = TV(fan_[i].f, CornerOf(fan_[i].f, w));
                DWORD& slot = sectorTV_[(size_t)sector_[i]];
                if (slot != kNone && slot != t) return false;
                slot = t;
            }
            for (size_t i = 0; i < n; ++i) {
                if (gone[i]) continue;
                newTV[i] = sectorTV_[(size_t)sector_[i]];
                if (newTV[i] == kNone) return false;
            }
        }

        // Geometry of the faces that stay.
        const Point3 pw = m_.verts[w];
        float minOld = 1.0f;
        for (const FanFace& f : fan_)
            minOld = std::min(minOld, Quality(m_.verts[v], m_.verts[f.a], m_.verts[f.b]));
        const float floorQ = std::min(bias_, minOld);
        for (size_t i = 0; i < n; ++i) {
            if (gone[i]) continue;
            const FanFace& f = fan_[i];
            const Point3 pa = m_.verts[f.a], pb = m_.verts[f.b];
            const Point3 nn = (pa - pw) ^ (pb - pw);
            const float len = nn.Length();
            const float scale = (pa - pw).LengthSquared() + (pb - pa).LengthSquared() + (pw - pb).LengthSquared();
            if (!(len > 1e-6f * scale)) return false;
            if (!(nn % normal_[(size_t)f.f] > 0.0f)) return false;
            if (!(nn % seedNormal_[(size_t)region_[(size_t)f.f]] >= cosNorm_ * len)) return false;
            if (bias_ > 0.0f && Quality(pw, pa, pb) < floorQ) return false;
            if (maxEdge_ > 0.0f && ((pa - pw).Length() > maxEdge_ || (pb - pw).Length() > maxEdge_)) return false;
        }

        // Carry it out.
        for (size_t i = 0; i < n; ++i) {
            const FanFace& f = fan_[i];
            if (gone[i]) {
                alive_[(size_t)f.f] = 0;
                for (int k = 0; k < 3; ++k) --degree_[V(f.f, k)];
                continue;
            }
            ++degree_[w];
            m_.faces[f.f].v[f.k] = w;
            if (tex_) m_.tvFace[f.f].t[f.k] = newTV[i];
            const Point3 nn = RawNormal(V(f.f, 0), V(f.f, 1), V(f.f, 2));
            normal_[(size_t)f.f] = nn.Normalize();
            modified_[(size_t)f.f] = 1;
            const int c = f.f * 3 + f.k;
            next_[(size_t)c] = head_[w];
            head_[w] = c;
        }
        head_[v] = -1;
        degree_[v] = 0;
        for (size_t i = 0; i < n; ++i) {
            Enqueue(fan_[i].a);
            Enqueue(fan_[i].b);
        }
        return true;
    }

    void Enqueue(DWORD v) {
        if (queued_[v]) return;
        queued_[v] = 1;
        queue_.push_back(v);
    }

    void Collapse() {
        queued_.assign((size_t)m_.numVerts, 0);
        for (int v = 0; v < m_.numVerts; ++v) Enqueue((DWORD)v);
        while (!queue_.empty()) {
            const DWORD v = queue_.front();
            queue_.pop_front();
            queued_[v] = 0;
            TryCollapse(v);
        }
    }

    // ------------------------------------------------------------ finishing
    void Finish() {
        const int nf = m_.numFaces;
        const bool autoEdge = (flags_ & OPTIMIZE_AUTOEDGE) != 0;
        bool anyRemoved = false;
        for (int f = 0; f < nf; ++f) {
            anyRemoved = anyRemoved || !alive_[(size_t)f];
            if (!alive_[(size_t)f] || frozen_[(size_t)f] || (!autoEdge && !modified_[(size_t)f])) continue;
            for (int k = 0; k < 3; ++k) {
                const int g = Neighbour(f, k);
                bool vis;
                if (g < 0 || frozen_[(size_t)g]) vis = true;
                else if (autoEdge) vis = !(normal_[(size_t)f] % normal_[(size_t)g] >= cosEdge_);
                else vis = !Soft(f, g, V(f, k), V(f, (k + 1) % 3));
                m_.faces[f].setEdgeVis(k, vis ? EDGE_VIS : EDGE_INVIS);
            }
        }
        if (anyRemoved) {
            std::vector<char> keep(alive_.begin(), alive_.end());
            qnmesh::RemoveFacesAndOrphans(m_, keep);
        }
        m_.InvalidateGeomCache();
        m_.InvalidateTopologyCache();
    }

    Mesh& m_;
    float bias_, maxEdge_;
    DWORD flags_;
    float cosNorm_ = 1.0f, cosEdge_ = 1.0f;
    bool tex_ = false;
    std::vector<Point3> normal_, seedNormal_;
    std::vector<UVGrad> grad_;
    std::vector<int> region_;
    std::vector<char> alive_, frozen_, modified_, queued_;
    std::vector<int> head_, next_, degree_;
    std::vector<DWORD> ringV_;
    std::deque<DWORD> queue_;
    std::vector<FanFace> fan_;
    std::vector<int> sector_;
    std::vector<FanFace> scratch_;
    std::vector<std::pair<DWORD, int>> byPrev_;
    std::vector<int> succ_;
    std::vector<char> hasPred_;
    std::vector<DWORD> sectorTV_;
    static constexpr DWORD kNone = 0xFFFFFFFFu;
};

}  // namespace

void Mesh::Optimize(float normThresh, float edgeThresh, float bias, float maxEdge, DWORD flags, void* prog) {
    qnhost_hooks::MeshOpCheck(qnhost_hooks::MeshOp::Optimize);
    (void)prog;
    Optimizer(*this, normThresh, edgeThresh, bias, maxEdge, flags).Run();
}
