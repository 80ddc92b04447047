// The reference graph: dependencies, loop refusal, depth-first messages,
// the node-handle query, the dependency test, deletion and cloning.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host_core.h"
#include "ref.h"
#include "triobj.h"

namespace {

// "who:message:part", as the probes log it.
std::string Line(const std::string& who, RefMessage msg, PartID part) {
    std::string s = who;
    s += ':';
    s += std::to_string(msg);
    s += ':';
    s += std::to_string(part);
    return s;
}

// One log shared by every probe of a test, so the order of delivery shows.
struct MsgLog {
    std::vector<std::string> lines;
};

// A target with a fixed number of reference slots that logs what it receives.
class Probe : public ReferenceTarget {
public:
    Probe(const char* name, int slots, MsgLog* log) : name_(name), refs_((size_t)slots, nullptr), log_(log) {}
    int NumRefs() override { return (int)refs_.size(); }
    RefTargetHandle GetReference(int i) override { return i >= 0 && i < NumRefs() ? refs_[(size_t)i] : nullptr; }
    void SetReference(int i, RefTargetHandle t) override {
        if (i >= 0 && i < NumRefs()) refs_[(size_t)i] = t;
    }
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID& part, RefMessage msg, BOOL) override {
        if (log_) log_->lines.push_back(Line(name_, msg, part));
        if (rewritePart) part = rewritePart;
        if (deleteSelfOn == msg) {
            DeleteMe();
            return REF_SUCCEED;
        }
        return answer;
    }
    RefTargetHandle Clone(RemapDir& remap) override {
        Probe* p = new Probe(name_.c_str(), NumRefs(), log_);
        for (int i = 0; i < NumRefs(); ++i) p->ReplaceReference(i, remap.CloneRef(GetReference(i)));
        BaseClone(this, p, remap);
        return p;
    }
    std::string name_;
    std::vector<RefTargetHandle> refs_;
    MsgLog* log_;
    RefResult answer = REF_SUCCEED;
    PartID rewritePart = 0;
    RefMessage deleteSelfOn = 0;  // the message on which the probe deletes itself
};

class RefGraph : public ::testing::Test {
protected:
    void TearDown() override { HostCore::Get().ResetScene(); }
    MsgLog log;
};

TEST_F(RefGraph, ReplaceReferenceLinksAndUnlinksDependents) {
    Probe* a = new Probe("a", 1, &log);
    Probe* b = new Probe("b", 0, &log);
    Probe* c = new Probe("c", 0, &log);
    ASSERT_EQ(a->ReplaceReference(0, b), REF_SUCCEED);
    EXPECT_EQ(a->GetReference(0), b);
    EXPECT_EQ(b->GetDependents(), std::vector<ReferenceMaker*>{a});
    EXPECT_TRUE(b->DependsOn(a));

    // Replacing without deleting the old target keeps it alive and unlinked.
    ASSERT_EQ(a->ReplaceReference(0, c, FALSE), REF_SUCCEED);
    EXPECT_FALSE(b->HasDependents());
    EXPECT_EQ(c->GetDependents(), std::vector<ReferenceMaker*>{a});

    // DeleteReference frees a target that nothing references any more.
    const AnimHandle hc = Animatable::GetHandleByAnim(c);
    ASSERT_EQ(a->DeleteReference(0), REF_SUCCEED);
    EXPECT_EQ(a->GetReference(0), nullptr);
    EXPECT_EQ(Animatable::GetAnimByHandle(hc), nullptr);
    b->DeleteMe();
    a->DeleteMe();
}

TEST_F(RefGraph, RefusesLoops) {
    Probe* a = new Probe("a", 1, &log);
    Probe* b = new Probe("b", 1, &log);
    Probe* c = new Probe("c", 1, &log);
    ASSERT_EQ(a->ReplaceReference(0, b), REF_SUCCEED);
    ASSERT_EQ(b->ReplaceReference(0, c), REF_SUCCEED);
    EXPECT_EQ(c->ReplaceReference(0, a), REF_FAIL);  // a -> b -> c -> a
    EXPECT_EQ(c->ReplaceReference(0, c), REF_FAIL);  // itself
    EXPECT_EQ(c->GetReference(0), nullptr);
    EXPECT_FALSE(a->HasDependents());
    a->DeleteMe();  // frees b and c with it
}

TEST_F(RefGraph, NotifyDependentsWalksDepthFirstOnceEach) {
    // leaf is referenced by m1 and m2; m1 is referenced by top; top also
    // references m2 (a diamond).
    Probe* leaf = new Probe("leaf", 0, &log);
    Probe* m1 = new Probe("m1", 1, &log);
    Probe* m2 = new Probe("m2", 1, &log);
    Probe* top = new Probe("top", 2, &log);
    m1->ReplaceReference(0, leaf);
    m2->ReplaceReference(0, leaf);
    top->ReplaceReference(0, m1);
    top->ReplaceReference(1, m2);

    leaf->NotifyDependents(FOREVER, PART_GEOM, REFMSG_CHANGE);
    EXPECT_EQ(log.lines, (std::vector<std::string>{Line("m1", REFMSG_CHANGE, PART_GEOM), Line("top", REFMSG_CHANGE, PART_GEOM),
                                                   Line("m2", REFMSG_CHANGE, PART_GEOM)}));

    // REF_STOP ends the walk below that maker; a rewritten part goes on.
    log.lines.clear();
    m1->answer = REF_STOP;
    m2->rewritePart = PART_TOPO;
    leaf->NotifyDependents(FOREVER, PART_GEOM, REFMSG_CHANGE);
    EXPECT_EQ(log.lines, (std::vector<std::string>{Line("m1", REFMSG_CHANGE, PART_GEOM), Line("m2", REFMSG_CHANGE, PART_GEOM),
                                                   Line("top", REFMSG_CHANGE, PART_TOPO)}));

    // Without propagation only the direct dependents hear it.
    log.lines.clear();
    m1->answer = REF_SUCCEED;
    leaf->NotifyDependents(FOREVER, PART_GEOM, REFMSG_CHANGE, NOTIFY_ALL, FALSE);
    EXPECT_EQ(log.lines.size(), 2u);
    top->DeleteMe();
}

