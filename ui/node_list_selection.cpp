// Reading and setting the list's selection.
#include "ui/node_list_view.h"

int GetSelectedListRow(HWND list) {
    const int selected = (int)SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0);
    if (selected <= 0) return -1;
    if (selected > 1) return -2;
    return (int)SendMessageW(list, LVM_GETNEXTITEM, (WPARAM)-1, LVNI_SELECTED);
}
