// Every saved fuzz input runs through its target in the ordinary test run,
// without the fuzzer: the reproducers of faults found so far
// (regressions/<target>/) and the seed corpus (corpus/<target>/). A target
// aborts on a failed check, so a regression ends the test with the input's
// name on the log.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz_support.h"

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> Inputs(const std::string& folder, const char* target) {
    std::vector<fs::path> out;
    const fs::path dir = fs::path(QN_FUZZ_DATA_DIR) / folder / target;
    if (!fs::is_directory(dir)) return out;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.is_regular_file()) out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

void Replay(const std::string& folder, size_t* count = nullptr) {
    for (const qnfuzz::Target& t : qnfuzz::kTargets) {
        for (const fs::path& file : Inputs(folder, t.name)) {
            SCOPED_TRACE(file.string());
            std::fprintf(stderr, "replaying %s\n", file.c_str());
            std::ifstream in(file, std::ios::binary);
            std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            EXPECT_EQ(t.run(bytes.data(), bytes.size()), 0);
            if (count) ++*count;
        }
    }
}

TEST(FuzzReplay, EveryReproducerRunsSoundly) {
    size_t n = 0;
    Replay("regressions", &n);
    EXPECT_GE(n, 4u);  // the scene reproducers at least
}

TEST(FuzzReplay, EverySeedRunsSoundly) { Replay("corpus"); }

TEST(FuzzReplay, EmptyAndTinyInputsRunSoundly) {
    const uint8_t bytes[] = {0xff, 0x00, 0x20, 0x80, 0x7f, 0x01, 0x21, 0xfe};
    for (const qnfuzz::Target& t : qnfuzz::kTargets)
        for (size_t n = 0; n <= sizeof bytes; ++n) EXPECT_EQ(t.run(bytes, n), 0) << t.name << " " << n;
}

}  // namespace
