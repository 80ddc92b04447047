// The parameter block: defaults, reads out of range, accessor order,
// notifications, node deletion, validators, keys, undo and redo.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "hold.h"
#include "stdmat.h"
#include "paramblock_fixture.h"

using namespace pbtest;

namespace {

// Nodes go through DeleteMe, not delete, so that blocks holding them are told. unique_ptr skips a
// null by itself; the check covers direct calls.
struct NodeDeleter {
    void operator()(INode* n) const { if (n) n->DeleteMe(); }
};
using NodePtr = std::unique_ptr<INode, NodeDeleter>;
NodePtr MakeNode(const wchar_t* name) {
    NodePtr n(new INode());
    n->SetName(name);
    return n;
}

class ParamBlock2Test : public BlockTest {
protected:
    std::vector<Call>& calls() { return Accessor().calls; }
};

TEST_F(ParamBlock2Test, NewBlockHoldsTheDeclaredDefaults) {
    EXPECT_FLOAT_EQ(pb->GetFloat(pt_length), 2.5f);
    EXPECT_EQ(pb->GetInt(pt_count), 100);
    EXPECT_EQ(pb->GetInt(pt_flag), TRUE);
    EXPECT_EQ(pb->GetColor(pt_color), Color(1.0f, 0.0f, 0.0f));
    EXPECT_TRUE(pb->GetAColor(pt_fcolor) == AColor(0.0f, 0.5f, 1.0f, 0.25f));
    EXPECT_STREQ(pb->GetStr(pt_label), L"hello");
    EXPECT_EQ(pb->GetINode(pt_surface), nullptr);
    EXPECT_EQ(pb->Count(pt_lengths), 2);
    EXPECT_FLOAT_EQ(pb->GetFloat(pt_lengths, 0, 1), 3.0f);
    EXPECT_EQ(pb->Count(pt_nodes), 0);
    EXPECT_EQ(pb->Count(pt_length), 0);  // a scalar is no table
    EXPECT_EQ(pb->ID(), test_block);
    EXPECT_EQ(pb->GetVersion(), 5);
    EXPECT_EQ(pb->GetDesc(), &Block());
    EXPECT_EQ(pb->NumParams(), 17);
    EXPECT_EQ(pb->IDtoIndex(pt_nodes), 13);
    EXPECT_EQ(pb->GetParameterType(pt_sizes), TYPE_POINT3_TAB);
    EXPECT_EQ(&pb->GetParamDef(pt_sizes), &Block().GetParamDef(pt_sizes));
    EXPECT_EQ(pb->SuperClassID(), (SClass_ID)PARAMETER_BLOCK2_CLASS_ID);
}

TEST_F(ParamBlock2Test, GrownTablesTakeTheDeclaredDefault) {
    // Changing entries never changes what new entries start with.
    ASSERT_TRUE(pb->SetValue(pt_lengths, 0, 42.0f, 0));
    // Entry 0 now holds 42, yet entries 2 and 3 must start at the declared 3.0 and not copy a
    // neighbour.
    pb->SetCount(pt_lengths, 4);
    EXPECT_EQ(pb->Count(pt_lengths), 4);
    EXPECT_FLOAT_EQ(pb->GetFloat(pt_lengths, 0, 0), 42.0f);
    EXPECT_FLOAT_EQ(pb->GetFloat(pt_lengths, 0, 2), 3.0f);
    EXPECT_FLOAT_EQ(pb->GetFloat(pt_lengths, 0, 3), 3.0f);

    // A null array asks for entries filled with the default, here (-1, -1, -1); the cast picks the
    // Point3 overload. The result is the index of the first new entry: 0 in the empty table, 2 for
    // the next append.
    EXPECT_EQ(pb->Append(pt_sizes, 2, (Point3*)nullptr), 0);
    EXPECT_EQ(pb->GetPoint3(pt_sizes, 0, 1), Point3(-1, -1, -1));
    Point3 given[] = {Point3(1, 2, 3)};
    EXPECT_EQ(pb->Append(pt_sizes, 1, given), 2);
    EXPECT_EQ(pb->GetPoint3(pt_sizes, 0, 2), Point3(1, 2, 3));
    // Inserting one entry at 0 pushes (1, 2, 3) from index 2 to 3.
    EXPECT_EQ(pb->Insert(pt_sizes, 0, 1, (Point3*)nullptr), 0);
    EXPECT_EQ(pb->GetPoint3(pt_sizes, 0, 3), Point3(1, 2, 3));

    pb->SetCount(pt_names, 2);
    EXPECT_STREQ(pb->GetStr(pt_names, 0, 1), L"");  // a string entry is never null
    const MCHAR* names[] = {L"alpha", nullptr};
    // After the two empty entries, alpha lands at 2 and the null pointer at 3, where it must read
    // as an empty string.
    pb->Append(pt_names, 2, names);
    EXPECT_STREQ(pb->GetStr(pt_names, 0, 2), L"alpha");
    EXPECT_STREQ(pb->GetStr(pt_names, 0, 3), L"");

    // Shrinking and growing again gives defaults, not the old values.
    pb->SetCount(pt_lengths, 1);
    pb->SetCount(pt_lengths, 3);
    EXPECT_FLOAT_EQ(pb->GetFloat(pt_lengths, 0, 1), 3.0f);
    pb->SetCount(pt_lengths, -4);
    EXPECT_EQ(pb->Count(pt_lengths), 0);
}

TEST_F(ParamBlock2Test, FailedReadsLeaveTheOutputUntouched) {
    pb->SetCount(pt_lengths, 2);
    // Each output starts with a marker value, so a failed read that wrote a zero or a default
    // would show.
    Interval valid = FOREVER;
    float f = 123.0f;
    int i = 456;
    Point3 p(7, 8, 9);
    const MCHAR* s = L"untouched";
    // A made-up address that is compared but never followed.
    INode* n = reinterpret_cast<INode*>(0x10);
    struct Case { const char* what; BOOL ok; };
    // The eight reads run while this array is built, one after the other, so the checks after the
    // loop cover the outputs of the whole batch: f, for one, must survive three refused reads.
    const Case cases[] = {
        {"past the end", pb->GetValue(pt_lengths, 0, f, valid, 2)},
        {"negative index", pb->GetValue(pt_lengths, 0, f, valid, -1)},
        {"scalar at index 1", pb->GetValue(pt_length, 0, f, valid, 1)},
        {"unknown ID", pb->GetValue(999, 0, i, valid)},
        {"Point3 of a float", pb->GetValue(pt_length, 0, p, valid)},
        {"string of an int", pb->GetValue(pt_count, 0, s, valid)},
        {"node of a material", pb->GetValue(pt_mtl, 0, n, valid)},
        {"node of an empty table", pb->GetValue(pt_nodes, 0, n, valid, 0)},
    };
    for (const Case& c : cases) EXPECT_FALSE(c.ok) << c.what;
    EXPECT_EQ(f, 123.0f);
    EXPECT_EQ(i, 456);
    EXPECT_EQ(p, Point3(7, 8, 9));
    EXPECT_STREQ(s, L"untouched");
    EXPECT_EQ(n, reinterpret_cast<INode*>(0x10));
    EXPECT_TRUE(valid == FOREVER);
    // Null here means there is no such entry; an entry that exists but was never set reads as an
    // empty string.
    EXPECT_EQ(pb->GetStr(pt_names, 0, 5), nullptr);
    EXPECT_EQ(pb->GetInt(999), 0);

    // Writes out of range store nothing and call no accessor.
    calls().clear();
    EXPECT_FALSE(pb->SetValue(pt_lengths, 0, 1.0f, 2));
    EXPECT_FALSE(pb->SetValue(pt_lengths, 0, 1.0f, -1));
    EXPECT_FALSE(pb->SetValue(pt_label, 0, 5));  // an int into a string
    EXPECT_FALSE(pb->SetValue(999, 0, 5));
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(pb->Count(pt_lengths), 2);
    // Delete answers how many entries it removed, while Insert and Append answer an index and so
    // use -1 for a refusal. Index 3 is past the end of a table of two, and pt_length is no table.
    EXPECT_EQ(pb->Delete(pt_lengths, 5, 1), 0);
    EXPECT_EQ(pb->Insert(pt_lengths, 3, 1, (float*)nullptr), -1);
    EXPECT_EQ(pb->Append(pt_length, 1, (float*)nullptr), -1);
    EXPECT_TRUE(calls().empty());

    // Numbers convert between int and float parameters.
    EXPECT_TRUE(pb->SetValue(pt_count, 0, 7.9f));
    // The fraction is cut off, not rounded: 7.9 is stored as 7, and reading it as a float gives
    // 7.0.
    EXPECT_EQ(pb->GetInt(pt_count), 7);
    EXPECT_FLOAT_EQ(pb->GetFloat(pt_count), 7.0f);
}

TEST_F(ParamBlock2Test, AccessorsRunAfterTheStoreWithTheHostCodes) {
    ASSERT_TRUE(pb->SetValue(pt_length, 0, 9.0f));
    ASSERT_EQ(calls().size(), 1u);
    EXPECT_EQ(calls()[0].what, "set");
    EXPECT_EQ(calls()[0].id, pt_length);
    EXPECT_FLOAT_EQ(calls()[0].f, 9.0f);  // the block already held the new value

    auto n1 = MakeNode(L"a"), n2 = MakeNode(L"b"), n3 = MakeNode(L"c");
    // countNow is the table's size as the accessor saw it, which shows that the change was already
    // made when it was called.
    struct Step { const char* what; int code, tabIndex, count, countNow; };
    std::vector<Step> expect;
    calls().clear();
    INode* two[] = {n1.get(), n2.get()};
    EXPECT_EQ(pb->Append(pt_nodes, 2, two), 0);
    expect.push_back({"append two", tab_append, 0, 2, 2});
    INode* one[] = {n3.get()};
    EXPECT_EQ(pb->Insert(pt_nodes, 1, 1, one), 1);
    expect.push_back({"insert one", tab_insert, 1, 1, 3});
    // With three entries, a request for five is cut to three, both in the answer and in the count
    // the accessor gets.
    EXPECT_EQ(pb->Delete(pt_nodes, 0, 5), 3);  // asks for more than there is
    expect.push_back({"delete all", tab_delete, 0, 3, 0});
    pb->SetCount(pt_nodes, 2);
    expect.push_back({"set count up", tab_setcount, 0, 2, 2});
    pb->SetCount(pt_nodes, 2);  // unchanged: nothing happens
    // Shrinking from 2 to 1 reports index 1, the first entry dropped, with a count of 1; growing
    // from 0 to 2 reported index 0, the first one added. An extra call for the unchanged count
    // above would break the size check.
    pb->SetCount(pt_nodes, 1);
    expect.push_back({"set count down", tab_setcount, 1, 1, 1});
    ASSERT_EQ(calls().size(), expect.size());
    for (size_t k = 0; k < expect.size(); ++k) {
        EXPECT_EQ(calls()[k].what, "tab") << expect[k].what;
        EXPECT_EQ(calls()[k].code, expect[k].code) << expect[k].what;
        EXPECT_EQ(calls()[k].tabIndex, expect[k].tabIndex) << expect[k].what;
        EXPECT_EQ(calls()[k].count, expect[k].count) << expect[k].what;
        EXPECT_EQ(calls()[k].countNow, expect[k].countNow) << expect[k].what;
    }

    // Setting one entry of a table: Set with that index, the entry already stored.
    calls().clear();
    ASSERT_TRUE(pb->SetValue(pt_nodes, 0, n2.get(), 0));
    ASSERT_EQ(calls().size(), 1u);
    EXPECT_EQ(calls()[0].what, "set");
    EXPECT_EQ(calls()[0].tabIndex, 0);
    EXPECT_EQ(calls()[0].r, n2.get());
    EXPECT_EQ(calls()[0].entryNow, n2.get());

    // Reset runs Set per entry, with the default stored.
    pb->SetCount(pt_lengths, 3);
    pb->SetValue(pt_lengths, 0, 50.0f, 1);
    calls().clear();
    pb->Reset(pt_lengths);
    ASSERT_EQ(calls().size(), 3u);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(calls()[(size_t)k].tabIndex, k);
        EXPECT_FLOAT_EQ(calls()[(size_t)k].f, 3.0f);
    }
    calls().clear();
    pb->Reset(pt_length, -1);
    ASSERT_EQ(calls().size(), 1u);
    EXPECT_FLOAT_EQ(pb->GetFloat(pt_length), 2.5f);
    // Empties the table while the nodes are alive; they are locals and die before the fixture's
    // block.
    pb->SetCount(pt_nodes, 0);
}

