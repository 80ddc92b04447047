// The stand-in's parameter block: values, tables, keys, accessors,
// validators, references and undo.
#include "paramblock2_impl.h"

#include <algorithm>
#include <cmath>

#include "hold.h"
#include "imtl.h"
#include "inode.h"
#include "param_maps.h"
#include "win_user32.h"

using namespace pb2;

// ------------------------------------------------------------------ helpers

namespace pb2 {

// Collapses the declared types into the few storage kinds that say which member of a Val is in
// use. base_type strips the table part first, so a table and a single parameter of one type share
// a kind. A type not listed gives K_NONE, which Accepts refuses, so such a parameter cannot be
// set.
Kind KindOf(int type) {
    switch (base_type(type)) {
    case TYPE_FLOAT: case TYPE_ANGLE: case TYPE_PCNT_FRAC: case TYPE_WORLD: case TYPE_COLOR_CHANNEL:
        return K_FLOAT;
    case TYPE_INT: case TYPE_BOOL: case TYPE_TIMEVALUE: case TYPE_RADIOBTN_INDEX: case TYPE_INDEX:
        return K_INT;
    case TYPE_POINT3: case TYPE_RGBA: case TYPE_HSV:
        return K_P3;
    case TYPE_POINT4: case TYPE_FRGBA:
        return K_P4;
    case TYPE_MATRIX3:
        return K_MAT;
    case TYPE_STRING: case TYPE_FILENAME:
        return K_STR;
    case TYPE_MTL: case TYPE_TEXMAP: case TYPE_INODE: case TYPE_REFTARG: case TYPE_PBLOCK2:
        return K_REF;
    default:
        return K_NONE;
    }
}

// The kinds that Eval can interpolate and ShiftKeys can offset; a kind added here needs a case in
// both.
bool IsNumeric(Kind k) { return k == K_FLOAT || k == K_INT || k == K_P3 || k == K_P4; }

// Without a declared default, or with a null pointer as default, the result is a freshly
// constructed Val. A reference has no default at all: K_REF falls through, so callers handle the
// target pointer themselves.
Val DefaultVal(const ParamDef& d, Kind k) {
    Val v;
    if (!d.has_default) return v;
    switch (k) {
    case K_FLOAT: v.f = d.def.f; break;
    case K_INT: v.i = d.def.i; break;
    case K_P3: if (d.def.p) v.p3 = *d.def.p; break;
    case K_P4: if (d.def.p4) v.p4 = *d.def.p4; break;
    case K_MAT: if (d.def.m) v.m = *d.def.m; break;
    case K_STR: if (d.def.s) v.s = d.def.s; break;
    default: break;
    }
    return v;
}

// Numbers and targets travel inside the PB2Value, while points, matrices and strings travel as
// pointers to copies in sc. The result is therefore good only as long as sc lives and is not
// reused, and a callee writing through the pointer changes the copy, not the stored entry.
PB2Value ToPB2(const Val& v, Kind k, Scratch& sc) {
    PB2Value r;
    switch (k) {
    case K_FLOAT: r.f = v.f; break;
    case K_INT: r.i = v.i; break;
    case K_P3: sc.p3 = v.p3; r.p = &sc.p3; break;
    case K_P4: sc.p4 = v.p4; r.p4 = &sc.p4; break;
    case K_MAT: sc.m = v.m; r.m = &sc.m; break;
    case K_STR: sc.s = v.s; r.s = sc.s.data(); break;
    case K_REF: r.r = v.r; break;
    default: break;
    }
    return r;
}

// Gives the value at t and narrows valid to the times for which that value holds. Relies on keys
// sorted by time with no time twice, which InsertKey keeps up. An entry without keys is constant,
// so valid stays as it came.
Val Eval(const Entry& e, Kind k, int type, TimeValue t, Interval& valid) {
    if (e.keys.empty()) return e.v;
    const std::vector<Key>& ks = e.keys;
    if (t <= ks.front().t) {
        // Outside the keys the track holds its end values, so the validity reaches from the end
        // key to infinity. With a single key, this test and the next one together catch every t.
        valid &= Interval(TIME_NegInfinity, ks.front().t);
        return ks.front().v;
    }
    if (t >= ks.back().t) {
        valid &= Interval(ks.back().t, TIME_PosInfinity);
        return ks.back().v;
    }
    // Here t lies strictly between the first and the last key, so there are at least two keys and
    // the search stops before running off the end.
    size_t hi = 1;
    while (ks[hi].t < t) ++hi;
    const Key& a = ks[hi - 1];
    const Key& b = ks[hi];
    if (b.t == t) {
        valid &= Interval(t, t);
        return b.v;
    }
    // Between two keys the value is taken to change from tick to tick, so the answer is good for
    // this instant alone.
    valid &= Interval(t, t);
    // The two times differ, so the divisor is not zero. Keys of 10 at time 0 and 20 at time 100,
    // read at 25, give u = 0.25 and a float of 12.5.
    float u = (float)(t - a.t) / (float)(b.t - a.t);
    // Starting from the earlier key makes everything that is not interpolated, BOOLs included,
    // hold that key's value until the next key.
    Val v = a.v;
    switch (k) {
    case K_FLOAT: v.f = a.v.f + (b.v.f - a.v.f) * u; break;
    case K_INT:
        // BOOLs step; other integers are linear, rounded to the nearest.
        if (base_type(type) != TYPE_BOOL) v.i = (int)std::lround(a.v.i + (double)(b.v.i - a.v.i) * u);
        break;
    case K_P3: v.p3 = a.v.p3 + (b.v.p3 - a.v.p3) * u; break;
    case K_P4:
        for (int c = 0; c < 4; ++c) v.p4[c] = a.v.p4[c] + (b.v.p4[c] - a.v.p4[c]) * u;
        break;
    default: break;
    }
    return v;
}

}  // namespace pb2

