// What a user does with the command panel's rollouts, for tests: find a
// rollout by its dialog template, click its buttons and check boxes, choose
// combo-box items, turn spinners, read back every control's state, and pick
// nodes in the viewport for a running pick mode. Open the object's rollouts
// first with Session::BeginEdit.
#pragma once
#include "host_rollups.h"
#include "host_windows.h"
#include "inode.h"

namespace qnhost {

class DialogDriver {
public:
    struct PanelInfo {
        int index = -1;  // -1: no panel holds the rollout
        MSTR title;
        bool open = false;
        bool hidden = false;
    };

    // The open rollout made from the template, or null.
    HWND Dialog(int templateId) const;
    HWND Control(int templateId, int controlId) const;
    PanelInfo Panel(int templateId) const;
    // The state of a control (alive false when missing).
    WindowInfo Read(int templateId, int controlId) const;

    // A click as the user makes it: nothing happens on a missing, disabled
    // or hidden control (false). An auto check box toggles, a custom button
    // of the check type toggles, a radio button is checked; then the
    // rollout gets WM_COMMAND with BN_CLICKED.
    bool Click(int templateId, int controlId) const;
    // Chooses item index of a combo box: the selection changes and the
    // rollout gets WM_COMMAND with CBN_SELCHANGE.
    bool ChooseComboItem(int templateId, int controlId, int index) const;
    // Sets a spinner as dragging it there does (CC_SPINNER_CHANGE).
    bool SetSpinner(int templateId, int controlId, float value) const;
    // A click on item of a list view (-1: its empty part) as the user makes
    // it: without extend every other item is deselected first (one by one,
    // as the list does), the item is selected, then NM_CLICK.
    bool ClickListItem(int templateId, int controlId, int item, bool extend = false) const;
    bool DoubleClickListItem(int templateId, int controlId, int item) const;
    // The mouse over item (LVN_HOTTRACK).
    INT_PTR HoverListItem(int templateId, int controlId, int item) const;
    // A message sent to the rollout's dialog as the system would send it.
    INT_PTR Send(int templateId, UINT msg, WPARAM wParam, LPARAM lParam) const;

    // A click on node in the viewport while a pick mode runs (false when
    // none runs or nothing was hit); a right click.
    bool PickInViewport(INode* node) const;
    bool RightClickViewport() const;
};

}  // namespace qnhost
