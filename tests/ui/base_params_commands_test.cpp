// The Base Params rollout's commands as a user gives them: removing the
// selected row, the replace pick button, the pivot buttons, locking and
// resetting the target size, one preview mode for every row, selecting the
// row's source in the scene and the interpolation spinner; and removing
// deleted nodes from the list inside the deletion handler's hold.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "custcont.h"
#include "hold.h"
#include "iColorMan.h"
#include "object/params_block.h"
#include "object/row_modes.h"
#include "plugin/quarnel_morlex.h"
#include "ui/node_list_view.h"
#include "ui/pick_control_node.h"
#include "ui/rollup_fixture.h"

namespace {

using uitest::RollupScene;

// Every test below builds its own scene, drives the rollout through window messages or simulated
// input with this dialog id, then compares three places that must agree: the parameter block, the
// object's own fields and the undo record in theHold.
constexpr int kBase = IDD_BASE_PARAMS;

// Three box sources S0, S1, S2 (10 x 20 x 30), row 2 selected, the
// rollouts open and no undo step recorded yet.
struct CommandScene : RollupScene {
    // The reset comes after AddRows and Open, so undo steps left by the set-up cannot count in
    // tests that expect exactly one step, or none.
    explicit CommandScene(int rows = 3) {
        AddRows(rows);
        Open();
        theHold.Reset();
        qnhost::ClearHostRecords();
    }
    // Reads the parameter block in row order and returns node pointers, so a list taken before an
    // edit can be compared whole with the one after an undo, whatever rows have moved in between.
    std::vector<INode*> Sources() {
        std::vector<INode*> out;
        for (int i = 0; i < pb()->Count(pb_NodeList); ++i) out.push_back(pb()->GetINode(pb_NodeList, 0, i));
        return out;
    }
    HWND List() { return ui.Control(kBase, IDC_1002); }
    bool Checked(int id) { return ui.Read(kBase, id).check != 0; }
    // Walks the ids as plain numbers, so the pivot buttons' ids must stay consecutive from
    // IDC_1007 to IDC_1015. The result holds every checked button, which lets a test catch a
    // second one left pressed as well as a missing one.
    std::vector<int> CheckedPivotButtons() {
        std::vector<int> out;
        for (int id = IDC_1007; id <= IDC_1015; ++id)
            if (Checked(id)) out.push_back(id);
        return out;
    }
    // Clears the object's flags and every row's flag by writing the fields directly. Called just
    // before the action under test, so a flag found set afterwards can only come from that action.
    void MakeClean() {
        obj->RowsDirty = 0;
        obj->RebuildPending = 0;
        obj->UpdateRequested = 0;
        for (int i = 0; i < obj->RowTable.Count(); ++i) obj->RowTable[i].Dirty = 0;
    }
    // Row indexes in ascending order, so tests can compare the result with a literal list.
    std::vector<int> DirtyRows() {
        std::vector<int> out;
        for (int i = 0; i < obj->RowTable.Count(); ++i)
            if (obj->RowTable[i].Dirty) out.push_back(i);
        return out;
    }
    // Each per-row table must have as many entries as the node list. A removal or undo that
    // skipped one table would leave later rows reading their neighbour's values; the table's id in
    // the message tells which one it was.
    void ExpectTablesInStep() {
        const int n = pb()->Count(pb_NodeList);
        ForEachRowTable([&](ParamID id) { EXPECT_EQ(pb()->Count(id), n) << "table " << id; });
    }
};

// Sets the list's selection as the list itself would, without the rollout
// seeing it.
void SelectListItemsUnseen(CommandScene& s, std::vector<int> items) {
    QN_RollupDlgProc* proc = s.Proc(QN_ROLLOUT_BASE_PARAMS);
    // With no object attached, the rollout cannot act on the selection changes that the messages
    // below set off. The pointer is put back at the end, so nothing between may return early.
    proc->Object = nullptr;
    LVITEMW state{};
    state.stateMask = LVIS_SELECTED;
    // Item -1 addresses all items: with the mask set and the state zero this deselects everything,
    // so the list ends with exactly the given items selected.
    SendMessageW(s.List(), LVM_SETITEMSTATE, (WPARAM)-1, (LPARAM)&state);
    state.state = LVIS_SELECTED;
    for (int i : items) SendMessageW(s.List(), LVM_SETITEMSTATE, (WPARAM)i, (LPARAM)&state);
    proc->Object = s.obj;
}

// Compares within a tolerance because the sizes go through float spinners and scaling, where an
// exact comparison could fail on rounding.
void ExpectPoint(Point3 got, Point3 want) {
    EXPECT_NEAR(got.x, want.x, 1e-4f);
    EXPECT_NEAR(got.y, want.y, 1e-4f);
    EXPECT_NEAR(got.z, want.z, 1e-4f);
}

// The selection stays at the removed row's index if a row is still there, otherwise it moves to
// the new last row: removing 2 of three gives 1, removing 0 gives 0, and removing the only row
// gives -1.
TEST(RemoveSelectedRow, RemovesTheListedRowAsOneUndoStep) {
    struct Case {
        const char* what;
        int rows, item;
        std::vector<int> left;  // indexes of the original sources that stay
        int selected;
    };
    const Case cases[] = {
        {"last of three", 3, 2, {0, 1}, 1},
        {"first of three", 3, 0, {1, 2}, 0},
        {"the only row", 1, 0, {}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CommandScene s(c.rows);
        const std::vector<INode*> before = s.Sources();
        ASSERT_TRUE(s.ui.ClickListItem(kBase, IDC_1002, c.item));
        // Choosing a list item can record an undo step of its own. Clearing the record here leaves
        // the removal as the only step counted below.
        theHold.Reset();

        ASSERT_TRUE(s.ui.Click(kBase, IDC_1004));
        std::vector<INode*> want;
        // The kept indexes refer to the list taken before the click, not to the shortened one.
        for (int k : c.left) want.push_back(before[(size_t)k]);
        EXPECT_EQ(s.Sources(), want);
        EXPECT_EQ(s.obj->RowTable.Count(), (int)want.size());
        s.ExpectTablesInStep();
        // The selected row is held twice, in the object's field and in the parameter block, and a
        // removal has to update both.
        EXPECT_EQ(s.obj->SelectedRow, c.selected);
        EXPECT_EQ(s.pb()->GetInt(pb_SelectedNodeIndex), c.selected);

        // One step, named, with every hold closed; undo brings the row back.
        EXPECT_EQ(theHold.GetBeginDepth() + theHold.GetSuperBeginDepth(), 0);
        // The object counts the holds it opens apart from theHold's own depths, so both counts are
        // checked: either one left above zero would upset the nesting of the next edit.
        EXPECT_EQ(s.obj->HoldDepth, 0);
        EXPECT_EQ(s.obj->SuperHoldDepth, 0);
        ASSERT_EQ(s.session.UndoSteps(), 1);
        EXPECT_EQ(s.session.UndoName(), MSTR(GetString(17)));
        ASSERT_TRUE(s.session.Undo());
        EXPECT_EQ(s.Sources(), before);
        s.ExpectTablesInStep();
    }
}

TEST(RemoveSelectedRow, NoneOrSeveralListedItemsRemoveNothing) {
    CommandScene s;
    // The rollout keeps one item selected: the list's selection is set
    // behind its back.
    SelectListItemsUnseen(s, {0, 1});
    // GetSelectedListRow returns -2 for several selected items and -1 for none. The assertion
    // makes sure the unseen selection really took hold; otherwise the click would test the
    // ordinary case of one row.
    ASSERT_EQ(GetSelectedListRow(s.List()), -2);
    theHold.Reset();
    ASSERT_TRUE(s.ui.Click(kBase, IDC_1004));
    EXPECT_EQ(s.pb()->Count(pb_NodeList), 3);

    SelectListItemsUnseen(s, {});
    ASSERT_EQ(GetSelectedListRow(s.List()), -1);
    ASSERT_TRUE(s.ui.Click(kBase, IDC_1004));
    EXPECT_EQ(s.pb()->Count(pb_NodeList), 3);
    // Covers both clicks: a command that removes nothing must not leave an empty step in the undo
    // list either.
    EXPECT_EQ(s.session.UndoSteps(), 0);
}

// The command handler reads the selection from the list itself. With two items selected there is
// no single row to take, so row 2 stays selected; with only item 0 selected, row 0 is taken over
// into the object and the parameter block.
TEST(NodeListCommand, TheSingleListedItemBecomesTheSelectedRow) {
    CommandScene s;
    SelectListItemsUnseen(s, {0, 1});
    // Sent directly in the form a control uses, with its id in the low word and its window in
    // LPARAM, because the unseen selection has told the rollout nothing.
    s.ui.Send(kBase, WM_COMMAND, MAKEWPARAM(IDC_1002, 0), (LPARAM)s.List());
    EXPECT_EQ(s.obj->SelectedRow, 2);

    SelectListItemsUnseen(s, {0});
    s.ui.Send(kBase, WM_COMMAND, MAKEWPARAM(IDC_1002, 0), (LPARAM)s.List());
    EXPECT_EQ(s.obj->SelectedRow, 0);
    EXPECT_EQ(s.pb()->GetInt(pb_SelectedNodeIndex), 0);
    // Guards against a handler that turns the block's notifications off while it stores the row
    // and leaves them off, which would cut off later edits.
    EXPECT_TRUE(s.pb()->NotificationsEnabled());
}

TEST(RemoveNodeFromList, NodesNotInTheListLeaveNoUndoRecord) {
    CommandScene s;
    INode* unlisted = moldtest::MakeBoxNode(s.session, L"Other");
    // The null needs its cast so that both elements of the braced list have the same type; without
    // it the list's type cannot be deduced.
    for (INode* node : {unlisted, (INode*)nullptr}) {
        s.obj->RemoveNodeFromList(node);
        EXPECT_EQ(s.pb()->Count(pb_NodeList), 3);
        EXPECT_EQ(s.session.UndoSteps(), 0);
        EXPECT_EQ(theHold.GetBeginDepth() + theHold.GetSuperBeginDepth(), 0);
    }
}

// The deletion handler opens one hold for all removals of a deletion and
// suppresses the object's own holds while the host deletes; a removal must
// leave that hold open, so every removal of the deletion is recorded in it.
TEST(RemoveNodeFromList, KeepsTheDeletionHandlersHoldOpenForEveryRemoval) {
    CommandScene s;
    const std::vector<INode*> before = s.Sources();
    // Passing true opens a super hold, which is why the check after the first removal looks at
    // GetSuperBeginDepth.
    s.obj->HoldBegin(true);
    s.obj->HoldSuppressed = 1;
    s.obj->RemoveNodeFromList(before[0]);
    EXPECT_EQ(s.obj->HoldDepth, 1);
    EXPECT_EQ(theHold.GetSuperBeginDepth(), 1);
    // The node is named by pointer, since its row has changed: after the first source is gone, the
    // third one is in row 1.
    s.obj->RemoveNodeFromList(before[2]);
    s.obj->HoldAccept(GetString(17));
    s.obj->HoldSuppressed = 0;

    EXPECT_EQ(s.Sources(), std::vector<INode*>{before[1]});
    EXPECT_EQ(theHold.GetBeginDepth() + theHold.GetSuperBeginDepth(), 0);
    // Both removals must come back with a single undo. Had the first one closed the hold, the
    // second would have been recorded elsewhere or not at all.
    ASSERT_EQ(s.session.UndoSteps(), 1);
    ASSERT_TRUE(s.session.Undo());
    EXPECT_EQ(s.Sources(), before);
    s.ExpectTablesInStep();
}

// BeginUpdate opens a super hold that belongs to the script. The deletion in the middle must
// neither close it nor leave a hold of the object's own, so the depth stays 1 until EndUpdate0,
// and one undo restores both sources.
TEST(NodeDeletion, SourcesDeletedDuringAScriptUpdateLeaveTheScriptsHoldToTheScript) {
    CommandScene s;
    const std::vector<INode*> before = s.Sources();
    s.obj->BeginUpdate();
    s.session.DeleteNodes({before[0], before[1]});
    EXPECT_EQ(s.obj->HoldDepth, 0);
    EXPECT_EQ(theHold.GetSuperBeginDepth(), 1);  // the script's own
    s.obj->EndUpdate0();
    EXPECT_EQ(theHold.GetBeginDepth() + theHold.GetSuperBeginDepth(), 0);
    EXPECT_EQ(s.Sources(), std::vector<INode*>{before[2]});
    ASSERT_EQ(s.session.UndoSteps(), 1);
    ASSERT_TRUE(s.session.Undo());
    EXPECT_EQ(s.Sources(), before);
}

TEST(ReplaceButton, EndsTheRunningPickModeThenStartsTheReplaceMode) {
    CommandScene s;
    ASSERT_TRUE(s.ui.Click(kBase, IDC_1020));
    ASSERT_EQ(s.obj->PickMode, QN_PickMode::Add);
    ASSERT_TRUE(s.obj->PickEntered);
    // Counted after the add mode has started, so the replace button must add exactly one exit and
    // one enter. A missing exit would mean the add mode was never told that it ended.
    const int exits = HostCore::Get().PickModeExitCount();
    const int enters = HostCore::Get().PickModeEnterCount();

    ASSERT_TRUE(s.ui.Click(kBase, IDC_1005));
    EXPECT_EQ(HostCore::Get().PickModeExitCount(), exits + 1);
    EXPECT_EQ(HostCore::Get().PickModeEnterCount(), enters + 1);
    // The same control node serves both modes, so its identity alone does not prove the change;
    // its Mode and the object's PickMode do.
    EXPECT_EQ(HostCore::Get().GetCurPickMode(), &thePickControlNode);
    EXPECT_EQ(thePickControlNode.Mode, (DWORD)QN_PickMode::Replace);
    EXPECT_EQ(s.obj->PickMode, QN_PickMode::Replace);
    EXPECT_TRUE(s.Checked(IDC_1005));
    EXPECT_FALSE(s.Checked(IDC_1020));

    // Shown pressed until the mode ends.
    ASSERT_TRUE(s.ui.RightClickViewport());
    EXPECT_EQ(HostCore::Get().GetCurPickMode(), nullptr);
    EXPECT_FALSE(s.Checked(IDC_1005));
}

TEST(PivotButtons, ExactlyThePressedButtonIsChecked) {
    CommandScene s;
    // The repeated id matters: these are check buttons, which a second press would normally
    // release, yet the pressed one has to stay checked and the row still has to be marked for
    // rebuilding.
    const std::vector<int> presses = {IDC_1011, IDC_1011, IDC_1007, IDC_1015};
    for (int id : presses) {
        SCOPED_TRACE(id);
        s.MakeClean();
        ASSERT_TRUE(s.ui.Click(kBase, id));
        EXPECT_EQ(s.CheckedPivotButtons(), std::vector<int>{id});
        // The stored value is the button's distance from the first one: IDC_1007 gives 0, IDC_1011
        // gives 4 and IDC_1015 gives 8.
        EXPECT_EQ(s.pb()->GetInt(QN_ROW_TAB(pb_PivotAlign), 0, 2), id - IDC_1007);
        EXPECT_EQ(s.DirtyRows(), std::vector<int>{2});
        EXPECT_TRUE(s.obj->RowsDirty);
        EXPECT_TRUE(s.obj->RebuildPending);
    }
}

TEST(PivotButtons, OpeningShowsTheSelectedRowsValueOnCheckButtons) {
    // Uses the plain RollupScene because CommandScene opens the rollouts in its constructor, while
    // here the value must be in place before they open.
    RollupScene s;
    s.AddRows(2);
    // Value 6 goes to row 1, the selected one of the two rows. Counted from IDC_1007 it belongs to
    // IDC_1013, the only button that may show as checked.
    s.pb()->SetValue(QN_ROW_TAB(pb_PivotAlign), 0, 6, 1);
    s.obj->UpdateUIFromSelectedNode(0, false);
    s.Open();
    const COLORREF highlight = GetColorManager()->GetColor(kActiveCommand, 0);
    for (int id = IDC_1007; id <= IDC_1015; ++id) {
        const qnhost::WindowInfo w = s.ui.Read(kBase, id);
        EXPECT_EQ(w.check != 0, id == IDC_1013) << id;
        EXPECT_EQ(w.buttonType, CBT_CHECK) << id;
        EXPECT_EQ(w.highlight, highlight) << id;
        EXPECT_TRUE(w.enabled) << id;
    }
}

TEST(LockSize, StoresTheTargetSizesWhenLockingAndWhenUnlocking) {
    CommandScene s;
    // The size controls are live once the row no longer takes its source's size.
    ASSERT_TRUE(s.ui.Click(kBase, IDC_1626));
    // Kept to show at the end that locking and unlocking row 2 leave another row's stored size
    // untouched.
    const Point3 row0 = s.pb()->GetPoint3(pb_LockedSizes, 0, 0);
    ASSERT_TRUE(s.ui.SetSpinner(kBase, IDC_1496, 11.0f));
    ASSERT_TRUE(s.ui.SetSpinner(kBase, IDC_1501, 22.0f));
    ASSERT_TRUE(s.ui.SetSpinner(kBase, IDC_1511, 33.0f));

    ASSERT_TRUE(s.ui.Click(kBase, IDC_1025));
    ASSERT_EQ(s.pb()->GetInt(pb_LockSize), 1);
    ExpectPoint(s.pb()->GetPoint3(pb_LockedSizes, 0, 2), Point3(11, 22, 33));
    // The size is stored in the parameter block and also in the object's row table; one without
    // the other would leave the two disagreeing about the row.
    ExpectPoint(s.obj->RowTable[2].LockedSize, Point3(11, 22, 33));

    // Locked, the three sizes scale together; unlocking stores them too.
    ASSERT_TRUE(s.ui.SetSpinner(kBase, IDC_1496, 22.0f));
    ASSERT_TRUE(s.ui.Click(kBase, IDC_1025));
    ASSERT_EQ(s.pb()->GetInt(pb_LockSize), 0);
    ExpectPoint(s.pb()->GetPoint3(pb_LockedSizes, 0, 2), Point3(22, 44, 66));
    ExpectPoint(s.obj->RowTable[2].LockedSize, Point3(22, 44, 66));
    ExpectPoint(s.pb()->GetPoint3(pb_LockedSizes, 0, 0), row0);
}

// The clock of the adaptive update starts with the first edit after a
// clean state: the press that finds the object clean stamps it, a second
// press finds the object dirty and keeps the stamp.
TEST(ResetSize, SetsTheSourceSizeAndStampsTheFirstEditOnce) {
    CommandScene s;
    // The size controls are live once the row no longer takes its source's size.
    ASSERT_TRUE(s.ui.Click(kBase, IDC_1626));
    ASSERT_TRUE(s.ui.SetSpinner(kBase, IDC_1496, 99.0f));
    // Leaves the row locked at a size that is not its source's, so the reset has both a size to
    // restore and a lock to release.
    ASSERT_TRUE(s.ui.Click(kBase, IDC_1025));
    s.pb()->SetValue(pb_AutoUpdate, 0, 0);
    // Must follow all the edits above, since each can mark the object dirty, and a press that
    // finds it dirty would not set the stamp.
    s.MakeClean();
    qnhost::SetTickCount(1000);

    ASSERT_TRUE(s.ui.Click(kBase, IDC_1038));
    EXPECT_EQ(s.obj->FirstEditTick, 1000u);
    const Point3 box(10, 20, 30);
    // These are the values shown for the selected row, without a row index; the next check reads
    // the same length from the per-row table.
    ExpectPoint(Point3(s.pb()->GetFloat(pb_Length), s.pb()->GetFloat(pb_Width), s.pb()->GetFloat(pb_Height)), box);
    EXPECT_NEAR(s.pb()->GetFloat(QN_ROW_TAB(pb_Length), 0, 2), box.x, 1e-4f);
    EXPECT_EQ(s.pb()->GetInt(pb_LockSize), 0);
    EXPECT_TRUE(s.obj->RowsDirty);
    EXPECT_TRUE(s.obj->RebuildPending);
    EXPECT_FALSE(s.obj->UpdateRequested);  // "AutoUpdate" off

    qnhost::SetTickCount(5000);
    // Only the automatic update differs from the first press: now the reset also requests an
    // update, while the stamp stays at 1000 although the clock reads 5000.
    s.pb()->SetValue(pb_AutoUpdate, 0, 1);
    ASSERT_TRUE(s.ui.Click(kBase, IDC_1038));
    EXPECT_EQ(s.obj->FirstEditTick, 1000u);
    EXPECT_TRUE(s.obj->UpdateRequested);

    s.MakeClean();
    ASSERT_TRUE(s.ui.Click(kBase, IDC_1038));
    EXPECT_EQ(s.obj->FirstEditTick, 5000u);
    // Gives the clock back, so that tests run later in the same process do not see the fixed time.
    qnhost::ReleaseTickCount();
}

// The selected row's mode is copied to all rows, but only rows that held another value become
// dirty. With modes 0, 2, 2 just row 0 changes; with 3, 3, 3 nothing does, and the object's own
// flags must stay clear too.
TEST(PreviewForAllRows, RebuildsOnlyTheRowsThatChange) {
    struct Case {
        const char* what;
        std::vector<int> previews;  // row 2 is the selected row
        std::vector<int> dirty;
    };
    const Case cases[] = {
        {"two differ", {0, 2, 2}, {0}},
        {"all differ", {1, 0, 2}, {0, 1}},
        {"all equal", {3, 3, 3}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CommandScene s;
        for (int i = 0; i < 3; ++i) s.pb()->SetValue(QN_ROW_TAB(pb_Preview), 0, c.previews[(size_t)i], i);
        // The values were written straight into the row table, so the values shown for the
        // selected row are refreshed from it before the button is pressed.
        s.obj->UpdateUIFromSelectedNode(0, false);
        s.MakeClean();

        ASSERT_TRUE(s.ui.Click(kBase, IDC_1635));
        for (int i = 0; i < 3; ++i) EXPECT_EQ(s.pb()->GetInt(QN_ROW_TAB(pb_Preview), 0, i), c.previews[2]) << i;
        EXPECT_EQ(s.DirtyRows(), c.dirty);
        EXPECT_EQ(s.obj->RowsDirty != 0, !c.dirty.empty());
        EXPECT_EQ(s.obj->RebuildPending != 0, !c.dirty.empty());
    }
}

// The button acts only if the object's node is known, is the one selected node, and a row is
// selected. Each case after the first breaks one of these conditions, and then the selection and
// the undo list must be left as they were.
TEST(SelectSourceButton, SelectsTheRowsSourceOnlyWhenTheObjectAloneIsSelected) {
    struct Case {
        const char* what;
        bool otherSelected, objectSelected, displayNodeKnown, rowSelected;
        bool switches;
    };
    const Case cases[] = {
        {"the object alone", false, true, true, true, true},
        {"the object and another node", true, true, true, true, false},
        {"another node alone", true, false, true, true, false},
        {"no display node", false, true, false, true, false},
        {"no selected row", false, true, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CommandScene s;
        INode* other = moldtest::MakeBoxNode(s.session, L"Other");
        s.session.ClearSelection();
        if (c.objectSelected) s.session.Select(s.objNode, true);
        if (c.otherSelected) s.session.Select(other, true);
        // Set by hand to choose whether the object knows the node it is shown through; the button
        // has nothing to compare the selection with when this is null.
        s.obj->LastNode = c.displayNodeKnown ? s.objNode : nullptr;
        if (!c.rowSelected) s.obj->SelectedRow = -1;
        const int count = GetCOREInterface()->GetSelNodeCount();

        ASSERT_TRUE(s.ui.Click(kBase, IDC_1575));
        INode* source = s.Sources()[2];
        if (!c.switches) {
            EXPECT_EQ(GetCOREInterface()->GetSelNodeCount(), count);
            EXPECT_FALSE(source->Selected());
            EXPECT_EQ(s.session.UndoSteps(), 0);
            continue;
        }
        ASSERT_EQ(GetCOREInterface()->GetSelNodeCount(), 1);
        EXPECT_EQ(GetCOREInterface()->GetSelNode(0), source);
        EXPECT_FALSE(s.objNode->Selected());
        ASSERT_EQ(s.session.UndoSteps(), 1);
        EXPECT_EQ(s.session.UndoName(), MSTR(GetString(1582)));
        // The change of selection has to be undoable in both directions: undo selects the object
        // again, redo the source.
        ASSERT_TRUE(s.session.Undo());
        ASSERT_EQ(GetCOREInterface()->GetSelNodeCount(), 1);
        EXPECT_EQ(GetCOREInterface()->GetSelNode(0), s.objNode);
        ASSERT_TRUE(s.session.Redo());
        ASSERT_EQ(GetCOREInterface()->GetSelNodeCount(), 1);
        EXPECT_EQ(GetCOREInterface()->GetSelNode(0), source);
    }
}

TEST(SettingsButton, RunsTheSettingsDialogScript) {
    CommandScene s;
    ASSERT_TRUE(s.ui.Click(kBase, IDC_1035));
    // The host records script commands here, so the test checks the text handed over and that it
    // was sent once.
    ASSERT_EQ(qnhost::ScriptCommands().size(), 1u);
    EXPECT_EQ(qnhost::ScriptCommands()[0].text, MSTR(L"OpenQuarnelMorlexDialog()"));
}

// The module's resources with an interpolation spinner (edit 1503, spinner
// 1504) added to the Base Params template, for as long as it lives.
class BaseParamsWithSpinner {
public:
    BaseParamsWithSpinner() {
        const ResourceTable* base = ModuleResourceTable();
        table_ = *base;
        // Copies the dialog records only; their control pointers still refer to the module's own
        // arrays, so the dialog to be changed gets its own copy of the controls below.
        dialogs_.assign(base->dialogs, base->dialogs + base->numDialogs);
        for (ResourceDialog& d : dialogs_) {
            if (d.id != IDD_BASE_PARAMS) continue;
            controls_.assign(d.controls, d.controls + d.numControls);
            controls_.push_back({L"", IDC_1503, L"CustEdit", 0, 50, 340, 36, 10, 0});
            controls_.push_back({L"", IDC_1504, L"SpinnerControl", 0, 87, 340, 7, 10, 0});
            // Taken after the last push_back, because growing the vector may move its storage and
            // leave an earlier pointer dangling.
            d.controls = controls_.data();
            d.numControls = (int)controls_.size();
        }
        table_.dialogs = dialogs_.data();
        // The registered table points into this object's members, so the object must stay in
        // place, uncopied, while the registration lasts.
        RegisterModuleResources(uitest::ModuleInstance(), &table_);
    }
    ~BaseParamsWithSpinner() { RegisterModuleResources(uitest::ModuleInstance(), ModuleResourceTable()); }

private:
    std::vector<ResourceDialog> dialogs_;
    std::vector<ResourceControl> controls_;
    ResourceTable table_{};
};

TEST(InterpolationSpinner, WritesTheSelectedRowsInterpolationWhenTheRolloutHasOne) {
    {
        CommandScene s;
        ASSERT_EQ(s.ui.Control(kBase, IDC_1504), nullptr);
        // Cleared so that the check below can tell that this message set it again, even though the
        // template has no such spinner.
        s.obj->BaseParamsWnd = nullptr;
        s.ui.Send(kBase, CC_SPINNER_CHANGE, MAKEWPARAM(IDC_1504, 0), 0);
        EXPECT_EQ(s.obj->BaseParamsWnd, s.ui.Dialog(kBase));  // every message records the window
    }
    // Declared before the scene: the dialog is then built from the extended template, and the
    // scene is destroyed first, while that template is still registered.
    BaseParamsWithSpinner resources;
    CommandScene s;
    const int before = s.pb()->GetInt(QN_ROW_TAB(pb_Interpolation), 0, 0);
    ASSERT_TRUE(s.ui.SetSpinner(kBase, IDC_1504, 7.0f));
    EXPECT_EQ(s.pb()->GetInt(QN_ROW_TAB(pb_Interpolation), 0, 2), 7);
    EXPECT_EQ(s.pb()->GetInt(QN_ROW_TAB(pb_Interpolation), 0, 0), before);

    // With no row selected the spinner has nowhere to write, so row 2 must keep 7 instead of
    // taking 3.
    s.obj->SelectedRow = -1;
    ASSERT_TRUE(s.ui.SetSpinner(kBase, IDC_1504, 3.0f));
    EXPECT_EQ(s.pb()->GetInt(QN_ROW_TAB(pb_Interpolation), 0, 2), 7);
}

}  // namespace
