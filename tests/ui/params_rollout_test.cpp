// The Params rollout: its row combo boxes, the path label, the path's
// selection sets, the path pick button, selecting the path node and the
// copy and paste commands.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hold.h"
#include "host_core.h"
#include "object/params_block.h"
#include "object/row_modes.h"
#include "plugin/quarnel_morlex.h"
#include "ui/params_dlg_proc.h"
#include "ui/rollup_fixture.h"
#include "ui/row_combos.h"

namespace {

using uitest::RollupScene;

// Copies each string into a std::wstring, so the expected items compare by content with the vector
// that ui.Read returns. The order of the ids is the item order a test demands.
std::vector<std::wstring> Texts(std::initializer_list<int> ids) {
    std::vector<std::wstring> out;
    for (int id : ids) out.emplace_back(GetString(id));
    return out;
}

// The rollout's own procedure, counting the row-control refreshes it asks
// for instead of running them, so that each test sees this rollout alone.
struct RefreshCounter : QuarnelMoldingObjectParamsDlgProc {
    // Calls of UpdateRowControls since the last Clean, or since the scene was built if Clean has
    // not run.
    int refreshes = 0;
    HWND lastWindow = nullptr;
    // The base version is not called, so a refresh neither fills nor corrects the row controls:
    // they keep what the rollout's other code or the test put there. LiveScene is the scene for
    // tests that need the real refresh.
    void UpdateRowControls(HWND hWnd, TimeValue) override {
        ++refreshes;
        lastWindow = hWnd;
    }
};

// One object at one address serves the whole run. Each ParamsScene clears it by assignment instead
// of making a new one, so a pointer that the registry or a bound rollout still has stays valid.
RefreshCounter& Counter() {
    static RefreshCounter* counter = new RefreshCounter;  // outlives every rollout bound to it
    return *counter;
}

// A spline shape with the given named vertex selection sets.
SplineShape* ShapeWithSets(std::initializer_list<const wchar_t*> names) {
    SplineShape* shape = moldtest::MakePathShape({fixtures::OpenLine(40)});
    BezierShape& b = shape->shape;
    // Starts from an empty list, whatever sets MakePathShape leaves, so the combo box shows just
    // the given names and ShapeWithSets({}) gives a path without sets.
    b.vselSet.DeleteAll();
    // Ids rise from 10, one per set, so two sets of the same name still differ by id: Top,
    // Corners, Top get 10, 11 and 12.
    int id = 10;
    for (const wchar_t* n : names) {
        ShapeVSel sel;
        sel.SetSize(b);
        // Each set has the same bit in the first spline. The tests tell sets apart by name and
        // position; what a set selects plays no part.
        sel[0].Set(1);
        b.vselSet.AppendSet(sel, id++, MSTR(n));
    }
    return shape;
}

// Puts the counting procedure in place of the Params rollout's own for the life of the scene, with
// rows, a path and row 0 selected. A test writes its parameters, calls Open or OpenClean, acts
// through the dialog and asks Finished or Untouched what the action left behind. Those two compare
// with a zero state, so they mean something only after Clean.
struct ParamsScene : RollupScene {
    QN_RollupDlgProc* previous = nullptr;
    INode* path = nullptr;

