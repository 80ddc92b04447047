// Runs of the command-line driver in a fresh temporary folder, with the
// built plug-in module.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/morlex/morlex_app.h"

namespace morlextest {

struct RunResult {
    int status = -1;
    std::string out, err;
};

class Folder {
public:
    Folder() {
        // One counter shared by every Folder in the process; with the process ID in the name,
        // folders alive together stay apart, as do test processes running side by side. The first
        // two in a process end in _0 and _1.
        static int serial = 0;
        dir_ = std::filesystem::temp_directory_path() /
               ("morlex_test_" + std::to_string(::getpid()) + "_" + std::to_string(serial++));
        std::filesystem::create_directories(dir_);
    }
    ~Folder() {
        // The error_code overload reports failure without throwing; an exception leaving a
        // destructor would end the whole test run.
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    std::string Write(const std::string& name, const std::string& text) const {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the path is returned. Binary mode keeps line ends as given.
        std::ofstream(Path(name), std::ios::binary) << text;
        return Path(name);
    }
    bool Exists(const std::string& name) const { return std::filesystem::exists(dir_ / name); }
    std::string Read(const std::string& name) const {
        std::ifstream in(Path(name), std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The names of the files the folder holds.
    std::vector<std::string> Files() const {
        std::vector<std::string> out;
        // Not recursive, and in no defined order, so compare the count or emptiness.
        for (const auto& e : std::filesystem::directory_iterator(dir_)) out.push_back(e.path().filename().string());
        return out;
    }

private:
    std::filesystem::path dir_;
};

inline RunResult Run(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    RunResult r;
    r.status = morlex::RunMorlex(args, QN_MODULE_PATH, out, err);
    r.out = out.str();
    r.err = err.str();
    return r;
}

}  // namespace morlextest
