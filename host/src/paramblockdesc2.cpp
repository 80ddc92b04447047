// ParamBlockDesc2: reading the static declaration form.
#include "param_maps.h"
#include "iparamb2.h"
#include "paramblock2_impl.h"

#include <cstdio>

// Turns a flat array of arguments into a block's maps and parameter definitions, which the lookup
// methods then serve by index, ID or name. Parse walks the array with a Cursor: first the header
// values that flags calls for, then each parameter's fixed fields, then its tags, which go to
// ParseTag. ParseOptions sends further tags for a declared parameter down the same path. Arguments
// are told apart by position, so the first error inside the list ends that parse; it is recorded
// in errors_, and definitions already added stay in place.
struct ParamBlockDesc2::Cursor {
    const PB2DeclArg* a;
    size_t n;
    size_t at = 0;
    bool More() const { return at < n; }
    const PB2DeclArg* Next() { return at < n ? &a[at++] : nullptr; }
    const PB2DeclArg* Peek() const { return at < n ? &a[at] : nullptr; }
};

namespace {

// A null x gives false, so the result of Next can be passed in unchecked.
bool IsTag(const PB2DeclArg* x, int tag) { return x && x->kind == PB2DeclArg::Int && x->i == tag; }

// An integer in the range of the tags is a tag, never a value: reading it as
// one would misread the rest of the declaration.
bool IsPlainInt(const PB2DeclArg* x) {
    return x && x->kind == PB2DeclArg::Int && !(x->i >= (int)p_default && x->i <= (int)p_end);
}

using pb2::KindOf;
using pb2::K_FLOAT; using pb2::K_INT; using pb2::K_P3; using pb2::K_P4; using pb2::K_MAT; using pb2::K_STR; using pb2::K_REF;

// Bits outside the low byte and TYPE_TAB rule a type out, and the base type must lie between
// TYPE_FLOAT and TYPE_FRGBA. Parse relies on this to notice a declaration that has slipped out of
// step.
bool KnownType(int type) {
    int b = base_type(type);
    return (type & ~(TYPE_TAB | 0xff)) == 0 && b >= TYPE_FLOAT && b <= TYPE_FRGBA;
}

// Decides how many control ID pairs p_ui reads for a spinner: a K_P3 parameter takes 3 pairs, thus
// 6 IDs, and a K_P4 one takes 4 pairs, thus 8.
int Components(int type) {
    pb2::Kind k = KindOf(type);
    return k == K_P3 ? 3 : k == K_P4 ? 4 : 1;
}

std::string Describe(ParamID id) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "parameter %d: ", (int)id);
    return buf;
}

}  // namespace

// ParseTag overwrites the entry of a repeated tag, so the first match holds the latest value.
int ParamDef::ExtraTag(int tag, int fallback) const {
    for (const ParamExtraTag& t : extra_tags)
        if (t.tag == tag) return t.value;
    return fallback;
}

// Without a declared default the result is 0, which only has_default can tell from a declared 0.
float ParamDef::DefaultFloat() const {
    if (!has_default) return 0.0f;
    return KindOf(type) == K_INT ? (float)def.i : def.f;
}
// The cast drops the fraction: a float default of 2.7 comes back as 2, and -2.7 as -2.
int ParamDef::DefaultInt() const {
    if (!has_default) return 0;
    return KindOf(type) == K_FLOAT ? (int)def.f : def.i;
}
// Slot 0 of the backing array is where ReadTypedValue puts the p_default value. Other kinds of
// type are not converted.
Point3 ParamDef::DefaultPoint3() const { return has_default && KindOf(type) == K_P3 ? p3_[0] : Point3(); }
Point4 ParamDef::DefaultPoint4() const { return has_default && KindOf(type) == K_P4 ? p4_[0] : Point4(); }
// The pointer leads into s_[0], so it holds only until that string changes, for example through a
// later p_default.
const MCHAR* ParamDef::DefaultString() const {
    return has_default && KindOf(type) == K_STR ? s_[0].c_str() : L"";
}

