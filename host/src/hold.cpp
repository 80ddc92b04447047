// theHold: nested holds, super holds, the undo and redo steps.
#include "hold.h"
#include <exception>

// Keeps a stack of open holds that collect undo records, and two lists of finished steps, one to
// undo and one to redo. A record goes into the innermost open hold; accepting a hold passes its
// records to the hold around it, and accepting the outermost one turns them into a single undo
// step. Undo and Redo move steps between the two lists and refuse to run while a hold is open.
// Whichever container holds a record owns it, so records must be either passed on or deleted when
// a container goes.
Hold theHold;

Hold::Hold() = default;

Hold::~Hold() { Reset(); }

void Hold::freeAll(std::vector<RestoreObj*>& objs) {
    // The list is emptied before the first delete, so a destructor that calls back into the hold
    // does not meet records being freed.
    std::vector<RestoreObj*> v;
    v.swap(objs);
    for (RestoreObj* r : v) delete r;
}

void Hold::restoreAndFree(std::vector<RestoreObj*>& objs) {
    std::vector<RestoreObj*> v;
    v.swap(objs);
    // Newest first, so that each record finds the state it was made in; none is deleted until all
    // are restored.
    for (auto it = v.rbegin(); it != v.rend(); ++it) (*it)->Restore(TRUE);
    for (RestoreObj* r : v) delete r;
}

void Hold::Begin() { frames_.push_back(Frame{false, {}}); }

void Hold::SuperBegin() { frames_.push_back(Frame{true, {}}); }

void Hold::commit(std::vector<RestoreObj*>&& objs, const MCHAR* name) {
    if (frames_.empty()) {
        // An empty hold leaves no step and keeps the redo list.
        if (objs.empty()) return;
        for (RestoreObj* r : objs) r->EndHold();
        for (Step& s : redo_) freeAll(s.objs);
        redo_.clear();
        undo_.push_back(Step{MSTR(name), std::move(objs)});
        trim();
    } else {
        // Ownership moves to the parent; the closed frame's vector just goes away. Appending keeps
        // the order of time, since Put fills only the innermost frame.
        auto& parent = frames_.back().objs;
        parent.insert(parent.end(), objs.begin(), objs.end());
    }
}

void Hold::closeFrame(const MCHAR* name) {
    Frame f = std::move(frames_.back());
    frames_.pop_back();
    commit(std::move(f.objs), name);
}

void Hold::Accept(const MCHAR* name) {
    // A plain accept closes the innermost plain hold; it never closes a super hold.
    if (frames_.empty() || frames_.back().super) return;
    closeFrame(name);
}

void Hold::Cancel() {
    if (frames_.empty() || frames_.back().super) return;
    Frame f = std::move(frames_.back());
    frames_.pop_back();
    restoreAndFree(f.objs);
}

void Hold::SuperAccept(const MCHAR* name) {
    // Plain holds left open inside the super hold are accepted into it.
    int top = -1;
    for (int i = (int)frames_.size() - 1; i >= 0; --i)
        if (frames_[(size_t)i].super) { top = i; break; }
    // Frames above top have a parent to commit into, so the null name given to closeFrame is not
    // used.
    if (top < 0) return;
    while ((int)frames_.size() - 1 > top) closeFrame(nullptr);
    closeFrame(name);
}

void Hold::SuperCancel() {
    int top = -1;
    for (int i = (int)frames_.size() - 1; i >= 0; --i)
        if (frames_[(size_t)i].super) { top = i; break; }
    if (top < 0) return;
    // Works from the innermost frame down to the super hold itself, so the records are undone
    // newest first across frames too.
    while ((int)frames_.size() > top) {
        Frame f = std::move(frames_.back());
        frames_.pop_back();
        restoreAndFree(f.objs);
    }
}

// Closes the innermost frame, plain or super, and drops its records without restoring them.
void Hold::End() {
    if (frames_.empty()) return;
    Frame f = std::move(frames_.back());
    frames_.pop_back();
    freeAll(f.objs);
}

// The records stay in the open frame, so the hold can go on and still be accepted or cancelled.
void Hold::Restore() {
    if (frames_.empty()) return;
    auto& objs = frames_.back().objs;
    ++restoring_;
    restoreIsUndo_ = TRUE;
    for (auto it = objs.rbegin(); it != objs.rend(); ++it) (*it)->Restore(TRUE);
    --restoring_;
}

