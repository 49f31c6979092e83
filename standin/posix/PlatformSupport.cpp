// The stand-in on a POSIX system: the library's file as the dynamic linker
// tells it, and the drill's exception let out as itself.
#include <dlfcn.h>

#include "PlatformSupport.h"

namespace tavo::simulator {

std::optional<std::filesystem::path> ThisLibraryFolder() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&ThisLibraryFolder), &info) != 0 &&
        info.dli_fname != nullptr) {
        return std::filesystem::absolute(info.dli_fname).parent_path();
    }
    return std::nullopt;
}

void LetDrillExceptionOut() { throw; }

}  // namespace tavo::simulator
