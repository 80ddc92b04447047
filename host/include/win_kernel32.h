// kernel32: module handles, processor information, errors, ticks.
#pragma once
#include "win_types.h"