TEST_F(RefGraph, NodeAnswersTheHandleQueryThroughThePart) {
    TriObject* obj = CreateNewTriObject();
    INode* node = HostCore::Get().CreateObjectNode(obj);
    Probe* watcher = new Probe("w", 1, nullptr);
    watcher->ReplaceReference(0, node);

    ULONG handle = 0;
    obj->NotifyDependents(FOREVER, (PartID)&handle, REFMSG_GET_NODE_HANDLE);
    EXPECT_EQ(handle, node->GetHandle());
    EXPECT_EQ(HostCore::Get().GetINodeByHandle(handle), node);
    watcher->DeleteMe();
}

TEST_F(RefGraph, DependencyTestFlagsEveryDependentReached) {
    // obj <- node <- list (a maker that references the node, as a node table
    // would); other is unrelated.
    TriObject* obj = CreateNewTriObject();
    INode* node = HostCore::Get().CreateObjectNode(obj);
    INode* other = HostCore::Get().CreateObjectNode(CreateNewTriObject());
    Probe* list = new Probe("list", 1, nullptr);
    list->ReplaceReference(0, node);
    for (Animatable* a : std::vector<Animatable*>{node, other, list}) a->ClearAFlag(A_DEPENDENCY_TEST);
    obj->NotifyDependents(FOREVER, 0, REFMSG_TEST_DEPENDENCY);
    EXPECT_TRUE(node->TestAFlag(A_DEPENDENCY_TEST));
    EXPECT_TRUE(list->TestAFlag(A_DEPENDENCY_TEST));
    EXPECT_FALSE(other->TestAFlag(A_DEPENDENCY_TEST));
    list->DeleteMe();
}

TEST_F(RefGraph, DeletingATargetTellsAndEmptiesEveryMaker) {
    Probe* target = new Probe("t", 0, &log);
    Probe* a = new Probe("a", 2, &log);
    Probe* b = new Probe("b", 1, &log);
    a->ReplaceReference(0, target);
    a->ReplaceReference(1, target);
    b->ReplaceReference(0, target);
    target->DeleteMe();
    EXPECT_EQ(log.lines, (std::vector<std::string>{Line("a", REFMSG_TARGET_DELETED, PART_ALL),
                                                   Line("b", REFMSG_TARGET_DELETED, PART_ALL)}));
    EXPECT_EQ(a->GetReference(0), nullptr);
    EXPECT_EQ(a->GetReference(1), nullptr);
    EXPECT_EQ(b->GetReference(0), nullptr);
    a->DeleteMe();
    b->DeleteMe();
}

TEST_F(RefGraph, AMakerMayDeleteItselfOnAMessage) {
    // On a change: the walk neither recurses into it nor reaches its dependents.
    Probe* leaf = new Probe("leaf", 0, &log);
    Probe* mid = new Probe("mid", 1, &log);
    Probe* top = new Probe("top", 1, &log);
    Probe* other = new Probe("other", 1, &log);
    mid->ReplaceReference(0, leaf);
    top->ReplaceReference(0, mid);
    other->ReplaceReference(0, leaf);
    mid->deleteSelfOn = REFMSG_CHANGE;
    leaf->NotifyDependents(FOREVER, PART_GEOM, REFMSG_CHANGE);
    EXPECT_EQ(log.lines, (std::vector<std::string>{Line("mid", REFMSG_CHANGE, PART_GEOM), Line("top", REFMSG_TARGET_DELETED, PART_ALL),
                                                   Line("other", REFMSG_CHANGE, PART_GEOM)}));
    EXPECT_EQ(top->GetReference(0), nullptr);

    // On the deletion of its target.
    log.lines.clear();
    other->deleteSelfOn = REFMSG_TARGET_DELETED;
    leaf->DeleteMe();
    EXPECT_EQ(log.lines, (std::vector<std::string>{Line("other", REFMSG_TARGET_DELETED, PART_ALL)}));
    top->DeleteMe();
}

TEST_F(RefGraph, CloneSharesWhatIsReferencedTwice) {
    Probe* shared = new Probe("s", 0, nullptr);
    Probe* root = new Probe("r", 2, nullptr);
    root->ReplaceReference(0, shared);
    root->ReplaceReference(1, shared);
    auto* copy = static_cast<Probe*>(CloneRefHierarchy(root));
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->GetReference(0), nullptr);
    EXPECT_NE(copy->GetReference(0), shared);
    EXPECT_EQ(copy->GetReference(0), copy->GetReference(1));
    root->DeleteMe();
    copy->DeleteMe();
}

TEST_F(RefGraph, AnimHandlesAreNeverReused) {
    Probe* a = new Probe("a", 0, nullptr);
    const AnimHandle ha = Animatable::GetHandleByAnim(a);
    a->DeleteMe();
    Probe* b = new Probe("b", 0, nullptr);
    EXPECT_NE(Animatable::GetHandleByAnim(b), ha);
    EXPECT_EQ(Animatable::GetAnimByHandle(ha), nullptr);
    EXPECT_EQ(Animatable::GetAnimByHandle(Animatable::GetHandleByAnim(b)), b);
    b->DeleteMe();
}

}  // namespace
