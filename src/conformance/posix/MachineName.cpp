// The host name, as gethostname gives it.
#include <unistd.h>

#include <array>

#include "RunFacts.h"

namespace tavo::conformance {

std::string MachineName() {
    std::array<char, 256> name{};
    if (gethostname(name.data(), name.size() - 1) != 0 || name[0] == '\0') return "unknown";
    return name.data();
}

}  // namespace tavo::conformance
