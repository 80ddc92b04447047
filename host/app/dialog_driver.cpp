/*
 * Acts on rollout dialogs by sending them the window messages that a user's input would lead to.
 * Dialog and control are looked up again from their ids on each call, so no window handle is kept
 * in between. A click, a combo choice or a list press first checks the control's state, then
 * changes the control, and only then notifies the dialog, so a handler that reads the control back
 * finds the new state. SendMessageW returns after the handler has run, so its effects can be
 * checked at once.
 */
#include "dialog_driver.h"

#include "commctrl.h"
#include "custcont.h"
#include "host_core.h"
#include "windows.h"

namespace qnhost {
namespace {

// The low four bits of a button's style hold its kind as a number, not as flags, so they are
// masked out and compared whole: 0x50010009 & 0x0F gives 0x09, an auto radio button.
constexpr DWORD kButtonTypeMask = 0x0F;
constexpr DWORD kAutoCheckBox = 0x03;
constexpr DWORD kAuto3State = 0x06;
constexpr DWORD kAutoRadio = 0x09;

bool Usable(const WindowInfo& w) { return w.alive && w.enabled && w.showCmd != SW_HIDE; }

}  // namespace

HWND DialogDriver::Dialog(int templateId) const { return FindRolloutDialog(templateId); }

HWND DialogDriver::Control(int templateId, int controlId) const { return GetDlgItem(Dialog(templateId), controlId); }

DialogDriver::PanelInfo DialogDriver::Panel(int templateId) const {
    PanelInfo p;
    IRollupWindow* r = GetCommandPanelRollup();
    p.index = r->GetPanelIndex(Dialog(templateId));
    // The title and state calls below need a real index, so a rollout without a panel goes back
    // with the defaults.
    if (p.index < 0) return p;
    p.title = r->GetPanelTitle(p.index);
    p.open = r->IsPanelOpen(p.index) != FALSE;
    p.hidden = IsRollupPanelHidden(p.index);
    return p;
}

WindowInfo DialogDriver::Read(int templateId, int controlId) const {
    return QueryWindow(Control(templateId, controlId));
}

bool DialogDriver::Click(int templateId, int controlId) const {
    HWND ctrl = Control(templateId, controlId);
    const WindowInfo w = QueryWindow(ctrl);
    if (!Usable(w)) return false;
    if (w.className == L"Button") {
        const DWORD type = w.style & kButtonTypeMask;
        if (type == kAutoCheckBox || type == kAuto3State)
            SendMessageW(ctrl, BM_SETCHECK, w.check ? BST_UNCHECKED : BST_CHECKED, 0);
        else if (type == kAutoRadio)
            SendMessageW(ctrl, BM_SETCHECK, BST_CHECKED, 0);
    } else if (w.className == L"CustButton" && w.buttonType == CBT_CHECK) {
        if (ICustButton* b = GetICustButton(ctrl)) {
            b->SetCheck(!b->IsChecked());
            ReleaseICustButton(b);
        }
    }
    SendMessageW(Dialog(templateId), WM_COMMAND, MAKEWPARAM(controlId, BN_CLICKED), (LPARAM)ctrl);
    return true;
}

bool DialogDriver::ChooseComboItem(int templateId, int controlId, int index) const {
    HWND ctrl = Control(templateId, controlId);
    const WindowInfo w = QueryWindow(ctrl);
    // With three items the indices 0 to 2 pass; -1, which CB_SETCURSEL would take as clearing the
    // selection, does not.
    if (!Usable(w) || index < 0 || index >= (int)w.items.size()) return false;
    SendMessageW(ctrl, CB_SETCURSEL, (WPARAM)index, 0);
    // CB_SETCURSEL by itself sends no CBN_SELCHANGE, so the dialog has to be told here.
    SendMessageW(Dialog(templateId), WM_COMMAND, MAKEWPARAM(controlId, CBN_SELCHANGE), (LPARAM)ctrl);
    return true;
}

bool DialogDriver::SetSpinner(int templateId, int controlId, float value) const {
    HWND ctrl = Control(templateId, controlId);
    if (!Usable(QueryWindow(ctrl))) return false;
    ISpinnerControl* s = GetISpinner(ctrl);
    if (!s) return false;
    // TRUE makes the spinner notify the dialog itself, hence no WM_COMMAND here.
    s->SetValue(value, TRUE);
    ReleaseISpinner(s);
    return true;
}

INT_PTR DialogDriver::Send(int templateId, UINT msg, WPARAM wParam, LPARAM lParam) const {
    return (INT_PTR)SendMessageW(Dialog(templateId), msg, wParam, lParam);
}

namespace {

void ListNotify(HWND dlg, HWND list, int controlId, UINT code, int item, INT_PTR* result) {
    NMLISTVIEW nm{};
    nm.hdr.hwndFrom = list;
    nm.hdr.idFrom = (UINT_PTR)controlId;
    nm.hdr.code = code;
    nm.iItem = item;
    const INT_PTR r = (INT_PTR)SendMessageW(dlg, WM_NOTIFY, (WPARAM)controlId, (LPARAM)&nm);
    if (result) *result = r;
}

bool PressListItem(HWND list, int item, bool extend) {
    const WindowInfo w = QueryWindow(list);
    if (!Usable(w)) return false;
    const int count = (int)SendMessageW(list, LVM_GETITEMCOUNT, 0, 0);
    LVITEMW st{};
    // Only the selected bit is in the mask, so focus and other item states stay as they are. The
    // state is still 0 here, which deselects.
    st.stateMask = LVIS_SELECTED;
    if (!extend)
        for (int i = 0; i < count; ++i)
            if (i != item) SendMessageW(list, LVM_SETITEMSTATE, (WPARAM)i, (LPARAM)&st);
    if (item >= 0 && item < count) {
        const bool wasSelected = SendMessageW(list, LVM_GETITEMSTATE, (WPARAM)item, LVIS_SELECTED) != 0;
        // With extend, a press on a selected item takes it out of the selection; without it, the
        // item ends up selected whatever it was before.
        st.state = extend && wasSelected ? 0 : LVIS_SELECTED;
        SendMessageW(list, LVM_SETITEMSTATE, (WPARAM)item, (LPARAM)&st);
    }
    return true;
}

}  // namespace

bool DialogDriver::ClickListItem(int templateId, int controlId, int item, bool extend) const {
    HWND list = Control(templateId, controlId);
    if (!PressListItem(list, item, extend)) return false;
    ListNotify(Dialog(templateId), list, controlId, NM_CLICK, item, nullptr);
    return true;
}

bool DialogDriver::DoubleClickListItem(int templateId, int controlId, int item) const {
    HWND list = Control(templateId, controlId);
    if (!PressListItem(list, item, false)) return false;
    INT_PTR r = 0;
    ListNotify(Dialog(templateId), list, controlId, NM_DBLCLK, item, &r);
    // False means either an unusable list or a dialog that answered 0.
    return r != 0;
}

INT_PTR DialogDriver::HoverListItem(int templateId, int controlId, int item) const {
    INT_PTR r = 0;
    ListNotify(Dialog(templateId), Control(templateId, controlId), controlId, LVN_HOTTRACK, item, &r);
    return r;
}

bool DialogDriver::PickInViewport(INode* node) const { return HostCore::Get().ClickViewport(node) != FALSE; }

bool DialogDriver::RightClickViewport() const { return HostCore::Get().RightClickViewport() != FALSE; }

}  // namespace qnhost
