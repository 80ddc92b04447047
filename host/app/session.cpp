// The stand-in host application's session.
#include "session.h"

#include "host_records.h"

namespace qnhost {

// The scene belongs to the process, not to the session, so whatever an earlier session left is
// emptied here, without the two broadcasts that Reset puts around the same step.
Session::Session() {
    HostCore::Get().ResetScene();
    ClearMessageBoxes();
    ReleaseTickCount();
}

Session::~Session() {
    // The edit is closed while the object still exists; after the reset EndEdit would find its
    // handle gone and the object would miss its EndEditParams.
    EndEdit();
    HostCore::Get().ResetScene();
}

INode* Session::CreateByMouse(ClassDesc* cd, const std::vector<MouseEvent>& events) {
    if (!cd) return nullptr;
    auto* obj = static_cast<Object*>(cd->Create(FALSE));
    if (!obj) return nullptr;
    HostCore& core = HostCore::Get();
    // Set before BeginEdit, so that the object's BeginEditParams already sees the flag. The node
    // does not exist yet at that moment.
    obj->SetAFlag(A_OBJ_CREATING);
    BeginEdit(obj, BEGIN_EDIT_CREATE);
    INode* node = core.CreateObjectNode(obj);
    CreateMouseCallBack* cb = obj->GetCreateMouseCallBack();
    ViewExp& vpt = core.GetActiveViewExp();
    Matrix3 mat;
    int point = 0;
    int result = CREATE_CONTINUE;
    for (const MouseEvent& e : events) {
        // Without a callback no event is used and the node stays. Running out of events also
        // counts as finished, since only CREATE_ABORT deletes.
        if (!cb || result != CREATE_CONTINUE) break;
        vpt.HostSetMouseWorldPoint(e.world);
        const IPoint2 m((int)e.world.x, (int)e.world.y);
        // The same matrix goes into each call, so what the callback sets at one event is still
        // there at the next. For point, move, point the index passed is 0, 1, 1.
        result = cb->proc(&vpt, e.msg, point, 0, m, mat);
        if (e.msg == MOUSE_POINT) ++point;
        if (result != CREATE_ABORT) node->SetNodeTM(core.GetTime(), mat);
    }
    // Only a valid handle can be cleared: the callback may have deleted the object.
    if (Animatable::GetAnimByHandle(Animatable::GetHandleByAnim(obj)) == obj) obj->ClearAFlag(A_OBJ_CREATING);
    if (result == CREATE_ABORT) {
        EndEdit();
        core.DeleteNode(node, FALSE);
        return nullptr;
    }
    return node;
}

INode* Session::CreateByScript(ClassDesc* cd, const MCHAR* name) {
    if (!cd) return nullptr;
    auto* obj = static_cast<Object*>(cd->Create(FALSE));
    if (!obj) return nullptr;
    return HostCore::Get().CreateObjectNode(obj, name);
}

void Session::BeginEdit(Animatable* obj, ULONG flags) {
    EndEdit();
    if (!obj) return;
    // Pointer, handle and flag are in place before BeginEditParams runs, so a call back into the
    // session from there finds this object open. The handle is kept because the object may be
    // deleted while open.
    edited_ = obj;
    editedHandle_ = Animatable::GetHandleByAnim(obj);
    obj->SetAFlag(A_OBJ_BEING_EDITED);
    obj->BeginEditParams(&HostCore::Get(), flags, nullptr);
}

void Session::EndEdit() {
    Animatable* obj = edited_;
    // Cleared first, so that a nested EndEdit made during EndEditParams finds nothing to close.
    edited_ = nullptr;
    // The saved handle must still lead to the same pointer; a deleted object fails this test and
    // is not touched.
    if (!obj || Animatable::GetAnimByHandle(editedHandle_) != obj) return;
    obj->EndEditParams(&HostCore::Get(), END_EDIT_REMOVEUI, nullptr);
    obj->ClearAFlag(A_OBJ_BEING_EDITED);
}

INode* Session::CreateNode(Object* obj, const MCHAR* name, bool undoable) {
    if (undoable) theHold.Begin();
    INode* node = HostCore::Get().CreateObjectNode(obj, name);
    if (undoable) theHold.Accept(L"Create");
    return node;
}

void Session::DeleteNodes(const std::vector<INode*>& nodes, bool undoable) {
    INodeTab list;
    for (INode* n : nodes) list.AppendCopy(n);
    // The whole list goes inside one hold, so deleting three nodes takes one undo, not three.
    if (undoable) theHold.Begin();
    HostCore::Get().DeleteNodes(list);
    if (undoable) theHold.Accept(L"Delete");
}

void Session::ChooseInHitByNameDialog(const std::vector<INode*>& nodes) {
    INodeTab list;
    for (INode* n : nodes) list.AppendCopy(n);
    HostCore::Get().SetHitByNameChoice(list);
}

namespace {
void SendFromObject(INode* node, PartID parts, RefMessage msg) {
    Object* obj = node ? node->GetObjectRef() : nullptr;
    if (obj) obj->NotifyDependents(FOREVER, parts, msg);
}
}  // namespace

void Session::ChangeObject(INode* node, PartID parts) { SendFromObject(node, parts, REFMSG_CHANGE); }

void Session::BeginShapeEdit(INode* node) { SendFromObject(node, PART_ALL, REFMSG_SHAPE_START_CHANGE); }

void Session::EndShapeEdit(INode* node) { SendFromObject(node, PART_ALL, REFMSG_SHAPE_END_CHANGE); }

void Session::Render(TimeValue t) {
    BroadcastNotification(NOTIFY_PRE_RENDER);
    // The list is taken once, after the pre-render broadcast, so nodes added by its handlers are
    // included and both loops visit the same nodes. An object shared by two nodes gets two begins
    // and two ends.
    const std::vector<INode*> nodes = HostCore::Get().SceneNodes();
    for (INode* n : nodes)
        if (Object* o = n->GetObjectRef()) o->RenderBegin(t);
    for (INode* n : nodes)
        if (Object* o = n->GetObjectRef()) o->RenderEnd(t);
    BroadcastNotification(NOTIFY_POST_RENDER);
}

void Session::Reset() {
    EndEdit();
    BroadcastNotification(NOTIFY_SYSTEM_PRE_RESET);
    HostCore::Get().ResetScene();
    BroadcastNotification(NOTIFY_SYSTEM_POST_RESET);
}

void Session::Shutdown() {
    BroadcastNotification(NOTIFY_SYSTEM_SHUTDOWN);
    BroadcastNotification(NOTIFY_PLUGINS_PRE_SHUTDOWN);
    // Here the edit closes after the broadcasts, so their handlers still find the object open;
    // Reset closes it before its first broadcast.
    EndEdit();
    HostCore::Get().ResetScene();
}

}  // namespace qnhost
