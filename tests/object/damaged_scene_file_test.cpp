// Damaged scene files whose references do not fit: a slot given a target of
// the wrong kind, a patch that would free a block an entry still names,
// makers that no node references. Each is refused with its reason or loaded
// soundly, and nothing the load made outlives it unless the scene holds it.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "class_directory.h"
#include "molding_fixture.h"
#include "plugin/quarnel_morlex.h"
#include "scene_file.h"
#include "stdmat.h"

using namespace moldtest;

namespace {

std::vector<uint8_t> Reproducer(const char* name) {
    const auto file = std::filesystem::path(__FILE__).parent_path().parent_path() / "fuzz" / "regressions" /
                      "scene_file" / name;
    std::ifstream in(file, std::ios::binary);
    EXPECT_TRUE(in.good()) << file;
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Counts the animatables made between two probes that are still alive:
// handles are handed out in increasing order and never reused.
class AliveSince {
public:
    AliveSince() : first_(Handle()) {}
    int Count() const {
        const AnimHandle last = Handle();
        int n = 0;
        for (AnimHandle h = first_ + 1; h < last; ++h) n += Animatable::GetAnimByHandle(h) != nullptr;
        return n;
    }

private:
    static AnimHandle Handle() {
        Animatable probe;
        return Animatable::GetHandleByAnim(&probe);
    }
    AnimHandle first_;
};

// A scene file built chunk by chunk.
struct Chunk {
    uint16_t id;
    std::vector<uint8_t> data;
    std::vector<Chunk> children;

    static Chunk Words(uint16_t id, std::vector<int32_t> words) {
        Chunk c{id, {}, {}};
        for (int32_t w : words)
            for (int i = 0; i < 4; ++i) c.data.push_back((uint8_t)((uint32_t)w >> (8 * i)));
        return c;
    }
    static Chunk Of(uint16_t id, std::vector<Chunk> children) { return Chunk{id, {}, std::move(children)}; }

    void Write(std::vector<uint8_t>& out) const {
        const size_t at = out.size();
        out.resize(at + 6);
        if (children.empty()) out.insert(out.end(), data.begin(), data.end());
        for (const Chunk& c : children) c.Write(out);
        uint32_t len = (uint32_t)(out.size() - at) | (children.empty() ? 0u : 0x80000000u);
        out[at] = (uint8_t)id, out[at + 1] = (uint8_t)(id >> 8);
        for (int i = 0; i < 4; ++i) out[at + 2 + (size_t)i] = (uint8_t)(len >> (8 * i));
    }
};

Chunk Class(int32_t super, int32_t a, int32_t b = 0) { return Chunk::Words(0x2101, {super, a, b}); }
Chunk Refs(std::vector<int32_t> ids) { return Chunk::Words(0x2102, std::move(ids)); }
Chunk Block(int32_t owner, int32_t slot, int32_t id) { return Chunk::Words(0x2104, {owner, slot, id}); }
Chunk Entry(std::vector<Chunk> parts) { return Chunk::Of(0x2100, std::move(parts)); }

std::vector<uint8_t> SceneOf(std::vector<Chunk> entries) {
    std::vector<Chunk> all{Chunk::Words(0x2001, {0x46534E51, 1})};
    for (Chunk& e : entries) all.push_back(std::move(e));
    std::vector<uint8_t> out;
    Chunk::Of(0x2000, std::move(all)).Write(out);
    return out;
}

const int32_t kNode = BASENODE_CLASS_ID, kGeom = GEOMOBJECT_CLASS_ID, kBlock = PARAMETER_BLOCK2_CLASS_ID,
              kMtl = MATERIAL_CLASS_ID;
const int32_t kMoldA = (int32_t)QUARNEL_MOLDING_OBJECT_CLASS_ID.PartA();
const int32_t kMoldB = (int32_t)QUARNEL_MOLDING_OBJECT_CLASS_ID.PartB();

class DamagedSceneFile : public ::testing::Test {
protected:
    qnhost::Session session;
    void SetUp() override { ClassDirectory::Get().AddClass(GetQuarnelMoldingObjectDesc()); }
    void TearDown() override {
        session.Reset();
        ClassDirectory::Get().RemoveClass(GetQuarnelMoldingObjectDesc());
    }
};

TEST_F(DamagedSceneFile, ReferencesOfTheWrongKindAreRefusedAndEverythingMadeIsFreed) {
    struct Case {
        const char* file;
        const char* reason;
    };
    const Case cases[] = {
        // The molding object's block slot names a triangle object.
        {"scene_ref_wrong_type.qns", "holds a parameter block, the file names Editable Mesh"},
        // ... names a material, while a block entry names the object's own block.
        {"scene_ref_frees_block.qns", "holds a parameter block, the file names Standard"},
        // A Multi/Sub-Object material whose material slot names a mesh and
        // whose block slot names nothing.
        {"scene_multimtl_wrong_type.qns", "does not fit its slot: slot 1 of Multi/Sub-Object holds a parameter block, the file names nothing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        AliveSince since;
        qnhost::SceneLoadResult res = qnhost::LoadSceneFromBytes(Reproducer(c.file));
        EXPECT_FALSE(res.ok);
        EXPECT_NE(res.error.find(c.reason), std::string::npos) << res.error;
        EXPECT_TRUE(session.Nodes().empty());
        EXPECT_EQ(since.Count(), 0);
    }
}

TEST_F(DamagedSceneFile, SlotsKeepOnlyTargetsOfTheirKind) {
    // What the loader relies on: a maker refuses a target of the wrong kind
    // and the refusal changes nothing.
    auto* obj = new QuarnelMoldingObject();
    IParamBlock2* block = obj->ParamBlock;
    MultiMtl* multi = NewDefaultMultiMtl();
    Mtl* firstSlot = multi->GetSubMtl(0);
    TriObject* tri = CreateNewTriObject();
    StdMat2* mtl = NewDefaultStdMat();
    TriObject* nodeObject = CreateNewTriObject();
    INode* node = session.CreateNode(nodeObject, L"Node");
    struct Case {
        const char* what;
        ReferenceMaker* maker;
        int slot;
        ReferenceTarget* target;
        ReferenceTarget* kept;
    };
    const Case cases[] = {
        {"a mesh as the object's block", obj, 0, tri, block},
        {"a material as the object's block", obj, 0, mtl, block},
        {"a mesh as a sub-material", multi, 0, tri, firstSlot},
        {"a material as the material's block", multi, multi->NumSubMtls(), mtl, multi->GetParamBlock(0)},
        {"a material as a node's object", node, 0, mtl, nodeObject},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.maker->ReplaceReference(c.slot, c.target), REF_FAIL);
        EXPECT_EQ(c.maker->GetReference(c.slot), c.kept);
        EXPECT_FALSE(c.target->HasDependents());
        EXPECT_TRUE(c.kept->HasDependents());
    }
    // A target of the right kind still goes in.
    EXPECT_EQ(multi->ReplaceReference(0, mtl), REF_SUCCEED);
    EXPECT_EQ(multi->GetSubMtl(0), mtl);
    obj->DeleteMe();
    multi->DeleteMe();
    tri->DeleteMe();
}

TEST_F(DamagedSceneFile, MakersNoNodeReferencesAreFreedAtTheEndOfTheLoad) {
    // A triangle object alone: the file loads (it holds no node) and keeps nothing.
    {
        AliveSince since;
        qnhost::SceneLoadResult res = qnhost::LoadSceneFromBytes(Reproducer("scene_orphan_leak.qns"));
        EXPECT_TRUE(res.ok) << res.error;
        EXPECT_TRUE(res.nodes.empty());
        EXPECT_EQ(since.Count(), 0);
    }
    // Beside a node with its object and material, an unused mesh and an
    // unused material go: the load keeps what the same file without them
    // keeps.
    auto aliveAfterLoading = [this](std::vector<Chunk> entries) {
        AliveSince since;
        qnhost::SceneLoadResult res = qnhost::LoadSceneFromBytes(SceneOf(std::move(entries)));
        EXPECT_TRUE(res.ok) << res.error;
        EXPECT_EQ(res.nodes.size(), 1u);
        const int alive = since.Count();
        session.Reset();
        EXPECT_EQ(since.Count(), 0);
        return alive;
    };
    const int withoutOrphans = aliveAfterLoading({
        Entry({Class(kNode, 0), Refs({1, 2})}),
        Entry({Class(kGeom, 9)}),
        Entry({Class(kMtl, 2)}),
    });
    EXPECT_GE(withoutOrphans, 3);
    EXPECT_EQ(aliveAfterLoading({
                  Entry({Class(kNode, 0), Refs({1, 2})}),
                  Entry({Class(kGeom, 9)}),
                  Entry({Class(kMtl, 2)}),
                  Entry({Class(kGeom, 9)}),
                  Entry({Class(kMtl, 2)}),
              }),
              withoutOrphans);
}

TEST_F(DamagedSceneFile, ABlockReplacedByAnotherIsNotReachedAfterItGoes) {
    // The object's block slot names a second block of the same declaration
    // while entry 2 names the block the object made: the first block leaves
    // the slot and, held by nothing, is freed once the load is done, never
    // while an entry still names it.
    AliveSince since;
    qnhost::SceneLoadResult res = qnhost::LoadSceneFromBytes(SceneOf({
        Entry({Class(kNode, 0), Refs({1, -1})}),
        Entry({Class(kGeom, kMoldA, kMoldB), Refs({3})}),
        Entry({Class(kBlock, 0), Block(1, 0, 0)}),
        Entry({Class(kBlock, 0), Block(1, 7, 0)}),
    }));
    ASSERT_TRUE(res.ok) << res.error;
    ASSERT_EQ(res.nodes.size(), 1u);
    auto* obj = dynamic_cast<QuarnelMoldingObject*>(res.nodes[0]->GetObjectRef());
    ASSERT_NE(obj, nullptr);
    ASSERT_NE(obj->ParamBlock, nullptr);
    EXPECT_EQ(obj->ParamBlock->GetOwner(), obj);
    EXPECT_EQ(obj->ParamBlock->GetDesc()->ID, 0);
    // The scene holds everything that is left of the load.
    session.Reset();
    EXPECT_EQ(since.Count(), 0);
}

TEST_F(DamagedSceneFile, AReferenceLoopIsRefused) {
    // A Multi/Sub-Object material whose one slot names the material itself.
    AliveSince since;
    Chunk slots = Chunk::Of(0x2105, {Chunk::Words(0x0610, {1}), Chunk{0x0611, {0, 0}, {}}});
    qnhost::SceneLoadResult res = qnhost::LoadSceneFromBytes(SceneOf({
        Entry({Class(kNode, 0), Refs({-1, 1})}),
        Entry({Class(kMtl, 0x200), Refs({1, 2}), slots}),
        Entry({Class(kBlock, 0), Block(1, 1, 0)}),
    }));
    EXPECT_FALSE(res.ok);
    EXPECT_NE(res.error.find("a reference loop: slot 0 of Multi/Sub-Object names Multi/Sub-Object"), std::string::npos) << res.error;
    EXPECT_TRUE(session.Nodes().empty());
    EXPECT_EQ(since.Count(), 0);
}

}  // namespace
