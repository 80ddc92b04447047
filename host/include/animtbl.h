// Animatable: the root of everything the host can animate, list in the track
// view, hold in parameter blocks or reference. It carries the animatable
// flags, the class identity, the sub-animatables and the interface queries.
#pragma once
#include "maxheap.h"
#include "maxtypes.h"
#include "strclass.h"
#include "baseinterface.h"

class IParamBlock2;
class IObjParam;
class Animatable;

typedef short BlockID;
typedef ULONG_PTR AnimHandle;

// Animatable flags (Animatable::aflag).
#define A_EVALUATING          (1u << 0)
#define A_NOTIFYDEP           (1u << 1)
#define A_CHILD_TREE_OPEN     (1u << 2)
#define A_OBJ_CREATING        (1u << 3)   // the object is being created with the mouse
#define A_OBJ_LONG_CREATE     (1u << 4)
#define A_OBJ_BEING_EDITED    (1u << 5)   // the object's rollups are open in the command panel
#define A_SUBANIM_TREE_OPEN   (1u << 6)
#define A_HELD                (1u << 8)
#define A_SET                 (1u << 9)
#define A_IS_DELETED          (1u << 10)  // the animatable has been deleted (DeleteMe ran)
#define A_BEING_AUTO_DELETED  (1u << 11)
#define A_WORK1               (1u << 20)
#define A_WORK2               (1u << 21)
#define A_WORK3               (1u << 22)
#define A_WORK4               (1u << 23)
#define A_DEPENDENCY_TEST     (1u << 26)  // set on every dependent reached by REFMSG_TEST_DEPENDENCY
#define A_PLUGIN1             (1u << 29)
#define A_PLUGIN2             (1u << 30)
#define A_PLUGIN3             (1u << 31)

// BeginEditParams / EndEditParams flags.
#define BEGIN_EDIT_CREATE    (1 << 0)   // the object is opened while it is being created
#define BEGIN_EDIT_MOTION    (1 << 1)
#define BEGIN_EDIT_HIERARCHY (1 << 2)
#define BEGIN_EDIT_IK        (1 << 3)
#define BEGIN_EDIT_LINKINFO  (1 << 4)
#define END_EDIT_REMOVEUI    (1 << 0)

// Animate mode: while on, parameter writes set keys.
BOOL Animating();
void AnimateOn();
void AnimateOff();
void SuspendAnimate();
void ResumeAnimate();
void SetAnimateButtonState(BOOL onOff);

class Animatable : public MaxHeapOperators {
public:
    DWORD aflag = 0;

    Animatable();
    Animatable(const Animatable&) = delete;
    Animatable& operator=(const Animatable&) = delete;
    virtual ~Animatable();

    // Frees the animatable; the default deletes it.
    virtual void DeleteThis();

    // Class identity.
    virtual void GetClassName(MSTR& s, bool localized = true) const;
    virtual Class_ID ClassID() { return Class_ID(0, 0); }
    virtual SClass_ID SuperClassID() { return 0; }
    // TRUE when the animatable is of the class or derives from it; the
    // default compares with ClassID().
    virtual BOOL IsSubClassOf(Class_ID classID) { return classID == ClassID(); }

    // Sub-animatables (the track view tree).
    virtual int NumSubs() { return 0; }
    virtual Animatable* SubAnim(int) { return nullptr; }
    virtual MSTR SubAnimName(int i, bool localized = true);
    virtual int SubNumToRefNum(int subNum) { return subNum; }

    // Parameter blocks the animatable owns.
    virtual int NumParamBlocks() { return 0; }
    virtual IParamBlock2* GetParamBlock(int) { return nullptr; }
    virtual IParamBlock2* GetParamBlockByID(BlockID) { return nullptr; }

    // The command panel opens and closes the animatable's rollups.
    virtual void BeginEditParams(IObjParam*, ULONG /*flags*/, Animatable* /*prev*/ = nullptr) {}
    virtual void EndEditParams(IObjParam*, ULONG /*flags*/, Animatable* /*next*/ = nullptr) {}

    // Rendering brackets.
    virtual int RenderBegin(TimeValue, ULONG /*flags*/ = 0) { return 0; }
    virtual int RenderEnd(TimeValue) { return 0; }

    // Interfaces by numeric ID and by Interface_ID; both answer null unless
    // the class hands one out.
    virtual void* GetInterface(ULONG id);
    virtual BaseInterface* GetInterface(Interface_ID id);

    // Flags.
    void SetAFlag(DWORD mask) { aflag |= mask; }
    void ClearAFlag(DWORD mask) { aflag &= ~mask; }
    BOOL TestAFlag(DWORD mask) const { return (aflag & mask) ? TRUE : FALSE; }

    // Every animatable has a handle that is unique for the session and
    // never reused; the handle of a deleted animatable finds nothing.
    static AnimHandle GetHandleByAnim(Animatable* anim);
    static Animatable* GetAnimByHandle(AnimHandle handle);

private:
    AnimHandle handle_ = 0;
};
