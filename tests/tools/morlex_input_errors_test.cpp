// Bad input to the driver: one line on stderr naming the file, the place and
// what is wrong, exit status 2, and nothing written.
#include "morlex_fixture.h"

#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;

// A small good scene: a two-knot path, a box source and one row.
json GoodScene() {
    // The edits passed to With index straight into this shape: two knots in spline 0, the source
    // "post" and row 0 with its params. Renaming or removing one of these changes what the cases
    // below test.
    return json::parse(R"({
      "path": {"splines": [{"knots": [{"position": [0, 0, 0]}, {"position": [50, 0, 0]}]}]},
      "sources": {"post": {"box": {"size": [2, 2, 8]}}},
      "rows": [{"source": "post", "params": {"Distribution": 1, "RepeatX": 4}}]
    })");
}

struct Case {
    const char* name;
    std::string scene;                      // text of scene.json; empty: no file at all
    std::vector<std::string> fragments;     // all of them appear in the error line
    // The default lets the cases that need no OBJ file leave this member out of their initializer.
    std::string objText = "";               // written as tile.obj when not empty
};

// Each call edits a freshly parsed scene, so no case sees another's change. Indexing a json object
// by a key it lacks adds that key, which is how an edit can introduce "handle" or a top-level
// "params". The result is dumped from a json value, so it is well-formed and the error must come
// from its content, not its syntax.
std::string With(const std::function<void(json&)>& edit) {
    json j = GoodScene();
    edit(j);
    return j.dump(2);
}

