// The runner: options, settings, the in-memory form, the presses, the transcript.
#include "Runner.h"

#include <json/writer.h>

#include <charconv>
#include <fstream>
#include <optional>
#include <sstream>

#include "Base64.h"
#include "ConsoleStartup.h"
#include "ControlIds.h"
#include "FormControls.h"
#include "FormInitialisation.h"
#include "MemoryForm.h"
#include "RecordingLibrary.h"
#include "SecretMasker.h"
#include "TesterCommands.h"
#include "TextConversion.h"

namespace tavo::cli {

namespace {

constexpr const char* kProgram = "tavoRelixCli";

constexpr const char* kUsage =
    "Usage: tavoRelixCli [OPTION]... COMMAND...\n"
    "Press each COMMAND of the tavoRelixTester form in order, on one form that\n"
    "starts in its initial state, and print the output box after each press.\n"
    "A COMMAND is a button caption (such as orderQueryA) or a button id (such as 1025).\n"
    "\n"
    "Options:\n"
    "  --library PATH        the payment library (default: the library setting,\n"
    "                        else the stand-in beside the programs)\n"
    "  --isolation process|none\n"
    "                        run the library in a host process of its own (the\n"
    "                        default), or inside this program\n"
    "  --call-timeout SECONDS\n"
    "                        stop a hosted library that has not answered a call\n"
    "                        within SECONDS (default 300; 0 waits for ever)\n"
    "  --set ID=TEXT         set field ID to TEXT (UTF-8) before the first press\n"
    "  --set-file ID=PATH    set field ID to the file's bytes, read as UTF-8, exactly\n"
    "  --pay-type WXPay|ALIPay|YLPay|none\n"
    "                        the payment method; none leaves all three clear\n"
    "  --auto-sn on|off      tick or clear \"generate the merchant order number\"\n"
    "  --clock SECONDS.MMM   a fixed clock: seconds since 1970 UTC and exactly three\n"
    "                        digits of milliseconds, for example 1505721600.045\n"
    "  --transcript FILE     append one JSON line per press: command, ordinal,\n"
    "                        requestEncoding, request (base64), answer (base64 of the\n"
    "                        output box as UTF-16LE), merchantOrderNo, messageBoxes,\n"
    "                        micros, fault (what happened to the library, or null)\n"
    "  --show-secrets        do not mask the device key and the payment code\n"
    "  --help                show this text\n"
    "\n"
    "Message boxes are printed on standard error as \"message box: TEXT\".\n"
    "Exit status: 0 when every press ran, 1 when the payment library could not be\n"
    "loaded (each press then shows why), 2 for a usage error, 4 when the library\n"
    "crashed, ended its process or ran out of time in a press (the presses after\n"
    "it still run, each on the library started anew).\n";

struct FieldText {
    int id;
    std::u16string text;
};

struct Options {
    startup::CommandLineChoices choices;
    std::vector<FieldText> fields;
    bool payTypeGiven = false;
    int payType = 0;  // a radio button id, or 0 for none
    std::optional<bool> autoSerialNumber;
    std::optional<request::ClockReading> clock;
    std::optional<std::filesystem::path> transcript;
    bool showSecrets = false;
    bool help = false;
    std::vector<const operations::CommandInfo*> commands;
};

class UsageError {
  public:
    explicit UsageError(std::string message) : m_message(std::move(message)) {}
    [[nodiscard]] const std::string& message() const { return m_message; }

