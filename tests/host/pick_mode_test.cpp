// Pick modes and the select-by-name dialog of the core interface.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "session.h"
#include "triobj.h"

namespace {

// A pick mode that records what the host does with it, and the tests that drive it through a
// simulated session. A pick at a node first runs HitTest, which offers the node to Filter, and an
// accepted hit then reaches Pick, whose answer decides whether the mode goes on. Modes of one test
// write to a shared log, so the order of enter and exit calls across them can be checked. The
// by-name dialog is tested the same way, with a scripted choice in place of a user.
class TestPick : public PickModeCallback, public PickNodeCallback {
public:
    TestPick(const char* name, std::vector<std::string>* log) : name_(name), log_(log) {}
    BOOL HitTest(IObjParam* ip, HWND hWnd, ViewExp*, IPoint2 m, int) override {
        // Passes itself as the filter, so a refused node counts as no hit and Pick is not reached.
        return ip->PickNode(hWnd, m, this) != nullptr;
    }
    BOOL Pick(IObjParam*, ViewExp* vpt) override {
        picked.push_back(vpt->GetClosestHit());
        // TRUE ends the mode, FALSE keeps it active for further picks.
        return endOnPick;
    }
    BOOL RightClick(IObjParam*, ViewExp*) override { return TRUE; }
    void EnterMode(IObjParam*) override { log_->push_back("enter " + name_); }
    void ExitMode(IObjParam*) override { log_->push_back("exit " + name_); }
    PickNodeCallback* GetFilter() override { return this; }
    // With refused left null, every node passes.
    BOOL Filter(INode* node) override { return node != refused; }

    std::string name_;
    std::vector<std::string>* log_;
    std::vector<INode*> picked;
    INode* refused = nullptr;
    BOOL endOnPick = FALSE;
};

class PickModes : public ::testing::Test {
protected:
    qnhost::Session session;
    std::vector<std::string> log;
};

TEST_F(PickModes, OneModeAtATimeAndTheActiveOneHandedAgainEndsIt) {
    TestPick a("a", &log), b("b", &log);
    Interface* ip = GetCOREInterface();
    ip->SetPickMode(&a);
    ip->SetPickMode(&b);  // ends a first
    EXPECT_EQ(ip->GetCurPickMode(), &b);
    ip->SetPickMode(&b);  // the active one again: ends it
    EXPECT_EQ(ip->GetCurPickMode(), nullptr);
    ip->SetPickMode(&a);
    ip->ClearPickMode();  // synchronous
    // "exit a" comes before "enter b": the old mode is closed before the new one opens.
    EXPECT_EQ(log, (std::vector<std::string>{"enter a", "exit a", "enter b", "exit b", "enter a", "exit a"}));
    ip->ClearPickMode();  // nothing active: nothing happens
    EXPECT_EQ(log.size(), 6u);
}

TEST_F(PickModes, PicksGoThroughTheFilterAndTheClosestHit) {
    INode* good = session.CreateNode(CreateNewTriObject());
    INode* bad = session.CreateNode(CreateNewTriObject());
    TestPick p("p", &log);
    p.refused = bad;
    EXPECT_FALSE(session.Pick(good));  // no mode yet
    GetCOREInterface()->SetPickMode(&p);
    EXPECT_FALSE(session.Pick(bad));
    EXPECT_TRUE(session.Pick(good));
    EXPECT_TRUE(session.Pick(good));
    // Picking the same node twice is recorded twice, and the refused node left no entry.
    EXPECT_EQ(p.picked, (std::vector<INode*>{good, good}));
    EXPECT_EQ(session.ActivePickMode(), &p);  // Pick answered FALSE: the mode stays

    p.endOnPick = TRUE;
    session.Pick(good);
    EXPECT_EQ(session.ActivePickMode(), nullptr);

    // The last pick ended the mode, so it has to be set again before the right click can end it.
    GetCOREInterface()->SetPickMode(&p);
    EXPECT_TRUE(session.RightClick());
    EXPECT_EQ(session.ActivePickMode(), nullptr);
}

class ByName : public HitByNameDlgCallback {
public:
    const MCHAR* dialogTitle() override { return L"Pick Object"; }
    int filter(INode* n) override { return n != refused; }
    void proc(INodeTab& nodes) override {
        for (INode* n : nodes) got.push_back(n);
    }
    INode* refused = nullptr;
    std::vector<INode*> got;
};

TEST_F(PickModes, HitByNameDialogFiltersTheChoice) {
    INode* a = session.CreateNode(CreateNewTriObject());
    INode* b = session.CreateNode(CreateNewTriObject());
    INode* frozen = session.CreateNode(CreateNewTriObject());
    // The callback's filter would accept this node; the dialog itself leaves out frozen ones.
    frozen->Freeze(TRUE);
    ByName cb;
    cb.refused = b;
    // The choice is set before the dialog opens and serves one call only, so the second call below
    // finds none.
    session.ChooseInHitByNameDialog({a, b, frozen});
    EXPECT_TRUE(GetCOREInterface()->DoHitByNameDialog(&cb));
    // b fell to the filter and frozen to the dialog, which leaves a.
    EXPECT_EQ(cb.got, std::vector<INode*>{a});
    EXPECT_EQ(session.Core().HitByNameTitles().back(), MSTR(L"Pick Object"));
    // Nothing chosen: the user cancelled.
    EXPECT_FALSE(GetCOREInterface()->DoHitByNameDialog(&cb));
}

}  // namespace
