// The parameter block's scene chunks.
//
//   0x0001 header: block ID (int16), version (int32)
//   0x0010 one saved parameter (container)
//     0x0011 ID (int16), type (int32), entry count (int32, informative only)
//     0x0020 one entry (container)
//       0x0021 value: float / int 4 bytes, Point3 12, Point4 16, Matrix3 48
//       0x0022 string value
//       0x0024 reference: the target's scene ID (int32, -1 none)
//       0x0023 keys: count (int32), then per key time (int32) and value
// All numbers little-endian. A loader that meets a chunk of the wrong size
// refuses the load (IO_ERROR); chunks of unknown ID are skipped.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "paramblock2_impl.h"

using namespace pb2;

namespace {

// These numbers are stored in scenes, so changing or reusing one makes existing scenes unreadable
// or misread.
enum : USHORT {
    CH_HEADER = 0x0001,
    CH_PARAM = 0x0010,
    CH_PARAM_HEAD = 0x0011,
    CH_ENTRY = 0x0020,
    CH_VALUE = 0x0021,
    CH_STRING = 0x0022,
    CH_KEYS = 0x0023,
    CH_REF = 0x0024,
};

// Zero means the kind has no fixed-size number, and Load uses that as its test for whether value
// and key chunks apply. The sizes must agree with what EncodeValue appends.
size_t ValueSize(Kind k) {
    switch (k) {
    case K_FLOAT: case K_INT: return 4;
    case K_P3: return 12;
    case K_P4: return 16;
    case K_MAT: return 48;
    default: return 0;
    }
}

// Copies the bit pattern and emits it by shifts, so the byte order does not depend on the machine:
// 1.0f is 0x3F800000 and is written as 00 00 80 3F.
void PutF(std::vector<uint8_t>& b, float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    for (int i = 0; i < 4; ++i) b.push_back((uint8_t)(u >> (8 * i)));
}
void PutI(std::vector<uint8_t>& b, int32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back((uint8_t)((uint32_t)v >> (8 * i)));
}
// Each byte is widened to unsigned before its shift; as a plain int, a high byte of 0x80 or more
// would be shifted into the sign bit. The caller must have checked that four bytes are there.
uint32_t GetU(const uint8_t* p) {
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}
float GetF(const uint8_t* p) {
    uint32_t u = GetU(p);
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

void EncodeValue(std::vector<uint8_t>& b, const Val& v, Kind k) {
    switch (k) {
    case K_FLOAT: PutF(b, v.f); break;
    case K_INT: PutI(b, v.i); break;
    case K_P3: for (int c = 0; c < 3; ++c) PutF(b, v.p3[c]); break;
    case K_P4: for (int c = 0; c < 4; ++c) PutF(b, v.p4[c]); break;
    case K_MAT:
        // Four rows of three floats, row by row, so component c of row r lies at byte 12 * r + 4 *
        // c. Row 3, column 1 is at byte 40, the offset DecodeValue reads.
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 3; ++c) PutF(b, v.m.GetRow(r)[c]);
        break;
    default: break;
    }
}

// Non-finite numbers in a file are damage: the entry keeps its default.
bool DecodeValue(const uint8_t* p, Kind k, Val& v) {
    // Decoding goes into a copy, so a bad number in a late component leaves v whole and not half
    // overwritten.
    Val x = v;
    switch (k) {
    case K_FLOAT: x.f = GetF(p); if (!std::isfinite(x.f)) return false; break;
    case K_INT: x.i = (int32_t)GetU(p); break;
    case K_P3:
        for (int c = 0; c < 3; ++c) { x.p3[c] = GetF(p + 4 * c); if (!std::isfinite(x.p3[c])) return false; }
        break;
    case K_P4:
        for (int c = 0; c < 4; ++c) { x.p4[c] = GetF(p + 4 * c); if (!std::isfinite(x.p4[c])) return false; }
        break;
    case K_MAT:
        for (int r = 0; r < 4; ++r) {
            Point3 row;
            for (int c = 0; c < 3; ++c) { row[c] = GetF(p + 12 * r + 4 * c); if (!std::isfinite(row[c])) return false; }
            x.m.SetRow(r, row);
        }
        break;
    default: return false;
    }
    v = std::move(x);
    return true;
}

IOResult WriteBytes(ISave* s, USHORT id, const std::vector<uint8_t>& b) {
    s->BeginChunk(id);
    ULONG n = 0;
    IOResult r = b.empty() ? IO_OK : s->Write(b.data(), (ULONG)b.size(), &n);
    // Runs even after a failed write, which keeps the chunk nesting balanced for whatever Save
    // writes next.
    s->EndChunk();
    // A short write counts as a failure even when Write reported success. For an empty buffer both
    // numbers are 0.
    if (r == IO_OK && n != b.size()) r = IO_ERROR;
    return r;
}

// Reads the whole data chunk into b; IO_ERROR unless it has exactly want
// bytes (want 0: any length).
IOResult ReadAll(ILoad* l, std::vector<uint8_t>& b, size_t want = 0) {
    ULONG len = l->CurChunkLength();
    // A container holds further chunks and no plain bytes, so it is refused where data is
    // expected.
    if (l->CurChunkType() == CONTAINER_CHUNK || (want && len != want)) return IO_ERROR;
    b.resize(len);
    ULONG n = 0;
    if (len && l->Read(b.data(), len, &n) != IO_OK) return IO_ERROR;
    return n == len ? IO_OK : IO_ERROR;
}

}  // namespace