    explicit ParamsScene(int rows = 3) {
        // The old procedure is read before the counter is registered, or the destructor would put
        // the counter back in its place. Registering here, ahead of a test's Open, lets the
        // opening of the rollout reach the counter too.
        previous = GetRollupDlgProc(QN_ROLLOUT_PARAMS);
        Counter() = RefreshCounter{};
        RegisterRollupDlgProc(QN_ROLLOUT_PARAMS, &Counter());
        AddRows(rows);
        path = SetPath({fixtures::OpenLine(40)});  // sets "Knot1"
        // Written straight into the field, without SetSelection. With no rows the index is -1,
        // which stands for no selected row.
        obj->SelectedRow = rows > 0 ? 0 : -1;
    }
    ~ParamsScene() {
        // Editing ends first, so the dialog closes before the registration changes; the swapped
        // order would exchange the registered procedure under an open dialog.
        session.EndEdit();
        RegisterRollupDlgProc(QN_ROLLOUT_PARAMS, previous);
    }
    // Opening can itself write parameters and refresh the row controls, so flags and counts are
    // cleared after it. What a test finds then comes from its own action.
    void OpenClean() {
        Open();
        Clean();
    }
    // Every dirty flag off, no redraws or undo steps recorded, the focus
    // elsewhere.
    void Clean() {
        obj->UpdateRequested = 0;
        obj->RowsDirty = 0;
        for (int i = 0; i < obj->RowTable.Count(); ++i) obj->RowTable[i].Dirty = 0;
        HostCore::Get().ClearRedraws();
        // With no focus window, a later GetFocus() equal to the host's main window proves that the
        // code under test moved the focus there.
        SetFocus(nullptr);
        theHold.Reset();
        // Zeroed last, so a refresh set off by one of the lines above would not be counted against
        // the test.
        Counter().refreshes = 0;
    }
    HWND Wnd() { return ui.Dialog(IDD_PARAMS); }
    int Sel(int id) { return ui.Read(IDD_PARAMS, id).curSel; }
    // Entries are read and written at time 0; row is the index within the parameter's table.
    int Int(ParamID id, int row) { return pb()->GetInt(id, 0, row); }
    INode* Node(ParamID id, int row) { return pb()->GetINode(id, 0, row); }
    INode* Source(int row) { return Node(pb_NodeList, row); }
    void SetInt(ParamID id, int row, int v) { pb()->SetValue(id, 0, v, row); }
    bool Choose(int combo, int item) { return ui.ChooseComboItem(IDD_PARAMS, combo, item); }
    // What the common end of a row change leaves behind.
    bool Finished() {
        // UpdateRequested and RowsDirty are set, the focus has gone to the host's main window, and
        // there was exactly one normal redraw and one refresh for this dialog. The size test
        // stands before Redraws()[0], so an empty list gives false and is not indexed. The row's
        // own Dirty flag is left for the test to check.
        return obj->UpdateRequested && obj->RowsDirty && GetFocus() == HostCore::Get().GetMAXHWnd() &&
               HostCore::Get().Redraws().size() == 1 && HostCore::Get().Redraws()[0].flags == REDRAW_NORMAL &&
               Counter().refreshes == 1 && Counter().lastWindow == Wnd();
    }
    // A single dirty row is enough to make this false. The focus is not looked at, so a test that
    // cares compares GetFocus() itself.
    bool Untouched() {
        bool rowsClean = true;
        for (int i = 0; i < obj->RowTable.Count(); ++i) rowsClean = rowsClean && !obj->RowTable[i].Dirty;
        return !obj->UpdateRequested && !obj->RowsDirty && rowsClean && HostCore::Get().Redraws().empty() &&
               Counter().refreshes == 0;
    }
    std::vector<std::wstring> Items(int combo) { return ui.Read(IDD_PARAMS, combo).items; }
};

TEST(ParamsRollout, CombosAreFilledFromTheStringTableAndStartAtTheFirstItem) {
    ParamsScene s;
    s.obj->SelectedRow = -1;  // nothing to show: every combo keeps item 0
    s.Open();
    struct Case {
        int combo;
        std::vector<std::wstring> items;
    } cases[] = {
        {IDC_1042, Texts({IDS_1609, IDS_1542, IDS_1543, IDS_1545, IDS_1586})},
        {IDC_1546, Texts({IDS_1549, IDS_1551, IDS_1550})},
        {IDC_1557, Texts({IDS_1553, IDS_1554})},
        {IDC_1608, Texts({IDS_1553, IDS_1554})},
        {IDC_1587, Texts({IDS_1589, IDS_1590, IDS_1591, IDS_1592, IDS_1593})},
        {IDC_1610, Texts({IDS_1611, IDS_1612, IDS_1613})},
        {IDC_1621, Texts({IDS_1616, IDS_1617, IDS_1618, IDS_1619, IDS_1620})},
    };
    // Items must match in number, text and order, because the index of a chosen item is stored as
    // the parameter's value: a moved string would label the wrong setting.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.combo);
        const qnhost::WindowInfo w = s.ui.Read(IDD_PARAMS, c.combo);
        EXPECT_EQ(w.items, c.items);
        EXPECT_EQ(w.curSel, 0);
    }
}

TEST(ParamsRollout, OpeningShowsTheSelectedRowsDistributionRecordsTheWindowAndRefreshes) {
    ParamsScene s;
    s.SetInt(pb_Distribution, 0, QN_Distribution::AtKnots);
    // Stored as 2, while the combo box must still show 0 after opening, because the refresh that
    // would show it is only counted here. A stored 0 could not tell the two apart.
    s.SetInt(pb_Filling, 0, 2);
    // Both fields are set directly, so no host mode is running. Opening the rollout has to bring
    // them back to None and 0.
    s.obj->PickMode = QN_PickMode::Add;
    s.obj->PickEntered = 1;
    s.Open();
    EXPECT_EQ(s.obj->ParamsWnd, s.Wnd());
    EXPECT_EQ(s.Sel(IDC_1042), (int)QN_Distribution::AtKnots);
    EXPECT_EQ(s.Sel(IDC_1546), 0);  // only "Distribution" is shown at once; the refresh shows the rest
    EXPECT_EQ(s.obj->PickMode, QN_PickMode::None);
    EXPECT_EQ(s.obj->PickEntered, 0);
    EXPECT_EQ(s.ui.Read(IDD_PARAMS, IDC_1577).tooltip, L"select path");
    // The rollout refreshes its row controls last (parameter writes while
    // it opens may have refreshed them before).
    EXPECT_GE(Counter().refreshes, 1);
    EXPECT_EQ(Counter().lastWindow, s.Wnd());
}

