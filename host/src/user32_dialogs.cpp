// user32 on the headless window model: dialogs from the module's templates,
// synchronous messages, the standard controls' own messages.
#include <algorithm>
#include <cwchar>

#include "host_records.h"
#include "window_model.h"

using qnhost::FindWindowState;
using qnhost::WindowState;

namespace {

// Dialog units to pixels, from the template's font as Windows does it: a
// horizontal dialog unit is a quarter of the font's average character width
// and a vertical one an eighth of its line height (the dialog's base units).
// The stand-in's dialog font of S points has characters S pixels wide on
// average and lines 2S pixels high, so the usual 8-point font makes every
// dialog unit 2 pixels either way. A template without a font uses 8 points.
constexpr int kDefaultFontPoints = 8;

// Pixel sizes of the font's average character width and line height, the bases that ToPixels()
// divides by 4 and 8.
struct BaseUnits {
    int x, y;
};

BaseUnits BaseUnitsOf(const ResourceDialog& t) {
    // A missing or non-positive font size falls back to the default; 8 points give {8, 16}, and 9
    // points give {9, 18}.
    const int points = t.fontSize > 0 ? t.fontSize : kDefaultFontPoints;
    return {points, 2 * points};
}

// v * base / div, rounded half away from zero (MulDiv).
int Scale(int v, int base, int div) {
    // The product is formed in 64 bits so it can't overflow an int. Negative values are rounded by
    // magnitude: 7 * 9 / 4 is 15.75 and gives 16, and -7 gives -16.
    const long long n = (long long)v * base;
    return (int)(n >= 0 ? (n + div / 2) / div : -((-n + div / 2) / div));
}

// Scales the right and bottom edges themselves rather than the width and height, so that adjoining
// controls meet exactly. With a base of 9, x = 1 and cx = 1 give the edges 2 and 5, and a
// neighbour at x = 2 also starts at 5; scaling the width alone would end at 4.
RECT ToPixels(int x, int y, int cx, int cy, BaseUnits b) {
    return RECT{Scale(x, b.x, 4), Scale(y, b.y, 8), Scale(x + cx, b.x, 4), Scale(y + cy, b.y, 8)};
}

bool IsCheckable(const WindowState& w) {
    return qnhost::ClassIs(w, L"Button") || qnhost::ClassIs(w, L"CustButton");
}

// What a control of a standard class answers to its own messages.
LRESULT ControlMessage(WindowState& w, UINT msg, WPARAM wParam, LPARAM lParam) {
    // The text messages come before any class test, so every window that reaches this function
    // answers them alike. A null text pointer stores an empty string.
    switch (msg) {
        case WM_SETTEXT:
            w.text = lParam ? (const wchar_t*)lParam : L"";
            return TRUE;
        case WM_GETTEXT:
            return qnhost::CopyTextOut(w.text, (LPWSTR)lParam, (int)wParam);
        case WM_GETTEXTLENGTH:
            return (LRESULT)w.text.size();
        default:
            break;
    }
    if (qnhost::ClassIs(w, L"SysListView32")) return qnhost::ListViewMessage(w, msg, wParam, lParam);
    if (IsCheckable(w)) {
        if (msg == BM_GETCHECK) return w.check;
        if (msg == BM_SETCHECK) {
            w.check = (int)wParam;
            return 0;
        }
        return 0;
    }
    if (qnhost::ClassIs(w, L"ComboBox")) {
        // Taken before the list changes: it is therefore the index of a newly added string, and
        // after a deletion count - 1 is the number left.
        const int count = (int)w.items.size();
        switch (msg) {
            case CB_ADDSTRING:
                w.items.emplace_back(lParam ? (const wchar_t*)lParam : L"");
                return count;
            case CB_INSERTSTRING: {
                // An index of -1, or one past the end, appends.
                const int at = ((int)wParam < 0 || (int)wParam > count) ? count : (int)wParam;
                w.items.insert(w.items.begin() + at, lParam ? (const wchar_t*)lParam : L"");
                // Keeps the same item selected when a string goes in at or before it: selection 2
                // becomes 3 after an insertion at 1. With no selection, curSel is -1 and never
                // reaches at.
                if (w.curSel >= at) ++w.curSel;
                return at;
            }
            case CB_DELETESTRING: {
                const int at = (int)wParam;
                if (at < 0 || at >= count) return CB_ERR;
                w.items.erase(w.items.begin() + at);
                // Deleting the selected item clears the selection; deleting an earlier one moves
                // it down so that it still names the same item.
                if (w.curSel == at) w.curSel = -1;
                else if (w.curSel > at) --w.curSel;
                return count - 1;
            }
            case CB_RESETCONTENT:
                w.items.clear();
                w.curSel = -1;
                return 0;
            case CB_GETCOUNT:
                return count;
            case CB_GETCURSEL:
                return w.curSel;
            case CB_SETCURSEL:
                // Passing -1 is the way to clear the selection, and it returns CB_ERR just as a
                // bad index does, which also clears it.
                if ((int)wParam < 0 || (int)wParam >= count) {
                    w.curSel = -1;
                    return CB_ERR;
                }
                w.curSel = (int)wParam;
                return w.curSel;
            case CB_GETLBTEXTLEN:
                if ((int)wParam < 0 || (int)wParam >= count) return CB_ERR;
                return (LRESULT)w.items[wParam].size();
            case CB_GETLBTEXT: {
                // As on Windows: the caller's buffer must hold the whole text
                // (CB_GETLBTEXTLEN + 1); nothing limits the copy.
                if ((int)wParam < 0 || (int)wParam >= count || !lParam) return CB_ERR;
                const std::wstring& s = w.items[wParam];
                // Copies the terminator as well, though the returned length leaves it out.
                std::wmemcpy((wchar_t*)lParam, s.c_str(), s.size() + 1);
                return (LRESULT)s.size();
            }
            default:
                return 0;
        }
    }
    return 0;
}

}  // namespace

