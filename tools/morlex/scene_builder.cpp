// Building the described scene in the host and setting the molding object's
// parameters by name.
#include "tools/morlex/scene_builder.h"

#include <cfloat>
#include <cmath>

#include "iparamb2.h"
#include "spline3d.h"
#include "splshape.h"
#include "tools/morlex/input_error.h"
#include "triobj.h"

namespace morlex {

namespace {

std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

// A null string gives an empty one, which Find skips when it looks for a name to suggest.
std::string Narrow(const MCHAR* s) {
    std::string out;
    for (; s && *s; ++s) out += (char)*s;
    return out;
}

// Number of single-character insertions, deletions and replacements between the two names,
// ignoring case: "Heigth" and "Height" are 2 apart, "height" and "Height" 0. One row of the table
// is enough: before pass i, row[j] is the distance from the first i - 1 characters of a to the
// first j of b.
int EditDistance(const std::string& a, const std::string& b) {
    std::vector<int> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = (int)j;
    for (size_t i = 1; i <= a.size(); ++i) {
        int diag = row[0];
        row[0] = (int)i;
        for (size_t j = 1; j <= b.size(); ++j) {
            // Saved before it is overwritten, because the next column needs it as its diagonal.
            const int up = row[j];
            const bool same = std::tolower((unsigned char)a[i - 1]) == std::tolower((unsigned char)b[j - 1]);
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diag + (same ? 0 : 1)});
            diag = up;
        }
    }
    return row[b.size()];
}

// Builds one spline per description, in order. Closing comes after the knots and before the Bezier
// points are computed, since a closed spline has one more segment whose handles depend on both end
// knots. The selection sets and the geometry cache are refreshed last, when the shape has all its
// splines.
SplineShape* MakePathShape(const SceneDescription& scene) {
    auto* shape = new SplineShape;
    for (const SplineDescription& sd : scene.splines) {
        auto* s = new Spline3D(KTYPE_CORNER, KTYPE_BEZIER);
        for (const KnotDescription& k : sd.knots) {
            int type = KTYPE_CORNER;
            switch (k.kind) {
                case KnotKind::Smooth: type = KTYPE_AUTO; break;
                case KnotKind::Corner: type = KTYPE_CORNER; break;
                case KnotKind::Bezier: type = KTYPE_BEZIER; break;
                case KnotKind::BezierCorner: type = KTYPE_BEZIER_CORNER; break;
            }
            s->AddKnot(SplineKnot(type, k.line ? LTYPE_LINE : LTYPE_CURVE, k.position, k.in, k.out));
        }
        s->SetClosed(sd.closed ? 1 : 0);
        s->ComputeBezPoints();
        shape->shape.AddSpline(s);
    }
    shape->shape.UpdateSels();
    shape->shape.InvalidateGeomCache();
    return shape;
}

// Writes the scene's settings into the parameter block. Each setting goes through Find for its ID,
// a check that it sits at the right level (object or row), and Set for type, range and the write
// itself. A failure throws an InputError with the place of the setting in the scene file. The
// scene and the built nodes are held by reference, so both must outlive the writer.
class ParamWriter {
public:
    ParamWriter(const SceneDescription& scene, IParamBlock2* pb, const BuiltScene& built)
        : scene_(scene), pb_(pb), desc_(pb->GetDesc()), built_(built) {}

    [[noreturn]] void Fail(const ParameterSetting& s, const std::string& what) const {
        throw InputError(scene_.file, s.place, what);
    }

    // The ID of a named parameter; refuses unknown names and the two that
    // the scene's path and rows set.
    ParamID Find(const ParameterSetting& s) const {
        // An empty name skips the lookup and is reported as unknown.
        const int idx = s.name.empty() ? -1 : desc_->NameToIndex(Wide(s.name).c_str());
        if (idx < 0) {
            std::string best;
            // The comparison below is strict, so names up to 2 edits away qualify, and of equally
            // close ones the first is kept.
            int bestDistance = 3;  // suggest only close names
            for (int i = 0; i < desc_->Count(); ++i) {
                const std::string n = Narrow(desc_->GetParamDefByIndex(i).int_name);
                // Suggesting either of these two would lead the user straight into the refusals
                // below.
                if (n.empty() || n == "NodeList" || n == "Surface") continue;
                const int d = EditDistance(s.name, n);
                if (d < bestDistance) bestDistance = d, best = n;
            }
            Fail(s, "\"" + s.name + "\" is not a parameter of the molding object" +
                        (best.empty() ? std::string() : " (did you mean \"" + best + "\"?)"));
        }
        if (s.name == "NodeList") Fail(s, "\"NodeList\" is set by the scene's rows");
        if (s.name == "Surface") Fail(s, "\"Surface\" is set by the scene's path");
        // Position and ID are different numberings; the rest of the class works with IDs.
        return desc_->IndextoID(idx);
    }

