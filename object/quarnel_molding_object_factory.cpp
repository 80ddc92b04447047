// Creation of molding objects for the class descriptor.
#include "plugin/quarnel_morlex.h"

// The molding object class replaces this with the construction of a
// QuarnelMoldingObject; until then the descriptor creates nothing.
Object* NewQuarnelMoldingObject(BOOL /*loading*/) { return nullptr; }
