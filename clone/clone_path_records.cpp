// Copies laid over the deformer runs of the path layout ("DistributionType"
// 4): each run takes copies at a spacing stretched to fit it.
#include <algorithm>
#include <cmath>

#include "clone/clone_mesh_to_spline.h"
#include "deform/spline_path.h"
#include "object/row_modes.h"

namespace {

// One sort entry per deformer run.
struct qn_curve_struct {
    int Record = 0;
    int Deformer = 0;
    float Key = 0.0f;  // the run's length
};

// Greater Key first; equal keys keep their listing order (the sort is stable).
int CompareCurveStructs(const void* a, const void* b) {
    const float x = static_cast<const qn_curve_struct*>(a)->Key;
    const float y = static_cast<const qn_curve_struct*>(b)->Key;
    return x > y ? -1 : (x < y ? 1 : 0);
}

}  // namespace

// Works in two stages: it collects the unskipped runs of every record, then gives each its own
// stretched spacing. The steps go through WalkKnot, which reads the RangeStart and RangeEnd that
// PlaceCopies sets beforehand through ComputePathRange.
void QN_CloneMeshToSpline::DistributeOverPathRecords() {
    BeginPass();
    if (Settings.RepeatX == 0 || !PathObject) return;
    const int records = PathObject->GetRecordCount();

    float maxPiece = 0.0f;
    Tab<qn_curve_struct> runs;
    for (int r = 0; r < records; ++r) {
        QN_PathRecord* rec = PathObject->GetRecord(r);
        maxPiece = std::max(maxPiece, rec->GetMaxPieceLength(0.0f));
        for (int d = 0; d < rec->DeformerCount; ++d) {
            const QN_SegmentDeformer* def = rec->GetDeformerCyclic(d);
            if (!def || def->Skip) continue;
            qn_curve_struct entry;
            entry.Record = r;
            entry.Deformer = d;
            entry.Key = def->RunLength;
            runs.Append(std::move(entry));
        }
    }
    const int count = runs.Count();
    // Longest runs come first, so they draw on the RepeatX budget before short ones. Placements
    // therefore follow run length, not path order.
    runs.Sort(CompareCurveStructs);

    const float corners = Settings.OffsetStartCorner + Settings.OffsetEndCorner;
    float usable = Settings.CutType == QN_CutType::Trimmed
                       ? TotalLength - (Settings.OffsetStart + Settings.OffsetEnd) -
                             (corners + Settings.LinkedFittedLength) * (float)count
                       : TotalLength - Settings.LinkedFittedLength * (float)count;
    // The spacing is capped at the longest piece. With usable 50, RepeatX 10 and maxPiece 4, the
    // quotient 5 becomes 4.
    if (Settings.Filling == QN_Filling::ByRepeat && Settings.RepeatX != 0)
        Settings.Distance = std::min(usable / (float)Settings.RepeatX, maxPiece);

    const float distance = Settings.Distance;
    const float fitted = Settings.FittedLength;
    const int splines = CurrentShape ? CurrentShape->splineCount : 0;

    for (int i = 0; i < count; ++i) {
        // A pass places at most the engine's limit of copies.
        const int room = kMaxClonesPerPass - PassPlaced();
        if (room <= 0) return;
        QN_SegmentDeformer* def = PathObject->GetRecord(runs[i].Record)->GetDeformerCyclic(runs[i].Deformer);
        if (!def || def->Skip) continue;
        // The run's start knot must lie on the shape being planned on.
        if (def->StartKnot.SplineIndex < 0 || def->StartKnot.SplineIndex >= splines) continue;
        float len = def->RunLength;
        if (Settings.CutTypeCorner == QN_CutTypeCorner::CutAtGaps) len -= corners;
        // Stays on the full run length even when len lost the corners, because the gap test below
        // measures from the run's real ends.
        float remaining = def->RunLength;
        float placed = 0.0f;
        if (distance == 0.0f) continue;

        // The 0.05 lets a nearly full last spacing count: 29.6 / 10 gives 3 copies, 29.4 / 10
        // gives 2.
        int n = ClampedTrunc((double)len / (double)distance + 0.05);
        if (n < 1) continue;
        if (Settings.Filling != QN_Filling::ByDistance) {
            const int left = Settings.RepeatX - Placements.Count();
            const int entriesLeft = count - i;
            // The last entry takes the whole remainder. Earlier ones get one extra copy while the
            // remainder doesn't divide evenly, as with 7 copies left for 3 entries.
            if (i == count - 1)
                n = left;
            else if (left > entriesLeft && left % entriesLeft != 0)
                ++n;
            if (n <= 0) continue;
        }
        n = std::min(n, room);

        // n copies leave n + 1 equal gaps. With len 100, fitted 10 and n 4, each gap is 12, so
        // step is 22 and the first centre lies at 17.
        const float step = fitted + (len - fitted * (float)n) / (float)(n + 1);
        float first = step - fitted / 2.0f;
        if (!(step > 0.0f)) continue;
        // Crowded copies can put the first centre before the run. With fitted 10 and step 4 it
        // moves from -1 to 3, at the cost of one copy.
        while (first < 0.0f && n > 0) {
            first += step;
            --n;
        }
        if (Settings.CutTypeCorner == QN_CutTypeCorner::CutAtGaps) first += Settings.OffsetStartCorner;
        if (first > def->RunLength) continue;

        bool stop = false;
        if (Settings.Filling != QN_Filling::ByDistance && Placements.Count() + n > Settings.RepeatX) {
            n = std::max(Settings.RepeatX - Placements.Count(), 0);
            stop = true;
        }
        QN_Knot k = def->StartKnot;
        // Corner gaps scale with the stretch: step 22 over distance 20 turns a corner of 10 into
        // 11.
        const float ratio = step / distance;
        for (int c = 0; c < n; ++c) {
            const float by = c == 0 ? first : step;
            WalkKnot(k, by, false, false);
            if (!k.Found) break;
            // Updated before the gap test, so a dropped copy still uses up its place and later
            // ones keep their positions.
            placed += by;
            remaining -= by;
            if (Settings.CutTypeCorner == QN_CutTypeCorner::DropInGaps && (ratio * Settings.OffsetStartCorner > placed * 0.99999f ||
                                                ratio * Settings.OffsetEndCorner > remaining * 0.99999f))
                continue;  // in a corner gap
            AppendPlacement(k);
        }
        if (stop) return;
    }
}
