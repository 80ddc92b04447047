// QuarnelMoldingObject: the plug-in's one geometry object. It lays the
// source objects of its rows ("NodeList") along the path ("Surface"); every
// setting lives in its parameter block "params" (reference 0), one table
// entry per row. The fields are shared with the build, the display, the
// notifications and the rollups, which read and write them directly.
#pragma once
#include "Graphics/StandardMaterialHandle.h"
#include "hold.h"
#include "iparamb2.h"
#include "max.h"
#include "mesh.h"
#include "object.h"
#include "splshape.h"
#include "tab.h"

#include "build/row_build_cost.h"
#include "object/invalid_ptr.h"
#include "object/mxs_interface.h"
#include "object/molding_object_validator.h"
#include "object/notify_mgr.h"
#include "object/row_build_status.h"
#include "object/row_records.h"

class ViewExp;
class IParamMap2;
struct QN_PipelineTimings;

// Interface ID of the object's script mixin "mxs".
#define QUARNEL_MOLDING_MXS_INTERFACE_ID Interface_ID(0xCC2E7176, 0x00C75DCE)

class QuarnelMoldingObject : public GeomObject, public MxsInterface {
public:
    // Construction builds the parameter block, registers the scene callbacks
    // and leaves the object suspended (SetUpdateState off, rows kept).
    QuarnelMoldingObject();
    ~QuarnelMoldingObject() override;
    QuarnelMoldingObject(const QuarnelMoldingObject&) = delete;
    QuarnelMoldingObject& operator=(const QuarnelMoldingObject&) = delete;

