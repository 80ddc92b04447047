// Scene files, chunk streams and the makers' own loaders from fuzz input.
//
// A scene file is loaded; a loaded one has every row of every molding
// object evaluated, is saved, loaded again beside nothing and saved again:
// the two saves must be the same bytes. The chunk reader walks any stream
// without reading past a chunk, and what it read writes back to the same
// tree. Each maker's loader (parameter block, molding object, the host's
// meshes, shapes and materials) takes any chunk stream; what it accepts is
// sound and saves and loads again.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "chunkstream.h"
#include "class_directory.h"
#include "fuzz_support.h"
#include "object/params_block.h"
#include "object/quarnel_molding_object.h"
#include "plugin/quarnel_morlex.h"
#include "polyobj.h"
#include "scene_codecs.h"
#include "scene_file.h"
#include "session.h"
#include "splshape.h"
#include "stdmat.h"
#include "triobj.h"

namespace qnfuzz {

namespace {

// The scene and the molding class, set up once for the process.
qnhost::Session& Scene() {
    static qnhost::Session* session = [] {
        auto* s = new qnhost::Session;
        qnhost::RegisterBuiltinClasses();
        ClassDirectory::Get().AddClass(GetQuarnelMoldingObjectDesc());
        return s;
    }();
    return *session;
}

void CheckObject(Object* obj) {
    if (auto* tri = dynamic_cast<TriObject*>(obj)) CheckMesh(tri->GetMesh(), true);
    if (auto* poly = dynamic_cast<PolyObject*>(obj)) CheckMesh(poly->GetMesh(), true);
}

void EvaluateRows(const std::vector<INode*>& nodes) {
    for (INode* node : nodes) {
        CheckObject(node->GetObjectRef());
        auto* obj = dynamic_cast<QuarnelMoldingObject*>(node->GetObjectRef());
        if (!obj || !obj->ParamBlock) continue;
        const int rows = obj->ParamBlock->Count(pb_NodeList);
        QN_FUZZ_CHECK(rows >= 0);
        for (int row = 0; row < rows; ++row) obj->EvaluateParameters(0, row);
        QN_FUZZ_CHECK(obj->SelectedRow >= -1 && obj->SelectedRow < (rows > 0 ? rows : 1));
    }
}

// The saved bytes with every node's saved handle zeroed: loaded nodes get
// new handles, everything else must come back the same.
void ZeroHandles(std::vector<uint8_t>& b, size_t at, size_t end) {
    while (end - at >= 6) {
        const uint16_t id = (uint16_t)(b[at] | (b[at + 1] << 8));
        const uint32_t raw = (uint32_t)b[at + 2] | ((uint32_t)b[at + 3] << 8) | ((uint32_t)b[at + 4] << 16) |
                             ((uint32_t)b[at + 5] << 24);
        const size_t len = raw & 0x7fffffffu;
        if (len < 6 || len > end - at) return;
        if (raw & 0x80000000u) ZeroHandles(b, at + 6, at + len);
        else if (id == 0x2110) std::fill(b.begin() + (long)at + 6, b.begin() + (long)(at + len), 0);
        at += len;
    }
}
std::vector<uint8_t> WithoutNodeHandles(std::vector<uint8_t> b) {
    ZeroHandles(b, 0, b.size());
    return b;
}

}  // namespace

int FuzzSceneFile(const uint8_t* data, size_t size) {
    qnhost::Session& session = Scene();
    session.Reset();
    qnhost::SceneLoadResult res = qnhost::LoadSceneFromBytes(std::vector<uint8_t>(data, data + size));
    if (!res.ok) {
        QN_FUZZ_CHECK(!res.error.empty());
        QN_FUZZ_CHECK(session.Nodes().empty());
        return 0;
    }
    QN_FUZZ_CHECK(session.Nodes().size() == res.nodes.size());
    EvaluateRows(res.nodes);
    std::vector<uint8_t> first, second;
    std::string error;
    QN_FUZZ_CHECK(qnhost::SaveSceneToBytes(first, &error));
    session.Reset();
    qnhost::SceneLoadResult again = qnhost::LoadSceneFromBytes(first);
    if (!again.ok) std::fprintf(stderr, "a saved scene is refused: %s\n", again.error.c_str());
    QN_FUZZ_CHECK(again.ok);
    QN_FUZZ_CHECK(again.nodes.size() == res.nodes.size());
    EvaluateRows(again.nodes);
    QN_FUZZ_CHECK(qnhost::SaveSceneToBytes(second, &error));
    QN_FUZZ_CHECK(WithoutNodeHandles(first) == WithoutNodeHandles(second));
    session.Reset();
    return 0;
}

// ------------------------------------------------------------ chunk reader

namespace {

struct ReadChunk {
    USHORT id = 0;
    bool container = false;
    std::vector<uint8_t> data;
    std::vector<ReadChunk> children;
};

// Walks the open level; reads data chunks in pieces whose sizes come from
// the plan bytes. False once the stream reports damage.
bool Walk(ChunkReader& r, FuzzInput& plan, std::vector<ReadChunk>& out, int depth) {
    IOResult res;
    while ((res = r.OpenChunk()) == IO_OK) {
        QN_FUZZ_CHECK(r.CurChunkDepth() == depth + 1);
        ReadChunk c;
        c.id = r.CurChunkID();
        c.container = r.CurChunkType() == CONTAINER_CHUNK;
        const ULONG len = r.CurChunkLength();
        if (c.container) {
            if (!Walk(r, plan, c.children, depth + 1)) return false;
        } else {
            switch (plan.Int(0, 3)) {
                case 0: {  // whole chunk in steps
                    ULONG done = 0;
                    while (done < len) {
                        ULONG want = (ULONG)plan.Int(1, 64);
                        if (want > len - done) want = len - done;
                        uint8_t buf[64];
                        ULONG got = 0;
                        QN_FUZZ_CHECK(r.Read(buf, want, &got) == IO_OK && got == want);
                        c.data.insert(c.data.end(), buf, buf + got);
                        done += got;
                    }
                    if (plan.Bool()) {
                        // One byte more is refused, reads nothing and fails the stream.
                        uint8_t extra = 0;
                        ULONG got = 1;
                        QN_FUZZ_CHECK(r.Read(&extra, 1, &got) == IO_ERROR && got == 0);
                        QN_FUZZ_CHECK(r.Failed());
                        return false;
                    }
                    break;
                }
                case 1: {
                    wchar_t* s = nullptr;
                    if (r.ReadWStringChunk(&s) != IO_OK) return false;
                    QN_FUZZ_CHECK(s != nullptr);
                    c.data.clear();
                    break;
                }
                case 2: {
                    char* s = nullptr;
                    if (r.ReadCStringChunk(&s) != IO_OK) return false;
                    QN_FUZZ_CHECK(s != nullptr);
                    break;
                }
                default: {
                    c.data.resize(len);
                    ULONG got = 0;
                    if (len) QN_FUZZ_CHECK(r.Read(c.data.data(), len, &got) == IO_OK && got == len);
                    break;
                }
            }
        }
        (void)r.PeekNextChunkID();
        if (r.CloseChunk() != IO_OK) return false;
        out.push_back(std::move(c));
    }
    return res == IO_END;
}

void WriteTree(ChunkWriter& w, const std::vector<ReadChunk>& chunks) {
    for (const ReadChunk& c : chunks) {
        w.BeginChunk(c.id);
        if (c.container) {
            WriteTree(w, c.children);
        } else if (!c.data.empty()) {
            ULONG n = 0;
            w.Write(c.data.data(), (ULONG)c.data.size(), &n);
        }
        w.EndChunk();
    }
}

// The same chunk IDs in the same tree (an empty container reads back as an
// empty data chunk; data read as strings is not kept).
bool SameIds(const std::vector<ReadChunk>& a, const std::vector<ReadChunk>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].id != b[i].id || !SameIds(a[i].children, b[i].children)) return false;
    return true;
}

}  // namespace