void ParamBlock2::LoadPatches::Add(ILoad* l, int pi, int ei, int refID) {
    // Starts as null and stays so if the loader never fills it; proc then passes over that
    // reference.
    slots_.push_back(nullptr);
    pending_.push_back({pi, ei});
    l->RecordBackpatch(refID, &slots_.back());
}

void ParamBlock2::LoadPatches::proc(ILoad*) {
    for (size_t k = 0; k < pending_.size(); ++k) {
        auto [pi, ei] = pending_[k];
        ReferenceTarget* t = static_cast<ReferenceTarget*>(slots_[k]);
        const Param& p = pb_->params_[(size_t)pi];
        Val v;
        v.r = t;
        // The entry index is checked again because the table may be shorter by now than when the
        // reference was read.
        if (t && ei < (int)p.e.size() && pb_->Accepts(p, K_REF, v)) pb_->ReplaceEntryRef(pi, ei, t, TRUE);
    }
    // The addresses given to the loader die here, so this may run only after it has filled them.
    // Clearing both lists together also leaves the object ready for the next Load.
    slots_.clear();
    pending_.clear();
    // Comes after the loop so that set handlers find the loaded references in place.
    if (pb_->desc_->flags & P_CALLSETS_ON_LOAD) pb_->CallSets();
}

IOResult ParamBlock2::Save(ISave* isave) {
    if (!isave) return IO_ERROR;
    IOResult res = IO_OK;
    // Remembers a failure without stopping, so the chunks already begun are still ended. With
    // several failures the last one is returned.
    auto keep = [&](IOResult r) { if (r != IO_OK) res = r; };
    {
        std::vector<uint8_t> b;
        b.push_back((uint8_t)desc_->ID);
        b.push_back((uint8_t)((uint16_t)desc_->ID >> 8));
        PutI(b, desc_->version);
        keep(WriteBytes(isave, CH_HEADER, b));
    }
    for (const Param& p : params_) {
        if ((p.def->flags & P_TRANSIENT) || p.kind == K_NONE) continue;
        isave->BeginChunk(CH_PARAM);
        std::vector<uint8_t> head;
        head.push_back((uint8_t)p.def->ID);
        head.push_back((uint8_t)((uint16_t)p.def->ID >> 8));
        PutI(head, p.def->type);
        PutI(head, (int32_t)p.e.size());
        keep(WriteBytes(isave, CH_PARAM_HEAD, head));
        for (const Entry& e : p.e) {
            isave->BeginChunk(CH_ENTRY);
            if (p.kind == K_STR) {
                isave->BeginChunk(CH_STRING);
                keep(isave->WriteWString(e.v.s.c_str()));
                isave->EndChunk();
            } else if (p.kind == K_REF) {
                std::vector<uint8_t> b;
                // An empty entry is still written, as -1, so the entries of a table keep their
                // positions when read back.
                PutI(b, e.v.r ? isave->GetRefID(e.v.r) : -1);
                keep(WriteBytes(isave, CH_REF, b));
            } else {
                std::vector<uint8_t> b;
                // The value chunk has to precede the keys, because Load seeds each key from the
                // value read so far.
                EncodeValue(b, e.v, p.kind);
                keep(WriteBytes(isave, CH_VALUE, b));
                if (!e.keys.empty()) {
                    std::vector<uint8_t> k;
                    PutI(k, (int32_t)e.keys.size());
                    for (const Key& key : e.keys) {
                        PutI(k, key.t);
                        EncodeValue(k, key.v, p.kind);
                    }
                    keep(WriteBytes(isave, CH_KEYS, k));
                }
            }
            isave->EndChunk();
        }
        isave->EndChunk();
    }
    return res;
}

