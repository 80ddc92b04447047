// The three pick modes (replace the selected row's node, add sources, pick
// the path) as a user runs them from the pick buttons and the viewport, and
// adding sources with the select-by-name dialog.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hold.h"
#include "object/params_block.h"
#include "commctrl.h"
#include "object/row_modes.h"
#include "ui/node_list_view.h"
#include "ui/pick_control_node.h"
#include "ui/select_by_name.h"
#include "ui/rollup_fixture.h"

namespace {

using uitest::RollupScene;

// A geometric object that converts to a spline shape.
struct ShapeConvertible : GeomObject {
    // Its class id is not splineShapeClassID, so the object passes for a spline by conversion and
    // not by class.
    Class_ID ClassID() override { return Class_ID(0x51ce0101, 0x1); }
    void GetClassName(MSTR& s, bool) const override { s = L"ShapeConvertible"; }
    ObjectState Eval(TimeValue) override { return ObjectState(this); }
    // The answer for the spline shape class makes the path pick take the node and the source picks
    // refuse it, although the object is geometry.
    int CanConvertToType(Class_ID id) override { return id == splineShapeClassID || id == ClassID(); }
};

// An object that is not geometry.
struct LightLike : Object {
    Class_ID ClassID() override { return Class_ID(0x51ce0102, 0x1); }
    // The super class sets this node apart: the pick modes refuse it, while select by name accepts
    // it.
    SClass_ID SuperClassID() override { return LIGHT_CLASS_ID; }
    void GetClassName(MSTR& s, bool) const override { s = L"LightLike"; }
    ObjectState Eval(TimeValue) override { return ObjectState(this); }
};

// The pointers are copied into the tab, so the vector may go when the function returns.
INodeTab Nodes(std::vector<INode*> nodes) {
    INodeTab tab;
    tab.Append((int)nodes.size(), nodes.data());
    return tab;
}

// An object with one row and a path, plus nodes of the kinds the filters have to judge, with the
// rollouts open. Tests press the buttons or call SetPickMode, pick through the ui helper and read
// the parameters back.
struct PickScene : RollupScene {
    INode* path = nullptr;
    INode* otherSpline = nullptr;
    INode* convertible = nullptr;
    INode* light = nullptr;
    std::vector<INode*> boxes;