extern "C" {

HWND CreateDialogParamW(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                        LPARAM dwInitParam) {
    // Only templates named by integer resource ID are supported; a string name fails before any
    // window is created.
    if (!IS_INTRESOURCE(lpTemplateName)) return nullptr;
    const ResourceDialog* t = FindDialogTemplate(hInstance, (int)(ULONG_PTR)lpTemplateName);
    if (!t) return nullptr;
    WindowState& dlg = qnhost::CreateWindowState(hWndParent);
    dlg.templateId = t->id;
    dlg.className = L"#32770";
    dlg.text = t->caption ? t->caption : L"";
    dlg.style = t->style;
    const BaseUnits units = BaseUnitsOf(*t);
    dlg.baseUnitX = units.x;
    dlg.baseUnitY = units.y;
    // Only the template's size is used, so the dialog's rectangle starts at 0, 0.
    dlg.rect = ToPixels(0, 0, t->cx, t->cy, units);
    dlg.proc = lpDialogFunc;
    // From here on the dialog is addressed by its handle, which is also what the controls take as
    // their parent.
    const HWND hDlg = dlg.handle;
    for (int i = 0; i < t->numControls; ++i) {
        const ResourceControl& c = t->controls[i];
        WindowState& w = qnhost::CreateWindowState(hDlg);
        w.controlId = c.id;
        w.className = c.className ? c.className : L"";
        w.text = c.text ? c.text : L"";
        w.style = c.style;
        w.rect = ToPixels(c.x, c.y, c.cx, c.cy, units);
    }
    // Sent only after all the controls exist, so the procedure can find and fill them. Its return
    // value is not used.
    if (lpDialogFunc) lpDialogFunc(hDlg, WM_INITDIALOG, 0, dwInitParam);
    // The procedure may have destroyed the dialog while handling WM_INITDIALOG, so the handle is
    // checked again before it is returned.
    return IsWindow(hDlg) ? hDlg : nullptr;
}

BOOL MapDialogRect(HWND hDlg, LPRECT lpRect) {
    WindowState* d = FindWindowState(hDlg);
    // Windows that carry no base units can't convert dialog units and are refused.
    if (!d || !lpRect || d->baseUnitX <= 0) return FALSE;
    // A copy is needed because the result overwrites the input. With the 8-point base units, {7,
    // 7, 57, 21} becomes {14, 14, 114, 42}.
    const RECT r = *lpRect;
    *lpRect = ToPixels(r.left, r.top, r.right - r.left, r.bottom - r.top, {d->baseUnitX, d->baseUnitY});
    return TRUE;
}

BOOL DestroyWindow(HWND hWnd) {
    WindowState* w = FindWindowState(hWnd);
    if (!w) return FALSE;
    // The procedure runs while the window state still exists, so it can still reach its controls
    // and stored data. Afterwards the state is erased by handle, without using w again.
    if (DLGPROC proc = w->proc) proc(hWnd, WM_DESTROY, 0, 0);
    qnhost::EraseWindowState(hWnd);
    return TRUE;
}

BOOL IsWindow(HWND hWnd) { return FindWindowState(hWnd) ? TRUE : FALSE; }

HWND GetDlgItem(HWND hDlg, int nIDDlgItem) {
    WindowState* d = FindWindowState(hDlg);
    if (!d) return nullptr;
    // Searches direct children only, in their stored order, so the first of several controls with
    // the same ID wins.
    for (HWND c : d->children)
        if (WindowState* w = FindWindowState(c); w && w->controlId == nIDDlgItem) return c;
    return nullptr;
}

namespace {

bool EnumChildren(HWND parent, WNDENUMPROC fn, LPARAM lParam) {
    WindowState* p = FindWindowState(parent);
    // A parent that has gone simply ends its own branch; returning false would stop the whole
    // enumeration.
    if (!p) return true;
    const std::vector<HWND> children = p->children;  // a callback may destroy windows
    for (HWND c : children) {
        if (!FindWindowState(c)) continue;
        // Visits a window before its descendants, and a false result from the callback unwinds
        // through every level.
        if (!fn(c, lParam) || !EnumChildren(c, fn, lParam)) return false;
    }
    return true;
}

}  // namespace

BOOL EnumChildWindows(HWND hWndParent, WNDENUMPROC lpEnumFunc, LPARAM lParam) {
    if (!lpEnumFunc || !FindWindowState(hWndParent)) return FALSE;
    // The result is dropped, so the caller gets TRUE even if its callback stopped the walk early.
    EnumChildren(hWndParent, lpEnumFunc, lParam);
    return TRUE;
}

int GetDlgCtrlID(HWND hWnd) {
    WindowState* w = FindWindowState(hWnd);
    return w ? w->controlId : 0;
}

HWND GetParent(HWND hWnd) {
    WindowState* w = FindWindowState(hWnd);
    return w ? w->parent : nullptr;
}

LRESULT SendMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    WindowState* w = FindWindowState(hWnd);
    if (!w) return 0;
    // A window with a procedure gets the message there and nowhere else; the built-in control
    // answers apply only to windows without one. The call is direct, so the procedure has finished
    // when this returns.
    if (w->proc) return w->proc(hWnd, Msg, wParam, lParam);
    return ControlMessage(*w, Msg, wParam, lParam);
}