ParamBlockDesc2::ParamBlockDesc2(HeaderOnly, BlockID id, const MCHAR* intName, StringResID localName,
                                 ClassDesc2* owner, USHORT blockFlags)
    : ID(id), local_name(localName), cd(owner), flags(blockFlags), name_(intName ? intName : L"") {
    // Both pointers lead into strings the descriptor owns, so intName need not outlive the call,
    // and a failed lookup that ends at invalid_ still has a readable int_name.
    int_name = name_.c_str();
    invalid_.int_name = invalid_.name_.c_str();
    // The owner receives the pointer before any declaration has been parsed, so it must not expect
    // maps or parameters yet.
    if (cd) cd->AddParamBlockDesc(this);
}

ParamBlockDesc2::~ParamBlockDesc2() = default;

void ParamBlockDesc2::Error(const std::string& what) { errors_.push_back(what); }

ParamID ParamBlockDesc2::IndextoID(int idx) const {
    return idx >= 0 && idx < (int)defs_.size() ? defs_[(size_t)idx].ID : (ParamID)-1;
}

// The index follows declaration order, because Parse appends to defs_. Parse also calls this to
// turn down an ID that is declared twice.
int ParamBlockDesc2::IDtoIndex(ParamID id) const {
    for (size_t i = 0; i < defs_.size(); ++i)
        if (defs_[i].ID == id) return (int)i;
    return -1;
}

// An unknown ID becomes index -1, which GetParamDefByIndex answers with invalid_.
ParamDef& ParamBlockDesc2::GetParamDef(ParamID id) { return GetParamDefByIndex(IDtoIndex(id)); }

// One shared invalid_ object answers each failed lookup, so callers should not write through the
// reference before they know the index is good.
ParamDef& ParamBlockDesc2::GetParamDefByIndex(int idx) {
    if (idx < 0 || idx >= (int)defs_.size()) return invalid_;
    return defs_[(size_t)idx];
}

// Parse stores a null name as an empty string. Refusing an empty name here keeps a search from
// hitting the first unnamed parameter.
int ParamBlockDesc2::NameToIndex(const MCHAR* name) const {
    if (!name || !*name) return -1;
    for (size_t i = 0; i < defs_.size(); ++i)
        if (defs_[i].name_ == name) return (int)i;
    return -1;
}

const ParamMapSpec* ParamBlockDesc2::GetMapSpec(int i) const {
    return i >= 0 && i < (int)maps_.size() ? &maps_[(size_t)i] : nullptr;
}

// If a map ID occurs twice, the first one declared is returned, whereas SetUserDlgProc changes
// each match.
const ParamMapSpec* ParamBlockDesc2::GetMapSpecByID(MapID id) const {
    for (const ParamMapSpec& m : maps_)
        if (m.map_id == id) return &m;
    return nullptr;
}

// The stored procedure is replaced before the host is told, so GetUserDlgProc already returns the
// new one during that call. The host is told even if no map has this ID.
void ParamBlockDesc2::SetUserDlgProc(MapID map_id, ParamMap2UserDlgProc* proc) {
    for (ParamMapSpec& m : maps_)
        if (m.map_id == map_id) m.dlgProc = proc;
    // A rollout that is open takes the new procedure at once.
    qnhost::UserDlgProcChanged(this, map_id, proc);
}

ParamMap2UserDlgProc* ParamBlockDesc2::GetUserDlgProc(MapID map_id) const {
    const ParamMapSpec* m = GetMapSpecByID(map_id);
    return m ? m->dlgProc : nullptr;
}

