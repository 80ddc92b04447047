// The core interface: what a plug-in may ask of the host application (time,
// selection, nodes, viewports, pick modes). GetCOREInterface() answers the
// one instance; the host hands the same instance to BeginEditParams as the
// IObjParam.
#pragma once
#include "gfx.h"
#include "inode.h"
#include "ipoint2.h"

class ViewExp;
class PickNodeCallback;

// RedrawViews flags.
#define REDRAW_BEGIN       (1 << 0)
#define REDRAW_INTERACTIVE (1 << 1)
#define REDRAW_END         (1 << 2)
#define REDRAW_NORMAL      (1 << 3)

// A viewport as handed to pick modes and display calls. The host keeps one
// per viewport; its closest hit is the node under the mouse after a pick.
class ViewExp : public MaxHeapOperators {
public:
    virtual ~ViewExp() = default;
    virtual BOOL IsAlive() { return alive_; }
    virtual HWND GetHWnd() { return hwnd_; }
    virtual INode* GetClosestHit() { return closestHit_; }
    virtual int HitCount() { return closestHit_ ? 1 : 0; }
    virtual void ClearHitList() { closestHit_ = nullptr; }
    virtual Matrix3 GetAffineTM() { return affineTM_; }
    virtual void SetAffineTM(const Matrix3& m) { affineTM_ = m; }
    // The world point under the mouse, snapped (the stand-in's viewport
    // looks down the world Z axis onto the construction plane z = 0; the
    // host sets the point under the mouse).
    virtual Point3 SnapPoint(IPoint2, IPoint2& out, Matrix3* = nullptr, DWORD = 0) {
        out = IPoint2((int)mouseWorld_.x, (int)mouseWorld_.y);
        return mouseWorld_;
    }
    virtual Point3 GetPointOnCP(IPoint2) { return mouseWorld_; }
    // The viewport's graphics window, its shading (wireframe or shaded) and
    // the part of the window that needs redrawing.
    virtual GraphicsWindow* getGW() { return &gw_; }
    virtual BOOL IsWire() { return wire_ ? TRUE : FALSE; }
    virtual Rect GetDammageRect() { return damage_; }

    // Host side.
    void HostSetWire(bool w) { wire_ = w; }
    void HostSetDamageRect(const Rect& r) { damage_ = r; }
    void HostSetMouseWorldPoint(const Point3& p) { mouseWorld_ = p; }
    void HostSetClosestHit(INode* n) { closestHit_ = n; }
    void HostSetAlive(bool a) { alive_ = a; }
    void HostSetHWnd(HWND h) { hwnd_ = h; }

private:
    INode* closestHit_ = nullptr;
    HWND hwnd_ = nullptr;
    bool alive_ = true;
    bool wire_ = false;
    Matrix3 affineTM_;
    Point3 mouseWorld_;
    GraphicsWindow gw_;
    Rect damage_;
};

// Filters the nodes a pick mode may pick.
class PickNodeCallback {
public:
    virtual ~PickNodeCallback() = default;
    virtual BOOL Filter(INode* node) = 0;
};

class IObjParam;

// A command mode that picks nodes in the viewports.
class PickModeCallback : public BaseInterface {
public:
    ~PickModeCallback() override = default;
    // Whether something pickable is under the mouse point.
    virtual BOOL HitTest(IObjParam* ip, HWND hWnd, ViewExp* vpt, IPoint2 m, int flags) = 0;
    // A pick happened; TRUE ends the mode.
    virtual BOOL Pick(IObjParam* ip, ViewExp* vpt) = 0;
    virtual BOOL PickAnimatable(Animatable*) { return TRUE; }
    // A right click; TRUE ends the mode.
    virtual BOOL RightClick(IObjParam*, ViewExp*) { return FALSE; }
    virtual void EnterMode(IObjParam*) {}
    virtual void ExitMode(IObjParam*) {}
    virtual HCURSOR GetDefCursor(IObjParam*) { return nullptr; }
    virtual HCURSOR GetHitCursor(IObjParam*) { return nullptr; }
    virtual PickNodeCallback* GetFilter() { return nullptr; }
    virtual BOOL AllowAnimatedPick() { return FALSE; }
    // Whether several nodes may be picked before the mode ends.
    virtual BOOL AllowMultiSelect() { return FALSE; }
};

