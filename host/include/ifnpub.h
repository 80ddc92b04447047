// Function publishing: interfaces whose functions the script engine and the
// macro recorder reach by name and ID.
//
// An FPInterfaceDesc describes one interface: its ID, internal name, owning
// class descriptor, flags and functions (ID, internal name, result type,
// parameters with name and type). It is built from the static declaration
// form
//     FPInterfaceDesc desc(id, _M("name"), descrStringID, ownerClassDesc, flags,
//         fnID, _M("fnName"), descrStringID, resultType, fnFlags, numArgs,
//             _M("argName"), descrStringID, argType,   // numArgs times
//         ...,
//         p_end);
// A declaration that cannot be read stops at the first fault, keeps what it
// read and lists the fault in Errors(). The descriptor does not register
// itself with its owner: the owner's class descriptor publishes it with
// ClassDesc::AddInterface.
//
// An FPMixinInterface is an interface implemented by an object itself (the
// object's GetInterface(Interface_ID) hands it out). Its functions are
// reached through Invoke, which checks the call against the descriptor
// (function known, argument count, argument types, with the usual
// int/BOOL/float conversions) and then calls _dispatch_fn, normally written
// with the function-map macros at the end of this header.
#pragma once
#include <string>
#include <type_traits>
#include <vector>

#include "baseinterface.h"
#include "iparamb2.h"
#include "point3.h"
#include "strclass.h"
#include "tab.h"

class ClassDesc;
class INode;
class Mtl;
class ReferenceTarget;
class FPInterfaceDesc;

typedef short FunctionID;
typedef int FPStatus;

// Results of Invoke and _dispatch_fn.
#define FPS_NO_SUCH_FUNCTION (-1)
#define FPS_FAIL 0
#define FPS_OK 1
#define FPS_ACTION_DISABLED 2

#define FP_NO_FUNCTION ((FunctionID)-1)

// Interface flags.
#define FP_ACTIONS        0x0001
#define FP_MIXIN          0x0002
#define FP_CORE           0x0004
#define FP_STATIC_METHODS 0x0008
#define FP_TEST_INTERFACE 0x0010

// ------------------------------------------------------------ values

// One argument or result of a published function: a type code and the value
// in the member that type uses. Strings and tables are not owned: they stay
// the caller's for the duration of the call.
class FPValue : public MaxHeapOperators {
public:
    ParamType2 type = TYPE_VOID;
    union {
        int i;                       // int, BOOL, index, time, radio index
        float f;                     // float, world, angle, fraction
        INode* n;
        Mtl* mtl;
        ReferenceTarget* r;
        const MCHAR* s;
        Point3* p;
        FPInterface* fpi;
        Tab<int>* i_tab;             // int and BOOL tables
        Tab<float>* f_tab;           // float and world tables
        Tab<INode*>* n_tab;
        Tab<Mtl*>* mtl_tab;
        Tab<ReferenceTarget*>* r_tab;
        Tab<const MCHAR*>* s_tab;
        Tab<Point3>* p_tab;
        void* ptr;
    };

    FPValue() : ptr(nullptr) {}
    template <class V>
    FPValue(ParamType2 t, V v) : ptr(nullptr) { Load(t, v); }

    // Stores v as type t. A value whose C++ kind does not suit the type code
    // leaves the FPValue void.
    void Load(ParamType2 t, int v);
    void Load(ParamType2 t, bool v) { Load(t, v ? 1 : 0); }
    void Load(ParamType2 t, float v);
    void Load(ParamType2 t, double v) { Load(t, (float)v); }
    void Load(ParamType2 t, INode* v);
    void Load(ParamType2 t, Mtl* v);
    void Load(ParamType2 t, ReferenceTarget* v);
    void Load(ParamType2 t, const MCHAR* v);
    void Load(ParamType2 t, Point3* v);
    void Load(ParamType2 t, FPInterface* v);
    void Load(ParamType2 t, Tab<int>* v);
    void Load(ParamType2 t, Tab<float>* v);
    void Load(ParamType2 t, Tab<INode*>* v);
    void Load(ParamType2 t, Tab<Mtl*>* v);
    void Load(ParamType2 t, Tab<ReferenceTarget*>* v);
    void Load(ParamType2 t, Tab<const MCHAR*>* v);
    void Load(ParamType2 t, Tab<Point3>* v);
    void Clear() { type = TYPE_VOID; ptr = nullptr; }

private:
    void Set(ParamType2 t, bool ok);
};

