// Comparing transcripts: the presses paired in order, values shown masked.
#include "TranscriptDiff.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <sstream>
#include <string_view>

#include "JsonText.h"
#include "SystemText.h"
#include "TextConversion.h"
#include "WholeFile.h"

namespace tavo::conformance {

namespace {

// Shown in place of a member that one side's object lacks.
constexpr const char* kAbsent = "(absent)";

// The secrets' members: their values are never shown, whatever the
// transcript holds.
bool IsSecretMember(const std::string& name) { return name == "devKey" || name == "paymentCode"; }

// Each byte's value as a base64 digit, or kNotBase64 for a byte that is none.
constexpr std::uint8_t kNotBase64 = 0xFF;
// Built at compile time. Every byte starts as kNotBase64, and only the 64 alphabet characters get
// their values 0 to 63.
constexpr std::array<std::uint8_t, 256> kBase64Digits = [] {
    std::array<std::uint8_t, 256> digits{};
    digits.fill(kNotBase64);
    constexpr std::string_view kAlphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (std::size_t i = 0; i < kAlphabet.size(); ++i)
        digits[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::uint8_t>(i);
    return digits;
}();

// Decoding stops at the first '='. Any other character outside the alphabet, whitespace and line
// breaks included, makes the whole text undecodable. Bits gather six at a time and a byte is
// emitted whenever eight are held: four digits give three bytes, and two digits give one byte,
// with four bits left over and dropped.
std::optional<std::string> DecodeBase64(const std::string& text) {
    std::string bytes;
    bytes.reserve(text.size() / 4 * 3 + 2);
    unsigned buffer = 0;
    int bits = 0;
    for (const char c : text) {
        if (c == '=') break;
        const std::uint8_t value = kBase64Digits[static_cast<unsigned char>(c)];
        if (value == kNotBase64) return std::nullopt;
        // Only the low 24 bits are kept, and fewer than 8 of them are ever unread, so the buffer
        // cannot overflow.
        buffer = (buffer << 6 | static_cast<unsigned>(value)) & 0xFFFFFF;
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes += static_cast<char>(buffer >> bits & 0xFF);
        }
    }
    return bytes;
}

// A transcript's JSON as the console writes it, read as a peer would.
std::optional<Json::Value> ParseLine(const std::string& utf8) {
    return support::ReadJson(utf8, support::kTolerantJson).value;
}

std::string Text(const Json::Value& line, const char* member) {
    const Json::Value& value = line[member];
    return value.isString() ? value.asString() : std::string();
}

// The request as UTF-8 text, from its bytes and encoding.
std::optional<std::string> RequestText(const std::string& bytes, const std::string& encoding) {
    // Only "utf-16le" is treated as UTF-16. Any other or absent encoding is read as narrow text,
    // and a non-empty input that converts to nothing counts as unreadable.
    if (encoding == "utf-16le") return text::Utf16ToUtf8(text::FromUtf16LeBytes(bytes));
    const std::u16string wide = text::NarrowToWide(bytes);
    if (wide.empty() && !bytes.empty()) return std::nullopt;
    return text::Utf16ToUtf8(wide);
}

struct Side {
    std::optional<std::string> bytes;  // none for a null request
    std::optional<Json::Value> document;
};

// A request that is not a string, as for a null request, leaves both fields empty. A string that
// is not base64 leaves bytes empty too, and the document is filled only when the bytes decode to
// text that parses.
Side RequestOf(const Json::Value& line) {
    Side side;
    if (!line["request"].isString()) return side;
    side.bytes = DecodeBase64(line["request"].asString());
    if (side.bytes) {
        if (const auto text = RequestText(*side.bytes, Text(line, "requestEncoding"))) {
            side.document = ParseLine(*text);
        }
    }
    return side;
}

// "refunds[0].amount" as "refunds[].amount".
std::string WithoutIndices(const std::string& path) {
    std::string general;
    general.reserve(path.size());
    bool inIndex = false;
    for (const char c : path) {
        if (inIndex) {
            inIndex = c != ']';
            if (inIndex) continue;
        } else if (c == '[') {
            inIndex = true;
        }
        general += c;
    }
    return general;
}

class Comparer {
  public:
    // Each side's values are masked with the secrets its own requests carried.
    Comparer(const DiffOptions& options, record::SecretMasker maskerA, record::SecretMasker maskerB,
             DiffOutcome& outcome)
        : m_options(options),
          m_maskers{std::move(maskerA), std::move(maskerB)},
          m_outcome(outcome) {}

