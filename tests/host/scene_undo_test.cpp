// Undo across the scene: deleting a node that a parameter block's node table
// holds, then undoing and redoing the deletion.
#include <gtest/gtest.h>

#include "iparamb2.h"
#include "session.h"
#include "triobj.h"

namespace {

// Exercises a minimal geometric object whose parameter block keeps a variable-size table of nodes,
// to show what happens to the table and the block when nodes are deleted. The descriptor
// constructs the block into reference 0 of the object, and the session creates the scene nodes.
// One test deletes a listed node and goes through undo and redo; the other deletes the node that
// carries the object, without an undo record.
enum { holder_block = 0 };
enum { pn_nodes = 1 };

class HolderDesc : public ClassDesc2 {
public:
    int IsPublic() override { return FALSE; }
    void* Create(BOOL) override;
    const MCHAR* ClassName() override { return L"Holder"; }
    const MCHAR* NonLocalizedClassName() override { return L"Holder"; }
    SClass_ID SuperClassID() override { return GEOMOBJECT_CLASS_ID; }
    Class_ID ClassID() override { return Class_ID(0x7001, 0x7002); }
    const MCHAR* Category() override { return L"Tests"; }
};
HolderDesc holderDesc;

// The 0 after P_AUTO_CONSTRUCT is the reference number for the block, so it must match the index
// that Holder's GetReference and SetReference answer for. The table starts with 0 entries and
// grows through Append because of P_VARIABLE_SIZE.
ParamBlockDesc2 holderBlock(holder_block, L"params", 0, &holderDesc, P_AUTO_CONSTRUCT, 0,
                            pn_nodes, L"nodes", TYPE_INODE_TAB, 0, P_VARIABLE_SIZE, 0, p_end,
                            p_end);

// A geometric object whose block (reference 0) keeps a list of nodes.
class Holder : public GeomObject {
public:
    // The member initializer sets pblock to null before this body runs, so the block stored here
    // through reference 0 is not overwritten.
    Holder() { holderDesc.MakeAutoParamBlocks(this); }
    Class_ID ClassID() override { return holderDesc.ClassID(); }
    ObjectState Eval(TimeValue) override { return ObjectState(this); }
    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int i) override { return i == 0 ? pblock : nullptr; }
    void SetReference(int i, RefTargetHandle t) override {
        if (i == 0) pblock = static_cast<IParamBlock2*>(t);
    }
    int NumParamBlocks() override { return 1; }
    IParamBlock2* GetParamBlock(int) override { return pblock; }
    IParamBlock2* pblock = nullptr;
};

// Defined after Holder because new needs the complete class, while Holder's constructor needs
// holderDesc declared before it.
void* HolderDesc::Create(BOOL) { return new Holder; }

class SceneUndo : public ::testing::Test {
protected:
    qnhost::Session session;
};

TEST_F(SceneUndo, DeletingAListedNodeNullsTheEntryAndUndoRestoresBoth) {
    INode* holderNode = session.CreateByScript(&holderDesc, L"holder");
    auto* holder = static_cast<Holder*>(holderNode->GetObjectRef());
    ASSERT_NE(holder->pblock, nullptr);
    INode* a = session.CreateNode(CreateNewTriObject(), L"a");
    INode* b = session.CreateNode(CreateNewTriObject(), L"b");
    INode* list[] = {a, b};
    holder->pblock->Append(pn_nodes, 2, list);
    // Taken while the node is in the scene, so that later lookups go by number and need not touch
    // a deleted node.
    const ULONG ha = a->GetHandle();

    session.DeleteNode(a);
    ASSERT_EQ(holder->pblock->Count(pn_nodes), 2);  // nulled in place, not removed
    EXPECT_EQ(holder->pblock->GetINode(pn_nodes, 0, 0), nullptr);
    EXPECT_EQ(holder->pblock->GetINode(pn_nodes, 0, 1), b);
    EXPECT_EQ(session.Core().GetINodeByHandle(ha), nullptr);

    ASSERT_TRUE(session.Undo());
    // Undo has to bring back the same node object, not an equal one, since the result is compared
    // with the old pointer.
    EXPECT_EQ(session.Core().GetINodeByHandle(ha), a);
    EXPECT_EQ(holder->pblock->GetINode(pn_nodes, 0, 0), a);
    EXPECT_TRUE(a->DependsOn(holder->pblock));  // the reference is back, not just the pointer

    ASSERT_TRUE(session.Redo());
    EXPECT_EQ(holder->pblock->GetINode(pn_nodes, 0, 0), nullptr);
    EXPECT_EQ(session.Core().GetINodeByHandle(ha), nullptr);
}

TEST_F(SceneUndo, DeletingTheHoldersNodeFreesItsObjectAndBlock) {
    INode* holderNode = session.CreateByScript(&holderDesc);
    // Both handles are read before the deletion, because the object and block pointers must not be
    // followed afterwards; looking up a handle can answer null instead.
    const AnimHandle hObj = Animatable::GetHandleByAnim(holderNode->GetObjectRef());
    const AnimHandle hBlock = Animatable::GetHandleByAnim(static_cast<Holder*>(holderNode->GetObjectRef())->pblock);
    session.DeleteNode(holderNode, /*undoable=*/false);
    EXPECT_EQ(Animatable::GetAnimByHandle(hObj), nullptr);
    EXPECT_EQ(Animatable::GetAnimByHandle(hBlock), nullptr);
}

}  // namespace
