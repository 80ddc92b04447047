// The report-style list view of the headless window model: columns, items
// with subitem texts and images, state bits with synchronous change
// notifications to the dialog, fixed-height rows and vertical scrolling.
#include <algorithm>
#include <cwchar>

#include "commctrl.h"
#include "window_model.h"

namespace qnhost {
namespace {

int Count(const WindowState& w) { return (int)w.listItems.size(); }
bool Valid(const WindowState& w, int i) { return i >= 0 && i < Count(w); }

// Returns the subitem, creating it and the ones before it when missing: asking for 3 on an item
// with one entry grows it to four. A negative index means 0. The reference lasts until the item's
// subitems are next resized.
ListSubItem& Sub(ListItem& item, int sub) {
    if (sub < 0) sub = 0;
    if ((int)item.sub.size() <= sub) item.sub.resize((size_t)sub + 1);
    return item.sub[(size_t)sub];
}

// Items from `from` on moved by `by` places (an item inserted or deleted
// before them): their selection entries move with them.
void ShiftSelected(WindowState& w, int from, int by) {
    // The entries are copied out and erased before any goes back in. With 2 and 3 selected and a
    // shift of 1, putting 3 in while the old 3 was still there would merge the two.
    std::vector<int> moved(w.listSelected.lower_bound(from), w.listSelected.end());
    w.listSelected.erase(w.listSelected.lower_bound(from), w.listSelected.end());
    for (int i : moved) w.listSelected.insert(i + by);
}

// Keeps listSelected in step with the LVIS_SELECTED bit of each item. The set is ordered, so the
// count and the next selected item are found without scanning the items.
void KeepSelected(WindowState& w, int i, UINT state) {
    if (state & LVIS_SELECTED) w.listSelected.insert(i);
    else w.listSelected.erase(i);
}

// Sends an item-state notification to the list's dialog.
void Notify(WindowState& w, UINT code, int item, UINT newState, UINT oldState) {
    NMLISTVIEW nm{};
    nm.hdr.hwndFrom = w.handle;
    nm.hdr.idFrom = (UINT_PTR)w.controlId;
    nm.hdr.code = code;
    nm.iItem = item;
    nm.iSubItem = 0;
    nm.uNewState = newState;
    nm.uOldState = oldState;
    nm.uChanged = LVIF_STATE;
    // The dialog's handler runs before this returns and may change or destroy the window, so
    // callers must not use w afterwards without looking it up. The record is on the stack and is
    // gone once the call ends.
    SendMessageW(w.parent, WM_NOTIFY, (WPARAM)w.controlId, (LPARAM)&nm);
}

// Changes the state bits of item i (-1: every item, one notification). The
// window may be gone after a notification; the handle is looked up again.
BOOL SetState(HWND h, int i, UINT state, UINT mask) {
    WindowState* w = FindWindowState(h);
    if (!w) return FALSE;
    if (i == -1) {
        // The single notification covers items in differing states, so the old state is given as
        // 0.
        Notify(*w, LVN_ITEMCHANGING, -1, state & mask, 0);
        if (!(w = FindWindowState(h))) return FALSE;
        for (ListItem& it : w->listItems) it.state = (it.state & ~mask) | (state & mask);
        if (mask & LVIS_SELECTED) {
            w->listSelected.clear();
            // The indices arrive in rising order, so the hint at the end saves a search for each
            // insertion.
            if (state & LVIS_SELECTED)
                for (int k = 0; k < Count(*w); ++k) w->listSelected.insert(w->listSelected.end(), k);
        }
        Notify(*w, LVN_ITEMCHANGED, -1, state & mask, 0);
        return TRUE;
    }
    if (!Valid(*w, i)) return FALSE;
    const UINT oldState = w->listItems[(size_t)i].state;
    // Bits outside the mask keep their value: old 3 with state 0 and mask 2 gives 1.
    const UINT newState = (oldState & ~mask) | (state & mask);
    // Setting bits that are already so sends nothing, which also lets an LVN_ITEMCHANGED handler
    // repeat the same request without starting another round.
    if (newState == oldState) return TRUE;
    Notify(*w, LVN_ITEMCHANGING, i, newState, oldState);
    // The handler may have destroyed the window or deleted items, so both the handle and the index
    // are checked again before the write.
    if (!(w = FindWindowState(h)) || !Valid(*w, i)) return FALSE;
    w->listItems[(size_t)i].state = newState;
    KeepSelected(*w, i, newState);
    Notify(*w, LVN_ITEMCHANGED, i, newState, oldState);
    return TRUE;
}

int ListWidth(const WindowState& w) { return std::max(0, (int)(w.rect.right - w.rect.left)); }

}  // namespace

// Handles one list message; messages not listed return 0. State changes go through SetState by
// handle, because their notifications can destroy the window behind w, so those cases return its
// result at once and do not touch w again.
LRESULT ListViewMessage(WindowState& w, UINT msg, WPARAM wParam, LPARAM lParam) {
    const HWND h = w.handle;
    switch (msg) {
        case LVM_SETBKCOLOR:
            w.listBk = (COLORREF)lParam;
            return TRUE;
        case LVM_SETTEXTBKCOLOR:
            w.listTextBk = (COLORREF)lParam;
            return TRUE;
        case LVM_SETTEXTCOLOR:
            w.listText = (COLORREF)lParam;
            return TRUE;
        case LVM_SETOUTLINECOLOR: {
            const COLORREF old = w.listOutline;
            w.listOutline = (COLORREF)lParam;
            return (LRESULT)old;
        }
        case LVM_SETSELECTIONMARK: {
            const int old = w.listSelectionMark;
            w.listSelectionMark = (int)lParam;
            return old;
        }
        case LVM_SETEXTENDEDLISTVIEWSTYLE: {
            const DWORD old = w.listExStyle;
            // wParam names the style bits to change and 0 means all of them: old 0x21 with mask
            // 0x20 and value 0 leaves 0x01.
            const DWORD mask = wParam ? (DWORD)wParam : 0xFFFFFFFFu;
            w.listExStyle = (old & ~mask) | ((DWORD)lParam & mask);
            return (LRESULT)old;
        }
        case LVM_GETEXTENDEDLISTVIEWSTYLE:
            return (LRESULT)w.listExStyle;
        case LVM_SETIMAGELIST: {
            // One image list is kept, the small one. The previous handle goes back to the caller
            // and is not destroyed here.
            if (wParam != LVSIL_SMALL) return 0;
            HIMAGELIST old = w.listSmallImages;
            w.listSmallImages = (HIMAGELIST)lParam;
            return (LRESULT)old;
        }
        case LVM_GETIMAGELIST:
            return wParam == LVSIL_SMALL ? (LRESULT)w.listSmallImages : 0;
        case LVM_INSERTCOLUMNW: {
            const auto* c = (const LVCOLUMNW*)lParam;
            if (!c) return -1;
            // Positions outside the list are pulled to its ends: with three columns, 99 appends at
            // 3, and that real index is what the caller gets back.
            const int at = std::clamp((int)wParam, 0, (int)w.listColumns.size());
            ListColumn col;
            if (c->mask & LVCF_WIDTH) col.width = c->cx;
            if ((c->mask & LVCF_TEXT) && c->pszText) col.text = c->pszText;
            w.listColumns.insert(w.listColumns.begin() + at, col);
            return at;
        }
        case LVM_GETCOLUMNWIDTH:
            // The index is tested as an int, so a wParam of -1 fails the lower bound instead of
            // becoming a huge index.
            return (int)wParam >= 0 && (int)wParam < (int)w.listColumns.size() ? w.listColumns[wParam].width : 0;
        case LVM_SETCOLUMNWIDTH:
            if ((int)wParam < 0 || (int)wParam >= (int)w.listColumns.size()) return FALSE;
            // The width is in the low word of lParam; the high word is ignored.
            w.listColumns[wParam].width = (int)(short)LOWORD(lParam);
            return TRUE;
        // Covers all rows from the origin, including those scrolled out of sight, so the scroll
        // offset plays no part.
        case LVM_GETVIEWRECT: {
            auto* r = (RECT*)lParam;
            if (!r) return FALSE;
            *r = RECT{0, 0, ListWidth(w), Count(w) * kListRowHeight};
            return TRUE;
        }
        case LVM_GETITEMCOUNT:
            return Count(w);
        case LVM_INSERTITEMW: {
            const auto* it = (const LVITEMW*)lParam;
            if (!it) return -1;
            const int at = std::clamp(it->iItem, 0, Count(w));
            ListItem item;
            // Fields not named in the mask keep the item's defaults. A state given here is stored
            // without notifying the dialog.
            if ((it->mask & LVIF_TEXT) && it->pszText) item.sub[0].text = it->pszText;
            if (it->mask & LVIF_IMAGE) item.sub[0].image = it->iImage;
            if (it->mask & LVIF_PARAM) item.param = it->lParam;
            if (it->mask & LVIF_STATE) item.state = it->state & it->stateMask;
            // Read now because the item is moved from on the next line.
            const UINT state = item.state;
            w.listItems.insert(w.listItems.begin() + at, std::move(item));
            // The later entries must move before the new one is recorded, or the new entry would
            // be shifted too. Inserting an unselected item at 2 turns the selection 2, 5 into 3,
            // 6.
            ShiftSelected(w, at, 1);
            KeepSelected(w, at, state);
            return at;
        }
        case LVM_SETITEMW: {
            const auto* it = (const LVITEMW*)lParam;
            if (!it || !Valid(w, it->iItem)) return FALSE;
            ListSubItem& s = Sub(w.listItems[(size_t)it->iItem], it->iSubItem);
            if (it->mask & LVIF_TEXT) s.text = it->pszText ? it->pszText : L"";
            if (it->mask & LVIF_IMAGE) s.image = it->iImage;
            // The parameter and the state belong to the whole item, so they are taken when subitem
            // 0 is addressed and ignored for the others.
            if ((it->mask & LVIF_PARAM) && it->iSubItem == 0) w.listItems[(size_t)it->iItem].param = it->lParam;
            // Done last, since the notifications may invalidate w and s. The index has passed
            // Valid, so SetState's -1 for every item cannot be reached from this message.
            if ((it->mask & LVIF_STATE) && it->iSubItem == 0) return SetState(h, it->iItem, it->state, it->stateMask);
            return TRUE;
        }
        case LVM_SETITEMTEXTW: {
            const auto* it = (const LVITEMW*)lParam;
            if (!it || !Valid(w, (int)wParam)) return FALSE;
            // A missing subitem is created, and a null text clears it.
            Sub(w.listItems[wParam], it->iSubItem).text = it->pszText ? it->pszText : L"";
            return TRUE;
        }
        case LVM_GETITEMW: {
            auto* it = (LVITEMW*)lParam;
            if (!it || !Valid(w, it->iItem)) return FALSE;
            ListItem& item = w.listItems[(size_t)it->iItem];
            // A copy, with defaults for a subitem that does not exist, so reading does not grow
            // the item as Sub would.
            const ListSubItem s = it->iSubItem >= 0 && it->iSubItem < (int)item.sub.size()
                                      ? item.sub[(size_t)it->iSubItem]
                                      : ListSubItem{};
            if (it->mask & LVIF_TEXT) CopyTextOut(s.text, it->pszText, it->cchTextMax);
            if (it->mask & LVIF_IMAGE) it->iImage = s.image;
            if (it->mask & LVIF_PARAM) it->lParam = item.param;
            if (it->mask & LVIF_STATE) it->state = item.state & it->stateMask;
            return TRUE;
        }
        case LVM_GETITEMTEXTW: {
            auto* it = (LVITEMW*)lParam;
            if (!it || !Valid(w, (int)wParam)) return 0;
            ListItem& item = w.listItems[wParam];
            if (it->iSubItem < 0 || it->iSubItem >= (int)item.sub.size()) return CopyTextOut(L"", it->pszText, it->cchTextMax);
            return CopyTextOut(item.sub[(size_t)it->iSubItem].text, it->pszText, it->cchTextMax);
        }
        case LVM_DELETEITEM:
            if (!Valid(w, (int)wParam)) return FALSE;
            w.listItems.erase(w.listItems.begin() + (int)wParam);
            // The deleted item's own entry goes first, then the later ones move down: deleting 2
            // from the selection 2, 3 leaves 2, which is the former item 3.
            w.listSelected.erase((int)wParam);
            ShiftSelected(w, (int)wParam + 1, -1);
            return TRUE;
        case LVM_DELETEALLITEMS:
            w.listItems.clear();
            w.listSelected.clear();
            return TRUE;
        case LVM_SETITEMSTATE: {
            const auto* it = (const LVITEMW*)lParam;
            if (!it) return FALSE;
            // Here an index of -1 is passed on and changes every item.
            return SetState(h, (int)wParam, it->state, it->stateMask);
        }
        case LVM_GETITEMSTATE:
            return Valid(w, (int)wParam) ? (LRESULT)(w.listItems[wParam].state & (UINT)lParam) : 0;
        case LVM_GETSELECTEDCOUNT:
            return (LRESULT)w.listSelected.size();
        case LVM_GETNEXTITEM: {
            // The search starts after wParam, so -1 starts at the first item. With 2 and 5
            // selected, asking from 2 gives 5 and asking from 5 gives -1.
            const int next = std::max(0, (int)wParam + 1);
            if (!(lParam & LVNI_SELECTED)) return next < Count(w) ? next : -1;
            const auto it = w.listSelected.lower_bound(next);
            return it == w.listSelected.end() ? -1 : *it;
        }
        case LVM_GETITEMRECT: {
            auto* r = (RECT*)lParam;
            if (!r || !Valid(w, (int)wParam)) return FALSE;
            // Relative to the visible area, so rows scrolled off the top get a negative value. The
            // width is the sum of the columns, not the width of the window.
            const int top = (int)wParam * kListRowHeight - w.listScrollY;
            int width = 0;
            for (const ListColumn& c : w.listColumns) width += c.width;
            *r = RECT{0, top, width, top + kListRowHeight};
            return TRUE;
        }
        case LVM_GETITEMPOSITION: {
            auto* p = (POINT*)lParam;
            if (!p || !Valid(w, (int)wParam)) return FALSE;
            *p = POINT{0, (int)wParam * kListRowHeight - w.listScrollY};
            return TRUE;
        }
        case LVM_SCROLL: {
            // The furthest offset is the part of the content that does not fit: 500 of content in
            // a window 200 high allows 300, so scrolling by 100 from 250 stops at 300. When
            // everything fits, it is 0 and the list stays at the top.
            const int most = std::max(0, Count(w) * kListRowHeight - (int)(w.rect.bottom - w.rect.top));
            w.listScrollY = std::clamp(w.listScrollY + (int)lParam, 0, most);
            return TRUE;
        }
        default:
            return 0;
    }
}

}  // namespace qnhost
