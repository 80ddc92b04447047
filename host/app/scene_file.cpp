// Whole-scene files.
//
//   0x2000 scene (container)
//     0x2001 header: magic "QNSF", format version 1
//     0x2100 one maker (container), in saved order; its index is its ID
//       0x2101 class: super class ID, class ID (two words)
//       0x2102 references: the ID of each slot's target (-1 none)
//       0x2103 node (container): 0x2110 saved handle, 0x2111 parent ID,
//              0x2112 name, 0x2113 node transform, 0x2114 object offset,
//              0x2115 wire colour, 0x2116 display flags
//       0x2104 parameter block: owner ID, owner's slot, block ID
//       0x2105 the maker's own chunks (container or data)
// All numbers are little-endian 32-bit words.
#include "scene_file.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <set>

#include "chunkstream.h"
#include "class_directory.h"
#include "hold.h"
#include "host_core.h"
#include "imtl.h"
#include "iparamb2.h"
#include "notify.h"
#include "scene_codecs.h"

namespace qnhost {

namespace {

// These values are stored in every saved file, so renumbering one makes existing files unreadable
// or drops its data silently. The reader opens and closes an ID it does not know without
// complaint, which lets an optional chunk be added.
enum : USHORT {
    CH_SCENE = 0x2000,
    CH_HEADER = 0x2001,
    CH_ENTRY = 0x2100,
    CH_CLASS = 0x2101,
    CH_REFS = 0x2102,
    CH_NODE = 0x2103,
    CH_BLOCK = 0x2104,
    CH_DATA = 0x2105,
    CH_NODE_HANDLE = 0x2110,
    CH_NODE_PARENT = 0x2111,
    CH_NODE_NAME = 0x2112,
    CH_NODE_TM = 0x2113,
    CH_NODE_OFFSET = 0x2114,
    CH_NODE_WIRE = 0x2115,
    CH_NODE_FLAGS = 0x2116,
};

// PutU writes the low byte first, so 0x46534E51 lands in the file as 51 4E 53 46, which reads as
// the four letters in order.
const uint32_t kMagic = 0x46534E51;  // "QNSF"
// The loader accepts exactly this number. Raising it makes ReadScene refuse every file saved
// before.
const uint32_t kVersion = 1;

// Bits for CH_NODE_FLAGS. Zero means thawed, visible and renderable, which is also what a node
// gets when the file has no flags chunk; hence the third bit is stored negated. A hidden node that
// does not render gives 2 | 4 = 6.
const uint32_t NF_FROZEN = 1, NF_HIDDEN = 2, NF_NOT_RENDERABLE = 4;

// Guards the static_cast to INode used throughout; null answers false, so callers need no test of
// their own.
bool IsNode(ReferenceMaker* m) { return m && m->SuperClassID() == BASENODE_CLASS_ID; }
bool IsBlock(ReferenceMaker* m) { return m && m->SuperClassID() == PARAMETER_BLOCK2_CLASS_ID; }

// Builds the word by shifts, so the byte order does not depend on the machine: 0x2100 becomes 00
// 21 00 00, and an ID of -1 cast to unsigned becomes FF FF FF FF.
void PutU(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back((uint8_t)(v >> (8 * i)));
}
// Reads four bytes without a bounds check; callers go through Data first, which has verified the
// chunk length. Each byte is widened before the shift so that a high top byte cannot overflow a
// signed int.
uint32_t GetU(const uint8_t* p) {
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}
// Stores four rows of three floats as raw bit patterns, 4 * 3 * 4 = 48 bytes, which is the exact
// length ReadNode demands for both transforms.
void PutMatrix(std::vector<uint8_t>& b, const Matrix3& m) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c) {
            float f = m.GetRow(r)[c];
            uint32_t u;
            std::memcpy(&u, &f, 4);
            PutU(b, u);
        }
}
Matrix3 GetMatrix(const uint8_t* p) {
    Matrix3 m;
    for (int r = 0; r < 4; ++r) {
        float v[3];
        for (int c = 0; c < 3; ++c) {
            // Row by row, as PutMatrix wrote them: row 3, column 2 is at byte 4 * (3 * 3 + 2) =
            // 44, the last word of the 48.
            uint32_t u = GetU(p + 4 * (r * 3 + c));
            std::memcpy(&v[c], &u, 4);
            // A NaN or infinity from the file is replaced by the identity's value for that cell: 1
            // on the diagonal, 0 elsewhere and in the whole translation row, where r is 3 and
            // never equals c.
            if (!std::isfinite(v[c])) v[c] = (r == c) ? 1.0f : 0.0f;
        }
        m.SetRow(r, Point3(v[0], v[1], v[2]));
    }
    return m;
}

