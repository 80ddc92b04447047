// The Windows API surface the plug-in uses, split by the library that
// supplies it on Windows.
#pragma once
#include "win_types.h"
#include "win_kernel32.h"
#include "win_user32.h"
#include "win_dialogs.h"