    void press(std::size_t number, const Json::Value* a, const Json::Value* b) {
        m_press = number;
        // A press that only one side has still records its command, taken from the side that has
        // it.
        m_command = Text(a != nullptr ? *a : *b, "command");
        if (a == nullptr || b == nullptr) {
            add("press", a != nullptr ? Shown(kA, Json::Value(m_command)) : "(no press)",
                b != nullptr ? Shown(kB, Json::Value(m_command)) : "(no press)");
            return;
        }
        // The rest of the press is still compared when the commands differ, so the other
        // differences stay visible.
        if ((*a)["command"] != (*b)["command"]) {
            add("command", Shown(kA, (*a)["command"]), Shown(kB, (*b)["command"]));
        }
        requests(RequestOf(*a), RequestOf(*b));
        answers(Text(*a, "answerText"), Text(*b, "answerText"));
        if ((*a)["fault"] != (*b)["fault"])
            add("fault", Shown(kA, (*a)["fault"]), Shown(kB, (*b)["fault"]));
    }

  private:
    // By name, by its path, or by its path with every index left out.
    [[nodiscard]] bool isIgnored(const std::string& name, const std::string& path) const {
        // Ignoring by plain name hides that member wherever it occurs, in requests and answers
        // alike.
        const auto& ignored = m_options.ignored;
        return ignored.count(name) != 0 || ignored.count(path) != 0 ||
               ignored.count(WithoutIndices(path)) != 0;
    }

    void add(std::string path, std::string a, std::string b) {
        m_outcome.differences.push_back(
            {m_press, m_command, std::move(path), std::move(a), std::move(b)});
    }

    static constexpr std::size_t kA = 0;
    static constexpr std::size_t kB = 1;

    [[nodiscard]] std::string Shown(std::size_t side, const Json::Value& value) const {
        return m_maskers[side].maskUtf8(support::CompactJson(value));
    }

    // With masked display, a string secret is replaced by one star per UTF-16 unit of its value,
    // so "abc" shows as "***". Every other value goes through the side's masker.
    [[nodiscard]] std::string ShownMember(std::size_t side, const std::string& name,
                                          const Json::Value* value) const {
        if (value == nullptr) return kAbsent;
        if (m_options.secrets == record::SecretDisplay::Masked && IsSecretMember(name) &&
            value->isString()) {
            const auto units = text::Utf8ToUtf16(value->asString()).value_or(u"").size();
            return "\"" + std::string(units, '*') + "\"";
        }
        return Shown(side, *value);
    }

