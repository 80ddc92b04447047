// The driver's run: options, module, scene, evaluation, warnings, output.
#include "tools/morlex/morlex_app.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>

#include "dialog_driver.h"
#include "host_faults.h"
#include "iparamb2.h"
#include "mesh.h"
#include "object.h"
#include "object/row_build_status.h"
#include "plugin/quarnel_morlex.h"
#include "plugin_module.h"
#include "resources/resource.h"
#include "rollup_picture.h"
#include "scene_file.h"
#include "session.h"
#include "viewport_driver.h"
#include "tools/morlex/example_scene.h"
#include "tools/morlex/input_error.h"
#include "tools/morlex/obj_writer.h"
#include "tools/morlex/output_materials.h"
#include "tools/morlex/picture.h"
#include "tools/morlex/scene_builder.h"
#include "tools/morlex/scene_description.h"

namespace morlex {

namespace {

// Turns a command line into output files: RunMorlex parses the arguments and maps whatever is
// thrown to an exit status, and Run does the work in between. Run reads a scene description before
// it loads the plug-in module, then opens a session, builds or opens the scene in it and merges
// the molding objects' meshes into one. The outputs are written in a fixed order, each to a
// temporary that is renamed once the whole set is written. The session has to end before the
// module unloads, and the rollup picture comes last because drawing it changes the molding
// object's state.
constexpr const char* kUsage =
    "usage: morlex [SCENE.json | --load FILE] [-o OUT.obj] [--quality viewport|render] [--threads N] [--save FILE]\n"
    "              [--png VIEW.png [--view top|front|persp] [--size WxH]] [--rollups ROLLUPS.png]";

// Picked by --quality; EvaluateMolding turns it into the projection type of the view that it hands
// to the object.
enum class Quality { Viewport, Render };

// The initial values stand for options not given. ParseOptions has checked the ranges of the
// numbers and the clashes between options, so Run uses the fields without checking them again.
struct Options {
    std::string scene;   // empty: the built-in example
    std::string load;    // a host scene file to open instead
    std::string output = "molding.obj";
    std::string save;
    std::string module;
    Quality quality = Quality::Viewport;
    int threads = 0;     // 0: the machine's
    std::string png;     // a picture of the result, when named
    PictureView view = PictureView::Perspective;
    // Pixels, each 1 to 8192; they matter only together with png.
    int width = 800, height = 600;
    std::string rollups; // a picture of the first molding object's rollups, when named
};

// Not derived from std::exception, so RunMorlex needs a handler of its own for it; that handler
// prints the usage text after the message, which the one for InputError does not.
struct UsageError {
    std::string what;
};

// One pass from left to right, so an option given twice keeps its last value. Rules that involve
// two options wait until after the loop, because the options may come in any order.
Options ParseOptions(const std::vector<std::string>& args) {
    Options o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Moves i on to the option's value, so the loop does not read that value as an argument of
        // its own. A value may therefore start with a dash: "-o -x" names the output "-x". With
        // "-o" as the last argument it throws "-o needs a value".
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size()) throw UsageError{a + " needs a value"};
            return args[++i];
        };
        if (a == "-o" || a == "--output") {
            o.output = value();
        } else if (a == "--quality") {
            const std::string& q = value();
            if (q == "viewport") o.quality = Quality::Viewport;
            else if (q == "render") o.quality = Quality::Render;
            else throw UsageError{"--quality takes viewport or render, not \"" + q + "\""};
        } else if (a == "--threads") {
            const std::string& n = value();
            char* end = nullptr;
            const long v = std::strtol(n.c_str(), &end, 10);
            // *end is non-zero when text is left after the number, as in "4x". An empty string
            // would leave *end at zero, hence the separate test. A number too large for long comes
            // back as the largest long and fails the upper bound, so the cast below cannot lose
            // anything.
            if (n.empty() || *end || v < 1 || v > 1024) throw UsageError{"--threads takes 1 to 1024, not \"" + n + "\""};
            o.threads = (int)v;
        } else if (a == "--save") {
            o.save = value();
        } else if (a == "--load") {
            o.load = value();
        } else if (a == "--png") {
            o.png = value();
        } else if (a == "--rollups") {
            o.rollups = value();
        } else if (a == "--view") {
            const std::string& v = value();
            if (v == "top") o.view = PictureView::Top;
            else if (v == "front") o.view = PictureView::Front;
            else if (v == "persp") o.view = PictureView::Perspective;
            else throw UsageError{"--view takes top, front or persp, not \"" + v + "\""};
        } else if (a == "--size") {
            const std::string& v = value();
            int w = 0, h = 0;
            char rest = 0;
            // The trailing %c catches leftovers: "800x600" fills two fields and passes, "800x600a"
            // fills three and "800x" only one, so both of those are refused.
            if (std::sscanf(v.c_str(), "%dx%d%c", &w, &h, &rest) != 2 || w < 1 || h < 1 || w > 8192 || h > 8192)
                throw UsageError{"--size takes WIDTHxHEIGHT, each 1 to 8192, not \"" + v + "\""};
            o.width = w, o.height = h;
        } else if (a == "--module") {
            o.module = value();
        } else if (!a.empty() && a[0] == '-') {
            // Values never get here, since value() has already stepped over them; this is a dash
            // argument that matched none of the names above.
            throw UsageError{"unknown option \"" + a + "\""};
        } else if (o.scene.empty()) {
            o.scene = a;
        } else {
            throw UsageError{"one scene at a time (\"" + o.scene + "\" and \"" + a + "\")"};
        }
    }
    if (!o.scene.empty() && !o.load.empty()) throw UsageError{"a scene description or --load, not both"};
    // Each output is renamed onto its target at the end, so with one name for two outputs the
    // later would replace the earlier.
    if (!o.save.empty() && o.save == o.output) throw UsageError{"--save and -o name the same file"};
    if (!o.png.empty() && (o.png == o.output || o.png == o.save)) throw UsageError{"--png names another output's file"};
    if (!o.rollups.empty() && (o.rollups == o.output || o.rollups == o.save || o.rollups == o.png))
        throw UsageError{"--rollups names another output's file"};
    return o;
}

