/*
 * Cuts one spline into runs and turns them into measured, numbered segment deformers.
 * BuildFromKnots stores the settings, spline and closed flag first, because both layouts read
 * them, then chooses the given knot list or the corner knots. The corner layout goes through
 * FindCornerRuns, whose Runs become the knot and segment ranges of the deformers. Finalize must
 * follow the layout, when the Deformers vector has its final size, since it numbers the entries
 * and links neighbours through pointers into it. The length queries then work from the finished
 * deformers.
 */
#include "deform/path_record.h"

#include <algorithm>

#include "build/knot_smoothness.h"
#include "object/row_modes.h"
#include "spline3d.h"

namespace {
// Runs shorter than this (coincident knots) carry no piece and get no deformer.
constexpr float kMinRunLength = 1e-6f;
}  // namespace

QN_PathRecord QN_PathRecord::BuildFromKnots(TimeValue t, Spline3D* spline, const QN_RowSettings& settings) {
    QN_PathRecord rec;
    rec.Settings = settings;
    rec.HasOffsets = settings.OffsetStart + settings.OffsetEnd > 0 ? 1 : 0;
    rec.Spline = spline;
    rec.SplineClosed = spline && spline->Closed() ? 1 : 0;
    if (!spline) return rec;
    if (settings.GivenKnots) {
        rec.BuildDeformersFromKnotList(t);
        rec.Finalize(true);
    } else {
        rec.BuildDeformersAtCorners(t);
        rec.Finalize(false);
    }
    return rec;
}

// With two or more knots, CornerKnots holds both end knots, smooth or not, so consecutive entries
// bound a run. The ends of an open spline do not count as corners; without corners Runs stays
// empty and BuildDeformersAtCorners makes one deformer of the whole spline.
void QN_PathRecord::FindCornerRuns() {
    Runs.clear();
    CornerKnots.clear();
    DeformerCount = 0;
    HasCorners = 0;
    const int n = Spline ? Spline->KnotCount() : 0;
    if (n < 2) return;
    const bool closed = Spline->Closed() != 0;
    const bool s0 = IsKnotSmooth(Spline, 0);
    const bool sL = IsKnotSmooth(Spline, n - 1);
    HasCorners = closed && !(s0 && sL) ? 1 : 0;

    CornerKnots.push_back(0);
    for (int k = 1; k <= n - 2; ++k) {
        if (!IsKnotSmooth(Spline, k)) {
            CornerKnots.push_back(k);
            HasCorners = 1;
        }
    }
    CornerKnots.push_back(n - 1);
    if (!HasCorners) return;

    const std::vector<int>& c = CornerKnots;
    const int m = (int)c.size();
    auto pairs = [&](int from, int to) {
        for (int j = from; j <= to; ++j) Runs.push_back({c[j], c[j + 1], true});
    };
    if (closed && !HasOffsets) {
        // The runs wrap past knot 0.
        if (!s0 && !sL) {
            // On a square with four sharp knots c is 0, 1, 2, 3, so the runs are 0-1, 1-2, 2-3 and
            // then 3-3, which the continuing run 0-0 carries through the closing segment: four
            // deformers.
            DeformerCount = m;
            pairs(0, m - 2);
            Runs.push_back({n - 1, n - 1, true});
            Runs.push_back({0, 0, false});
        } else if (!s0 && sL) {
            DeformerCount = m - 1;
            pairs(0, m - 2);
            Runs.push_back({0, 0, false});
        } else if (s0 && !sL) {
            DeformerCount = m - 1;
            Runs.push_back({n - 1, n - 1, true});
            Runs.push_back({0, c[1], false});
            pairs(1, m - 2);
        } else {
            // Both ends are smooth, so the corner that set HasCorners is an interior one and m is
            // at least 3. With one corner at knot 2 of four, c is 0, 2, 3: the runs 2-3 and 0-2
            // make a single deformer round the loop.
            DeformerCount = m - 2;
            Runs.push_back({c[m - 2], n - 1, true});
            Runs.push_back({0, c[1], false});
            pairs(1, m - 3);
        }
    } else {
        // Laid out from knot 0 (an open spline, or a closed one with offsets).
        DeformerCount = m - 1;
        pairs(0, m - 2);
        if (closed) {
            if (!sL) {
                Runs.push_back({n - 1, 0, true});
                DeformerCount += 1;
            } else {
                Runs.push_back({0, 0, false});
            }
        }
    }
}

