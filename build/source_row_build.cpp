// One row's build: the row it is placed by first, the row's settings and
// source, the hand-over from a linked row, the path layout, and one engine
// run whose pieces go into the row's tables.
#include <algorithm>
#include <memory>
#include <optional>

#include "build/combine_meshes.h"
#include "build/core_count.h"
#include "build/mesh_helpers.h"
#include "build/node_mesh.h"
#include "build/path_knots.h"
#include "build/pipeline_timings.h"
#include "build/row_build_cost.h"
#include "build/row_source_meshes.h"
#include "build/worker_start.h"
#include "build/source_preparation.h"
#include "clone/clone_mesh_to_spline.h"
#include "deform/spline_path.h"
#include "deform/transform_mesh_to_spline.h"
#include "mnmesh.h"
#include "object/params_block.h"
#include "object/quarnel_molding_object.h"
#include "object/row_modes.h"

namespace {

// The source preparation the clone engine runs on its copy of the source.
void PrepareRowSource(Mesh* mesh, const qnTransformParams& params, QN_RowSettings settings, Point3* pivot) {
    if (!mesh || !pivot) return;
    PrepareSourceMesh(*mesh, params, settings.ParamBlock, settings.RowIndex, settings.Time, settings.FullQuality != 0,
                      settings, *pivot, settings.Rows, 0);
}

void FreeMeshPieces(Tab<Mesh>* pieces) {
    if (!pieces) return;
    for (int i = 0; i < pieces->Count(); ++i) (*pieces)[i].FreeAll();
    pieces->ZeroCount();
}

void FreePolyPieces(Tab<MNMesh>* pieces) {
    if (!pieces) return;
    for (int i = 0; i < pieces->Count(); ++i) (*pieces)[i].ClearAndFree();
    pieces->ZeroCount();
}

void AppendKnots(Tab<QN_Knot>& to, const Tab<QN_Knot>& from) {
    for (int i = 0; i < from.Count(); ++i) to.AppendCopy(from[i]);
}

// Every piece of the table, in order, as a merge list.
Tab<Mesh*> PieceList(Tab<Mesh>& pieces) {
    Tab<Mesh*> list;
    list.SetCount(pieces.Count());
    for (int i = 0; i < pieces.Count(); ++i) list[i] = &pieces[i];
    return list;
}

// Gathers a clone row's copies into its result mesh, in placement order, in
// one parallel merge (the same mesh as attaching them one after another).
void GatherClonePieces(Mesh& result, Tab<Mesh>& pieces) {
    if (pieces.Count() == 0) return;
    CombineMeshes(&result, PieceList(pieces), true);
}

// Converts a deform row's full-quality pieces to triangle meshes, on up to
// one worker per core over contiguous runs of pieces, and merges them in
// order. A piece whose conversion fails adds nothing.
void GatherPolyPieces(Mesh& result, Tab<MNMesh>& pieces) {
    const int n = pieces.Count();
    if (n == 0) return;
    Tab<Mesh> converted;
    converted.SetCount(n);
    auto convert = [&pieces, &converted](int first, int end) {
        for (int i = first; i < end; ++i) {
            try {
                pieces[i].OutToTri(converted[i]);
            } catch (...) {
                converted[i].FreeAll();
            }
        }
    };
    const int workers = std::max(1, std::min(n, GetProcessorCoreCount()));
    {
        QN_WorkerThreads threads((size_t)workers);
        for (int w = 0; w < workers; ++w) {
            int first = 0, end = 0;
            SplitRange(n, workers, w, first, end);
            if (workers == 1) convert(first, end);
            else threads.StartOrRunInline([=] { convert(first, end); });
        }
    }
    CombineMeshes(&result, PieceList(converted), true);
}

BezierShape* PathBezierShape(ShapeObject* shape) {
    if (IsInvalidPtr(shape) || shape->ClassID() != splineShapeClassID) return nullptr;
    return &static_cast<SplineShape*>(shape)->shape;
}

long long PieceFaces(const Tab<Mesh>* pieces) {
    long long n = 0;
    if (pieces)
        for (int i = 0; i < pieces->Count(); ++i) n += (*pieces)[i].getNumFaces();
    return n;
}

// What a finished engine run gave the row.
QN_RowBuildStatus FinishedStatus(const QN_ObjROW& row, const Mesh& source, bool fullQuality) {
    const long long faces = fullQuality ? (row.ResultMesh ? row.ResultMesh->getNumFaces() : 0) : PieceFaces(row.MeshPieces);
    if (faces > 0) return QN_RowBuildStatus{QN_RowBuildOutcome::Built, faces};
    return QN_RowBuildStatus{source.getNumFaces() > 0 ? QN_RowBuildOutcome::NothingPlaced : QN_RowBuildOutcome::NoSourceMesh};
}

void ReplacePathShape(QN_ObjROW& row, const BezierShape& shape) {
    delete row.PathShape;
    row.PathShape = new BezierShape(shape);
}

// Stores the time of a row's own build in its BuildCost when the build ends,
// by whichever way it ends. Only viewport builds store it: the adaptive
// update holds back viewport rebuilds, which a full-quality build (polygon
// pieces, gathered results) would overstate.
class RowCostRecorder {
public:
    RowCostRecorder(Tab<QN_ObjROW>& rows, int row, bool record, const QN_BuildCostClock& clock) : rows_(rows), row_(row) {
        if (record) timer_.emplace(clock);
    }
    ~RowCostRecorder() {
        if (timer_ && row_ < rows_.Count()) rows_[row_].BuildCost = timer_->Finish();
    }
    RowCostRecorder(const RowCostRecorder&) = delete;
    RowCostRecorder& operator=(const RowCostRecorder&) = delete;

private:
    Tab<QN_ObjROW>& rows_;
    int row_;
    std::optional<QN_BuildCostTimer> timer_;
};

}  // namespace

