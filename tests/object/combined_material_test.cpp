// The combined material: slots in row order for plain, multi and missing
// materials, the per-row material-ID maps, reuse on rebuilds, and the
// single-row and switched-off cases.
#include <gtest/gtest.h>

#include "host_core.h"
#include "object/multi_material_lookup.h"
#include "object/row_modes.h"
#include "stdmat.h"
#include "tests/object/molding_fixture.h"

namespace {

using moldtest::MoldingScene;

struct MaterialScene : MoldingScene {
    // Rows for the given source nodes, each row bound to its node.
    void Rows(const std::vector<INode*>& nodes) {
        for (INode* n : nodes) AddRow(n);
        obj->SyncRowsWithNodeList();
        for (int i = 0; i < (int)nodes.size(); ++i) obj->RowTable[i].Node = nodes[(size_t)i];
        obj->OwnNode = objNode;
    }
    INode* Box(const MCHAR* name, Mtl* m = nullptr, DWORD wire = RGB(10, 20, 30)) {
        INode* n = moldtest::MakeBoxNode(session, name);
        n->SetWireColor(wire);
        if (m) n->SetMtl(m);
        return n;
    }
    std::vector<int> Map(int row) {
        std::vector<int> v;
        const Tab<std::uint16_t>* t = obj->RowTable[row].MaterialIDMap;
        for (int i = 0; t && i < t->Count(); ++i) v.push_back((*t)[i]);
        return v;
    }
    MultiMtl* Combined() {
        Mtl* m = objNode->GetMtl();
        return m && m->ClassID() == MULTI_CLASSID ? static_cast<MultiMtl*>(m) : nullptr;
    }
};

StdMat2* Plain(const MCHAR* name) {
    StdMat2* m = NewDefaultStdMat();
    m->SetName(name);
    return m;
}

// A multi-material whose slots hold the given materials (null: empty).
MultiMtl* Multi(const std::vector<Mtl*>& slots) {
    MultiMtl* m = NewDefaultMultiMtl();
    m->SetNumSubMtls((int)slots.size());
    for (int i = 0; i < (int)slots.size(); ++i) m->SetSubMtl(i, slots[(size_t)i]);
    return m;
}

TEST(CombinedMaterialTest, SlotsAndMapsForPlainMultiAndMissingMaterials) {
    MaterialScene sc;
    StdMat2* a = Plain(L"A");
    StdMat2* b0 = Plain(L"B0");
    StdMat2* b2 = Plain(L"B2");
    MultiMtl* b = Multi({b0, nullptr, b2});
    // B's slot with material ID 2 is switched off.
    QN_MultiMtlLookup bl = MakeMultiMtlLookup(b);
    ASSERT_TRUE(bl.Usable());
    DisableSubMaterial(2, bl, false);
    sc.Rows({sc.Box(L"SA", a), sc.Box(L"SB", b), sc.Box(L"SC", nullptr, RGB(255, 0, 0))});

    sc.obj->BuildMultiMaterial();

    MultiMtl* c = sc.Combined();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetName(), MSTR(L"MxMatObj"));
    EXPECT_EQ(c->GetSubMtl(0), a);
    EXPECT_EQ(c->GetSubMtl(1), b0);
    EXPECT_EQ(c->GetSubMtl(3), b2);
    EXPECT_EQ(sc.Map(0), (std::vector<int>{0}));
    EXPECT_EQ(sc.Map(1), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(sc.Map(2), (std::vector<int>{4}));
    EXPECT_EQ(sc.obj->RowTable[0].MaterialIDModulus, 0);
    EXPECT_EQ(sc.obj->RowTable[1].MaterialIDModulus, 2);
    EXPECT_EQ(sc.obj->RowTable[2].MaterialIDModulus, 0);
    // The switched-off source slot switches off the combined slot 3 only.
    QN_MultiMtlLookup cl = MakeMultiMtlLookup(c);
    EXPECT_FALSE(IsSubMaterialEnabled(3, cl));
    EXPECT_TRUE(IsSubMaterialEnabled(1, cl));
    // The source without a material gets default material 0 of parameter 42
    // in its wire colour.
    Mtl* def = sc.pb()->GetMtl(pb_DefaultMaterials, 0, 0);
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(c->GetSubMtl(4), def);
    EXPECT_EQ(def->GetDiffuse(), Color(1.0f, 0.0f, 0.0f));
    EXPECT_FALSE(sc.obj->MaterialGuard);
}

TEST(CombinedMaterialTest, RebuildReusesTheMaterialAndRecoloursDefaults) {
    MaterialScene sc;
    INode* s0 = sc.Box(L"S0", nullptr, RGB(0, 255, 0));
    INode* s1 = sc.Box(L"S1", nullptr, RGB(0, 0, 255));
    sc.Rows({s0, s1});
    // Never displayed: the object finds its node through the node-handle
    // query.
    sc.obj->OwnNode = nullptr;
    sc.obj->BuildMultiMaterial();
    EXPECT_EQ(sc.obj->OwnNode, sc.objNode);
    MultiMtl* first = sc.Combined();
    ASSERT_NE(first, nullptr);
    Mtl* d0 = first->GetSubMtl(0);
    Mtl* d1 = first->GetSubMtl(1);
    EXPECT_EQ(sc.pb()->Count(pb_DefaultMaterials), 2);
    EXPECT_EQ(d1->GetDiffuse(), Color(0.0f, 0.0f, 1.0f));
    const int materials = HostCore::Get().NumMaterials();

    sc.obj->BuildMultiMaterial();
    EXPECT_EQ(sc.Combined(), first);
    EXPECT_EQ(HostCore::Get().NumMaterials(), materials);
    EXPECT_EQ(first->GetSubMtl(0), d0);
    EXPECT_EQ(first->GetSubMtl(1), d1);

    s0->SetWireColor(RGB(255, 255, 0));
    sc.obj->BuildMultiMaterial();
    EXPECT_EQ(first->GetSubMtl(0), d0);
    EXPECT_EQ(d0->GetDiffuse(), Color(1.0f, 1.0f, 0.0f));
}

TEST(CombinedMaterialTest, AllEmptyMultiAndOwnMaterialCountAsPlainSlots) {
    MaterialScene sc;
    MultiMtl* empty = Multi({nullptr, nullptr});
    INode* s0 = sc.Box(L"S0", empty);
    INode* s1 = sc.Box(L"S1");
    sc.Rows({s0, s1});
    sc.obj->RowTable[0].MaterialIDModulus = 7;  // left over from an earlier build
    sc.obj->BuildMultiMaterial();
    // Both empty slots share one reserved slot; the modulus is 0, so every
    // face of the row maps through entry 0.
    EXPECT_EQ(sc.Map(0), (std::vector<int>{0, 0}));
    EXPECT_EQ(sc.obj->RowTable[0].MaterialIDModulus, 0);
    EXPECT_EQ(sc.Map(1), (std::vector<int>{1}));

    // A source wearing the combined material itself gets a default material
    // (the same first one of parameter 42 it had without a material).
    Mtl* def = sc.pb()->GetMtl(pb_DefaultMaterials, 0, 0);
    ASSERT_NE(def, nullptr);
    s1->SetMtl(sc.Combined());
    sc.obj->BuildMultiMaterial();
    EXPECT_EQ(sc.Combined()->GetSubMtl(1), def);
    EXPECT_EQ(sc.pb()->Count(pb_DefaultMaterials), 1);
}

TEST(CombinedMaterialTest, RowsAfterAShiftedRowAreFetchedAndRemappedAgain) {
    MaterialScene sc;
    INode* s0 = sc.Box(L"S0", Multi({Plain(L"X"), Plain(L"Y"), Plain(L"Z")}));
    INode* s1 = sc.Box(L"S1", Plain(L"P"));
    sc.Rows({s0, s1});
    sc.obj->BuildMultiMaterial();
    EXPECT_EQ(sc.Map(1), (std::vector<int>{3}));
    for (int r = 0; r < 2; ++r) {
        sc.obj->RowTable[r].Built = 1;
        sc.obj->RowTable[r].Dirty = 0;
        sc.obj->RowTable[r].SourceChanged = 0;
    }
    s0->SetMtl(Plain(L"Single"));
    sc.obj->BuildMultiMaterial();
    EXPECT_EQ(sc.Map(1), (std::vector<int>{1}));
    EXPECT_TRUE(sc.obj->RowTable[1].Dirty);
    EXPECT_TRUE(sc.obj->RowTable[1].SourceChanged);

    // Nothing moved: nothing is marked.
    sc.obj->RowTable[1].Dirty = 0;
    sc.obj->RowTable[1].SourceChanged = 0;
    sc.obj->BuildMultiMaterial();
    EXPECT_FALSE(sc.obj->RowTable[1].Dirty);
}

TEST(CombinedMaterialTest, OneRowWearsItsSourceAndSwitchedOffAssignsNothing) {
    {
        MaterialScene sc;
        StdMat2* x = Plain(L"X");
        sc.Rows({sc.Box(L"S0", x)});
        sc.obj->BuildMultiMaterial();
        EXPECT_EQ(sc.objNode->GetMtl(), x);
    }
    {
        MaterialScene off;
        StdMat2* own = Plain(L"Own");
        off.obj->OwnNode = off.objNode;
        off.pb()->SetValue(pb_UserMaterial, 0, static_cast<Mtl*>(own));
        off.pb()->SetValue(pb_MaterialType, 0, (int)QN_MaterialType::Own);
        off.Rows({off.Box(L"S0"), off.Box(L"S1")});
        off.obj->BuildMultiMaterial();
        EXPECT_EQ(off.objNode->GetMtl(), own);
    }
    {
        // A material that only carries the combined material's name is replaced.
        MaterialScene named;
        StdMat2* impostor = Plain(L"MxMatObj");
        named.objNode->SetMtl(impostor);
        named.Rows({named.Box(L"S0"), named.Box(L"S1")});
        named.obj->BuildMultiMaterial();
        ASSERT_NE(named.Combined(), nullptr);
        EXPECT_NE(named.objNode->GetMtl(), impostor);
    }
}

}  // namespace
