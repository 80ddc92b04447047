// The records that carry one source row through a build.
#pragma once
#include "object/knot.h"
#include "object/obj_row.h"
#include "object/row_settings.h"
#include "object/transform_params.h"
