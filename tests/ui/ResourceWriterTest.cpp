// The Windows resource writer: the texts of a template as the resource
// compiler must read them back, and the .ico bitmaps' layout.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "IconFile.h"
#include "ResourceScript.h"

namespace tavo::ui::tools {
namespace {

using namespace framework;

// The rows cover each escape the writer needs: a quote doubles, a backslash doubles, text outside
// ASCII becomes four-digit \x escapes, an empty text stays L"", and a nonzero icon resource (128
// in the last row) puts that number in the CONTROL line in place of the text.
constexpr DialogItemTemplate kItems[] = {
    {ControlClass::Button, 1, u"say \"hi\"", 0, 1, 2, 30, 14, 0x50010001, 0},
    {ControlClass::Static, -1, u"C:\\path", 0, 3, 4, 30, 8, 0x50020000, 0},
    // A CJK letter followed by hexadecimal digits: each escape must end
    // after four digits, or "1a" would join the code unit before it.
    {ControlClass::Static, -1, u"单号1a", 0, 5, 6, 30, 8, 0x50020000, 0},
    {ControlClass::Edit, 1005, u"", 0, 7, 8, 100, 14, 0x50810080, 0x00000200},
    {ControlClass::Static, -1, u"", 128, 14, 14, 21, 20, 0x50000003, 0},
};

// Its language 0x0409 must come out as LANGUAGE 9, 1: the low ten bits give the primary language
// and the rest the sublanguage. The quotes in its caption double as the items' quotes do.
constexpr DialogTemplate kDialog{
    100, 0x0409, u"About \"it\"", 0, 0,      170, 62, 0x80C80088, 0, u"MS Shell Dlg",
    8,   400,    false,           1, kItems,
};

// Serves dialog 100 and string 101 only. Every other id, and every icon, finds nothing, so the
// test can see that the writer leaves out what it cannot find.
class OneDialogModule final : public ResourceModule {
  public:
    [[nodiscard]] const DialogTemplate* FindDialog(UINT id) const override {
        return id == kDialog.id ? &kDialog : nullptr;
    }
    [[nodiscard]] HICON FindIcon(UINT) const override { return nullptr; }
    [[nodiscard]] std::optional<std::u16string_view> FindString(UINT id) const override {
        if (id == 101) return u"&About tavoRelixTester...";
        return std::nullopt;
    }
};

// Asks for dialogs 100 and 555 and for strings 101 and 999. The last three arguments give the icon
// id 128, its language 0x0804 (LANGUAGE 4, 2 by the same split as 0x0409) and its file.
std::string Script() {
    static constexpr UINT kDialogs[] = {100, 555};  // 555: no such dialog, left out
    static constexpr UINT kStrings[] = {101, 999};
    std::ostringstream out;
    WriteResourceScript(out, OneDialogModule(), {kDialogs, kStrings, 128, 0x0804, "app.ico"});
    return out.str();
}

TEST(ResourceScript, WritesEveryLineAsTheResourceCompilerMustReadIt) {
    const std::string script = Script();
    const char* const kLines[] = {
        "LANGUAGE 9, 1\n100 DIALOGEX 0, 0, 170, 62\n",
        "STYLE 0x80C80088\nEXSTYLE 0x00000000\n",
        "CAPTION L\"About \"\"it\"\"\"\n",
        "FONT 8, L\"MS Shell Dlg\", 400, 0, 1\n",
        "CONTROL L\"say \"\"hi\"\"\", 1, 0x0080, 0x50010001, 1, 2, 30, 14, 0x00000000\n",
        "CONTROL L\"C:\\\\path\", -1, 0x0082, 0x50020000, 3, 4, 30, 8, 0x00000000\n",
        "CONTROL L\"\\x5355\\x53f71a\", -1, 0x0082, 0x50020000, 5, 6, 30, 8, 0x00000000\n",
        "CONTROL L\"\", 1005, 0x0081, 0x50810080, 7, 8, 100, 14, 0x00000200\n",
        "CONTROL 128, -1, 0x0082, 0x50000003, 14, 14, 21, 20, 0x00000000\n",
        "100 AFX_DIALOG_LAYOUT\nBEGIN\n    0\nEND\n",
        "STRINGTABLE\nBEGIN\n    101 L\"&About tavoRelixTester...\"\nEND\n",
        "LANGUAGE 4, 2\n128 ICON \"app.ico\"\n",
    };
    // An entry may span several lines, so those lines must stand together and in that order; a
    // miss prints the whole script.
    for (const char* line : kLines) {
        EXPECT_NE(script.find(line), std::string::npos) << line << "\nin\n" << script;
    }
    EXPECT_EQ(script.find("555"), std::string::npos);
    EXPECT_EQ(script.find("999"), std::string::npos);
    // The check goes byte by byte, so the CJK row may reach the script only as escapes.
    for (const unsigned char byte : script) EXPECT_LT(byte, 0x80) << "the script is ASCII";
}

// Reads size bytes from offset at as a little-endian number, starting at the highest byte: the
// bytes 0x28 0x01 give 0x0128. bytes.at throws rather than reading past the end.
std::uint32_t Le(const std::vector<std::uint8_t>& bytes, std::size_t at, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) value = value << 8 | bytes.at(at + i);
    return value;
}

TEST(IconFile, StoresRowsBottomUpWithTheMaskAndTheNearestPaletteColour) {
    // Transparent but for an opaque red pixel at the top left.
    IconImage image{16, std::vector<std::uint32_t>(16 * 16, 0x00000000)};
    image.pixels[0] = 0xFFFF0000;
    const IconFormat formats[] = {{16, 4}, {16, 32}};
    const std::vector<std::uint8_t> file = EncodeIconFile(std::vector{image}, formats);

    ASSERT_GE(file.size(), 6u + 2 * 16);
    EXPECT_EQ(Le(file, 2, 2), 1u) << "an icon";
    EXPECT_EQ(Le(file, 4, 2), 2u);
    struct Case {
        int bits;
        std::uint32_t colours;       // in the directory entry
        std::uint32_t colourRow;     // bytes of one colour row
        std::uint32_t paletteBytes;  // after the 40-byte header
    };
    // At 16 pixels wide, four bits make an 8-byte colour row and a 16-entry, 64-byte palette; 32
    // bits make a 64-byte row, no palette and a colour count of 0. The mask row pads from 2 bytes
    // to 4, so the 4-bit image is 40 + 64 + 16 × 12 = 296 bytes.
    const Case kCases[] = {{4, 16, 8, 64}, {32, 0, 64, 0}};
    for (std::size_t i = 0; i < 2; ++i) {
        const Case& c = kCases[i];
        SCOPED_TRACE(c.bits);
        // The directory is a 6-byte header followed by one 16-byte entry per format, in the order
        // of formats.
        const std::size_t entry = 6 + 16 * i;
        EXPECT_EQ(file.at(entry), 16);
        EXPECT_EQ(file.at(entry + 2), c.colours);
        EXPECT_EQ(Le(file, entry + 6, 2), static_cast<std::uint32_t>(c.bits));
        const std::size_t bitmap = Le(file, entry + 12, 4);
        const std::uint32_t maskRow = 4;
        EXPECT_EQ(Le(file, entry + 8, 4), 40 + c.paletteBytes + 16 * (c.colourRow + maskRow));
        EXPECT_EQ(Le(file, bitmap + 8, 4), 32u) << "height doubled for the mask";
        EXPECT_EQ(Le(file, bitmap + 14, 2), static_cast<std::uint32_t>(c.bits));

        // The top row comes last among the colour rows, and last among the mask rows.
        const std::size_t colours = bitmap + 40 + c.paletteBytes;
        const std::size_t topRow = colours + 15 * c.colourRow;
        if (c.bits == 4) {
            EXPECT_EQ(file.at(topRow) >> 4, 9) << "red is colour 9 of the VGA palette";
        } else {
            EXPECT_EQ(Le(file, topRow, 4), 0xFFFF0000u) << "blue, green, red, alpha";
        }
        const std::size_t mask = colours + 16 * c.colourRow;
        // The mask's top row is stored last. The opaque pixel's bit is clear and the other 15 bits
        // are set, which gives 0x7F in the first byte; the bottom row is all transparent and
        // starts with 0xFF.
        EXPECT_EQ(file.at(mask + 15 * maskRow), 0x7F) << "only the red pixel is opaque";
        EXPECT_EQ(file.at(mask), 0xFF);
    }
}

}  // namespace
}  // namespace tavo::ui::tools
