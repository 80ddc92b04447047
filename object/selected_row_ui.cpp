// Filling the proxies from the selected row. The rollups' refresh builds on
// it; until then the proxies keep what was last written to them.
#include "object/quarnel_molding_object.h"

void QuarnelMoldingObject::UpdateUIFromSelectedNode(TimeValue, bool) {}
