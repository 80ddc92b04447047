// Parameter blocks: the descriptor built from the static declaration form
// (ParamBlockDesc2), the block itself (IParamBlock2), accessors and
// validators.
//
// Conventions of the stand-in:
// - Values live by (parameter ID, time, table index). A read out of range,
//   of an unknown ID or of a mismatched type answers FALSE and leaves the
//   output untouched; a write out of range stores nothing and answers FALSE.
// - A table grown by SetCount, Append or Insert without values gives each new
//   entry the parameter's declared default.
// - PBAccessor::Set runs after the value is stored; TabChanged after the
//   table changed; both synchronously, on every programmatic write, append,
//   insert, delete, set-count and reset, also while notifications are off.
//   EnableNotifications(FALSE) mutes only the block's own messages to its
//   dependents (REFMSG_CHANGE and REFMSG_SUBANIM_NUMBER_CHANGED).
// - Append and Insert call TabChanged (tab_append / tab_insert, first new
//   index, number added), never Set; an insert at the end is reported as the
//   append it is. Delete: tab_delete, first index, number
//   removed. SetCount: tab_setcount, min(old, new), new count.
// - Validators run on writes made through SetValueFromUser (pick buttons,
//   scripts), not on plain SetValue.
// - A node (or other target) deleted from the scene while an entry holds it:
//   parameter by parameter in declaration order, the entries holding it
//   become null in place, then the accessor hears TabChanged
//   (tab_ref_deleted, index, 1) for each, highest index first, for a table,
//   or Set with the null value for a scalar.
// - Animatable numeric entries carry their own key track. While Animating()
//   a write at a time other than 0 sets a key (the first one also keys the
//   old value at 0); a write to an animated entry outside animate mode sets
//   the key at that time if there is one and otherwise shifts every key by
//   the change. Values between keys are linear (integers rounded, BOOLs
//   stepped).
// - Writes made while theHold is holding record restore objects, so undo and
//   redo give back values, keys, table contents and references exactly.
// - Save writes every parameter without P_TRANSIENT; Load starts from the
//   declared defaults (transient tables at their declared size) and reads
//   what was saved, skipping parameters it does not know.
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <type_traits>
#include <vector>

#include "color.h"
#include "interval.h"
#include "ioapi.h"
#include "iparamm2.h"
#include "matrix3.h"
#include "maxtypes.h"
#include "plugapi.h"
#include "point3.h"
#include "point4.h"
#include "ref.h"
#include "strclass.h"
#include "tab.h"

class INode;
class Mtl;
class PBBitmap;
class IParamBlock2;
class ParamDimension;
class ParamBlockDesc2;

typedef short ParamID;
typedef short MapID;
typedef int StringResID;

// ------------------------------------------------------------ type codes

enum ParamType2 {
    TYPE_FLOAT = 0,
    TYPE_INT = 1,
    TYPE_RGBA = 2,
    TYPE_POINT3 = 3,
    TYPE_BOOL = 4,
    TYPE_ANGLE = 5,
    TYPE_PCNT_FRAC = 6,
    TYPE_WORLD = 7,
    TYPE_STRING = 8,
    TYPE_FILENAME = 9,
    TYPE_HSV = 10,
    TYPE_COLOR_CHANNEL = 11,
    TYPE_TIMEVALUE = 12,
    TYPE_RADIOBTN_INDEX = 13,
    TYPE_MTL = 14,
    TYPE_TEXMAP = 15,
    TYPE_BITMAP = 16,
    TYPE_INODE = 17,
    TYPE_REFTARG = 18,
    TYPE_INDEX = 19,
    TYPE_MATRIX3 = 20,
    TYPE_PBLOCK2 = 21,
    TYPE_POINT4 = 22,
    TYPE_FRGBA = 23,
    // Function publishing only: a function without a result.
    TYPE_VOID = 46,

