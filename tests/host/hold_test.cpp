// theHold: nested holds, super holds, suspension, cancel, undo and redo.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "hold.h"
#include "session.h"

namespace {

// A value whose writes record restore objects while the host is holding.
struct Value {
    int v = 0;
    void Set(int nv);
};

// Keeps both values, so Restore and Redo are plain assignments that need no state from each other.
// The pointer is not owned: undo and redo may run only while the Value lives, but destroying a
// record does not touch it.
class ValueRestore : public RestoreObj {
public:
    ValueRestore(Value* val, int before, int after) : val_(val), before_(before), after_(after) {}
    void Restore(int) override { val_->v = before_; }
    void Redo() override { val_->v = after_; }

private:
    Value* val_;
    int before_, after_;
};

void Value::Set(int nv) {
    // The record must be built before v is overwritten, since v still supplies the old value.
    // While the hold is closed or suspended the write goes through unrecorded and no undo can
    // bring the old value back.
    if (theHold.Holding()) theHold.Put(new ValueRestore(this, v, nv));
    v = nv;
}

class Undo : public ::testing::Test {
protected:
    qnhost::Session session;
};

TEST_F(Undo, NestedHoldsBecomeOneStepNamedByTheOutermost) {
    Value x;
    theHold.Begin();
    x.Set(1);
    theHold.Begin();
    x.Set(2);
    theHold.Accept(L"inner");
    EXPECT_TRUE(theHold.Holding());
    // The inner Accept only lowers the depth from 2 to 1; its records stay with the outer hold,
    // and so its name is dropped.
    EXPECT_EQ(theHold.GetBeginDepth(), 1);
    x.Set(3);
    theHold.Accept(L"outer");
    EXPECT_FALSE(theHold.Holding());
    ASSERT_EQ(session.UndoSteps(), 1);
    EXPECT_EQ(session.UndoName(), MSTR(L"outer"));

    ASSERT_TRUE(session.Undo());
    // The three records hold 0, 1 and 2 as old values and are restored newest first. Redo runs
    // them oldest first and so ends at 3.
    EXPECT_EQ(x.v, 0);
    ASSERT_TRUE(session.Redo());
    EXPECT_EQ(x.v, 3);
    EXPECT_FALSE(session.Redo());
}

TEST_F(Undo, SuperHoldGroupsHoldsAndSuperCancelRestoresThemAll) {
    Value x;
    theHold.SuperBegin();
    for (int i = 1; i <= 3; ++i) {
        theHold.Begin();
        x.Set(i);
        theHold.Accept(L"step");
    }
    theHold.Accept(L"stray");  // a plain accept never closes a super hold
    EXPECT_EQ(theHold.GetSuperBeginDepth(), 1);
    theHold.SuperAccept(L"all three");
    ASSERT_EQ(session.UndoSteps(), 1);
    EXPECT_EQ(session.UndoName(), MSTR(L"all three"));
    session.Undo();
    EXPECT_EQ(x.v, 0);

    theHold.SuperBegin();
    theHold.Begin();
    x.Set(5);
    theHold.Accept(L"a");
    theHold.Begin();  // left open: the super cancel restores it too
    x.Set(6);
    // Restores the open hold's record first (6 back to 5), then the accepted one (5 back to 0).
    theHold.SuperCancel();
    EXPECT_EQ(x.v, 0);
    EXPECT_FALSE(theHold.Holding());
    // The one accepted step was undone above, so it now counts on the redo side.
    EXPECT_EQ(session.UndoSteps(), 0);
    EXPECT_EQ(session.RedoSteps(), 1);  // the cancelled work added nothing, redo kept
}

TEST_F(Undo, CancelRestoresInReverseOrder) {
    Value x;
    theHold.Begin();
    x.Set(1);
    x.Set(2);
    theHold.Cancel();
    // The old values recorded are 0 and 1; restoring them oldest first would leave 1.
    EXPECT_EQ(x.v, 0);
    EXPECT_EQ(session.UndoSteps(), 0);
}

TEST_F(Undo, SuspendIsACounter) {
    Value x;
    theHold.Begin();
    theHold.Suspend();
    theHold.Suspend();
    theHold.Resume();
    // Two suspends less one resume leave a count of 1, so the open hold still does not record.
    EXPECT_FALSE(theHold.Holding());
    x.Set(1);  // not recorded
    theHold.Resume();
    theHold.Resume();  // one too many: stays at zero
    EXPECT_TRUE(theHold.Holding());
    x.Set(2);
    theHold.Accept(L"two");
    session.Undo();
    // The sole record was made when x was already 1, so undo stops there and not at 0.
    EXPECT_EQ(x.v, 1);
    // Had the surplus Resume taken the count to -1, this Suspend would only reach 0 and
    // IsSuspended would be false.
    theHold.Suspend();
    EXPECT_TRUE(theHold.IsSuspended());
    theHold.Resume();
    EXPECT_FALSE(theHold.IsSuspended());
}

// Sees the hold's state while it restores.
class ProbeRestore : public RestoreObj {
public:
    explicit ProbeRestore(std::vector<int>* seen) : seen_(seen) {}
    // Packs two flags into one number: 11 means the hold reports restoring and isUndo is 1. Redo
    // uses a factor of 100, so the two kinds of entry cannot be confused.
    void Restore(int isUndo) override { seen_->push_back(theHold.RestoreOrRedoing() * 10 + isUndo); }
    void Redo() override { seen_->push_back(theHold.RestoreOrRedoing() * 100); }

private:
    std::vector<int>* seen_;
};

TEST_F(Undo, RestoreOrRedoingDuringUndoAndRedoOnly) {
    std::vector<int> seen;
    theHold.Begin();
    theHold.Put(new ProbeRestore(&seen));
    theHold.Accept(L"probe");
    EXPECT_FALSE(theHold.RestoreOrRedoing());
    session.Undo();
    session.Redo();
    EXPECT_EQ(seen, (std::vector<int>{11, 100}));
    EXPECT_FALSE(theHold.RestoreOrRedoing());
}

TEST_F(Undo, NewStepClearsRedoAndOldStepsAreDropped) {
    Value x;
    theHold.SetMaxUndoSteps(3);
    for (int i = 1; i <= 5; ++i) {
        theHold.Begin();
        x.Set(i);
        theHold.Accept(L"set");
    }
    EXPECT_EQ(session.UndoSteps(), 3);
    session.Undo();
    // Undoing 5 back to 4 leaves two undo steps and one redo step; the new step 4 to 9 then
    // empties the redo side.
    EXPECT_EQ(session.RedoSteps(), 1);
    theHold.Begin();
    x.Set(9);
    theHold.Accept(L"new");
    EXPECT_EQ(session.RedoSteps(), 0);
    while (session.Undo()) {}
    // With a limit of 3 the steps 0 to 1 and 1 to 2 were dropped, so undo goes 9, 4, 3, 2 and
    // ends.
    EXPECT_EQ(x.v, 2);  // the two oldest steps are gone
    theHold.SetMaxUndoSteps(100);
}

class ThrowingRestore : public RestoreObj {
public:
    void Restore(int) override { throw std::runtime_error("restore"); }
    void Redo() override { throw std::runtime_error("redo"); }
};

TEST_F(Undo, AThrowingRecordStopsNeitherTheOthersNorLaterUndos) {
    Value x;
    theHold.Begin();
    x.Set(1);
    theHold.Put(new ThrowingRestore);
    x.Set(2);
    theHold.Accept(L"mixed");
    // The exception comes out after the whole step has run: 2 goes back to 1, the middle record
    // throws, 1 goes back to 0. The step still moves to the redo side.
    EXPECT_THROW(theHold.Undo(), std::runtime_error);
    EXPECT_EQ(x.v, 0);  // both value records were restored
    EXPECT_FALSE(theHold.RestoreOrRedoing());
    EXPECT_EQ(session.RedoSteps(), 1);
    EXPECT_THROW(theHold.Redo(), std::runtime_error);
    EXPECT_EQ(x.v, 2);
    EXPECT_EQ(session.UndoSteps(), 1);
}

TEST_F(Undo, UndoIsRefusedWhileAHoldIsOpen) {
    Value x;
    theHold.Begin();
    x.Set(1);
    theHold.Accept(L"one");
    theHold.Begin();
    // The open hold has recorded nothing; being open is enough to refuse the undo.
    EXPECT_FALSE(session.Undo());
    theHold.Cancel();
    EXPECT_TRUE(session.Undo());
}

}  // namespace
