// The source-node list: its set-up from the rows, the colour swatches, the
// selection kept in step both ways, clicks, the hover tooltip and the
// painted swatches.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "gamma.h"
#include "hold.h"
#include "host_windows.h"
#include "object/params_block.h"
#include "object/row_modes.h"
#include "ui/pick_control_node.h"
#include "ui/node_list_view.h"
#include "ui/rollup_fixture.h"

namespace {

using uitest::RollupScene;

// Works out the expected swatch channel apart from the code under test: the channel is scaled to
// 0..1, raised to 1/g and scaled back with rounding. At g = 2.2, 200 becomes 228, while 0 and 255
// stay as they are. The result never leaves 0..255, so the cast loses nothing.
BYTE Corrected(BYTE c, double g) { return (BYTE)std::lround(255.0 * std::pow(c / 255.0, 1.0 / g)); }

// A scene whose rows have sources with known wire colours, plus readers that ask the list control
// itself through messages. The rollouts are not opened here, so a test can still change rows or
// the selection before the list is filled.
struct ListScene : RollupScene {
    std::vector<INode*> sources;
    explicit ListScene(int rows = 3) {
        // Set before any list is built, because the swatch colours depend on the display gamma.
        // Expected() uses the same 2.2, so the two must be changed together.
        gammaMgr.SetDisplayGamma(2.2f);
        // Neighbouring rows get different colours, so a swatch that slips by one row shows up as a
        // wrong colour.
        const COLORREF wires[] = {RGB(255, 0, 0), RGB(128, 64, 200), RGB(0, 0, 255), RGB(0, 255, 0)};
        for (int i = 0; i < rows; ++i) {
            INode* n = moldtest::MakeBoxNode(session, (L"Src" + std::to_wstring(i)).c_str());
            n->SetWireColor(wires[i % 4]);
            sources.push_back(n);
        }
        // Appends all nodes in one call; with no rows there is nothing to pass, and the node list
        // stays empty.
        if (rows) pb()->Append(pb_NodeList, rows, sources.data());
    }
    HWND List() { return ui.Control(IDD_BASE_PARAMS, IDC_1002); }
    HIMAGELIST Images() { return (HIMAGELIST)SendMessageW(List(), LVM_GETIMAGELIST, LVSIL_SMALL, 0); }
    int Items() { return (int)SendMessageW(List(), LVM_GETITEMCOUNT, 0, 0); }
    // The buffer holds 63 characters and the terminator, so names used in these tests must stay
    // shorter than that to compare equal.
    std::wstring Text(int item, int sub) {
        wchar_t buf[64] = {};
        LVITEMW it{};
        it.iSubItem = sub;
        it.pszText = buf;
        it.cchTextMax = 64;
        SendMessageW(List(), LVM_GETITEMTEXTW, (WPARAM)item, (LPARAM)&it);
        return buf;
    }
    // Returns the index into the small image list. The mask must ask for the image, or the control
    // would leave iImage untouched at 0 and every item would seem to use the first swatch.
    int Image(int item, int sub) {
        LVITEMW it{};
        it.mask = LVIF_IMAGE;
        it.iItem = item;
        it.iSubItem = sub;
        SendMessageW(List(), LVM_GETITEMW, 0, (LPARAM)&it);
        return it.iImage;
    }
    // The colour item k shows in column 0.
    COLORREF ItemColor(int item) { return qnhost::ImageListColor(Images(), Image(item, 0)); }
    COLORREF Expected(INode* n) {
        const DWORD w = n->GetWireColor();
        return RGB(Corrected(GetRValue(w), 2.2), Corrected(GetGValue(w), 2.2), Corrected(GetBValue(w), 2.2));
    }
    // The row shown as selected, or -1 when no item is selected and -2 when several are.
    int Shown() { return GetSelectedListRow(List()); }
};

TEST(NodeList, SetUpShowsEveryRowWithItsSwatchNameAndColumns) {
    ListScene s;
    s.Open();
    ASSERT_EQ(s.Items(), 3);
    EXPECT_EQ(ImageList_GetImageCount(s.Images()), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(s.Text(i, 1), std::wstring(s.sources[(size_t)i]->GetName()));
        EXPECT_EQ(s.Text(i, 0), L"");
        EXPECT_EQ(s.Image(i, 0), i);
        // Column 2 shows the swatch of the row this one is linked to, so its image index is
        // compared with the object's own answer.
        EXPECT_EQ(s.Image(i, 2), s.obj->FindLinkedRow(i));
        EXPECT_EQ(s.ItemColor(i), s.Expected(s.sources[(size_t)i]));
    }
    // Gamma 2.2: 128 -> 186, 64 -> 136; a pure blue stays pure blue.
    EXPECT_EQ(s.ItemColor(1), RGB(186, 136, Corrected(200, 2.2)));
    EXPECT_EQ(s.ItemColor(2), RGB(0, 0, 255));
    EXPECT_EQ(SendMessageW(s.List(), LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0), 0x10022);
    EXPECT_EQ(SendMessageW(s.List(), LVM_GETCOLUMNWIDTH, 0, 0), 18);
    EXPECT_EQ(SendMessageW(s.List(), LVM_GETCOLUMNWIDTH, 2, 0), 9);
    RECT view{};
    SendMessageW(s.List(), LVM_GETVIEWRECT, 0, (LPARAM)&view);
    // The name column is sized from the view: 20 is added and the two swatch columns, 18 + 9 = 27,
    // are taken off, so a view 200 wide gives 193.
    EXPECT_EQ(SendMessageW(s.List(), LVM_GETCOLUMNWIDTH, 1, 0), view.right - view.left + 20 - 27);
}

TEST(NodeList, ARowWithoutAValidNodeKeepsItsPlaceInTheList) {
    ListScene s;
    // A typed null, so that the call stores a node pointer and not some other kind of value.
    INode* none = nullptr;
    s.pb()->SetValue(pb_NodeList, 0, none, 1);
    s.Open();
    // Item k is row k: the row after the empty one keeps its own name and colour.
    ASSERT_EQ(s.Items(), 3);
    EXPECT_EQ(s.Text(1, 1), L"");
    EXPECT_EQ(s.Text(2, 1), std::wstring(s.sources[2]->GetName()));
    EXPECT_EQ(s.ItemColor(2), s.Expected(s.sources[2]));
    // Hovering over the empty row is harmless and sets no name.
    s.ui.HoverListItem(IDD_BASE_PARAMS, IDC_1002, 1);
}

TEST(NodeList, RemovingThenInsertingAnItemKeepsEverySwatch) {
    ListScene s(4);
    s.Open();
    // A row's node replaced: its item goes and a new one comes at its place.
    INode* fresh = moldtest::MakeBoxNode(s.session, L"Fresh");
    fresh->SetWireColor(RGB(10, 200, 30));
    RemoveNodeListItem(s.List(), 1);
    // The new swatch has to land at place 1, not at the end, and the old one has to be gone: a
    // leftover image would make the count 5 and shift the colours of the rows behind it.
    InsertNodeListItem(s.List(), fresh, 1, -1);
    ASSERT_EQ(s.Items(), 4);
    EXPECT_EQ(ImageList_GetImageCount(s.Images()), 4);
    EXPECT_EQ(s.ItemColor(1), s.Expected(fresh));
    for (int i : {0, 2, 3}) EXPECT_EQ(s.ItemColor(i), s.Expected(s.sources[(size_t)i])) << i;
    // Removing the last row keeps the others.
    RemoveNodeListItem(s.List(), 3);
    EXPECT_EQ(s.ItemColor(2), s.Expected(s.sources[2]));
    // Appending after the last item was removed must reuse the freed place; a stale image would
    // give item 3 the wrong colour.
    AppendNodeListItem(s.List(), s.sources[3]);
    EXPECT_EQ(s.ItemColor(3), s.Expected(s.sources[3]));
}

// Item k shows entry k of "NodeList": its name, its own swatch (image k)
// and its linked row's image; the object's row is the one selected.
void ExpectListShowsNodeList(ListScene& s, const char* step) {
    SCOPED_TRACE(step);
    // Everything expected is read afresh from the parameter block, so the helper fits after any
    // edit. It needs a valid node in every row, because it asks each one for its name.
    const int n = s.pb()->Count(pb_NodeList);
    // A failure here leaves only this helper, not the calling test, and keeps the loop from
    // reading items that do not exist.
    ASSERT_EQ(s.Items(), n);
    EXPECT_EQ(ImageList_GetImageCount(s.Images()), n);
    for (int k = 0; k < n; ++k) {
        INode* node = s.pb()->GetINode(pb_NodeList, 0, k);
        EXPECT_EQ(s.Text(k, 1), std::wstring(node->GetName())) << k;
        EXPECT_EQ(s.Image(k, 0), k);
        EXPECT_EQ(s.ItemColor(k), s.Expected(node)) << k;
        EXPECT_EQ(s.Image(k, 2), s.obj->FindLinkedRow(k)) << k;
    }
    EXPECT_EQ(s.Shown(), s.obj->SelectedRow);
}

// The row count runs from 3 to 4 by the pick, 6 by the script add, 6 after the replacement, 5
// after the script removal, 4 after the deletion and 3 after the button. The list is compared with
// the rows after each step, since each reaches it by another way.
TEST(NodeList, ItemsFollowTheNodeListThroughPicksScriptsDeletionsAndUndo) {
    ListScene s(3);
    s.SetPath({fixtures::OpenLine(100)});
    // Row 2 takes its placement from row 1.
    s.pb()->SetValue(pb_Distribution, 0, QN_Distribution::PerSegment, 2);
    s.pb()->SetValue(pb_DistributionType, 0, QN_DistributionType::LinkedRow, 2);
    s.pb()->SetValue(pb_DistributionGeometry, 0, s.sources[1], 2);
    s.Open();
    ASSERT_EQ(s.Image(2, 2), 1);
    auto node = [&](const wchar_t* name, COLORREF wire) {
        INode* n = moldtest::MakeBoxNode(s.session, name);
        n->SetWireColor(wire);
        return n;
    };
    // A script edit of another object leaves this one's list alone.
    auto* other = new QuarnelMoldingObject();
    s.session.CreateNode(other, L"Other");
    other->SetUpdateState(true, false);
    Tab<INode*> elsewhere;
    elsewhere.AppendCopy(node(L"Elsewhere", RGB(5, 5, 5)));
    other->AddNodes(&elsewhere);
    ExpectListShowsNodeList(s, "another object");
    // Drops the steps of the set-up, so the undo loop below goes back no further than the pick.
    theHold.Reset();
    s.obj->SetPickMode(QN_PickMode::Add);
    ASSERT_TRUE(s.ui.PickInViewport(node(L"Picked", RGB(200, 100, 50))));
    ExpectListShowsNodeList(s, "pick add");
    s.obj->SetPickMode(QN_PickMode::End);
    Tab<INode*> added;
    added.AppendCopy(node(L"Script1", RGB(10, 20, 30)));
    added.AppendCopy(node(L"Script2", RGB(90, 80, 70)));
    s.obj->AddNodes(&added);
    ExpectListShowsNodeList(s, "script add");
    // Replaces the row that the pick added, at index 3, so the number of rows stays 6.
    s.obj->ReplaceNode(node(L"Replacing", RGB(1, 2, 250)), 3, false);
    ExpectListShowsNodeList(s, "script replace");
    ASSERT_EQ(s.pb()->Count(pb_NodeList), 6);
    Tab<int> first;
    // RemoveNodes takes row indexes. Taking out row 0 moves the linked pair from rows 1 and 2 to
    // rows 0 and 1, which is why the link image has to change from 1 to 0.
    first.AppendCopy(0);
    s.obj->RemoveNodes(&first);
    ASSERT_EQ(s.Image(1, 2), 0) << "the link follows its row down";
    ExpectListShowsNodeList(s, "script remove");
    s.session.DeleteNode(s.sources[1]);
    ASSERT_EQ(s.pb()->Count(pb_NodeList), 4);
    ExpectListShowsNodeList(s, "scene node deleted");
    ASSERT_TRUE(s.ui.ClickListItem(IDD_BASE_PARAMS, IDC_1002, 1));
    ASSERT_TRUE(s.ui.Click(IDD_BASE_PARAMS, IDC_1004));
    ASSERT_EQ(s.pb()->Count(pb_NodeList), 3);
    ExpectListShowsNodeList(s, "remove button");
    // The number is read once before the loop, and the redo loop uses the same number to return to
    // the final state.
    const int steps = theHold.NumUndoSteps();
    for (int i = 0; i < steps; ++i) {
        ASSERT_TRUE(s.session.Undo());
        ExpectListShowsNodeList(s, "undo");
    }
    EXPECT_EQ(s.pb()->Count(pb_NodeList), 5) << "back to before the pick (the script calls held no undo)";
    for (int i = 0; i < steps; ++i) {
        ASSERT_TRUE(s.session.Redo());
        ExpectListShowsNodeList(s, "redo");
    }
    ASSERT_EQ(s.pb()->Count(pb_NodeList), 3);
}

// An index of 0 or more overwrites that image and keeps the count, -1 adds one at the end, and a
// null node adds nothing.
TEST(NodeList, ColorImagesReplaceOrAppend) {
    ListScene s;
    s.Open();
    AddNodeColorImage(s.sources[2], s.Images(), 0);
    EXPECT_EQ(qnhost::ImageListColor(s.Images(), 0), s.Expected(s.sources[2]));
    EXPECT_EQ(ImageList_GetImageCount(s.Images()), 3);
    AddNodeColorImage(s.sources[0], s.Images(), -1);
    EXPECT_EQ(ImageList_GetImageCount(s.Images()), 4);
    AddNodeColorImage(nullptr, s.Images(), -1);
    EXPECT_EQ(ImageList_GetImageCount(s.Images()), 4);
}

TEST(NodeList, ChoosingAnItemSelectsItsRowAsOneUndoStep) {
    ListScene s;
    s.Open();
    theHold.Reset();
    // Picks a row that is not selected yet, because clicking the selected one changes nothing and
    // would record no undo step.
    const int first = s.obj->SelectedRow == 1 ? 2 : 1;
    ASSERT_TRUE(s.ui.ClickListItem(IDD_BASE_PARAMS, IDC_1002, first));
    EXPECT_EQ(s.obj->SelectedRow, first);
    EXPECT_EQ(s.Shown(), first);
    EXPECT_EQ(theHold.NumUndoSteps(), 1);
    // Choosing another: the deselection of the old item does not select it back.
    ASSERT_TRUE(s.ui.ClickListItem(IDD_BASE_PARAMS, IDC_1002, 0));
    EXPECT_EQ(s.obj->SelectedRow, 0);
    EXPECT_EQ(s.Shown(), 0);
    EXPECT_EQ(theHold.NumUndoSteps(), 2);
    // The item already selected: nothing new.
    ASSERT_TRUE(s.ui.ClickListItem(IDD_BASE_PARAMS, IDC_1002, 0));
    EXPECT_EQ(theHold.NumUndoSteps(), 2);
}

TEST(NodeList, ASelectionByScriptShowsInTheList) {
    ListScene s;
    s.Open();
    // Starts from row 0, so the script's choice of row 2 is a real change and the old item has to
    // be deselected.
    s.ui.ClickListItem(IDD_BASE_PARAMS, IDC_1002, 0);
    s.obj->SetSelection(2);
    EXPECT_EQ(s.obj->SelectedRow, 2);
    EXPECT_EQ(s.Shown(), 2);
    // The list allows several selected items, so the count shows that the old one was released and
    // not just joined by the new one.
    EXPECT_EQ(SendMessageW(s.List(), LVM_GETSELECTEDCOUNT, 0, 0), 1);
    // The tooltip follows a selection made by script as well, without the mouse being over the
    // list.
    EXPECT_EQ(GetNodeListToolTip().GetToolTip(s.List()), MSTR(s.sources[2]->GetName()));
}

TEST(NodeList, AnotherObjectsSelectionLeavesTheListAlone) {
    ListScene s;
    s.obj->SetSelection(1);
    s.Open();
    auto* other = new QuarnelMoldingObject();
    s.session.CreateNode(other, L"Other");
    other->SetUpdateState(true, false);
    std::vector<INode*> sources = {moldtest::MakeBoxNode(s.session, L"O0"), moldtest::MakeBoxNode(s.session, L"O1")};
    other->ParamBlock->Append(pb_NodeList, 2, sources.data());
    // Makes sure the next call really changes the other object's selection, from 1 to 0; if it
    // were 0 already, the test would prove nothing.
    ASSERT_EQ(other->SelectedRow, 1);
    other->SetSelection(0);
    EXPECT_EQ(s.Shown(), 1);
    EXPECT_EQ(s.obj->SelectedRow, 1);
}

TEST(NodeList, SelectedRowQueryTellsNoneOneOrSeveral) {
    ListScene s;
    s.Open();
    // Item -1 stands for a click on the empty part of the list, which would otherwise leave
    // nothing selected.
    s.ui.ClickListItem(IDD_BASE_PARAMS, IDC_1002, -1);
    EXPECT_EQ(s.Shown(), s.obj->SelectedRow) << "a click on empty space selects the row again";
    LVITEMW st{};
    st.stateMask = LVIS_SELECTED;
    // Unlike the click above, clearing the selection by message is not answered by selecting the
    // row again, so the state without a selection can be seen.
    SendMessageW(s.List(), LVM_SETITEMSTATE, (WPARAM)-1, (LPARAM)&st);
    EXPECT_EQ(s.Shown(), -1);
    st.state = LVIS_SELECTED;
    SendMessageW(s.List(), LVM_SETITEMSTATE, (WPARAM)-1, (LPARAM)&st);
    EXPECT_EQ(s.Shown(), -2);
}

TEST(NodeList, AClickLeavingNoSelectionRestoresTheLastRowWhenTheSelectedOneIsGone) {
    ListScene s;
    s.Open();
    s.ui.ClickListItem(IDD_BASE_PARAMS, IDC_1002, 1);
    // An index with no row behind it cannot be selected again, so the click has to fall back to
    // the last existing row, which is 2 of rows 0 to 2.
    s.obj->SelectedRow = 7;  // past the rows
    s.ui.ClickListItem(IDD_BASE_PARAMS, IDC_1002, -1);
    EXPECT_EQ(s.obj->SelectedRow, 2);
    EXPECT_EQ(s.Shown(), 2);
    EXPECT_TRUE(s.ui.DoubleClickListItem(IDD_BASE_PARAMS, IDC_1002, 0)) << "double clicks are handled";
}

TEST(NodeList, HoverTooltipShowsTheNodeName) {
    ListScene s;
    s.Open();
    s.ui.HoverListItem(IDD_BASE_PARAMS, IDC_1002, 1);
    EXPECT_EQ(GetNodeListToolTip().GetToolTip(s.List()), MSTR(s.sources[1]->GetName()));
    s.ui.HoverListItem(IDD_BASE_PARAMS, IDC_1002, 1);
    // Hovering over the same item again must not register a second tooltip for the list.
    EXPECT_EQ(GetNodeListToolTip().NumToolTips(), 1);
    // With three rows there is no item 9, so the tooltip has to keep the text of the last item
    // hovered.
    s.ui.HoverListItem(IDD_BASE_PARAMS, IDC_1002, 9);  // past the items
    EXPECT_EQ(GetNodeListToolTip().GetToolTip(s.List()), MSTR(s.sources[1]->GetName()));
}

TEST(NodeList, PaintingFillsTheSelectedRowsSwatches) {
    // Covers the empty list too, where painting must neither fill anything nor read a row that is
    // not there.
    for (int rows : {0, 3}) {
        ListScene s(rows);
        s.Open();
        if (rows) s.ui.ClickListItem(IDD_BASE_PARAMS, IDC_1002, 1);
        // Cleared after opening and clicking, so that only the fills made by the paint message
        // below are counted.
        qnhost::ClearWindowFills();
        s.ui.Send(IDD_BASE_PARAMS, WM_PAINT, 0, 0);
        const auto& fills = qnhost::WindowFills();
        ASSERT_EQ(fills.size(), rows ? 1u : 0u) << "an unlinked row has only its own swatch";
        if (!rows) continue;
        EXPECT_EQ(fills[0].window, s.List());
        EXPECT_EQ(fills[0].color, s.Expected(s.sources[1]));
        EXPECT_EQ(fills[0].rect.left, 4);
        // The fill ends at 18, the width of the first column, so it does not run into the name.
        EXPECT_EQ(fills[0].rect.right, 18);
    }
}

TEST(NodeList, LightThemeBackgroundIsClampedNotWrapped) {
    const Point3 theme = GetColorManager()->GetColorAsPoint3(kBackground);
    // The theme has to be changed before the list is opened. The colour manager is shared by all
    // tests, so the old colour is kept and put back at the end.
    GetColorManager()->SetColor(kBackground, Point3(0.95f, 0.5f, 0.0f));
    ListScene s;
    s.Open();
    HWND list = s.List();
    EXPECT_EQ(qnhost::QueryWindow(list).alive, true);
    // The background colour the list was given.
    COLORREF bk = (COLORREF)SendMessageW(list, LVM_SETOUTLINECOLOR, 0, 0);
    // Each channel is raised by 0.1: 0.5 becomes 0.6, which is 153, and 0 becomes 0.1, which
    // rounds to 26. For 0.95 the sum is 1.05, or about 268; cut to a byte it would wrap to a dark
    // 12, so it has to stop at 255.
    EXPECT_EQ(bk, RGB(255, 153, 26));
    GetColorManager()->SetColor(kBackground, theme);
}

// Relative luminance of a COLORREF (sRGB channels linearised).
double Luminance(COLORREF c) {
    auto lin = [](int v) {
        const double x = v / 255.0;
        // Dark channels, up to 10 of 255, are on the straight part of the curve; from 11 on the
        // power applies.
        return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
    };
    // The weights add up to 1, so black gives 0 and white gives 1.
    return 0.2126 * lin(GetRValue(c)) + 0.7152 * lin(GetGValue(c)) + 0.0722 * lin(GetBValue(c));
}

TEST(NodeList, TheDefaultThemesListTextIsReadableOnItsBackground) {
    ListScene s;
    s.Open();
    const qnhost::ListViewInfo lv = qnhost::QueryListView(s.List());
    const double text = Luminance(lv.textColour), back = Luminance(lv.background);
    // Light text on a dark list, with at least the contrast ratio asked of
    // body text (4.5:1).
    EXPECT_GT(text, back);
    // The 0.05 added on both sides keeps the ratio finite on pure black, where text needs a
    // luminance of at least 0.175 to reach 4.5.
    EXPECT_GE((std::max(text, back) + 0.05) / (std::min(text, back) + 0.05), 4.5)
        << std::hex << lv.textColour << " on " << lv.background;
}

TEST(NodeList, HelpersDoNothingWithoutTheirWindow) {
    ListScene s;
    // Rollouts not open: the object's calls into the list are harmless.
    s.obj->SetSelection(1);
    // The selection belongs to the object, so it has to change even with no list to show it.
    EXPECT_EQ(s.obj->SelectedRow, 1);
    GetRollupDlgProc(QN_ROLLOUT_BASE_PARAMS)->SelectNodeListRow(0);
    // From here on the only demand is that the calls return: with a null window each helper must
    // stop before it uses the list.
    AppendNodeListItem(nullptr, s.sources[0]);
    InsertNodeListItem(nullptr, s.sources[0], 0, -1);
    RemoveNodeListItem(nullptr, 0);
    PaintNodeListSwatches(nullptr, 0, -1, s.pb(), true);
    SUCCEED();
}

}  // namespace
