// Output materials from the node's material.
#include "tools/morlex/output_materials.h"

#include <cstdio>
#include <map>
#include <set>

#include "imtl.h"

namespace morlex {

namespace {

// Colours for material IDs without a material: far apart in hue.
Color FallbackColour(int id) {
    static const Color kColours[] = {{0.75f, 0.75f, 0.72f}, {0.85f, 0.62f, 0.35f}, {0.45f, 0.65f, 0.85f},
                                     {0.55f, 0.78f, 0.45f}, {0.80f, 0.50f, 0.70f}, {0.90f, 0.85f, 0.45f},
                                     {0.50f, 0.80f, 0.78f}, {0.70f, 0.55f, 0.45f}};
    return kColours[(unsigned)id % (sizeof kColours / sizeof kColours[0])];
}

// A name with no white space (OBJ and MTL split on it); empty stays empty.
std::string MaterialName(const MSTR& s) {
    std::string out;
    for (const wchar_t* p = s.data(); p && *p; ++p) {
        const wchar_t c = *p;
        out += (c == ' ' || c == '\t') ? '_' : (c < 128 && c > 32) ? (char)c : '_';
    }
    return out;
}

}  // namespace

std::vector<OutputMaterial> OutputMaterials(INode* node, const Mesh& mesh) {
    int top = -1;
    for (int i = 0; i < mesh.numFaces; ++i) top = std::max(top, (int)mesh.faces[i].getMatID());
    Mtl* mtl = node ? node->GetMtl() : nullptr;
    std::vector<OutputMaterial> out;
    std::set<std::string> used;
    std::map<const Mtl*, std::string> named;  // the name each material got
    for (int id = 0; id <= top; ++id) {
        Mtl* m = mtl;
        if (m && m->NumSubMtls() > 0) m = m->GetSubMtl(id % m->NumSubMtls());
        OutputMaterial o;
        if (!m) {
            o.name = "material_" + std::to_string(id);
            o.diffuse = FallbackColour(id);
        } else if (auto it = named.find(m); it != named.end()) {
            // The same material under several IDs keeps one name.
            o.name = it->second;
            o.diffuse = m->GetDiffuse();
        } else {
            o.name = MaterialName(m->GetName());
            if (o.name.empty()) o.name = "material_" + std::to_string(id);
            // Another material of a name already taken gets the ID added.
            if (used.count(o.name)) o.name.append("_").append(std::to_string(id));
            o.diffuse = m->GetDiffuse();
            named[m] = o.name;
        }
        used.insert(o.name);
        out.push_back(o);
    }
    return out;
}

std::string MtlText(const std::vector<OutputMaterial>& materials) {
    std::string text = "# QuarnelMorlex molding materials\n";
    std::set<std::string> written;
    for (const OutputMaterial& m : materials) {
        if (!written.insert(m.name).second) continue;
        char line[128];
        std::snprintf(line, sizeof line, "Kd %.6g %.6g %.6g\n", (double)m.diffuse.r, (double)m.diffuse.g,
                      (double)m.diffuse.b);
        text += "\nnewmtl " + m.name + "\n" + line;
    }
    return text;
}

}  // namespace morlex
