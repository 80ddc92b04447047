// Creation by mouse: the first click places and resumes the object, the drag
// sizes the icon by its outline, the second click stamps the versions; an
// abort after the first click keeps the first click's icon size.
#include <gtest/gtest.h>

#include "host_core.h"
#include "maxapi.h"
#include "object/params_block.h"
#include "object/quarnel_molding_object.h"
#include "plugin/quarnel_morlex.h"
#include "session.h"

namespace {

TEST(CreationByMouse, ClicksPlaceResumeSizeAndStamp) {
    struct Case {
        Point3 drag;  // from the first click
        float iconSize;
    } cases[] = {
        {{11.837f, 0, 0}, 50.0f},        // twice the right outline
        {{0, 11.9748f, 0}, 25.0f},       // the up outline
        {{-11.92922f, 0, 0}, 50.0f},     // twice the left outline
        {{11.837f, 11.9748f, 0}, 50.0f}, // the larger extent wins
    };
    for (const Case& c : cases) {
        qnhost::Session session;
        const Point3 start(10, 20, 0);
        INode* node = session.CreateByMouse(GetQuarnelMoldingObjectDesc(), {{MOUSE_POINT, start},
                                                                            {MOUSE_MOVE, start + c.drag},
                                                                            {MOUSE_POINT, start + c.drag}});
        session.EndEdit();
        ASSERT_NE(node, nullptr);
        auto* obj = static_cast<QuarnelMoldingObject*>(node->GetObjectRef());
        EXPECT_FLOAT_EQ(obj->ParamBlock->GetFloat(pb_DummySize), c.iconSize);
        EXPECT_EQ(obj->Suspended, 0);
        EXPECT_EQ(obj->ParamBlock->GetInt(pb_DataVersion), QN_PARAMS_BLOCK_VERSION);
        EXPECT_EQ(obj->ParamBlock->GetInt(pb_ModelVersion), QN_PARAMS_BLOCK_VERSION);
        EXPECT_EQ(node->GetNodeTM(0).GetTrans(), start);
    }
}

TEST(CreationByMouse, AbortAfterTheFirstClickKeepsTheIconSize) {
    qnhost::Session session;
    auto* obj = static_cast<QuarnelMoldingObject*>(GetQuarnelMoldingObjectDesc()->Create(FALSE));
    session.CreateNode(obj, L"Obj");
    CreateMouseCallBack* cb = obj->GetCreateMouseCallBack();
    ViewExp& vpt = HostCore::Get().GetActiveViewExp();
    Matrix3 mat;
    vpt.HostSetMouseWorldPoint(Point3(1, 2, 0));
    EXPECT_EQ(cb->proc(&vpt, MOUSE_POINT, 0, 0, IPoint2(1, 2), mat), CREATE_CONTINUE);
    EXPECT_EQ(cb->proc(&vpt, MOUSE_ABORT, 1, 0, IPoint2(1, 2), mat), CREATE_ABORT);
    EXPECT_FLOAT_EQ(obj->ParamBlock->GetFloat(pb_DummySize), 50.0f);
    // A dead viewport ends the creation.
    vpt.HostSetAlive(false);
    EXPECT_EQ(cb->proc(&vpt, MOUSE_MOVE, 1, 0, IPoint2(1, 2), mat), CREATE_STOP);
    vpt.HostSetAlive(true);
}

}  // namespace