// Reads one value of the parameter's type into def (0), ms_def (1),
// range_low (2) or range_high (3).
bool ParamBlockDesc2::ReadTypedValue(ParamDef& d, int slot, Cursor& c) {
    // The slot picks both the PB2Value and the element of the backing arrays, so the default, the
    // ms default and the two range ends do not overwrite each other.
    PB2Value* dst[4] = {&d.def, &d.ms_def, &d.range_low, &d.range_high};
    PB2Value& v = *dst[slot];
    const PB2DeclArg* x = c.Next();
    if (!x) return false;
    switch (KindOf(d.type)) {
    case K_FLOAT:
        // A whole number is accepted for a float, so a default written as 1 is stored as 1.0.
        if (x->kind == PB2DeclArg::Float) v.f = (float)x->f;
        else if (IsPlainInt(x)) v.f = (float)x->i;
        else return false;
        return true;
    case K_INT:
        // A floating value is cut toward zero, so 2.9 is stored as 2.
        if (IsPlainInt(x)) v.i = x->i;
        else if (x->kind == PB2DeclArg::Float) v.i = (int)x->f;
        else return false;
        return true;
    case K_P3:
        // Values with four components are accepted too and lose the fourth.
        if (x->kind != PB2DeclArg::P3 && x->kind != PB2DeclArg::Col && x->kind != PB2DeclArg::P4 &&
            x->kind != PB2DeclArg::ACol)
            return false;
        d.p3_[slot] = Point3(x->v4.x, x->v4.y, x->v4.z);
        // The value holds a pointer into the definition's own p3_, not the numbers, so it is good
        // only while that storage stays in place. The point, matrix and string cases below work
        // the same way.
        v.p = &d.p3_[slot];
        return true;
    case K_P4:
        // Three components are filled up with a fourth of 1.0: (0.2, 0.4, 0.6) becomes (0.2, 0.4,
        // 0.6, 1.0).
        if (x->kind == PB2DeclArg::P3 || x->kind == PB2DeclArg::Col) d.p4_[slot] = Point4(x->v4.x, x->v4.y, x->v4.z, 1.0f);
        else if (x->kind == PB2DeclArg::P4 || x->kind == PB2DeclArg::ACol) d.p4_[slot] = x->v4;
        else return false;
        v.p4 = &d.p4_[slot];
        return true;
    case K_MAT:
        if (x->kind != PB2DeclArg::Mat) return false;
        d.m_[slot] = x->m;
        v.m = &d.m_[slot];
        return true;
    case K_STR:
        if (x->kind == PB2DeclArg::Str) d.s_[slot] = x->s ? x->s : L"";
        else if (x->kind == PB2DeclArg::Ptr && !x->p) d.s_[slot].clear();
        else if (x->kind == PB2DeclArg::Int && x->i == 0) d.s_[slot].clear();
        else return false;
        // Taken after the assignment, because assigning can move the string's buffer.
        v.s = d.s_[slot].data();
        return true;
    case K_REF:
        // Only "none" makes sense as the default of a reference.
        if ((x->kind == PB2DeclArg::Ptr && !x->p) || (x->kind == PB2DeclArg::Int && x->i == 0)) {
            v.r = nullptr;
            return true;
        }
        return false;
    default:
        return false;
    }
}