// An empty buffer still produces a chunk, so a maker with no reference slots gets a CH_REFS of
// length 0. Write results are not looked at here; SaveSceneTo asks the writer once at the end.
void WriteWords(ChunkWriter& w, USHORT id, const std::vector<uint8_t>& b) {
    w.BeginChunk(id);
    ULONG n = 0;
    if (!b.empty()) w.Write(b.data(), (ULONG)b.size(), &n);
    w.EndChunk();
}

// ------------------------------------------------------------------ save

struct Collected {
    // The position in makers is the ID written to the file and ids is its inverse, so both must be
    // extended together.
    std::vector<ReferenceMaker*> makers;
    std::map<ReferenceMaker*, int> ids;
    std::map<ReferenceMaker*, std::pair<int, int>> blockOwner;  // block -> (owner ID, slot)
};

// Every maker reachable from the scene nodes, each once, a maker before the
// targets it references. Nodes outside the scene are not saved (references
// to them are saved as none).
void Collect(ReferenceMaker* m, Collected& c) {
    // The test on ids ends the recursion for a shared target and for a chain that leads back to a
    // maker already seen.
    if (!m || c.ids.count(m)) return;
    if (IsNode(m) && !static_cast<INode*>(m)->HostInScene()) return;
    // The ID is assigned before the targets are visited. That stops loops, and it gives an owner a
    // lower ID than its block, which MakeBlock insists on.
    const int id = (int)c.makers.size();
    c.ids[m] = id;
    c.makers.push_back(m);
    for (int i = 0; i < m->NumRefs(); ++i) {
        ReferenceTarget* t = m->GetReference(i);
        if (!t) continue;
        // The first slot found to reference a block becomes its owner; later referrers do not
        // change that. With maker 4 holding the block in slot 1, the entry is {4, 1}. It must be
        // recorded before the recursion gives the block an ID.
        if (IsBlock(t) && !c.ids.count(t) && !c.blockOwner.count(t)) c.blockOwner[t] = {id, i};
        Collect(t, c);
    }
}

// Makes a narrow class name for error messages. Characters outside ASCII become '?', and the
// result is never empty, so a message always has something to name.
std::string ClassText(ReferenceMaker* m) {
    MSTR name;
    m->GetClassName(name, false);
    std::string s;
    for (const wchar_t* p = name.data(); *p; ++p) s += (*p < 128) ? (char)*p : '?';
    return s.empty() ? std::string("unnamed class") : s;
}

}  // namespace

