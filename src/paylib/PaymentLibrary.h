// The payment library as the commands see it: one call per text width. The
// loaded library, a test double or a host in another process can stand here.
#pragma once

#include <string>

#include "EntryPoints.h"

namespace tavo::paylib {

template <typename Char>
struct EntryAnswer {
    // Set when the entry could not be called at all, or its call failed: UTF-8
    // text that names the library, the entry, its ordinal and the reason.
    std::string unavailable;
    // The entry's zero-terminated answer, owned by the library and valid until
    // the next call; null when the entry returned no text.
    const Char* text = nullptr;
    // Set when the call did not come back: what happened to the library, in
    // words ("segmentation fault", a time-out); unavailable then holds the
    // output box's line.
    std::string fault{};
    // Set when the library's host had ended on its own since the call before,
    // so that this call went to a host started anew: what happened, in words
    // ("the library's host ended between calls, after getVersion answered:
    // segmentation fault"). The call itself is told by the members above.
    std::string endedBefore{};

    [[nodiscard]] bool called() const { return unavailable.empty(); }
};

using WideAnswer = EntryAnswer<WideChar>;
using NarrowAnswer = EntryAnswer<char>;

class PaymentLibrary {
  public:
    virtual ~PaymentLibrary() = default;
    // Calls a UTF-16 entry; request is null for getVersion.
    virtual WideAnswer callWide(Entry entry, const WideChar* request) = 0;
    // Calls a narrow entry; request is null for getVersionA.
    virtual NarrowAnswer callNarrow(Entry entry, const char* request) = 0;
    // The caller is done with the last answer's text before the next call. A
    // library's own storage stays as it is; a copy kept only to stand in for
    // it (the host's answer, which may be hundreds of megabytes) is let go.
    virtual void releaseLastAnswer() {}
};

}  // namespace tavo::paylib