    // Member by member; gives whether anything differed, ignored members
    // included, so that a layout difference can be told from a member one.
    bool members(const std::string& prefix, const std::string& path, const std::string& name,
                 const Json::Value* a, const Json::Value* b) {
        // Builds a child's path: a member is joined with a dot and an index follows directly, as
        // in "refunds[0].amount". At the top level the child stands alone.
        const auto at = [&](const std::string& more) {
            return path.empty() ? more : more.front() == '[' ? path + more : path + "." + more;
        };
        if (a != nullptr && b != nullptr && a->isObject() && b->isObject()) {
            // The union of both sides' member names, sorted, so the differences come out in a
            // fixed order whatever order each side wrote them in.
            std::vector<std::string> names = a->getMemberNames();
            for (const std::string& other : b->getMemberNames()) {
                if (std::find(names.begin(), names.end(), other) == names.end())
                    names.push_back(other);
            }
            std::sort(names.begin(), names.end());
            bool differed = false;
            for (const std::string& member : names) {
                const bool ignored = isIgnored(member, at(member));
                const Json::Value* inA = a->find(member.data(), member.data() + member.size());
                const Json::Value* inB = b->find(member.data(), member.data() + member.size());
                if (ignored) {
                    // An ignored member is not reported, but its difference still counts. Without
                    // that, requests would take a request that differs only in ignored members for
                    // a layout difference and report its bytes.
                    differed |= inA == nullptr || inB == nullptr || *inA != *inB;
                    continue;
                }
                differed |= members(prefix, at(member), member, inA, inB);
            }
            return differed;
        }
        if (a != nullptr && b != nullptr && a->isArray() && b->isArray()) {
            bool differed = false;
            const Json::ArrayIndex count = std::max(a->size(), b->size());
            for (Json::ArrayIndex i = 0; i < count; ++i) {
                // Arrays are compared position by position up to the longer length, and a missing
                // element on one side shows as absent. The parent member's name is passed on, so
                // the elements of a secret member are masked too.
                differed |=
                    members(prefix, at("[" + std::to_string(i) + "]"), name,
                            i < a->size() ? &(*a)[i] : nullptr, i < b->size() ? &(*b)[i] : nullptr);
            }
            return differed;
        }
        // Values of different kinds, such as an object against a string, land here and are
        // reported whole under their path, prefixed "request" or "answer".
        if (a != nullptr && b != nullptr && *a == *b) return false;
        add(path.empty() ? prefix : prefix + " " + path, ShownMember(kA, name, a),
            ShownMember(kB, name, b));
        return true;
    }

    void requests(const Side& a, const Side& b) {
        // Equal bytes, both null included, mean no difference. Bytes that differ while every
        // member is equal are a difference of layout, and are reported as sizes and the first
        // differing byte.
        if (a.bytes == b.bytes) return;
        if (a.document && b.document) {
            if (members("request", "", "", &*a.document, &*b.document)) return;
        }
        const auto described = [](const Side& side) {
            return side.bytes ? std::to_string(side.bytes->size()) + " bytes" : std::string("null");
        };
        std::string differs = "";
        if (a.bytes && b.bytes) {
            std::size_t at = 0;
            // Stops at the first unequal byte or at the shorter length, so a request that is a
            // prefix of the other reports the shorter one's size.
            while (at < a.bytes->size() && at < b.bytes->size() && (*a.bytes)[at] == (*b.bytes)[at])
                ++at;
            differs = ", first differing at byte " + std::to_string(at);
        }
        add("request", described(a) + differs, described(b) + differs);
    }

    void answers(const std::string& a, const std::string& b) {
        if (a == b) return;
        // Answers that both parse as JSON are compared member by member; when either does not, the
        // whole texts are shown, each masked.
        const auto documentA = ParseLine(a);
        const auto documentB = ParseLine(b);
        if (documentA && documentB) {
            members("answer", "", "", &*documentA, &*documentB);
            return;
        }
        add("answer", Shown(kA, Json::Value(a)), Shown(kB, Json::Value(b)));
    }

    const DiffOptions& m_options;
    record::SecretMasker m_maskers[2];
    DiffOutcome& m_outcome;
    std::size_t m_press = 0;
    std::string m_command;
};

// The secrets the requests carried, so that they are masked wherever else
// they appear; a transcript written masked carries only stars.
record::SecretTexts SecretsOf(const std::vector<Json::Value>& lines) {
    record::SecretTexts secrets;
    for (const Json::Value& line : lines) {
        const Side request = RequestOf(line);
        if (!request.document || !request.document->isObject()) continue;
        const auto take = [&](const char* member, std::u16string& into) {
            const Json::Value& value = (*request.document)[member];
            if (into.empty() && value.isString()) {
                into = text::Utf8ToUtf16(value.asString()).value_or(u"");
            }
        };
        take("devKey", secrets.devKey);
        take("paymentCode", secrets.paymentCode);
    }
    return secrets;
}

// A command or a path as part of one report line: a transcript may hold any
// text, and a line break or other control character in it, written as it
// stands, would split a difference over lines or forge one. Such characters
// are written as escapes: \n, \r, \t, else \u00XX.
std::string OnOneLine(const std::string& text) {
    std::string line;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7F) {
            line += c;
        } else if (c == '\n') {
            line += "\\n";
        } else if (c == '\r') {
            line += "\\r";
        } else if (c == '\t') {
            line += "\\t";
        } else {
            static constexpr char kHex[] = "0123456789ABCDEF";
            line += "\\u00";
            line += kHex[byte >> 4];
            line += kHex[byte & 0xF];
        }
    }
    return line;
}

}  // namespace

