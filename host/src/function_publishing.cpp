// Function publishing: values, descriptors from the declaration form, and the
// checked call of a published function.
#include "ifnpub.h"

#include <cwctype>

#include "class_directory.h"
#include "imtl.h"
#include "inode.h"
#include <string>

namespace {

// Type codes that share a kind share a storage member, so converting between them only needs a new
// label.
enum class Kind { Void, Int, Float, Node, Mtl, Ref, Str, P3, Fpi, IntTab, FloatTab, NodeTab, MtlTab, RefTab, StrTab, P3Tab, Other };

// Which member of FPValue a type code uses.
Kind KindOf(int type) {
    switch (type) {
        case TYPE_VOID: return Kind::Void;
        case TYPE_INT: case TYPE_BOOL: case TYPE_INDEX: case TYPE_TIMEVALUE: case TYPE_RADIOBTN_INDEX:
            return Kind::Int;
        case TYPE_FLOAT: case TYPE_WORLD: case TYPE_ANGLE: case TYPE_PCNT_FRAC: case TYPE_COLOR_CHANNEL:
            return Kind::Float;
        case TYPE_INODE: return Kind::Node;
        case TYPE_MTL: return Kind::Mtl;
        case TYPE_REFTARG: return Kind::Ref;
        case TYPE_STRING: case TYPE_FILENAME: return Kind::Str;
        case TYPE_POINT3: return Kind::P3;
        case TYPE_INT_TAB: case TYPE_BOOL_TAB: case TYPE_INDEX_TAB: case TYPE_TIMEVALUE_TAB: case TYPE_RADIOBTN_INDEX_TAB:
            return Kind::IntTab;
        case TYPE_FLOAT_TAB: case TYPE_WORLD_TAB: case TYPE_ANGLE_TAB: case TYPE_PCNT_FRAC_TAB:
            return Kind::FloatTab;
        case TYPE_INODE_TAB: return Kind::NodeTab;
        case TYPE_MTL_TAB: return Kind::MtlTab;
        case TYPE_REFTARG_TAB: return Kind::RefTab;
        case TYPE_STRING_TAB: case TYPE_FILENAME_TAB: return Kind::StrTab;
        case TYPE_POINT3_TAB: return Kind::P3Tab;
        // Codes without a case above have no known member, so ConvertTo accepts them only when the
        // type matches exactly.
        default: return Kind::Other;
    }
}

bool SameNameNoCase(const MCHAR* a, const MCHAR* b) {
    if (!a || !b) return false;
    for (; *a && *b; ++a, ++b)
        if (std::towlower((wint_t)*a) != std::towlower((wint_t)*b)) return false;
    // Equal only if both strings end together: "move" against "moveTo" stops with one terminator
    // and one letter left, which gives false.
    return *a == *b;
}

// Converts v in place to the declared type; false when it cannot.
bool ConvertTo(FPValue& v, ParamType2 declared) {
    const Kind want = KindOf(declared);
    const Kind have = KindOf(v.type);
    if (want == Kind::Other || have == Kind::Other) return v.type == declared;
    // The stored member is already the right one. A TYPE_BOOL value given for a TYPE_INT parameter
    // keeps its v.i and is just relabelled.
    if (want == have) {
        v.type = declared;
        return true;
    }
    if (want == Kind::Int && have == Kind::Float) {
        // The cast drops the fraction toward zero, so 2.9 becomes 2 and -2.9 becomes -2.
        v.i = (int)v.f;
    } else if (want == Kind::Float && have == Kind::Int) {
        v.f = (float)v.i;
    } else if (want == Kind::Ref && (have == Kind::Node || have == Kind::Mtl)) {
        // Casting through the class types lets the compiler adjust the pointer to its
        // ReferenceTarget base, which a mere relabel would not do. The reverse, from a reference
        // to a node or material, is refused below.
        v.r = have == Kind::Node ? static_cast<ReferenceTarget*>(v.n) : static_cast<ReferenceTarget*>(v.mtl);
    } else {
        return false;
    }
    v.type = declared;
    return true;
}

}  // namespace

// ------------------------------------------------------------ FPValue

void FPValue::Set(ParamType2 t, bool ok) {
    // Last step of the Load overloads, which store their member first. If the type does not fit
    // that member, the value becomes void with a null pointer, so no reader finds a type that
    // contradicts the data.
    if (ok) {
        type = t;
    } else {
        type = TYPE_VOID;
        ptr = nullptr;
    }
}

