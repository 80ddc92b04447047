// MNMesh: the host's polygon mesh. Vertices, faces (vertex loops of any
// degree), edges (built by FillInMesh), flags on each, and map channel 1.
//
// Conversions to and from the triangle Mesh, merging of triangles into
// polygons, plane slicing and border welding live here too. A const MNMesh
// is never modified behind the caller's back (no lazy caches), so several
// threads may copy or read one mesh at once. Meshes are movable: a move
// leaves the source empty.
#pragma once
#include <cstdint>
#include <vector>
#include "bitarray.h"
#include "box3.h"
#include "matrix3.h"
#include "maxtypes.h"
#include "mn_block_allocator.h"
#include "mesh.h"
#include "tab.h"
#include "windows.h"

// Flags shared by vertices, edges, faces and maps (bits 0..7).
#define MN_SEL (1 << 0)
#define MN_TARG (1 << 1)
#define MN_BACKFACING (1 << 2)
#define MN_HIDDEN (1 << 3)
#define MN_DEAD (1 << 4)
#define MN_CACHEINVALID (1 << 5)
#define MN_INFOREGION (1 << 7)
// Bits 24..31 are free for callers.
#define MN_USER (1 << 24)

// Vertex flags (bits 8..15).
#define MN_VERT_DONE (1 << 8)
#define MN_VERT_WELDED (1 << 9)
#define MN_VERT_BORDER (1 << 10)

// Edge flags.
#define MN_EDGE_INVIS (1 << 8)
#define MN_EDGE_NOCROSS (1 << 9)
#define MN_EDGE_MAP_SEAM (1 << 10)

// Face flags.
#define MN_FACE_OPEN_REGION (1 << 8)
#define MN_FACE_CHECKED (1 << 9)
#define MN_FACE_CULLED (1 << 10)

// Mesh flags.
#define MN_MESH_NONTRI (1 << 0)
#define MN_MESH_FILLED_IN (1 << 1)
#define MN_MESH_RATSNEST (1 << 2)
#define MN_MESH_NO_BAD_VERTS (1 << 3)
#define MN_MESH_VERTS_ORDERED (1 << 4)
#define MN_MESH_HAS_VOLUME (1 << 7)

// Selection levels.
#define MNM_SL_OBJECT 0
#define MNM_SL_VERTEX 1
#define MNM_SL_EDGE 2
#define MNM_SL_FACE 3

// Distances below this count as coincident.
#define MNEPS 1e-4f

class FlagUser : public MaxHeapOperators {
    DWORD FlagBits = 0;
public:
    void SetFlag(DWORD fl, bool val = true) { if (val) FlagBits |= fl; else FlagBits &= ~fl; }
    void ClearFlag(DWORD fl) { FlagBits &= ~fl; }
    // True when any of the bits in fl is set.
    bool GetFlag(DWORD fl) const { return (FlagBits & fl) != 0; }
    void ClearAllFlags() { FlagBits = 0; }
    void CopyFlags(DWORD fl) { FlagBits = fl; }
    void CopyFlags(const FlagUser& fu) { FlagBits = fu.FlagBits; }
    void CopyFlags(const FlagUser& fu, DWORD mask) { FlagBits = (FlagBits & ~mask) | (fu.FlagBits & mask); }
    void OrFlags(const FlagUser& fu) { FlagBits |= fu.FlagBits; }
    void AndFlags(const FlagUser& fu) { FlagBits &= fu.FlagBits; }
    bool FlagMatch(DWORD fmask, DWORD fl) const { return (FlagBits & fmask) == (fl & fmask); }
    DWORD ExportFlags() const { return FlagBits; }
    void ImportFlags(DWORD fl) { FlagBits = fl; }
};

class MNVert : public FlagUser {
public:
    Point3 p;
    int orig = -1;   // the vertex of the source Mesh, when known
    MNVert() = default;
    void Init() { ClearAllFlags(); p = Point3(); orig = -1; }
};

