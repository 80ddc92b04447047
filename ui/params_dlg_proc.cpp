#include "ui/params_dlg_proc.h"

#include "custcont.h"
#include "object/quarnel_molding_object.h"
#include "object/row_modes.h"
#include "resources/resource.h"
#include "windows.h"

INT_PTR QuarnelMoldingObjectParamsDlgProc::DlgProc(TimeValue, IParamMap2* map, HWND hWnd, UINT msg, WPARAM wParam,
                                                   LPARAM) {
    QuarnelMoldingObject* obj = Object;
    if (!obj) return 0;
    if (msg == WM_INITDIALOG) {
        if (ICustButton* b = GetICustButton(GetDlgItem(hWnd, IDC_1577))) {
            b->SetTooltip(true, L"select path");
            ReleaseICustButton(b);
        }
        obj->UpdateRolloutVisibility(map, hWnd);
        obj->ParamsWnd = hWnd;
        obj->UpdateNodeButtons(hWnd);
        obj->UpdatePathLabel();
        obj->PickEntered = 0;
        obj->PickMode = 0;
    } else if (msg == WM_COMMAND && LOWORD(wParam) == IDC_1029) {
        obj->SetPickMode(obj->PickMode == QN_PickMode::Path ? QN_PickMode::End : QN_PickMode::Path);
    }
    return 0;
}
