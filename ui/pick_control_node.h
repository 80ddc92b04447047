// The pick object of the rollups' three pick modes: replace the selected
// row's node (2), add nodes one pick after another (3), pick the path (4).
// One module-wide instance serves the object whose rollouts are open.
#pragma once
#include "maxapi.h"
#include "object/row_modes.h"

class QuarnelMoldingObject;

class PickControlNode : public PickModeCallback, public PickNodeCallback {
public:
    BOOL HitTest(IObjParam* ip, HWND hWnd, ViewExp* vpt, IPoint2 m, int flags) override;
    BOOL Pick(IObjParam* ip, ViewExp* vpt) override;
    BOOL RightClick(IObjParam*, ViewExp*) override { return TRUE; }
    void EnterMode(IObjParam*) override {}
    void ExitMode(IObjParam* ip) override;
    HCURSOR GetDefCursor(IObjParam* ip) override;
    HCURSOR GetHitCursor(IObjParam* ip) override;
    PickNodeCallback* GetFilter() override { return this; }
    BOOL AllowMultiSelect() override;
    BOOL Filter(INode* node) override;

    QuarnelMoldingObject* Object = nullptr;  // not owned
    HWND Window = nullptr;                   // BaseParamsWnd when the mode was chosen
    DWORD Mode = 0;
};

extern PickControlNode thePickControlNode;
