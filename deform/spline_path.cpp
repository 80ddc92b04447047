/*
 * Turns a row's path shape into path records. A build discards the previous layout, takes its own
 * copy of the settings, fills the work shape with a plain copy or with sideways outlines,
 * processes a given knot table and then builds one record per work-shape spline. Records refer to
 * splines inside the work shape, so they must go before that shape changes.
 */
#include "deform/spline_path.h"

#include <algorithm>

#include "object/row_modes.h"

QN_SplinePath::QN_SplinePath() = default;

QN_SplinePath::~QN_SplinePath() { Reset(); }

void QN_SplinePath::Reset() {
    Records.clear();
    RecordCount = 0;
    MaxLength = 0;
    WorkShape.NewShape();
    Scale = 1.0f;
    AlignAnchor = Point3();
    KnotTable.ZeroCount();
    delete OwnedKnotTable;
    OwnedKnotTable = nullptr;
}

void QN_SplinePath::SetAlignAnchor() {
    static const Point3 kAnchors[QN_PivotAlign::kCount] = {
        {0, -1, 1}, {0, 0, 1}, {0, 1, 1}, {0, -1, 0}, {0, 0, 0}, {0, 1, 0}, {0, -1, -1}, {0, 0, -1}, {0, 1, -1},
    };
    // Index 5 is the middle row's right column, (0, 1, 0); an index outside the grid falls back to
    // a default point instead of reading past the table.
    int i = Settings.PivotAlign;
    AlignAnchor = i >= 0 && i < QN_PivotAlign::kCount ? kAnchors[i] : Point3();
}

void QN_SplinePath::Build(TimeValue t, BezierShape* sourceShape, const QN_RowSettings& settings) {
    Reset();
    Settings = settings;
    SetAlignAnchor();
    SourceShape = sourceShape;
    if (!sourceShape) return;

    const int splines = sourceShape->splineCount;
    Records.reserve((size_t)splines);

    const float w = Settings.Offset.y;
    if (w == 0.0f) {
        WorkShape = *sourceShape;
    } else {
        WorkShape.NewShape();
        // The outline lies at half the width passed in, so an offset of 10 puts it 10 units out,
        // but only 5 for model versions below 16.
        for (int i = 0; i < splines; ++i) BuildOffsetSpline(i, Settings.ModelVersion < 16 ? w : 2.0f * w);
    }
    // Read only after the outlines are built, because they set it; a plain copy keeps the 1 from
    // Reset.
    Settings.PathScale = Scale;

    if (Settings.GivenKnots) {
        Settings.MakeKnotGaps = 1;
        bool ok = false;
        BuildKnotTable(t, &WorkShape, &Settings, &ok, 0);
        if (ok && Settings.GivenKnots) KnotTable = *Settings.GivenKnots;
        Settings.MakeKnotGaps = 0;
        if (!ok) {
            RecordCount = 0;
            return;
        }
    }

    for (int i = 0; i < WorkShape.splineCount; ++i) {
        Settings.SplineKnotList = Settings.GivenKnots;
        bool created = false;
        Spline3D* measured = sourceShape->GetSpline(i);
        // Knots are measured on the source spline of the same index; the work spline stands in
        // when the source has none.
        BuildSplineKnots(&Settings.SplineKnotList, i, measured ? measured : WorkShape.GetSpline(i), &created,
                         Settings.DistributionType);
        Records.push_back(QN_PathRecord::BuildFromKnots(t, WorkShape.GetSpline(i), Settings));
        // The per-spline list goes away now: nothing may keep pointing at it.
        if (created) delete Settings.SplineKnotList;
        Settings.SplineKnotList = nullptr;
        QN_PathRecord& rec = Records.back();
        rec.Settings.SplineKnotList = nullptr;
        for (QN_SegmentDeformer& d : rec.Deformers) d.Settings.SplineKnotList = nullptr;
    }
    RecordCount = Records.size();
}

float QN_SplinePath::GetMaxLength(float width) {
    MaxLength = 0;
    for (QN_PathRecord& rec : Records) MaxLength = std::max(MaxLength, rec.GetMaxPieceLength(width));
    return MaxLength;
}
