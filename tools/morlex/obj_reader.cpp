// OBJ source meshes: a line check of our own for clear errors, then the
// parse by tinyobjloader, then the host mesh.
#include "tools/morlex/obj_reader.h"

#include <tiny_obj_loader.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "tools/morlex/input_error.h"
#include "tools/morlex/text_file.h"

namespace morlex {

namespace {

// Turns OBJ text into a host mesh in two passes over the same text. CheckLines walks the lines
// first, throws with the line number at the first error it meets, and records a material ID for
// each face. ReadObjText then lets tinyobjloader parse the text and builds vertices, triangles and
// texture faces from its result. The two passes are tied together only by face order: the n-th
// polygon of the parse takes the n-th recorded ID, so both must see the same number of faces.
std::vector<std::string> Tokens(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream in(line);
    std::string t;
    while (in >> t) out.push_back(t);
    return out;
}

// The whole token has to be consumed, so "1.5x" fails. ERANGE refuses values outside the range of
// double, such as "1e999", and isfinite refuses "inf" and "nan", which strtod accepts.
bool IsNumber(const std::string& s) {
    if (s.empty()) return false;
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    return end == s.c_str() + s.size() && errno != ERANGE && std::isfinite(v);
}

// One index of a face corner: empty (absent), or a non-zero integer.
bool ParseIndex(const std::string& s, long& v) {
    if (s.empty()) return false;
    errno = 0;
    char* end = nullptr;
    v = std::strtol(s.c_str(), &end, 10);
    // OBJ indices count from 1 or, when negative, back from the end, so 0 is never valid. That
    // leaves 0 free to mean "absent" in Corner.
    return end == s.c_str() + s.size() && errno != ERANGE && v != 0;
}

struct Corner {
    long v = 0, vt = 0;  // 1-based, 0 absent
};

// What the line check found: per face, in file order, its material ID.
struct LineCheck {
    // Indexes into materialNames, one per "f" line.
    std::vector<int> faceMaterial;
    std::vector<std::string> materialNames;
};

// Being [[noreturn]], it ends the check on the spot, so the code after a call can rely on the
// tested condition.
[[noreturn]] void Broken(const std::string& file, int line, const std::string& what) {
    throw InputError(file, "line " + std::to_string(line), what);
}

LineCheck CheckLines(const std::string& text, const std::string& file) {
    LineCheck out;
    std::map<std::string, int> ids;
    std::string material;  // "" until the first usemtl
    long numV = 0, numVT = 0;
    struct PendingFace {
        int line;
        std::vector<Corner> corners;
    };
    // Kept until the whole text is read, because only then are the final vertex counts known.
    std::vector<PendingFace> faces;
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        // getline leaves the carriage return of a CRLF line ending in place.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::vector<std::string> t = Tokens(line);
        if (t.empty() || t[0][0] == '#') continue;
        const std::string& key = t[0];
        if (key == "v" || key == "vn" || key == "vt") {
            // A texture vertex may have a single coordinate. The key itself is a token too, hence
            // need + 1 below: "v 1 2" has three tokens where four are needed.
            const size_t need = key == "vt" ? 1 : 3;
            if (t.size() < need + 1)
                Broken(file, lineNo, "\"" + key + "\" needs " + std::to_string(need) + " numbers");
            for (size_t i = 1; i < t.size(); ++i)
                if (!IsNumber(t[i])) Broken(file, lineNo, "\"" + t[i] + "\" is not a number");
            if (key == "v") ++numV;
            if (key == "vt") ++numVT;
        } else if (key == "f") {
            if (t.size() < 4) Broken(file, lineNo, "a face needs at least three corners");
            // Tokens include the "f", so 256 of them are 255 corners, the largest count that fits
            // the unsigned char in which ReadObjText reads face sizes.
            if (t.size() > 256) Broken(file, lineNo, "a face may have at most 255 corners");
            PendingFace f{lineNo, {}};
            for (size_t i = 1; i < t.size(); ++i) {
                const std::string& c = t[i];
                const size_t s1 = c.find('/');
                const std::string vs = c.substr(0, s1);
                std::string ts;
                if (s1 != std::string::npos) {
                    const size_t s2 = c.find('/', s1 + 1);
                    // "3/4/5" and "3/4" both give "4", while "3//5" gives an empty string, meaning
                    // no texture index. The normal index after the second slash is not looked at.
                    ts = c.substr(s1 + 1, s2 == std::string::npos ? std::string::npos : s2 - s1 - 1);
                }
                Corner k;
                if (!ParseIndex(vs, k.v)) Broken(file, lineNo, "\"" + c + "\" is not a vertex index");
                if (!ts.empty() && !ParseIndex(ts, k.vt))
                    Broken(file, lineNo, "\"" + c + "\" has a texture index that is not a number");
                // Negative indices count back from the last element read so far.
                if (k.v < 0) k.v += numV + 1;
                if (k.vt < 0) k.vt += numVT + 1;
                // With 10 vertices read so far, -1 has become 10 and -10 has become 1, but -11 has
                // become 0 and is refused here.
                if (k.v <= 0) Broken(file, lineNo, "vertex index in \"" + c + "\" refers before the first vertex");
                // The test on ts is needed because a vt of 0 is also the normal value for a corner
                // without a texture index.
                if (!ts.empty() && k.vt <= 0)
                    Broken(file, lineNo, "texture index in \"" + c + "\" refers before the first texture vertex");
                f.corners.push_back(k);
            }
            faces.push_back(std::move(f));
            // An ID is given when a face first uses the material, not at "usemtl", so a name
            // without faces gets none. With A, then B, a face, A again and a face, B gets 0 and A
            // gets 1.
            auto it = ids.find(material);
            if (it == ids.end()) {
                it = ids.emplace(material, (int)out.materialNames.size()).first;
                out.materialNames.push_back(material);
            }
            out.faceMaterial.push_back(it->second);
        } else if (key == "usemtl") {
            // The name is taken from the line, not from the tokens, so that inner spaces survive:
            // "usemtl dark oak" gives "dark oak". A "usemtl" without a name goes back to the
            // unnamed material.
            const size_t at = line.find("usemtl") + 6;
            const size_t b = line.find_first_not_of(" \t", at);
            material = b == std::string::npos ? std::string() : line.substr(b);
            while (!material.empty() && (material.back() == ' ' || material.back() == '\t')) material.pop_back();
        }
    }
    // Positive indices may name elements defined further down the file.
    for (const PendingFace& f : faces)
        for (const Corner& k : f.corners) {
            // The line stored with the face is reported, as the reading has long passed it.
            if (k.v > numV)
                Broken(file, f.line, "vertex " + std::to_string(k.v) + " does not exist (the file has " +
                                         std::to_string(numV) + ")");
            if (k.vt > numVT)
                Broken(file, f.line, "texture vertex " + std::to_string(k.vt) + " does not exist (the file has " +
                                         std::to_string(numVT) + ")");
        }
    return out;
}

}  // namespace

