// Merge of a list of meshes into one mesh, on several threads when the
// result is large. Each worker copies a contiguous run of whole meshes into
// pre-sized output arrays, so the result is the same whatever the number
// of workers.
#pragma once
#include "mesh.h"
#include "tab.h"

// The work range of one combine worker. The record owns nothing.
class qnParam_for_combine_thread {
public:
    int first = 0;                      // index of the worker's first mesh
    int end = 0;                        // one past its last mesh
    int vertexOffset = 0;               // output vertices of the meshes before first
    int tvertOffset = 0;                // output texture vertices of the meshes before first
    const Tab<Mesh*>* meshes = nullptr; // the merge list (read only)
    Face* faceOut = nullptr;            // where the first face goes
    Point3* vertOut = nullptr;          // where the first vertex goes
    TVFace* tvFaceOut = nullptr;        // where the first texture face goes (null: no texture faces)
    UVVert* tvertOut = nullptr;         // where the first texture vertex goes
    // Texture vertex that faces without texture coordinates point at (its
    // value is (0,0,0)); -1 when every face has its own.
    int blankTVert = -1;

    // Fills the record for the run of meshes that starts at first and ends
    // with the mesh that brings its vertex sum to quota, or at the list end.
    void Setup(Mesh* target, const Tab<Mesh*>* list, int first, long long quota);
};

// Copies the worker's meshes into the output arrays, offsetting indices.
// Always returns 0.
int CombineThreadProc(qnParam_for_combine_thread* param);

// Replaces target with its own current contents followed by every mesh of
// meshes, in order. The meshes are only read. With allowThreads false the
// merge runs on the calling thread. When some meshes carry texture
// coordinates and others do not, every texture face stays at its face's
// index and faces without coordinates point at one texture vertex (0,0,0).
// A merge whose counts do not fit a mesh leaves the target unchanged.
void CombineMeshes(Mesh* target, Tab<Mesh*> meshes, bool allowThreads);

// Replaces target with every mesh of meshes, in order, as CombineMeshes
// does for an empty target. When the target's arrays already have the sizes
// of the result they are written in place (a rebuild of the same topology
// takes no fresh memory); otherwise the result is sized afresh. A merge
// whose counts do not fit a mesh leaves the target unchanged.
void ReplaceWithMerge(Mesh* target, Tab<Mesh*> meshes, bool allowThreads);
