// The simulator's configuration of any bytes: read, or refused with a
// sentence naming the file. What is read holds its delays within their
// ranges, and each terminal (the one a look-up finds for its ids) is
// accepted with its own device key and refused with another.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "InputFile.h"
#include "SimulatorConfig.h"
#include "SystemText.h"

namespace {

using namespace tavo::simulator;

void Fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

bool InDay(std::int64_t ms) { return ms >= 0 && ms <= 24LL * 3600 * 1000; }

// Whether candidate is the last of its kind with its id, which is the one
// the simulator's look-up takes.
template <typename List, typename Id>
bool LastWithId(const List& list, std::size_t candidate, Id id) {
    for (std::size_t i = candidate + 1; i < list.size(); ++i) {
        if (id(list[i]) == id(list[candidate])) return false;
    }
    return true;
}

void CheckConfig(const SimulatorConfig& config) {
    const Timings& t = config.timings;
    if (!InDay(t.customerPayDelayMs) || !InDay(t.confirmationDelayMs) ||
        !InDay(t.timeoutSettleDelayMs) || !InDay(t.syncWaitMs) || !InDay(t.syncPollMs) ||
        t.syncPollMs < 1) {
        Fail("a delay out of range was read");
    }
    if (config.maxRequestBytes < 1024 || config.maxRequestBytes > 256U * 1024 * 1024)
        Fail("a request limit out of range was read");
    const auto& institutions = config.institutions;
    for (std::size_t i = 0; i < institutions.size(); ++i) {
        if (!LastWithId(institutions, i, [](const auto& x) { return x.organizationNo; })) continue;
        const auto& merchants = institutions[i].merchants;
        for (std::size_t m = 0; m < merchants.size(); ++m) {
            if (!LastWithId(merchants, m, [](const auto& x) { return x.merchantId; })) continue;
            const MerchantConfig& merchant = merchants[m];
            if (merchant.operators.empty()) continue;
            for (std::size_t k = 0; k < merchant.terminals.size(); ++k) {
                if (!LastWithId(merchant.terminals, k, [](const auto& x) { return x.terminalId; }))
                    continue;
                const TerminalConfig& terminal = merchant.terminals[k];
                Identity identity{institutions[i].organizationNo, merchant.merchantId,
                                  terminal.terminalId, merchant.operators.back(), terminal.devKey};
                if (config.check(identity) != ResultCode::Success)
                    Fail("a terminal is refused with its own device key");
                const std::string other = terminal.devKey + "0";
                identity.devKey = other;
                if (config.check(identity) != ResultCode::DeviceKeyMismatch)
                    Fail("a terminal is accepted with another device key");
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const tavo::fuzzing::InputFile file("tavoRelixSimulator.json");
    file.write(data, size);
    std::string problem;
    const auto config = LoadSimulatorConfig(file.path(), problem);
    if (!config) {
        if (problem.find(tavo::text::PathToUtf8(file.path())) == std::string::npos) {
            std::fprintf(stderr, "a refusal that does not name the file: %s\n", problem.c_str());
            std::abort();
        }
        return 0;
    }
    CheckConfig(*config);
    return 0;
}
