// Node validation of the molding object's pick buttons and scripts. Until
// the listed-node and dependency tests are in place every node is accepted.
#include "object/molding_object_validator.h"

BOOL QuarnelMoldingObjectValidatorClass::Validate(PB2Value& v) {
    (void)v;
    return TRUE;
}
