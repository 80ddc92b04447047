/*
 * Fetches a control by its ID, changes it through the host's interface or its window placement,
 * and gives the interface back before returning. The ID-based routines for spinners and visibility
 * forward to the ones that take a window, so both forms behave alike.
 */
#include "ui/dlg_controls.h"

#include "custcont.h"
#include "maxapi.h"
#include "maxscript/maxscript.h"
#include "shellapi.h"

void EnableSpinnerControl(HWND spinner, bool on) {
    ISpinnerControl* spin = GetISpinner(spinner);
    if (!spin) return;
    spin->Enable(on ? TRUE : FALSE);
    ReleaseISpinner(spin);
}

void DisableSpinner(HWND hWnd, int id) { EnableSpinnerControl(GetDlgItem(hWnd, id), false); }
void EnableSpinner(HWND hWnd, int id) { EnableSpinnerControl(GetDlgItem(hWnd, id), true); }

bool ShowDlgControl(HWND hWnd, int id, bool show) { return ShowControl(GetDlgItem(hWnd, id), show); }

bool ShowControl(HWND ctrl, bool show) {
    WINDOWPLACEMENT wp{};
    // GetWindowPlacement requires the length to be filled in beforehand.
    wp.length = sizeof(wp);
    if (!GetWindowPlacement(ctrl, &wp)) return false;
    const UINT wanted = show ? SW_SHOW : SW_HIDE;
    if (wp.showCmd == wanted) return false;
    wp.showCmd = wanted;
    SetWindowPlacement(ctrl, &wp);
    return true;
}

void SetCheckButton(HWND hWnd, int id, bool checked) {
    ICustButton* b = GetICustButton(GetDlgItem(hWnd, id));
    if (!b) return;
    // The type is set before the state, since only a check button holds a checked state.
    b->SetType(CBT_CHECK);
    b->SetCheck(checked ? TRUE : FALSE);
    ReleaseICustButton(b);
}

void ResetPickButton(HWND hWnd, int id) { SetCheckButton(hWnd, id, false); }

void RunScriptCommand(const MCHAR* command) {
    ExecuteMAXScriptScript(command, MAXScript::ScriptSource::NonEmbedded, FALSE, nullptr, TRUE);
}

void OpenWebPage(const MCHAR* address) {
    Interface* ip = GetCOREInterface();
    // Without a host interface the page opens with no owner window.
    ShellExecuteW(ip ? ip->GetMAXHWnd() : nullptr, L"open", address, nullptr, nullptr, SW_SHOWNORMAL);
}
