// Parameter maps: the rollout side of a parameter block. A map ties the
// controls of one rollout to the block's parameters; a plug-in's dialog
// procedure (ParamMap2UserDlgProc) sees the messages the map does not handle
// itself. A control edit writes the bound parameter (accessor included)
// before the dialog procedure sees the command.
#pragma once
#include "interval.h"
#include "maxheap.h"
#include "maxtypes.h"
#include "strclass.h"
#include "win_types.h"

class IParamBlock2;
class IParamMap2;
class ParamBlockDesc2;
class ReferenceTarget;
typedef short MapID;

// The command panel's rollup window: one panel per rollout dialog, in the
// order the rollouts were added. The whole window and each panel can be
// hidden; a panel is open (its dialog shown) or closed (its title only).
// Indexes out of range and unknown dialogs are ignored (GetPanelIndex -1).
class IRollupWindow : public MaxHeapOperators {
public:
    virtual ~IRollupWindow() = default;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual void Show(int index) = 0;
    virtual void Hide(int index) = 0;
    virtual HWND GetPanelDlg(int index) = 0;
    virtual int GetNumPanels() = 0;
    virtual int GetPanelIndex(HWND hWnd) = 0;
    virtual void SetPanelTitle(int index, const MCHAR* title) = 0;
    virtual MSTR GetPanelTitle(int index) = 0;
    virtual void SetPanelOpen(int index, BOOL isOpen, BOOL ignoreFlags = TRUE) = 0;
    virtual BOOL IsPanelOpen(int index) = 0;
};

class ParamMap2UserDlgProc : public MaxHeapOperators {
public:
    virtual ~ParamMap2UserDlgProc() = default;
    virtual INT_PTR DlgProc(TimeValue t, IParamMap2* map, HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) = 0;
    virtual void DeleteThis() = 0;
    virtual void SetThing(ReferenceTarget* m) { (void)m; }
    virtual void Update(TimeValue t, Interval& valid, IParamMap2* pmap) {
        (void)valid; (void)pmap;
        Update(t);
    }
    virtual void Update(TimeValue t) { (void)t; }
    virtual void SetParamBlock(IParamBlock2* pb) { (void)pb; }
};

// A map as its dialog procedure sees it.
class IParamMap2 : public MaxHeapOperators {
public:
    virtual ~IParamMap2() = default;
    virtual HWND GetHWnd() = 0;
    virtual MapID GetMapID() = 0;
    virtual IParamBlock2* GetParamBlock() = 0;
    virtual void SetParamBlock(IParamBlock2* pb) = 0;
    virtual ParamBlockDesc2* GetDesc() = 0;
    virtual void SetUserDlgProc(ParamMap2UserDlgProc* proc = nullptr) = 0;
    virtual ParamMap2UserDlgProc* GetUserDlgProc() = 0;
    // Shows the block's values in the controls again (all, or one parameter).
    virtual void Invalidate() = 0;
    virtual void Invalidate(short id, int tabIndex = 0) = 0;
    // Enables or disables the controls of a parameter.
    virtual void Enable(short id, BOOL onOff, int tabIndex = 0) = 0;
    // The rollup window the map's rollout is a panel of.
    virtual IRollupWindow* GetIRollup() = 0;
};
