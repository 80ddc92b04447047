// Tab<T>: the host's array with its names and operations, but C++-correct:
// elements are constructed, moved and destroyed properly. Builds without
// NDEBUG check every index and throw TabOutOfRangeException.
#pragma once
#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>
#include "maxheap.h"

namespace MaxSDK { namespace Util {
class TabOutOfRangeException : public std::out_of_range {
public:
    TabOutOfRangeException() : std::out_of_range("Tab index out of range") {}
};
}}

typedef int (*CompareFnc)(const void* a, const void* b);

template <class T>
class Tab : public MaxHeapOperators {
    std::vector<T> v_;

    void check(int i) const {
#ifndef NDEBUG
        if (i < 0 || i >= (int)v_.size()) throw MaxSDK::Util::TabOutOfRangeException();
#else
        (void)i;
#endif
    }

public:
    Tab() = default;
    Tab(const Tab&) = default;
    Tab(Tab&&) noexcept = default;
    Tab& operator=(const Tab&) = default;
    Tab& operator=(Tab&&) noexcept = default;
    ~Tab() = default;

    void Init() { v_.clear(); }
    int Count() const { return (int)v_.size(); }
    bool empty() const { return v_.empty(); }
    void ZeroCount() { v_.clear(); }

    // Sets the number of elements; new ones are value-initialised.
    void SetCount(int n, bool resize = true) {
        if (n < 0) n = 0;
        v_.resize((size_t)n);
        if (resize && v_.capacity() > 2 * v_.size() + 16) v_.shrink_to_fit();
    }
    // Reserves room for n elements in all; never drops elements.
    int Resize(int n) {
        if (n > (int)v_.size()) v_.reserve((size_t)n);
        return 1;
    }
    void Shrink() { v_.shrink_to_fit(); }
    int Capacity() const { return (int)v_.capacity(); }

    // Copies num elements from el to the end; answers the index of the first.
    int Append(int num, const T* el, int allocExtra = 0) {
        int at = Count();
        if (num <= 0 || !el) return at;
        if (allocExtra > 0 && v_.capacity() < v_.size() + num) v_.reserve(v_.size() + num + allocExtra);
        v_.insert(v_.end(), el, el + num);
        return at;
    }
    // Moves one element to the end; answers its index.
    int Append(T&& el) {
        v_.push_back(std::move(el));
        return Count() - 1;
    }
    int AppendCopy(const T& el) {
        v_.push_back(el);
        return Count() - 1;
    }
    // Inserts num copies from el at position at; answers at.
    int Insert(int at, int num, const T* el) {
        if (at < 0) at = 0;
        if (at > Count()) at = Count();
        if (num <= 0 || !el) return at;
        v_.insert(v_.begin() + at, el, el + num);
        return at;
    }
    int Insert(int at, T&& el) {
        if (at < 0) at = 0;
        if (at > Count()) at = Count();
        v_.insert(v_.begin() + at, std::move(el));
        return at;
    }
    // Removes num elements from start; answers the new count.
    int Delete(int start, int num) {
        if (start < 0 || num <= 0 || start >= Count()) return Count();
        int end = std::min(Count(), start + num);
        v_.erase(v_.begin() + start, v_.begin() + end);
        return Count();
    }
    // Removes every element for which pred is true, keeping order.
    template <class Pred> int RemoveIf(Pred pred) {
        v_.erase(std::remove_if(v_.begin(), v_.end(), pred), v_.end());
        return Count();
    }

    // Orders the elements with a qsort-style comparator (stable, so the
    // result never depends on the implementation of the sort).
    void Sort(CompareFnc cmp) {
        std::stable_sort(v_.begin(), v_.end(), [cmp](const T& a, const T& b) { return cmp(&a, &b) < 0; });
    }

    T& operator[](int i) { check(i); return v_[(size_t)i]; }
    const T& operator[](int i) const { check(i); return v_[(size_t)i]; }
    T* Addr(int i) { check(i); return &v_[(size_t)i]; }
    const T* Addr(int i) const { check(i); return &v_[(size_t)i]; }
    T* Data() { return v_.data(); }
    const T* Data() const { return v_.data(); }

    auto begin() { return v_.begin(); }
    auto end() { return v_.end(); }
    auto begin() const { return v_.begin(); }
    auto end() const { return v_.end(); }
    std::vector<T>& Vector() { return v_; }
    const std::vector<T>& Vector() const { return v_; }
};