namespace {

// Collects the makers, checks their classes, then writes one entry per maker in ID order. A
// failure returns at once and may leave chunks open in the writer, so the callers drop the writer
// when this answers false.
bool SaveSceneTo(ChunkWriter& w, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    Collected c;
    // The scene's nodes are the roots of the walk, so their order decides the IDs. A node already
    // reached through another maker's reference keeps the ID it got there.
    for (INode* n : HostCore::Get().SceneNodes()) Collect(n, c);
    // A file that could not be loaded again is not written: every maker's
    // class must be one the host can create.
    RegisterBuiltinClasses();
    // Nodes and blocks are exempt because the loader does not look them up by their own class: it
    // makes a node directly and a block through its owner's class.
    for (ReferenceMaker* m : c.makers)
        if (!IsNode(m) && !IsBlock(m) && !ClassDirectory::Get().FindClass(m->SuperClassID(), m->ClassID()))
            return fail("cannot save a " + ClassText(m) + ": the host does not know its class");
    // Lets a maker's own Save turn pointers into file IDs, with -1 for anything not collected. It
    // must be set before the first maker writes. The lambda refers to the local c, so IDs can be
    // resolved only until this function returns.
    w.SetRefIDResolver([&c](void* p) {
        auto it = c.ids.find(static_cast<ReferenceMaker*>(p));
        return it == c.ids.end() ? -1 : it->second;
    });
    // Null is never a key in ids, so an empty slot and a target outside the scene both come out as
    // -1.
    auto idOf = [&c](ReferenceMaker* t) {
        auto it = c.ids.find(t);
        return it == c.ids.end() ? -1 : it->second;
    };
    w.BeginChunk(CH_SCENE);
    std::vector<uint8_t> b;
    PutU(b, kMagic);
    PutU(b, kVersion);
    WriteWords(w, CH_HEADER, b);
    // The file stores no ID. The loader counts entries instead, so each collected maker must yield
    // exactly one CH_ENTRY, in this order.
    for (ReferenceMaker* m : c.makers) {
        w.BeginChunk(CH_ENTRY);
        b.clear();
        PutU(b, m->SuperClassID());
        PutU(b, m->ClassID().PartA());
        PutU(b, m->ClassID().PartB());
        // The class goes ahead of the other chunks because the loader creates the maker as soon as
        // it meets CH_DATA and needs the class by then.
        WriteWords(w, CH_CLASS, b);
        if (!IsBlock(m)) {  // a block writes the references of its entries itself
            b.clear();
            // Empty slots are written too, so that a word's position stays the slot number: slot 0
            // empty and slot 1 naming maker 5 gives -1, 5.
            for (int i = 0; i < m->NumRefs(); ++i) PutU(b, (uint32_t)idOf(m->GetReference(i)));
            WriteWords(w, CH_REFS, b);
        }
        if (IsNode(m)) {
            INode* n = static_cast<INode*>(m);
            w.BeginChunk(CH_NODE);
            b.clear();
            // The loader does not give this handle to the new node; it only uses it as the key by
            // which callers find the node again.
            PutU(b, n->GetHandle());
            WriteWords(w, CH_NODE_HANDLE, b);
            b.clear();
            // A parent that is not being saved gives -1, and the node then loads without one.
            PutU(b, (uint32_t)idOf(n->GetParentNode()));
            WriteWords(w, CH_NODE_PARENT, b);
            w.BeginChunk(CH_NODE_NAME);
            w.WriteWString(n->GetName());
            w.EndChunk();
            b.clear();
            // Only the transform at time 0 goes into this chunk.
            PutMatrix(b, n->GetNodeTM(0));
            WriteWords(w, CH_NODE_TM, b);
            b.clear();
            PutMatrix(b, n->GetObjOffsetTM());
            WriteWords(w, CH_NODE_OFFSET, b);
            b.clear();
            PutU(b, n->GetWireColor());
            WriteWords(w, CH_NODE_WIRE, b);
            b.clear();
            PutU(b, (n->IsFrozen() ? NF_FROZEN : 0) | (n->IsHidden() ? NF_HIDDEN : 0) |
                        (n->Renderable() ? 0 : NF_NOT_RENDERABLE));
            WriteWords(w, CH_NODE_FLAGS, b);
            w.EndChunk();
        } else {
            if (IsBlock(m)) {
                // Collect reaches a block only through a slot, so its owner is on record. The -1
                // pair is a fallback that MakeBlock would refuse.
                auto owner = c.blockOwner.count(m) ? c.blockOwner[m] : std::pair<int, int>(-1, -1);
                b.clear();
                PutU(b, (uint32_t)owner.first);
                PutU(b, (uint32_t)owner.second);
                // Widening through int32_t keeps the sign, so a negative block ID comes back
                // unchanged when ReadEntry casts the word the same way.
                PutU(b, (uint32_t)(int32_t) static_cast<IParamBlock2*>(m)->ID());
                // This has to precede CH_DATA: opening the data makes the loader create the block,
                // and for that it needs the owner.
                WriteWords(w, CH_BLOCK, b);
            }
            w.BeginChunk(CH_DATA);
            // LoadData asks in the same order, the host's codec first and the maker's own method
            // second. Changing the order on one side would hand a maker chunks written by the
            // other codec.
            IOResult r = SaveBuiltin(m, &w);
            if (r == IO_END) r = m->Save(&w);
            w.EndChunk();
            if (r != IO_OK) return fail("saving a " + ClassText(m) + " failed");
        }
        w.EndChunk();
    }
    w.EndChunk();
    // The one place where write errors surface, as the individual writes above are not checked.
    if (!w.Ok()) return fail("the scene could not be written: " + w.Error());
    return true;
}

}  // namespace

// The caller's bytes are replaced only after the whole scene was written; on failure they keep
// their old content.
bool SaveSceneToBytes(std::vector<uint8_t>& bytes, std::string* error) {
    ChunkWriter w;
    if (!SaveSceneTo(w, error)) return false;
    bytes = w.Bytes();
    return true;
}

// The scene is complete in the writer before the path is touched, so a maker that cannot be saved
// leaves an existing file as it was. The error pointer may be null.
bool SaveScene(const wchar_t* path, std::string* error) {
    ChunkWriter w;
    if (!SaveSceneTo(w, error)) return false;
    if (!w.SaveToFile(path)) {
        if (error) *error = "the file could not be written";
        return false;
    }
    return true;
}

// ------------------------------------------------------------------ load

