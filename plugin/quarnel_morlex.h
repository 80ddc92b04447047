// What the module offers to the rest of the plug-in: its instance handle,
// the string loader, the class descriptor and the identities of the molding
// object class and its interfaces.
#pragma once
#include "max.h"
#include "plugapi.h"

class Object;

// The molding object's class and the "QuarnelMoldingObjectOps" interface.
#define QUARNEL_MOLDING_OBJECT_CLASS_ID Class_ID(0x82E71661, 0x787F389B)
#define QUARNEL_MOLDING_OPS_INTERFACE_ID Interface_ID(0x9FDF4A26, 0x630D03D3)

// The module's own handle, stored by DllMain on process attach; null before.
extern HINSTANCE hInstance;

// Loads string resource id into the module's one string buffer (256 wide
// characters, terminator included) and answers the buffer; null before
// DllMain has stored the instance handle or for a missing string. Every
// call overwrites the buffer: a caller that needs the text after its next
// call copies it first.
const MCHAR* GetString(int id);

// The one class descriptor of the module (QuarnelMoldingObjectClassDesc).
ClassDesc2* GetQuarnelMoldingObjectDesc();

// Allocates and constructs a new molding object (defined with the object
// class). loading is the descriptor's Create argument.
Object* NewQuarnelMoldingObject(BOOL loading);
