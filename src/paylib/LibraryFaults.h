// What a library fault is called: the words for the way a host process ended
// (a signal, a Windows exception code, an exit), and the output box's line
// for a call that did not come back.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "EntryPoints.h"

namespace tavo::paylib {

enum class EndKind { Exited, Signalled };

// How a process ended: its exit status (on Windows the exit code, which is
// the exception code after a crash), or the signal that ended it.
struct ProcessEnd {
    EndKind kind = EndKind::Exited;
    std::uint32_t code = 0;
};

// "segmentation fault", "access violation", "the library ended the process
// with status 0" and the like.
std::string DescribeProcessEnd(const ProcessEnd& end);

// The words for a call that ran past the time allowed.
std::string DescribeTimeOut(std::chrono::seconds allowed);

// The words for a C++ exception that left the entry.
std::string DescribeException(const char* what);

// The output box's line: the entry, its ordinal, what happened and how long
// the call had run.
std::string FaultLine(Entry entry, const std::string& words, std::chrono::microseconds ran);

}  // namespace tavo::paylib