namespace {

// What one CH_ENTRY told, gathered before it is applied. The defaults stand in for chunks the file
// leaves out, so a node without a wire colour gets 0x00808080.
struct Entry {
    SClass_ID super = 0;
    Class_ID cls;
    bool hasClass = false;
    std::vector<int> refs;
    bool hasRefs = false;
    // nodes
    ULONG savedHandle = 0;
    // An index into the entries, -1 for none. It may be higher than the node's own index, which is
    // why parents are attached only in Finish.
    int parent = -1;
    MSTR name;
    Matrix3 tm, offset;
    DWORD wire = 0x00808080;
    uint32_t nodeFlags = 0;
    // blocks
    int owner = -1, ownerSlot = -1, blockID = -1;
    bool hasBlock = false;
    // Null until Make succeeds, and null again once FreeUnreferenced has deleted the maker.
    ReferenceMaker* maker = nullptr;
    AnimHandle handle = 0;  // the maker's handle, to tell whether it is still alive
    bool madeHere = false;  // made by this entry (a reused block was made with its owner)
};

// Holds one reference to every maker of the file while it loads, so that no
// maker is deleted behind the loader's back (a slot patched over the block
// its owner made would otherwise free that block while an entry still names
// it). Releasing drops the references without deleting anything.
class LoadKeeper : public ReferenceMaker {
public:
    // Release empties the list, so a second call from here after an explicit one does nothing.
    ~LoadKeeper() override { Release(); }
    void Keep(ReferenceTarget* t) {
        if (!t) return;
        // The slot must exist before ReplaceReference, since SetReference ignores an index past
        // the end. If the reference is refused the slot is removed again, so no empty slot
        // remains.
        held_.push_back(nullptr);
        if (ReplaceReference((int)held_.size() - 1, t) != REF_SUCCEED) held_.pop_back();
    }
    void Release() {
        for (int i = 0; i < (int)held_.size(); ++i) ReplaceReference(i, nullptr, FALSE);
        held_.clear();
    }
    int NumRefs() override { return (int)held_.size(); }
    RefTargetHandle GetReference(int i) override { return i >= 0 && i < NumRefs() ? held_[(size_t)i] : nullptr; }
    void SetReference(int i, RefTargetHandle t) override {
        if (i >= 0 && i < NumRefs()) held_[(size_t)i] = t;
    }

private:
    std::vector<RefTargetHandle> held_;
};

// Loads one file in stages: read the entries and create their makers, check the IDs, run the
// post-load steps, patch the slots, then add the nodes to the scene. Until ok_ is set the loader
// owns all it made, and its destructor undoes the load. Serves for a single Run.
class SceneLoader {
public:
    explicit SceneLoader(ChunkReader& r) : r_(r) {}
    ~SceneLoader() {
        if (ok_) return;
        // Nothing was added to the scene: free every maker of the file, last
        // first, each once. A block its owner made goes with the owner
        // unless nothing holds it any more.
        keeper_.Release();
        // Alive is asked for each entry because deleting one maker may take others along. A reused
        // block is skipped while something depends on it, so that its owner can free it.
        for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
            if (Alive(*it) && (it->madeHere || !static_cast<ReferenceTarget*>(it->maker)->HasDependents()))
                it->maker->DeleteMe();
        // Picks up reused blocks that the first pass skipped and that did not go with their owner.
        for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
            if (Alive(*it)) it->maker->DeleteMe();
    }

    SceneLoadResult Run() {
        SceneLoadResult res;
        if (!ReadScene()) {
            res.error = error_.empty() ? "the scene file is damaged" : error_;
            if (r_.Failed() && !r_.Error().empty()) res.error += " (" + r_.Error() + ")";
            return res;
        }
        // Must come before the resolver is used and before PatchSlots, both of which act on the
        // IDs from the file.
        if (!CheckReferences()) {
            res.error = error_;
            return res;
        }
        // Set only now, when every entry exists, because a maker is saved before its targets and
        // its IDs mostly point forward. An ID of -1 resolves to null.
        r_.SetRefResolver([this](int id) -> void* { return At(id); });
        // Runs the post-load steps before the slots are patched, so PatchSlots sees the slots each
        // maker has after them.
        r_.FinishLoad();
        if (!PatchSlots()) {
            res.error = error_;
            return res;
        }
        // From here the makers belong to the scene and the destructor leaves them alone; no step
        // after this may fail. The keeper lets go first, so that only the makers' own references
        // remain when the unreached ones are deleted.
        ok_ = true;
        keeper_.Release();
        FreeUnreferenced();
        Finish(res);
        res.ok = true;
        return res;
    }

private:
    // Keeps the first reason, so a precise message from deep inside is not overwritten by a
    // general one further out. It always answers false, which allows "return test || Fail(...)".
    bool Fail(const std::string& why) {
        if (error_.empty()) error_ = why;
        return false;
    }

    // Reads the rest of the open data chunk; exact is its required length
    // (0: any multiple of unit).
    bool Data(std::vector<uint8_t>& out, size_t exact, size_t unit = 4) {
        if (r_.CurChunkType() == CONTAINER_CHUNK) return Fail("a data chunk holds sub-chunks");
        const ULONG n = r_.CurChunkLength();
        // With exact 12, a chunk of 8 bytes is refused. With exact 0, 10 bytes are refused since
        // 10 % 4 = 2, while 0 bytes pass as an empty list.
        if ((exact && n != exact) || (unit && n % unit)) return Fail("a chunk has the wrong length");
        out.resize(n);
        ULONG got = 0;
        if (n && (r_.Read(out.data(), n, &got) != IO_OK || got != n)) return Fail("a chunk is cut short");
        return true;
    }

