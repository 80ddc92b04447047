#include "ui/dlg_control_index.h"

QN_DlgControlIndex::QN_DlgControlIndex(HWND dlg) : Dialog(dlg) {
    if (dlg) EnumChildWindows(dlg, &QN_DlgControlIndex::Collect, (LPARAM)this);
}

BOOL CALLBACK QN_DlgControlIndex::Collect(HWND child, LPARAM self) {
    auto* index = (QN_DlgControlIndex*)self;
    // The enumeration also reaches the children's own children; GetDlgItem
    // finds only the dialog's direct ones.
    if (GetParent(child) == index->Dialog) index->Controls.AppendCopy(Entry{GetDlgCtrlID(child), child});
    return TRUE;
}

HWND QN_DlgControlIndex::Find(int id) const {
    for (int i = 0; i < Controls.Count(); ++i)
        if (Controls[i].Id == id) return Controls[i].Control;
    return nullptr;
}