LRESULT SendDlgItemMessageW(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam, LPARAM lParam) {
    return SendMessageW(GetDlgItem(hDlg, nIDDlgItem), Msg, wParam, lParam);
}

BOOL SetWindowTextW(HWND hWnd, LPCWSTR lpString) {
    WindowState* w = FindWindowState(hWnd);
    if (!w) return FALSE;
    // Writes the stored text directly without sending WM_SETTEXT, so a window procedure is not
    // told of the change.
    w->text = lpString ? lpString : L"";
    return TRUE;
}

int GetWindowTextW(HWND hWnd, LPWSTR lpString, int nMaxCount) {
    WindowState* w = FindWindowState(hWnd);
    if (!w) {
        // An unknown window still leaves the caller a terminated empty string, provided the buffer
        // has room for it.
        if (lpString && nMaxCount > 0) lpString[0] = L'\0';
        return 0;
    }
    return qnhost::CopyTextOut(w->text, lpString, nMaxCount);
}

int GetWindowTextLengthW(HWND hWnd) {
    WindowState* w = FindWindowState(hWnd);
    return w ? (int)w->text.size() : 0;
}

BOOL SetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPCWSTR lpString) {
    return SetWindowTextW(GetDlgItem(hDlg, nIDDlgItem), lpString);
}

BOOL EnableWindow(HWND hWnd, BOOL bEnable) {
    WindowState* w = FindWindowState(hWnd);
    if (!w) return FALSE;
    // The result reports the state before the call: TRUE if the window was disabled, not whether
    // the call succeeded.
    const bool wasDisabled = !w->enabled;
    w->enabled = bEnable != FALSE;
    return wasDisabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND hWnd) {
    WindowState* w = FindWindowState(hWnd);
    return w && w->enabled ? TRUE : FALSE;
}

