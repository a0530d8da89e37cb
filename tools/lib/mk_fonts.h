#pragma once
// The fonts of the sample data, drawn from two small hand-made glyph sets.
#include <cstdint>
#include <vector>

#include "mk_art.h"

// One glyph of a glyph set: ink is 0 or 1, row by row.
struct MkGlyph
{
    int32_t code;
    int32_t width;
    int32_t height;
    std::vector<uint8_t> ink;
    bool At(int32_t x, int32_t y) const
    {
        return x >= 0 && y >= 0 && x < width && y < height && ink[y * width + x] != 0;
    }
};

// Eight rows (capitals 0..6, a one-row descender), and five rows of capitals. Both hold the
// printable characters and the special codes 128 (edit cursor), 129, 131 and 132 (load
// indicator lit and dark). Code 129 is the trade mark of "FRAYLINK" in the small set and the
// remote-ridicule mark in the tiny set; the small proportional font draws it as the word EMPTY,
// the mark of an empty save slot.
const std::vector<MkGlyph> &MkSmallGlyphs();
const std::vector<MkGlyph> &MkTinyGlyphs();
// The glyph of a code, or null; the tiny set draws lower case with its capitals.
const MkGlyph *MkFindGlyph(const std::vector<MkGlyph> &set, int32_t code);

// Glyph pixels ready for a lump: width columns of height bytes.
struct MkFontGlyph
{
    int32_t code;
    int32_t width;
    std::vector<uint8_t> pixels;
};
std::vector<uint8_t> EncodeFontLump(int32_t height, const std::vector<MkFontGlyph> &glyphs);
std::vector<uint8_t> EncodeIntensityFontLump(int32_t height,
                                             const std::vector<MkFontGlyph> &glyphs);

// Intensity levels are the palette's greys 0 (black) to 31 (the full colour): the menu colour
// map shades a colour by the brightness of the entry a level names.
constexpr int32_t MK_INTENSITY_LEVELS = 32;

// "SMALLFON" ("smallfont" cut to eight), "TINYFONT", "NEWFNT1", "IFNT", "SIFONT",
// "ITNYFONT", "LIFONT".
std::vector<MkLump> MakeFontLumps(const std::vector<uint8_t> &palette);
