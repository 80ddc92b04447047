// Heap and mapped blocks for the mesh arrays (see mesh_storage.h).
//
// Every block starts with a 32-byte header; the caller sees the bytes after
// it. A large block is one anonymous mapping whose start is 2 MB-aligned and
// whose length is a whole number of 2 MB pages; the bytes past the part in
// use are always zero (fresh pages, and a shrink in place clears what it
// drops), which lets a block grow in place or by mremap without a fill.
//
// Freed mappings of moderate size are kept in a small cache and handed out
// again for the same mapping length: code that copies and drops meshes of a
// few MB over and over (viewport rebuilds) then writes warm memory instead
// of faulting in fresh pages each time. A reused block is cleared over the
// part its last owner used, so it reads exactly like a fresh one.
#include "mesh_storage.h"

#include <malloc.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace qnhost_mem {

namespace {

constexpr size_t kHugePage = size_t(2) << 20;
constexpr uint32_t kMagic = 0x4d534831u;  // "MSH1"
enum : uint32_t { kHeap = 1, kMapped = 2 };

struct alignas(16) BlockHeader {
    uint32_t magic;
    uint32_t kind;
    size_t length;  // mapped bytes (kMapped); unused for kHeap
    size_t used;    // payload bytes that may be non-zero (kMapped)
    size_t spare;
};
static_assert(sizeof(BlockHeader) == 32, "header keeps arrays 16-byte aligned");

// Freed mappings kept for reuse, oldest first.
constexpr size_t kCacheBlockMax = size_t(32) << 20;
constexpr size_t kCacheTotalMax = size_t(96) << 20;
constexpr int kCacheSlots = 8;
struct MappingCache {
    std::mutex lock;
    BlockHeader* slot[kCacheSlots] = {};
    int count = 0;
    size_t bytes = 0;
};
MappingCache& Cache() {
    static MappingCache* c = new MappingCache;  // used until the last mesh is freed at exit
    return *c;
}

// A cached mapping of exactly length bytes, or null.
BlockHeader* TakeCached(size_t length) {
    if (length > kCacheBlockMax) return nullptr;
    MappingCache& c = Cache();
    std::lock_guard<std::mutex> g(c.lock);
    for (int i = c.count - 1; i >= 0; --i) {
        BlockHeader* h = c.slot[i];
        if (h->length != length) continue;
        for (int j = i; j + 1 < c.count; ++j) c.slot[j] = c.slot[j + 1];
        --c.count;
        c.bytes -= length;
        return h;
    }
    return nullptr;
}

// Keeps h for reuse when it fits, evicting the oldest; answers false when
// the caller must unmap it.
bool PutCached(BlockHeader* h) {
    if (h->length > kCacheBlockMax) return false;
    BlockHeader* evicted[kCacheSlots];
    int nEvicted = 0;
    {
        MappingCache& c = Cache();
        std::lock_guard<std::mutex> g(c.lock);
        while (c.count > 0 && (c.count == kCacheSlots || c.bytes + h->length > kCacheTotalMax)) {
            evicted[nEvicted++] = c.slot[0];
            c.bytes -= c.slot[0]->length;
            for (int j = 0; j + 1 < c.count; ++j) c.slot[j] = c.slot[j + 1];
            --c.count;
        }
        c.slot[c.count++] = h;
        c.bytes += h->length;
    }
    for (int i = 0; i < nEvicted; ++i) munmap(evicted[i], evicted[i]->length);
    return true;
}

BlockHeader* HeaderOf(const void* p) {
    auto* h = reinterpret_cast<BlockHeader*>(static_cast<char*>(const_cast<void*>(p)) - sizeof(BlockHeader));
    if (h->magic != kMagic || (h->kind != kHeap && h->kind != kMapped)) {
        std::fputs("mesh storage: freeing or resizing memory it did not allocate\n", stderr);
        std::abort();
    }
    return h;
}

char* Payload(BlockHeader* h) { return reinterpret_cast<char*>(h) + sizeof(BlockHeader); }

size_t TotalBytes(size_t bytes) {
    if (bytes > (size_t)-1 / 2 - 2 * kHugePage) throw std::bad_alloc();
    return bytes + sizeof(BlockHeader);
}

size_t RoundToHugePages(size_t total) { return (total + kHugePage - 1) & ~(kHugePage - 1); }

// A 2 MB-aligned anonymous mapping of length bytes (a multiple of 2 MB),
// advised for huge pages. Over-maps by one huge page and trims both ends.
void* MapAligned(size_t length) {
    void* raw = mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) throw std::bad_alloc();
    const uintptr_t start = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t aligned = (start + kHugePage - 1) & ~(uintptr_t)(kHugePage - 1);
    if (aligned > start) munmap(raw, aligned - start);
    const uintptr_t tail = aligned + length, end = start + length + kHugePage;
    if (end > tail) munmap(reinterpret_cast<void*>(tail), end - tail);
    void* p = reinterpret_cast<void*>(aligned);
    madvise(p, length, MADV_HUGEPAGE);  // advice only: without THP the pages are ordinary
    return p;
}