class MNEdge : public FlagUser {
public:
    int v1 = -1, v2 = -1;   // v1 -> v2 is the direction of the edge in f1
    int f1 = -1, f2 = -1;   // f2 is -1 on a border edge
    int track = -1;
    MNEdge() = default;
    MNEdge(int vv1, int vv2, int fc) : v1(vv1), v2(vv2), f1(fc) {}
    void Init() { ClearAllFlags(); v1 = v2 = f1 = f2 = -1; track = -1; }
    int OtherFace(int ff) const { return ff == f1 ? f2 : f1; }
    int OtherVert(int vv) const { return vv == v1 ? v2 : v1; }
    void Invert() { int t = v1; v1 = v2; v2 = t; t = f1; f1 = f2; f2 = t; }
    void ReplaceFace(int of, int nf) { if (f1 == of) f1 = nf; else if (f2 == of) f2 = nf; }
    void ReplaceVert(int ov, int nv) { if (v1 == ov) v1 = nv; else if (v2 == ov) v2 = nv; }
    int Uncrossable() const { return GetFlag(MN_EDGE_NOCROSS) ? 1 : 0; }
    int operator[](int i) const { return i ? v2 : v1; }
};

// A loop of int indices with room for small degrees inline, so that the
// usual triangles and quads need no allocation of their own. Holds `lanes`
// arrays of deg ints side by side.
template <int Lanes, int Inline>
class MNIndexLoop {
    int inl_[Lanes * Inline];
    int* heap_ = nullptr;
    int cap_ = Inline;
    int* base() { return heap_ ? heap_ : inl_; }
    const int* base() const { return heap_ ? heap_ : inl_; }
public:
    MNIndexLoop() { for (int& x : inl_) x = 0; }
    MNIndexLoop(const MNIndexLoop& o) : MNIndexLoop() { assign(o, o.cap_ > Inline ? o.cap_ : Inline); }
    MNIndexLoop(MNIndexLoop&& o) noexcept : MNIndexLoop() { take(o); }
    MNIndexLoop& operator=(const MNIndexLoop& o) {
        if (this != &o) { free(); assign(o, o.cap_ > Inline ? o.cap_ : Inline); }
        return *this;
    }
    MNIndexLoop& operator=(MNIndexLoop&& o) noexcept {
        if (this != &o) { free(); take(o); }
        return *this;
    }
    ~MNIndexLoop() { free(); }
    int Capacity() const { return cap_; }
    int* Lane(int l) { return base() + l * cap_; }
    const int* Lane(int l) const { return base() + l * cap_; }
    // Grows to hold n entries per lane; with keep the first `keep` entries
    // of every lane stay.
    void Reserve(int n, int keep) {
        if (n <= cap_) return;
        int* nb = new int[(size_t)Lanes * (size_t)n]();
        for (int l = 0; l < Lanes; ++l)
            for (int i = 0; i < keep && i < cap_; ++i) nb[l * n + i] = Lane(l)[i];
        delete[] heap_;
        heap_ = nb;
        cap_ = n;
    }
private:
    void free() { delete[] heap_; heap_ = nullptr; cap_ = Inline; }
    void assign(const MNIndexLoop& o, int cap) {
        if (cap > Inline) { heap_ = new int[(size_t)Lanes * (size_t)cap]; cap_ = cap; }
        for (int l = 0; l < Lanes; ++l)
            for (int i = 0; i < cap_; ++i) Lane(l)[i] = o.Lane(l)[i];
    }
    void take(MNIndexLoop& o) {
        if (o.heap_) { heap_ = o.heap_; cap_ = o.cap_; o.heap_ = nullptr; o.cap_ = Inline; }
        else for (int i = 0; i < Lanes * Inline; ++i) inl_[i] = o.inl_[i];
    }
};

// A polygon: deg vertices in order (counter-clockwise seen from the front),
// the edges that follow each vertex (filled in by MNMesh::FillInMesh), and
// the visibility of those edges.
class MNFace : public FlagUser {
public:
    int deg = 0;
    DWORD smGroup = 0;
    int track = -1;
    MtlID material = 0;
    int* vtx = nullptr;      // deg vertex indices
    int* edg = nullptr;      // edg[i] joins vtx[i] and vtx[(i + 1) % deg]
private:
    MNIndexLoop<3, 4> loop_;   // lanes: vertices, edges, corner bits
    void bind() { vtx = loop_.Lane(0); edg = loop_.Lane(1); }
public:
    MNFace() { bind(); }
    explicit MNFace(int d) { bind(); SetDeg(d); }
    MNFace(const MNFace& o) : FlagUser(o), deg(o.deg), smGroup(o.smGroup), track(o.track), material(o.material), loop_(o.loop_) { bind(); }
    MNFace(MNFace&& o) noexcept : FlagUser(o), deg(o.deg), smGroup(o.smGroup), track(o.track), material(o.material), loop_(std::move(o.loop_)) {
        bind(); o.bind(); o.deg = 0;
    }
    MNFace& operator=(const MNFace& o) {
        if (this != &o) { FlagUser::operator=(o); loop_ = o.loop_; deg = o.deg; smGroup = o.smGroup; material = o.material; track = o.track; bind(); }
        return *this;
    }
    MNFace& operator=(MNFace&& o) noexcept {
        if (this != &o) {
            FlagUser::operator=(o); loop_ = std::move(o.loop_); deg = o.deg; smGroup = o.smGroup; material = o.material; track = o.track;
            bind(); o.bind(); o.deg = 0;
        }
        return *this;
    }

