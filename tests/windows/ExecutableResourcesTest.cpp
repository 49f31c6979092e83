// The resources linked into tavoRelixTester.exe, read back from the file
// with the system's resource functions: the dialog templates item by item
// against the table, icon 128's images, string 101, the manifest and the
// version.
// The framework's headers come before windows.h, whose macros would take
// the names of their functions.

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "DialogTemplates.h"
#include "Resource.h"
#include "WindowDriver.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace tavo::windows_test {
namespace {

using framework::ControlClass;
using framework::DialogTemplate;

// The dialogs, the manifest and the version's translation are looked up in this language; the icon
// group is looked up in kChinesePrc only.
constexpr WORD kEnglishUnitedStates = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
constexpr WORD kChinesePrc = MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED);

// A callback of the system's, with its calling convention.
BOOL CALLBACK CollectLanguage(HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR found) {
    // found carries the address of the vector that Languages passes; returning TRUE lets the
    // enumeration go on to the next language.
    reinterpret_cast<std::vector<WORD>*>(found)->push_back(language);
    return TRUE;
}

class ExecutableResources : public ::testing::Test {
  protected:
    // Maps the program as data, so its resources can be read without running any of its code. When
    // the load fails, the ASSERT ends the test before its body runs.
    void SetUp() override {
        m_module = ::LoadLibraryExW(Program().path.c_str(), nullptr,
                                    LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_NE(m_module, nullptr) << "cannot open the program as a resource file";
    }
    void TearDown() override {
        if (m_module != nullptr) ::FreeLibrary(m_module);
    }

    // Empty when the resource exists in no language, since only the callback fills the vector.
    [[nodiscard]] std::vector<WORD> Languages(LPCWSTR type, LPCWSTR name) const {
        std::vector<WORD> languages;
        ::EnumResourceLanguagesW(m_module, type, name, &CollectLanguage,
                                 reinterpret_cast<LONG_PTR>(&languages));
        return languages;
    }

    // Empty when the resource is missing in that language; the reader then reports an overrun
    // rather than reading bad memory. The bytes are copied out while the module is still loaded.
    [[nodiscard]] std::string Bytes(LPCWSTR type, LPCWSTR name, WORD language) const {
        HRSRC resource = ::FindResourceExW(m_module, type, name, language);
        if (resource == nullptr) return {};
        const auto* data =
            static_cast<const char*>(::LockResource(::LoadResource(m_module, resource)));
        return std::string(data, ::SizeofResource(m_module, resource));
    }

    HMODULE m_module = nullptr;
};

// Reads a DLGTEMPLATEEX and its items in their file layout.
class TemplateReader {
  public:
    explicit TemplateReader(std::string bytes) : m_bytes(std::move(bytes)) {}
    WORD Word() { return Read<WORD>(); }
    DWORD Dword() { return Read<DWORD>(); }
    short Short() { return Read<short>(); }
    BYTE Byte() { return Read<BYTE>(); }
    std::u16string String() {
        std::u16string text;
        for (char16_t unit = Read<char16_t>(); unit != 0; unit = Read<char16_t>()) text += unit;
        return text;
    }
    // A name or, after 0xFFFF, an ordinal.
    std::pair<std::u16string, WORD> NameOrOrdinal() {
        // An empty name, a single zero word, gives the pair ("", 0). The template checks expect
        // that pair for no menu and no class.
        if (Peek<WORD>() == 0xFFFF) {
            Word();
            return {u"", Word()};
        }
        return {String(), 0};
    }
    // Rounds the offset up to a multiple of four: 5 becomes 8 and 8 stays 8. Each item of an
    // extended template starts on such a boundary.
    void AlignToDword() { m_offset = (m_offset + 3) & ~std::size_t{3}; }
    [[nodiscard]] bool Overrun() const { return m_overrun; }

  private:
    // Past the end it gives a zero value and sets the flag instead of reading. A zero char16_t
    // also ends String's loop, so a short resource cannot keep that loop running.
    template <class T>
    T Peek() {
        T value{};
        if (m_offset + sizeof value > m_bytes.size()) {
            m_overrun = true;
            return value;
        }
        std::copy_n(m_bytes.data() + m_offset, sizeof value, reinterpret_cast<char*>(&value));
        return value;
    }
    template <class T>
    T Read() {
        const T value = Peek<T>();
        // The offset advances even on an overrun, so every later read also overruns.
        m_offset += sizeof value;
        return value;
    }

