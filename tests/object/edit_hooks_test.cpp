// Opening and closing the object for editing: the rollup procedures and the
// node validator are bound to the edited object and let go again, and the
// selected row is loaded into the proxies without touching the tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host_core.h"
#include "object/molding_fixture.h"
#include "object/rollup_dlg_procs.h"
#include "plugin/quarnel_morlex.h"

namespace {

using moldtest::MoldingScene;

struct NoPick : PickModeCallback {
    BOOL HitTest(IObjParam*, HWND, ViewExp*, IPoint2, int) override { return FALSE; }
    BOOL Pick(IObjParam*, ViewExp*) override { return FALSE; }
};

PBValidator* ValidatorOf(ParamID id) { return GetQuarnelMoldingParamsDesc()->GetParamDef(id).validator; }

void ExpectBoundTo(QuarnelMoldingObject* obj) {
    ParamBlockDesc2* desc = GetQuarnelMoldingParamsDesc();
    const MapID maps[QN_NUM_ROLLOUTS] = {1, 3, 4, 5, 7};
    for (int r = 0; r < QN_NUM_ROLLOUTS; ++r) {
        EXPECT_EQ(desc->GetUserDlgProc(maps[r]), obj ? GetRollupDlgProc(r) : nullptr) << r;
        EXPECT_EQ(GetRollupDlgProc(r)->Object, obj) << r;
    }
    PBValidator* v = obj ? &obj->Validator : nullptr;
    EXPECT_EQ(ValidatorOf(pb_NodeList), v);
    EXPECT_EQ(ValidatorOf(pb_Surface), v);
}

TEST(EditHooks, OpeningBindsTheEditedObjectAndClosingLetsItGo) {
    MoldingScene a;
    INode* path = a.SetPath({fixtures::OpenLine(10)});
    auto* b = new QuarnelMoldingObject();
    a.session.CreateNode(b, L"Second");

    a.session.BeginEdit(a.obj);
    ExpectBoundTo(a.obj);
    EXPECT_EQ(a.obj->PathNode, path);
    EXPECT_EQ(GetCurrentEditInterface(), &HostCore::Get());

    // Opening the second object re-points everything at it.
    a.session.BeginEdit(b);
    ExpectBoundTo(b);

    NoPick pick;
    HostCore::Get().SetPickMode(&pick);
    a.session.EndEdit();
    ExpectBoundTo(nullptr);
    EXPECT_EQ(HostCore::Get().GetCurPickMode(), nullptr);
    // The last editing interface stays known to the rollups.
    EXPECT_EQ(GetCurrentEditInterface(), &HostCore::Get());
}

TEST(EditHooks, AnObjectDeletedWhileOpenLeavesNoValidatorBehind) {
    qnhost::Session session;
    auto* obj = new QuarnelMoldingObject();
    obj->BeginEditParams(&HostCore::Get(), 0, nullptr);
    ASSERT_EQ(ValidatorOf(pb_NodeList), &obj->Validator);
    obj->DeleteThis();
    ExpectBoundTo(nullptr);
}

TEST(EditHooks, SelectedRowFillsTheProxiesAndLeavesTheTables) {
    MoldingScene sc;
    sc.AddRows(3);
    IParamBlock2* pb = sc.pb();
    pb->SetValue(QN_ROW_TAB(pb_OffsetX), 0, 7.5f, 1);         // float
    pb->SetValue(QN_ROW_TAB(pb_RotationZ), 0, 0.25f, 1);      // angle
    pb->SetValue(QN_ROW_TAB(pb_RepeatX), 0, 9, 1);            // int
    pb->SetValue(QN_ROW_TAB(pb_Weld), 0, 1, 1);               // bool
    pb->SetValue(QN_ROW_TAB(pb_RepeatX), 0, 4, 2);
    auto table = [&](ParamID id, int row) {
        float f = 0;
        Interval iv = FOREVER;
        pb->GetValue(id, 0, f, iv, row);
        return f;
    };
    const float before[] = {table(QN_ROW_TAB(pb_OffsetX), 1), table(QN_ROW_TAB(pb_RotationZ), 1)};

    sc.obj->SelectedRow = 1;
    sc.obj->UpdateUIFromSelectedNode(0, false);
    EXPECT_FLOAT_EQ(pb->GetFloat(pb_OffsetX), 7.5f);
    EXPECT_FLOAT_EQ(pb->GetFloat(pb_RotationZ), 0.25f);
    EXPECT_EQ(pb->GetInt(pb_RepeatX), 9);
    EXPECT_EQ(pb->GetInt(pb_Weld), 1);
    EXPECT_EQ(pb->GetInt(pb_SelectedNodeIndex), 1);
    EXPECT_FLOAT_EQ(table(QN_ROW_TAB(pb_OffsetX), 1), before[0]);
    EXPECT_FLOAT_EQ(table(QN_ROW_TAB(pb_RotationZ), 1), before[1]);
    EXPECT_EQ(sc.obj->ProxyWriteGuard, 0);
    EXPECT_EQ(sc.obj->UISyncGuard, 0);
    EXPECT_TRUE(pb->NotificationsEnabled());

    // Row 2 has no entry in a shortened int table: that proxy keeps its default.
    const int repeatDefault = [&] {
        pb->Reset(pb_RepeatX);
        return pb->GetInt(pb_RepeatX);
    }();
    pb->SetCount(QN_ROW_TAB(pb_RepeatX), 2);
    sc.obj->SelectedRow = 2;
    sc.obj->UpdateUIFromSelectedNode(0, false);
    EXPECT_EQ(pb->GetInt(pb_RepeatX), repeatDefault);

    // No selected row (after the last row is removed): every proxy at its
    // default, no table read at -1.
    sc.obj->SelectedRow = -1;
    sc.obj->UpdateUIFromSelectedNode(0, false);
    pb->Reset(pb_OffsetX);
    const float offsetDefault = pb->GetFloat(pb_OffsetX);
    sc.obj->UpdateUIFromSelectedNode(0, false);
    EXPECT_FLOAT_EQ(pb->GetFloat(pb_OffsetX), offsetDefault);
    EXPECT_EQ(pb->GetInt(pb_SelectedNodeIndex), -1);
    EXPECT_TRUE(pb->NotificationsEnabled());
}

}  // namespace