// Integers may be loaded under a float type and are converted on the way: TYPE_FLOAT with 3 stores
// 3.0 in f. A type that is neither integer nor float leaves a void value.
void FPValue::Load(ParamType2 t, int v) {
    if (KindOf(t) == Kind::Float) {
        f = (float)v;
        Set(t, true);
        return;
    }
    i = v;
    Set(t, KindOf(t) == Kind::Int);
}
void FPValue::Load(ParamType2 t, float v) {
    if (KindOf(t) == Kind::Int) {
        i = (int)v;
        Set(t, true);
        return;
    }
    f = v;
    Set(t, KindOf(t) == Kind::Float);
}
void FPValue::Load(ParamType2 t, INode* v) {
    n = v;
    Set(t, KindOf(t) == Kind::Node || KindOf(t) == Kind::Ref);
}
void FPValue::Load(ParamType2 t, Mtl* v) {
    mtl = v;
    Set(t, KindOf(t) == Kind::Mtl || KindOf(t) == Kind::Ref);
}
void FPValue::Load(ParamType2 t, ReferenceTarget* v) {
    r = v;
    Set(t, KindOf(t) == Kind::Ref);
}
void FPValue::Load(ParamType2 t, const MCHAR* v) {
    s = v;
    Set(t, KindOf(t) == Kind::Str);
}
void FPValue::Load(ParamType2 t, Point3* v) {
    p = v;
    Set(t, KindOf(t) == Kind::P3);
}
void FPValue::Load(ParamType2 t, FPInterface* v) {
    fpi = v;
    Set(t, KindOf(t) == Kind::Other);
}
// The table overloads keep the caller's pointer and copy no elements, so the table has to outlive
// its use through this value.
void FPValue::Load(ParamType2 t, Tab<int>* v) {
    i_tab = v;
    Set(t, KindOf(t) == Kind::IntTab);
}
void FPValue::Load(ParamType2 t, Tab<float>* v) {
    f_tab = v;
    Set(t, KindOf(t) == Kind::FloatTab);
}
void FPValue::Load(ParamType2 t, Tab<INode*>* v) {
    n_tab = v;
    Set(t, KindOf(t) == Kind::NodeTab);
}
void FPValue::Load(ParamType2 t, Tab<Mtl*>* v) {
    mtl_tab = v;
    Set(t, KindOf(t) == Kind::MtlTab);
}
void FPValue::Load(ParamType2 t, Tab<ReferenceTarget*>* v) {
    r_tab = v;
    Set(t, KindOf(t) == Kind::RefTab);
}
void FPValue::Load(ParamType2 t, Tab<const MCHAR*>* v) {
    s_tab = v;
    Set(t, KindOf(t) == Kind::StrTab);
}
void FPValue::Load(ParamType2 t, Tab<Point3>* v) {
    p_tab = v;
    Set(t, KindOf(t) == Kind::P3Tab);
}

// ------------------------------------------------------------ FPInterface

FPFunctionDef::~FPFunctionDef() {
    // A function definition owns its parameter definitions, so one FPParamDef must not be shared
    // between two functions.
    for (FPParamDef* d : params) delete d;
}

Interface_ID FPInterface::GetID() {
    FPInterfaceDesc* d = GetDesc();
    return d ? d->ID : Interface_ID(0, 0);
}

// Fallback for interfaces that do not override dispatch: whatever the ID, the answer is that there
// is no such function.
FPStatus FPInterface::_dispatch_fn(FunctionID, TimeValue, FPValue&, FPParams*) { return FPS_NO_SUCH_FUNCTION; }

// Checks a call against the descriptor before dispatching it: the ID must be declared, the
// argument count must match and each argument must convert to its declared type.
FPStatus FPInterface::Invoke(FunctionID fid, TimeValue t, FPValue& result, FPParams* p) {
    FPInterfaceDesc* desc = GetDesc();
    // Without a descriptor there is nothing to check against, so the arguments reach the
    // dispatcher exactly as given.
    if (!desc) return _dispatch_fn(fid, t, result, p);
    FPFunctionDef* fd = desc->GetFnDef(fid);
    if (!fd) return FPS_NO_SUCH_FUNCTION;
    const int given = p ? p->params.Count() : 0;
    // The count must match exactly. A null p counts as zero arguments, which suits a function
    // declared without parameters.
    if (given != fd->params.Count()) return FPS_FAIL;
    // The function sees converted copies; the caller's values stay as given.
    FPParams checked;
    if (p) checked.params = p->params;
    // A failure here returns before the result is cleared and before the function runs, so the
    // caller's result keeps its previous content.
    for (int k = 0; k < given; ++k)
        if (!fd->params[k] || !ConvertTo(checked.params[k], fd->params[k]->type)) return FPS_FAIL;
    result.Clear();
    // A call without arguments passes null even if the caller supplied an empty list, so
    // dispatchers see one form for both.
    return _dispatch_fn(fid, t, result, given ? &checked : nullptr);
}

FPStatus FPInterface::Invoke(FunctionID fid, TimeValue t, FPParams* p) {
    FPValue ignored;
    return Invoke(fid, t, ignored, p);
}