TEST(ParamsRollout, SyncRowCombosFollowsTheSelectedRowsEntries) {
    ParamsScene s;
    s.Open();
    struct Entry {
        int combo;
        ParamID param;
        int value;
    } entries[] = {
        {IDC_1042, pb_Distribution, 3}, {IDC_1546, pb_Filling, 2},           {IDC_1557, pb_CutType, 1},
        {IDC_1608, pb_CutTypeCorner, 1}, {IDC_1587, pb_DistributionType, 4}, {IDC_1610, pb_UseGeometryLinkPivot, 2},
        {IDC_1621, pb_CornerType, 3},
    };
    // Each value is above 0, so a combo box left at its first item would be noticed. They go into
    // row 1 while row 0 is selected; the selection moves only afterwards.
    for (const Entry& e : entries) s.SetInt(e.param, 1, e.value);
    s.obj->SelectedRow = 1;
    // With -1 the seven combo boxes take row 1's stored entries: "Distribution" goes to 3,
    // "Filling" to 2.
    SyncRowCombos(s.Wnd(), s.obj, 0, -1);
    for (const Entry& e : entries) EXPECT_EQ(s.Sel(e.combo), e.value) << e.combo;

    // A value of 0 or more touches "Distribution" only.
    SyncRowCombos(s.Wnd(), s.obj, 0, 1);
    // The row still stores 3; the combo box shows the 1 that was passed instead of the entry.
    EXPECT_EQ(s.Sel(IDC_1042), 1);
    EXPECT_EQ(s.Sel(IDC_1546), 2);

    // Without a selected row (or with one past the rows) nothing changes.
    for (int row : {-1, 3}) {
        // The scene has rows 0 to 2, so -1 and 3 lie just outside on either side. Had the first
        // call below gone through, the combo box would show 0 instead of staying at 1.
        s.obj->SelectedRow = row;
        SyncRowCombos(s.Wnd(), s.obj, 0, 0);
        SyncRowCombos(s.Wnd(), s.obj, 0, -1);
        EXPECT_EQ(s.Sel(IDC_1042), 1);
    }
}

TEST(ParamsRollout, SyncComboFromParamSkipsNegativeStoredValues) {
    ParamsScene s;
    s.Open();
    // An argument of 0 or more is shown as it is, whatever the row stores. This gives the combo
    // box a known item 2 to keep.
    SyncComboFromParam(s.Wnd(), s.obj, 0, IDC_1587, pb_DistributionType, 2);
    ASSERT_EQ(s.Sel(IDC_1587), 2);
    s.SetInt(pb_DistributionType, 0, QN_DistributionType::None);
    // Here the row's stored value counts, and that is negative, so no item stands for it. The
    // combo box has to stay at 2 and not lose its selection; an argument of -5 must end the same
    // way.
    SyncComboFromParam(s.Wnd(), s.obj, 0, IDC_1587, pb_DistributionType, -1);
    EXPECT_EQ(s.Sel(IDC_1587), 2);
    SyncComboFromParam(s.Wnd(), s.obj, 0, IDC_1587, pb_DistributionType, -5);
    EXPECT_EQ(s.Sel(IDC_1587), 2);
}

TEST(ParamsRollout, DistributionGivesARowWithoutKnotTypeTheTypeItsPlacementNeeds) {
    struct Case {
        int distribution;
        int type;        // "DistributionType" afterwards
        bool linkKept;   // "DistributionGeometry" afterwards
    } cases[] = {
        {QN_Distribution::AtKnots, QN_DistributionType::AllKnots, false},
        {QN_Distribution::PerSegment, QN_DistributionType::CornerKnots, true},
        {QN_Distribution::TilesOrEnds, QN_DistributionType::CornerKnots, true},
        {QN_Distribution::Strip, QN_DistributionType::None, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distribution);
        // A new scene for each case, because a choice can give the row a knot type, and a row that
        // has one keeps it at the next choice.
        ParamsScene s;
        s.SetInt(pb_Distribution, 0, QN_Distribution::Even);
        // The row starts linked to row 1's node, so the case can see whether the link survives.
        // AtKnots drops it; the other three placements leave it.
        s.pb()->SetValue(pb_DistributionGeometry, 0, s.Source(1), 0);
        s.OpenClean();
        // The expected types hold for a row without a knot type. This stops the case if opening
        // the rollout has already set one.
        ASSERT_EQ(s.Int(pb_DistributionType, 0), QN_DistributionType::None);
        ASSERT_TRUE(s.Choose(IDC_1042, c.distribution));
        EXPECT_EQ(s.Int(pb_Distribution, 0), c.distribution);
        EXPECT_EQ(s.Int(pb_DistributionType, 0), c.type);
        EXPECT_EQ(s.Node(pb_DistributionGeometry, 0), c.linkKept ? s.Source(1) : nullptr);
        EXPECT_TRUE(s.obj->RowTable[0].Dirty);
        EXPECT_TRUE(s.Finished());
    }
}

TEST(ParamsRollout, DistributionKeepsAKnotTypeThatIsSet) {
    ParamsScene s;
    // Without a type the row would get AllKnots from the choice below; a type already set must
    // survive it.
    s.SetInt(pb_DistributionType, 0, QN_DistributionType::NamedSelection);
    s.OpenClean();
    ASSERT_TRUE(s.Choose(IDC_1042, QN_Distribution::AtKnots));
    EXPECT_EQ(s.Int(pb_DistributionType, 0), QN_DistributionType::NamedSelection);
}

