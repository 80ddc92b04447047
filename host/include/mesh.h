// Mesh: the host's triangle mesh. Vertices, faces (three indices, smoothing
// group, flags with edge visibility and material ID), and texture vertices
// and texture faces of map channel 1 (the only channel carried).
// Resizing zero-fills new entries. Meshes are movable: a move leaves the
// source empty. The four arrays belong to the host's mesh storage: size
// them with the setNum calls (or copy/move meshes), never new or delete them.
#pragma once
#include <atomic>
#include <vector>
#include "bitarray.h"
#include "box3.h"
#include "maxtypes.h"
#include "windows.h"
#include <memory>

class BaseInterface;
class GraphicsWindow;
class HitRegion;
class InterfaceServer;
class Material;
namespace qnhost { class MeshDisplayState; }

typedef Point3 UVVert;
typedef DWORD ChannelMask;

// Face flags.
#define EDGE_A (1 << 0)
#define EDGE_B (1 << 1)
#define EDGE_C (1 << 2)
#define EDGE_ALL (EDGE_A | EDGE_B | EDGE_C)
#define FACE_HIDDEN (1 << 3)
#define HAS_TVERTS (1 << 4)
#define FACE_WORK (1 << 5)
#define FACE_STRIP (1 << 6)
#define FACE_MATID_SHIFT 16
#define FACE_MATID_MASK 0xFFFF
#define EDGE_INVIS 0
#define EDGE_VIS 1

// Channels.
#define TOPO_CHANNEL (1 << 0)
#define GEOM_CHANNEL (1 << 1)
#define TEXMAP_CHANNEL (1 << 2)
#define MTL_CHANNEL (1 << 3)
#define SELECT_CHANNEL (1 << 4)
#define SUBSEL_TYPE_CHANNEL (1 << 5)
#define DISP_ATTRIB_CHANNEL (1 << 6)
#define VERTCOLOR_CHANNEL (1 << 7)
#define GFX_DATA_CHANNEL (1 << 8)
#define DISP_APPROX_CHANNEL (1 << 9)
#define EXTENSION_CHANNEL (1 << 13)
#define TM_CHANNEL (1 << 10)
#define EDGEVISIBILITY_CHANNEL (1 << 11)
#define DONT_RECREATE_TRISTRIP_CHANNEL (1 << 12)
#define ALL_CHANNELS 0xFFFFFFFF
#define OBJ_CHANNELS (TOPO_CHANNEL | GEOM_CHANNEL | SELECT_CHANNEL | TEXMAP_CHANNEL | MTL_CHANNEL | SUBSEL_TYPE_CHANNEL | DISP_ATTRIB_CHANNEL | VERTCOLOR_CHANNEL | GFX_DATA_CHANNEL | DISP_APPROX_CHANNEL | EXTENSION_CHANNEL)

// Selection levels.
#define MESH_OBJECT (1 << 0)
#define MESH_VERTEX (1 << 1)
#define MESH_FACE (1 << 2)
#define MESH_EDGE (1 << 3)

// Optimize flags.
#define OPTIMIZE_SAVEMATBOUNDRIES (1 << 0)
#define OPTIMIZE_SAVESMOOTHBOUNDRIES (1 << 1)
#define OPTIMIZE_AUTOEDGE (1 << 2)

class Face : public MaxHeapOperators {
public:
    DWORD v[3] = {0, 0, 0};
    DWORD smGroup = 0;
    DWORD flags = 0;

    void setVerts(int a, int b, int c) { v[0] = (DWORD)a; v[1] = (DWORD)b; v[2] = (DWORD)c; }
    void setVerts(const DWORD* vrt) { v[0] = vrt[0]; v[1] = vrt[1]; v[2] = vrt[2]; }
    DWORD getVert(int i) const { return v[i]; }
    DWORD* getAllVerts() { return v; }
    const DWORD* getAllVerts() const { return v; }
    void setSmGroup(DWORD s) { smGroup = s; }
    DWORD getSmGroup() const { return smGroup; }
    void setMatID(MtlID id) { flags = (flags & ~((DWORD)FACE_MATID_MASK << FACE_MATID_SHIFT)) | ((DWORD)id << FACE_MATID_SHIFT); }
    MtlID getMatID() const { return (MtlID)((flags >> FACE_MATID_SHIFT) & FACE_MATID_MASK); }
    void setEdgeVis(int edge, int visFlag) { if (visFlag) flags |= (1u << edge); else flags &= ~(1u << edge); }
    void setEdgeVisFlags(int va, int vb, int vc) { setEdgeVis(0, va); setEdgeVis(1, vb); setEdgeVis(2, vc); }
    int getEdgeVis(int edge) const { return (flags >> edge) & 1; }
    void Hide() { flags |= FACE_HIDDEN; }
    void Show() { flags &= ~FACE_HIDDEN; }
    void SetHide(int hide) { if (hide) Hide(); else Show(); }
    int Hidden() const { return (flags & FACE_HIDDEN) ? 1 : 0; }
    // Index (0..2) of vertex vi in the face, or -1.
    int GetVertIndex(DWORD vi) const { for (int i = 0; i < 3; ++i) if (v[i] == vi) return i; return -1; }
    bool operator==(const Face& o) const { return v[0] == o.v[0] && v[1] == o.v[1] && v[2] == o.v[2] && smGroup == o.smGroup && flags == o.flags; }
};