TEST_F(ParamBlock2Test, NotificationsOffMuteOnlyTheBlocksMessages) {
    Watcher w(pb);
    pb->SetValue(pt_count, 0, 5);
    EXPECT_EQ(w.changes, 1);
    EXPECT_EQ(w.counts, 0);
    // A value write raises changes alone, a size change raises both counters, so changes goes from
    // 1 to 2 while counts goes from 0 to 1.
    pb->SetCount(pt_lengths, 5);
    EXPECT_EQ(w.changes, 2);
    EXPECT_EQ(w.counts, 1);
    EXPECT_EQ(pb->LastNotifyParamID(), pt_lengths);

    pb->EnableNotifications(FALSE);
    EXPECT_FALSE(pb->NotificationsEnabled());
    calls().clear();
    // Four edits, four accessor calls: two Set (the write and the Reset) and two TabChanged
    // (Append and Delete). The watcher stays at 2 and 1.
    pb->SetValue(pt_length, 0, 4.0f);
    pb->Append(pt_lengths, 1, (float*)nullptr);
    pb->Delete(pt_lengths, 0, 1);
    pb->Reset(pt_length);
    EXPECT_EQ(w.changes, 2);  // muted
    EXPECT_EQ(w.counts, 1);
    EXPECT_EQ(calls().size(), 4u);  // the accessors still ran
    pb->EnableNotifications(TRUE);
    pb->SetValue(pt_length, 0, 4.0f);
    EXPECT_EQ(w.changes, 3);
}

