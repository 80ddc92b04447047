// MNMesh border welding: flagged border vertices within a distance of each
// other become one vertex at their mean.
//
// Candidates are found through a spatial hash of cells at least as large as
// the threshold (never an all-pairs scan). Groups are formed in vertex order;
// a vertex joins a group only when it lies within the threshold of every
// member and shares no face with any of them, so no weld ever joins two
// vertices further apart than the threshold or collapses a face.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include "mnmesh.h"

namespace {

inline int64_t cellOf(double x, double cell) {
    double c = std::floor(x / cell);
    if (std::isnan(c)) c = 0;
    if (c > 4e18) c = 4e18;
    if (c < -4e18) c = -4e18;
    return (int64_t)c;
}

inline uint64_t packCell(int64_t x, int64_t y, int64_t z) {
    // Coordinates wrap into 21 bits each; a collision only brings in a
    // vertex that the distance test then rejects.
    const uint64_t m = (1u << 21) - 1;
    return ((uint64_t)x & m) | (((uint64_t)y & m) << 21) | (((uint64_t)z & m) << 42);
}

}  // namespace

bool MNMesh::WeldBorderVerts(float thresh, DWORD flag) {
    if (numv == 0 || !(thresh >= 0) || !std::isfinite(thresh)) return false;
    if (!GetFlag(MN_MESH_FILLED_IN)) FillInMesh();

    std::vector<char> border(v_.size(), 0);
    for (const auto& e : e_)
        if (!e.GetFlag(MN_DEAD) && e.f1 >= 0 && e.f2 < 0) border[(size_t)e.v1] = border[(size_t)e.v2] = 1;
    std::vector<int> cands;
    for (size_t i = 0; i < v_.size(); ++i)
        if (border[i] && !v_[i].GetFlag(MN_DEAD) && v_[i].GetFlag(flag)) cands.push_back((int)i);
    if (cands.size() < 2) return false;

    // Faces of each candidate.
    std::vector<int> slot(v_.size(), -1);
    for (size_t k = 0; k < cands.size(); ++k) slot[(size_t)cands[k]] = (int)k;
    std::vector<int> fstart(cands.size() + 1, 0);
    for (const auto& f : f_) {
        if (f.GetFlag(MN_DEAD)) continue;
        for (int i = 0; i < f.deg; ++i) if (slot[(size_t)f.vtx[i]] >= 0) ++fstart[(size_t)slot[(size_t)f.vtx[i]] + 1];
    }
    for (size_t k = 0; k < cands.size(); ++k) fstart[k + 1] += fstart[k];
    std::vector<int> flist((size_t)fstart.back()), ffill(cands.size(), 0);
    for (size_t fi = 0; fi < f_.size(); ++fi) {
        const MNFace& f = f_[fi];
        if (f.GetFlag(MN_DEAD)) continue;
        for (int i = 0; i < f.deg; ++i) {
            int s = slot[(size_t)f.vtx[i]];
            if (s >= 0) flist[(size_t)(fstart[(size_t)s] + ffill[(size_t)s]++)] = (int)fi;
        }
    }
    auto shareFace = [&](int a, int b) {
        int sa = slot[(size_t)a], sb = slot[(size_t)b];
        for (int i = fstart[(size_t)sa]; i < fstart[(size_t)sa + 1]; ++i)
            for (int j = fstart[(size_t)sb]; j < fstart[(size_t)sb + 1]; ++j)
                if (flist[(size_t)i] == flist[(size_t)j]) return true;
        return false;
    };

    // Spatial hash: candidates sorted by cell, each cell a range. A cell is
    // at least as large as the threshold, so that the 27 cells around a
    // candidate hold everything within reach, and at least 2^-20 of the
    // candidates' extent, so that a tiny threshold cannot crowd them all
    // into one clamped cell (the grid then spans at most 2^20 cells an axis,
    // inside the 21 bits a packed coordinate keeps). Larger cells only bring
    // in more vertices for the distance test, so the welds are the same.
    double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    for (int v : cands) {
        const Point3& p = v_[(size_t)v].p;
        for (int a = 0; a < 3; ++a) {
            lo[a] = std::min(lo[a], (double)p[a]);
            hi[a] = std::max(hi[a], (double)p[a]);
        }
    }
    double extent = 0;
    for (int a = 0; a < 3; ++a)
        if (std::isfinite(hi[a] - lo[a])) extent = std::max(extent, hi[a] - lo[a]);
    double cell = std::max((double)thresh, std::ldexp(extent, -20));
    if (!(cell > 0)) cell = 1.0;
    struct Entry { uint64_t key; int v; };
    std::vector<Entry> entries;
    entries.reserve(cands.size());
    std::vector<int64_t> cx(cands.size()), cy(cands.size()), cz(cands.size());
    for (size_t k = 0; k < cands.size(); ++k) {
        const Point3& p = v_[(size_t)cands[k]].p;
        cx[k] = cellOf(p.x, cell); cy[k] = cellOf(p.y, cell); cz[k] = cellOf(p.z, cell);
        entries.push_back({packCell(cx[k], cy[k], cz[k]), cands[k]});
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.key != b.key ? a.key < b.key : a.v < b.v; });
    std::unordered_map<uint64_t, std::pair<int, int>> cells;
    cells.reserve(entries.size());
    for (size_t i = 0; i < entries.size();) {
        size_t j = i;
        while (j < entries.size() && entries[j].key == entries[i].key) ++j;
        cells[entries[i].key] = {(int)i, (int)j};
        i = j;
    }

    const double t2 = (double)thresh * thresh;
    auto near = [&](int a, int b) {
        const Point3& p = v_[(size_t)a].p;
        const Point3& q = v_[(size_t)b].p;
        double dx = (double)p.x - q.x, dy = (double)p.y - q.y, dz = (double)p.z - q.z;
        return dx * dx + dy * dy + dz * dz <= t2;
    };
    std::vector<char> assigned(v_.size(), 0);
    std::vector<int> remap(v_.size(), -1);
    std::vector<int> members, around;
    bool welded = false;
    for (size_t k = 0; k < cands.size(); ++k) {
        const int a = cands[k];
        if (assigned[(size_t)a]) continue;
        around.clear();
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                for (int dz = -1; dz <= 1; ++dz) {
                    auto it = cells.find(packCell(cx[k] + dx, cy[k] + dy, cz[k] + dz));
                    if (it == cells.end()) continue;
                    for (int i = it->second.first; i < it->second.second; ++i) {
                        int b = entries[(size_t)i].v;
                        if (b > a && !assigned[(size_t)b]) around.push_back(b);
                    }
                }
        if (around.empty()) continue;
        std::sort(around.begin(), around.end());
        around.erase(std::unique(around.begin(), around.end()), around.end());
        members.assign(1, a);
        for (int b : around) {
            bool ok = true;
            for (int m : members) if (!near(b, m) || shareFace(b, m)) { ok = false; break; }
            if (ok) members.push_back(b);
        }
        if (members.size() < 2) continue;
        double sx = 0, sy = 0, sz = 0;
        for (int m : members) { sx += v_[(size_t)m].p.x; sy += v_[(size_t)m].p.y; sz += v_[(size_t)m].p.z; }
        const double n = (double)members.size();
        v_[(size_t)a].p = Point3((float)(sx / n), (float)(sy / n), (float)(sz / n));
        v_[(size_t)a].SetFlag(MN_VERT_WELDED);
        for (int m : members) assigned[(size_t)m] = 1;
        for (size_t i = 1; i < members.size(); ++i) {
            remap[(size_t)members[i]] = a;
            v_[(size_t)members[i]].SetFlag(MN_DEAD);
        }
        welded = true;
    }
    if (!welded) return false;
    for (auto& f : f_) {
        if (f.GetFlag(MN_DEAD)) continue;
        for (int i = 0; i < f.deg; ++i)
            if (remap[(size_t)f.vtx[i]] >= 0) f.vtx[i] = remap[(size_t)f.vtx[i]];
    }
    FillInMesh();
    return true;
}
