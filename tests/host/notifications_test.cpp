// System notifications: order of registration, changes during a broadcast.
#include <gtest/gtest.h>

#include <vector>

#include "notify.h"

namespace {

// OnEvent is shared, so registrations differ by the Listener address passed as their parameter; a
// listener must not move while it is registered.
struct Listener {
    Listener(int i, std::vector<int>* c) : id(i), calls(c) {}
    int id;
    std::vector<int>* calls;
    std::vector<Listener*> unregisterOnCall;  // removed when this one is called
    Listener* registerOnCall = nullptr;       // added when this one is called
    void* lastParam = nullptr;
};

// The call is logged before the registrations change, so calls shows who was reached even when a
// listener removes itself. Changes use info->intcode and so hit the very code being broadcast.
void OnEvent(void* param, NotifyInfo* info) {
    auto* l = static_cast<Listener*>(param);
    l->calls->push_back(l->id);
    l->lastParam = info->callParam;
    for (Listener* o : l->unregisterOnCall) UnRegisterNotification(OnEvent, o, info->intcode);
    if (l->registerOnCall) RegisterNotification(OnEvent, l->registerOnCall, info->intcode);
}

class Notifications : public ::testing::Test {
protected:
    // Registrations hold the addresses of listeners local to a test; left in place, they would
    // dangle in the next one.
    void TearDown() override { ClearAllNotifications(); }
    std::vector<int> calls;
};

constexpr int kCode = NOTIFY_SCENE_ADDED_NODE;

TEST_F(Notifications, ReachCallbacksInRegistrationOrderWithTheirCode) {
    Listener a{1, &calls}, b{2, &calls}, c{3, &calls};
    // b goes in before a, so the expected {2, 1} can come from registration order but not from
    // sorting by id.
    ASSERT_TRUE(RegisterNotification(OnEvent, &b, kCode));
    ASSERT_TRUE(RegisterNotification(OnEvent, &a, kCode));
    ASSERT_TRUE(RegisterNotification(OnEvent, &c, NOTIFY_SEL_NODES_POST_DELETE));
    EXPECT_FALSE(RegisterNotification(OnEvent, &a, kCode));  // the same registration twice
    int payload = 7;
    BroadcastNotification(kCode, &payload);
    EXPECT_EQ(calls, (std::vector<int>{2, 1}));
    EXPECT_EQ(a.lastParam, &payload);
    EXPECT_EQ(c.lastParam, nullptr);

    EXPECT_TRUE(UnRegisterNotification(OnEvent, &b, kCode));
    EXPECT_FALSE(UnRegisterNotification(OnEvent, &b, kCode));
    calls.clear();
    BroadcastNotification(kCode);
    EXPECT_EQ(calls, (std::vector<int>{1}));
}

TEST_F(Notifications, ToleratesUnregisteringDuringABroadcast) {
    Listener a{1, &calls}, b{2, &calls}, c{3, &calls}, d{4, &calls};
    // Removing a must not make the broadcast skip b, which follows it, and c must not be called
    // though it was registered at the start.
    a.unregisterOnCall = {&a, &c};  // itself and one not yet called
    for (Listener* l : {&a, &b, &c, &d}) RegisterNotification(OnEvent, l, kCode);
    BroadcastNotification(kCode);
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 4}));
    calls.clear();
    BroadcastNotification(kCode);
    EXPECT_EQ(calls, (std::vector<int>{2, 4}));
    EXPECT_EQ(NumNotificationRegistrations(kCode), 2);
}

TEST_F(Notifications, RegistrationDuringABroadcastWaitsForTheNext) {
    Listener a{1, &calls}, late{9, &calls};
    // On the second broadcast a tries to register late again; being a duplicate, that is refused,
    // and late is called once.
    a.registerOnCall = &late;
    RegisterNotification(OnEvent, &a, kCode);
    BroadcastNotification(kCode);
    EXPECT_EQ(calls, (std::vector<int>{1}));
    calls.clear();
    BroadcastNotification(kCode);
    EXPECT_EQ(calls, (std::vector<int>{1, 9}));
}

TEST_F(Notifications, UnregisteringEveryCodeOfACallback) {
    Listener a{1, &calls}, b{2, &calls};
    RegisterNotification(OnEvent, &a, kCode);
    RegisterNotification(OnEvent, &a, NOTIFY_SYSTEM_PRE_RESET);
    RegisterNotification(OnEvent, &b, NOTIFY_SYSTEM_PRE_RESET);
    // Without a code the call drops a from both codes; b stays on the second one, which leaves one
    // call.
    EXPECT_TRUE(UnRegisterNotification(OnEvent, &a));
    BroadcastNotification(kCode);
    BroadcastNotification(NOTIFY_SYSTEM_PRE_RESET);
    EXPECT_EQ(calls, (std::vector<int>{2}));
}

}  // namespace