TEST(ParamsRollout, DistributionChangeMarksTheRowsTheRowIsPlacedByAndThoseItPlaces) {
    ParamsScene s;
    // Row 0 places copies by row 1's knots; row 2 takes its knots from row 0.
    s.SetInt(pb_Distribution, 0, QN_Distribution::PerSegment);
    // Row 2 hangs on row 0 and row 0 on row 1, so a change to row 0 reaches out in both
    // directions.
    s.SetInt(pb_DistributionType, 0, QN_DistributionType::LinkedRow);
    s.pb()->SetValue(pb_DistributionGeometry, 0, s.Source(1), 0);
    s.SetInt(pb_Distribution, 1, QN_Distribution::Even);
    s.SetInt(pb_Distribution, 2, QN_Distribution::PerSegment);
    s.SetInt(pb_DistributionType, 2, QN_DistributionType::LinkedRow);
    s.pb()->SetValue(pb_DistributionGeometry, 0, s.Source(0), 2);
    s.OpenClean();
    // With Even, row 0 is no longer placed by row 1's knots, so row 1 is marked as well as row 2,
    // which takes its knots from row 0. OpenClean cleared the flags, so each one found set comes
    // from this choice.
    ASSERT_TRUE(s.Choose(IDC_1042, QN_Distribution::Even));
    for (int row = 0; row < 3; ++row) EXPECT_TRUE(s.obj->RowTable[row].Dirty) << row;
}

TEST(ParamsRollout, ChoosingTheStoredValueChangesNothing) {
    struct Case {
        int combo;
        ParamID param;
    } cases[] = {
        {IDC_1042, pb_Distribution},
        {IDC_1587, pb_DistributionType},
        {IDC_1610, pb_UseGeometryLinkPivot},
        {IDC_1621, pb_CornerType},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.combo);
        ParamsScene s;
        // Row 0 gets 2 and row 1 gets 3: item 2 repeats the stored value, item 1 changes it, and
        // row 1's 3 shows whether a write went to the wrong row.
        s.SetInt(c.param, 0, 2);
        s.SetInt(c.param, 1, 3);
        s.OpenClean();
        ASSERT_TRUE(s.Choose(c.combo, 2));
        EXPECT_TRUE(s.Untouched());
        // Clean took the focus away and it is still gone, so the handler left before the common
        // end of a row change, which hands the focus to the host.
        EXPECT_EQ(GetFocus(), nullptr);
        // Another value is written at the current time into the selected
        // row only, and the change is finished.
        ASSERT_TRUE(s.Choose(c.combo, 1));
        EXPECT_EQ(s.Int(c.param, 0), 1);
        EXPECT_EQ(s.Int(c.param, 1), 3);
        EXPECT_TRUE(s.Finished());
    }
}

TEST(ParamsRollout, RowCombosWithoutASelectedRowAreIgnoredExceptFillingAndCut) {
    struct Case {
        int combo;
        // Expected after the choice. "Filling" still requests an update, marks the rows and
        // refreshes; the two cut settings request the update alone; the other six do nothing.
        bool updateRequested, rowsDirty;
        int refreshes;
    } cases[] = {
        {IDC_1042, false, false, 0}, {IDC_1587, false, false, 0}, {IDC_1588, false, false, 0},
        {IDC_1596, false, false, 0}, {IDC_1610, false, false, 0}, {IDC_1621, false, false, 0},
        {IDC_1546, true, true, 1},   {IDC_1557, true, false, 0},  {IDC_1608, true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.combo);
        ParamsScene s;
        s.obj->SelectedRow = -1;
        s.OpenClean();
        // A one-item combo box is enough to send the change.
        SendMessageW(s.ui.Control(IDD_PARAMS, c.combo), CB_ADDSTRING, 0, (LPARAM)L"x");
        // The number of items differs from box to box, so the last one is chosen. The item just
        // added makes sure that the index is at least 0.
        const std::vector<std::wstring> items = s.Items(c.combo);
        ASSERT_TRUE(s.Choose(c.combo, (int)items.size() - 1));
        EXPECT_EQ(s.obj->UpdateRequested != 0, c.updateRequested);
        EXPECT_EQ(s.obj->RowsDirty != 0, c.rowsDirty);
        EXPECT_EQ(Counter().refreshes, c.refreshes);
        // Even the three settings that react cause no redraw and mark no row, as there is no
        // selected row to mark.
        EXPECT_TRUE(HostCore::Get().Redraws().empty());
        for (int i = 0; i < s.obj->RowTable.Count(); ++i) EXPECT_FALSE(s.obj->RowTable[i].Dirty);
    }
}

TEST(ParamsRollout, FillingAndCutAreWrittenEvenWhenEqual) {
    for (int combo : {IDC_1546, IDC_1557, IDC_1608}) {
        SCOPED_TRACE(combo);
        const ParamID param = combo == IDC_1546 ? pb_Filling : combo == IDC_1557 ? pb_CutType : pb_CutTypeCorner;
        ParamsScene s;
        // The stored value equals the item chosen below, so the value cannot show that the choice
        // was acted on; the flags, the focus and the redraw do.
        s.SetInt(param, 0, 1);
        s.OpenClean();
        ASSERT_TRUE(s.Choose(combo, 1));
        EXPECT_EQ(s.Int(param, 0), 1);
        EXPECT_TRUE(s.obj->UpdateRequested);
        EXPECT_TRUE(s.obj->RowsDirty);
        EXPECT_TRUE(s.obj->RowTable[0].Dirty);
        EXPECT_EQ(GetFocus(), HostCore::Get().GetMAXHWnd());
        EXPECT_EQ(HostCore::Get().Redraws().size(), 1u);
        // "Filling" refreshes the row controls; the cut settings leave them
        // as they are until the next refresh.
        EXPECT_EQ(Counter().refreshes, combo == IDC_1546 ? 1 : 0);
        // A different item must reach the parameter too, and here the value itself proves the
        // write.
        ASSERT_TRUE(s.Choose(combo, 0));
        EXPECT_EQ(s.Int(param, 0), 0);
    }
}

