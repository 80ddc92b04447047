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
// A piece is kept when its parameter misses the arc length by at most this
// fraction of the segment's length at its quarter points.
constexpr double kPieceTolerance = 1e-7;

constexpr double kGaussX[4] = {0.1834346424956498, 0.5255324099163290, 0.7966664774136267, 0.9602898564975363};
constexpr double kGaussW[4] = {0.3626837833783620, 0.3137066959358224, 0.2223810344533745, 0.1012285362903763};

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
    std::vector<int> wanted;
    for (int r = 0; r < ranges.Count(); ++r)
        for (int i = std::max(ranges[r].First, 0); i <= ranges[r].Last && i < segCount; ++i) wanted.push_back(i);
    std::sort(wanted.begin(), wanted.end());
    wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());

    for (int i : wanted) {
        const float len = spline.SegmentLength(i);
        if (!(len > 0.0f)) continue;
        Segment g{};
        g.index = i;
        g.len = len;
        g.cum = spline.SegmentStart(i);
        g.end_s = g.cum + len;
        g.pieceScale = (float)kPieces / len;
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
        g.scale = (p1 - p0).Length() + (p2 - p1).Length() + (p3 - p2).Length();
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
    if (!(width > 0)) {
        segs_.clear();
        return;
    }
    bucketScale_ = (float)(1.0 / width);
    buckets_.assign((size_t)nb, 0);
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
    if (!(len > 0) || !std::isfinite(len)) {
        g.hostPieces = ~0u;
        return;
    }

    // The parameter t and dt/du at arc-length fractions u = j / kPieces.
    double t[kPieces + 1], m[kPieces + 1];
    std::uint32_t mask = 0u;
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
            tj = lo + (hi - lo) * (target - F[k]) / std::max(F[k + 1] - F[k], 1e-300);
            for (int it = 0; it < 30; ++it) {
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
        if (sp > 1e-6 * len) {
            m[j] = len / sp / kPieces;
        } else {
            m[j] = 0;
            if (j > 0) mask |= 1u << (j - 1);
            if (j < kPieces) mask |= 1u << j;
        }
    }

    g.piece0 = (int)pieces_.size();
    for (int j = 0; j < kPieces; ++j) {
        const double dt = t[j + 1] - t[j];
        Piece p{t[j], m[j], 3 * dt - 2 * m[j] - m[j + 1], m[j] + m[j + 1] - 2 * dt};
        pieces_.push_back(p);
        if (mask & (1u << j)) continue;
        for (double f : {0.25, 0.5, 0.75}) {
            const double th = p.t0 + f * (p.m0 + f * (p.c2 + f * p.c3));
            const double miss = len * j / kPieces + cu.Length(t[j], th) - len * (j + f) / kPieces;
            if (!(std::fabs(miss) <= kPieceTolerance * len)) {
                mask |= 1u << j;
                break;
            }
        }
    }
    g.hostPieces = mask;
}

inline const QN_RunEvaluator::Segment* QN_RunEvaluator::Find(float s) const {
    if (!(s >= sMin_ && s < sMax_)) return nullptr;
    const int n = (int)segs_.size();
    const int nb = (int)buckets_.size();
    int b = (int)((s - sMin_) * bucketScale_);
    b = b < 0 ? 0 : (b >= nb ? nb - 1 : b);
    int e = buckets_[(size_t)b];
    while (e > 0 && segs_[(size_t)e - 1].end_s > s) --e;
    while (e < n && segs_[(size_t)e].end_s <= s) ++e;
    if (e >= n || segs_[(size_t)e].cum > s) return nullptr;  // a segment of another run
    return &segs_[(size_t)e];
}

// local is the arc-length fraction on the segment, in [0, 1]; x is local in
// table pieces.
inline void QN_RunEvaluator::Evaluate(const Spline3D& spline, const Segment& g, float local, float x, Point3& P,
                                      Point3& T) const {
    if (g.straight) {
        T = g.chordDir;
        if (local <= 0.0f)
            P = g.start;
        else if (local >= 1.0f)
            P = g.end;
        else
            P = Point3(g.d[0] + g.chord[0] * local, g.d[1] + g.chord[1] * local, g.d[2] + g.chord[2] * local);
        return;
    }
    double u;
    if (local <= 0.0f) {
        u = 0;
    } else if (local >= 1.0f) {
        u = 1;
    } else {
        const int j = std::min((int)x, kPieces - 1);
        if (g.hostPieces & (1u << j)) {
            P = spline.InterpBezier3D(g.index, local, PARAM_NORMALIZED);
            T = spline.TangentBezier3D(g.index, local, PARAM_NORMALIZED);
            return;
        }
        const Piece& p = pieces_[(size_t)(g.piece0 + j)];
        const double f = x - j;
        u = p.t0 + f * (p.m0 + f * (p.c2 + f * p.c3));
    }
    const double dx = (3 * g.a[0] * u + 2 * g.b[0]) * u + g.c[0];
    const double dy = (3 * g.a[1] * u + 2 * g.b[1]) * u + g.c[1];
    const double dz = (3 * g.a[2] * u + 2 * g.b[2]) * u + g.c[2];
    // The derivative points along the tangent; the callers normalise.
    if (dx * dx + dy * dy + dz * dz > 1e-12 * g.scale * g.scale) {
        T = Point3(dx, dy, dz);
    } else {
        // The derivative vanishes: the host knows its limit direction.
        T = spline.TangentBezier3D(g.index, local, PARAM_NORMALIZED);
    }
    if (local <= 0.0f)
        P = g.start;
    else if (local >= 1.0f)
        P = g.end;
    else
        P = Point3(((g.a[0] * u + g.b[0]) * u + g.c[0]) * u + g.d[0], ((g.a[1] * u + g.b[1]) * u + g.c[1]) * u + g.d[1],
                   ((g.a[2] * u + g.b[2]) * u + g.c[2]) * u + g.d[2]);
}

bool QN_RunEvaluator::AtLength(const Spline3D& spline, float s, Point3& P, Point3& T) const {
    if (!(s >= 0.0f && s < length_)) {
        if (!closed_ || !std::isfinite(s) || !(length_ > 0.0f)) return false;  // the host's ends
        s -= std::floor(s / length_) * length_;
    }
    const Segment* g = Find(s);
    if (!g) return false;
    const float x = (s - g->cum) * g->pieceScale;
    const float local = x >= (float)kPieces ? 1.0f : x * (1.0f / kPieces);
    Evaluate(spline, *g, local, x, P, T);
    return true;
}

bool QN_RunEvaluator::AtSegment(const Spline3D& spline, int seg, float t, Point3& P, Point3& T) const {
    auto it = std::lower_bound(segs_.begin(), segs_.end(), seg,
                               [](const Segment& g, int i) { return g.index < i; });
    if (it == segs_.end() || it->index != seg) return false;
    if (!(t >= 0.0f)) t = 0.0f;
    if (t > 1.0f) t = 1.0f;
    Evaluate(spline, *it, t, t * (float)kPieces, P, T);
    return true;
}