void QuarnelMoldingObject::BuildSourceRow(TimeValue t, int row, bool fullQuality, int depth) {
    const int nodes = ParamBlock ? ParamBlock->Count(pb_NodeList) : 0;
    if (row < 0 || row >= RowTable.Count()) return;
    if (depth > nodes || (depth > 0 && !RowTable[row].Dirty)) return;
    ++depth;

    // The row this one is placed by is built first while it is dirty.
    const int placedBy = FindLinkedRow(row);
    if (placedBy >= 0 && RowTable[placedBy].Dirty) BuildSourceRow(t, placedBy, fullQuality, depth);

    // From here on the work is this row's own: what rebuilding it after an
    // edit of its source costs (the row it is placed by stores its own).
    const RowCostRecorder cost(RowTable, row, !fullQuality, BuildCostClock);

    EvaluateParameters(t, row);
    // A row that is not rendered keeps what it holds, its placements for
    // the rows it places included.
    QN_ObjROW* rec = &RowTable[row];
    if (fullQuality && !Settings.isRenderable) {
        rec->BuildStatus = QN_RowBuildStatus{QN_RowBuildOutcome::NotRenderable};
        return;
    }
    rec->Knots->ZeroCount();
    rec->KnotsForClone->ZeroCount();
    rec->KnotsForDeform->ZeroCount();
    if (!Settings.Evaluated) return;

    rec->CutTypeIsOne = Settings.CutType == QN_CutType::Trimmed ? 1 : 0;
    SelectRowActiveMesh(&RowTable, row, Settings, fullQuality);
    if (!rec->ActiveMesh) {
        DeleteOwnedMesh(rec->ResultMesh);
        rec->BuildStatus = QN_RowBuildStatus{QN_RowBuildOutcome::NoSourceMesh};
        return;
    }

    Mesh work(*rec->ActiveMesh);
    Interval iv = FOREVER;
    ParamBlock->GetValue(pb_MeasuredSizes, t, rec->MeasuredSize, iv, row);
    QN_PipelineTimings* timings = PipelineTimings;
    {
        QN_PipelineTimer timer(QN_PIPELINE_SLOT(timings, Measure));
        if (rec->ActiveMesh->getNumVerts() > 0) StoreMeasuredSize(MeshBoxSize(*rec->ActiveMesh), t, row);
    }

    BezierShape* pathShape = PathBezierShape(PathShapeObject);
    if (!pathShape) {
        rec->BuildStatus = QN_RowBuildStatus{QN_RowBuildOutcome::NoPath};
        return;
    }

    rec->LastOffset = Settings.Offset;
    Settings.GivenKnots = nullptr;
    const int linked = FindLinkedRow(row);
    Settings.ParamBlock = ParamBlock;
    Settings.RowIndex = row;
    Settings.Time = t;
    Settings.Rows = &RowTable;
    Settings.CombinedMaterial = CombinedMaterialOn;
    Settings.LinkedShape = nullptr;

    const bool clone = UsesCloneEngine(rec->ActiveMesh);

    if (linked >= 0) {
        QN_ObjROW& from = RowTable[linked];
        AppendKnots(*rec->Knots, clone ? *from.KnotsForClone : *from.KnotsForDeform);
        if (!from.CutTypeIsOne) AddOpenSplineEndKnots(t, from.PathShape, &Settings, rec->Knots);
        Settings.GivenKnots = rec->Knots;
        Settings.LinkedOffset = from.LastOffset;
        Settings.LinkedPathScale = from.PathScale;
        Settings.LinkedShape = from.PathShape;
        Settings.LinkedCornerCut = from.CornerCut;
        QN_PipelineTimer timer(QN_PIPELINE_SLOT(timings, Measure));
        Settings.LinkedFittedLength = MeasureRowGeometry(linked, false);
    }

    {
        QN_PipelineTimer timer(QN_PIPELINE_SLOT(timings, Measure));
        Settings.FittedLength = MeasureRowGeometry(row, !Settings.UseLocalRotation);
    }
    Settings.GivenKnotsOwned = 0;
    rec->CornerCut = QN_CornerCut::None;

    // Knots chosen on the path: every knot, or the selected ones.
    std::unique_ptr<Tab<QN_Knot>> chosenKnots;
    const int type = Settings.DistributionType;
    if ((Settings.Distribution == QN_Distribution::PerSegment || Settings.Distribution == QN_Distribution::TilesOrEnds) &&
        (type == QN_DistributionType::AllKnots || QN_DistributionType::IsSelection(type))) {
        chosenKnots = std::make_unique<Tab<QN_Knot>>();
        Settings.GivenKnots = chosenKnots.get();
        Settings.GivenKnotsOwned = 1;
        const Tab<BitArray>* selections =
            type == QN_DistributionType::NamedSelection ? Settings.SelSetSelections : Settings.VertexSelections;
        BuildPathKnots(t, pathShape, chosenKnots.get(), Settings, selections, type, !clone);
    }
    auto dropChosenKnots = [&] {
        if (Settings.GivenKnotsOwned) chosenKnots.reset();
        Settings.GivenKnotsOwned = 0;
        Settings.GivenKnots = nullptr;
    };

    // The path laid out for either engine; its scale goes to the row and to
    // the engine's settings.
    Settings.SourceFitted = 0;
    QN_SplinePath path;
    {
        QN_PipelineTimer timer(QN_PIPELINE_SLOT(timings, Layout));
        path.Build(t, pathShape, Settings);
    }
    rec->PathScale = path.Scale;
    Settings.PathScale = path.Scale;

    if (clone) {
        {
            QN_PipelineTimer timer(QN_PIPELINE_SLOT(timings, Release));
            DeleteOwnedMesh(rec->ResultMesh);
            FreeMeshPieces(rec->MeshPieces);
        }
        rec->ResultStale = 1;
        if (Settings.CutTypeCorner == QN_CutTypeCorner::CutAtGaps &&
            (Settings.OffsetStartCorner != 0.0f || Settings.OffsetEndCorner != 0.0f))
            rec->CornerCut = QN_CornerCut::CutWithGaps;

        QN_CloneMeshToSpline engine(&work);
        engine.Params = TransformParams;
        engine.Settings = Settings;
        engine.Pivot = rec->SourcePivot;
        engine.OutputPieces = rec->MeshPieces;
        engine.PrepareSource = PrepareRowSource;
        {
            QN_PipelineTimer timer(QN_PIPELINE_SLOT(timings, Engine));
            engine.Build(&path, Settings.RepeatX);
        }
        dropChosenKnots();

        ReplacePathShape(*rec, path.WorkShape);
        AppendKnots(*rec->KnotsForClone, engine.Placements);
        AppendKnots(*rec->KnotsForDeform, engine.Placements);
        AppendKnots(*rec->KnotsForDeform, engine.PathKnots);
        rec->KnotsForClone->Sort(CompareKnots);
        rec->KnotsForDeform->Sort(CompareKnots);

        rec->ResultMesh = new Mesh;
        if (fullQuality) {
            QN_PipelineTimer timer(QN_PIPELINE_SLOT(timings, Gather));
            GatherClonePieces(*rec->ResultMesh, *rec->MeshPieces);
            rec->ResultStale = 0;
        }
        engine.WorkMesh.FreeAll();
        rec->Built = 1;
    } else {
        QNN1_TransformMeshToSpline engine(&work);
        // The previous working shape goes: no row keeps two.
        ReplacePathShape(*rec, path.WorkShape);
        *rec->Knots = path.KnotTable;
        engine.Params = TransformParams;
        engine.Settings = Settings;

        {
            QN_PipelineTimer timer(QN_PIPELINE_SLOT(timings, Release));
            FreePolyPieces(rec->PolyPieces);
            if (!fullQuality) FreeMeshPieces(rec->MeshPieces);
        }
        if (!fullQuality) rec->ResultStale = 1;
        engine.PolyPieces = rec->PolyPieces;
        engine.MeshPieces = rec->MeshPieces;
        {
            QN_PipelineTimer timer(QN_PIPELINE_SLOT(timings, Engine));
            engine.BuildMorlex(&path, Settings.RepeatX);
        }
        dropChosenKnots();
        // Too many faces: the row keeps its previous result and gets no new
        // pieces.
        if (engine.Overflow) {
            rec->BuildStatus = QN_RowBuildStatus{QN_RowBuildOutcome::FaceLimit, 0, engine.NeededFaces, kMaxStripFaces};
            return;
        }

        {
            QN_PipelineTimer timer(QN_PIPELINE_SLOT(timings, Release));
            DeleteOwnedMesh(rec->ResultMesh);
        }
        rec->ResultMesh = new Mesh;
        if (fullQuality) {
            QN_PipelineTimer timer(QN_PIPELINE_SLOT(timings, Gather));
            GatherPolyPieces(*rec->ResultMesh, *rec->PolyPieces);
            rec->ResultStale = 0;
        }
        rec->Built = 1;
    }

    if (rec->ResultMesh && rec->ResultMesh->getNumFaces() > 0) rec->ResultMesh->InvalidateGeomCache();
    rec->BuildStatus = FinishedStatus(*rec, work, fullQuality);
    rec->Dirty = 0;
}