ObjMesh ReadObjText(const std::string& text, const std::string& file) {
    const LineCheck check = CheckLines(text, file);

    tinyobj::ObjReaderConfig config;
    // Polygons must stay whole: the face count is compared with the line check, and the fan built
    // below needs to know which edges are inner ones.
    config.triangulate = false;
    config.vertex_color = false;
    tinyobj::ObjReader reader;
    if (!reader.ParseFromString(text, "", config))
        throw InputError(file, "", reader.Error().empty() ? "cannot be read as OBJ" : reader.Error());
    const tinyobj::attrib_t& attrib = reader.GetAttrib();

    ObjMesh out;
    out.materialNames = check.materialNames;
    Mesh& m = out.mesh;
    const int numV = (int)(attrib.vertices.size() / 3);
    const int numVT = (int)(attrib.texcoords.size() / 2);
    m.setNumVerts(numV);
    for (int i = 0; i < numV; ++i)
        m.verts[i] = Point3(attrib.vertices[3 * i], attrib.vertices[3 * i + 1], attrib.vertices[3 * i + 2]);

    int numTris = 0;
    bool anyTexture = false;
    size_t numFaces = 0;
    for (const tinyobj::shape_t& s : reader.GetShapes()) {
        numFaces += s.mesh.num_face_vertices.size();
        // A polygon of n corners becomes n - 2 triangles, so a pentagon adds 3.
        for (unsigned char n : s.mesh.num_face_vertices) numTris += n - 2;
        for (const tinyobj::index_t& k : s.mesh.indices) anyTexture |= k.texcoord_index >= 0;
    }
    // One ID was recorded per face line; with a different count, the faces after the gap would
    // take the wrong materials.
    if (numFaces != check.faceMaterial.size()) throw InputError(file, "", "cannot be read as OBJ (faces lost)");

    m.setNumFaces(numTris);
    if (anyTexture) {
        // One extra texture vertex at 0 for corners without texture coordinates.
        m.setNumTVerts(numVT + 1);
        for (int i = 0; i < numVT; ++i) m.tVerts[i] = UVVert(attrib.texcoords[2 * i], attrib.texcoords[2 * i + 1], 0.0f);
        m.tVerts[numVT] = UVVert(0, 0, 0);
        // Texture faces run parallel to the faces, so there must be as many of them.
        m.setNumTVFaces(numTris);
    }
    // f counts triangles and face counts polygons; both run on across the shapes, while at
    // restarts with each shape's own index list.
    int f = 0;
    size_t face = 0;
    for (const tinyobj::shape_t& s : reader.GetShapes()) {
        size_t at = 0;
        for (size_t pf = 0; pf < s.mesh.num_face_vertices.size(); ++pf, ++face) {
            const int n = s.mesh.num_face_vertices[pf];
            const tinyobj::index_t* c = &s.mesh.indices[at];
            at += (size_t)n;
            const DWORD sm = pf < s.mesh.smoothing_group_ids.size() ? s.mesh.smoothing_group_ids[pf] : 0;
            for (int k = 0; k + 2 < n; ++k, ++f) {
                // The fan turns about the first corner: a quad gives (0, 1, 2) and (0, 2, 3).
                const tinyobj::index_t* tri[3] = {&c[0], &c[k + 1], &c[k + 2]};
                for (int j = 0; j < 3; ++j)
                    if (tri[j]->vertex_index < 0 || tri[j]->vertex_index >= numV)
                        throw InputError(file, "", "a face refers to a vertex the file does not have");
                m.faces[f].setVerts(tri[0]->vertex_index, tri[1]->vertex_index, tri[2]->vertex_index);
                // Only edges of the polygon are visible: the first triangle shows its first edge,
                // the last one its closing edge, and each its middle edge. For a quad the flags
                // are 1, 1, 0 and 0, 1, 1.
                m.faces[f].setEdgeVisFlags(k == 0, 1, k + 3 == n);
                m.faces[f].setMatID((MtlID)check.faceMaterial[face]);
                m.faces[f].setSmGroup(sm);
                if (anyTexture) {
                    DWORD t[3];
                    for (int j = 0; j < 3; ++j) {
                        const int ti = tri[j]->texcoord_index;
                        if (ti >= numVT) throw InputError(file, "", "a face refers to a texture vertex the file does not have");
                        // A corner without coordinates takes the extra texture vertex; with 4 read
                        // from the file, that is index 4.
                        t[j] = (DWORD)(ti < 0 ? numVT : ti);
                    }
                    m.tvFace[f].setTVerts(t);
                }
            }
        }
    }
    return out;
}

ObjMesh ReadObjFile(const std::string& path) {
    return ReadObjText(ReadTextFile(path), path);
}

}  // namespace morlex
