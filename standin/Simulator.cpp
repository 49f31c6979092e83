// The process's platform and the dispatch from entry to operation.
#include "Simulator.h"

#include <memory>
#include <mutex>
#include <new>

#include "Database.h"
#include "Environment.h"
#include "PaymentPlatform.h"
#include "Refusal.h"
#include "SystemText.h"

#ifndef TAVO_SIMULATOR_VERSION
// Used only when the build defines no version; VersionDocument reports it.
#define TAVO_SIMULATOR_VERSION "0.0.0"
#endif

namespace tavo::simulator {

namespace {

using paylib::Entry;

// The settings the cached platform was made from, so a later call can tell whether it still fits
// the environment.
struct Current {
    std::string databasePath;
    std::filesystem::path configPath;
    std::shared_ptr<PaymentPlatform> platform;
};

SimClock& ProcessClock() {
    static SystemSimClock clock;
    return clock;
}

std::filesystem::path UserDataFolder() {
#if defined(_WIN32)
    return PathFromEnvironment("LOCALAPPDATA").value_or(std::filesystem::path("."));
#else
    const auto data = PathFromEnvironment("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored; the chain falls to HOME/.local/share, then to the
    // working folder.
    if (data && data->is_absolute()) return *data;
    if (const auto home = PathFromEnvironment("HOME")) return *home / ".local" / "share";
    return std::filesystem::path(".");
#endif
}

// The platform for the current settings. Throws Refusal when it cannot be made.
std::shared_ptr<PaymentPlatform> CurrentPlatform() {
    // The clock first, so that it is destroyed after the platforms that use it.
    SimClock& clock = ProcessClock();
    static std::mutex mutex;
    static Current current;
    // Both paths are read from the environment on every call, so changing a variable takes effect
    // on the next request without a restart.
    const std::string databasePath = DatabasePathFromEnvironment();
    const std::filesystem::path configPath = ConfigPathFromEnvironment();
    std::lock_guard lock(mutex);
    if (current.platform && current.databasePath == databasePath &&
        current.configPath == configPath) {
        // Callers share ownership, so a platform in use by one thread stays alive when another
        // thread replaces it here.
        return current.platform;
    }
    std::string problem;
    auto config = LoadSimulatorConfig(configPath, problem);
    if (!config) throw Refusal(ResultCode::SimulatorUnavailable, problem);
    // ":memory:" names no file, so there is no folder to create.
    if (databasePath != ":memory:") {
        std::error_code error;
        const auto folder = text::PathFromUtf8(databasePath).parent_path();
        // The error_code form throws nothing; a failure here is left for opening the store to
        // meet.
        if (!folder.empty()) std::filesystem::create_directories(folder, error);
    }
    std::unique_ptr<OrderStore> store;
    try {
        store = std::make_unique<OrderStore>(databasePath);
    } catch (const DatabaseError& error) {
        throw Refusal(ResultCode::SimulatorUnavailable, error.what());
    }
    // current changes only after the configuration and the store both succeeded; after a failure
    // the old paths still differ from the new ones, so the next call tries again.
    current = {databasePath, configPath,
               std::make_shared<PaymentPlatform>(*std::move(config), std::move(store), clock)};
    return current.platform;
}

// Plain pay entries answer at once and the SyncA pay entries wait until the order settles; every
// variant of query, refund and revoke shares one operation. The version entries leave the switch
// and get the version document in their own text width.
AnswerDocument Dispatch(Entry entry, PaymentPlatform& platform, const IncomingRequest& request) {
    switch (entry) {
        case Entry::merchantScanPay:
            return platform.merchantScanPay(request, Waiting::AnswerAtOnce);
        case Entry::merchantScanPaySyncA:
            return platform.merchantScanPay(request, Waiting::UntilSettled);
        case Entry::customerScanPay:
        case Entry::customerScanPayA:
            return platform.customerScanPay(request, Waiting::AnswerAtOnce);
        case Entry::customerScanPaySyncA:
            return platform.customerScanPay(request, Waiting::UntilSettled);
        case Entry::orderQuery:
        case Entry::orderQueryA:
        case Entry::orderQuerySyncA:
            return platform.orderQuery(request);
        case Entry::Refund:
        case Entry::RefundSyncA:
            return platform.refund(request);
        case Entry::revoke:
        case Entry::revokeA:
        case Entry::revokeSyncA:
            return platform.revoke(request);
        case Entry::getVersion:
        case Entry::getVersionA:
            break;
    }
    return VersionDocument(paylib::InfoOf(entry).width);
}

AnswerDocument Failure(ResultCode code, std::string_view detail) {
    AnswerDocument answer = AnswerDocument::Result(code, detail);
    // Failures carry a "time" member too, taken from the same clock as the platform's.
    answer.root()["time"] = LocalTimeText(ProcessClock().nowMs());
    return answer;
}

}  // namespace

std::string DatabasePathFromEnvironment() {
    // A set variable wins as it stands, even when relative.
    if (const auto configured = PathFromEnvironment("TAVORELIX_SIM_DB"))
        return text::PathToUtf8(*configured);
    return text::PathToUtf8(UserDataFolder() / "tavoRelixTester" / "simulator.db");
}

AnswerDocument VersionDocument(paylib::TextWidth width) {
    AnswerDocument answer;
    Json::Value& root = answer.root();
    root["name"] = "tavoRelix payment platform simulator";
    root["version"] = TAVO_SIMULATOR_VERSION;
    root["description"] =
        "模拟支付平台，订单保存在本机 / a simulated payment platform; orders stay on this machine";
    root["schemaVersion"] = std::to_string(OrderStore::kSchemaVersion);
    root["textWidth"] = width == paylib::TextWidth::Utf16 ? "UTF-16" : "code page 936";
    return answer;
}

AnswerDocument Simulate(Entry entry, const RequestReader& readRequest) {
    try {
        const std::shared_ptr<PaymentPlatform> platform = CurrentPlatform();
        // The request is read only once a platform exists, because its length limit comes from the
        // configuration; a settings failure answers without reading the request.
        const IncomingRequest request = readRequest(platform->config().maxRequestBytes);
        return Dispatch(entry, *platform, request);
    } catch (const Refusal& refusal) {
        return Failure(refusal.code(), refusal.detail());
    } catch (const DatabaseError& error) {
        // A busy database gets a fixed detail saying nothing changed instead of the driver's text.
        return Failure(ResultCode::DatabaseFailure,
                       error.busy() ? "the database is busy; nothing was changed" : error.what());
    } catch (const std::bad_alloc&) {
        return Failure(ResultCode::SimulatorUnavailable, "out of memory");
    } catch (const std::exception& error) {
        return Failure(ResultCode::SimulatorUnavailable, error.what());
    }
}

}  // namespace tavo::simulator
