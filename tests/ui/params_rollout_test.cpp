// The Params rollout: its row combo boxes, the path label, the path's
// selection sets, the path pick button and selecting the path node.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "object/params_block.h"
#include "object/row_modes.h"
#include "plugin/quarnel_morlex.h"
#include "ui/rollup_fixture.h"
#include "ui/row_combos.h"

namespace {

using uitest::RollupScene;

std::vector<std::wstring> Texts(std::initializer_list<int> ids) {
    std::vector<std::wstring> out;
    for (int id : ids) out.emplace_back(GetString(id));
    return out;
}

struct ParamsScene : RollupScene {
    explicit ParamsScene(int rows = 2) {
        AddRows(rows);
        SetPath({fixtures::OpenLine(40)});
        obj->SelectedRow = rows > 0 ? 0 : -1;
    }
    HWND Wnd() { return ui.Dialog(IDD_PARAMS); }
    int Sel(int id) { return ui.Read(IDD_PARAMS, id).curSel; }
    void SetRowInt(ParamID id, int row, int v) { pb()->SetValue(id, 0, v, row); }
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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.combo);
        const qnhost::WindowInfo w = s.ui.Read(IDD_PARAMS, c.combo);
        EXPECT_EQ(w.items, c.items);
        EXPECT_EQ(w.curSel, 0);
    }
}

TEST(ParamsRollout, SyncRowCombosFollowsTheSelectedRowsEntries) {
    ParamsScene s;
    s.Open();
    // Row 1 holds distinct values in every combo's parameter.
    struct Entry {
        int combo;
        ParamID param;
        int value;
    } entries[] = {
        {IDC_1042, pb_Distribution, 3}, {IDC_1546, pb_Filling, 2},           {IDC_1557, pb_CutType, 1},
        {IDC_1608, pb_CutTypeCorner, 1}, {IDC_1587, pb_DistributionType, 4}, {IDC_1610, pb_UseGeometryLinkPivot, 2},
        {IDC_1621, pb_CornerType, 3},
    };
    for (const Entry& e : entries) s.SetRowInt(e.param, 1, e.value);
    s.obj->SelectedRow = 1;
    SyncRowCombos(s.Wnd(), s.obj, 0, -1);
    for (const Entry& e : entries) EXPECT_EQ(s.Sel(e.combo), e.value) << e.combo;

    // A value of 0 or more touches "Distribution" only.
    SyncRowCombos(s.Wnd(), s.obj, 0, 1);
    EXPECT_EQ(s.Sel(IDC_1042), 1);
    EXPECT_EQ(s.Sel(IDC_1546), 2);

    // Without a selected row nothing changes.
    s.obj->SelectedRow = -1;
    SyncRowCombos(s.Wnd(), s.obj, 0, 0);
    SyncRowCombos(s.Wnd(), s.obj, 0, -1);
    EXPECT_EQ(s.Sel(IDC_1042), 1);
}

TEST(ParamsRollout, SyncComboFromParamSkipsNegativeStoredValues) {
    ParamsScene s;
    s.Open();
    SyncComboFromParam(s.Wnd(), s.obj, 0, IDC_1587, pb_DistributionType, 2);
    ASSERT_EQ(s.Sel(IDC_1587), 2);
    // "DistributionType" -1 (none) leaves the combo as it is.
    s.SetRowInt(pb_DistributionType, 0, QN_DistributionType::None);
    SyncComboFromParam(s.Wnd(), s.obj, 0, IDC_1587, pb_DistributionType, -1);
    EXPECT_EQ(s.Sel(IDC_1587), 2);
    SyncComboFromParam(s.Wnd(), s.obj, 0, IDC_1587, pb_DistributionType, -5);
    EXPECT_EQ(s.Sel(IDC_1587), 2);
}

TEST(ParamsRollout, OpeningShowsTheSelectedRowsDistribution) {
    ParamsScene s;
    s.SetRowInt(pb_Distribution, 0, QN_Distribution::AtKnots);
    s.SetRowInt(pb_Filling, 0, 2);
    s.Open();
    EXPECT_EQ(s.Sel(IDC_1042), (int)QN_Distribution::AtKnots);
}

}  // namespace
