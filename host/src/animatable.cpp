// Animatable: identity, flags, handles.
#include "animtbl.h"
#include <atomic>
#include <mutex>
#include <unordered_map>

namespace {
// Numbering starts at 1, which leaves 0 free as the handle that GetHandleByAnim gives for a null
// pointer.
struct HandleRegistry {
    std::mutex lock;
    std::unordered_map<AnimHandle, Animatable*> byHandle;
    AnimHandle next = 1;
};
HandleRegistry& registry() {
    static HandleRegistry* r = new HandleRegistry;  // outlives every static animatable
    return *r;
}
}  // namespace

Animatable::Animatable() {
    HandleRegistry& r = registry();
    std::lock_guard<std::mutex> g(r.lock);
    // The counter only moves forward, so a handle kept after its object is destroyed finds nothing
    // instead of a newer object.
    handle_ = r.next++;
    r.byHandle[handle_] = this;
}

Animatable::~Animatable() {
    HandleRegistry& r = registry();
    std::lock_guard<std::mutex> g(r.lock);
    r.byHandle.erase(handle_);
}

// Needs an object made with new.
void Animatable::DeleteThis() { delete this; }

void Animatable::GetClassName(MSTR& s, bool) const { s = L"Animatable"; }

MSTR Animatable::SubAnimName(int, bool) { return MSTR(); }

void* Animatable::GetInterface(ULONG) { return nullptr; }

BaseInterface* Animatable::GetInterface(Interface_ID) { return nullptr; }

AnimHandle Animatable::GetHandleByAnim(Animatable* anim) { return anim ? anim->handle_ : 0; }

// The lock covers the lookup alone. The caller must keep the object alive while using the pointer.
Animatable* Animatable::GetAnimByHandle(AnimHandle handle) {
    HandleRegistry& r = registry();
    std::lock_guard<std::mutex> g(r.lock);
    auto it = r.byHandle.find(handle);
    return it == r.byHandle.end() ? nullptr : it->second;
}
