/*
 * Precomputes, for the segments of one run, polynomials that give point and tangent at an arc
 * length without solving for the curve parameter on each query. The constructor gathers the
 * segments, converts each Bezier to power form and finally lays a bucket grid over their
 * arc-length span. For a curved segment BuildCurved cuts the curve into pieces of equal arc
 * length, fits a Hermite cubic to each and sets a bit for a piece that misses the tolerances.
 * AtSegment finds a segment by index and passes it to Evaluate, which reads the piece or, where
 * its bit is set, turns to the spline through AskHost.
 */
#include "deform/run_evaluator.h"

#include <algorithm>
#include <cmath>

#include "deform/segment_deformer.h"
#include "spline3d.h"

namespace {
constexpr int kPieces = QN_RunEvaluator::kPieces;
// Forward arc-length table: sub-intervals in t, each integrated with an
// 8-point Gauss-Legendre rule.
constexpr int kForwardSteps = 64;
// A piece is kept when, at its quarter points, its parameter misses the arc
// length and its point misses the curve by at most this fraction of the
// segment's length ...
constexpr double kPieceTolerance = 1e-7;
// ... and its direction turns from the curve's by at most this (radians).
constexpr double kAngleTolerance = 1e-6;

// The nodes lie symmetrically about 0 on [-1, 1], so the positive half is enough. The four weights
// add up to 1 and Length uses each twice: a constant speed v over [0, 1] gives 2v * 0.5 = v.
constexpr double kGaussX[4] = {0.1834346424956498, 0.5255324099163290, 0.7966664774136267, 0.9602898564975363};
constexpr double kGaussW[4] = {0.3626837833783620, 0.3137066959358224, 0.2223810344533745, 0.1012285362903763};

// The curve without its constant term, on which neither speed nor length depends.
struct Cubic {
    double a[3], b[3], c[3];
    double Speed(double t) const {
        double s = 0;
        for (int i = 0; i < 3; ++i) {
            double d = (3 * a[i] * t + 2 * b[i]) * t + c[i];
            s += d * d;
        }
        return std::sqrt(s);
    }
    // Arc length from t0 to t1.
    double Length(double t0, double t1) const {
        const double h = 0.5 * (t1 - t0), m = 0.5 * (t0 + t1);
        double sum = 0;
        for (int k = 0; k < 4; ++k) sum += kGaussW[k] * (Speed(m - h * kGaussX[k]) + Speed(m + h * kGaussX[k]));
        return sum * h;
    }
};

}  // namespace

QN_RunEvaluator::QN_RunEvaluator(const Spline3D& spline, const Tab<QN_Interval>& ranges) {
    knots_ = spline.KnotCount();
    closed_ = spline.Closed() != 0;
    length_ = spline.SplineLength();
    const int segCount = spline.Segments();
    if (ranges.Count() > 0) {
        firstSeg_ = ranges[0].First;
        firstLength_ = spline.SegmentLength(firstSeg_);
    }
    // Ranges may overlap or reach past the spline, so indices are clipped to its segments, sorted
    // and made unique. The order matters later: AtSegment searches by index and the grid needs
    // rising starts.
    std::vector<int> wanted;
    for (int r = 0; r < ranges.Count(); ++r)
        for (int i = std::max(ranges[r].First, 0); i <= ranges[r].Last && i < segCount; ++i) wanted.push_back(i);
    std::sort(wanted.begin(), wanted.end());
    wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());

    for (int i : wanted) {
        const float len = spline.SegmentLength(i);
        // Written this way a NaN length is skipped as well as a zero one, which pieceScale could
        // not divide by.
        if (!(len > 0.0f)) continue;
        Segment g{};
        g.index = i;
        g.len = len;
        g.cum = spline.SegmentStart(i);
        g.end_s = g.cum + len;
        g.pieceScale = (float)kPieces / len;
        // The closing segment of a closed spline ends on knot 0.
        const int next = (i + 1) % knots_;
        const Point3 p0 = spline.GetKnotPoint(i), p1 = spline.GetOutVec(i);
        const Point3 p2 = spline.GetInVec(next), p3 = spline.GetKnotPoint(next);
        g.start = p0;
        g.end = p3;
        const double v[4][3] = {{p0.x, p0.y, p0.z}, {p1.x, p1.y, p1.z}, {p2.x, p2.y, p2.z}, {p3.x, p3.y, p3.z}};
        for (int k = 0; k < 3; ++k) {
            g.a[k] = -v[0][k] + 3 * v[1][k] - 3 * v[2][k] + v[3][k];
            g.b[k] = 3 * v[0][k] - 6 * v[1][k] + 3 * v[2][k];
            g.c[k] = -3 * v[0][k] + 3 * v[1][k];
            g.d[k] = v[0][k];
            g.chord[k] = v[3][k] - v[0][k];
        }
        // With both handles on their knots the curve follows its chord, though not at uniform
        // speed in t. Lookups go by arc length, so a plain fraction of the chord gives the point.
        g.straight = spline.GetLineType(i) == LTYPE_LINE || (p1 == p0 && p2 == p3);
        g.chordDir = spline.TangentBezier3D(i, 0.5f, PARAM_NORMALIZED);
        g.hostPieces = 0u;
        g.piece0 = -1;
        if (!g.straight) BuildCurved(g);
        segs_.push_back(g);
    }
    if (segs_.empty()) return;

    // Segments in index order have increasing starts; a bucket grid over the
    // run's span finds the one holding an arc length in O(1).
    sMin_ = segs_.front().cum;
    sMax_ = segs_.back().end_s;
    const int nb = 2 * (int)segs_.size();
    const double width = ((double)sMax_ - sMin_) / nb;
    // Float sums can leave a span that is zero or NaN. Without segments the lookups return false.
    if (!(width > 0)) {
        segs_.clear();
        return;
    }
    bucketScale_ = (float)(1.0 / width);
    buckets_.assign((size_t)nb, 0);
    // Bucket starts rise, so e moves forward through the segments once. Two segments ending at 10
    // and 20, starting from 0, give four buckets of width 5 holding 0, 0, 1, 1.
    int e = 0;
    for (int b = 0; b < nb; ++b) {
        const double start = sMin_ + width * b;
        while (e + 1 < (int)segs_.size() && segs_[(size_t)e].end_s <= start) ++e;
        buckets_[(size_t)b] = e;
    }
}

