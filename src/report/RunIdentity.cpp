// The run's identity as the reports list it.
#include "RunIdentity.h"

namespace tavo::report {

// Version answers go between the digest and isolation in the order given, each named "library."
// plus its entry; entries that repeat are all kept.
std::vector<std::pair<std::string, std::string>> IdentityProperties(const RunIdentity& identity) {
    std::vector<std::pair<std::string, std::string>> properties{
        {"library.path", identity.libraryPath},
        {"library.size",
         identity.librarySize ? std::to_string(*identity.librarySize) : std::string("unknown")},
        {"library.sha256", identity.librarySha256.value_or("unknown")},
    };
    for (const VersionAnswer& version : identity.versionAnswers)
        properties.emplace_back("library." + version.entry, version.answer);
    properties.emplace_back("isolation", identity.isolation);
    properties.emplace_back("runner", identity.runner);
    return properties;
}

}  // namespace tavo::report
