// Repetition, overlap clipping and seam welding of the deform engine's tile:
// the array-level work behind the tile strip.
#pragma once
#include <vector>

#include "mesh.h"
#include "mnmesh.h"

// The work of one repetition worker: copies [FirstCopy, EndCopy) of a tile
// written straight into the output arrays. The source arrays are the
// worker's own snapshots of the tile.
struct qnParam_for_combine_cnt_thread {
    int FirstCopy = 0;
    int EndCopy = 0;
    float Step = 0;        // X distance between copies
    float Start = 0;       // X shift of copy 0
    bool ShiftU = true;    // texture U moves with X (viewport strip)
    int FaceCount = 0;     // counts of one tile
    int VertCount = 0;
    int TVertCount = 0;
    std::vector<Point3> SourceVerts;
    std::vector<UVVert> SourceTVerts;   // empty when the tile has no texture vertices
    std::vector<Face> SourceFaces;
    std::vector<TVFace> SourceTVFaces;
    Face* DestFaces = nullptr;          // the output's arrays; not owned
    Point3* DestVerts = nullptr;
    TVFace* DestTVFaces = nullptr;
    UVVert* DestTVerts = nullptr;
};

// Writes the copies of one record. Never throws.
void RepeatMeshThreadProc(qnParam_for_combine_cnt_thread* param);

// out becomes `copies` copies of its own content along X (copy c shifted by
// start + step x c, texture U with it); tileCopy receives the single tile.
// Workers share the copies, one per 250,000 output vertices up to the core
// count. Counts that do not fit the mesh leave out unchanged and answer
// false.
bool RepeatMeshThreaded(Mesh* out, Mesh* tileCopy, float step, float start, int copies);
// The same repetition with a choice whether texture U moves with the copies.
bool RepeatMeshCopies(Mesh* out, Mesh* tileCopy, float step, float start, int copies, bool shiftU);

// The counts of a viewport piece of the first `copies` tiles of strip (each
// limited to the strip's). SizeMeshPiece sizes out to them and leaves the
// arrays for the caller to fill.
struct QN_PieceCounts {
    int Verts = 0, Faces = 0, TVerts = 0;
    bool Tex = false;  // the piece carries texture vertices and faces
};
QN_PieceCounts SizeMeshPiece(Mesh* out, const Mesh* strip, const Mesh* tile, int copies);

// A piece cut from a viewport strip: the first `copies` tiles of strip (each
// count limited to the strip's), X and texture U moved by shift. Up to
// maxWorkers threads share the copy, one per 65,536 vertices.
void RepeatMeshOnce(Mesh* out, const Mesh* strip, const Mesh* tile, int copies, float shift, int maxWorkers = 1);

// With gap < 0, removes |gap| at both X ends of the mesh (cut with
// threshold 0.0001, split and removed).
void ClipMeshOverlap(Mesh* mesh, float gap);

// Welds border vertices of neighbouring tiles that meet on a seam at a
// multiple of spacing (other than the strip's start at x1) within t.
void WeldTileSeams(MNMesh* mesh, float x1, float spacing, float t);
// The same weld of a strip already made a polygon mesh with collinear
// vertices removed. Answers whether it welded (the mesh is then filled in,
// its dead structures collapsed).
bool WeldMergedTileSeams(MNMesh* mesh, float x1, float spacing, float t);

// strip becomes `copies` copies of the polygon mesh tile (converted from a
// triangle mesh of tileMeshVerts vertices), copy c moved along X by
// start + step x c, every array copied with its indices moved on, exactly
// as converting and cleaning the strip of separate triangle-mesh copies
// would leave it. Up to `workers` threads write the copies. Answers false
// (strip untouched) when the counts do not fit.
bool RepeatPolyTile(const MNMesh& tile, int tileMeshVerts, float step, float start, int copies, MNMesh& strip,
                    int workers = 1);

// Mesh <-> polygon mesh conversions of the engine: cleaned (filled in, bad
// vertices eliminated, polygons merged, collinear vertices kept so that
// sliced edge loops stay). With maxDegree > 0 no merge makes a polygon of
// more corners than that.
void TriToCleanPoly(const Mesh& from, MNMesh& to);
void CleanPolyMesh(MNMesh& m, int maxDegree = 0);
