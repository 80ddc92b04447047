// One run of a path spline: the stretch between two joint knots (corner
// knots, or consecutive knots of a given knot list) that one piece of the
// deformed strip is bent along. The path layout builds one per run, fills its
// range tables, measures it (BuildLengthTables), sets its joint flags
// (Prepare) and links it with its neighbours (LinkNeighbours); the deform
// pass maps tile vertices onto it (TransformPoint) and cuts the piece with its
// two corner planes; the clone engine reads its length, start knot, skip flag
// and corner extensions.
#pragma once
#include <memory>

#include "object/knot.h"
#include "object/row_settings.h"
#include "point3.h"
#include "tab.h"
#include "win_types.h"

class Spline3D;
class QN_RunEvaluator;

// A piece of a run: knots First..Last (knot ranges) or segments First..Last
// (segment ranges). The run begins StartCutLength (arc length) into segment
// First and ends EndCutLength before the end of segment Last.
struct QN_Interval {
    int First = 0;
    int Last = 0;
    float StartCutLength = 0.0f;
    float EndCutLength = 0.0f;
};

class QN_SegmentDeformer {
public:
    Point3 StartPoint;            // the start cut plane passes through it
    Point3 EndPoint;              // the end cut plane passes through it
    float StartCornerAngle = 0;   // turning angle at the start corner; 0 at an open end
    float EndCornerAngle = 0;     // turning angle at the end corner; 0 at an open end
    float StartPlaneOffset = 0;   // StartPlaneNormal . StartPoint
    float EndPlaneOffset = 0;     // EndPlaneNormal . EndPoint
    Point3 StartPlaneNormal;      // unit, points along the run
    Point3 EndPlaneNormal;        // unit, points back into the run
    Point3 StartInDirection;      // unit: how the previous run arrives at the start corner
    Point3 EndOutDirection;       // unit: how the next run leaves the end corner
    Tab<QN_Interval> KnotRanges;
    Tab<QN_Interval> SegmentRanges;   // in path order
    float StartDistance = 0;      // arc length of the spline before the run
    BYTE LastInRecord = 0;
    BYTE OwnsSpline = 0;          // set only on thread clones
    float RunLength = 0;          // arc length from start knot to end knot, before offsets
    float TrimmedLength = 0;      // RunLength less both offsets' share of it
    float StartTrim = 0;          // how far "OffsetStart" reaches into the run
    BYTE Closed = 0;              // the run is a whole closed spline without joint knot
    float StartRoll = 0;          // roll of the profile at the start corner
    float EndRoll = 0;            // roll of the profile at the end corner
    QN_RowSettings Settings;
    int Index = 0;                // position in the path record
    int Count = 0;                // number of deformers in the record
    BYTE RecordClosed = 0;
    BYTE NoCorners = 0;
    BYTE StartJoined = 0;         // points before the start run straight on (corner overlap)
    BYTE EndJoined = 0;           // points beyond the end run straight on
    Spline3D* Spline = nullptr;   // shared with the path layout unless OwnsSpline
    int KnotIndex = 0;            // run number; index of StartKnot in the knot list
    BYTE Skip = 0;                // the clone engine places nothing on this run
    QN_Knot StartKnot;
    QN_Knot EndKnot;

    QN_SegmentDeformer();
    explicit QN_SegmentDeformer(const QN_RowSettings& settings);
    // Copies share the spline and never own it.
    QN_SegmentDeformer(const QN_SegmentDeformer& src);
    QN_SegmentDeformer& operator=(const QN_SegmentDeformer& src);
    // A move hands the spline's ownership over with it.
    QN_SegmentDeformer(QN_SegmentDeformer&& src) noexcept;
    QN_SegmentDeformer& operator=(QN_SegmentDeformer&& src) noexcept;
    ~QN_SegmentDeformer();

    // A copy of src that owns a private copy of its spline, for one worker
    // thread (a spline is evaluated by one thread at a time: spline3d.h).
    static QN_SegmentDeformer CloneForThread(const QN_SegmentDeformer& src);

    // Zeroes every point, plane, direction, angle, length, roll, flag and
    // index (the tables, the settings and the knots stay).
    void InitFrame();

    // Start distance, run length, trims and the start and end points, from the
    // segment ranges (or from the knots of the settings' SplineKnotList).
    void BuildLengthTables(int time);
    // The joint flags at both ends, and the evaluation tables point mapping
    // reads (built from the spline and the segment ranges as they are now:
    // prepare again after changing either).
    void Prepare(int time, bool fromKnotList);
    // Both corner joints with the neighbouring runs (taken cyclically over the
    // record), the negative offsets, the plane constants and the rolls.
    // Running it again on the same deformer gives the same result.
    void LinkNeighbours(const QN_SegmentDeformer* prev, const QN_SegmentDeformer* next);

    // Tangent of a segment at normalised u; within 0.01 of either knot it is
    // the (unnormalised) chord to or from that knot.
    static void GetTangent(Point3& out, const Spline3D* spline, int segment, float u);

    // How far a profile of the given width reaches beyond the run at its start
    // and end corner when mitred there; bounded near hairpins.
    float GetStartExtension(float width) const;
    float GetEndExtension(float width) const;

    // Maps a tile-space point (x along the run from its start knot, y and z
    // across) onto the run, in place.
    void TransformPoint(Point3& p) const;

private:
    void CopyMembers(const QN_SegmentDeformer& src);
    void ReleaseSpline();
    void BuildKnotListLengths();
    void ApplyTrims(int startSeg, float startParam);
    void LinkStartCorner(const QN_SegmentDeformer* prev);
    void LinkEndCorner(const QN_SegmentDeformer* next);
    void AnchorTrimmedEnd();
    int RunLastKnot() const;
    bool Usable() const;

    // The start and end points as measured, before the negative offsets move
    // them, so that linking again starts from the same points.
    Point3 MeasuredStartPoint;
    Point3 MeasuredEndPoint;
    // Built by Prepare, read only afterwards; copies and thread clones share
    // it (it never refers to a spline).
    std::shared_ptr<const QN_RunEvaluator> Evaluator;
};
