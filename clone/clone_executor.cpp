// The clone executor: one fitted copy per placement that passes the range
// test, turned to follow the path there and moved onto it. From 4
// placements up the copies are made by leaf workers of a two-way thread
// tree; each worker fills the result slots of its own range, and the
// finished copies are appended in placement order, so the output does not
// depend on thread count or timing.
#include <algorithm>
#include <cmath>

#include "build/core_count.h"
#include "clone/clone_mesh_to_spline.h"
#include "clone/clone_thread_split.h"
#include "deform/angle_helpers.h"
#include "euler.h"
#include "point2.h"

namespace {

// The channels a copy takes from the prepared source: every object channel,
// the transform and the global material bit (bit 31); not the edge
// visibility and strip bits, which a copy rebuilds.
constexpr ChannelMask kGlobalMaterialChannel = 1u << 31;
constexpr ChannelMask kCopyChannels = OBJ_CHANNELS | TM_CHANNEL | kGlobalMaterialChannel;
static_assert(kCopyChannels == 0x800027FF);

bool Finite(const Point3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

}  // namespace

void QN_CloneMeshToSpline::CloneAll() {
    WorkMesh.FreeAll();
    WorkerRanges.ZeroCount();
    if (!OutputPieces || PreparedMesh.getNumVerts() <= 0) return;
    if (Placements.Count() < 4)
        CloneSingleThreaded();
    else
        CloneMultiThreaded();
}

void QN_CloneMeshToSpline::CloneSingleThreaded() {
    if (!OutputPieces || PreparedMesh.getNumVerts() <= 0) return;
    const int n = Placements.Count();
    CloneMade.ZeroCount();
    CloneMade.SetCount(n);
    for (int i = 0; i < n;) {
        const int at = i;
        CloneMade[at] = CloneOne(i, n) ? 1 : 0;
    }
    CloneLeafFirst.ZeroCount();
    CloneLeafFirst.SetCount(n);
    FinishClones();
}

void QN_CloneMeshToSpline::CloneMultiThreaded() {
    if (!OutputPieces || PreparedMesh.getNumVerts() <= 0) return;
    const int n = Placements.Count();
    const int workers = CloneWorkerCount(n, GetProcessorCoreCount());
    if (workers == 0) return;
    if (workers == 1) {
        CloneSingleThreaded();
        return;
    }
    CloneSlots.ZeroCount();
    CloneSlots.SetCount(n);
    CloneMade.ZeroCount();
    CloneMade.SetCount(n);
    CloneLeafFirst.ZeroCount();
    CloneLeafFirst.SetCount(n);
    for (int i = 0; i < n; ++i) CloneLeafFirst[i] = -1;

    qnParam_for_clone_thread top[2];
    MakeTopCloneRecords(this, n, workers, top);
    RunCloneRecordPair(top, CloneSplitThreadProc);
    FinishClones();
}

void QN_CloneMeshToSpline::CloneRange(int first, int count, Mesh* privateSource) {
    const int n = Placements.Count();
    const int end = std::min(first + count, n);
    for (int i = std::max(first, 0); i < end;) {
        const int at = i;
        CloneLeafFirst[at] = first;
        CloneMade[at] = CloneOne(i, end, privateSource, &CloneSlots[at]) ? 1 : 0;
    }
}

void QN_CloneMeshToSpline::FinishClones() {
    const int n = Placements.Count();
    if (CloneSlots.Count() == n && n > 0) {
        int made = 0;
        for (int i = 0; i < n; ++i) made += CloneMade[i];
        std::lock_guard<std::mutex> lock(qnCloneMutex);
        OutputPieces->Resize(OutputPieces->Count() + made);
        for (int i = 0; i < n; ++i)
            if (CloneMade[i]) OutputPieces->Append(std::move(CloneSlots[i]));
    }
    CloneSlots.ZeroCount();
    CloneSlots.Shrink();

    // Path distance from the previous placement when that one got a copy.
    for (int i = 0; i < n; ++i) {
        if (!CloneMade[i]) continue;
        QN_Knot& p = Placements[i];
        const float before = (i > 0 && CloneMade[i - 1]) ? Placements[i - 1].PathPos : p.PathPos;
        p.PrevGap = p.PathPos - before;
    }

    WorkerRanges.ZeroCount();
    for (int i = 0; i < n;) {
        int j = i + 1;
        while (j < n && CloneLeafFirst[j] == CloneLeafFirst[i]) ++j;
        qnCloneRange range;
        range.First = i;
        range.Count = j - i;
        WorkerRanges.Append(std::move(range));
        i = j;
    }
    CloneMade.ZeroCount();
    CloneLeafFirst.ZeroCount();
}

bool QN_CloneMeshToSpline::InsideRange(const QN_Knot& p) const {
    const float os = Settings.OffsetStart, oe = Settings.OffsetEnd;
    const float rangeEnd = TotalLength - oe;
    if (!std::isfinite(p.PathPos) || !Finite(p.Knot.Knot())) return false;
    if (!Settings.ProcessSplinesSeparately) {
        const float d = p.PathPos;
        const bool startOk = !(d < os) || os == 0.0f;
        const float r = rangeEnd - d;
        const bool endOk = !(r < 0.0f) || std::fabs(r) / rangeEnd <= 0.0001f || oe == 0.0f;
        return startOk && endOk;
    }
    // Within the placement's own spline; a closed spline has no offsets.
    Spline3D* sp = CurrentShape->GetSpline(p.SplineIndex);
    const float length = sp->SplineLength();
    const bool closed = sp->Closed() != 0;
    const float so = closed ? 0.0f : os, eo = closed ? 0.0f : oe;
    const float ds = p.SplinePos;
    if (!std::isfinite(ds)) return false;
    const bool startOk = !(ds < so) || so == 0.0f;
    const float room = length - eo;
    const float r = room - ds;
    // A spline no longer than its end offset has no tolerance to divide by.
    const bool endOk = !(r < 0.0f) || (room > 0.0f && std::fabs(r) / room <= 0.0001f) || eo == 0.0f;
    return startOk && endOk;
}

bool QN_CloneMeshToSpline::CloneOne(int& index, int end, Mesh* privateSource, Mesh* out) {
    const int i = index++;
    try {
        if (i < 0 || i >= end || i >= Placements.Count() || !CurrentShape) return false;
        if (!out && !OutputPieces) return false;
        QN_Knot& p = Placements[i];
        if (p.SplineIndex < 0 || p.SegmentIndex < 0 || p.SplineIndex >= CurrentShape->splineCount) return false;
        Spline3D* sp = CurrentShape->GetSpline(p.SplineIndex);
        if (p.SegmentIndex >= sp->Segments() || !(TotalLength - Settings.OffsetEnd > 0.0f)) return false;

        p.Selected = 0;
        p.CornerKnot = 0;
        if (!InsideRange(p)) return false;

        Mesh copy;
        try {
            if (privateSource) {
                copy.DeepCopy(privateSource, kCopyChannels);
            } else {
                std::lock_guard<std::mutex> lock(qnCloneMutex);
                copy.DeepCopy(&PreparedMesh, kCopyChannels);
            }
        } catch (...) {
            return false;  // this one copy is dropped
        }
        PlaceCopy(copy, p);
        if (out) {
            *out = std::move(copy);
        } else {
            std::lock_guard<std::mutex> lock(qnCloneMutex);
            OutputPieces->Append(std::move(copy));
        }
        p.Selected = 1;
        p.CornerKnot = 0;
        p.ParamLength = sp->SegmentLength(p.SegmentIndex);
        return true;
    } catch (...) {
        return false;
    }
}

void QN_CloneMeshToSpline::PlaceCopy(Mesh& copy, const QN_Knot& p) const {
    Point3 t = p.Tangent;
    if (!Finite(t)) t = Point3(0.0f, 0.0f, 0.0f);
    Matrix3 m(1);
    if (Settings.AlignTypeFlat) {
        // Level: turned only about Z, to the heading of the tangent.
        m.RotateZ(SignedAngle2D(Point2(t.x, t.y)) - kSignedAngleToHeading);
    } else {
        FrameFromTangent(m, t, 0.0f);
    }
    m.Translate(p.Knot.Knot() + CopyOffset);
    m.TransformPoints(copy.verts, copy.getNumVerts());
    copy.InvalidateGeomCache();
}

void QN_CloneMeshToSpline::FrameFromTangent(Matrix3& m, Point3 t, float roll) {
    // Heading about Z, then pitch about the turned Y axis (negative for a
    // rising tangent, so that X turns up onto it). Taken with atan2 in double
    // precision: the same angles as the arc cosines of the normalised
    // components, without their loss near 0 and pi / 2.
    double heading = 0.0, pitch = 0.0;
    if (Finite(t) && t.LengthSquared() > 0.0f) {
        const double flat = std::hypot((double)t.x, (double)t.y);
        if (flat > 0.0) heading = std::atan2((double)t.y, (double)t.x);
        pitch = std::atan2(-(double)t.z, flat);
    }
    // A zero tangent keeps the copy as it is (only the roll applies).
    m.IdentityMatrix();
    float angles[3] = {(float)heading, (float)pitch, std::isfinite(roll) ? roll : 0.0f};
    EulerToMatrix(angles, m, EULERTYPE_ZYX | EULERTYPE_RF);
}