// Messages go to a narrow stream, so characters outside ASCII become '?'. A null pointer gives an
// empty string.
std::string Narrow(const MCHAR* s) {
    std::string out;
    for (; s && *s; ++s) out += (*s < 128) ? (char)*s : '?';
    return out;
}

// The molding object's mesh at t, in world space: the render mesh the host
// asks for, with a render view (full quality) or a viewport-quality view.
Mesh EvaluateMolding(INode* node, TimeValue t, Quality quality) {
    Mesh out;
    const ObjectState& os = node->EvalWorldState(t);
    // An object that is not geometry has no GetRenderMesh, so the cast below relies on this test.
    // The caller gets an empty mesh, which adds nothing to the result.
    if (!os.obj || os.obj->SuperClassID() != GEOMOBJECT_CLASS_ID) return out;
    View view;
    // The projection type is what carries the quality to the object: 0 for a render, -1 for the
    // viewport.
    view.projType = quality == Quality::Render ? 0 : -1;
    BOOL needDelete = FALSE;
    Mesh* m = static_cast<GeomObject*>(os.obj)->GetRenderMesh(t, node, view, needDelete);
    if (!m) return out;
    // Copied before the delete: the returned mesh may belong to the object, and needDelete says
    // when it is the caller's to free. The copy can also be transformed below without touching the
    // object's own mesh.
    out = *m;
    if (needDelete) delete m;
    Matrix3 tm = node->GetObjectTM(t);
    // The vertices come in object space; the loop is skipped when the transform is the identity.
    // Points are row vectors here, so the matrix stands on the right.
    if (!(tm == Matrix3())) {
        for (int i = 0; i < out.numVerts; ++i) out.verts[i] = out.verts[i] * tm;
    }
    return out;
}

