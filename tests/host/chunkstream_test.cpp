// The chunk format: round trips, and damaged streams refused without a crash.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "chunkstream.h"

namespace {

// A chunk tree as read back: id, data bytes, children.
struct Node {
    USHORT id = 0;
    bool container = false;
    std::vector<uint8_t> data;
    std::vector<Node> kids;
    // Compares whole subtrees, since comparing kids calls this operator again; the order of
    // siblings counts.
    bool operator==(const Node& o) const {
        return id == o.id && container == o.container && data == o.data && kids == o.kids;
    }
};

// Fill either data or kids, not both, because the writer refuses data beside a sub-chunk. The
// container flag is not written: the writer marks a chunk as a container when it gets a sub-chunk,
// so a Box without kids would not come back equal.
void WriteTree(ISave& s, const Node& n) {
    s.BeginChunk(n.id);
    if (!n.data.empty()) {
        ULONG w;
        EXPECT_EQ(s.Write(n.data.data(), (ULONG)n.data.size(), &w), IO_OK);
        EXPECT_EQ(w, n.data.size());
    }
    for (const Node& k : n.kids) WriteTree(s, k);
    s.EndChunk();
}

// Reads every chunk of the current level, as a loader would that reads all
// data of each data chunk in pieces of 3 bytes.
IOResult ReadLevel(ILoad& l, std::vector<Node>& out, int depth = 0) {
    IOResult r;
    while ((r = l.OpenChunk()) == IO_OK) {
        Node n;
        n.id = l.CurChunkID();
        n.container = l.CurChunkType() == CONTAINER_CHUNK;
        if (n.container) {
            // A nested level has to end with IO_END; any other result means damage and stops the
            // outer levels as well.
            if (ReadLevel(l, n.kids, depth + 1) != IO_END) return IO_ERROR;
        } else {
            ULONG left = l.CurChunkLength();
            while (left > 0) {
                uint8_t b[3] = {0, 0, 0};
                // The odd starting value of got shows whether Read really sets the count.
                ULONG want = left < 3 ? left : 3, got = 99;
                if (l.Read(b, want, &got) != IO_OK) return IO_ERROR;
                EXPECT_EQ(got, want);
                n.data.insert(n.data.end(), b, b + got);
                left -= got;
            }
        }
        // The node is stored only after its chunk has closed, so out never holds a chunk of this
        // level that failed halfway.
        if (l.CloseChunk() != IO_OK) return IO_ERROR;
        out.push_back(std::move(n));
    }
    // This is IO_END when the level is used up, or the error that OpenChunk gave.
    return r;
}

Node Data(USHORT id, std::vector<uint8_t> d) { Node n; n.id = id; n.data = std::move(d); return n; }
Node Box(USHORT id, std::vector<Node> kids) { Node n; n.id = id; n.container = true; n.kids = std::move(kids); return n; }

// Covers nesting, an empty data chunk, the highest 16-bit ID and a length that needs more than one
// byte. The outer box takes 6 + 10 + 19 + 306 = 341 bytes and the last chunk 8, so the stream has
// 349; several tests rely on that final 8.
std::vector<Node> SampleForest() {
    return {Box(0x2000, {Data(0x0001, {1, 2, 3, 4}), Box(0x2100, {Data(0x0002, {9}), Data(0x0003, {})}),
                         Data(0xFFFF, std::vector<uint8_t>(300, 0xAB))}),
            Data(0x0100, {7, 7})};
}

// Ok also fails while a chunk is open, so this checks that WriteTree pairs its begins and ends.
std::vector<uint8_t> Serialize(const std::vector<Node>& forest) {
    ChunkWriter w;
    for (const Node& n : forest) WriteTree(w, n);
    EXPECT_TRUE(w.Ok()) << w.Error();
    return w.Bytes();
}

TEST(ChunkStream, NestedChunksRoundTrip) {
    auto forest = SampleForest();
    auto bytes = Serialize(forest);
    // Header layout: 16-bit ID then a 32-bit length counting the header, top
    // bit set on a container.
    ASSERT_GE(bytes.size(), 6u);
    EXPECT_EQ(bytes[0] | (bytes[1] << 8), 0x2000);
    uint32_t len = bytes[2] | (bytes[3] << 8) | (bytes[4] << 16) | ((uint32_t)bytes[5] << 24);
    EXPECT_TRUE(len & 0x80000000u);
    EXPECT_EQ(len & 0x7fffffffu, bytes.size() - 8);  // all but the last data chunk (6 + 2 bytes)

    ChunkReader r(bytes);
    std::vector<Node> back;
    EXPECT_EQ(ReadLevel(r, back), IO_END);
    EXPECT_FALSE(r.Failed()) << r.Error();
    EXPECT_TRUE(r.AtEnd());
    EXPECT_EQ(back, forest);
}

TEST(ChunkStream, CloseSkipsUnreadDataAndUnknownChunks) {
    ChunkReader r(Serialize(SampleForest()));
    ASSERT_EQ(r.OpenChunk(), IO_OK);          // 0x2000
    // Peeking leaves the chunk unopened, so the OpenChunk after it still gets the same one.
    EXPECT_EQ(r.PeekNextChunkID(), 0x0001);
    ASSERT_EQ(r.OpenChunk(), IO_OK);          // 0x0001, read only a part
    uint8_t b = 0;
    ULONG n;
    EXPECT_EQ(r.Read(&b, 1, &n), IO_OK);
    EXPECT_EQ(b, 1);
    // Closing jumps over the three unread bytes; otherwise the next open would take payload for a
    // header.
    EXPECT_EQ(r.CloseChunk(), IO_OK);
    ASSERT_EQ(r.OpenChunk(), IO_OK);          // 0x2100 skipped unopened
    EXPECT_EQ(r.CurChunkID(), 0x2100);
    EXPECT_EQ(r.CloseChunk(), IO_OK);
    ASSERT_EQ(r.OpenChunk(), IO_OK);
    EXPECT_EQ(r.CurChunkID(), 0xFFFF);
    EXPECT_EQ(r.CurChunkLength(), 300u);
    EXPECT_EQ(r.OpenChunk(), IO_END);         // a data chunk has no sub-chunks
    EXPECT_EQ(r.CloseChunk(), IO_OK);
    // The outer container has no more children. It must still be closed before 0x0100, its
    // sibling, can be opened.
    EXPECT_EQ(r.OpenChunk(), IO_END);
    EXPECT_EQ(r.CloseChunk(), IO_OK);
    ASSERT_EQ(r.OpenChunk(), IO_OK);
    EXPECT_EQ(r.CurChunkID(), 0x0100);
    EXPECT_EQ(r.CloseChunk(), IO_OK);
    EXPECT_EQ(r.OpenChunk(), IO_END);
    EXPECT_FALSE(r.Failed());
}

TEST(ChunkStream, ShortReadFailsAndLeavesTheBufferUntouched) {
    ChunkReader r(Serialize({Data(0x10, {1, 2, 3})}));
    ASSERT_EQ(r.OpenChunk(), IO_OK);
    // A recognizable pattern, so that even a partial copy of the three available bytes would show.
    uint32_t v = 0xDEADBEEF;
    ULONG n = 99;
    EXPECT_EQ(r.Read(&v, 4, &n), IO_ERROR);
    EXPECT_EQ(v, 0xDEADBEEFu);
    EXPECT_EQ(n, 0u);
    // The failure is final: every later call reports it.
    EXPECT_TRUE(r.Failed());
    EXPECT_EQ(r.CloseChunk(), IO_ERROR);
    EXPECT_EQ(r.OpenChunk(), IO_ERROR);
}

TEST(ChunkStream, DamagedHeadersAreRefused) {
    auto good = Serialize(SampleForest());
    struct Case { const char* what; size_t at; uint32_t length; };
    // Offsets of the headers: outer container at 0, its first data chunk at 6.
    const Case cases[] = {
        {"outer length past the end", 0, 0x80000000u | (uint32_t)(good.size() + 1)},
        {"child longer than its parent", 6, 0x7ffffff0u},
        {"length shorter than a header", 6, 5},
        {"zero length", 0, 0},
    };
    for (const Case& c : cases) {
        auto bad = good;
        // Overwrites the four length bytes after the 2-byte ID, lowest first. For the child at 6
        // these are bytes 8 to 11, and a length of 5 becomes 5, 0, 0, 0.
        for (int i = 0; i < 4; ++i) bad[c.at + 2 + i] = (uint8_t)(c.length >> (8 * i));
        ChunkReader r(bad);
        std::vector<Node> back;
        EXPECT_EQ(ReadLevel(r, back), IO_ERROR) << c.what;
        EXPECT_TRUE(r.Failed()) << c.what;
    }
}

TEST(ChunkStream, EveryTruncationIsRefusedOrReadsWhatIsComplete) {
    auto forest = SampleForest();
    auto good = Serialize(forest);
    // The first top-level chunk ends before the last 8 bytes (the second).
    const size_t firstEnd = good.size() - 8;
    // The full length is left out, as the round trip covers it.
    for (size_t len = 0; len < good.size(); ++len) {
        ChunkReader r(good.data(), len);
        std::vector<Node> back;
        IOResult res = ReadLevel(r, back);
        // Only cuts at a top-level boundary, 0 or 341 bytes, look like a complete stream. A cut at
        // 345 ends inside the second header and has to fail.
        if (len == 0 || len == firstEnd) {
            EXPECT_EQ(res, IO_END) << len;
            EXPECT_EQ(back.size(), len == 0 ? 0u : 1u);
        } else {
            EXPECT_EQ(res, IO_ERROR) << len;
            EXPECT_TRUE(r.Failed()) << len;
        }
    }
}

TEST(ChunkStream, RandomCorruptionNeverReadsOutOfBounds) {
    auto good = Serialize(SampleForest());
    // The fixed seed makes every run try the same streams, so a failing trial can be repeated.
    std::mt19937 rng(7);
    for (int trial = 0; trial < 2000; ++trial) {
        auto bad = good;
        int flips = 1 + (int)(rng() % 4);
        for (int k = 0; k < flips; ++k) bad[rng() % bad.size()] ^= (uint8_t)(1u << (rng() % 8));
        ChunkReader r(bad);
        std::vector<Node> back;
        IOResult res = ReadLevel(r, back);
        // Both results are allowed: a flip in payload or in an ID can leave a readable stream, and
        // two flips of the same bit cancel out.
        EXPECT_TRUE(res == IO_END || res == IO_ERROR);
        // Failed must agree with the result both ways, so damage is never silent and a clean end
        // never counts as failure.
        EXPECT_EQ(res == IO_ERROR, r.Failed());
    }
}

TEST(ChunkStream, StringsRoundTripAsUtf16) {
    const wchar_t* text = L"Caf\u00e9 \U0001F600 end";
    ChunkWriter w;
    w.BeginChunk(1);
    EXPECT_EQ(w.WriteWString(text), IO_OK);
    w.EndChunk();
    w.BeginChunk(2);
    // A null string is stored as the terminator alone, which is the 2 bytes after the second
    // header in the sum below.
    EXPECT_EQ(w.WriteWString((const wchar_t*)nullptr), IO_OK);
    w.EndChunk();
    w.BeginChunk(3);
    EXPECT_EQ(w.WriteCString("narrow"), IO_OK);
    w.EndChunk();
    ASSERT_TRUE(w.Ok());
    // 11 code units (the emoji takes two) plus the terminator, 2 bytes each.
    EXPECT_EQ(w.Bytes().size(), 6u + 24u + 6u + 2u + 6u + 7u);

    ChunkReader r(w.Bytes());
    MSTR s;
    ASSERT_EQ(r.OpenChunk(), IO_OK);
    EXPECT_EQ(r.ReadWStringChunk(s), IO_OK);
    EXPECT_EQ(s, text);
    r.CloseChunk();
    ASSERT_EQ(r.OpenChunk(), IO_OK);
    wchar_t* p = nullptr;
    EXPECT_EQ(r.ReadWStringChunk(&p), IO_OK);
    // The pointer form hands back an empty string, not null, for the chunk written from null.
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p, L"");
    r.CloseChunk();
    ASSERT_EQ(r.OpenChunk(), IO_OK);
    char* c = nullptr;
    EXPECT_EQ(r.ReadCStringChunk(&c), IO_OK);
    EXPECT_STREQ(c, "narrow");
    r.CloseChunk();
    EXPECT_FALSE(r.Failed());
}