    TYPE_TAB = 0x0800,
    TYPE_FLOAT_TAB = TYPE_FLOAT + TYPE_TAB,
    TYPE_INT_TAB = TYPE_INT + TYPE_TAB,
    TYPE_RGBA_TAB = TYPE_RGBA + TYPE_TAB,
    TYPE_POINT3_TAB = TYPE_POINT3 + TYPE_TAB,
    TYPE_BOOL_TAB = TYPE_BOOL + TYPE_TAB,
    TYPE_ANGLE_TAB = TYPE_ANGLE + TYPE_TAB,
    TYPE_PCNT_FRAC_TAB = TYPE_PCNT_FRAC + TYPE_TAB,
    TYPE_WORLD_TAB = TYPE_WORLD + TYPE_TAB,
    TYPE_STRING_TAB = TYPE_STRING + TYPE_TAB,
    TYPE_FILENAME_TAB = TYPE_FILENAME + TYPE_TAB,
    TYPE_HSV_TAB = TYPE_HSV + TYPE_TAB,
    TYPE_COLOR_CHANNEL_TAB = TYPE_COLOR_CHANNEL + TYPE_TAB,
    TYPE_TIMEVALUE_TAB = TYPE_TIMEVALUE + TYPE_TAB,
    TYPE_RADIOBTN_INDEX_TAB = TYPE_RADIOBTN_INDEX + TYPE_TAB,
    TYPE_MTL_TAB = TYPE_MTL + TYPE_TAB,
    TYPE_TEXMAP_TAB = TYPE_TEXMAP + TYPE_TAB,
    TYPE_BITMAP_TAB = TYPE_BITMAP + TYPE_TAB,
    TYPE_INODE_TAB = TYPE_INODE + TYPE_TAB,
    TYPE_REFTARG_TAB = TYPE_REFTARG + TYPE_TAB,
    TYPE_INDEX_TAB = TYPE_INDEX + TYPE_TAB,
    TYPE_MATRIX3_TAB = TYPE_MATRIX3 + TYPE_TAB,
    TYPE_PBLOCK2_TAB = TYPE_PBLOCK2 + TYPE_TAB,
    TYPE_POINT4_TAB = TYPE_POINT4 + TYPE_TAB,
    TYPE_FRGBA_TAB = TYPE_FRGBA + TYPE_TAB,

    TYPE_UNSPECIFIED = 0xffff,
};

inline constexpr bool is_tab(int type) { return (type & TYPE_TAB) != 0; }
inline constexpr int base_type(int type) { return type & ~TYPE_TAB; }

// ------------------------------------------------------------ block flags

#define P_CLASS_PARAMS      0x0001  // accepted, treated as a per-object block
#define P_AUTO_CONSTRUCT    0x0002  // a reference number follows (after the version)
#define P_AUTO_UI           0x0004  // the rollout description follows
#define P_MULTIMAP          0x0020  // with P_AUTO_UI: a map count, then one description per map
#define P_CALLSETS_ON_LOAD  0x0040  // the accessors' Set runs for every entry after a load
#define P_VERSION           0x0200  // a version number follows the flags

// ------------------------------------------------------------ parameter flags

#define P_ANIMATABLE        0x0001
#define P_TRANSIENT         0x0002  // not saved with the scene
#define P_NO_INIT           0x0004
#define P_COMPUTED_NAME     0x0008
#define P_INVISIBLE         0x0010
#define P_RESET_DEFAULT     0x0020
#define P_SUBANIM           0x0040
#define P_TV_SHOW_ALL       0x0080
#define P_NO_REF            0x0100
#define P_OWNERS_REF        0x0200
#define P_CAN_CONVERT       0x0400
#define P_SUBTEX            0x0800
#define P_VARIABLE_SIZE     0x1000
#define P_NO_AUTO_LABELS    0x2000
#define P_SHORT_LABELS      0x4000
#define P_READ_ONLY         0x8000

// ------------------------------------------------------------ tags

