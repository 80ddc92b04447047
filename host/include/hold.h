// Undo: theHold records restore objects while a hold is open. Holds nest;
// a super hold groups the holds accepted inside it into one undo step.
// Undo and redo of the recorded steps are run by the host (the session).
#pragma once
#include <vector>
#include "maxheap.h"
#include "strclass.h"

// One recorded change. Restore(isUndo) puts the state back as it was before
// the change; Redo() makes the change again.
class RestoreObj : public MaxHeapOperators {
public:
    virtual ~RestoreObj() = default;
    virtual void Restore(int isUndo) = 0;
    virtual void Redo() = 0;
    virtual int Size() { return 1; }
    virtual void EndHold() {}
    virtual MSTR Description() { return MSTR(L"---"); }
};

class Hold : public MaxHeapOperators {
public:
    Hold();
    ~Hold();
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

    // Opens a hold. Holds nest: an inner hold accepted goes into the outer one.
    void Begin();
    // Closes the innermost hold keeping its records; the outermost hold
    // becomes one undo step named name (a null name gives an empty one).
    void Accept(const MCHAR* name);
    // Closes the innermost hold, restoring and discarding its records.
    void Cancel();
    // Super holds group several holds into one undo step.
    void SuperBegin();
    void SuperAccept(const MCHAR* name);
    void SuperCancel();
    // Closes the innermost hold and discards its records without restoring.
    void End();
    // Restores the records of the innermost hold without closing it.
    void Restore();
    // Discards the records of the innermost hold without restoring.
    void Release();

    // Records a change; only while Holding(), otherwise rob is deleted.
    void Put(RestoreObj* rob);
    // TRUE while a hold is open and recording is not suspended.
    int Holding();
    // TRUE while an undo or a redo runs restore objects.
    int RestoreOrRedoing();
    int Restoring(int& isUndo);
    int Redoing();
    // Suspend and Resume nest as a counter.
    void Suspend();
    void Resume();
    int IsSuspended();
    int GetBeginDepth();
    int GetSuperBeginDepth();
    int GetGlobalPutCount() { return putCount_; }

    // Host side (the session's undo and redo; plug-ins do not call these).
    // Number of steps that can be undone and redone.
    int NumUndoSteps() const { return (int)undo_.size(); }
    int NumRedoSteps() const { return (int)redo_.size(); }
    // Name of the step Undo() would undo, or empty.
    MSTR UndoName() const;
    MSTR RedoName() const;
    // Undoes or redoes one step; FALSE when there is none or a hold is open.
    BOOL Undo();
    BOOL Redo();
    // Discards all steps, open holds and the suspension counter.
    void Reset();
    // The most steps kept; the oldest go first.
    void SetMaxUndoSteps(int n);

private:
    struct Frame {
        bool super = false;
        std::vector<RestoreObj*> objs;
    };
    struct Step {
        MSTR name;
        std::vector<RestoreObj*> objs;
    };
    void commit(std::vector<RestoreObj*>&& objs, const MCHAR* name);
    void closeFrame(const MCHAR* name);
    static void restoreAndFree(std::vector<RestoreObj*>& objs);
    static void freeAll(std::vector<RestoreObj*>& objs);
    void trim();

    std::vector<Frame> frames_;
    std::vector<Step> undo_, redo_;
    int suspend_ = 0;
    int restoring_ = 0, redoing_ = 0, restoreIsUndo_ = 0;
    int putCount_ = 0;
    int maxSteps_ = 100;
};

extern Hold theHold;