// Gives the reason as the tail of a sentence that WarnRows begins. An empty string means the row
// was built and needs no warning; a new outcome without a case here falls through to the last
// line.
std::string RowWarning(const QN_RowBuildStatus& s) {
    switch (s.Outcome) {
        case QN_RowBuildOutcome::Built: return "";
        case QN_RowBuildOutcome::NotBuilt: return "the object has not built it";
        case QN_RowBuildOutcome::NoPath: return "the object has no usable path (\"Surface\")";
        case QN_RowBuildOutcome::PathWithoutVertices: return "the path has no vertices";
        case QN_RowBuildOutcome::InvalidSource: return "its source node is not valid";
        case QN_RowBuildOutcome::NoSourceMesh: return "its source gives no mesh with faces";
        case QN_RowBuildOutcome::NotRenderable: return "\"isRenderable\" is off, so a render-quality build leaves it out";
        case QN_RowBuildOutcome::FaceLimit:
            return "it would need " + std::to_string(s.NeededFaces) + " faces, more than the limit of " +
                   std::to_string(s.FaceLimit) + " (a shorter path, or a longer or simpler source, needs fewer)";
        case QN_RowBuildOutcome::NothingPlaced:
            return "nothing was placed along the path (check the offsets, \"Distance\" and \"RepeatX\")";
    }
    return "the object gave an unknown reason";
}

// Warnings for the rows of one molding object that gave no geometry.
void WarnRows(INode* node, std::ostream& err) {
    Object* obj = node->GetObjectRef();
    // The report is an optional interface of the object; without it, or without a parameter block,
    // the function returns without a warning.
    auto* report = obj ? static_cast<IQN_RowBuildReport*>(obj->GetInterface(QN_ROW_BUILD_REPORT_INTERFACE_ID)) : nullptr;
    IParamBlock2* pb = obj ? obj->GetParamBlock(0) : nullptr;
    if (!report || !pb) return;
    // The parameter is looked up by name, so the driver does not depend on the plug-in's numeric
    // ID for it.
    const int nodeList = pb->GetDesc()->IndextoID(pb->GetDesc()->NameToIndex(L"NodeList"));
    for (int r = 0; r < report->RowCount(); ++r) {
        const std::string why = RowWarning(report->RowBuildStatus(r));
        if (why.empty()) continue;
        // Row r of the report and entry r of the node list are the same row. The entry may be
        // null, and the warning then says "no node".
        INode* src = pb->GetINode(nodeList, 0, r);
        err << "morlex: warning: row " << r << " (\"" << (src ? Narrow(src->GetName()) : std::string("no node"))
            << "\") built nothing: " << why << "\n";
    }
}

// Adds part to the end of into. Since EvaluateMolding has already put both in world space, they
// are joined with an identity transform.
void AppendMesh(Mesh& into, Mesh& part) {
    if (part.numFaces == 0 && part.numVerts == 0) return;
    // The first part with content is copied whole, so a scene with one molding object keeps its
    // mesh exactly as evaluated.
    if (into.numVerts == 0 && into.numFaces == 0) {
        into = part;
        return;
    }
    MeshDelta md(into);
    Matrix3 identity;
    // The last argument is the offset added to the part's material IDs. With 0 the IDs stay as
    // they are, so faces of different objects with the same ID share one material in the output.
    md.AttachMesh(into, part, identity, 0);
    md.Apply(into);
}

// What the picture shows: the render items that each molding object's
// retained-mode display hands the viewport, placed by its node and in the
// colours the viewport shades them with; a decorator (the selected row's
// highlight) is drawn over the faces it covers. Wireframe-only items are left
// out of this shaded picture.
std::vector<PictureItem> PictureItemsOf(const std::vector<INode*>& nodes, TimeValue t) {
    qnhost::ViewportDriver viewport;
    std::vector<PictureItem> out;
    for (INode* n : nodes) {
        const qnhost::ViewportDriver::NodeItems items = viewport.UpdateNode(n, t);
        // Resolve applies the node's object transform, so the triangles of different nodes end up
        // in one common space and can be drawn together.
        for (qnhost::ResolvedRenderItem& r : qnhost::ViewportDriver::Resolve(items.items, n->GetObjectTM(t))) {
            if (r.group == MaxSDK::Graphics::RenderItemVisible_Wireframe) continue;
            PictureItem p;
            // r refers to an element of the list that Resolve returned, which lives until the loop
            // ends, so its triangles can be moved out instead of copied.
            p.triangles = std::move(r.triangles);
            p.colour = Color(r.colour.r, r.colour.g, r.colour.b);
            p.overlay = r.decorator;
            out.push_back(std::move(p));
        }
    }
    return out;
}

