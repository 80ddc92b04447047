// Upgrade of scenes saved by older versions. Each fixture is a scene file
// the test writes itself: an object whose stored data and model versions
// are set back to the older ones before the save, so that the file carries
// the older data as that version stored it. Opening the file runs the
// upgrade (after the open, with the rows resumed).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <unistd.h>

#include "class_directory.h"
#include "molding_fixture.h"
#include "object/row_modes.h"
#include "plugin/quarnel_morlex.h"
#include "scene_file.h"

using namespace moldtest;

namespace {

// The host knows the object's class while a scene is saved and opened.
class Upgrade : public ::testing::Test {
protected:
    void SetUp() override { ClassDirectory::Get().AddClass(GetQuarnelMoldingObjectDesc()); }
    void TearDown() override { ClassDirectory::Get().RemoveClass(GetQuarnelMoldingObjectDesc()); }
};

std::wstring FixturePath(const char* name) {
    const std::string p = ::testing::TempDir() + "upgrade_" + name + "_" + std::to_string(getpid()) + ".scene";
    return std::wstring(p.begin(), p.end());
}

// One row of source length `length` along a path, saved at data version v
// and model version m after `setup` wrote the row's older values.
QuarnelMoldingObject* SaveAndOpen(MoldingScene& s, const char* name, int v, int m,
                                  const std::function<void(IParamBlock2*)>& setup, float length = 4.99f) {
    s.AddRow(MakeBoxNode(s.session, L"A", Point3(length, 2, 3)));
    s.SetPath({fixtures::OpenLine(100)});
    IParamBlock2* pb = s.pb();
    pb->SetValue(QN_ROW_TAB(pb_Length), 0, -1.0f, 0);  // keep the source length
    setup(pb);
    pb->SetValue(pb_DataVersion, 0, v);
    pb->SetValue(pb_ModelVersion, 0, m);
    const std::wstring path = FixturePath(name);
    std::string error;
    EXPECT_TRUE(qnhost::SaveSceneFile(path.c_str(), &error)) << error;
    qnhost::SceneLoadResult res = qnhost::OpenScene(path.c_str());
    unlink(std::string(path.begin(), path.end()).c_str());
    EXPECT_TRUE(res.ok) << res.error;
    INode* node = s.session.FindNode(L"Obj");
    return node ? dynamic_cast<QuarnelMoldingObject*>(node->GetObjectRef()) : nullptr;
}

void SetRow(IParamBlock2* pb, int distribution, int type, float distance) {
    pb->SetValue(pb_Distribution, 0, distribution, 0);
    pb->SetValue(pb_DistributionType, 0, type, 0);
    pb->SetValue(QN_ROW_TAB(pb_Distance), 0, distance, 0);
}

TEST_F(Upgrade, NewObjectIsStampedInOneStep) {
    MoldingScene s;
    EXPECT_EQ(s.pb()->GetInt(pb_DataVersion), 18);
    EXPECT_EQ(s.pb()->GetInt(pb_ModelVersion), 18);
}

TEST_F(Upgrade, RowsOfOlderVersionsTakeTheirNewMeaning) {
    struct Case {
        const char* name;
        int version;
        int distribution, type;
        float distance, length;
        int expectDistribution, expectType;
        float expectDistance, expectCornerOffset;
    };
    const Case cases[] = {
        // Version 14: even copies by distance; the distance is now measured
        // from the end of the fitted source.
        {"v14", 14, 1, -1, 5.0f, 4.99f, QN_Distribution::AtKnots, QN_DistributionType::CornerKnots, 5.0f - 4.99f, 0.0f},
        // A difference just below 0 is 0.
        {"v14_snap", 14, 1, -1, 5.0f, 5.01f, QN_Distribution::AtKnots, QN_DistributionType::CornerKnots, 0.0f, 0.0f},
        // A named selection set (101 and up) became a type.
        {"v14_set", 14, 101, -1, 5.0f, 4.0f, QN_Distribution::PerSegment, QN_DistributionType::NamedSelection, 1.0f,
         0.0f},
        // A zero distance makes a strip.
        {"v14_strip", 14, 1, -1, 0.0f, 4.0f, QN_Distribution::Strip, QN_DistributionType::CornerKnots, 0.0f, 0.0f},
        // Version 15: the last kind of copies became the fitted tiles; their
        // corner offset starts at the adjusted distance.
        {"v15", 15, 3, -1, 2.0f, 1.5f, QN_Distribution::TilesOrEnds, QN_DistributionType::CornerKnots, 0.5f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MoldingScene s;
        QuarnelMoldingObject* obj = SaveAndOpen(
            s, c.name, c.version, -1, [&](IParamBlock2* pb) { SetRow(pb, c.distribution, c.type, c.distance); },
            c.length);
        ASSERT_NE(obj, nullptr);
        IParamBlock2* pb = obj->ParamBlock;
        EXPECT_EQ(pb->GetInt(pb_DataVersion), 18);
        EXPECT_EQ(pb->GetInt(pb_ModelVersion), c.version);
        EXPECT_EQ(pb->GetInt(pb_Distribution, 0, 0), c.expectDistribution);
        EXPECT_EQ(pb->GetInt(pb_DistributionType, 0, 0), c.expectType);
        EXPECT_NEAR(pb->GetFloat(QN_ROW_TAB(pb_Distance), 0, 0), c.expectDistance, 1e-5f);
        EXPECT_NEAR(pb->GetFloat(QN_ROW_TAB(pb_OffsetStartCorner), 0, 0), c.expectCornerOffset, 1e-5f);
        EXPECT_EQ(pb->GetInt(QN_ROW_TAB(pb_UseLocalRotation), 0, 0), 1);
        EXPECT_EQ(pb->GetInt(QN_ROW_TAB(pb_UseObjectSize), 0, 0), 0);
        EXPECT_EQ(pb->GetInt(pb_UseGeometryLinkPivot, 0, 0), 1);
        EXPECT_EQ(pb->GetInt(QN_ROW_TAB(pb_DistanceFromeCenter), 0, 0), 0);

        // Once upgraded, nothing runs again.
        const float d = pb->GetFloat(QN_ROW_TAB(pb_Distance), 0, 0);
        obj->UpgradeOldVersion();
        EXPECT_EQ(pb->GetFloat(QN_ROW_TAB(pb_Distance), 0, 0), d);
        EXPECT_EQ(pb->GetInt(pb_Distribution, 0, 0), c.expectDistribution);
    }
}

TEST_F(Upgrade, UnstampedModelVersionAndPreviewShift) {
    struct Case {
        const char* name;
        int version;
        int model;
        int expectModel;
    };
    const Case cases[] = {{"m17", 17, -1, 15}, {"m12", 12, -1, 12}, {"m17_kept", 17, 17, 17}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MoldingScene s;
        QuarnelMoldingObject* obj = SaveAndOpen(s, c.name, c.version, c.model, [](IParamBlock2* pb) {
            pb->SetValue(QN_ROW_TAB(pb_Preview), 0, 2, 0);  // the old box proxy
        });
        ASSERT_NE(obj, nullptr);
        EXPECT_EQ(obj->ParamBlock->GetInt(pb_ModelVersion), c.expectModel);
        EXPECT_EQ(obj->ParamBlock->GetInt(QN_ROW_TAB(pb_Preview), 0, 0), QN_Preview::Empty);
    }
}

TEST_F(Upgrade, MigratedSceneKeepsItsLayoutAfterASaveAndReload) {
    MoldingScene s;
    QuarnelMoldingObject* obj =
        SaveAndOpen(s, "layout", 14, -1, [](IParamBlock2* pb) { SetRow(pb, 1, -1, 30.0f); });
    ASSERT_NE(obj, nullptr);
    const int process = obj->ParamBlock->GetInt(pb_ProcessSplinesSeparately);
    obj->RowsDirty = 1;
    obj->BuildMesh(0, -1, false);
    const int verts = obj->ViewportMesh.getNumVerts();
    ASSERT_GT(verts, 0);

    const std::wstring path = FixturePath("layout_again");
    ASSERT_TRUE(qnhost::SaveSceneFile(path.c_str()));
    ASSERT_TRUE(qnhost::OpenScene(path.c_str()).ok);
    unlink(std::string(path.begin(), path.end()).c_str());
    auto* again = dynamic_cast<QuarnelMoldingObject*>(s.session.FindNode(L"Obj")->GetObjectRef());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->ParamBlock->GetInt(pb_ProcessSplinesSeparately), process);
    again->RowsDirty = 1;
    again->BuildMesh(0, -1, false);
    EXPECT_EQ(again->ViewportMesh.getNumVerts(), verts);
}

}  // namespace