void QN_PathRecord::BuildDeformersAtCorners(TimeValue t) {
    Deformers.clear();
    FindCornerRuns();
    const int n = Spline ? Spline->KnotCount() : 0;
    if (n < 2) {
        DeformerCount = 0;
        return;
    }
    const int lastSeg = Spline->Segments() - 1;
    if (HasCorners) {
        Deformers.reserve((size_t)std::max(DeformerCount, 0));
        int cur = -1;
        for (const QN_KnotRun& run : Runs) {
            if (run.StartsDeformer) {
                // A deformer is measured only once its last run is in, so either when the next one
                // starts or after the loop.
                if (cur >= 0) Deformers[(size_t)cur].BuildLengthTables(t);
                Deformers.emplace_back(Settings);
                cur = (int)Deformers.size() - 1;
                Deformers[(size_t)cur].KnotIndex = cur;
                Deformers[(size_t)cur].Spline = Spline;
                Deformers[(size_t)cur].Closed = 0;
            }
            if (cur < 0) continue;
            QN_SegmentDeformer& d = Deformers[(size_t)cur];
            d.KnotRanges.AppendCopy({run.From, run.To, 0, 0});
            // The last segment ends at knot To, so it is To - 1; when To is 0 it is the closing
            // segment, numbered From. The run 3-3 of a four-knot loop first gives segments 3 to 2,
            // and the following run from knot 0 raises the end to 3.
            int last = run.To != 0 ? run.To - 1 : (run.From != 0 ? run.From : 0);
            if (run.From == 0 && d.SegmentRanges.Count() > 0) {
                // The run continues through the closing segment into knot 0.
                d.SegmentRanges[d.SegmentRanges.Count() - 1].Last = lastSeg;
                if (run.To != 0) d.SegmentRanges.AppendCopy({run.From, last, 0, 0});
            } else {
                d.SegmentRanges.AppendCopy({run.From, last, 0, 0});
            }
        }
        if (cur >= 0) {
            if (Deformers.size() == 1 && SplineClosed) Deformers[(size_t)cur].Closed = 1;
            Deformers[(size_t)cur].BuildLengthTables(t);
        }
    } else {
        Deformers.emplace_back(Settings);
        QN_SegmentDeformer& d = Deformers.back();
        d.KnotIndex = 0;
        d.Spline = Spline;
        d.Closed = SplineClosed;
        d.KnotRanges.AppendCopy({0, n - 1, 0, 0});
        d.SegmentRanges.AppendCopy({0, lastSeg, 0, 0});
        if (SplineClosed) d.KnotRanges.AppendCopy({0, 0, 0, 0});
        d.BuildLengthTables(t);
    }

    // Coincident knots make runs without length: they carry nothing, so they
    // get no deformer, and the remaining runs are numbered again.
    auto empty = [](const QN_SegmentDeformer& d) { return d.RunLength <= kMinRunLength; };
    if (std::any_of(Deformers.begin(), Deformers.end(), empty)) {
        Deformers.erase(std::remove_if(Deformers.begin(), Deformers.end(), empty), Deformers.end());
        for (size_t i = 0; i < Deformers.size(); ++i) Deformers[i].KnotIndex = (int)i;
    }
    DeformerCount = (int)Deformers.size();
}