// The rollups of the molding object as the user sees them in the modify
// panel with its first row selected: the object's node selected, the object
// opened for editing, a click on the first item of the source list; then
// the picture is drawn and the object closed again.
bool WriteRollups(qnhost::Session& session, INode* node, const std::string& path, std::string* error) {
    // The steps depend on each other: the dialog controls looked up below belong to the rollups of
    // the object opened here, so the edit must begin before ui is used.
    session.Select(node);
    session.BeginEdit(node->GetObjectRef());
    const qnhost::DialogDriver ui;
    // The click is left out when the source list is empty, as there is no first item to choose;
    // the rollups are then drawn without a selected row.
    if (SendMessageW(ui.Control(IDD_BASE_PARAMS, IDC_1002), LVM_GETITEMCOUNT, 0, 0) > 0)
        ui.ClickListItem(IDD_BASE_PARAMS, IDC_1002, 0);
    qnhost::RollupPicture picture;
    const bool ok = qnhost::DrawRollupPicture(picture, error) && qnhost::WriteRollupPicture(picture, path, error);
    // The outcome is kept in ok and not returned at once, so that the edit is closed after a
    // failed draw or write too.
    session.EndEdit();
    return ok;
}

// Writes through a temporary beside the target, renamed into place by Commit.
struct PendingFile {
    // temp is the target with ".part" added, so both lie in the same directory and the rename need
    // not cross file systems.
    std::string target, temp;
    // Replaces a target that already exists. On failure the reason goes to *error when the pointer
    // is not null.
    bool Commit(std::string* error) {
        std::error_code ec;
        std::filesystem::rename(temp, target, ec);
        if (ec && error) *error = ec.message();
        return !ec;
    }
    // Errors are ignored: a temporary may never have been created, or may already have been
    // renamed away.
    void Drop() {
        std::error_code ec;
        std::filesystem::remove(temp, ec);
    }
};