TEST(MorlexInputErrors, OneLineNamingFileAndPlaceAndNothingWritten) {
    const std::vector<Case> cases = {
        {"missing file", "", {"scene.json", "cannot be opened"}},
        {"broken JSON", "{\n  \"rows\": [\n    {\"source\": \"post\",, }\n  ]\n}", {"scene.json", "line 3, column", "not valid JSON"}},
        {"not an object", "[1, 2]", {"scene.json", "top level", "wants an object"}},
        {"unknown key", With([](json& j) { j["path"]["splines"][0]["knots"][1]["handle"] = 1; }),
         {"/path/splines/0/knots/1/handle", "is not a key"}},
        {"bezier knot without handles", With([](json& j) { j["path"]["splines"][0]["knots"][0]["type"] = "bezier"; }),
         {"/path/splines/0/knots/0", "needs \"in\" and \"out\""}},
        {"knot position of two numbers", With([](json& j) { j["path"]["splines"][0]["knots"][0]["position"] = {1, 2}; }),
         {"/path/splines/0/knots/0/position", "three numbers"}},
        {"row names a missing source", With([](json& j) { j["rows"][0]["source"] = "fence"; }),
         {"/rows/0/source", "\"fence\"", "does not define"}},
        {"unknown parameter", With([](json& j) { j["rows"][0]["params"]["Distrbution"] = 1; }),
         {"/rows/0/params/Distrbution", "not a parameter", "did you mean \"Distribution\""}},
        {"unnamed parameter", With([](json& j) { j["rows"][0]["params"][""] = 1; }),
         {"/rows/0/params/", "not a parameter"}},
        {"whole number wanted", With([](json& j) { j["rows"][0]["params"]["RepeatX"] = 2.5; }),
         {"/rows/0/params/RepeatX", "wants a whole number"}},
        {"bool wanted", With([](json& j) { j["rows"][0]["params"]["Weld"] = "yes"; }),
         {"/rows/0/params/Weld", "true or false"}},
        {"number wanted", With([](json& j) { j["rows"][0]["params"]["OffsetX"] = "3"; }),
         {"/rows/0/params/OffsetX", "wants a number"}},
        {"int above its range", With([](json& j) { j["rows"][0]["params"]["RepeatX"] = 10001; }),
         {"/rows/0/params/RepeatX", "from 0 to 10000", "10001"}},
        {"range of the row's control", With([](json& j) { j["rows"][0]["params"]["PivotAlign"] = 9; }),
         {"/rows/0/params/PivotAlign", "from 0 to 8"}},
        {"float below its range", With([](json& j) { j["rows"][0]["params"]["Length"] = -5; }),
         {"/rows/0/params/Length", "from -1 to"}},
        {"float beyond single precision", With([](json& j) { j["rows"][0]["params"]["Distance"] = 1e300; }),
         {"/rows/0/params/Distance", "single-precision"}},
        {"per-row parameter for the object", With([](json& j) { j["params"]["RepeatX"] = 3; }),
         {"/params/RepeatX", "per-row parameter"}},
        {"object parameter in a row", With([](json& j) { j["rows"][0]["params"]["MaterialType"] = 1; }),
         {"/rows/0/params/MaterialType", "whole object"}},
        {"node list set by hand", With([](json& j) { j["rows"][0]["params"]["NodeList"] = 0; }),
         {"/rows/0/params/NodeList", "set by the scene's rows"}},
        {"row linked to itself", With([](json& j) { j["rows"][0]["params"]["DistributionGeometry"] = 0; }),
         {"/rows/0/params/DistributionGeometry", "another row"}},
        {"box of zero size", With([](json& j) { j["sources"]["post"]["box"]["size"] = {2, 0, 8}; }),
         {"/sources/post/box/size/1", "above 0"}},
        {"two kinds of source", With([](json& j) { j["sources"]["post"]["obj"] = "tile.obj"; }),
         {"/sources/post", "exactly one of"}},
        {"missing OBJ file", With([](json& j) { j["sources"]["post"] = {{"obj", "nowhere.obj"}}; }),
         {"nowhere.obj", "cannot be opened"}},
        {"OBJ with a broken number", With([](json& j) { j["sources"]["post"] = {{"obj", "tile.obj"}}; }),
         {"tile.obj", "line 2", "\"1,5\" is not a number"}, "v 0 0 0\nv 1,5 0 0\nv 0 1 0\nf 1 2 3\n"},
        {"OBJ face past the vertices", With([](json& j) { j["sources"]["post"] = {{"obj", "tile.obj"}}; }),
         {"tile.obj", "line 4", "vertex 7 does not exist"}, "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 7\n"},
        {"OBJ face of two corners", With([](json& j) { j["sources"]["post"] = {{"obj", "tile.obj"}}; }),
         {"tile.obj", "line 3", "three corners"}, "v 0 0 0\nv 1 0 0\nf 1 2\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        morlextest::Folder dir;
        // An empty text writes no file, yet the run below is still given the path, which is what
        // makes the "missing file" case.
        if (!c.scene.empty()) dir.Write("scene.json", c.scene);
        if (!c.objText.empty()) dir.Write("tile.obj", c.objText);
        // Counted after the inputs are written, so it is 0 for the missing scene, 1 for a scene
        // alone and 2 with tile.obj. Counting earlier would take the inputs for output.
        const size_t before = dir.Files().size();
        // Asks for both a mesh and a saved scene, so the file count below covers either kind of
        // output being left behind.
        const auto r = morlextest::Run({dir.Path("scene.json"), "-o", dir.Path("out.obj"), "--save", dir.Path("out.qns")});
        EXPECT_EQ(r.status, 2);
        // One newline means the message is a single, terminated line; a second message or a usage
        // text after it would raise the count.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        // With a start position of 0, rfind can match only at the very beginning, so this tests
        // the prefix without searching the rest.
        EXPECT_EQ(r.err.rfind("morlex: ", 0), 0u) << r.err;
        for (const std::string& f : c.fragments) EXPECT_NE(r.err.find(f), std::string::npos) << f << " in: " << r.err;
        EXPECT_EQ(dir.Files().size(), before) << "something was written";
        EXPECT_TRUE(r.out.empty());
    }
}

TEST(MorlexInputErrors, BadCommandLinesAreRefusedWithTheUsage) {
    // In turn: a thread count of zero, one that is no number, an unknown quality word, an unknown
    // option, two scene files, a scene file together with --load, and an option without its value.
    const std::vector<std::vector<std::string>> lines = {
        {"--threads", "0"}, {"--threads", "x"}, {"--quality", "best"}, {"--frobnicate"},
        {"a.json", "b.json"}, {"a.json", "--load", "b.qns"}, {"-o"},
    };
    for (const auto& args : lines) {
        morlextest::Folder dir;
        std::vector<std::string> full = args;
        // Adds an output path inside the folder, so the check at the end has a definite file to
        // look for.
        full.insert(full.end(), {"-o", dir.Path("out.obj")});
        // The lone -o must stay last: appending another "-o" and a path would put arguments after
        // it, and the case would no longer be an option without a value.
        if (args == std::vector<std::string>{"-o"}) full = args;
        const auto r = morlextest::Run(full);
        EXPECT_EQ(r.status, 2) << args[0];
        EXPECT_NE(r.err.find("usage: morlex"), std::string::npos);
        EXPECT_FALSE(dir.Exists("out.obj"));
    }
}

TEST(MorlexInputErrors, DamagedSceneFileIsRefused) {
    morlextest::Folder dir;
    // The explicit length keeps the string's end from depending on a zero byte. The literal has 3
    // control bytes and 12 characters, 15 in all, so 16 also takes in its terminating zero; a
    // larger number would read past the literal.
    dir.Write("broken.qns", std::string("\x01\x02\x03 not a scene", 16));
    const auto r = morlextest::Run({"--load", dir.Path("broken.qns"), "-o", dir.Path("out.obj")});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("broken.qns"), std::string::npos);
    EXPECT_NE(r.err.find("cannot be loaded"), std::string::npos);
    EXPECT_FALSE(dir.Exists("out.obj"));
}

}  // namespace

namespace {

// Status 1 here, against 2 in the tests above: the command line and scene are good, and it is the
// writing that fails.
TEST(MorlexOutputs, AllOrNothingWhenOneCannotBeWritten) {
    morlextest::Folder dir;
    // No scene is named, so the built-in one is used. The folder "missing" is never created, so
    // the PNG cannot be opened for writing, while m.obj on its own could be.
    const auto r = morlextest::Run({"-o", dir.Path("m.obj"), "--png", dir.Path("missing/v.png")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot write"), std::string::npos) << r.err;
    // An empty folder shows that the mesh, though writable, was not left behind when the picture
    // failed.
    EXPECT_TRUE(dir.Files().empty());
}

}  // namespace
