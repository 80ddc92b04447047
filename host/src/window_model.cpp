/*
 * Keeps one process-wide table of windows, and creation, lookup, removal and state queries all go
 * through it. A handle is resolved by FindWindowState, and a miss means there is no such window.
 * Parent and child links are stored as handles, not pointers, so each use looks the window up
 * again. The query functions copy state into value structures that stay usable after the window is
 * erased. The table takes no lock.
 */
#include "window_model.h"

#include <map>
#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <memory>

#include "host_windows.h"

namespace qnhost {
namespace {

struct Table {
    // The table owns each state: erasing an entry destroys it and ends every pointer
    // FindWindowState gave out for it.
    std::map<HWND, std::unique_ptr<WindowState>> windows;
    uintptr_t serial = 0;
};

Table& Windows() {
    static Table t;
    return t;
}

}  // namespace

WindowState* FindWindowState(HWND hWnd) {
    if (!hWnd) return nullptr;
    auto& w = Windows().windows;
    auto it = w.find(hWnd);
    return it == w.end() ? nullptr : it->second.get();
}

// The serial is raised before use, so the first handle is 0x7e5700000003 and the next
// 0x7e5700000005; the step of 2 keeps them odd.
WindowState& CreateWindowState(HWND parent) {
    Table& t = Windows();
    // Odd addresses far from any heap object: never dereferenced, never reused.
    HWND h = reinterpret_cast<HWND>((uintptr_t)0x7e5700000001ull + 2 * (++t.serial));
    auto s = std::make_unique<WindowState>();
    s->handle = h;
    s->parent = parent;
    // Taken before the move, which empties s but leaves the state at the same address.
    WindowState& ref = *s;
    t.windows.emplace(h, std::move(s));
    // A null or unknown parent still gives a window, but no child list names it.
    if (WindowState* p = FindWindowState(parent)) p->children.push_back(h);
    return ref;
}

void EraseWindowState(HWND hWnd) {
    WindowState* w = FindWindowState(hWnd);
    if (!w) return;
    // A copy, because each recursive call removes its own handle from this window's list and would
    // upset a loop over the original.
    const std::vector<HWND> children = w->children;
    for (HWND c : children) EraseWindowState(c);
    if (WindowState* p = FindWindowState(w->parent)) std::erase(p->children, hWnd);
    // Must come last: it frees w, whose parent handle the line above still reads.
    Windows().windows.erase(hWnd);
}

bool ClassIs(const WindowState& w, const wchar_t* name) {
    if (w.className.size() != std::wcslen(name)) return false;
    for (size_t i = 0; i < w.className.size(); ++i)
        if (w.className[i] != name[i] && std::towlower(w.className[i]) != std::towlower(name[i])) return false;
    return true;
}

int CopyTextOut(const std::wstring& s, wchar_t* out, int max) {
    if (!out || max <= 0) return 0;
    // One place is kept for the terminator: 10 characters with max 4 copy 3, and out[3] ends the
    // string.
    const int n = std::min<int>((int)s.size(), max - 1);
    std::wmemcpy(out, s.data(), (size_t)n);
    out[n] = L'\0';
    return n;
}

WindowInfo QueryWindow(HWND hWnd) {
    WindowInfo info;
    const WindowState* w = FindWindowState(hWnd);
    if (!w) return info;
    info.alive = true;
    info.parent = w->parent;
    info.controlId = w->controlId;
    info.templateId = w->templateId;
    info.className = w->className;
    info.text = w->text;
    info.style = w->style;
    info.enabled = w->enabled;
    info.showCmd = w->showCmd;
    info.placementWrites = w->placementWrites;
    info.check = w->check;
    info.buttonType = w->buttonType;
    info.highlight = w->highlight;
    info.tooltip = w->tooltip;
    info.spinnerValue = w->spinnerValue;
    info.items = w->items;
    info.curSel = w->curSel;
    info.rect = w->rect;
    info.linkedEdit = w->spinnerEdit;
    info.integerSpinner = w->spinnerInteger;
    return info;
}

ListViewInfo QueryListView(HWND hWnd) {
    ListViewInfo info;
    const WindowState* w = FindWindowState(hWnd);
    // A window of another class gets the same default result as an unknown handle.
    if (!w || !ClassIs(*w, L"SysListView32")) return info;
    info.items.reserve(w->listItems.size());
    for (const ListItem& it : w->listItems) {
        ListViewInfo::Item item;
        for (const ListSubItem& s : it.sub) {
            item.text.push_back(s.text);
            item.image.push_back(s.image);
        }
        item.state = it.state;
        info.items.push_back(std::move(item));
    }
    for (const ListColumn& c : w->listColumns) info.columnWidths.push_back(c.width);
    info.smallImages = w->listSmallImages;
    info.background = w->listBk;
    info.textBackground = w->listTextBk;
    info.textColour = w->listText;
    info.scrollY = w->listScrollY;
    info.rowHeight = kListRowHeight;
    return info;
}

std::vector<HWND> ChildWindows(HWND hWnd) {
    const WindowState* w = FindWindowState(hWnd);
    return w ? w->children : std::vector<HWND>{};
}

int LiveWindowCount() { return (int)Windows().windows.size(); }

}  // namespace qnhost