// An accessor that edits the block from inside its callbacks, as the
// plug-in's accessors do.
class ReentrantAccessor : public PBAccessor {
public:
    // Filled in after the block is created, because the descriptor needs the accessor's address
    // first.
    IParamBlock2* pb = nullptr;
    int depth = 0, maxDepth = 0;
    void Set(PB2Value& v, ReferenceMaker*, ParamID id, int, TimeValue t) override {
        ++depth;
        maxDepth = std::max(maxDepth, depth);
        // The write to 2 runs Set again from within Set, giving depth 2. The test on id ends the
        // chain there; without it each call would write again.
        if (id == 1) pb->SetValue(2, t, v.i * 2);  // follows param 1
        --depth;
    }
    // Table 4 has no accessor, so following table 3 goes no further. Only appends are followed.
    void TabChanged(tab_changes code, Tab<PB2Value>*, ReferenceMaker*, ParamID id, int, int) override {
        if (code == tab_append && id == 3) pb->SetCount(4, pb->Count(3));  // keeps table 4 in step
    }
};

TEST(ParamBlock2Reentry, AccessorsMayWriteTheBlockDuringCallbacks) {
    static ReentrantAccessor acc;
    TestClassDesc cd;
    ParamBlockDesc2 d(1, _T("re"), 0, &cd, 0,
                      1, _T("a"), TYPE_INT, 0, 0, p_accessor, &acc, p_end,
                      2, _T("b"), TYPE_INT, 0, 0, p_accessor, &acc, p_end,
                      3, _T("c"), TYPE_FLOAT_TAB, 0, 0, 0, p_accessor, &acc, p_end,
                      4, _T("d"), TYPE_INT_TAB, 0, 0, 0, p_default, 9, p_end,
                      p_end);
    ASSERT_TRUE(d.Errors().empty());
    IParamBlock2* pb = CreateParameterBlock2(&d, nullptr);
    acc.pb = pb;
    pb->EnableNotifications(FALSE);
    // 21 goes in and the nested call stores 21 * 2 = 42. Notifications are off, which does not
    // silence accessors.
    pb->SetValue(1, 0, 21);
    EXPECT_EQ(pb->GetInt(2), 42);
    EXPECT_EQ(acc.maxDepth, 2);
    pb->Append(3, 2, (float*)nullptr);
    EXPECT_EQ(pb->Count(4), 2);
    EXPECT_EQ(pb->GetInt(4, 0, 1), 9);
    pb->DeleteMe();
}