int FuzzChunkReader(const uint8_t* data, size_t size) {
    // The first bytes plan the reads; the rest is the stream.
    const size_t planBytes = size < 8 ? size : 8;
    FuzzInput plan(data, planBytes);
    ChunkReader r(data + planBytes, size - planBytes);
    std::vector<ReadChunk> tree;
    const bool whole = Walk(r, plan, tree, 0);
    if (!whole) return 0;
    QN_FUZZ_CHECK(r.AtEnd());
    ChunkWriter w;
    WriteTree(w, tree);
    QN_FUZZ_CHECK(w.Ok());
    FuzzInput replan(nullptr, 0);  // every read in one piece
    ChunkReader back(w.Bytes());
    std::vector<ReadChunk> again;
    QN_FUZZ_CHECK(Walk(back, replan, again, 0));
    QN_FUZZ_CHECK(SameIds(tree, again));
    return 0;
}

// ------------------------------------------------------------ makers' loaders

namespace {

enum class Loader { Block, Molding, Tri, Shape, Poly, StdMtl, MultiMtl, Count };

// A maker of the kind, fresh, and the block the loader reads into.
ReferenceTarget* MakeMaker(Loader kind, QuarnelMoldingObject*& molding) {
    molding = nullptr;
    switch (kind) {
        case Loader::Block:
        case Loader::Molding: molding = new QuarnelMoldingObject(); return molding;
        case Loader::Tri: return CreateNewTriObject();
        case Loader::Shape: return new SplineShape;
        case Loader::Poly: return CreateEditablePolyObject();
        case Loader::StdMtl: return NewDefaultStdMat();
        default: {
            MultiMtl* m = NewDefaultMultiMtl();
            return m;
        }
    }
}

IOResult LoadInto(Loader kind, ReferenceTarget* maker, QuarnelMoldingObject* molding, ChunkReader& r) {
    if (kind == Loader::Block) return molding->ParamBlock ? molding->ParamBlock->Load(&r) : IO_ERROR;
    if (kind == Loader::Molding) return molding->Load(&r);
    return qnhost::LoadBuiltin(maker, &r);
}

IOResult SaveFrom(Loader kind, ReferenceTarget* maker, QuarnelMoldingObject* molding, ChunkWriter& w) {
    if (kind == Loader::Block) return molding->ParamBlock->Save(&w);
    if (kind == Loader::Molding) return molding->Save(&w);
    return qnhost::SaveBuiltin(maker, &w);
}

void CheckLoaded(Loader kind, ReferenceTarget* maker, QuarnelMoldingObject* molding) {
    if (kind == Loader::Block || kind == Loader::Molding) {
        IParamBlock2* pb = molding->ParamBlock;
        QN_FUZZ_CHECK(pb != nullptr);
        QN_FUZZ_CHECK(pb->Count(pb_NodeList) >= 0);
        for (int row = 0; row < pb->Count(pb_NodeList); ++row) molding->EvaluateParameters(0, row);
    } else {
        CheckObject(dynamic_cast<Object*>(maker));
    }
}

}  // namespace

