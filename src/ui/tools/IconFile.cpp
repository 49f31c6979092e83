// The .ico layout: a directory of entries, then one device-independent
// bitmap per entry (its height doubled for the AND mask that follows the
// colour rows, rows bottom-up and padded to four bytes).
#include "IconFile.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace tavo::ui::tools {

namespace {

// Channels are held as int so that distances and level arithmetic can go negative or exceed 255
// without wrapping.
struct Rgb {
    int red, green, blue;
};

// The 16 colours of the standard VGA palette, in Windows' order.
constexpr std::array<Rgb, 16> kSixteenColours{{
    {0, 0, 0},
    {128, 0, 0},
    {0, 128, 0},
    {128, 128, 0},
    {0, 0, 128},
    {128, 0, 128},
    {0, 128, 128},
    {192, 192, 192},
    {128, 128, 128},
    {255, 0, 0},
    {0, 255, 0},
    {255, 255, 0},
    {0, 0, 255},
    {255, 0, 255},
    {0, 255, 255},
    {255, 255, 255},
}};

// 256 colours: 3 bits of red, 3 of green and 2 of blue, so that each
// colour's index follows from the colour itself.
Rgb EightBitColour(int index) {
    // Each channel's level is scaled to 0–255 with truncation. Index 37 (0b001'001'01) gives red
    // 255/7 = 36, green 36 and blue 255/3 = 85. Index 255 gives white.
    return {(index >> 5 & 7) * 255 / 7, (index >> 2 & 7) * 255 / 7, (index & 3) * 255 / 3};
}

// Rounds each channel to its nearest level. Red 128 gives (896 + 127) / 255 = 4, whose colour
// (145) is nearer than level 3 (109). A palette colour from EightBitColour always maps back to its
// own index.
int EightBitIndex(Rgb colour) {
    const int red = (colour.red * 7 + 127) / 255;
    const int green = (colour.green * 7 + 127) / 255;
    const int blue = (colour.blue * 3 + 127) / 255;
    return red << 5 | green << 2 | blue;
}

// Nearest palette colour by squared distance. Only a strictly smaller distance replaces the best
// one, so ties keep the lower index. The -1 marks that no colour has been tried yet.
int SixteenColourIndex(Rgb colour) {
    int best = 0;
    long bestDistance = -1;
    for (int i = 0; i < 16; ++i) {
        const long dr = colour.red - kSixteenColours[i].red;
        const long dg = colour.green - kSixteenColours[i].green;
        const long db = colour.blue - kSixteenColours[i].blue;
        const long distance = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

// Least significant byte first: 40 in 4 bytes becomes 28 00 00 00.
void PutLe(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Bits rounded up to whole 32-bit words. 24 pixels at 4 bpp is 96 bits, giving 12 bytes. At 1 bpp
// it is 24 bits, giving 4 bytes.
int RowBytes(int size, int bitsPerPixel) { return (size * bitsPerPixel + 31) / 32 * 4; }

// Below half opacity a palette picture shows the background: the AND mask
// has no partial transparency.
bool Transparent(std::uint32_t argb) { return (argb >> 24) < 128; }

std::vector<std::uint8_t> EncodeBitmap(const framework::IconImage& image, int bitsPerPixel) {
    const int size = image.size;
    // 32-bit bitmaps carry no palette. 4 and 8 bpp carry 16 and 256 entries.
    const int colours = bitsPerPixel == 32 ? 0 : 1 << bitsPerPixel;
    std::vector<std::uint8_t> out;
    PutLe(out, 40, 4);  // BITMAPINFOHEADER
    PutLe(out, static_cast<std::uint32_t>(size), 4);
    PutLe(out, static_cast<std::uint32_t>(size * 2), 4);
    PutLe(out, 1, 2);
    PutLe(out, static_cast<std::uint32_t>(bitsPerPixel), 2);
    PutLe(out, 0, 4);  // BI_RGB
    PutLe(out,
          static_cast<std::uint32_t>((RowBytes(size, bitsPerPixel) + RowBytes(size, 1)) * size), 4);
    PutLe(out, 0, 4);
    PutLe(out, 0, 4);
    PutLe(out, static_cast<std::uint32_t>(colours), 4);
    PutLe(out, 0, 4);
    for (int i = 0; i < colours; ++i) {
        // 4 bpp uses the VGA table. Any other palette depth uses the 3-3-2 palette.
        const Rgb colour = bitsPerPixel == 4 ? kSixteenColours[i] : EightBitColour(i);
        out.push_back(static_cast<std::uint8_t>(colour.blue));
        out.push_back(static_cast<std::uint8_t>(colour.green));
        out.push_back(static_cast<std::uint8_t>(colour.red));
        out.push_back(0);
    }

    // The pixels are stored row-major, top row first. image.pixels must hold size × size entries.
    const auto pixel = [&](int x, int y) {
        return image.pixels[static_cast<std::size_t>(y) * size + x];
    };
    // Rows go out bottom-up: the last picture row comes first.
    for (int y = size - 1; y >= 0; --y) {
        std::vector<std::uint8_t> row(static_cast<std::size_t>(RowBytes(size, bitsPerPixel)), 0);
        for (int x = 0; x < size; ++x) {
            const std::uint32_t argb = pixel(x, y);
            const Rgb colour{static_cast<int>(argb >> 16 & 0xFF),
                             static_cast<int>(argb >> 8 & 0xFF), static_cast<int>(argb & 0xFF)};
            // At 32 bpp the alpha byte is kept as it stands. The AND mask below is still written
            // for it.
            if (bitsPerPixel == 32) {
                row[x * 4 + 0] = static_cast<std::uint8_t>(colour.blue);
                row[x * 4 + 1] = static_cast<std::uint8_t>(colour.green);
                row[x * 4 + 2] = static_cast<std::uint8_t>(colour.red);
                row[x * 4 + 3] = static_cast<std::uint8_t>(argb >> 24);
            } else if (!Transparent(argb)) {
                if (bitsPerPixel == 8) {
                    row[x] = static_cast<std::uint8_t>(EightBitIndex(colour));
                } else {
                    const int index = SixteenColourIndex(colour);
                    // Two pixels per byte, with the even x in the high nibble: x = 0 goes to bits
                    // 4–7, x = 1 to bits 0–3.
                    row[x / 2] |= static_cast<std::uint8_t>(x % 2 == 0 ? index << 4 : index);
                }
            }
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    for (int y = size - 1; y >= 0; --y) {
        std::vector<std::uint8_t> row(static_cast<std::size_t>(RowBytes(size, 1)), 0);
        for (int x = 0; x < size; ++x) {
            // A set bit marks background. Bit 7 of each byte is the leftmost of its eight pixels.
            if (Transparent(pixel(x, y))) row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

}  // namespace

// Every bitmap is encoded before anything is written, so a missing size throws with no partial
// output. With two pictures of one size, the first is used.
std::vector<std::uint8_t> EncodeIconFile(std::span<const framework::IconImage> images,
                                         std::span<const IconFormat> formats) {
    std::vector<std::vector<std::uint8_t>> bitmaps;
    for (const IconFormat& format : formats) {
        const auto image = std::find_if(images.begin(), images.end(),
                                        [&](const auto& each) { return each.size == format.size; });
        if (image == images.end()) throw std::invalid_argument("no picture of the icon's size");
        bitmaps.push_back(EncodeBitmap(*image, format.bitsPerPixel));
    }

    std::vector<std::uint8_t> out;
    PutLe(out, 0, 2);  // ICONDIR
    PutLe(out, 1, 2);
    PutLe(out, static_cast<std::uint32_t>(formats.size()), 2);
    // 6 header bytes plus 16 per entry. With 13 formats, the first bitmap starts at byte 214.
    std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * formats.size());
    for (std::size_t i = 0; i < formats.size(); ++i) {
        const IconFormat& format = formats[i];
        // A width or height of 256 is written as 0.
        out.push_back(static_cast<std::uint8_t>(format.size & 0xFF));
        out.push_back(static_cast<std::uint8_t>(format.size & 0xFF));
        // The colour-count byte is 16 for 4 bpp and 0 otherwise, since 256 does not fit in a byte.
        out.push_back(static_cast<std::uint8_t>(format.bitsPerPixel == 4 ? 16 : 0));
        out.push_back(0);
        PutLe(out, 1, 2);
        PutLe(out, static_cast<std::uint32_t>(format.bitsPerPixel), 2);
        PutLe(out, static_cast<std::uint32_t>(bitmaps[i].size()), 4);
        PutLe(out, offset, 4);
        // Offsets grow in the same order the bitmaps are appended below.
        offset += static_cast<std::uint32_t>(bitmaps[i].size());
    }
    for (const auto& bitmap : bitmaps) out.insert(out.end(), bitmap.begin(), bitmap.end());
    return out;
}

}  // namespace tavo::ui::tools
