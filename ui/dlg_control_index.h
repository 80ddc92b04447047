// The controls of a dialog by ID, found in one pass over its children. A
// refresh that switches many controls of one dialog looks each up here
// instead of searching the dialog's children once per control.
#pragma once
#include "tab.h"
#include "windows.h"

class QN_DlgControlIndex {
public:
    // The direct children of dlg (none for a null or dead window).
    explicit QN_DlgControlIndex(HWND dlg);
    // The first child with this ID, as GetDlgItem finds it; null when none.
    HWND Find(int id) const;

private:
    struct Entry {
        int Id;
        HWND Control;
    };
    HWND Dialog;
    Tab<Entry> Controls;
    static BOOL CALLBACK Collect(HWND child, LPARAM self);
};