class TVFace : public MaxHeapOperators {
public:
    DWORD t[3] = {0, 0, 0};
    TVFace() = default;
    TVFace(DWORD a, DWORD b, DWORD c) { t[0] = a; t[1] = b; t[2] = c; }
    void setTVerts(DWORD a, DWORD b, DWORD c) { t[0] = a; t[1] = b; t[2] = c; }
    void setTVerts(const DWORD* vrt) { t[0] = vrt[0]; t[1] = vrt[1]; t[2] = vrt[2]; }
    DWORD getTVert(int i) const { return t[i]; }
    DWORD* getAllTVerts() { return t; }
    bool operator==(const TVFace& o) const { return t[0] == o.t[0] && t[1] == o.t[1] && t[2] == o.t[2]; }
};

class Mesh : public MaxHeapOperators {
public:
    int numVerts = 0;
    int numFaces = 0;
    Point3* verts = nullptr;
    Face* faces = nullptr;
    int numTVerts = 0;
    int numTVFaces = 0;       // stays equal to numFaces while texture faces exist
    UVVert* tVerts = nullptr;
    TVFace* tvFace = nullptr;
    BitArray vertSel, faceSel, edgeSel;
    DWORD selLevel = MESH_OBJECT;

    Mesh();
    Mesh(const Mesh& src);
    Mesh(Mesh&& src) noexcept;
    Mesh& operator=(const Mesh& src);
    Mesh& operator=(Mesh&& src) noexcept;
    ~Mesh();

    void Init();
    void FreeAll();
    void swap(Mesh& o) noexcept;

    BOOL setNumVerts(int ct, BOOL keep = FALSE, BOOL synchSel = TRUE);
    int getNumVerts() const { return numVerts; }
    BOOL setNumFaces(int ct, BOOL keep = FALSE, BOOL synchSel = TRUE);
    int getNumFaces() const { return numFaces; }
    BOOL setNumTVerts(int ct, BOOL keep = FALSE);
    int getNumTVerts() const { return numTVerts; }
    BOOL setNumTVFaces(int ct, BOOL keep = FALSE, int oldCt = 0);
    int getNumTVFaces() const { return numTVFaces; }

    void setVert(int i, const Point3& p) { verts[i] = p; }
    void setVert(int i, float x, float y, float z) { verts[i] = Point3(x, y, z); }
    Point3& getVert(int i) { return verts[i]; }
    const Point3& getVert(int i) const { return verts[i]; }
    Point3* getVertPtr(int i) { return verts + i; }
    void setTVert(int i, const UVVert& p) { tVerts[i] = p; }
    void setTVert(int i, float u, float v, float w) { tVerts[i] = UVVert(u, v, w); }
    UVVert& getTVert(int i) { return tVerts[i]; }
    const UVVert& getTVert(int i) const { return tVerts[i]; }
    void setFaceMtlIndex(int i, MtlID id) { faces[i].setMatID(id); }
    MtlID getFaceMtlIndex(int i) const { return faces[i].getMatID(); }

    // Map channel 1 is the only one carried; channel 0 (colours) is absent.
    int getNumMaps() const { return 2; }
    BOOL mapSupport(int mp) const { return mp == 1 && tvFace != nullptr && numTVFaces > 0; }
    void setMapSupport(int mp, BOOL support = TRUE);

    // Bounding box of the vertices, optionally transformed; cached while the
    // geometry is unchanged (the cache is invalidated explicitly). Several
    // threads may ask one unchanged mesh for its box at once.
    Box3 getBoundingBox(Matrix3* tm = nullptr);
    // Recomputes the cached box (after the vertices changed in place): a
    // change of the mesh, so no other thread may read it meanwhile.
    void buildBoundingBox();
    void InvalidateGeomCache();
    void InvalidateTopologyCache();
    void InvalidateEdgeList() {}
    void BuildStripsAndEdges() {}
    void buildNormals() {}
    void buildRenderNormals() {}

    // Copies the channels in the mask from amesh (topology, geometry,
    // texture, material, selection).
    void DeepCopy(Mesh* amesh, ChannelMask channels);
    // Copies vertices, faces and texture channel; selections are reset.
    void CopyBasics(const Mesh& from);

    void FlipNormal(int i);
    // Removes faces with an out-of-range or repeated vertex index.
    int RemoveIllegalFaces();
    // Removes faces with two equal vertex indices.
    int RemoveDegenerateFaces();
    // Merges near-coplanar neighbouring faces (normals within normThresh
    // radians of their region's first face) by removing the vertices inside
    // such regions and on straight stretches of their boundaries, keeping
    // material and smoothing-group boundaries when the flags name them and
    // texture seams always; texture coordinates stay exact. With
    // OPTIMIZE_AUTOEDGE, edges between faces within edgeThresh are hidden
    // and the others shown. bias (0..1) stops collapses that would make a
    // triangle thinner than that quality (1 = equilateral); maxEdge > 0
    // bounds the length of new edges. Faces with bad indices, repeated
    // vertices or no area are left as they are. Deterministic.
    void Optimize(float normThresh, float edgeThresh, float bias, float maxEdge, DWORD flags, void* prog = nullptr);
    void Transform(const Matrix3& tm);

