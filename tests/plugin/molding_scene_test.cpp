// A scene with one molding object, made through the loaded module's class
// descriptor, saves to a file and loads back equal: the same class, the same
// saved block values, the same own chunks, the path node remapped.
#include <gtest/gtest.h>

#include <filesystem>

#include "chunkstream.h"
#include "iparamb2.h"
#include "plugin_module.h"
#include "scene_file.h"
#include "session.h"
#include "splshape.h"

namespace {

// Makes a molding object and a path node, saves the scene to a temporary file and loads it while
// the original is still in the session. With both in memory, the copy is compared directly with
// its source: first the bytes the object writes for itself, then the parameter block value by
// value. The comparison walks the block's descriptor, so a parameter added there is picked up
// without a change here.
const Class_ID kMoldingClass(0x82E71661, 0x787F389B);

// Runs the object's own Save into memory, so that two objects can be compared byte for byte
// without a file.
std::vector<uint8_t> OwnChunks(ReferenceMaker* m) {
    ChunkWriter w;
    EXPECT_EQ(m->Save(&w), IO_OK);
    return w.Bytes();
}

// Every saved parameter of the two blocks holds the same values; nodes are
// compared by name.
void ExpectSameSavedValues(IParamBlock2* a, IParamBlock2* b) {
    ParamBlockDesc2* d = a->GetDesc();
    // Both blocks must share one descriptor, since the ids and types read from it below are used
    // on both.
    ASSERT_EQ(d, b->GetDesc());
    for (int i = 0; i < d->Count(); ++i) {
        const ParamID id = d->IndextoID(i);
        const ParamDef& def = d->GetParamDef(id);
        // Transient parameters are not written to the file, so the copy need not agree on them.
        if (def.flags & P_TRANSIENT) continue;
        SCOPED_TRACE(id);
        const bool tab = is_tab(def.type);
        // A single value is treated as a table of one and read at index 0. For tables the counts
        // must match first, as the loop indexes both blocks up to n.
        const int n = tab ? a->Count(id) : 1;
        ASSERT_EQ(n, tab ? b->Count(id) : 1);
        for (int k = 0; k < n; ++k) {
            Interval iv;
            switch (base_type(def.type)) {
                case TYPE_INT: case TYPE_BOOL: case TYPE_INDEX: case TYPE_RADIOBTN_INDEX: {
                    int x = 0, y = 0;
                    a->GetValue(id, 0, x, iv, k), b->GetValue(id, 0, y, iv, k);
                    EXPECT_EQ(x, y);
                    break;
                }
                case TYPE_FLOAT: case TYPE_WORLD: case TYPE_ANGLE: case TYPE_PCNT_FRAC: {
                    float x = 0, y = 0;
                    a->GetValue(id, 0, x, iv, k), b->GetValue(id, 0, y, iv, k);
                    EXPECT_EQ(x, y);
                    break;
                }
                case TYPE_POINT3: {
                    Point3 x, y;
                    a->GetValue(id, 0, x, iv, k), b->GetValue(id, 0, y, iv, k);
                    EXPECT_EQ(x, y);
                    break;
                }
                case TYPE_INODE: {
                    INode* x = a->GetINode(id, 0, k);
                    INode* y = b->GetINode(id, 0, k);
                    // Both nodes must be null or both set; the assertion ends the comparison
                    // before a name is read through a null y.
                    ASSERT_EQ(x == nullptr, y == nullptr);
                    if (x) {
                        EXPECT_EQ(std::wstring(x->GetName()), std::wstring(y->GetName()));
                    }
                    break;
                }
                // Values of the remaining types are not compared; for their tables only the count
                // was checked.
                default: break;
            }
        }
    }
}

TEST(MoldingScene, OneMoldingObjectSavesAndLoadsBackEqual) {
    std::string error;
    auto module = qnhost::PluginModule::Load(QN_MODULE_PATH, &error);
    ASSERT_TRUE(module) << error;
    qnhost::Session session;  // emptied before the module unloads
    auto* obj = static_cast<Object*>(module->CreateInstance(GEOMOBJECT_CLASS_ID, kMoldingClass, FALSE));
    if (!obj) GTEST_SKIP() << "the module does not create molding objects yet";
    // The path is created before the molding, and the loaded nodes are expected in the same order,
    // path at 0 and molding at 1.
    INode* path = session.CreateNode(new SplineShape, L"Path");
    session.CreateNode(obj, L"Molding");
    IParamBlock2* pb = obj->GetParamBlock(0);
    ASSERT_NE(pb, nullptr);
    pb->SetValue(31, 0, 12.5f);  // "DummySize"
    pb->SetValue(10, 0, path);   // "Surface"

    // Through a file, loaded beside the original.
    const auto file =
        std::filesystem::temp_directory_path() / ("molding_scene_test_" + std::to_string(::getpid()) + ".qns");
    ASSERT_TRUE(qnhost::SaveScene(file.wstring().c_str(), &error)) << error;
    qnhost::SceneLoadResult res = qnhost::LoadScene(file.wstring().c_str());
    // Removed before the result is judged, so a failed load does not leave the file behind.
    std::filesystem::remove(file);
    ASSERT_TRUE(res.ok) << res.error;
    ASSERT_EQ(res.nodes.size(), 2u);
    INode* loadedPath = res.nodes[0];
    INode* loaded = res.nodes[1];
    EXPECT_EQ(std::wstring(loaded->GetName()), L"Molding");
    Object* copy = loaded->GetObjectRef();
    ASSERT_NE(copy, nullptr);
    // Were the copy the original itself, every comparison below would pass without proving
    // anything.
    ASSERT_NE(copy, obj);
    EXPECT_EQ(copy->ClassID(), kMoldingClass);
    EXPECT_EQ(OwnChunks(copy), OwnChunks(obj));
    IParamBlock2* cpb = copy->GetParamBlock(0);
    ASSERT_NE(cpb, nullptr);
    ASSERT_NE(cpb, pb);
    EXPECT_FLOAT_EQ(cpb->GetFloat(31), 12.5f);
    // Compared by pointer because the original path is also named Path: the comparison by name
    // below could not tell a link to the old node from one to the loaded node.
    EXPECT_EQ(cpb->GetINode(10), loadedPath);  // the copy's path is the loaded path node
    ExpectSameSavedValues(pb, cpb);
    session.Reset();
}

}  // namespace
