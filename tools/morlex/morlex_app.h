// The command-line driver `morlex`: the host application's command-line
// face. It loads the plug-in module, builds a scene (the built-in example, a
// scene description, or a saved host scene), evaluates the molding object
// through the host's interfaces and writes its mesh.
//
//   morlex [SCENE.json] [-o OUT.obj] [--quality viewport|render] [--threads N] [--save FILE]
//   morlex --load FILE [-o OUT.obj] [--quality viewport|render] [--threads N] [--save FILE]
//   ... [--png VIEW.png [--view top|front|persp] [--size WxH]] [--rollups ROLLUPS.png]
//
// --rollups adds a picture of the (first) molding object's rollups, opened
// for editing with its first row selected, to the outputs of any of these.
//
// Exit status: 0 done (warnings may have been printed), 1 the module could
// not be loaded or an output could not be written, 2 bad input (a usage
// error, or a scene or source file at fault); on 1 and 2 nothing is written.
#pragma once
#include <ostream>
#include <string>
#include <vector>

namespace morlex {

// Runs the driver with the arguments after the program name; messages go to
// out (what was written) and err (errors and warnings, one line each).
// modulePath is the plug-in module to load unless --module names another.
int RunMorlex(const std::vector<std::string>& args, const std::string& modulePath, std::ostream& out,
              std::ostream& err);

}  // namespace morlex
