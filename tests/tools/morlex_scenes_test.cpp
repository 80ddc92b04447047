// Scenes through the driver and the loaded module: the README's example file
// is the built-in scene; a scene built from a description, saved, loaded
// back and built again gives the same mesh; the thread count changes
// nothing; the picture and the material file come with the mesh.
#include "morlex_fixture.h"

#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "tools/morlex/obj_reader.h"

namespace {

const std::string kExampleFile = std::string(QN_SOURCE_DIR) + "/tools/morlex/examples/example.json";

// Runs the driver in a folder of its own writing m.obj; answers the OBJ text.
std::string RunToObj(morlextest::Folder& dir, std::vector<std::string> args, morlextest::RunResult* result = nullptr) {
    args.insert(args.end(), {"-o", dir.Path("m.obj")});
    const morlextest::RunResult r = morlextest::Run(args);
    EXPECT_EQ(r.status, 0) << r.err;
    if (result) *result = r;
    return dir.Read("m.obj");
}

TEST(MorlexScenes, ExampleFileIsTheBuiltInScene) {
    morlextest::Folder a, b;
    morlextest::RunResult builtIn;
    const std::string text = RunToObj(a, {}, &builtIn);
    EXPECT_EQ(text, RunToObj(b, {kExampleFile}));
    EXPECT_NE(builtIn.out.find("wrote " + a.Path("m.obj")), std::string::npos);
    EXPECT_NE(text.find("mtllib m.mtl\n"), std::string::npos);
    EXPECT_EQ(a.Read("m.mtl"), b.Read("m.mtl"));

    const morlex::ObjMesh m = morlex::ReadObjText(text, "m.obj");
    ASSERT_GT(m.mesh.numFaces, 0);
    // The moulding and the posts follow the 100 x 60 path: everything lies
    // near it, nothing is NaN, and both rows' material groups are there.
    Mesh mesh = m.mesh;
    const Box3 box = mesh.getBoundingBox();
    for (int i = 0; i < mesh.numVerts; ++i) ASSERT_TRUE(std::isfinite(mesh.verts[i].x + mesh.verts[i].y + mesh.verts[i].z));
    EXPECT_GT(box.pmin.x, -10);
    EXPECT_LT(box.pmax.x, 110);
    EXPECT_GT(box.pmin.y, -10);
    EXPECT_LT(box.pmax.y, 70);
    EXPECT_GE(m.materialNames.size(), 2u);
    EXPECT_TRUE(builtIn.err.empty()) << builtIn.err;
}

// The README shows the example file as it is.
TEST(MorlexScenes, ReadmeShowsTheExampleFile) {
    std::ifstream readme(std::string(QN_SOURCE_DIR) + "/README.md");
    std::stringstream text;
    text << readme.rdbuf();
    const std::string s = text.str();
    const size_t start = s.find("```json\n");
    ASSERT_NE(start, std::string::npos);
    const size_t end = s.find("```", start + 8);
    ASSERT_NE(end, std::string::npos);
    std::ifstream file(kExampleFile);
    EXPECT_EQ(nlohmann::json::parse(s.substr(start + 8, end - start - 8)), nlohmann::json::parse(file));
}

TEST(MorlexScenes, SavedSceneLoadsBackToTheSameMesh) {
    for (const char* quality : {"viewport", "render"}) {
        SCOPED_TRACE(quality);
        morlextest::Folder a, b;
        const std::string built = RunToObj(a, {kExampleFile, "--quality", quality, "--save", a.Path("scene.qns")});
        ASSERT_TRUE(a.Exists("scene.qns"));
        EXPECT_EQ(built, RunToObj(b, {"--load", a.Path("scene.qns"), "--quality", quality}));
    }
}

TEST(MorlexScenes, ThreadCountChangesNothing) {
    morlextest::Folder a, b;
    EXPECT_EQ(RunToObj(a, {"--threads", "1"}), RunToObj(b, {"--threads", "7"}));
}

TEST(MorlexScenes, SceneWithoutPathWarnsPerRowAndWritesTheEmptyResult) {
    morlextest::Folder dir;
    dir.Write("s.json", R"({"sources": {"post": {"box": {"size": [1, 1, 1]}}}, "rows": [{"source": "post"}]})");
    morlextest::RunResult r;
    RunToObj(dir, {dir.Path("s.json")}, &r);
    EXPECT_NE(r.err.find("warning: row 0 (\"post\") built nothing"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("warning: the scene built no geometry"), std::string::npos);
    EXPECT_TRUE(dir.Exists("m.obj"));
}

// A row whose source has no faces is named with its reason; the row that
// builds still gives its geometry.
TEST(MorlexScenes, RowsThatBuildNothingAreNamedWithTheReason) {
    morlextest::Folder dir;
    dir.Write("points.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\n");
    dir.Write("s.json", R"({
      "path": {"splines": [{"knots": [{"position": [0, 0, 0]}, {"position": [30, 0, 0]}]}]},
      "sources": {"points": {"obj": "points.obj"}, "post": {"box": {"size": [1, 1, 1]}}},
      "rows": [{"source": "points", "params": {"Distribution": 1}},
               {"source": "post", "params": {"Distribution": 1, "Filling": 2, "RepeatX": 5}}]
    })");
    morlextest::RunResult r;
    const morlex::ObjMesh m = morlex::ReadObjText(RunToObj(dir, {dir.Path("s.json")}, &r), "m.obj");
    EXPECT_GT(m.mesh.numFaces, 0);
    EXPECT_NE(r.err.find("row 0 (\"points\") built nothing: its source gives no mesh with faces"), std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find("row 1"), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

TEST(MorlexScenes, PictureOfTheSizeAskedFor) {
    for (const char* view : {"top", "front", "persp"}) {
        SCOPED_TRACE(view);
        morlextest::Folder dir;
        RunToObj(dir, {"--png", dir.Path("v.png"), "--view", view, "--size", "96x64"});
        int w = 0, h = 0, n = 0;
        unsigned char* data = stbi_load(dir.Path("v.png").c_str(), &w, &h, &n, 3);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(w, 96);
        EXPECT_EQ(h, 64);
        stbi_image_free(data);
    }
}

}  // namespace
