// Reading and checking the simulator configuration.
#include "SimulatorConfig.h"

#include <json/value.h>

#include "Environment.h"
#include "JsonText.h"
#include "PlatformSupport.h"
#include "SystemText.h"
#include "WholeFile.h"

namespace tavo::simulator {

namespace {

// The name looked for beside the library, in the installed settings folder, or as a bare relative
// path.
constexpr const char* kConfigFileName = "tavoRelixSimulator.json";

// Compares without an early exit, so that the time taken does not tell how
// much of a guessed device key was right.
bool SameSecret(std::string_view given, std::string_view expected) {
    // A length mismatch starts difference at 1, so "abc" against "abcd" fails even though the loop
    // compares only the first three bytes, which match.
    unsigned char difference = given.size() == expected.size() ? 0 : 1;
    const std::size_t length = given.size() < expected.size() ? given.size() : expected.size();
    for (std::size_t i = 0; i < length; ++i) {
        // XOR is zero only for equal bytes and OR keeps any nonzero bit, so one differing byte
        // anywhere leaves difference nonzero.
        difference |= static_cast<unsigned char>(given[i] ^ expected[i]);
    }
    return difference == 0;
}

// Thrown by the readers below and caught only in LoadSimulatorConfig, which turns the message into
// the problem text; it derives from no standard exception, so a catch of std::exception does not
// take it.
class ConfigError {
  public:
    explicit ConfigError(std::string message) : m_message(std::move(message)) {}
    [[nodiscard]] const std::string& message() const { return m_message; }