    std::string m_bytes;
    std::size_t m_offset = 0;
    bool m_overrun = false;
};

// The predefined class ordinals of a dialog template. Any other class gives 0, which no item's
// class can match.
WORD ClassOrdinal(ControlClass windowClass) {
    switch (windowClass) {
        case ControlClass::Button:
            return 0x0080;
        case ControlClass::Edit:
            return 0x0081;
        case ControlClass::Static:
            return 0x0082;
    }
    return 0;
}

TEST_F(ExecutableResources, DialogTemplatesAreTheTableItemByItemInEnglishUnitedStates) {
    for (const DialogTemplate* table : {&ui::MainDialogTemplate(), &ui::AboutDialogTemplate()}) {
        SCOPED_TRACE("template " + std::to_string(table->id));
        const LPCWSTR name = MAKEINTRESOURCEW(table->id);
        EXPECT_EQ(Languages(RT_DIALOG, name), std::vector<WORD>{kEnglishUnitedStates});
        TemplateReader reader(Bytes(RT_DIALOG, name, kEnglishUnitedStates));
        // The fixed header of an extended template is read field by field in file order: version,
        // signature, help id, extended style, style, item count, position and size, then menu,
        // class, caption and font.
        EXPECT_EQ(reader.Word(), 1) << "an extended template";
        EXPECT_EQ(reader.Word(), 0xFFFF);
        EXPECT_EQ(reader.Dword(), 0u) << "help id";
        EXPECT_EQ(reader.Dword(), table->exStyle);
        EXPECT_EQ(reader.Dword(), table->style);
        const WORD itemCount = reader.Word();
        EXPECT_EQ(itemCount, table->items.size());
        EXPECT_EQ(reader.Short(), table->x);
        EXPECT_EQ(reader.Short(), table->y);
        EXPECT_EQ(reader.Short(), table->cx);
        EXPECT_EQ(reader.Short(), table->cy);
        EXPECT_EQ(reader.NameOrOrdinal(), std::make_pair(std::u16string(), WORD{0})) << "menu";
        EXPECT_EQ(reader.NameOrOrdinal(), std::make_pair(std::u16string(), WORD{0})) << "class";
        EXPECT_EQ(reader.String(), table->caption);
        EXPECT_EQ(reader.Word(), table->pointSize);
        EXPECT_EQ(reader.Word(), table->weight);
        EXPECT_EQ(reader.Byte(), table->italic ? 1 : 0);
        EXPECT_EQ(reader.Byte(), table->charset);
        EXPECT_EQ(reader.String(), u"MS Shell Dlg");

        // Stops at the shorter count, so a mismatch already reported above does not read past the
        // table.
        for (std::size_t i = 0; i < std::min<std::size_t>(itemCount, table->items.size()); ++i) {
            SCOPED_TRACE("item " + std::to_string(i + 1));
            const auto& item = table->items[i];
            reader.AlignToDword();
            EXPECT_EQ(reader.Dword(), 0u) << "help id";
            EXPECT_EQ(reader.Dword(), item.exStyle);
            EXPECT_EQ(reader.Dword(), item.style);
            EXPECT_EQ(reader.Short(), item.x);
            EXPECT_EQ(reader.Short(), item.y);
            EXPECT_EQ(reader.Short(), item.cx);
            EXPECT_EQ(reader.Short(), item.cy);
            // The item id is a 32-bit field here; cast to int, 0xFFFFFFFF compares equal to an id
            // of -1.
            EXPECT_EQ(static_cast<int>(reader.Dword()), item.id);
            EXPECT_EQ(reader.NameOrOrdinal(),
                      std::make_pair(std::u16string(), ClassOrdinal(item.windowClass)));
            // An item with an icon resource carries that resource's number as an ordinal title in
            // place of text.
            const auto expectedTitle =
                item.iconResource != 0
                    ? std::make_pair(std::u16string(), static_cast<WORD>(item.iconResource))
                    : std::make_pair(std::u16string(item.text), WORD{0});
            EXPECT_EQ(reader.NameOrOrdinal(), expectedTitle);
            EXPECT_EQ(reader.Word(), 0) << "no creation data";
        }
        // Catches a template shorter than the table describes, since every read past its end sets
        // the flag.
        EXPECT_FALSE(reader.Overrun());
    }
}

TEST_F(ExecutableResources, IconHasTheThirteenImagesInChinesePrc) {
    const LPCWSTR name = MAKEINTRESOURCEW(ui::IDR_MAINFRAME);
    EXPECT_EQ(Languages(RT_GROUP_ICON, name), std::vector<WORD>{kChinesePrc});
    TemplateReader group(Bytes(RT_GROUP_ICON, name, kChinesePrc));
    // The group directory holds a reserved 0, type 1 and a count, then one 14-byte entry per
    // image. Of each entry only the width, height and bit count are kept.
    EXPECT_EQ(group.Word(), 0);
    EXPECT_EQ(group.Word(), 1) << "an icon, not a cursor";
    const WORD count = group.Word();
    std::multiset<std::pair<int, int>> images;  // size, bits per pixel
    for (WORD i = 0; i < count; ++i) {
        const BYTE width = group.Byte();
        const BYTE height = group.Byte();
        group.Byte();  // colour count
        group.Byte();
        group.Word();  // planes
        const WORD bits = group.Word();
        group.Dword();  // bytes
        group.Word();   // the image's resource id
        EXPECT_EQ(width, height);
        // A width byte of 0 stands for 256 pixels.
        images.insert({width == 0 ? 256 : width, bits});
    }
    EXPECT_FALSE(group.Overrun());
    // One 256-pixel 32-bit image plus four sizes at three depths each gives 1 + 4 × 3 = 13 images;
    // the multiset counts duplicates too.
    std::multiset<std::pair<int, int>> expected{{256, 32}};
    for (int size : {48, 32, 24, 16}) {
        for (int bits : {4, 8, 32}) expected.insert({size, bits});
    }
    EXPECT_EQ(images, expected);
}

TEST_F(ExecutableResources, StringOneHundredAndOneIsTheAboutItem) {
    wchar_t text[64] = {};
    // LoadStringW gives the number of characters copied, or 0 when the string is missing; 64 units
    // hold the expected text.
    ASSERT_GT(::LoadStringW(m_module, ui::IDS_ABOUTBOX, text, 64), 0);
    EXPECT_EQ(std::wstring(text), L"&About tavoRelixTester...");
}

TEST_F(ExecutableResources, ManifestAsksForCommonControlsSixAsInvokerAndDpiAwareness) {
    // Each expected text is searched for as one substring, so its attributes must stand in the
    // manifest in that order, with single spaces between them.
    const std::string manifest =
        Bytes(RT_MANIFEST, CREATEPROCESS_MANIFEST_RESOURCE_ID, kEnglishUnitedStates);
    const std::string architecture =
        "processorArchitecture=\"" + Program().manifestArchitecture + "\"";
    for (const std::string& expected :
         {std::string("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""),
          architecture, std::string("level=\"asInvoker\" uiAccess=\"false\""),
          std::string(">true</dpiAware>")}) {
        EXPECT_NE(manifest.find(expected), std::string::npos) << expected << "\n" << manifest;
    }
}

TEST_F(ExecutableResources, VersionIsOneZeroZeroOneWithTheProductTextOneOneZeroOne) {
    const std::wstring& path = Program().path;
    const DWORD size = ::GetFileVersionInfoSizeW(path.c_str(), nullptr);
    ASSERT_GT(size, 0u);
    std::vector<char> info(size);
    ASSERT_TRUE(::GetFileVersionInfoW(path.c_str(), 0, size, info.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(::VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0x00000001u);
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwProductVersionLS, 0x00000001u);

    WORD* translation = nullptr;
    ASSERT_TRUE(::VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation",
                                 reinterpret_cast<void**>(&translation), &length));
    // The first word is the language and the second the code page.
    EXPECT_EQ(translation[0], kEnglishUnitedStates);
    EXPECT_EQ(translation[1], 1200) << "Unicode";

    const std::pair<const wchar_t*, const wchar_t*> kStrings[] = {
        {L"FileDescription", L"tavoRelixTester"},  {L"FileVersion", L"1.0.0.1"},
        {L"InternalName", L"tavoRelixTester.exe"}, {L"OriginalFilename", L"tavoRelixTester.exe"},
        {L"ProductVersion", L"1.1.0.1"},
    };
    for (const auto& [key, expected] : kStrings) {
        wchar_t* value = nullptr;
        // The block name is the translation above in hex: 0409 for the language and 04B0, which is
        // 1200, for Unicode.
        const std::wstring query = std::wstring(L"\\StringFileInfo\\040904B0\\") + key;
        ASSERT_TRUE(
            ::VerQueryValueW(info.data(), query.c_str(), reinterpret_cast<void**>(&value), &length))
            << "no value for a key of " << std::wstring(key).size() << " letters";
        EXPECT_EQ(std::wstring(value), expected);
    }
}

}  // namespace
}  // namespace tavo::windows_test
