// The object's scene-notification callbacks: scene open, merge, reset, undo,
// redo, render and shutdown; the material of its own node; the deletion of
// source or path nodes, reported to the user in one warning box for all
// molding objects; and its own node leaving and coming back.
#include <string>

#include "imtl.h"
#include "inode.h"
#include "maxapi.h"
#include "notify.h"
#include "object/params_block.h"
#include "object/quarnel_molding_object.h"
#include "object/rollup_dlg_procs.h"
#include "plugin/quarnel_morlex.h"
#include "win_user32.h"

namespace {

// The deletion report, module-wide: every molding object that loses nodes in
// one deletion adds its lines; the first to hear the post-delete notice
// shows them all in one box.
struct DeletionReport {
    std::wstring text;
    int lines = 0;
};

DeletionReport& Report() {
    static DeletionReport r;
    return r;
}

QuarnelMoldingObject* Usable(void* param) {
    auto* obj = static_cast<QuarnelMoldingObject*>(param);
    if (!obj || !obj->ParamBlock) return nullptr;
    return obj;
}

void OnSceneEvent(void* param, NotifyInfo* info) {
    auto* obj = static_cast<QuarnelMoldingObject*>(param);
    if (!obj || obj->BeingDeleted || !info) return;
    try {
        switch (info->intcode) {
            case NOTIFY_SYSTEM_PRE_RESET:
            case NOTIFY_FILE_PRE_OPEN:
            case NOTIFY_FILE_PRE_MERGE:
            case NOTIFY_SCENE_PRE_UNDO:
            case NOTIFY_SCENE_PRE_REDO:
                obj->SetUpdateState(false, false);
                break;
            case NOTIFY_FILE_POST_OPEN:
                obj->SetUpdateState(true, false);
                obj->UpgradeOldVersion();
                obj->RebuildAll();
                break;
            case NOTIFY_FILE_POST_MERGE:
            case NOTIFY_SCENE_POST_UNDO:
            case NOTIFY_SCENE_POST_REDO:
            case NOTIFY_SCENE_POST_RESTORE:
                // A merge suspends every object; it resumes after the merge
                // like after an undo, leaving the rebuild to the next display.
                obj->UpgradeOldVersion();
                obj->SetUpdateState(true, false);
                // The list view shows the node list as it was restored.
                GetRollupDlgProc(QN_ROLLOUT_BASE_PARAMS)->ReloadNodeList(obj);
                break;
            case NOTIFY_PRE_RENDER:
                obj->FullQualityFresh = 1;
                obj->Rendering = 1;
                break;
            case NOTIFY_POST_RENDER:
                obj->Rendering = 0;
                break;
            case NOTIFY_SYSTEM_SHUTDOWN:
            case NOTIFY_SYSTEM_SHUTDOWN2:
            case NOTIFY_PLUGINS_PRE_SHUTDOWN:
            case NOTIFY_PLUGINS_PRE_UNLOAD:
                obj->UnhookNotifications(true);
                break;
            default:
                break;
        }
    } catch (...) {
    }
}

void OnNodeMaterialChanged(void* param, NotifyInfo* info) {
    QuarnelMoldingObject* obj = Usable(param);
    if (!obj || !info) return;
    INode* node = static_cast<INode*>(info->callParam);
    if (!node || node != obj->OwnNode) return;
    if (obj->SkipNextMaterial) {
        obj->SkipNextMaterial = 0;
        return;
    }
    if (obj->CombinedMaterialOn) return;
    const std::wstring combinedName = std::wstring(L"MxMat") + (node->GetName() ? node->GetName() : L"");
    Mtl* mtl = node->GetMtl();
    const std::wstring name = mtl ? std::wstring(mtl->GetName().data()) : std::wstring();
    if (name == combinedName) return;  // the object's own combined material
    obj->ParamBlock->SetValue(pb_UserMaterial, GetCOREInterface()->GetTime(), static_cast<ReferenceTarget*>(mtl), 0);
}

std::wstring NodeName(INode* node) { return node && node->GetName() ? node->GetName() : L""; }

void OnNodesPreDelete(void* param, NotifyInfo* info) {
    QuarnelMoldingObject* obj = Usable(param);
    if (!obj || obj->BeingDeleted || !info || !info->callParam) return;
    const INodeTab& nodes = *static_cast<INodeTab*>(info->callParam);
    IParamBlock2* pb = obj->ParamBlock;
    // An object never put in a node (made by script) reports under its name.
    const MCHAR* objectName = obj->GetObjectName(true);
    const std::wstring owner = obj->OwnNode ? NodeName(obj->OwnNode) : std::wstring(objectName ? objectName : L"");
    std::wstring local;
    int lines = 0;
    bool ownDeleted = false;
    INode* path = pb->GetINode(pb_Surface, 0, 0);

    for (int k = 0; k < nodes.Count(); ++k) {
        INode* node = nodes[k];
        if (!node) continue;
        if (node == obj->OwnNode) {
            obj->BeingDeleted = 1;
            obj->Suspended = 1;
            ownDeleted = true;
            break;
        }
        const bool isPath = node == path;
        if (isPath) obj->PathDeleted = 1;

        for (int i = 0; i < pb->Count(pb_DistributionGeometry); ++i)
            if (pb->GetINode(pb_DistributionGeometry, 0, i) == node) pb->SetValue(pb_DistributionGeometry, 0, (INode*)nullptr, i);

        if (isPath) {
            local += NodeName(node) + L" from " + owner + L"\n";
            ++lines;
            continue;
        }
        // Removing entry i shifts the next row into i, so i is looked at
        // again; an entry that could not be removed is passed over.
        for (int i = 0; i < pb->Count(pb_NodeList);) {
            if (pb->GetINode(pb_NodeList, 0, i) != node) {
                ++i;
                continue;
            }
            local += NodeName(node) + L" from " + owner + L"\n";
            ++lines;
            const int before = pb->Count(pb_NodeList);
            obj->HoldBegin(true);
            obj->HoldSuppressed = 1;
            obj->RemoveNodeFromList(node);
            if (pb->Count(pb_NodeList) >= before) ++i;
        }
    }

    if (theHold.Holding() && obj->HoldDepth != 0) obj->HoldAccept(GetString(17));
    if (ownDeleted) return;
    Report().text += local;
    Report().lines += lines;
}

void OnNodesPostDelete(void* param, NotifyInfo*) {
    QuarnelMoldingObject* obj = Usable(param);
    if (!obj) return;
    if (obj->BeingDeleted) {
        // Deleted together with sources or its path: nothing to report, but
        // no flag of this deletion may outlive it.
        obj->HoldSuppressed = 0;
        obj->PathDeleted = 0;
        return;
    }
    if (obj->PathDeleted) {
        obj->ParamBlock->SetValue(pb_Surface, 0, (INode*)nullptr, 0);
        obj->RebuildAll();
        obj->PathDeleted = 0;
    }
    DeletionReport& report = Report();
    if (report.lines != 0) {
        report.lines = 0;
        const std::wstring message = L"Node(s) will be deleted: \n" + report.text +
                                     L"\nIf this was not intended, hit OK and then CTRL + Z";
        report.text.clear();
        MessageBoxW(GetCOREInterface()->GetMAXHWnd(), message.c_str(), L"Warning!", MB_ICONSTOP | MB_OK);
    } else {
        report.text.clear();
    }
    obj->HoldSuppressed = 0;
}

void OnNodePreDelete(void* param, NotifyInfo* info) {
    QuarnelMoldingObject* obj = Usable(param);
    if (!obj || !info || !info->callParam || info->callParam != obj->OwnNode) return;
    obj->BeingDeleted = 1;
    obj->Suspended = 1;
}

void OnNodeAdded(void* param, NotifyInfo* info) {
    auto* obj = static_cast<QuarnelMoldingObject*>(param);
    if (!obj || !info || !info->callParam || info->callParam != obj->OwnNode) return;
    // The node comes back (its deletion undone). The flags a deletion
    // together with sources or the path may have left go too, so later
    // undo and later deletions behave.
    obj->BeingDeleted = 0;
    obj->Suspended = 0;
    obj->HoldSuppressed = 0;
    obj->PathDeleted = 0;
}

struct Registration {
    NOTIFYPROC proc;
    int code;
};

// In registration order.
const Registration kSceneRegistrations[] = {
    {OnSceneEvent, NOTIFY_PLUGINS_PRE_SHUTDOWN},
    {OnSceneEvent, NOTIFY_PLUGINS_PRE_UNLOAD},
    {OnSceneEvent, NOTIFY_SYSTEM_SHUTDOWN},
    {OnSceneEvent, NOTIFY_SYSTEM_SHUTDOWN2},
    {OnSceneEvent, NOTIFY_FILE_PRE_OPEN},
    {OnSceneEvent, NOTIFY_SYSTEM_PRE_RESET},
    {OnSceneEvent, NOTIFY_FILE_POST_OPEN},
    {OnNodeMaterialChanged, NOTIFY_NODE_POST_MTL},
    {OnSceneEvent, NOTIFY_FILE_PRE_MERGE},
    {OnSceneEvent, NOTIFY_SCENE_PRE_UNDO},
    {OnSceneEvent, NOTIFY_SCENE_POST_UNDO},
    {OnSceneEvent, NOTIFY_SCENE_PRE_REDO},
    {OnSceneEvent, NOTIFY_SCENE_POST_REDO},
    {OnSceneEvent, NOTIFY_PRE_RENDER},
    {OnSceneEvent, NOTIFY_POST_RENDER},
    {OnSceneEvent, NOTIFY_SCENE_POST_RESTORE},
    {OnSceneEvent, NOTIFY_FILE_POST_MERGE},
};

const Registration kNodeRegistrations[] = {
    {OnNodesPreDelete, NOTIFY_SEL_NODES_PRE_DELETE},
    {OnNodesPostDelete, NOTIFY_SEL_NODES_POST_DELETE},
    {OnNodePreDelete, NOTIFY_SCENE_PRE_DELETED_NODE},
    {OnNodeAdded, NOTIFY_SCENE_ADDED_NODE},
};

}  // namespace

void QuarnelMoldingObject::HookSceneNotifications() {
    for (const Registration& r : kSceneRegistrations) RegisterNotification(r.proc, this, r.code);
}

void QuarnelMoldingObject::HookNodeNotifications() {
    for (const Registration& r : kNodeRegistrations) RegisterNotification(r.proc, this, r.code);
}

void QuarnelMoldingObject::UnhookNotifications(bool keepRows) {
    SetUpdateState(false, keepRows);
    Suspended = 1;
    BeingDeleted = 1;
    if (!CallbacksRegistered) return;
    theHold.Suspend();
    for (const Registration& r : kSceneRegistrations) UnRegisterNotification(r.proc, this, r.code);
    for (const Registration& r : kNodeRegistrations) UnRegisterNotification(r.proc, this, r.code);
    PathWatcher.ReleaseTarget();
    PathWatcher.Reset();
    theHold.Resume();
    CallbacksRegistered = 0;
}
