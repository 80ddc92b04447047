#pragma once
#include "IRenderItemContainer.h"
