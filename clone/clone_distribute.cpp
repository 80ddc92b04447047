// Per-segment distribution: a total count shared over the segments in
// proportion to their lengths, or copies laid segment by segment at a
// spacing. Every count taken from a length is clamped before it becomes an
// int, and every pass is bounded.
#include <algorithm>
#include <cmath>
#include <vector>

#include "clone/clone_mesh_to_spline.h"
#include "object/row_modes.h"

namespace {
// The leftover correction of the count distribution: rounds and the growth
// of the shortfall factor per round.
constexpr int kCorrectionRounds = 100;
constexpr double kCorrectionStep = 0.1;
}  // namespace

void QN_CloneMeshToSpline::DistributeByCount() {
    BeginPass();
    const int segCount = Segments.Count();
    if (segCount < 1) return;
    Segments.Sort(CompareSegments);

    const int repeat = std::clamp(Settings.RepeatX, 0, kMaxClonesPerPass);
    const float cornerSum = Settings.OffsetStartCorner + Settings.OffsetEndCorner;
    const int atCuts = std::min(CutPointCount, repeat);
    int ends = atCuts;
    const int base = 1;
    bool cornerMode = false, openMode = false;
    int openEnds = 0;
    if (Settings.CutTypeCorner == QN_CutTypeCorner::CutAtGaps && cornerSum > 0.0f) {
        ends = std::min(2 * CutPointCount - OpenEndCount, repeat);
        cornerMode = true;
    } else if (Settings.CutTypeCorner == QN_CutTypeCorner::DropInGaps && cornerSum > 0.0f) {
        ends = 0;
        openMode = true;
        openEnds = OpenEndCount;
    }
    int rest = repeat - atCuts;

    const float usable = Settings.CutType == QN_CutType::Trimmed
                             ? TotalLength - (Settings.OffsetStart + Settings.OffsetEnd)
                             : TotalLength;
    const double unit = (double)usable / (double)(segCount + rest);
    auto shareOf = [&](double length) { return length / unit + 0.5; };

    std::vector<float> trims((size_t)segCount, 0.0f);
    for (int n = 0; n < segCount; ++n) {
        QN_Segment& seg = Segments[n];
        float startGap = 0.0f, endGap = 0.0f;
        TrimSegmentEnds(CurrentShape, Settings, seg, startGap, endGap);
        float trim = 0.0f;
        if (cornerMode) {
            trim = startGap + endGap;
            seg.Length -= trim;
            WalkKnot(seg.Start, startGap, false, false);
            seg.Start.StartCut = 1;
            seg.End = seg.Start;
            WalkKnot(seg.End, seg.Length, false, false);
            seg.End.EndCut = 1;
            seg.EndsSpline = 1;
        }
        trims[(size_t)n] = trim;
        if (rest != 0) {
            int share = ClampedTrunc(shareOf(seg.Length + trim), -kMaxClonesPerPass) - base;
            share = std::min(share, rest);
            if (share < 1) share = 0;
            seg.Copies = share;
            rest -= share;
        }
        if (ends != 0) {
            AppendPlacement(seg.Start);
            --ends;
            if (ends != 0 && seg.EndsSpline) {
                AppendPlacement(seg.End);
                --ends;
            }
        }
        if (openMode && openEnds != 0) {
            if (seg.IsFirst) {
                AppendPlacement(seg.Start);
                --openEnds;
            }
            if (openEnds != 0 && seg.EndsSpline) {
                AppendPlacement(seg.End);
                --openEnds;
            }
        }
    }

    // Correction: what rounding left over goes to the segments whose share
    // fell furthest short, with a factor that grows by kCorrectionStep a
    // round, so the shortfalls are scaled up until whole copies appear; after
    // kCorrectionRounds rounds (a factor of base + 10) the rest is dealt out
    // one by one below.
    for (int r = 1; r <= kCorrectionRounds && rest >= 1; ++r) {
        const double factor = base + kCorrectionStep * r;
        for (int n = 0; n < segCount && rest != 0; ++n) {
            QN_Segment& seg = Segments[n];
            const double want = (shareOf(seg.Length + trims[(size_t)n]) - base - seg.Copies) * factor;
            int add = std::min(ClampedTrunc(want, -kMaxClonesPerPass), rest);
            if (add < 1) add = 0;
            seg.Copies += add;
            rest -= add;
        }
    }
    for (int n = 0; rest > 0; n = (n + 1) % segCount) {
        ++Segments[n].Copies;
        --rest;
    }

    // The copies of a segment divide its (trimmed) length into equal parts,
    // its ends excluded.
    for (int n = 0; n < segCount; ++n) {
        const QN_Segment& seg = Segments[n];
        if (seg.Copies <= 0) continue;
        const float step = seg.Length / (float)(seg.Copies + 1);
        QN_Knot k = seg.Start;
        // A start that its gap walk did not find gives no interior copies.
        for (int c = 0; c < seg.Copies && k.Found && PassPlaced() < kMaxClonesPerPass; ++c) {
            WalkKnot(k, step, false, false);
            if (!k.Found) break;
            AppendPlacement(k);
        }
    }
}