FPStatus FPInterface::Invoke(FunctionID fid, FPParams* p) { return Invoke(fid, (TimeValue)0, p); }

FPStatus FPInterface::Invoke(FunctionID fid, FPValue& result, FPParams* p) { return Invoke(fid, 0, result, p); }

FunctionID FPInterface::FindFn(const MCHAR* name) {
    FPInterfaceDesc* d = GetDesc();
    // An interface that is its own descriptor gets FP_NO_FUNCTION here instead of having the
    // search forwarded to itself.
    return d && d != this ? d->FindFn(name) : FP_NO_FUNCTION;
}

// ------------------------------------------------------------ FPInterfaceDesc

FPInterfaceDesc::~FPInterfaceDesc() {
    // Deleting a function also deletes its parameters through its own destructor, so the whole
    // declaration tree goes with the descriptor.
    for (FPFunctionDef* f : functions) delete f;
}

FPFunctionDef* FPInterfaceDesc::GetFnDef(FunctionID fid) {
    for (FPFunctionDef* f : functions)
        if (f->ID == fid) return f;
    return nullptr;
}

// Ignores case and returns the first match in declaration order. A null name matches nothing.
FPFunctionDef* FPInterfaceDesc::GetFnDef(const MCHAR* name) {
    for (FPFunctionDef* f : functions)
        if (SameNameNoCase(f->internal_name, name)) return f;
    return nullptr;
}

FunctionID FPInterfaceDesc::FindFn(const MCHAR* name) {
    FPFunctionDef* f = GetFnDef(name);
    return f ? f->ID : FP_NO_FUNCTION;
}

// Reads a flat argument list: six entries for each function, then three for each of its
// parameters, until an End entry at a function boundary. The first problem is noted in errors_ and
// stops the parse, while functions read before it stay registered.
void FPInterfaceDesc::Parse(const FPDeclArg* a, size_t n) {
    size_t k = 0;
    // Consumes one entry only if its kind fits; on a mismatch k stays put and the message gives k
    // + 6, so a wrong a[0] is reported as argument 6.
    auto take = [&](FPDeclArg::Kind kind, const char* what, FPDeclArg& out) {
        if (k >= n || a[k].kind != kind) {
            errors_.push_back(std::string("expected ") + what + " at argument " + std::to_string(k + 6));
            return false;
        }
        out = a[k++];
        return true;
    };
    while (k < n) {
        if (a[k].kind == FPDeclArg::End) return;
        FPDeclArg id, name, descr, rtype, fflags, nargs;
        if (!take(FPDeclArg::Int, "a function ID", id) || !take(FPDeclArg::Str, "a function name", name) ||
            !take(FPDeclArg::Int, "a description string ID", descr) ||
            !take(FPDeclArg::Type, "a result type", rtype) || !take(FPDeclArg::Int, "function flags", fflags) ||
            !take(FPDeclArg::Int, "an argument count", nargs))
            return;
        // Checked before anything is allocated, so a count of -1 or 65 adds no function.
        if (nargs.i < 0 || nargs.i > 64) {
            errors_.push_back("argument count out of range for " + std::to_string(id.i));
            return;
        }
        if (GetFnDef((FunctionID)id.i)) {
            errors_.push_back("function ID " + std::to_string(id.i) + " declared twice");
            return;
        }
        auto* fd = new FPFunctionDef;
        fd->ID = (FunctionID)id.i;
        fd->internal_name = name.s;
        fd->description = (StringResID)descr.i;
        fd->result_type = (ParamType2)rtype.i;
        fd->flags = (USHORT)fflags.i;
        // Appended before its parameters are read, so the list already owns it and the destructor
        // frees it even if a bad parameter entry ends the parse below.
        functions.AppendCopy(fd);
        for (long long j = 0; j < nargs.i; ++j) {
            FPDeclArg aname, adescr, atype;
            if (!take(FPDeclArg::Str, "an argument name", aname) ||
                !take(FPDeclArg::Int, "an argument description string ID", adescr) ||
                !take(FPDeclArg::Type, "an argument type", atype))
                return;
            auto* pd = new FPParamDef;
            pd->internal_name = aname.s;
            pd->description = (StringResID)adescr.i;
            pd->type = (ParamType2)atype.i;
            fd->params.AppendCopy(pd);
        }
    }
    // Reached only when the entries run out at a function boundary, or when there were none at
    // all.
    errors_.push_back("declaration not ended by p_end");
}

// Returns null when the directory has no such class; otherwise the class descriptor decides.
FPInterface* GetInterface(SClass_ID super, Class_ID cls, Interface_ID id) {
    ClassDesc* cd = ClassDirectory::Get().FindClass(super, cls);
    return cd ? cd->GetInterface(id) : nullptr;
}
