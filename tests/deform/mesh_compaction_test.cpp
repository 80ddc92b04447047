// Compaction of block meshes: block layout, the replacement of faces of the
// leading and trailing blocks by new faces, and face extraction, each
// checked against the triangles (positions and texture coordinates) the
// result must hold, worked out from the input alone.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "deform/mesh_compaction.h"
#include "mesh.h"

namespace {

// A textured quad strip tile: 4 vertices, 2 faces, 4 texture vertices.
Mesh QuadTile(float x0) {
    Mesh m;
    m.setNumVerts(4);
    m.setNumTVerts(4);
    for (int i = 0; i < 4; ++i) {
        m.verts[i] = Point3(x0 + (float)(i & 1), (float)(i >> 1), 0);
        m.tVerts[i] = UVVert(x0 + 0.5f * (float)(i & 1), (float)(i >> 1), 0);
    }
    m.setNumFaces(2);
    m.setNumTVFaces(2);
    m.faces[0].setVerts(0, 1, 3);
    m.faces[1].setVerts(0, 3, 2);
    m.faces[1].setMatID(7);
    for (int f = 0; f < 2; ++f) m.tvFace[f].setTVerts(m.faces[f].v);
    return m;
}

// `count` copies of the quad tile one unit apart, written block by block.
Mesh BlockStrip(int count) {
    Mesh m;
    m.setNumVerts(4 * count);
    m.setNumTVerts(4 * count);
    m.setNumFaces(2 * count);
    m.setNumTVFaces(2 * count);
    for (int c = 0; c < count; ++c) {
        Mesh t = QuadTile((float)c);
        for (int i = 0; i < 4; ++i) {
            m.verts[4 * c + i] = t.verts[i];
            m.tVerts[4 * c + i] = t.tVerts[i];
        }
        for (int f = 0; f < 2; ++f) {
            m.faces[2 * c + f] = t.faces[f];
            m.tvFace[2 * c + f] = t.tvFace[f];
            for (int i = 0; i < 3; ++i) {
                m.faces[2 * c + f].v[i] += (DWORD)(4 * c);
                m.tvFace[2 * c + f].t[i] += (DWORD)(4 * c);
            }
        }
    }
    return m;
}

// A face as what it shows: corner positions, texture coordinates, material.
struct Tri {
    std::array<Point3, 3> p;
    std::array<UVVert, 3> uv;
    MtlID mat = 0;
    bool operator==(const Tri& o) const { return p == o.p && uv == o.uv && mat == o.mat; }
};

Tri TriOf(const Mesh& m, int f, bool tex = true) {
    Tri t;
    for (int i = 0; i < 3; ++i) {
        t.p[(size_t)i] = m.verts[m.faces[f].v[i]];
        t.uv[(size_t)i] = tex ? m.tVerts[m.tvFace[f].t[i]] : UVVert();
    }
    t.mat = m.faces[f].getMatID();
    return t;
}

std::vector<Tri> Tris(const Mesh& m) {
    std::vector<Tri> out;
    for (int f = 0; f < m.numFaces; ++f) out.push_back(TriOf(m, f, m.numTVerts > 0));
    return out;
}

// Every index in range, and every vertex and texture vertex used.
void ExpectCompact(const Mesh& m) {
    ASSERT_EQ(m.numTVFaces, m.numTVerts > 0 ? m.numFaces : m.numTVFaces);
    std::vector<char> usedV((size_t)m.numVerts, 0), usedT((size_t)m.numTVerts, 0);
    for (int f = 0; f < m.numFaces; ++f)
        for (int i = 0; i < 3; ++i) {
            ASSERT_LT((int)m.faces[f].v[i], m.numVerts);
            usedV[m.faces[f].v[i]] = 1;
            if (m.numTVerts == 0) continue;
            ASSERT_LT((int)m.tvFace[f].t[i], m.numTVerts);
            usedT[m.tvFace[f].t[i]] = 1;
        }
    for (char u : usedV) EXPECT_TRUE(u);
    for (char u : usedT) EXPECT_TRUE(u);
}

TEST(MeshCompaction, BlockLayoutOnlyForWholeTileCopies) {
    const Mesh tile = QuadTile(0);
    const Mesh strip = BlockStrip(5);
    const QN_MeshBlocks b = MeshBlocksOf(strip, tile);
    EXPECT_EQ(b.count, 5);
    EXPECT_EQ(b.V, 4);
    EXPECT_EQ(b.F, 2);
    EXPECT_EQ(b.T, 4);

    Mesh fewerFaces = strip;
    fewerFaces.setNumFaces(9, TRUE);
    Mesh otherTex = strip;
    otherTex.setNumTVerts(19, TRUE);
    Mesh untextured = BlockStrip(5);
    untextured.setNumTVerts(0);
    untextured.setNumTVFaces(0);
    for (const Mesh* m : {&fewerFaces, &otherTex}) {
        const QN_MeshBlocks one = MeshBlocksOf(*m, tile);
        EXPECT_EQ(one.count, 1);
        EXPECT_EQ(one.V, m->numVerts);
        EXPECT_EQ(one.F, m->numFaces);
    }
    const QN_MeshBlocks plain = MeshBlocksOf(untextured, tile);
    EXPECT_EQ(plain.count, 5);
    EXPECT_EQ(plain.T, 0);
}

TEST(MeshCompaction, ReplacedEdgeFacesLeaveTheOthersAndAppendTheNewOnes) {
    struct Case {
        int blocks, cs, ce;
        std::vector<int> gone;  // faces removed
        bool extraTextured;
        int workers;
    };
    const Case cases[] = {
        {6, 1, 5, {0, 11}, true, 1},          // one face of the first and of the last block
        {6, 2, 4, {1, 2, 3, 8, 9}, true, 4},  // whole block 1 goes, blocks 2-3 move down
        {6, 0, 5, {10}, false, 2},            // the leading blocks lose nothing: nothing moves
        {3, 1, 2, {}, true, 1},               // nothing goes, only the append
    };
    for (const Case& c : cases) {
        Mesh m = BlockStrip(c.blocks);
        const QN_MeshBlocks b = MeshBlocksOf(m, QuadTile(0));
        std::vector<unsigned char> gone((size_t)m.numFaces, 0);
        for (int f : c.gone) gone[(size_t)f] = 1;
        Mesh extra = QuadTile(100);
        if (!c.extraTextured) {
            extra.setNumTVerts(0);
            extra.setNumTVFaces(0);
        }
        std::vector<Tri> want;
        for (int f = 0; f < m.numFaces; ++f)
            if (!gone[(size_t)f]) want.push_back(TriOf(m, f));
        for (int f = 0; f < extra.numFaces; ++f) {
            Tri t = TriOf(extra, f, c.extraTextured);
            if (!c.extraTextured) t.uv.fill(m.tVerts[0]);  // texture vertex 0 of the result
            want.push_back(t);
        }
        ReplaceEdgeFaces(m, gone, b, c.cs, c.ce, extra, c.workers);
        SCOPED_TRACE(testing::Message() << "blocks " << c.blocks << " cs " << c.cs << " ce " << c.ce);
        ExpectCompact(m);
        EXPECT_EQ(Tris(m), want);
    }
}

TEST(MeshCompaction, ExtractedFacesKeepOrderAndOnlyTheirVertices) {
    const Mesh m = BlockStrip(4);
    std::vector<unsigned char> take((size_t)m.numFaces, 0);
    take[1] = take[4] = take[7] = 1;
    const Mesh out = ExtractFaces(m, take);
    EXPECT_EQ(out.numFaces, 3);
    EXPECT_EQ(out.numVerts, 3 + 3 + 3);
    ExpectCompact(out);
    EXPECT_EQ(Tris(out), (std::vector<Tri>{TriOf(m, 1), TriOf(m, 4), TriOf(m, 7)}));

    Mesh untextured = m;
    untextured.setNumTVerts(0);
    untextured.setNumTVFaces(0);
    const Mesh plain = ExtractFaces(untextured, take);
    EXPECT_EQ(plain.numTVerts, 0);
    EXPECT_EQ(plain.numTVFaces, 0);
    EXPECT_EQ(plain.numFaces, 3);
}

}  // namespace
