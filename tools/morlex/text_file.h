// The whole text of an input file, or an InputError naming it.
#pragma once
#include <fstream>
#include <sstream>
#include <string>

#include "tools/morlex/input_error.h"

namespace morlex {

inline std::string ReadTextFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw InputError(path, "", "cannot be opened");
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) throw InputError(path, "", "cannot be read");
    return text.str();
}

}  // namespace morlex
