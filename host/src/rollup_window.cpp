// The command panel's rollup window: panels of rollout dialogs with a title,
// an open state and a hidden state; the whole window can be hidden.
#include "rollup_window.h"

#include <algorithm>

#include "host_rollups.h"

namespace qnhost {

// Keeps panels in a vector and addresses them by position, through one process-wide window created
// on first use. Per-panel calls go through At, which turns a bad index into null; setters then do
// nothing and getters return null, an empty title or false. Hiding only sets flags, separately for
// window and panel; no dialog is touched here.
RollupWindow& CommandPanelRollup() {
    static RollupWindow w;
    return w;
}

IRollupWindow* GetCommandPanelRollup() { return &CommandPanelRollup(); }

RollupState GetCommandPanelRollupState() {
    RollupState s;
    s.hidden = CommandPanelRollup().WindowHidden();
    s.hideCalls = CommandPanelRollup().HideCalls();
    return s;
}

bool IsRollupPanelHidden(int index) { return CommandPanelRollup().PanelHidden(index); }

void RollupWindow::Show() { hidden_ = false; }
void RollupWindow::Hide() {
    hidden_ = true;
    // Counts calls, not changes: hiding a hidden window adds one too.
    ++hideCalls_;
}
void RollupWindow::Show(int index) {
    if (Panel* p = At(index)) p->hidden = false;
}
void RollupWindow::Hide(int index) {
    if (Panel* p = At(index)) p->hidden = true;
}
HWND RollupWindow::GetPanelDlg(int index) {
    Panel* p = At(index);
    return p ? p->dlg : nullptr;
}
int RollupWindow::GetNumPanels() { return (int)panels_.size(); }
int RollupWindow::GetPanelIndex(HWND hWnd) {
    // Without this test, null would match a panel whose dialog is null.
    if (!hWnd) return -1;
    for (size_t i = 0; i < panels_.size(); ++i)
        if (panels_[i].dlg == hWnd) return (int)i;
    return -1;
}
void RollupWindow::SetPanelTitle(int index, const MCHAR* title) {
    if (Panel* p = At(index)) p->title = MSTR(title ? title : L"");
}
MSTR RollupWindow::GetPanelTitle(int index) {
    Panel* p = At(index);
    return p ? p->title : MSTR();
}
void RollupWindow::SetPanelOpen(int index, BOOL isOpen, BOOL) {
    if (Panel* p = At(index)) p->open = isOpen != FALSE;
}
BOOL RollupWindow::IsPanelOpen(int index) {
    Panel* p = At(index);
    return p && p->open ? TRUE : FALSE;
}

int RollupWindow::AddPanel(HWND dlg, const MSTR& title, bool open) {
    // The returned index holds until an earlier panel goes: removing panel 0 of 3 turns index 2
    // into 1.
    panels_.push_back(Panel{dlg, title, open, false});
    return (int)panels_.size() - 1;
}

void RollupWindow::RemovePanel(HWND dlg) {
    std::erase_if(panels_, [dlg](const Panel& p) { return p.dlg == dlg; });
}

void RollupWindow::SetPanelDlg(int index, HWND dlg) {
    if (Panel* p = At(index)) p->dlg = dlg;
}

bool RollupWindow::PanelHidden(int index) {
    Panel* p = At(index);
    return p && p->hidden;
}

RollupWindow::Panel* RollupWindow::At(int index) {
    // The pointer leads into panels_, so use it before a panel is added or removed.
    return index >= 0 && index < (int)panels_.size() ? &panels_[(size_t)index] : nullptr;
}

}  // namespace qnhost
