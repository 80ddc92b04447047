// Closing up the dead vertices, edges and faces of a polygon mesh.
#include <gtest/gtest.h>
#include <random>
#include "host/mnmesh_compare.h"
#include "mnmesh_fixtures.h"

using namespace mnfix;

namespace {

MNMesh filledPoly(const Mesh& m) {
    MNMesh mm(m);
    mm.FillInMesh();
    mm.MakePolyMesh();
    return mm;
}

// Marks about `share` of each array dead (each of faces, edges, vertices
// only where asked).
void killSome(MNMesh& mm, unsigned seed, double share, bool faces, bool edges, bool verts) {
    std::mt19937 rng(seed);
    std::bernoulli_distribution pick(share);
    if (faces) for (int i = 0; i < mm.numf; ++i) if (pick(rng)) mm.F(i)->SetFlag(MN_DEAD);
    if (edges) for (int i = 0; i < mm.nume; ++i) if (pick(rng)) mm.E(i)->SetFlag(MN_DEAD);
    if (verts) for (int i = 0; i < mm.numv; ++i) if (pick(rng)) mm.V(i)->SetFlag(MN_DEAD);
}

}  // namespace

TEST(MNMeshCollapse, AllAtOnceEqualsFacesThenEdgesThenVertices) {
    // Dead faces leave edges with one or no live face (an edge that lost
    // its first face turns round to its second); dead vertices leave faces
    // and edges naming none (-1). Compared with the three close-ups run
    // one after the other.
    struct Case {
        const char* name;
        bool faces, edges, verts;
        double share;
    };
    const Case cases[] = {
        {"nothing dead", false, false, false, 0.0},
        {"faces", true, false, false, 0.2},
        {"edges", false, true, false, 0.2},
        {"vertices", false, false, true, 0.2},
        {"all three", true, true, true, 0.15},
        {"almost everything", true, true, true, 0.9},
    };
    for (const Case& c : cases)
        for (unsigned seed : {1u, 2u, 3u}) {
            SCOPED_TRACE(std::string(c.name) + " seed " + std::to_string(seed));
            MNMesh mm = filledPoly(jitterSphere(seed, 8, 12));
            ASSERT_GT(mm.MNum(), 1);
            killSome(mm, seed * 7, c.share, c.faces, c.edges, c.verts);
            MNMesh want = mm;
            want.CollapseDeadFaces();
            want.CollapseDeadEdges();
            want.CollapseDeadVerts();
            mm.CollapseDeadStructs();
            ExpectSamePolyMesh(mm, want);
        }
}
