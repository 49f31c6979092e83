// The styled writer. Its layout decisions follow JsonCpp's StyledWriter step
// by step (including the quirks: a multi-line array is decided by its
// element count, nested containers, comments and one-line length), so that a
// value reads back the same as it would from JsonCpp; only the quoting of
// strings differs.
#include "StyledWriter.h"

#include <json/writer.h>

#include <algorithm>
#include <vector>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define TAVO_STYLED_WRITER_SSE2 1
#endif

namespace tavo::request {

namespace {

constexpr unsigned kIndentSize = 3;
constexpr unsigned kRightMargin = 74;

class StyledTextWriter {
  public:
    std::string write(const Json::Value& root) {
        // Sized once: a request with a long member would otherwise be copied
        // whole when the document grows past it.
        m_document.reserve(EstimatedLength(root, 0) + 1);
        writeCommentBeforeValue(root);
        writeValue(root);
        writeCommentAfterValueOnSameLine(root);
        m_document += '\n';
        return std::move(m_document);
    }

  private:
    // About the styled text's length, a little more where nothing needs an
    // escape: strings and names whole, with room for the quotes, the
    // separators and the indentation of each line.
    static std::size_t EstimatedLength(const Json::Value& value, std::size_t depth) {
        constexpr std::size_t kLineRoom = 8;     // quotes, " : ", a comma, a break
        constexpr std::size_t kScalarRoom = 32;  // a number written out, true, null
        const std::size_t indentation = (depth + 1) * kIndentSize;
        switch (value.type()) {
            case Json::stringValue: {
                const char* begin = nullptr;
                const char* end = nullptr;
                return (value.getString(&begin, &end) ? static_cast<std::size_t>(end - begin) : 0) +
                       kLineRoom;
            }
            case Json::arrayValue:
            case Json::objectValue: {
                std::size_t length = 2 * (indentation + kLineRoom);
                for (auto it = value.begin(); it != value.end(); ++it) {
                    const char* nameEnd = nullptr;
                    const char* name = it.memberName(&nameEnd);
                    length += indentation + kLineRoom +
                              (name ? static_cast<std::size_t>(nameEnd - name) : 0) +
                              EstimatedLength(*it, depth + 1);
                }
                return length;
            }
            default:
                return kScalarRoom;
        }
    }

    void writeValue(const Json::Value& value) {
        switch (value.type()) {
            case Json::nullValue:
                pushValue("null");
                break;
            case Json::intValue:
                pushValue(Json::valueToString(value.asLargestInt()));
                break;
            case Json::uintValue:
                pushValue(Json::valueToString(value.asLargestUInt()));
                break;
            case Json::realValue:
                pushValue(Json::valueToString(value.asDouble()));
                break;
            case Json::stringValue: {
                const char* begin = nullptr;
                const char* end = nullptr;
                const std::string_view bytes =
                    value.getString(&begin, &end)
                        ? std::string_view(begin, static_cast<std::size_t>(end - begin))
                        : std::string_view();
                // Quoted straight into the document, unless the array being
                // measured keeps its elements' texts.
                if (m_addChildValues) {
                    m_childValues.push_back(QuoteBytes(bytes));
                } else {
                    AppendQuoted(m_document, bytes);
                }
                break;
            }
            case Json::booleanValue:
                pushValue(Json::valueToString(value.asBool()));
                break;
            case Json::arrayValue:
                writeArrayValue(value);
                break;
            case Json::objectValue:
                writeObjectValue(value);
                break;
        }
    }

    void writeObjectValue(const Json::Value& value) {
        if (value.empty()) {
            pushValue("{}");
            return;
        }
        writeWithIndent("{");
        indent();
        // The object's map keeps its members in bytewise key order.
        for (auto it = value.begin(); it != value.end();) {
            const std::string name = it.name();
            const Json::Value& child = *it;
            writeCommentBeforeValue(child);
            writeWithIndent(QuoteBytes(name));
            m_document += " : ";
            writeValue(child);
            if (++it == value.end()) {
                writeCommentAfterValueOnSameLine(child);
                break;
            }
            m_document += ',';
            writeCommentAfterValueOnSameLine(child);
        }
        unindent();
        writeWithIndent("}");
    }

    void writeArrayValue(const Json::Value& value) {
        const Json::ArrayIndex size = value.size();
        if (size == 0) {
            pushValue("[]");
            return;
        }
        if (!isMultilineArray(value)) {
            m_document += "[ ";
            for (Json::ArrayIndex index = 0; index < size; ++index) {
                if (index > 0) m_document += ", ";
                m_document += m_childValues[index];
            }
            m_document += " ]";
            return;
        }
        writeWithIndent("[");
        indent();
        // The element texts are kept only when the array was measured element
        // by element; otherwise each is written in place.
        const bool hasChildValues = !m_childValues.empty();
        for (Json::ArrayIndex index = 0;;) {
            const Json::Value& child = value[index];
            writeCommentBeforeValue(child);
            if (hasChildValues) {
                writeWithIndent(m_childValues[index]);
            } else {
                writeIndent();
                writeValue(child);
            }
            if (++index == size) {
                writeCommentAfterValueOnSameLine(child);
                break;
            }
            m_document += ',';
            writeCommentAfterValueOnSameLine(child);
        }
        unindent();
        writeWithIndent("]");
    }