    bool Close() { return r_.CloseChunk() == IO_OK || Fail("a chunk is damaged"); }

    // Accepts one scene container whose header comes before the first entry. A header with no
    // entries is a valid, empty scene.
    bool ReadScene() {
        if (r_.OpenChunk() != IO_OK || r_.CurChunkID() != CH_SCENE || r_.CurChunkType() != CONTAINER_CHUNK)
            return Fail("not a scene file");
        bool header = false;
        IOResult res;
        // IO_END is the normal end of the container; any other code that stops the loop counts as
        // damage.
        while ((res = r_.OpenChunk()) == IO_OK) {
            const USHORT id = r_.CurChunkID();
            if (id == CH_HEADER) {
                std::vector<uint8_t> b;
                if (!Data(b, 8)) return false;
                if (GetU(b.data()) != kMagic) return Fail("not a scene file");
                if (GetU(b.data() + 4) != kVersion) return Fail("a scene file of an unknown format version");
                header = true;
            } else if (id == CH_ENTRY) {
                if (!header) return Fail("not a scene file");
                if (!ReadEntry()) return false;
            }
            if (!Close()) return false;
        }
        if (res != IO_END) return Fail("the scene file is damaged");
        if (!Close()) return false;
        return header || Fail("not a scene file");
    }

    bool ReadEntry() {
        // The entry joins the list before it is read: MakeBlock takes the last index as its own,
        // and after a failure the destructor finds a maker that was only half loaded. The
        // reference e holds because nothing is added while this entry is read.
        entries_.emplace_back();
        Entry& e = entries_.back();
        IOResult res;
        while ((res = r_.OpenChunk()) == IO_OK) {
            std::vector<uint8_t> b;
            switch (r_.CurChunkID()) {
                case CH_CLASS:
                    if (!Data(b, 12)) return false;
                    e.super = GetU(b.data());
                    e.cls = Class_ID(GetU(b.data() + 4), GetU(b.data() + 8));
                    e.hasClass = true;
                    break;
                case CH_REFS:
                    if (!Data(b, 0)) return false;
                    // The cast through int32_t turns FFFFFFFF back into -1.
                    for (size_t i = 0; i < b.size(); i += 4) e.refs.push_back((int)(int32_t)GetU(b.data() + i));
                    e.hasRefs = true;
                    break;
                case CH_NODE:
                    if (!ReadNode(e)) return false;
                    break;
                case CH_BLOCK:
                    if (!Data(b, 12)) return false;
                    e.owner = (int)(int32_t)GetU(b.data());
                    e.ownerSlot = (int)(int32_t)GetU(b.data() + 4);
                    e.blockID = (int)(int32_t)GetU(b.data() + 8);
                    e.hasBlock = true;
                    break;
                case CH_DATA:
                    // The maker is created here, so its class, and for a block its CH_BLOCK, must
                    // have been read already. A second CH_DATA in the same entry is refused by
                    // Make.
                    if (!Make(e) || !LoadData(e)) return false;
                    break;
                default: break;
            }
            if (!Close()) return false;
        }
        if (res != IO_END) return Fail("the scene file is damaged");
        // Nodes are saved without CH_DATA and so are created here. After this every finished entry
        // has a maker, which later entries and the checks rely on.
        return e.maker || Make(e);
    }

    // Only stores the values; Finish applies them once all nodes exist. Each chunk is optional.
    bool ReadNode(Entry& e) {
        IOResult res;
        while ((res = r_.OpenChunk()) == IO_OK) {
            std::vector<uint8_t> b;
            switch (r_.CurChunkID()) {
                case CH_NODE_HANDLE:
                    if (!Data(b, 4)) return false;
                    e.savedHandle = GetU(b.data());
                    break;
                case CH_NODE_PARENT:
                    if (!Data(b, 4)) return false;
                    e.parent = (int)(int32_t)GetU(b.data());
                    break;
                case CH_NODE_NAME:
                    if (r_.ReadWStringChunk(e.name) != IO_OK) return Fail("a node name is damaged");
                    break;
                case CH_NODE_TM:
                    if (!Data(b, 48)) return false;
                    e.tm = GetMatrix(b.data());
                    break;
                case CH_NODE_OFFSET:
                    if (!Data(b, 48)) return false;
                    e.offset = GetMatrix(b.data());
                    break;
                case CH_NODE_WIRE:
                    if (!Data(b, 4)) return false;
                    e.wire = GetU(b.data());
                    break;
                case CH_NODE_FLAGS:
                    if (!Data(b, 4)) return false;
                    e.nodeFlags = GetU(b.data());
                    break;
                default: break;
            }
            if (!Close()) return false;
        }
        return res == IO_END || Fail("the scene file is damaged");
    }