namespace {

// Undo records of a block. A record outliving its block (freed outside any
// hold) does nothing.
class BlockRestore : public RestoreObj {
public:
    // The handle is kept beside the pointer because the pointer alone cannot tell whether the
    // block still exists.
    explicit BlockRestore(ParamBlock2* pb) : pb_(pb), handle_(Animatable::GetHandleByAnim(pb)) {}

protected:
    // Compares addresses only and does not dereference pb_, so it may be asked after the block is
    // gone. Restore and Redo of the derived records must ask it before they touch the block.
    bool Alive() const { return Animatable::GetAnimByHandle(handle_) == pb_; }
    ParamBlock2* pb_;

private:
    AnimHandle handle_;
};

// One entry, or a whole table.
class EntryRestore : public BlockRestore {
public:
    // The old entry is copied on construction, so the record has to be made before the change it
    // covers.
    EntryRestore(ParamBlock2* pb, int pi, int ei) : BlockRestore(pb), pi_(pi), ei_(ei), undo_(pb->EntryAt(pi, ei)) {}
    void Restore(int isUndo) override {
        if (!Alive()) return;
        // The state to redo to is read at the moment of undo, when the change is complete. A
        // restore that cancels the hold passes zero and is not followed by a redo, so nothing is
        // copied then.
        if (isUndo) redo_ = pb_->EntryAt(pi_, ei_);
        pb_->RestoreEntry(pi_, ei_, undo_);
    }
    void Redo() override {
        if (Alive()) pb_->RestoreEntry(pi_, ei_, redo_);
    }
    int Size() override { return (int)sizeof(*this); }
    MSTR Description() override { return MSTR(L"Parameter value"); }

private:
    int pi_, ei_;
    Entry undo_, redo_;
};

// Copies a whole table before and after, for changes such as ResetAll that may alter both the
// entries and their number.
class TableRestore : public BlockRestore {
public:
    TableRestore(ParamBlock2* pb, int pi) : BlockRestore(pb), pi_(pi), undo_(pb->EntriesOf(pi)) {}
    void Restore(int isUndo) override {
        if (!Alive()) return;
        if (isUndo) redo_ = pb_->EntriesOf(pi_);
        pb_->RestoreTable(pi_, undo_);
    }
    void Redo() override {
        if (Alive()) pb_->RestoreTable(pi_, redo_);
    }
    int Size() override { return (int)(sizeof(*this) + (undo_.size() + redo_.size()) * sizeof(Entry)); }
    MSTR Description() override { return MSTR(L"Parameter table"); }

private:
    int pi_;
    std::vector<Entry> undo_, redo_;
};

// A change of a table's length: at start, the entries `removed` gave way to
// `inserted` new ones. Keeps only the entries that changed, so growing a long
// table one entry at a time stays cheap to record.
class SpliceRestore : public BlockRestore {
public:
    // Deleting entries 1 and 2 of a table of five is recorded as start 1, two removed, none
    // inserted. Undo then takes out none and puts the two back at 1; redo takes out two and puts
    // in none.
    SpliceRestore(ParamBlock2* pb, int pi, int start, std::vector<Entry> removed, int inserted)
        : BlockRestore(pb), pi_(pi), start_(start), removed_(std::move(removed)), inserted_(inserted) {}
    void Restore(int isUndo) override {
        if (!Alive()) return;
        if (isUndo) {
            // The inserted entries did not exist when the record was made, so they are copied now,
            // just before undo takes them out. The limits keep the range inside the table should
            // it be shorter than expected.
            const std::vector<Entry>& now = pb_->EntriesOf(pi_);
            int end = std::min((int)now.size(), start_ + inserted_);
            redo_.assign(now.begin() + std::min(start_, end), now.begin() + end);
        }
        pb_->Splice(pi_, start_, inserted_, removed_);
    }
    void Redo() override {
        // The mirror of Restore: as many entries leave as undo put back, and the copies saved by
        // undo return.
        if (Alive()) pb_->Splice(pi_, start_, (int)removed_.size(), redo_);
    }
    int Size() override { return (int)(sizeof(*this) + (removed_.size() + redo_.size()) * sizeof(Entry)); }
    MSTR Description() override { return MSTR(L"Parameter table"); }

private:
    int pi_, start_;
    std::vector<Entry> removed_, redo_;
    int inserted_;
};

// Finds a key at exactly t. The index is written only on a hit, so *at must not be read after
// false.
bool KeyAt(const Entry& e, TimeValue t, size_t* at = nullptr) {
    for (size_t k = 0; k < e.keys.size(); ++k)
        if (e.keys[k].t == t) {
            if (at) *at = k;
            return true;
        }
    return false;
}

// Keeps the order and uniqueness that Eval depends on: lower_bound finds the first key not earlier
// than t, which is overwritten if its time is equal and otherwise gets the new key in front of it.
void InsertKey(Entry& e, TimeValue t, const Val& v) {
    auto it = std::lower_bound(e.keys.begin(), e.keys.end(), t, [](const Key& k, TimeValue tt) { return k.t < tt; });
    if (it != e.keys.end() && it->t == t) it->v = v;
    else e.keys.insert(it, Key{t, v});
}

// Shifts every key so that the track passes through nv at t.
void ShiftKeys(Entry& e, Kind k, const Val& cur, const Val& nv) {
    // cur has to be the track's value at the time of the write, and a copy rather than a reference
    // to one of these keys, since it is read again for every key. With keys 10 and 20, a current
    // 15 and a wanted 18, each key moves by 3 to 13 and 23.
    for (Key& key : e.keys) {
        switch (k) {
        case K_FLOAT: key.v.f += nv.f - cur.f; break;
        case K_INT: key.v.i += nv.i - cur.i; break;
        case K_P3: key.v.p3 = key.v.p3 + (nv.p3 - cur.p3); break;
        case K_P4:
            for (int c = 0; c < 4; ++c) key.v.p4[c] += nv.p4[c] - cur.p4[c];
            break;
        default: break;
        }
    }
}

// Both are needed: the flag from the description, and a kind whose values can be interpolated.
// Strings, matrices and references therefore get no keys from Store.
bool Animates(const Param& p) { return (p.def->flags & P_ANIMATABLE) && IsNumeric(p.kind); }

}  // namespace

// ------------------------------------------------------------------ creation

IParamBlock2* CreateParameterBlock2(ParamBlockDesc2* pdesc, ReferenceMaker* owner) {
    if (!pdesc) return nullptr;
    return new ParamBlock2(pdesc, owner);
}

// The index of a parameter is its position in the descriptor, and refParams_ is filled in
// ascending order, on which SlotOf relies. Param::def points into the descriptor, which must
// outlive the block. Find hands out pointers into params_, so the vector must not be resized
// later.
ParamBlock2::ParamBlock2(ParamBlockDesc2* desc, ReferenceMaker* owner) : desc_(desc), owner_(owner) {
    params_.resize((size_t)desc_->Count());
    for (int i = 0; i < desc_->Count(); ++i) {
        Param& p = params_[(size_t)i];
        p.def = &desc_->GetParamDefByIndex(i);
        p.kind = KindOf(p.def->type);
        if (p.kind == K_REF) refParams_.push_back(i);
        index_[(int)p.def->ID] = i;
    }
    ResetToDefaults();
}

ParamBlock2::~ParamBlock2() {
    // Drop the references while this class still answers for its slots;
    // targets only this block referenced (materials) go with it.
    ClearAllRefs();
    delete patches_;
}

// Overwrites the entries directly: no undo record, no accessor and no release of references.
// Targets must be dropped before the call, as ResetAll does, or the reference system would still
// count this block as their dependent. A table gets its declared size, any other parameter one
// entry.
void ParamBlock2::ResetToDefaults() {
    for (Param& p : params_) {
        Val dv = DefaultVal(*p.def, p.kind);
        size_t n = is_tab(p.def->type) ? (size_t)p.def->tab_size : 1;
        p.e.assign(n, Entry{dv, {}});
    }
}

// Tables keep their length; the entries merely become null. No undo is recorded here, so a caller
// that wants it holds the tables first.
void ParamBlock2::ClearAllRefs() {
    for (int pi = 0; pi < (int)params_.size(); ++pi) {
        if (params_[(size_t)pi].kind != K_REF) continue;
        for (int ei = 0; ei < (int)params_[(size_t)pi].e.size(); ++ei)
            if (params_[(size_t)pi].e[(size_t)ei].v.r) ReplaceEntryRef(pi, ei, nullptr, TRUE);
    }
}

void ParamBlock2::GetClassName(MSTR& s, bool) const { s = L"ParamBlock2"; }

// The block's local name is a string of its class's module; without one
// (no module, no such string) the internal name stands in.
MSTR ParamBlock2::GetLocalName() {
    // An id of zero or less counts as no string. LoadStringW returns the number of characters
    // copied, zero when there is no such string, and cuts a longer one to fit the buffer.
    HINSTANCE module = desc_->cd ? desc_->cd->HInstance() : nullptr;
    wchar_t buf[256];
    if (module && desc_->local_name > 0 && LoadStringW(module, (UINT)desc_->local_name, buf, 256) > 0)
        return MSTR(buf);
    return MSTR(desc_->int_name);
}

int ParamBlock2::IDtoIndex(ParamID id) {
    auto it = index_.find((int)id);
    return it == index_.end() ? -1 : it->second;
}

// For an unknown id the result is null and *pi, if asked for, is -1. The other methods lean on
// this for their check of the id.
Param* ParamBlock2::Find(ParamID id, int* pi) {
    int i = IDtoIndex(id);
    if (pi) *pi = i;
    return i < 0 ? nullptr : &params_[(size_t)i];
}