namespace {

// An object whose display records its arguments.
struct RecordingObject : QuarnelMoldingObject {
    int calls = 0;
    TimeValue time = -1;
    INode* node = nullptr;
    ViewExp* vpt = nullptr;
    int flags = -1;
    int Display(TimeValue t, INode* n, ViewExp* v, int f) override {
        ++calls;
        time = t, node = n, vpt = v, flags = f;
        return 7;
    }
};

TEST(EditHooks, RedrawRepeatsTheLastDisplayCallOnALiveViewport) {
    qnhost::Session session;
    auto* obj = new RecordingObject();
    INode* node = session.CreateNode(obj, L"Obj");
    EXPECT_EQ(obj->RedrawObject(5), 0);  // no display call yet
    ViewExp& vpt = HostCore::Get().GetActiveViewExp();
    obj->LastNode = node;
    obj->ViewExpPtr = &vpt;
    obj->ExtendedDisplayFlags = 3;
    EXPECT_EQ(obj->RedrawObject(5), 7);
    EXPECT_EQ(obj->calls, 1);
    EXPECT_EQ(obj->time, 5);
    EXPECT_EQ(obj->node, node);
    EXPECT_EQ(obj->vpt, &vpt);
    EXPECT_EQ(obj->flags, 3);
    vpt.HostSetAlive(false);
    EXPECT_EQ(obj->RedrawObject(6), 0);
    EXPECT_EQ(obj->calls, 1);
    vpt.HostSetAlive(true);
}

}  // namespace

namespace {

// Rollup procedures that record what the object asks of them.
struct RecordingProc : QN_RollupDlgProc {
    std::vector<std::string>* log = nullptr;
    std::string name;
    void UpdatePivotAlignButtons(TimeValue) override { log->push_back(name + ".pivot"); }
    void UpdateRowControls(HWND, TimeValue) override { log->push_back(name + ".rows"); }
    void SelectNodeListRow(int row) override { log->push_back(name + ".select" + std::to_string(row)); }
    void FillSelectionSetCombo() override { log->push_back(name + ".sets"); }
};

TEST(EditHooks, LoadingARowRefreshesTheRollupsInOrder) {
    std::vector<std::string> log;
    RecordingProc procs[QN_NUM_ROLLOUTS];
    const char* names[QN_NUM_ROLLOUTS] = {"base", "params", "update", "about", "advanced"};
    for (int r = 0; r < QN_NUM_ROLLOUTS; ++r) {
        procs[r].log = &log;
        procs[r].name = names[r];
        RegisterRollupDlgProc(r, &procs[r]);
    }
    {
        MoldingScene sc;
        sc.AddRows(2);
        sc.obj->SelectedRow = 0;
        log.clear();
        sc.obj->UpdateUIFromSelectedNode(0, true);
        EXPECT_EQ(log, (std::vector<std::string>{"base.pivot", "params.rows", "advanced.rows", "base.rows"}));
        log.clear();
        sc.obj->UpdateUIFromSelectedNode(0, false);
        EXPECT_EQ(log, (std::vector<std::string>{"base.pivot"}));
        // A script selecting row 1 also selects it in the list and refills
        // the selection sets.
        log.clear();
        sc.obj->SetSelection(1);
        EXPECT_EQ(log, (std::vector<std::string>{"base.pivot", "base.select1", "params.rows", "advanced.rows",
                                                 "base.rows", "params.sets"}));
        // A list click (a new "SelectedNodeIndex") selects the row in the
        // list, loads it and refreshes the Params rollout.
        log.clear();
        sc.pb()->SetValue(pb_SelectedNodeIndex, 0, 0);
        EXPECT_EQ(log, (std::vector<std::string>{"base.select0", "base.pivot", "params.rows"}));
        EXPECT_EQ(sc.obj->SelectedRow, 0);
        // A proxy the Params rollout's controls follow refreshes it.
        log.clear();
        sc.pb()->SetValue(pb_Distance, 0, 12.0f);
        EXPECT_EQ(log, (std::vector<std::string>{"params.rows"}));
    }
    for (int r = 0; r < QN_NUM_ROLLOUTS; ++r) RegisterRollupDlgProc(r, nullptr);
    EXPECT_NE(GetRollupDlgProc(0), &procs[0]);
}

}  // namespace
