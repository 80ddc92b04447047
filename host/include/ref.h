// The reference graph: makers hold references to targets, targets know their
// dependents and notify them of changes. Messages travel from a target to its
// dependents depth-first (NotifyDependents -> NotifyRefChanged).
#pragma once
#include <map>
#include <vector>
#include "animtbl.h"
#include "interval.h"
#include "ioapi.h"
#include "tab.h"

class ReferenceMaker;
class ReferenceTarget;
class RemapDir;
typedef ReferenceTarget* RefTargetHandle;
typedef ReferenceMaker* RefMakerHandle;

// Which parts of a target changed (a bit mask), or, for some messages, a
// pointer passed through the message (the node-handle query writes the
// handle through it).
typedef ULONG_PTR PartID;
typedef unsigned int RefMessage;

enum RefResult {
    REF_FAIL = 0,
    REF_SUCCEED = 1,
    REF_DONTCARE = 2,
    REF_STOP = 3,        // the message goes no further from this maker
    REF_INVALID = 4,
    REF_AUTO_DELETE = 5,
};

// Parts of an object (the same bits as the object channels).
#define PART_TOPO         (1u << 0)
#define PART_GEOM         (1u << 1)
#define PART_TEXMAP       (1u << 2)
#define PART_MTL          (1u << 3)
#define PART_SELECT       (1u << 4)
#define PART_SUBSEL_TYPE  (1u << 5)
#define PART_DISPLAY      (1u << 6)
#define PART_VERTCOLOR    (1u << 7)
#define PART_GFX_DATA     (1u << 8)
#define PART_DISP_APPROX  (1u << 9)
#define PART_TM_CHAN      (1u << 10)
#define PART_EXTENSION    (1u << 13)
#define PART_TM           (1u << 15)
#define PART_OBJECT_TYPE  (1u << 16)
#define PART_OBJ          (PART_TOPO | PART_GEOM)
#define PART_ALL          (PART_TOPO | PART_GEOM | PART_TEXMAP | PART_MTL | PART_SELECT | PART_SUBSEL_TYPE | \
                           PART_DISPLAY | PART_VERTCOLOR | PART_GFX_DATA | PART_DISP_APPROX | PART_TM_CHAN | \
                           PART_EXTENSION | PART_TM)

// Reference messages.
#define REFMSG_LOOPTEST                  0x00000010
#define REFMSG_TARGET_DELETED            0x00000020
#define REFMSG_MODAPP_DELETING           0x00000021
#define REFMSG_EVAL                      0x00000030
#define REFMSG_RESET_ORIGIN              0x00000040
#define REFMSG_CHANGE                    0x00000050
#define REFMSG_FLAGDEPENDENTS            0x00000070
#define REFMSG_TARGET_SELECTIONCHANGE    0x00000080
#define REFMSG_BEGIN_EDIT                0x00000090
#define REFMSG_END_EDIT                  0x000000A0
#define REFMSG_DISABLE                   0x000000B0
#define REFMSG_ENABLE                    0x000000C0
#define REFMSG_TURNON                    0x000000D0
#define REFMSG_TURNOFF                   0x000000E0
#define REFMSG_NODE_NAMECHANGE           0x000000F7
#define REFMSG_OBREF_CHANGE              0x000000F8
#define REFMSG_TM_CHANGE                 0x000000FF
#define REFMSG_RANGE_CHANGE              0x00000100
#define REFMSG_SUBANIM_STRUCTURE_CHANGED 0x00000103
#define REFMSG_REF_DELETED               0x00000104
#define REFMSG_REF_ADDED                 0x00000105
// Dependency test: every dependent reached gets A_DEPENDENCY_TEST set.
#define REFMSG_TEST_DEPENDENCY           0x00000107
// Start and end of an interactive edit of a shape.
#define REFMSG_SHAPE_START_CHANGE        0x0000010F
#define REFMSG_SHAPE_END_CHANGE          0x00000110
#define REFMSG_NODE_MATERIAL_CHANGED     0x00000120
// A parameter block's table changed its number of entries (sent by the block
// to its owner, after the change).
#define REFMSG_SUBANIM_NUMBER_CHANGED    0x00000130
// A node re-evaluated its world state (sent by the node when EvalWorldState
// computed a new state).
#define REFMSG_NODE_WSCACHE_UPDATED      0x00000150
// Node-handle query: the node that depends on the sender writes its handle
// (ULONG) through the part argument, which is the address of a ULONG.
#define REFMSG_GET_NODE_HANDLE           0x00000220
#define REFMSG_USER                      0x00010000

// Super-class filter of NotifyDependents: every dependent.
#define NOTIFY_ALL 0xfffffff0

// Answers of a DependentEnumProc.
#define DEP_ENUM_CONTINUE 0
#define DEP_ENUM_HALT     1
#define DEP_ENUM_SKIP     2

class DependentEnumProc : public MaxHeapOperators {
public:
    virtual ~DependentEnumProc() = default;
    // Called once per dependent maker; answers DEP_ENUM_*.
    virtual int proc(ReferenceMaker* rmaker) = 0;
};

class ReferenceMaker : public Animatable {
public:
    ReferenceMaker();
    ~ReferenceMaker() override;

    // The maker's reference slots.
    virtual int NumRefs() { return 0; }
    virtual RefTargetHandle GetReference(int) { return nullptr; }
    // Stores a target in a slot. Only the reference calls below should call
    // it, so that the graph stays consistent.
    virtual void SetReference(int, RefTargetHandle) {}