    void Init() { ClearAllFlags(); SetDeg(0); smGroup = 0; material = 0; track = -1; }
    // Sets the degree; existing corners are kept, new ones are zero with
    // visible edges and no edge assigned.
    void SetDeg(int d);
    // Makes the face a polygon on the given vertices (vis[i], when given,
    // is the visibility of the edge after corner i).
    void MakePoly(int fdeg, const int* vv, const bool* vis = nullptr, const bool* sel = nullptr);
    // Corner of vertex vv (or of the edge ee when vv is -1), or -1.
    int VertIndex(int vv, int ee = -1) const;
    int EdgeIndex(int ee, int vv = -1) const;
    void ReplaceVert(int ov, int nv, int ee = -1);
    void ReplaceEdge(int oe, int ne, int vv = -1);
    // Inserts num zero corners before position pos (edge visibility of the
    // split edge is kept on both parts).
    void Insert(int pos, int num = 1);
    // Removes num corners starting at pos.
    void Delete(int pos, int num = 1);
    // Cycles the corners so that corner newstart comes first.
    void RotateStart(int newstart);
    // Reverses the winding (the edge after each corner stays with it).
    void Flip();

    bool GetEdgeVis(int i) const { return !(loop_.Lane(2)[i] & 1); }
    void SetEdgeVis(int i, bool vis) { int& b = loop_.Lane(2)[i]; b = vis ? (b & ~1) : (b | 1); }
    bool GetEdgeSel(int i) const { return (loop_.Lane(2)[i] & 2) != 0; }
    void SetEdgeSel(int i, bool sel) { int& b = loop_.Lane(2)[i]; b = sel ? (b | 2) : (b & ~2); }

    int TriNum() const { return deg < 3 ? 0 : deg - 2; }
    void SetMatID(MtlID mt) { material = mt; }
    MtlID GetMatID() const { return material; }
    void SetSmGroup(DWORD s) { smGroup = s; }
    DWORD GetSmGroup() const { return smGroup; }
};

class MNMapFace : public MaxHeapOperators {
    MNIndexLoop<1, 4> loop_;
public:
    int deg = 0;
    int* tv = nullptr;
    MNMapFace() { tv = loop_.Lane(0); }
    explicit MNMapFace(int d) { tv = loop_.Lane(0); SetSize(d); }
    MNMapFace(const MNMapFace& o) : loop_(o.loop_), deg(o.deg) { tv = loop_.Lane(0); }
    MNMapFace(MNMapFace&& o) noexcept : loop_(std::move(o.loop_)), deg(o.deg) { tv = loop_.Lane(0); o.tv = o.loop_.Lane(0); o.deg = 0; }
    MNMapFace& operator=(const MNMapFace& o) { if (this != &o) { loop_ = o.loop_; deg = o.deg; tv = loop_.Lane(0); } return *this; }
    MNMapFace& operator=(MNMapFace&& o) noexcept {
        if (this != &o) { loop_ = std::move(o.loop_); deg = o.deg; tv = loop_.Lane(0); o.tv = o.loop_.Lane(0); o.deg = 0; }
        return *this;
    }
    void Init() { SetSize(0); }
    void SetSize(int d);
    void MakePoly(int fdeg, const int* tt);
    void Insert(int pos, int num = 1);
    void Delete(int pos, int num = 1);
    void RotateStart(int newstart);
    void Flip();
    int VertIndex(int vv) const { for (int i = 0; i < deg; ++i) if (tv[i] == vv) return i; return -1; }
};

