// Test support for the simulator: a private configuration and database per
// test, the console run as a separate process, and answers read back.
#pragma once

#include <json/value.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "TestFiles.h"

namespace tavo::simulator_test {

inline constexpr const char* kDevKey = "A7C3E19B5D28F04A6B9E3C71D5F0824E";
// A second terminal of the same merchant, with a key of its own.
inline constexpr const char* kOtherTerminal = "95007269";
inline constexpr const char* kOtherDevKey = "0F1E2D3C4B5A69788796A5B4C3D2E1F0";

struct SimulatorTimings {
    std::int64_t customerPayDelayMs = 3600000;
    std::int64_t confirmationDelayMs = 3600000;
    std::int64_t timeoutSettleDelayMs = 3600000;
    std::int64_t syncWaitMs = 20000;
    std::int64_t syncPollMs = 5;
};

struct ConsoleRun {
    int status = -1;
    std::string out;
    std::string err;
    // The output box after each press, parsed; null where it is not JSON.
    std::vector<Json::Value> answers;
    std::vector<std::string> boxes;
};

class SimulatorFixture {
  public:
    explicit SimulatorFixture(const SimulatorTimings& timings = {});

    // Rewrites the configuration with other delays.
    void writeConfig(const SimulatorTimings& timings);

    [[nodiscard]] std::filesystem::path database() const { return m_folder.path() / "sim.db"; }
    [[nodiscard]] std::filesystem::path config() const {
        return m_folder.path() / "simulator.json";
    }
    [[nodiscard]] const test_support::TemporaryFolder& folder() const { return m_folder; }

    // Variables for the console process beyond the fixture's own.
    std::map<std::string, std::string> environment;

    // tavoRelixCli with these arguments, in a process of its own.
    [[nodiscard]] ConsoleRun console(const std::vector<std::string>& args) const;

    // Counts rows with SQL that has no parameters, on the fixture's database.
    [[nodiscard]] std::int64_t count(const std::string& sql) const;

    // Points this process's simulator at the fixture (for in-process calls).
    void useInThisProcess() const;

  private:
    test_support::TemporaryFolder m_folder;
};

// The UTF-8 JSON value of an output box, or null.
Json::Value ParseBox(const std::string& utf8);

}  // namespace tavo::simulator_test
