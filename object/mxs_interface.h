// The script interface "mxs" of the molding object: a function-publishing
// mixin through which scripts and the rollups add, remove and replace
// source nodes, set the path, select a row, batch edits under one undo step
// and read or stamp the model version. The object implements the functions;
// GetInterface answers the interface ID with it.
#pragma once
#include "ifnpub.h"

class INode;

// Function IDs, as published.
enum QN_MxsFunctionID : FunctionID {
    mxs_GetSelectedMeshNum = 0,
    mxs_SinhronizeObjects = 1,
    mxs_BeginUpdate = 2,
    mxs_EndUpdate = 3,
    mxs_EndUpdate0 = 4,
    mxs_SetSelection = 5,
    mxs_AddNodes = 6,
    mxs_RemoveNodes = 7,
    mxs_ReplaceNode = 8,
    mxs_SetPath = 9,
    mxs_UpdateModelVersion = 11,
    mxs_GetModelVersion = 12,
};

class MxsInterface : public FPMixinInterface {
public:
    ~MxsInterface() override = default;

    // Calls the function with the given ID with its arguments from p in
    // order; -1 for an ID that is not published, 1 otherwise (a call short
    // of arguments does nothing). The time is not used.
    FPStatus _dispatch_fn(FunctionID fid, TimeValue t, FPValue& result, FPParams* p) override;
    // The module's "mxs" descriptor.
    FPInterfaceDesc* GetDesc() override;

    virtual int GetSelectedMeshNum() = 0;
    virtual void SinhronizeObjects() = 0;
    virtual void BeginUpdate() = 0;
    virtual void EndUpdate0() = 0;
    virtual void EndUpdate(Tab<int>* indexes) = 0;
    virtual void SetSelection(int index) = 0;
    virtual void AddNodes(Tab<INode*>* nodes) = 0;
    virtual void RemoveNodes(Tab<int>* indexes) = 0;
    virtual void ReplaceNode(INode* node, int index, bool resetSize) = 0;
    virtual void SetPath(INode* node) = 0;
    virtual void UpdateModelVersion() = 0;
    virtual int GetModelVersion() = 0;
};

// The module-wide "mxs" descriptor (built on first use, owned by the
// module).
FPInterfaceDesc* GetQuarnelMxsDesc();

// Orders indexes from the highest to the lowest: 1 when a < b, -1 when
// a > b, 0 when equal.
int CompareIndexDescending(const void* a, const void* b);
