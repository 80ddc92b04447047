// The layout of one spline of the path: its runs, in path order, as segment
// deformers. A spline is cut into runs at its corner knots, or, when the row
// was given a knot list, between consecutive knots of that list.
#pragma once
#include <vector>
#include "deform/segment_deformer.h"
#include "maxtypes.h"
#include "object/row_settings.h"
#include "win_types.h"

class Spline3D;

// A run of knots From..To of one spline. StartsDeformer: the run begins a new
// deformer; otherwise it continues the current one through its knots.
struct QN_KnotRun {
    int From = 0;
    int To = 0;
    bool StartsDeformer = true;
};

class QN_PathRecord {
public:
    Spline3D* Spline = nullptr;                 // the work shape's spline; not owned
    BYTE SplineClosed = 0;
    std::vector<QN_SegmentDeformer> Deformers;  // the runs in path order
    int DeformerCount = 0;                      // equals Deformers.size() after Finalize
    BYTE HasCorners = 0;                        // a corner knot cuts the spline
    std::vector<int> CornerKnots;               // 0, the interior corners, the last knot
    std::vector<QN_KnotRun> Runs;
    float MaxPieceLength = 0;                   // cache of the last GetMaxPieceLength
    BYTE HasOffsets = 0;                        // "OffsetStart" + "OffsetEnd" > 0
    QN_RowSettings Settings;

    // A record for one spline: deformers from the settings' SplineKnotList
    // when the row was given knots, else from the spline's corner knots;
    // finalised. A spline with fewer than two knots gets no deformer.
    static QN_PathRecord BuildFromKnots(TimeValue t, Spline3D* spline, const QN_RowSettings& settings);

    // Numbers, flags, prepares and (unless fromKnotList) links the deformers.
    // Finalising again gives the same record.
    void Finalize(bool fromKnotList);

    // The sum of the runs' lengths.
    float GetTotalLength() const;
    // The longest piece of this record for a profile of the given width:
    // run + both corner extensions, less the start and end offsets.
    float GetMaxPieceLength(float width);
    // The deformer at i taken cyclically; null without deformers.
    QN_SegmentDeformer* GetDeformerCyclic(int i);
    const QN_SegmentDeformer* GetDeformerCyclic(int i) const;

    // Steps of the layout, public for the deform pass and for tests.
    void FindCornerRuns();
    void BuildDeformersAtCorners(TimeValue t);
    void BuildDeformersFromKnotList(TimeValue t);
};