enum ParamTags : int {
    p_default = (int)0xC0000000,  // one value of the parameter's type
    p_ms_default,                  // default for creation by script
    p_range,                       // low and high values
    p_ui,                          // [map ID,] control type, control arguments (below)
    p_validator,                   // PBValidator*
    p_accessor,                    // PBAccessor*
    p_dim,                         // ParamDimension*
    p_classID,                     // Class_ID
    p_sclassID,                    // SClass_ID
    p_enabled,                     // BOOL
    p_enable_ctrls,                // count, then that many parameter IDs
    p_prompt,                      // string resource ID
    p_caption,                     // string resource ID
    p_ui_flags = (int)0xC000000D,  // one int of control options, kept and not interpreted
    p_tooltip,                     // string resource ID
    p_vals,                        // one value per control of the p_ui (radio / combo values)
    p_refno,                       // int
    p_subtexno,                    // int
    p_submtlno,                    // int
    p_init_file,                   // const MCHAR*
    p_file_types,                  // string resource ID
    p_end = (int)0xC00000FF,       // ends a parameter, and the whole declaration
};

// Control types of p_ui. Arguments after the control type:
//   TYPE_SPINNER, TYPE_SLIDER: edit type, then one (edit ID, spinner ID) pair
//     per component (3 for Point3 and colours, 4 for Point4/FRGBA), then the
//     drag scale (float; SPIN_AUTOSCALE for automatic)
//   TYPE_RADIO: count, then that many control IDs (value = button index)
//   TYPE_INT_COMBOBOX: control ID, count, then that many item string IDs
//   every other type: one control ID
enum ControlType2 {
    TYPE_SPINNER = 0,
    TYPE_RADIO = 1,
    TYPE_SINGLECHEKBOX = 2,
    TYPE_SINGLECHECKBOX = 2,
    TYPE_MULTILIST = 3,
    TYPE_COLORSWATCH = 4,
    TYPE_EDITBOX = 5,
    TYPE_CHECKBUTTON = 6,
    TYPE_PICKNODEBUTTON = 7,
    TYPE_TEXMAPBUTTON = 8,
    TYPE_MTLBUTTON = 9,
    TYPE_BITMAPBUTTON = 10,
    TYPE_INTLISTBOX = 11,
    TYPE_NODELISTBOX = 12,
    TYPE_INT_COMBOBOX = 13,
    TYPE_SLIDER = 14,
};

enum EditSpinnerType {
    EDITTYPE_INT = 0,
    EDITTYPE_FLOAT = 1,
    EDITTYPE_UNIVERSE = 2,
    EDITTYPE_POS_INT = 3,
    EDITTYPE_POS_FLOAT = 4,
    EDITTYPE_POS_UNIVERSE = 5,
    EDITTYPE_TIME = 6,
};

#define SPIN_AUTOSCALE -1.0f

// Kinds of table change reported to PBAccessor::TabChanged.
enum tab_changes { tab_insert = 0, tab_append = 1, tab_delete = 2, tab_ref_deleted = 3, tab_setcount = 4, tab_sort = 5 };

// ------------------------------------------------------------ values

// One value as accessors and validators see it: .i for int, BOOL and the
// index types, .f for the float types, .p for Point3 and colours (r, g, b),
// .p4 for Point4 and FRGBA, .s for strings, .r for nodes, materials and other
// targets, .m for matrices. Pointers point at storage of the caller that
// lives for the call.
class PB2Value : public MaxHeapOperators {
public:
    union {
        int i;
        float f;
        Point3* p;
        Point4* p4;
        TimeValue t;
        MCHAR* s;
        PBBitmap* bm;
        ReferenceTarget* r;
        Matrix3* m;
        void* ptr;
    };
    BYTE flags = 0;
    PB2Value() : ptr(nullptr) {}
};

// ------------------------------------------------------------ callbacks

class PBAccessor : public MaxHeapOperators {
public:
    virtual ~PBAccessor() = default;
    // After a read: may replace the value and narrow the validity.
    virtual void Get(PB2Value& v, ReferenceMaker* owner, ParamID id, int tabIndex, TimeValue t, Interval& valid) {
        (void)v; (void)owner; (void)id; (void)tabIndex; (void)t; (void)valid;
    }
    // After a write: v holds the value now stored.
    virtual void Set(PB2Value& v, ReferenceMaker* owner, ParamID id, int tabIndex, TimeValue t) {
        (void)v; (void)owner; (void)id; (void)tabIndex; (void)t;
    }
    // Key brackets for an entry without keys of its own.
    virtual BOOL KeyFrameAtTime(ReferenceMaker* owner, ParamID id, int tabIndex, TimeValue t) {
        (void)owner; (void)id; (void)tabIndex; (void)t;
        return FALSE;
    }
    // After a table changed; tab holds the table's values as they are now.
    virtual void TabChanged(tab_changes changeCode, Tab<PB2Value>* tab, ReferenceMaker* owner, ParamID id,
                            int tabIndex, int count) {
        (void)changeCode; (void)tab; (void)owner; (void)id; (void)tabIndex; (void)count;
    }
    virtual void DeleteThis() {}
};