ParamType2 ParamBlock2::GetParameterType(ParamID id) {
    Param* p = Find(id);
    return p ? p->def->type : TYPE_UNSPECIFIED;
}

// ------------------------------------------------------------------ references

int ParamBlock2::SlotOf(int pi, int ei) const {
    // References are numbered through the entries of all reference parameters, in index order. If
    // parameter 2 is a table of three targets and parameter 5 a single one, entry 0 of parameter 5
    // is slot 3. Any change of a table's length moves the later slots, so a slot is worked out at
    // the moment of use and not stored.
    int slot = 0;
    for (int i : refParams_) {
        if (i >= pi) break;
        slot += (int)params_[(size_t)i].e.size();
    }
    return slot + ei;
}

// The inverse of SlotOf. In the same example slot 3 is not below 3, becomes 0 after the
// subtraction and lands on entry 0 of parameter 5. On false, pi and ei are left unset.
bool ParamBlock2::SlotToEntry(int slot, int& pi, int& ei) const {
    if (slot < 0) return false;
    for (int i : refParams_) {
        int n = (int)params_[(size_t)i].e.size();
        if (slot < n) {
            pi = i;
            ei = slot;
            return true;
        }
        slot -= n;
    }
    return false;
}

// Counts null entries too, since they occupy a slot just as filled ones do.
int ParamBlock2::NumRefs() {
    int n = 0;
    for (int i : refParams_) n += (int)params_[(size_t)i].e.size();
    return n;
}

RefTargetHandle ParamBlock2::GetReference(int i) {
    int pi, ei;
    return SlotToEntry(i, pi, ei) ? params_[(size_t)pi].e[(size_t)ei].v.r : nullptr;
}

// The bare write by which the reference system stores a pointer. Undo, accessors and messages are
// the business of the methods that call ReplaceEntryRef.
void ParamBlock2::SetReference(int i, RefTargetHandle rtarg) {
    int pi, ei;
    if (SlotToEntry(i, pi, ei)) params_[(size_t)pi].e[(size_t)ei].v.r = rtarg;
}

// Changes of a target go through here so that its list of dependents stays in step with the stored
// pointer; the slot is looked up afresh each time. With delOld TRUE, a target left without
// dependents is deleted.
void ParamBlock2::ReplaceEntryRef(int pi, int ei, ReferenceTarget* t, BOOL delOld) {
    ReplaceReference(SlotOf(pi, ei), t, delOld);
}

void ParamBlock2::RefAdded(RefMakerHandle rm) {
    // A clone learns its owner when the owner first references it.
    if (!owner_) owner_ = rm;
}

RefResult ParamBlock2::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID&, RefMessage message,
                                        BOOL) {
    // Other messages need no action from the block, and a null target would match every empty
    // entry below.
    if (message != REFMSG_TARGET_DELETED || !hTarget) return REF_SUCCEED;
    // Parameter by parameter, in declaration order: every entry holding the
    // deleted target becomes null in place first, then the accessor hears of
    // it, the highest entries first so that an accessor that removes its entry
    // does not move the ones still to come. The entries of a later parameter
    // are looked up only after the earlier accessors ran, since they may have
    // removed or moved them.
    for (int pi = 0; pi < (int)params_.size(); ++pi) {
        if (params_[(size_t)pi].kind != K_REF) continue;
        std::vector<int> hits;
        for (int ei = 0; ei < (int)params_[(size_t)pi].e.size(); ++ei)
            if (params_[(size_t)pi].e[(size_t)ei].v.r == hTarget) hits.push_back(ei);
        for (int ei : hits) {
            // The record is made while the entry still holds the target. delOld is FALSE in the
            // next step because the target is already being deleted.
            HoldEntry(pi, ei);
            ReplaceEntryRef(pi, ei, nullptr, FALSE);
        }
        // With hits 1 and 3, an accessor that removes entry 3 leaves entry 1 where it was; in the
        // other order, removing 1 would have moved 3 to 2.
        for (auto it = hits.rbegin(); it != hits.rend(); ++it) {
            const Param& p = params_[(size_t)pi];
            if (is_tab(p.def->type)) CallTabChanged(pi, tab_ref_deleted, *it, 1);
            else CallAccessorSet(pi, *it, 0);
            NotifyChanged(p.def->ID, *it, false);
        }
    }
    return REF_SUCCEED;
}

// ------------------------------------------------------------------ undo

void ParamBlock2::HoldEntry(int pi, int ei) {
    // Must run before the entry changes, since the record copies it on construction. Outside a
    // hold nothing is recorded, and once put, the record belongs to the hold.
    if (theHold.Holding()) theHold.Put(new EntryRestore(this, pi, ei));
}

void ParamBlock2::HoldTable(int pi) {
    if (theHold.Holding()) theHold.Put(new TableRestore(this, pi));
}

// Call before the table changes, with start and removeCount already cut to its length: the entries
// to be removed are copied here without a check.
void ParamBlock2::HoldSplice(int pi, int start, int removeCount, int inserted) {
    if (!theHold.Holding()) return;
    const std::vector<Entry>& e = params_[(size_t)pi].e;
    std::vector<Entry> removed(e.begin() + start, e.begin() + start + removeCount);
    theHold.Put(new SpliceRestore(this, pi, start, std::move(removed), inserted));
}

// The way undo and redo change a table's length. It records nothing and calls no accessor, but it
// does move the references properly and sends the change message.
void ParamBlock2::Splice(int pi, int start, int removeCount, const std::vector<Entry>& insert) {
    Param& p = params_[(size_t)pi];
    int n = (int)p.e.size();
    // The table may differ from what the record expects, so both numbers are cut to its present
    // length before any iterator is formed from them.
    start = std::clamp(start, 0, n);
    removeCount = std::clamp(removeCount, 0, n - start);
    // References go before the entries do, because ReplaceReference finds each one by a slot that
    // must still exist. FALSE leaves the released targets alive even without another dependent.
    if (p.kind == K_REF)
        for (int ei = start; ei < start + removeCount; ++ei)
            if (p.e[(size_t)ei].v.r) ReplaceEntryRef(pi, ei, nullptr, FALSE);
    p.e.erase(p.e.begin() + start, p.e.begin() + start + removeCount);
    p.e.insert(p.e.begin() + start, insert.begin(), insert.end());
    if (p.kind == K_REF) {
        // The copied entries carry plain pointers that the reference system knows nothing of. They
        // are all set to null first, then each target is attached through ReplaceEntryRef, so that
        // no slot claims a reference that was not made.
        for (size_t k = 0; k < insert.size(); ++k) p.e[(size_t)start + k].v.r = nullptr;
        for (size_t k = 0; k < insert.size(); ++k)
            if (insert[k].v.r) ReplaceEntryRef(pi, start + (int)k, insert[k].v.r, FALSE);
    }
    NotifyChanged(p.def->ID, start, removeCount != (int)insert.size());
}

// The order matters for a reference: the target is exchanged through the reference system first,
// then the rest of the entry is copied around the pointer that ended up in the slot. An index
// beyond a table that has shrunk since is ignored.
void ParamBlock2::RestoreEntry(int pi, int ei, const Entry& e) {
    Param& p = params_[(size_t)pi];
    if (ei < 0 || ei >= (int)p.e.size()) return;
    if (p.kind == K_REF) ReplaceEntryRef(pi, ei, e.v.r, FALSE);
    Entry& dst = p.e[(size_t)ei];
    ReferenceTarget* r = dst.v.r;
    dst = e;
    dst.v.r = r;
    NotifyChanged(p.def->ID, ei, false);
}