// A mapped block for bytes payload bytes; zero (or all bytes past the
// payload when !zero) reads as zero.
BlockHeader* NewMapped(size_t bytes, bool zero) {
    const size_t length = RoundToHugePages(bytes + sizeof(BlockHeader));
    BlockHeader* h = TakeCached(length);
    if (h) {
        const size_t from = zero ? 0 : std::min(bytes, h->used);
        if (h->used > from) std::memset(Payload(h) + from, 0, h->used - from);
    } else {
        h = static_cast<BlockHeader*>(MapAligned(length));
        h->length = length;
    }
    h->magic = kMagic; h->kind = kMapped; h->used = bytes; h->spare = 0;
    return h;
}

// A block of newBytes holding the first keepBytes of p, then zero; p is freed.
void* MoveToNewBlock(void* p, size_t keepBytes, size_t newBytes) {
    void* n = AllocBlock(newBytes, true);
    std::memcpy(n, p, keepBytes);
    FreeBlock(p);
    return n;
}

// Small mesh arrays stay on the heap. Blocks from 2 MB up never reach the
// heap, so its own adaptive thresholds (raised when a big heap block is
// freed) would stay at their defaults: arrays of a few hundred KB would be
// mapped and unmapped one by one, and the freed memory of many small meshes
// would be trimmed back to the system at once, so the next batch of meshes
// faults it all in again. Fix them where the adaptive rule would have put them.
const bool kHeapTuned = [] {
#ifdef M_MMAP_THRESHOLD
    mallopt(M_MMAP_THRESHOLD, (int)kLargeBlockBytes);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
#endif
    return true;
}();

}  // namespace

void* AllocBlock(size_t bytes, bool zero) {
    const size_t total = TotalBytes(bytes);
    if (total >= kLargeBlockBytes) return Payload(NewMapped(bytes, zero));
    void* raw = zero ? std::calloc(1, total) : std::malloc(total);
    if (!raw) throw std::bad_alloc();
    auto* h = static_cast<BlockHeader*>(raw);
    h->magic = kMagic; h->kind = kHeap; h->length = 0; h->used = 0; h->spare = 0;
    return Payload(h);
}

void FreeBlock(void* p) noexcept {
    if (!p) return;
    BlockHeader* h = HeaderOf(p);
    if (h->kind == kMapped) {
        h->magic = 0;
        if (!PutCached(h)) munmap(h, h->length);
    } else {
        h->magic = 0;
        std::free(h);
    }
}

bool IsLargeBlock(const void* p) noexcept { return p && HeaderOf(p)->kind == kMapped; }

void* GrowBlock(void* p, size_t oldBytes, size_t newBytes) {
    if (!p) return AllocBlock(newBytes, true);
    BlockHeader* h = HeaderOf(p);
    const size_t total = TotalBytes(newBytes);
    if (h->kind == kHeap) {
        if (total >= kLargeBlockBytes) return MoveToNewBlock(p, oldBytes, newBytes);
        void* raw = std::realloc(h, total);
        if (!raw) throw std::bad_alloc();
        void* n = Payload(static_cast<BlockHeader*>(raw));
        if (newBytes > oldBytes) std::memset(static_cast<char*>(n) + oldBytes, 0, newBytes - oldBytes);
        return n;
    }
    const size_t length = RoundToHugePages(total);
    if (total < kLargeBlockBytes || length < h->length) {
        // Much smaller now: give the memory back.
        return MoveToNewBlock(p, std::min(oldBytes, newBytes), newBytes);
    }
    if (length == h->length) {
        // Same mapping; keep the bytes past the part in use zero.
        if (newBytes < oldBytes) std::memset(static_cast<char*>(p) + newBytes, 0, oldBytes - newBytes);
        h->used = newBytes;
        return p;
    }
    // Larger mapping: move the old pages into an aligned range of the new
    // length; the added part is fresh (zero) memory. No bytes are copied.
    void* target = MapAligned(length);
    void* moved = mremap(h, h->length, length, MREMAP_MAYMOVE | MREMAP_FIXED, target);
    if (moved == MAP_FAILED) {
        munmap(target, length);
        return MoveToNewBlock(p, oldBytes, newBytes);
    }
    auto* nh = static_cast<BlockHeader*>(moved);
    nh->length = length;
    nh->used = newBytes;
    madvise(moved, length, MADV_HUGEPAGE);
    return Payload(nh);
}

}  // namespace qnhost_mem
