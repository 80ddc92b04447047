// Reading the scene description: structure, path, sources and rows.
#include "tools/morlex/scene_description.h"

#include <cfloat>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <sstream>

#include "tools/morlex/input_error.h"
#include "tools/morlex/text_file.h"
#include "tools/morlex/obj_reader.h"
#include "tools/morlex/primitives.h"

namespace morlex {

namespace {

using json = nlohmann::ordered_json;
using Pointer = json::json_pointer;

// The root pointer prints as an empty string, which would leave an error without a place, so it is
// spelled out. Other pointers print in escaped form: a key "a/b" under "params" gives
// /params/a~1b.
std::string Place(const Pointer& p) {
    const std::string s = p.to_string();
    return s.empty() ? "top level" : s;
}

// Walks the parsed JSON from the top down. Each method takes a value together with the pointer
// that leads to it, so a refusal at any depth can name its place. The object holds just the two
// strings used for messages and OBJ paths; results travel through return values or the out
// argument.
class Reader {
public:
    Reader(std::string file, std::string baseDir) : file_(std::move(file)), baseDir_(std::move(baseDir)) {}

    // Throws, so the first fault found ends the whole reading and no partial scene reaches the
    // caller. The code after a failed check relies on this and carries on as if the value were
    // good.
    [[noreturn]] void Fail(const Pointer& p, const std::string& what) const { throw InputError(file_, Place(p), what); }

    // Refuses keys outside the list, so a misspelled optional key is reported instead of silently
    // leaving its default in force. It does not require the listed keys to be present; callers
    // test for those themselves. The same object is returned, so a caller can check and bind in
    // one line.
    const json& Object(const json& j, const Pointer& p, std::initializer_list<const char*> keys) const {
        if (!j.is_object()) Fail(p, "wants an object");
        for (auto it = j.begin(); it != j.end(); ++it) {
            bool known = false;
            for (const char* k : keys) known |= it.key() == k;
            if (!known) Fail(p / it.key(), "is not a key of this object");
        }
        return j;
    }
    const json& Array(const json& j, const Pointer& p) const {
        if (!j.is_array()) Fail(p, "wants an array");
        return j;
    }
    float Float(const json& j, const Pointer& p) const {
        if (!j.is_number()) Fail(p, "wants a number");
        const double v = j.get<double>();
        // The range is tested on the double, before narrowing, because converting a double too
        // large for float is undefined. For example, 1e39 is a fine double but exceeds FLT_MAX,
        // about 3.4e38.
        if (!std::isfinite(v) || std::fabs(v) > FLT_MAX) Fail(p, "is beyond the range of a single-precision number");
        return (float)v;
    }
    float Positive(const json& j, const Pointer& p) const {
        const float v = Float(j, p);
        // Tested after narrowing to float: 1e-50 is above 0 as a double but becomes 0 as a float,
        // and is refused here.
        if (!(v > 0)) Fail(p, "wants a number above 0");
        return v;
    }
    // Both bounds are inclusive. The code needs hi to be non-negative and below the long long
    // maximum, since hi is cast to unsigned and hi + 1 is computed. A number written as 3.0 is
    // stored as floating point and is refused.
    long long Integer(const json& j, const Pointer& p, long long lo, long long hi) const {
        if (!j.is_number_integer()) Fail(p, "wants a whole number");
        // An unsigned value above hi is replaced by hi + 1, which the range test then rejects.
        // Without this, 18446744073709551615 would turn into -1 when read as long long.
        const long long v = j.is_number_unsigned() && j.get<unsigned long long>() > (unsigned long long)hi
                                ? hi + 1
                                : j.get<long long>();
        if (v < lo || v > hi) Fail(p, "wants a whole number from " + std::to_string(lo) + " to " + std::to_string(hi));
        return v;
    }
    bool Bool(const json& j, const Pointer& p) const {
        if (!j.is_boolean()) Fail(p, "wants true or false");
        return j.get<bool>();
    }
    // The reference points into the JSON document, so it is valid only while that document lives
    // unchanged.
    const std::string& String(const json& j, const Pointer& p) const {
        if (!j.is_string()) Fail(p, "wants a string");
        return j.get_ref<const std::string&>();
    }
    Point3 Vector3(const json& j, const Pointer& p) const {
        if (!j.is_array() || j.size() != 3) Fail(p, "wants an array of three numbers");
        return Point3(Float(j[0], p / 0), Float(j[1], p / 1), Float(j[2], p / 2));
    }