// What an accessor sees of a table when it changes: the entries as reads at
// time 0 answer them, of every kind, keyed entries included.
class TableCapture : public PBAccessor {
public:
    std::vector<float> floats;
    std::vector<int> ints;
    std::vector<ReferenceTarget*> refs;
    std::vector<std::wstring> strings;
    // Cleared on each call, so the vectors show the latest change and nothing from before. A null
    // string is recorded as text, so it fails a comparison instead of building a wstring from
    // null.
    void TabChanged(tab_changes, Tab<PB2Value>* tab, ReferenceMaker*, ParamID id, int, int) override {
        floats.clear(), ints.clear(), refs.clear(), strings.clear();
        for (int k = 0; k < tab->Count(); ++k) {
            const PB2Value& v = (*tab)[k];
            if (id == 1) floats.push_back(v.f);
            if (id == 2) ints.push_back(v.i);
            if (id == 3) refs.push_back(v.r);
            if (id == 4) strings.push_back(v.s ? v.s : L"(null)");
        }
    }
};

TEST(ParamBlock2Tables, AccessorSeesEveryEntryOfTheChangedTable) {
    static TableCapture acc;
    TestClassDesc cd;
    ParamBlockDesc2 d(1, _T("cap"), 0, &cd, 0,
                      1, _T("f"), TYPE_FLOAT_TAB, 0, P_ANIMATABLE, 0, p_default, 1.5f, p_accessor, &acc, p_end,
                      2, _T("i"), TYPE_INT_TAB, 0, 0, 0, p_default, 7, p_accessor, &acc, p_end,
                      3, _T("n"), TYPE_INODE_TAB, 0, P_VARIABLE_SIZE, 0, p_accessor, &acc, p_end,
                      4, _T("s"), TYPE_STRING_TAB, 0, 0, 0, p_accessor, &acc, p_end,
                      p_end);
    ASSERT_TRUE(d.Errors().empty());
    IParamBlock2* pb = CreateParameterBlock2(&d, nullptr);
    pb->SetCount(1, 3);
    pb->SetValue(1, 0, 4.0f, 0);
    AnimateOn();
    pb->SetValue(1, 4800, 9.0f, 2);  // keyed: 1.5 at 0, 9 at 4800
    AnimateOff();
    ASSERT_TRUE(pb->IsAnimated(1, 2));
    pb->SetValue(1, 0, 2.0f, 2);  // the key at 0
    // SetValue runs Set, not TabChanged, so this append is what captures the table. Its entries at
    // time 0 are 4, the default 1.5, the key value 2 and the new default 1.5; the 9 at 4800 must
    // not appear.
    pb->Append(1, 1, (float*)nullptr);
    EXPECT_EQ(acc.floats, (std::vector<float>{4.0f, 1.5f, 2.0f, 1.5f}));
    pb->SetCount(2, 2);
    pb->SetValue(2, 0, -3, 1);
    pb->Append(2, 1, (int*)nullptr);
    EXPECT_EQ(acc.ints, (std::vector<int>{7, -3, 7}));
    NodePtr a = MakeNode(L"a"), b = MakeNode(L"b");
    INode* nodes[] = {a.get(), nullptr, b.get()};
    pb->Append(3, 3, nodes);
    EXPECT_EQ(acc.refs, (std::vector<ReferenceTarget*>{a.get(), nullptr, b.get()}));
    const MCHAR* names[] = {L"x", L"yy"};
    pb->Append(4, 2, names);
    ASSERT_EQ(acc.strings.size(), 2u);
    EXPECT_EQ(acc.strings[1], L"yy");
    pb->DeleteMe();
}

TEST_F(ParamBlock2Test, DeletedNodeIsNulledInPlaceBeforeTheAccessorHears) {
    NodePtr a = MakeNode(L"a"), b = MakeNode(L"b"), c = MakeNode(L"c");
    INode* nodes[] = {a.get(), b.get(), c.get()};
    pb->Append(pt_nodes, 3, nodes);
    // The same node sits in the scalar and at table index 1, so one deletion has to clear two
    // references and report each.
    pb->SetValue(pt_surface, 0, b.get());
    EXPECT_TRUE(b->DependsOn(pb));
    calls().clear();
    b.reset();  // deleting the node
    // In declaration order: the scalar, then the table entry.
    ASSERT_EQ(calls().size(), 2u);
    EXPECT_EQ(calls()[0].what, "set");
    EXPECT_EQ(calls()[0].id, pt_surface);
    EXPECT_EQ(calls()[0].r, nullptr);
    EXPECT_EQ(calls()[1].what, "tab");
    EXPECT_EQ(calls()[1].code, tab_ref_deleted);
    EXPECT_EQ(calls()[1].tabIndex, 1);
    EXPECT_EQ(calls()[1].count, 1);
    EXPECT_EQ(calls()[1].countNow, 3);          // nothing moved
    EXPECT_EQ(calls()[1].entryNow, nullptr);    // the entry is already null
    EXPECT_EQ(pb->GetINode(pt_nodes, 0, 0), a.get());
    EXPECT_EQ(pb->GetINode(pt_nodes, 0, 1), nullptr);
    EXPECT_EQ(pb->GetINode(pt_nodes, 0, 2), c.get());
    EXPECT_EQ(pb->GetINode(pt_surface), nullptr);
    EXPECT_EQ(pb->NumRefs(), 5);  // the surface, 3 table entries, the material
    // Closing the gap moves c from index 2 to 1, and its reference has to stay intact through the
    // move.
    pb->Delete(pt_nodes, 1, 1);
    EXPECT_EQ(pb->GetINode(pt_nodes, 0, 1), c.get());
    EXPECT_TRUE(c->DependsOn(pb));
}

