// Adding sources with the host's select-by-name dialog.
#pragma once
#include "maxapi.h"

class QuarnelMoldingObject;

// The select-by-name dialog's callback: offers every node that is not yet a
// source and does not depend on the object; appends the chosen nodes.
class DumpHitDialog : public HitByNameDlgCallback {
public:
    explicit DumpHitDialog(QuarnelMoldingObject* obj) : Object(obj) {}
    const MCHAR* dialogTitle() override;
    const MCHAR* buttonText() override;
    BOOL singleSelect() override { return FALSE; }
    BOOL useFilter() override { return TRUE; }
    int filter(INode* node) override;
    BOOL useProc() override { return TRUE; }
    void proc(INodeTab& nodes) override;
    BOOL doCustomHilite() override { return FALSE; }
    BOOL doHilite(INode*) override { return FALSE; }
    BOOL showHiddenAndFrozen() override { return FALSE; }

    QuarnelMoldingObject* Object;  // not owned
};

// Runs the host's select-by-name dialog for obj (modal).
void RunSelectByName(QuarnelMoldingObject* obj);
