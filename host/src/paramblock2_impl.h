// The stand-in's parameter block: storage shared by the block, its undo
// records and its scene chunks.
#pragma once
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

#include "iparamb2.h"

namespace pb2 {

// How a parameter's values are stored.
enum Kind { K_FLOAT, K_INT, K_P3, K_P4, K_MAT, K_STR, K_REF, K_NONE };
// A type that maps to K_NONE has no storable form: ValueSize gives it no bytes and Save leaves the
// whole parameter out of the scene.
Kind KindOf(int type);

// One value of any kind; only the member of the parameter's kind is used.
struct Val {
    float f = 0.0f;
    int i = 0;
    Point3 p3;
    Point4 p4;
    Matrix3 m;
    std::wstring s;
    // A bare pointer: copying a Val copies the address and registers no reference. A target that
    // belongs to an entry of the block is therefore put in place with ReplaceEntryRef, not by
    // assigning this member.
    ReferenceTarget* r = nullptr;
};

struct Key {
    TimeValue t = 0;
    Val v;
};

// One table entry (or the one value of a scalar). With keys, the value is
// the key track's and v is unused.
struct Entry {
    // Save writes this value even when there are keys, and Load copies it into each new key before
    // decoding the key's own number over it.
    Val v;
    // Load keeps these in rising time order with at most one key per time. Code that adds keys
    // elsewhere has to keep the same order, since the binary search in Load depends on it.
    std::vector<Key> keys;
};

// A scalar parameter has one entry, at index 0, and Load assigns to e[0] without checking the
// size. A table may have none, so its entries must be counted before one is indexed.
struct Param {
    ParamDef* def = nullptr;
    Kind kind = K_NONE;
    std::vector<Entry> e;
};

// Keeps what a PB2Value points at while an accessor or validator runs.
struct Scratch {
    Point3 p3;
    Point4 p4;
    Matrix3 m;
    std::wstring s;
};

// Load starts each entry from this value, so an entry whose value chunk is absent or holds a
// non-finite number ends up with the parameter's default.
Val DefaultVal(const ParamDef& d, Kind k);
// The result may point into sc, so sc has to stay alive and unchanged for as long as the PB2Value
// is in use.
PB2Value ToPB2(const Val& v, Kind k, Scratch& sc);
bool IsNumeric(Kind k);
// The value of an entry at t, narrowing valid to where it holds.
Val Eval(const Entry& e, Kind k, int type, TimeValue t, Interval& valid);

}  // namespace pb2

// Values are addressed inside the block by a pair: pi, the parameter's index in params_, and ei,
// the entry within it (0 for a scalar). Public calls take a ParamID and a tabIndex instead, and
// Find turns the ID into the parameter and its pi. References have a third numbering, the slot,
// because the host's reference calls know only a flat index. Code that adds or removes entries of
// a reference table thereby shifts the slots of the references after it.
class ParamBlock2 : public IParamBlock2 {
public:
    ParamBlock2(ParamBlockDesc2* desc, ReferenceMaker* owner);
    ~ParamBlock2() override;