// Row 0 takes its geometry from row 1 ("Distribution" 2, type 4); the
// combo lists "none", S1 and S2 with their nodes as the candidates.
struct LinkScene : ParamsScene {
    LinkScene() {
        SetInt(pb_Distribution, 0, QN_Distribution::AtKnots);
        SetInt(pb_DistributionType, 0, QN_DistributionType::LinkedRow);
        pb()->SetValue(pb_DistributionGeometry, 0, Source(1), 0);
        SetInt(pb_Distribution, 1, QN_Distribution::Even);
        SetInt(pb_Distribution, 2, QN_Distribution::Even);
        Open();
        // The counter stands in for the refresh that lists the candidates, so the list is built by
        // hand. Combo item i and LinkCandidates[i] must name the same node, because a choice is
        // looked up by its index.
        HWND combo = ui.Control(IDD_PARAMS, IDC_1588);
        SendMessageW(combo, CB_RESETCONTENT, 0, 0);
        Tab<INode*>& c = *obj->RowTable[0].LinkCandidates;
        c.ZeroCount();
        // The leading null pairs with "none", so item 0 removes the link. The cast gives the
        // braced list one element type, INode*, which a bare nullptr would not match.
        for (INode* n : {(INode*)nullptr, Source(1), Source(2)}) {
            SendMessageW(combo, CB_ADDSTRING, 0, (LPARAM)(n ? n->GetName() : L"none"));
            c.Append(1, &n);
        }
        // Item 1 is S1, the node row 0 is linked to. A selection set by CB_SETCURSEL sends no
        // CBN_SELCHANGE, so the rollout does not take it for a user's choice.
        SendMessageW(combo, CB_SETCURSEL, 1, 0);
        Clean();
    }
};

TEST(ParamsRollout, NoneUnlinksTheRowAndMarksTheRowItWasLinkedTo) {
    LinkScene s;
    ASSERT_TRUE(s.Choose(IDC_1588, 0));
    EXPECT_EQ(s.Node(pb_DistributionGeometry, 0), nullptr);
    // Row 1 was the target of the link and is marked because of its loss; row 2 had no part in it
    // and stays clean.
    EXPECT_TRUE(s.obj->RowTable[1].Dirty);
    EXPECT_FALSE(s.obj->RowTable[2].Dirty);
    EXPECT_TRUE(s.Finished());
}

TEST(ParamsRollout, AnotherCandidateRelinksTheRow) {
    LinkScene s;
    // Item 2 looks up LinkCandidates[2], the node of row 2. Finished asks for a single redraw and
    // refresh, so dropping the old link and setting the new one may not each end on their own.
    ASSERT_TRUE(s.Choose(IDC_1588, 2));
    EXPECT_EQ(s.Node(pb_DistributionGeometry, 0), s.Source(2));
    EXPECT_TRUE(s.obj->RowTable[1].Dirty);  // the old target rebuilds without the row
    EXPECT_TRUE(s.Finished());
}

TEST(ParamsRollout, TheLinkedCandidateOrAnItemWithoutCandidateWritesNothingNew) {
    LinkScene s;
    // Item 1 is the link the row already has, so the choice must leave no flag, redraw or refresh
    // behind.
    ASSERT_TRUE(s.Choose(IDC_1588, 1));
    EXPECT_EQ(s.Node(pb_DistributionGeometry, 0), s.Source(1));
    EXPECT_TRUE(s.Untouched());
    // An item past the candidates stands for no node.
    SendMessageW(s.ui.Control(IDD_PARAMS, IDC_1588), CB_ADDSTRING, 0, (LPARAM)L"stale");
    // Three candidates have the indices 0 to 2, so item 3 has none. The result is the same as for
    // "none": the link to row 1 is gone.
    ASSERT_TRUE(s.Choose(IDC_1588, 3));
    EXPECT_EQ(s.Node(pb_DistributionGeometry, 0), nullptr);
}

// The rollout with the real row refresh.
struct LiveScene : RollupScene {
    // No counter is registered here, so the module's own procedure runs and its refresh lists the
    // candidates and corrects values.
    LiveScene() {
        AddRows(3);
        SetPath({fixtures::OpenLine(40)});
        obj->SelectedRow = 0;
    }
    INode* Source(int row) { return pb()->GetINode(pb_NodeList, 0, row); }
    int Sel(int id) { return ui.Read(IDD_PARAMS, id).curSel; }
};