    // Accesses to the box cache used by getBoundingBox.
    bool BoundingBoxValid() const { return bdgBox.Valid(); }

    // Legacy viewport drawing (gfx.h): render draws the faces into the
    // window with its current transform (tested against its hit region while
    // picking); select answers whether a face is in the hit region, stopping
    // at the first hit when abortOnHit is set. Hidden faces are skipped.
    void render(GraphicsWindow* gw, Material* ma, RECT* rp, int compFlags, int numMat = 1, InterfaceServer* = nullptr);
    BOOL select(GraphicsWindow* gw, Material* ma, HitRegion* hr, int abortOnHit = FALSE, int numMat = 1);
    // The retained-mode display interface (IMesh_DISPLAY2_INTERFACE_ID in
    // Graphics/IMeshDisplay2.h), owned by the mesh; null for other IDs. A
    // copy of a mesh starts without display data.
    BaseInterface* GetInterface(Interface_ID id);

private:
    // The box cache. A reader that finds it empty computes the box itself
    // and stores it unless another reader is storing one; a stored box is
    // read only after its state says it is complete. A copy starts empty.
    class BoxCache {
    public:
        BoxCache() = default;
        BoxCache(const BoxCache&) noexcept {}
        BoxCache& operator=(const BoxCache&) noexcept {
            Invalidate();
            return *this;
        }
        bool Valid() const { return state_.load(std::memory_order_acquire) == kReady; }
        bool Read(Box3& out) const {
            if (!Valid()) return false;
            out = box_;
            return true;
        }
        void Store(const Box3& box) {
            int expected = kEmpty;
            if (!state_.compare_exchange_strong(expected, kStoring, std::memory_order_acq_rel)) return;
            box_ = box;
            state_.store(kReady, std::memory_order_release);
        }
        void Invalidate() { state_.store(kEmpty, std::memory_order_release); }
        // Only between changes of the meshes (no concurrent readers).
        void swap(BoxCache& o) noexcept {
            std::swap(box_, o.box_);
            const int mine = state_.load(std::memory_order_relaxed);
            state_.store(o.state_.load(std::memory_order_relaxed), std::memory_order_relaxed);
            o.state_.store(mine, std::memory_order_relaxed);
        }

    private:
        enum : int { kEmpty, kStoring, kReady };
        std::atomic<int> state_{kEmpty};
        Box3 box_;
    };
    Box3 ComputeBoundingBox() const;
    BoxCache bdgBox;
    std::unique_ptr<qnhost::MeshDisplayState> display_;
};

// Mesh edits: attach another mesh with a transform, detach faces, slice.
// Each edit is recorded against the mesh it is given (as that mesh would be
// after the edits recorded before it); Apply carries the recorded edits out
// on a mesh and clears them. Attachments are appended to whatever mesh
// Apply gets; detach-with-delete and slice replace it with their result.
class MeshDelta : public MaxHeapOperators {
public:
    MeshDelta() = default;
    explicit MeshDelta(const Mesh& m);
    void InitToMesh(const Mesh& m);
    void ClearAllOps();
    // Records the append of attachment's vertices transformed by
    // relativeTransform and its faces with offset indices, keeping material
    // IDs (raised by matOffset when it is > 0), smoothing groups and edge
    // flags. The attachment is read now (a snapshot), so attaching a mesh to
    // itself works. When only one side has texture coordinates, the other
    // side gets one texture vertex (0,0,0) and texture faces that use it.
    void AttachMesh(Mesh& m, Mesh& attachment, Matrix3& relativeTransform, int matOffset);
    void Apply(Mesh& m);
    // Copies the chosen faces of m (fset is a face set when faces is TRUE,
    // else a vertex set choosing every face that uses a chosen vertex; with
    // elem, whole connected elements) into out when given, with only the
    // vertices they use. With del the faces, and the vertices only they use,
    // are deleted from m by Apply.
    void Detach(Mesh& m, Mesh* out, BitArray fset, BOOL faces, BOOL del, BOOL elem);
    // Cuts m's faces (those in fslice when given) by the plane
    // {p : N.p = offset}, adding a vertex where an edge crosses it (texture
    // coordinates interpolated). Vertices within a small tolerance of the
    // plane count as on it. With sep the two sides no longer share vertices;
    // with remove the faces behind the plane (N.p < offset) are deleted.
    void Slice(Mesh& m, Point3 N, float offset, bool sep, bool remove, BitArray* fslice = nullptr, DWORD selLevel = MESH_FACE);
    bool HasOps() const { return !ops_.empty(); }

private:
    struct PendingOp {
        bool append = true;  // append mesh to the target, else replace it by mesh
        Mesh mesh;
    };
    std::vector<PendingOp> ops_;
    Mesh StateOf(const Mesh& m) const;
};
