// The molding object's own scene chunks and a whole scene with one molding
// object saved to bytes and loaded back.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "chunkstream.h"
#include "class_directory.h"
#include "molding_fixture.h"
#include "plugin/quarnel_morlex.h"
#include "scene_file.h"

using namespace moldtest;

namespace {

// One chunk as id and raw payload. An empty data stands for a chunk of length zero.
struct Chunk {
    USHORT id;
    std::vector<uint8_t> data;
};

// Top-level chunks of a stream, read independently of the object.
std::vector<Chunk> ReadChunks(const std::vector<uint8_t>& bytes) {
    std::vector<Chunk> out;
    ChunkReader r(bytes);
    // Any result but IO_OK ends the loop, so the end of the stream and an unreadable header look
    // the same here. Callers therefore check how many chunks came back.
    while (r.OpenChunk() == IO_OK) {
        Chunk c;
        c.id = r.CurChunkID();
        c.data.resize(r.CurChunkLength());
        ULONG n = 0;
        if (!c.data.empty()) {
            EXPECT_EQ(r.Read(c.data.data(), (ULONG)c.data.size(), &n), IO_OK);
        }
        EXPECT_EQ(r.CloseChunk(), IO_OK);
        out.push_back(std::move(c));
    }
    return out;
}

// The counterpart of ReadChunks, used to build streams that the object itself would not write. A
// writer error fails the test but does not stop it, so bytes are still returned.
std::vector<uint8_t> WriteChunks(const std::vector<Chunk>& chunks) {
    ChunkWriter w;
    for (const Chunk& c : chunks) {
        w.BeginChunk(c.id);
        ULONG n = 0;
        if (!c.data.empty()) w.Write(c.data.data(), (ULONG)c.data.size(), &n);
        w.EndChunk();
    }
    EXPECT_TRUE(w.Ok()) << w.Error();
    return w.Bytes();
}

// Copies the value's memory as it is, so the template argument fixes the chunk length:
// Bytes<float>(3.0f) gives 4 bytes and Bytes<double>(3.0) gives 8.
template <class T>
std::vector<uint8_t> Bytes(T v) {
    std::vector<uint8_t> b(sizeof v);
    std::memcpy(b.data(), &v, sizeof v);
    return b;
}

// The reverse of Bytes. On a size mismatch the test fails and a zero value is returned, so the
// copy cannot run past the end of b.
template <class T>
T As(const std::vector<uint8_t>& b) {
    T v{};
    EXPECT_EQ(b.size(), sizeof v);
    if (b.size() == sizeof v) std::memcpy(&v, b.data(), sizeof v);
    return v;
}

// Loads chunks into obj as the scene loader does: Load, then the post-load
// callbacks of a successful load.
IOResult LoadInto(QuarnelMoldingObject* obj, const std::vector<uint8_t>& bytes) {
    ChunkReader r(bytes);
    IOResult res = obj->Load(&r);
    if (res == IO_OK) r.FinishLoad();
    return res;
}

class MoldingChunks : public ::testing::Test {
protected:
    // scene must stay declared before obj: members are initialised in declaration order and obj
    // reads scene.obj.
    MoldingScene scene;
    QuarnelMoldingObject* obj = scene.obj;
};

TEST_F(MoldingChunks, SaveWritesThreeFourByteChunksInOrder) {
    // All three values differ from a new object's 1, 0.0 and -1, so writing defaults would be
    // noticed. Row 3 does not exist in this empty scene, yet 3 is expected in the chunk: Save
    // writes the field as it stands, and the range is checked on loading.
    obj->ShowIcon = 0;
    obj->DummySize = 12.5f;
    obj->SelectedRow = 3;
    ChunkWriter w;
    EXPECT_EQ(obj->Save(&w), IO_OK);
    ASSERT_TRUE(w.Ok());
    std::vector<Chunk> chunks = ReadChunks(w.Bytes());
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_EQ(chunks[0].id, 0x0100);
    EXPECT_EQ(chunks[1].id, 0x0110);
    EXPECT_EQ(chunks[2].id, 0x0120);
    EXPECT_EQ(As<int32_t>(chunks[0].data), 0);
    EXPECT_EQ(As<float>(chunks[1].data), 12.5f);
    EXPECT_EQ(As<int32_t>(chunks[2].data), 3);
}

TEST_F(MoldingChunks, FailedWriteIsReported) {
    // With 0, 1 and 2 writes allowed, the failure moves through the three chunks in turn, so an
    // error ignored at any one of them shows up.
    for (int okWrites = 0; okWrites < 3; ++okWrites) {
        ChunkWriter w;
        w.FailWritesAfter(okWrites);
        EXPECT_NE(obj->Save(&w), IO_OK) << okWrites;
    }
}

TEST_F(MoldingChunks, LoadRestoresValuesAndSkipsUnknownChunks) {
    // Two rows are needed before loading, because a saved selection of 1 is kept only if row 1
    // exists.
    scene.AddRow(MakeBoxNode(scene.session, L"A"));
    scene.AddRow(MakeBoxNode(scene.session, L"B"));
    const std::vector<uint8_t> bytes = WriteChunks({
        {0x0100, Bytes<int32_t>(0)},
        {0x0777, Bytes<int32_t>(99)},  // not ours
        {0x0110, Bytes<float>(7.25f)},
        {0x0200, {}},                  // empty and not ours
        {0x0120, Bytes<int32_t>(1)},
    });
    EXPECT_EQ(LoadInto(obj, bytes), IO_OK);
    EXPECT_EQ(obj->ShowIcon, 0);
    EXPECT_EQ(obj->DummySize, 7.25f);
    // The loaded icon size has to reach the parameter block as well as the field, since both hold
    // it.
    EXPECT_EQ(scene.pb()->GetFloat(pb_DummySize), 7.25f);
    EXPECT_EQ(obj->SelectedRow, 1);
}

TEST_F(MoldingChunks, MissingChunksKeepTheConstructorValues) {
    // The empty braces make a stream without a single chunk, which still counts as a successful
    // load.
    EXPECT_EQ(LoadInto(obj, {}), IO_OK);
    EXPECT_EQ(obj->ShowIcon, 1);
    EXPECT_EQ(obj->DummySize, 0.0f);
    EXPECT_EQ(obj->SelectedRow, -1);
}

TEST_F(MoldingChunks, ChunkOfTheWrongSizeIsNotRead) {
    const std::vector<uint8_t> bytes = WriteChunks({
        {0x0100, {1, 0}},  // two bytes: left unread
        {0x0110, Bytes<double>(3.0)},
        {0x0120, Bytes<int32_t>(-1)},
    });
    // The two bytes above would read as 1 on a little-endian machine, which is also the
    // constructor's value. Starting from 5 makes an untouched field distinguishable from both.
    obj->ShowIcon = 5;
    EXPECT_EQ(LoadInto(obj, bytes), IO_OK);
    EXPECT_EQ(obj->ShowIcon, 5);
    EXPECT_EQ(obj->DummySize, 0.0f);
    EXPECT_EQ(scene.pb()->GetFloat(pb_DummySize), 0.0f);
    EXPECT_EQ(obj->SelectedRow, -1);
}

TEST_F(MoldingChunks, DamagedStreamIsRefused) {
    std::vector<uint8_t> bytes = WriteChunks({{0x0100, Bytes<int32_t>(0)}, {0x0110, Bytes<float>(2.0f)}});
    // A chunk header that claims more than the stream holds.
    std::vector<uint8_t> cut(bytes.begin(), bytes.end() - 2);
    EXPECT_NE(LoadInto(obj, cut), IO_OK);
    // A read that fails as a damaged stream would.
    ChunkReader r(bytes);
    // The bytes are whole here and the reader is told to fail instead. LoadInto makes its own
    // reader, so these two cases call Load directly.
    r.FailReadAt(1);
    EXPECT_NE(obj->Load(&r), IO_OK);
    ChunkReader c(bytes);
    c.FailCloseAt(2);
    EXPECT_NE(obj->Load(&c), IO_OK);
}

TEST_F(MoldingChunks, LoadedSelectedRowIsCheckedAgainstTheRows) {
    scene.AddRow(MakeBoxNode(scene.session, L"A"));
    scene.AddRow(MakeBoxNode(scene.session, L"B"));
    // With two rows the valid indexes are 0 and 1. Anything above is pulled back to the last row
    // (7 and 2 both give 1), and anything below 0 becomes -1, meaning no selection.
    const std::pair<int32_t, int> cases[] = {{7, 1}, {2, 1}, {1, 1}, {0, 0}, {-1, -1}, {-5, -1}};
    for (const auto& [saved, expected] : cases) {
        EXPECT_EQ(LoadInto(obj, WriteChunks({{0x0120, Bytes<int32_t>(saved)}})), IO_OK);
        EXPECT_EQ(obj->SelectedRow, expected) << saved;
    }
    // Without rows nothing can be selected.
    scene.pb()->SetCount(pb_NodeList, 0);
    EXPECT_EQ(LoadInto(obj, WriteChunks({{0x0120, Bytes<int32_t>(0)}})), IO_OK);
    EXPECT_EQ(obj->SelectedRow, -1);
}

// A whole scene: one molding object with two rows and a path, saved and
// loaded back beside nothing.
class MoldingSceneFile : public ::testing::Test {
protected:
    // The class directory is shared by the whole process, so each test registers the class for
    // itself and TearDown takes it out again.
    void SetUp() override { ClassDirectory::Get().AddClass(GetQuarnelMoldingObjectDesc()); }
    void TearDown() override { ClassDirectory::Get().RemoveClass(GetQuarnelMoldingObjectDesc()); }
};

TEST_F(MoldingSceneFile, SavedValuesComeBackTransientOnesReset) {
    MoldingScene scene;
    IParamBlock2* pb = scene.pb();
    scene.AddRow(MakeBoxNode(scene.session, L"A"));
    scene.AddRow(MakeBoxNode(scene.session, L"B"));
    scene.SetPath({fixtures::Rectangle()});
    // The last argument is the row. Entries go to row 0 in some tables and row 1 in others, with
    // values unlike the defaults, so swapped rows or lost entries are caught. The rows had to be
    // appended first, as that is what grows these tables.
    pb->SetValue(QN_ROW_TAB(pb_Length), 0, 55.0f, 1);
    pb->SetValue(QN_ROW_TAB(pb_Width), 0, 4.0f, 0);
    pb->SetValue(QN_ROW_TAB(pb_Height), 0, 0.5f, 1);
    pb->SetValue(QN_ROW_TAB(pb_RepeatX), 0, 12, 0);
    pb->SetValue(QN_ROW_TAB(pb_OffsetX), 0, -2.5f, 1);
    pb->SetValue(pb_Distribution, 0, 0, 1);
    pb->SetValue(pb_DistributionSelSet, 0, L"Knot1", 0);
    pb->SetValue(pb_MeasuredSizes, 0, Point3(1, 2, 3), 1);
    pb->SetValue(pb_MaterialType, 0, 1);
    pb->SetValue(pb_ProcessSplinesSeparately, 0, 0);
    pb->SetValue(pb_ShadeSelected, 0, 0);
    pb->SetValue(pb_LinkToSpline, 0, 1);
    // This is the plain pb_RepeatX, not the per-row table set to 12 above. After loading, the 12
    // must be back while this 3 gives way to the default 100.
    pb->SetValue(pb_RepeatX, 0, 3);  // a proxy
    pb->SetValue(pb_SelectedNodeIndex, 0, 1);
    scene.obj->SelectedRow = 1;
    scene.obj->ShowIcon = 0;
    scene.obj->DummySize = 9.0f;

    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(qnhost::SaveSceneToBytes(bytes, &error)) << error;
    // Clearing the scene between saving and loading ensures that the names found below belong to
    // loaded nodes. From here on pb and scene.obj belong to the cleared scene and must not be
    // used.
    scene.session.Reset();
    qnhost::SceneLoadResult res = qnhost::LoadSceneFromBytes(bytes);
    ASSERT_TRUE(res.ok) << res.error;

    INode* node = scene.session.FindNode(L"Obj");
    INode* a = scene.session.FindNode(L"A");
    INode* path = scene.session.FindNode(L"Path");
    ASSERT_TRUE(node && a && path);
    auto* obj = dynamic_cast<QuarnelMoldingObject*>(node->GetObjectRef());
    ASSERT_NE(obj, nullptr);
    IParamBlock2* lp = obj->ParamBlock;
    ASSERT_NE(lp, nullptr);
    EXPECT_EQ(lp->GetOwner(), obj);

    EXPECT_EQ(obj->ShowIcon, 0);
    EXPECT_EQ(obj->DummySize, 9.0f);
    EXPECT_EQ(obj->SelectedRow, 1);
    EXPECT_EQ(lp->GetInt(pb_SelectedNodeIndex), 1);
    EXPECT_EQ(lp->GetINode(pb_Surface), path);
    ASSERT_EQ(lp->Count(pb_NodeList), 2);
    EXPECT_EQ(lp->GetINode(pb_NodeList, 0, 0), a);

    // Saved per-row entries, the target sizes included.
    EXPECT_EQ(lp->GetFloat(QN_ROW_TAB(pb_Length), 0, 1), 55.0f);
    // Only row 1 was given a length above. Row 0 keeps the x size of MakeBoxNode's default 10 x 20
    // x 30 box.
    EXPECT_EQ(lp->GetFloat(QN_ROW_TAB(pb_Length), 0, 0), 10.0f);  // sized from its source when appended
    EXPECT_EQ(lp->GetFloat(QN_ROW_TAB(pb_Width), 0, 0), 4.0f);
    EXPECT_EQ(lp->GetFloat(QN_ROW_TAB(pb_Height), 0, 1), 0.5f);
    EXPECT_EQ(lp->GetInt(QN_ROW_TAB(pb_RepeatX), 0, 0), 12);
    EXPECT_EQ(lp->GetFloat(QN_ROW_TAB(pb_OffsetX), 0, 1), -2.5f);
    EXPECT_EQ(lp->GetInt(pb_Distribution, 0, 1), 0);
    EXPECT_STREQ(lp->GetStr(pb_DistributionSelSet, 0, 0), L"Knot1");
    EXPECT_EQ(lp->GetPoint3(pb_MeasuredSizes, 0, 1), Point3(1, 2, 3));
    // Switches that change the geometry or the materials are kept.
    EXPECT_EQ(lp->GetInt(pb_MaterialType), 1);
    EXPECT_EQ(lp->GetInt(pb_ProcessSplinesSeparately), 0);
    // Display-only switches and the proxies start from their defaults.
    EXPECT_EQ(lp->GetInt(pb_ShadeSelected), 1);
    EXPECT_EQ(lp->GetInt(pb_LinkToSpline), 0);
    EXPECT_EQ(lp->GetInt(pb_RepeatX), 100);
    EXPECT_EQ(lp->GetInt(pb_DataVersion), 18);
    EXPECT_EQ(lp->GetInt(pb_ModelVersion), 18);
}

// How long rows took to build is not part of the scene: the saved bytes are
// the same whatever the build costs, and a loaded row starts at 0.
TEST_F(MoldingSceneFile, BuildCostsAreNotSaved) {
    MoldingScene scene;
    scene.AddRows(2);
    scene.SetPath({fixtures::Rectangle()});
    // Rebuilds every row at the given cost, then saves. The dirty marks are set by hand because
    // the second call would otherwise find the rows already built by the first.
    auto saved = [&scene](long long rowCostMs) {
        // The clock counts in thousandths of a millisecond: at 1500 its readings are 0, 1500000,
        // 3000000 and so on, so two neighbouring readings are 1500 ms apart.
        scene.obj->BuildCostClock = SteppingCostClock(rowCostMs);
        scene.obj->RowsDirty = 1;
        for (int r = 0; r < scene.obj->RowTable.Count(); ++r) scene.obj->RowTable[r].Dirty = 1;
        EXPECT_TRUE(scene.obj->BuildMesh(0, -1, false));
        // Shows that the cost really reached the row table. Without this, equal bytes would prove
        // nothing.
        EXPECT_EQ(scene.obj->RowTable[1].BuildCost, rowCostMs);
        std::vector<uint8_t> bytes;
        std::string error;
        EXPECT_TRUE(qnhost::SaveSceneToBytes(bytes, &error)) << error;
        return bytes;
    };
    const std::vector<uint8_t> cheap = saved(0);
    const std::vector<uint8_t> costly = saved(1500);
    EXPECT_EQ(cheap, costly);

    scene.session.Reset();
    // The costly bytes are the ones loaded, because a cost of 0 from the cheap save could not be
    // told from a reset one.
    qnhost::SceneLoadResult res = qnhost::LoadSceneFromBytes(costly);
    ASSERT_TRUE(res.ok) << res.error;
    INode* node = scene.session.FindNode(L"Obj");
    ASSERT_NE(node, nullptr);
    auto* obj = dynamic_cast<QuarnelMoldingObject*>(node->GetObjectRef());
    ASSERT_NE(obj, nullptr);
    // Brings the row table in line with the loaded node list without building the mesh, which
    // would time the rows again.
    obj->PrepareRows(0);
    ASSERT_EQ(obj->RowTable.Count(), 2);
    for (int r = 0; r < 2; ++r) EXPECT_EQ(obj->RowTable[r].BuildCost, 0) << r;
}

}  // namespace