    static std::string ClassIDText(const Entry& e) {
        char buf[96];
        // The casts match %lX whatever integer types the IDs have, and snprintf cuts the text
        // rather than overrun the buffer.
        snprintf(buf, sizeof buf, "super class 0x%lX, class (0x%08lX, 0x%08lX)", (unsigned long)e.super,
                 (unsigned long)e.cls.PartA(), (unsigned long)e.cls.PartB());
        return buf;
    }

    // Compares the stored pointer without following it, so it may be asked about a maker that is
    // already deleted. The handle must also still lead to that same maker.
    bool Alive(const Entry& e) const { return e.maker && Animatable::GetAnimByHandle(e.handle) == e.maker; }

    // Every maker is held by the keeper from the moment it exists.
    bool Made(Entry& e) {
        e.handle = Animatable::GetHandleByAnim(e.maker);
        keeper_.Keep(static_cast<ReferenceTarget*>(e.maker));
        return true;
    }

    // The one way a maker comes into being, at most once per entry; a success passes through Made,
    // which records the handle and has the keeper hold it.
    bool Make(Entry& e) {
        if (e.maker) return Fail("a maker has its own chunks twice");
        if (!e.hasClass) return Fail("a maker without its class");
        if (!MakeOne(e)) return false;
        return Made(e);
    }

    bool MakeOne(Entry& e) {
        if (e.super == BASENODE_CLASS_ID) {
            e.maker = new INode;
            e.madeHere = true;
            return true;
        }
        if (e.super == PARAMETER_BLOCK2_CLASS_ID) return MakeBlock(e);
        ClassDesc* cd = ClassDirectory::Get().FindClass(e.super, e.cls);
        if (!cd) return Fail("unknown class: " + ClassIDText(e));
        // TRUE tells the class that the object is being created for loading.
        void* made = cd->Create(TRUE);
        if (!made) return Fail("the class could not create an object: " + ClassIDText(e));
        // Create answers the object as the base its super class names.
        switch (e.super) {
            // A void pointer carries no type, so the cast must name the very base that Create
            // returned; a wrong one could give a shifted pointer. A super class whose Create
            // answers a different base needs its own case here.
            case MATERIAL_CLASS_ID: e.maker = static_cast<Mtl*>(made); break;
            case GEOMOBJECT_CLASS_ID: case SHAPE_CLASS_ID: case HELPER_CLASS_ID: case GEN_DERIVOB_CLASS_ID:
                e.maker = static_cast<Object*>(made);
                break;
            default: e.maker = static_cast<ReferenceTarget*>(made); break;
        }
        e.madeHere = true;
        if (!e.maker->IsRefTarget()) {
            // Every maker of a file is a target of another one's reference.
            e.maker->DeleteMe();
            e.maker = nullptr;
            return Fail("the class made no reference target: " + ClassIDText(e));
        }
        return true;
    }

    // A block is loaded into the one its owner already made (an automatic
    // block) or into a new one from the owner class's declaration.
    bool MakeBlock(Entry& e) {
        const int self = (int)entries_.size() - 1;
        // Only an earlier entry can be the owner: entry 3 accepts 0 to 2. Collect numbers owners
        // first, so saved files meet this.
        if (!e.hasBlock || e.owner < 0 || e.owner >= self) return Fail("a parameter block without its owner");
        ReferenceMaker* owner = entries_[(size_t)e.owner].maker;
        if (!owner) return Fail("a parameter block without its owner");
        // A slot the owner does not have is no error here; the block is then made from the
        // declaration below.
        if (e.ownerSlot >= 0 && e.ownerSlot < owner->NumRefs()) {
            ReferenceTarget* t = owner->GetReference(e.ownerSlot);
            if (IsBlock(t) && static_cast<IParamBlock2*>(t)->ID() == e.blockID) {
                // Here madeHere stays false, which tells the destructor that the owner is the one
                // to free this block.
                e.maker = t;
                return true;
            }
        }
        // A null from the directory passes through dynamic_cast as null, so an unknown class and
        // one without block declarations both end in the error below.
        auto* cd = dynamic_cast<ClassDesc2*>(ClassDirectory::Get().FindClass(owner->SuperClassID(), owner->ClassID()));
        ParamBlockDesc2* pd = cd ? cd->GetParamBlockDescByID((BlockID)e.blockID) : nullptr;
        if (!pd) return Fail("a parameter block of an unknown declaration");
        e.maker = CreateParameterBlock2(pd, owner);
        e.madeHere = e.maker != nullptr;
        return e.maker || Fail("a parameter block could not be made");
    }

