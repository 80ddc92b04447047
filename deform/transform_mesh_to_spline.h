// QNN1_TransformMeshToSpline: the deform engine. For one row it fits the
// source tile, repeats it into one straight strip along X (long enough for
// the longest run of the path), and then, for every run of every path
// record, takes a piece of that strip, bends it onto the run, cuts it at the
// run's start and end planes so that neighbouring pieces meet in a mitre,
// lifts it by "OffsetZ" and appends it to the row's piece table.
//
// Records are spread over outer worker threads; the vertices of one piece
// over inner worker threads. Each outer worker keeps the cut state of the
// record it builds and collects that record's pieces; once every worker is
// joined the pieces are appended in path order (record by record, run by
// run), so the result does not depend on the thread count or timing.
#pragma once
#include <mutex>
#include <vector>

#include "bitarray.h"
#include "build/transform_mesh.h"
#include "deform/deform_timings.h"
#include "mesh.h"
#include "mnmesh.h"
#include "object/row_settings.h"
#include "point3.h"
#include "tab.h"

class QN_SplinePath;
class QN_PathRecord;
class QN_SegmentDeformer;

// The deform engine's one lock: held only while finished pieces are moved
// into a row's piece table.
extern std::mutex qnEngineMutex;

// The strip may hold at most this many faces.
constexpr long long kMaxStripFaces = 10000000;
// And at most this many copies of the tile (plus one).
constexpr int kMaxTileCopies = 10000;
// Copies of a tile of more than 100 faces when the cap above is reached.
constexpr int kLargeTileCopies = 2000;

// Face flags of the two corner-cut bands.
constexpr DWORD kStartBandFace = 0x2000000;
constexpr DWORD kEndBandFace = 0x4000000;

// The state of the record one outer worker is building, and the pieces it
// has finished so far, in run order.
struct QN_RecordPass {
    bool StartCutActive = false;  // the run being built carries the row's start offset
    bool EndCutActive = false;    // ... its end offset
    int SegmentCount = 0;         // runs of the record that are built
    int Workers = 1;              // inner workers the run being built may use
    std::vector<Mesh> MeshPieces;
    std::vector<MNMesh> PolyPieces;
    bool Failed = false;          // an error abandoned the record; its pieces are dropped
};

// One run of a record as ProcessRecord lays it out: the offsets it carries
// and whether it carries the row's start and end cuts.
struct QN_RunJob {
    QN_SegmentDeformer* Run = nullptr;
    float StartOffset = 0;
    float EndOffset = 0;
    bool StartCutActive = false;
    bool EndCutActive = false;
};

class QNN1_TransformMeshToSpline;

// The work of one outer worker: records [FirstRecord, EndRecord) of Path.
struct qnParam_for_morlex_thread {
    QNN1_TransformMeshToSpline* Engine = nullptr;
    QN_SplinePath* Path = nullptr;
    int FirstRecord = 0;
    int EndRecord = 0;
    std::vector<QN_RecordPass>* Passes = nullptr;  // one per record of Path; each worker writes its own
};

class QNN1_TransformMeshToSpline : public QN_TransformMesh {
public:
    BYTE Overflow = 0;           // the strip would exceed kMaxStripFaces faces
    long long NeededFaces = 0;   // with Overflow from the face limit: the faces the strip would need
    Mesh Tile;                   // the fitted tile; after BuildTile the strip as a Mesh
    Mesh TileCopy;               // the single tile, kept by the viewport repetition
    MNMesh Strip;                // the strip of a full-quality build
    Point3 AlignOffset;          // added to every vertex before it is bent (X only phases the strip)
    Mesh SourceCopy;             // the fitted source, kept for the fitted-tile variant
    int InnerThreadBudget = 1;   // cores one outer worker may use for its viewport vertex pass
    QN_RowSettings Settings;     // the engine's copy of the row's settings
    Tab<MNMesh>* PolyPieces = nullptr;  // the row's tables; not owned
    Tab<Mesh>* MeshPieces = nullptr;
    float StripLowestX = 0;      // lowest X of the viewport strip, measured once before the workers
    int CoreCount = 1;           // processor cores, asked once per pass
    float TileStep = 0;          // X distance between the copies of the strip
    QN_DeformTimings* Timings = nullptr;  // stage times, when given; not owned