    void SetGlobal(const ParameterSetting& s) {
        const ParamID id = Find(s);
        if (is_tab(desc_->GetParamDef(id).type))
            Fail(s, "\"" + s.name + "\" is a per-row parameter: set it in a row's \"params\"");
        // Row -1 says that the setting belongs to no row, which makes Set refuse a node reference.
        Set(s, id, 0, -1);
    }

    void SetRow(const ParameterSetting& s, int row) {
        const ParamID id = Find(s);
        if (!is_tab(desc_->GetParamDef(id).type))
            Fail(s, "\"" + s.name + "\" is a parameter of the whole object: set it in the scene's \"params\"");
        // The row serves twice: as the index into the table and as the row's own identity, so that
        // it cannot name itself as source.
        Set(s, id, row, row);
    }

private:
    // The range a value must keep: the parameter's own, or for a per-row
    // table without one, the range of the proxy that edits it.
    const ParamDef* Range(ParamID id) {
        const ParamDef& def = desc_->GetParamDef(id);
        if (def.has_range) return &def;
        // A table's proxy has its ID less 10000, so table 10012 looks at 12. The base types must
        // agree because a limit is read as an integer or as a float according to the type.
        if (id >= 10000) {
            const ParamDef& proxy = desc_->GetParamDef((ParamID)(id - 10000));
            if (proxy.ID >= 0 && proxy.has_range && base_type(proxy.type) == base_type(def.type)) return &proxy;
        }
        return nullptr;
    }

    // Checks the JSON value against the parameter's type and then writes it. Fail throws, so a
    // value that does not pass is not written. The table flag is stripped for the switch, which
    // lets plain and per-row parameters share the cases. The casts in the SetValue calls matter:
    // they choose the overload for the type.
    void Set(const ParameterSetting& s, ParamID id, int tabIndex, int row) {
        const ParamDef& def = desc_->GetParamDef(id);
        const nlohmann::ordered_json& v = s.value;
        const ParamDef* range = Range(id);
        BOOL ok = FALSE;
        switch (base_type(def.type)) {
            case TYPE_INT:
            case TYPE_INDEX:
            case TYPE_RADIOBTN_INDEX: {
                if (!v.is_number_integer()) Fail(s, "\"" + s.name + "\" wants a whole number");
                // Without a range the limits are those of a 32-bit int, so the cast to int further
                // down loses nothing.
                const long long lo = range ? range->range_low.i : INT32_MIN, hi = range ? range->range_high.i : INT32_MAX;
                // An unsigned number beyond the signed 64-bit range would turn negative when read:
                // 18446744073709551615 would become -1 and could pass a range. Pinned to the
                // largest signed value, it fails the upper limit, and the message still shows the
                // number as written.
                const bool above = v.is_number_unsigned() && v.get<unsigned long long>() > (unsigned long long)INT64_MAX;
                const long long x = above ? INT64_MAX : v.get<long long>();
                if (x < lo || x > hi)
                    Fail(s, "\"" + s.name + "\" must be from " + std::to_string(lo) + " to " + std::to_string(hi) +
                                " (got " + v.dump() + ")");
                ok = pb_->SetValue(id, 0, (int)x, tabIndex);
                break;
            }
            case TYPE_BOOL: {
                // The numbers 0 and 1 are taken as well as true and false; 2 or 1.0 is refused.
                int x = 0;
                if (v.is_boolean()) x = v.get<bool>() ? 1 : 0;
                else if (v.is_number_integer() && (v.get<long long>() == 0 || v.get<long long>() == 1)) x = v.get<int>();
                else Fail(s, "\"" + s.name + "\" wants true or false");
                ok = pb_->SetValue(id, 0, x, tabIndex);
                break;
            }
            case TYPE_FLOAT:
            case TYPE_WORLD:
            case TYPE_ANGLE:
            case TYPE_PCNT_FRAC: {
                if (!v.is_number()) Fail(s, "\"" + s.name + "\" wants a number");
                const double x = v.get<double>();
                // Tested as a double, before the cast: 1e39 has no single-precision value to
                // convert to.
                if (!std::isfinite(x) || std::fabs(x) > FLT_MAX)
                    Fail(s, "\"" + s.name + "\" is beyond the range of a single-precision number");
                // Compared after rounding to float, as the limits are floats. With a lower limit
                // of 0.1f, which is slightly above 0.1, the double 0.1 would be refused although
                // it rounds to exactly that limit.
                if (range && ((float)x < range->range_low.f || (float)x > range->range_high.f)) {
                    char text[160];
                    std::snprintf(text, sizeof text, "\"%s\" must be from %g to %g (got %s)", s.name.c_str(),
                                  (double)range->range_low.f, (double)range->range_high.f, v.dump().c_str());
                    Fail(s, text);
                }
                ok = pb_->SetValue(id, 0, (float)x, tabIndex);
                break;
            }
            case TYPE_POINT3: {
                // The size is checked before the elements are indexed.
                if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number())
                    Fail(s, "\"" + s.name + "\" wants an array of three numbers");
                Point3 p;
                for (int i = 0; i < 3; ++i) {
                    const double x = v[(size_t)i].get<double>();
                    if (!std::isfinite(x) || std::fabs(x) > FLT_MAX)
                        Fail(s, "\"" + s.name + "\" is beyond the range of a single-precision number");
                    p[i] = (float)x;
                }
                ok = pb_->SetValue(id, 0, p, tabIndex);
                break;
            }
            case TYPE_STRING: {
                if (!v.is_string()) Fail(s, "\"" + s.name + "\" wants a string");
                const std::wstring w = Wide(v.get<std::string>());
                ok = pb_->SetValue(id, 0, w.c_str(), tabIndex);
                break;
            }
            case TYPE_INODE: {
                // A node of a row table names another row: its source node.
                const int rows = (int)built_.rowNodes.size();
                if (row < 0 || !v.is_number_integer())
                    Fail(s, "\"" + s.name + "\" wants the index of another row (from 0)");
                // The file gives a row index and the parameter gets that row's node. With three
                // rows, row 1 may name 0 or 2, while 1 and 3 are refused. Naming a later row works
                // because BuildScene creates all the row nodes before it writes any settings.
                const long long other = v.get<long long>();
                if (other < 0 || other >= rows || other == row)
                    Fail(s, "\"" + s.name + "\" must name another row, from 0 to " + std::to_string(rows - 1) +
                                " (got " + v.dump() + ")");
                ok = pb_->SetValue(id, 0, built_.rowNodes[(size_t)other], tabIndex);
                break;
            }
            default:
                Fail(s, "\"" + s.name + "\" cannot be set from a scene file");
        }
        // The value passed the checks here, but the parameter block itself can still turn it down.
        if (!ok) Fail(s, "the object refused the value of \"" + s.name + "\"");
    }

    const SceneDescription& scene_;
    IParamBlock2* pb_;
    ParamBlockDesc2* desc_;
    const BuiltScene& built_;
};

