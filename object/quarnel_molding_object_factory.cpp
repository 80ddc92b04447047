// Creation of molding objects for the class descriptor. A loaded object and
// a new one are constructed alike; the scene supplies a loaded one's values.
#include "object/quarnel_molding_object.h"
#include "plugin/quarnel_morlex.h"

Object* NewQuarnelMoldingObject(BOOL /*loading*/) { return new QuarnelMoldingObject(); }