// Works like Splice for the whole table: release the old targets, copy the entries, clear the
// copied pointers, attach the targets again. The index -1 in the message stands for all entries.
void ParamBlock2::RestoreTable(int pi, const std::vector<Entry>& entries) {
    Param& p = params_[(size_t)pi];
    bool countChanged = p.e.size() != entries.size();
    if (p.kind == K_REF)
        for (int ei = 0; ei < (int)p.e.size(); ++ei)
            if (p.e[(size_t)ei].v.r) ReplaceEntryRef(pi, ei, nullptr, FALSE);
    p.e = entries;
    if (p.kind == K_REF) {
        for (Entry& e : p.e) e.v.r = nullptr;
        for (int ei = 0; ei < (int)entries.size(); ++ei)
            if (entries[(size_t)ei].v.r) ReplaceEntryRef(pi, ei, entries[(size_t)ei].v.r, FALSE);
    }
    NotifyChanged(p.def->ID, -1, countChanged);
}

// ------------------------------------------------------------------ callbacks

void ParamBlock2::CallAccessorSet(int pi, int ei, TimeValue t) {
    Param& p = params_[(size_t)pi];
    PBAccessor* acc = p.def->accessor;
    if (!acc || ei < 0 || ei >= (int)p.e.size()) return;
    Interval valid = FOREVER;
    Scratch sc;
    PB2Value v = ToPB2(Eval(p.e[(size_t)ei], p.kind, p.def->type, t, valid), p.kind, sc);
    acc->Set(v, owner_, p.def->ID, ei, t);
}

void ParamBlock2::CallTabChanged(int pi, tab_changes code, int tabIndex, int count) {
    Param& p = params_[(size_t)pi];
    PBAccessor* acc = p.def->accessor;
    if (!acc) return;
    // The accessor sees the table as it is now. Numbers and references are
    // copied as they are (no scratch storage, no evaluation without keys):
    // this runs on every change of a table, a row's worth of tables each
    // time a row comes or goes.
    const bool plain = p.kind == K_FLOAT || p.kind == K_INT || p.kind == K_REF;
    // The pointers of all entries must be valid at once during the call, so points, matrices and
    // strings need a Scratch each. The plain kinds do not use it and share one.
    std::vector<Scratch> sc(plain ? 1 : p.e.size());
    Tab<PB2Value> tab;
    tab.SetCount((int)p.e.size());
    for (size_t k = 0; k < p.e.size(); ++k) {
        const Entry& e = p.e[k];
        PB2Value& out = tab[(int)k];
        if (plain && e.keys.empty()) {
            if (p.kind == K_FLOAT) out.f = e.v.f;
            else if (p.kind == K_INT) out.i = e.v.i;
            else out.r = e.v.r;
            continue;
        }
        Interval valid = FOREVER;
        // Entries with keys are given by their value at time 0.
        out = ToPB2(Eval(e, p.kind, p.def->type, 0, valid), p.kind, sc[plain ? 0 : k]);
    }
    acc->TabChanged(code, &tab, owner_, p.def->ID, tabIndex, count);
}

// The parameter and entry are noted before any message goes out, so they already name this change
// while controls and dependents react to it. ResetAll passes -1 for both to mean the whole block.
void ParamBlock2::NotifyChanged(ParamID id, int tabIndex, bool countChanged) {
    lastId_ = id;
    lastTab_ = tabIndex;
    // The controls follow every change; switching notifications off mutes
    // only the messages to the block's dependents.
    qnhost::ParamValueChanged(this, id);
    if (!notify_) return;
    NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
    if (countChanged) NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_NUMBER_CHANGED);
}

// ------------------------------------------------------------------ writes

bool ParamBlock2::Accepts(const Param& p, Kind in, const Val& v) const {
    switch (p.kind) {
    case K_FLOAT: case K_INT: return in == K_FLOAT || in == K_INT;
    case K_P3: case K_P4: return in == K_P3 || in == K_P4;
    case K_MAT: return in == K_MAT;
    case K_STR: return in == K_STR;
    case K_REF: {
        if (in != K_REF) return false;
        if (!v.r) return true;
        int bt = base_type(p.def->type);
        if (bt == TYPE_INODE) return v.r->SuperClassID() == BASENODE_CLASS_ID;
        if (bt == TYPE_MTL) return v.r->SuperClassID() == MATERIAL_CLASS_ID;
        if (bt == TYPE_PBLOCK2) return v.r->SuperClassID() == PARAMETER_BLOCK2_CLASS_ID;
        return true;
    }
    default: return false;
    }
}

// A float given to an integer parameter is cut toward zero, so 2.9 is stored as 2;
// SetValueFromUser rounds beforehand and would store 3. Going from four components to three drops
// the last, and the other way fills it with 1. Equal kinds stay as they are.
void ParamBlock2::Convert(const Param& p, Kind in, Val& v) const {
    if (p.kind == K_INT && in == K_FLOAT) v.i = (int)v.f;
    else if (p.kind == K_FLOAT && in == K_INT) v.f = (float)v.i;
    else if (p.kind == K_P3 && in == K_P4) v.p3 = Point3(v.p4.x, v.p4.y, v.p4.z);
    else if (p.kind == K_P4 && in == K_P3) v.p4 = Point4(v.p3, 1.0f);
}

// The common path of the SetValue overloads: check, convert, record for undo, store, tell the
// accessor, then notify. Nothing has changed when the check fails.
BOOL ParamBlock2::Store(ParamID id, TimeValue t, int tabIndex, Val nv, Kind inKind) {
    int pi;
    Param* p = Find(id, &pi);
    if (!p || tabIndex < 0 || tabIndex >= (int)p->e.size() || !Accepts(*p, inKind, nv)) return FALSE;
    Convert(*p, inKind, nv);
    Entry& e = p->e[(size_t)tabIndex];
    HoldEntry(pi, tabIndex);
    if (p->kind == K_REF) {
        // Setting the same target again skips the exchange, but the accessor and the dependents
        // still hear of the write.
        if (e.v.r != nv.r) {
            ReplaceEntryRef(pi, tabIndex, nv.r, TRUE);
            if (p->e[(size_t)tabIndex].v.r != nv.r) return FALSE;  // refused: it would make a loop
        }
    } else if (Animates(*p) && (!e.keys.empty() || (Animating() && t != 0))) {
        // The first key, set at a time other than 0, turns the constant into a key at 0 so that
        // the start of the track keeps its value. A constant 5 set to 9 at time 100 gives keys 5
        // and 9, and reads 7 at time 50.
        if (e.keys.empty()) {
            InsertKey(e, 0, e.v);
            InsertKey(e, t, nv);
        } else if (Animating() || KeyAt(e, t)) {
            // While animating, or right on an existing key, just the key at t is written and the
            // others stay.
            InsertKey(e, t, nv);
        } else {
            // With animation off and no key at t, the whole track moves by the difference between
            // the wanted value and the present one, which keeps its shape.
            Interval iv = FOREVER;
            ShiftKeys(e, p->kind, Eval(e, p->kind, p->def->type, t, iv), nv);
        }
    } else {
        // A constant, or a first write at time 0 or with animation off: no key is made.
        e.v = std::move(nv);
    }
    // The accessor runs once the value is in place and before the dependents are told, so they see
    // whatever it adjusts.
    CallAccessorSet(pi, tabIndex, t);
    NotifyChanged(id, tabIndex, false);
    return TRUE;
}

