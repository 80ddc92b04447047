// The block "params" as scenes and scripts rely on it: every parameter's ID,
// name, type, flags, local-name string, default and range, the rollouts, the
// controls, the accessors and the two range tables.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "object/param_accessors.h"
#include "object/params_block.h"
#include "plugin/quarnel_morlex.h"

namespace {

// Pins the block descriptor to expected values written out here, so that a changed ID, type, flag
// or order is noticed before saved scenes or scripts meet it. The main table is walked by position
// and looked up by ID, with two helpers turning a row's accessor symbol and type code into what
// the descriptor holds. Further tests compare the rollouts, a sample of the controls and the two
// range tables, whose expected walk is derived from the descriptor itself. The tests only read the
// shared descriptor, so they do not depend on their order.
enum Acc { None, Mesh, NodeList, NodePath, Advanced };

// One expected parameter. IDs, types and flags are plain numbers instead of the header's
// constants, because a constant that changed there would change on both sides of the comparison
// and pass unnoticed.
struct Golden {
    int id;
    const wchar_t* name;
    int type;
    int flags;
    int localName;
    // Default (ints as doubles; NAN for none) and range (NAN low for none).
    double def;
    // When lo is NAN the test only asks that there is no range, so the 0 in hi then means nothing.
    double lo, hi;
    // A symbol instead of a pointer: AccessorOf calls the getter when the test runs, so setting up
    // the static table calls none.
    Acc acc;
};

// NAN can serve as the marker because 0 and -1 are real defaults and limits here. It is unequal
// even to itself, so it has to be tested with std::isnan and not with ==.
constexpr double kNone = NAN;

// Descriptor order. Target-size tables, "MaterialType" and
// "ProcessSplinesSeparately" are saved (no transient bit).
const Golden kGolden[] = {
    {11, L"NodeList", 0x811, 0x1004, 15, kNone, kNone, 0, NodeList},
    {10015, L"PivotAlign", 0x801, 0x20, 1524, 4, kNone, 0, None},
    {15, L"", 1, 0x22, 1524, 4, 0, 8, Mesh},
    {10040, L"isRenderable", 0x804, 0x20, 1578, 1, kNone, 0, None},
    {40, L"", 4, 0x22, 1578, 1, kNone, 0, Mesh},
    {10012, L"MirrorXY", 0x804, 0x20, 18, 0, kNone, 0, None},
    {12, L"", 4, 0x22, 18, 0, kNone, 0, Mesh},
    {10013, L"MirrorXZ", 0x804, 0x20, 19, 0, kNone, 0, None},
    {13, L"", 4, 0x22, 19, 0, kNone, 0, Mesh},
    {10014, L"MirrorYZ", 0x804, 0x20, 20, 0, kNone, 0, None},
    {14, L"", 4, 0x22, 20, 0, kNone, 0, Mesh},
    {10016, L"OffsetX", 0x807, 0xA1, 24, 0, -1e30, 1e30, None},
    {16, L"", 7, 0x22, 24, 0, -1e30, 1e30, Mesh},
    {10017, L"OffsetY", 0x807, 0xA1, 25, 0, -1e30, 1e30, None},
    {17, L"", 7, 0x22, 25, 0, -1e30, 1e30, Mesh},
    {10018, L"OffsetZ", 0x807, 0xA1, 26, 0, -1e30, 1e30, None},
    {18, L"", 7, 0x22, 26, 0, -1e30, 1e30, Mesh},
    {10003, L"RotationX", 0x800, 0xA1, 21, 0, -3.6e9, 3.6e9, None},
    {3, L"", 0, 0x22, 21, 0, -3.6e9, 3.6e9, Mesh},
    {10004, L"RotationY", 0x800, 0xA1, 22, 0, -3.6e9, 3.6e9, None},
    {4, L"", 0, 0x22, 22, 0, -3.6e9, 3.6e9, Mesh},
    {10005, L"RotationZ", 0x800, 0xA1, 23, 0, -3.6e9, 3.6e9, None},
    {5, L"", 0, 0x22, 23, 0, -3.6e9, 3.6e9, Mesh},
    {10000, L"Length", 0x807, 0xA1, 5, -1, -1, 1e30, None},
    {0, L"", 7, 0x22, 5, -1, -1, 1e30, Mesh},
    {10001, L"Width", 0x807, 0xA1, 5, -1, -1, 1e30, None},
    {1, L"", 7, 0x22, 5, -1, -1, 1e30, Mesh},
    {10002, L"Height", 0x807, 0xA1, 5, -1, -1, 1e30, None},
    {2, L"", 7, 0x22, 5, -1, -1, 1e30, Mesh},
    {10024, L"Lock Size", 0x804, 0x20, 31, 0, kNone, 0, None},
    {24, L"", 4, 0x22, 31, 0, kNone, 0, Mesh},
    {25, L"LockedSizes", 0x803, 0, 32, kNone, kNone, 0, None},
    {10009, L"RepeatX", 0x801, 0xA1, 7, 100, 0, 10000, None},
    {9, L"", 1, 0x22, 7, 100, 0, 10000, Mesh},
    {10006, L"Interpolation", 0x801, 0xA1, 6, 0, 0, 100, None},
    {6, L"", 1, 0x22, 6, 0, 0, 100, Mesh},
    {10021, L"Distance", 0x807, 0xA1, 1537, 0, -100000, 100000, None},
    {21, L"", 7, 0x22, 1537, 0, -100000, 100000, Mesh},
    {26, L"Distribution", 0x801, 0x20, 1541, 1, kNone, 0, None},
    {27, L"DistributionSelSet", 0x808, 0x20, 1541, kNone, kNone, 0, None},
    {28, L"Filling", 0x801, 0x20, 1548, 1, kNone, 0, None},
    {29, L"CutType", 0x801, 0x20, 1552, 0, kNone, 0, None},
    {10019, L"Weld", 0x804, 0x20, 28, 0, kNone, 0, None},
    {19, L"", 4, 0x22, 28, 0, kNone, 0, Mesh},
    {20, L"", 1, 0x22, 1534, 1, kNone, 0, Mesh},
    {10020, L"AlignType", 0x801, 0x20, 1534, 1, kNone, 0, None},
    {10007, L"OffsetStart", 0x807, 0xA1, 8, 0, -100000, 100000, None},
    {7, L"", 7, 0x22, 8, 0, -100000, 100000, Mesh},
    {10008, L"OffsetEnd", 0x807, 0xA1, 9, 0, -100000, 100000, None},
    {8, L"", 7, 0x22, 9, 0, -100000, 100000, Mesh},
    {10022, L"AutoUpdate", 0x804, 0x20, 30, 1, kNone, 0, None},
    {22, L"", 4, 0x22, 30, 1, kNone, 0, Mesh},
    {10023, L"Preview", 0x801, 0x20, 1633, 0, kNone, 0, None},
    {23, L"", 1, 0x22, 1633, 0, kNone, 0, Mesh},
    {35, L"", 0x803, 0x20, 0, -1, kNone, 0, None},
    {10, L"Surface", 17, 0x2020, 10, kNone, kNone, 0, NodePath},
    {30, L"SelectedNodeIndex", 1, 0x20, 0, -1, kNone, 0, Mesh},
    {31, L"DummySize", 0, 0x20, 0, 0, kNone, 0, None},
    {10032, L"WeldTreshold", 0x807, 0x20, 0, 0.1, kNone, 0, None},
    {32, L"", 7, 0x22, 0, 0.1, 0, 1000, Mesh},
    {33, L"", 14, 0, 0, kNone, kNone, 0, None},
    {34, L"MaterialType", 1, 0x20, 1565, 0, kNone, 0, Advanced},
    {10036, L"AdaptiveInterpolation", 0x804, 0x20, 1570, 1, kNone, 0, None},
    {36, L"", 4, 0x22, 1570, 1, kNone, 0, Mesh},
    {37, L"LinkToSpline", 4, 0x22, 1572, 0, kNone, 0, NodePath},
    {38, L"", 1, 0x20, 0, -2, kNone, 0, None},
    {41, L"ShadeSelected", 4, 0x22, 1579, 1, kNone, 0, Advanced},
    {42, L"", 0x80E, 0x1000, 0, kNone, kNone, 0, None},
    {43, L"DistributionType", 0x801, 0x1000, 1594, -1, kNone, 0, None},
    {44, L"DistributionGeometry", 0x811, 0x1000, 1595, kNone, kNone, 0, None},
    {45, L"CutTypeCorner", 0x801, 0x20, 1552, 0, kNone, 0, None},
    {10046, L"OffsetStartCorner", 0x807, 0xA1, 8, 0, -100000, 100000, None},
    {46, L"", 7, 0x22, 8, 0, -100000, 100000, Mesh},
    {10047, L"OffsetEndCorner", 0x807, 0xA1, 9, 0, -100000, 100000, None},
    {47, L"", 7, 0x22, 9, 0, -100000, 100000, Mesh},
    {48, L"", 1, 0x20, 0, -1, kNone, 0, None},
    {49, L"UseGeometryLinkPivot", 0x801, 0x1000, 1614, 1, kNone, 0, None},
    {50, L"CornerType", 0x801, 0x1000, 1622, 0, kNone, 0, None},
    {10051, L"UseLocalRotation", 0x804, 0x20, 1623, 0, kNone, 0, None},
    {51, L"", 4, 0x22, 1623, 0, kNone, 0, Mesh},
    {10052, L"UseObjectSize", 0x804, 0x20, 1625, 1, kNone, 0, None},
    {52, L"", 4, 0x22, 1625, 1, kNone, 0, Mesh},
    {53, L"ProcessSplinesSeparately", 4, 0x20, 1627, 1, kNone, 0, Mesh},
    {10054, L"DistanceFromeCenter", 0x804, 0x20, 1631, 0, kNone, 0, None},
    {54, L"", 4, 0x22, 1631, 0, kNone, 0, Mesh},
};

// Gives the pointer the parameter must carry, compared by identity. None falls to the default and
// expects no accessor; an enumerator added without a case would expect the same.
PBAccessor* AccessorOf(Acc a) {
    switch (a) {
        case Mesh: return GetMeshPBAccessor();
        case NodeList: return GetNodeListPBAccessor();
        case NodePath: return GetNodePathPBAccessor();
        case Advanced: return GetAdvancedParamsPBAccessor();
        default: return nullptr;
    }
}

// Tells which member of a default or range holds the value: base types 0 and 7 are kept as floats.
// Point3 defaults have to be sorted out before this is asked.
bool IsFloatType(int type) {
    // Drops the table bit, so a table is read like its single value: 0x807 & 0xff gives 7, a
    // float, and 0x801 gives 1, an int.
    const int b = type & 0xff;
    return b == 0 || b == 7;
}

TEST(ParamsBlock, HeaderAndRollouts) {
    ParamBlockDesc2* d = GetQuarnelMoldingParamsDesc();
    ASSERT_NE(d, nullptr);
    // front() is not valid on an empty list, but the streamed part of a gtest check runs only when
    // the check fails, and then there is an error to print.
    EXPECT_TRUE(d->Errors().empty()) << d->Errors().front();
    EXPECT_EQ(d->ID, 0);
    EXPECT_STREQ(d->int_name, L"params");
    EXPECT_EQ(d->local_name, 512);
    EXPECT_EQ(d->cd, GetQuarnelMoldingObjectDesc());
    EXPECT_EQ(d->flags, 0x226);
    EXPECT_EQ(d->version, 18);
    EXPECT_EQ(d->ref_no, 0);
    // Closes the circle with cd above: the block names its class descriptor, and a lookup by ID in
    // that descriptor has to lead back to the same block.
    EXPECT_EQ(GetQuarnelMoldingObjectDesc()->GetParamBlockDescByID(0), d);

    // Each entry is map ID, dialog template and title string. The position is the order in the
    // descriptor, which is not that of the map IDs: map 9 comes first, then map 1.
    const int maps[][3] = {{9, 110, 1568}, {1, 101, 4}, {3, 102, 1531}, {7, 106, 1566}, {4, 109, 1532}, {5, 104, 1533}};
    ASSERT_EQ(d->NumMaps(), 6);
    for (int i = 0; i < 6; ++i) {
        const ParamMapSpec* m = d->GetMapSpec(i);
        EXPECT_EQ(m->map_id, maps[i][0]) << i;
        EXPECT_EQ(m->dlg_template, maps[i][1]) << i;
        EXPECT_EQ(m->title, maps[i][2]) << i;
        EXPECT_EQ(m->test_flags, 0);
        EXPECT_EQ(m->rollup_flags, 0);
        EXPECT_EQ(m->dlgProc, nullptr);
    }
}

TEST(ParamsBlock, EveryParameterMatchesTheGoldenTable) {
    ParamBlockDesc2* d = GetQuarnelMoldingParamsDesc();
    constexpr int n = (int)(sizeof kGolden / sizeof kGolden[0]);
    // An added or dropped row does not compile until this number is changed with it.
    static_assert(n == 85);
    // Equal counts make the walk complete: no parameter can be missing from the table or left over
    // in the descriptor.
    ASSERT_EQ(d->Count(), n);
    for (int i = 0; i < n; ++i) {
        const Golden& g = kGolden[i];
        SCOPED_TRACE(g.id);
        // Checked apart from the contents, since the fields below come from a lookup by ID and
        // would still match with two parameters swapped.
        EXPECT_EQ(d->IndextoID(i), g.id) << "descriptor order";
        const ParamDef& p = d->GetParamDef((ParamID)g.id);
        ASSERT_EQ(p.ID, g.id);
        EXPECT_STREQ(p.int_name, g.name);
        EXPECT_EQ((int)p.type, g.type);
        EXPECT_EQ(p.flags, g.flags);
        EXPECT_EQ(p.local_name, g.localName);
        EXPECT_EQ(p.tab_size, 0);
        EXPECT_EQ(p.accessor, AccessorOf(g.acc));
        EXPECT_EQ(p.validator, nullptr);
        if (std::isnan(g.def)) {
            EXPECT_FALSE(p.has_default);
        } else if ((p.type & 0xff) == TYPE_POINT3) {
            EXPECT_TRUE(p.has_default);
            // One number in the golden row stands for all three components: parameter 35 with -1
            // expects (-1, -1, -1).
            EXPECT_EQ(p.DefaultPoint3(), Point3((float)g.def, (float)g.def, (float)g.def));
        } else if (IsFloatType(p.type)) {
            EXPECT_TRUE(p.has_default);
            // The cast makes an exact comparison possible: 0.1 as a double differs from 0.1f,
            // while (float)0.1 equals it.
            EXPECT_EQ(p.DefaultFloat(), (float)g.def);
        } else {
            EXPECT_TRUE(p.has_default);
            EXPECT_EQ(p.DefaultInt(), (int)g.def);
        }
        if (std::isnan(g.lo)) {
            EXPECT_FALSE(p.has_range);
        } else {
            // A proxy and its table need not agree on this: parameter 32 has the range 0 to 1000,
            // its table 10032 has none.
            ASSERT_TRUE(p.has_range);
            if (IsFloatType(p.type)) {
                EXPECT_EQ(p.range_low.f, (float)g.lo);
                EXPECT_EQ(p.range_high.f, (float)g.hi);
            } else {
                EXPECT_EQ(p.range_low.i, (int)g.lo);
                EXPECT_EQ(p.range_high.i, (int)g.hi);
            }
        }
    }
}

TEST(ParamsBlock, RangeTablesNameEveryPerRowTable) {
    // Both ends are inclusive and name proxies, whose tables sit 10000 higher: {0, 9} covers
    // proxies 0 to 9 and tables 10000 to 10009.
    const std::vector<std::pair<int, int>> proxied = {{0, 9}, {12, 24}, {32, 32}, {36, 36},
                                                      {40, 40}, {46, 47}, {51, 52}, {54, 54}};
    // These IDs are tables themselves, without proxy or offset, so the walk gives them as they
    // stand.
    const std::vector<std::pair<int, int>> tableOnly = {{25, 29}, {35, 35}, {43, 45}, {49, 50}};
    // The bound comes from the header, so a range added there needs its pair in the vector above,
    // at the same position.
    for (int i = 0; i < QN_NUM_PROXIED_RANGES; ++i)
        EXPECT_EQ(std::make_pair((int)ProxiedParamRanges[i].First, (int)ProxiedParamRanges[i].Last), proxied[i]);
    for (int i = 0; i < QN_NUM_ROW_TABLE_RANGES; ++i)
        EXPECT_EQ(std::make_pair((int)RowTableParamRanges[i].First, (int)RowTableParamRanges[i].Last), tableOnly[i]);

    // The walk visits exactly the tables of the block that are per-row: every
    // table except "NodeList" and the variable-size material table 42.
    ParamBlockDesc2* d = GetQuarnelMoldingParamsDesc();
    std::vector<int> walked;
    ForEachRowTable([&](ParamID id) { walked.push_back(id); });
    std::set<int> expected;
    for (int i = 0; i < d->Count(); ++i) {
        const ParamDef& p = d->GetParamDefByIndex(i);
        // Derived from the type and not from the ranges, so a new per-row table that no range
        // covers makes the comparison fail.
        if (is_tab(p.type) && p.ID != pb_NodeList && p.ID != pb_DefaultMaterials) expected.insert(p.ID);
    }
    // Compared apart from the sets because a set swallows repeats: an ID visited twice through
    // overlapping ranges shows only here.
    EXPECT_EQ(walked.size(), expected.size());
    EXPECT_EQ(std::set<int>(walked.begin(), walked.end()), expected);
    // Fixes both ends of the walk: the proxied ranges come first, starting at QN_ROW_TAB(0), and
    // the table-only ranges close it with 50.
    EXPECT_EQ(walked.front(), 10000);
    EXPECT_EQ(walked.back(), 50);
    // Every proxied n has its proxy under n, same default, transient.
    for (const QN_ParamRange& r : ProxiedParamRanges)
        for (int n = r.First; n <= r.Last; ++n) {
            const ParamDef& proxy = d->GetParamDef((ParamID)n);
            const ParamDef& tab = d->GetParamDef(QN_ROW_TAB(n));
            // The table has the proxy's type plus the table bit: for 16 these are 7 and 0x807.
            EXPECT_EQ(proxy.type | TYPE_TAB, tab.type) << n;
            // The value must not be stored twice: the proxy carries the control and is transient,
            // while the table is what a scene keeps.
            EXPECT_TRUE(proxy.flags & P_TRANSIENT) << n;
            EXPECT_FALSE(tab.flags & P_TRANSIENT) << n;
            EXPECT_TRUE(proxy.has_ui) << n;
        }
}

TEST(ParamsBlock, ControlsOfTheRollouts) {
    ParamBlockDesc2* d = GetQuarnelMoldingParamsDesc();
    // The control IDs are compared as a whole vector, so their order counts too. PivotAlign needs
    // nine of them, one radio button for each value from 0 to 8.
    struct Ui { int id; int map; int ctrl; std::vector<int> ids; };
    const Ui cases[] = {
        {pb_PivotAlign, 1, TYPE_RADIO, {1007, 1008, 1009, 1010, 1011, 1012, 1013, 1014, 1015}},
        {pb_isRenderable, 1, TYPE_SINGLECHECKBOX, {1574}},
        {pb_OffsetY, 1, TYPE_SPINNER, {1528, 1527}},
        {pb_RotationY, 1, TYPE_SPINNER, {1558, 1513}},
        {pb_Length, 1, TYPE_SPINNER, {1490, 1496}},
        {pb_LockSize, 1, TYPE_CHECKBUTTON, {1025}},
        {pb_RepeatX, 3, TYPE_SPINNER, {1509, 1510}},
        {pb_Weld, 3, TYPE_SINGLECHECKBOX, {1146}},
        {pb_AlignType, 3, TYPE_INT_COMBOBOX, {1043}},
        {pb_AutoUpdate, 4, TYPE_SINGLECHECKBOX, {1050}},
        {pb_Preview, 1, TYPE_INT_COMBOBOX, {1044}},
        {pb_Surface, 3, TYPE_PICKNODEBUTTON, {1029}},
        {pb_WeldTreshold, 3, TYPE_SPINNER, {1561, 1560}},
        {pb_MaterialType, 7, TYPE_INT_COMBOBOX, {1562}},
        {pb_ShadeSelected, 7, TYPE_SINGLECHECKBOX, {1576}},
        {pb_OffsetEndCorner, 3, TYPE_SPINNER, {1605, 1607}},
        {pb_DistanceFromeCenter, 3, TYPE_SINGLECHECKBOX, {1632}},
    };
    for (const Ui& c : cases) {
        const ParamDef& p = d->GetParamDef((ParamID)c.id);
        SCOPED_TRACE(c.id);
        ASSERT_TRUE(p.has_ui);
        EXPECT_EQ(p.maptype, c.map);
        EXPECT_EQ((int)p.ctrl_type, c.ctrl);
        EXPECT_EQ(p.ctrl_IDs, c.ids);
    }
    EXPECT_EQ(d->GetParamDef(pb_Length).spin_type, EDITTYPE_POS_UNIVERSE);
    EXPECT_EQ(d->GetParamDef(pb_Length).scale, SPIN_AUTOSCALE);
    EXPECT_EQ(d->GetParamDef(pb_OffsetX).spin_type, EDITTYPE_UNIVERSE);
    EXPECT_FLOAT_EQ(d->GetParamDef(pb_OffsetX).scale, 0.1f);
    EXPECT_EQ(d->GetParamDef(pb_RotationX).spin_type, EDITTYPE_FLOAT);
    EXPECT_EQ(d->GetParamDef(pb_RepeatX).spin_type, EDITTYPE_INT);
    EXPECT_EQ(d->GetParamDef(pb_AlignType).items, (std::vector<int>{1536, 1535}));
    EXPECT_EQ(d->GetParamDef(pb_Preview).items, (std::vector<int>{1538, 1634, 1539, 1580}));
    EXPECT_EQ(d->GetParamDef(pb_MaterialType).items, (std::vector<int>{1563, 1564}));
    for (int id : {pb_isRenderable, pb_Preview, pb_UseObjectSize})
        EXPECT_EQ(d->GetParamDef((ParamID)id).ExtraTag(p_ui_flags), 1) << id;
    // The second argument is the answer for a tag that is not there, so -1 tells an absent tag
    // from one set to 0.
    EXPECT_EQ(d->GetParamDef(pb_Weld).ExtraTag(p_ui_flags, -1), -1);
    // The tables carry no control; table-only settings have none either.
    for (int id : {10000, 10015, 10020, 26, 27, 28, 29, 35, 43, 44, 45, 49, 50})
        EXPECT_FALSE(d->GetParamDef((ParamID)id).has_ui) << id;
}

}  // namespace
