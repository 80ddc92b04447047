// The stand-in host application's session: the C++ face that tests and the
// command-line driver use to own and drive the scene. It wraps the host's
// core (GetCOREInterface) with the actions a user would take: create and
// delete nodes, select, change the time, undo and redo, pick in the
// viewports, choose in the select-by-name dialog, reset and shut down.
// There is one scene per process; a Session starts it empty and empties it
// again when it goes.
#pragma once
#include <vector>
#include "host_core.h"
#include "notify.h"
#include "plugapi.h"

namespace qnhost {

class Session {
public:
    Session();
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    HostCore& Core() { return HostCore::Get(); }

    // ---- Scene
    // Puts obj in the scene in a new node (named after the object unless a
    // name is given). With undoable, the creation is one undo step "Create".
    INode* CreateNode(Object* obj, const MCHAR* name = nullptr, bool undoable = false);
    // Deletes nodes with the host's notification sequence. With undoable,
    // the deletion is one undo step "Delete" that undo brings back.
    void DeleteNodes(const std::vector<INode*>& nodes, bool undoable = true);
    void DeleteNode(INode* node, bool undoable = true) { DeleteNodes({node}, undoable); }
    std::vector<INode*> Nodes() const { return HostCore::Get().SceneNodes(); }
    INode* FindNode(const MCHAR* name) { return HostCore::Get().GetINodeByName(name); }

    // ---- Creation and the command panel
    struct MouseEvent {
        int msg;      // MOUSE_POINT, MOUSE_MOVE or MOUSE_ABORT
        Point3 world; // the point under the mouse on the construction plane
    };
    // Creates an object of the class with the mouse, as the create panel
    // does: the object is made (not loading), flagged A_OBJ_CREATING, opened
    // for editing with BEGIN_EDIT_CREATE and put in a node; its creation
    // callback then gets the events (a MOUSE_POINT is point 0, 1, ... in
    // turn; a MOUSE_MOVE carries the index of the next point) until it
    // answers stop or abort. The node's transform is the creation matrix.
    // The object stays open for editing. Answers the node, or null when the
    // creation was aborted (the node and object are then deleted).
    INode* CreateByMouse(ClassDesc* cd, const std::vector<MouseEvent>& events);
    // Creates an object of the class as a script does: no mouse, no
    // creation flag, not opened for editing.
    INode* CreateByScript(ClassDesc* cd, const MCHAR* name = nullptr);
    // Opens an object in the command panel (BeginEditParams), closing the
    // one open before (EndEditParams); EndEdit closes it.
    void BeginEdit(Animatable* obj, ULONG flags = 0);
    void EndEdit();
    Animatable* EditedObject() const { return edited_; }

    // ---- Selection and time
    void Select(INode* node, bool add = false) { HostCore::Get().SelectNode(node, add ? 0 : 1); }
    void Deselect(INode* node) { HostCore::Get().DeSelectNode(node); }
    void ClearSelection() { HostCore::Get().ClearNodeSelection(FALSE); }
    void SetTime(TimeValue t) { HostCore::Get().SetTime(t, FALSE); }
    TimeValue Time() { return HostCore::Get().GetTime(); }

    // ---- Undo and redo of what theHold recorded (with the scene undo and
    // redo notifications)
    bool Undo() { return HostCore::Get().Undo() != 0; }
    bool Redo() { return HostCore::Get().Redo() != 0; }
    int UndoSteps() const { return theHold.NumUndoSteps(); }
    int RedoSteps() const { return theHold.NumRedoSteps(); }
    MSTR UndoName() const { return theHold.UndoName(); }

    // ---- Recorded effects
    const std::vector<HostCore::RedrawRecord>& Redraws() const { return HostCore::Get().Redraws(); }
    void ClearRedraws() { HostCore::Get().ClearRedraws(); }

    // ---- Pick modes and dialogs
    PickModeCallback* ActivePickMode() { return HostCore::Get().GetCurPickMode(); }
    // A click on node in the active viewport; false without a pick mode or
    // when the mode's hit test finds nothing.
    bool Pick(INode* node) { return HostCore::Get().ClickViewport(node) != 0; }
    bool RightClick() { return HostCore::Get().RightClickViewport() != 0; }
    // What the user will choose in the next select-by-name dialog.
    void ChooseInHitByNameDialog(const std::vector<INode*>& nodes);

    // ---- Edits of a node's object, as the user's tools send them: a change
    // of the given parts, and the start and end of an interactive shape edit.
    void ChangeObject(INode* node, PartID parts = PART_GEOM | PART_TOPO);
    void BeginShapeEdit(INode* node);
    void EndShapeEdit(INode* node);

    // ---- Scene events
    void Broadcast(int code, void* callParam = nullptr) { BroadcastNotification(code, callParam); }
    // A render: NOTIFY_PRE_RENDER, RenderBegin/RenderEnd on every scene
    // node's object at t, NOTIFY_POST_RENDER.
    void Render(TimeValue t);
    // A scene reset: NOTIFY_SYSTEM_PRE_RESET, the scene emptied, NOTIFY_SYSTEM_POST_RESET.
    void Reset();
    // The host shutting down: NOTIFY_SYSTEM_SHUTDOWN, then the plug-ins'
    // pre-shutdown notice, then the scene emptied.
    void Shutdown();

private:
    Animatable* edited_ = nullptr;
    AnimHandle editedHandle_ = 0;
};

}  // namespace qnhost
