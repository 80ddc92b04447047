// The object in the viewports: retained-mode render items with the selected
// row's highlight, and the legacy display that also draws the icon, keeps
// the node on the path and runs the adaptive rebuild.
#include "Graphics/IDisplayManager.h"
#include "Graphics/IMeshDisplay2.h"
#include "Graphics/RenderItemHandleDecorator.h"
#include "gamma.h"
#include "maxapi.h"
#include "object/node_validity.h"
#include "object/object_icon.h"
#include "object/params_block.h"
#include "object/quarnel_molding_object.h"
#include "object/rollup_dlg_procs.h"
#include <algorithm>

using namespace MaxSDK::Graphics;

namespace {

// Highlight colours (red channel; green and blue are 0).
constexpr float kHighlightAmbientWire = 230.0f / 255.0f;
constexpr float kHighlightAmbientShaded = 90.196075f;  // becomes 216 / 255 through the 8-bit channel
constexpr float kHighlightDiffuse = 100.0f / 255.0f;
constexpr float kHighlightSpecular = 209.0f / 255.0f;
constexpr float kHighlightSpecularLevel = 0.1f;

// A colour value as the display shows it: an 8-bit channel (low 8 bits of
// value x 255 + 0.5) through the display gamma, back to 0..1.
float DisplayChannel(float value) {
    // The cast to a whole number cuts the fraction and the mask then wraps instead of clamping.
    // 230 / 255 gives channel 230, while 90.196075 x 255 is about 23000, whose low 8 bits are 216.
    const unsigned channel = (unsigned)(long long)(value * 255.0f + 0.5f) & 0xFFu;
    const unsigned corrected = gammaMgr.DisplayGammaCorrect16((UWORD)channel) & 0xFFu;
    return (float)corrected / 255.0f;
}

AColor Red(float value) { return AColor(DisplayChannel(value), 0.0f, 0.0f, 1.0f); }

IMeshDisplay2* DisplayOf(Mesh& m) {
    return static_cast<IMeshDisplay2*>(m.GetInterface(IMesh_DISPLAY2_INTERFACE_ID));
}

}  // namespace

// Requiring the legacy mode keeps Display being called as well as the retained-mode methods. The
// icon, following the path and the adaptive rebuild depend on that call.
unsigned long QuarnelMoldingObject::GetObjectDisplayRequirement() const {
    return ObjectDisplayRequireLegacyDisplayMode;
}

bool QuarnelMoldingObject::PrepareDisplay(const UpdateDisplayContext& displayContext) {
    // Display raises this flag after a rebuild. It is cleared ahead of the early returns, so an
    // empty mesh also counts as taken and Display stops asking for redraws.
    UIDirty = 0;
    if (BeingDeleted || ViewportMesh.getNumVerts() == 0) return false;
    mRenderItemHandles.ClearAllRenderItems();
    IMeshDisplay2* display = DisplayOf(ViewportMesh);
    if (!display) return false;
    GenerateMeshRenderItemsContext context;
    context.GenerateDefaultContext(displayContext);
    display->PrepareDisplay(context);

    Interface* ip = GetCOREInterface();
    // LastNode comes from the latest Display call and can be null. With a single row the highlight
    // would cover the whole object, so at least two rows are needed.
    if (ip->GetSelNodeCount() == 1 && LastNode && RowTable.Count() > 1 && LastNode->Selected()) {
        context.AddDefaultMeshElementDescriptions(displayContext.GetRequiredComponents());
        // The material is initialised once and kept. Its colours are set on each pass, because the
        // ambient value depends on whether the active view is wireframe.
        if (!HighlightMaterial.IsValid()) {
            HighlightMaterial.Initialize();
            HighlightMaterial.SetTwoSided(false);
        }
        ViewExp& vpt = ip->GetActiveViewExp();
        HighlightMaterial.SetAmbient(Red(vpt.IsWire() ? kHighlightAmbientWire : kHighlightAmbientShaded));
        HighlightMaterial.SetDiffuse(Red(kHighlightDiffuse));
        HighlightMaterial.SetSpecular(Red(kHighlightSpecular));
        HighlightMaterial.SetSpecularLevel(kHighlightSpecularLevel);
        HighlightMaterial.SetOpacity(1.0f);
        ViewExpPtr = &vpt;
        // The streams the material needs must be in the context before the highlight mesh is
        // prepared with it further down.
        context.AddRequiredStreams(HighlightMaterial.GetRequiredStreams());

        // Only a clean row is highlighted: a row being rebuilt would show
        // stale geometry.
        HighlightMesh.FreeAll();
        // The mesh has just been emptied, so an index out of range, a dirty row or a row without
        // vertices leaves it empty. UpdatePerNodeItems takes an empty mesh as no highlight.
        if (SelectedRow >= 0 && SelectedRow < RowTable.Count()) {
            // For a row laid out with another row's geometry this can be the mesh of the row at
            // the root of the chain, while the dirty test still looks at the selected row itself.
            Mesh* rowMesh = GetSelectedRowMesh(SelectedRow);
            if (rowMesh && !RowTable[SelectedRow].Dirty && rowMesh->getNumVerts() > 0) {
                // The assignment copies the geometry, so a later rebuild of the row does not
                // change the highlight while it is in use.
                HighlightMesh = *rowMesh;
                if (IMeshDisplay2* hd = DisplayOf(HighlightMesh)) hd->PrepareDisplay(context);
            }
        }
    }
    return true;
}