    // Animatable / references.
    Class_ID ClassID() override { return Class_ID(PARAMETER_BLOCK2_CLASS_ID, 0); }
    SClass_ID SuperClassID() override { return PARAMETER_BLOCK2_CLASS_ID; }
    void GetClassName(MSTR& s, bool localized = true) const override;
    int NumRefs() override;
    RefTargetHandle GetReference(int i) override;
    void SetReference(int i, RefTargetHandle rtarg) override;
    RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                               RefMessage message, BOOL propagate) override;
    void RefAdded(RefMakerHandle rm) override;
    RefTargetHandle Clone(RemapDir& remap) override;
    IOResult Save(ISave* isave) override;
    IOResult Load(ILoad* iload) override;

    // Identity.
    BlockID ID() override { return desc_->ID; }
    int GetVersion() override { return desc_->version; }
    MSTR GetLocalName() override;
    ParamBlockDesc2* GetDesc() override { return desc_; }
    ReferenceMaker* GetOwner() override { return owner_; }
    int NumParams() override { return (int)params_.size(); }
    ParamID IndextoID(int idx) override { return desc_->IndextoID(idx); }
    int IDtoIndex(ParamID id) override;
    ParamDef& GetParamDef(ParamID id) override { return desc_->GetParamDef(id); }
    ParamType2 GetParameterType(ParamID id) override;

    using IParamBlock2::SetValue;
    using IParamBlock2::GetValue;
    using IParamBlock2::Append;
    using IParamBlock2::Insert;
    using IParamBlock2::SetValueFromUser;
    // The using lines above are needed because overriding some overloads of a name would otherwise
    // hide the base class's remaining overloads of it from callers holding a ParamBlock2.
    BOOL SetValue(ParamID id, TimeValue t, float v, int tabIndex = 0) override;
    BOOL SetValue(ParamID id, TimeValue t, int v, int tabIndex = 0) override;
    BOOL SetValue(ParamID id, TimeValue t, const Point3& v, int tabIndex = 0) override;
    BOOL SetValue(ParamID id, TimeValue t, const Point4& v, int tabIndex = 0) override;
    BOOL SetValue(ParamID id, TimeValue t, const Color& v, int tabIndex = 0) override;
    BOOL SetValue(ParamID id, TimeValue t, const AColor& v, int tabIndex = 0) override;
    BOOL SetValue(ParamID id, TimeValue t, const Matrix3& v, int tabIndex = 0) override;
    BOOL SetValue(ParamID id, TimeValue t, const MCHAR* v, int tabIndex = 0) override;
    BOOL SetValue(ParamID id, TimeValue t, ReferenceTarget* v, int tabIndex = 0) override;

    // The interval works in both directions: the caller passes the range it has so far, and
    // evaluation narrows it to where the value holds. It must be initialised before the call.
    BOOL GetValue(ParamID id, TimeValue t, float& v, Interval& valid, int tabIndex = 0) override;
    BOOL GetValue(ParamID id, TimeValue t, int& v, Interval& valid, int tabIndex = 0) override;
    BOOL GetValue(ParamID id, TimeValue t, Point3& v, Interval& valid, int tabIndex = 0) override;
    BOOL GetValue(ParamID id, TimeValue t, Point4& v, Interval& valid, int tabIndex = 0) override;
    BOOL GetValue(ParamID id, TimeValue t, Color& v, Interval& valid, int tabIndex = 0) override;
    BOOL GetValue(ParamID id, TimeValue t, AColor& v, Interval& valid, int tabIndex = 0) override;
    BOOL GetValue(ParamID id, TimeValue t, Matrix3& v, Interval& valid, int tabIndex = 0) override;
    BOOL GetValue(ParamID id, TimeValue t, const MCHAR*& v, Interval& valid, int tabIndex = 0) override;
    BOOL GetValue(ParamID id, TimeValue t, ReferenceTarget*& v, Interval& valid, int tabIndex = 0) override;

    int Count(ParamID id) override;
    // Goes through SetCount, so emptying a table follows the same path as any other change of its
    // count.
    void ZeroCount(ParamID id) override { SetCount(id, 0); }
    void SetCount(ParamID id, int n) override;
    int Delete(ParamID id, int start, int num) override;
    int Resize(ParamID id, int num) override;
    void Shrink(ParamID id) override;
    int Append(ParamID id, int num, const float* el, int allocExtra = 0) override;
    int Append(ParamID id, int num, const int* el, int allocExtra = 0) override;
    int Append(ParamID id, int num, const Point3* el, int allocExtra = 0) override;
    int Append(ParamID id, int num, const Point4* el, int allocExtra = 0) override;
    int Append(ParamID id, int num, const MCHAR* const* el, int allocExtra = 0) override;
    int Append(ParamID id, int num, ReferenceTarget* const* el, int allocExtra = 0) override;
    int Insert(ParamID id, int start, int num, const float* el) override;
    int Insert(ParamID id, int start, int num, const int* el) override;
    int Insert(ParamID id, int start, int num, const Point3* el) override;
    int Insert(ParamID id, int start, int num, const Point4* el) override;
    int Insert(ParamID id, int start, int num, const MCHAR* const* el) override;
    int Insert(ParamID id, int start, int num, ReferenceTarget* const* el) override;

    void Reset(ParamID id, int tabIndex = -1, BOOL notify = TRUE, BOOL macroRec = TRUE) override;
    void ResetAll(BOOL updateUI = TRUE, BOOL callSetHandlers = TRUE) override;
    void CallSet(ParamID id, int tabIndex = -1) override;
    void CallSets() override;

    // A plain switch and not a counter: after two calls that turn notifications off, a single call
    // turns them on again. Nested users should read NotificationsEnabled first and put that state
    // back.
    void EnableNotifications(BOOL onOff) override { notify_ = onOff != FALSE; }
    BOOL NotificationsEnabled() override { return notify_ ? TRUE : FALSE; }
    ParamID LastNotifyParamID() override { return lastId_; }
    ParamID LastNotifyParamID(int& tabIndex) override { tabIndex = lastTab_; return lastId_; }

    BOOL KeyFrameAtTime(ParamID id, TimeValue t, int tabIndex = 0) override;
    BOOL IsAnimated(ParamID id, int tabIndex = 0) override;
    int NumKeys(ParamID id, int tabIndex = 0) override;
    TimeValue GetKeyTime(ParamID id, int keyIndex, int tabIndex = 0) override;
    void DeleteKeys(ParamID id, int tabIndex = 0) override;

    BOOL SetValueFromUser(ParamID id, TimeValue t, float v, int tabIndex, PB2WriteSource src) override;
    BOOL SetValueFromUser(ParamID id, TimeValue t, int v, int tabIndex, PB2WriteSource src) override;
    BOOL SetValueFromUser(ParamID id, TimeValue t, ReferenceTarget* v, int tabIndex, PB2WriteSource src) override;

    // Used by the undo records: put an entry or a whole table back.
    const pb2::Entry& EntryAt(int pi, int ei) const { return params_[(size_t)pi].e[(size_t)ei]; }
    // This refers to the live storage. Adding or removing entries can move them, so a caller that
    // needs the old contents later must take a copy before the table changes.
    const std::vector<pb2::Entry>& EntriesOf(int pi) const { return params_[(size_t)pi].e; }
    void RestoreEntry(int pi, int ei, const pb2::Entry& e);
    void RestoreTable(int pi, const std::vector<pb2::Entry>& entries);
    // Replaces removeCount entries from start by insert (references included).
    void Splice(int pi, int start, int removeCount, const std::vector<pb2::Entry>& insert);

