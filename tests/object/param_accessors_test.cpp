// The parameter accessors and the validator: new rows sized from their
// source, proxies reaching the selected row, lock scaling, the row
// selection, the node list keeping every per-row table in step, the path and
// material switches, key brackets, and the nodes the pick buttons refuse.
#include <gtest/gtest.h>

#include "host_records.h"
#include "imtl.h"
#include "maxscript/maxscript.h"
#include "molding_fixture.h"
#include "object/param_accessors.h"
#include "stdmat.h"

using namespace moldtest;

namespace {

// Every per-row table holds one entry per "NodeList" entry, and the row
// table one row per entry.
void ExpectTablesInStep(QuarnelMoldingObject* obj) {
    IParamBlock2* pb = obj->ParamBlock;
    const int n = pb->Count(pb_NodeList);
    EXPECT_EQ(obj->RowTable.Count(), n);
    ForEachRowTable([&](ParamID id) { EXPECT_EQ(pb->Count(id), n) << "table " << id; });
}

void CleanRows(QuarnelMoldingObject* obj) {
    obj->RowsDirty = 0;
    for (int i = 0; i < obj->RowTable.Count(); ++i) obj->RowTable[i].Dirty = 0;
}

TEST(NodeListAccessor, NewRowIsSizedFromItsSourceAndThePath) {
    struct Case {
        float pathLength;  // 0: no path
        float sourceLength;
        float distance;
    };
    const Case cases[] = {{0, 20, 20}, {5000, 20, 50}, {5000, 80, 80}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pathLength);
        SCOPED_TRACE(c.sourceLength);
        MoldingScene scene;
        if (c.pathLength > 0) scene.SetPath({fixtures::OpenLine(c.pathLength)});
        scene.AddRow(MakeBoxNode(scene.session, L"A", Point3(c.sourceLength, 6, 7)));
        IParamBlock2* pb = scene.pb();
        EXPECT_EQ(scene.obj->SelectedRow, 0);
        EXPECT_EQ(pb->GetInt(pb_SelectedNodeIndex), 0);
        EXPECT_FLOAT_EQ(pb->GetFloat(QN_ROW_TAB(pb_Distance), 0, 0), c.distance);
        EXPECT_FLOAT_EQ(pb->GetFloat(pb_Distance), c.distance);
        EXPECT_EQ(pb->GetFloat(QN_ROW_TAB(pb_Length), 0, 0), c.sourceLength);
        EXPECT_EQ(pb->GetFloat(QN_ROW_TAB(pb_Width), 0, 0), 6.0f);
        EXPECT_EQ(pb->GetFloat(QN_ROW_TAB(pb_Height), 0, 0), 7.0f);
        EXPECT_EQ(pb->GetFloat(pb_Height), 7.0f);  // the proxies show the new row
        EXPECT_EQ(pb->GetPoint3(pb_LockedSizes, 0, 0), Point3(c.sourceLength, 6, 7));
        EXPECT_EQ(pb->GetPoint3(pb_MeasuredSizes, 0, 0), Point3(c.sourceLength, 6, 7));
        EXPECT_EQ(pb->GetInt(pb_Filling, 0, 0), 1);
        EXPECT_EQ(pb->GetInt(QN_ROW_TAB(pb_LockSize), 0, 0), 0);
        ExpectTablesInStep(scene.obj);
    }
}

TEST(NodeListAccessor, RowWithoutAValidSourceKeepsTheDefaults) {
    MoldingScene scene;
    // A shape is never a source: the fetch gives nothing and the row stays
    // at its declared defaults.
    INode* shape = scene.session.CreateNode(MakePathShape({fixtures::OpenLine(10)}), L"Line");
    scene.obj->RowTable.Count();
    scene.AddRow(shape);
    IParamBlock2* pb = scene.pb();
    ExpectTablesInStep(scene.obj);
    EXPECT_EQ(pb->GetInt(pb_Filling, 0, 0), GetQuarnelMoldingParamsDesc()->GetParamDef(pb_Filling).DefaultInt());
}