// Returns 0 or 1 and throws for bad input, which RunMorlex turns into status 2. The defaultModule
// path is used unless --module named another.
int Run(const Options& o, const std::string& defaultModule, std::ostream& out, std::ostream& err) {
    // Read the input first: a bad scene is refused before anything is loaded.
    std::optional<SceneDescription> scene;
    // With --load the scene stays unset, and that is what later sends the run to OpenScene instead
    // of BuildScene.
    if (o.load.empty())
        scene = o.scene.empty() ? ReadSceneText(kExampleScene, "built-in example", "") : ReadSceneFile(o.scene);
    // Set before the module is loaded, so none of its code runs with another count; 0 leaves the
    // host's own.
    if (o.threads > 0) qnhost::ForceProcessorCoreCount(o.threads);

    std::string error;
    const std::string modulePath = o.module.empty() ? defaultModule : o.module;
    // Declared outside the inner block, so it also outlives the session when an exception unwinds
    // the stack.
    std::unique_ptr<qnhost::PluginModule> module = qnhost::PluginModule::Load(modulePath, &error);
    if (!module) {
        err << "morlex: cannot load the plug-in " << modulePath << ": " << error << "\n";
        return 1;
    }
    ClassDesc* moldingClass = module->FindClass(GEOMOBJECT_CLASS_ID, QUARNEL_MOLDING_OBJECT_CLASS_ID);
    if (!moldingClass) {
        err << "morlex: the plug-in " << modulePath << " has no molding object class\n";
        return 1;
    }

    int status = 0;
    {
        // Every object of the module is gone with the session, before the
        // module unloads.
        qnhost::Session session;
        std::vector<INode*> moldings;
        if (scene) {
            moldings.push_back(BuildScene(*scene, moldingClass, session).object);
        } else {
            const std::wstring path(o.load.begin(), o.load.end());
            qnhost::SceneLoadResult res = qnhost::OpenScene(path.c_str());
            if (!res.ok) throw InputError(o.load, "", "cannot be loaded: " + res.error);
            // Nodes without an object are skipped, as are objects of other classes, such as the
            // sources.
            for (INode* n : res.nodes)
                if (n->GetObjectRef() && n->GetObjectRef()->ClassID() == QUARNEL_MOLDING_OBJECT_CLASS_ID)
                    moldings.push_back(n);
            if (moldings.empty()) throw InputError(o.load, "", "holds no molding object");
        }

        Mesh result;
        for (INode* n : moldings) {
            Mesh m = EvaluateMolding(n, 0, o.quality);
            AppendMesh(result, m);
            WarnRows(n, err);
        }
        if (result.numFaces == 0) err << "morlex: warning: the scene built no geometry\n";
        // The materials come from the first molding object alone, although the mesh may hold faces
        // of several.
        const std::vector<OutputMaterial> materials = OutputMaterials(moldings.front(), result);

        // Every output goes to a temporary first; only when all are written
        // are they renamed into place.
        std::vector<PendingFile> files;
        // For "out/a.obj" this is "out/a.mtl". The OBJ names it by its file name alone, so the
        // pair can be moved together.
        std::string mtlName = std::filesystem::path(o.output).replace_extension(".mtl").string();
        // Registers an output and returns its temporary's path. The reference is good only until
        // the next add, since the vector may move its elements when it grows.
        auto add = [&](const std::string& target) -> const std::string& {
            files.push_back({target, target + ".part"});
            return files.back().temp;
        };
        // The position in this list is the material ID under which WriteObj looks the name up.
        std::vector<std::string> names;
        for (const OutputMaterial& m : materials) names.push_back(m.name);
        bool ok = WriteObj(add(o.output), result, names, std::filesystem::path(mtlName).filename().string(), &error);
        if (ok) {
            std::FILE* f = std::fopen(add(mtlName).c_str(), "wb");
            const std::string text = MtlText(materials);
            ok = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
            // fclose writes out what is still buffered, so it can fail after a successful fwrite
            // and has to be checked too.
            if (f && std::fclose(f) != 0) ok = false;
            if (!ok) error = "the material file could not be written";
        }
        if (ok && !o.png.empty()) {
            // As the user sees it with the object selected: the selected
            // row highlighted.
            if (moldings.size() == 1) session.Select(moldings.front());
            const Picture pic = DrawPicture(PictureItemsOf(moldings, 0), o.view, o.width, o.height);
            ok = WritePng(add(o.png), pic, &error);
        }
        if (ok && !o.save.empty()) {
            // A copy, because both ends of the string are needed to widen it for the host.
            const std::string temp = add(o.save);
            ok = qnhost::SaveScene(std::wstring(temp.begin(), temp.end()).c_str(), &error);
        }
        // Last, since choosing the row changes the object's selected row.
        if (ok && !o.rollups.empty()) ok = WriteRollups(session, moldings.front(), add(o.rollups), &error);
        // Reached with ok set only when every requested output has been written; the loop stops at
        // the first rename that fails.
        for (size_t i = 0; ok && i < files.size(); ++i) ok = files[i].Commit(&error);
        if (!ok) {
            err << "morlex: cannot write " << files.back().target << ": " << error << "\n";
            for (PendingFile& f : files) f.Drop();
            status = 1;
        } else {
            out << "wrote " << o.output << ": " << result.numVerts << " vertices, " << result.numFaces << " faces\n";
            // Starts at 1 because files[0] is the OBJ, reported above with its counts.
            for (size_t i = 1; i < files.size(); ++i) out << "wrote " << files[i].target << "\n";
        }
    }
    return status;
}

}  // namespace

int RunMorlex(const std::vector<std::string>& args, const std::string& modulePath, std::ostream& out,
              std::ostream& err) {
    try {
        // Looked for before parsing, so --help gives the usage text and status 0 even beside
        // arguments that would be refused.
        for (const std::string& a : args)
            if (a == "-h" || a == "--help") {
                out << kUsage << "\n";
                return 0;
            }
        return Run(ParseOptions(args), modulePath, out, err);
    } catch (const UsageError& e) {
        err << "morlex: " << e.what << "\n" << kUsage << "\n";
        return 2;
    } catch (const InputError& e) {
        // This handler must stand before the one for std::exception, which InputError derives
        // from; otherwise bad input would end with status 1.
        err << "morlex: " << e.what() << "\n";
        return 2;
    } catch (const std::exception& e) {
        err << "morlex: " << e.what() << "\n";
        return 1;
    }
}

}  // namespace morlex
