// Saving and loading a parameter block: saved values and keys come back,
// transient ones start from their defaults, references are patched through
// the scene's IDs, and damaged chunks are refused without a crash.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <random>

#include "chunkstream.h"
#include "hold.h"
#include "paramblock_fixture.h"

using namespace pbtest;

namespace {

constexpr USHORT kBlockChunk = 0x2100;

// A scene of nodes numbered 1..n, as the scene writer numbers its targets.
struct Scene {
    std::vector<INode*> nodes;
    explicit Scene(int n) {
        for (int i = 0; i < n; ++i) nodes.push_back(new INode());
    }
    ~Scene() {
        for (INode* n : nodes) n->DeleteMe();
    }
    // IDs are one-based: nodes[0] is 1. A null or a foreign pointer gives -1, which ByID turns
    // back into null.
    int IDOf(void* p) const {
        for (size_t i = 0; i < nodes.size(); ++i)
            if (nodes[i] == p) return (int)i + 1;
        return -1;
    }
    // The range check matters for damaged input: 0, a negative ID or one past the last node
    // answers null instead of reading outside the vector.
    void* ByID(int id) const { return id >= 1 && id <= (int)nodes.size() ? nodes[(size_t)id - 1] : nullptr; }
};

std::vector<uint8_t> SaveBlock(IParamBlock2* pb, const Scene& scene) {
    // The resolver is set before Save, since the block may ask for a target's ID as it writes. The
    // bytes are taken after the outer chunk is closed, so that it is complete.
    ChunkWriter w;
    w.SetRefIDResolver([&](void* p) { return scene.IDOf(p); });
    w.BeginChunk(kBlockChunk);
    EXPECT_EQ(pb->Save(&w), IO_OK);
    w.EndChunk();
    EXPECT_TRUE(w.Ok()) << w.Error();
    return w.Bytes();
}

// Loads the bytes into pb the way a scene loader does; answers the load's result.
IOResult LoadBlock(IParamBlock2* pb, const std::vector<uint8_t>& bytes, const Scene& scene) {
    // Load runs inside an open chunk, CloseChunk follows even when Load failed, and FinishLoad
    // runs only after both went well. Failed() is asked once more at the end, so an error during
    // FinishLoad also becomes IO_ERROR.
    ChunkReader r(bytes);
    r.SetRefResolver([&](int id) { return scene.ByID(id); });
    IOResult res = r.OpenChunk();
    // Empty input has no chunk to open; any answer but IO_OK becomes IO_ERROR, which the
    // truncation test counts.
    if (res != IO_OK) return IO_ERROR;
    res = pb->Load(&r);
    if (r.CloseChunk() != IO_OK) res = IO_ERROR;
    if (res == IO_OK && !r.Failed()) r.FinishLoad();
    return r.Failed() ? IO_ERROR : res;
}

using ParamBlock2IO = BlockTest;

TEST_F(ParamBlock2IO, SavedValuesComeBackAndTransientOnesStartFromDefaults) {
    Scene scene(3);
    // Saved parameters.
    pb->SetValue(pt_length, 0, 8.0f);
    AnimateOn();
    // Writing at 4800 with animation on also keys the old value at 0. The curve runs from 8 to 16,
    // so the copy must read 8 + (16 - 8) / 2 = 12 at 2400.
    pb->SetValue(pt_length, 4800, 16.0f);
    AnimateOff();
    pb->SetValue(pt_count, 0, 42);
    pb->SetValue(pt_color, 0, Color(0.25f, 0.5f, 0.75f));
    pb->SetValue(pt_label, 0, L"Caf\u00e9");
    pb->SetValue(pt_surface, 0, scene.nodes[2]);
    // The null sits in the middle, so a loader that dropped empty entries would shift the third
    // node to index 1 and be caught.
    INode* list[] = {scene.nodes[0], nullptr, scene.nodes[1]};
    pb->Append(pt_nodes, 3, list);
    pb->SetCount(pt_lengths, 3);
    pb->SetValue(pt_lengths, 0, 6.5f, 2);
    const MCHAR* names[] = {L"a", L""};
    pb->Append(pt_names, 2, names);
    Point3 sizes[] = {Point3(1, 2, 3)};
    pb->Append(pt_sizes, 1, sizes);
    // Transient parameters.
    pb->SetValue(pt_flag, 0, FALSE);
    pb->SetValue(pt_choice, 0, 0);
    pb->SetCount(pt_temp, 5);
    pb->SetValue(pt_temp, 0, 99, 0);

    auto bytes = SaveBlock(pb, scene);
    IParamBlock2* back = CreateParameterBlock2(&Block(), nullptr);
    ASSERT_EQ(LoadBlock(back, bytes, scene), IO_OK);

    EXPECT_FLOAT_EQ(back->GetFloat(pt_length, 0), 8.0f);
    EXPECT_FLOAT_EQ(back->GetFloat(pt_length, 2400), 12.0f);
    EXPECT_EQ(back->NumKeys(pt_length), 2);
    EXPECT_EQ(back->GetInt(pt_count), 42);
    EXPECT_EQ(back->GetColor(pt_color), Color(0.25f, 0.5f, 0.75f));
    EXPECT_STREQ(back->GetStr(pt_label), L"Caf\u00e9");
    EXPECT_EQ(back->GetINode(pt_surface), scene.nodes[2]);
    ASSERT_EQ(back->Count(pt_nodes), 3);
    EXPECT_EQ(back->GetINode(pt_nodes, 0, 0), scene.nodes[0]);
    EXPECT_EQ(back->GetINode(pt_nodes, 0, 1), nullptr);
    EXPECT_EQ(back->GetINode(pt_nodes, 0, 2), scene.nodes[1]);
    EXPECT_TRUE(scene.nodes[0]->DependsOn(back));  // a real reference, not just a pointer
    ASSERT_EQ(back->Count(pt_lengths), 3);
    EXPECT_FLOAT_EQ(back->GetFloat(pt_lengths, 0, 2), 6.5f);
    EXPECT_FLOAT_EQ(back->GetFloat(pt_lengths, 0, 0), 3.0f);
    ASSERT_EQ(back->Count(pt_names), 2);
    EXPECT_STREQ(back->GetStr(pt_names, 0, 0), L"a");
    EXPECT_EQ(back->GetPoint3(pt_sizes, 0, 0), Point3(1, 2, 3));
    // Transient: declared defaults, the table at its declared size.
    EXPECT_EQ(back->GetInt(pt_flag), TRUE);
    EXPECT_EQ(back->GetInt(pt_choice), 1);
    ASSERT_EQ(back->Count(pt_temp), 1);
    EXPECT_EQ(back->GetInt(pt_temp, 0, 0), 7);
    back->DeleteMe();
}

TEST_F(ParamBlock2IO, LoadReplacesWhatTheBlockHeld) {
    Scene scene(1);
    auto bytes = SaveBlock(pb, scene);  // all defaults
    IParamBlock2* other = CreateParameterBlock2(&Block(), nullptr);
    Accessor().pb = other;  // the shared accessor looks at this block now
    INode* one[] = {scene.nodes[0]};
    // These three edits differ from what the bytes hold, so the load must shrink the tables to 0
    // and 2 entries and set the flag back, not merge.
    other->Append(pt_nodes, 1, one);
    other->SetValue(pt_flag, 0, FALSE);
    other->SetCount(pt_lengths, 7);
    ASSERT_EQ(LoadBlock(other, bytes, scene), IO_OK);
    EXPECT_EQ(other->Count(pt_nodes), 0);
    EXPECT_FALSE(scene.nodes[0]->DependsOn(other));
    EXPECT_EQ(other->GetInt(pt_flag), TRUE);
    EXPECT_EQ(other->Count(pt_lengths), 2);
    other->DeleteMe();
    // other is deleted, so the shared accessor gets the fixture's block back before anything can
    // call it.
    Accessor().pb = pb;
}

TEST_F(ParamBlock2IO, ParametersTheBlockDoesNotKnowAreSkipped) {
    // An older or newer declaration: 1 is an int here and a float there, 2 is
    // only here, 3 is the same in both.
    TestClassDesc cd;
    // Parameter 2 sits between the two shared ones, so a reader that stopped at the first unknown
    // ID would miss table 3.
    ParamBlockDesc2 writer(1, _T("v2"), 0, &cd, 0,
                           1, _T("a"), TYPE_INT, 0, 0, p_default, 5, p_end,
                           2, _T("b"), TYPE_INT, 0, 0, p_end,
                           3, _T("c"), TYPE_FLOAT_TAB, 0, 0, 0, p_end,
                           p_end);
    ParamBlockDesc2 reader(1, _T("v1"), 0, &cd, 0,
                           1, _T("a"), TYPE_FLOAT, 0, 0, p_default, 0.5f, p_end,
                           3, _T("c"), TYPE_FLOAT_TAB, 0, 0, 0, p_end,
                           p_end);
    Scene scene(0);
    IParamBlock2* w = CreateParameterBlock2(&writer, nullptr);
    w->SetValue(1, 0, 9);
    w->SetValue(2, 0, 9);
    float vals[] = {1.5f, 2.5f};
    w->Append(3, 2, vals);
    auto bytes = SaveBlock(w, scene);
    w->DeleteMe();
    IParamBlock2* r = CreateParameterBlock2(&reader, nullptr);
    // The stored 9 is an int and is not turned into 9.0; the changed type and the unknown ID still
    // count as a good load.
    ASSERT_EQ(LoadBlock(r, bytes, scene), IO_OK);
    EXPECT_FLOAT_EQ(r->GetFloat(1), 0.5f);  // a changed type keeps the default
    ASSERT_EQ(r->Count(3), 2);
    EXPECT_FLOAT_EQ(r->GetFloat(3, 0, 1), 2.5f);
    r->DeleteMe();
}

// A saved block with references, keys and strings, for the damage tests.
std::vector<uint8_t> SavedSample(IParamBlock2* pb, const Scene& scene) {
    INode* two[] = {scene.nodes[0], scene.nodes[1]};
    pb->Append(pt_nodes, 2, two);
    AnimateOn();
    pb->SetValue(pt_lengths, 4800, 1.0f, 1);
    AnimateOff();
    pb->SetValue(pt_label, 0, L"label");
    const MCHAR* names[] = {L"x", L"yz"};
    pb->Append(pt_names, 2, names);
    return SaveBlock(pb, scene);
}

TEST_F(ParamBlock2IO, EveryTruncationIsRefusedWithoutACrash) {
    Scene scene(2);
    auto good = SavedSample(pb, scene);
    int refused = 0;
    // Lengths run from 0 to one byte short of the whole, and each must be refused, hence the final
    // count equals good.size(). The full sample is not among them.
    for (size_t len = 0; len < good.size(); ++len) {
        std::vector<uint8_t> cut(good.begin(), good.begin() + (std::ptrdiff_t)len);
        IParamBlock2* b = CreateParameterBlock2(&Block(), nullptr);
        if (LoadBlock(b, cut, scene) == IO_ERROR) ++refused;
        // Whatever happened, the block answers sensibly.
        EXPECT_LE(b->Count(pt_nodes), 2);
        b->DeleteMe();
    }
    EXPECT_EQ(refused, (int)good.size());
}

TEST_F(ParamBlock2IO, CorruptedBytesNeverCrashTheLoad) {
    Scene scene(2);
    auto good = SavedSample(pb, scene);
    std::mt19937 rng(11);
    for (int trial = 0; trial < 1500; ++trial) {
        auto bad = good;
        int flips = 1 + (int)(rng() % 3);
        // Each flip turns one random bit. Two flips can hit the same bit and cancel, and a change
        // may leave a valid block, so IO_OK is as acceptable as IO_ERROR.
        for (int k = 0; k < flips; ++k) bad[rng() % bad.size()] ^= (uint8_t)(1u << (rng() % 8));
        IParamBlock2* b = CreateParameterBlock2(&Block(), nullptr);
        IOResult res = LoadBlock(b, bad, scene);
        EXPECT_TRUE(res == IO_OK || res == IO_ERROR);
        // Whatever was read, every entry reads back and references are real.
        for (int i = 0; i < b->Count(pt_nodes); ++i) {
            INode* n = b->GetINode(pt_nodes, 0, i);
            EXPECT_TRUE(n == nullptr || n == scene.nodes[0] || n == scene.nodes[1]);
        }
        // 2400 falls between the keys at 0 and 4800, so the read of a keyed entry interpolates and
        // a NaN in either key would show.
        for (int i = 0; i < b->Count(pt_lengths); ++i) EXPECT_FALSE(std::isnan(b->GetFloat(pt_lengths, 2400, i)));
        b->DeleteMe();
    }
}

TEST_F(ParamBlock2IO, DamagedChunksAreRefused) {
    // Hand-made block chunks: a value of the wrong size, keys whose count
    // does not match, a string of odd length.
    struct Case { const char* what; std::vector<uint8_t> payload; USHORT chunk; ParamID id; int type; };
    auto f4 = std::vector<uint8_t>{0, 0, 0x80, 0x3f};
    // The first two payloads are three and five bytes, on either side of the four a float takes,
    // so the size check has to be exact and not a minimum.
    const Case cases[] = {
        {"short float", {0, 0, 0x80}, 0x0021, pt_length, TYPE_FLOAT},
        {"long float", {0, 0, 0x80, 0x3f, 0}, 0x0021, pt_length, TYPE_FLOAT},
        {"key count too large", {5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x3f}, 0x0023, pt_length, TYPE_FLOAT},
        {"key bytes ragged", {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80}, 0x0023, pt_length, TYPE_FLOAT},
        {"odd string", {'a', 0, 'b'}, 0x0022, pt_label, TYPE_STRING},
        {"short reference", {1, 0}, 0x0024, pt_surface, TYPE_INODE},
    };
    Scene scene(1);
    for (const Case& c : cases) {
        ChunkWriter w;
        w.BeginChunk(kBlockChunk);
        // Chunks 0x0011 and 0x0020 are siblings inside 0x0010: the ten-byte head is closed before
        // the value part opens. The four EndChunk calls after the payload close the case's chunk,
        // 0x0020, 0x0010 and the block, innermost first.
        w.BeginChunk(0x0010);
        w.BeginChunk(0x0011);
        // The casts keep one byte each of ID and type, so a case whose ID or type is above 255
        // would not fit this head.
        uint8_t head[10] = {(uint8_t)c.id, 0, (uint8_t)c.type, 0, 0, 0, 1, 0, 0, 0};
        ULONG n;
        w.Write(head, 10, &n);
        w.EndChunk();
        w.BeginChunk(0x0020);
        w.BeginChunk(c.chunk);
        w.Write(c.payload.data(), (ULONG)c.payload.size(), &n);
        w.EndChunk();
        w.EndChunk();
        w.EndChunk();
        w.EndChunk();
        // Makes sure the writer had no trouble; otherwise the refusal below could come from badly
        // written bytes and not from the payload.
        ASSERT_TRUE(w.Ok());
        IParamBlock2* b = CreateParameterBlock2(&Block(), nullptr);
        EXPECT_EQ(LoadBlock(b, w.Bytes(), scene), IO_ERROR) << c.what;
        b->DeleteMe();
    }
}

TEST_F(ParamBlock2IO, NonFiniteNumbersKeepTheDefault) {
    ChunkWriter w;
    w.BeginChunk(kBlockChunk);
    w.BeginChunk(0x0010);
    w.BeginChunk(0x0011);
    uint8_t head[10] = {(uint8_t)pt_length, 0, TYPE_FLOAT, 0, 0, 0, 1, 0, 0, 0};
    ULONG n;
    w.Write(head, 10, &n);
    w.EndChunk();
    w.BeginChunk(0x0020);
    w.BeginChunk(0x0021);
    // The value has the right size, so unlike the damaged chunks it does not fail the load; the
    // number alone is dropped and 2.5 stays.
    uint8_t nan[4] = {0, 0, 0xc0, 0x7f};
    w.Write(nan, 4, &n);
    w.EndChunk();
    w.EndChunk();
    w.EndChunk();
    w.EndChunk();
    Scene scene(0);
    ASSERT_EQ(LoadBlock(pb, w.Bytes(), scene), IO_OK);
    EXPECT_FLOAT_EQ(pb->GetFloat(pt_length), 2.5f);
}

TEST_F(ParamBlock2IO, AFailedWriteIsReported) {
    Scene scene(0);
    ChunkWriter w;
    // Set before the first write, so that the failure falls within what the test writes. Save must
    // pass it on as IO_ERROR, and closing the chunk afterwards must not clear it.
    w.FailWritesAfter(3);
    w.BeginChunk(kBlockChunk);
    EXPECT_EQ(pb->Save(&w), IO_ERROR);
    w.EndChunk();
    EXPECT_FALSE(w.Ok());
}

TEST(ParamBlock2Auto, MakeAutoParamBlocksPutsTheBlockInTheOwnersSlot) {
    // Three slots let the test tell a block put at the declared reference 2 from one put in the
    // first free slot.
    struct Owner : ReferenceTarget {
        RefTargetHandle refs[3] = {nullptr, nullptr, nullptr};
        int NumRefs() override { return 3; }
        RefTargetHandle GetReference(int i) override { return i >= 0 && i < 3 ? refs[i] : nullptr; }
        void SetReference(int i, RefTargetHandle t) override { if (i >= 0 && i < 3) refs[i] = t; }
    };
    Block();  // declared, so registered with its class descriptor
    Owner* o = new Owner();
    Desc().MakeAutoParamBlocks(o);
    IParamBlock2* pb = static_cast<IParamBlock2*>(o->refs[2]);  // the declared reference number
    ASSERT_NE(pb, nullptr);
    EXPECT_EQ(o->refs[0], nullptr);
    EXPECT_EQ(pb->GetDesc(), &Block());
    EXPECT_EQ(pb->GetOwner(), o);
    EXPECT_TRUE(pb->DependsOn(o));
    EXPECT_EQ(Desc().GetParamBlockDescByID(test_block), &Block());
    EXPECT_EQ(Desc().GetParamBlockDescByID(99), nullptr);
    o->DeleteMe();  // takes the block with it
}

}  // namespace
