// Text quoted for the place it goes: a JSON string, XML character data or an
// attribute value, HTML text, a shell word. Each target's rules live here
// only, so that a report or a script never escapes by hand.
#pragma once

#include <string>
#include <string_view>

namespace tavo::support {

// A JSON string, quotes included, as the compact writer writes it: '"', '\'
// and control characters escaped, the rest of UTF-8 as it stands.
std::string QuoteJson(std::string_view utf8);

// UTF-8 as XML 1.0 character data: '&', '<' and '>' (so "]]>" too) as
// references; a character that XML 1.0 does not allow, or a byte that is no
// UTF-8, as U+FFFD; a carriage return as a reference, which a parser would
// otherwise turn into a line feed.
std::string EscapeXmlText(std::string_view utf8);

// UTF-8 as an XML attribute value between double quotes: as character data,
// and '"' and every control character as references, which a parser would
// otherwise turn into spaces.
std::string EscapeXmlAttribute(std::string_view utf8);

// UTF-8 as HTML text or a quoted attribute value: '&', '<', '>', '"' and
// '\'' as references; a character that XML 1.0 does not allow (a control
// character other than a tab, a line feed or a carriage return), DEL, or a
// byte that is no UTF-8, as U+FFFD.
std::string EscapeHtmlText(std::string_view utf8);

// Any bytes as one POSIX shell word in single quotes, which keep everything
// as it is but a single quote: that one ends the quotes, is escaped and
// opens them again ('it'\''s').
std::string QuoteForShell(std::string_view text);

}  // namespace tavo::support