// Reads the arguments of one tag into d. False means that the error is already recorded and that
// the cursor may stand in the middle of the tag's arguments, so the caller must stop there.
bool ParamBlockDesc2::ParseTag(ParamDef& d, int tag, Cursor& c) {
    const std::string where = Describe(d.ID);
    // IsPlainInt refuses null and tags, so a value left out before the next tag is reported here
    // and that tag is not taken for a number.
    auto nextInt = [&](int& out) {
        const PB2DeclArg* x = c.Next();
        if (!IsPlainInt(x)) return false;
        out = x->i;
        return true;
    };
    // The cases below cast the void pointer to the type that want stands for, so a non-null
    // pointer marked as another kind is refused. AnyPtr passes and leaves the right type to the
    // declaration. A null pointer or a plain 0 is accepted whatever its kind.
    auto nextPtr = [&](PB2DeclArg::PtrKind want, const void*& out) {
        const PB2DeclArg* x = c.Next();
        if (!x) return false;
        if (x->kind == PB2DeclArg::Int && x->i == 0) { out = nullptr; return true; }
        if (x->kind != PB2DeclArg::Ptr) return false;
        if (x->p && x->ptrKind != want && x->ptrKind != PB2DeclArg::AnyPtr) return false;
        out = x->p;
        return true;
    };
    switch (tag) {
    case p_default:
        if (!ReadTypedValue(d, 0, c)) { Error(where + "p_default needs one value of the parameter's type"); return false; }
        d.has_default = true;
        return true;
    case p_ms_default:
        if (!ReadTypedValue(d, 1, c)) { Error(where + "p_ms_default needs one value of the parameter's type"); return false; }
        d.has_ms_default = true;
        return true;
    case p_range:
        if (KindOf(d.type) == K_STR || KindOf(d.type) == K_REF) {
            Error(where + "p_range has no meaning for strings and references");
            return false;
        }
        // The low end goes to slot 2, then the high end to slot 3. If the low one fails, the high
        // one is not read.
        if (!ReadTypedValue(d, 2, c) || !ReadTypedValue(d, 3, c)) {
            Error(where + "p_range needs two values of the parameter's type");
            return false;
        }
        d.has_range = true;
        return true;
    case p_ui: {
        int map = 0, ctrl = 0;
        // Without P_MULTIMAP no map ID is present and map stays 0, the same ID that Parse gives
        // the single map in that case.
        if ((flags & P_MULTIMAP) && !nextInt(map)) { Error(where + "p_ui needs a map ID"); return false; }
        if (!nextInt(ctrl) || ctrl < TYPE_SPINNER || ctrl > TYPE_SLIDER) { Error(where + "p_ui needs a control type"); return false; }
        d.has_ui = true;
        d.maptype = (MapID)map;
        d.ctrl_type = (ControlType2)ctrl;
        // A second p_ui, for instance through ParseOptions, replaces these lists instead of adding
        // to them.
        d.ctrl_IDs.clear();
        d.items.clear();
        if (ctrl == TYPE_SPINNER || ctrl == TYPE_SLIDER) {
            int et = 0;
            if (!nextInt(et) || et < EDITTYPE_INT || et > EDITTYPE_TIME) { Error(where + "a spinner needs an edit type"); return false; }
            d.spin_type = (EditSpinnerType)et;
            for (int k = 0; k < 2 * Components(d.type); ++k) {
                int id = 0;
                if (!nextInt(id)) { Error(where + "a spinner needs an edit and a spinner control ID per component"); return false; }
                d.ctrl_IDs.push_back(id);
            }
            const PB2DeclArg* s = c.Next();
            if (!s || (s->kind != PB2DeclArg::Float && !IsPlainInt(s))) {
                Error(where + "a spinner needs a scale");
                return false;
            }
            d.scale = s->kind == PB2DeclArg::Float ? (float)s->f : (float)s->i;
        } else if (ctrl == TYPE_RADIO) {
            int count = 0;
            // Each ID takes one argument, so a count above the c.n - c.at arguments left cannot be
            // met: with 4 left, a count of 5 fails before the loop starts.
            if (!nextInt(count) || count < 0 || (size_t)count > c.n - c.at) { Error(where + "radio buttons need a count and their IDs"); return false; }
            for (int k = 0; k < count; ++k) {
                int id = 0;
                if (!nextInt(id)) { Error(where + "radio buttons need a count and their IDs"); return false; }
                d.ctrl_IDs.push_back(id);
            }
        } else if (ctrl == TYPE_INT_COMBOBOX) {
            int id = 0, count = 0;
            if (!nextInt(id) || !nextInt(count) || count < 0 || (size_t)count > c.n - c.at) {
                Error(where + "a combo box needs a control ID, a count and the item strings");
                return false;
            }
            d.ctrl_IDs.push_back(id);
            for (int k = 0; k < count; ++k) {
                int sid = 0;
                if (!nextInt(sid)) { Error(where + "a combo box needs a control ID, a count and the item strings"); return false; }
                d.items.push_back(sid);
            }
        } else if (ctrl == TYPE_MULTILIST || ctrl == TYPE_INTLISTBOX || ctrl == TYPE_NODELISTBOX) {
            Error(where + "list controls are not supported");
            return false;
        } else {
            int id = 0;
            if (!nextInt(id)) { Error(where + "the control needs its control ID"); return false; }
            d.ctrl_IDs.push_back(id);
        }
        return true;
    }
    case p_validator: {
        const void* p = nullptr;
        if (!nextPtr(PB2DeclArg::ValidatorPtr, p)) { Error(where + "p_validator needs a PBValidator*"); return false; }
        d.validator = const_cast<PBValidator*>(static_cast<const PBValidator*>(p));
        return true;
    }
    case p_accessor: {
        const void* p = nullptr;
        if (!nextPtr(PB2DeclArg::AccessorPtr, p)) { Error(where + "p_accessor needs a PBAccessor*"); return false; }
        d.accessor = const_cast<PBAccessor*>(static_cast<const PBAccessor*>(p));
        return true;
    }
    case p_dim: {
        const void* p = nullptr;
        if (!nextPtr(PB2DeclArg::DimPtr, p)) { Error(where + "p_dim needs a ParamDimension*"); return false; }
        d.dim = const_cast<ParamDimension*>(static_cast<const ParamDimension*>(p));
        return true;
    }
    case p_classID: {
        const PB2DeclArg* x = c.Next();
        if (!x || x->kind != PB2DeclArg::ClsID) { Error(where + "p_classID needs a Class_ID"); return false; }
        d.class_ID = x->cid;
        return true;
    }
    case p_sclassID: {
        int v = 0;
        if (!nextInt(v)) { Error(where + "p_sclassID needs a super class ID"); return false; }
        // The step through unsigned keeps an ID with its top bit set from being sign-extended
        // should SClass_ID be wider than int.
        d.sclass_ID = (SClass_ID)(unsigned)v;
        return true;
    }
    case p_enabled: {
        int v = 0;
        if (!nextInt(v)) { Error(where + "p_enabled needs a BOOL"); return false; }
        d.enabled = v;
        return true;
    }
    case p_enable_ctrls: {
        int count = 0;
        if (!nextInt(count) || count < 0 || (size_t)count > c.n - c.at) { Error(where + "p_enable_ctrls needs a count and IDs"); return false; }
        d.enable_ctrls.clear();
        for (int k = 0; k < count; ++k) {
            int id = 0;
            if (!nextInt(id)) { Error(where + "p_enable_ctrls needs a count and IDs"); return false; }
            d.enable_ctrls.push_back(id);
        }
        return true;
    }
    case p_vals: {
        // The declaration does not state how many values follow; the number comes from what p_ui
        // stored, so p_ui must be read first. Three radio buttons take 3 values, and a combo box
        // with 5 items takes 5 although it has one control ID.
        if (!d.has_ui) { Error(where + "p_vals comes after p_ui"); return false; }
        size_t count = d.ctrl_type == TYPE_INT_COMBOBOX ? d.items.size() : d.ctrl_IDs.size();
        d.val_list.clear();
        for (size_t k = 0; k < count; ++k) {
            int v = 0;
            if (!nextInt(v)) { Error(where + "p_vals needs one value per control"); return false; }
            d.val_list.push_back(v);
        }
        return true;
    }
    // Tags with a single integer share one reader. p_subtexno and p_submtlno both land in
    // subobj_no, so the later one stands.
    case p_prompt: case p_caption: case p_tooltip: case p_file_types: case p_refno: case p_subtexno:
    case p_submtlno: {
        int v = 0;
        if (!nextInt(v)) { Error(where + "the tag needs one integer"); return false; }
        if (tag == p_prompt) d.prompt = v;
        else if (tag == p_caption) d.caption = v;
        else if (tag == p_tooltip) d.tooltip = v;
        else if (tag == p_file_types) d.file_types = v;
        else if (tag == p_refno) d.refno = v;
        else d.subobj_no = v;
        return true;
    }
    case p_init_file: {
        const PB2DeclArg* x = c.Next();
        if (!x || x->kind != PB2DeclArg::Str) { Error(where + "p_init_file needs a string"); return false; }
        // Copied first, so that init_file points into the definition's own string and not into the
        // caller's argument.
        d.init_file_ = x->s ? x->s : L"";
        d.init_file = d.init_file_.c_str();
        return true;
    }
    case p_ui_flags: {
        int v = 0;
        if (!nextInt(v)) { Error(where + "the control option needs one integer"); return false; }
        for (ParamExtraTag& t : d.extra_tags)
            if (t.tag == tag) { t.value = v; return true; }
        d.extra_tags.push_back({tag, v});
        return true;
    }
    // An unknown tag cannot be skipped, since nothing tells how many arguments belong to it.
    default: {
        char buf[32];
        std::snprintf(buf, sizeof buf, "0x%08X", (unsigned)tag);
        Error(where + "unknown tag " + buf);
        return false;
    }
    }
}

