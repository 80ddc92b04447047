// Function publishing: interfaces that the script engine and the macro
// recorder can call by name. This header holds the interface bases that the
// class descriptors keep; the descriptors of the functions build on them.
#pragma once
#include "baseinterface.h"

class FPInterface : public BaseInterface {
public:
    ~FPInterface() override = default;
};

class FPMixinInterface : public FPInterface {
public:
    ~FPMixinInterface() override = default;
};
