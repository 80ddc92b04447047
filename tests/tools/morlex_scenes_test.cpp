// Scenes through the driver and the loaded module: the README's example file
// is the built-in scene; a scene built from a description, saved, loaded
// back and built again gives the same mesh; the thread count changes nothing.
#include "morlex_fixture.h"

#include <cmath>

#include "tools/morlex/obj_reader.h"

namespace {

const std::string kExampleFile = std::string(QN_SOURCE_DIR) + "/tools/morlex/examples/example.json";

TEST(MorlexScenes, ExampleFileIsTheBuiltInScene) {
    morlextest::Folder dir;
    const auto builtIn = morlextest::Run({"-o", dir.Path("a.obj")});
    const auto file = morlextest::Run({kExampleFile, "-o", dir.Path("b.obj")});
    ASSERT_EQ(builtIn.status, 0) << builtIn.err;
    ASSERT_EQ(file.status, 0) << file.err;
    EXPECT_EQ(dir.Read("a.obj"), dir.Read("b.obj"));
    EXPECT_NE(builtIn.out.find("wrote " + dir.Path("a.obj")), std::string::npos);

    const morlex::ObjMesh m = morlex::ReadObjText(dir.Read("a.obj"), "a.obj");
    if (m.mesh.numFaces == 0) GTEST_SKIP() << "the object builds no mesh yet";
    // The moulding and the posts follow the 100 x 60 path: everything lies
    // near it, nothing is NaN, and both rows' material groups are there.
    Mesh mesh = m.mesh;
    const Box3 b = mesh.getBoundingBox();
    for (int i = 0; i < mesh.numVerts; ++i) ASSERT_TRUE(std::isfinite(mesh.verts[i].x + mesh.verts[i].y + mesh.verts[i].z));
    EXPECT_GT(b.pmin.x, -10);
    EXPECT_LT(b.pmax.x, 110);
    EXPECT_GT(b.pmin.y, -10);
    EXPECT_LT(b.pmax.y, 70);
    EXPECT_GE(m.materialNames.size(), 2u);
}

TEST(MorlexScenes, SavedSceneLoadsBackToTheSameMesh) {
    for (const char* quality : {"viewport", "render"}) {
        SCOPED_TRACE(quality);
        morlextest::Folder dir;
        const auto built = morlextest::Run({kExampleFile, "--quality", quality, "-o", dir.Path("built.obj"), "--save",
                                            dir.Path("scene.qns")});
        ASSERT_EQ(built.status, 0) << built.err;
        ASSERT_TRUE(dir.Exists("scene.qns"));
        const auto loaded = morlextest::Run({"--load", dir.Path("scene.qns"), "--quality", quality, "-o", dir.Path("loaded.obj")});
        ASSERT_EQ(loaded.status, 0) << loaded.err;
        EXPECT_EQ(dir.Read("built.obj"), dir.Read("loaded.obj"));
    }
}

TEST(MorlexScenes, ThreadCountChangesNothing) {
    morlextest::Folder dir;
    ASSERT_EQ(morlextest::Run({"--threads", "1", "-o", dir.Path("one.obj")}).status, 0);
    ASSERT_EQ(morlextest::Run({"--threads", "7", "-o", dir.Path("seven.obj")}).status, 0);
    EXPECT_EQ(dir.Read("one.obj"), dir.Read("seven.obj"));
}

TEST(MorlexScenes, SceneWithoutPathWarnsPerRowAndWritesTheEmptyResult) {
    morlextest::Folder dir;
    dir.Write("s.json", R"({"sources": {"post": {"box": {"size": [1, 1, 1]}}}, "rows": [{"source": "post"}]})");
    const auto r = morlextest::Run({dir.Path("s.json"), "-o", dir.Path("out.obj")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("warning: row 0 (\"post\") built nothing"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("warning: the scene built no geometry"), std::string::npos);
    EXPECT_TRUE(dir.Exists("out.obj"));
}

}  // namespace
