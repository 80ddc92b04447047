// Scene files with a plug-in object: its class found through the class
// directory, its automatic parameter block loaded in place, the block's node
// references remapped to the loaded nodes, the object's own chunks, and the
// failures of its Save and of an unknown class.
#include <gtest/gtest.h>

#include "class_directory.h"
#include "iparamb2.h"
#include "scene_file.h"
#include "session.h"
#include "triobj.h"

namespace {

enum { pb_nodes = 1, pb_size = 2 };
// The loader creates the objects itself, so a test cannot set a member on them beforehand. This
// global reaches TestObj::Load instead, and the test that sets it has to reset it.
bool g_loadLeavesChunkOpen = false;
const Class_ID kTestObjClass(0x51AB0001, 0x51AB0002);

class TestObjDesc : public ClassDesc2 {
public:
    int IsPublic() override { return FALSE; }
    // Only declared here, as its body needs the complete TestObj, which itself uses this
    // descriptor.
    void* Create(BOOL loading) override;
    const MCHAR* ClassName() override { return L"TestObj"; }
    const MCHAR* NonLocalizedClassName() override { return L"TestObj"; }
    SClass_ID SuperClassID() override { return GEOMOBJECT_CLASS_ID; }
    Class_ID ClassID() override { return kTestObjClass; }
    const MCHAR* Category() override { return L""; }
};

// One descriptor for the whole process: AddClass, RemoveClass and the parameter block all need the
// same address.
TestObjDesc& Desc() {
    static TestObjDesc desc;
    return desc;
}

// The 0 after the flags is the reference slot that receives the automatic block, and it must match
// the index handled in TestObj::SetReference. The parameters form a variable argument list without
// type checks: p_end closes each parameter, and one more closes the list. The default size of 5
// lets a loaded 7.5 be told from a fresh block.
ParamBlockDesc2& BlockDesc() {
    static ParamBlockDesc2 pb(0, L"params", 0, &Desc(), P_AUTO_CONSTRUCT, 0,
                              pb_nodes, L"nodes", TYPE_INODE_TAB, 0, 0, 0, p_end,
                              pb_size, L"size", TYPE_FLOAT, 0, 0, p_default, 5.0f, p_end,
                              p_end);
    return pb;
}

class TestObj : public GeomObject {
public:
    IParamBlock2* pblock = nullptr;
    int tag = 0;
    bool failSave = false;
    int loads = 0;

    TestObj() {
        // The block descriptor attaches itself to the class descriptor when first built, so it has
        // to exist before the next line asks for the automatic blocks. Without it pblock would
        // stay null.
        BlockDesc();
        Desc().MakeAutoParamBlocks(this);
    }
    Class_ID ClassID() override { return kTestObjClass; }
    void GetClassName(MSTR& s, bool) const override { s = L"TestObj"; }
    ObjectState Eval(TimeValue) override { return ObjectState(this); }
    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int i) override { return i == 0 ? pblock : nullptr; }
    void SetReference(int i, RefTargetHandle r) override {
        if (i == 0) pblock = static_cast<IParamBlock2*>(r);
    }
    IOResult Save(ISave* s) override {
        // Fails before a chunk is opened, so the error comes from the return value and not from an
        // unfinished chunk.
        if (failSave) return IO_ERROR;
        s->BeginChunk(0x0010);
        ULONG n = 0;
        IOResult r = s->Write(&tag, 4, &n);
        s->EndChunk();
        return r;
    }
    // Reads chunks until IO_END and treats any other stop as an error. A chunk with another id is
    // closed unread, which skips it. With the global flag set, it opens one chunk and reports
    // success without closing it.
    IOResult Load(ILoad* l) override {
        ++loads;
        if (g_loadLeavesChunkOpen) return l->OpenChunk() == IO_OK ? IO_OK : IO_ERROR;
        IOResult r;
        while ((r = l->OpenChunk()) == IO_OK) {
            ULONG n = 0;
            if (l->CurChunkID() == 0x0010 && l->Read(&tag, 4, &n) != IO_OK) return IO_ERROR;
            if (l->CloseChunk() != IO_OK) return IO_ERROR;
        }
        return r == IO_END ? IO_OK : IO_ERROR;
    }
};

// A void* carries no type, so the object is converted to Object* first; that keeps the address
// right for a caller that reads it back as an Object. The loading flag is ignored, so an object
// made for loading already has its block.
void* TestObjDesc::Create(BOOL) { return static_cast<Object*>(new TestObj); }

class ScenePluginObject : public ::testing::Test {
protected:
    void SetUp() override { ClassDirectory::Get().AddClass(&Desc()); }
    void TearDown() override { ClassDirectory::Get().RemoveClass(&Desc()); }
    qnhost::Session session;