// The overloads that call Store fill the one Val member belonging to the kind they pass; the
// others are not looked at. Colors go by way of the point overloads.
BOOL ParamBlock2::SetValue(ParamID id, TimeValue t, float v, int tabIndex) {
    Val x; x.f = v;
    return Store(id, t, tabIndex, std::move(x), K_FLOAT);
}
BOOL ParamBlock2::SetValue(ParamID id, TimeValue t, int v, int tabIndex) {
    Val x; x.i = v;
    return Store(id, t, tabIndex, std::move(x), K_INT);
}
BOOL ParamBlock2::SetValue(ParamID id, TimeValue t, const Point3& v, int tabIndex) {
    Val x; x.p3 = v;
    return Store(id, t, tabIndex, std::move(x), K_P3);
}
BOOL ParamBlock2::SetValue(ParamID id, TimeValue t, const Point4& v, int tabIndex) {
    Val x; x.p4 = v;
    return Store(id, t, tabIndex, std::move(x), K_P4);
}
BOOL ParamBlock2::SetValue(ParamID id, TimeValue t, const Color& v, int tabIndex) {
    return SetValue(id, t, Point3(v.r, v.g, v.b), tabIndex);
}
BOOL ParamBlock2::SetValue(ParamID id, TimeValue t, const AColor& v, int tabIndex) {
    return SetValue(id, t, Point4(v.r, v.g, v.b, v.a), tabIndex);
}
BOOL ParamBlock2::SetValue(ParamID id, TimeValue t, const Matrix3& v, int tabIndex) {
    Val x; x.m = v;
    return Store(id, t, tabIndex, std::move(x), K_MAT);
}
// A null string is stored as an empty one.
BOOL ParamBlock2::SetValue(ParamID id, TimeValue t, const MCHAR* v, int tabIndex) {
    Val x; x.s = v ? v : L"";
    return Store(id, t, tabIndex, std::move(x), K_STR);
}
BOOL ParamBlock2::SetValue(ParamID id, TimeValue t, ReferenceTarget* v, int tabIndex) {
    Val x; x.r = v;
    return Store(id, t, tabIndex, std::move(x), K_REF);
}

// ------------------------------------------------------------------ reads

BOOL ParamBlock2::Read(ParamID id, TimeValue t, int tabIndex, Kind want, Val& out, Interval& valid,
                       PB2Value* accessed, Scratch& sc) {
    Param* p = Find(id);
    if (!p || tabIndex < 0 || tabIndex >= (int)p->e.size()) return FALSE;
    // The same exchanges that Accepts allows for writing are allowed for reading; any other
    // mismatch fails and leaves out and valid alone.
    bool ok = p->kind == want || ((p->kind == K_FLOAT || p->kind == K_INT) && (want == K_FLOAT || want == K_INT)) ||
              ((p->kind == K_P3 || p->kind == K_P4) && (want == K_P3 || want == K_P4));
    if (!ok) return FALSE;
    // Validity is gathered in a local interval that the accessor may replace or narrow, and joined
    // with the caller's only at the end.
    Interval iv = FOREVER;
    out = Eval(p->e[(size_t)tabIndex], p->kind, p->def->type, t, iv);
    // The stored value is handed to the accessor, which may change it, and is then taken back. A
    // null pointer for a point or matrix keeps the stored value, while a null string reads as
    // empty. The caller that passes accessed also gets the raw answer, which the string overload
    // of GetValue needs.
    if (PBAccessor* acc = p->def->accessor) {
        PB2Value v = ToPB2(out, p->kind, sc);
        acc->Get(v, owner_, id, tabIndex, t, iv);
        if (accessed) *accessed = v;
        switch (p->kind) {
        case K_FLOAT: out.f = v.f; break;
        case K_INT: out.i = v.i; break;
        case K_P3: if (v.p) out.p3 = *v.p; break;
        case K_P4: if (v.p4) out.p4 = *v.p4; break;
        case K_MAT: if (v.m) out.m = *v.m; break;
        case K_STR: out.s = v.s ? v.s : L""; break;
        case K_REF: out.r = v.r; break;
        default: break;
        }
    }
    Convert(*p, p->kind, out);
    // Give the value in the kind asked for.
    if (want == K_FLOAT && p->kind == K_INT) out.f = (float)out.i;
    // Reading cuts toward zero as well: a stored 2.9 read as an integer is 2.
    if (want == K_INT && p->kind == K_FLOAT) out.i = (int)out.f;
    if (want == K_P3 && p->kind == K_P4) out.p3 = Point3(out.p4.x, out.p4.y, out.p4.z);
    if (want == K_P4 && p->kind == K_P3) out.p4 = Point4(out.p3, 1.0f);
    valid &= iv;
    return TRUE;
}

// The body of the GetValue overloads that have no short way. It uses their parameters by name, and
// v is assigned only after a successful read, so it keeps its old content on FALSE.
#define PB2_READ(kind, member)                                    \
    Val x;                                                        \
    Scratch sc;                                                   \
    if (!Read(id, t, tabIndex, kind, x, valid, nullptr, sc)) return FALSE; \
    v = member;                                                   \
    return TRUE

// Numbers of entries without keys or accessor, the reads of every build,
// take the short way.
const Entry* ParamBlock2::PlainNumber(ParamID id, int tabIndex, Kind& kind) {
    // An accessor could answer something else and keys make the value depend on time, so both lead
    // to null and the caller falls back to Read. The pointer leads into the table and is good only
    // until the table changes; kind tells which member to use.
    Param* p = Find(id);
    if (!p || tabIndex < 0 || tabIndex >= (int)p->e.size() || p->def->accessor) return nullptr;
    if (p->kind != K_FLOAT && p->kind != K_INT) return nullptr;
    const Entry& e = p->e[(size_t)tabIndex];
    if (!e.keys.empty()) return nullptr;
    kind = p->kind;
    return &e;
}

// Both ways convert alike: an integer 3 reads as 3.0, a float 2.9 as 2. The short way leaves valid
// alone, since a constant holds at any time.
template <class T>
BOOL ParamBlock2::ReadNumber(ParamID id, TimeValue t, T& v, Interval& valid, int tabIndex) {
    constexpr Kind want = std::is_same_v<T, float> ? K_FLOAT : K_INT;
    Kind k;
    if (const Entry* e = PlainNumber(id, tabIndex, k)) {
        v = k == K_FLOAT ? (T)e->v.f : (T)e->v.i;
        return TRUE;
    }
    Val x;
    Scratch sc;
    if (!Read(id, t, tabIndex, want, x, valid, nullptr, sc)) return FALSE;
    v = want == K_FLOAT ? (T)x.f : (T)x.i;
    return TRUE;
}

BOOL ParamBlock2::GetValue(ParamID id, TimeValue t, float& v, Interval& valid, int tabIndex) {
    return ReadNumber(id, t, v, valid, tabIndex);
}
BOOL ParamBlock2::GetValue(ParamID id, TimeValue t, int& v, Interval& valid, int tabIndex) {
    return ReadNumber(id, t, v, valid, tabIndex);
}
BOOL ParamBlock2::GetValue(ParamID id, TimeValue t, Point3& v, Interval& valid, int tabIndex) { PB2_READ(K_P3, x.p3); }
BOOL ParamBlock2::GetValue(ParamID id, TimeValue t, Point4& v, Interval& valid, int tabIndex) { PB2_READ(K_P4, x.p4); }
BOOL ParamBlock2::GetValue(ParamID id, TimeValue t, Color& v, Interval& valid, int tabIndex) {
    PB2_READ(K_P3, Color(x.p3.x, x.p3.y, x.p3.z));
}
BOOL ParamBlock2::GetValue(ParamID id, TimeValue t, AColor& v, Interval& valid, int tabIndex) {
    PB2_READ(K_P4, AColor(x.p4.x, x.p4.y, x.p4.z, x.p4.w));
}
BOOL ParamBlock2::GetValue(ParamID id, TimeValue t, Matrix3& v, Interval& valid, int tabIndex) { PB2_READ(K_MAT, x.m); }
BOOL ParamBlock2::GetValue(ParamID id, TimeValue t, ReferenceTarget*& v, Interval& valid, int tabIndex) {
    PB2_READ(K_REF, x.r);
}
#undef PB2_READ

