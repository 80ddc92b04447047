// Class descriptors and object creation: by mouse, by script, the command panel.
#include <gtest/gtest.h>

#include <vector>

#include "ifnpub.h"
#include "session.h"

namespace {

class TestObject;

// Places the object at the first click and stops at the second; records the
// state seen on each call.
class TestCreateCB : public CreateMouseCallBack {
public:
    // Defined after TestObject, because the body reads and writes that class's members and only a
    // forward declaration exists here.
    int proc(ViewExp* vpt, int msg, int point, int, IPoint2, Matrix3& mat) override;
    TestObject* obj = nullptr;
    bool abortOnMove = false;
};

class TestObject : public GeomObject {
public:
    Class_ID ClassID() override { return Class_ID(0x1234, 0x5678); }
    ObjectState Eval(TimeValue) override { return ObjectState(this); }
    // Every TestObject hands out the same static callback, so asking for it redirects cb.obj to
    // the object that asked last. Two creations running at once would record into the same object.
    CreateMouseCallBack* GetCreateMouseCallBack() override {
        cb.obj = this;
        return &cb;
    }
    void BeginEditParams(IObjParam* ip, ULONG flags, Animatable*) override {
        editFlags.push_back((int)flags);
        editIp = ip;
    }
    void EndEditParams(IObjParam*, ULONG, Animatable*) override { ++ends; }
    std::vector<int> editFlags;
    IObjParam* editIp = nullptr;
    int ends = 0;
    std::vector<int> calls;  // msg * 10 + point, with +100 while A_OBJ_CREATING is set
    Point3 lastPoint;
    static TestCreateCB cb;
};
TestCreateCB TestObject::cb;

int TestCreateCB::proc(ViewExp* vpt, int msg, int point, int, IPoint2 m, Matrix3& mat) {
    // Recorded before any return, so aborted and final calls are logged too. A first click while
    // the creating flag is set gives 2 * 10 + 0 + 100 = 120.
    obj->calls.push_back(msg * 10 + point + (obj->TestAFlag(A_OBJ_CREATING) ? 100 : 0));
    IPoint2 snapped;
    obj->lastPoint = vpt->SnapPoint(m, snapped, nullptr, 1);
    if (msg == MOUSE_ABORT || (abortOnMove && msg == MOUSE_MOVE)) return CREATE_ABORT;
    // Only the first click writes the matrix; later calls change lastPoint but leave the position
    // alone.
    if (msg == MOUSE_POINT && point == 0) mat.SetTrans(obj->lastPoint);
    if (msg == MOUSE_POINT && point == 1) return CREATE_STOP;
    return CREATE_CONTINUE;
}

class TestDesc : public ClassDesc2 {
public:
    int IsPublic() override { return TRUE; }
    void* Create(BOOL) override { return new TestObject; }
    const MCHAR* ClassName() override { return L"Test Object"; }
    const MCHAR* NonLocalizedClassName() override { return L"TestObject"; }
    SClass_ID SuperClassID() override { return GEOMOBJECT_CLASS_ID; }
    Class_ID ClassID() override { return Class_ID(0x1234, 0x5678); }
    const MCHAR* Category() override { return L"Tests"; }
};

// Carries nothing but an ID, so a test can build two distinct objects that share one.
class TestInterface : public FPInterface {
public:
    explicit TestInterface(Interface_ID id) : id_(id) {}
    Interface_ID GetID() override { return id_; }

private:
    Interface_ID id_;
};

class Creation : public ::testing::Test {
protected:
    qnhost::Session session;
    TestDesc desc;
};

TEST_F(Creation, ByMouseFlagsTheObjectWhileCreatingAndPlacesTheNode) {
    INode* node = session.CreateByMouse(&desc, {{MOUSE_POINT, Point3(3, 4, 0)},
                                                {MOUSE_MOVE, Point3(5, 4, 0)},
                                                {MOUSE_POINT, Point3(6, 4, 0)},
                                                {MOUSE_MOVE, Point3(9, 9, 0)}});  // after the stop: not sent
    ASSERT_NE(node, nullptr);
    auto* obj = static_cast<TestObject*>(node->GetObjectRef());
    // First click 120, move 131, second click 121, each with the 100 of the creating flag. A
    // fourth entry would mean the move after CREATE_STOP was still delivered.
    EXPECT_EQ(obj->calls, (std::vector<int>{120, 131, 121}));
    EXPECT_EQ(obj->lastPoint, Point3(6, 4, 0));
    EXPECT_FALSE(obj->TestAFlag(A_OBJ_CREATING));
    EXPECT_EQ(obj->editFlags, std::vector<int>{BEGIN_EDIT_CREATE});
    EXPECT_EQ(obj->editIp, GetCOREInterface());
    // The node keeps the first click at (3, 4, 0), although the last snapped point is (6, 4, 0).
    EXPECT_EQ(node->GetNodeTM(0).GetTrans(), Point3(3, 4, 0));
    EXPECT_EQ(session.EditedObject(), obj);  // still open in the panel
    // Creation leaves the edit open, so the one EndEditParams call counted below comes from this
    // explicit close.
    session.EndEdit();
    EXPECT_EQ(obj->ends, 1);
}

TEST_F(Creation, AbortDeletesTheNodeAndObject) {
    TestObject::cb.abortOnMove = true;
    INode* node = session.CreateByMouse(&desc, {{MOUSE_POINT, Point3(0, 0, 0)}, {MOUSE_MOVE, Point3(1, 0, 0)}});
    // The callback is static and outlives the test, so the switch goes back at once; left on, it
    // would abort later creations at their first move.
    TestObject::cb.abortOnMove = false;
    EXPECT_EQ(node, nullptr);
    EXPECT_TRUE(session.Nodes().empty());
    // The object is gone by now, so the test asks the session rather than reading the object's own
    // records.
    EXPECT_EQ(session.EditedObject(), nullptr);
}

TEST_F(Creation, ByScriptNeitherFlagsNorOpensTheObject) {
    INode* node = session.CreateByScript(&desc, L"scripted");
    ASSERT_NE(node, nullptr);
    auto* obj = static_cast<TestObject*>(node->GetObjectRef());
    EXPECT_TRUE(obj->calls.empty());
    EXPECT_TRUE(obj->editFlags.empty());
    EXPECT_FALSE(obj->TestAFlag(A_OBJ_CREATING));
    EXPECT_EQ(MSTR(node->GetName()), MSTR(L"scripted"));
}

TEST_F(Creation, DescriptorKeepsEachInterfaceOnceAndTheEditedObject) {
    // Four additions leave two interfaces: a repeated pointer and a different object with an equal
    // ID both count as duplicates. Valid indexes are then 0 and 1, and index 2 yields null.
    TestInterface a(Interface_ID(1, 2)), sameId(Interface_ID(1, 2)), b(Interface_ID(3, 4));
    desc.AddInterface(&a);
    desc.AddInterface(&a);
    desc.AddInterface(&sameId);
    desc.AddInterface(&b);
    EXPECT_EQ(desc.NumInterfaces(), 2);
    EXPECT_EQ(desc.GetInterface(Interface_ID(3, 4)), &b);
    EXPECT_EQ(desc.GetInterface(Interface_ID(9, 9)), nullptr);
    EXPECT_EQ(desc.GetInterfaceAt(2), nullptr);

    TestObject obj;
    desc.BeginEditParams(&session.Core(), &obj, 0, nullptr);
    EXPECT_EQ(desc.GetEditObject(), &obj);
    // The descriptor holds a plain pointer to a local object, so the edit must end before obj goes
    // out of scope.
    desc.EndEditParams(&session.Core(), &obj, 0, nullptr);
    EXPECT_EQ(desc.GetEditObject(), nullptr);
}

}  // namespace