private:
    class LoadPatches;

    // Gives null for an ID the block does not have, which Load uses to pass over such parameters.
    // The index goes to pi when the caller supplies it.
    pb2::Param* Find(ParamID id, int* pi = nullptr);
    int SlotOf(int pi, int ei) const;
    // Slots count through the entries of the parameters in refParams_. If that list is 2, 5 and
    // parameter 2 has three entries, slots 0 to 2 are its entries and slot 3 is entry 0 of
    // parameter 5.
    bool SlotToEntry(int slot, int& pi, int& ei) const;
    // Passing a null t drops the entry's target; Load does this for each entry of a reference
    // table before it clears the table.
    void ReplaceEntryRef(int pi, int ei, ReferenceTarget* t, BOOL delOld);
    BOOL Store(ParamID id, TimeValue t, int tabIndex, pb2::Val nv, pb2::Kind inKind);
    BOOL Read(ParamID id, TimeValue t, int tabIndex, pb2::Kind want, pb2::Val& out, Interval& valid,
              PB2Value* accessed, pb2::Scratch& sc);
    const pb2::Entry* PlainNumber(ParamID id, int tabIndex, pb2::Kind& kind);
    template <class T> BOOL ReadNumber(ParamID id, TimeValue t, T& v, Interval& valid, int tabIndex);
    int InsertEntries(ParamID id, int start, int num, const pb2::Val* vals, pb2::Kind inKind);
    // LoadPatches::proc also asks this before linking a target, so a scene object that the
    // parameter does not take leaves the entry as it was.
    bool Accepts(const pb2::Param& p, pb2::Kind inKind, const pb2::Val& v) const;
    void Convert(const pb2::Param& p, pb2::Kind inKind, pb2::Val& v) const;
    void HoldEntry(int pi, int ei);
    void HoldTable(int pi);
    void HoldSplice(int pi, int start, int removeCount, int inserted);
    void CallAccessorSet(int pi, int ei, TimeValue t);
    void CallTabChanged(int pi, tab_changes code, int tabIndex, int count);
    void NotifyChanged(ParamID id, int tabIndex, bool countChanged);
    void ResetToDefaults();
    // Load calls this before ResetToDefaults, so the targets are let go while the entries that
    // name them are still in place.
    void ClearAllRefs();

    // The inline getters follow this pointer without a null test, so it has to be valid for the
    // block's whole life.
    ParamBlockDesc2* desc_;
    ReferenceMaker* owner_;
    // Has to match the descriptor's order and length: NumParams reports this size, while IndextoID
    // asks the descriptor for the ID at the same index.
    std::vector<pb2::Param> params_;
    // The indices of the reference parameters, whose entries are the
    // block's reference slots in this order: a slot is found without
    // passing every parameter of the block.
    std::vector<int> refParams_;
    std::unordered_map<int, int> index_;  // parameter ID -> index
    bool notify_ = true;
    ParamID lastId_ = -1;
    int lastTab_ = -1;
    // Null until the first Load, then reused by later ones. The loader may hold it as a callback
    // and holds addresses inside it, so it must outlive the post-load step.
    LoadPatches* patches_ = nullptr;
};

// Reference IDs read by Load, patched into the entries once the whole scene
// is read (a post-load callback of the block).
class ParamBlock2::LoadPatches : public PostLoadCallback {
public:
    explicit LoadPatches(ParamBlock2* pb) : pb_(pb) {}
    void Add(ILoad* l, int pi, int ei, int refID);
    bool Empty() const { return pending_.empty(); }
    void proc(ILoad* iload) override;
    int Priority() override { return 4; }

private:
    ParamBlock2* pb_;
    // A deque because its push_back leaves existing elements where they are. RecordBackpatch is
    // given the address of each slot, and a vector that grew would leave the loader writing to
    // freed memory.
    std::deque<void*> slots_;
    // Runs parallel to slots_: element k holds the parameter and entry index for the target in
    // slot k. Indices are kept instead of pointers because tables still grow while Load is
    // reading.
    std::vector<std::pair<int, int>> pending_;
};
