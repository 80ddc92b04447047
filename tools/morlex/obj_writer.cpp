// OBJ output.
#include "tools/morlex/obj_writer.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <numeric>

namespace morlex {

namespace {

// Writes a mesh as OBJ text through a buffer of about one megabyte. WriteObj sends the header,
// vertices and texture vertices, then the faces sorted by material ID, and Out gathers the pieces
// and remembers whether a write failed. The final Flush must come before the file is closed, as
// its result tells whether the text went out.
class Out {
public:
    explicit Out(std::FILE* f) : f_(f) { buf_.reserve(1 << 20); }
    ~Out() { Flush(); }
    Out& operator<<(const char* s) { buf_.append(s); return Check(); }
    Out& operator<<(const std::string& s) { buf_.append(s); return Check(); }
    // to_chars ignores the locale, so the decimal separator is a point everywhere. It adds no
    // terminating zero, hence the append up to r.ptr.
    Out& operator<<(float v) {
        char t[32];
        auto r = std::to_chars(t, t + sizeof t, v);
        buf_.append(t, r.ptr);
        return Check();
    }
    Out& operator<<(unsigned long v) {
        char t[24];
        auto r = std::to_chars(t, t + sizeof t, v);
        buf_.append(t, r.ptr);
        return Check();
    }
    // A failure sticks: later flushes report it too. The buffer is emptied even then, so it does
    // not keep growing.
    bool Flush() {
        if (!buf_.empty() && std::fwrite(buf_.data(), 1, buf_.size(), f_) != buf_.size()) failed_ = true;
        buf_.clear();
        return !failed_;
    }

private:
    Out& Check() {
        if (buf_.size() > (1 << 20) - 256) Flush();
        return *this;
    }
    std::FILE* f_;
    std::string buf_;
    bool failed_ = false;
};

}  // namespace

// With names "oak" and "", ID 0 gives "oak", 1 gives "material_1" and 7 gives "material_7".
std::string ObjMaterialName(const std::vector<std::string>& names, int id) {
    if (id >= 0 && id < (int)names.size() && !names[(size_t)id].empty()) return names[(size_t)id];
    return "material_" + std::to_string(id);
}

bool WriteObj(const std::string& path, const Mesh& m, const std::vector<std::string>& materialNames,
              const std::string& mtlFile, std::string* error) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        if (error) *error = std::strerror(errno);
        return false;
    }
    bool ok = true;
    {
        // Lives in a block of its own because its destructor flushes to f, which must still be
        // open then.
        Out out(f);
        out << "# QuarnelMorlex molding: " << (unsigned long)m.numVerts << " vertices, " << (unsigned long)m.numFaces
            << " faces\n";
        if (!mtlFile.empty()) out << "mtllib " << mtlFile << "\n";
        for (int i = 0; i < m.numVerts; ++i)
            out << "v " << m.verts[i].x << " " << m.verts[i].y << " " << m.verts[i].z << "\n";
        const bool uv = m.mapSupport(1) && m.tVerts && m.numTVerts > 0;
        if (uv)
            for (int i = 0; i < m.numTVerts; ++i) out << "vt " << m.tVerts[i].x << " " << m.tVerts[i].y << "\n";
        std::vector<int> order((size_t)m.numFaces);
        std::iota(order.begin(), order.end(), 0);
        // Indices are sorted, not faces, because i also selects the texture face. IDs 1, 0, 1, 0
        // give the order 1, 3, 0, 2.
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return m.faces[a].getMatID() < m.faces[b].getMatID(); });
        // No material ID is negative, so the first face always opens a group.
        int current = -1;
        for (int i : order) {
            const Face& face = m.faces[i];
            const int id = face.getMatID();
            if (id != current) {
                out << "usemtl " << ObjMaterialName(materialNames, id) << "\n";
                current = id;
            }
            out << "f";
            for (int k = 0; k < 3; ++k) {
                // The mesh counts from 0, OBJ from 1.
                out << " " << (unsigned long)face.v[k] + 1;
                if (uv) out << "/" << (unsigned long)m.tvFace[i].t[k] + 1;
            }
            out << "\n";
        }
        ok = out.Flush();
    }
    if (std::fclose(f) != 0) ok = false;
    if (!ok && error) *error = "the write failed";
    return ok;
}

}  // namespace morlex
