// Writes icon 128's pictures as C++ source, FILE.cpp: the program links the
// pixels the build drew instead of drawing them as it starts, which took a
// sixth of the time before its window was mapped.
#include <cstdio>
#include <fstream>
#include <string>

#include "AppIcon.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tavo_icon_source FILE.cpp\n");
        return 2;
    }
    const std::string path = argv[1];
    const std::string written = path + ".new";
    std::ofstream out(written, std::ios::binary);
    out << "// Written by tavo_icon_source from AppIcon.cpp's drawing; not edited by hand.\n"
           "#include <cstdint>\n\n#include \"AppIcon.h\"\n\nnamespace tavo::ui {\n\nnamespace "
           "{\n\n";
    const auto images = tavo::ui::DrawAppIcon();
    for (const tavo::framework::IconImage& image : images) {
        out << "constexpr std::uint32_t kPixels" << image.size << "[] = {";
        char hex[16];
        for (std::size_t i = 0; i < image.pixels.size(); ++i) {
            std::snprintf(hex, sizeof hex, "0x%08x,", static_cast<unsigned>(image.pixels[i]));
            out << (i % 8 == 0 ? "\n    " : " ") << hex;
        }
        out << "\n};\n\n";
    }
    out << "}  // namespace\n\nstd::vector<framework::IconPicture> BuiltAppIcon() {\n"
           "    return {";
    for (const tavo::framework::IconImage& image : images) {
        out << "{" << image.size << ", kPixels" << image.size << "}, ";
    }
    out << "};\n}\n\n}  // namespace tavo::ui\n";
    out.close();
    // Renamed whole over the old file, so that a build stopped here leaves
    // no half-written source to compile.
    if (!out || std::rename(written.c_str(), path.c_str()) != 0) {
        std::fprintf(stderr, "tavo_icon_source: cannot write %s\n", path.c_str());
        return 1;
    }
    return 0;
}
