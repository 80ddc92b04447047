// BigMatrix: a small dense m x n matrix with determinant and inverse.
#pragma once
#include <vector>
#include "maxheap.h"

class BigMatrix : public MaxHeapOperators {
public:
    int m = 0, n = 0;
    std::vector<float> val;
    BigMatrix() = default;
    BigMatrix(int mm, int nn) { SetSize(mm, nn); }
    int SetSize(int mm, int nn);
    float Get(int i, int j) const { return val[(size_t)i * n + j]; }
    void Set(int i, int j, float v) { val[(size_t)i * n + j] = v; }
    float* operator[](int i) { return &val[(size_t)i * n]; }
    const float* operator[](int i) const { return &val[(size_t)i * n]; }
    void Clear() { for (auto& v : val) v = 0; }
    void Identity();
    float Det() const;      // square only; 0 otherwise
    float Invert();         // in place; answers the determinant, 0 leaves it unchanged
    BigMatrix operator*(const BigMatrix& b) const;
};
