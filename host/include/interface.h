// The core interface (also known by this name).
#pragma once
#include "maxapi.h"