// A list of n knots gives n - 1 deformers, and a missing list none. Unlike the corner layout this
// drops no run, so deformer i stays matched to list knots i and i + 1.
void QN_PathRecord::BuildDeformersFromKnotList(TimeValue t) {
    Deformers.clear();
    const Tab<QN_Knot>* list = Settings.SplineKnotList;
    DeformerCount = list ? list->Count() - 1 : -1;
    const int n = Spline ? Spline->KnotCount() : 0;
    if (DeformerCount <= 0 || n < 2) {
        DeformerCount = 0;
        return;
    }
    const int segs = Spline->Segments();
    const bool single = DeformerCount == 1 && SplineClosed;
    Deformers.reserve((size_t)DeformerCount);
    for (int i = 0; i < DeformerCount; ++i) {
        const QN_Knot& A = (*list)[i];
        const QN_Knot& B = (*list)[i + 1];
        Deformers.emplace_back(Settings);
        QN_SegmentDeformer& d = Deformers.back();
        bool skip = (Settings.LinkedCornerCut == QN_CornerCut::CutWithGaps && (A.CornerKnot || B.CornerKnot)) || (A.EndCut && B.StartCut);
        d.Skip = skip && Settings.DistributionType == QN_DistributionType::LinkedRow ? 1 : 0;
        d.Spline = Spline;
        d.Closed = single ? 1 : 0;
        d.StartKnot = A;
        d.EndKnot = B;
        d.KnotIndex = i;
        // A knot on a segment the spline does not have gives a run without
        // ranges: it keeps its place in the list but measures and maps nothing.
        if (A.SegmentIndex < 0 || A.SegmentIndex >= segs || B.SegmentIndex < 0 || B.SegmentIndex >= segs) continue;
        // The end cut is what remains of the last segment beyond knot B: at position 30 on a
        // segment 100 long it is 70.
        float endCut = Spline->SegmentLength(B.SegmentIndex) - B.SegmentPos;
        d.SegmentRanges.AppendCopy({A.SegmentIndex, B.SegmentIndex, A.SegmentPos, endCut});
        // The closing segment of a four-knot loop is 3 and would end at knot 4, which does not
        // exist, so the range stops at 3.
        int knotLast = B.SegmentIndex + 1 >= n ? B.SegmentIndex : B.SegmentIndex + 1;
        d.KnotRanges.AppendCopy({A.SegmentIndex, knotLast, A.SegmentPos, endCut});
        if (single) d.KnotRanges.AppendCopy({0, 0, 0, 0});
        d.BuildLengthTables(t);
    }
}

void QN_PathRecord::Finalize(bool fromKnotList) {
    DeformerCount = (int)Deformers.size();
    if (DeformerCount == 0) return;
    // One pass: linking reads only the neighbours' knot ranges and run
    // numbers, which the layout has set already.
    for (int i = 0; i < DeformerCount; ++i) {
        QN_SegmentDeformer& d = Deformers[(size_t)i];
        d.LastInRecord = i == DeformerCount - 1 ? 1 : 0;
        d.Count = DeformerCount;
        d.Index = i;
        d.RecordClosed = SplineClosed;
        d.NoCorners = HasCorners ? 0 : 1;
        d.Prepare(0, fromKnotList);
        // Neighbours are taken cyclically even on an open spline, so its first and last deformers
        // are linked to each other. The corner angles at the open ends are therefore zeroed after
        // the loop, once linking is done.
        if (!fromKnotList) d.LinkNeighbours(GetDeformerCyclic(i - 1), GetDeformerCyclic(i + 1));
    }
    if (!SplineClosed) {
        Deformers.front().StartCornerAngle = 0;
        Deformers.back().EndCornerAngle = 0;
    }
}

float QN_PathRecord::GetTotalLength() const {
    float total = 0;
    for (const QN_SegmentDeformer& d : Deformers) total += d.GetStartExtension(0) + d.RunLength + d.GetEndExtension(0);
    return total;
}

float QN_PathRecord::GetMaxPieceLength(float width) {
    MaxPieceLength = 0;
    float trim = Settings.OffsetStart;
    const size_t n = Deformers.size();
    for (size_t i = 0; i < n; ++i) {
        // The first run loses the start offset, the last the end offset, a lone run both. Three
        // runs of 100 with offsets 10 and 20 and no extensions give 90, 100 and 80, so the result
        // is 100.
        if (i == n - 1) trim = n == 1 ? trim + Settings.OffsetEnd : Settings.OffsetEnd;
        const QN_SegmentDeformer& d = Deformers[i];
        float piece = d.GetStartExtension(width) + d.RunLength + d.GetEndExtension(width) - trim;
        MaxPieceLength = std::max(MaxPieceLength, piece);
        trim = 0;
    }
    return MaxPieceLength;
}

QN_SegmentDeformer* QN_PathRecord::GetDeformerCyclic(int i) {
    return const_cast<QN_SegmentDeformer*>(static_cast<const QN_PathRecord*>(this)->GetDeformerCyclic(i));
}

const QN_SegmentDeformer* QN_PathRecord::GetDeformerCyclic(int i) const {
    const int n = (int)Deformers.size();
    if (n < 1) return nullptr;
    int j = i % n;
    // The remainder keeps the sign of i: with four deformers -1 % 4 is -1, and adding 4 gives 3,
    // the last one.
    if (j < 0) j += n;
    return &Deformers[(size_t)j];
}