// For parameters that the builder itself depends on. A missing one is a fault of the object and
// not of the scene file, hence a runtime_error without a place in the file.
ParamID RequireParam(IParamBlock2* pb, const wchar_t* name) {
    const int idx = pb->GetDesc()->NameToIndex(name);
    if (idx < 0) throw std::runtime_error("the molding object has no parameter \"" + Narrow(name) + "\"");
    return pb->GetDesc()->IndextoID(idx);
}

}  // namespace

// Creates the molding object, then the path and row nodes, connects them to the object, and
// applies the settings last. The settings come last because a per-row one may refer to any row
// node.
BuiltScene BuildScene(const SceneDescription& scene, ClassDesc* moldingClass, qnhost::Session& session) {
    BuiltScene built;
    // Two clicks in the top view at the origin, the second sizing the icon,
    // as a user creates the object from the create panel.
    built.object = session.CreateByMouse(moldingClass, {{MOUSE_POINT, Point3(0, 0, 0)},
                                                        {MOUSE_MOVE, Point3(12, 0, 0)},
                                                        {MOUSE_POINT, Point3(12, 0, 0)}});
    // Comes before the test of the result, so the edit is ended even when the creation failed.
    session.EndEdit();
    if (!built.object) throw std::runtime_error("the molding object could not be created");
    // An object node without an object is treated like one without a parameter block.
    IParamBlock2* pb = built.object->GetObjectRef() ? built.object->GetObjectRef()->GetParamBlock(0) : nullptr;
    if (!pb) throw std::runtime_error("the molding object has no parameter block");

    if (scene.hasPath) built.path = session.CreateNode(MakePathShape(scene), L"Path");
    std::vector<int> uses(scene.sources.size(), 0);
    for (const RowDescription& row : scene.rows) {
        const SourceDescription& src = scene.sources[(size_t)row.source];
        TriObject* tri = CreateNewTriObject();
        // Each row gets its own copy of the mesh, even when several rows share a source.
        tri->GetMesh() = src.mesh;
        std::wstring name = Wide(src.name);
        // The first use of a source keeps the plain name and later ones are numbered from 2:
        // "Box", "Box.2", "Box.3".
        if (uses[(size_t)row.source]++ > 0) name += L"." + std::to_wstring(uses[(size_t)row.source]);
        // One node per row in the scene's order, so a row's index is also its index here and in
        // NodeList.
        built.rowNodes.push_back(session.CreateNode(tri, name.c_str()));
    }

    // Written directly, since ParamWriter refuses these two names when a scene file sets them.
    if (built.path) pb->SetValue(RequireParam(pb, L"Surface"), 0, built.path);
    if (!built.rowNodes.empty())
        pb->Append(RequireParam(pb, L"NodeList"), (int)built.rowNodes.size(), built.rowNodes.data());

    ParamWriter writer(scene, pb, built);
    // Settings of the whole object go in before those of the rows, each group in file order, so a
    // repeated name ends up with its last value.
    for (const ParameterSetting& s : scene.params) writer.SetGlobal(s);
    for (size_t r = 0; r < scene.rows.size(); ++r)
        for (const ParameterSetting& s : scene.rows[r].params) writer.SetRow(s, (int)r);
    return built;
}

}  // namespace morlex