    // Creates nodes A, B and Obj and returns the saved bytes. The pointer given through made
    // belongs to the scene and is valid until the session is reset.
    std::vector<uint8_t> SaveThree(TestObj** made = nullptr) {
        INode* a = session.CreateNode(CreateNewTriObject(), L"A");
        INode* b = session.CreateNode(CreateNewTriObject(), L"B");
        auto* obj = new TestObj;
        obj->tag = 42;
        obj->pblock->SetValue(pb_size, 0, 7.5f);
        // B appears twice and before A, so the loaded list has to keep both duplicates and order.
        INode* nodes[] = {b, a, b};
        obj->pblock->Append(pb_nodes, 3, nodes);
        session.CreateNode(obj, L"Obj");
        if (made) *made = obj;
        std::vector<uint8_t> bytes;
        std::string error;
        EXPECT_TRUE(qnhost::SaveSceneToBytes(bytes, &error)) << error;
        return bytes;
    }
};

TEST_F(ScenePluginObject, ObjectBlockAndNodeReferencesRoundTrip) {
    std::vector<uint8_t> bytes = SaveThree();
    session.Reset();
    qnhost::SceneLoadResult res = qnhost::LoadSceneFromBytes(bytes);
    ASSERT_TRUE(res.ok) << res.error;
    INode* a = session.FindNode(L"A");
    INode* b = session.FindNode(L"B");
    INode* n = session.FindNode(L"Obj");
    ASSERT_TRUE(a && b && n);
    auto* obj = dynamic_cast<TestObj*>(n->GetObjectRef());
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(obj->tag, 42);
    // The loader must call the object's Load exactly once, even though its block is loaded as
    // well.
    EXPECT_EQ(obj->loads, 1);
    ASSERT_NE(obj->pblock, nullptr);
    // The automatic block of the new object was loaded in place.
    EXPECT_EQ(obj->pblock->GetDesc(), &BlockDesc());
    EXPECT_EQ(obj->pblock->GetOwner(), obj);
    EXPECT_FLOAT_EQ(obj->pblock->GetFloat(pb_size), 7.5f);
    ASSERT_EQ(obj->pblock->Count(pb_nodes), 3);
    EXPECT_EQ(obj->pblock->GetINode(pb_nodes, 0, 0), b);
    EXPECT_EQ(obj->pblock->GetINode(pb_nodes, 0, 1), a);
    EXPECT_EQ(obj->pblock->GetINode(pb_nodes, 0, 2), b);
    // The loaded block is a real dependent of the loaded nodes.
    bool depends = false;
    // Holding the right pointer is not enough: the block must also be listed as a dependent of the
    // node, or it would not hear of the node's deletion.
    for (ReferenceMaker* d : a->GetDependents()) depends = depends || d == obj->pblock;
    EXPECT_TRUE(depends);
}

// Covers two refused saves and one refused load. The good bytes are taken first, while the class
// is known and Save still works, so the load at the end fails only because the class is missing.
TEST_F(ScenePluginObject, FailingSaveAndUnknownClassAreReported) {
    TestObj* obj = nullptr;
    std::vector<uint8_t> bytes = SaveThree(&obj);
    obj->failSave = true;
    std::vector<uint8_t> none;
    std::string error;
    EXPECT_FALSE(qnhost::SaveSceneToBytes(none, &error));
    EXPECT_NE(error.find("TestObj"), std::string::npos) << error;
    // A failed save must not hand out the part it had already written.
    EXPECT_TRUE(none.empty());

    // A class the host could not create again is not saved.
    obj->failSave = false;
    // The object still exists and can save itself, but the directory no longer knows its class, so
    // the host could not create it on loading.
    ClassDirectory::Get().RemoveClass(&Desc());
    EXPECT_FALSE(qnhost::SaveSceneToBytes(none, &error));
    EXPECT_NE(error.find("does not know its class"), std::string::npos) << error;

    session.Reset();
    qnhost::SceneLoadResult res = qnhost::LoadSceneFromBytes(bytes);
    EXPECT_FALSE(res.ok);
    EXPECT_NE(res.error.find("unknown class"), std::string::npos) << res.error;
    EXPECT_TRUE(session.Nodes().empty());
}

TEST_F(ScenePluginObject, ALoadThatLeavesChunksOpenIsRefused) {
    std::vector<uint8_t> bytes = SaveThree();
    session.Reset();
    // The flag is set only around this one load and cleared before the checks, so no other test
    // runs with it.
    g_loadLeavesChunkOpen = true;
    qnhost::SceneLoadResult res = qnhost::LoadSceneFromBytes(bytes);
    g_loadLeavesChunkOpen = false;
    EXPECT_FALSE(res.ok);
    EXPECT_NE(res.error.find("left its chunks open"), std::string::npos) << res.error;
    EXPECT_TRUE(session.Nodes().empty());
}

}  // namespace
