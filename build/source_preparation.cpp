/*
 * Prepares a row's source mesh and merges the rows linked to it into that mesh. PrepareSourceMesh
 * lists the linked rows, aligns the source by its chosen point, then places and attaches the
 * linked meshes, which are aligned in turn and carry their own linked rows by recursion. The list
 * comes first because alignment leaves work to the assembly step when there are children. Mesh and
 * pivot are changed in place along the way, and the assembly also sets ActiveMesh and drops
 * ResultMesh in the linked rows of the shared table.
 */
#include "build/source_preparation.h"

#include <vector>

#include "euler.h"

#include "build/mesh_helpers.h"
#include "build/node_mesh.h"
#include "build/row_source_meshes.h"
#include "build/source_alignment.h"
#include "build/transform_mesh.h"
#include "object/node_validity.h"
#include "object/params_block.h"
#include "object/row_evaluation.h"

namespace {

// Model versions below this fit a locally rotated source the old way.
constexpr int kFirstCornerStartModel = 16;

template <class T>
bool Read(IParamBlock2* pb, ParamID id, TimeValue t, T& v, int index) {
    // The interval that GetValue narrows is dropped, so these reads do not narrow the caller's
    // validity.
    Interval iv = FOREVER;
    return pb->GetValue(id, t, v, iv, index) != FALSE;
}

INode* RowNode(IParamBlock2* pb, int row, TimeValue t) {
    INode* node = nullptr;
    if (!Read(pb, pb_NodeList, t, node, row)) return nullptr;
    return node;
}

int NodeCount(IParamBlock2* pb) { return pb ? pb->Count(pb_NodeList) : 0; }

// The fit that puts anchor on the origin, scaling about it.
void FitAboutAnchor(Mesh& mesh, const qnTransformParams& params, const Point3& anchor, Point3& pivot) {
    QN_TransformMesh fit(&mesh);
    fit.Params = params;
    fit.Anchor = anchor;
    fit.Pivot = pivot;
    fit.ScaleAboutAnchor = true;
    fit.StartAtZeroX = false;
    fit.Transform();
    mesh = std::move(fit.WorkMesh);
    pivot = fit.Pivot;
}

}  // namespace

void CollectLinkedChildren(IParamBlock2* pb, int row, TimeValue t, Tab<int>& out) {
    if (!pb || row < 0) return;
    INode* node = RowNode(pb, row, t);
    if (!node) return;
    const int n = NodeCount(pb);
    for (int i = 0; i < n; ++i) {
        if (i == row) continue;
        int distribution = 0, type = 0;
        INode* link = nullptr;
        if (!Read(pb, pb_Distribution, t, distribution, i) || distribution != QN_Distribution::AtKnots) continue;
        if (!Read(pb, pb_DistributionType, t, type, i) || type != QN_DistributionType::LinkedRow) continue;
        // The link is matched by node, not by row, so two rows using the same node each gather
        // this child.
        if (!Read(pb, pb_DistributionGeometry, t, link, i) || link != node) continue;
        out.AppendCopy(i);
    }
}

void ReadRowTransformSettings(IParamBlock2* pb, QN_RowSettings& settings, int row, TimeValue t) {
    if (!pb || row < 0) return;
    Read(pb, QN_ROW_TAB(pb_PivotAlign), t, settings.PivotAlign, row);
    Read(pb, QN_ROW_TAB(pb_OffsetX), t, settings.Offset.x, row);
    Read(pb, QN_ROW_TAB(pb_OffsetY), t, settings.Offset.y, row);
    Read(pb, QN_ROW_TAB(pb_OffsetZ), t, settings.Offset.z, row);
    Read(pb, QN_ROW_TAB(pb_isRenderable), t, settings.isRenderable, row);
    Read(pb, pb_UseGeometryLinkPivot, t, settings.UseGeometryLinkPivot, row);
    Read(pb, QN_ROW_TAB(pb_Preview), t, settings.Preview, row);
    Read(pb, QN_ROW_TAB(pb_UseLocalRotation), t, settings.UseLocalRotation, row);
    Read(pb, pb_ModelVersion, 0, settings.ModelVersion, 0);
}

