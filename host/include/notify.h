// System notifications: callbacks registered for a code are called, in the
// order of registration, when the host broadcasts that code. A callback may
// register or unregister callbacks (itself included) during a broadcast:
// those unregistered are not called any more, those registered are called
// from the next broadcast on.
#pragma once
#include "maxheap.h"
#include "win_types.h"

struct NotifyInfo {
    int intcode;
    void* callParam;
};

typedef void (*NOTIFYPROC)(void* param, NotifyInfo* info);

#define NOTIFY_UNITS_CHANGE             0x00000001
#define NOTIFY_TIMEUNITS_CHANGE         0x00000002
#define NOTIFY_VIEWPORT_CHANGE          0x00000003
#define NOTIFY_SPACEMODE_CHANGE         0x00000004
#define NOTIFY_SYSTEM_PRE_RESET         0x00000005
#define NOTIFY_SYSTEM_POST_RESET        0x00000006
#define NOTIFY_SYSTEM_PRE_NEW           0x00000007
#define NOTIFY_SYSTEM_POST_NEW          0x00000008
#define NOTIFY_FILE_PRE_OPEN            0x00000009
#define NOTIFY_FILE_POST_OPEN           0x0000000A
#define NOTIFY_FILE_PRE_MERGE           0x0000000B
#define NOTIFY_FILE_POST_MERGE          0x0000000C
#define NOTIFY_FILE_PRE_SAVE            0x0000000D
#define NOTIFY_FILE_POST_SAVE           0x0000000E
#define NOTIFY_FILE_OPEN_FAILED         0x0000000F
#define NOTIFY_SELECTIONSET_CHANGED     0x00000012
#define NOTIFY_PRE_RENDER               0x00000014
#define NOTIFY_POST_RENDER              0x00000015
#define NOTIFY_NODE_RENAMED             0x0000001E
#define NOTIFY_NODE_PRE_MTL             0x00000041
// A node's material was set (callParam: the node). Sent once per SetMtl.
#define NOTIFY_NODE_POST_MTL            0x00000042
// A node was added to the scene, also by undoing its deletion (callParam: the node).
#define NOTIFY_SCENE_ADDED_NODE         0x00000043
// A node is about to be deleted (callParam: the node).
#define NOTIFY_SCENE_PRE_DELETED_NODE   0x00000044
#define NOTIFY_SCENE_POST_DELETED_NODE  0x00000045
// Nodes are about to be deleted (callParam: the Tab<INode*>* of the nodes).
#define NOTIFY_SEL_NODES_PRE_DELETE     0x00000046
// The nodes announced by NOTIFY_SEL_NODES_PRE_DELETE are deleted.
#define NOTIFY_SEL_NODES_POST_DELETE    0x00000047
#define NOTIFY_SYSTEM_SHUTDOWN          0x00000049
#define NOTIFY_SYSTEM_STARTUP           0x00000050
#define NOTIFY_SYSTEM_SHUTDOWN2         0x00000052
#define NOTIFY_SCENE_PRE_UNDO           0x00000065
#define NOTIFY_SCENE_POST_UNDO          0x00000066
#define NOTIFY_SCENE_PRE_REDO           0x00000067
#define NOTIFY_SCENE_POST_REDO          0x00000068
// The plug-ins are about to be unloaded; nothing of the scene may be used after it.
#define NOTIFY_PLUGINS_PRE_SHUTDOWN     0x000000F3
#define NOTIFY_PLUGINS_PRE_UNLOAD       0x000000F4
// The scene has been brought back to a state that dependents must re-read
// (after a scene state or container was restored).
#define NOTIFY_SCENE_POST_RESTORE       0x0000010B
#define NOTIFY_INTERNAL_USE_START       0x70000000

// Registers proc with param for code; FALSE when the same registration exists.
int RegisterNotification(NOTIFYPROC proc, void* param, int code);
// Removes the registration of proc with param for code; FALSE when there is none.
int UnRegisterNotification(NOTIFYPROC proc, void* param, int code);
// Removes every registration of proc with param.
int UnRegisterNotification(NOTIFYPROC proc, void* param);
void BroadcastNotification(int code);
void BroadcastNotification(int code, void* callParam);
// Host side: removes every registration (a session reset).
void ClearAllNotifications();
// Host side: number of registrations for code (all codes with -1).
int NumNotificationRegistrations(int code = -1);