// Copies an array leaving a little room to grow, so that the few faces and
// vertices a slice of a copied mesh adds do not move the whole array.
template <class T, class A>
inline void MNCopyWithRoom(std::vector<T, A>& dst, const std::vector<T, A>& src) {
    dst.clear();
    dst.reserve(src.size() + src.size() / 32 + 16);
    dst.insert(dst.end(), src.begin(), src.end());
}

// One map channel: its own vertices and one map face per mesh face.
class MNMap : public FlagUser {
    MNArray<UVVert> verts_;
    MNArray<MNMapFace> faces_;
    void sync() { numv = (int)verts_.size(); numf = (int)faces_.size(); }
public:
    int numv = 0, numf = 0;

    MNMap() = default;
    MNMap(const MNMap& o) : FlagUser(o) { MNCopyWithRoom(verts_, o.verts_); MNCopyWithRoom(faces_, o.faces_); sync(); }
    MNMap(MNMap&& o) noexcept : FlagUser(o), verts_(std::move(o.verts_)), faces_(std::move(o.faces_)) { sync(); o.verts_.clear(); o.faces_.clear(); o.sync(); }
    MNMap& operator=(const MNMap& o) {
        if (this != &o) { FlagUser::operator=(o); MNCopyWithRoom(verts_, o.verts_); MNCopyWithRoom(faces_, o.faces_); sync(); }
        return *this;
    }
    MNMap& operator=(MNMap&& o) noexcept {
        if (this != &o) { FlagUser::operator=(o); verts_ = std::move(o.verts_); faces_ = std::move(o.faces_); sync(); o.verts_.clear(); o.faces_.clear(); o.sync(); }
        return *this;
    }

    void Init() { ClearAndFree(); }
    void ClearAndFree() { verts_.clear(); verts_.shrink_to_fit(); faces_.clear(); faces_.shrink_to_fit(); sync(); }
    int VNum() const { return numv; }
    int FNum() const { return numf; }
    UVVert* V(int i) { return &verts_[(size_t)i]; }
    const UVVert* V(int i) const { return &verts_[(size_t)i]; }
    MNMapFace* F(int i) { return &faces_[(size_t)i]; }
    const MNMapFace* F(int i) const { return &faces_[(size_t)i]; }
    void setNumVerts(int nvnum) { verts_.resize((size_t)(nvnum < 0 ? 0 : nvnum)); sync(); }
    void setNumFaces(int nfnum) { faces_.resize((size_t)(nfnum < 0 ? 0 : nfnum)); sync(); }
    void VAlloc(int num, bool keep = true) { if (!keep) verts_.clear(); verts_.reserve((size_t)(num < 0 ? 0 : num)); sync(); }
    void FAlloc(int num, bool keep = true) { if (!keep) faces_.clear(); faces_.reserve((size_t)(num < 0 ? 0 : num)); sync(); }
    int NewVert(const UVVert& p) { verts_.push_back(p); sync(); return numv - 1; }
    int NewTri(int a, int b, int c);
    int NewQuad(int a, int b, int c, int d);
    int NewFace(int degg, const int* vv);
    // Removes the faces (and only the faces) whose flag in del is set.
    void DeleteFaces(const std::vector<char>& del);
    MNArray<UVVert>& Verts() { return verts_; }
    const MNArray<UVVert>& Verts() const { return verts_; }
    MNArray<MNMapFace>& Faces() { return faces_; }
    const MNArray<MNMapFace>& Faces() const { return faces_; }
    void Sync() { sync(); }
};

class MNMesh : public FlagUser {
public:
    int numv = 0, nume = 0, numf = 0, numm = 0;
    int selLevel = MNM_SL_OBJECT;
    DWORD dispFlags = 0;

    MNMesh();
    explicit MNMesh(const Mesh& from);
    MNMesh(const MNMesh& from);
    MNMesh(MNMesh&& from) noexcept;
    MNMesh& operator=(const MNMesh& from);
    MNMesh& operator=(MNMesh&& from) noexcept;
    ~MNMesh();
    void swap(MNMesh& o) noexcept;

    void Init();
    void DefaultFlags() { ClearAllFlags(); }
    // Empties the mesh (Clear keeps the memory, ClearAndFree releases it).
    void Clear();
    void ClearAndFree();

