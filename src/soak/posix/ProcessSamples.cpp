// A process's figures from Linux's /proc: status for memory and threads,
// the fd folder for open descriptors.
#include <dirent.h>

#include <fstream>
#include <string>

#include "ProcessSample.h"

namespace tavo::soak {

namespace {

// "VmRSS:\t    1234 kB" as bytes.
std::uint64_t KibibytesOf(const std::string& line) {
    const auto digits = line.find_first_of("0123456789");
    if (digits == std::string::npos) return 0;
    return std::stoull(line.substr(digits)) * 1024;
}

// The number after "Threads:".
std::uint64_t CountOf(const std::string& line) {
    const auto digits = line.find_first_of("0123456789");
    return digits == std::string::npos ? 0 : std::stoull(line.substr(digits));
}

// Entries of /proc/PID/fd; the folder's own descriptor is among them when
// the process reads itself.
std::optional<std::uint64_t> CountDescriptors(const std::string& folder) {
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return std::nullopt;
    std::uint64_t count = 0;
    while (const dirent* entry = readdir(dir)) {
        if (entry->d_name[0] != '.') ++count;
    }
    closedir(dir);
    return count;
}

std::optional<ProcessSample> Sample(const std::string& proc, bool self) {
    std::ifstream status(proc + "/status");
    if (!status) return std::nullopt;
    ProcessSample sample;
    std::uint64_t anonymous = 0;
    std::uint64_t swapped = 0;
    bool sawThreads = false;
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmRSS:")) {
            sample.residentBytes = KibibytesOf(line);
        } else if (line.starts_with("RssAnon:")) {
            anonymous = KibibytesOf(line);
        } else if (line.starts_with("VmSwap:")) {
            swapped = KibibytesOf(line);
        } else if (line.starts_with("Threads:")) {
            sample.threads = CountOf(line);
            sawThreads = true;
        }
    }
    // A process that has ended but not been reaped keeps a status without
    // memory or threads: it is no sample.
    if (!sawThreads) return std::nullopt;
    sample.privateBytes = anonymous + swapped;
    const auto descriptors = CountDescriptors(proc + "/fd");
    if (!descriptors) return std::nullopt;
    sample.handles = *descriptors - (self && *descriptors > 0 ? 1 : 0);
    return sample;
}

}  // namespace

std::optional<ProcessSample> SampleProcess(long long processId) {
    return Sample("/proc/" + std::to_string(processId), false);
}

std::optional<ProcessSample> SampleThisProcess() { return Sample("/proc/self", true); }

}  // namespace tavo::soak
