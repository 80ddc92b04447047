// The host's own chunks for its built-in classes in scene files, and their
// class descriptors (so that loading can create them by class ID).
#pragma once
#include "ioapi.h"
#include "ref.h"

namespace qnhost {

// Registers the descriptors of the host's built-in classes with the class
// directory (once).
void RegisterBuiltinClasses();

// Writes / reads the maker's data when its class is one the host saves
// itself. Save answers IO_END for a maker that is not such a class (the
// scene file then calls the maker's own Save); Load answers IO_END likewise.
IOResult SaveBuiltin(ReferenceMaker* m, ISave* isave);
IOResult LoadBuiltin(ReferenceMaker* m, ILoad* iload);

}  // namespace qnhost