// The arguments of one call, in order.
class FPParams : public MaxHeapOperators {
public:
    Tab<FPValue> params;

    FPParams() = default;
    // FPParams(count, type1, value1, type2, value2, ...)
    template <class... Rest>
    explicit FPParams(int count, Rest... rest) {
        static_assert(sizeof...(Rest) % 2 == 0, "FPParams takes (type, value) pairs");
        params.Resize(count);
        LoadPairs(rest...);
    }
    int Count() const { return params.Count(); }
    template <class V>
    FPParams& Add(ParamType2 t, V v) {
        params.Append(FPValue(t, v));
        return *this;
    }

private:
    void LoadPairs() {}
    template <class V, class... Rest>
    void LoadPairs(ParamType2 t, V v, Rest... rest) {
        Add(t, v);
        LoadPairs(rest...);
    }
};

// ------------------------------------------------------------ descriptors

class FPParamDef : public MaxHeapOperators {
public:
    MSTR internal_name;
    StringResID description = 0;
    ParamType2 type = TYPE_VOID;
};

class FPFunctionDef : public MaxHeapOperators {
public:
    FunctionID ID = FP_NO_FUNCTION;
    MSTR internal_name;
    StringResID description = 0;
    ParamType2 result_type = TYPE_VOID;
    USHORT flags = 0;
    Tab<FPParamDef*> params;

    FPFunctionDef() = default;
    FPFunctionDef(const FPFunctionDef&) = delete;
    FPFunctionDef& operator=(const FPFunctionDef&) = delete;
    ~FPFunctionDef();
};

class FPInterface : public BaseInterface {
public:
    ~FPInterface() override = default;

    // The interface's descriptor; null for an interface without one.
    virtual FPInterfaceDesc* GetDesc() { return nullptr; }
    // The descriptor's ID (all zero without a descriptor).
    Interface_ID GetID() override;

    // Calls function fid with the arguments p (null for none). With a
    // descriptor the call is checked first: an unknown ID answers
    // FPS_NO_SUCH_FUNCTION, a wrong argument count or an argument that
    // cannot convert to the declared type answers FPS_FAIL without calling.
    virtual FPStatus Invoke(FunctionID fid, TimeValue t, FPValue& result, FPParams* p = nullptr);
    FPStatus Invoke(FunctionID fid, TimeValue t = 0, FPParams* p = nullptr);
    FPStatus Invoke(FunctionID fid, FPParams* p);
    FPStatus Invoke(FunctionID fid, FPValue& result, FPParams* p = nullptr);
    // The ID of the function with this internal name (compared without
    // regard to case, as scripts do), or FP_NO_FUNCTION.
    virtual FunctionID FindFn(const MCHAR* name);

    // Runs the function; the function-map macros write it.
    virtual FPStatus _dispatch_fn(FunctionID fid, TimeValue t, FPValue& result, FPParams* p);
};

class FPMixinInterface : public FPInterface {
public:
    ~FPMixinInterface() override = default;
};

// Tokens of the declaration form.
struct FPDeclArg {
    enum Kind { Int, Type, Str, End, Tag, Other } kind = Other;
    long long i = 0;
    const MCHAR* s = nullptr;
};