void AlignSourceMesh(Mesh& mesh, const qnTransformParams& params, IParamBlock2* pb, int, QN_RowSettings settings,
                     Point3& pivot, const Tab<int>& children, bool isChild) {
    mesh.buildBoundingBox();
    const Point3 entryCentre = mesh.getNumVerts() > 0 ? mesh.getBoundingBox().Center() : Point3(0, 0, 0);
    Point3 P(0.0f, 0.0f, 0.0f);
    const bool tall = params.TargetSize.z > params.TargetSize.y;

    // Without a parameter block the version stays -1, which counts as older than 16.
    int modelVersion = -1;
    if (pb) Read(pb, pb_ModelVersion, 0, modelVersion, 0);
    const bool legacy = modelVersion < kFirstCornerStartModel && !isChild && params.UseLocalRotation &&
                        settings.UseGeometryLinkPivot == QN_GeometryLinkPivot::BoxGrid;

    // In the locally rotated frame the grid is taken on the rotated mesh.
    // The pivot turns with it, so that aligning by the pivot still puts the
    // pivot itself on the origin once the mesh is turned back.
    const bool rotated = params.UseLocalRotation && !legacy;
    Point3 framePivot = pivot;
    if (rotated) {
        RotateMeshByParams(&mesh, params);
        const Point3& r = params.Rotation;
        float ang[3] = {r.y, r.z, r.x};
        Matrix3 m(1);
        EulerToMatrix(ang, m, EULERTYPE_YZX);
        framePivot = m.PointTransform(pivot);
    }
    // Must precede the switch, whose grid lookups read PivotAlign. settings is a copy, so the
    // caller's index is unchanged.
    if (isChild) MirrorAlignIndex(params, settings);

    switch (settings.UseGeometryLinkPivot) {
        case QN_GeometryLinkPivot::Point:
            P = framePivot;
            break;
        case QN_GeometryLinkPivot::BoxGrid:
            if (legacy) {
                // Older scenes: fit about the box centre first, then move
                // the mesh by its grid point.
                FitAboutAnchor(mesh, params, entryCentre, pivot);
                GetAlignPointFromBox(&mesh, P, settings, QN_GRID_ACROSS_Y, false);
                for (int i = 0; i < mesh.numVerts; ++i) mesh.verts[i] += P;
                mesh.buildBoundingBox();
                return;
            }
            // The exchanged grid anchors a child at the side opposite its index, while
            // GetChildOffset takes the unexchanged side of the parent. With index 2 and no mirror,
            // the child's low X, low Z corner meets the parent's high X, high Z corner, before the
            // offset is added.
            GetAlignPointFromBox(&mesh, P, settings, isChild ? QN_GRID_ACROSS_X : QN_GRID_ACROSS_Y, true);
            break;
        case QN_GeometryLinkPivot::GeometryGrid:
            GetAlignPointFromGeometry(&mesh, settings, P, QN_GRID_ACROSS_X, true, tall);
            break;
        default:
            break;
    }

    // P turns back with the mesh and stays on the same spot of it; the rotation itself is left in
    // fitParams for the fit.
    if (rotated) UnrotateMeshByParams(&mesh, P, params);
    qnTransformParams fitParams = params;
    if (children.Count() > 0) {
        // The assembly mirrors and rotates parent and children together.
        fitParams.MirrorSign = Point3(1.0f, 1.0f, 1.0f);
        // Local rotation stays in the fit, because ApplyRotationScale leaves it out for such
        // params.
        if (!rotated) fitParams.Rotation = Point3(0.0f, 0.0f, 0.0f);
    }
    FitAboutAnchor(mesh, fitParams, P, pivot);
}

void GetChildOffset(Mesh& parentMesh, const QN_RowSettings& childSettings, const Point3& parentPivot,
                    const Point3& childPivot, Point3& offset) {
    switch (childSettings.UseGeometryLinkPivot) {
        case QN_GeometryLinkPivot::Point:
            offset = parentPivot + childPivot;
            break;
        case QN_GeometryLinkPivot::BoxGrid:
            GetAlignPointFromBox(&parentMesh, offset, childSettings, QN_GRID_ACROSS_X, false);
            break;
        case QN_GeometryLinkPivot::GeometryGrid: {
            const Point3 size = MeshBoxSize(parentMesh);
            // The parent is already fitted when the assembly calls this, so its own box, Z against
            // X, decides tall here instead of a target size.
            GetAlignPointFromGeometry(&parentMesh, childSettings, offset, QN_GRID_ACROSS_X, false, size.z > size.x);
            break;
        }
        default:
            offset = Point3(0.0f, 0.0f, 0.0f);
            break;
    }
    offset += childSettings.Offset;
}