    int VNum() const { return numv; }
    int ENum() const { return nume; }
    int FNum() const { return numf; }
    MNVert* V(int i) { return &v_[(size_t)i]; }
    const MNVert* V(int i) const { return &v_[(size_t)i]; }
    MNEdge* E(int i) { return &e_[(size_t)i]; }
    const MNEdge* E(int i) const { return &e_[(size_t)i]; }
    MNFace* F(int i) { return &f_[(size_t)i]; }
    const MNFace* F(int i) const { return &f_[(size_t)i]; }
    Point3& P(int i) { return v_[(size_t)i].p; }
    const Point3& P(int i) const { return v_[(size_t)i].p; }

    // Map channels: 0 (vertex colour, never filled here) and 1 (texture).
    int MNum() const { return numm; }
    void SetMapNum(int mpnum);
    // The map, or null when mp is out of range. A map without faces or with
    // MN_DEAD set is not in use.
    MNMap* M(int mp);
    const MNMap* M(int mp) const;
    bool MapActive(int mp) const;
    void InitMap(int mp);
    void ClearMap(int mp);
    UVVert MV(int mp, int i) const;
    MNMapFace* MF(int mp, int i);

    // Building.
    void setNumVerts(int nvnum);
    void setNumFaces(int nfnum);
    void setNumEdges(int nenum);
    void VAlloc(int num, bool keep = true);
    void FAlloc(int num, bool keep = true);
    int NewVert(const Point3& p);
    int NewVert(const Point3& p, int vid);   // copies the flags of vertex vid
    int NewTri(int a, int b, int c, DWORD smG = 0, MtlID mt = 0);
    int NewQuad(int a, int b, int c, int d, DWORD smG = 0, MtlID mt = 0);
    int NewFace(int initFace, int degg = 0, const int* vv = nullptr, const bool* vis = nullptr, const bool* sel = nullptr);
    int CreateFace(int degg, const int* vv);

    // Flags on every vertex, edge or face.
    void ClearVFlags(DWORD fl);
    void ClearEFlags(DWORD fl);
    void ClearFFlags(DWORD fl);
    // Selections and flag sets as bit arrays sized to the vertex or face
    // count. getVerticesByFlag/getFacesByFlag set the bits of the live
    // components whose flags under fmask (fmask 0: under flags) equal flags.
    bool getVertexSel(BitArray& vsel) const;
    bool getFaceSel(BitArray& fsel) const;
    void VertexSelect(const BitArray& vsel);
    void FaceSelect(const BitArray& fsel);
    bool getVerticesByFlag(BitArray& vset, DWORD flags, DWORD fmask = 0) const;
    bool getFacesByFlag(BitArray& fset, DWORD flags, DWORD fmask = 0) const;
    // Deletes the faces with any of deathflags and the vertices only they
    // used, then collapses the dead structures.
    void DeleteFlaggedFaces(DWORD deathflags);
    // Splits every polygon into triangles (polygon-internal edges invisible).
    void Triangulate();

    // Sets flTo on the components of level slTo whose neighbours of level
    // slFrom carry flFrom (all of them with ampersand, else any); answers
    // how many were set.
    int PropegateComponentFlags(int slTo, DWORD flTo, int slFrom, DWORD flFrom, bool ampersand = false, bool set = true);

    // Conversion from and to the triangle mesh. SetFromTri replaces the
    // contents (faces with an out-of-range or repeated vertex are left
    // out); AddTri appends. OutToTri writes live faces as triangles (fan on
    // convex polygons, ear clipping otherwise) with polygon-internal edges
    // invisible, keeping material IDs, smoothing groups and map channel 1.
    void SetFromTri(const Mesh& from);
    void AddTri(const Mesh& from);
    void OutToTri(Mesh& tmesh) const;

    // Topology. FillInMesh builds the edges (and the faces' edge lists).
    void FillInMesh();
    // Splits vertices whose faces form more than one fan into one vertex per
    // fan and marks vertices without faces dead. Answers whether anything
    // changed.
    bool EliminateBadVerts(DWORD flag = 0);
    // Merges neighbouring coplanar faces across invisible edges into
    // polygons of at most maxdeg corners (0: unlimited).
    void MakePolyMesh(int maxdeg = 0, BOOL elimCollin = TRUE);
    // Removes vertices that join exactly two collinear edges.
    bool EliminateCollinearVerts();
    int FindEdgeFromVertToVert(int vrt1, int vrt2) const;
    bool IsClosed() const;

    // Removes everything flagged MN_DEAD and renumbers the rest.
    void CollapseDeadStructs();
    void CollapseDeadVerts();
    void CollapseDeadEdges();
    void CollapseDeadFaces();