class PBValidator : public MaxHeapOperators {
public:
    virtual ~PBValidator() = default;
    virtual BOOL Validate(PB2Value& v) = 0;
    virtual BOOL Validate(PB2Value& v, IParamBlock2* pb, ParamID id, int tabIndex) {
        (void)pb; (void)id; (void)tabIndex;
        return Validate(v);
    }
    virtual void DeleteThis() {}
};

// ------------------------------------------------------------ declaration

// One argument of the declaration form as the descriptor's parser sees it.
struct PB2DeclArg {
    enum Kind { Int, Float, Str, Ptr, P3, P4, Col, ACol, Mat, ClsID } kind = Int;
    enum PtrKind { AnyPtr, AccessorPtr, ValidatorPtr, DlgProcPtr, DimPtr } ptrKind = AnyPtr;
    int i = 0;
    double f = 0;
    const MCHAR* s = nullptr;
    const void* p = nullptr;
    Point4 v4;
    Matrix3 m;
    Class_ID cid;
};

template <class T>
PB2DeclArg MakePB2DeclArg(const T& a) {
    PB2DeclArg d;
    if constexpr (std::is_enum_v<T> || std::is_integral_v<T>) {
        d.kind = PB2DeclArg::Int;
        d.i = (int)(long long)a;  // tags and codes compare on their low 32 bits
    } else if constexpr (std::is_floating_point_v<T>) {
        d.kind = PB2DeclArg::Float;
        d.f = (double)a;
    } else if constexpr (std::is_null_pointer_v<T>) {
        d.kind = PB2DeclArg::Ptr;
    } else if constexpr (std::is_convertible_v<T, const MCHAR*>) {
        d.kind = PB2DeclArg::Str;
        d.s = a;
    } else if constexpr (std::is_convertible_v<T, PBAccessor*>) {
        d.kind = PB2DeclArg::Ptr;
        d.ptrKind = PB2DeclArg::AccessorPtr;
        d.p = static_cast<PBAccessor*>(a);
    } else if constexpr (std::is_convertible_v<T, PBValidator*>) {
        d.kind = PB2DeclArg::Ptr;
        d.ptrKind = PB2DeclArg::ValidatorPtr;
        d.p = static_cast<PBValidator*>(a);
    } else if constexpr (std::is_convertible_v<T, ParamMap2UserDlgProc*>) {
        d.kind = PB2DeclArg::Ptr;
        d.ptrKind = PB2DeclArg::DlgProcPtr;
        d.p = static_cast<ParamMap2UserDlgProc*>(a);
    } else if constexpr (std::is_pointer_v<T>) {
        d.kind = PB2DeclArg::Ptr;
        d.p = (const void*)a;
    } else if constexpr (std::is_same_v<T, Point3>) {
        d.kind = PB2DeclArg::P3;
        d.v4 = Point4(a, 0.0f);
    } else if constexpr (std::is_same_v<T, Color>) {
        d.kind = PB2DeclArg::Col;
        d.v4 = Point4(a.r, a.g, a.b, 1.0f);
    } else if constexpr (std::is_same_v<T, Point4>) {
        d.kind = PB2DeclArg::P4;
        d.v4 = a;
    } else if constexpr (std::is_same_v<T, AColor>) {
        d.kind = PB2DeclArg::ACol;
        d.v4 = Point4(a.r, a.g, a.b, a.a);
    } else if constexpr (std::is_same_v<T, Matrix3>) {
        d.kind = PB2DeclArg::Mat;
        d.m = a;
    } else if constexpr (std::is_same_v<T, Class_ID>) {
        d.kind = PB2DeclArg::ClsID;
        d.cid = a;
    } else {
        static_assert(sizeof(T) == 0, "this kind of argument has no meaning in a parameter block declaration");
    }
    return d;
}

