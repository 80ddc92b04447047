// The Multi/Sub-Object material's block 0: per slot its material ID
// ("materialIDList") and its switch ("mapEnabled"), kept in step with the
// slots, found by name as the plug-in finds them.
#include <gtest/gtest.h>

#include <vector>

#include "iparamb2.h"
#include "session.h"
#include "stdmat.h"

namespace {

// Both IDs start at -1, so a table whose name FindTables does not meet stays negative, and the
// first test's ASSERT_GE checks stop it before the ID is used.
struct Tables {
    ParamID ids = -1, enabled = -1;
};

Tables FindTables(IParamBlock2* pb) {
    Tables t;
    ParamBlockDesc2* d = pb->GetDesc();
    for (int i = 0; i < d->Count(); ++i) {
        const ParamDef& p = d->GetParamDefByIndex(i);
        if (std::wstring(p.int_name) == L"materialIDList") t.ids = p.ID;
        if (std::wstring(p.int_name) == L"mapEnabled") t.enabled = p.ID;
    }
    return t;
}

// Reads at time 0. The vector is as long as the table, so comparing two columns also compares
// their lengths.
std::vector<int> Column(IParamBlock2* pb, ParamID id) {
    std::vector<int> v;
    for (int i = 0; i < pb->Count(id); ++i) v.push_back(pb->GetInt(id, 0, i));
    return v;
}

class MultiMtlBlock : public ::testing::Test {
protected:
    qnhost::Session session;
};

TEST_F(MultiMtlBlock, SlotsAndTablesStayInStep) {
    MultiMtl* multi = NewDefaultMultiMtl();
    ASSERT_EQ(multi->NumParamBlocks(), 1);
    IParamBlock2* pb = multi->GetParamBlock(0);
    ASSERT_NE(pb, nullptr);
    EXPECT_EQ(multi->GetParamBlockByID(0), pb);
    Tables t = FindTables(pb);
    ASSERT_GE(t.ids, 0);
    ASSERT_GE(t.enabled, 0);
    EXPECT_EQ(pb->GetParameterType(t.ids), TYPE_INT_TAB);
    EXPECT_EQ(pb->GetParameterType(t.enabled), TYPE_BOOL_TAB);
    EXPECT_EQ(Column(pb, t.ids), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(Column(pb, t.enabled), std::vector<int>(10, TRUE));

    // The FALSE marks row 3: taking out slot 1 must carry it to index 2, and ID 1 must leave the
    // ID table with its slot.
    pb->SetValue(t.enabled, 0, FALSE, 3);
    multi->RemoveMtl(1);
    EXPECT_EQ(Column(pb, t.ids), (std::vector<int>{0, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(pb->GetInt(t.enabled, 0, 2), FALSE);  // slot 3 moved down with its switch
    multi->AddMtl(NewDefaultStdMat(), 42, L"added");
    ASSERT_EQ(pb->Count(t.ids), 10);
    EXPECT_EQ(pb->GetInt(t.ids, 0, 9), 42);
    EXPECT_EQ(pb->GetInt(t.enabled, 0, 9), TRUE);
    // The highest ID is 42, so the new slots get 43 and 44; ID 1, free since the removal, is not
    // handed out again.
    multi->SetNumSubMtls(12);  // new slots take the next free IDs
    EXPECT_EQ(pb->GetInt(t.ids, 0, 10), 43);
    EXPECT_EQ(pb->GetInt(t.ids, 0, 11), 44);
    multi->SetNumSubMtls(4);
    EXPECT_EQ(pb->Count(t.enabled), 4);
    // The block is the material's last reference and depends on nothing else.
    EXPECT_EQ(multi->GetReference(multi->NumSubMtls()), pb);
    // DependsOn is asked of the referenced side: the material holds the reference and the block is
    // its target.
    EXPECT_TRUE(pb->DependsOn(multi));
}

TEST_F(MultiMtlBlock, SlotsFilledOneByOneFollowIDsWrittenInBetween) {
    MultiMtl* multi = NewDefaultMultiMtl();
    IParamBlock2* pb = multi->GetParamBlock(0);
    Tables t = FindTables(pb);
    // Ten slots exist, 0 to 9, so writing slot 10 is one past the end; it grows the material by
    // one and the new slot gets ID 10.
    multi->SetSubMtl(10, NewDefaultStdMat());
    multi->SetSubMtl(11, NewDefaultStdMat());
    EXPECT_EQ(Column(pb, t.ids), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    pb->SetValue(t.ids, 0, 90, 3);  // a script renumbers a slot
    multi->SetSubMtl(12, NewDefaultStdMat());
    EXPECT_EQ(pb->GetInt(t.ids, 0, 12), 91);
    // Twelve rows remain, with 91 last. Growing to 13 then gives 91 + 1 = 92.
    multi->RemoveMtl(3);  // the highest ID goes
    multi->SetNumSubMtls(13);
    EXPECT_EQ(pb->GetInt(t.ids, 0, 12), 92) << "91 is still in use";
    // The last two rows hold 91 and 92. After the first removal 92 slides to index 11, so the same
    // call twice drops both, and the next ID counts on from 11.
    multi->RemoveMtl(11);
    multi->RemoveMtl(11);
    multi->SetNumSubMtls(12);
    EXPECT_EQ(pb->GetInt(t.ids, 0, 11), 12) << "the highest ID left is 11";
}

TEST_F(MultiMtlBlock, CloneCopiesIDsAndSwitches) {
    MultiMtl* multi = NewDefaultMultiMtl();
    IParamBlock2* pb = multi->GetParamBlock(0);
    Tables t = FindTables(pb);
    pb->SetValue(t.ids, 0, 77, 0);
    pb->SetValue(t.enabled, 0, FALSE, 1);
    RemapDir* remap = NewRemapDir();
    MultiMtl* copy = static_cast<MultiMtl*>(remap->CloneRef(multi));
    remap->DeleteThis();
    IParamBlock2* cpb = copy->GetParamBlock(0);
    ASSERT_NE(cpb, nullptr);
    EXPECT_NE(cpb, pb);
    EXPECT_EQ(Column(cpb, t.ids), Column(pb, t.ids));
    EXPECT_EQ(Column(cpb, t.enabled), Column(pb, t.enabled));
}

}  // namespace
