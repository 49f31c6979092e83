// Faults that the host can name better than the way it ends would: a stack
// overflow, which ELF systems report as a plain segmentation fault, and an
// abort on Windows, which ends with an ordinary exit status there.
#pragma once

#include <cstdint>

namespace tavo::host {

// output: the console's stream (a descriptor, or a HANDLE on Windows). A
// note is one Fault answer written there just before the host ends.
void InstallCrashNotes(std::intptr_t output);

}  // namespace tavo::host