BOOL ParamBlock2::GetValue(ParamID id, TimeValue t, const MCHAR*& v, Interval& valid, int tabIndex) {
    Param* p = Find(id);
    if (!p || p->kind != K_STR || tabIndex < 0 || tabIndex >= (int)p->e.size()) return FALSE;
    // The string must outlive this call, so it is kept in one scratch per thread. The next string
    // read through an accessor on the same thread may overwrite it, so a caller that keeps the
    // text has to copy it.
    if (p->def->accessor) {
        // The accessor may answer a string of its own.
        static thread_local Scratch sc;
        Val x;
        PB2Value pv;
        if (!Read(id, t, tabIndex, K_STR, x, valid, &pv, sc)) return FALSE;
        v = pv.s ? pv.s : L"";
        return TRUE;
    }
    // Points into the entry itself and ends with the next change of that entry or of its table.
    // Strings are not animated, so there is nothing to evaluate and valid stays as it is.
    v = p->e[(size_t)tabIndex].v.s.c_str();
    return TRUE;
}

// ------------------------------------------------------------------ tables

int ParamBlock2::Count(ParamID id) {
    Param* p = Find(id);
    return p && is_tab(p->def->type) ? (int)p->e.size() : 0;
}

// Returns the index of the first new entry, or -1 if refused. The new entries are built aside and
// checked first, so one unacceptable value leaves the table untouched. Null vals means num
// defaults, and start may equal the length, which appends.
int ParamBlock2::InsertEntries(ParamID id, int start, int num, const Val* vals, Kind inKind) {
    int pi;
    Param* p = Find(id, &pi);
    if (!p || !is_tab(p->def->type) || num < 0 || start < 0 || start > (int)p->e.size()) return -1;
    if (num == 0) return start;
    std::vector<Entry> add((size_t)num);
    Val dv = DefaultVal(*p->def, p->kind);
    for (int k = 0; k < num; ++k) {
        if (vals) {
            if (!Accepts(*p, inKind, vals[k])) return -1;
            add[(size_t)k].v = vals[k];
            Convert(*p, inKind, add[(size_t)k].v);
        } else {
            add[(size_t)k].v = dv;
        }
    }
    // Recorded before the insertion, with nothing removed. Whether this is an append must also be
    // settled now, as the length is about to change.
    HoldSplice(pi, start, 0, num);
    bool appending = start == (int)p->e.size();
    // The targets are set aside and the entries go in empty, so that each reference is then made
    // through the reference system, as in Splice.
    std::vector<ReferenceTarget*> refs;
    for (Entry& e : add) {
        refs.push_back(e.v.r);
        e.v.r = nullptr;
    }
    p->e.insert(p->e.begin() + start, add.begin(), add.end());
    if (p->kind == K_REF)
        for (int k = 0; k < num; ++k)
            if (refs[(size_t)k]) ReplaceEntryRef(pi, start + k, refs[(size_t)k], TRUE);
    CallTabChanged(pi, appending ? tab_append : tab_insert, start, num);
    NotifyChanged(id, start, true);
    return start;
}

// Turns a typed array into Vals by means of one of the Put functions below. A null array or a
// count of zero or less gives an empty result, so el is not read in those cases.
template <class T>
static std::vector<Val> ValsOf(int num, const T* el, void (*put)(Val&, const T&)) {
    std::vector<Val> v;
    if (!el || num <= 0) return v;
    v.resize((size_t)num);
    for (int k = 0; k < num; ++k) put(v[(size_t)k], el[k]);
    return v;
}

namespace {
void PutF(Val& v, const float& x) { v.f = x; }
void PutI(Val& v, const int& x) { v.i = x; }
void PutP3(Val& v, const Point3& x) { v.p3 = x; }
void PutP4(Val& v, const Point4& x) { v.p4 = x; }
void PutS(Val& v, const MCHAR* const& x) { v.s = x ? x : L""; }
void PutR(Val& v, ReferenceTarget* const& x) { v.r = x; }
}  // namespace

// Tests el rather than the converted array, so that a null el reaches InsertEntries as null and
// adds num default entries. v lives until InsertEntries returns, which copies what it needs.
#define PB2_INSERT(T, put, kind)                                                   \
    {                                                                              \
        std::vector<Val> v = ValsOf<T>(num, el, put);                              \
        return InsertEntries(id, start, num, el ? v.data() : nullptr, kind);       \
    }

int ParamBlock2::Insert(ParamID id, int start, int num, const float* el) PB2_INSERT(float, PutF, K_FLOAT)
int ParamBlock2::Insert(ParamID id, int start, int num, const int* el) PB2_INSERT(int, PutI, K_INT)
int ParamBlock2::Insert(ParamID id, int start, int num, const Point3* el) PB2_INSERT(Point3, PutP3, K_P3)
int ParamBlock2::Insert(ParamID id, int start, int num, const Point4* el) PB2_INSERT(Point4, PutP4, K_P4)
int ParamBlock2::Insert(ParamID id, int start, int num, const MCHAR* const* el) PB2_INSERT(const MCHAR*, PutS, K_STR)
int ParamBlock2::Insert(ParamID id, int start, int num, ReferenceTarget* const* el)
    PB2_INSERT(ReferenceTarget*, PutR, K_REF)
#undef PB2_INSERT

int ParamBlock2::Append(ParamID id, int num, const float* el, int) { return Insert(id, Count(id), num, el); }
// Returns the index of the first new entry, or -1. For a parameter that is not a table Count gives
// 0, and InsertEntries then refuses it.
int ParamBlock2::Append(ParamID id, int num, const int* el, int) { return Insert(id, Count(id), num, el); }
int ParamBlock2::Append(ParamID id, int num, const Point3* el, int) { return Insert(id, Count(id), num, el); }
int ParamBlock2::Append(ParamID id, int num, const Point4* el, int) { return Insert(id, Count(id), num, el); }
int ParamBlock2::Append(ParamID id, int num, const MCHAR* const* el, int) { return Insert(id, Count(id), num, el); }
int ParamBlock2::Append(ParamID id, int num, ReferenceTarget* const* el, int) { return Insert(id, Count(id), num, el); }

// Returns how many entries went, zero when nothing was done.
int ParamBlock2::Delete(ParamID id, int start, int num) {
    int pi;
    Param* p = Find(id, &pi);
    if (!p || !is_tab(p->def->type) || start < 0 || num <= 0 || start >= (int)p->e.size()) return 0;
    // A count reaching past the end is cut: in a table of five, start 3 and num 10 remove two
    // entries.
    int n = std::min(num, (int)p->e.size() - start);
    HoldSplice(pi, start, n, 0);
    // The targets are released while their slots still exist; after the erase the slot numbers
    // would belong to other entries.
    if (p->kind == K_REF)
        for (int k = start; k < start + n; ++k)
            if (p->e[(size_t)k].v.r) ReplaceEntryRef(pi, k, nullptr, TRUE);
    p->e.erase(p->e.begin() + start, p->e.begin() + start + n);
    CallTabChanged(pi, tab_delete, start, n);
    NotifyChanged(id, start, true);
    return n;
}

void ParamBlock2::SetCount(ParamID id, int n) {
    int pi;
    Param* p = Find(id, &pi);
    if (!p || !is_tab(p->def->type)) return;
    // A negative length empties the table, and an unchanged one returns without a record or a
    // message.
    if (n < 0) n = 0;
    int old = (int)p->e.size();
    if (n == old) return;
    // Going from five to three records start 3 with two removed; from three to five, start 3 with
    // two inserted.
    if (n < old) HoldSplice(pi, n, old - n, 0);
    else HoldSplice(pi, old, 0, n - old);
    if (n < old) {
        if (p->kind == K_REF)
            for (int k = n; k < old; ++k)
                if (p->e[(size_t)k].v.r) ReplaceEntryRef(pi, k, nullptr, TRUE);
        p->e.resize((size_t)n);
    } else {
        p->e.resize((size_t)n, Entry{DefaultVal(*p->def, p->kind), {}});
    }
    // The accessor gets the first index affected and, as count, the new length of the table rather
    // than the number of entries added or removed.
    CallTabChanged(pi, tab_setcount, std::min(old, n), n);
    NotifyChanged(id, std::min(old, n), true);
}