TEST_F(ParamBlock2Test, AnAccessorDeletingRefDeletedEntriesKeepsTheOthersRight) {
    // Two entries hold the same node; the accessor removes each entry it
    // hears of, as the plug-in does.
    struct Remover : PBAccessor {
        IParamBlock2* pb;
        std::vector<int> heard;
        void TabChanged(tab_changes code, Tab<PB2Value>*, ReferenceMaker*, ParamID id, int i, int) override {
            if (code != tab_ref_deleted) return;
            heard.push_back(i);
            // Deletes from inside the callback, so the table shrinks while the block is still
            // working through the entries of the deleted node. The code check above keeps the
            // nested tab_delete from being acted on.
            pb->Delete(id, i, 1);
        }
    };
    static Remover rem;
    TestClassDesc cd;
    ParamBlockDesc2 d(1, _T("rm"), 0, &cd, 0, 1, _T("n"), TYPE_INODE_TAB, 0, 0, 0, p_accessor, &rem, p_end, p_end);
    IParamBlock2* b = CreateParameterBlock2(&d, nullptr);
    rem.pb = b;
    NodePtr x = MakeNode(L"x"), y = MakeNode(L"y");
    INode* nodes[] = {x.get(), y.get(), x.get(), y.get()};
    b->Append(1, 4, nodes);
    x.reset();
    // The node sits at 0 and 2 and is reported back to front. Removing 2 first leaves index 0
    // right; going from the front would slide the second entry to 1 and make a stored 2 wrong.
    EXPECT_EQ(rem.heard, (std::vector<int>{2, 0}));
    ASSERT_EQ(b->Count(1), 2);
    EXPECT_EQ(b->GetINode(1, 0, 0), y.get());
    EXPECT_EQ(b->GetINode(1, 0, 1), y.get());
    b->DeleteMe();
    EXPECT_FALSE(y->HasDependents());
}

TEST_F(ParamBlock2Test, LaterTablesAreLookedUpAfterEarlierAccessorsRan) {
    // Table 1's accessor removes a row from both tables, as a row model does;
    // table 2 must then hear of the entry where it is now.
    struct RowRemover : PBAccessor {
        IParamBlock2* pb = nullptr;
        std::vector<std::pair<int, bool>> heardOn2;  // index, entry null and in range
        void TabChanged(tab_changes code, Tab<PB2Value>*, ReferenceMaker*, ParamID id, int i, int) override {
            if (code != tab_ref_deleted) return;
            if (id == 1) {
                pb->Delete(1, i, 1);
                pb->Delete(2, i, 1);
            } else {
                // The range check comes first, so a stale index is recorded as false instead of
                // being read.
                heardOn2.push_back({i, i < pb->Count(2) && pb->GetINode(2, 0, i) == nullptr});
            }
        }
    };
    static RowRemover acc;
    TestClassDesc cd;
    ParamBlockDesc2 d(1, _T("rows"), 0, &cd, 0,
                      1, _T("a"), TYPE_INODE_TAB, 0, 0, 0, p_accessor, &acc, p_end,
                      2, _T("b"), TYPE_INODE_TAB, 0, 0, 0, p_accessor, &acc, p_end,
                      p_end);
    IParamBlock2* b = CreateParameterBlock2(&d, nullptr);
    acc.pb = b;
    NodePtr x = MakeNode(L"x"), y = MakeNode(L"y");
    INode* a1[] = {x.get(), y.get()};
    INode* a2[] = {y.get(), x.get()};
    b->Append(1, 2, a1);
    b->Append(2, 2, a2);
    // x is at row 0 of table 1 and row 1 of table 2. Table 1's accessor deletes row 0 from both,
    // so in table 2 the entry of x slides from 1 to 0. An index looked up beforehand would say 1,
    // past the end of the one entry left.
    x.reset();
    ASSERT_EQ(acc.heardOn2.size(), 1u);
    EXPECT_EQ(acc.heardOn2[0].first, 0);
    EXPECT_TRUE(acc.heardOn2[0].second);
    EXPECT_EQ(b->Count(1), 1);
    EXPECT_EQ(b->GetINode(1, 0, 0), y.get());
    b->DeleteMe();
}