int FuzzLoaders(const uint8_t* data, size_t size) {
    qnhost::Session& session = Scene();
    FuzzInput in(data, size < 1 ? size : 1);
    const Loader kind = (Loader)in.Int(0, (int)Loader::Count - 1);
    const uint8_t* stream = data + (size < 1 ? size : 1);
    const size_t streamSize = size < 1 ? 0 : size - 1;

    // Saved references name one of three targets of the scene.
    INode* node = session.CreateNode(CreateNewTriObject(), L"Target");
    Mtl* mtl = NewDefaultStdMat();
    node->SetMtl(mtl);
    ReferenceTarget* targets[] = {node, mtl, node->GetObjectRef()};

    QuarnelMoldingObject* molding = nullptr;
    ReferenceTarget* maker = MakeMaker(kind, molding);
    ChunkReader r(stream, streamSize);
    r.SetRefResolver([&](int id) -> void* { return id >= 0 && id < 3 ? targets[id] : nullptr; });
    const IOResult res = LoadInto(kind, maker, molding, r);
    if (res == IO_OK && !r.Failed()) {
        r.FinishLoad();
        CheckLoaded(kind, maker, molding);
        // What was accepted saves, and the saved chunks load again.
        ChunkWriter w;
        w.SetRefIDResolver([&](void* p) {
            for (int i = 0; i < 3; ++i)
                if (p == targets[i]) return i;
            return -1;
        });
        QN_FUZZ_CHECK(SaveFrom(kind, maker, molding, w) == IO_OK);
        QN_FUZZ_CHECK(w.Ok());
        QuarnelMoldingObject* molding2 = nullptr;
        ReferenceTarget* maker2 = MakeMaker(kind, molding2);
        ChunkReader r2(w.Bytes());
        r2.SetRefResolver([&](int id) -> void* { return id >= 0 && id < 3 ? targets[id] : nullptr; });
        QN_FUZZ_CHECK(LoadInto(kind, maker2, molding2, r2) == IO_OK);
        r2.FinishLoad();
        CheckLoaded(kind, maker2, molding2);
        maker2->DeleteMe();
    }
    maker->DeleteMe();
    session.Reset();
    return 0;
}

}  // namespace qnfuzz