namespace {

bool IsTranscriptLine(const std::optional<Json::Value>& value) {
    return value && value->isObject() && (*value)["command"].isString();
}

// Whether text is the start of a JSON object that stops before its end: a
// line that a kill cut. A whole object followed by more is something else.
bool StopsInsideAnObject(std::string_view text) {
    // Square brackets count toward the depth as well as braces. Braces and brackets inside strings
    // are skipped, and backslash escapes are followed there so that an escaped quote does not end
    // the string.
    if (text.empty() || text.front() != '{') return false;
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            ++depth;
        } else if ((c == '}' || c == ']') && --depth == 0) {
            // The outermost object closed before the text ran out, so this is a whole object, not
            // a cut one.
            return false;
        }
    }
    return true;
}

// A whole transcript line that a run appended onto a cut one: the fragment
// stops inside its object, and the rest from a '{"' is a line of its own.
// Inside a transcript line's strings a quote is escaped, so '{"' starts an
// object only.
std::optional<Json::Value> WholeLineAfterACutOne(const std::string& line) {
    // The search starts at 1 because the fragment before the appended line must be non-empty. Each
    // candidate is tried in turn until one parses as a transcript line after a fragment that stops
    // inside its object.
    for (auto start = line.find("{\"", 1); start != std::string::npos;
         start = line.find("{\"", start + 1)) {
        if (!StopsInsideAnObject(std::string_view(line).substr(0, start))) continue;
        auto value = ParseLine(line.substr(start));
        if (IsTranscriptLine(value)) return value;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::vector<Json::Value>> ReadTranscriptLines(const std::filesystem::path& path,
                                                            std::string& error,
                                                            std::vector<std::size_t>* cutLines) {
    const support::FileContents read = support::ReadWholeFile(path);
    if (!read) {
        error = "cannot be read";
        return std::nullopt;
    }
    const std::string& contents = *read.bytes;
    const auto cut = [&](std::size_t number) {
        if (cutLines != nullptr) cutLines->push_back(number);
    };
    std::vector<Json::Value> lines;
    std::size_t number = 0;
    // number counts from zero and every reported line is number + 1, so lines are numbered from 1.
    // Empty lines are skipped but still counted.
    for (std::size_t begin = 0; begin < contents.size(); ++number) {
        const std::size_t end = contents.find('\n', begin);
        const bool ended = end != std::string::npos;
        std::string line = contents.substr(begin, ended ? end - begin : std::string::npos);
        begin = ended ? end + 1 : contents.size();
        // A line ending in CRLF reads the same as one ending in LF.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        // A line is written whole with its line end, so one without was cut,
        // even where what is there reads as JSON.
        if (!ended) {
            cut(number + 1);
            continue;
        }
        auto value = ParseLine(line);
        if (IsTranscriptLine(value)) {
            lines.push_back(*std::move(value));
            continue;
        }
        // Looked for first: a fragment with a line after it also reads as
        // an object that stops before its end.
        if (auto rest = WholeLineAfterACutOne(line)) {
            cut(number + 1);
            lines.push_back(*std::move(rest));
            continue;
        }
        if (StopsInsideAnObject(line)) {
            cut(number + 1);
            continue;
        }
        error =
            std::to_string(number + 1) + ": not a transcript line (a JSON object with a command)";
        return std::nullopt;
    }
    return lines;
}

std::string CutLineNote(const std::filesystem::path& path, std::size_t line) {
    return text::PathToUtf8(path) + ":" + std::to_string(line) +
           ": a cut line (no line end), left out";
}

// Lines are grouped by their "run" id, in the order each id first appears, and each keeps its
// order within its run. A line without a string id joins the run with the empty id.
std::vector<TranscriptRun> SplitRuns(std::vector<Json::Value> lines) {
    std::vector<TranscriptRun> runs;
    for (Json::Value& line : lines) {
        const std::string id = Text(line, "run");
        auto run = std::find_if(runs.begin(), runs.end(),
                                [&](const TranscriptRun& known) { return known.id == id; });
        if (run == runs.end()) run = runs.insert(runs.end(), TranscriptRun{id, {}});
        run->lines.push_back(std::move(line));
    }
    return runs;
}

std::optional<std::size_t> PickRun(const std::vector<TranscriptRun>& runs, const std::string& which,
                                   std::string& error) {
    const std::string count = std::to_string(runs.size()) + (runs.size() == 1 ? " run" : " runs");
    // With nothing asked for, the last run is chosen; with no runs at all there is nothing to
    // choose and no error is set.
    if (which.empty()) {
        if (runs.empty()) return std::nullopt;
        return runs.size() - 1;
    }
    const bool negative = which.front() == '-';
    const std::string digits = negative ? which.substr(1) : which;
    // At most nine digits, so stoul cannot overflow. Numbers count from 1 at the start, or from
    // the end with a minus: of 5 runs, "2" picks index 1 and "-1" picks index 4.
    if (!digits.empty() && digits.size() < 10 &&
        std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        const std::size_t n = std::stoul(digits);
        if (n == 0 || n > runs.size()) {
            error = "there is no run " + which + ": the file holds " + count;
            return std::nullopt;
        }
        return negative ? runs.size() - n : n - 1;
    }
    std::optional<std::size_t> found;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        // An exact id is taken when the scan reaches it. Otherwise a prefix must match exactly one
        // id, and a second prefix match ends the search with an error.
        if (runs[i].id == which) return i;
        if (!runs[i].id.starts_with(which)) continue;
        if (found) {
            error = "more than one run id starts with \"" + which + "\"";
            return std::nullopt;
        }
        found = i;
    }
    if (!found) error = "no run id is or starts with \"" + which + "\"";
    return found;
}

DiffOutcome DiffTranscripts(const std::vector<Json::Value>& a, const std::vector<Json::Value>& b,
                            const DiffOptions& options) {
    DiffOutcome outcome;
    outcome.pressesA = a.size();
    outcome.pressesB = b.size();
    // Each side is masked with the secrets found in its own transcript, so a secret of A that
    // happens to appear in B is masked only as far as B's own secrets reach.
    Comparer comparer(options, record::SecretMasker(SecretsOf(a), options.secrets),
                      record::SecretMasker(SecretsOf(b), options.secrets), outcome);
    // Presses are paired by position and numbered from 1. Where one transcript is longer, its
    // extra presses meet a null on the other side.
    for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        comparer.press(i + 1, i < a.size() ? &a[i] : nullptr, i < b.size() ? &b[i] : nullptr);
    }
    return outcome;
}

