// Reading the static declaration form: every tag kept and queryable, and
// damaged declarations stopped with an error instead of a misread.
#include <gtest/gtest.h>

#include "paramblock_fixture.h"

using namespace pbtest;

namespace {

// Four of the tests read ParamBlockDesc2 objects without changing their parameters, and one
// extends a descriptor after construction. A constructor call lists the block header, then one
// entry per parameter, then a final p_end; the descriptor stores what it reads and collects faults
// in Errors(). The first three tests share the descriptor returned by Block(), so whatever they
// set on it has to be undone. The last two build local descriptors on a class descriptor of their
// own, because each descriptor registers itself with the one it is given.
TEST(ParamBlockDesc2, BlockHeaderAndRollouts) {
    ParamBlockDesc2& d = Block();
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(d.Errors().empty()) << d.Errors().front();
    EXPECT_EQ(d.ID, test_block);
    EXPECT_STREQ(d.int_name, L"testparams");
    EXPECT_EQ(d.local_name, 77);
    EXPECT_EQ(d.flags, P_AUTO_CONSTRUCT + P_AUTO_UI + P_MULTIMAP + P_VERSION);
    // The literal pins the numeric values of the flags; the symbolic sum above would still match
    // if a constant changed.
    EXPECT_EQ(d.flags, 0x226);
    EXPECT_EQ(d.version, 5);
    EXPECT_EQ(d.ref_no, 2);
    EXPECT_EQ(d.cd, &Desc());
    // The descriptor registered itself with its class descriptor.
    ASSERT_EQ(Desc().NumParamBlockDescs(), 1);
    EXPECT_EQ(Desc().GetParamBlockDesc(0), &d);

    // ASSERT, because the map specs are dereferenced below.
    ASSERT_EQ(d.NumMaps(), 2);
    const ParamMapSpec* m0 = d.GetMapSpec(0);
    EXPECT_EQ(m0->map_id, 7);
    EXPECT_EQ(m0->dlg_template, 110);
    EXPECT_EQ(m0->title, 1568);
    EXPECT_EQ(d.GetMapSpec(1)->map_id, 1);
    EXPECT_EQ(d.GetMapSpec(1)->dlg_template, 101);
    // An index past the last map answers null, not a fault.
    EXPECT_EQ(d.GetMapSpec(2), nullptr);
    // Index and ID are separate keys: map 7 sits at index 0, map 1 at index 1.
    EXPECT_EQ(d.GetMapSpecByID(1), d.GetMapSpec(1));

    struct Proc : ParamMap2UserDlgProc {
        INT_PTR DlgProc(TimeValue, IParamMap2*, HWND, UINT, WPARAM, LPARAM) override { return 0; }
        // Empty because proc lives on the stack and must not be deleted.
        void DeleteThis() override {}
    } proc;
    // The procedure is keyed by map ID, not by index, and map 1 stays without one.
    d.SetUserDlgProc(7, &proc);
    EXPECT_EQ(d.GetUserDlgProc(7), &proc);
    EXPECT_EQ(d.GetUserDlgProc(1), nullptr);
    // proc dies with this test while the descriptor outlives it, so the pointer must be taken out
    // again.
    d.SetUserDlgProc(7, nullptr);
    EXPECT_EQ(d.GetUserDlgProc(7), nullptr);
}

TEST(ParamBlockDesc2, EveryParameterReadsBack) {
    ParamBlockDesc2& d = Block();
    ASSERT_EQ(d.Count(), 17);
    // Declaration order is kept, IDs map both ways.
    EXPECT_EQ(d.IndextoID(0), pt_length);
    EXPECT_EQ(d.IndextoID(16), pt_mtl);
    // The lookup gives the position in the declaration, counted from 0: pt_nodes is the fourteenth
    // parameter, hence 13.
    EXPECT_EQ(d.IDtoIndex(pt_nodes), 13);
    EXPECT_EQ(d.IDtoIndex(999), -1);
    EXPECT_EQ(d.NameToIndex(L"Surface"), 5);
    EXPECT_EQ(d.NameToIndex(L""), -1);  // unnamed parameters are found by ID only

    // One row per declared parameter, in declaration order. tabSize is 0 for parameters that are
    // not tables.
    struct Row { ParamID id; const wchar_t* name; int type; int flags; int localName; int tabSize; };
    const Row rows[] = {
        {pt_length, L"Length", TYPE_FLOAT, P_ANIMATABLE, 5, 0},
        {pt_count, L"Count", TYPE_INT, 0, 6, 0},
        {pt_flag, L"Flag", TYPE_BOOL, P_TRANSIENT, 7, 0},
        {pt_mode, L"Mode", TYPE_INT, 0, 8, 0},
        {pt_choice, L"Choice", TYPE_INT, 0x22, 9, 0},
        {pt_surface, L"Surface", TYPE_INODE, 0x2020, 10, 0},
        {pt_color, L"Color", TYPE_RGBA, 0, 0, 0},
        {pt_fcolor, L"Tint", TYPE_FRGBA, P_ANIMATABLE, 0, 0},
        {pt_label, L"Label", TYPE_STRING, 0, 17, 0},
        {pt_angle, L"Angle", TYPE_ANGLE, P_ANIMATABLE, 18, 0},
        {pt_frac, L"Fraction", TYPE_PCNT_FRAC, 0, 19, 0},
        {pt_sizes, L"", TYPE_POINT3_TAB, 0x20, 0, 0},
        {pt_lengths, L"Lengths", TYPE_WORLD_TAB, 0xA1, 5, 2},
        {pt_nodes, L"NodeList", TYPE_INODE_TAB, 0x1004, 15, 0},
        {pt_names, L"Names", TYPE_STRING_TAB, 0x20, 16, 0},
        {pt_temp, L"", TYPE_INT_TAB, P_TRANSIENT, 0, 1},
        {pt_mtl, L"", TYPE_MTL, 0, 0, 0},
    };
    for (const Row& r : rows) {
        // EXPECT lets the loop go on after a mismatch, so one run shows all the wrong rows; the
        // streamed ID tells which row failed.
        const ParamDef& p = d.GetParamDef(r.id);
        EXPECT_EQ(p.ID, r.id);
        EXPECT_STREQ(p.int_name, r.name) << r.id;
        EXPECT_EQ(p.type, r.type) << r.id;
        EXPECT_EQ(p.flags, r.flags) << r.id;
        EXPECT_EQ(p.local_name, r.localName) << r.id;
        EXPECT_EQ(p.tab_size, r.tabSize) << r.id;
    }
    // An unknown ID gives a placeholder definition, not null, so callers have to test ID or type
    // to notice the miss.
    const ParamDef& bad = d.GetParamDef(999);
    EXPECT_EQ(bad.ID, -1);
    EXPECT_EQ(bad.type, TYPE_UNSPECIFIED);
    ASSERT_NE(bad.int_name, nullptr);
}

TEST(ParamBlockDesc2, DefaultsRangesAndControls) {
    ParamBlockDesc2& d = Block();
    const ParamDef& len = d.GetParamDef(pt_length);
    EXPECT_TRUE(len.has_default);
    // The default is read through the member that fits the type: f for floats, i for ints and
    // bools, s for strings, p for points.
    EXPECT_FLOAT_EQ(len.def.f, 2.5f);
    EXPECT_TRUE(len.has_range);
    EXPECT_FLOAT_EQ(len.range_low.f, -1.0f);
    EXPECT_FLOAT_EQ(len.range_high.f, 1e30f);
    EXPECT_TRUE(len.has_ui);
    EXPECT_EQ(len.maptype, 1);
    EXPECT_EQ(len.ctrl_type, TYPE_SPINNER);
    EXPECT_EQ(len.spin_type, EDITTYPE_POS_UNIVERSE);
    // A spinner takes two control IDs, kept in the order given.
    EXPECT_EQ(len.ctrl_IDs, (std::vector<int>{1490, 1496}));
    EXPECT_FLOAT_EQ(len.scale, -1.0f);
    EXPECT_EQ(len.accessor, &Accessor());
    EXPECT_EQ(len.tooltip, 12);

    const ParamDef& cnt = d.GetParamDef(pt_count);
    EXPECT_EQ(cnt.def.i, 100);
    EXPECT_EQ(cnt.range_low.i, 0);
    EXPECT_EQ(cnt.range_high.i, 10000);
    EXPECT_EQ(cnt.spin_type, EDITTYPE_INT);
    EXPECT_FLOAT_EQ(cnt.scale, 1.0f);  // an int scale is accepted

    const ParamDef& flag = d.GetParamDef(pt_flag);
    EXPECT_EQ(flag.def.i, TRUE);
    EXPECT_EQ(flag.ctrl_type, TYPE_SINGLECHEKBOX);
    EXPECT_EQ(flag.ctrl_IDs, (std::vector<int>{1574}));
    // With its top bit set the tag is negative as an int, so the comparison is made unsigned.
    EXPECT_EQ((unsigned)p_ui_flags, 0xC000000Du);
    // Tags are numbered upward from p_default: 0xC000000D - 13 = 0xC0000000.
    EXPECT_EQ((unsigned)p_ui_flags - (unsigned)p_default, 13u);
    EXPECT_EQ(flag.ExtraTag(p_ui_flags), 1);
    // The second argument is the answer for a parameter that did not declare the tag.
    EXPECT_EQ(d.GetParamDef(pt_count).ExtraTag(p_ui_flags, -5), -5);
    EXPECT_EQ(flag.enabled, FALSE);

    const ParamDef& mode = d.GetParamDef(pt_mode);
    EXPECT_EQ(mode.ctrl_type, TYPE_RADIO);
    EXPECT_EQ(mode.ctrl_IDs, (std::vector<int>{1007, 1008, 1009}));
    // The values need not be consecutive; there is one for each of the three radio buttons.
    EXPECT_EQ(mode.val_list, (std::vector<int>{0, 4, 8}));

    const ParamDef& choice = d.GetParamDef(pt_choice);
    EXPECT_EQ(choice.ctrl_type, TYPE_INT_COMBOBOX);
    EXPECT_EQ(choice.ctrl_IDs, (std::vector<int>{1043}));
    // Items stay in declaration order, not sorted: 1536 comes before 1535.
    EXPECT_EQ(choice.items, (std::vector<int>{1536, 1535}));

    const ParamDef& surf = d.GetParamDef(pt_surface);
    EXPECT_EQ(surf.ctrl_type, TYPE_PICKNODEBUTTON);
    EXPECT_EQ(surf.validator, &Validator());
    EXPECT_EQ(surf.prompt, 13);
    // has_default tells a missing default apart from a declared zero.
    EXPECT_FALSE(surf.has_default);

    EXPECT_EQ(d.GetParamDef(pt_color).DefaultPoint3(), Point3(1, 0, 0));
    EXPECT_EQ(d.GetParamDef(pt_color).ctrl_type, TYPE_COLORSWATCH);
    EXPECT_EQ(d.GetParamDef(pt_fcolor).DefaultPoint4(), Point4(0.0f, 0.5f, 1.0f, 0.25f));
    EXPECT_STREQ(d.GetParamDef(pt_label).def.s, L"hello");
    EXPECT_STREQ(d.GetParamDef(pt_names).DefaultString(), L"");
    EXPECT_TRUE(d.GetParamDef(pt_angle).has_ms_default);
    EXPECT_FLOAT_EQ(d.GetParamDef(pt_angle).ms_def.f, 1.0f);
    EXPECT_FLOAT_EQ(d.GetParamDef(pt_frac).def.f, 0.0f);
    // A point default is held by pointer, so it is dereferenced to compare the value and not the
    // address.
    EXPECT_EQ(*d.GetParamDef(pt_sizes).def.p, Point3(-1, -1, -1));
    EXPECT_EQ(d.GetParamDef(pt_temp).DefaultInt(), 7);
}

TEST(ParamBlockDesc2, ParamOptionAddsAValidatorLater) {
    TestClassDesc cd;
    // A table type is followed by its size, here 0, before the flags. The first p_end closes the
    // parameter, the second the block.
    ParamBlockDesc2 d(1, _T("late"), 0, &cd, 0,
                      4, _T("Nodes"), TYPE_INODE_TAB, 0, P_VARIABLE_SIZE, 0, p_end,
                      p_end);
    ASSERT_TRUE(d.Errors().empty());
    EXPECT_EQ(d.GetParamDef(4).validator, nullptr);
    SwitchValidator v;
    // One tag with its value, without the closing p_end that the constructor needs.
    d.ParamOption(4, p_validator, &v);
    EXPECT_EQ(d.GetParamDef(4).validator, &v);
    d.ParamOption(4, p_range, 0, 0);  // a range means nothing for nodes
    EXPECT_FALSE(d.Errors().empty());
    // Errors accumulate: the refused range gave the first, the unknown ID 77 adds another.
    d.ParamOption(77, p_validator, &v);
    EXPECT_GE(d.Errors().size(), 2u);
}

// Declarations that cannot be read: the descriptor keeps what it read before
// the fault and reports it.
TEST(ParamBlockDesc2, DamagedDeclarationsStopWithAnError) {
    // kept is the number of parameters expected to survive. A parameter counts once its header is
    // read, even if one of its tags then fails.
    struct Case { const char* what; int kept; ParamBlockDesc2* d; };
    TestClassDesc cd;
    // The only p_end closes the parameter, so the block itself stays open. Detecting this needs
    // the argument count, which plain C varargs do not carry.
    ParamBlockDesc2 noEnd(1, _T("a"), 0, &cd, 0,
                          1, _T("x"), TYPE_FLOAT, 0, 0, p_default, 1.0f, p_end);
    ParamBlockDesc2 noParamEnd(1, _T("a"), 0, &cd, 0,
                               1, _T("x"), TYPE_FLOAT, 0, 0, p_default, 1.0f);
    ParamBlockDesc2 badDefault(1, _T("a"), 0, &cd, 0,
                               1, _T("x"), TYPE_FLOAT, 0, 0, p_end,
                               2, _T("y"), TYPE_FLOAT, 0, 0, p_default, _T("text"), p_end, p_end);
    // The p_end after 0 must not be swallowed as the upper bound.
    ParamBlockDesc2 shortRange(1, _T("a"), 0, &cd, 0,
                               1, _T("x"), TYPE_INT, 0, 0, p_range, 0, p_end, p_end);
    // The literal does not fit an int and would be passed as unsigned; the cast gives it the type
    // of a tag.
    ParamBlockDesc2 unknownTag(1, _T("a"), 0, &cd, 0,
                               1, _T("x"), TYPE_INT, 0, 0, (int)0xC0000077, 3, p_end, p_end);
    ParamBlockDesc2 twice(1, _T("a"), 0, &cd, 0,
                          1, _T("x"), TYPE_INT, 0, 0, p_end, 1, _T("y"), TYPE_INT, 0, 0, p_end, p_end);
    ParamBlockDesc2 badType(1, _T("a"), 0, &cd, 0, 1, _T("x"), 999, 0, 0, p_end, p_end);
    // After the edit type and the controls 10 and 11, p_end stands where the scale belongs.
    ParamBlockDesc2 noScale(1, _T("a"), 0, &cd, 0,
                            1, _T("x"), TYPE_FLOAT, 0, 0, p_ui, TYPE_SPINNER, EDITTYPE_FLOAT, 10, 11, p_end, p_end);
    // The count claims 100 buttons but only four arguments follow, so it has to be checked before
    // the IDs are read.
    ParamBlockDesc2 radioCount(1, _T("a"), 0, &cd, 0,
                               1, _T("x"), TYPE_INT, 0, 0, p_ui, TYPE_RADIO, 100, 5, 6, p_end, p_end);
    ParamBlockDesc2 noVersion(1, _T("a"), 0, &cd, P_VERSION);
    // The map count is 2. The first map takes 1, 100, 5, 0, 0 and nullptr, and p_end stands where
    // the second should begin.
    ParamBlockDesc2 shortMaps(1, _T("a"), 0, &cd, P_AUTO_UI + P_MULTIMAP, 2, 1, 100, 5, 0, 0, nullptr, p_end);
    // Here p_end takes the place of the table size, so the header is incomplete and nothing is
    // kept.
    ParamBlockDesc2 tabNoCount(1, _T("a"), 0, &cd, 0, 1, _T("x"), TYPE_INT_TAB, p_end, p_end);
    ParamBlockDesc2 trailing(1, _T("a"), 0, &cd, 0, 1, _T("x"), TYPE_INT, 0, 0, p_end, p_end, 5);
    const Case cases[] = {
        {"no closing p_end", 1, &noEnd},
        {"parameter without p_end", 1, &noParamEnd},
        {"string default for a float", 2, &badDefault},
        {"range with one value", 1, &shortRange},
        {"unknown tag", 1, &unknownTag},
        {"ID declared twice", 1, &twice},
        {"unknown type", 0, &badType},
        {"spinner without scale", 1, &noScale},
        {"radio count past the end", 1, &radioCount},
        {"P_VERSION without version", 0, &noVersion},
        {"two maps, one given", 0, &shortMaps},
        {"table without its count", 0, &tabNoCount},
        {"arguments after the end", 1, &trailing},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(c.d->Errors().empty()) << c.what;
        EXPECT_EQ(c.d->Count(), c.kept) << c.what;
    }
    // A block of a damaged declaration still works with what was read.
    IParamBlock2* pb = CreateParameterBlock2(&badDefault, nullptr);
    // The refused text default left parameter 2 declared but without a default, so its value
    // starts at zero.
    EXPECT_FLOAT_EQ(pb->GetFloat(2), 0.0f);
    EXPECT_TRUE(pb->SetValue(2, 0, 4.0f));
    EXPECT_FLOAT_EQ(pb->GetFloat(2), 4.0f);
    pb->DeleteMe();
}

}  // namespace