TEST(ParamsRolloutWithRefresh, NoneFromTheListedCandidatesUnlinksTheRow) {
    LiveScene s;
    s.pb()->SetValue(pb_Distribution, 0, (int)QN_Distribution::AtKnots, 0);
    s.pb()->SetValue(pb_DistributionType, 0, (int)QN_DistributionType::LinkedRow, 0);
    s.pb()->SetValue(pb_DistributionGeometry, 0, s.Source(1), 0);
    s.Open();
    const qnhost::WindowInfo combo = s.ui.Read(IDD_PARAMS, IDC_1588);
    // The node of row 0 itself is not offered. Item and row numbers agree here just because row 0
    // is the one left out.
    ASSERT_EQ(combo.items, (std::vector<std::wstring>{L"none", L"S1", L"S2"}));
    ASSERT_EQ(combo.curSel, 1);
    // Opening may have marked rows. The flags are cleared so that row 1's flag below comes from
    // the unlinking.
    for (int i = 0; i < s.obj->RowTable.Count(); ++i) s.obj->RowTable[i].Dirty = 0;

    ASSERT_TRUE(s.ui.ChooseComboItem(IDD_PARAMS, IDC_1588, 0));
    EXPECT_EQ(s.pb()->GetINode(pb_DistributionGeometry, 0, 0), nullptr);
    EXPECT_TRUE(s.obj->RowTable[1].Dirty);
    // The real refresh must agree with the choice: with the link gone the box shows "none", and
    // item 2 must still mean S2 for the choice that follows.
    EXPECT_EQ(s.Sel(IDC_1588), 0);
    ASSERT_TRUE(s.ui.ChooseComboItem(IDD_PARAMS, IDC_1588, 2));
    EXPECT_EQ(s.pb()->GetINode(pb_DistributionGeometry, 0, 0), s.Source(2));
    EXPECT_EQ(s.Sel(IDC_1588), 2);
}

TEST(ParamsRolloutWithRefresh, CutChoiceOfATilesRowHoldsUntilTheNextRefresh) {
    LiveScene s;
    s.pb()->SetValue(pb_Distribution, 0, (int)QN_Distribution::TilesOrEnds, 0);
    s.Open();
    ASSERT_EQ(s.pb()->GetInt(pb_CutType, 0, 0), (int)QN_CutType::Trimmed);
    ASSERT_EQ(s.Sel(IDC_1557), (int)QN_CutType::Trimmed);

    // The combo box is disabled for such a row; the change arrives as a
    // message the dialog is sent.
    HWND cut = s.ui.Control(IDD_PARAMS, IDC_1557);
    EXPECT_FALSE(s.ui.Read(IDD_PARAMS, IDC_1557).enabled);
    // CBN_SELCHANGE carries the control's id and handle but no item index, so the selection has to
    // be in the box before the notification is sent.
    SendMessageW(cut, CB_SETCURSEL, (WPARAM)QN_CutType::Whole, 0);
    s.ui.Send(IDD_PARAMS, WM_COMMAND, MAKEWPARAM(IDC_1557, CBN_SELCHANGE), (LPARAM)cut);
    // The choice is stored and shown although the row needs Trimmed, because a cut setting does
    // not set off a refresh of the row controls.
    EXPECT_EQ(s.pb()->GetInt(pb_CutType, 0, 0), (int)QN_CutType::Whole);
    EXPECT_EQ(s.Sel(IDC_1557), (int)QN_CutType::Whole);
    // The next refresh of the row controls puts back what the row needs.
    GetRollupDlgProc(QN_ROLLOUT_PARAMS)->UpdateRowControls(s.obj->ParamsWnd, 0);
    EXPECT_EQ(s.pb()->GetInt(pb_CutType, 0, 0), (int)QN_CutType::Trimmed);
    EXPECT_EQ(s.Sel(IDC_1557), (int)QN_CutType::Trimmed);
}

TEST(ParamsRollout, SelectionSetComboListsThePathsSetsAndWritesTheChosenName) {
    ParamsScene s;
    // Two sets share the name "Top", at items 0 and 2, so a match by index and a match by name can
    // be told apart.
    INode* sets = s.session.CreateNode(ShapeWithSets({L"Top", L"Corners", L"Top"}), L"Sets");
    s.pb()->SetValue(pb_Surface, 0, sets);
    // This goes to row 1 while row 0 is selected, so the box opens without a selection and shows
    // "Corners" only once row 1 is selected.
    s.pb()->SetValue(pb_DistributionSelSet, 0, L"Corners", 1);
    s.OpenClean();
    EXPECT_EQ(s.Items(IDC_1596), (std::vector<std::wstring>{L"Top", L"Corners", L"Top"}));
    EXPECT_EQ(s.Sel(IDC_1596), -1);  // row 0 names no set
    ASSERT_TRUE(s.Choose(IDC_1596, 2));
    EXPECT_EQ(std::wstring(s.pb()->GetStr(pb_DistributionSelSet, 0, 0)), L"Top");
    EXPECT_TRUE(s.Finished());

    // The stored name again: nothing happens.
    s.Clean();
    // Item 0 is another set than the item 2 chosen before, but it has the same name. The name is
    // what the row stores, so the choice counts as no change.
    ASSERT_TRUE(s.Choose(IDC_1596, 0));
    EXPECT_TRUE(s.Untouched());

    // Selecting row 1 shows its set.
    s.obj->SelectedRow = 1;
    // Called by hand because SelectedRow was set directly. It finds "Corners" at item 1, and the
    // count of 3 shows that the old items were removed before filling; otherwise there would be
    // six.
    s.obj->FillSelectionSetCombo();
    EXPECT_EQ(s.Sel(IDC_1596), 1);
    EXPECT_EQ(s.Items(IDC_1596).size(), 3u);
}

