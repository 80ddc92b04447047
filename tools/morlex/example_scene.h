// The built-in example scene (tools/morlex/examples/example.json, built into
// the driver): a closed 100 x 60 path with two rounded and three sharp
// corners, a moulding profile laid along it as one strip (the deform engine),
// 24 posts placed evenly along it (the clone engine) and panels above them,
// a whole number of stretched tiles on each side (fitted tiles).
#pragma once

namespace morlex {

extern const char* const kExampleScene;

}  // namespace morlex