void AssembleLinkedGeometry(Mesh& parentMesh, const qnTransformParams& parentParams, IParamBlock2* pb, int row,
                            TimeValue t, bool fullQuality, Point3 parentPivot, Tab<QN_ObjROW>* rows,
                            const Tab<int>& children, int depth) {
    (void)row;
    if (!pb || !rows) return;
    // A chain of links without a loop cannot be deeper than the node count, so this bound ends the
    // recursion when rows link to each other in a circle.
    if (depth > NodeCount(pb) || parentMesh.getNumVerts() <= 0) return;

    struct Placed {
        Mesh mesh;
        Point3 offset;
    };
    // Children are collected first and attached in a second pass, so each offset is measured on
    // the parent's box alone; attaching at once would let the first child shift the grid for the
    // next.
    std::vector<Placed> placed;
    for (int c = 0; c < children.Count(); ++c) {
        const int child = children[c];
        if (child < 0 || child >= rows->Count()) continue;
        qnTransformParams childParams;
        ReadTransformParams(pb, childParams, child, t);
        QN_RowSettings childSettings;
        ReadRowTransformSettings(pb, childSettings, child, t);
        INode* node = RowNode(pb, child, t);
        if (!inode_is_valid(node)) continue;

        // The fetch gives the child's pivot at t; its mesh is not used (the
        // preview is irrelevant to the pivot).
        QN_RowSettings fetch = childSettings;
        fetch.Preview = QN_Preview::Full;
        Point3 childPivot(0.0f, 0.0f, 0.0f);
        int needDelete = 0;
        Mesh* fetched = GetNodeMesh(node, t, needDelete, fetch, fullQuality, &childPivot, nullptr);
        if (!fetched) continue;
        ReleaseNodeMesh(fetched, needDelete);

        SelectRowActiveMesh(rows, child, childSettings, fullQuality);
        QN_ObjROW& childRow = (*rows)[child];
        if (!childRow.ActiveMesh) continue;
        // A copy, since the alignment and the attached grandchildren change it while the row keeps
        // its candidate mesh.
        Placed p{Mesh(*childRow.ActiveMesh), Point3(0.0f, 0.0f, 0.0f)};

        Tab<int> grandchildren;
        CollectLinkedChildren(pb, child, t, grandchildren);
        // AlignSourceMesh updates childPivot, which GetChildOffset then reads in Point mode, so
        // these two calls must keep their order.
        AlignSourceMesh(p.mesh, childParams, pb, child, childSettings, childPivot, grandchildren, true);
        GetChildOffset(parentMesh, childSettings, parentPivot, childPivot, p.offset);
        // The grandchildren go in after the offset is taken and before p is attached, so the child
        // arrives as a finished assembly, its mirror and rotation included.
        if (grandchildren.Count() > 0)
            AssembleLinkedGeometry(p.mesh, childParams, pb, child, t, fullQuality, childPivot, rows, grandchildren,
                                   depth + 1);
        p.mesh.buildBoundingBox();
        placed.push_back(std::move(p));

        // The child is drawn as part of its parent.
        DeleteOwnedMesh(childRow.ResultMesh);
    }

    for (Placed& p : placed) {
        if (p.mesh.getNumVerts() <= 0) continue;
        // Only a translation is needed: the child's own fit, mirror and rotation are already in
        // its vertices.
        Matrix3 tm(1);
        tm.SetTrans(p.offset);
        AttachMeshWithTM(&parentMesh, &p.mesh, &tm);
    }
    // This runs even when no child could be placed, because AlignSourceMesh decides by the child
    // count alone to leave out the mirror and any non-local rotation.
    ApplyRotationScale(&parentMesh, parentParams, 1.0f);
}

void PrepareSourceMesh(Mesh& mesh, const qnTransformParams& params, IParamBlock2* pb, int row, TimeValue t,
                       bool fullQuality, QN_RowSettings settings, Point3& pivot, Tab<QN_ObjROW>* rows, int depth) {
    Tab<int> children;
    CollectLinkedChildren(pb, row, t, children);
    AlignSourceMesh(mesh, params, pb, row, settings, pivot, children, false);
    // pivot is by now the one the fit returned, not the one passed in by the caller.
    if (children.Count() > 0) AssembleLinkedGeometry(mesh, params, pb, row, t, fullQuality, pivot, rows, children, depth);
}