    bool LoadData(Entry& e) {
        if (IsNode(e.maker)) return true;
        // A Load that leaves a chunk open would make the following Close calls shut the wrong
        // ones, so the depth must be the same afterwards.
        const int depth = r_.CurChunkDepth();
        IOResult res = LoadBuiltin(e.maker, &r_);
        if (res == IO_END) res = e.maker->Load(&r_);
        if (r_.CurChunkDepth() != depth) return Fail("a maker's Load left its chunks open: " + ClassIDText(e));
        // The reader is asked as well, because a maker may answer IO_OK although one of its reads
        // failed.
        if (res != IO_OK || r_.Failed()) {
            return Fail("the chunks of a maker are damaged: " + ClassIDText(e));
        }
        return true;
    }

    // Answers null for -1 and for any index out of range. Callers that must tell these apart check
    // the range first.
    ReferenceMaker* At(int id) const {
        return id >= 0 && id < (int)entries_.size() ? entries_[(size_t)id].maker : nullptr;
    }

    static std::string KindText(ReferenceMaker* m) { return m ? ClassText(m) : std::string("nothing"); }

    static std::string SlotText(ReferenceMaker* m, int slot) {
        return "slot " + std::to_string(slot) + " of " + ClassText(m);
    }

    // Changes nothing and only looks at types and ranges, so that the casts in PatchSlots and
    // Finish hold. With 4 entries the valid reference IDs are -1 to 3.
    bool CheckReferences() {
        const int n = (int)entries_.size();
        for (const Entry& e : entries_) {
            for (int id : e.refs)
                if (id < -1 || id >= n) return Fail("a reference to a maker the file does not hold");
            if (!IsNode(e.maker)) {
                // A slot that holds a parameter block takes only a block: the
                // maker reads it as its block.
                if (IsBlock(e.maker)) continue;
                // The file and the class may disagree on the number of slots; only those both have
                // are compared. With 5 saved and 3 present, the last two are ignored.
                const int slots = std::min((int)e.refs.size(), e.maker->NumRefs());
                for (int i = 0; i < slots; ++i) {
                    ReferenceMaker* t = At(e.refs[(size_t)i]);
                    // An ID of -1 fails as well, since null is no block: a slot that holds a block
                    // may not be emptied by the file.
                    if (IsBlock(e.maker->GetReference(i)) && !IsBlock(t))
                        return Fail("a reference does not fit its slot: " + SlotText(e.maker, i) +
                                    " holds a parameter block, the file names " + KindText(t));
                }
                continue;
            }
            if (e.parent < -1 || e.parent >= n || (e.parent >= 0 && !IsNode(At(e.parent))))
                return Fail("a node's parent is no node");
            // A node keeps its object in slot 0 and its material in slot 1. An ID of -1 is allowed
            // in either, and a short list skips the test.
            if (e.refs.size() > 0 && e.refs[0] >= 0 && !dynamic_cast<Object*>(At(e.refs[0])))
                return Fail("a node's object is no object");
            if (e.refs.size() > 1 && e.refs[1] >= 0 && !dynamic_cast<Mtl*>(At(e.refs[1])))
                return Fail("a node's material is no material");
        }
        return true;
    }

    // The saved reference slots (a block makes its own in its post-load
    // step). A slot that does not keep its target (the maker refuses a target
    // of that kind) or a reference that would close a loop refuses the file.
    bool PatchSlots() {
        for (Entry& e : entries_) {
            if (IsBlock(e.maker)) continue;
            const int slots = std::min((int)e.refs.size(), e.maker->NumRefs());
            for (int i = 0; i < slots; ++i) {
                auto* t = static_cast<ReferenceTarget*>(At(e.refs[(size_t)i]));
                // Common for blocks the owner made itself: the slot already holds the right maker.
                // Otherwise a null target empties the slot, removing whatever Create had put
                // there.
                if (e.maker->GetReference(i) == t) continue;
                auto* self = static_cast<ReferenceTarget*>(e.maker);
                // Worked out before the attempt and used only to choose the message. What refuses
                // the file is the test on the next line.
                const bool loop = t && (t == self || self->DependsOn(t));
                // Success alone is not enough, as a maker may accept the call and still not store
                // the target, so the slot is read back.
                if (e.maker->ReplaceReference(i, t) == REF_SUCCEED && e.maker->GetReference(i) == t) continue;
                if (loop) return Fail("a reference loop: " + SlotText(e.maker, i) + " names " + KindText(t));
                return Fail("a reference does not fit its slot: " + SlotText(e.maker, i) + " does not take " +
                            KindText(t));
            }
        }
        return true;
    }

