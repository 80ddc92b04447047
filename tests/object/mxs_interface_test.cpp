// The script interface "mxs" as a script drives it: through the host's
// script engine (the object's GetInterface, then the function ID), with the
// batch bracket's one undo step, row selection, and adding, removing and
// replacing nodes.
#include <gtest/gtest.h>

#include <vector>

#include "hold.h"
#include "object/molding_fixture.h"
#include "plugin/quarnel_morlex.h"
#include "script_calls.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE, ULONG, LPVOID);

namespace {

using moldtest::MoldingScene;

// The module's string table, as the library entry makes it readable.
void LoadModuleStrings() {
    static HINSTANCE__ self{};
    if (!hInstance) DllMain(&self, DLL_PROCESS_ATTACH, nullptr);
}

const Interface_ID kMxs = QUARNEL_MOLDING_MXS_INTERFACE_ID;

struct MxsScene : MoldingScene {
    std::vector<INode*> nodes;
    explicit MxsScene(int rows) {
        for (int i = 0; i < rows; ++i) {
            nodes.push_back(moldtest::MakeBoxNode(session, (L"S" + std::to_wstring(i)).c_str(), Point3(4, 2, 3)));
            AddRow(nodes.back());
        }
    }
    qnhost::ScriptCall Call(FunctionID fid, FPParams* p = nullptr) { return qnhost::CallObjectFunction(obj, kMxs, fid, p); }
    std::vector<INode*> Listed() {
        std::vector<INode*> out;
        for (int i = 0; i < pb()->Count(pb_NodeList); ++i) out.push_back(pb()->GetINode(pb_NodeList, 0, i));
        return out;
    }
};

TEST(MxsInterface, DescriptorAndDispatch) {
    FPInterfaceDesc* desc = GetQuarnelMxsDesc();
    EXPECT_TRUE(desc->Errors().empty());
    EXPECT_EQ(desc->internal_name, MSTR(L"mxs"));
    EXPECT_EQ(desc->flags, FP_MIXIN);
    const struct {
        FunctionID id;
        const wchar_t* name;
        ParamType2 result;
        std::vector<ParamType2> args;
    } published[] = {
        {0, L"GetSelectedMeshNum", TYPE_INT, {}},  {1, L"SinhronizeObjects", TYPE_VOID, {}},
        {2, L"BeginUpdate", TYPE_VOID, {}},        {4, L"EndUpdate0", TYPE_VOID, {}},
        {3, L"EndUpdate", TYPE_VOID, {TYPE_INT_TAB}}, {5, L"SetSelection", TYPE_VOID, {TYPE_INT}},
        {6, L"AddNodes", TYPE_VOID, {TYPE_INODE_TAB}}, {7, L"RemoveNodes", TYPE_VOID, {TYPE_INT_TAB}},
        {8, L"ReplaceNode", TYPE_VOID, {TYPE_INODE, TYPE_INT, TYPE_BOOL}}, {9, L"SetPath", TYPE_VOID, {TYPE_INODE}},
        {11, L"UpdateModelVersion", TYPE_VOID, {}}, {12, L"GetModelVersion", TYPE_INT, {}},
    };
    ASSERT_EQ(desc->functions.Count(), 12);
    for (int i = 0; i < 12; ++i) {
        const FPFunctionDef* f = desc->functions[i];
        EXPECT_EQ(f->ID, published[i].id) << i;
        EXPECT_EQ(f->internal_name, MSTR(published[i].name)) << i;
        EXPECT_EQ(f->result_type, published[i].result) << i;
        ASSERT_EQ(f->params.Count(), (int)published[i].args.size()) << i;
        for (int a = 0; a < f->params.Count(); ++a) EXPECT_EQ(f->params[a]->type, published[i].args[(size_t)a]);
    }

    // A fresh object made by script answers model version 18 through the engine.
    qnhost::Session session;
    INode* node = session.CreateByScript(GetQuarnelMoldingObjectDesc());
    auto* obj = static_cast<QuarnelMoldingObject*>(node->GetObjectRef());
    qnhost::ScriptCall v = qnhost::CallObjectFunction(obj, kMxs, L"GetModelVersion");
    EXPECT_EQ(v.status, FPS_OK);
    EXPECT_EQ(v.result.i, 18);
    EXPECT_EQ(qnhost::CallObjectFunction(obj, kMxs, L"GetSelectedMeshNum").result.i, -1);
    // An ID that is not published answers -1, from the dispatcher itself too.
    EXPECT_EQ(qnhost::CallObjectFunction(obj, kMxs, (FunctionID)10).status, FPS_NO_SUCH_FUNCTION);
    FPValue r;
    EXPECT_EQ(obj->_dispatch_fn(10, 0, r, nullptr), FPS_NO_SUCH_FUNCTION);
    EXPECT_EQ(obj->_dispatch_fn(13, 0, r, nullptr), FPS_NO_SUCH_FUNCTION);
}

TEST(MxsInterface, RemoveNodesDeletesEachListedIndexOnceFromTheTop) {
    MxsScene sc(5);
    Tab<int> indexes;
    for (int i : {1, 3, 3, 7}) indexes.AppendCopy(i);
    FPParams p(1, TYPE_INT_TAB, &indexes);
    EXPECT_EQ(sc.Call(mxs_RemoveNodes, &p).status, FPS_OK);
    EXPECT_EQ(sc.Listed(), (std::vector<INode*>{sc.nodes[0], sc.nodes[2], sc.nodes[4]}));
    EXPECT_EQ(sc.obj->RowTable.Count(), 3);
    // The script's table is its own.
    ASSERT_EQ(indexes.Count(), 4);
    EXPECT_EQ(indexes[0], 1);
    EXPECT_EQ(indexes[3], 7);
}

TEST(MxsInterface, RemoveNodesIsOneUndoStepThatKeepsTheTablesInStep) {
    LoadModuleStrings();
    MxsScene sc(4);
    const ParamID offsets = QN_ROW_TAB(pb_OffsetY);
    for (int r = 0; r < 4; ++r) sc.pb()->SetValue(offsets, 0, 1.0f + r, r);
    auto entries = [&] {
        std::vector<float> out;
        for (int r = 0; r < sc.pb()->Count(offsets); ++r) out.push_back(sc.pb()->GetFloat(offsets, 0, r));
        return out;
    };
    const int steps = theHold.NumUndoSteps();
    Tab<int> indexes;
    for (int i : {2, 0}) indexes.AppendCopy(i);
    FPParams p(1, TYPE_INT_TAB, &indexes);
    sc.Call(mxs_RemoveNodes, &p);
    EXPECT_EQ(theHold.NumUndoSteps(), steps + 1);
    EXPECT_EQ(theHold.UndoName(), MSTR(L"Remove source"));
    EXPECT_EQ(sc.obj->HoldDepth, 0);
    EXPECT_EQ(theHold.GetBeginDepth(), 0);
    EXPECT_EQ(entries(), (std::vector<float>{2, 4}));

    // Undo brings the list entries back with their rows' settings.
    ASSERT_TRUE(sc.session.Undo());
    EXPECT_EQ(sc.Listed(), sc.nodes);
    EXPECT_EQ(entries(), (std::vector<float>{1, 2, 3, 4}));
    sc.Call(mxs_SinhronizeObjects);
    EXPECT_EQ(sc.obj->RowTable.Count(), 4);
    ASSERT_TRUE(sc.session.Redo());
    EXPECT_EQ(sc.Listed(), (std::vector<INode*>{sc.nodes[1], sc.nodes[3]}));
    EXPECT_EQ(entries(), (std::vector<float>{2, 4}));

    // Inside a batch the removal goes into the batch's one step.
    const int before = theHold.NumUndoSteps();
    sc.Call(mxs_BeginUpdate);
    Tab<int> first;
    first.AppendCopy(0);
    FPParams q(1, TYPE_INT_TAB, &first);
    sc.Call(mxs_RemoveNodes, &q);
    sc.Call(mxs_EndUpdate0);
    EXPECT_EQ(theHold.NumUndoSteps(), before + 1);
    EXPECT_EQ(theHold.UndoName(), MSTR(L"Script update"));
    ASSERT_TRUE(sc.session.Undo());
    EXPECT_EQ(sc.Listed(), (std::vector<INode*>{sc.nodes[1], sc.nodes[3]}));
    EXPECT_EQ(entries(), (std::vector<float>{2, 4}));
}

TEST(MxsInterface, SetSelectionIsOneUndoStepAndNothingForTheSameRow) {
    MxsScene sc(3);
    const int steps = theHold.NumUndoSteps();
    for (int index : {-1, 3, sc.obj->SelectedRow}) {
        FPParams p(1, TYPE_INT, index);
        sc.Call(mxs_SetSelection, &p);
        EXPECT_EQ(theHold.NumUndoSteps(), steps) << index;
    }
    const int before = sc.obj->SelectedRow;
    const int target = before == 1 ? 2 : 1;
    FPParams p(1, TYPE_INT, target);
    sc.Call(mxs_SetSelection, &p);
    EXPECT_EQ(sc.obj->SelectedRow, target);
    EXPECT_EQ(sc.pb()->GetInt(pb_SelectedNodeIndex), target);
    EXPECT_EQ(theHold.NumUndoSteps(), steps + 1);
    // Selecting it again records nothing.
    sc.Call(mxs_SetSelection, &p);
    EXPECT_EQ(theHold.NumUndoSteps(), steps + 1);

    // While holds are suppressed (nodes being deleted) it opens none, and an
    // outer hold of the object stays open around it.
    sc.obj->HoldBegin(false);
    sc.obj->HoldSuppressed = 1;
    FPParams q(1, TYPE_INT, 0);
    sc.Call(mxs_SetSelection, &q);
    EXPECT_EQ(sc.obj->SelectedRow, 0);
    EXPECT_EQ(sc.obj->HoldDepth, 1);
    EXPECT_EQ(theHold.GetBeginDepth(), 1);
    sc.obj->HoldSuppressed = 0;
    sc.obj->HoldAccept(nullptr);
    EXPECT_EQ(theHold.GetBeginDepth(), 0);
}

TEST(MxsInterface, BatchIsOneSuperHoldAndBuildsOnlyAtItsEnd) {
    LoadModuleStrings();
    MxsScene sc(2);
    sc.SetPath({fixtures::OpenLine(100)});
    for (bool withIndexes : {false, true}) {
        SCOPED_TRACE(withIndexes);
        sc.obj->ViewportMesh.FreeAll();
        const int steps = theHold.NumUndoSteps();
        sc.Call(mxs_BeginUpdate);
        sc.Call(mxs_BeginUpdate);  // a second one opens nothing more
        EXPECT_EQ(theHold.GetSuperBeginDepth(), 1);
        for (int r = 0; r < 2; ++r) {
            sc.pb()->SetValue(pb_Distribution, 0, 1, r);
            sc.pb()->SetValue(pb_Filling, 0, 2, r);
            sc.pb()->SetValue(QN_ROW_TAB(pb_RepeatX), 0, 3 + r, r);
        }
        EXPECT_EQ(sc.obj->ViewportMesh.getNumVerts(), 0);  // nothing built inside the batch
        Tab<int> indexes;
        indexes.AppendCopy(1);
        FPParams p(1, TYPE_INT_TAB, &indexes);
        if (withIndexes)
            sc.Call(mxs_EndUpdate, &p);
        else
            sc.Call(mxs_EndUpdate0);
        EXPECT_EQ(theHold.GetSuperBeginDepth(), 0);
        EXPECT_EQ(theHold.NumUndoSteps(), steps + 1);
        EXPECT_EQ(theHold.UndoName(), MSTR(L"Script update"));
        EXPECT_EQ(sc.obj->Suspended, 0);
        // The table writes made in the batch landed.
        EXPECT_EQ(sc.pb()->GetInt(QN_ROW_TAB(pb_RepeatX), 0, 1), 4);
        if (withIndexes) {
            EXPECT_EQ(sc.obj->ViewportMesh.getNumVerts(), (3 + 4) * 8);
        }
    }
    // Without a batch, EndUpdate0 resumes but accepts no super hold.
    const int steps = theHold.NumUndoSteps();
    sc.Call(mxs_EndUpdate0);
    EXPECT_EQ(theHold.NumUndoSteps(), steps);
    EXPECT_EQ(theHold.GetSuperBeginDepth(), 0);
}

TEST(MxsInterface, ReplaceNodeWithAndWithoutTheSizeReset) {
    for (bool reset : {false, true}) {
        SCOPED_TRACE(reset);
        MxsScene sc(2);
        INode* big = moldtest::MakeBoxNode(sc.session, L"Big", Point3(8, 6, 5));
        auto size = [&](ParamID id) { return sc.pb()->GetFloat(QN_ROW_TAB(id), 0, 1); };
        sc.pb()->SetValue(QN_ROW_TAB(pb_Length), 0, 11.0f, 1);
        sc.pb()->SetValue(QN_ROW_TAB(pb_LockSize), 0, 1, 1);
        FPParams p(3, TYPE_INODE, big, TYPE_INT, 1, TYPE_BOOL, reset);
        EXPECT_EQ(sc.Call(mxs_ReplaceNode, &p).status, FPS_OK);
        EXPECT_EQ(sc.Listed()[1], big);
        const Point3 measured = sc.obj->RowTable[1].MeasuredSize;
        EXPECT_FLOAT_EQ(measured.x, 8);
        EXPECT_FLOAT_EQ(measured.y, 6);
        EXPECT_FLOAT_EQ(measured.z, 5);
        if (reset) {
            EXPECT_FLOAT_EQ(size(pb_Length), 8);
            EXPECT_FLOAT_EQ(size(pb_Width), 6);
            EXPECT_FLOAT_EQ(size(pb_Height), 5);
            EXPECT_EQ(sc.pb()->GetInt(QN_ROW_TAB(pb_LockSize), 0, 1), 0);
        } else {
            EXPECT_FLOAT_EQ(size(pb_Length), 11);
            EXPECT_EQ(sc.pb()->GetInt(QN_ROW_TAB(pb_LockSize), 0, 1), 1);
        }
    }
}

TEST(MxsInterface, ReplaceNodeBeyondTheRowTableChangesNothing) {
    // Inside a batch a node appended straight to "NodeList" may get no row
    // yet: the row table is shorter than the list.
    MxsScene sc(2);
    sc.Call(mxs_BeginUpdate);
    INode* extra = moldtest::MakeBoxNode(sc.session, L"Extra");
    sc.AddRow(extra);
    ASSERT_EQ(sc.pb()->Count(pb_NodeList), 3);
    if (sc.obj->RowTable.Count() == 3) {
        sc.obj->RowTable[2].Release();
        sc.obj->RowTable.SetCount(2);
    }
    INode* other = moldtest::MakeBoxNode(sc.session, L"Other");
    FPParams p(3, TYPE_INODE, other, TYPE_INT, 2, TYPE_BOOL, true);
    EXPECT_EQ(sc.Call(mxs_ReplaceNode, &p).status, FPS_OK);
    EXPECT_EQ(sc.Listed()[2], extra);
    sc.Call(mxs_EndUpdate0);
}

TEST(MxsInterface, NodeWritesPassTheValidatorsTests) {
    MxsScene sc(2);
    INode* shape = sc.SetPath({fixtures::OpenLine(10)}, L"Shape");
    INode* fresh = moldtest::MakeBoxNode(sc.session, L"Fresh");
    // AddNodes: a listed node, the object's own node, a shape, nothing, and
    // one good node given twice: only the good node, once.
    Tab<INode*> add;
    for (INode* n : {sc.nodes[0], sc.objNode, shape, (INode*)nullptr, fresh, fresh}) add.AppendCopy(n);
    FPParams a(1, TYPE_INODE_TAB, &add);
    sc.Call(mxs_AddNodes, &a);
    EXPECT_EQ(sc.Listed(), (std::vector<INode*>{sc.nodes[0], sc.nodes[1], fresh}));
    EXPECT_EQ(sc.obj->RowTable.Count(), 3);

    // ReplaceNode: a node listed elsewhere or the own node is refused; the
    // node already at the index may stay.
    for (INode* n : {sc.nodes[0], sc.objNode}) {
        FPParams p(3, TYPE_INODE, n, TYPE_INT, 1, TYPE_BOOL, false);
        sc.Call(mxs_ReplaceNode, &p);
        EXPECT_EQ(sc.Listed()[1], sc.nodes[1]);
    }

    // SetPath: only a shape that is not a source.
    INode* other = sc.SetPath({fixtures::OpenLine(20)}, L"Other");
    sc.pb()->SetValue(pb_Surface, 0, shape);
    for (INode* n : {sc.objNode, fresh}) {
        FPParams p(1, TYPE_INODE, n);
        sc.Call(mxs_SetPath, &p);
        EXPECT_EQ(sc.pb()->GetINode(pb_Surface), shape);
    }
    FPParams p(1, TYPE_INODE, other);
    sc.Call(mxs_SetPath, &p);
    EXPECT_EQ(sc.pb()->GetINode(pb_Surface), other);
    EXPECT_EQ(sc.obj->PathNode, other);
}

}  // namespace
