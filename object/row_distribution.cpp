/*
 * Tests a row's two placement modes at one time; evaluation uses the answer to keep a row's corner
 * cut type unreduced.
 */
#include "object/params_block.h"
#include "object/quarnel_molding_object.h"
#include "object/row_modes.h"

bool IsRowDistribution3Type0(IParamBlock2* pb, int row, TimeValue t) {
    if (!pb || row < 0) return false;
    int distribution = 0, type = 0;
    // Discarded, so the caller's validity is not narrowed.
    Interval iv = FOREVER;
    if (!pb->GetValue(pb_Distribution, t, distribution, iv, row)) return false;
    if (!pb->GetValue(pb_DistributionType, t, type, iv, row)) return false;
    return distribution == QN_Distribution::PerSegment && type == QN_DistributionType::CornerKnots;
}