    explicit QNN1_TransformMeshToSpline(Mesh* source);
    ~QNN1_TransformMeshToSpline() override;

    // The whole pass over the path layout; the repeat count is not used.
    void BuildMorlex(QN_SplinePath* path, int repeatCount);

    // Tile strip.
    // Moves every vertex by the box centre in Y and Z and, in X, so that the
    // lowest X becomes x0 (or by the box centre in X too with keepX).
    static void CenterMesh(Mesh* mesh, bool keepX, float x0);
    // Builds the strip for a run of the given length.
    void BuildTile(float length);
    // Cuts Tile into "Interpolation" + 1 equal sections along X.
    void SliceTile();
    // Repeats Tile copies times; copy 0 starts at TileGap / 2 + startShift.
    void RepeatTile(int copies, float startShift);
    // Removes the first `shift` units of a strip (or, without fromStart,
    // everything beyond lowest X + shift).
    static void TrimTileEnds(MNMesh* mesh, float shift, bool fromStart);

    // Deform pass.
    void PrepareParams(QN_SplinePath* path);
    void ProcessRecord(QN_PathRecord* record, QN_RecordPass& pass);
    void ProcessSegment(QN_SegmentDeformer* run, float rs, float re, QN_RecordPass& pass);
    void GetSegmentRange(const QN_SegmentDeformer* run, float rs, float re, const QN_RecordPass& pass,
                         float& start, float& end) const;
    // Cut bands of a full-quality piece (a copy of Strip): moved to start,
    // trimmed, and its vertices sorted into the start and end bands. re is
    // the end offset the run carries when the pass's end cut is active.
    void MarkPolyCutVerts(MNMesh& piece, const QN_SegmentDeformer* run, const QN_RecordPass& pass, float start,
                          float end, float e0, float e1, float L, float re, BitArray& startBand,
                          BitArray& endBand) const;
    // The viewport piece: the first tiles of the viewport strip, moved to
    // start, reaching past the end mitre, each vertex sorted into at most one
    // band by its X and then bent, all in one pass of the inner workers.
    // Answers false when a vertex worker failed.
    bool BuildMeshPiece(Mesh& piece, const QN_SegmentDeformer* run, const QN_RecordPass& pass, float start,
                        float end, float e0, float e1, float L, float re, BitArray& startBand,
                        BitArray& endBand) const;
    void CutPolyCorners(MNMesh& piece, const QN_SegmentDeformer* run, const BitArray& startBand,
                        const BitArray& endBand) const;
    // workers: threads the compaction of the piece may use.
    void CutMeshCorners(Mesh& piece, const QN_SegmentDeformer* run, const BitArray& startBand,
                        const BitArray& endBand, int workers = 1) const;

    // Whether the run's start is cut (closed spline, a later run, or a
    // positive start offset).
    bool StartCutDue(const QN_SegmentDeformer* run) const;

    // Empties Tile, TileCopy and Strip.
    void ReleaseStrip();

    // Fitted tiles (fitted_tiles.cpp): every run gets its own row of
    // whole tiles stretched to fill it, bent whole, on the calling thread.
    void BuildMorlexFitted(QN_SplinePath* path, int repeatCount);
    void ProcessRecordFitted(QN_PathRecord* record, QN_RecordPass& pass);
    // Fills Tile (and Strip at full quality) with the tile row of one run;
    // a forced count of 0 computes the count. Answers the tiles laid.
    int BuildFittedTileRow(float length, float startShift, int forced);
    void ProcessSegmentFitted(QN_SegmentDeformer* run, float rs, float re, QN_RecordPass& pass);
    float FittedTileLength = 0;  // the refitted tile's length of the last tile row

private:
    bool PrepareTile();
    // Builds the pieces of the jobs, spread over up to InnerThreadBudget
    // workers, and appends them to pass in job order.
    void ProcessRuns(const std::vector<QN_RunJob>& jobs, QN_RecordPass& pass);
    void AppendPieces(std::vector<QN_RecordPass>& passes);
};

// One outer worker: ProcessRecord for its records in order. Never throws.
void MorlexThreadProc(qnParam_for_morlex_thread* param);

// Moves a strip so that its lowest X is x1, adds an edge loop at X = x and,
// when the strip is at least 5% longer or shorter than x2 - x1, removes
// everything beyond x2.
void TrimPolyMesh(MNMesh& mesh, float x1, float x2, float x);