  private:
    std::string m_message;
};

std::string ValidCommands() {
    std::string list;
    for (const auto& command : operations::CommandTable()) {
        if (!list.empty()) list += ", ";
        list += std::string(command.caption) + " (" + std::to_string(command.buttonId) + ")";
    }
    return list;
}

std::string ValidFieldIds() {
    std::string list;
    for (const auto& control : form::FormControls()) {
        if (!form::IsTextField(control.kind)) continue;
        if (!list.empty()) list += ", ";
        list += std::to_string(control.id);
    }
    return list;
}

std::optional<long long> ParseDecimal(std::string_view text) {
    long long value = 0;
    if (text.empty() || text.front() == '-' || text.front() == '+') return std::nullopt;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

int ParseFieldId(std::string_view option, std::string_view text) {
    const auto id = ParseDecimal(text);
    const form::ControlInfo* control =
        id && *id <= 0x7FFFFFFF ? form::FindControl(static_cast<int>(*id)) : nullptr;
    if (control == nullptr || !form::IsTextField(control->kind)) {
        throw UsageError(std::string(option) + ": unknown field id \"" + std::string(text) +
                         "\"; the fields are " + ValidFieldIds());
    }
    return control->id;
}

std::u16string DecodeUtf8Argument(std::string_view option, int id, std::string_view bytes) {
    auto text = text::Utf8ToUtf16(bytes);
    if (!text) {
        throw UsageError(std::string(option) + " " + std::to_string(id) +
                         ": the text is not valid UTF-8");
    }
    return *std::move(text);
}

FieldText ParseFieldText(std::string_view option, std::string_view value) {
    const auto equals = value.find('=');
    if (equals == std::string_view::npos) {
        throw UsageError(std::string(option) +
                         " wants ID=" + (option == "--set" ? "TEXT" : "PATH"));
    }
    const int id = ParseFieldId(option, value.substr(0, equals));
    const std::string_view rest = value.substr(equals + 1);
    if (option == "--set") return {id, DecodeUtf8Argument(option, id, rest)};

    std::ifstream file{std::filesystem::path(rest), std::ios::binary};
    std::ostringstream contents;
    if (!file || !(contents << file.rdbuf())) {
        // An empty file reads as a failed stream copy: tell it from an unreadable one.
        std::error_code error;
        if (!file || !std::filesystem::is_regular_file(std::filesystem::path(rest), error) ||
            std::filesystem::file_size(std::filesystem::path(rest), error) != 0) {
            throw UsageError(std::string(option) + " " + std::to_string(id) + ": cannot read \"" +
                             std::string(rest) + "\"");
        }
    }
    return {id, DecodeUtf8Argument(option, id, contents.str())};
}

request::ClockReading ParseClock(std::string_view value) {
    const auto dot = value.find('.');
    const auto seconds = ParseDecimal(value.substr(0, dot));
    const std::string_view millis = dot == std::string_view::npos ? "" : value.substr(dot + 1);
    const auto millisecond = millis.size() == 3 ? ParseDecimal(millis) : std::nullopt;
    if (!seconds || !millisecond) {
        throw UsageError(
            "--clock wants SECONDS.MMM, seconds since 1970 and three digits of "
            "milliseconds, such as 1505721600.045; got \"" +
            std::string(value) + "\"");
    }
    return {*seconds, static_cast<int>(*millisecond)};
}

int ParsePayType(std::string_view value) {
    if (value == "WXPay") return form::id::kWxPay;
    if (value == "ALIPay") return form::id::kAliPay;
    if (value == "YLPay") return form::id::kYlPay;
    if (value == "none") return 0;
    throw UsageError("--pay-type wants WXPay, ALIPay, YLPay or none; got \"" + std::string(value) +
                     "\"");
}

const operations::CommandInfo* ParseCommand(const std::string& word) {
    const operations::CommandInfo* command = operations::FindCommandByCaption(word);
    if (command == nullptr) {
        if (const auto id = ParseDecimal(word); id && *id <= 0x7FFFFFFF) {
            command = operations::FindCommandByButtonId(static_cast<int>(*id));
        }
    }
    if (command == nullptr) {
        throw UsageError("unknown command \"" + word + "\"; the commands are " + ValidCommands());
    }
    return command;
}

Options ParseOptions(const std::vector<std::string>& args) {
    static const std::vector<std::string> kValued = {
        "--library", "--set",        "--set-file",  "--pay-type",    "--auto-sn",
        "--clock",   "--transcript", "--isolation", "--call-timeout"};
    Options options;
    bool onlyCommands = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string word = args[i];
        if (onlyCommands || word.size() < 2 || word.compare(0, 2, "--") != 0) {
            options.commands.push_back(ParseCommand(word));
            continue;
        }
        if (word == "--") {
            onlyCommands = true;
            continue;
        }
        if (word == "--help") {
            options.help = true;
            continue;
        }
        if (word == "--show-secrets") {
            options.showSecrets = true;
            continue;
        }
        std::optional<std::string> value;
        if (const auto equals = word.find('='); equals != std::string::npos) {
            value = word.substr(equals + 1);
            word.resize(equals);
        }
        if (std::find(kValued.begin(), kValued.end(), word) == kValued.end()) {
            throw UsageError("unknown option \"" + word +
                             "\"; the options are --library, --isolation, --call-timeout, "
                             "--set, --set-file, --pay-type, --auto-sn, --clock, --transcript, "
                             "--show-secrets, --help");
        }
        if (!value) {
            if (i + 1 == args.size()) throw UsageError(word + " wants a value");
            value = args[++i];
        }
        if (word == "--library") {
            options.choices.library = std::filesystem::path(*value);
        } else if (word == "--isolation") {
            options.choices.isolation = settings::ParseIsolation(*value);
            if (!options.choices.isolation) {
                throw UsageError("--isolation wants process or none; got \"" + *value + "\"");
            }
        } else if (word == "--call-timeout") {
            const auto seconds = ParseDecimal(*value);
            if (!seconds || *seconds > settings::kMaxCallTimeoutSeconds) {
                throw UsageError("--call-timeout wants a whole number of seconds from 0 to " +
                                 std::to_string(settings::kMaxCallTimeoutSeconds) + "; got \"" +
                                 *value + "\"");
            }
            options.choices.callTimeoutSeconds = static_cast<int>(*seconds);
        } else if (word == "--set" || word == "--set-file") {
            options.fields.push_back(ParseFieldText(word, *value));
        } else if (word == "--pay-type") {
            options.payTypeGiven = true;
            options.payType = ParsePayType(*value);
        } else if (word == "--auto-sn") {
            if (*value != "on" && *value != "off") {
                throw UsageError("--auto-sn wants on or off; got \"" + *value + "\"");
            }
            options.autoSerialNumber = *value == "on";
        } else if (word == "--clock") {
            options.clock = ParseClock(*value);
        } else {
            options.transcript = std::filesystem::path(*value);
        }
    }
    if (!options.help && options.commands.empty()) {
        throw UsageError("no command given; the commands are " + ValidCommands());
    }
    return options;
}

// A request's bytes with the secrets masked, decoding UTF-16LE where needed.
std::string MaskRequest(const SecretMasker& masker, const std::string& bytes,
                        paylib::TextWidth width) {
    if (width == paylib::TextWidth::Narrow) return masker.maskNarrow(bytes);
    return text::ToUtf16LeBytes(masker.maskWide(text::FromUtf16LeBytes(bytes)));
}

std::string TranscriptLine(const operations::CommandInfo& command, const CallRecord& record,
                           const form::MemoryForm& form, const std::vector<std::u16string>& boxes,
                           const SecretMasker& masker) {
    const paylib::EntryInfo& entry = paylib::InfoOf(command.entry);
    Json::Value line(Json::objectValue);
    line["command"] = std::string(command.caption);
    line["ordinal"] = entry.ordinal;
    if (entry.argument == paylib::Argument::Request && record.requestBytes) {
        line["requestEncoding"] = entry.width == paylib::TextWidth::Utf16 ? "utf-16le" : "cp936";
        line["request"] = EncodeBase64(MaskRequest(masker, *record.requestBytes, entry.width));
    } else {
        line["requestEncoding"] = Json::Value::null;
        line["request"] = Json::Value::null;
    }
    line["answer"] =
        EncodeBase64(text::ToUtf16LeBytes(masker.maskWide(form.GetDlgItemText(form::id::kOutput))));
    line["merchantOrderNo"] =
        text::Utf16ToUtf8(masker.maskWide(form.GetDlgItemText(form::id::kMerchantOrderNo)));
    Json::Value& messageBoxes = line["messageBoxes"] = Json::Value(Json::arrayValue);
    for (const std::u16string& box : boxes)
        messageBoxes.append(text::Utf16ToUtf8(masker.maskWide(box)));
    line["micros"] = static_cast<Json::Int64>(record.timeInLibrary.count());
    line["fault"] = record.fault ? Json::Value(*record.fault) : Json::Value::null;

    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    return Json::writeString(builder, line) + "\n";
}

}  // namespace

int RunTesterCli(const std::vector<std::string>& args, const settings::SettingsSources& sources,
                 std::ostream& out, std::ostream& err) {
    Options options;
    try {
        options = ParseOptions(args);
    } catch (const UsageError& error) {
        err << kProgram << ": " << error.message() << "\nTry 'tavoRelixCli --help'.\n";
        return kExitUsage;
    }
    if (options.help) {
        out << kUsage;
        return kExitOk;
    }
    std::ofstream transcript;
    if (options.transcript) {
        transcript.open(*options.transcript, std::ios::binary | std::ios::app);
        if (!transcript) {
            err << kProgram << ": cannot open the transcript \"" << options.transcript->string()
                << "\"\n";
            return kExitUsage;
        }
    }

    const startup::StartupSettings atStart = startup::ReadStartupSettings(sources, options.choices);
    for (const std::string& problem : atStart.problems) err << kProgram << ": " << problem << "\n";

    form::MemoryForm form;
    form::InitialiseForm(form, atStart.initialTexts);
    for (const FieldText& field : options.fields) form.SetDlgItemText(field.id, field.text);
    if (options.payTypeGiven) {
        form.CheckRadioButton(form::id::kFirstPayType, form::id::kLastPayType, options.payType);
    }
    if (options.autoSerialNumber) {
        form.CheckDlgButton(form::id::kAutoSerialNumber,
                            *options.autoSerialNumber ? form::kChecked : form::kUnchecked);
    }

    // The commands never change these two fields, so their texts now are the secrets.
    const SecretMasker masker(
        options.showSecrets
            ? std::vector<std::u16string>{}
            : std::vector<std::u16string>{form.GetDlgItemText(form::id::kDevKey),
                                          form.GetDlgItemText(form::id::kPaymentCode)});
    form.setMessageBoxObserver([&](const std::u16string& text) {
        err << "message box: " << text::Utf16ToUtf8(masker.maskWide(text)) << "\n";
    });

    startup::LoadedPaymentLibrary library(atStart.libraryPath, startup::ChoiceOf(atStart));
    if (!library.loadFailure().empty()) {
        const std::u8string path = atStart.libraryPath.u8string();
        err << kProgram << ": cannot load the payment library "
            << std::string(path.begin(), path.end()) << ": " << library.loadFailure() << "\n";
    }
    RecordingLibrary recording(library.library());
    std::unique_ptr<request::Clock> clock;
    if (options.clock) {
        clock = std::make_unique<request::FixedClock>(*options.clock);
    } else {
        clock = std::make_unique<request::SystemClock>();
    }
    operations::TesterCommands commands(form, recording, *clock);

    bool faulted = false;
    for (const operations::CommandInfo* command : options.commands) {
        const std::size_t boxesBefore = form.messageBoxes().size();
        recording.take();
        (commands.*(command->run))();
        const CallRecord record = recording.take();
        faulted = faulted || record.fault.has_value();
        out << text::Utf16ToUtf8(masker.maskWide(form.GetDlgItemText(form::id::kOutput))) << "\n";
        out.flush();
        if (transcript.is_open()) {
            const std::vector<std::u16string> boxes(
                form.messageBoxes().begin() + static_cast<std::ptrdiff_t>(boxesBefore),
                form.messageBoxes().end());
            transcript << TranscriptLine(*command, record, form, boxes, masker);
            transcript.flush();
        }
    }
    if (faulted) return kExitLibraryFault;
    return library.loadFailure().empty() ? kExitOk : kExitLibraryNotLoaded;
}

}  // namespace tavo::cli
