// Host side of the keyboard and mouse buttons: the application face presses
// and releases keys that GetAsyncKeyState then reports.
#pragma once
#include "win_types.h"

namespace qnhost {
QN_HOST_EXPORT void SetKeyDown(int vKey, bool down);
// Releases every key and forgets pending presses.
QN_HOST_EXPORT void ReleaseAllKeys();
}  // namespace qnhost