TEST_F(ParamBlock2Test, UserWritesRunValidatorsAndRanges) {
    NodePtr n = MakeNode(L"n");
    // The validator refuses first: it must be asked once, with the node, and the surface must stay
    // null.
    Validator().accept = FALSE;
    Validator().asked = 0;
    EXPECT_FALSE(pb->SetValueFromUser(pt_surface, 0, n.get(), 0, PB2_FROM_PICK));
    EXPECT_EQ(Validator().asked, 1);
    EXPECT_EQ(Validator().last, n.get());
    EXPECT_EQ(pb->GetINode(pt_surface), nullptr);
    // A plain programmatic write does not ask.
    EXPECT_TRUE(pb->SetValue(pt_surface, 0, n.get()));
    EXPECT_EQ(Validator().asked, 1);
    Validator().accept = TRUE;
    // Cleared, so that the node read back below can only come from the user write that is now
    // accepted.
    pb->SetValue(pt_surface, 0, (INode*)nullptr);
    EXPECT_TRUE(pb->SetValueFromUser(pt_surface, 0, n.get(), 0, PB2_FROM_SCRIPT));
    EXPECT_EQ(pb->GetINode(pt_surface), n.get());

    struct Case { const char* what; ParamID id; int v; PB2WriteSource src; BOOL ok; int stored; };
    // The rows run in order on one block, so stored is what remains after each: the refused 9
    // leaves the 8 of the row before. Past the range, a script value is refused, while the spinner
    // clamps 20000 to 10000 and -3 to 0; the radio value is refused even from a control.
    const Case cases[] = {
        {"radio value in range", pt_mode, 8, PB2_FROM_CONTROL, TRUE, 8},
        {"radio value past the range", pt_mode, 9, PB2_FROM_CONTROL, FALSE, 8},
        {"script value past the range", pt_count, 10001, PB2_FROM_SCRIPT, FALSE, 100},
        {"spinner clamps", pt_count, 20000, PB2_FROM_CONTROL, TRUE, 10000},
        {"spinner clamps below", pt_count, -3, PB2_FROM_CONTROL, TRUE, 0},
        {"no range", pt_choice, 55, PB2_FROM_SCRIPT, TRUE, 55},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pb->SetValueFromUser(c.id, 0, c.v, 0, c.src), c.ok) << c.what;
        EXPECT_EQ(pb->GetInt(c.id), c.stored) << c.what;
    }
    // The range is not applied to programmatic writes.
    EXPECT_TRUE(pb->SetValue(pt_mode, 0, 9));
    EXPECT_EQ(pb->GetInt(pt_mode), 9);
    // A NaN from a control is refused, not clamped: it compares false with both ends of a range.
    EXPECT_FALSE(pb->SetValueFromUser(pt_length, 0, std::nanf(""), 0, PB2_FROM_CONTROL));
    pb->SetValue(pt_surface, 0, (INode*)nullptr);
}

TEST_F(ParamBlock2Test, AnimatedEntriesCarryTheirOwnKeys) {
    const TimeValue t1 = 4800, t2 = 9600;
    AnimateOn();
    // Gives keys 2.5 at 0 and 10 at 4800; halfway, at 2400, that is 2.5 + 7.5 / 2 = 6.25.
    ASSERT_TRUE(pb->SetValue(pt_length, t1, 10.0f));
    AnimateOff();
    EXPECT_EQ(pb->NumKeys(pt_length), 2);  // the old value keyed at 0
    EXPECT_EQ(pb->GetKeyTime(pt_length, 0), 0);
    EXPECT_EQ(pb->GetKeyTime(pt_length, 1), t1);
    EXPECT_FLOAT_EQ(pb->GetFloat(pt_length, 0), 2.5f);
    EXPECT_FLOAT_EQ(pb->GetFloat(pt_length, t1 / 2), 6.25f);
    EXPECT_FLOAT_EQ(pb->GetFloat(pt_length, t2), 10.0f);  // holds after the last key
    EXPECT_TRUE(pb->KeyFrameAtTime(pt_length, t1));
    EXPECT_FALSE(pb->KeyFrameAtTime(pt_length, t1 / 2));

    Interval valid = FOREVER;
    float f;
    // Between these keys the value changes with time, so it is valid for the one instant asked
    // for; past the last key it holds, so validity runs from 4800 on.
    pb->GetValue(pt_length, t1 / 2, f, valid);
    EXPECT_TRUE(valid == Interval(t1 / 2, t1 / 2));
    valid = FOREVER;
    pb->GetValue(pt_length, t2, f, valid);
    EXPECT_TRUE(valid == Interval(t1, TIME_PosInfinity));

    // Outside animate mode: on a key the key changes, elsewhere every key moves.
    pb->SetValue(pt_length, t1, 20.0f);
    EXPECT_FLOAT_EQ(pb->GetFloat(pt_length, 0), 2.5f);
    EXPECT_FLOAT_EQ(pb->GetFloat(pt_length, t1), 20.0f);
    // Halfway between 2.5 and 20 the value is 11.25. Writing 12.25 there is a change of +1, which
    // is added to both keys: 3.5 and 21, with no third key made.
    pb->SetValue(pt_length, t1 / 2, 12.25f);  // was 11.25
    EXPECT_FLOAT_EQ(pb->GetFloat(pt_length, 0), 3.5f);
    EXPECT_FLOAT_EQ(pb->GetFloat(pt_length, t1), 21.0f);
    EXPECT_EQ(pb->NumKeys(pt_length), 2);

    // Table entries animate one by one; a static entry is FOREVER valid.
    AnimateOn();
    // Entry 1 gets 3.0 at 0 and 8.0 at 9600, so 5.5 at 4800; entry 0 keeps its plain 3.0.
    pb->SetValue(pt_lengths, t2, 8.0f, 1);
    AnimateOff();
    EXPECT_FALSE(pb->IsAnimated(pt_lengths, 0));
    EXPECT_TRUE(pb->IsAnimated(pt_lengths, 1));
    EXPECT_FLOAT_EQ(pb->GetFloat(pt_lengths, t2, 0), 3.0f);
    EXPECT_FLOAT_EQ(pb->GetFloat(pt_lengths, t2 / 2, 1), 5.5f);
    valid = FOREVER;
    pb->GetValue(pt_lengths, t2, f, valid, 0);
    EXPECT_TRUE(valid == FOREVER);

    // Colours interpolate per component.
    AnimateOn();
    // The default is (0, 0.5, 1, 0.25). Halfway to all ones, red is 0.5 and alpha is 0.25 + 0.75 /
    // 2 = 0.625.
    pb->SetValue(pt_fcolor, t1, AColor(1.0f, 1.0f, 1.0f, 1.0f));
    AnimateOff();
    AColor mid = pb->GetAColor(pt_fcolor, t1 / 2);
    EXPECT_FLOAT_EQ(mid.r, 0.5f);
    EXPECT_FLOAT_EQ(mid.a, 0.625f);

    // In animate mode at time 0 with no keys yet, the value just changes.
    AnimateOn();
    pb->SetValue(pt_angle, 0, 1.5f);
    AnimateOff();
    EXPECT_FALSE(pb->IsAnimated(pt_angle));
    // Non-animatable parameters never key.
    AnimateOn();
    pb->SetValue(pt_count, t1, 3);
    AnimateOff();
    EXPECT_FALSE(pb->IsAnimated(pt_count));
    EXPECT_EQ(pb->GetInt(pt_count, 0), 3);

    // Without keys the parameter keeps the 3.5 it had at time 0, so the read at 4800 gives 3.5 and
    // no longer 21.
    pb->DeleteKeys(pt_length);
    EXPECT_FALSE(pb->IsAnimated(pt_length));
    EXPECT_FLOAT_EQ(pb->GetFloat(pt_length, t1), 3.5f);
}