// One rollout of the block's automatic UI.
struct ParamMapSpec {
    MapID map_id = 0;
    int dlg_template = 0;
    StringResID title = 0;
    int test_flags = 0;
    int rollup_flags = 0;
    ParamMap2UserDlgProc* dlgProc = nullptr;
};

// One tag the descriptor kept without giving it a meaning (p_ui_flags and the like).
struct ParamExtraTag {
    int tag = 0;
    int value = 0;
};

// The declaration of one parameter.
class ParamDef : public MaxHeapOperators {
public:
    ParamID ID = -1;
    const MCHAR* int_name = nullptr;  // never null for a declared parameter; may be empty
    ParamType2 type = TYPE_UNSPECIFIED;
    int flags = 0;
    StringResID local_name = 0;
    int tab_size = 0;  // the declared initial number of entries of a table

    // Defaults and range in the representation of PB2Value (pointers point
    // into this definition).
    PB2Value def, ms_def, range_low, range_high;
    bool has_default = false, has_ms_default = false, has_range = false;

    // Rollout control (p_ui).
    bool has_ui = false;
    MapID maptype = 0;
    ControlType2 ctrl_type = TYPE_SPINNER;
    EditSpinnerType spin_type = EDITTYPE_FLOAT;
    std::vector<int> ctrl_IDs;     // edit/spinner pairs, radio buttons, or the one control
    float scale = 0.0f;            // spinner drag scale
    std::vector<int> items;        // combo box item string IDs
    std::vector<int> val_list;     // p_vals

    PBAccessor* accessor = nullptr;
    PBValidator* validator = nullptr;
    ParamDimension* dim = nullptr;
    Class_ID class_ID;
    SClass_ID sclass_ID = 0;
    BOOL enabled = TRUE;
    std::vector<int> enable_ctrls;
    StringResID prompt = 0, caption = 0, tooltip = 0, file_types = 0;
    int refno = -1, subobj_no = -1;
    const MCHAR* init_file = nullptr;
    std::vector<ParamExtraTag> extra_tags;

    ParamDef() = default;
    ParamDef(const ParamDef&) = delete;
    ParamDef& operator=(const ParamDef&) = delete;

    // The value of an extra tag, or fallback when it was not given.
    int ExtraTag(int tag, int fallback = 0) const;
    // The default as typed values (the type's zero when none is declared).
    float DefaultFloat() const;
    int DefaultInt() const;
    Point3 DefaultPoint3() const;
    Point4 DefaultPoint4() const;
    const MCHAR* DefaultString() const;

private:
    friend class ParamBlockDesc2;
    // Storage behind the pointer members of def, ms_def, range_low, range_high.
    Point3 p3_[4];
    Point4 p4_[4];
    Matrix3 m_[4];
    std::wstring s_[4];
    std::wstring name_;
    std::wstring init_file_;
};

class ParamBlockDesc2 : public MaxHeapOperators {
public:
    BlockID ID = -1;
    const MCHAR* int_name = nullptr;
    StringResID local_name = 0;
    ClassDesc2* cd = nullptr;
    USHORT flags = 0;
    int version = 0;
    int ref_no = -1;

    // The static declaration form: the block's identity, then by the flags
    // the version (P_VERSION), the owner's reference number
    // (P_AUTO_CONSTRUCT), the rollouts (P_AUTO_UI: dialog template, title,
    // flag mask, rollup flags, dialog procedure; with P_MULTIMAP first a
    // count and a map ID before each), then the parameters: ID, internal
    // name, type, [initial count for a table,] flags, local-name string, tags,
    // p_end; and p_end after the last parameter. A declaration that cannot be
    // read stops at the first fault, keeps what it read and lists the fault
    // in Errors().
    template <class... Args>
    ParamBlockDesc2(BlockID id, const MCHAR* intName, StringResID localName, ClassDesc2* owner, USHORT blockFlags,
                    Args... args)
        : ParamBlockDesc2(HeaderOnly{}, id, intName, localName, owner, blockFlags) {
        const PB2DeclArg list[] = {MakePB2DeclArg(args)..., MakePB2DeclArg(p_end)};
        Parse(list, sizeof...(Args));
    }
    ~ParamBlockDesc2();
    ParamBlockDesc2(const ParamBlockDesc2&) = delete;
    ParamBlockDesc2& operator=(const ParamBlockDesc2&) = delete;

