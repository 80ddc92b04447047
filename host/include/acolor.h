#pragma once
#include "color.h"