void Hold::Release() {
    if (!frames_.empty()) freeAll(frames_.back().objs);
}

// Takes ownership in every case: when nothing is being held the record is deleted at once, so the
// caller must not use it afterwards.
void Hold::Put(RestoreObj* rob) {
    if (!rob) return;
    if (!Holding()) {
        delete rob;
        return;
    }
    ++putCount_;
    frames_.back().objs.push_back(rob);
}

int Hold::Holding() { return !frames_.empty() && suspend_ == 0 ? TRUE : FALSE; }

int Hold::RestoreOrRedoing() { return restoring_ > 0 || redoing_ > 0 ? TRUE : FALSE; }

// isUndo is written even when nothing is being restored; it means something only if the result is
// TRUE.
int Hold::Restoring(int& isUndo) {
    isUndo = restoreIsUndo_;
    return restoring_ > 0 ? TRUE : FALSE;
}

int Hold::Redoing() { return redoing_ > 0 ? TRUE : FALSE; }

void Hold::Suspend() { ++suspend_; }

void Hold::Resume() {
    if (suspend_ > 0) --suspend_;
}

int Hold::IsSuspended() { return suspend_ > 0 ? TRUE : FALSE; }

// Super holds are not counted: with plain, super and plain open this gives 2, and
// GetSuperBeginDepth gives 1.
int Hold::GetBeginDepth() {
    int n = 0;
    for (const Frame& f : frames_) n += f.super ? 0 : 1;
    return n;
}

int Hold::GetSuperBeginDepth() {
    int n = 0;
    for (const Frame& f : frames_) n += f.super ? 1 : 0;
    return n;
}

MSTR Hold::UndoName() const { return undo_.empty() ? MSTR() : undo_.back().name; }

MSTR Hold::RedoName() const { return redo_.empty() ? MSTR() : redo_.back().name; }

BOOL Hold::Undo() {
    if (undo_.empty() || !frames_.empty()) return FALSE;
    Step s = std::move(undo_.back());
    undo_.pop_back();
    ++restoring_;
    restoreIsUndo_ = TRUE;
    // A record that throws does not stop the others; the step still moves
    // to the redo list, and the first exception goes on to the caller.
    std::exception_ptr failure;
    for (auto it = s.objs.rbegin(); it != s.objs.rend(); ++it) {
        try {
            (*it)->Restore(TRUE);
        } catch (...) {
            if (!failure) failure = std::current_exception();
        }
    }
    --restoring_;
    redo_.push_back(std::move(s));
    if (failure) std::rethrow_exception(failure);
    return TRUE;
}

BOOL Hold::Redo() {
    if (redo_.empty() || !frames_.empty()) return FALSE;
    Step s = std::move(redo_.back());
    redo_.pop_back();
    ++redoing_;
    std::exception_ptr failure;
    // Forward, the reverse of Undo, since later records build on earlier ones.
    for (RestoreObj* r : s.objs) {
        try {
            r->Redo();
        } catch (...) {
            if (!failure) failure = std::current_exception();
        }
    }
    --redoing_;
    undo_.push_back(std::move(s));
    if (failure) std::rethrow_exception(failure);
    return TRUE;
}

void Hold::trim() {
    // The oldest steps go first. With maxSteps_ 0 even the step that commit has just added is
    // freed.
    while ((int)undo_.size() > maxSteps_) {
        freeAll(undo_.front().objs);
        undo_.erase(undo_.begin());
    }
}

void Hold::SetMaxUndoSteps(int n) {
    maxSteps_ = n < 0 ? 0 : n;
    trim();
}

void Hold::Reset() {
    // Freeing a record can free scene objects, which may put records of
    // their own: nothing is recorded while the hold is emptied.
    ++suspend_;
    while (!frames_.empty()) {
        Frame f = std::move(frames_.back());
        frames_.pop_back();
        freeAll(f.objs);
    }
    while (!redo_.empty()) {
        Step s = std::move(redo_.back());
        redo_.pop_back();
        freeAll(s.objs);
    }
    while (!undo_.empty()) {
        Step s = std::move(undo_.back());
        undo_.pop_back();
        freeAll(s.objs);
    }
    suspend_ = 0;
    restoring_ = redoing_ = 0;
}