    // Parameters, in order of declaration.
    int Count() const { return (int)defs_.size(); }
    ParamID IndextoID(int idx) const;
    int IDtoIndex(ParamID id) const;
    // The definition of a parameter; an unknown ID gives a definition with
    // ID -1 and type TYPE_UNSPECIFIED.
    ParamDef& GetParamDef(ParamID id);
    ParamDef& GetParamDefByIndex(int idx);
    // The index of the first parameter with this internal name, or -1.
    int NameToIndex(const MCHAR* name) const;

    // Adds or changes options of a declared parameter after the declaration
    // (p_validator, p_accessor, p_range, p_default, p_enabled, ...).
    template <class... Args>
    void ParamOption(ParamID id, Args... args) {
        const PB2DeclArg list[] = {MakePB2DeclArg(args)..., MakePB2DeclArg(p_end)};
        ParseOptions(id, list, sizeof...(Args));
    }

    // Rollouts.
    int NumMaps() const { return (int)maps_.size(); }
    const ParamMapSpec* GetMapSpec(int i) const;
    const ParamMapSpec* GetMapSpecByID(MapID id) const;
    void SetUserDlgProc(MapID map_id, ParamMap2UserDlgProc* proc = nullptr);
    void SetUserDlgProc(ParamMap2UserDlgProc* proc = nullptr) { SetUserDlgProc(0, proc); }
    ParamMap2UserDlgProc* GetUserDlgProc(MapID map_id = 0) const;

    // Faults met while reading the declaration (empty when it read cleanly).
    const std::vector<std::string>& Errors() const { return errors_; }

private:
    struct HeaderOnly {};
    ParamBlockDesc2(HeaderOnly, BlockID id, const MCHAR* intName, StringResID localName, ClassDesc2* owner,
                    USHORT blockFlags);
    void Parse(const PB2DeclArg* a, size_t n);
    void ParseOptions(ParamID id, const PB2DeclArg* a, size_t n);
    struct Cursor;
    bool ParseTag(ParamDef& d, int tag, Cursor& c);
    bool ReadTypedValue(ParamDef& d, int slot, Cursor& c);
    void Error(const std::string& what);

    std::wstring name_;
    std::deque<ParamDef> defs_;
    std::vector<ParamMapSpec> maps_;
    std::vector<std::string> errors_;
    ParamDef invalid_;
};

// ------------------------------------------------------------ the block

// Where a write made through SetValueFromUser comes from.
enum PB2WriteSource {
    PB2_FROM_CONTROL = 0,  // a rollout control: numbers are clamped to the range
    PB2_FROM_PICK = 1,     // a pick button: the validator decides
    PB2_FROM_SCRIPT = 2,   // a script: out-of-range numbers are refused, the validator decides
};

class IParamBlock2 : public ReferenceTarget {
public:
    // Identity.
    virtual BlockID ID() = 0;
    virtual int GetVersion() = 0;
    virtual MSTR GetLocalName() = 0;
    virtual ParamBlockDesc2* GetDesc() = 0;
    virtual ReferenceMaker* GetOwner() = 0;
    virtual int NumParams() = 0;
    virtual ParamID IndextoID(int idx) = 0;
    virtual int IDtoIndex(ParamID id) = 0;
    virtual ParamDef& GetParamDef(ParamID id) = 0;
    virtual ParamType2 GetParameterType(ParamID id) = 0;

