// Shared pieces of the parameter-block tests: a class descriptor, an
// accessor that records what it hears (and what the block holds at that
// moment), a validator, a dependent that counts the block's messages, and a
// small declaration with every type and tag.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hold.h"
#include "inode.h"
#include "iparamb2.h"

namespace pbtest {

class TestClassDesc : public ClassDesc2 {
public:
    int IsPublic() override { return 1; }
    void* Create(BOOL) override { return nullptr; }
    const MCHAR* ClassName() override { return L"PBTest"; }
    const MCHAR* NonLocalizedClassName() override { return L"PBTest"; }
    SClass_ID SuperClassID() override { return GEOMOBJECT_CLASS_ID; }
    Class_ID ClassID() override { return Class_ID(0x1234, 0x5678); }
    const MCHAR* Category() override { return L"Test"; }
};

// What an accessor call saw.
struct Call {
    std::string what;  // "set", "tab"
    ParamID id = -1;
    int tabIndex = -1;
    int code = -1;     // tab_changes
    int count = -1;
    int countNow = -1; // Count(id) in the block during the call
    float f = 0;       // the stored float / int during the call (scalar or entry)
    int i = 0;
    ReferenceTarget* r = nullptr;
    ReferenceTarget* entryNow = nullptr;  // the stored reference during the call
};

class RecordingAccessor : public PBAccessor {
public:
    IParamBlock2* pb = nullptr;  // the block, to look at its state during calls
    std::vector<Call> calls;
    BOOL keyAnswer = FALSE;
    int keyAsks = 0;

    void Set(PB2Value& v, ReferenceMaker*, ParamID id, int tabIndex, TimeValue t) override {
        Call c;
        c.what = "set";
        c.id = id;
        c.tabIndex = tabIndex;
        if (pb) {
            ParamType2 type = pb->GetParameterType(id);
            int bt = base_type(type);
            c.countNow = pb->Count(id);
            if (bt == TYPE_FLOAT || bt == TYPE_WORLD || bt == TYPE_ANGLE || bt == TYPE_PCNT_FRAC) {
                c.f = pb->GetFloat(id, t, tabIndex);
                EXPECT_EQ(c.f, v.f) << "the value passed is the value stored";
            } else if (bt == TYPE_INT || bt == TYPE_BOOL) {
                c.i = pb->GetInt(id, t, tabIndex);
                EXPECT_EQ(c.i, v.i);
            } else if (bt == TYPE_INODE || bt == TYPE_MTL || bt == TYPE_REFTARG) {
                c.r = v.r;
                c.entryNow = pb->GetReferenceTarget(id, t, tabIndex);
            }
        }
        calls.push_back(c);
    }
    void TabChanged(tab_changes code, Tab<PB2Value>* tab, ReferenceMaker*, ParamID id, int tabIndex,
                    int count) override {
        Call c;
        c.what = "tab";
        c.id = id;
        c.tabIndex = tabIndex;
        c.code = code;
        c.count = count;
        if (pb) {
            c.countNow = pb->Count(id);
            EXPECT_EQ(tab ? tab->Count() : -1, c.countNow) << "the table passed is the table now";
            if (tabIndex >= 0 && tabIndex < c.countNow) c.entryNow = pb->GetReferenceTarget(id, 0, tabIndex);
        }
        calls.push_back(c);
    }
    BOOL KeyFrameAtTime(ReferenceMaker*, ParamID, int, TimeValue) override {
        ++keyAsks;
        return keyAnswer;
    }
};

class SwitchValidator : public PBValidator {
public:
    BOOL accept = TRUE;
    int asked = 0;
    ReferenceTarget* last = nullptr;
    BOOL Validate(PB2Value& v) override {
        ++asked;
        last = v.r;
        return accept;
    }
};

// References the block and counts the messages it sends.
class Watcher : public ReferenceMaker {
public:
    ReferenceTarget* ref = nullptr;
    int changes = 0, counts = 0;
    explicit Watcher(ReferenceTarget* t) { ReplaceReference(0, t); }
    ~Watcher() override { ReplaceReference(0, nullptr, FALSE); }  // leaves the block alive
    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int) override { return ref; }
    void SetReference(int, RefTargetHandle t) override { ref = t; }
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage m, BOOL) override {
        if (m == REFMSG_CHANGE) ++changes;
        if (m == REFMSG_SUBANIM_NUMBER_CHANGED) ++counts;
        return REF_SUCCEED;
    }
};

enum { test_block = 3 };
enum {
    pt_length = 0,   // float, animatable, range, spinner, accessor
    pt_count = 1,    // int, range, spinner
    pt_flag = 2,     // BOOL, transient, check box with the control option tag
    pt_mode = 3,     // int, radio with values
    pt_choice = 4,   // int, combo box
    pt_surface = 10, // node, pick button, validator
    pt_color = 5,    // RGBA
    pt_fcolor = 6,   // FRGBA
    pt_label = 7,    // string
    pt_angle = 8,    // angle with script default
    pt_frac = 9,     // percent fraction
    pt_sizes = 25,   // Point3 table
    pt_lengths = 26, // world table, 2 initial entries, animatable, accessor
    pt_nodes = 11,   // node table, accessor
    pt_names = 27,   // string table
    pt_temp = 28,    // transient int table
    pt_mtl = 33,     // material
};