// Changes only the room set aside, not the number of entries, so neither undo nor messages are
// involved. Asking for less than the present length still succeeds.
int ParamBlock2::Resize(ParamID id, int num) {
    Param* p = Find(id);
    if (!p || !is_tab(p->def->type) || num < 0) return 0;
    if ((size_t)num > p->e.size()) p->e.reserve((size_t)num);
    return 1;
}

void ParamBlock2::Shrink(ParamID id) {
    if (Param* p = Find(id)) p->e.shrink_to_fit();
}

// ------------------------------------------------------------------ reset

void ParamBlock2::Reset(ParamID id, int tabIndex, BOOL notify, BOOL) {
    int pi;
    Param* p = Find(id, &pi);
    if (!p) return;
    int n = (int)p->e.size();
    // A negative index means every entry; an index of 2 gives the range from 2 up to but not
    // including 3.
    int from = tabIndex < 0 ? 0 : tabIndex, to = tabIndex < 0 ? n : tabIndex + 1;
    if (tabIndex >= n) return;
    Val dv = DefaultVal(*p->def, p->kind);
    for (int ei = from; ei < to; ++ei) {
        HoldEntry(pi, ei);
        if (p->kind == K_REF && p->e[(size_t)ei].v.r) ReplaceEntryRef(pi, ei, nullptr, TRUE);
        Entry& e = p->e[(size_t)ei];
        // The pointer left by ReplaceEntryRef is carried across the assignment, so that the
        // default does not write over a slot behind the reference system's back.
        ReferenceTarget* r = e.v.r;
        e.v = dv;
        e.v.r = r;
        e.keys.clear();
        CallAccessorSet(pi, ei, 0);
    }
    // Without notify the change is still noted as the latest one, but neither the controls nor the
    // dependents hear of it.
    if (notify) NotifyChanged(id, tabIndex, false);
    else lastId_ = id, lastTab_ = tabIndex;
}

// The order is essential: the tables are recorded while they are intact, since neither of the next
// two steps records anything, and the references are gone before ResetToDefaults overwrites the
// entries. Accessors run after all parameters have their defaults.
void ParamBlock2::ResetAll(BOOL, BOOL callSetHandlers) {
    for (int pi = 0; pi < (int)params_.size(); ++pi) HoldTable(pi);
    ClearAllRefs();
    ResetToDefaults();
    if (callSetHandlers) CallSets();
    NotifyChanged(-1, -1, true);
}

// Repeats the accessor call for the stored values at time 0 without changing them. For a negative
// index the length is read anew each round, since an accessor may change it.
void ParamBlock2::CallSet(ParamID id, int tabIndex) {
    int pi;
    Param* p = Find(id, &pi);
    if (!p) return;
    if (tabIndex >= 0) {
        CallAccessorSet(pi, tabIndex, 0);
        return;
    }
    for (int ei = 0; ei < (int)params_[(size_t)pi].e.size(); ++ei) CallAccessorSet(pi, ei, 0);
}

void ParamBlock2::CallSets() {
    for (int pi = 0; pi < (int)params_.size(); ++pi) CallSet(params_[(size_t)pi].def->ID, -1);
}

// ------------------------------------------------------------------ keys

BOOL ParamBlock2::KeyFrameAtTime(ParamID id, TimeValue t, int tabIndex) {
    Param* p = Find(id);
    if (!p || tabIndex < 0 || tabIndex >= (int)p->e.size()) return FALSE;
    const Entry& e = p->e[(size_t)tabIndex];
    if (!e.keys.empty()) return KeyAt(e, t) ? TRUE : FALSE;
    if (PBAccessor* acc = p->def->accessor) return acc->KeyFrameAtTime(owner_, id, tabIndex, t);
    return FALSE;
}

BOOL ParamBlock2::IsAnimated(ParamID id, int tabIndex) { return NumKeys(id, tabIndex) > 0 ? TRUE : FALSE; }

int ParamBlock2::NumKeys(ParamID id, int tabIndex) {
    Param* p = Find(id);
    if (!p || tabIndex < 0 || tabIndex >= (int)p->e.size()) return 0;
    return (int)p->e[(size_t)tabIndex].keys.size();
}

// Gives 0 for a bad id or index, which is also a possible key time, so check against NumKeys
// first.
TimeValue ParamBlock2::GetKeyTime(ParamID id, int keyIndex, int tabIndex) {
    Param* p = Find(id);
    if (!p || tabIndex < 0 || tabIndex >= (int)p->e.size()) return 0;
    const Entry& e = p->e[(size_t)tabIndex];
    return keyIndex >= 0 && keyIndex < (int)e.keys.size() ? e.keys[(size_t)keyIndex].t : 0;
}

void ParamBlock2::DeleteKeys(ParamID id, int tabIndex) {
    int pi;
    Param* p = Find(id, &pi);
    if (!p || tabIndex < 0 || tabIndex >= (int)p->e.size() || p->e[(size_t)tabIndex].keys.empty()) return;
    HoldEntry(pi, tabIndex);
    Entry& e = p->e[(size_t)tabIndex];
    // The value has to be read before the keys are cleared. With keys of 5 at time 10 and 9 at
    // time 20, time 0 lies before the first key and 5 remains as the constant.
    Interval iv = FOREVER;
    Val now = Eval(e, p->kind, p->def->type, 0, iv);  // the track's value at 0 stays
    e.keys.clear();
    e.v = now;
    NotifyChanged(id, tabIndex, false);
}

// ------------------------------------------------------------------ user writes

namespace {
// The limited value is delivered even when the answer is false, so the caller can choose between
// refusing and storing it. With a range of 0 to 10, a 12 gives false and 10. The limits are read
// from the member that fits the parameter's kind.
template <class T>
bool InRange(const ParamDef& d, Kind k, T v, T& clamped) {
    clamped = v;
    if (!d.has_range) return true;
    T lo = k == K_INT ? (T)d.range_low.i : (T)d.range_low.f;
    T hi = k == K_INT ? (T)d.range_high.i : (T)d.range_high.f;
    if (v < lo) clamped = lo;
    if (v > hi) clamped = hi;
    return clamped == v;
}
}  // namespace

// NaN is turned away first because it compares as neither too low nor too high. For an integer
// parameter the value is rounded, 2.6 to 3, and the integer overload judges the range.
BOOL ParamBlock2::SetValueFromUser(ParamID id, TimeValue t, float v, int tabIndex, PB2WriteSource src) {
    Param* p = Find(id);
    if (!p || (p->kind != K_FLOAT && p->kind != K_INT) || std::isnan(v)) return FALSE;
    if (p->kind == K_INT) return SetValueFromUser(id, t, (int)std::lround(v), tabIndex, src);
    float c;
    // A number out of range coming from a spinner or slider is stored at the limit; from any other
    // source or control it is refused. With a range of 0 to 10, a 12 from a spinner is stored as
    // 10.
    bool spinner = p->def->has_ui && (p->def->ctrl_type == TYPE_SPINNER || p->def->ctrl_type == TYPE_SLIDER);
    if (!InRange(*p->def, p->kind, v, c) && !(src == PB2_FROM_CONTROL && spinner)) return FALSE;
    // A negative index appends to the table; for a parameter that is not a table the append fails
    // and so does the write.
    if (tabIndex < 0) return Append(id, 1, &c) >= 0 ? TRUE : FALSE;
    return SetValue(id, t, c, tabIndex);
}

