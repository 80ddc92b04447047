// How the rollouts show themselves: hidden and closed while the object is
// being created by mouse, shown and opened once it exists; the "How to"
// panel hidden once it exists; the node buttons enabled outside the create
// panel.
#include "custcont.h"
#include "iColorMan.h"
#include "maxapi.h"
#include "object/params_block.h"
#include "object/quarnel_molding_object.h"
#include "resources/resource.h"

namespace {

int ReadInt0(IParamBlock2* pb, ParamID id) {
    // A failed read leaves 0, which the callers do not mistake for the -1 of an unset version.
    int v = 0;
    Interval iv = FOREVER;
    pb->GetValue(id, 0, v, iv);
    return v;
}

void SetButton(HWND hWnd, int id, bool enable, bool checkType, COLORREF highlight) {
    ICustButton* b = GetICustButton(GetDlgItem(hWnd, id));
    if (!b) return;
    b->Enable(enable ? TRUE : FALSE);
    // Type and highlight colour are set only when enabling; a disabled button keeps what it had.
    if (enable) {
        if (checkType) b->SetType(CBT_CHECK);
        b->SetHighlightColor(highlight);
    }
    ReleaseICustButton(b);
}

}  // namespace

void QuarnelMoldingObject::UpdateRolloutVisibility(IParamMap2* map, HWND hWnd) {
    // A negative DummySize stands for an object still being created.
    const bool creating = DummySize < 0.0f;
    if (creating && ParamBlock) {
        const int version = ParamBlock->GetVersion();
        // -1 means that no version has been stored yet. If GetVersion gives 5, the first call
        // replaces -1 with 5 and sets "LinkToSpline" to 1; later calls read 5 and leave both
        // alone.
        if (ReadInt0(ParamBlock, pb_DataVersion) == -1) {
            ParamBlock->SetValue(pb_DataVersion, 0, version);
            ParamBlock->SetValue(pb_LinkToSpline, 0, 1);
        }
        if (ReadInt0(ParamBlock, pb_ModelVersion) == -1) ParamBlock->SetValue(pb_ModelVersion, 0, version);
    }
    IRollupWindow* rollup = map ? map->GetIRollup() : nullptr;
    if (!rollup) return;
    // The whole rollup is hidden while its panel changes, which keeps the steps out of sight. No
    // return may come between this and the Show call below, or the rollup would stay hidden.
    rollup->Hide();
    const int panel = rollup->GetPanelIndex(hWnd);
    // A negative index means that hWnd is not a panel of this rollup; only the rollup itself is
    // then shown again.
    if (panel >= 0) {
        if (creating) {
            rollup->SetPanelOpen(panel, FALSE, TRUE);
            rollup->Hide(panel);
        } else {
            rollup->Show(panel);
        }
    }
    rollup->Show();
    // Opening waits until the rollup is visible again and is skipped for a panel that is already
    // open.
    if (!creating && panel >= 0 && !rollup->IsPanelOpen(panel)) rollup->SetPanelOpen(panel, TRUE, TRUE);
}

void QuarnelMoldingObject::HideRolloutByTitle(IParamMap2* map, HWND, WStr title) {
    if (DummySize < 0.0f) return;
    IRollupWindow* rollup = map ? map->GetIRollup() : nullptr;
    if (!rollup) return;
    rollup->Hide();
    // The loop does not stop at the first match, so every panel with this title is hidden.
    for (int i = 0; i < rollup->GetNumPanels(); ++i)
        if (rollup->GetPanelTitle(i) == title) rollup->Hide(i);
    rollup->Show();
}

void QuarnelMoldingObject::UpdateNodeButtons(HWND hWnd) {
    Interface* ip = GetCOREInterface();
    if (!ip) return;
    if (ip->GetCommandPanelTaskMode() == TASK_MODE_CREATE) {
        for (int id : {IDC_1003, IDC_1020, IDC_1004}) SetButton(hWnd, id, false, false, 0);
        return;
    }
    const COLORREF highlight = GetColorManager()->GetColor(kActiveCommand, 0);
    SetButton(hWnd, IDC_1003, true, false, highlight);
    // This button becomes a check button because it stays pressed for as long as the add mode
    // runs.
    SetButton(hWnd, IDC_1020, true, true, highlight);
}
