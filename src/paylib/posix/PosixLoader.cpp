// The ELF loader: dlopen by absolute path only, entries found by name (ELF
// has no ordinals).
#include <dlfcn.h>
#include <link.h>

#include "LibraryLoader.h"

namespace tavo::paylib {

namespace {

std::string LastError() {
    const char* error = dlerror();
    return error != nullptr ? error : "unknown reason";
}

class PosixModule final : public LoadedModule {
  public:
    explicit PosixModule(void* handle) : m_handle(handle) {}
    ~PosixModule() override { dlclose(m_handle); }
    PosixModule(const PosixModule&) = delete;
    PosixModule& operator=(const PosixModule&) = delete;

    void* findEntry(std::string_view name, int /*ordinal*/, std::string& reason) override {
        dlerror();
        void* address = dlsym(m_handle, std::string(name).c_str());
        if (address == nullptr) {
            reason = LastError();
            return nullptr;
        }
        // dlsym also searches the library's dependencies: a library without
        // revoke() would otherwise bind the C library's revoke(const char*).
        link_map* library = nullptr;
        link_map* owner = nullptr;
        Dl_info info{};
        if (dlinfo(m_handle, RTLD_DI_LINKMAP, &library) != 0 ||
            dladdr1(address, &info, reinterpret_cast<void**>(&owner), RTLD_DL_LINKMAP) == 0 ||
            owner != library) {
            reason = "the library does not define " + std::string(name) + " itself";
            return nullptr;
        }
        return address;
    }

  private:
    void* m_handle;
};

class PosixLoader final : public LibraryLoader {
  public:
    std::unique_ptr<LoadedModule> load(const std::filesystem::path& path,
                                       std::string& reason) override {
        // A bare name would make dlopen search LD_LIBRARY_PATH and the system
        // folders, a relative one the current directory: take neither.
        if (!path.is_absolute()) {
            reason = "the library path must be absolute";
            return nullptr;
        }
        void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            reason = LastError();
            return nullptr;
        }
        return std::make_unique<PosixModule>(handle);
    }
};

}  // namespace

std::unique_ptr<LibraryLoader> MakeSystemLoader() { return std::make_unique<PosixLoader>(); }

}  // namespace tavo::paylib