    // Makers that no node reaches through references are not part of the
    // scene: they are freed (a file of our own never holds them; a damaged
    // one would otherwise keep them for the rest of the session).
    void FreeUnreferenced() {
        std::set<ReferenceMaker*> reached;
        std::vector<ReferenceMaker*> stack;
        for (Entry& e : entries_)
            if (IsNode(e.maker)) stack.push_back(e.maker);
        while (!stack.empty()) {
            ReferenceMaker* m = stack.back();
            stack.pop_back();
            // A maker that was seen before is not expanded again, so shared targets are walked
            // once and loops end. The explicit stack keeps long chains from deepening the call
            // stack.
            if (!reached.insert(m).second) continue;
            for (int i = 0, n = m->NumRefs(); i < n; ++i)
                if (ReferenceTarget* t = m->GetReference(i)) stack.push_back(t);
        }
        // Deleting one maker may free others, so each is tested again just before its turn.
        for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
            if (Alive(*it) && !reached.count(it->maker)) it->maker->DeleteMe();
        // Nothing freed is reached again.
        for (Entry& e : entries_)
            if (!Alive(e)) e.maker = nullptr;
    }

    void Finish(SceneLoadResult& res) {
        HostCore& core = HostCore::Get();
        for (Entry& e : entries_) {
            if (!IsNode(e.maker)) continue;
            auto* node = static_cast<INode*>(e.maker);
            node->SetName(e.name);
            node->SetNodeTM(0, e.tm);
            node->SetObjOffsetTM(e.offset);
            node->SetWireColor(e.wire);
            node->Freeze((e.nodeFlags & NF_FROZEN) != 0);
            node->Hide((e.nodeFlags & NF_HIDDEN) != 0);
            node->SetRenderable((e.nodeFlags & NF_NOT_RENDERABLE) == 0);
            // The parent may be a later entry, but it already exists, and CheckReferences has
            // shown it to be a node.
            if (e.parent >= 0) static_cast<INode*>(At(e.parent))->AttachChild(node);
            res.nodes.push_back(node);
            // If two nodes carry the same saved handle, the later one takes the key; both are
            // still in nodes.
            res.nodeBySavedHandle[e.savedHandle] = node;
        }
        // A separate loop, so that every node has its properties and its parent before the first
        // one enters the scene.
        for (INode* node : res.nodes) core.AddNodeToScene(node, TRUE);
    }

    ChunkReader& r_;
    LoadKeeper keeper_;
    std::vector<Entry> entries_;
    std::string error_;
    // Set in one place, after the last step that can fail; the destructor reads it to decide
    // whether to delete the makers.
    bool ok_ = false;
};

}  // namespace

namespace {

// Loading is no edit: nothing it does is recorded for undo.
SceneLoadResult Load(ChunkReader& r) {
    // The loader looks classes up in the directory, so the built-in ones must be there before it
    // runs.
    RegisterBuiltinClasses();
    theHold.Suspend();
    SceneLoadResult res;
    {
        // The inner block makes the loader's destructor run while undo is still suspended;
        // otherwise the deletions after a failed load could be recorded.
        SceneLoader loader(r);
        res = loader.Run();
    }
    theHold.Resume();
    return res;
}

}  // namespace

SceneLoadResult LoadSceneFromBytes(const std::vector<uint8_t>& bytes) {
    ChunkReader r(bytes);
    return Load(r);
}

// Adds the file's nodes to the current scene without clearing it or sending file notifications;
// OpenScene and MergeScene add those steps.
SceneLoadResult LoadScene(const wchar_t* path) {
    ChunkReader r = ChunkReader::FromFile(path);
    if (r.Failed()) {
        SceneLoadResult res;
        res.error = "cannot read the scene file";
        return res;
    }
    return Load(r);
}

SceneLoadResult OpenScene(const wchar_t* path) {
    BroadcastNotification(NOTIFY_FILE_PRE_OPEN);
    // The old scene is cleared before the file is read, so after a failed open it is gone. Each
    // pre-open notification is followed by one of the two outcomes below.
    HostCore::Get().ResetScene();
    SceneLoadResult res = LoadScene(path);
    BroadcastNotification(res.ok ? NOTIFY_FILE_POST_OPEN : NOTIFY_FILE_OPEN_FAILED);
    return res;
}

SceneLoadResult MergeScene(const wchar_t* path) {
    BroadcastNotification(NOTIFY_FILE_PRE_MERGE);
    SceneLoadResult res = LoadScene(path);
    // Sent whether or not the merge worked; the caller learns the outcome from the result.
    BroadcastNotification(NOTIFY_FILE_POST_MERGE);
    return res;
}

bool SaveSceneFile(const wchar_t* path, std::string* error) {
    BroadcastNotification(NOTIFY_FILE_PRE_SAVE);
    const bool ok = SaveScene(path, error);
    // Sent after a failed save too, so success is known only from the return value.
    BroadcastNotification(NOTIFY_FILE_POST_SAVE);
    return ok;
}

}  // namespace qnhost
