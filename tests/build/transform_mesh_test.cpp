#include "build/transform_mesh.h"
#include "build/box_mesh.h"

#include <gtest/gtest.h>

#include <cmath>

using qntest::Bounds;
using qntest::MakeBox;
using qntest::PointBounds;
using qntest::SignedVolume;

namespace {

const Point3 kLo(1, -1, 0), kHi(3, 2, 4);  // size (2, 3, 4), centre (2, 0.5, 2)

qnTransformParams Keep() {
    qnTransformParams p;
    p.TargetSize = Point3(-1, -1, -1);
    p.MirrorSign = Point3(1, 1, 1);
    return p;
}

void ExpectNear(const Point3& a, const Point3& b, float eps = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

}  // namespace

TEST(TransformMesh, BoxOfTestFixtureIsClosedAndOutward) {
    Mesh box = MakeBox(kLo, kHi);
    EXPECT_NEAR(SignedVolume(box), 24.0, 1e-6);
}

struct ScaleCase {
    const char* name;
    Point3 target;
    int useObjectSize;
    int useExplicit;
    Point3 explicitRatio;
    Point3 expectSize;
    Point3 expectParamsTarget;
};

// Each axis is scaled about the source box centre to its target; negative
// components keep the source size; the switches override the ratios.
TEST(TransformMesh, ScalesEachAxisAboutTheBoxCentre) {
    const ScaleCase cases[] = {
        {"keep", {-1, -1, -1}, 0, 0, {}, {2, 3, 4}, {2, 3, 4}},
        {"double X", {4, -1, -1}, 0, 0, {}, {4, 3, 4}, {4, 3, 4}},
        {"all axes", {1, 6, 2}, 0, 0, {}, {1, 6, 2}, {1, 6, 2}},
        {"object size", {10, -1, 10}, 1, 0, {}, {2, 3, 4}, {10, 3, 10}},
        {"explicit", {10, 10, 10}, 0, 1, {0.5f, 0, -1}, {1, 3, 8}, {10, 10, 10}},
        {"not a number", {NAN, INFINITY, 8}, 0, 0, {}, {2, 3, 8}, {NAN, INFINITY, 8}},
        {"explicit not a number", {-1, -1, -1}, 0, 1, {NAN, 0.5f, -INFINITY}, {2, 1.5f, 4}, {2, 3, 4}},
    };
    for (const ScaleCase& c : cases) {
        SCOPED_TRACE(c.name);
        Mesh box = MakeBox(kLo, kHi);
        QN_TransformMesh fit(&box);
        fit.Params = Keep();
        fit.Params.TargetSize = c.target;
        fit.Params.UseObjectSize = c.useObjectSize;
        fit.Params.UseExplicitRatio = c.useExplicit;
        fit.Params.ExplicitRatio = c.explicitRatio;
        fit.Transform();

        Bounds b = PointBounds(fit.WorkMesh.verts, fit.WorkMesh.numVerts);
        ExpectNear(b.Size(), c.expectSize);
        ExpectNear((b.lo + b.hi) * 0.5f, Point3(2, 0.5f, 2));
        ExpectNear(fit.GetSize(), c.expectSize);
        for (int a = 0; a < 3; ++a) {
            if (std::isnan(c.expectParamsTarget[a]))
                EXPECT_TRUE(std::isnan(fit.Params.TargetSize[a]));
            else
                EXPECT_FLOAT_EQ(fit.Params.TargetSize[a], c.expectParamsTarget[a]);
        }
        // The source is never touched.
        EXPECT_EQ(box.verts[7], kHi);
    }
}

TEST(TransformMesh, TextureCoordinatesSpreadWithTheirAxisAboutTheirCentre) {
    Mesh box = MakeBox(kLo, kHi);
    QN_TransformMesh fit(&box);
    fit.Params = Keep();
    fit.Params.TargetSize = Point3(4, -1, -1);
    fit.Transform();
    Bounds uv = PointBounds(fit.WorkMesh.tVerts, fit.WorkMesh.numTVerts);
    ExpectNear(uv.lo, Point3(-0.5f, 0, 0));
    ExpectNear(uv.hi, Point3(1.5f, 1, 1));
}

// A flat source has no extent to divide by: that axis stays as it is, and
// an explicit ratio still applies to it.
TEST(TransformMesh, FlatAxisIsNotScaledUnlessTheRatioIsExplicit) {
    Mesh flat = MakeBox(Point3(0, 0, 5), Point3(2, 2, 5));
    QN_TransformMesh fit(&flat);
    fit.Params = Keep();
    fit.Params.TargetSize = Point3(4, 4, 3);
    fit.Transform();
    ExpectNear(fit.GetSize(), Point3(4, 4, 0));
    for (int i = 0; i < fit.WorkMesh.numVerts; ++i) EXPECT_FALSE(std::isnan(fit.WorkMesh.verts[i].z));
    EXPECT_EQ(fit.ScaleRatio.z, 0.0f);

    QN_TransformMesh fitExplicit(&flat);
    fitExplicit.Params = Keep();
    fitExplicit.Params.UseExplicitRatio = 1;
    fitExplicit.Params.ExplicitRatio = Point3(0, 0, 0.5f);
    fitExplicit.Transform();
    EXPECT_EQ(fitExplicit.ScaleRatio, Point3(0, 0, 0.5f));
}

// An odd number of mirrored axes turns the mesh inside out; the fit rewinds
// every face so that the volume stays positive. An even number needs none.
TEST(TransformMesh, MirrorKeepsTheMeshOutwardWhateverTheParity) {
    const Point3 signs[] = {{1, 1, 1}, {-1, 1, 1}, {1, -1, 1}, {-1, -1, 1}, {1, -1, -1}, {-1, -1, -1}};
    Mesh box = MakeBox(kLo, kHi);
    for (const Point3& m : signs) {
        SCOPED_TRACE(testing::Message() << m.x << "," << m.y << "," << m.z);
        QN_TransformMesh fit(&box);
        fit.Params = Keep();
        fit.Params.MirrorSign = m;
        fit.Transform();
        EXPECT_NEAR(SignedVolume(fit.WorkMesh), 24.0, 1e-4);
        const bool flipped = m.x * m.y * m.z < 0;
        EXPECT_EQ(fit.WorkMesh.faces[0].v[1], box.faces[0].v[flipped ? 2 : 1]);
        // The texture face keeps following its face.
        for (int f = 0; f < fit.WorkMesh.numFaces; ++f)
            for (int c = 0; c < 3; ++c) EXPECT_EQ(fit.WorkMesh.tvFace[f].t[c], fit.WorkMesh.faces[f].v[c]);
        // Mirroring is about the mesh's own origin.
        Bounds b = PointBounds(fit.WorkMesh.verts, fit.WorkMesh.numVerts);
        ExpectNear((b.lo + b.hi) * 0.5f, Point3(2, 0.5f, 2) * m);
    }
}

// Rotation angles go through the YZX Euler order: a quarter turn about Z
// takes +X to +Y; the pivot turns with the vertices.
TEST(TransformMesh, RotatesVerticesAndPivotAboutTheOrigin) {
    Mesh box = MakeBox(kLo, kHi);
    QN_TransformMesh fit(&box);
    fit.Params = Keep();
    fit.Params.Rotation = Point3(0, 0, (float)M_PI / 2);
    fit.Pivot = Point3(1, 0, 0);
    fit.Transform();
    ExpectNear(fit.Pivot, Point3(0, 1, 0));
    ExpectNear(fit.WorkMesh.verts[7], Point3(-2, 3, 4));
    EXPECT_NEAR(SignedVolume(fit.WorkMesh), 24.0, 1e-4);
}

TEST(TransformMesh, StartAtZeroXShiftsVerticesAndTexturesButNotThePivot) {
    Mesh box = MakeBox(kLo, kHi);
    QN_TransformMesh fit(&box);
    fit.Params = Keep();
    fit.Params.TargetSize = Point3(4, -1, -1);  // X from 0 to 4 about centre 2
    fit.Pivot = Point3(2, 0, 0);
    fit.StartAtZeroX = true;
    fit.Transform();
    Bounds b = PointBounds(fit.WorkMesh.verts, fit.WorkMesh.numVerts);
    EXPECT_EQ(b.lo.x, 0.0f);
    EXPECT_NEAR(b.hi.x, 4.0f, 1e-5);
    // Before the shift u spans [-0.5, 1.5] and the lowest X was 0.
    Bounds uv = PointBounds(fit.WorkMesh.tVerts, fit.WorkMesh.numTVerts);
    EXPECT_NEAR(uv.lo.x, -0.5f, 1e-5);
    ExpectNear(fit.Pivot, Point3(2, 0, 0));

    Mesh shifted = MakeBox(Point3(5, 0, 0), Point3(7, 1, 1));
    QN_TransformMesh fit2(&shifted);
    fit2.Params = Keep();
    fit2.StartAtZeroX = true;
    fit2.Pivot = Point3(6, 0, 0);
    fit2.Transform();
    EXPECT_EQ(PointBounds(fit2.WorkMesh.verts, 8).lo.x, 0.0f);
    Bounds uv2 = PointBounds(fit2.WorkMesh.tVerts, 8);
    EXPECT_NEAR(uv2.lo.x, -5.0f, 1e-5);
    ExpectNear(fit2.Pivot, Point3(6, 0, 0));
}

// Anchor mode scales about the anchor and brings it to the origin; the
// texture coordinates take the same shift.
TEST(TransformMesh, AnchorModePutsTheAnchorOnTheOrigin) {
    Mesh box = MakeBox(kLo, kHi);
    QN_TransformMesh fit(&box);
    fit.Params = Keep();
    fit.Params.TargetSize = Point3(4, 6, 2);  // factors (2, 2, 0.5)
    fit.Anchor = kLo;
    fit.Pivot = kHi;
    fit.ScaleAboutAnchor = true;
    fit.Transform();
    ExpectNear(fit.WorkMesh.verts[0], Point3(0, 0, 0));
    ExpectNear(fit.WorkMesh.verts[7], Point3(4, 6, 2));
    ExpectNear(fit.Pivot, Point3(4, 6, 2));
    EXPECT_EQ(fit.FitOrigin, kLo);

    // With a mirror the anchor stays on the origin and the box lies on the
    // negative side of the mirrored axis.
    QN_TransformMesh mirrored(&box);
    mirrored.Params = Keep();
    mirrored.Params.MirrorSign = Point3(-1, 1, 1);
    mirrored.Anchor = kHi;
    mirrored.ScaleAboutAnchor = true;
    mirrored.Transform();
    ExpectNear(mirrored.WorkMesh.verts[7], Point3(0, 0, 0));
    Bounds b = PointBounds(mirrored.WorkMesh.verts, 8);
    ExpectNear(b.lo, Point3(0, -3, -4));
    ExpectNear(b.hi, Point3(2, 0, 0));
}

// The fit works on its work mesh in place: a second call fits the fitted
// mesh again with the ratios measured on the source.
TEST(TransformMesh, SecondFitFitsAgain) {
    Mesh box = MakeBox(kLo, kHi);
    QN_TransformMesh fit(&box);
    fit.Params = Keep();
    fit.Params.TargetSize = Point3(4, -1, -1);
    fit.Params.MirrorSign = Point3(-1, 1, 1);
    fit.Transform();
    fit.Transform();
    ExpectNear(fit.GetSize(), Point3(8, 3, 4));
    EXPECT_NEAR(SignedVolume(fit.WorkMesh), 96.0, 1e-3);
    // Each pass maps x to -(2 + 2 (x - 2)) about the source centre 2: the
    // source's [1, 3] goes to [-4, 0], then to [2, 10].
    Bounds b = PointBounds(fit.WorkMesh.verts, 8);
    EXPECT_NEAR(b.lo.x, 2.0f, 1e-5);
    EXPECT_NEAR(b.hi.x, 10.0f, 1e-5);
}

// Without texture vertices the texture bounds keep their previous values,
// also when an array is allocated but holds no entries.
TEST(TransformMesh, NoTextureVerticesLeavesTextureBoundsAlone) {
    for (bool allocated : {false, true}) {
        Mesh box = MakeBox(kLo, kHi, false);
        if (allocated) {
            box.setNumTVerts(1);
            box.numTVerts = 0;
        }
        QN_TransformMesh fit(&box);
        fit.UVWSize = Point3(7, 7, 7);
        fit.UVWCenter = Point3(8, 8, 8);
        fit.Params = Keep();
        fit.Params.TargetSize = Point3(4, -1, -1);
        fit.Transform();
        EXPECT_EQ(fit.UVWSize, Point3(7, 7, 7));
        EXPECT_EQ(fit.UVWCenter, Point3(8, 8, 8));
        ExpectNear(fit.GetSize(), Point3(4, 3, 4));
        if (allocated) box.numTVerts = 1;
    }
}

TEST(TransformMesh, EmptyOrMissingSourceFitsToAnEmptyMesh) {
    Mesh empty;
    QN_TransformMesh fit(&empty);
    fit.Params = Keep();
    fit.Params.TargetSize = Point3(5, 5, 5);
    fit.StartAtZeroX = true;
    fit.Transform();
    EXPECT_EQ(fit.ScaleRatio, Point3(0, 0, 0));
    EXPECT_EQ(fit.WorkMesh.numVerts, 0);
    EXPECT_LT(fit.GetSize().x, 0.0f);

    QN_TransformMesh none(nullptr);
    none.Params = Keep();
    none.Transform();
    EXPECT_EQ(none.WorkMesh.numVerts, 0);
}