// Clears the block first, then reads one parameter chunk at a time over the defaults; parameters
// that are not in the scene keep those defaults. References cannot be resolved yet, so only their
// IDs go to patches_. An IO_ERROR return can leave the block partly filled.
IOResult ParamBlock2::Load(ILoad* iload) {
    if (!iload) return IO_ERROR;
    ClearAllRefs();
    ResetToDefaults();
    if (!patches_) patches_ = new LoadPatches(this);
    std::vector<uint8_t> b;
    IOResult res;
    while ((res = iload->OpenChunk()) == IO_OK) {
        if (iload->CurChunkID() == CH_PARAM) {
            // The head must come first; a parameter this block does not
            // declare, declares with another type, or does not save is skipped.
            int pi = -1;
            Param* p = nullptr;
            if (iload->OpenChunk() == IO_OK) {
                if (iload->CurChunkID() == CH_PARAM_HEAD) {
                    // Six bytes cover the ID and the type. The entry count after them is not read,
                    // since the entries themselves are counted below.
                    if (ReadAll(iload, b) != IO_OK || b.size() < 6) return IO_ERROR;
                    ParamID id = (ParamID)(b[0] | (b[1] << 8));
                    int type = (int32_t)GetU(b.data() + 2);
                    p = Find(id, &pi);
                    // The type must match exactly, because it decides both the size of each value
                    // and whether the parameter is a table.
                    if (p && (p->def->type != type || (p->def->flags & P_TRANSIENT))) p = nullptr;
                }
                if (iload->CloseChunk() != IO_OK) return IO_ERROR;
            }
            bool tab = p && is_tab(p->def->type);
            if (tab) {
                // Targets are released one by one first, since clearing the vector would lose the
                // pointers without telling the reference system.
                if (p->kind == K_REF)
                    for (int ei = 0; ei < (int)p->e.size(); ++ei)
                        if (p->e[(size_t)ei].v.r) ReplaceEntryRef(pi, ei, nullptr, TRUE);
                // The scene's entries replace a table's defaults completely, so a table saved
                // empty comes back empty.
                p->e.clear();
            }
            int entries = 0;
            IOResult er;
            while (p && (er = iload->OpenChunk()) == IO_OK) {
                if (iload->CurChunkID() == CH_ENTRY) {
                    Entry entry{DefaultVal(*p->def, p->kind), {}};
                    IOResult vr;
                    while ((vr = iload->OpenChunk()) == IO_OK) {
                        USHORT cid = iload->CurChunkID();
                        if (cid == CH_VALUE && ValueSize(p->kind)) {
                            if (ReadAll(iload, b, ValueSize(p->kind)) != IO_OK) return IO_ERROR;
                            DecodeValue(b.data(), p->kind, entry.v);
                        } else if (cid == CH_STRING && p->kind == K_STR) {
                            MSTR s;
                            if (iload->ReadWStringChunk(s) != IO_OK) return IO_ERROR;
                            entry.v.s = s.str();
                        } else if (cid == CH_REF && p->kind == K_REF) {
                            if (ReadAll(iload, b, 4) != IO_OK) return IO_ERROR;
                            int refID = (int32_t)GetU(b.data());
                            // For a table this is the index the entry will get from the push_back
                            // further down; the reference is recorded before the entry exists.
                            int ei = tab ? entries : 0;
                            if (refID >= 0 && (tab || entries == 0)) patches_->Add(iload, pi, ei, refID);
                        } else if (cid == CH_KEYS && ValueSize(p->kind) && (p->def->flags & P_ANIMATABLE)) {
                            if (ReadAll(iload, b) != IO_OK || b.size() < 4) return IO_ERROR;
                            size_t vs = ValueSize(p->kind);
                            uint32_t n = GetU(b.data());
                            // Compares the count with the bytes present instead of multiplying it,
                            // so a huge count cannot overflow. Three float keys make 4 + 3 * 8 =
                            // 28 bytes: 24 divides by 8 and gives 3.
                            if ((b.size() - 4) % (4 + vs) != 0 || n != (b.size() - 4) / (4 + vs)) return IO_ERROR;
                            for (uint32_t k = 0; k < n; ++k) {
                                const uint8_t* q = b.data() + 4 + k * (4 + vs);
                                Key key{(int32_t)GetU(q), entry.v};
                                // Drops only the damaged key; those before and after it are kept.
                                if (!DecodeValue(q + 4, p->kind, key.v)) continue;
                                // Keys are kept in time order, one per time.
                                auto it = std::lower_bound(entry.keys.begin(), entry.keys.end(), key.t,
                                                           [](const Key& a, TimeValue t) { return a.t < t; });
                                // The later of two keys at one time wins: times 10, 20, 10 leave
                                // two keys, with the third one's value at 10.
                                if (it != entry.keys.end() && it->t == key.t) *it = key;
                                else entry.keys.insert(it, key);
                            }
                        }
                        if (iload->CloseChunk() != IO_OK) return IO_ERROR;
                    }
                    if (vr == IO_ERROR) return IO_ERROR;
                    if (tab) p->e.push_back(std::move(entry));
                    else if (entries == 0) {
                        // Assigning the entry must not bring in a pointer that was never
                        // registered; the real target arrives through proc.
                        entry.v.r = nullptr;
                        p->e[0] = std::move(entry);
                    }
                    // Also counts further entries of a scalar, which is what makes the first one
                    // win and the rest be ignored.
                    ++entries;
                }
                if (iload->CloseChunk() != IO_OK) return IO_ERROR;
            }
            // The test of p has to come first: er is set only by the loop's condition, which does
            // not reach OpenChunk when p is null.
            if (p && er == IO_ERROR) return IO_ERROR;
        }
        if (iload->CloseChunk() != IO_OK) return IO_ERROR;
    }
    if (res == IO_ERROR) return IO_ERROR;
    // The flag alone is reason enough to register, since proc is also what calls the set handlers
    // when no reference is waiting.
    if (!patches_->Empty() || (desc_->flags & P_CALLSETS_ON_LOAD)) iload->RegisterPostLoadCallback(patches_);
    return IO_OK;
}