void QN_CloneMeshToSpline::DistributeBySpacing() {
    BeginPass();
    int budget = std::min(Settings.RepeatX, kMaxClonesPerPass);
    if (budget <= 0) return;
    int openEnds = OpenEndCount;
    const float distance = Settings.Distance;
    bool endMarkNext = false;
    const int cornerType = Settings.CutTypeCorner;

    for (int n = 0; n < Segments.Count(); ++n) {
        QN_Segment& seg = Segments[n];
        float startGap = 0.0f, endGap = 0.0f;
        TrimSegmentEnds(CurrentShape, Settings, seg, startGap, endGap);
        QN_Knot k = seg.Start;
        float walked = 0.0f;
        int base = 1;
        bool place = true;

        if (cornerType == QN_CutTypeCorner::DropInGaps) {
            if (startGap > 0.0f) {
                if (openEnds != 0 && seg.IsFirst) {
                    --openEnds;  // the open start of the range keeps its copy
                } else {
                    k.GapMark = 1;
                    place = false;
                }
            }
        } else if (cornerType == QN_CutTypeCorner::CutAtGaps) {
            seg.Length -= startGap + endGap;
            if (startGap != 0.0f) {
                WalkKnot(k, startGap, false, false);
                k.StartCut = 1;
                seg.EndsSpline = 1;
                seg.End.EndCut = 1;
            }
            if (endGap != 0.0f) {
                k.StartCut = 1;
                seg.EndsSpline = 0;
                base = 0;
                ++budget;
                endMarkNext = true;
            }
        }

        float remaining = seg.Length;
        if (place) AppendPlacement(k);
        if (--budget <= 0) return;

        // Interior copies at the spacing stretched to fit the segment. A
        // spacing of 0 makes none: each would stack on the segment's start.
        int copies = 0;
        float step = 0.0f, ratio = 0.0f;
        if (distance != 0.0f) {
            copies = ClampedTrunc((double)seg.Length / distance + 0.5, -kMaxClonesPerPass) - base;
            if (copies + base > 0) {
                step = seg.Length / (float)(copies + base);
                ratio = step / distance;
            }
        }
        seg.Copies = std::max(copies, 0);
        for (int c = 0; c < copies && k.Found; ++c) {
            WalkKnot(k, step, false, false);
            if (!k.Found) break;
            walked += step;
            remaining -= step;
            place = true;
            if (cornerType == QN_CutTypeCorner::DropInGaps &&
                (ratio * startGap > walked * 0.99999f || ratio * endGap > remaining * 0.99999f))
                place = false;  // the copy would fall into a corner gap
            if (place) AppendPlacement(k);
            if (--budget <= 0) break;
        }
        if (endMarkNext && Placements.Count() > 0) Placements[Placements.Count() - 1].EndCut = 1;
        if (budget <= 0) return;

        if (seg.EndsSpline) {
            QN_Knot end = seg.End;
            if (cornerType == QN_CutTypeCorner::DropInGaps && Settings.OffsetEnd > 0.0f) end.GapMark = 1;
            if (Placements.Count() > 0) Placements[Placements.Count() - 1].EndCut = 0;
            AppendPlacement(end);
            if (--budget <= 0) return;
        }
    }
}
