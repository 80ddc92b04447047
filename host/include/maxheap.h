// Heap operators of the host: every host-allocated object derives from this.
#pragma once
#include <cstddef>
#include <new>

// Sends allocations of derived classes to the global heap. A class-level operator new hides the
// global forms, so nothrow and placement are declared again.
class MaxHeapOperators {
public:
    static void* operator new(std::size_t size) { return ::operator new(size); }
    static void* operator new(std::size_t size, const std::nothrow_t& t) noexcept { return ::operator new(size, t); }
    static void* operator new[](std::size_t size) { return ::operator new[](size); }
    static void* operator new(std::size_t, void* where) noexcept { return where; }
    static void operator delete(void* p) noexcept { ::operator delete(p); }
    static void operator delete[](void* p) noexcept { ::operator delete[](p); }
    // Pairs with placement new; it frees nothing because the caller supplied the memory.
    static void operator delete(void*, void*) noexcept {}
};