TEST_F(ParamBlock2Test, KeyQueryAsksTheAccessorForEntriesWithoutKeys) {
    Accessor().keyAsks = 0;
    // pt_length has no keys yet, so the accessor decides and its answer comes back unchanged:
    // TRUE, then FALSE, with one question each.
    Accessor().keyAnswer = TRUE;
    EXPECT_TRUE(pb->KeyFrameAtTime(pt_length, 100));
    EXPECT_EQ(Accessor().keyAsks, 1);
    Accessor().keyAnswer = FALSE;
    EXPECT_FALSE(pb->KeyFrameAtTime(pt_length, 100));
    // A bad entry index answers FALSE without asking.
    EXPECT_FALSE(pb->KeyFrameAtTime(pt_lengths, 0, -1));
    EXPECT_FALSE(pb->KeyFrameAtTime(pt_lengths, 0, 2));
    EXPECT_EQ(Accessor().keyAsks, 2);
}

// Everything a table holds, for comparing states.
struct TableState {
    std::vector<float> lengths;
    std::vector<int> keys;
    std::vector<INode*> nodes;
    std::vector<std::wstring> names;
    float length = 0;
    // Floats are compared exactly: undo has to bring back the stored value, not one close to it.
    bool operator==(const TableState& o) const {
        return lengths == o.lengths && keys == o.keys && nodes == o.nodes && names == o.names && length == o.length;
    }
};

TableState StateOf(IParamBlock2* pb) {
    TableState s;
    for (int i = 0; i < pb->Count(pt_lengths); ++i) {
        // Read between the keys at 0 and 4800, so a changed key value alters the result; the key
        // count catches a key that was lost or added.
        s.lengths.push_back(pb->GetFloat(pt_lengths, 2400, i));
        s.keys.push_back(pb->NumKeys(pt_lengths, i));
    }
    for (int i = 0; i < pb->Count(pt_nodes); ++i) s.nodes.push_back(pb->GetINode(pt_nodes, 0, i));
    for (int i = 0; i < pb->Count(pt_names); ++i) s.names.push_back(pb->GetStr(pt_names, 0, i));
    s.length = pb->GetFloat(pt_length);
    return s;
}

TEST_F(ParamBlock2Test, UndoAndRedoRestoreTablesExactly) {
    NodePtr a = MakeNode(L"a"), b = MakeNode(L"b"), c = MakeNode(L"c");
    INode* ab[] = {a.get(), b.get()};
    pb->Append(pt_nodes, 2, ab);
    const MCHAR* names[] = {L"one", L"two"};
    pb->Append(pt_names, 2, names);
    pb->SetValue(pt_lengths, 0, 11.0f, 0);
    const TableState before = StateOf(pb);

    theHold.Begin();
    INode* cc[] = {c.get()};
    // From a, b: inserting c gives a, c, b, deleting entry 0 gives c, b, and writing entry 1 gives
    // c, a. So b loses its reference, c gains one, and a leaves and returns.
    pb->Insert(pt_nodes, 1, 1, cc);
    pb->Delete(pt_nodes, 0, 1);
    pb->SetValue(pt_nodes, 0, a.get(), 1);  // c, a
    pb->SetCount(pt_lengths, 4);
    pb->SetValue(pt_lengths, 0, 5.0f, 3);
    pb->SetCount(pt_lengths, 3);  // shrinking drops entry 3 ...
    pb->SetCount(pt_lengths, 5);  // ... growing again brings defaults
    AnimateOn();
    // Entry 0 was 11, so it is now keyed at 0 and 4800 and reads 10 at 2400.
    pb->SetValue(pt_lengths, 4800, 9.0f, 0);
    AnimateOff();
    pb->Delete(pt_names, 0, 1);
    pb->SetValue(pt_names, 0, L"changed", 0);
    pb->SetValue(pt_length, 0, 77.0f);
    theHold.Accept(L"edit tables");
    const TableState after = StateOf(pb);
    ASSERT_FALSE(after == before);
    EXPECT_FALSE(b->DependsOn(pb));

    Watcher w(pb);
    ASSERT_TRUE(theHold.Undo());
    EXPECT_TRUE(StateOf(pb) == before);
    EXPECT_TRUE(b->DependsOn(pb));
    EXPECT_FALSE(c->DependsOn(pb));
    EXPECT_GT(w.changes, 0);
    ASSERT_TRUE(theHold.Redo());
    EXPECT_TRUE(StateOf(pb) == after);
    EXPECT_FALSE(b->DependsOn(pb));
    EXPECT_TRUE(c->DependsOn(pb));
    // A second undo after the redo shows that the recorded step is not used up by the first.
    ASSERT_TRUE(theHold.Undo());
    EXPECT_TRUE(StateOf(pb) == before);

    // Nothing is recorded outside a hold.
    int puts = theHold.GetGlobalPutCount();
    pb->SetValue(pt_length, 0, 1.0f);
    pb->Append(pt_lengths, 1, (float*)nullptr);
    EXPECT_EQ(theHold.GetGlobalPutCount(), puts);
    pb->SetCount(pt_nodes, 0);
}

