// The combined material. Until it is built, rows keep empty material-ID
// remap tables, so every face keeps the material ID its source gave it.
#include "object/quarnel_molding_object.h"

void QuarnelMoldingObject::BuildMultiMaterial() {}