TEST(NodeListAccessor, TablesStayInStepOnAppendDeleteReferenceDeletionAndResize) {
    MoldingScene scene;
    IParamBlock2* pb = scene.pb();
    scene.AddRows(3);
    ExpectTablesInStep(scene.obj);
    INode* s1 = pb->GetINode(pb_NodeList, 0, 1);
    INode* s2 = pb->GetINode(pb_NodeList, 0, 2);
    pb->SetValue(QN_ROW_TAB(pb_RepeatX), 0, 7, 2);

    // Deleting entry 0 takes row 0 and entry 0 of every table with it.
    pb->Delete(pb_NodeList, 0, 1);
    ExpectTablesInStep(scene.obj);
    EXPECT_EQ(scene.obj->RowTable[0].Node, s1);
    EXPECT_EQ(pb->GetInt(QN_ROW_TAB(pb_RepeatX), 0, 1), 7);

    // A deleted reference removes the nulled entry, never a live neighbour.
    NodeListPBAccessor* acc = GetNodeListPBAccessor();
    acc->TabChanged(tab_ref_deleted, nullptr, scene.obj, pb_NodeList, 0, 1);
    ASSERT_EQ(pb->Count(pb_NodeList), 2);
    EXPECT_EQ(pb->GetINode(pb_NodeList, 0, 0), s1);
    pb->SetValue(pb_NodeList, 0, (INode*)nullptr, 0);
    acc->TabChanged(tab_ref_deleted, nullptr, scene.obj, pb_NodeList, 0, 1);
    ExpectTablesInStep(scene.obj);
    ASSERT_EQ(pb->Count(pb_NodeList), 1);
    EXPECT_EQ(pb->GetINode(pb_NodeList, 0, 0), s2);
    EXPECT_EQ(scene.obj->RowTable[0].Node, s2);
    EXPECT_EQ(pb->GetInt(QN_ROW_TAB(pb_RepeatX), 0, 0), 7);
    EXPECT_EQ(scene.obj->SelectedRow, 0);

    // Several entries deleted by one script call take as many rows.
    scene.AddRows(3);
    pb->Delete(pb_NodeList, 1, 2);
    ExpectTablesInStep(scene.obj);

    // Growing the list by count gives rows; the tables follow at evaluation.
    pb->SetCount(pb_NodeList, 4);
    EXPECT_EQ(scene.obj->RowTable.Count(), 4);
    scene.obj->EvaluateParameters(0, 0);
    ExpectTablesInStep(scene.obj);
}

TEST(NodeListAccessor, ReplacedSourceIsCollectedAgainAndDirtiesItsRow) {
    MoldingScene scene;
    scene.AddRows(2);
    IParamBlock2* pb = scene.pb();
    INode* c = MakeBoxNode(scene.session, L"C", Point3(3, 4, 5));
    CleanRows(scene.obj);
    pb->SetValue(pb_NodeList, 0, c, 0);
    EXPECT_EQ(scene.obj->RowTable[0].Node, c);
    EXPECT_TRUE(scene.obj->RowTable[0].Dirty);
    EXPECT_TRUE(scene.obj->RowsDirty);

    // An invalid node is stored by the block but leaves the row alone.
    CleanRows(scene.obj);
    pb->SetValue(pb_NodeList, 0, (INode*)nullptr, 1);
    EXPECT_NE(scene.obj->RowTable[1].Node, nullptr);
    EXPECT_FALSE(scene.obj->RowsDirty);
}

class ProxyAccessor : public ::testing::Test {
protected:
    MoldingScene scene;
    QuarnelMoldingObject* obj = scene.obj;
    IParamBlock2* pb = scene.pb();

    void SetUp() override { scene.AddRows(3); }
};

TEST_F(ProxyAccessor, ProxyEditReachesTheSelectedRowOnly) {
    pb->SetValue(pb_SelectedNodeIndex, 0, 1);
    ASSERT_EQ(obj->SelectedRow, 1);
    pb->SetValue(pb_RepeatX, 0, 12);
    pb->SetValue(pb_OffsetX, 0, 2.5f);
    EXPECT_EQ(pb->GetInt(QN_ROW_TAB(pb_RepeatX), 0, 1), 12);
    EXPECT_EQ(pb->GetFloat(QN_ROW_TAB(pb_OffsetX), 0, 1), 2.5f);
    EXPECT_EQ(pb->GetInt(QN_ROW_TAB(pb_RepeatX), 0, 0), 100);
    EXPECT_EQ(pb->GetInt(QN_ROW_TAB(pb_RepeatX), 0, 2), 100);

    // The rollups loading the proxies, and a suspended object, copy nothing.
    obj->UISyncGuard = 1;
    pb->SetValue(pb_RepeatX, 0, 30);
    obj->UISyncGuard = 0;
    obj->SetUpdateState(false, true);
    pb->SetValue(pb_RepeatX, 0, 31);
    obj->SetUpdateState(true, true);
    EXPECT_EQ(pb->GetInt(QN_ROW_TAB(pb_RepeatX), 0, 1), 12);
}