// The select-by-name dialog's callback.
class HitByNameDlgCallback : public MaxHeapOperators {
public:
    virtual ~HitByNameDlgCallback() = default;
    virtual const MCHAR* dialogTitle() { return L""; }
    virtual const MCHAR* buttonText() { return L""; }
    virtual BOOL singleSelect() { return FALSE; }
    virtual BOOL useFilter() { return TRUE; }
    virtual int filter(INode*) { return TRUE; }
    virtual BOOL useProc() { return TRUE; }
    virtual void proc(INodeTab&) {}
    virtual BOOL doCustomHilite() { return FALSE; }
    virtual BOOL doHilite(INode*) { return FALSE; }
    virtual BOOL showHiddenAndFrozen() { return FALSE; }
};

// Command-panel task modes.
#define TASK_MODE_CREATE 1
#define TASK_MODE_MODIFY 2
#define TASK_MODE_HIERARCHY 3
#define TASK_MODE_MOTION 4
#define TASK_MODE_DISPLAY 5
#define TASK_MODE_UTILITY 6

class Interface : public MaxHeapOperators {
public:
    virtual ~Interface() = default;

    // The command panel's current task mode (TASK_MODE_...).
    virtual int GetCommandPanelTaskMode() { return TASK_MODE_MODIFY; }

    // Time (any thread may read it).
    virtual TimeValue GetTime() = 0;
    virtual void SetTime(TimeValue t, BOOL redraw = TRUE) = 0;
    virtual Interval GetAnimRange() = 0;
    virtual void SetAnimRange(Interval range) = 0;

    // Selection.
    virtual int GetSelNodeCount() = 0;
    virtual INode* GetSelNode(int i) = 0;
    virtual void SelectNode(INode* node, int clearSel = 1) = 0;
    virtual void DeSelectNode(INode* node) = 0;
    virtual void SelectNodeTab(INodeTab& nodes, BOOL sel, BOOL redraw = TRUE) = 0;
    virtual void ClearNodeSelection(BOOL redraw = TRUE) = 0;

    // Nodes.
    virtual INode* GetRootNode() = 0;
    virtual INode* GetINodeByHandle(ULONG handle) = 0;
    virtual INode* GetINodeByName(const MCHAR* name) = 0;
    virtual INode* CreateObjectNode(Object* obj) = 0;
    virtual INode* CreateObjectNode(Object* obj, const MCHAR* name) = 0;
    // Deletes a node with the host's deletion sequence (see the session).
    virtual void DeleteNode(INode* node, BOOL redraw = TRUE, BOOL overrideSlaves = FALSE) = 0;

    // Viewports and windows. Redraw requests are recorded by the host.
    virtual void RedrawViews(TimeValue t, DWORD vpFlags = REDRAW_NORMAL, ReferenceTarget* change = nullptr) = 0;
    virtual void ForceCompleteRedraw(BOOL doDisabled = TRUE) = 0;
    virtual HWND GetMAXHWnd() = 0;
    virtual ViewExp& GetActiveViewExp() = 0;

    // Pick modes. One mode is active at a time: handing the host the mode
    // that is active ends it; another mode ends the active one first.
    virtual void SetPickMode(PickModeCallback* pc) = 0;
    virtual void ClearPickMode() = 0;
    virtual PickModeCallback* GetCurPickMode() = 0;
    // The node at the mouse point in the window that passes the filter, or null.
    virtual INode* PickNode(HWND hWnd, IPoint2 pt, PickNodeCallback* filt = nullptr) = 0;
    // The select-by-name dialog (modal).
    virtual BOOL DoHitByNameDialog(HitByNameDlgCallback* hbncb = nullptr) = 0;

    // Interfaces of the core.
    virtual void* GetInterface(DWORD) { return nullptr; }
    virtual BaseInterface* GetInterface(Interface_ID) { return nullptr; }
};

// The later versions of the core interface add nothing the stand-in needs;
// they are one chain so that each version converts to the earlier ones.
class Interface7 : public Interface {};
class Interface8 : public Interface7 {};
class Interface9 : public Interface8 {};
class Interface10 : public Interface9 {};
class Interface11 : public Interface10 {};
class Interface12 : public Interface11 {};
class Interface13 : public Interface12 {};
class Interface14 : public Interface13 {};
class Interface15 : public Interface14 {};
class Interface16 : public Interface15 {};
class Interface17 : public Interface16 {};

// The interface handed to objects that are edited in the command panel.
class IObjParam : public Interface17 {};
// The interface handed to objects being created.
class IObjCreate : public IObjParam {};

Interface* GetCOREInterface();
Interface7* GetCOREInterface7();
Interface8* GetCOREInterface8();
Interface9* GetCOREInterface9();
Interface10* GetCOREInterface10();
Interface11* GetCOREInterface11();
Interface12* GetCOREInterface12();
Interface13* GetCOREInterface13();
Interface14* GetCOREInterface14();
Interface15* GetCOREInterface15();
Interface16* GetCOREInterface16();
Interface17* GetCOREInterface17();
