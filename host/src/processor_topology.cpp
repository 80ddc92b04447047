// Reads the processor topology from /sys/devices/system/cpu.
#include "processor_topology.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>

namespace qnhost_topology {
namespace {

// Builds processor records in the Windows layout from Linux sysfs, or makes them up for a forced
// core count. Records is the entry point: MachineRecords lists the online CPUs, reads each one's
// package and core number, and groups them into masks. Either way the core records come first,
// then one NUMA node, then the packages. ReadInt leaves its output alone on failure, so callers
// can preset a fallback.
bool ReadInt(const std::string& path, long& out) {
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f) return false;
    long v = 0;
    bool ok = std::fscanf(f, "%ld", &v) == 1;
    std::fclose(f);
    if (ok) out = v;
    return ok;
}

// Parses a CPU list such as "0-3,8,10-11".
std::vector<int> ParseList(const std::string& text) {
    std::vector<int> out;
    const char* p = text.c_str();
    while (*p) {
        char* end = nullptr;
        long a = std::strtol(p, &end, 10);
        // Text that is not a number ends the parse, and the CPUs found so far are kept.
        if (end == p) break;
        long b = a;
        p = end;
        if (*p == '-') {
            b = std::strtol(p + 1, &end, 10);
            if (end == p + 1) break;
            p = end;
        }
        // Guard against absurd ranges in a damaged file.
        if (a < 0 || b < a || b - a > 65536) break;
        for (long i = a; i <= b; ++i) out.push_back((int)i);
        while (*p == ',' || *p == '\n' || *p == ' ') ++p;
    }
    return out;
}

std::vector<int> OnlineCpus() {
    std::vector<int> cpus;
    if (FILE* f = std::fopen("/sys/devices/system/cpu/online", "r")) {
        char buf[4096] = {0};
        size_t n = std::fread(buf, 1, sizeof(buf) - 1, f);
        std::fclose(f);
        buf[n] = 0;
        cpus = ParseList(buf);
    }
    // If the list is missing or unreadable, CPUs are numbered from 0 by the system's count, with
    // at least one, so the result is not empty.
    if (cpus.empty()) {
        long n = sysconf(_SC_NPROCESSORS_ONLN);
        for (long i = 0; i < std::max(n, 1L); ++i) cpus.push_back((int)i);
    }
    return cpus;
}

// A CPU number beyond the mask width gives 0, since shifting by the width or more is undefined.
// With a 64-bit mask, CPU 63 is the last one that gets a bit.
ULONG_PTR Bit(int cpu) {
    return cpu >= 0 && cpu < (int)(sizeof(ULONG_PTR) * 8) ? (ULONG_PTR)1 << cpu : 0;
}

SYSTEM_LOGICAL_PROCESSOR_INFORMATION Record(LOGICAL_PROCESSOR_RELATIONSHIP rel, ULONG_PTR mask) {
    SYSTEM_LOGICAL_PROCESSOR_INFORMATION r;
    std::memset(&r, 0, sizeof(r));
    r.ProcessorMask = mask;
    r.Relationship = rel;
    return r;
}

std::vector<SYSTEM_LOGICAL_PROCESSOR_INFORMATION> MachineRecords() {
    const std::vector<int> cpus = OnlineCpus();
    // (package, core) -> logical processors, in first-seen order.
    std::map<std::pair<long, long>, std::vector<int>> cores;
    std::vector<std::pair<long, long>> order;
    std::map<long, ULONG_PTR> packages;
    for (int cpu : cpus) {
        std::string dir = "/sys/devices/system/cpu/cpu" + std::to_string(cpu) + "/topology/";
        // A CPU whose files cannot be read counts as a core of its own in package 0.
        long pkg = 0, core = cpu;
        if (!ReadInt(dir + "physical_package_id", pkg)) pkg = 0;
        if (!ReadInt(dir + "core_id", core)) core = cpu;
        auto key = std::make_pair(pkg, core);
        auto it = cores.find(key);
        if (it == cores.end()) {
            // The map sorts its keys, so order keeps the sequence in which cores were first seen.
            // If CPUs 0 to 3 report cores 0, 1, 0, 1 in one package, two core records result, with
            // masks 0x5 and 0xA.
            order.push_back(key);
            cores[key].push_back(cpu);
        } else {
            it->second.push_back(cpu);
        }
        packages[pkg] |= Bit(cpu);
    }
    std::vector<SYSTEM_LOGICAL_PROCESSOR_INFORMATION> out;
    ULONG_PTR all = 0;
    for (const auto& key : order) {
        const std::vector<int>& logical = cores[key];
        ULONG_PTR mask = 0;
        for (int cpu : logical) mask |= Bit(cpu);
        auto r = Record(RelationProcessorCore, mask);
        // Set to 1 when several logical processors share the core.
        r.ProcessorCore.Flags = logical.size() > 1 ? 1 : 0;
        out.push_back(r);
        all |= mask;
    }
    auto numa = Record(RelationNumaNode, all);
    numa.NumaNode.NodeNumber = 0;
    out.push_back(numa);
    for (const auto& [pkg, mask] : packages) {
        (void)pkg;
        out.push_back(Record(RelationProcessorPackage, mask));
    }
    return out;
}

}  // namespace

std::vector<SYSTEM_LOGICAL_PROCESSOR_INFORMATION> Records(int forcedCores) {
    if (forcedCores <= 0) {
        // The machine is read once, on the first such call; CPUs that go on or off line later do
        // not show.
        static const std::vector<SYSTEM_LOGICAL_PROCESSOR_INFORMATION> machine = MachineRecords();
        return machine;
    }
    std::vector<SYSTEM_LOGICAL_PROCESSOR_INFORMATION> out;
    // Two more than the cores, for the NUMA node and the package record.
    out.reserve((size_t)forcedCores + 2);
    ULONG_PTR all = 0;
    for (int i = 0; i < forcedCores; ++i) {
        out.push_back(Record(RelationProcessorCore, Bit(i)));
        all |= Bit(i);
    }
    out.push_back(Record(RelationNumaNode, all));
    out.push_back(Record(RelationProcessorPackage, all));
    return out;
}

}  // namespace qnhost_topology