    // Caches: the bounding box is computed on demand; these only mark the
    // mesh (InvalidateTopoCache asks for a new FillInMesh before edges are
    // used again).
    void InvalidateGeomCache() {}
    void InvalidateTopoCache(bool in_clearCacheFlags = true);
    void ReduceDisplayCaches() {}

    void BBox(Box3& bbox, bool targonly = false, Box3* bboxTarg = nullptr) const;
    Box3 getBoundingBox(Matrix3* tm = nullptr, bool targonly = false) const;
    void Transform(const Matrix3& xfm);
    void Translate(const Point3& dv);

    // Cuts faces across the plane {p : N.p = offset} (N need not be unit;
    // vertices within thresh of the plane count as on it). Only faces with
    // any of faceFlags are cut when flaggedFacesOnly is set. Every crossing
    // edge of a cut face gets one new vertex, shared by its faces, with
    // interpolated map coordinates. split separates the two sides along the
    // cut; remove deletes the (considered) faces behind the plane and the
    // vertices only they used. Answers false when the plane is unusable.
    bool Slice(Point3 N, float offset, float thresh, bool split, bool remove, bool flaggedFacesOnly = false, DWORD faceFlags = MN_SEL);
    // The three calls below are the stand-in's own, not the host's API: the
    // plug-in must not call them (it would not build against the host).
    // Slice without the closing CollapseDeadStructs: what the cut removed
    // stays in the arrays flagged MN_DEAD (*removedAny says whether there
    // is any), so that several cuts in a row close up the arrays once. The
    // mesh after the last CollapseDeadStructs is the one the same cuts by
    // Slice give, array for array.
    bool SliceLeavingDead(Point3 N, float offset, float thresh, bool split, bool remove, bool flaggedFacesOnly,
                          DWORD faceFlags, bool* removedAny);
    // The cut of Slice(N, offset, thresh, true, true, true, faceFlags) for
    // a caller that knows the flagged faces: `faces` lists, in ascending
    // order, every live face with any of faceFlags (others in it are
    // skipped). The removed faces are flagged MN_DEAD and appended to
    // removedFaces; the vertices only they used stay alive until
    // KillVertsOfRemovedFaces, and nothing is collapsed. Several such cuts
    // in a row, then KillVertsOfRemovedFaces and CollapseDeadStructs, give
    // the mesh the same cuts by Slice give, array for array.
    bool SliceFlaggedFaces(Point3 N, float offset, float thresh, DWORD faceFlags, const std::vector<int>& faces,
                           std::vector<int>& removedFaces);
    // Flags MN_DEAD every vertex that one of the (dead) faces listed uses
    // and no live face does.
    void KillVertsOfRemovedFaces(const std::vector<int>& removedFaces);

    // Joins flagged border vertices (on an edge with one face) that lie
    // within thresh of each other, at their mean position. Answers whether
    // anything was welded. Welded vertices are marked dead; the edges are
    // rebuilt.
    bool WeldBorderVerts(float thresh, DWORD flag = MN_SEL);

    // Appends another mesh (faces, vertices, map channel 1).
    MNMesh& operator+=(const MNMesh& from);

    // Storage access for the conversion, slicing and welding code.
    MNArray<MNVert>& VertArray() { return v_; }
    MNArray<MNEdge>& EdgeArray() { return e_; }
    MNArray<MNFace>& FaceArray() { return f_; }
    const MNArray<MNVert>& VertArray() const { return v_; }
    const MNArray<MNEdge>& EdgeArray() const { return e_; }
    const MNArray<MNFace>& FaceArray() const { return f_; }
    MNArray<MNMap>& MapArray() { return m_; }
    const MNArray<MNMap>& MapArray() const { return m_; }
    // Brings numv/nume/numf/numm in line with the arrays.
    void SyncCounts();

private:
    // Rebuilds the edges of the touched faces (and releases the edges they
    // used, listed in oldEdges) while every other face keeps its edges.
    void mendEdges(const std::vector<char>& touched, std::vector<int>& oldEdges);
    bool slicePass(Point3 N, float offset, float thresh, bool split, bool remove, bool flaggedFacesOnly, DWORD faceFlags,
                   const std::vector<int>* faceList, std::vector<int>* removedFaces, bool* removedAny);

    MNArray<MNVert> v_;
    MNArray<MNEdge> e_;
    MNArray<MNFace> f_;
    MNArray<MNMap> m_;
};
