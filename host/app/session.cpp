// The stand-in host application's session.
#include "session.h"

namespace qnhost {

Session::Session() { HostCore::Get().ResetScene(); }

Session::~Session() { HostCore::Get().ResetScene(); }

INode* Session::CreateNode(Object* obj, const MCHAR* name, bool undoable) {
    if (undoable) theHold.Begin();
    INode* node = HostCore::Get().CreateObjectNode(obj, name);
    if (undoable) theHold.Accept(L"Create");
    return node;
}

void Session::DeleteNodes(const std::vector<INode*>& nodes, bool undoable) {
    INodeTab list;
    for (INode* n : nodes) list.AppendCopy(n);
    if (undoable) theHold.Begin();
    HostCore::Get().DeleteNodes(list);
    if (undoable) theHold.Accept(L"Delete");
}

void Session::ChooseInHitByNameDialog(const std::vector<INode*>& nodes) {
    INodeTab list;
    for (INode* n : nodes) list.AppendCopy(n);
    HostCore::Get().SetHitByNameChoice(list);
}

void Session::Reset() {
    BroadcastNotification(NOTIFY_SYSTEM_PRE_RESET);
    HostCore::Get().ResetScene();
    BroadcastNotification(NOTIFY_SYSTEM_POST_RESET);
}

void Session::Shutdown() {
    BroadcastNotification(NOTIFY_SYSTEM_SHUTDOWN);
    BroadcastNotification(NOTIFY_PLUGINS_PRE_SHUTDOWN);
    HostCore::Get().ResetScene();
}

}  // namespace qnhost