    PickScene() {
        // One row, so picks appended later start at row 1 and the count after n picks is n + 1.
        AddRows(1);
        path = SetPath({fixtures::OpenLine(40)});
        otherSpline = session.CreateNode(moldtest::MakePathShape({fixtures::OpenLine(10)}), L"Other");
        convertible = session.CreateNode(new ShapeConvertible, L"Convertible");
        light = session.CreateNode(new LightLike, L"Light");
        for (const wchar_t* n : {L"B0", L"B1", L"B2"}) boxes.push_back(moldtest::MakeBoxNode(session, n));
        Open();
        // Undo steps left from building the scene are dropped, so NumUndoSteps counts the test's
        // own picks.
        theHold.Reset();
    }
    INode* Source(int i) {
        // Null to start with, so a read that writes nothing yields null and not a stray pointer.
        INode* n = nullptr;
        Interval iv = FOREVER;
        pb()->GetValue(pb_NodeList, 0, n, iv, i);
        return n;
    }
    INode* Surface() {
        INode* n = nullptr;
        Interval iv = FOREVER;
        pb()->GetValue(pb_Surface, 0, n, iv);
        return n;
    }
    bool Checked(int templ, int id) { return ui.Read(templ, id).check != 0; }
    // The mode the host is running, null for none. Comparing it with the object's PickMode shows
    // whether the two agree.
    PickModeCallback* HostMode() { return HostCore::Get().GetCurPickMode(); }
};

TEST(PickModes, FilterAcceptsByMode) {
    PickScene s;
    // A shape made a source by name cannot become the path as well.
    INode* listedShape = s.session.CreateNode(moldtest::MakePathShape({fixtures::OpenLine(20)}), L"ListedShape");
    // Added after the rollouts opened, so the filter has to go by the current list of sources.
    s.AddRow(listedShape);
    struct Case {
        const char* what;
        INode* node;
        bool addOrReplace, path;
    };
    const Case cases[] = {
        {"box", s.boxes[0], true, false},
        {"listed source", s.Source(0), false, false},
        {"current path", s.path, false, false},
        {"other spline", s.otherSpline, false, true},
        {"shape-convertible", s.convertible, false, true},
        {"shape listed as a source", listedShape, false, false},
        {"light", s.light, false, false},
        {"own node (depends on the object)", s.objNode, false, false},
        {"null", nullptr, false, false},
    };
    for (int mode : {QN_PickMode::Replace, QN_PickMode::Add, QN_PickMode::Path}) {
        s.obj->SetPickMode(mode);
        // The three modes share one pick object, so its filter must follow the object's current
        // mode, which SetPickMode changes on each round.
        ASSERT_EQ(s.HostMode(), &thePickControlNode);
        PickNodeCallback* filter = s.HostMode()->GetFilter();
        for (const Case& c : cases) {
            // Add and Replace accept the same nodes. The convertible object counts as a path and
            // not as a source, although it is geometry.
            const bool want = mode == QN_PickMode::Path ? c.path : c.addOrReplace;
            EXPECT_EQ(filter->Filter(c.node) != FALSE, want) << c.what << " mode " << mode;
        }
        // Add alone takes several nodes at once; Replace fills one row and Path one parameter.
        EXPECT_EQ(s.HostMode()->AllowMultiSelect() != FALSE, mode == QN_PickMode::Add);
    }
}

TEST(PickModes, AddModeAppendsEachPickAsItsOwnUndoStep) {
    PickScene s;
    ASSERT_TRUE(s.ui.Click(IDD_BASE_PARAMS, IDC_1020));
    EXPECT_EQ(s.obj->PickMode, QN_PickMode::Add);
    EXPECT_TRUE(s.Checked(IDD_BASE_PARAMS, IDC_1020));
    // Each pick has a hold of its own: three boxes after the scene's one source give four rows and
    // three undo steps.
    for (INode* b : s.boxes) EXPECT_TRUE(s.ui.PickInViewport(b));
    ASSERT_EQ(s.pb()->Count(pb_NodeList), 4);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(s.Source(i + 1), s.boxes[(size_t)i]);
    EXPECT_EQ(theHold.NumUndoSteps(), 3);
    EXPECT_EQ(theHold.UndoName(), MSTR(FindResourceString(uitest::ModuleInstance(), IDS_16)));
    // The mode stays on; a picked node is now a source and is refused.
    EXPECT_EQ(s.HostMode(), &thePickControlNode);
    EXPECT_FALSE(s.ui.PickInViewport(s.boxes[0]));
    EXPECT_EQ(s.pb()->Count(pb_NodeList), 4);
    // Undo takes the last pick back.
    ASSERT_TRUE(theHold.Undo());
    EXPECT_EQ(s.pb()->Count(pb_NodeList), 3);
    // Pressing the button again ends the mode.
    ASSERT_TRUE(s.ui.Click(IDD_BASE_PARAMS, IDC_1020));
    EXPECT_EQ(s.HostMode(), nullptr);
    EXPECT_FALSE(s.Checked(IDD_BASE_PARAMS, IDC_1020));
    // The button leaves the mode at End, whereas a finished pick or a right click leaves it at
    // None.
    EXPECT_EQ(s.obj->PickMode, QN_PickMode::End);
}

TEST(PickModes, ReplaceNeedsExactlyOneSelectedRow) {
    PickScene s;
    // The second row is added while the rollouts are closed, so the list shows both rows when it
    // opens again.
    s.session.EndEdit();
    s.AddRow(s.boxes[1]);
    s.Open();
    HWND list = s.ui.Control(IDD_BASE_PARAMS, IDC_1002);
    LVITEMW st{};
    // With this mask LVM_SETITEMSTATE changes the selected bit and no other; the item index -1
    // applies it to each row.
    st.stateMask = LVIS_SELECTED;
    for (UINT state : {0u, (UINT)LVIS_SELECTED}) {  // no row selected, then both
        st.state = state;
        SendMessageW(list, LVM_SETITEMSTATE, (WPARAM)-1, (LPARAM)&st);
        theHold.Reset();
        ASSERT_TRUE(s.ui.Click(IDD_BASE_PARAMS, IDC_1005));
        EXPECT_EQ(s.obj->PickMode, QN_PickMode::Replace);
        // True means that the filter took the node and the pick was delivered, not that a row
        // changed; the checks that follow look for that.
        EXPECT_TRUE(s.ui.PickInViewport(s.boxes[2]));
        EXPECT_EQ(s.pb()->Count(pb_NodeList), 2);
        EXPECT_NE(s.Source(1), s.boxes[2]);
        EXPECT_EQ(theHold.NumUndoSteps(), 0) << state;
        EXPECT_EQ(s.HostMode(), &thePickControlNode) << "the mode stays on";
    }
    // One selected row: its node is replaced and the mode ends.
    ASSERT_TRUE(s.ui.ClickListItem(IDD_BASE_PARAMS, IDC_1002, 1));
    theHold.Reset();
    EXPECT_TRUE(s.ui.PickInViewport(s.boxes[2]));
    EXPECT_EQ(s.Source(1), s.boxes[2]);
    EXPECT_EQ(s.pb()->Count(pb_NodeList), 2);
    EXPECT_EQ(theHold.NumUndoSteps(), 1);
    EXPECT_EQ(s.HostMode(), nullptr);
    EXPECT_FALSE(s.Checked(IDD_BASE_PARAMS, IDC_1005));
    EXPECT_EQ(s.obj->PickMode, QN_PickMode::None);
}

TEST(PickModes, ReplacingARowsNodeRepointsTheRowsLinkedToItAsOneUndoStep) {
    PickScene s;
    s.session.EndEdit();
    INode* old = s.Source(0);
    s.AddRow(s.boxes[0]);
    s.AddRow(s.boxes[1]);
    // Rows 1 and 2 are linked to row 0's node; row 0 to row 1's.
    s.pb()->SetValue(pb_DistributionGeometry, 0, old, 1);
    s.pb()->SetValue(pb_DistributionGeometry, 0, old, 2);
    s.pb()->SetValue(pb_DistributionGeometry, 0, s.boxes[0], 0);
    s.Open();
    ASSERT_TRUE(s.ui.ClickListItem(IDD_BASE_PARAMS, IDC_1002, 0));
    ASSERT_TRUE(s.ui.Click(IDD_BASE_PARAMS, IDC_1005));
    theHold.Reset();
    EXPECT_TRUE(s.ui.PickInViewport(s.boxes[2]));
    // Reads the links anew on each call, because they are compared after the pick and again after
    // the undo.
    auto links = [&] {
        std::vector<INode*> v;
        for (int i = 0; i < 3; ++i) v.push_back(s.pb()->GetINode(pb_DistributionGeometry, 0, i));
        return v;
    };
    EXPECT_EQ(s.Source(0), s.boxes[2]);
    // Rows 1 and 2 pointed at the old node and follow to boxes[2]; row 0's link names row 1's node
    // and stays.
    EXPECT_EQ(links(), (std::vector<INode*>{s.boxes[0], s.boxes[2], s.boxes[2]}));
    EXPECT_EQ(theHold.NumUndoSteps(), 1);
    // One undo restores the source and both links, so the repointing has to happen inside the
    // pick's own hold.
    ASSERT_TRUE(theHold.Undo());
    EXPECT_EQ(s.Source(0), old);
    EXPECT_EQ(links(), (std::vector<INode*>{s.boxes[0], old, old}));
}

TEST(PickModes, APickClosesOnlyTheHoldItOpened) {
    // Inside a hold of the object's own, plain, or super with holds
    // suppressed (as while the host deletes nodes), neither a pick that
    // writes nor one that is refused closes the outer hold.
    for (bool suppressed : {false, true}) {
        PickScene s;
        s.AddRow(s.boxes[1]);
        s.obj->HoldBegin(suppressed);
        s.obj->HoldSuppressed = suppressed ? 1 : 0;
        // Noted right after the outer hold opens: the level to which each pick must return.
        const int depth = s.obj->HoldDepth;
        s.obj->SetPickMode(QN_PickMode::Add);
        EXPECT_TRUE(s.ui.PickInViewport(s.boxes[0]));
        HWND list = s.ui.Control(IDD_BASE_PARAMS, IDC_1002);
        LVITEMW none{};
        // The mask names the selected bit and the state is 0, so the message clears the selection
        // and the Replace pick finds no row.
        none.stateMask = LVIS_SELECTED;
        SendMessageW(list, LVM_SETITEMSTATE, (WPARAM)-1, (LPARAM)&none);
        s.obj->SetPickMode(QN_PickMode::Replace);
        EXPECT_TRUE(s.ui.PickInViewport(s.boxes[2])) << "no selected row: refused";
        EXPECT_EQ(s.obj->HoldDepth, depth) << suppressed;
        EXPECT_TRUE(theHold.Holding()) << suppressed;
        EXPECT_EQ(theHold.NumUndoSteps(), 0) << suppressed;
        // Suppression is lifted before the accept, which has to close the outer hold for real.
        s.obj->HoldSuppressed = 0;
        s.obj->HoldAccept(L"outer");
        EXPECT_FALSE(theHold.Holding());
        ASSERT_EQ(theHold.NumUndoSteps(), 1);
        EXPECT_EQ(s.pb()->Count(pb_NodeList), 3);
        // Two rows before and three after the Add pick; the undo goes back to two because the pick
        // was recorded inside the outer step.
        ASSERT_TRUE(theHold.Undo());
        EXPECT_EQ(s.pb()->Count(pb_NodeList), 2) << "the outer step holds the pick";
    }
}

TEST(PickModes, PathPickSetsTheSurfaceAndEndsTheMode) {
    PickScene s;
    ASSERT_TRUE(s.ui.Click(IDD_PARAMS, IDC_1029));
    EXPECT_EQ(s.obj->PickMode, QN_PickMode::Path);
    EXPECT_TRUE(s.Checked(IDD_PARAMS, IDC_1029));
    // Refused picks leave the mode running, so the spline picked further down arrives without a
    // new press.
    EXPECT_FALSE(s.ui.PickInViewport(s.boxes[0])) << "a mesh is no path";
    EXPECT_FALSE(s.ui.PickInViewport(s.path)) << "the current path again";
    EXPECT_EQ(theHold.NumUndoSteps(), 0);
    const size_t redraws = HostCore::Get().Redraws().size();
    EXPECT_TRUE(s.ui.PickInViewport(s.otherSpline));
    EXPECT_EQ(s.Surface(), s.otherSpline);
    EXPECT_EQ(s.HostMode(), nullptr);
    EXPECT_FALSE(s.Checked(IDD_PARAMS, IDC_1029));
    EXPECT_EQ(s.obj->PickMode, QN_PickMode::None);
    EXPECT_EQ(s.obj->PickEntered, 0);
    EXPECT_EQ(theHold.NumUndoSteps(), 1);
    // More than before, not a fixed number: the test asks that a redraw happens, not how many.
    EXPECT_GT(HostCore::Get().Redraws().size(), redraws);
}

TEST(PickModes, SwitchingAndEndingModesKeepButtonsAndHostInStep) {
    PickScene s;
    // Called without a click, so the check marks seen below are set by the mode change itself.
    s.obj->SetPickMode(QN_PickMode::Add);
    // Switching to the path: the add mode ends first, the path mode runs.
    s.obj->SetPickMode(QN_PickMode::Path);
    EXPECT_FALSE(s.Checked(IDD_BASE_PARAMS, IDC_1020));
    EXPECT_TRUE(s.Checked(IDD_PARAMS, IDC_1029));
    EXPECT_EQ(s.HostMode(), &thePickControlNode);
    EXPECT_EQ(s.obj->PickMode, QN_PickMode::Path);
    // Still 1 after two modes have started, so the value does not add up across a switch.
    EXPECT_EQ(s.obj->PickEntered, 1);
    // Mode 1 ends it and hands nothing to the host again.
    const int enters = HostCore::Get().PickModeEnterCount();
    s.obj->SetPickMode(QN_PickMode::End);
    EXPECT_EQ(s.HostMode(), nullptr);
    EXPECT_EQ(HostCore::Get().PickModeEnterCount(), enters);
    EXPECT_EQ(s.obj->PickMode, QN_PickMode::End);
    for (auto [t, id] : {std::pair{IDD_BASE_PARAMS, IDC_1005}, {IDD_BASE_PARAMS, IDC_1020}, {IDD_PARAMS, IDC_1029}})
        EXPECT_FALSE(s.Checked(t, id)) << id;
    // A right click ends a running mode through ExitMode.
    s.obj->SetPickMode(QN_PickMode::Add);
    // Here the host ends the mode, and the object has to follow: its button goes up and PickMode
    // becomes None.
    EXPECT_TRUE(s.ui.RightClickViewport());
    EXPECT_EQ(s.HostMode(), nullptr);
    EXPECT_FALSE(s.Checked(IDD_BASE_PARAMS, IDC_1020));
    EXPECT_EQ(s.obj->PickMode, QN_PickMode::None);
    EXPECT_EQ(s.obj->PickEntered, 0);
}

TEST(PickModes, ClosingTheRolloutsEndsTheMode) {
    PickScene s;
    s.obj->SetPickMode(QN_PickMode::Add);
    s.session.EndEdit();
    EXPECT_EQ(s.HostMode(), nullptr);
    EXPECT_EQ(s.obj->PickEntered, 0);
    // Without rollouts the pick buttons' helpers do nothing.
    s.obj->SetPickMode(QN_PickMode::End);
    EXPECT_EQ(s.HostMode(), nullptr);
}

TEST(PickModes, AnObjectGoneWhileItsModeRunsLeavesNoPickObjectBehind) {
    // Closed for editing, or deleted while still open: the mode ends, the
    // pick object forgets the object, and a later click in the viewport
    // reaches nothing of it.
    for (bool deleted : {false, true}) {
        PickScene s;
        s.obj->SetPickMode(QN_PickMode::Add);
        ASSERT_EQ(s.HostMode(), &thePickControlNode);
        // Taken while the object lives. After the deletion s.obj may not be followed, and the
        // handle is the way to ask whether the object is gone.
        const AnimHandle handle = Animatable::GetHandleByAnim(s.obj);
        if (deleted) {
            s.session.DeleteNode(s.objNode, false);
            ASSERT_EQ(Animatable::GetAnimByHandle(handle), nullptr) << "the object is gone";
            EXPECT_EQ(s.ui.Dialog(IDD_BASE_PARAMS), nullptr) << "its rollouts closed with it";
        } else {
            s.session.EndEdit();
        }
        // The pick object is shared and outlives the scene's object, so a pointer kept here would
        // dangle.
        EXPECT_EQ(thePickControlNode.Object, nullptr) << deleted;
        EXPECT_EQ(s.HostMode(), nullptr) << deleted;
        EXPECT_FALSE(s.ui.PickInViewport(s.boxes[0])) << deleted;
        // Asks the filter directly as well, without the host in between: with no object to judge
        // by, it has to refuse.
        EXPECT_FALSE(thePickControlNode.Filter(s.boxes[0])) << deleted;
        // The parameter block is read just in the case where its object still exists.
        if (!deleted) {
            EXPECT_EQ(s.pb()->Count(pb_NodeList), 1);
        }
    }
}

TEST(PickModes, CursorsAreLoadedOnce) {
    PickScene s;
    // Drops earlier load records. The limit below is at most 2, because the cursors may have been
    // loaded before this point and then no load is recorded here.
    qnhost::ClearUIRecords();
    HCURSOR def = thePickControlNode.GetDefCursor(nullptr);
    HCURSOR hit = thePickControlNode.GetHitCursor(nullptr);
    EXPECT_TRUE(def);
    EXPECT_TRUE(hit);
    EXPECT_NE(def, hit);
    EXPECT_EQ(thePickControlNode.GetDefCursor(nullptr), def);
    EXPECT_EQ(thePickControlNode.GetHitCursor(nullptr), hit);
    EXPECT_LE(qnhost::CursorLoads().size(), 2u);
}

TEST(SelectByName, ChosenNodesAreAppendedInOrderAsOneUndoStep) {
    PickScene s;
    qnhost::ClearMacroRecorder();
    // The choice is laid down before the click that asks for it. B2 stands before B0, so rows in
    // order of creation would fail the test.
    HostCore::Get().SetHitByNameChoice(Nodes({s.boxes[2], s.light, s.boxes[0]}));
    ASSERT_TRUE(s.ui.Click(IDD_BASE_PARAMS, IDC_1003));
    ASSERT_EQ(s.pb()->Count(pb_NodeList), 4);
    EXPECT_EQ(s.Source(1), s.boxes[2]);
    EXPECT_EQ(s.Source(2), s.light) << "select by name offers every class";
    EXPECT_EQ(s.Source(3), s.boxes[0]);
    EXPECT_EQ(theHold.NumUndoSteps(), 1);
    // Every chosen node has its item, in row order; the last one's row is
    // selected, in the object and in the list.
    HWND list = s.ui.Control(IDD_BASE_PARAMS, IDC_1002);
    ASSERT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 4);
    for (int k = 0; k < 4; ++k) {
        wchar_t text[64] = {};
        LVITEMW it{};
        // The node's name is read from column 1. The buffer takes 63 characters and the closing
        // null, enough for the short names used here.
        it.iSubItem = 1;
        it.pszText = text;
        it.cchTextMax = 64;
        SendMessageW(list, LVM_GETITEMTEXTW, (WPARAM)k, (LPARAM)&it);
        EXPECT_EQ(std::wstring(text), std::wstring(s.Source(k)->GetName())) << k;
    }
    // The object's field and the list's own selection are separate states, so both are checked for
    // index 3, the last of four rows.
    EXPECT_EQ(s.obj->SelectedRow, 3);
    EXPECT_EQ(GetSelectedListRow(list), 3);
    const auto& lines = qnhost::MacroRecorderLines();
    // One recorded line for each node, although the three share a single undo step.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], MSTR(L"$.QuarnelMoldingObjectOps.AddBlob $B2"));
    EXPECT_EQ(lines[1], MSTR(L"$.QuarnelMoldingObjectOps.AddBlob $Light"));
    ASSERT_TRUE(theHold.Undo());
    EXPECT_EQ(s.pb()->Count(pb_NodeList), 1);
}

