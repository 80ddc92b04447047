// The node validator of the molding object: it decides which nodes the pick
// buttons and scripts may put into "NodeList" and "Surface". It points back
// at its object.
#pragma once
#include "iparamb2.h"

class QuarnelMoldingObject;

class QuarnelMoldingObjectValidatorClass : public PBValidator {
public:
    QuarnelMoldingObject* Object = nullptr;
    BOOL Validate(PB2Value& v) override;
};
