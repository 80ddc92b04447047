// Switching the rollups' pick mode. The host ends a pick mode that is
// handed to it while it runs, so handing the running mode again ends it
// (and its ExitMode resets the buttons) before the new one starts.
#include "object/quarnel_molding_object.h"
#include "object/row_modes.h"
#include "resources/resource.h"
#include "ui/dlg_controls.h"
#include "ui/pick_control_node.h"

namespace {

bool IsPickingMode(int mode) {
    return mode == QN_PickMode::Replace || mode == QN_PickMode::Add || mode == QN_PickMode::Path;
}

}  // namespace

void QuarnelMoldingObject::SetPickMode(int mode) {
    thePickControlNode.Window = BaseParamsWnd;
    thePickControlNode.Mode = (DWORD)mode;
    ResetPickButton(BaseParamsWnd, IDC_1005);
    ResetPickButton(BaseParamsWnd, IDC_1020);
    ResetPickButton(ParamsWnd, IDC_1029);
    if (IsPickingMode(PickMode)) ApplyPickMode();
    PickMode = mode;
    HWND window = nullptr;
    int button = 0;
    switch (mode) {
        case QN_PickMode::Replace:
            window = BaseParamsWnd, button = IDC_1005;
            break;
        case QN_PickMode::Add:
            window = BaseParamsWnd, button = IDC_1020;
            break;
        case QN_PickMode::Path:
            window = ParamsWnd, button = IDC_1029;
            break;
        default:
            return;
    }
    if (mode == QN_PickMode::Replace) PickEntered = 0;
    ApplyPickMode();
    SetCheckButton(window, button, true);
}

void QuarnelMoldingObject::ApplyPickMode() {
    if (!IsPickingMode(PickMode)) {
        PickEntered = 0;
        if (Interface* ip = EditInterface ? EditInterface : GetCOREInterface()) ip->ClearPickMode();
        return;
    }
    if (!EditInterface) return;
    PickEntered = 1;
    thePickControlNode.Object = this;
    EditInterface->SetPickMode(&thePickControlNode);
}

void QuarnelMoldingObject::ReleasePickObject() {
    if (thePickControlNode.Object != this) return;
    Interface* ip = EditInterface ? EditInterface : GetCOREInterface();
    // The host ends the mode while the pick object still knows the object,
    // so its ExitMode puts the buttons and the pick state back.
    if (ip && ip->GetCurPickMode() == &thePickControlNode) ip->ClearPickMode();
    thePickControlNode.Object = nullptr;
    thePickControlNode.Window = nullptr;
    thePickControlNode.Mode = QN_PickMode::None;
}
