// Upgrade of data stored by older versions of the object (stored data
// version 38 below 18), at time 0, in version order. A new object (38 still
// -2) is only stamped with the current data and model versions. Once 38
// holds 18 nothing runs again.
//
// The steps write proxies as plain values and the row tables explicitly, so
// the proxy accessor is kept out while they run (ProxyWriteGuard).
// "ProcessSplinesSeparately" is transient: it is never written here, since a
// value set by the upgrade would be gone after a save and reload, which runs
// no upgrade again, and the scene's layout would change.
#include "object/params_block.h"
#include "object/quarnel_molding_object.h"
#include "object/row_modes.h"

namespace {

// A fitted length this close below the distance counts as equal to it.
constexpr float kDistanceSnap = 0.02f;

// "Distribution" as data version 15 and older stored it, one lower than
// today (step 5 moves rows up by one); version 14 and older also stored a
// named selection set as 101 and up.
constexpr int kOldKnotsDistribution = 1;
constexpr int kOldSegmentDistribution = 2;
constexpr int kOldTilesDistribution = 3;
constexpr int kOldNamedSetDistribution = 101;

}  // namespace

void QuarnelMoldingObject::UpgradeOldVersion() {
    IParamBlock2* pb = ParamBlock;
    if (!pb) return;
    int v = pb->GetInt(pb_DataVersion, 0, 0);
    if (v >= QN_PARAMS_BLOCK_VERSION) return;
    int m = pb->GetInt(pb_ModelVersion, 0, 0);

    const BYTE guard = ProxyWriteGuard;
    ProxyWriteGuard = 1;

    // 1. A new object: the current versions, in one step.
    if (v < -1) {
        pb->SetValue(pb_ModelVersion, 0, QN_PARAMS_BLOCK_VERSION, 0);
        pb->SetValue(pb_DataVersion, 0, QN_PARAMS_BLOCK_VERSION, 0);
        v = m = QN_PARAMS_BLOCK_VERSION;
    }

    // 2.
    ResizeItemTabs(0);
    const int nodes = pb->Count(pb_NodeList);

    // 3. An unstamped model version: the data version, at most 15.
    if (m == -1) pb->SetValue(pb_ModelVersion, 0, v > 15 ? 15 : v, 0);

    // 4. "DistributionType" splits from "Distribution".
    if (v < 15) {
        const int rows = pb->Count(pb_Distribution);
        pb->SetCount(pb_DistributionType, rows);
        for (int r = 0; r < rows; ++r) {
            const int d = pb->GetInt(pb_Distribution, 0, r);
            if (d >= kOldNamedSetDistribution) {
                pb->SetValue(pb_Distribution, 0, kOldSegmentDistribution, r);
                pb->SetValue(pb_DistributionType, 0, QN_DistributionType::NamedSelection, r);
            } else if (d == kOldKnotsDistribution) {
                pb->SetValue(pb_DistributionType, 0, QN_DistributionType::CornerKnots, r);
            } else if (d == kOldSegmentDistribution || d == kOldTilesDistribution) {
                pb->SetValue(pb_DistributionType, 0, QN_DistributionType::None, r);
            }
        }
        pb->SetValue(pb_DataVersion, 0, 15, 0);
        ReselectDisplayNode();
    }

    // 5. Local rotation, object size and the distance measured from the end
    // of the fitted source.
    if (v < 16) {
        pb->SetCount(QN_ROW_TAB(pb_UseLocalRotation), nodes);
        pb->SetValue(pb_UseLocalRotation, 0, 1, 0);
        pb->SetCount(QN_ROW_TAB(pb_UseObjectSize), nodes);
        pb->SetValue(pb_UseObjectSize, 0, 0, 0);
        pb->SetValue(pb_DistanceFromeCenter, 0, 1, 0);
        const int rows = pb->Count(pb_Distribution);
        for (int r = 0; r < rows; ++r) {
            pb->SetValue(QN_ROW_TAB(pb_UseLocalRotation), 0, 1, r);
            pb->SetValue(QN_ROW_TAB(pb_UseObjectSize), 0, 0, r);
        }
        SelectedRow = pb->GetInt(pb_SelectedNodeIndex, 0, 0);
        for (int r = 0; r < rows; ++r) {
            float d = pb->GetFloat(QN_ROW_TAB(pb_Distance), 0, r);
            if (d == 0.0f) {
                pb->SetValue(pb_Distribution, 0, QN_Distribution::Strip, r);
            } else {
                const float length = MeasureRowGeometry(r, false);
                if (length >= 0.0f) {
                    d -= length;
                    if (d >= -kDistanceSnap && d < 0.0f) d = 0.0f;
                    pb->SetValue(QN_ROW_TAB(pb_Distance), 0, d, r);
                    if (r == SelectedRow) pb->SetValue(pb_Distance, 0, d, 0);
                }
                const int dist = pb->GetInt(pb_Distribution, 0, r) + 1;
                pb->SetValue(pb_Distribution, 0, dist, r);
                if (dist == QN_Distribution::TilesOrEnds) {
                    if (pb->GetInt(pb_DistributionType, 0, r) < 0)
                        pb->SetValue(pb_DistributionType, 0, QN_DistributionType::CornerKnots, r);
                    if (pb->GetInt(pb_DistributionType, 0, r) == QN_DistributionType::CornerKnots) {
                        pb->SetValue(QN_ROW_TAB(pb_OffsetStartCorner), 0, d, r);
                        if (r == SelectedRow) pb->SetValue(pb_OffsetStartCorner, 0, d, 0);
                    }
                }
            }
            pb->SetValue(pb_UseGeometryLinkPivot, 0, 1, r);
        }
        pb->SetValue(pb_DataVersion, 0, 16, 0);
        ReselectDisplayNode();
    }

    // 6. Distances from the centre are off for older rows.
    if (v < 17) {
        const ParamID tab = QN_ROW_TAB(pb_DistanceFromeCenter);
        pb->SetCount(tab, nodes);
        for (int r = 0; r < nodes; ++r) pb->SetValue(tab, 0, 0, r);
        pb->SetValue(pb_DistanceFromeCenter, 0, 0, 0);
    }

    // 7. "Preview" gained a value at 1: old 1 and 2 become 2 and 3.
    if (v < 18) {
        const int proxy = pb->GetInt(pb_Preview, 0, 0);
        if (proxy != QN_Preview::Full) pb->SetValue(pb_Preview, 0, proxy + 1, 0);
        const ParamID tab = QN_ROW_TAB(pb_Preview);
        for (int r = 0; r < pb->Count(tab); ++r) {
            const int p = pb->GetInt(tab, 0, r);
            if (p != QN_Preview::Full) pb->SetValue(tab, 0, p + 1, r);
        }
    }

    // 8.
    pb->SetValue(pb_DataVersion, 0, pb->GetVersion(), 0);
    ProxyWriteGuard = guard;
}