    void ReadPath(const json& j, const Pointer& p, SceneDescription& out) const {
        Object(j, p, {"splines"});
        out.hasPath = true;
        // An empty "path" object is accepted: hasPath is already true and the spline list stays
        // empty, which differs from having no "path" at all. The presence test must precede the
        // lookup, because operator[] on a const object has no defined result for a missing key.
        if (!j.contains("splines")) return;
        const json& splines = Array(j["splines"], p / "splines");
        for (size_t s = 0; s < splines.size(); ++s) {
            const Pointer sp = p / "splines" / s;
            const json& spline = Object(splines[s], sp, {"closed", "knots"});
            SplineDescription d;
            if (spline.contains("closed")) d.closed = Bool(spline["closed"], sp / "closed");
            if (!spline.contains("knots")) Fail(sp, "needs \"knots\"");
            const json& knots = Array(spline["knots"], sp / "knots");
            // A single knot is enough here; an empty list is refused, so each stored spline has a
            // first knot.
            if (knots.empty()) Fail(sp / "knots", "needs at least one knot");
            for (size_t k = 0; k < knots.size(); ++k) d.knots.push_back(ReadKnot(knots[k], sp / "knots" / k));
            out.splines.push_back(std::move(d));
        }
    }

    KnotDescription ReadKnot(const json& j, const Pointer& p) const {
        Object(j, p, {"position", "type", "in", "out", "line"});
        KnotDescription k;
        if (!j.contains("position")) Fail(p, "needs \"position\"");
        k.position = Vector3(j["position"], p / "position");
        if (j.contains("type")) {
            static const std::map<std::string, KnotKind> kinds = {{"corner", KnotKind::Corner},
                                                                  {"smooth", KnotKind::Smooth},
                                                                  {"bezier", KnotKind::Bezier},
                                                                  {"bezier-corner", KnotKind::BezierCorner}};
            const std::string& t = String(j["type"], p / "type");
            auto it = kinds.find(t);
            if (it == kinds.end()) Fail(p / "type", "wants \"corner\", \"smooth\", \"bezier\" or \"bezier-corner\"");
            k.kind = it->second;
        }
        // The kind decides whether handles are required or forbidden. A knot without "type" keeps
        // the default Corner, so giving it "in" or "out" is an error.
        const bool handles = k.kind == KnotKind::Bezier || k.kind == KnotKind::BezierCorner;
        if (handles) {
            if (!j.contains("in") || !j.contains("out")) Fail(p, "a bezier knot needs \"in\" and \"out\" handles");
            k.in = Vector3(j["in"], p / "in");
            k.out = Vector3(j["out"], p / "out");
        } else {
            if (j.contains("in") || j.contains("out"))
                Fail(p, "only bezier knots take handles (a corner or smooth knot places its own)");
            // The handles collapse onto the knot, so later code finds defined points in them for
            // every kind.
            k.in = k.out = k.position;
        }
        if (j.contains("line")) k.line = Bool(j["line"], p / "line");
        return k;
    }

    SourceDescription ReadSource(const std::string& name, const json& j, const Pointer& p) const {
        Object(j, p, {"obj", "box", "cylinder", "extrusion", "material_id"});
        int kinds = 0;
        // Counts the shape keys present: a source with just "material_id" gives 0, one with "box"
        // and "cylinder" gives 2, and both are refused. The final else further down relies on this
        // count to take "extrusion" as given.
        for (const char* k : {"obj", "box", "cylinder", "extrusion"}) kinds += j.contains(k) ? 1 : 0;
        if (kinds != 1) Fail(p, "wants exactly one of \"obj\", \"box\", \"cylinder\" and \"extrusion\"");
        SourceDescription s;
        s.name = name;
        s.place = Place(p);
        MtlID mtl = 0;
        if (j.contains("material_id")) {
            if (j.contains("obj")) Fail(p / "material_id", "applies to built-in shapes; an OBJ file's materials give the IDs");
            // The range check comes before the cast to MtlID, so an ID such as 70000 is refused
            // instead of being cut down to another one.
            mtl = (MtlID)Integer(j["material_id"], p / "material_id", 0, 65535);
        }
        if (j.contains("obj")) {
            std::filesystem::path file = String(j["obj"], p / "obj");
            // An absolute path is used as written. With an empty base folder a relative path is
            // left alone and resolves against the process's working directory.
            if (file.is_relative() && !baseDir_.empty()) file = std::filesystem::path(baseDir_) / file;
            ObjMesh obj = ReadObjFile(file.string());
            s.mesh = std::move(obj.mesh);
            s.materialNames = std::move(obj.materialNames);
        } else if (j.contains("box")) {
            const Pointer bp = p / "box";
            const json& b = Object(j["box"], bp, {"size"});
            if (!b.contains("size")) Fail(bp, "needs \"size\"");
            const Point3 size = Vector3(b["size"], bp / "size");
            for (int i = 0; i < 3; ++i)
                if (!(size[i] > 0)) Fail(bp / "size" / i, "wants a number above 0");
            s.mesh = MakeBox(size, mtl);
        } else if (j.contains("cylinder")) {
            const Pointer cp = p / "cylinder";
            const json& c = Object(j["cylinder"], cp, {"radius", "height", "sides"});
            if (!c.contains("radius") || !c.contains("height")) Fail(cp, "needs \"radius\" and \"height\"");
            const float r = Positive(c["radius"], cp / "radius");
            const float h = Positive(c["height"], cp / "height");
            // The cast to int cannot lose anything, as Integer has already limited the value to 3
            // to 1024. Without "sides" the cylinder gets 16.
            const int sides = c.contains("sides") ? (int)Integer(c["sides"], cp / "sides", 3, 1024) : 16;
            s.mesh = MakeCylinder(r, h, sides, mtl);
        } else {
            const Pointer ep = p / "extrusion";
            const json& e = Object(j["extrusion"], ep, {"profile", "length"});
            if (!e.contains("profile") || !e.contains("length")) Fail(ep, "needs \"profile\" and \"length\"");
            const json& prof = Array(e["profile"], ep / "profile");
            std::vector<Point2> profile;
            for (size_t i = 0; i < prof.size(); ++i) {
                const Pointer pp = ep / "profile" / i;
                if (!prof[i].is_array() || prof[i].size() != 2) Fail(pp, "wants an array of two numbers");
                profile.emplace_back(Float(prof[i][0], pp / 0), Float(prof[i][1], pp / 1));
            }
            // Counted after the points are read, so a malformed point is reported ahead of a
            // profile that is too short.
            if (profile.size() < 3) Fail(ep / "profile", "needs at least three points");
            const float length = Positive(e["length"], ep / "length");
            s.mesh = MakeExtrusion(profile, length, mtl);
            // Three or more points can still yield no surface. A mesh without faces is turned into
            // an input error at the profile.
            if (s.mesh.numFaces == 0) Fail(ep / "profile", "encloses no area");
        }
        return s;
    }

