// Tooltips of windows: one text per window, set, read and removed all at
// once.
#pragma once
#include "maxheap.h"
#include "strclass.h"
#include "win_types.h"

class QN_HOST_EXPORT ToolTipExtender : public MaxHeapOperators {
public:
    ToolTipExtender();
    ~ToolTipExtender();
    ToolTipExtender(const ToolTipExtender&) = delete;
    ToolTipExtender& operator=(const ToolTipExtender&) = delete;
    void SetToolTip(HWND hWnd, const MSTR& text);
    // The window's tooltip text (empty when it has none).
    MSTR GetToolTip(HWND hWnd) const;
    void RemoveToolTips();
    int NumToolTips() const;

private:
    struct Impl;
    Impl* impl_;
};
