// Materials: the standard material, Multi/Sub-Object slots and names.
#include <gtest/gtest.h>

#include "session.h"
#include "stdmat.h"

namespace {

class Materials : public ::testing::Test {
protected:
    qnhost::Session session;
};

TEST_F(Materials, StandardMaterialKeepsItsColours) {
    StdMat2* m = NewDefaultStdMat();
    EXPECT_EQ(m->ClassID(), Class_ID(DMTL_CLASS_ID, 0));
    EXPECT_EQ(m->SuperClassID(), (SClass_ID)MATERIAL_CLASS_ID);
    const Color wire(DWORD(RGB(255, 0, 51)));
    m->SetDiffuse(wire, 0);
    EXPECT_EQ(m->GetDiffuse(0), wire);
    // The two-argument form, read through the Mtl base, must give the same colour as the
    // material's own accessor.
    EXPECT_EQ(static_cast<Mtl*>(m)->GetDiffuse(0, FALSE), wire);
    m->SetName(L"paint");
    EXPECT_EQ(m->GetName(), MSTR(L"paint"));
}

TEST_F(Materials, MultiMaterialSlotsGrowAndAnswerNullOutside) {
    MultiMtl* multi = NewDefaultMultiMtl();
    EXPECT_EQ(multi->ClassID(), Class_ID(MULTI_CLASS_ID, 0));
    ASSERT_EQ(multi->NumSubMtls(), 10);
    EXPECT_NE(multi->GetSubMtl(0), nullptr);
    EXPECT_EQ(multi->GetSubMtl(-1), nullptr);
    // A new multi material has slots 0 to 9, so -1 and 10 are the first indices outside on either
    // side.
    EXPECT_EQ(multi->GetSubMtl(10), nullptr);

    StdMat2* m = NewDefaultStdMat();
    MSTR name(L"rail");
    multi->SetSubMtlAndName(12, m, name);
    // Writing to slot 12 grows the list just far enough to hold it: 12 + 1 = 13.
    ASSERT_EQ(multi->NumSubMtls(), 13);
    EXPECT_EQ(multi->GetSubMtl(12), m);
    EXPECT_EQ(multi->GetSubMtl(11), nullptr);  // a slot made by the growth is empty
    EXPECT_EQ(multi->GetSubMtlSlotName(12), MSTR(L"rail"));
    MSTR got;
    multi->GetSubMtlName(12, got);
    EXPECT_EQ(got, MSTR(L"rail"));

    multi->SetSubMtl(3, nullptr);
    EXPECT_EQ(multi->GetSubMtl(3), nullptr);
    multi->SetNumSubMtls(2);
    EXPECT_EQ(multi->NumSubMtls(), 2);
    // Slot 12 was cut off by the shrink and now answers null like other indices outside the range.
    EXPECT_EQ(multi->GetSubMtl(12), nullptr);
}

TEST_F(Materials, RemoveMtlMovesTheLaterSlotsDown) {
    MultiMtl* multi = NewDefaultMultiMtl();
    // Fetched before the removal, because the same material is found at index 1 afterwards.
    Mtl* third = multi->GetSubMtl(2);
    multi->RemoveMtl(1);
    EXPECT_EQ(multi->NumSubMtls(), 9);
    EXPECT_EQ(multi->GetSubMtl(1), third);
    // Reference indices match slot indices, so they must move down together.
    EXPECT_EQ(multi->GetReference(1), third);
}

TEST_F(Materials, ResetFreesTheScenesMaterials) {
    NewDefaultMultiMtl();
    // The multi material itself and its ten default sub-materials.
    EXPECT_EQ(session.Core().NumMaterials(), 11);
    session.Reset();
    EXPECT_EQ(session.Core().NumMaterials(), 0);
}

}  // namespace
