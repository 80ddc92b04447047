// user32: windows, dialogs made from templates, messages and the standard
// controls the plug-in's dialogs hold (buttons, check boxes, combo boxes,
// static texts). Windows live in the host's headless window model: messages
// are delivered synchronously to the window's dialog procedure, handles are
// never reused, and every call on a null or destroyed window does nothing and
// answers 0.
#pragma once
#include "module_resources.h"
#include "win_types.h"
#include "win_user32.h"

typedef INT_PTR(CALLBACK* DLGPROC)(HWND, UINT, WPARAM, LPARAM);

// Messages.
#define WM_DESTROY 0x0002
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_ERASEBKGND 0x0014
#define WM_NOTIFY 0x004E
#define WM_NCPAINT 0x0085
#define WM_INITDIALOG 0x0110
#define WM_COMMAND 0x0111
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_PRINTCLIENT 0x0318
#define WM_USER 0x0400

// Buttons and check boxes.
#define BN_CLICKED 0
#define BM_GETCHECK 0x00F0
#define BM_SETCHECK 0x00F1
#define BST_UNCHECKED 0
#define BST_CHECKED 1

// Combo boxes.
#define CB_ERR (-1)
#define CB_ADDSTRING 0x0143
#define CB_DELETESTRING 0x0144
#define CB_GETCOUNT 0x0146
#define CB_GETCURSEL 0x0147
#define CB_GETLBTEXT 0x0148
#define CB_GETLBTEXTLEN 0x0149
#define CB_INSERTSTRING 0x014A
#define CB_RESETCONTENT 0x014B
#define CB_SETCURSEL 0x014E
#define CBN_SELCHANGE 1

// Show commands.
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOW 5

#ifndef IDCANCEL
#define IDCANCEL 2
#endif

// Standard cursors.
#define IDC_ARROW MAKEINTRESOURCEW(32512)
#define IDC_CROSS MAKEINTRESOURCEW(32515)

#define GWLP_USERDATA (-21)
#define DWLP_USER 16

typedef struct tagWINDOWPLACEMENT {
    UINT length;
    UINT flags;
    UINT showCmd;
    POINT ptMinPosition;
    POINT ptMaxPosition;
    RECT rcNormalPosition;
} WINDOWPLACEMENT;

// The header of every WM_NOTIFY.
typedef struct tagNMHDR {
    HWND hwndFrom;
    UINT_PTR idFrom;
    UINT code;
} NMHDR, *LPNMHDR;

extern "C" {
// A modeless dialog from template lpTemplateName of module hInstance: one
// child window per control of the template, then WM_INITDIALOG with lParam.
// Null when the module has no such template.
QN_HOST_EXPORT HWND WINAPI CreateDialogParamW(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent,
                                              DLGPROC lpDialogFunc, LPARAM dwInitParam);
// Sends WM_DESTROY to the dialog procedure, then destroys the window and its
// children; their handles stay dead.
QN_HOST_EXPORT BOOL WINAPI DestroyWindow(HWND hWnd);
QN_HOST_EXPORT BOOL WINAPI IsWindow(HWND hWnd);
QN_HOST_EXPORT HWND WINAPI GetDlgItem(HWND hDlg, int nIDDlgItem);
QN_HOST_EXPORT int WINAPI GetDlgCtrlID(HWND hWnd);
// Calls lpEnumFunc for every child of hWndParent in creation order, each
// child's own children right after it, until it answers FALSE.
typedef BOOL(CALLBACK* WNDENUMPROC)(HWND, LPARAM);
QN_HOST_EXPORT BOOL WINAPI EnumChildWindows(HWND hWndParent, WNDENUMPROC lpEnumFunc, LPARAM lParam);
QN_HOST_EXPORT HWND WINAPI GetParent(HWND hWnd);
QN_HOST_EXPORT LRESULT WINAPI SendMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
QN_HOST_EXPORT LRESULT WINAPI SendDlgItemMessageW(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam, LPARAM lParam);
// NULL text clears the window's text.
QN_HOST_EXPORT BOOL WINAPI SetWindowTextW(HWND hWnd, LPCWSTR lpString);
QN_HOST_EXPORT int WINAPI GetWindowTextW(HWND hWnd, LPWSTR lpString, int nMaxCount);
QN_HOST_EXPORT int WINAPI GetWindowTextLengthW(HWND hWnd);
QN_HOST_EXPORT BOOL WINAPI SetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPCWSTR lpString);
QN_HOST_EXPORT BOOL WINAPI EnableWindow(HWND hWnd, BOOL bEnable);
QN_HOST_EXPORT BOOL WINAPI IsWindowEnabled(HWND hWnd);
QN_HOST_EXPORT BOOL WINAPI ShowWindow(HWND hWnd, int nCmdShow);
QN_HOST_EXPORT BOOL WINAPI IsWindowVisible(HWND hWnd);
QN_HOST_EXPORT BOOL WINAPI GetWindowPlacement(HWND hWnd, WINDOWPLACEMENT* lpwndpl);
QN_HOST_EXPORT BOOL WINAPI SetWindowPlacement(HWND hWnd, const WINDOWPLACEMENT* lpwndpl);
QN_HOST_EXPORT BOOL WINAPI GetClientRect(HWND hWnd, LPRECT lpRect);
// Converts a rectangle in dialog units to pixels with the base units of the
// dialog's template font; FALSE for a window that is not a dialog.
QN_HOST_EXPORT BOOL WINAPI MapDialogRect(HWND hDlg, LPRECT lpRect);
QN_HOST_EXPORT BOOL WINAPI InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase);
QN_HOST_EXPORT LONG_PTR WINAPI SetWindowLongPtrW(HWND hWnd, int nIndex, LONG_PTR dwNewLong);
QN_HOST_EXPORT LONG_PTR WINAPI GetWindowLongPtrW(HWND hWnd, int nIndex);
QN_HOST_EXPORT BOOL WINAPI CheckDlgButton(HWND hDlg, int nIDButton, UINT uCheck);
QN_HOST_EXPORT UINT WINAPI IsDlgButtonChecked(HWND hDlg, int nIDButton);
// The system's cursors load with a null module; a module of the plug-in has
// no cursor resources, so its loads answer null. Every load is recorded.
QN_HOST_EXPORT HCURSOR WINAPI LoadCursorW(HINSTANCE hInstance, LPCWSTR lpCursorName);
}

#define SendMessage SendMessageW
#define SendDlgItemMessage SendDlgItemMessageW
#define SetWindowText SetWindowTextW
#define GetWindowText GetWindowTextW
#define SetDlgItemText SetDlgItemTextW
#define CreateDialogParam CreateDialogParamW
#define LoadCursor LoadCursorW
#define SetWindowLongPtr SetWindowLongPtrW
#define GetWindowLongPtr GetWindowLongPtrW
