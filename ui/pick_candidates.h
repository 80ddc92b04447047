// Which nodes the pick modes and the select-by-name dialog offer, and the
// undo bracket of one pick.
#pragma once
#include "inode.h"

class QuarnelMoldingObject;

// Whether node is an entry of obj's "NodeList".
bool IsListedSource(QuarnelMoldingObject* obj, INode* node);
// Whether node depends on obj (the dependency test through obj's dependents).
bool DependsOnObject(QuarnelMoldingObject* obj, INode* node);

// One undo record of a pick or a select by name: opened, then accepted
// with the "add sources" label, or cancelled.
void BeginPickHold();
void AcceptPickHold();
void CancelPickHold();
