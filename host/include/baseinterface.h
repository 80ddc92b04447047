// The base of every interface an animatable or the core hands out by ID.
#pragma once
#include "maxheap.h"
#include "maxtypes.h"

class BaseInterface : public MaxHeapOperators {
public:
    virtual ~BaseInterface() = default;
    // The identity of this interface; answers an all-zero ID unless overridden.
    virtual Interface_ID GetID() { return Interface_ID(0, 0); }
    // Interfaces can hand out further interfaces.
    virtual BaseInterface* GetInterface(Interface_ID) { return nullptr; }
    // Called when the owner no longer needs the interface.
    virtual void DeleteInterface() {}
};