TEST(ChunkStream, OddWideStringIsRefused) {
    // Three bytes cannot be split into 2-byte code units.
    ChunkReader r(Serialize({Data(1, {'a', 0, 'b'})}));
    ASSERT_EQ(r.OpenChunk(), IO_OK);
    // The old text has to survive the refused read.
    MSTR s = L"kept";
    EXPECT_EQ(r.ReadWStringChunk(s), IO_ERROR);
    EXPECT_EQ(s, L"kept");
}

TEST(ChunkStream, WriterReportsMisuseAndFailedWrites) {
    {
        ChunkWriter w;
        ULONG n = 5;
        EXPECT_EQ(w.Write("x", 1, &n), IO_ERROR);  // outside any chunk
        EXPECT_EQ(n, 0u);
        EXPECT_FALSE(w.Ok());
    }
    {
        ChunkWriter w;
        w.BeginChunk(1);
        // Opening a sub-chunk makes chunk 1 a container, and it stays one after the sub-chunk
        // closes.
        w.BeginChunk(2);
        w.EndChunk();
        ULONG n;
        EXPECT_EQ(w.Write("x", 1, &n), IO_ERROR);  // beside a sub-chunk
        w.EndChunk();
        EXPECT_FALSE(w.Ok());
    }
    {
        ChunkWriter w;
        // There is no open chunk to end, which counts as misuse.
        w.EndChunk();
        EXPECT_FALSE(w.Ok());
    }
    {
        ChunkWriter w;
        w.BeginChunk(1);
        EXPECT_FALSE(w.Ok());  // still open
        w.EndChunk();
        EXPECT_TRUE(w.Ok());
    }
    {
        ChunkWriter w;
        // One write is let through and the next fails. The error stays with the writer, so ending
        // the chunk does not restore Ok.
        w.FailWritesAfter(1);
        w.BeginChunk(1);
        ULONG n;
        EXPECT_EQ(w.Write("ab", 2, &n), IO_OK);
        EXPECT_EQ(w.Write("cd", 2, &n), IO_ERROR);
        w.EndChunk();
        EXPECT_FALSE(w.Ok());
        EXPECT_FALSE(w.SaveToFile(L"/nonexistent-dir/never.bin"));
    }
}

