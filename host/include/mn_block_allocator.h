// The allocator of the polygon mesh's arrays: the same block storage as the
// triangle mesh's arrays, so that large vertex, edge and face arrays come
// from 2 MB-aligned mappings advised for huge pages (far fewer page faults
// when a big mesh is copied or built) and small ones from the heap.
#pragma once
#include <cstddef>
#include <new>
#include <vector>

namespace qnhost_mem {
void* AllocBlock(size_t bytes, bool zero);
void FreeBlock(void* p) noexcept;
}  // namespace qnhost_mem

template <class T>
struct MNBlockAllocator {
    using value_type = T;
    MNBlockAllocator() noexcept = default;
    template <class U>
    MNBlockAllocator(const MNBlockAllocator<U>&) noexcept {}
    T* allocate(size_t n) {
        if (n > (size_t)-1 / 2 / sizeof(T)) throw std::bad_alloc();
        return static_cast<T*>(qnhost_mem::AllocBlock(n * sizeof(T), false));
    }
    void deallocate(T* p, size_t) noexcept { qnhost_mem::FreeBlock(p); }
    template <class U>
    bool operator==(const MNBlockAllocator<U>&) const noexcept { return true; }
};

// The array type of the polygon mesh's vertices, edges, faces and maps.
template <class T>
using MNArray = std::vector<T, MNBlockAllocator<T>>;
