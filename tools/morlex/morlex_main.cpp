// morlex: builds a molding scene through the plug-in module and writes its
// mesh (see morlex_app.h). The module is looked for beside the executable.
#include <filesystem>
#include <iostream>

#include "tools/morlex/morlex_app.h"

int main(int argc, char** argv) {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    const std::filesystem::path dir = ec ? std::filesystem::path(argv[0]).parent_path() : self.parent_path();
    const std::vector<std::string> args(argv + 1, argv + argc);
    return morlex::RunMorlex(args, (dir / "QuarnelMorlex.dlo").string(), std::cout, std::cerr);
}