TEST(ChunkStream, InjectedReadAndCloseFailures) {
    auto bytes = Serialize({Data(1, {1, 2}), Data(2, {3})});
    ChunkReader r(bytes);
    // Closes are counted from 1, so the one that fails belongs to the second chunk, whose data was
    // already read.
    r.FailCloseAt(2);
    std::vector<Node> back;
    EXPECT_EQ(ReadLevel(r, back), IO_ERROR);
    EXPECT_EQ(back.size(), 1u);  // the first chunk was read completely

    ChunkReader r2(bytes);
    // The first read fails although both bytes are there, and the buffer must keep its zeros.
    r2.FailReadAt(1);
    ASSERT_EQ(r2.OpenChunk(), IO_OK);
    uint8_t b[2] = {0, 0};
    ULONG n;
    EXPECT_EQ(r2.Read(b, 2, &n), IO_ERROR);
    EXPECT_EQ(b[0], 0);
}

TEST(ChunkStream, FileRoundTripAndMissingFile) {
    auto forest = SampleForest();
    ChunkWriter w;
    for (const Node& n : forest) WriteTree(w, n);
    std::string path = ::testing::TempDir() + "chunkstream_roundtrip.bin";
    // Widens byte by byte, which gives the right name as long as the temporary path is ASCII.
    std::wstring wpath(path.begin(), path.end());
    ASSERT_TRUE(w.SaveToFile(wpath.c_str()));
    ChunkReader r = ChunkReader::FromFile(wpath.c_str());
    std::vector<Node> back;
    EXPECT_EQ(ReadLevel(r, back), IO_END);
    EXPECT_EQ(back, forest);
    std::remove(path.c_str());

    // A file that cannot be opened gives a reader that has already failed, so callers find out
    // through Failed or the first OpenChunk.
    ChunkReader missing = ChunkReader::FromFile(L"/nonexistent-dir/none.bin");
    EXPECT_TRUE(missing.Failed());
    EXPECT_EQ(missing.OpenChunk(), IO_ERROR);
}

