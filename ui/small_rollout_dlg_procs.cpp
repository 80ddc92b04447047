/*
 * Handles the dialog messages of three small rollouts. Each procedure does nothing until an object
 * is bound; on WM_INITDIALOG it stores its window handle in that object, and the Update and About
 * procedures also pass button clicks on as a rebuild, a web page or a script call. All of them
 * return 0 for every message.
 */
#include "ui/small_rollout_dlg_procs.h"

#include "object/quarnel_molding_object.h"
#include "plugin/quarnel_morlex.h"
#include "resources/resource.h"
#include "ui/dlg_controls.h"
#include "windows.h"

namespace {

// Opens the page whose address is string id of the language resources;
// nothing when the resources have no address.
void OpenPageOfString(int id) {
    const MCHAR* address = GetString(id);
    if (address && *address) OpenWebPage(address);
}

}  // namespace

INT_PTR QuarnelMoldingObjectUpdateDlgProc::DlgProc(TimeValue, IParamMap2* map, HWND hWnd, UINT msg, WPARAM wParam,
                                                   LPARAM) {
    QuarnelMoldingObject* obj = Object;
    if (!obj) return 0;
    if (msg == WM_INITDIALOG) {
        obj->UpdateRolloutVisibility(map, hWnd);
        obj->UpdateWnd = hWnd;
        obj->UpdateNodeButtons(hWnd);
    } else if (msg == WM_COMMAND && LOWORD(wParam) == IDC_1049) {
        // Runs straight from the button, without looking at any parameter first.
        obj->RebuildAll();
    }
    return 0;
}

INT_PTR QuarnelMoldingObjectParamsAboutDlgProc::DlgProc(TimeValue, IParamMap2*, HWND hWnd, UINT msg, WPARAM wParam,
                                                        LPARAM) {
    QuarnelMoldingObject* obj = Object;
    if (!obj) return 0;
    if (msg == WM_INITDIALOG) {
        obj->AboutWnd = hWnd;
        obj->UpdateNodeButtons(hWnd);
        // The text is set at run time from the string resources, so it follows their language.
        SetWindowTextW(GetDlgItem(hWnd, IDC_1585), GetString(IDS_1584));
    } else if (msg == WM_COMMAND) {
        switch (LOWORD(wParam)) {
            case IDC_1055:
                OpenPageOfString(IDS_MANUAL_PAGE);
                break;
            case IDC_1056:
                // The function is looked up by name when the script runs, so renaming it in the
                // script breaks this button without a compile error.
                RunScriptCommand(L"QuarnelMorlexCheckForUpdate(true)");
                break;
            case IDC_1629:
                OpenPageOfString(IDS_PRODUCT_PAGE);
                break;
            default:
                break;
        }
    }
    return 0;
}

INT_PTR QuarnelMoldingObjectParamsAdvancedDlgProc::DlgProc(TimeValue, IParamMap2* map, HWND hWnd, UINT msg, WPARAM,
                                                           LPARAM) {
    QuarnelMoldingObject* obj = Object;
    if (!obj) return 0;
    if (msg == WM_INITDIALOG) {
        // Needs the map as well as the window, which is why this procedure names its map parameter
        // and the About one does not.
        obj->UpdateRolloutVisibility(map, hWnd);
        obj->AdvancedWnd = hWnd;
    }
    return 0;
}