TEST(ParamsRollout, SelectionSetComboWithoutSetsOrRowStaysEmptyWithoutSelection) {
    ParamsScene s;
    INode* bare = s.session.CreateNode(ShapeWithSets({}), L"Bare");
    s.pb()->SetValue(pb_Surface, 0, bare);
    s.obj->SelectedRow = -1;
    s.Open();
    EXPECT_TRUE(s.Items(IDC_1596).empty());
    EXPECT_EQ(s.Sel(IDC_1596), -1);
    // The path's sets with no selected row: listed, none chosen.
    s.pb()->SetValue(pb_Surface, 0, s.path);
    // Writing the path parameter is enough to refill the box; the test does not call
    // FillSelectionSetCombo here.
    EXPECT_EQ(s.Items(IDC_1596), (std::vector<std::wstring>{L"Knot1"}));
    EXPECT_EQ(s.Sel(IDC_1596), -1);
    // A selected row past the rows has no stored name to match.
    s.obj->SelectedRow = 7;
    // The table has three rows, so row 7 has no entry, and the box must end without a selection.
    s.obj->FillSelectionSetCombo();
    EXPECT_EQ(s.Sel(IDC_1596), -1);
    // No window: only the names are collected.
    HWND wnd = s.obj->ParamsWnd;
    // The handle is put back right after the call, so the scene closes with the window it opened.
    // The one name counted afterwards shows that the list is replaced and not extended.
    s.obj->ParamsWnd = nullptr;
    s.obj->FillSelectionSetCombo();
    s.obj->ParamsWnd = wnd;
    EXPECT_EQ(s.obj->SelectionSetNames.Count(), 1);
}

TEST(ParamsRollout, LongSetNamesAreKeptWhole) {
    ParamsScene s;
    // Too long for a buffer of 256 characters, so such a buffer on the way from the box to the
    // parameter would cut it. A cut name would also no longer match its own item after the refill.
    const std::wstring name(300, L'n');
    INode* sets = s.session.CreateNode(ShapeWithSets({name.c_str()}), L"Sets");
    s.pb()->SetValue(pb_Surface, 0, sets);
    s.OpenClean();
    ASSERT_TRUE(s.Choose(IDC_1596, 0));
    EXPECT_EQ(std::wstring(s.pb()->GetStr(pb_DistributionSelSet, 0, 0)), name);
    s.obj->FillSelectionSetCombo();
    EXPECT_EQ(s.Sel(IDC_1596), 0);
}

TEST(ParamsRollout, PathLabelShowsThePathAndRefillsTheSetsWhenThePathChanges) {
    ParamsScene s;
    s.pb()->SetValue(pb_Surface, 0, (INode*)nullptr);
    s.Open();
    EXPECT_EQ(s.ui.Read(IDD_PARAMS, IDC_1036).text, L"no path selected");

    s.pb()->SetValue(pb_Surface, 0, s.path);
    EXPECT_EQ(s.ui.Read(IDD_PARAMS, IDC_1036).text, L"Path");
    EXPECT_EQ(s.Items(IDC_1596), (std::vector<std::wstring>{L"Knot1"}));

    // Another path of the same name has other sets.
    INode* twin = s.session.CreateNode(ShapeWithSets({L"A", L"B"}), L"Path");
    // The label reads "Path" before and after, so a refill that depended on a changed label would
    // keep "Knot1" here. The sets have to follow the node.
    s.pb()->SetValue(pb_Surface, 0, twin);
    EXPECT_EQ(s.ui.Read(IDD_PARAMS, IDC_1036).text, L"Path");
    EXPECT_EQ(s.Items(IDC_1596), (std::vector<std::wstring>{L"A", L"B"}));

    // A long name is shown whole.
    const std::wstring longName(250, L'p');
    INode* other = s.session.CreateNode(ShapeWithSets({L"C"}), longName.c_str());
    s.pb()->SetValue(pb_Surface, 0, other);
    EXPECT_EQ(s.ui.Read(IDD_PARAMS, IDC_1036).text, longName);
    EXPECT_EQ(s.Items(IDC_1596), (std::vector<std::wstring>{L"C"}));

    // Clearing the path only changes the label.
    s.pb()->SetValue(pb_Surface, 0, (INode*)nullptr);
    EXPECT_EQ(s.ui.Read(IDD_PARAMS, IDC_1036).text, L"no path selected");
}

TEST(ParamsRollout, PathLabelWithoutTheRolloutDoesNothing) {
    ParamsScene s;
    // This test does not call Open, so there is no dialog; both methods must return without a
    // window to write to.
    s.obj->ParamsWnd = nullptr;
    s.obj->UpdatePathLabel();
    s.obj->FillSelectionSetCombo();
    EXPECT_EQ(s.obj->ParamsWnd, nullptr);
}

