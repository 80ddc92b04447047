// The refresh of the selected row's controls: which controls are enabled
// and shown for every way a row is laid along the path, the "Linked" item
// of the type combo box, the cutting modes a "Distribution" 4 row needs,
// the list of rows a row may be linked to, and windows that lack controls.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "host_core.h"
#include "object/params_block.h"
#include "support/spline_fixtures.h"
#include "ui/dlg_controls.h"
#include "ui/row_control_refresh.h"
#include "ui/rollup_fixture.h"
#include "windows.h"

namespace {

using uitest::RollupScene;

// ---------------------------------------------------------------- expected states
// Written from the rule tables as they read, one string per table row:
// 'x' on, '.' off.

// Combo boxes and check boxes, in the order of kComboIds.
constexpr int kComboIds[] = {IDC_1557, IDC_1608, IDC_1587, IDC_1588, IDC_1596,
                             IDC_1610, IDC_1621, IDC_1546, IDC_1146, IDC_1043};
// The combo boxes that are hidden while disabled.
bool HiddenWhenOff(int id) {
    return id == IDC_1587 || id == IDC_1588 || id == IDC_1596 || id == IDC_1610 || id == IDC_1621;
}

const char* ExpectedCombos(int d, int t) {
    switch (d) {
        case 0: return "........xx";
        case 1: return "x....x.x.x";
        case 2:
            if (t == 0) return "..x..xxx.x";
            if (t == 1 || t == 2) return "..x..x.x.x";
            if (t == 3) return "..x.xx.x.x";
            if (t == 4) return "..xx.x....";
            return "..x..x...x";
        case 3:
            if (t == 0) return "xxx..x.x.x";
            if (t == 3) return "x.x.xx.x.x";
            if (t == 4) return "xxxx.x.x.x";
            return "x.x..x.x.x";
        case 4:
            if (t == 0) return ".xx......x";
            if (t == 3) return "..x.x....x";
            if (t == 4) return ".xxx.....x";
            return "..x......x";
        default: return "x.x..x...x";
    }
}

// Spinners, label 1028 and check box 1632, in the order of kSpinnerColumns,
// then the "Linked" item: 'u' unchanged, 'a' absent, 'p' present.
const std::vector<std::vector<int>> kSpinnerColumns = {
    {IDC_1530}, {IDC_1604, IDC_1607}, {IDC_1506, IDC_1508}, {IDC_1560}, {IDC_1510}, {IDC_1504}, {IDC_1028}, {IDC_1632}};

std::string ExpectedSpinners(int d, int t, int f) {
    std::string s;
    switch (d) {
        case 0: s = "x.xx.xx.u"; break;
        case 1: s = "x.x.x.xxa"; break;
        case 2:
            if (t >= 0 && t <= 3) s = ".xxxx...p";
            else if (t == 4) s = "........p";
            else s = "..xxx...p";
            break;
        case 3: s = (t == 0 || t == 4) ? "xxx.x.xxp" : "x.x.x.xxp"; break;
        case 4: s = (t == 0 || t == 4) ? ".x...xx.p" : ".....xx.p"; break;
        default: s = "x.x.x.xxa"; break;
    }
    const bool other = d < 0 || d > 4;
    // "Filling" 1 turns "RepeatX" off; 2 turns "Distance" and the label off.
    if (f == 1 && (d == 1 || d == 3 || other || (d == 2 && t >= 0 && t <= 3))) s[4] = '.';
    if (f == 2 && (d == 1 || d == 3)) s[0] = s[6] = '.';
    if (f == 2 && other) s[6] = '.';
    return s;
}

bool ExpectedPivotShown(int d, int g, int button) {
    if (d == 0 || d == 4) return true;
    if (g == 0) return false;
    if (g == 2) return button != IDC_1007 && button != IDC_1009 && button != IDC_1013 && button != IDC_1015;
    return true;
}

std::wstring ExpectedOffsetStartLabel(int d, bool separately) {
    return (d != 0 && d != 4 && !separately) ? L"Shape" : L"Spline";
}

std::wstring ExpectedOffsetEndLabel(int d, int t) {
    if (d == 0 || t == 0) return L"Corner";
    if (t == 4) return L"Object";
    return L"Vertex";
}

// ---------------------------------------------------------------- helpers

int Int(IParamBlock2* pb, ParamID id, int row) { return pb->GetInt(id, 0, row); }

void SetInt(IParamBlock2* pb, ParamID id, int row, int v) {
    if (pb->GetInt(id, 0, row) != v) pb->SetValue(id, 0, v, row);
}

struct RefreshScene : RollupScene {
    explicit RefreshScene(int rows) {
        AddRows(rows);
        Open();
        obj->SelectedRow = 0;
    }
    HWND Params() { return obj->ParamsWnd; }
    qnhost::WindowInfo P(int id) { return ui.Read(IDD_PARAMS, id); }
    qnhost::WindowInfo B(int id) { return ui.Read(IDD_BASE_PARAMS, id); }
    // The same through handles found once (the exhaustive run reads many).
    qnhost::WindowInfo Cached(HWND dlg, int id) {
        HWND& h = handles[{dlg, id}];
        if (!h) h = GetDlgItem(dlg, id);
        return qnhost::QueryWindow(h);
    }
    qnhost::WindowInfo CP(int id) { return Cached(obj->ParamsWnd, id); }
    qnhost::WindowInfo CB(int id) { return Cached(obj->BaseParamsWnd, id); }
    std::map<std::pair<HWND, int>, HWND> handles;
    void Refresh() { UpdateRowControls(Params(), obj, 0); }
    std::vector<std::wstring> GeometryItems() { return P(IDC_1588).items; }
};

bool Shown(const qnhost::WindowInfo& w) { return w.showCmd == SW_SHOW; }

// ---------------------------------------------------------------- tests

TEST(RowControlRefresh, EveryControlFollowsHowTheRowIsLaid) {
    RefreshScene s(2);
    IParamBlock2* pb = s.pb();
    // Two orders of "Distribution", so that 0 follows an absent "Linked"
    // item in one and a present one in the other.
    const int orders[2][7] = {{-1, 0, 1, 2, 3, 4, 7}, {3, 0, 1, 2, 4, 7, -1}};
    std::vector<std::string> faults;
    auto check = [&](bool ok, const std::string& what) {
        if (!ok && faults.size() < 20) faults.push_back(what);
    };
    bool linkedPresent = false;
    // The scalar "ProcessSplinesSeparately" (whose accessor redraws) and
    // "UseObjectSize" change least often.
    for (int p = 0; p <= 1; ++p)
        for (int u = 0; u <= 1; ++u)
            for (int d : orders[(p + u) % 2])
                for (int t = -1; t <= 5; ++t)
                    for (int f = 0; f <= 2; ++f)
                        for (int g = 0; g <= 2; ++g) {
                            SetInt(pb, pb_Distribution, 0, d);
                            SetInt(pb, pb_DistributionType, 0, t);
                            SetInt(pb, pb_Filling, 0, f);
                            SetInt(pb, pb_UseGeometryLinkPivot, 0, g);
                            SetInt(pb, QN_ROW_TAB(pb_UseObjectSize), 0, u);
                            if (pb->GetInt(pb_ProcessSplinesSeparately, 0) != p)
                                pb->SetValue(pb_ProcessSplinesSeparately, 0, p);
                            s.Refresh();
                            const std::string at = "D" + std::to_string(d) + " T" + std::to_string(t) + " F" +
                                                   std::to_string(f) + " G" + std::to_string(g) + " U" +
                                                   std::to_string(u) + " P" + std::to_string(p) + ": ";

                            const char* combos = ExpectedCombos(d, t);
                            for (int c = 0; c < 10; ++c) {
                                const int id = kComboIds[c];
                                const bool on = combos[c] == 'x';
                                const auto w = s.CP(id);
                                check(w.enabled == on, at + "enabled " + std::to_string(id));
                                check(Shown(w) == (on || !HiddenWhenOff(id)), at + "shown " + std::to_string(id));
                            }
                            const std::string spin = ExpectedSpinners(d, t, f);
                            for (size_t c = 0; c < kSpinnerColumns.size(); ++c)
                                for (int id : kSpinnerColumns[c]) {
                                    const auto w = s.CP(id);
                                    check(w.enabled == (spin[c] == 'x'), at + "enabled " + std::to_string(id));
                                    check(Shown(w), at + "shown " + std::to_string(id));
                                }
                            if (spin[8] != 'u') linkedPresent = spin[8] == 'p';
                            const auto type = s.CP(IDC_1587);
                            check(type.items.size() == (linkedPresent ? 5u : 4u), at + "items of 1587");
                            if (linkedPresent && type.items.size() == 5) check(type.items[4] == L"Linked", at + "item 4");

                            for (int b = IDC_1007; b <= IDC_1015; ++b)
                                check(Shown(s.CB(b)) == ExpectedPivotShown(d, g, b), at + "pivot " + std::to_string(b));
                            for (int id : {IDC_1496, IDC_1501, IDC_1511})
                                check(s.CB(id).enabled == (u == 0), at + "size spinner " + std::to_string(id));
                            for (int id : {IDC_1025, IDC_1038})
                                check(Shown(s.CB(id)) == (u == 0), at + "size button " + std::to_string(id));

                            check(s.CP(IDC_1053).text == ExpectedOffsetStartLabel(d, p != 0), at + "label 1053");
                            check(s.CP(IDC_1602).text == ExpectedOffsetEndLabel(d, t), at + "label 1602");
                            check(!Shown(s.CP(IDC_1628)), at + "1628 hidden");
                        }
    std::string all;
    for (const std::string& f : faults) all += f + "\n";
    EXPECT_TRUE(faults.empty()) << all;
}

TEST(RowControlRefresh, LinkedTypeItemComesAndGoesWithTheDistribution) {
    RefreshScene s(2);
    IParamBlock2* pb = s.pb();
    SetInt(pb, pb_DistributionType, 0, 4);
    struct Step {
        int distribution;
        size_t items;
        int selected;
    };
    // The item is re-selected once it is back; "Distribution" 0 keeps
    // whatever the combo box holds.
    const Step steps[] = {{1, 4, -1}, {3, 5, 4}, {0, 5, 4}, {1, 4, -1}, {0, 4, -1}, {2, 5, 4}, {4, 5, 4}, {7, 4, -1}};
    for (const Step& st : steps) {
        SetInt(pb, pb_Distribution, 0, st.distribution);
        s.Refresh();
        const auto combo = s.P(IDC_1587);
        EXPECT_EQ(combo.items.size(), st.items) << st.distribution;
        EXPECT_EQ(combo.curSel, st.selected) << st.distribution;
    }
    // Fewer items never cost a stored value.
    EXPECT_EQ(Int(pb, pb_DistributionType, 0), 4);
}

TEST(RowControlRefresh, TilesOrEndsRowGetsCuttingModesAndIsRebuiltWithThem) {
    RefreshScene s(2);
    IParamBlock2* pb = s.pb();
    s.SetPath({fixtures::OpenLine(200)});
    SetInt(pb, pb_Distribution, 0, 4);
    SetInt(pb, pb_CutType, 0, 0);
    SetInt(pb, pb_CutTypeCorner, 0, 0);
    s.obj->SelectedRow = 0;
    ASSERT_TRUE(s.obj->BuildMesh(0, -1, false));
    ASSERT_FALSE(s.obj->RowsDirty);
    ASSERT_FALSE(s.obj->RowTable[0].Dirty);
    ASSERT_EQ(s.obj->RowTable[0].CutTypeIsOne, 0);

    HostCore::Get().ClearRedraws();
    s.Refresh();
    EXPECT_EQ(Int(pb, pb_CutType, 0), 1);
    EXPECT_EQ(Int(pb, pb_CutTypeCorner, 0), 1);
    EXPECT_EQ(HostCore::Get().Redraws().size(), 1u);
    EXPECT_EQ(s.P(IDC_1557).curSel, 1);
    EXPECT_EQ(s.P(IDC_1608).curSel, 1);
    EXPECT_TRUE(s.obj->RowsDirty);
    EXPECT_TRUE(s.obj->RowTable[0].Dirty);
    EXPECT_FALSE(s.obj->RowTable[1].Dirty);
    // The next build follows the written modes.
    s.obj->BuildMesh(0, -1, false);
    EXPECT_EQ(s.obj->RowTable[0].CutTypeIsOne, 1);

    // Modes already set: nothing is written or dirtied.
    ASSERT_FALSE(s.obj->RowsDirty);
    HostCore::Get().ClearRedraws();
    s.Refresh();
    EXPECT_FALSE(s.obj->RowsDirty);
    EXPECT_TRUE(HostCore::Get().Redraws().empty());
    EXPECT_FALSE(s.obj->RowTable[0].Dirty);

    // Other distributions keep cutting mode 0.
    for (int d : {0, 1, 2, 3, 7}) {
        SetInt(pb, pb_Distribution, 0, d);
        SetInt(pb, pb_CutType, 0, 0);
        SetInt(pb, pb_CutTypeCorner, 0, 0);
        s.Refresh();
        EXPECT_EQ(Int(pb, pb_CutType, 0), 0) << d;
        EXPECT_EQ(Int(pb, pb_CutTypeCorner, 0), 0) << d;
    }
}

TEST(RowControlRefresh, LinkCandidatesListRowsThatPlaceCopies) {
    RefreshScene s(0);
    IParamBlock2* pb = s.pb();
    const std::wstring longName(250, L'L');
    // Row 0 is the edited row; rows 1 .. 5: a strip, a geometry link, a
    // per-segment row, a tiles row with a long name, a row without a name.
    const MCHAR* names[] = {L"Edited", L"Strip", L"GeomLink", L"PerSeg", longName.c_str(), L""};
    const int distributions[] = {1, 0, 2, 3, 4, 1};
    const int types[] = {0, 0, 4, 0, 0, 0};
    for (const MCHAR* n : names) s.AddRow(moldtest::MakeBoxNode(s.session, n));
    INode* empty = nullptr;
    pb->Append(pb_NodeList, 1, &empty);  // a row without a node
    for (int r = 0; r < 6; ++r) {
        SetInt(pb, pb_Distribution, r, distributions[r]);
        SetInt(pb, pb_DistributionType, r, types[r]);
    }
    s.obj->SelectedRow = 0;
    INode* perSeg = pb->GetINode(pb_NodeList, 0, 3);
    INode* geomLink = pb->GetINode(pb_NodeList, 0, 2);
    INode* tiles = pb->GetINode(pb_NodeList, 0, 4);
    INode* strip = pb->GetINode(pb_NodeList, 0, 1);

    struct Case {
        int distribution;
        INode* link;
        std::vector<std::wstring> items;
        std::vector<INode*> candidates;
        int selected;
    };
    const Case cases[] = {
        {1, tiles, {L"none", L"PerSeg", longName}, {nullptr, perSeg, tiles}, 2},
        {2, geomLink, {L"none", L"GeomLink", L"PerSeg", longName}, {nullptr, geomLink, perSeg, tiles}, 1},
        // A link to a row that is no longer a candidate shows "none".
        {1, geomLink, {L"none", L"PerSeg", longName}, {nullptr, perSeg, tiles}, 0},
        {3, strip, {L"none", L"PerSeg", longName}, {nullptr, perSeg, tiles}, 0},
    };
    for (const Case& c : cases) {
        SetInt(pb, pb_Distribution, 0, c.distribution);
        pb->SetValue(pb_DistributionGeometry, 0, c.link, 0);
        s.Refresh();
        EXPECT_EQ(s.GeometryItems(), c.items) << c.distribution;
        const Tab<INode*>& got = *s.obj->RowTable[0].LinkCandidates;
        ASSERT_EQ(got.Count(), (int)c.candidates.size()) << c.distribution;
        for (int i = 0; i < got.Count(); ++i) EXPECT_EQ(got[i], c.candidates[i]) << c.distribution << " " << i;
        EXPECT_EQ(s.P(IDC_1588).curSel, c.selected) << c.distribution;
        EXPECT_EQ(pb->GetINode(pb_DistributionGeometry, 0, 0), c.link);
    }
}

TEST(RowControlRefresh, OnlyTheControlsAWindowHasAreRefreshed) {
    RefreshScene s(3);
    IParamBlock2* pb = s.pb();
    SetInt(pb, pb_Distribution, 0, 2);
    SetInt(pb, pb_DistributionType, 0, 4);
    // The Params rollout without its "Interpolation" spinner, type and link
    // combo boxes.
    for (int id : {IDC_1504, IDC_1587, IDC_1588}) DestroyWindow(GetDlgItem(s.Params(), id));
    s.Refresh();
    EXPECT_FALSE(s.P(IDC_1587).alive);
    EXPECT_FALSE(s.P(IDC_1043).enabled);
    EXPECT_FALSE(s.P(IDC_1530).enabled);
    EXPECT_EQ(s.P(IDC_1602).text, L"Object");
    EXPECT_EQ(s.obj->RowTable[0].LinkCandidates->Count(), 3);

    // The Base Params window: the Params rollout's own controls stay as they
    // were; the pivot buttons, the size controls and 1628 follow the row.
    SetInt(pb, pb_Distribution, 0, 1);
    SetInt(pb, pb_UseGeometryLinkPivot, 0, 0);
    SetInt(pb, QN_ROW_TAB(pb_UseObjectSize), 0, 1);
    ShowDlgControl(s.Params(), IDC_1628, true);
    UpdateRowControls(s.obj->BaseParamsWnd, s.obj, 0);
    EXPECT_FALSE(s.P(IDC_1043).enabled);
    EXPECT_EQ(s.P(IDC_1602).text, L"Object");
    EXPECT_FALSE(Shown(s.P(IDC_1628)));
    EXPECT_FALSE(Shown(s.B(IDC_1011)));
    EXPECT_FALSE(s.B(IDC_1496).enabled);
}

TEST(RowControlRefresh, NothingWithoutASelectedRowOrABoundRollout) {
    RefreshScene s(2);
    IParamBlock2* pb = s.pb();
    SetInt(pb, pb_Distribution, 0, 4);
    SetInt(pb, pb_CutType, 0, 0);
    SetInt(pb, pb_Distribution, 1, 4);
    SetInt(pb, pb_CutType, 1, 0);
    const std::wstring label = s.P(IDC_1053).text;
    for (int row : {-1, 2}) {
        s.obj->SelectedRow = row;
        s.Refresh();
        s.obj->RefreshRowRollouts(0);
        EXPECT_EQ(s.P(IDC_1053).text, label) << row;
    }
    EXPECT_EQ(Int(pb, pb_CutType, 0), 0);
    EXPECT_EQ(Int(pb, pb_CutType, 1), 0);

    // The rollouts refresh the object they are bound to...
    s.obj->SelectedRow = 0;
    s.obj->RefreshRowRollouts(0);
    EXPECT_EQ(Int(pb, pb_CutType, 0), 1);
    EXPECT_EQ(s.P(IDC_1053).text, L"Spline");
    // ...and nothing once closed.
    s.session.EndEdit();
    s.obj->SelectedRow = 1;
    s.obj->RefreshRowRollouts(0);
    for (int r = 0; r < QN_NUM_ROLLOUTS; ++r) s.Proc(r)->UpdateRowControls(nullptr, 0);
    EXPECT_EQ(Int(pb, pb_CutType, 1), 0);
}

}  // namespace