TEST(SelectByName, FilterFollowsTheListBetweenCalls) {
    PickScene s;
    // One dialog object is used throughout, so a list of sources remembered from its first filter
    // call would give wrong answers later.
    DumpHitDialog dialog(s.obj);
    EXPECT_TRUE(dialog.filter(s.boxes[0]));
    EXPECT_FALSE(dialog.filter(s.Source(0)));
    s.AddRow(s.boxes[0]);
    EXPECT_FALSE(dialog.filter(s.boxes[0])) << "appended since the last call";
    INodeTab chosen = Nodes({s.boxes[1]});
    // Appends through the dialog's own path; the filter must notice this row as well as the one
    // added from outside.
    dialog.proc(chosen);
    EXPECT_FALSE(dialog.filter(s.boxes[1])) << "appended by the dialog itself";
    EXPECT_TRUE(dialog.filter(s.boxes[2]));
}

TEST(SelectByName, RefusedOrNoChosenNodesChangeNothing) {
    PickScene s;
    // A listed source and the object's own node are not offered.
    HostCore::Get().SetHitByNameChoice(Nodes({s.Source(0), s.objNode}));
    // The first choice holds just nodes the filter refuses, the second is empty. Neither click may
    // leave a row or an undo step behind.
    s.ui.Click(IDD_BASE_PARAMS, IDC_1003);
    HostCore::Get().SetHitByNameChoice(INodeTab());
    s.ui.Click(IDD_BASE_PARAMS, IDC_1003);
    EXPECT_EQ(s.pb()->Count(pb_NodeList), 1);
    EXPECT_EQ(theHold.NumUndoSteps(), 0);
}

}  // namespace