TEST(ParamsRollout, PathButtonTogglesThePathPickMode) {
    ParamsScene s;
    s.Open();
    ASSERT_TRUE(s.ui.Click(IDD_PARAMS, IDC_1029));
    EXPECT_EQ(s.obj->PickMode, QN_PickMode::Path);
    EXPECT_TRUE(s.ui.Read(IDD_PARAMS, IDC_1029).check);
    // The second press unchecks the button and leaves the mode at End, not at None, which is what
    // opening the rollout sets.
    ASSERT_TRUE(s.ui.Click(IDD_PARAMS, IDC_1029));
    EXPECT_EQ(s.obj->PickMode, QN_PickMode::End);
    EXPECT_FALSE(s.ui.Read(IDD_PARAMS, IDC_1029).check);
    // Another running mode is replaced by the path pick.
    s.obj->SetPickMode(QN_PickMode::Add);
    ASSERT_TRUE(s.ui.Click(IDD_PARAMS, IDC_1029));
    EXPECT_EQ(s.obj->PickMode, QN_PickMode::Path);
}

TEST(ParamsRollout, SelectPathReplacesTheSelectedObjectNodeAsOneUndoStep) {
    struct Case {
        const char* what;
        // otherSelected adds the node of row 0 to the selection. The click may change the
        // selection when both nodes are known and the object's node is the single one selected.
        bool pathNode, lastNode, objSelected, otherSelected, superHoldOpen;
        bool selects;
    } cases[] = {
        {"only the object selected", true, true, true, false, false, true},
        {"inside a super hold", true, true, true, false, true, true},
        {"no path node", false, true, true, false, false, false},
        {"no display node", true, false, true, false, false, false},
        {"two nodes selected", true, true, true, true, false, false},
        {"another node selected", true, true, false, true, false, false},
        {"nothing selected", true, true, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ParamsScene s;
        INode* other = s.Source(0);
        s.OpenClean();
        // Overwritten after opening, so the fields hold exactly what the case asks for, whatever
        // opening set.
        s.obj->PathNode = c.pathNode ? s.path : nullptr;
        s.obj->LastNode = c.lastNode ? s.objNode : nullptr;
        s.obj->SuperHoldOpen = c.superHoldOpen;
        // The case builds its selection from nothing; the count taken afterwards is what a refused
        // click must leave.
        s.session.ClearSelection();
        if (c.objSelected) s.session.Select(s.objNode, true);
        if (c.otherSelected) s.session.Select(other, true);
        const int selectedBefore = HostCore::Get().GetSelNodeCount();
        ASSERT_TRUE(s.ui.Click(IDD_PARAMS, IDC_1577));
        if (c.selects) {
            ASSERT_EQ(HostCore::Get().GetSelNodeCount(), 1);
            EXPECT_EQ(HostCore::Get().GetSelNode(0), s.path);
            EXPECT_FALSE(s.objNode->Selected());
            // Unselecting the object and selecting the path form one step, so a single undo brings
            // the object's node back as the selection. The case with SuperHoldOpen set asks for
            // the same.
            EXPECT_EQ(theHold.NumUndoSteps(), 1);
            EXPECT_EQ(theHold.UndoName(), MSTR(GetString(IDS_1583)));
            // Neither a plain nor a super hold may stay open in the host. The object's own depth
            // counters are checked below, for refused clicks too.
            EXPECT_EQ(theHold.GetBeginDepth() + theHold.GetSuperBeginDepth(), 0);
            ASSERT_TRUE(HostCore::Get().Undo());
            ASSERT_EQ(HostCore::Get().GetSelNodeCount(), 1);
            EXPECT_EQ(HostCore::Get().GetSelNode(0), s.objNode);
        } else {
            EXPECT_EQ(HostCore::Get().GetSelNodeCount(), selectedBefore);
            EXPECT_EQ(theHold.NumUndoSteps(), 0);
        }
        EXPECT_EQ(s.obj->HoldDepth, 0);
        EXPECT_EQ(s.obj->SuperHoldDepth, 0);
    }
}

TEST(ParamsRollout, CopyAndPasteRunTheirScriptCommands) {
    ParamsScene s;
    s.Open();
    // Cleared after Open, so the two commands counted are those of the clicks, in click order.
    qnhost::ClearScriptCommands();
    ASSERT_TRUE(s.ui.Click(IDD_PARAMS, IDC_1033));
    ASSERT_TRUE(s.ui.Click(IDD_PARAMS, IDC_1034));
    const auto& commands = qnhost::ScriptCommands();
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0].text, MSTR(L"QuarnelMorlexCopySettings()"));
    EXPECT_EQ(commands[1].text, MSTR(L"QuarnelMorlexPasteSettings()"));
}

TEST(ParamsRollout, DistanceSpinnerRefreshesTheRowControls) {
    ParamsScene s;
    s.OpenClean();
    // The "Distance" accessor refreshes the rows on its write, and the
    // rollout once more on the spinner's change; "RepeatX" does neither.
    ASSERT_TRUE(s.ui.SetSpinner(IDD_PARAMS, IDC_1510, 3.0f));
    EXPECT_EQ(Counter().refreshes, 0);
    ASSERT_TRUE(s.ui.SetSpinner(IDD_PARAMS, IDC_1530, 12.0f));
    EXPECT_EQ(Counter().refreshes, 2);
    EXPECT_EQ(Counter().lastWindow, s.Wnd());
}

}  // namespace
