// The stand-in host's core: the one object behind GetCOREInterface(), which
// owns the scene (nodes, selection, time, viewport, pick mode) and records
// what plug-ins ask of the host. Plug-ins see it only as Interface; the
// application face (the session) drives it through the host-side calls below.
#pragma once
#include <atomic>
#include <vector>
#include "maxapi.h"
#include "hold.h"

class MtlBase;

class HostCore : public IObjCreate {
public:
    struct RedrawRecord {
        TimeValue t;
        DWORD flags;
    };

    static HostCore& Get();

    // ---- Interface
    int GetCommandPanelTaskMode() override { return taskMode_; }
    TimeValue GetTime() override { return time_.load(); }
    void SetTime(TimeValue t, BOOL redraw = TRUE) override;
    Interval GetAnimRange() override { return animRange_; }
    void SetAnimRange(Interval range) override { animRange_ = range; }

    int GetSelNodeCount() override { return (int)selection_.size(); }
    INode* GetSelNode(int i) override;
    void SelectNode(INode* node, int clearSel = 1) override;
    void DeSelectNode(INode* node) override;
    void SelectNodeTab(INodeTab& nodes, BOOL sel, BOOL redraw = TRUE) override;
    void ClearNodeSelection(BOOL redraw = TRUE) override;

    INode* GetRootNode() override { return root_; }
    INode* GetINodeByHandle(ULONG handle) override;
    INode* GetINodeByName(const MCHAR* name) override;
    INode* CreateObjectNode(Object* obj) override { return CreateObjectNode(obj, nullptr); }
    INode* CreateObjectNode(Object* obj, const MCHAR* name) override;
    void DeleteNode(INode* node, BOOL redraw = TRUE, BOOL overrideSlaves = FALSE) override;

    void RedrawViews(TimeValue t, DWORD vpFlags = REDRAW_NORMAL, ReferenceTarget* change = nullptr) override;
    void ForceCompleteRedraw(BOOL doDisabled = TRUE) override;
    HWND GetMAXHWnd() override;
    ViewExp& GetActiveViewExp() override { return view_; }

    void SetPickMode(PickModeCallback* pc) override;
    void ClearPickMode() override;
    PickModeCallback* GetCurPickMode() override { return pickMode_; }
    INode* PickNode(HWND hWnd, IPoint2 pt, PickNodeCallback* filt = nullptr) override;
    BOOL DoHitByNameDialog(HitByNameDlgCallback* hbncb = nullptr) override;

    // ---- Host side
    void SetCommandPanelTaskMode(int mode) { taskMode_ = mode; }
    // Scene nodes (the root excluded) in order of creation.
    const std::vector<INode*>& SceneNodes() const { return nodes_; }
    // Deletes nodes with the host's sequence: NOTIFY_SEL_NODES_PRE_DELETE
    // with the list, NOTIFY_SCENE_PRE_DELETED_NODE per node, the dropping of
    // every reference to each node, NOTIFY_SEL_NODES_POST_DELETE. While
    // theHold is holding, the deletion is recorded and can be undone.
    void DeleteNodes(const INodeTab& nodes);
    // Undo and redo of one recorded step, with the undo and redo notifications.
    BOOL Undo();
    BOOL Redo();
    // Empties the scene: every node and material is freed, the hold is
    // emptied, time, selection, pick mode and records are reset.
    void ResetScene();

    const std::vector<RedrawRecord>& Redraws() const { return redraws_; }
    int CompleteRedraws() const { return completeRedraws_; }
    void ClearRedraws() { redraws_.clear(); completeRedraws_ = 0; }

    // Pick simulation: the node under the mouse for PickNode, a click in the
    // viewport (HitTest, then Pick; TRUE from Pick ends the mode) and a right
    // click. Both answer whether a pick mode handled the event.
    void SetNodeUnderMouse(INode* n) { underMouse_ = n; }
    BOOL ClickViewport(INode* n);
    BOOL RightClickViewport();
    int PickModeEnterCount() const { return pickEnters_; }
    int PickModeExitCount() const { return pickExits_; }

    // The nodes the user will choose in the next select-by-name dialog
    // (empty: the user cancels); the titles of the dialogs shown.
    void SetHitByNameChoice(const INodeTab& nodes) { hitByNameChoice_ = nodes; }
    const std::vector<MSTR>& HitByNameTitles() const { return hitByNameTitles_; }

    // Materials belong to the scene; every MtlBase registers itself.
    void RegisterMaterial(MtlBase* m);
    void UnregisterMaterial(MtlBase* m);
    int NumMaterials() const { return (int)materials_.size(); }

    // Puts a node made outside CreateObjectNode into the scene (scene loading).
    void AddNodeToScene(INode* node, BOOL notify = TRUE);
    // Takes a node out of the scene without the deletion notifications.
    void RemoveNodeFromScene(INode* node);
    // The selection by animation handle, and setting it back (nodes no
    // longer in the scene are skipped): the undo record of selection changes.
    std::vector<AnimHandle> SelectionHandles() const;
    void RestoreSelection(const std::vector<AnimHandle>& handles);

private:
    HostCore();
    ~HostCore();
    // While theHold is holding, records the selection as it is now, so that
    // undo and redo of the step select as before and after (as the host
    // records a plug-in's selection changes).
    void HoldSelection();
    // Takes node out of the selection; answers whether it was selected.
    bool Unselect(INode* node);

    std::atomic<TimeValue> time_{0};
    Interval animRange_{0, 100 * 160};
    INode* root_ = nullptr;
    std::vector<INode*> nodes_;
    std::vector<INode*> selection_;
    std::vector<RedrawRecord> redraws_;
    int completeRedraws_ = 0;
    ViewExp view_;
    PickModeCallback* pickMode_ = nullptr;
    int taskMode_ = TASK_MODE_MODIFY;
    int pickEnters_ = 0, pickExits_ = 0;
    INode* underMouse_ = nullptr;
    INodeTab hitByNameChoice_;
    std::vector<MSTR> hitByNameTitles_;
    std::vector<MtlBase*> materials_;
};