    bool isMultilineArray(const Json::Value& value) {
        const Json::ArrayIndex size = value.size();
        bool isMultiLine = size * 3 >= kRightMargin;
        m_childValues.clear();
        for (Json::ArrayIndex index = 0; index < size && !isMultiLine; ++index) {
            const Json::Value& child = value[index];
            isMultiLine = (child.isArray() || child.isObject()) && !child.empty();
        }
        if (!isMultiLine) {
            m_childValues.reserve(size);
            m_addChildValues = true;
            Json::ArrayIndex lineLength = 4 + (size - 1) * 2;  // "[ " + ", " between + " ]"
            for (Json::ArrayIndex index = 0; index < size; ++index) {
                if (hasCommentForValue(value[index])) isMultiLine = true;
                writeValue(value[index]);
                lineLength += static_cast<Json::ArrayIndex>(m_childValues[index].length());
            }
            m_addChildValues = false;
            isMultiLine = isMultiLine || lineLength >= kRightMargin;
        }
        return isMultiLine;
    }

    void pushValue(const std::string& text) {
        if (m_addChildValues) {
            m_childValues.push_back(text);
        } else {
            m_document += text;
        }
    }

    void writeIndent() {
        if (!m_document.empty()) {
            const char last = m_document.back();
            if (last == ' ') return;  // already indented, as after " : "
            if (last != '\n') m_document += '\n';
        }
        m_document += m_indentString;
    }

    void writeWithIndent(const std::string& text) {
        writeIndent();
        m_document += text;
    }

    void indent() { m_indentString += std::string(kIndentSize, ' '); }
    void unindent() { m_indentString.resize(m_indentString.size() - kIndentSize); }

    void writeCommentBeforeValue(const Json::Value& value) {
        if (!value.hasComment(Json::commentBefore)) return;
        m_document += '\n';
        writeIndent();
        const std::string comment = value.getComment(Json::commentBefore);
        for (auto it = comment.begin(); it != comment.end(); ++it) {
            m_document += *it;
            if (*it == '\n' && it + 1 != comment.end() && *(it + 1) == '/') writeIndent();
        }
        // The reader strips a comment's trailing line break.
        m_document += '\n';
    }

    void writeCommentAfterValueOnSameLine(const Json::Value& value) {
        if (value.hasComment(Json::commentAfterOnSameLine)) {
            m_document += " " + value.getComment(Json::commentAfterOnSameLine);
        }
        if (value.hasComment(Json::commentAfter)) {
            m_document += '\n';
            m_document += value.getComment(Json::commentAfter);
            m_document += '\n';
        }
    }

    static bool hasCommentForValue(const Json::Value& value) {
        return value.hasComment(Json::commentBefore) ||
               value.hasComment(Json::commentAfterOnSameLine) ||
               value.hasComment(Json::commentAfter);
    }

    std::vector<std::string> m_childValues;
    std::string m_document;
    std::string m_indentString;
    bool m_addChildValues = false;
};

}  // namespace

namespace {

// The escape of each byte that needs one; the others are copied in runs.
struct EscapeTable {
    char text[256][7] = {};
    unsigned char length[256] = {};
    constexpr EscapeTable() {
        constexpr char kHexDigits[] = "0123456789ABCDEF";
        // A zero byte, which only a parsed "\u0000" can bring, is escaped too:
        // copied raw, it would cut the text short.
        for (int byte = 0; byte < 0x20; ++byte) {
            const char escape[] = {
                '\\', 'u', '0', '0', kHexDigits[byte >> 4], kHexDigits[byte & 0xF]};
            for (int i = 0; i < 6; ++i) text[byte][i] = escape[i];
            length[byte] = 6;
        }
        const struct {
            char byte;
            char letter;
        } kLetters[] = {{'"', '"'},  {'\\', '\\'}, {'\b', 'b'}, {'\f', 'f'},
                        {'\n', 'n'}, {'\r', 'r'},  {'\t', 't'}};
        for (const auto& [byte, letter] : kLetters) {
            const auto index = static_cast<unsigned char>(byte);
            text[index][0] = '\\';
            text[index][1] = letter;
            length[index] = 2;
        }
    }
};
constexpr EscapeTable kEscapes;

// The first byte from at on that needs an escape, or end.
const char* NextEscape(const char* at, const char* end) {
#if TAVO_STYLED_WRITER_SSE2
    // Sixteen bytes at a time: below 0x20, a quote or a backslash.
    const __m128i control = _mm_set1_epi8(0x1F);
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    for (; end - at >= 16; at += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const __m128i escaped = _mm_or_si128(
            _mm_cmpeq_epi8(_mm_max_epu8(bytes, control), control),
            _mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash)));
        if (const int found = _mm_movemask_epi8(escaped); found != 0)
            return at + __builtin_ctz(static_cast<unsigned>(found));
    }
#endif
    for (; at != end; ++at) {
        if (kEscapes.length[static_cast<unsigned char>(*at)] != 0) return at;
    }
    return end;
}

}  // namespace

void AppendQuoted(std::string& out, std::string_view bytes) {
    // Room for the common case of few escapes; a document that is already
    // long grows by doubling, so appending member after member stays linear.
    const std::size_t needed = out.size() + bytes.size() + 2;
    if (needed > out.capacity()) {
        out.reserve(out.empty() ? needed : std::max(needed, 2 * out.capacity()));
    }
    out += '"';
    const char* run = bytes.data();
    const char* const end = bytes.data() + bytes.size();
    for (const char* at = NextEscape(run, end); at != end; at = NextEscape(at + 1, end)) {
        const auto byte = static_cast<unsigned char>(*at);
        out.append(run, static_cast<std::size_t>(at - run));
        out.append(kEscapes.text[byte], kEscapes.length[byte]);
        run = at + 1;
    }
    out.append(run, static_cast<std::size_t>(end - run));
    out += '"';
}

std::string QuoteBytes(std::string_view bytes) {
    std::string quoted;
    AppendQuoted(quoted, bytes);
    return quoted;
}

std::string ToStyledString(const Json::Value& value) { return StyledTextWriter().write(value); }

}  // namespace tavo::request
