/*
 * Sizes, inverts and multiplies dense float matrices and takes their determinants. Values are
 * stored row by row, so element (r, c) is val[r * n + c]. Elimination and sums run in double and
 * are rounded to float only at the end. Invert calls Det first and leaves the matrix alone when
 * the answer is 0 or not finite. Failure shows in the result alone: 0 from Det and Invert, a
 * default-constructed matrix from a product whose sizes do not match.
 */
#include "bigmatrix.h"
#include <cmath>
#include <utility>

int BigMatrix::SetSize(int mm, int nn) {
    if (mm < 0) mm = 0;
    if (nn < 0) nn = 0;
    m = mm; n = nn;
    // Earlier contents are dropped even when the size stays the same. The size_t cast keeps the
    // product from overflowing int.
    val.assign((size_t)m * n, 0.0f);
    return 1;
}

void BigMatrix::Identity() {
    Clear();
    // A matrix that is not square gets ones along its shorter side.
    for (int i = 0; i < m && i < n; ++i) Set(i, i, 1.0f);
}

// Determinant by Gaussian elimination with partial pivoting, in double.
float BigMatrix::Det() const {
    if (m != n || m == 0) return 0.0f;
    std::vector<double> a(val.begin(), val.end());
    double det = 1.0;
    for (int c = 0; c < n; ++c) {
        int piv = c;
        for (int r = c + 1; r < n; ++r) if (std::fabs(a[(size_t)r * n + c]) > std::fabs(a[(size_t)piv * n + c])) piv = r;
        if (a[(size_t)piv * n + c] == 0.0) return 0.0f;
        // Each row swap flips the sign. For rows (0 1) and (1 0) the swap makes det -1, both
        // pivots are 1, and the answer is -1.
        if (piv != c) { for (int k = 0; k < n; ++k) std::swap(a[(size_t)piv * n + k], a[(size_t)c * n + k]); det = -det; }
        double d = a[(size_t)c * n + c];
        det *= d;
        for (int r = c + 1; r < n; ++r) {
            double f = a[(size_t)r * n + c] / d;
            for (int k = c; k < n; ++k) a[(size_t)r * n + k] -= f * a[(size_t)c * n + k];
        }
    }
    return (float)det;
}

// Gauss-Jordan inversion in double; a singular matrix is left unchanged.
float BigMatrix::Invert() {
    if (m != n || m == 0) return 0.0f;
    float det = Det();
    if (det == 0.0f || !std::isfinite(det)) return 0.0f;
    std::vector<double> a(val.begin(), val.end()), inv((size_t)n * n, 0.0);
    // inv starts as the identity and receives every row operation applied to a, so it holds the
    // inverse once a has been reduced to the identity.
    for (int i = 0; i < n; ++i) inv[(size_t)i * n + i] = 1.0;
    for (int c = 0; c < n; ++c) {
        int piv = c;
        for (int r = c + 1; r < n; ++r) if (std::fabs(a[(size_t)r * n + c]) > std::fabs(a[(size_t)piv * n + c])) piv = r;
        if (piv != c) for (int k = 0; k < n; ++k) { std::swap(a[(size_t)piv * n + k], a[(size_t)c * n + k]); std::swap(inv[(size_t)piv * n + k], inv[(size_t)c * n + k]); }
        double d = a[(size_t)c * n + c];
        for (int k = 0; k < n; ++k) { a[(size_t)c * n + k] /= d; inv[(size_t)c * n + k] /= d; }
        for (int r = 0; r < n; ++r) {
            if (r == c) continue;
            double f = a[(size_t)r * n + c];
            if (f == 0.0) continue;
            for (int k = 0; k < n; ++k) { a[(size_t)r * n + k] -= f * a[(size_t)c * n + k]; inv[(size_t)r * n + k] -= f * inv[(size_t)c * n + k]; }
        }
    }
    for (size_t i = 0; i < val.size(); ++i) val[i] = (float)inv[i];
    return det;
}

BigMatrix BigMatrix::operator*(const BigMatrix& b) const {
    BigMatrix r;
    if (n != b.m) return r;
    r.SetSize(m, b.n);
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < b.n; ++j) {
            double s = 0;
            for (int k = 0; k < n; ++k) s += (double)Get(i, k) * b.Get(k, j);
            r.Set(i, j, (float)s);
        }
    return r;
}
