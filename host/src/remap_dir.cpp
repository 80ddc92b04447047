// RemapDir: originals to clones during one cloning operation.
#include "ref.h"

// Maps originals to their clones for one cloning run, so an object reached twice is cloned once.
// CloneRef fills the map as it goes; PatchPointer writes a clone's address at once when it is
// known and otherwise queues the location. Backpatch belongs after the cloning: it settles the
// queued pointers, leaving those without a clone as they were, and then runs the procs.
RemapDir::~RemapDir() { Clear(); }

RefTargetHandle RemapDir::FindMapping(RefTargetHandle from) {
    auto it = map_.find(from);
    return it == map_.end() ? nullptr : it->second;
}

void RemapDir::AddEntry(RefTargetHandle hfrom, RefTargetHandle hto) {
    if (hfrom) map_[hfrom] = hto;
}

RefTargetHandle RemapDir::CloneRef(RefTargetHandle oldTarg) {
    if (!oldTarg) return nullptr;
    if (RefTargetHandle done = FindMapping(oldTarg)) return done;
    RefTargetHandle made = oldTarg->Clone(*this);
    if (made) AddEntry(oldTarg, made);
    return made;
}

void RemapDir::PatchPointer(RefTargetHandle* patchThis, RefTargetHandle oldTarg) {
    if (!patchThis) return;
    if (RefTargetHandle done = FindMapping(oldTarg)) {
        *patchThis = done;
        return;
    }
    patches_.emplace_back(patchThis, oldTarg);
}

void RemapDir::AddPostPatchProc(PostPatchProc* proc, bool toDelete) {
    if (proc) postProcs_.emplace_back(proc, toDelete);
}

void RemapDir::Backpatch() {
    // Both lists are moved out first, so a proc can queue more entries without disturbing the loop
    // over them.
    auto patches = std::move(patches_);
    patches_.clear();
    for (auto& [where, old] : patches)
        if (RefTargetHandle done = FindMapping(old)) *where = done;
    auto procs = std::move(postProcs_);
    postProcs_.clear();
    for (auto& [proc, del] : procs) {
        proc->Proc(*this);
        if (del) delete proc;
    }
}

void RemapDir::Clear() {
    map_.clear();
    patches_.clear();
    for (auto& [proc, del] : postProcs_)
        if (del) delete proc;
    postProcs_.clear();
}

RemapDir* NewRemapDir(BOOL) { return new RemapDir; }

ReferenceTarget* CloneRefHierarchy(ReferenceTarget* rm) {
    RemapDir remap;
    ReferenceTarget* made = remap.CloneRef(rm);
    remap.Backpatch();
    return made;
}
