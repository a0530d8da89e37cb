#pragma once
// Picture encoders of the sample data, and the window and menu pictures.
#include <cstdint>
#include <string>
#include <vector>

#include "mk_art.h"

// An 8-bit picture of palette entries, row by row (the ramp canvas of mk_canvas.h paints
// textures; these pictures are painted in true colour and matched to the palette).
struct MkPicture
{
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> pixels;
    uint8_t &At(int32_t x, int32_t y)
    {
        return pixels[y * width + x];
    }
    uint8_t Get(int32_t x, int32_t y) const
    {
        return pixels[y * width + x];
    }
    void Put(int32_t x, int32_t y, uint8_t colour)
    {
        if (x >= 0 && y >= 0 && x < width && y < height)
        {
            pixels[y * width + x] = colour;
        }
    }
};
MkPicture MkNewPicture(int32_t width, int32_t height, uint8_t colour);
void MkFillPicture(MkPicture &canvas, int32_t x, int32_t y, int32_t w, int32_t h, uint8_t colour);

// Text in one of the glyph sets, one colour, at (x, y); returns the width drawn.
int32_t MkDrawText(MkPicture &canvas, int32_t x, int32_t y, const std::string &text, bool tiny,
                   uint8_t colour);
int32_t MkTextWidth(const std::string &text, bool tiny);

// The three picture formats the game reads. A planar picture's width must be a multiple of
// 4 up to 1020, its height at most 255; a packed picture at most 64000 pixels.
std::vector<uint8_t> EncodePlanarPic(const MkPicture &canvas);
std::vector<uint8_t> EncodeLinearPic(const MkPicture &canvas);
std::vector<uint8_t> EncodePackedPic(const MkPicture &canvas, const std::vector<uint8_t> &palette);

// "WINDOW1" .. "WINDOW9": the eight-pixel border pieces of text windows.
std::vector<MkLump> MakeWindowLumps(const std::vector<uint8_t> &palette);
// What the menu page and the dialogs draw: "PLANE" (the page), "VXLLOGO" (the full-screen
// backdrop, the build's screen size), "QUITPIC", "QUIT01".."QUIT11", "VXL1PIC", "VXL2PIC",
// "INFO1".."INFO9", and the battle statistics' head strips "T_BAR", "T_NAME", "T_KCOUNT",
// "T_SUICID", "T_SCORE", "T_BLNK", "T_KILPER", "T_PERKIL".
std::vector<MkLump> MakeMenuPictureLumps(const std::vector<uint8_t> &palette);

// What the menus draw as shapes: the cursors "CURSOR01".."CURSOR09" (16 x 16) and
// "SMALLC01".."SMALLC09" (8 x 8), each the first frame of its animation, the lamps "SND_ON" and
// "SND_OFF", the slider knobs "BLOCK1".."BLOCK3".
std::vector<MkLump> MakeMenuShapeLumps(const std::vector<uint8_t> &palette);

// The info line texts, by number (the pictures "INFO1" onward).
extern const char *const mkinfolines[9];

// What the control panel draws: the difficulty words "NEW11".."NEW34" (intensity shapes), the
// difficulty portraits "NEWG1".."NEWG12" and character portraits "PLAYER1".."PLAYER5" (planar,
// 52 x 44), the help page "HELP" and the ordering pages between "ORDRSTRT" and "ORDRSTOP"
// (full-layout shapes).
std::vector<MkLump> MakePanelPictureLumps(const std::vector<uint8_t> &palette);
