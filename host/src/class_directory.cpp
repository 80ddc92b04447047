// The host's class directory.
#include "class_directory.h"

#include <algorithm>

// Built on the first call, so static initialisers elsewhere can already register classes.
ClassDirectory& ClassDirectory::Get() {
    static ClassDirectory dir;
    return dir;
}

ClassDirectory::ClassDirectory() = default;

BOOL ClassDirectory::AddClass(ClassDesc* cd, HINSTANCE module) {
    if (!cd) return FALSE;
    // The IDs are copied into the entry, so later lookups compare stored values and need not call
    // the descriptor.
    const SClass_ID super = cd->SuperClassID();
    const Class_ID cls = cd->ClassID();
    for (const Entry& e : entries_) {
        // Adding the same descriptor again succeeds without a second entry, and its first module
        // stays. A different descriptor with the same pair of IDs is refused.
        if (e.cd == cd) return TRUE;
        if (e.super == super && e.cls == cls) return FALSE;
    }
    entries_.push_back({cd, module, super, cls});
    return TRUE;
}

void ClassDirectory::RemoveModule(HINSTANCE module) {
    // Without this test a null module would remove every class that was added without one.
    if (!module) return;
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.module == module; }),
                   entries_.end());
}

void ClassDirectory::RemoveClass(ClassDesc* cd) {
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.cd == cd; }),
                   entries_.end());
}

ClassDesc* ClassDirectory::FindClass(SClass_ID super, Class_ID cls) {
    for (const Entry& e : entries_)
        if (e.super == super && e.cls == cls) return e.cd;
    return nullptr;
}

// Indexes shift down when an earlier entry is removed, so they should not be kept across removals.
ClassDesc* ClassDirectory::GetClass(int i) const {
    return i >= 0 && i < Count() ? entries_[(size_t)i].cd : nullptr;
}

HINSTANCE ClassDirectory::GetModule(int i) const {
    return i >= 0 && i < Count() ? entries_[(size_t)i].module : nullptr;
}
