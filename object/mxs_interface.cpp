// The "mxs" descriptor and its dispatcher.
#include "object/mxs_interface.h"

#include "object/quarnel_molding_object.h"
#include "plugin/quarnel_morlex.h"

namespace {

// The arguments of one call, each read from the member its type uses; a
// missing argument reads as absent.
struct Args {
    FPParams* p;
    // The bounds test behind the typed readers: a null parameter list or an index past its end
    // gives null, which they turn into 0 or a null pointer.
    const FPValue* At(int i) const { return p && i < p->Count() ? &p->params[i] : nullptr; }
    bool Has(int n) const { return p && p->Count() >= n; }
    int Int(int i) const { return At(i) ? At(i)->i : 0; }
    INode* Node(int i) const { return At(i) ? At(i)->n : nullptr; }
    Tab<int>* Ints(int i) const { return At(i) ? At(i)->i_tab : nullptr; }
    Tab<INode*>* Nodes(int i) const { return At(i) ? At(i)->n_tab : nullptr; }
};

}  // namespace

FPInterfaceDesc* GetQuarnelMxsDesc() {
    // Each function entry ends with its parameter count, followed by that many name, flags and
    // type triples, and p_end closes the list. The arguments are variadic, so a count that
    // disagrees with its triples misreads everything after it. The declared types must also match
    // the Args members the dispatcher reads: TYPE_INT_TAB goes with i_tab, TYPE_INODE with n.
    static FPInterfaceDesc desc(
        QUARNEL_MOLDING_MXS_INTERFACE_ID, _M("mxs"), 0, GetQuarnelMoldingObjectDesc(), FP_MIXIN,
        mxs_GetSelectedMeshNum, _M("GetSelectedMeshNum"), 0, TYPE_INT, 0, 0,
        mxs_SinhronizeObjects, _M("SinhronizeObjects"), 0, TYPE_VOID, 0, 0,
        mxs_BeginUpdate, _M("BeginUpdate"), 0, TYPE_VOID, 0, 0,
        mxs_EndUpdate0, _M("EndUpdate0"), 0, TYPE_VOID, 0, 0,
        mxs_EndUpdate, _M("EndUpdate"), 0, TYPE_VOID, 0, 1,
            _M("indexes"), 0, TYPE_INT_TAB,
        mxs_SetSelection, _M("SetSelection"), 0, TYPE_VOID, 0, 1,
            _M("index"), 0, TYPE_INT,
        mxs_AddNodes, _M("AddNodes"), 0, TYPE_VOID, 0, 1,
            _M("nodes"), 0, TYPE_INODE_TAB,
        mxs_RemoveNodes, _M("RemoveNodes"), 0, TYPE_VOID, 0, 1,
            _M("indexes"), 0, TYPE_INT_TAB,
        mxs_ReplaceNode, _M("ReplaceNode"), 0, TYPE_VOID, 0, 3,
            _M("node"), 0, TYPE_INODE,
            _M("index"), 0, TYPE_INT,
            _M("resetSize"), 0, TYPE_BOOL,
        mxs_SetPath, _M("SetPath"), 0, TYPE_VOID, 0, 1,
            _M("node"), 0, TYPE_INODE,
        mxs_UpdateModelVersion, _M("UpdateModelVersion"), 0, TYPE_VOID, 0, 0,
        mxs_GetModelVersion, _M("GetModelVersion"), 0, TYPE_INT, 0, 0,
        p_end);
    return &desc;
}

FPInterfaceDesc* MxsInterface::GetDesc() { return GetQuarnelMxsDesc(); }

FPStatus MxsInterface::_dispatch_fn(FunctionID fid, TimeValue, FPValue& result, FPParams* p) {
    const Args a{p};
    switch (fid) {
        case mxs_GetSelectedMeshNum:
            result.Load(TYPE_INT, GetSelectedMeshNum());
            break;
        case mxs_SinhronizeObjects:
            SinhronizeObjects();
            break;
        case mxs_BeginUpdate:
            BeginUpdate();
            break;
        case mxs_EndUpdate0:
            EndUpdate0();
            break;
        case mxs_EndUpdate:
            // A missing or empty table takes the EndUpdate0 path, a full rebuild.
            EndUpdate(a.Ints(0));
            break;
        case mxs_SetSelection:
            // Without the count test a missing index would read as 0 and select the first row.
            if (a.Has(1)) SetSelection(a.Int(0));
            break;
        case mxs_AddNodes:
            AddNodes(a.Nodes(0));
            break;
        case mxs_RemoveNodes:
            RemoveNodes(a.Ints(0));
            break;
        case mxs_ReplaceNode:
            // All three arguments are required, since a missing index would read as 0 and aim the
            // replacement at row 0.
            if (a.Has(3)) ReplaceNode(a.Node(0), a.Int(1), a.Int(2) != 0);
            break;
        case mxs_SetPath:
            // A null node passed explicitly clears the path, so a call with no argument has to be
            // told apart from it.
            if (a.Has(1)) SetPath(a.Node(0));
            break;
        case mxs_UpdateModelVersion:
            UpdateModelVersion();
            break;
        case mxs_GetModelVersion:
            result.Load(TYPE_INT, GetModelVersion());
            break;
        default:
            return FPS_NO_SUCH_FUNCTION;
    }
    return FPS_OK;
}

// Sorting 2, 5, 2 with this gives 5, 2, 2: equal indexes end up adjacent, which RemoveNodes relies
// on to skip repeats by comparing with the last one deleted.
int CompareIndexDescending(const void* a, const void* b) {
    const int x = *static_cast<const int*>(a), y = *static_cast<const int*>(b);
    // Compared rather than subtracted, because the difference of two distant ints can overflow.
    return x < y ? 1 : (x > y ? -1 : 0);
}