TEST_F(ProxyAccessor, LockedSizesScaleFromTheStoredSizes) {
    struct Edit {
        ParamID axis;
        float value;
        Point3 expected;
    };
    struct Case {
        Point3 locked;
        std::vector<Edit> edits;
    };
    const Case cases[] = {
        {Point3(10, 20, 40), {{pb_Length, 30, Point3(30, 60, 120)}, {pb_Height, 20, Point3(5, 10, 20)}}},
        // A stored size of 0 on the edited axis: the others keep theirs.
        {Point3(0, 20, 40), {{pb_Length, 7, Point3(7, 20, 40)}}},
    };
    for (const Case& c : cases) {
        pb->SetValue(pb_LockedSizes, 0, c.locked, 2);
        pb->SetValue(pb_LockSize, 0, 1);
        EXPECT_EQ(pb->GetInt(QN_ROW_TAB(pb_LockSize), 0, 2), 1);
        for (const Edit& e : c.edits) {
            SCOPED_TRACE(e.value);
            pb->SetValue(e.axis, 0, e.value);
            const Point3 row(pb->GetFloat(QN_ROW_TAB(pb_Length), 0, 2), pb->GetFloat(QN_ROW_TAB(pb_Width), 0, 2),
                             pb->GetFloat(QN_ROW_TAB(pb_Height), 0, 2));
            const Point3 proxy(pb->GetFloat(pb_Length), pb->GetFloat(pb_Width), pb->GetFloat(pb_Height));
            EXPECT_EQ(row, e.expected);
            EXPECT_EQ(proxy, e.expected);
            EXPECT_EQ(pb->GetPoint3(pb_LockedSizes, 0, 2), c.locked);
        }
    }
    // Unlocked, an edit changes its own axis only.
    pb->SetValue(pb_LockSize, 0, 0);
    pb->SetValue(pb_Width, 0, 1.0f);
    EXPECT_EQ(pb->GetFloat(QN_ROW_TAB(pb_Width), 0, 2), 1.0f);
    EXPECT_EQ(pb->GetFloat(QN_ROW_TAB(pb_Length), 0, 2), 7.0f);
}

TEST_F(ProxyAccessor, SelectionChangeMovesTheSelectedRowWithoutDirtying) {
    CleanRows(obj);
    pb->SetValue(pb_SelectedNodeIndex, 0, 0);
    EXPECT_EQ(obj->SelectedRow, 0);
    EXPECT_FALSE(obj->RowsDirty);
    for (int bad : {5, -1}) {
        pb->SetValue(pb_SelectedNodeIndex, 0, bad);
        EXPECT_EQ(obj->SelectedRow, 0);
    }
    EXPECT_FALSE(obj->RowsDirty);
    EXPECT_FALSE(obj->RowTable[0].Dirty);
}

TEST_F(ProxyAccessor, ProcessSplinesSeparatelyDirtiesRowsThatPlaceCopies) {
    const int distributions[3] = {0, 4, 3};
    for (int r = 0; r < 3; ++r) pb->SetValue(pb_Distribution, 0, distributions[r], r);
    pb->SetValue(pb_SelectedNodeIndex, 0, 0);
    CleanRows(obj);
    pb->SetValue(pb_ProcessSplinesSeparately, 0, 0);
    EXPECT_TRUE(obj->RowTable[0].Dirty);  // the selected row, by the final step
    EXPECT_FALSE(obj->RowTable[1].Dirty);
    EXPECT_TRUE(obj->RowTable[2].Dirty);
}

TEST_F(ProxyAccessor, KeyBracketsFollowTheSelectedRowsEntry) {
    MeshPBAccessor* acc = GetMeshPBAccessor();
    AnimateOn();
    pb->SetValue(QN_ROW_TAB(pb_OffsetX), 160, 3.0f, 1);
    AnimateOff();
    pb->SetValue(pb_SelectedNodeIndex, 0, 1);
    EXPECT_TRUE(acc->KeyFrameAtTime(obj, pb_OffsetX, 0, 160));
    EXPECT_FALSE(acc->KeyFrameAtTime(obj, pb_OffsetX, 0, 80));
    pb->SetValue(pb_SelectedNodeIndex, 0, 2);
    EXPECT_FALSE(acc->KeyFrameAtTime(obj, pb_OffsetX, 0, 160));
    // No selected row: no key to show.
    obj->SelectedRow = -1;
    EXPECT_FALSE(acc->KeyFrameAtTime(obj, pb_OffsetX, 0, 160));
}

