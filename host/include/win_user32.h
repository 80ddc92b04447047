// user32: strings from resources, windows, dialogs and controls.
#pragma once
#include "win_types.h"
