// Storage for the big per-mesh arrays (vertices, faces, texture vertices and
// texture faces). Every allocation and free of these arrays goes through
// here, so that large arrays can come straight from the kernel: blocks of
// at least kLargeBlockBytes are 2 MB-aligned anonymous mappings advised for
// transparent huge pages. Fresh mapped pages are already zero, so a large
// zero-filled array costs no explicit fill, and the page faults land on
// whichever thread first writes a range (the combiner's workers, say).
// Small arrays stay on the ordinary heap. A short header before each array
// records how it was obtained, so that FreeBlock takes the matching path.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>

namespace qnhost_mem {

inline constexpr size_t kLargeBlockBytes = size_t(2) << 20;

// A block of at least `bytes` usable bytes (aligned for any array element),
// zero-filled when `zero` is set; bytes == 0 still gives a valid block.
// Throws std::bad_alloc when the memory cannot be had.
void* AllocBlock(size_t bytes, bool zero);
// Frees a block of AllocBlock; null is ignored.
void FreeBlock(void* p) noexcept;
// True when p came from the large (mapped) path.
bool IsLargeBlock(const void* p) noexcept;
// Resizes block p (of oldBytes in use) to newBytes, keeping the first
// min(oldBytes, newBytes) bytes; new bytes are zero. May move the block.
void* GrowBlock(void* p, size_t oldBytes, size_t newBytes);

template <class T>
constexpr bool kRawArrayElement = std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>;

template <class T>
size_t ArrayBytes(size_t count) {
    if (count > (size_t)-1 / 2 / sizeof(T)) throw std::bad_alloc();
    return count * sizeof(T);
}

// An array of count zero-filled elements (the element types default to all
// zero bytes), or without the fill when the caller overwrites it at once.
template <class T>
T* NewArray(size_t count, bool zero = true) {
    static_assert(kRawArrayElement<T>, "mesh arrays hold plain data");
    if (count == 0) return nullptr;
    return static_cast<T*>(AllocBlock(ArrayBytes<T>(count), zero));
}

template <class T>
void FreeArray(T*& arr) noexcept {
    FreeBlock(arr);
    arr = nullptr;
}

// Resizes arr from oldCount to newCount entries. With keep the common
// entries survive; every other entry of the result is zero. A count of 0
// frees the array.
template <class T>
void ResizeArray(T*& arr, int oldCount, int newCount, bool keep) {
    static_assert(kRawArrayElement<T>, "mesh arrays hold plain data");
    if (newCount <= 0) { FreeArray(arr); return; }
    if (keep && arr && oldCount > 0) {
        arr = static_cast<T*>(GrowBlock(arr, ArrayBytes<T>((size_t)oldCount), ArrayBytes<T>((size_t)newCount)));
        return;
    }
    T* n = NewArray<T>((size_t)newCount);
    FreeArray(arr);
    arr = n;
}

// A copy of count entries of src (null for none).
template <class T>
T* CloneArray(const T* src, int count) {
    if (!src || count <= 0) return nullptr;
    T* n = NewArray<T>((size_t)count, false);
    std::memcpy(static_cast<void*>(n), src, sizeof(T) * (size_t)count);
    return n;
}

}  // namespace qnhost_mem
