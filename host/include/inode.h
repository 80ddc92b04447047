// INode: an object placed in the scene, with its name, handle, transforms,
// wire colour, material, selection and display state, and the evaluation of
// its world state. Nodes are made and deleted by the host (the core
// interface's CreateObjectNode and DeleteNode); they reference their object
// (reference 0) and their material (reference 1).
#pragma once
#include "object.h"
#include "color.h"
#include "gfx.h"

class Mtl;

// INode::IsHidden flags.
#define HIDE_OBJECTS 0x0001

class INode : public ReferenceTarget {
public:
    enum { OBJ_REF = 0, MTL_REF = 1, NUM_NODE_REFS = 2 };

    INode();
    ~INode() override;

    // Identity. The handle is unique in the session and never reused.
    const MCHAR* GetName();
    void SetName(const MCHAR* s);
    ULONG GetHandle() const { return handle_; }
    BOOL IsRootNode() const { return isRoot_; }

    // Hierarchy.
    INode* GetParentNode() { return parent_; }
    int NumberOfChildren() const { return (int)children_.size(); }
    INode* GetChildNode(int i);
    void AttachChild(INode* node, int keepTM = 1);
    void Detach(TimeValue t, int keepTM = 1);

    // The object the node shows.
    Object* GetObjectRef() { return obj_; }
    void SetObjectRef(Object* o);
    Object* GetObjOrWSMRef() { return obj_; }
    // Evaluates the node's pipeline at t. The state is cached until the
    // object changes or t leaves its validity; hidden nodes are evaluated
    // whatever evalHidden says. Call it from the main thread only.
    const ObjectState& EvalWorldState(TimeValue time, BOOL evalHidden = TRUE);
    void InvalidateWS();

    // Transforms. The node transform places the node's pivot; the object
    // offset places the object relative to the pivot, so that the object
    // transform is offset * node transform.
    Matrix3 GetNodeTM(TimeValue t, Interval* valid = nullptr);
    void SetNodeTM(TimeValue t, Matrix3& tm);
    Matrix3 GetObjectTM(TimeValue t, Interval* valid = nullptr);
    Matrix3 GetObjTMBeforeWSM(TimeValue t, Interval* valid = nullptr);
    Matrix3 GetObjTMAfterWSM(TimeValue t, Interval* valid = nullptr);
    Point3 GetObjOffsetPos() const { return objOffset_.GetTrans(); }
    void SetObjOffsetPos(Point3 p);
    // The whole object offset (rotation and scale included).
    Matrix3 GetObjOffsetTM() const { return objOffset_; }
    void SetObjOffsetTM(const Matrix3& m);

    // Display.
    DWORD GetWireColor() const { return wireColor_; }
    void SetWireColor(DWORD newcol);
    int Selected() const { return selected_ ? 1 : 0; }
    int IsFrozen() const { return frozen_ ? 1 : 0; }
    // Whether the node depends on the node being edited (shown in its own
    // colour by the host).
    int Dependent() const { return dependent_ ? 1 : 0; }
    void HostSetDependent(bool d) { dependent_ = d; }
    void Freeze(BOOL onOff);
    int IsHidden(DWORD hflags = 0, BOOL forRenderer = FALSE) const;
    void Hide(BOOL onOff);
    int Renderable() const { return renderable_ ? 1 : 0; }
    void SetRenderable(BOOL onOff) { renderable_ = onOff != 0; }

    // Material. SetMtl broadcasts NOTIFY_NODE_POST_MTL (with the node) once
    // per call.
    Mtl* GetMtl() { return mtl_; }
    void SetMtl(Mtl* matl);
    // The viewport materials of the node's material (one per sub-material
    // of a multi-material; one from the wire colour without a material),
    // for the legacy display.
    Material* Mtls();
    int NumMtls();

    // Animatable and reference interface.
    Class_ID ClassID() override { return Class_ID(BASENODE_CLASS_ID, 0); }
    SClass_ID SuperClassID() override { return BASENODE_CLASS_ID; }
    void GetClassName(MSTR& s, bool localized = true) const override;
    int NumRefs() override { return NUM_NODE_REFS; }
    RefTargetHandle GetReference(int i) override;
    void SetReference(int i, RefTargetHandle rtarg) override;
    RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                               RefMessage message, BOOL propagate) override;
    BOOL CanAutoDelete() override { return FALSE; }
    int NumSubs() override { return 2; }
    Animatable* SubAnim(int i) override;
    MSTR SubAnimName(int i, bool localized = true) override;

    // Host bookkeeping (the core interface keeps these up to date).
    void HostSetSelected(bool s) { selected_ = s; }
    void HostSetRoot(bool r) { isRoot_ = r; }
    bool HostInScene() const { return inScene_; }
    void HostSetInScene(bool s) { inScene_ = s; }

private:
    ULONG handle_;
    MSTR name_;
    INode* parent_ = nullptr;
    std::vector<INode*> children_;
    Object* obj_ = nullptr;
    Mtl* mtl_ = nullptr;
    Matrix3 nodeTM_;
    Matrix3 objOffset_;
    DWORD wireColor_ = 0x00808080;
    bool selected_ = false, frozen_ = false, hidden_ = false, renderable_ = true, dependent_ = false;
    bool isRoot_ = false, inScene_ = false;
    std::vector<Material> gfxMtls_;
    ObjectState os_;
    Interval osValid_;
    bool osCached_ = false;
    bool osEverEvaluated_ = false;
};

typedef Tab<INode*> INodeTab;