std::string WriteDiff(const DiffOutcome& outcome) {
    std::ostringstream text;
    for (const Difference& difference : outcome.differences) {
        text << "press " << difference.press << " (" << OnOneLine(difference.command) << ") "
             << OnOneLine(difference.path) << ": A " << difference.a << ", B " << difference.b
             << "\n";
    }
    std::size_t pressesDiffering = 0;
    std::size_t last = 0;
    // Differences arrive grouped by press in ascending order, so counting the changes of press
    // number gives how many presses differed.
    for (const Difference& difference : outcome.differences) {
        if (difference.press != last) ++pressesDiffering;
        last = difference.press;
    }
    const std::size_t count = outcome.differences.size();
    // Gives either "no differences in 4 presses (A 4, B 3)" or "3 differences in 2 of 4 presses (A
    // 4, B 3)". The total counts the longer transcript.
    text << (count == 0 ? std::string("no differences")
                        : std::to_string(count) + (count == 1 ? " difference" : " differences") +
                              " in " + std::to_string(pressesDiffering) + " of ")
         << (count == 0 ? " in " : "") << std::max(outcome.pressesA, outcome.pressesB)
         << " presses (A " << outcome.pressesA << ", B " << outcome.pressesB << ")\n";
    return text.str();
}

}  // namespace tavo::conformance
