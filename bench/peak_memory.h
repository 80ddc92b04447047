// Peak and current resident memory of the process (Linux), for benchmarks
// that report what a build needs at its peak.
#pragma once
#include <cstring>
#include <fstream>
#include <string>

// Resets the peak resident figure to the current one.
inline void ResetPeakRss() {
    std::ofstream f("/proc/self/clear_refs");
    f << "5";
}
// A memory figure of /proc/self/status ("VmHWM:", "VmRSS:") in bytes.
inline size_t StatusBytes(const char* key) {
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind(key, 0) == 0) return (size_t)std::stoull(line.substr(std::strlen(key))) * 1024;
    return 0;
}
inline size_t PeakRss() { return StatusBytes("VmHWM:"); }
inline size_t CurrentRss() { return StatusBytes("VmRSS:"); }