// Nothing is built here: the items come from the meshes PrepareDisplay has prepared. The highlight
// is added after the main mesh's items.
bool QuarnelMoldingObject::UpdatePerNodeItems(const UpdateDisplayContext& displayContext,
                                              UpdateNodeContext& nodeContext,
                                              IRenderItemContainer& targetRenderItemContainer) {
    if (BeingDeleted) return false;
    UIDirty = 0;
    if (ViewportMesh.getNumVerts() == 0) return false;
    GenerateMeshRenderItemsContext context;
    context.GenerateDefaultContext(displayContext);
    context.RemoveInvisibleMeshElementDescriptions(nodeContext.GetRenderNode().GetMaxNode());

    IMeshDisplay2* main = DisplayOf(ViewportMesh);
    const bool rowExists = SelectedRow >= 0 && SelectedRow < RowTable.Count();
    IMeshDisplay2* highlight = rowExists && HighlightMesh.getNumVerts() > 0 ? DisplayOf(HighlightMesh) : nullptr;
    if (!main) return false;
    main->GetRenderItems(context, nodeContext, targetRenderItemContainer);

    Interface* ip = GetCOREInterface();
    // PrepareDisplay makes the highlight without looking at ShadeSelected; the switch only decides
    // here whether it is shown. The selection is tested again because HighlightMesh keeps its old
    // content once the node is deselected.
    if (ip->GetSelNodeCount() == 1 && LastNode && RowTable.Count() > 1 && ShadeSelected && LastNode->Selected()) {
        ViewExp& vpt = ip->GetActiveViewExp();
        ViewExpPtr = &vpt;
        if (highlight) {
            // The highlight's items go into a local array first, so that each can be wrapped in a
            // decorator carrying the highlight material before it reaches the target container.
            RenderItemHandleArray items;
            highlight->GetRenderItems(context, nodeContext, items);
            for (size_t i = 0; i < items.GetNumberOfRenderItems(); ++i) {
                RenderItemHandle item = items.GetRenderItem(i);
                if (vpt.IsWire()) item.SetVisibilityGroup(RenderItemVisible_Wireframe);
                RenderItemHandleDecorator decorator;
                decorator.Initialize(item);
                decorator.SetCustomMaterial(HighlightMaterial);
                decorator.SetVisibilityGroup(RenderItemVisible_Gizmo);
                decorator.SetTransparentHint(true);
                targetRenderItemContainer.AddRenderItem(decorator);
            }
        }
    }
    return true;
}

namespace {
// The number of vertices of every curve of the shape at t.
int ShapeVertexCount(ShapeObject* shape, TimeValue t) {
    if (!shape) return 0;
    int n = 0;
    for (int c = 0; c < shape->NumberOfCurves(t); ++c) n += shape->NumberOfVertices(t, c);
    return n;
}
}  // namespace

