// The simulator's configuration: the institutions, merchants, terminals and
// operators that it accepts, each terminal's device key, and the delays of
// the simulated customer. Read from a JSON file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ResultCodes.h"

namespace tavo::simulator {

struct TerminalConfig {
    std::string terminalId;
    std::string devKey;  // a secret: compared, never shown
};

struct MerchantConfig {
    std::string merchantId;
    std::string name;  // UTF-8
    std::vector<std::string> operators;
    std::vector<TerminalConfig> terminals;
};

struct InstitutionConfig {
    std::string organizationNo;
    std::vector<MerchantConfig> merchants;
};

struct Timings {
    std::int64_t customerPayDelayMs = 5000;    // customer-scan: until the customer pays
    std::int64_t confirmationDelayMs = 8000;   // merchant-scan: until the customer confirms
    std::int64_t timeoutSettleDelayMs = 8000;  // after a time-out: until the order is paid
    std::int64_t syncWaitMs = 15000;           // the longest a SyncA entry waits
    std::int64_t syncPollMs = 100;             // how often a waiting entry looks again
};

struct Identity {
    std::string_view organizationNo;
    std::string_view merchantId;
    std::string_view terminalId;
    std::string_view operId;
    std::string_view devKey;
};

class SimulatorConfig {
  public:
    std::vector<InstitutionConfig> institutions;
    Timings timings;
    std::size_t maxRequestBytes = 1024 * 1024;

    // Success, or the first of the 4xxx codes that the identity fails: the
    // institution, merchant, terminal, operator, then the device key.
    [[nodiscard]] ResultCode check(const Identity& identity) const;
};

// Reads the file. On failure gives nothing and sets problem to a sentence
// naming the file and what is wrong with it (never a device key).
std::optional<SimulatorConfig> LoadSimulatorConfig(const std::filesystem::path& path,
                                                   std::string& problem);

// TAVORELIX_SIM_CONFIG when set, else ConfigPathOfLibraryIn(this library's folder).
std::filesystem::path ConfigPathFromEnvironment();

// tavoRelixSimulator.json beside a library in libraryFolder when it is there
// (a build tree, the Windows zip), else in the installation's settings folder
// given relative to libraryFolder (../../../etc/tavoRelixTester for the
// library in /usr/lib/tavoRelixTester); installedFolder empty: beside only.
std::filesystem::path ConfigPathOfLibraryIn(const std::filesystem::path& libraryFolder,
                                            const std::filesystem::path& installedFolder);

}  // namespace tavo::simulator