    // Writes. Numbers convert between the integer and float types; any other
    // mismatch stores nothing and answers FALSE.
    virtual BOOL SetValue(ParamID id, TimeValue t, float v, int tabIndex = 0) = 0;
    virtual BOOL SetValue(ParamID id, TimeValue t, int v, int tabIndex = 0) = 0;
    virtual BOOL SetValue(ParamID id, TimeValue t, const Point3& v, int tabIndex = 0) = 0;
    virtual BOOL SetValue(ParamID id, TimeValue t, const Point4& v, int tabIndex = 0) = 0;
    virtual BOOL SetValue(ParamID id, TimeValue t, const Color& v, int tabIndex = 0) = 0;
    virtual BOOL SetValue(ParamID id, TimeValue t, const AColor& v, int tabIndex = 0) = 0;
    virtual BOOL SetValue(ParamID id, TimeValue t, const Matrix3& v, int tabIndex = 0) = 0;
    virtual BOOL SetValue(ParamID id, TimeValue t, const MCHAR* v, int tabIndex = 0) = 0;
    virtual BOOL SetValue(ParamID id, TimeValue t, ReferenceTarget* v, int tabIndex = 0) = 0;
    BOOL SetValue(ParamID id, TimeValue t, INode* v, int tabIndex = 0);
    BOOL SetValue(ParamID id, TimeValue t, Mtl* v, int tabIndex = 0);

    // Reads; valid is narrowed to the time the value holds.
    virtual BOOL GetValue(ParamID id, TimeValue t, float& v, Interval& valid, int tabIndex = 0) = 0;
    virtual BOOL GetValue(ParamID id, TimeValue t, int& v, Interval& valid, int tabIndex = 0) = 0;
    virtual BOOL GetValue(ParamID id, TimeValue t, Point3& v, Interval& valid, int tabIndex = 0) = 0;
    virtual BOOL GetValue(ParamID id, TimeValue t, Point4& v, Interval& valid, int tabIndex = 0) = 0;
    virtual BOOL GetValue(ParamID id, TimeValue t, Color& v, Interval& valid, int tabIndex = 0) = 0;
    virtual BOOL GetValue(ParamID id, TimeValue t, AColor& v, Interval& valid, int tabIndex = 0) = 0;
    virtual BOOL GetValue(ParamID id, TimeValue t, Matrix3& v, Interval& valid, int tabIndex = 0) = 0;
    virtual BOOL GetValue(ParamID id, TimeValue t, const MCHAR*& v, Interval& valid, int tabIndex = 0) = 0;
    virtual BOOL GetValue(ParamID id, TimeValue t, ReferenceTarget*& v, Interval& valid, int tabIndex = 0) = 0;
    BOOL GetValue(ParamID id, TimeValue t, INode*& v, Interval& valid, int tabIndex = 0);
    BOOL GetValue(ParamID id, TimeValue t, Mtl*& v, Interval& valid, int tabIndex = 0);

    // Reads that answer the value (the type's zero, or null, when the read fails).
    float GetFloat(ParamID id, TimeValue t = 0, int tabIndex = 0);
    int GetInt(ParamID id, TimeValue t = 0, int tabIndex = 0);
    Point3 GetPoint3(ParamID id, TimeValue t = 0, int tabIndex = 0);
    Point4 GetPoint4(ParamID id, TimeValue t = 0, int tabIndex = 0);
    Color GetColor(ParamID id, TimeValue t = 0, int tabIndex = 0);
    AColor GetAColor(ParamID id, TimeValue t = 0, int tabIndex = 0);
    Matrix3 GetMatrix3(ParamID id, TimeValue t = 0, int tabIndex = 0);
    TimeValue GetTimeValue(ParamID id, TimeValue t = 0, int tabIndex = 0);
    // A valid string entry is never null (an unset string reads as "").
    const MCHAR* GetStr(ParamID id, TimeValue t = 0, int tabIndex = 0);
    ReferenceTarget* GetReferenceTarget(ParamID id, TimeValue t = 0, int tabIndex = 0);
    INode* GetINode(ParamID id, TimeValue t = 0, int tabIndex = 0);
    Mtl* GetMtl(ParamID id, TimeValue t = 0, int tabIndex = 0);

