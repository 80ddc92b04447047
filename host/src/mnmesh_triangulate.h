// Triangulation of one polygon of an MNMesh: corners in, corner triples out.
#pragma once
#include <vector>
#include "point3.h"

class MNFace;
class MNMesh;
class MNVert;

// Scratch buffers reused across polygons so that converting a large mesh
// does not allocate per face.
struct MNPolyTriangulator {
    std::vector<double> u, w;      // projected corner coordinates
    std::vector<int> ring;         // corners not yet clipped
    // Appends deg - 2 corner triples of the polygon with corner positions
    // p[0..deg-1] to tris, in the polygon's winding. Convex polygons give a
    // fan; others are ear-clipped in the plane of their Newell normal.
    // Degenerate polygons still give deg - 2 triangles (a fan).
    void Triangulate(const Point3* p, int deg, std::vector<int>& tris);
    // The same for a face whose corners index verts.
    void TriangulateFace(const MNFace& f, const MNVert* verts, std::vector<int>& tris);
private:
    std::vector<Point3> pts_;
};

// Newell normal of a polygon (length = twice its area when planar).
Point3 MNPolygonNormal(const Point3* p, int deg);

// Replaces face fi of mm by its triangles (the first keeps index fi, the
// others are appended with its flags, material and smoothing group; map
// channel 1 follows; polygon-internal edges are invisible). The mesh's
// edges must be rebuilt afterwards.
void MNSplitFaceIntoTriangles(MNMesh& mm, int fi, MNPolyTriangulator& tri, std::vector<int>& scratch);
