// What the fuzz targets share: a reader that turns the fuzzer's bytes into
// values (numbers from a palette of ordinary, duplicate, huge, tiny and
// non-finite values), the checks every target makes on what it produced
// (indices in range, no NaN from finite input), and the table of targets.
//
// A failed check prints what failed and aborts, so that the fuzzer (or the
// replay test) reports the input that caused it.
#pragma once
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "mesh.h"
#include "mnmesh.h"
#include "shape.h"

namespace qnfuzz {

[[noreturn]] inline void CheckFailed(const char* what, const char* file, int line) {
    std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", what, file, line);
    std::fflush(stderr);
    std::abort();
}

#define QN_FUZZ_CHECK(cond) \
    do {                    \
        if (!(cond)) ::qnfuzz::CheckFailed(#cond, __FILE__, __LINE__); \
    } while (0)

// The values above which a finite input counts as huge: arithmetic on them
// may overflow, so their output is not held to "no NaN".
constexpr float kHugeInput = 1e12f;

class FuzzInput {
public:
    FuzzInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    size_t Left() const { return size_ - at_; }
    const uint8_t* Rest() const { return data_ + at_; }
    // Zero once the bytes are used up, so every input is a complete one.
    uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    uint32_t U32() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= (uint32_t)Byte() << (8 * i);
        return v;
    }
    bool Bool() { return (Byte() & 1) != 0; }
    // lo .. hi inclusive.
    int Int(int lo, int hi) {
        const uint32_t span = (uint32_t)(hi - lo) + 1;
        const uint32_t v = span <= 256 ? Byte() : U32();
        return lo + (int)(v % span);
    }
    // A number from the palette; every value not in the ordinary range
    // (non-finite or huge) clears Ordinary().
    float Float() {
        static const float kPalette[] = {0.0f,   1.0f,   -1.0f,  0.5f,    2.0f,    10.0f,  -10.0f, 100.0f,
                                         0.25f,  3.0f,   -0.5f,  1e-3f,   1e-7f,   1e-20f, 1e-38f, -1e-20f,
                                         1e4f,   -1e4f,  1e6f,   1e12f,   -1e12f,  1e30f,  -1e30f, 3.4e38f,
                                         NAN,    INFINITY, -INFINITY, 7.0f, 50.0f, 0.1f,   20.0f,  -3.0f};
        const uint8_t sel = Byte();
        float v;
        if (sel < 0xC0) {
            v = kPalette[sel % (sizeof kPalette / sizeof kPalette[0])];
        } else if (sel < 0xF0) {
            v = (float)(int8_t)Byte() * 0.5f;  // small steps, many duplicates
        } else {
            const uint32_t bits = U32();
            std::memcpy(&v, &bits, 4);
        }
        Note(v);
        return v;
    }
    // A number that is always finite and within the ordinary range.
    float Ordinary() {
        float v = Float();
        if (!std::isfinite(v) || std::fabs(v) > kHugeInput) v = (float)(int8_t)Byte();
        return v;
    }
    // False once any value handed out was non-finite or huge.
    bool OrdinaryOnly() const { return ordinary_; }
    void Note(float v) {
        if (!std::isfinite(v) || std::fabs(v) > kHugeInput) ordinary_ = false;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
    bool ordinary_ = true;
};

inline bool Finite(const Point3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// Every face and texture face of m names vertices it has; with finite set,
// every vertex is a number.
inline void CheckMesh(const Mesh& m, bool finite) {
    QN_FUZZ_CHECK(m.numVerts >= 0 && m.numFaces >= 0 && m.numTVerts >= 0);
    for (int f = 0; f < m.numFaces; ++f)
        for (int k = 0; k < 3; ++k) QN_FUZZ_CHECK(m.faces[f].v[k] < (DWORD)m.numVerts);
    if (m.numTVerts > 0 && m.tvFace)
        for (int f = 0; f < m.numFaces; ++f)
            for (int k = 0; k < 3; ++k) QN_FUZZ_CHECK(m.tvFace[f].t[k] < (DWORD)m.numTVerts);
    if (finite)
        for (int i = 0; i < m.numVerts; ++i) QN_FUZZ_CHECK(Finite(m.verts[i]));
}

inline void CheckMesh(const MNMesh& m, bool finite) {
    for (int f = 0; f < m.numf; ++f) {
        const MNFace* face = m.F(f);
        if (face->GetFlag(MN_DEAD)) continue;
        QN_FUZZ_CHECK(face->deg >= 0);
        for (int k = 0; k < face->deg; ++k) QN_FUZZ_CHECK(face->vtx[k] >= 0 && face->vtx[k] < m.numv);
    }
    if (finite)
        for (int i = 0; i < m.numv; ++i)
            if (!m.V(i)->GetFlag(MN_DEAD)) QN_FUZZ_CHECK(Finite(m.V(i)->p));
}

// A path of 1 to 3 splines of up to 30 knots: knots anywhere, repeated
// knots, collinear runs, every knot and line type, open or closed.
BezierShape MakeShape(FuzzInput& in);

// A small source mesh (a box of fuzzed size, sometimes textured, sometimes
// with hidden edges or degenerate faces); *boxSize gets the box's size
// (zero for the source without faces).
Mesh MakeSource(FuzzInput& in, Point3* boxSize = nullptr);

// The targets. Each takes one input and answers 0; a check that fails aborts.
int FuzzSceneFile(const uint8_t* data, size_t size);
int FuzzChunkReader(const uint8_t* data, size_t size);
int FuzzLoaders(const uint8_t* data, size_t size);
int FuzzDeformEngine(const uint8_t* data, size_t size);
int FuzzCloneEngine(const uint8_t* data, size_t size);

struct Target {
    const char* name;  // also the name of its corpus and regression folders
    int (*run)(const uint8_t*, size_t);
};
inline const Target kTargets[] = {
    {"scene_file", &FuzzSceneFile},   {"chunk_reader", &FuzzChunkReader}, {"loaders", &FuzzLoaders},
    {"deform_engine", &FuzzDeformEngine}, {"clone_engine", &FuzzCloneEngine},
};

}  // namespace qnfuzz