// The order is fixed: version, reference number, maps, parameters. A header part is read only if
// its flag is set, so flags that do not match the declaration would shift values into the wrong
// fields.
void ParamBlockDesc2::Parse(const PB2DeclArg* a, size_t n) {
    Cursor c{a, n};
    auto headerInt = [&](int& out, const char* what) {
        const PB2DeclArg* x = c.Next();
        if (!IsPlainInt(x)) {
            Error(std::string("block header: ") + what);
            return false;
        }
        out = x->i;
        return true;
    };
    if ((flags & P_VERSION) && !headerInt(version, "P_VERSION needs a version number")) return;
    if ((flags & P_AUTO_CONSTRUCT) && !headerInt(ref_no, "P_AUTO_CONSTRUCT needs a reference number")) return;
    if (flags & P_AUTO_UI) {
        int count = 1;
        if ((flags & P_MULTIMAP) && (!headerInt(count, "P_MULTIMAP needs a map count") || count < 0 || count > 1000)) {
            // A missing count was already reported by headerInt. A count such as -1 or 1001 was
            // read without an error and gets its message here.
            if (errors_.empty()) Error("block header: a bad map count");
            return;
        }
        for (int k = 0; k < count; ++k) {
            ParamMapSpec m;
            int id = 0;
            if ((flags & P_MULTIMAP) && !headerInt(id, "a map needs its map ID")) return;
            m.map_id = (MapID)id;
            if (!headerInt(m.dlg_template, "a map needs its dialog template") ||
                !headerInt(m.title, "a map needs its title string") ||
                !headerInt(m.test_flags, "a map needs its flag mask") ||
                !headerInt(m.rollup_flags, "a map needs its rollup flags"))
                return;
            const PB2DeclArg* proc = c.Next();
            // The cast below relies on this test: a non-null procedure must be marked DlgProcPtr,
            // and AnyPtr is not enough here.
            if (!proc || !((proc->kind == PB2DeclArg::Ptr &&
                            (!proc->p || proc->ptrKind == PB2DeclArg::DlgProcPtr)) ||
                           (proc->kind == PB2DeclArg::Int && proc->i == 0))) {
                Error("block header: a map needs a dialog procedure (or null)");
                return;
            }
            m.dlgProc = proc->kind == PB2DeclArg::Ptr
                            ? const_cast<ParamMap2UserDlgProc*>(static_cast<const ParamMap2UserDlgProc*>(proc->p))
                            : nullptr;
            // Added only once complete, so a header error leaves no half-read map behind.
            maps_.push_back(m);
        }
    }

    // Parameters until the closing p_end.
    for (;;) {
        const PB2DeclArg* x = c.Next();
        if (!x) { Error("the declaration ends without its closing p_end"); return; }
        // In this position p_end closes the whole block; the inner loop consumes the one that
        // closes a parameter.
        if (IsTag(x, p_end)) break;
        // The range is checked before the cast to ParamID, so that an ID such as 40000 is reported
        // and not narrowed.
        if (x->kind != PB2DeclArg::Int || x->i < -32768 || x->i > 32767) { Error("a parameter ID is expected"); return; }
        ParamID id = (ParamID)x->i;
        if (IDtoIndex(id) >= 0) { Error(Describe(id) + "declared twice"); return; }
        const std::string where = Describe(id);
        const PB2DeclArg* name = c.Next();
        if (!name || !(name->kind == PB2DeclArg::Str || (name->kind == PB2DeclArg::Ptr && !name->p) ||
                       (name->kind == PB2DeclArg::Int && name->i == 0))) {
            Error(where + "an internal name is expected");
            return;
        }
        int type = 0, tabSize = 0, pflags = 0, lname = 0;
        const PB2DeclArg* tx = c.Next();
        if (!IsPlainInt(tx) || !KnownType(tx->i)) { Error(where + "a parameter type is expected"); return; }
        type = tx->i;
        auto nextInt = [&](int& out, const char* what) {
            const PB2DeclArg* y = c.Next();
            if (!IsPlainInt(y)) { Error(where + what); return false; }
            out = y->i;
            return true;
        };
        if (is_tab(type) && (!nextInt(tabSize, "a table needs its initial count") || tabSize < 0 || tabSize > 100000)) {
            // If the count was missing, tabSize is still 0 and nextInt has reported it. A count
            // such as 200000 gets its message here.
            if (tabSize < 0 || tabSize > 100000) Error(where + "a bad initial count");
            return;
        }
        if (!nextInt(pflags, "parameter flags are expected") || !nextInt(lname, "a local-name string is expected")) return;

        // The definition joins defs_ before its tags are read, so after a tag error it stays there
        // with what was read so far.
        defs_.emplace_back();
        ParamDef& d = defs_.back();
        d.ID = id;
        d.name_ = (name->kind == PB2DeclArg::Str && name->s) ? name->s : L"";
        d.int_name = d.name_.c_str();
        d.type = (ParamType2)type;
        d.tab_size = tabSize;
        d.flags = pflags;
        d.local_name = lname;
        if (KindOf(type) == K_STR) {
            d.def.s = d.s_[0].data();  // "" until a default is declared
        }
        for (;;) {
            const PB2DeclArg* tag = c.Next();
            if (!tag) { Error(where + "the parameter ends without p_end"); return; }
            if (IsTag(tag, p_end)) break;
            if (tag->kind != PB2DeclArg::Int) { Error(where + "a tag is expected"); return; }
            if (!ParseTag(d, tag->i, c)) return;
        }
    }
    if (c.More()) Error("arguments after the closing p_end");
}

// Works on a definition that Parse has already added, so it must run after Parse. The closing
// p_end may be left out, as the end of the array ends the list too.
void ParamBlockDesc2::ParseOptions(ParamID id, const PB2DeclArg* a, size_t n) {
    int idx = IDtoIndex(id);
    if (idx < 0) {
        Error(Describe(id) + "ParamOption on an undeclared parameter");
        return;
    }
    ParamDef& d = defs_[(size_t)idx];
    Cursor c{a, n};
    while (c.More()) {
        const PB2DeclArg* tag = c.Next();
        if (IsTag(tag, p_end)) break;
        if (tag->kind != PB2DeclArg::Int) { Error(Describe(id) + "a tag is expected"); return; }
        if (!ParseTag(d, tag->i, c)) return;
    }
}