BOOL ShowWindow(HWND hWnd, int nCmdShow) {
    WindowState* w = FindWindowState(hWnd);
    if (!w) return FALSE;
    const bool wasVisible = w->showCmd != SW_HIDE;
    // Every command other than SW_HIDE is stored as SW_SHOW, so minimized or maximized states are
    // not kept. The return value tells whether the window was visible before.
    w->showCmd = nCmdShow == SW_HIDE ? SW_HIDE : SW_SHOW;
    return wasVisible ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND hWnd) {
    WindowState* w = FindWindowState(hWnd);
    // Looks at the window's own state only; a hidden parent does not make its children report as
    // hidden.
    return w && w->showCmd != SW_HIDE ? TRUE : FALSE;
}

BOOL GetWindowPlacement(HWND hWnd, WINDOWPLACEMENT* p) {
    WindowState* w = FindWindowState(hWnd);
    if (!w || !p) return FALSE;
    *p = WINDOWPLACEMENT{};
    p->length = sizeof(WINDOWPLACEMENT);
    p->showCmd = (UINT)w->showCmd;
    p->rcNormalPosition = w->rect;
    return TRUE;
}

BOOL SetWindowPlacement(HWND hWnd, const WINDOWPLACEMENT* p) {
    WindowState* w = FindWindowState(hWnd);
    if (!w || !p) return FALSE;
    // Counts successful placement writes, including those that change nothing.
    ++w->placementWrites;
    w->showCmd = p->showCmd == SW_HIDE ? SW_HIDE : SW_SHOW;
    w->rect = p->rcNormalPosition;
    return TRUE;
}

BOOL GetClientRect(HWND hWnd, LPRECT r) {
    WindowState* w = FindWindowState(hWnd);
    if (!w || !r) return FALSE;
    *r = RECT{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
    return TRUE;
}

BOOL InvalidateRect(HWND hWnd, const RECT*, BOOL) { return IsWindow(hWnd); }

LONG_PTR SetWindowLongPtrW(HWND hWnd, int nIndex, LONG_PTR v) {
    WindowState* w = FindWindowState(hWnd);
    if (!w) return 0;
    // Only these two slots are stored. Any other index writes nothing and returns 0, which is also
    // what a slot holding 0 returns.
    LONG_PTR* slot = nIndex == GWLP_USERDATA ? &w->userData : nIndex == DWLP_USER ? &w->dlgUser : nullptr;
    if (!slot) return 0;
    const LONG_PTR old = *slot;
    *slot = v;
    return old;
}

LONG_PTR GetWindowLongPtrW(HWND hWnd, int nIndex) {
    WindowState* w = FindWindowState(hWnd);
    if (!w) return 0;
    return nIndex == GWLP_USERDATA ? w->userData : nIndex == DWLP_USER ? w->dlgUser : 0;
}

BOOL CheckDlgButton(HWND hDlg, int id, UINT uCheck) {
    // The comma discards the message result; the return value says only whether the control
    // exists.
    return SendMessageW(GetDlgItem(hDlg, id), BM_SETCHECK, uCheck, 0), IsWindow(GetDlgItem(hDlg, id));
}

UINT IsDlgButtonChecked(HWND hDlg, int id) { return (UINT)SendMessageW(GetDlgItem(hDlg, id), BM_GETCHECK, 0, 0); }

HCURSOR LoadCursorW(HINSTANCE hInstance, LPCWSTR lpCursorName) {
    // Recorded before any check, so requests that end in a null handle are recorded too.
    qnhost::RecordCursorLoad(hInstance, lpCursorName);
    if (hInstance || !IS_INTRESOURCE(lpCursorName)) return nullptr;
    // The system cursors: one fixed handle each.
    static int cursors[2];
    const ULONG_PTR id = (ULONG_PTR)lpCursorName;
    // The addresses of the static array elements serve as distinct, non-null handles that stay the
    // same for the whole run; they are not to be read as cursor data.
    if (id == 32512) return reinterpret_cast<HCURSOR>(&cursors[0]);
    if (id == 32515) return reinterpret_cast<HCURSOR>(&cursors[1]);
    return nullptr;
}

HINSTANCE ShellExecuteW(HWND hwnd, LPCWSTR op, LPCWSTR file, LPCWSTR params, LPCWSTR dir, int show) {
    qnhost::RecordShellExecute(hwnd, op, file, params, dir, show);
    // Nothing is opened; the request is only recorded. ShellExecute signals success with a value
    // above 32, so callers see each request succeed.
    return reinterpret_cast<HINSTANCE>((uintptr_t)42);
}

}  // extern "C"
