// QuarnelMoldingObject: construction, destruction and the small host
// operations the object answers directly.
#include "object/quarnel_molding_object.h"

#include "object/creation_callback.h"
#include "object/params_block.h"
#include "plugin/quarnel_morlex.h"

QuarnelMoldingObject::QuarnelMoldingObject() {
    // The two selection tables that every copy of Settings shares.
    Settings.SelSetSelections = new Tab<BitArray>;
    Settings.VertexSelections = new Tab<BitArray>;

    // The block "params" becomes reference 0 (SetReference stores it).
    GetQuarnelMoldingParamsDesc();
    GetQuarnelMoldingObjectDesc()->MakeAutoParamBlocks(this);
    Validator.Object = this;
    SelectedRowCheck.Object = this;
    BuildReport.Object = this;

    SetUpdateState(false, true);
    CallbacksRegistered = 1;
    HookSceneNotifications();
    EvaluateParameters(0, 0);
    HookNodeNotifications();
}

QuarnelMoldingObject::~QuarnelMoldingObject() {
    UnhookNotifications(false);
    // Deleted while still open for editing: its rollouts (whose maps hold
    // the block) close first.
    if (EditInterface) {
        if (ClassDesc2* cd = GetQuarnelMoldingObjectDesc()) cd->EndEditParams(EditInterface, this, END_EDIT_REMOVEUI, nullptr);
        EditInterface = nullptr;
    }
    ReleaseEditBindings();

    for (int i = 0; i < RowTable.Count(); ++i) RowTable[i].Release();
    SelectedRow = -1;
    RowTable.ZeroCount();

    if (Settings.SelSetSelections) {
        Settings.SelSetSelections->ZeroCount();
        delete Settings.SelSetSelections;
        Settings.SelSetSelections = nullptr;
    }
    if (Settings.VertexSelections) {
        Settings.VertexSelections->ZeroCount();
        delete Settings.VertexSelections;
        Settings.VertexSelections = nullptr;
    }

    delete PathSnapshot;
    PathSnapshot = nullptr;
    // An owned path shape and the names copied from the path are the
    // object's too.
    ReleasePathShape();
    FreeSelectionSetNames();

    theHold.Suspend();
    PathWatcher.Reset();
    theHold.Resume();
    // Drops the block (deleted when nothing else references it).
    DeleteAllRefsFromMe();
    ParamBlock = nullptr;
}

void QuarnelMoldingObject::DeleteThis() { delete this; }

void QuarnelMoldingObject::GetClassName(MSTR& s, bool) const { s = GetString(3); }

Class_ID QuarnelMoldingObject::ClassID() { return QUARNEL_MOLDING_OBJECT_CLASS_ID; }

Animatable* QuarnelMoldingObject::SubAnim(int) { return ParamBlock; }

MSTR QuarnelMoldingObject::SubAnimName(int, bool localized) {
    if (localized) return MSTR(GetString(1531));
    return MSTR(L"Parameters");
}

IParamBlock2* QuarnelMoldingObject::GetParamBlock(int) { return ParamBlock; }

IParamBlock2* QuarnelMoldingObject::GetParamBlockByID(BlockID id) {
    if (ParamBlock && ParamBlock->ID() == id) return ParamBlock;
    return nullptr;
}

RefTargetHandle QuarnelMoldingObject::GetReference(int i) { return i == 0 ? ParamBlock : nullptr; }

void QuarnelMoldingObject::SetReference(int i, RefTargetHandle rtarg) {
    // Slot 0 holds the block "params" and nothing else: a target of another
    // kind (from a damaged file or a script) is not kept.
    if (i != 0) return;
    if (rtarg && rtarg->SuperClassID() != PARAMETER_BLOCK2_CLASS_ID) return;
    ParamBlock = static_cast<IParamBlock2*>(rtarg);
}

const MCHAR* QuarnelMoldingObject::GetObjectName(bool localized) const {
    if (localized) return GetString(3);
    return L"Morlex";
}

void QuarnelMoldingObject::InitNodeName(MSTR& s) { s = GetString(3); }

CreateMouseCallBack* QuarnelMoldingObject::GetCreateMouseCallBack() {
    QuarnelMoldingObjectCreateCallBack& cb = GetQuarnelMoldingCreateCallBack();
    cb.Object = this;
    return &cb;
}

ObjectState QuarnelMoldingObject::Eval(TimeValue) { return ObjectState(this); }

BOOL QuarnelMoldingObject::PolygonCount(TimeValue, int& numFaces, int& numVerts) {
    const Mesh& m = ViewportMesh.getNumVerts() > 0 ? ViewportMesh : FullQualityMesh;
    numFaces = m.getNumFaces();
    numVerts = m.getNumVerts();
    return TRUE;
}

BaseInterface* QuarnelMoldingObject::GetInterface(Interface_ID id) {
    if (id == QN_ROW_BUILD_REPORT_INTERFACE_ID) return &BuildReport;
    if (id == QUARNEL_MOLDING_MXS_INTERFACE_ID) return static_cast<MxsInterface*>(this);
    // "QuarnelMoldingObjectOps" is not served by the object: it goes to the
    // host's answer like every other ID.
    return GeomObject::GetInterface(id);
}

RefResult QuarnelMoldingObject::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID&,
                                                 RefMessage message, BOOL) {
    if (!hTarget || hTarget != ParamBlock) return REF_SUCCEED;
    if (message == REFMSG_TARGET_DELETED) {
        ParamBlock = nullptr;
    } else if ((message == REFMSG_CHANGE || message == REFMSG_SUBANIM_NUMBER_CHANGED) && AcceptsEdits) {
        const TimeValue t = EditInterface ? EditInterface->GetTime() : 0;
        INode* node = nullptr;
        Interval iv = FOREVER;
        if (ParamBlock->GetValue(pb_Surface, t, node, iv)) PathNode = node;
        UpdatePathLabel();
    }
    return REF_SUCCEED;
}
