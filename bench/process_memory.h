#pragma once
// The process's own memory figures as the kernel reports them, for the benchmarks that state RSS.

#include <cstring>
#include <fstream>
#include <string>

// A "VmRSS:"-style field of /proc/self/status in kB (0 where there is none).
inline long StatusKb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    std::size_t n = std::strlen(field);
    while (std::getline(status, line)) {
        if (line.compare(0, n, field) == 0) {
            return std::stol(line.substr(n + 1));
        }
    }
    return 0;
}
