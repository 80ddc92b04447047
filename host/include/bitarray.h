// BitArray: a sized set of bits.
#pragma once
#include <cstdint>
#include <vector>
#include "maxheap.h"

// Packs bits into 64-bit words: bit i sits in word i / 64 at position i % 64. Reads out of range
// answer 0 and single-bit writes out of range are ignored. Counting, emptiness and comparison work
// on whole words, so they rely on the unused high bits of the last word being zero, which trim
// sees to.
class BitArray : public MaxHeapOperators {
    std::vector<uint64_t> w_;
    int n_ = 0;
    // With 70 bits, 70 & 63 is 6, so the mask keeps the low six bits of the second word. A
    // multiple of 64 fills its last word and is skipped.
    void trim() {
        if (n_ & 63) w_.back() &= (~0ull >> (64 - (n_ & 63)));
    }
public:
    BitArray() = default;
    explicit BitArray(int n) { SetSize(n); }
    int GetSize() const { return n_; }
    // Resizes; with save the old bits are kept, else all bits are cleared.
    void SetSize(int n, int save = 0) {
        if (n < 0) n = 0;
        if (!save) w_.assign(((size_t)n + 63) / 64, 0);
        else w_.resize(((size_t)n + 63) / 64, 0);
        n_ = n;
        // Must follow the new n_, which trim reads; otherwise a shrink with save would leave
        // dropped bits behind.
        if (!w_.empty()) trim();
    }
    int operator[](int i) const { return (i >= 0 && i < n_) ? (int)((w_[(size_t)i >> 6] >> (i & 63)) & 1) : 0; }
    void Set(int i) { if (i >= 0 && i < n_) w_[(size_t)i >> 6] |= 1ull << (i & 63); }
    void Set(int i, int b) { if (b) Set(i); else Clear(i); }
    void Clear(int i) { if (i >= 0 && i < n_) w_[(size_t)i >> 6] &= ~(1ull << (i & 63)); }
    void SetAll() { for (auto& x : w_) x = ~0ull; if (!w_.empty()) trim(); }
    void ClearAll() { for (auto& x : w_) x = 0; }
    int NumberSet() const { int c = 0; for (auto x : w_) c += __builtin_popcountll(x); return c; }
    bool AnyBitSet() const { for (auto x : w_) if (x) return true; return false; }
    bool IsEmpty() const { return !AnyBitSet(); }
    BitArray& operator|=(const BitArray& o) { for (size_t i = 0; i < w_.size() && i < o.w_.size(); ++i) w_[i] |= o.w_[i]; return *this; }
    // Words that o lacks count as zero.
    BitArray& operator&=(const BitArray& o) { for (size_t i = 0; i < w_.size(); ++i) w_[i] &= i < o.w_.size() ? o.w_[i] : 0; return *this; }
    // The flip also sets the unused tail bits, so trim has to clear them.
    BitArray operator~() const { BitArray r(*this); for (auto& x : r.w_) x = ~x; if (!r.w_.empty()) r.trim(); return r; }
    bool operator==(const BitArray& o) const { return n_ == o.n_ && w_ == o.w_; }
    bool operator!=(const BitArray& o) const { return !(*this == o); }
};