// The counterpart for integers. Each of the two overloads hands over only the kind that the other
// one stores, so they cannot call each other in a circle.
BOOL ParamBlock2::SetValueFromUser(ParamID id, TimeValue t, int v, int tabIndex, PB2WriteSource src) {
    Param* p = Find(id);
    if (!p || (p->kind != K_FLOAT && p->kind != K_INT)) return FALSE;
    if (p->kind == K_FLOAT) return SetValueFromUser(id, t, (float)v, tabIndex, src);
    int c;
    bool spinner = p->def->has_ui && (p->def->ctrl_type == TYPE_SPINNER || p->def->ctrl_type == TYPE_SLIDER);
    if (!InRange(*p->def, p->kind, v, c) && !(src == PB2_FROM_CONTROL && spinner)) return FALSE;
    if (tabIndex < 0) return Append(id, 1, &c) >= 0 ? TRUE : FALSE;
    return SetValue(id, t, c, tabIndex);
}

// The validator is asked before anything changes, and it also sees null targets and the negative
// index that means an append.
BOOL ParamBlock2::SetValueFromUser(ParamID id, TimeValue t, ReferenceTarget* v, int tabIndex, PB2WriteSource) {
    Param* p = Find(id);
    if (!p || p->kind != K_REF) return FALSE;
    if (tabIndex >= (int)p->e.size()) return FALSE;
    if (PBValidator* val = p->def->validator) {
        PB2Value pv;
        pv.r = v;
        if (!val->Validate(pv, this, id, tabIndex)) return FALSE;
    }
    if (tabIndex < 0) return Append(id, 1, &v) >= 0 ? TRUE : FALSE;
    return SetValue(id, t, v, tabIndex);
}

// ------------------------------------------------------------------ clone

RefTargetHandle ParamBlock2::Clone(RemapDir& remap) {
    // The copy starts without an owner and takes the first maker that references it, see RefAdded.
    ParamBlock2* c = new ParamBlock2(desc_, nullptr);
    for (int pi = 0; pi < (int)params_.size(); ++pi) {
        const Param& src = params_[(size_t)pi];
        Param& dst = c->params_[(size_t)pi];
        // Brings over values, keys and table lengths in one go. The targets among them are plain
        // copies and are cleared next, then attached one by one so that the copy becomes their
        // dependent. Neither undo nor accessors take part.
        dst.e = src.e;
        if (src.kind != K_REF) continue;
        for (Entry& e : dst.e) e.v.r = nullptr;
        for (int ei = 0; ei < (int)src.e.size(); ++ei) {
            ReferenceTarget* r = src.e[(size_t)ei].v.r;
            if (!r) continue;
            // Nodes are shared by the copy; materials and other targets are
            // cloned through the remap directory.
            ReferenceTarget* to = base_type(src.def->type) == TYPE_INODE ? r : remap.CloneRef(r);
            c->ReplaceEntryRef(pi, ei, to, TRUE);
        }
    }
    c->notify_ = notify_;
    // Every Clone in the SDK ends with this call, which lets the base classes copy their own data.
    BaseClone(this, c, remap);
    return c;
}

// ------------------------------------------------------------------ typed conveniences

BOOL IParamBlock2::SetValue(ParamID id, TimeValue t, INode* v, int tabIndex) {
    // The cast picks the ReferenceTarget overload; without it the call would choose this one again
    // and not end.
    return SetValue(id, t, static_cast<ReferenceTarget*>(v), tabIndex);
}
BOOL IParamBlock2::GetValue(ParamID id, TimeValue t, INode*& v, Interval& valid, int tabIndex) {
    // The type is checked first because the downcast below cannot tell what the target is. An
    // unknown id passes here and fails in GetValue. On FALSE v is untouched.
    if (GetParameterType(id) != TYPE_UNSPECIFIED && base_type(GetParameterType(id)) != TYPE_INODE) return FALSE;
    ReferenceTarget* r = nullptr;
    if (!GetValue(id, t, r, valid, tabIndex)) return FALSE;
    v = static_cast<INode*>(r);
    return TRUE;
}
namespace {
// Typed target arrays as the block's ReferenceTarget arrays.
template <class T>
std::vector<ReferenceTarget*> AsTargets(int num, T* const* el) {
    // A new array is needed because an array of derived pointers cannot be read as one of base
    // pointers.
    std::vector<ReferenceTarget*> r;
    for (int k = 0; el && k < num; ++k) r.push_back(el[k]);
    return r;
}
}  // namespace

int IParamBlock2::Append(ParamID id, int num, INode* const* el, int allocExtra) {
    // The temporary array lives until the end of the full expression and so outlasts the call. A
    // null el stays null and adds defaults.
    return Append(id, num, el ? AsTargets(num, el).data() : nullptr, allocExtra);
}
int IParamBlock2::Insert(ParamID id, int start, int num, INode* const* el) {
    return Insert(id, start, num, el ? AsTargets(num, el).data() : nullptr);
}
BOOL IParamBlock2::SetValueFromUser(ParamID id, TimeValue t, INode* v, int tabIndex, PB2WriteSource src) {
    return SetValueFromUser(id, t, static_cast<ReferenceTarget*>(v), tabIndex, src);
}

// The material overloads follow the same pattern as those for nodes.
BOOL IParamBlock2::SetValue(ParamID id, TimeValue t, Mtl* v, int tabIndex) {
    return SetValue(id, t, static_cast<ReferenceTarget*>(v), tabIndex);
}
BOOL IParamBlock2::GetValue(ParamID id, TimeValue t, Mtl*& v, Interval& valid, int tabIndex) {
    if (GetParameterType(id) != TYPE_UNSPECIFIED && base_type(GetParameterType(id)) != TYPE_MTL) return FALSE;
    ReferenceTarget* r = nullptr;
    if (!GetValue(id, t, r, valid, tabIndex)) return FALSE;
    v = static_cast<Mtl*>(r);
    return TRUE;
}
int IParamBlock2::Append(ParamID id, int num, Mtl* const* el, int allocExtra) {
    return Append(id, num, el ? AsTargets(num, el).data() : nullptr, allocExtra);
}
int IParamBlock2::Insert(ParamID id, int start, int num, Mtl* const* el) {
    return Insert(id, start, num, el ? AsTargets(num, el).data() : nullptr);
}

// The getters without a result code: on failure they return the zero given here, which looks the
// same as a stored zero. Use GetValue where the difference matters or the validity is wanted.
#define PB2_GETTER(R, name, zero)                         \
    R IParamBlock2::name(ParamID id, TimeValue t, int tabIndex) { \
        R v = zero;                                       \
        Interval valid = FOREVER;                         \
        GetValue(id, t, v, valid, tabIndex);              \
        return v;                                         \
    }
PB2_GETTER(float, GetFloat, 0.0f)
PB2_GETTER(int, GetInt, 0)
PB2_GETTER(Point3, GetPoint3, Point3())
PB2_GETTER(Point4, GetPoint4, Point4())
PB2_GETTER(Color, GetColor, Color())
PB2_GETTER(AColor, GetAColor, AColor())
PB2_GETTER(Matrix3, GetMatrix3, Matrix3())
PB2_GETTER(ReferenceTarget*, GetReferenceTarget, nullptr)
PB2_GETTER(INode*, GetINode, nullptr)
PB2_GETTER(Mtl*, GetMtl, nullptr)
#undef PB2_GETTER

TimeValue IParamBlock2::GetTimeValue(ParamID id, TimeValue t, int tabIndex) { return GetInt(id, t, tabIndex); }

// Null means the read failed; a stored empty string gives a pointer to an empty text. The pointer
// lasts no longer than the one from GetValue.
const MCHAR* IParamBlock2::GetStr(ParamID id, TimeValue t, int tabIndex) {
    const MCHAR* v = nullptr;
    Interval valid = FOREVER;
    GetValue(id, t, v, valid, tabIndex);
    return v;
}