void QN_RunEvaluator::BuildCurved(Segment& g) {
    Cubic cu;
    for (int k = 0; k < 3; ++k) {
        cu.a[k] = g.a[k];
        cu.b[k] = g.b[k];
        cu.c[k] = g.c[k];
    }
    double F[kForwardSteps + 1];
    F[0] = 0;
    for (int k = 0; k < kForwardSteps; ++k)
        F[k + 1] = F[k] + cu.Length((double)k / kForwardSteps, (double)(k + 1) / kForwardSteps);
    const double len = F[kForwardSteps];
    // A curve with no usable length leaves all pieces to the host. piece0 can stay -1 because
    // Evaluate tests the bits before it indexes pieces_.
    if (!(len > 0) || !std::isfinite(len)) {
        g.hostPieces = ~0u;
        return;
    }

    // The parameter t and dt/du at arc-length fractions u = j / kPieces.
    double t[kPieces + 1], m[kPieces + 1];
    // One bit per piece. With kPieces at 32 the word is full, so a larger kPieces needs a wider
    // mask here and in Segment.
    std::uint32_t mask = 0u;
    // Targets rise with j, so the search for the forward step resumes at k instead of starting
    // over.
    int k = 0;
    for (int j = 0; j <= kPieces; ++j) {
        const double target = len * j / kPieces;
        double tj;
        if (j == 0) {
            tj = 0;
        } else if (j == kPieces) {
            tj = 1;
        } else {
            while (k + 1 < kForwardSteps && F[k + 1] <= target) ++k;
            // Safeguarded Newton inside forward step k.
            double lo = (double)k / kForwardSteps, hi = (double)(k + 1) / kForwardSteps;
            // Linear guess inside the step; the floor under the divisor covers a step of zero
            // length.
            tj = lo + (hi - lo) * (target - F[k]) / std::max(F[k + 1] - F[k], 1e-300);
            for (int it = 0; it < 30; ++it) {
                // Arc length grows with t at the rate Speed, hence the Newton step miss / sp. The
                // sign of miss narrows the bracket first; a step that would leave the bracket, or
                // a zero speed, is replaced by halving it.
                const double miss = F[k] + cu.Length((double)k / kForwardSteps, tj) - target;
                if (miss > 0) hi = tj; else lo = tj;
                const double sp = cu.Speed(tj);
                double nt = sp > 0 ? tj - miss / sp : 0.5 * (lo + hi);
                if (!(nt > lo && nt < hi)) nt = 0.5 * (lo + hi);
                if (std::fabs(nt - tj) < 1e-15) {
                    tj = nt;
                    break;
                }
                tj = nt;
            }
        }
        t[j] = tj;
        const double sp = cu.Speed(tj);
        // dt/du grows without bound as the speed vanishes, so both pieces meeting at point j go to
        // the host: j = 5 sets bits 4 and 5, j = 0 just bit 0.
        if (sp > 1e-6 * len) {
            m[j] = len / sp / kPieces;
        } else {
            m[j] = 0;
            if (j > 0) mask |= 1u << (j - 1);
            if (j < kPieces) mask |= 1u << j;
        }
    }

    // Per piece, the Hermite cubic through the curve's points and tangents
    // (scaled to the piece's arc length) at both ends. Each is checked at its
    // quarter points: the parameter the arc-length fraction gives (itself
    // from a Hermite interpolation of t, checked against the arc length), the
    // curve there, and the piece's point and direction against it.
    auto pointAt = [&](double tt, double out[3]) {
        for (int i = 0; i < 3; ++i) out[i] = ((g.a[i] * tt + g.b[i]) * tt + g.c[i]) * tt + g.d[i];
    };
    auto derivAt = [&](double tt, double out[3]) {
        for (int i = 0; i < 3; ++i) out[i] = (3 * g.a[i] * tt + 2 * g.b[i]) * tt + g.c[i];
    };
    const double pieceLen = len / kPieces;
    g.piece0 = (int)pieces_.size();
    for (int j = 0; j < kPieces; ++j) {
        Piece pc{};
        double p0[3], p1[3], d0[3], d1[3];
        pointAt(t[j], p0);
        pointAt(t[j + 1], p1);
        derivAt(t[j], d0);
        derivAt(t[j + 1], d1);
        const double s0 = cu.Speed(t[j]), s1 = cu.Speed(t[j + 1]);
        for (int i = 0; i < 3; ++i) {
            // The unit tangent times the piece's length is the derivative by the piece's own
            // fraction f, which is what the Hermite form needs at each end.
            const double m0 = s0 > 0 ? d0[i] / s0 * pieceLen : 0, m1 = s1 > 0 ? d1[i] / s1 * pieceLen : 0;
            pc.d[i] = p0[i];
            pc.c[i] = m0;
            pc.b[i] = 3 * (p1[i] - p0[i]) - 2 * m0 - m1;
            pc.a[i] = 2 * (p0[i] - p1[i]) + m0 + m1;
        }
        // Stored even when the host answers the piece, so that piece0 + j remains the index of
        // piece j.
        pieces_.push_back(pc);
        if (mask & (1u << j)) continue;
        const double dt = t[j + 1] - t[j];
        const double c2 = 3 * dt - 2 * m[j] - m[j + 1], c3 = m[j] + m[j + 1] - 2 * dt;
        for (double f : {0.25, 0.5, 0.75}) {
            const double th = t[j] + f * (m[j] + f * (c2 + f * c3));
            // Arc length actually reached at th minus the length wanted at fraction f, both
            // counted from the segment's start.
            const double miss = len * j / kPieces + cu.Length(t[j], th) - len * (j + f) / kPieces;
            double want[3], dir[3], got[3], gd[3];
            pointAt(th, want);
            derivAt(th, dir);
            double off = 0, dl = 0, gl = 0, dot = 0;
            for (int i = 0; i < 3; ++i) {
                got[i] = ((pc.a[i] * f + pc.b[i]) * f + pc.c[i]) * f + pc.d[i];
                gd[i] = (3 * pc.a[i] * f + 2 * pc.b[i]) * f + pc.c[i];
                off += (got[i] - want[i]) * (got[i] - want[i]);
                dl += dir[i] * dir[i];
                gl += gd[i] * gd[i];
                dot += dir[i] * gd[i];
            }
            // This equals dl * gl * sin^2 of the angle between the directions, so squares can be
            // compared without a root. Rounding may push the difference just below zero. The sine
            // alone would accept a piece running backwards, which is why dot > 0 is also required.
            const double cross2 = std::max(dl * gl - dot * dot, 0.0);  // |dir x gd|^2
            const bool ok = std::fabs(miss) <= kPieceTolerance * len && std::sqrt(off) <= kPieceTolerance * len &&
                            dot > 0 && cross2 <= kAngleTolerance * kAngleTolerance * dl * gl;
            if (!ok) {
                mask |= 1u << j;
                break;
            }
        }
    }
    g.hostPieces = mask;
}

QN_RunEvaluator::PointAndTangent QN_RunEvaluator::AskHost(const Spline3D& spline, const Segment& g, float local) const {
    return {spline.InterpBezier3D(g.index, local, PARAM_NORMALIZED), spline.TangentBezier3D(g.index, local, PARAM_NORMALIZED)};
}

bool QN_RunEvaluator::AtSegment(const Spline3D& spline, int seg, float t, Point3& P, Point3& T) const {
    // The binary search relies on the constructor having appended the segments in index order.
    auto it = std::lower_bound(segs_.begin(), segs_.end(), seg,
                               [](const Segment& g, int i) { return g.index < i; });
    if (it == segs_.end() || it->index != seg) return false;
    // NaN fails this comparison and becomes 0. The bounds keep the piece number inside the table:
    // t = 0.5 gives x = 16, the start of piece 16.
    if (!(t >= 0.0f)) t = 0.0f;
    if (t > 1.0f) t = 1.0f;
    Evaluate(spline, *it, t, t * (float)kPieces, P, T);
    return true;
}
