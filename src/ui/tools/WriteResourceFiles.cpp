// Writes the Windows resources of the program from its resource table:
// <folder>/TesterResources.rc (templates 102 and 100, string 101, icon 128)
// and <folder>/tavoRelixTester.ico, the icon's thirteen images. Runs on the
// build machine; the Windows build compiles what it writes.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "AppIcon.h"
#include "IconFile.h"
#include "Resource.h"
#include "ResourceScript.h"
#include "TesterResources.h"

namespace {

using namespace tavo;
using tavo::ui::tools::IconFormat;

// 48, 32, 24 and 16 pixels in 16 colours, 256 colours and 32-bit, and
// 256 pixels in 32-bit.
constexpr IconFormat kIconFormats[] = {
    {256, 32}, {48, 32}, {32, 32}, {24, 32}, {16, 32}, {48, 8}, {32, 8},
    {24, 8},   {16, 8},  {48, 4},  {32, 4},  {24, 4},  {16, 4},
};

constexpr framework::UINT kDialogs[] = {ui::IDD_TAVORELIXTESTER_DIALOG, ui::IDD_ABOUTBOX};
constexpr framework::UINT kStrings[] = {ui::IDS_ABOUTBOX};
constexpr framework::WORD kChinesePrc = 0x0804;
constexpr const char* kIconFileName = "tavoRelixTester.ico";

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tavo_resource_files FOLDER\n");
        return 2;
    }
    const std::filesystem::path folder(argv[1]);
    std::error_code error;
    std::filesystem::create_directories(folder, error);

    const auto icon = ui::tools::EncodeIconFile(ui::DrawAppIcon(), kIconFormats);
    std::ofstream iconFile(folder / kIconFileName, std::ios::binary);
    iconFile.write(reinterpret_cast<const char*>(icon.data()),
                   static_cast<std::streamsize>(icon.size()));

    std::ofstream script(folder / "TesterResources.rc", std::ios::binary);
    ui::tools::WriteResourceScript(
        script, ui::TesterResources(),
        {kDialogs, kStrings, ui::IDR_MAINFRAME, kChinesePrc, kIconFileName});

    iconFile.close();
    script.close();
    if (!iconFile || !script) {
        std::fprintf(stderr, "tavo_resource_files: cannot write the resources in %s\n", argv[1]);
        return 1;
    }
    return 0;
}
