// The accessors of the block "params", one module-lifetime instance each:
// MeshPBAccessor on every proxy and on "SelectedNodeIndex" and
// "ProcessSplinesSeparately", NodeListPBAccessor on "NodeList",
// NodePathPBAccessor on "Surface" and "LinkToSpline", and
// AdvancedParamsPBAccessor on "MaterialType" and "ShadeSelected".
#pragma once
#include "iparamb2.h"

class MeshPBAccessor : public PBAccessor {
public:
    void Set(PB2Value& v, ReferenceMaker* owner, ParamID id, int tabIndex, TimeValue t) override;
    // Whether the selected row's entry of the proxy's table has a key at t.
    BOOL KeyFrameAtTime(ReferenceMaker* owner, ParamID id, int tabIndex, TimeValue t) override;
};

class NodeListPBAccessor : public PBAccessor {
public:
    void Set(PB2Value& v, ReferenceMaker* owner, ParamID id, int tabIndex, TimeValue t) override;
    void TabChanged(tab_changes changeCode, Tab<PB2Value>* tab, ReferenceMaker* owner, ParamID id, int tabIndex,
                    int count) override;
};

class NodePathPBAccessor : public PBAccessor {
public:
    void Set(PB2Value& v, ReferenceMaker* owner, ParamID id, int tabIndex, TimeValue t) override;
};

class AdvancedParamsPBAccessor : public PBAccessor {
public:
    void Set(PB2Value& v, ReferenceMaker* owner, ParamID id, int tabIndex, TimeValue t) override;
};

MeshPBAccessor* GetMeshPBAccessor();
NodeListPBAccessor* GetNodeListPBAccessor();
NodePathPBAccessor* GetNodePathPBAccessor();
AdvancedParamsPBAccessor* GetAdvancedParamsPBAccessor();
