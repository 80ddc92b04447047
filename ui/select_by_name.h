// Adding sources with the host's select-by-name dialog.
#pragma once
#include <unordered_set>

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

private:
    // The entries of "NodeList" while the dialog filters the scene's nodes:
    // read once, so that filtering n nodes against r rows costs O(n + r).
    // Read again when the list's length changes; emptied when nodes are
    // appended.
    std::unordered_set<INode*> listed_;
    int listedCount_ = -1;
};

// Runs the host's select-by-name dialog for obj (modal).
void RunSelectByName(QuarnelMoldingObject* obj);
