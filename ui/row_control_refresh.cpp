#include "ui/row_control_refresh.h"

#include "maxapi.h"
#include "object/params_block.h"
#include "object/quarnel_molding_object.h"
#include "object/row_modes.h"
#include "plugin/quarnel_morlex.h"
#include "resources/resource.h"
#include "ui/dlg_control_index.h"
#include "ui/dlg_controls.h"
#include "ui/row_combos.h"
#include "ui/row_control_rules.h"
#include "windows.h"

namespace {

// The cutting modes a row with "Distribution" 4 needs: a row found with the
// first value gets the second, and its combo box follows.
struct ForcedMode {
    ParamID Param;
    int Combo;
    int From;
    int To;
};
constexpr ForcedMode kTilesOrEndsCutModes[] = {
    {pb_CutType, IDC_1557, QN_CutType::Whole, QN_CutType::Trimmed},
    {pb_CutTypeCorner, IDC_1608, QN_CutTypeCorner::DropInGaps, QN_CutTypeCorner::CutAtGaps},
};

QN_RowControlInputs ReadInputs(IParamBlock2* pb, int row, TimeValue t) {
    QN_RowControlInputs in;
    in.Distribution = pb->GetInt(pb_Distribution, t, row);
    in.DistributionType = pb->GetInt(pb_DistributionType, t, row);
    in.Filling = pb->GetInt(pb_Filling, t, row);
    in.LinkPivot = pb->GetInt(pb_UseGeometryLinkPivot, t, row);
    in.UseObjectSize = pb->GetInt(QN_ROW_TAB(pb_UseObjectSize), t, row) != 0;
    in.SplinesSeparately = pb->GetInt(pb_ProcessSplinesSeparately, t) != 0;
    return in;
}

// Writes the cutting modes a "Distribution" 4 row needs. The writes change
// how the row is built, so the row (and what it places) is marked dirty and
// the views are redrawn, as the rollout's own edits of these modes do.
void ForceTilesOrEndsCutModes(HWND hWnd, QuarnelMoldingObject* obj, int row, TimeValue t) {
    IParamBlock2* pb = obj->ParamBlock;
    bool changed = false;
    for (const ForcedMode& m : kTilesOrEndsCutModes) {
        if (pb->GetInt(m.Param, t, row) != m.From) continue;
        const BOOL wasOn = pb->NotificationsEnabled();
        pb->EnableNotifications(FALSE);
        pb->SetValue(m.Param, 0, m.To, row);
        pb->EnableNotifications(wasOn);
        SyncComboFromParam(hWnd, obj, t, m.Combo, m.Param, -1);
        changed = true;
    }
    if (!changed) return;
    obj->RowsDirty = 1;
    obj->MarkLinkedRowsDirty(row, 0);
    Interface* ip = GetCOREInterface();
    ip->RedrawViews(ip->GetTime(), REDRAW_NORMAL);
}

// Adds or removes item 4 ("Linked") of the "DistributionType" combo box.
void UpdateLinkedTypeItem(HWND hWnd, const QN_DlgControlIndex& controls, QuarnelMoldingObject* obj, TimeValue t,
                          QN_LinkedTypeItem want) {
    constexpr int kLinkedItem = QN_DistributionType::LinkedRow;
    HWND combo = controls.Find(IDC_1587);
    const int count = (int)SendMessageW(combo, CB_GETCOUNT, 0, 0);
    if (want == QN_LinkedTypeItem::Present && count <= kLinkedItem)
        SendMessageW(combo, CB_ADDSTRING, 0, (LPARAM)GetString(IDS_1593));
    else if (want == QN_LinkedTypeItem::Absent && count > kLinkedItem)
        SendMessageW(combo, CB_DELETESTRING, kLinkedItem, 0);
    else
        return;
    SyncComboFromParam(hWnd, obj, t, IDC_1587, pb_DistributionType, -1);
}

void SetEnabled(HWND ctrl, QN_ControlKind kind, bool on) {
    if (kind == QN_ControlKind::Spinner)
        EnableSpinnerControl(ctrl, on);
    else if (kind == QN_ControlKind::Shown)
        ShowControl(ctrl, on);
    else
        EnableWindow(ctrl, on ? TRUE : FALSE);
}

// Applies the columns of one kind: each control enabled when its column's
// bit is in on (and shown or hidden with it where the column says so).
void ApplyColumns(const QN_DlgControlIndex& controls, const QN_RuleColumn* columns, int count, QN_ControlKind kind,
                  unsigned on) {
    for (int c = 0; c < count; ++c) {
        const QN_RuleColumn& col = columns[c];
        if (col.Kind != kind) continue;
        const bool enabled = (on & col.Bit) != 0;
        for (int i = 0; i < col.NumIds; ++i) {
            HWND ctrl = controls.Find(col.Ids[i]);
            SetEnabled(ctrl, kind, enabled);
            if (col.ShowWithEnable) ShowControl(ctrl, enabled);
        }
    }
}

}  // namespace

void UpdateRowControls(HWND hWnd, QuarnelMoldingObject* obj, TimeValue t) {
    if (!obj || !obj->ParamBlock) return;
    IParamBlock2* pb = obj->ParamBlock;
    const int row = obj->SelectedRow;
    if (row < 0 || row >= pb->Count(pb_NodeList)) return;

    SyncRowCombos(hWnd, obj, t, -1);
    const QN_RowControlInputs in = ReadInputs(pb, row, t);
    const QN_RowControlStates s = ComputeRowControlStates(in);
    if (in.Distribution == QN_Distribution::TilesOrEnds) ForceTilesOrEndsCutModes(hWnd, obj, row, t);
    const QN_DlgControlIndex controls(hWnd);
    const QN_DlgControlIndex otherBase(obj->BaseParamsWnd == hWnd ? nullptr : obj->BaseParamsWnd);
    const QN_DlgControlIndex& baseControls = obj->BaseParamsWnd == hWnd ? controls : otherBase;
    UpdateLinkedTypeItem(hWnd, controls, obj, t, s.LinkedTypeItem);

    SetWindowTextW(controls.Find(IDC_1053), s.OffsetStartLabel);
    SetWindowTextW(controls.Find(IDC_1602), s.OffsetEndLabel);
    for (int i = 0; i < QN_PivotAlign::kCount; ++i)
        ShowControl(baseControls.Find(kPivotButtonIds[i]), (s.PivotButtons >> i) & 1u);

    ApplyColumns(controls, kRowComboColumns, kNumRowComboColumns, QN_ControlKind::Window, s.Combos);
    ApplyColumns(controls, kRowSpinnerColumns, kNumRowSpinnerColumns, QN_ControlKind::Spinner, s.Spinners);
    for (int i = 0; i < kNumSizeControls; ++i)
        SetEnabled(baseControls.Find(kSizeControls[i].Id), kSizeControls[i].Kind, s.SizeControlsOn);
    ShowDlgControl(obj->ParamsWnd, IDC_1628, false);
    ApplyColumns(controls, kRowSpinnerColumns, kNumRowSpinnerColumns, QN_ControlKind::Window, s.Spinners);

    FillDistributionGeometryCombo(obj);
}