  private:
    std::string m_message;
};

// A missing key reads as a null value through the const operator[], so it fails the same way as a
// wrong type; an empty string is refused as well.
std::string RequiredString(const Json::Value& object, const char* key, const std::string& where) {
    const Json::Value& value = object[key];
    if (!value.isString() || value.asString().empty()) {
        // where names the place in the file, as in "institutions[0].merchants[1]", so the message
        // points at the broken entry.
        throw ConfigError(where + " needs \"" + key + "\", a non-empty string");
    }
    return value.asString();
}

const Json::Value& RequiredArray(const Json::Value& object, const char* key,
                                 const std::string& where) {
    const Json::Value& value = object[key];
    if (!value.isArray()) throw ConfigError(where + " needs \"" + key + "\", an array");
    return value;
}

// An absent key keeps the fallback; a present one must be a whole int64 from 0 to 86400000 (one
// day), so 1.5, "500" and 86400001 are all refused.
std::int64_t Milliseconds(const Json::Value& root, const char* key, std::int64_t fallback) {
    if (!root.isMember(key)) return fallback;
    const Json::Value& value = root[key];
    // A whole number that no int64 holds (JsonCpp keeps it unsigned or as a
    // double) would throw from asInt64.
    if (!value.isInt64() || value.asInt64() < 0 || value.asInt64() > 24LL * 3600 * 1000) {
        throw ConfigError(std::string("\"") + key +
                          "\" must be a whole number of milliseconds from 0 to 86400000");
    }
    return value.asInt64();
}

SimulatorConfig ReadConfig(const Json::Value& root) {
    if (!root.isObject()) throw ConfigError("the configuration must be a JSON object");
    SimulatorConfig config;
    const Json::Value& institutions = RequiredArray(root, "institutions", "the configuration");
    for (Json::ArrayIndex i = 0; i < institutions.size(); ++i) {
        const std::string where = "institutions[" + std::to_string(i) + "]";
        const Json::Value& entry = institutions[i];
        if (!entry.isObject()) throw ConfigError(where + " must be an object");
        InstitutionConfig institution;
        institution.organizationNo = RequiredString(entry, "organizationNo", where);
        const Json::Value& merchants = RequiredArray(entry, "merchants", where);
        for (Json::ArrayIndex m = 0; m < merchants.size(); ++m) {
            const std::string merchantWhere = where + ".merchants[" + std::to_string(m) + "]";
            const Json::Value& merchantEntry = merchants[m];
            if (!merchantEntry.isObject()) throw ConfigError(merchantWhere + " must be an object");
            MerchantConfig merchant;
            merchant.merchantId = RequiredString(merchantEntry, "merchantId", merchantWhere);
            // A name JsonCpp cannot make a string of (an array, an object)
            // would throw from asString.
            const Json::Value& name = merchantEntry["name"];
            // Null, numbers and booleans pass this test, so a missing name becomes an empty string
            // and 42 becomes "42"; only arrays and objects are refused.
            if (!name.isConvertibleTo(Json::stringValue)) {
                throw ConfigError(merchantWhere + "'s \"name\" must be a string");
            }
            merchant.name = name.asString();
            const Json::Value& operators = RequiredArray(merchantEntry, "operators", merchantWhere);
            // Operators are checked only for being non-empty strings; an empty operators array is
            // accepted, and then check can never find an operator for that merchant.
            for (const Json::Value& oper : operators) {
                if (!oper.isString() || oper.asString().empty()) {
                    throw ConfigError(merchantWhere + ".operators must hold non-empty strings");
                }
                merchant.operators.push_back(oper.asString());
            }
            const Json::Value& terminals = RequiredArray(merchantEntry, "terminals", merchantWhere);
            for (Json::ArrayIndex t = 0; t < terminals.size(); ++t) {
                const std::string terminalWhere =
                    merchantWhere + ".terminals[" + std::to_string(t) + "]";
                if (!terminals[t].isObject())
                    throw ConfigError(terminalWhere + " must be an object");
                // Braced in field order: terminalId first, then devKey.
                merchant.terminals.push_back(
                    {RequiredString(terminals[t], "terminalId", terminalWhere),
                     RequiredString(terminals[t], "devKey", terminalWhere)});
            }
            institution.merchants.push_back(std::move(merchant));
        }
        config.institutions.push_back(std::move(institution));
    }
    // Each timing starts from its Timings default and is replaced only when the file names it.
    config.timings.customerPayDelayMs =
        Milliseconds(root, "customerPayDelayMs", config.timings.customerPayDelayMs);
    config.timings.confirmationDelayMs =
        Milliseconds(root, "confirmationDelayMs", config.timings.confirmationDelayMs);
    config.timings.timeoutSettleDelayMs =
        Milliseconds(root, "timeoutSettleDelayMs", config.timings.timeoutSettleDelayMs);
    config.timings.syncWaitMs = Milliseconds(root, "syncWaitMs", config.timings.syncWaitMs);
    config.timings.syncPollMs = Milliseconds(root, "syncPollMs", config.timings.syncPollMs);
    // A poll interval of 0 is raised to 1, so a waiting entry always waits at least a millisecond
    // between looks.
    if (config.timings.syncPollMs == 0) config.timings.syncPollMs = 1;
    if (root.isMember("maxRequestBytes")) {
        const Json::Value& value = root["maxRequestBytes"];
        // Allowed range is 1024 bytes to 256 MiB; when the key is absent the 1 MiB default stays.
        if (!value.isInt64() || value.asInt64() < 1024 || value.asInt64() > 256LL * 1024 * 1024) {
            throw ConfigError("\"maxRequestBytes\" must be a whole number from 1024 to 268435456");
        }
        config.maxRequestBytes = static_cast<std::size_t>(value.asInt64());
    }
    return config;
}

}  // namespace

// Each lookup loop keeps the last match, so when the file repeats an id the later entry is the one
// checked.
ResultCode SimulatorConfig::check(const Identity& identity) const {
    const InstitutionConfig* institution = nullptr;
    for (const auto& candidate : institutions) {
        if (candidate.organizationNo == identity.organizationNo) institution = &candidate;
    }
    if (institution == nullptr) return ResultCode::UnknownInstitution;
    const MerchantConfig* merchant = nullptr;
    for (const auto& candidate : institution->merchants) {
        if (candidate.merchantId == identity.merchantId) merchant = &candidate;
    }
    if (merchant == nullptr) return ResultCode::UnknownMerchant;
    const TerminalConfig* terminal = nullptr;
    for (const auto& candidate : merchant->terminals) {
        if (candidate.terminalId == identity.terminalId) terminal = &candidate;
    }
    if (terminal == nullptr) return ResultCode::UnknownTerminal;
    bool knownOperator = false;
    for (const auto& oper : merchant->operators)
        knownOperator = knownOperator || oper == identity.operId;
    if (!knownOperator) return ResultCode::UnknownOperator;
    // The device key is compared only after every id matched, and through SameSecret.
    if (!SameSecret(identity.devKey, terminal->devKey)) return ResultCode::DeviceKeyMismatch;
    return ResultCode::Success;
}

std::optional<SimulatorConfig> LoadSimulatorConfig(const std::filesystem::path& path,
                                                   std::string& problem) {
    const support::FileContents contents = support::ReadWholeFile(path);
    if (!contents) {
        problem = "cannot read the simulator configuration " + text::PathToUtf8(path);
        return std::nullopt;
    }
    const support::JsonReading reading = support::ReadJson(*contents.bytes, support::kStrictJson);
    if (!reading.value) {
        // For GaveUp the short message is used, otherwise the full report.
        const std::string errors = reading.error.failure == support::JsonFailure::GaveUp
                                       ? reading.error.message
                                       : reading.error.report;
        problem = "the simulator configuration " + text::PathToUtf8(path) +
                  " is not valid JSON: " + errors;
        // Trailing newlines and spaces are trimmed so the problem reads as one line when it
        // becomes a result's detail.
        while (!problem.empty() && (problem.back() == '\n' || problem.back() == ' '))
            problem.pop_back();
        return std::nullopt;
    }
    const Json::Value& root = *reading.value;
    try {
        // Only ConfigError is turned into a problem; anything else ReadConfig throws leaves this
        // function.
        return ReadConfig(root);
    } catch (const ConfigError& error) {
        problem = "the simulator configuration " + text::PathToUtf8(path) + ": " + error.message();
        return std::nullopt;
    }
}

std::filesystem::path ConfigPathOfLibraryIn(const std::filesystem::path& libraryFolder,
                                            const std::filesystem::path& installedFolder) {
    std::filesystem::path beside = libraryFolder / kConfigFileName;
    std::error_code error;
    // The file beside the library wins whenever it exists; with no installed folder the beside
    // path is returned even if missing, and an error from exists counts as absent.
    if (installedFolder.empty() || std::filesystem::exists(beside, error)) return beside;
    // For /usr/lib/tavoRelixTester and ../../../etc/tavoRelixTester, lexically_normal folds the
    // three ".." to give /etc/tavoRelixTester/tavoRelixSimulator.json.
    return (libraryFolder / installedFolder / kConfigFileName).lexically_normal();
}

std::filesystem::path ConfigPathFromEnvironment() {
    // The variable is taken as given, without checking that the file exists.
    if (auto configured = PathFromEnvironment("TAVORELIX_SIM_CONFIG"))
        return *std::move(configured);
#if defined(TAVO_INSTALLED_CONFIG_FOLDER)
    const std::filesystem::path installedFolder = TAVO_INSTALLED_CONFIG_FOLDER;
#else
    const std::filesystem::path installedFolder;
#endif
    // The folder of this library, wherever the console loaded it from.
    if (auto folder = ThisLibraryFolder()) return ConfigPathOfLibraryIn(*folder, installedFolder);
    // When the library's folder cannot be found, the bare name resolves against the working
    // folder.
    return std::filesystem::path(kConfigFileName);
}

}  // namespace tavo::simulator
