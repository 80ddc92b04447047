// The layout of a row's path that both engines read: a work shape (the path,
// or one sideways outline per path spline), one path record per work-shape
// spline, the anchor of the row's pivot alignment and the processed knot
// table of a linked row. Built once per row build; records point into the
// object's own work shape, so it is never copied.
#pragma once
#include <cassert>
#include <cstddef>
#include <vector>
#include "deform/path_record.h"
#include "maxtypes.h"
#include "object/knot.h"
#include "object/row_settings.h"
#include "point2.h"
#include "point3.h"
#include "shape.h"
#include "tab.h"

class QN_SplinePath {
public:
    BezierShape* SourceShape = nullptr;   // the row's path shape; not owned
    std::vector<QN_PathRecord> Records;   // one per spline of WorkShape
    size_t RecordCount = 0;
    float MaxLength = 0;                  // cache of the last GetMaxLength
    BezierShape WorkShape;                // a copy of the path, or its outlines
    float Scale = 1.0f;                   // set by BuildOffsetSpline
    Point3 AlignAnchor;                   // unit offset on the cross-section
    QN_RowSettings Settings;
    Tab<QN_Knot> KnotTable;               // the processed knot table (empty without given knots)

    QN_SplinePath();
    ~QN_SplinePath();
    QN_SplinePath(const QN_SplinePath&) = delete;
    QN_SplinePath& operator=(const QN_SplinePath&) = delete;

    // Lays out sourceShape for a row with the given settings (any earlier
    // layout of this object is discarded first).
    void Build(TimeValue t, BezierShape* sourceShape, const QN_RowSettings& settings);

    int GetRecordCount() const { return (int)RecordCount; }
    // Record i, 0 <= i < GetRecordCount() (checked in debug builds).
    QN_PathRecord* GetRecord(int i) {
        assert(i >= 0 && (size_t)i < Records.size() && "path record index outside the layout");
        return &Records[(size_t)i];
    }
    const QN_PathRecord* GetRecord(int i) const {
        assert(i >= 0 && (size_t)i < Records.size() && "path record index outside the layout");
        return &Records[(size_t)i];
    }
    // The longest piece over all records for a profile of the given width.
    float GetMaxLength(float width);
    // AlignAnchor from Settings.PivotAlign (3 x 3 grid, row by row from the
    // top left: Y -1/0/+1 by column, Z +1/0/-1 by row).
    void SetAlignAnchor();

    // Offset outlines.
    // Appends to WorkShape the outline of SourceShape's spline at width / 2
    // to the left of travel (seen from +Z) for a positive width; sets Scale.
    void BuildOffsetSpline(int spline, float width);
    // Distances of a segment's end knots from the crossing of its end normals
    // (XY plane); (FLT_MAX, FLT_MAX) when there is none, (-FLT_MAX, -FLT_MAX)
    // when the segment turns through more than 90 degrees.
    Point2 GetSegmentRadii(int spline, int segment);
    // Length of the stretch u0..u1 (simple parameter) of a segment, shifted
    // sideways by offset.
    float GetOffsetArcLength(Spline3D* s, int segment, float u0, float u1, float offset);
    // Scale so that offset would have the length of distance; true when it
    // changed.
    bool SetScaleFromOffset(const Point3& offset, float distance);

    // Knot table.
    // Replaces settings->GivenKnots by the sorted knot table measured on
    // workShape; ok is false when there was nothing to process. The new table
    // belongs to this path object.
    void BuildKnotTable(TimeValue t, BezierShape* workShape, QN_RowSettings* settings, bool* ok, BYTE mode);
    // Replaces *list by a new list of the taken knots of one spline (plus a
    // closing knot on a closed spline); created tells the caller to release it.
    static void BuildSplineKnots(Tab<QN_Knot>** list, int spline, Spline3D* s, bool* created, int distributionType);

private:
    void Reset();
    Tab<QN_Knot>* OwnedKnotTable = nullptr;  // the sorted table handed to the settings
};

// The crossing of the line through a at right angles to u with the line
// through b at right angles to v; (FLT_MAX, FLT_MAX) when u and v are parallel.
Point2 LineIntersect2D(const Point2& a, const Point2& b, const Point2& u, const Point2& v);
