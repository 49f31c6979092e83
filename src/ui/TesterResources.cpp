// The resource module of the program.
#include "TesterResources.h"

#include "AppIcon.h"
#include "DialogTemplates.h"
#include "Resource.h"

namespace tavo::ui {

namespace {

class TesterResourceModule final : public framework::ResourceModule {
  public:
    // The icon pixels come from BuiltAppIcon at construction, under the id IDR_MAINFRAME.
    TesterResourceModule() : m_appIcon{IDR_MAINFRAME, BuiltAppIcon()} {}

    [[nodiscard]] const framework::DialogTemplate* FindDialog(framework::UINT id) const override {
        // The lookup matches two ids. Any other id gives nullptr, so callers must check the
        // result.
        if (id == IDD_TAVORELIXTESTER_DIALOG) return &MainDialogTemplate();
        if (id == IDD_ABOUTBOX) return &AboutDialogTemplate();
        return nullptr;
    }

    [[nodiscard]] framework::HICON FindIcon(framework::UINT id) const override {
        // The handle is the address of this module's own member, so it stays valid for as long as
        // the module does.
        return id == IDR_MAINFRAME ? &m_appIcon : nullptr;
    }

    [[nodiscard]] std::optional<std::u16string_view> FindString(framework::UINT id) const override {
        if (id == IDS_ABOUTBOX) return u"&About tavoRelixTester...";
        return std::nullopt;
    }

  private:
    framework::IconResource m_appIcon;
};

}  // namespace

const framework::ResourceModule& TesterResources() {
    // Built on first call and kept until exit, so the pointers from FindDialog and FindIcon never
    // dangle.
    static const TesterResourceModule resources;
    return resources;
}

}  // namespace tavo::ui

namespace tavo::framework {

// The framework's lookup and the program's are the same object.
const ResourceModule& ProgramResources() { return ui::TesterResources(); }

}  // namespace tavo::framework