TEST_F(ParamBlock2Test, UndoOfAFreedBlockDoesNothing) {
    theHold.Begin();
    pb->SetValue(pt_length, 0, 5.0f);
    pb->Append(pt_lengths, 3, (float*)nullptr);
    pb->Reset(pt_lengths);
    theHold.Accept(L"edit");
    // The recorded step outlives the block. Undo and Redo still answer TRUE, as there is a step to
    // run, but its records must notice that the block is gone.
    FreeBlock(pb);  // outside any hold: gone for good
    pb = nullptr;
    EXPECT_TRUE(theHold.Undo());
    EXPECT_TRUE(theHold.Redo());
}

TEST_F(ParamBlock2Test, UndoBringsBackANodeEntryNulledByDeletion) {
    NodePtr a = MakeNode(L"a");
    INode* one[] = {a.get()};
    pb->Append(pt_nodes, 1, one);
    theHold.Begin();
    // The node is taken out of the scene but kept alive by the undo step,
    // as the host does: its references are dropped inside the hold.
    a->DeleteAllRefsToMe();
    theHold.Accept(L"delete");
    EXPECT_EQ(pb->GetINode(pt_nodes, 0, 0), nullptr);
    // The hold recorded the nulling of the entry, so undo puts back both the pointer and the
    // reference.
    ASSERT_TRUE(theHold.Undo());
    EXPECT_EQ(pb->GetINode(pt_nodes, 0, 0), a.get());
    EXPECT_TRUE(a->DependsOn(pb));
    pb->SetCount(pt_nodes, 0);
}

TEST_F(ParamBlock2Test, CloneCopiesValuesKeysAndSharesNodes) {
    NodePtr a = MakeNode(L"a");
    INode* one[] = {a.get()};
    pb->Append(pt_nodes, 1, one);
    pb->SetValue(pt_count, 0, 17);
    AnimateOn();
    pb->SetValue(pt_length, 4800, 10.0f);
    AnimateOff();
    RemapDir* remap = NewRemapDir();
    IParamBlock2* c = static_cast<IParamBlock2*>(remap->CloneRef(pb));
    remap->DeleteThis();
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c, pb);
    EXPECT_EQ(c->GetDesc(), pb->GetDesc());
    EXPECT_EQ(c->GetInt(pt_count), 17);
    EXPECT_EQ(c->NumKeys(pt_length), 2);
    // 2400 lies between the two keys, so equal reads there need both key values copied.
    EXPECT_FLOAT_EQ(c->GetFloat(pt_length, 2400), pb->GetFloat(pt_length, 2400));
    EXPECT_EQ(c->GetINode(pt_nodes, 0, 0), a.get());
    EXPECT_TRUE(a->DependsOn(c));
    // Independent from here on.
    c->SetValue(pt_count, 0, 1);
    EXPECT_EQ(pb->GetInt(pt_count), 17);
    // Deleting the clone must release its own reference to the node and leave the original's in
    // place.
    c->DeleteMe();
    EXPECT_TRUE(a->DependsOn(pb));
    pb->SetCount(pt_nodes, 0);
}

TEST_F(ParamBlock2Test, MaterialsLiveWhileReferencedAndComeBackOnUndo) {
    Mtl* m = NewDefaultStdMat();
    ASSERT_TRUE(pb->SetValue(pt_mtl, 0, m));
    EXPECT_EQ(pb->GetMtl(pt_mtl), m);
    EXPECT_TRUE(m->DependsOn(pb));
    // Only materials go in a material parameter.
    NodePtr n = MakeNode(L"n");
    // The casts pick the overload for references in general, so the refusal has to come from
    // checking the object itself, not from the compiler.
    EXPECT_FALSE(pb->SetValue(pt_mtl, 0, static_cast<ReferenceTarget*>(n.get())));
    EXPECT_FALSE(pb->SetValue(pt_surface, 0, static_cast<ReferenceTarget*>(m)));
    EXPECT_EQ(pb->GetMtl(pt_mtl), m);

    // Dropped inside a hold, the material is kept for the undo.
    theHold.Begin();
    pb->SetValue(pt_mtl, 0, (Mtl*)nullptr);
    theHold.Accept(L"clear material");
    EXPECT_EQ(pb->GetMtl(pt_mtl), nullptr);
    ASSERT_TRUE(theHold.Undo());
    ASSERT_EQ(pb->GetMtl(pt_mtl), m);
    MSTR name;
    m->GetClassName(name);  // still a live material
    EXPECT_TRUE(m->DependsOn(pb));
    // Drops the undo records, which may hold on to the material too, before the block that refers
    // to it is freed.
    theHold.Reset();
    // The block's material goes with the block.
    FreeBlock(pb);
    pb = nullptr;
}

}  // namespace
