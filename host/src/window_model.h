// The headless window model behind user32: every window's state, by handle.
// Handles come from a counter and are never reused; a destroyed window is
// gone from the table, so every call on it finds nothing.
#pragma once
#include <set>
#include <string>
#include <vector>
#include "commctrl.h"

namespace qnhost {

struct ListSubItem {
    std::wstring text;
    int image = -1;
};

struct ListItem {
    std::vector<ListSubItem> sub{1};
    UINT state = 0;
    LPARAM param = 0;
};

struct ListColumn {
    int width = 0;
    std::wstring text;
};

struct WindowState {
    HWND handle = nullptr;
    HWND parent = nullptr;
    int controlId = 0;
    int templateId = 0;
    std::wstring className;
    std::wstring text;
    DWORD style = 0;
    bool enabled = true;
    int showCmd = SW_SHOW;
    int placementWrites = 0;
    RECT rect{};
    // Dialogs: the base units of the template's font (pixels per 4
    // horizontal and per 8 vertical dialog units).
    int baseUnitX = 0, baseUnitY = 0;
    DLGPROC proc = nullptr;
    LONG_PTR userData = 0;
    LONG_PTR dlgUser = 0;
    std::vector<HWND> children;
    // Buttons, check boxes and custom buttons.
    int check = 0;
    int buttonType = 0;
    COLORREF highlight = 0;
    std::wstring tooltip;
    // Spinners.
    float spinnerValue = 0.0f;
    float spinnerMin = -1e30f, spinnerMax = 1e30f;
    HWND spinnerEdit = nullptr;  // the edit a parameter map shows the value in
    bool spinnerInteger = false;
    // Combo boxes.
    std::vector<std::wstring> items;
    int curSel = -1;
    // List views.
    std::vector<ListItem> listItems;
    // The indices of the selected items, in step with their state bits, so
    // that the selected count and the next selected item need no scan.
    std::set<int> listSelected;
    std::vector<ListColumn> listColumns;
    DWORD listExStyle = 0;
    HIMAGELIST listSmallImages = nullptr;
    COLORREF listBk = 0, listTextBk = 0, listText = 0, listOutline = 0;
    int listSelectionMark = -1;
    int listScrollY = 0;
};

// Height of a list-view row in pixels.
constexpr int kListRowHeight = 16;

// A list view's own messages.
LRESULT ListViewMessage(WindowState& w, UINT msg, WPARAM wParam, LPARAM lParam);

// The live window with this handle, or null. The pointer is valid until the
// window is destroyed.
WindowState* FindWindowState(HWND hWnd);
// A new window; its handle is fresh.
WindowState& CreateWindowState(HWND parent);
// Removes the window and its children (no messages).
void EraseWindowState(HWND hWnd);

bool ClassIs(const WindowState& w, const wchar_t* name);

// Copies at most max - 1 characters of s and a terminator into out;
// answers the characters copied (nothing for a null or empty buffer).
int CopyTextOut(const std::wstring& s, wchar_t* out, int max);

}  // namespace qnhost
