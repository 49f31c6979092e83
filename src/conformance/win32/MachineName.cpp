// The host name, as the machine's DNS host name, in UTF-8.
#include <windows.h>

#include <string>

#include "RunFacts.h"
#include "TextConversion.h"

namespace tavo::conformance {

std::string MachineName() {
    wchar_t name[256];
    DWORD length = static_cast<DWORD>(std::size(name));
    if (!GetComputerNameExW(ComputerNameDnsHostname, name, &length) || length == 0) {
        return "unknown";
    }
    return text::Utf16ToUtf8(std::u16string(reinterpret_cast<const char16_t*>(name), length));
}

}  // namespace tavo::conformance