TEST(PathAccessor, NewOrClearedPathRunsTheScriptCommandAndDirtiesEveryRow) {
    MoldingScene scene;
    scene.AddRows(2);
    CleanRows(scene.obj);
    qnhost::ClearScriptCommands();
    INode* path = scene.SetPath({fixtures::OpenLine(10)});
    scene.pb()->SetValue(pb_Surface, 0, (INode*)nullptr);
    ASSERT_EQ(qnhost::ScriptCommands().size(), 2u);
    for (const qnhost::ScriptCommand& c : qnhost::ScriptCommands()) {
        EXPECT_EQ(c.text, MSTR(L"QuarnelMorlexOnSetSurfHandle(Anim_Handle)"));
        EXPECT_EQ(c.source, (int)MAXScript::ScriptSource::NonEmbedded);
        EXPECT_FALSE(c.quietErrors);
        EXPECT_FALSE(c.wantsResult);
        EXPECT_TRUE(c.logQuietErrors);
    }
    EXPECT_TRUE(scene.obj->RowTable[0].Dirty && scene.obj->RowTable[1].Dirty);

    // "LinkToSpline" dirties the rows without a command.
    CleanRows(scene.obj);
    scene.pb()->SetValue(pb_LinkToSpline, 0, 1);
    EXPECT_EQ(qnhost::ScriptCommands().size(), 2u);
    EXPECT_TRUE(scene.obj->RowTable[1].Dirty);
    (void)path;
}

TEST(AdvancedAccessor, MaterialTypeOnePutsTheUsersMaterialBack) {
    MoldingScene scene;
    scene.AddRows(1);
    scene.obj->OwnNode = scene.objNode;
    StdMat* user = NewDefaultStdMat();
    user->SetName(L"Brick");
    scene.pb()->SetValue(pb_UserMaterial, 0, static_cast<ReferenceTarget*>(user));
    CleanRows(scene.obj);
    scene.pb()->SetValue(pb_MaterialType, 0, 1);
    EXPECT_EQ(scene.objNode->GetMtl(), user);
    EXPECT_TRUE(scene.obj->RowTable[0].Dirty);

    // Back to the combined material: only dirty, the node keeps its material
    // until the next build.
    CleanRows(scene.obj);
    scene.pb()->SetValue(pb_MaterialType, 0, 0);
    EXPECT_EQ(scene.objNode->GetMtl(), user);
    EXPECT_TRUE(scene.obj->RowTable[0].Dirty);

    scene.obj->UIDirty = 0;
    scene.pb()->SetValue(pb_ShadeSelected, 0, 0);
    EXPECT_EQ(scene.obj->ShadeSelected, 0);
    EXPECT_TRUE(scene.obj->UIDirty);
}

TEST(Validator, RefusesListedNodesNodesThatDependOnTheObjectAndNothing) {
    MoldingScene scene;
    scene.AddRows(1);
    INode* listed = scene.pb()->GetINode(pb_NodeList, 0, 0);
    INode* free = MakeBoxNode(scene.session, L"Free");
    // A second molding object that uses the first one's node as a source:
    // its node depends on the first object.
    auto* other = new QuarnelMoldingObject();
    INode* otherNode = scene.session.CreateNode(other, L"Obj2");
    other->SetUpdateState(true, false);
    other->ParamBlock->Append(pb_NodeList, 1, &scene.objNode);

    struct Case {
        const char* what;
        INode* node;
        BOOL accepted;
    };
    const Case cases[] = {
        {"a node of the list", listed, FALSE},
        {"the object's own node", scene.objNode, FALSE},
        {"a node depending on the object", otherNode, FALSE},
        {"no node", nullptr, FALSE},
        {"an unrelated node", free, TRUE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PB2Value v;
        v.r = c.node;
        EXPECT_EQ(scene.obj->Validator.Validate(v), c.accepted);
    }
}

// A geometric object that cannot report its polygon count.
struct UncountedObject : GeomObject {
    ObjectState Eval(TimeValue) override { return ObjectState(this); }
};

TEST(Validator, AdmitsEachRoleOnlyItsKindOfNode) {
    MoldingScene scene;
    scene.AddRows(1);
    INode* box = MakeBoxNode(scene.session, L"Box");
    INode* shape = scene.SetPath({fixtures::OpenLine(10)}, L"Shape");
    INode* uncounted = scene.session.CreateNode(new UncountedObject, L"Uncounted");
    INode* listed = scene.pb()->GetINode(pb_NodeList, 0, 0);
    struct Case {
        const char* what;
        INode* node;
        bool source, path, any;
    };
    const Case cases[] = {
        {"a box", box, true, false, true},
        {"a shape", shape, false, true, true},
        {"no polygon count", uncounted, false, false, true},
        {"a listed node", listed, false, false, false},
        {"the object's own node", scene.objNode, false, false, false},
    };
    QuarnelMoldingObjectValidatorClass& v = scene.obj->Validator;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(v.Admits(c.node, QN_NodeRole::Source), c.source);
        EXPECT_EQ(v.Admits(c.node, QN_NodeRole::Path), c.path);
        EXPECT_EQ(v.Admits(c.node, QN_NodeRole::Any), c.any);
    }
    // A replacement may keep the node it writes over.
    EXPECT_TRUE(v.Admits(listed, QN_NodeRole::Source, 0));
}

}  // namespace