template <class T>
FPDeclArg MakeFPDeclArg(const T& a) {
    FPDeclArg d;
    if constexpr (std::is_same_v<T, ParamType2>) {
        d.kind = FPDeclArg::Type;
        d.i = (long long)a;
    } else if constexpr (std::is_same_v<T, ParamTags>) {
        d.kind = a == p_end ? FPDeclArg::End : FPDeclArg::Tag;
        d.i = (long long)a;
    } else if constexpr (std::is_enum_v<T> || std::is_integral_v<T>) {
        d.kind = FPDeclArg::Int;
        d.i = (long long)a;
    } else if constexpr (std::is_convertible_v<T, const MCHAR*> && !std::is_null_pointer_v<T>) {
        d.kind = FPDeclArg::Str;
        d.s = a;
    } else {
        d.kind = FPDeclArg::Other;
    }
    return d;
}

class FPInterfaceDesc : public FPInterface {
public:
    Interface_ID ID;
    MSTR internal_name;
    StringResID description = 0;
    ClassDesc* cd = nullptr;
    USHORT flags = 0;
    Tab<FPFunctionDef*> functions;

    template <class... Args>
    FPInterfaceDesc(Interface_ID id, const MCHAR* intName, StringResID descr, ClassDesc* owner, ULONG flag,
                    Args... args)
        : ID(id), internal_name(intName), description(descr), cd(owner), flags((USHORT)flag) {
        const FPDeclArg list[] = {MakeFPDeclArg(args)..., MakeFPDeclArg(p_end)};
        Parse(list, sizeof...(Args) + 1);
    }
    ~FPInterfaceDesc() override;
    FPInterfaceDesc(const FPInterfaceDesc&) = delete;
    FPInterfaceDesc& operator=(const FPInterfaceDesc&) = delete;

    FPInterfaceDesc* GetDesc() override { return this; }
    Interface_ID GetID() override { return ID; }
    // The definition of function fid, or null.
    FPFunctionDef* GetFnDef(FunctionID fid);
    // The definition of the function with this internal name (any case), or null.
    FPFunctionDef* GetFnDef(const MCHAR* name);
    FunctionID FindFn(const MCHAR* name) override;

    // Faults met while reading the declaration (empty when it read cleanly).
    const std::vector<std::string>& Errors() const { return errors_; }

private:
    void Parse(const FPDeclArg* a, size_t n);
    std::vector<std::string> errors_;
};

// The interface with this ID of a class known to the host (see the class
// directory), or null.
FPInterface* GetInterface(SClass_ID super, Class_ID cls, Interface_ID id);

// ------------------------------------------------------------ function maps
//
//   BEGIN_FUNCTION_MAP
//       FN_0(fn_count, TYPE_INT, GetCount)
//       VFN_1(fn_select, Select, TYPE_INT)
//   END_FUNCTION_MAP
//
// writes _dispatch_fn: the function with the given ID is called with its
// arguments taken from the parameter list in order (each from the member of
// FPValue that its type uses, so a BOOL arrives as an int and a table as a
// pointer to it); FN_ stores the result as the given type. An ID not in the
// map answers FPS_NO_SUCH_FUNCTION, a call with too few arguments FPS_FAIL,
// every mapped ID FPS_OK.

#define TYPE_FLOAT_FP_FIELD f
#define TYPE_WORLD_FP_FIELD f
#define TYPE_ANGLE_FP_FIELD f
#define TYPE_PCNT_FRAC_FP_FIELD f
#define TYPE_INT_FP_FIELD i
#define TYPE_BOOL_FP_FIELD i
#define TYPE_INDEX_FP_FIELD i
#define TYPE_TIMEVALUE_FP_FIELD i
#define TYPE_RADIOBTN_INDEX_FP_FIELD i
#define TYPE_INODE_FP_FIELD n
#define TYPE_MTL_FP_FIELD mtl
#define TYPE_REFTARG_FP_FIELD r
#define TYPE_STRING_FP_FIELD s
#define TYPE_FILENAME_FP_FIELD s
#define TYPE_POINT3_FP_FIELD p
#define TYPE_INT_TAB_FP_FIELD i_tab
#define TYPE_BOOL_TAB_FP_FIELD i_tab
#define TYPE_INDEX_TAB_FP_FIELD i_tab
#define TYPE_FLOAT_TAB_FP_FIELD f_tab
#define TYPE_WORLD_TAB_FP_FIELD f_tab
#define TYPE_INODE_TAB_FP_FIELD n_tab
#define TYPE_MTL_TAB_FP_FIELD mtl_tab
#define TYPE_REFTARG_TAB_FP_FIELD r_tab
#define TYPE_STRING_TAB_FP_FIELD s_tab
#define TYPE_POINT3_TAB_FP_FIELD p_tab