    // Tables. Count is 0 for a scalar or an unknown ID.
    virtual int Count(ParamID id) = 0;
    virtual void ZeroCount(ParamID id) = 0;
    virtual void SetCount(ParamID id, int n) = 0;
    // Removes up to num entries from start; answers the number removed.
    virtual int Delete(ParamID id, int start, int num) = 0;
    // Reserves room; never changes the entries.
    virtual int Resize(ParamID id, int num) = 0;
    virtual void Shrink(ParamID id) = 0;
    // Append and Insert answer the index of the first new entry, or -1 when
    // refused (not a table, a mismatched type, a start outside 0..Count).
    // A null el gives num entries holding the declared default.
    virtual int Append(ParamID id, int num, const float* el, int allocExtra = 0) = 0;
    virtual int Append(ParamID id, int num, const int* el, int allocExtra = 0) = 0;
    virtual int Append(ParamID id, int num, const Point3* el, int allocExtra = 0) = 0;
    virtual int Append(ParamID id, int num, const Point4* el, int allocExtra = 0) = 0;
    virtual int Append(ParamID id, int num, const MCHAR* const* el, int allocExtra = 0) = 0;
    virtual int Append(ParamID id, int num, ReferenceTarget* const* el, int allocExtra = 0) = 0;
    int Append(ParamID id, int num, INode* const* el, int allocExtra = 0);
    int Append(ParamID id, int num, Mtl* const* el, int allocExtra = 0);
    virtual int Insert(ParamID id, int start, int num, const float* el) = 0;
    virtual int Insert(ParamID id, int start, int num, const int* el) = 0;
    virtual int Insert(ParamID id, int start, int num, const Point3* el) = 0;
    virtual int Insert(ParamID id, int start, int num, const Point4* el) = 0;
    virtual int Insert(ParamID id, int start, int num, const MCHAR* const* el) = 0;
    virtual int Insert(ParamID id, int start, int num, ReferenceTarget* const* el) = 0;
    int Insert(ParamID id, int start, int num, INode* const* el);
    int Insert(ParamID id, int start, int num, Mtl* const* el);

    // Back to the declared default: one entry, or with tabIndex -1 every
    // entry of a table; keys are dropped. The accessor's Set runs per entry.
    virtual void Reset(ParamID id, int tabIndex = -1, BOOL notify = TRUE, BOOL macroRec = TRUE) = 0;
    // Every parameter back to its declared default, tables to their declared size.
    virtual void ResetAll(BOOL updateUI = TRUE, BOOL callSetHandlers = TRUE) = 0;

    // Runs the accessor's Set for one entry (all of a table with -1), or for
    // every parameter.
    virtual void CallSet(ParamID id, int tabIndex = -1) = 0;
    virtual void CallSets() = 0;

    // Change messages to the dependents on (TRUE) or off (FALSE).
    virtual void EnableNotifications(BOOL onOff) = 0;
    virtual BOOL NotificationsEnabled() = 0;
    // The parameter and entry of the last change message.
    virtual ParamID LastNotifyParamID() = 0;
    virtual ParamID LastNotifyParamID(int& tabIndex) = 0;

    // Animation of one entry.
    virtual BOOL KeyFrameAtTime(ParamID id, TimeValue t, int tabIndex = 0) = 0;
    virtual BOOL IsAnimated(ParamID id, int tabIndex = 0) = 0;
    virtual int NumKeys(ParamID id, int tabIndex = 0) = 0;
    virtual TimeValue GetKeyTime(ParamID id, int keyIndex, int tabIndex = 0) = 0;
    virtual void DeleteKeys(ParamID id, int tabIndex = 0) = 0;

    // A write from a rollout control, a pick button or a script (see
    // PB2WriteSource); answers FALSE when the range or the validator refuses
    // it, and then stores nothing. tabIndex -1 appends to a table.
    virtual BOOL SetValueFromUser(ParamID id, TimeValue t, float v, int tabIndex, PB2WriteSource src) = 0;
    virtual BOOL SetValueFromUser(ParamID id, TimeValue t, int v, int tabIndex, PB2WriteSource src) = 0;
    virtual BOOL SetValueFromUser(ParamID id, TimeValue t, ReferenceTarget* v, int tabIndex, PB2WriteSource src) = 0;
    BOOL SetValueFromUser(ParamID id, TimeValue t, INode* v, int tabIndex, PB2WriteSource src);
};

// Creates a block from its descriptor for an owner, every parameter at its
// declared default. The owner does not reference it yet.
IParamBlock2* CreateParameterBlock2(ParamBlockDesc2* pdesc, ReferenceMaker* owner);