    // ------------------------------------------------ host operations
    BaseInterface* GetInterface(Interface_ID id) override;
    void* GetInterface(ULONG id) override { return GeomObject::GetInterface(id); }
    void DeleteThis() override;
    void GetClassName(MSTR& s, bool localized = true) const override;
    SClass_ID SuperClassID() override { return GEOMOBJECT_CLASS_ID; }
    Class_ID ClassID() override;
    void BeginEditParams(IObjParam* ip, ULONG flags, Animatable* prev = nullptr) override;
    void EndEditParams(IObjParam* ip, ULONG flags, Animatable* next = nullptr) override;
    int NumSubs() override { return 1; }
    Animatable* SubAnim(int i) override;
    MSTR SubAnimName(int i, bool localized = true) override;
    int NumParamBlocks() override { return 1; }
    IParamBlock2* GetParamBlock(int i) override;
    IParamBlock2* GetParamBlockByID(BlockID id) override;
    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int i) override;
    void SetReference(int i, RefTargetHandle rtarg) override;
    IOResult Save(ISave* isave) override;
    IOResult Load(ILoad* iload) override;
    RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                               RefMessage message, BOOL propagate) override;
    RefTargetHandle Clone(RemapDir& remap) override;
    const MCHAR* GetObjectName(bool localized = true) const override;
    BOOL HasUVW() override { return TRUE; }
    void SetGenUVW(BOOL) override {}
    void InitNodeName(MSTR& s) override;
    // Points the module's creation callback at this object.
    CreateMouseCallBack* GetCreateMouseCallBack() override;
    ObjectState Eval(TimeValue t) override;
    BOOL PolygonCount(TimeValue t, int& numFaces, int& numVerts) override;
    Interval ObjectValidity(TimeValue) override { return Validity; }

    // ------------------------------------------------ script interface "mxs"
    // (mxs_functions.cpp; node writes pass the validator's admission test
    // for their parameter)
    int GetSelectedMeshNum() override { return SelectedRow; }
    void SinhronizeObjects() override { SyncRowsWithNodeList(); }
    void BeginUpdate() override;
    void EndUpdate0() override;
    void EndUpdate(Tab<int>* indexes) override;
    void SetSelection(int index) override;
    void AddNodes(Tab<INode*>* nodes) override;
    void RemoveNodes(Tab<int>* indexes) override;
    void ReplaceNode(INode* node, int index, bool resetSize) override;
    void SetPath(INode* node) override;
    void UpdateModelVersion() override;
    int GetModelVersion() override;

    // ------------------------------------------------ row evaluation
    // Reads the globals and row `row`'s table entries at t into Settings and
    // TransformParams; Settings.Evaluated tells whether it completed.
    void EvaluateParameters(TimeValue t, int row);
    // Entry `row` of table 10000 + n at t (the object's validity untouched).
    BOOL GetRowInt(ParamID n, TimeValue t, int& value, int row);
    // Entry `row` of table 10000 + n at t, times scale.
    BOOL GetRowFloat(ParamID n, TimeValue t, float& value, int row, float scale);
    // Sets the count of every per-row table to the count of "NodeList".
    void ResizeItemTabs(TimeValue t);

    // ------------------------------------------------ path access
    // Evaluates the path node at t into a spline shape; *owned is set when
    // the caller must delete it. 1 on success, 0 otherwise.
    int FindPathShape(SplineShape** shape, BOOL* owned, TimeValue t);
    // Releases the current path shape and evaluates it again into
    // PathShapeObject / PathShapeOwned. Result as FindPathShape.
    int EvalPathShape(TimeValue t);
    // Refills SelectionSetNames from the current path shape.
    void CollectSelectionSetNames();
    // Deletes an owned path shape; clears PathShapeObject and PathShapeOwned.
    void ReleasePathShape();

    // ------------------------------------------------ row model and updates
    // Suspends (off) or resumes (on) the object; unless keepRows, every row's
    // dirty and source-changed flags follow on.
    void SetUpdateState(bool on, bool keepRows);
    // Migrates data of stored versions below 18.
    void UpgradeOldVersion();
    // Brings the row table to the "NodeList" count: grows it, or drops the
    // rows past the list (after an undo or redo restored a shorter list).
    void SyncRowsWithNodeList();
    // Grows the row table to n rows, or deletes the last row when it holds n + 1.
    void SyncRowCount(int n);
    // Marks everything dirty and rebuilds now.
    void RebuildAll();
    // Whether the viewport mesh should be rebuilt now.
    bool UseAdaptiveUpdate(TimeValue t);
    // Copies the selected row's entries into the proxies.
    void UpdateUIFromSelectedNode(TimeValue t, bool refreshRollups);
    // Refreshes the row controls of the Params, Advanced and Base Params
    // rollouts, in that order.
    void RefreshRowRollouts(TimeValue t);
    // Refreshes the path label of the Params rollout: the path node's name,
    // or "no path selected". A change of the text or of the path node also
    // evaluates the path at time 0 and refills the selection-set combo box.
    void UpdatePathLabel();
    // Refills the Params rollout's selection-set combo box with the path's
    // named selection sets; the set named by the selected row's
    // "DistributionSelSet" becomes its selection (none when no name matches).
    void FillSelectionSetCombo();
    // Calls the object's Display with t and the node, viewport and flags of
    // the last display call; 0 without a live viewport or a node.
    int RedrawObject(TimeValue t);
    // Removes this object's validator from the module's block description
    // and its pointer from the rollup procedures (closing, or deletion while
    // still open for editing).
    void ReleaseEditBindings();

    // ------------------------------------------------ source geometry
    // Fetches row `row`'s source from its "NodeList" node at t: the full
    // mesh (with the pivot), the basic copy and the box proxy, hooks the
    // row's watcher to the node and chooses ActiveMesh. Without a mesh the
    // row gets the placeholder size (50, 50, 50) and stays marked changed.
    void CollectSourceRow(int row, TimeValue t, bool skipEvaluation, bool fullQuality);
    // Measures row `row`'s source again into MeasuredSize and table 35.
    void UpdateObjectSize(int row, TimeValue t, bool unused = false);
    // Records the measured size of the row's active mesh in table 35 and
    // fills the target sizes that keep the source size (negative ones).
    void StoreMeasuredSize(Point3 size, TimeValue t, int row);
    // Length along the path of the row's source as fitted at time 0, or -1.
    float MeasureRowGeometry(int row, bool zeroRotation);
    // Rebuilds a stale ResultMesh of the row from its MeshPieces.
    void RebuildRowSourceMesh(int row);
    // Rebuilds the combined material and every row's material-ID remap.
    void BuildMultiMaterial();

    // ------------------------------------------------ build pipeline
    // Builds row `row` (-1 for all rows) at t at the given quality into the
    // viewport mesh or the full-quality mesh; true when the object's
    // validity contains t afterwards, false when nothing was built.
    bool BuildMesh(TimeValue t, int row, bool fullQuality);
    // Grows the row table to "NodeList" and collects rows whose source
    // changed or that have no node yet.
    void PrepareRows(TimeValue t);
    // Builds the dirty rows (or the one asked for) and merges every row.
    void CombineRows(TimeValue t, int row, bool fullQuality);
    // Builds one row through its engine (the row it is placed by first).
    void BuildSourceRow(TimeValue t, int row, bool fullQuality, int depth);
    // Whether the evaluated row goes to the clone engine; sets FittedTiles
    // and TileGap in Settings.
    bool UsesCloneEngine(Mesh* source);
    // The mesh that shows row `row` for the highlight: its own result, or
    // that of the row its geometry is laid out with; null when none is
    // current.
    Mesh* GetSelectedRowMesh(int row);
    // RenderMesh becomes a copy of the full-quality or the viewport mesh.
    void CopyDisplayMesh(int row, bool fullQuality);
    // Switches the rollups' pick mode: 1 ends it, 2 replaces the selected
    // row's node, 3 adds nodes, 4 picks the path.
    void SetPickMode(int mode);
    // Hands the pick object to the host for PickMode 2 .. 4, or ends the
    // host's pick mode for 0 and 1.
    void ApplyPickMode();
    // Ends a pick mode that runs for this object and leaves the pick object
    // pointing at no object (closing, or deletion while a mode runs).
    void ReleasePickObject();

    // ------------------------------------------------ rollouts (ui/)
    // Shows and opens the rollout panel of hWnd once the object exists;
    // hides and closes it while the object is being created by mouse.
    void UpdateRolloutVisibility(IParamMap2* map, HWND hWnd);
    // Once the object exists, hides the map's panels titled exactly title.
    void HideRolloutByTitle(IParamMap2* map, HWND hWnd, WStr title);
    // Enables or disables the node buttons of hWnd by the command panel's mode.
    void UpdateNodeButtons(HWND hWnd);
    // Every row's result and the target mesh become empty (no usable path).
    void ClearUnusablePathOutput(Mesh& target);

    // ------------------------------------------------ row links the build follows
    // The row that placement-linked row `row` takes its placement from (the
    // highest-indexed other row placing copies whose source is the row's
    // "DistributionGeometry" node), or -1.
    int FindLinkedRow(int row);
    // Whether the row's "Distribution" is 2 with "DistributionType" 4 at t:
    // its geometry is laid out with another row's.
    bool IsGeometryLinkedRowAt(TimeValue t, int row);
    // The row a geometry-linked row is attached to, or -1.
    int FindGeometrySourceRow(int row);
    // Hands the dirty flag of geometry-linked rows (one, or all for -1) to
    // the rows they are attached to; they lose their own result and pieces.
    void PropagateDirtyRows(TimeValue t, int row, int depth);

    // ------------------------------------------------ viewport display and hit testing
    // The host also calls the legacy Display in retained-mode viewports.
    unsigned long GetObjectDisplayRequirement() const override;
    // Render items of the viewport mesh, and the highlight of the selected
    // row (see viewport_display.cpp).
    bool PrepareDisplay(const MaxSDK::Graphics::UpdateDisplayContext& displayContext) override;
    bool UpdatePerNodeItems(const MaxSDK::Graphics::UpdateDisplayContext& displayContext,
                            MaxSDK::Graphics::UpdateNodeContext& nodeContext,
                            MaxSDK::Graphics::IRenderItemContainer& targetRenderItemContainer) override;
    // Icon, "LinkToSpline" following, the adaptive rebuild, and the rows in
    // legacy viewports. Always 0.
    int Display(TimeValue t, INode* inode, ViewExp* vpt, int flags) override;
    // Hits the icon, the marker and the viewport mesh; a Ctrl + left-button
    // point click selects the first row under the mouse.
    int HitTest(TimeValue t, INode* inode, int type, int crossing, int flags, IPoint2* p, ViewExp* vpt) override;
    // The object offers no snap points.
    void Snap(TimeValue, INode*, SnapInfo*, IPoint2*, ViewExp*) override {}
    void GetWorldBoundBox(TimeValue t, INode* inode, ViewExp* vpt, Box3& box) override;
    void GetLocalBoundBox(TimeValue t, INode* inode, ViewExp* vpt, Box3& box) override;
    void GetDeformBBox(TimeValue t, Box3& box, Matrix3* tm = nullptr, BOOL useSel = FALSE) override;
    // The local box: viewport mesh, else full-quality mesh, else the path
    // node's box in the object's space, else the icon box.
    void ComputeLocalBox(TimeValue t, ViewExp* vpt, Box3& box);

    // ------------------------------------------------ render mesh and conversion
    // Always &RenderMesh, which the object keeps owning (needDelete FALSE).
    Mesh* GetRenderMesh(TimeValue t, INode* inode, View& view, BOOL& needDelete) override;
    Object* ConvertToType(TimeValue t, Class_ID obtype) override;
    int CanConvertToType(Class_ID obtype) override;
    void GetCollapseTypes(Tab<Class_ID>& clist, Tab<MSTR*>& nlist) override;

    // ------------------------------------------------ scene notifications
    void HookSceneNotifications();
    void HookNodeNotifications();
    void UnhookNotifications(bool keepRows);

    // ------------------------------------------------ row links and edits
    // Links are read from the block at time 0. A row is placement-linked when
    // its "Distribution" is 2, 3 or 4 with "DistributionType" 4, and
    // geometry-linked when its "Distribution" is 2 with "DistributionType" 4.
    bool IsLinkedRow(int row);
    bool IsGeometryLinkedRow(int row);
    // Every other row whose "DistributionGeometry" is oldNode gets newNode.
    void ReplaceLinkTarget(int row, INode* oldNode, INode* newNode);
    // Marks the row dirty and, downstream, the rows placed by it; the walk
    // ends after as many steps as "NodeList" has nodes.
    void MarkLinkedRowsDirty(int row, int depth);
    // The same walk from every row of first..last at once (rows appended in
    // one change): one pass over the rows finds those placed by any of them.
    void MarkLinkedRowsDirtyFrom(int first, int last);
    // Marks the row dirty and, upstream, the rows it is placed by.
    void MarkLinkTargetsDirty(int row, int depth);
    // Removes the row and its entry of every per-row table (one undo step).
    void DeleteRow(int row);
    // Unlocks the row's size and sets its target size to its measured size.
    void ResetRowSize(int row, TimeValue t);
    // The object's nested undo brackets around theHold.
    void HoldBegin(bool super);
    void HoldAccept(const MCHAR* label);
    void HoldCancel();
    // Compares the scene at t with the scene at *recorded, marks the rows
    // that differ dirty and records t.
    void CheckTimeChanges(TimeValue t, TimeValue* recorded, bool fullQuality, bool markAll);
    // Deselects and reselects the display node when it is selected, so the
    // host refreshes its panels (not recorded for undo).
    void ReselectDisplayNode();
    // Removes the first "NodeList" entry holding node, as one undo record.
    void RemoveNodeFromList(INode* node);
    // Removes the row selected in the node list of the Base Params rollout,
    // as one undo record; nothing unless exactly one item is selected.
    void RemoveSelectedRow();


    // ------------------------------------------------ fields
    BYTE SuperHoldOpen = 0;
    INode* LastNode = nullptr;
    BYTE LastBuildFullQuality = 0;
    Mesh FullQualityMesh;
    Mesh ViewportMesh;
    Mesh RenderMesh;
    BYTE RenderMeshFullQuality = 0;           // RenderMesh holds a full-quality copy
    Tab<QN_ObjROW> RowTable;
    BYTE UpdateRequested = 0;
    BYTE UIDirty = 0;
    BYTE Suspended = 1;
    BYTE ProxyWriteGuard = 0;
    BYTE RowsDirty = 0;
    BYTE ShapeChangePending = 0;
    BYTE ShapeChangeActive = 0;
    BYTE RebuildPending = 0;
    BYTE FullQualityFresh = 0;
    BYTE Rendering = 0;
    BYTE FullRebuildRequested = 0;
    BYTE PathDeleted = 0;
    BYTE CallbacksRegistered = 0;
    BYTE PathHasNoVertices = 1;
    BYTE AcceptsEdits = 0;
    DWORD FirstEditTick = 0;
    TimeValue LastEvalTime = 0;
    int HoldDepth = 0;
    int SuperHoldDepth = 0;
    BYTE HoldSuppressed = 0;
    BYTE SkipNextMaterial = 0;
    BYTE CombinedMaterialOn = 1;
    BYTE NotifyCallbackActive = 0;
    ShapeObject* PathShapeObject = nullptr;  // evaluated path shape; owned while PathShapeOwned
    SplineShape* PathSnapshot = nullptr;     // owned
    TimeValue ViewportCheckTime = -1;
    TimeValue RenderCheckTime = -1;
    BYTE MaterialGuard = 0;
    float DummySize = 0.0f;                  // negative while a mouse creation has not set it
    int ShowIcon = 1;
    IParamBlock2* ParamBlock = nullptr;
    INode* OwnNode = nullptr;
    Mtl* CombinedMtl = nullptr;
    int PickEntered = 0;
    int PickMode = 0;
    HWND BaseParamsWnd = nullptr;
    HWND ParamsWnd = nullptr;
    HWND UpdateWnd = nullptr;
    HWND AboutWnd = nullptr;
    HWND AdvancedWnd = nullptr;
    int SelectedRow = -1;
    BYTE EndPickOnBuild = 1;
    INode* PathNode = nullptr;
    ULONG LabelledPathHandle = 0;            // handle of the node the path label last showed; 0 none
    int LinkToSpline = 0;
    int ShadeSelected = 0;
    Mesh HighlightMesh;
    MaxSDK::Graphics::StandardMaterialHandle HighlightMaterial;  // made once, kept for the object's life
    BYTE UISyncGuard = 0;
    Tab<wchar_t*> SelectionSetNames;         // heap copies, freed by the object
    QNNotifyMgr PathWatcher;
    QN_RowSettings Settings;
    QuarnelMoldingObjectValidatorClass Validator;
    Interval Validity;
    qnTransformParams TransformParams;
    int PathShapeOwned = 0;
    ViewExp* ViewExpPtr = nullptr;
    int ExtendedDisplayFlags = 0;
    BYTE BeingDeleted = 0;
    // Stage times of the builds, when given (benchmarks); not owned.
    QN_PipelineTimings* PipelineTimings = nullptr;
    // The clock each row's viewport build is timed with for its BuildCost;
    // empty: the steady clock. Tests set one to make the costs exact.
    QN_BuildCostClock BuildCostClock;
    // The host interface handed to BeginEditParams while the object is open
    // for editing; null otherwise.
    IObjParam* EditInterface = nullptr;

    // Brings SelectedRow into -1 .. rows - 1 (run after a load, once the
    // block's references are in place).
    void CheckSelectedRow();

    // The status of row `row`'s last build (NotBuilt for a row that does not
    // exist); served to outside callers as the row build report.
    QN_RowBuildStatus GetRowBuildStatus(int row) const;

private:
    void FreeSelectionSetNames();

    struct SelectedRowPostLoad : PostLoadCallback {
        QuarnelMoldingObject* Object = nullptr;
        void proc(ILoad* iload) override;
    };
    SelectedRowPostLoad SelectedRowCheck;

    struct RowBuildReport : IQN_RowBuildReport {
        QuarnelMoldingObject* Object = nullptr;
        int RowCount() override { return Object->RowTable.Count(); }
        QN_RowBuildStatus RowBuildStatus(int row) override { return Object->GetRowBuildStatus(row); }
    };
    RowBuildReport BuildReport;
};

// Whether row `row` has "Distribution" 3 and "DistributionType" 0 at t.
bool IsRowDistribution3Type0(IParamBlock2* pb, int row, TimeValue t);


// The callback of every watcher of the object (user data: the object).
RefResult WatchedRefNotifyProc(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                               RefMessage message, void* userData);