// The order matters: the icon comes first, then the path is made usable, then the adaptive rebuild
// runs, and only legacy viewports go on to draw rows. Each early return leaves the later stages
// for another redraw.
int QuarnelMoldingObject::Display(TimeValue t, INode* inode, ViewExp* vpt, int flags) {
    LastNode = inode;
    OwnNode = inode;
    if (!vpt || !vpt->IsAlive() || BeingDeleted || !inode) return 0;
    ExtendedDisplayFlags = flags;
    ViewExpPtr = vpt;
    GraphicsWindow* gw = vpt->getGW();
    if (!gw) return 0;
    gw->setTransform(inode->GetObjectTM(t));

    // SetUpdateState clears the rebuild request when it suspends, so a request found here was
    // raised afterwards and ends the suspension.
    if (FullRebuildRequested) Suspended = 0;
    if (Suspended) return 0;
    if (ShowIcon) DrawObjectIcon(vpt, DummySize);
    if (!inode->IsFrozen()) {
        Point3 origin(0.0f, 0.0f, 0.0f);
        gw->marker(&origin, X_MRKR);
    }
    if (!AcceptsEdits) return 0;

    // A lost path node is read again from the parameter block. Validity shrinks to this one time,
    // so the result is not taken as good for other times.
    if (!inode_is_valid(PathNode)) {
        Validity = Interval(t, t);
        PathNode = ParamBlock ? ParamBlock->GetINode(pb_Surface, t) : nullptr;
        if (!inode_is_valid(PathNode)) return 0;
    }
    if (LinkToSpline) {
        Matrix3 pathTM = PathNode->GetObjectTM(t);
        // The comparison keeps an unchanged path from causing a transform write on every redraw.
        // After a write the window needs the new matrix too, since it was given the old one above.
        if (!inode->GetNodeTM(t).Equals(pathTM, 1e-6f)) {
            inode->SetNodeTM(t, pathTM);
            gw->setTransform(pathTM);
        }
    }
    if (PathHasNoVertices) {
        // An empty path is evaluated again on each redraw until some curve has a vertex: two
        // curves with 0 and 3 vertices count as 3. The update request then leads to a build.
        if (EvalPathShape(t) && ShapeVertexCount(PathShapeObject, t) >= 1) {
            PathHasNoVertices = 0;
            UpdateRequested = 1;
        } else {
            return 0;
        }
    }
    if (!ParamBlock || ParamBlock->Count(pb_NodeList) == 0) return 0;

    if (UseAdaptiveUpdate(t)) {
        // Parameters are evaluated before the build that uses them. Row -1 means all rows, and
        // false selects viewport quality. Clearing both requests keeps them from causing a second
        // build in the legacy part below.
        EvaluateParameters(t, 0);
        BuildMesh(t, -1, false);
        UpdateRequested = 0;
        FullRebuildRequested = 0;
        ViewportMesh.InvalidateGeomCache();
        GetRollupDlgProc(QN_ROLLOUT_BASE_PARAMS)->SelectNodeListRow(SelectedRow);
        UIDirty = 1;
    }
    const bool retained = IsRetainedModeEnabled();
    if (UIDirty) {
        NotifyDependents(FOREVER, PART_DISPLAY, REFMSG_CHANGE);
        GetCOREInterface()->RedrawViews(GetCOREInterface()->GetTime(), REDRAW_END);
        // Retained mode clears the flag when it takes the new items; legacy
        // viewports never do, so the request is made once here.
        if (!retained) UIDirty = 0;
    }
    if (retained) return 0;

    // Legacy viewports: the object draws its rows itself.
    if (RowsDirty) EvaluateParameters(t, 0);
    if (UpdateRequested || FullRebuildRequested || RowsDirty) {
        BuildMesh(t, -1, false);
        UpdateRequested = 0;
        FullRebuildRequested = 0;
        ViewportMesh.InvalidateGeomCache();
    }
    // The row table and the node list can differ in length, so only indices present in both are
    // drawn: 3 rows and 2 nodes draw 2.
    const int n = std::min(RowTable.Count(), ParamBlock->Count(pb_NodeList));
    if (n == 0) {
        // The request stays pending, so a later legacy redraw builds once there are rows.
        UpdateRequested = 1;
        return 0;
    }
    const DWORD savedLimits = gw->getRndLimits();
    Point3 colour;
    if (inode->Selected()) colour = GetUIColor(COLOR_SELECTION);
    else if (inode->IsFrozen() || inode->Dependent()) colour = Point3(0.0f, 0.0f, 0.0f);
    else colour = Color(inode->GetWireColor());
    bool first = true;
    for (int i = 0; i < n; ++i) {
        if (!inode_is_valid(RowTable[i].Node) || !RowTable[i].Built) continue;
        // A viewport build leaves the row's pieces, not its result mesh:
        // draw the row's current viewport geometry.
        if (RowTable[i].ResultStale) RebuildRowSourceMesh(i);
        Mesh* rowMesh = RowTable[i].ResultMesh;
        if (!rowMesh || rowMesh->getNumFaces() == 0) continue;
        // Materials are set once, at the first row that has faces, so a pass that draws nothing
        // leaves the window's materials alone.
        if (first) {
            first = false;
            INode* source = RowTable[0].Node;
            if (inode_is_valid(source)) {
                Material* mtls = source->Mtls();
                const int count = source->NumMtls();
                for (int k = 0; k < count; ++k) gw->setMaterial(mtls[k], k);
            }
        }
        gw->setColor(LINE_COLOR, i == SelectedRow ? GetUIColor(COLOR_SUBSELECTION) : colour);
        Rect damage = vpt->GetDammageRect();
        rowMesh->render(gw, inode->Mtls(), (flags & USE_DAMAGE_RECT) ? &damage : nullptr, COMP_ALL, inode->NumMtls());
    }
    gw->setRndLimits(savedLimits);
    return 0;
}
