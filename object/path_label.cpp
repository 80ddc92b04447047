// The path label of the Params rollout; there is nothing to refresh while
// the rollout does not exist.
#include "object/quarnel_molding_object.h"

void QuarnelMoldingObject::UpdatePathLabel() {}
