// The command panel's rollup window (see host_rollups.h).
#pragma once
#include <vector>
#include "iparamm2.h"

namespace qnhost {

// Implements the rollup interface over a list of panel records, with further calls by which the
// host adds, rebinds and removes panels. A panel's place in the list is its index, so a removal
// renumbers the panels behind it.
class RollupWindow : public IRollupWindow {
public:
    void Show() override;
    void Hide() override;
    void Show(int index) override;
    void Hide(int index) override;
    HWND GetPanelDlg(int index) override;
    int GetNumPanels() override;
    int GetPanelIndex(HWND hWnd) override;
    void SetPanelTitle(int index, const MCHAR* title) override;
    MSTR GetPanelTitle(int index) override;
    void SetPanelOpen(int index, BOOL isOpen, BOOL ignoreFlags = TRUE) override;
    BOOL IsPanelOpen(int index) override;

    // Host side.
    int AddPanel(HWND dlg, const MSTR& title, bool open);
    void SetPanelDlg(int index, HWND dlg);
    void RemovePanel(HWND dlg);
    bool PanelHidden(int index);
    bool WindowHidden() const { return hidden_; }
    int HideCalls() const { return hideCalls_; }

private:
    struct Panel {
        HWND dlg;
        MSTR title;
        bool open;
        // Independent of the window's hidden_: showing the whole window leaves this set.
        bool hidden;
    };
    Panel* At(int index);
    std::vector<Panel> panels_;
    bool hidden_ = false;
    int hideCalls_ = 0;
};

RollupWindow& CommandPanelRollup();

}  // namespace qnhost