#define FP_ARG_(k, _type) (fp_params_->params[k]._type##_FP_FIELD)
#define FP_NEED_(n) \
    if (!fp_params_ || fp_params_->params.Count() < (n)) return FPS_FAIL;

#define BEGIN_FUNCTION_MAP                                                                         \
public:                                                                                            \
    FPStatus _dispatch_fn(FunctionID fp_fid_, TimeValue fp_t_, FPValue& fp_result_,                \
                          FPParams* fp_params_) override {                                        \
        (void)fp_t_;                                                                               \
        (void)fp_result_;                                                                          \
        (void)fp_params_;                                                                          \
        switch (fp_fid_) {
#define END_FUNCTION_MAP                \
        default:                        \
            return FPS_NO_SUCH_FUNCTION; \
        }                               \
        return FPS_OK;                  \
    }

#define VFN_0(_fid, _fn) \
    case _fid: _fn(); break;
#define VFN_1(_fid, _fn, _t1) \
    case _fid: FP_NEED_(1) _fn(FP_ARG_(0, _t1)); break;
#define VFN_2(_fid, _fn, _t1, _t2) \
    case _fid: FP_NEED_(2) _fn(FP_ARG_(0, _t1), FP_ARG_(1, _t2)); break;
#define VFN_3(_fid, _fn, _t1, _t2, _t3) \
    case _fid: FP_NEED_(3) _fn(FP_ARG_(0, _t1), FP_ARG_(1, _t2), FP_ARG_(2, _t3)); break;
#define VFN_4(_fid, _fn, _t1, _t2, _t3, _t4) \
    case _fid: FP_NEED_(4) _fn(FP_ARG_(0, _t1), FP_ARG_(1, _t2), FP_ARG_(2, _t3), FP_ARG_(3, _t4)); break;

#define FN_0(_fid, _rtype, _fn) \
    case _fid: fp_result_.Load(_rtype, _fn()); break;
#define FN_1(_fid, _rtype, _fn, _t1) \
    case _fid: FP_NEED_(1) fp_result_.Load(_rtype, _fn(FP_ARG_(0, _t1))); break;
#define FN_2(_fid, _rtype, _fn, _t1, _t2) \
    case _fid: FP_NEED_(2) fp_result_.Load(_rtype, _fn(FP_ARG_(0, _t1), FP_ARG_(1, _t2))); break;
#define FN_3(_fid, _rtype, _fn, _t1, _t2, _t3) \
    case _fid: FP_NEED_(3) fp_result_.Load(_rtype, _fn(FP_ARG_(0, _t1), FP_ARG_(1, _t2), FP_ARG_(2, _t3))); break;

// The same with the call's time as the first argument.
#define VFNT_0(_fid, _fn) \
    case _fid: _fn(fp_t_); break;
#define VFNT_1(_fid, _fn, _t1) \
    case _fid: FP_NEED_(1) _fn(fp_t_, FP_ARG_(0, _t1)); break;
#define FNT_0(_fid, _rtype, _fn) \
    case _fid: fp_result_.Load(_rtype, _fn(fp_t_)); break;
#define FNT_1(_fid, _rtype, _fn, _t1) \
    case _fid: FP_NEED_(1) fp_result_.Load(_rtype, _fn(fp_t_, FP_ARG_(0, _t1))); break;
