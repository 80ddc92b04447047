// The host side of the headless window model: what a user would see of a
// window (tests and the dialog driver read it), and the custom controls'
// state that has no Win32 query.
#pragma once
#include <string>
#include <vector>
#include "commctrl.h"
#include "win_types.h"

namespace qnhost {

struct WindowInfo {
    bool alive = false;
    HWND parent = nullptr;
    int controlId = 0;
    int templateId = 0;          // dialogs made from a template
    std::wstring className;
    std::wstring text;
    DWORD style = 0;
    bool enabled = false;
    int showCmd = 0;             // SW_SHOW or SW_HIDE
    int placementWrites = 0;     // SetWindowPlacement calls
    int check = 0;               // buttons, check boxes, custom buttons
    int buttonType = 0;          // custom buttons: CBT_PUSH or CBT_CHECK
    COLORREF highlight = 0;      // custom buttons
    std::wstring tooltip;        // custom buttons (empty: none)
    float spinnerValue = 0.0f;   // spinners
    std::vector<std::wstring> items;  // combo boxes
    int curSel = -1;             // combo boxes
    RECT rect{};                 // in the parent's client area, pixels
    HWND linkedEdit = nullptr;   // spinners: the edit that shows the value
    bool integerSpinner = false; // spinners: whole numbers
};

// What a list view holds and shows.
struct ListViewInfo {
    struct Item {
        std::vector<std::wstring> text;  // per column (subitem)
        std::vector<int> image;          // per column; -1: none
        UINT state = 0;
    };
    std::vector<Item> items;
    std::vector<int> columnWidths;
    HIMAGELIST smallImages = nullptr;
    COLORREF background = 0, textBackground = 0, textColour = 0;
    int scrollY = 0;      // pixels scrolled down
    int rowHeight = 0;    // pixels
};

QN_HOST_EXPORT WindowInfo QueryWindow(HWND hWnd);
// The items of a list view (empty for any other window).
QN_HOST_EXPORT ListViewInfo QueryListView(HWND hWnd);
// The live child windows of a window, in creation order.
QN_HOST_EXPORT std::vector<HWND> ChildWindows(HWND hWnd);
// Number of live windows (leak checks).
QN_HOST_EXPORT int LiveWindowCount();

}  // namespace qnhost