inline TestClassDesc& Desc() {
    static TestClassDesc d;
    return d;
}
inline RecordingAccessor& Accessor() {
    static RecordingAccessor a;
    return a;
}
inline SwitchValidator& Validator() {
    static SwitchValidator v;
    return v;
}

// The test block, declared as a plug-in declares its blocks.
inline ParamBlockDesc2& Block() {
    static ParamBlockDesc2 desc(
        test_block, _T("testparams"), 77, &Desc(), P_AUTO_CONSTRUCT + P_AUTO_UI + P_MULTIMAP + P_VERSION,
        5,  // version
        2,  // reference number
        2,  // rollouts
        7, 110, 1568, 0, 0, nullptr,
        1, 101, 4, 0, 0, NULL,

        pt_length, _T("Length"), TYPE_FLOAT, P_ANIMATABLE, 5,
            p_default, 2.5f,
            p_range, -1.0f, 1e30f,
            p_ui, 1, TYPE_SPINNER, EDITTYPE_POS_UNIVERSE, 1490, 1496, SPIN_AUTOSCALE,
            p_accessor, &Accessor(),
            p_tooltip, 12,
        p_end,
        pt_count, _T("Count"), TYPE_INT, 0, 6,
            p_default, 100,
            p_range, 0, 10000,
            p_ui, 7, TYPE_SPINNER, EDITTYPE_INT, 1509, 1510, 1,
        p_end,
        pt_flag, _T("Flag"), TYPE_BOOL, P_TRANSIENT, 7,
            p_default, TRUE,
            p_ui, 1, TYPE_SINGLECHEKBOX, 1574,
            p_ui_flags, 1,
            p_enabled, FALSE,
        p_end,
        pt_mode, _T("Mode"), TYPE_INT, 0, 8,
            p_default, 4,
            p_range, 0, 8,
            p_ui, 1, TYPE_RADIO, 3, 1007, 1008, 1009,
            p_vals, 0, 4, 8,
        p_end,
        pt_choice, _T("Choice"), TYPE_INT, P_TRANSIENT | P_RESET_DEFAULT, 9,
            p_default, 1,
            p_ui, 7, TYPE_INT_COMBOBOX, 1043, 2, 1536, 1535,
        p_end,
        pt_surface, _T("Surface"), TYPE_INODE, P_RESET_DEFAULT | P_NO_AUTO_LABELS, 10,
            p_ui, 7, TYPE_PICKNODEBUTTON, 1029,
            p_validator, &Validator(),
            p_prompt, 13,
            p_accessor, &Accessor(),
        p_end,
        pt_color, _T("Color"), TYPE_RGBA, 0, 0,
            p_default, Color(1.0f, 0.0f, 0.0f),
            p_ui, 7, TYPE_COLORSWATCH, 1200,
        p_end,
        pt_fcolor, _T("Tint"), TYPE_FRGBA, P_ANIMATABLE, 0,
            p_default, AColor(0.0f, 0.5f, 1.0f, 0.25f),
        p_end,
        pt_label, _T("Label"), TYPE_STRING, 0, 17,
            p_default, _T("hello"),
        p_end,
        pt_angle, _T("Angle"), TYPE_ANGLE, P_ANIMATABLE, 18,
            p_default, 0.5f,
            p_ms_default, 1.0f,
        p_end,
        pt_frac, _T("Fraction"), TYPE_PCNT_FRAC, 0, 19,
            p_default, 0,  // an int default for a float parameter
        p_end,
        pt_sizes, _T(""), TYPE_POINT3_TAB, 0, P_RESET_DEFAULT, 0,
            p_default, Point3(-1, -1, -1),
        p_end,
        pt_lengths, _T("Lengths"), TYPE_WORLD_TAB, 2, P_ANIMATABLE | P_TV_SHOW_ALL | P_RESET_DEFAULT, 5,
            p_default, 3.0f,
            p_range, -1.0f, 1e30f,
            p_accessor, &Accessor(),
        p_end,
        pt_nodes, _T("NodeList"), TYPE_INODE_TAB, 0, P_VARIABLE_SIZE | P_NO_INIT, 15,
            p_accessor, &Accessor(),
        p_end,
        pt_names, _T("Names"), TYPE_STRING_TAB, 0, P_RESET_DEFAULT, 16,
        p_end,
        pt_temp, _T(""), TYPE_INT_TAB, 1, P_TRANSIENT, 0,
            p_default, 7,
        p_end,
        pt_mtl, _T(""), TYPE_MTL, 0, 0,
        p_end,
        p_end);
    return desc;
}

// A block of the test declaration whose accessor reports into Accessor().
inline IParamBlock2* NewBlock() {
    IParamBlock2* pb = CreateParameterBlock2(&Block(), nullptr);
    Accessor().pb = pb;
    Accessor().calls.clear();
    return pb;
}

inline void FreeBlock(IParamBlock2* pb) {
    if (Accessor().pb == pb) Accessor().pb = nullptr;
    pb->DeleteMe();
}

// A fresh block of the test declaration per test, with undo history and
// animate mode cleared around it.
class BlockTest : public ::testing::Test {
protected:
    void SetUp() override {
        theHold.Reset();
        AnimateOff();
        pb = NewBlock();
    }
    void TearDown() override {
        theHold.Reset();
        AnimateOff();
        if (pb) FreeBlock(pb);
    }
    IParamBlock2* pb = nullptr;
};

}  // namespace pbtest
