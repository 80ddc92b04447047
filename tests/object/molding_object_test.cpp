// The molding object itself: what a new object holds, how its rows and
// per-row tables grow, the host operations it answers directly, cloning,
// reference messages and the pointer screen.
#include <gtest/gtest.h>

#include <cstdint>

#include "molding_fixture.h"
#include "object/invalid_ptr.h"
#include "object/param_accessors.h"
#include "plugin/quarnel_morlex.h"

using namespace moldtest;

namespace {

TEST(MoldingObject, NewObjectDefaults) {
    qnhost::Session session;
    auto* obj = new QuarnelMoldingObject();
    INode* node = session.CreateNode(obj, L"Obj");
    ASSERT_NE(node, nullptr);

    EXPECT_EQ(obj->Suspended, 1);
    EXPECT_EQ(obj->AcceptsEdits, 0);
    EXPECT_EQ(obj->CallbacksRegistered, 1);
    EXPECT_EQ(obj->SelectedRow, -1);
    EXPECT_EQ(obj->ShowIcon, 1);
    EXPECT_EQ(obj->DummySize, 0.0f);
    EXPECT_EQ(obj->PathHasNoVertices, 1);
    EXPECT_EQ(obj->CombinedMaterialOn, 1);
    EXPECT_EQ(obj->EndPickOnBuild, 1);
    EXPECT_EQ(obj->ViewportCheckTime, -1);
    EXPECT_EQ(obj->RenderCheckTime, -1);
    EXPECT_TRUE(obj->Validity.Empty());
    EXPECT_EQ(obj->RowTable.Count(), 0);
    EXPECT_EQ(obj->Settings.Evaluated, 0);
    ASSERT_NE(obj->Settings.SelSetSelections, nullptr);
    ASSERT_NE(obj->Settings.VertexSelections, nullptr);
    EXPECT_EQ(obj->Validator.Object, obj);

    IParamBlock2* pb = obj->ParamBlock;
    ASSERT_NE(pb, nullptr);
    EXPECT_EQ(pb->GetDesc(), GetQuarnelMoldingParamsDesc());
    EXPECT_EQ(pb->GetOwner(), obj);
    EXPECT_EQ(obj->GetReference(0), pb);
    EXPECT_EQ(obj->GetReference(1), nullptr);
    EXPECT_EQ(pb->Count(pb_NodeList), 0);
    ForEachRowTable([&](ParamID id) { EXPECT_EQ(pb->Count(id), 0) << id; });
    EXPECT_EQ(pb->GetInt(pb_SelectedNodeIndex), -1);
    // The first evaluation stamps a new object with the current versions.
    EXPECT_EQ(pb->GetInt(pb_DataVersion), 18);
    EXPECT_EQ(pb->GetInt(pb_ModelVersion), 18);
    EXPECT_EQ(pb->GetInt(pb_MaterialType), 0);
    EXPECT_EQ(pb->GetInt(pb_ShadeSelected), 1);
    EXPECT_EQ(pb->GetInt(pb_ProcessSplinesSeparately), 1);
    EXPECT_EQ(pb->GetINode(pb_Surface), nullptr);
}

TEST(MoldingObject, BareBlockHoldsTheDeclaredVersionDefaults) {
    // Before any evaluation the hidden versions hold -2 and -1, which is how
    // the upgrade recognises a new object.
    IParamBlock2* pb = CreateParameterBlock2(GetQuarnelMoldingParamsDesc(), nullptr);
    ASSERT_NE(pb, nullptr);
    EXPECT_EQ(pb->GetInt(pb_DataVersion), -2);
    EXPECT_EQ(pb->GetInt(pb_ModelVersion), -1);
    EXPECT_EQ(pb->GetFloat(pb_DummySize), 0.0f);
    pb->DeleteMe();
}

TEST(MoldingObject, AppendedRowGetsEveryPerRowDefault) {
    MoldingScene scene;
    INode* a = MakeBoxNode(scene.session, L"A");
    scene.AddRow(a);
    IParamBlock2* pb = scene.pb();
    ASSERT_EQ(pb->Count(pb_NodeList), 1);
    EXPECT_EQ(scene.obj->RowTable.Count(), 1);

    // The entries sized from the source are checked below; every other entry
    // is at its declared default.
    const ParamID sized[] = {QN_ROW_TAB(pb_Length), QN_ROW_TAB(pb_Width), QN_ROW_TAB(pb_Height),
                             QN_ROW_TAB(pb_Distance), pb_LockedSizes, pb_MeasuredSizes, pb_Filling};
    ParamBlockDesc2* d = GetQuarnelMoldingParamsDesc();
    ForEachRowTable([&](ParamID id) {
        SCOPED_TRACE(id);
        ASSERT_EQ(pb->Count(id), 1);
        for (ParamID s : sized)
            if (s == id) return;
        const ParamDef& def = d->GetParamDef(id);
        switch (base_type(def.type)) {
            case TYPE_FLOAT:
            case TYPE_WORLD: EXPECT_EQ(pb->GetFloat(id, 0, 0), def.DefaultFloat()); break;
            case TYPE_INT:
            case TYPE_BOOL: EXPECT_EQ(pb->GetInt(id, 0, 0), def.DefaultInt()); break;
            case TYPE_POINT3: EXPECT_EQ(pb->GetPoint3(id, 0, 0), def.DefaultPoint3()); break;
            default: break;
        }
    });
    // A few by value, independent of the declaration read above.
    EXPECT_EQ(pb->GetInt(QN_ROW_TAB(pb_RepeatX), 0, 0), 100);
    EXPECT_FLOAT_EQ(pb->GetFloat(QN_ROW_TAB(pb_WeldTreshold), 0, 0), 0.1f);
    EXPECT_EQ(pb->GetInt(QN_ROW_TAB(pb_PivotAlign), 0, 0), 4);
    EXPECT_EQ(pb->GetInt(QN_ROW_TAB(pb_UseObjectSize), 0, 0), 1);
    EXPECT_EQ(pb->GetInt(pb_Distribution, 0, 0), 1);
    EXPECT_EQ(pb->GetInt(pb_DistributionType, 0, 0), -1);
    EXPECT_EQ(pb->GetInt(pb_UseGeometryLinkPivot, 0, 0), 1);
    EXPECT_STREQ(pb->GetStr(pb_DistributionSelSet, 0, 0), L"");
    EXPECT_EQ(pb->GetINode(pb_DistributionGeometry, 0, 0), nullptr);
}

TEST(MoldingObject, ResizeItemTabsFollowsTheNodeList) {
    MoldingScene scene;
    IParamBlock2* pb = scene.pb();
    scene.AddRows(3);
    // A table that lost step (as after loading older data) is brought back.
    pb->SetCount(pb_CornerType, 1);
    pb->SetCount(QN_ROW_TAB(pb_OffsetX), 5);
    const int defaultMaterials = pb->Count(pb_DefaultMaterials);
    scene.obj->ResizeItemTabs(0);
    ForEachRowTable([&](ParamID id) { EXPECT_EQ(pb->Count(id), 3) << id; });
    EXPECT_EQ(pb->GetInt(pb_CornerType, 0, 2), 0);
    // Tables that are not per-row are untouched.
    EXPECT_EQ(pb->Count(pb_DefaultMaterials), defaultMaterials);
}

TEST(MoldingObject, DeletingANodeListEntryRemovesItsRowEverywhere) {
    MoldingScene scene;
    IParamBlock2* pb = scene.pb();
    scene.AddRows(3);
    for (int i = 0; i < 3; ++i) pb->SetValue(QN_ROW_TAB(pb_RepeatX), 0, 10 + i, i);
    scene.obj->SelectedRow = 2;
    pb->Delete(pb_NodeList, 1, 1);
    ForEachRowTable([&](ParamID id) { EXPECT_EQ(pb->Count(id), 2) << id; });
    EXPECT_EQ(scene.obj->RowTable.Count(), 2);
    EXPECT_EQ(pb->GetInt(QN_ROW_TAB(pb_RepeatX), 0, 0), 10);
    EXPECT_EQ(pb->GetInt(QN_ROW_TAB(pb_RepeatX), 0, 1), 12);
    EXPECT_EQ(scene.obj->SelectedRow, 1);
}

TEST(MoldingObject, HostAnswers) {
    MoldingScene scene;
    QuarnelMoldingObject* obj = scene.obj;
    EXPECT_EQ(obj->ClassID(), Class_ID(0x82E71661, 0x787F389B));
    EXPECT_EQ(obj->SuperClassID(), (SClass_ID)0x10);
    EXPECT_EQ(obj->NumRefs(), 1);
    EXPECT_EQ(obj->NumSubs(), 1);
    EXPECT_EQ(obj->SubAnim(5), obj->ParamBlock);
    EXPECT_EQ(obj->NumParamBlocks(), 1);
    EXPECT_EQ(obj->GetParamBlock(3), obj->ParamBlock);
    EXPECT_EQ(obj->GetParamBlockByID(0), obj->ParamBlock);
    EXPECT_EQ(obj->GetParamBlockByID(1), nullptr);
    EXPECT_EQ(obj->SubAnimName(0, false), MSTR(L"Parameters"));
    EXPECT_STREQ(obj->GetObjectName(false), L"Morlex");
    EXPECT_TRUE(obj->HasUVW());
    EXPECT_EQ(obj->Eval(0).obj, obj);
    EXPECT_EQ(obj->ObjectValidity(0), obj->Validity);
    // The ops interface is the class descriptor's, never the object's.
    EXPECT_EQ(obj->GetInterface(QUARNEL_MOLDING_OPS_INTERFACE_ID), nullptr);
}

TEST(MoldingObject, PolygonCountFallsBackToTheFullQualityMesh) {
    MoldingScene scene;
    QuarnelMoldingObject* obj = scene.obj;
    obj->FullQualityMesh.setNumVerts(5);
    obj->FullQualityMesh.setNumFaces(3);
    int faces = -1, verts = -1;
    EXPECT_TRUE(obj->PolygonCount(0, faces, verts));
    EXPECT_EQ(faces, 3);
    EXPECT_EQ(verts, 5);
    obj->ViewportMesh.setNumVerts(4);
    obj->ViewportMesh.setNumFaces(2);
    EXPECT_TRUE(obj->PolygonCount(0, faces, verts));
    EXPECT_EQ(faces, 2);
    EXPECT_EQ(verts, 4);
}

TEST(MoldingObject, InvalidPointerScreen) {
    struct Case { std::uint64_t bits; bool invalid; };
    const Case cases[] = {
        {0, true},
        {0xCCCCCCCCCCCCCCCCull, true},
        {0x00000001CCCCCCCCull, true},   // fill pattern in the low half
        {0xCCCCCCCC00000001ull, false},  // only in the high half
        {0x00007F00CCCCCCC8ull, false},
        {0x0000000000001000ull, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsInvalidPtr(reinterpret_cast<const void*>((std::uintptr_t)c.bits)), c.invalid) << std::hex << c.bits;
}

TEST(MoldingObject, ScriptCreationCountsAsCreatedMouseCreationDoesNot) {
    qnhost::Session session;
    ClassDesc2* cd = GetQuarnelMoldingObjectDesc();
    auto* scripted = static_cast<QuarnelMoldingObject*>(static_cast<Object*>(cd->Create(FALSE)));
    ASSERT_NE(scripted, nullptr);
    session.CreateNode(scripted, L"Scripted");
    EXPECT_EQ(scripted->DummySize, 0.0f);

    // Opened for interactive creation: the icon size is not set yet.
    auto* interactive = static_cast<QuarnelMoldingObject*>(static_cast<Object*>(cd->Create(FALSE)));
    session.CreateNode(interactive, L"Interactive");
    session.BeginEdit(interactive, BEGIN_EDIT_CREATE);
    EXPECT_EQ(interactive->DummySize, -1.0f);
    session.EndEdit();
    EXPECT_EQ(interactive->EditInterface, nullptr);

    // Opened for editing later: the icon size stays.
    session.BeginEdit(scripted, 0);
    EXPECT_EQ(scripted->DummySize, 0.0f);
    session.EndEdit();
}

TEST(MoldingObject, CloneCopiesTheBlockAndTheObjectValuesAndResumes) {
    MoldingScene scene;
    QuarnelMoldingObject* obj = scene.obj;
    INode* a = MakeBoxNode(scene.session, L"A");
    scene.AddRow(a);
    scene.AddRow(MakeBoxNode(scene.session, L"B"));
    IParamBlock2* pb = scene.pb();
    pb->SetValue(QN_ROW_TAB(pb_OffsetX), 0, 3.5f, 1);
    pb->SetValue(pb_Distribution, 0, 4, 0);
    obj->ShowIcon = 0;
    obj->DummySize = 6.0f;
    obj->SelectedRow = 1;
    obj->AcceptsEdits = 0;
    obj->SetUpdateState(false, true);

    RemapDir* remap = NewRemapDir();
    auto* copy = static_cast<QuarnelMoldingObject*>(obj->Clone(*remap));
    remap->Backpatch();
    remap->DeleteThis();
    ASSERT_NE(copy, nullptr);
    scene.session.CreateNode(copy, L"Copy");

    ASSERT_NE(copy->ParamBlock, nullptr);
    EXPECT_NE(copy->ParamBlock, pb);
    EXPECT_EQ(copy->ParamBlock->GetOwner(), copy);
    EXPECT_EQ(copy->ParamBlock->Count(pb_NodeList), 2);
    EXPECT_EQ(copy->ParamBlock->GetINode(pb_NodeList, 0, 0), a);
    EXPECT_EQ(copy->ParamBlock->GetFloat(QN_ROW_TAB(pb_OffsetX), 0, 1), 3.5f);
    EXPECT_EQ(copy->ParamBlock->GetInt(pb_Distribution, 0, 0), 4);
    EXPECT_EQ(copy->ShowIcon, 0);
    EXPECT_EQ(copy->DummySize, 6.0f);
    EXPECT_EQ(copy->SelectedRow, 1);
    // Resumed with every row to be built; edits are accepted from now on.
    EXPECT_EQ(copy->Suspended, 0);
    EXPECT_EQ(copy->FullRebuildRequested, 1);
    EXPECT_EQ(copy->UpdateRequested, 1);
    EXPECT_EQ(copy->AcceptsEdits, 1);
    // The original keeps its own block.
    EXPECT_EQ(obj->ParamBlock, pb);
    EXPECT_EQ(pb->GetOwner(), obj);
}

TEST(MoldingObject, ReferenceMessagesFromTheBlock) {
    MoldingScene scene;
    QuarnelMoldingObject* obj = scene.obj;
    INode* path = scene.session.CreateNode(MakePathShape({fixtures::Rectangle()}), L"Path");
    // While edits are accepted, a change of the block re-reads the path.
    obj->AcceptsEdits = 1;
    scene.pb()->SetValue(pb_Surface, 0, path);
    EXPECT_EQ(obj->PathNode, path);
    // Not while edits are ignored.
    obj->AcceptsEdits = 0;
    scene.pb()->SetValue(pb_Surface, 0, (INode*)nullptr);
    EXPECT_EQ(obj->PathNode, path);

    // Messages of other targets change nothing; every message succeeds.
    PartID part = PART_ALL;
    EXPECT_EQ(obj->NotifyRefChanged(FOREVER, path, part, REFMSG_TARGET_DELETED, TRUE), REF_SUCCEED);
    EXPECT_NE(obj->ParamBlock, nullptr);
    // The block's deletion is forgotten.
    IParamBlock2* block = obj->ParamBlock;
    EXPECT_EQ(obj->NotifyRefChanged(FOREVER, block, part, REFMSG_TARGET_DELETED, TRUE), REF_SUCCEED);
    EXPECT_EQ(obj->ParamBlock, nullptr);
    EXPECT_EQ(obj->GetParamBlockByID(0), nullptr);
    obj->SetUpdateState(true, false);
    obj->EvaluateParameters(0, 0);  // without a block: nothing, no crash
    EXPECT_EQ(obj->Settings.Evaluated, 0);
    obj->SetReference(0, block);  // so that the scene frees it with the object
}

TEST(MoldingObject, DestructorFreesAnOwnedPathShapeAndTheSetNames) {
    // The names are plain heap copies (the sanitizer build's leak check
    // sees them); the shapes count themselves.
    qnhost::Session session;
    const int before = CountedShape::alive;
    auto* obj = new QuarnelMoldingObject();
    CountedShape* owned = MakeCountedShape({fixtures::Rectangle()});
    owned->shape.vselSet.AppendSet(ShapeVSel(), 1, MSTR(L"Set"));
    obj->PathShapeObject = owned;
    obj->PathShapeOwned = 1;
    obj->CollectSelectionSetNames();
    ASSERT_EQ(obj->SelectionSetNames.Count(), 1);
    obj->PathSnapshot = MakeCountedShape({fixtures::OpenLine()});
    obj->RowTable.Append(QN_ObjROW());
    EXPECT_EQ(CountedShape::alive, before + 2);
    obj->DeleteThis();
    EXPECT_EQ(CountedShape::alive, before);
}

TEST(MoldingObject, ReleasingThePathShapeClearsPointerAndOwnership) {
    qnhost::Session session;
    auto* obj = new QuarnelMoldingObject();
    session.CreateNode(obj, L"Obj");
    const int before = CountedShape::alive;
    obj->PathShapeObject = MakeCountedShape({fixtures::Rectangle()});
    obj->PathShapeOwned = 1;
    obj->ReleasePathShape();
    EXPECT_EQ(obj->PathShapeObject, nullptr);
    EXPECT_EQ(obj->PathShapeOwned, 0);
    EXPECT_EQ(CountedShape::alive, before);
    // A shape the object does not own is left alone.
    SplineShape* scene = MakePathShape({fixtures::Rectangle()});
    INode* node = session.CreateNode(scene, L"Path");
    obj->PathShapeObject = scene;
    obj->PathShapeOwned = 0;
    obj->ReleasePathShape();
    EXPECT_EQ(obj->PathShapeObject, nullptr);
    EXPECT_EQ(node->GetObjectRef(), scene);
    EXPECT_EQ(scene->shape.splineCount, 1);
}

}  // namespace
