// QN_CloneMeshToSpline: the clone engine. For one row it lays separate,
// rigid copies of the row's fitted source along the path. The planner
// records every copy as a QN_Knot placement; the executor makes the copies
// on worker threads and appends them to the row's piece table.
//
// Positions along the path are arc lengths in world units; the splines of
// CurrentShape are taken in index order as one continuous path.
#pragma once
#include "bitarray.h"
#include "matrix3.h"
#include "mesh.h"
#include "shape.h"
#include "spline3d.h"
#include "tab.h"
#include "build/transform_mesh.h"
#include "object/knot.h"
#include "object/row_settings.h"

class QN_SplinePath;

// Fits and aligns a row's source before it is copied (the alignment point
// onto the origin, the row's linked geometry attached): mesh and pivot in
// and out, with the engine's transform parameters and a copy of its
// settings (block, row, time, quality and row table included).
using QN_PrepareSourceFn = void (*)(Mesh* mesh, const qnTransformParams& params, QN_RowSettings settings,
                                    Point3* pivot);

// One piece of the usable range between two cut knots.
struct QN_Segment {
    QN_Knot Start;
    QN_Knot End;
    float Length = 0.0f;       // arc length of the segment within the range
    BYTE IsFirst = 0;          // the first segment of the range
    BYTE EndsSpline = 0;       // ends at the end of its spline's part of the range; End takes a copy
    int Copies = 0;            // copies planned inside the segment
    int CreationIndex = 0;     // position at which the segment was created
};

// Greater Length first; equal lengths by smaller CreationIndex first.
int CompareSegments(const void* a, const void* b);

// One contiguous range of placements handled by one leaf worker.
struct qnCloneRange {
    int First = 0;
    int Count = 0;
};

// The most copies one planning pass may make, and the bound every count
// taken from a length is clamped to before it becomes an int.
constexpr int kMaxClonesPerPass = 10000;

// trunc(value) clamped to [lo, hi] in floating point, so that a huge, tiny
// or NaN quotient never overflows the conversion (NaN gives lo).
int ClampedTrunc(double value, int lo = 0, int hi = kMaxClonesPerPass);

class QN_CloneMeshToSpline : public QN_TransformMesh {
public:
    Tab<Mesh>* OutputPieces = nullptr;   // the row's piece table; not owned
    Mesh PreparedMesh;                   // the fitted, aligned source every copy duplicates
    QN_RowSettings Settings;             // the row's settings; the planner changes some values
    BezierShape* CurrentShape = nullptr; // the shape being planned on; not owned
    BezierShape* InputShape = nullptr;   // the path object's work shape; not owned
    Tab<QN_Knot> Placements;             // one entry per planned copy, in planning order
    Tab<QN_Knot> PathKnots;              // path knots built after planning (for linked rows)
    QN_SplinePath* PathObject = nullptr; // the row's path layout; not owned
    int ExtraEnd = 0;                    // 1 when the range end is a point of its own
    QN_Knot RangeStart;                  // start of the usable range
    QN_Knot RangeEnd;                    // end of the usable range
    Tab<QN_Segment> Segments;            // the usable range cut at cut knots
    int CutPointCount = 0;               // distinct segment end points found by BuildSegments
    int OpenEndCount = 0;                // 2 for every spline of the range that is open or cut open
    float TotalLength = 0.0f;            // sum of all segment lengths of CurrentShape
    Point3 CopyOffset;                   // (0, 0, "OffsetZ"), added to every copy's position

    // Leaf ranges of the last CloneAll, ordered by First (one entry for an
    // inline run). Kept for inspection; nothing in the engine reads it.
    Tab<qnCloneRange> WorkerRanges;

    // The row build's source preparation, run by Build on PreparedMesh;
    // without one PreparedMesh is the source as the row build handed it in.
    QN_PrepareSourceFn PrepareSource = nullptr;

    explicit QN_CloneMeshToSpline(Mesh* source);
    ~QN_CloneMeshToSpline() override;
    QN_CloneMeshToSpline(const QN_CloneMeshToSpline&) = delete;
    QN_CloneMeshToSpline& operator=(const QN_CloneMeshToSpline&) = delete;