// Only the addresses of these objects matter, as things for saved references to point at.
struct Target { int id; };

TEST(ChunkStream, BackpatchesThenCallbacksInPriorityOrder) {
    Target a{1}, b{2};
    // The stream is empty because only the work done by FinishLoad is tested.
    ChunkReader r(std::vector<uint8_t>{});
    r.SetRefResolver([&](int id) -> void* { return id == 1 ? &a : id == 2 ? &b : nullptr; });
    // Each pointer starts at a wrong target, so a backpatch that was skipped cannot pass. The ID
    // -1 must turn p3 into null.
    void* p1 = &b;
    void* p2 = &a;
    void* p3 = &a;
    r.RecordBackpatch(1, &p1);
    r.RecordBackpatch(2, &p2);
    r.RecordBackpatch(-1, &p3);
    std::vector<int> order;
    struct Cb : PostLoadCallback {
        std::vector<int>* order; int tag; int prio; void** seen; void* expect;
        Cb(std::vector<int>* o, int t, int p, void** s, void* e) : order(o), tag(t), prio(p), seen(s), expect(e) {}
        // Looks at the pointer while the callback runs, which proves that the references were
        // patched before it.
        void proc(ILoad*) override { EXPECT_EQ(*seen, expect); order->push_back(tag); }
        int Priority() override { return prio; }
    };
    // Registered with priorities 7, 2 and 5, they must run lowest first, giving the tags 2, 3, 1.
    Cb late(&order, 1, 7, &p1, &a), early(&order, 2, 2, &p2, &b), mid(&order, 3, 5, &p1, &a);
    r.RegisterPostLoadCallback(&late);
    r.RegisterPostLoadCallback(&early);
    r.RegisterPostLoadCallback(&mid);
    r.RegisterPostLoadCallback(&mid);  // once only
    r.FinishLoad();
    // A second call must not run the callbacks again; order would otherwise hold more than three
    // tags.
    r.FinishLoad();
    EXPECT_EQ(p1, &a);
    EXPECT_EQ(p2, &b);
    EXPECT_EQ(p3, nullptr);
    EXPECT_EQ(order, (std::vector<int>{2, 3, 1}));
}

}  // namespace