    std::vector<ParameterSetting> ReadParams(const json& j, const Pointer& p) const {
        if (!j.is_object()) Fail(p, "wants an object of parameter names and values");
        std::vector<ParameterSetting> out;
        // Values are copied unchecked, whatever their JSON type, so the settings outlive the
        // document. The ordered JSON type keeps them in file order. A row's setting gets a place
        // such as /rows/0/params/Name.
        for (auto it = j.begin(); it != j.end(); ++it) out.push_back({it.key(), it.value(), Place(p / it.key())});
        return out;
    }

    // Sources are read before rows wherever they stand in the file, because a row's source name is
    // resolved to an index at once. All four top-level keys are optional, so an empty object gives
    // an empty description.
    SceneDescription Read(const json& root) const {
        SceneDescription out;
        out.file = file_;
        const Pointer top;
        Object(root, top, {"path", "sources", "params", "rows"});
        if (root.contains("path")) ReadPath(root["path"], top / "path", out);
        std::map<std::string, int> sourceIndex;
        if (root.contains("sources")) {
            const json& sources = root["sources"];
            if (!sources.is_object()) Fail(top / "sources", "wants an object of source names and sources");
            for (auto it = sources.begin(); it != sources.end(); ++it) {
                // The size before the push is the index the new source will get: 0 for the first,
                // 1 for the second. Rows store this index, so the order of the source list must
                // not change afterwards.
                sourceIndex[it.key()] = (int)out.sources.size();
                out.sources.push_back(ReadSource(it.key(), it.value(), top / "sources" / it.key()));
            }
        }
        if (root.contains("params")) out.params = ReadParams(root["params"], top / "params");
        if (root.contains("rows")) {
            const json& rows = Array(root["rows"], top / "rows");
            for (size_t r = 0; r < rows.size(); ++r) {
                const Pointer rp = top / "rows" / r;
                const json& row = Object(rows[r], rp, {"source", "params"});
                RowDescription d;
                d.place = Place(rp);
                if (!row.contains("source")) Fail(rp, "needs \"source\"");
                const std::string& name = String(row["source"], rp / "source");
                auto it = sourceIndex.find(name);
                if (it == sourceIndex.end())
                    Fail(rp / "source", "names the source \"" + name + "\", which \"sources\" does not define");
                d.source = it->second;
                if (row.contains("params")) d.params = ReadParams(row["params"], rp / "params");
                out.rows.push_back(std::move(d));
            }
        }
        return out;
    }

private:
    std::string file_;
    std::string baseDir_;
};

// "line L, column C" of byte offset `byte` (1-based, as the parser counts).
std::string TextPosition(const std::string& text, size_t byte) {
    size_t line = 1, column = 1;
    for (size_t i = 0; i + 1 < byte && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

}  // namespace

SceneDescription ReadSceneText(const std::string& text, const std::string& file, const std::string& baseDir) {
    json root;
    try {
        root = json::parse(text);
    } catch (const json::parse_error& e) {
        // The parser's message without its own prefix and position.
        std::string what = e.what();
        // The first colon and space end the parser's prefix; if there is none, the full message is
        // kept.
        const size_t at = what.find(": ");
        if (at != std::string::npos) what = what.substr(at + 2);
        throw InputError(file, TextPosition(text, e.byte), "not valid JSON: " + what);
    }
    return Reader(file, baseDir).Read(root);
}

SceneDescription ReadSceneFile(const std::string& path) {
    // The path serves as the name in errors and as the origin of the base folder: "scenes/a.json"
    // gives "scenes", while a bare "a.json" gives an empty folder.
    return ReadSceneText(ReadTextFile(path), path, std::filesystem::path(path).parent_path().string());
}

}  // namespace morlex