    // ---- planning
    // Prepares the source, plans every copy along the path object's work
    // shape (spline by spline with "ProcessSplinesSeparately"), builds the
    // path knots for linked rows and makes the copies. repeatX is not read:
    // "RepeatX" comes from Settings. Without placements WorkMesh is emptied
    // and no copy is made.
    void Build(QN_SplinePath* path, int repeatX);
    // One planning pass on CurrentShape; appends to Placements, at most
    // kMaxClonesPerPass placements.
    void PlaceCopies();

    // ---- path range and walking
    // Sets TotalLength, RangeStart, RangeEnd and ExtraEnd from CurrentShape
    // and Settings.
    void ComputePathRange();
    // Moves the knot forward along CurrentShape by the arc length distance
    // and evaluates its point, tangent and handles. wholeShape lets the walk
    // run over the whole shape instead of stopping at RangeEnd;
    // useKnotHandles selects the handle and tangent variant used for
    // RangeEnd.
    void WalkKnot(QN_Knot& knot, float distance, bool wholeShape, bool useKnotHandles);
    // Whether knot k of spline s of CurrentShape cuts the path.
    bool IsCutKnot(Tab<BitArray>* selections, int s, int k, bool forKnotPlacement);

    // ---- per-segment distribution
    void BuildSegments(float shift);
    void TrimSegmentEnds(BezierShape* shape, const QN_RowSettings& settings, const QN_Segment& segment,
                         float& startGap, float& endGap);
    void DistributeByCount();
    void DistributeBySpacing();
    void DistributeOverPathRecords();

    // ---- executor
    void CloneAll();
    void CloneSingleThreaded();
    void CloneMultiThreaded();
    // Makes the copy for placement index (advanced by one on every call)
    // when index < end and the placement passes the range test. With a
    // private source the copy is taken from it, otherwise from PreparedMesh
    // under qnCloneMutex. The finished copy is moved into out when given,
    // else appended to OutputPieces under qnCloneMutex. Answers whether a
    // copy was made; a copy that fails (a throwing deep copy) is dropped.
    bool CloneOne(int& index, int end, Mesh* privateSource = nullptr, Mesh* out = nullptr);
    // Fills m with the frame that turns the X axis onto the tangent, about Z
    // first and then about the turned Y axis, rolled about the tangent. A
    // zero or non-finite tangent gives the frame of roll alone.
    static void FrameFromTangent(Matrix3& m, Point3 tangent, float roll);

private:
    // The modes of one planning pass over the usable length, the first copy
    // (or every knot copy) moved on by shift.
    void PlaceEvenly(float usable, float shift);
    void PlaceAtKnots(float shift);
    void PlaceAtSelectedVertices();
    void PlacePerSegment(float usable, float shift);
    // A placement at knot k of spline s of CurrentShape at path distance d.
    QN_Knot KnotPlacement(int s, int k, float d) const;
    // Appends knot to Placements when its walk was found and the pass that
    // began at PassFirst holds fewer than kMaxClonesPerPass placements.
    // Answers whether it was appended.
    bool AppendPlacement(const QN_Knot& knot);
    // Opens a planning pass: what it appends counts from here.
    void BeginPass() { PassFirst = Placements.Count(); }
    int PassPlaced() const { return Placements.Count() - PassFirst; }
    int PassFirst = 0;
    // Evaluates a found knot on spline s, segment i (the last step of a walk).
    void EvaluateWalkedKnot(QN_Knot& knot, bool useKnotHandles);
    // The range test of the executor for one placement.
    bool InsideRange(const QN_Knot& p) const;
    // Turns and moves a fresh copy to placement p.
    void PlaceCopy(Mesh& copy, const QN_Knot& p) const;
    // Leaf work: copies for [first, first + count) into their slots.
    void CloneRange(int first, int count, Mesh* privateSource);
    // After the copies: PrevGap of every copied placement, the piece table
    // appended in placement order, the leaf ranges recorded.
    void FinishClones();

    // Per-placement results of one CloneAll: each worker writes only the
    // entries of its own range.
    Tab<Mesh> CloneSlots;
    Tab<BYTE> CloneMade;
    Tab<int> CloneLeafFirst;

    friend int CloneThreadProc(void* record);
    friend int CloneSplitThreadProc(void* record);
};

// The signed turn of the path at knot k of spline s: the determinant of
// (in, out, up), negated for a counter-clockwise spline, so that on a closed
// spline in the XY plane it is positive where the path turns away from the
// enclosed area and negative where it turns toward it, whichever way the
// spline runs.
float KnotTurnDirection(BezierShape* shape, int s, int k);