    // Receives the messages of the targets this maker references.
    virtual RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                                       RefMessage message, BOOL propagate);

    // Puts newtarg in slot which, making this maker a dependent of it. The old
    // target loses the dependency and, when delOld is set and nothing else
    // references it, is deleted (nodes never are). Refused (REF_FAIL) when the
    // new reference would make a loop, or when the maker does not keep the
    // target (its SetReference refuses a target of the wrong kind); a refusal
    // changes nothing.
    RefResult ReplaceReference(int which, RefTargetHandle newtarg, BOOL delOld = TRUE);
    // Empties slot which; the old target is deleted when nothing else references it.
    RefResult DeleteReference(int which);
    RefResult DeleteAllRefsFromMe();
    // Drops references from and to this maker.
    virtual RefResult DeleteAllRefs();
    // Drops every reference from and to this maker, then frees it.
    void DeleteMe();

    // The first slot holding rtarg, or -1.
    int FindRef(RefTargetHandle rtarg);
    virtual BOOL IsRefTarget() { return FALSE; }
    virtual BOOL IsRealDependency(ReferenceTarget*) { return TRUE; }
    virtual BOOL CanTransferReference(int) { return TRUE; }

    // Scene file chunks of the maker.
    virtual IOResult Save(ISave*);
    virtual IOResult Load(ILoad*);

    // Hooks around the maker's deletion and reference changes.
    virtual void RefDeleted() {}
    virtual void RefAdded(RefMakerHandle) {}

private:
    friend class ReferenceTarget;
    // Targets this maker is registered with as a dependent, one entry per
    // reference (kept by the graph, independent of the slots).
    std::vector<ReferenceTarget*> targets_;
};

class ReferenceTarget : public ReferenceMaker {
public:
    ReferenceTarget();
    ~ReferenceTarget() override;

    BOOL IsRefTarget() override { return TRUE; }

    // Sends a message to the dependents, depth-first: each dependent whose
    // super class matches sclass (NOTIFY_ALL for all) receives NotifyRefChanged
    // once; unless it answers REF_STOP and while propagate is set, the message
    // goes on to its own dependents with the part it may have changed.
    // REFMSG_TEST_DEPENDENCY sets A_DEPENDENCY_TEST on every dependent reached.
    virtual RefResult NotifyDependents(const Interval& changeInt, PartID partID, RefMessage message,
                                       SClass_ID sclass = NOTIFY_ALL, BOOL propagate = TRUE,
                                       RefTargetHandle hTarg = nullptr);

    // Calls proc for each distinct dependent maker (in order of dependency).
    int DoEnumDependents(DependentEnumProc* dep);
    // TRUE when the maker (directly or through others) depends on this target.
    BOOL DependsOn(RefMakerHandle maker);
    BOOL HasDependents() const { return !dependents_.empty(); }
    // The distinct makers that reference this target, in order of dependency.
    std::vector<ReferenceMaker*> GetDependents() const;

    // Sends REFMSG_TARGET_DELETED to every dependent, then empties each slot
    // that holds this target.
    RefResult DeleteAllRefsToMe();
    RefResult DeleteAllRefs() override;

    // Deep copy: the default answers null (the class cannot be cloned).
    virtual RefTargetHandle Clone(RemapDir& remap);
    // Copies what every target carries from `from` to its clone `to`.
    virtual void BaseClone(ReferenceTarget* from, ReferenceTarget* to, RemapDir& remap);

    // FALSE keeps the target alive when its last dependent drops it
    // (nodes belong to the scene, not to their dependents).
    virtual BOOL CanAutoDelete() { return TRUE; }
    // Deletes the target when nothing references it any more.
    virtual RefResult AutoDelete();

private:
    friend class ReferenceMaker;
    void addDependent(ReferenceMaker* m) { dependents_.push_back(m); }
    void removeDependent(ReferenceMaker* m);
    std::vector<ReferenceMaker*> dependents_;  // one entry per reference
};

// Called by RemapDir::Backpatch once every clone is made.
class PostPatchProc : public MaxHeapOperators {
public:
    virtual ~PostPatchProc() = default;
    virtual int Proc(RemapDir& remap) = 0;
};

// The map from originals to their clones during one cloning operation, so
// that a target referenced twice is cloned once.
class RemapDir : public MaxHeapOperators {
public:
    RemapDir() = default;
    virtual ~RemapDir();
    RemapDir(const RemapDir&) = delete;
    RemapDir& operator=(const RemapDir&) = delete;

    // The clone of `from` made so far, or null.
    virtual RefTargetHandle FindMapping(RefTargetHandle from);
    virtual void AddEntry(RefTargetHandle hfrom, RefTargetHandle hto);
    // The clone of oldTarg: the one made already, or a new one (Clone).
    virtual RefTargetHandle CloneRef(RefTargetHandle oldTarg);
    template <class T> T* CloneRef(T* oldTarg) {
        return static_cast<T*>(CloneRef(static_cast<RefTargetHandle>(oldTarg)));
    }
    // Points *patchThis at the clone of oldTarg now or, when it is not made
    // yet, at Backpatch.
    virtual void PatchPointer(RefTargetHandle* patchThis, RefTargetHandle oldTarg);
    virtual void AddPostPatchProc(PostPatchProc* proc, bool toDelete);
    virtual void Backpatch();
    virtual void Clear();
    virtual void DeleteThis() { delete this; }

private:
    std::map<RefTargetHandle, RefTargetHandle> map_;
    std::vector<std::pair<RefTargetHandle*, RefTargetHandle>> patches_;
    std::vector<std::pair<PostPatchProc*, bool>> postProcs_;
};

// A fresh remap directory; the caller frees it with DeleteThis.
RemapDir* NewRemapDir(BOOL use_A_WORK2_flag = FALSE);
// Clones a target and everything it references, sharing what is referenced twice.
ReferenceTarget* CloneRefHierarchy(ReferenceTarget* rm);
