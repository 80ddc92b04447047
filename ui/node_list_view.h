// The source-node list view of the Base Params rollout (control 1002): one
// item per row, with the row node's colour swatch, its name and the swatch
// of the row it is linked to.
#pragma once
#include "commctrl.h"
#include "iparamb2.h"

// The single selected item of the list: -1 when none is selected, -2 when
// several are.
int GetSelectedListRow(HWND list);
