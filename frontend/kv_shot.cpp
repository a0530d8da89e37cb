/*
 * Captures the screen as 8-bit pixels and writes them, with the game's palette, as an IFF PBM or a
 * PCX file. TakeScreenshot first fills a packed picture, either from the composed page or from a
 * freshly rendered view, then asks FindScreenshotName for a free name and hands both to one of the
 * two writers. Each writer builds the complete file in memory and saves it with one call. The flag
 * shotdisplayedpage chooses the source of the picture and is set only for the length of a call.
 */
#include "frontend/kv_shot.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/kv_bytes.h"
#include "core/kv_config.h"
#include "core/kv_gamestate.h"
#include "core/kv_in.h"
#include "core/kv_pal.h"
#include "core/kv_util.h"
#include "core/kv_vid.h"
#include "play/kv_msg.h"
#include "view/kv_frame.h"

uint8_t shotdisplayedpage = 0;

namespace
{
constexpr int32_t PCXHEADERBYTES = 128;

// The IFF format stores its numbers high byte first, unlike PCX, which is why the PCX writer uses
// WriteLE16 instead.
void PutBE32(uint8_t *out, uint32_t value)
{
    out[0] = static_cast<uint8_t>(value >> 24);
    out[1] = static_cast<uint8_t>(value >> 16);
    out[2] = static_cast<uint8_t>(value >> 8);
    out[3] = static_cast<uint8_t>(value);
}

void PutBE16(uint8_t *out, uint16_t value)
{
    out[0] = static_cast<uint8_t>(value >> 8);
    out[1] = static_cast<uint8_t>(value);
}

// The game's palette with 8-bit components.
void ScaledPalette(uint8_t *out)
{
    for (int32_t i = 0; i < PALETTEBYTES; i++)
    {
        // Palette components are 6 bits wide, so 63 becomes 252 and not 255. Without a palette
        // every colour comes out black.
        out[i] = basepalette != nullptr ? static_cast<uint8_t>((basepalette[i] & 63) * 4) : 0;
    }
}

bool Report(const char *text)
{
    printf("%s\n", text);
    AddMessage(text, MSG_SYSTEM);
    return false;
}
} // namespace

// The chunks sit at fixed offsets: FORM at 0, BMHD at 12, CMAP at 40 and BODY right after the
// palette. The pixels must be packed, width * height bytes with no gap between rows. They are
// stored uncompressed, which the zero left in the header's compression byte says.
bool LbmScreenshot(const char *path, const uint8_t *pixels, int32_t width, int32_t height)
{
    if (width <= 0 || height <= 0 || width > 0x7FFF || height > 0x7FFF)
    {
        return false;
    }
    int32_t body = width * height;
    std::vector<uint8_t> file(static_cast<size_t>(48 + PALETTEBYTES + 8 + body + 1), 0);
    uint8_t *p = file.data();
    memcpy(p, "FORM", 4);
    memcpy(p + 8, "PBM ", 4);
    memcpy(p + 12, "BMHD", 4);
    PutBE32(p + 16, 20);
    PutBE16(p + 20, static_cast<uint16_t>(width));
    PutBE16(p + 22, static_cast<uint16_t>(height));
    p[28] = 8; // planes
    // A 4:3 picture has square pixels; 320x200 is shown 4:3, its pixels 5 wide to 6 high.
    const bool square = width * 3 == height * 4;
    p[34] = square ? 1 : 5; // x aspect
    p[35] = square ? 1 : 6; // y aspect
    PutBE16(p + 36, static_cast<uint16_t>(width));
    PutBE16(p + 38, static_cast<uint16_t>(height));
    memcpy(p + 40, "CMAP", 4);
    PutBE32(p + 44, PALETTEBYTES);
    ScaledPalette(p + 48);
    uint8_t *bodychunk = p + 48 + PALETTEBYTES;
    memcpy(bodychunk, "BODY", 4);
    PutBE32(bodychunk + 4, static_cast<uint32_t>(body));
    memcpy(bodychunk + 8, pixels, static_cast<size_t>(body));
    // An odd chunk is padded to an even length; the pad is not counted in the FORM size.
    int32_t length = 48 + PALETTEBYTES + 8 + body;
    // The FORM size leaves out its own 8-byte tag and length: a 320x200 picture makes 48 + 768 + 8
    // + 64000 = 64824 bytes, of which 64816 are counted.
    PutBE32(p + 4, static_cast<uint32_t>(length - 8));
    return TrySaveWholeFile(path, p, length + (body & 1));
}

int32_t EncodePcxRow(const uint8_t *row, int32_t width, uint8_t *out)
{
    int32_t n = 0;
    for (int32_t x = 0; x < width;)
    {
        uint8_t value = row[x];
        int32_t run = 1;
        // A run stops at 63 because the count shares its byte with the two top marker bits: 0xC0 +
        // 63 is 0xFF. A row of 100 equal pixels is thus coded as runs of 63 and 37.
        while (x + run < width && run < 63 && row[x + run] == value)
        {
            run++;
        }
        // A single pixel of 0xC0 or more would read as a run count, so it is written as a run of
        // one: 0xC5 becomes 0xC1 0xC5. This is what can make a row take twice its width.
        if (run > 1 || value >= 0xC0)
        {
            out[n++] = static_cast<uint8_t>(0xC0 + run);
        }
        out[n++] = value;
        x += run;
    }
    return n;
}

bool PcxScreenshot(const char *path, const uint8_t *pixels, int32_t width, int32_t height)
{
    if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF)
    {
        return false;
    }
    std::vector<uint8_t> file(
        static_cast<size_t>(PCXHEADERBYTES + 2 * width * height + 1 + PALETTEBYTES), 0);
    uint8_t *p = file.data();
    uint8_t palette[PALETTEBYTES];
    ScaledPalette(palette);
    p[0] = 10; // manufacturer
    p[1] = 5;  // version
    p[2] = 1;  // run-length coded
    p[3] = 8;  // bits per pixel
    // The header holds the last column and row, not the size, so 320x200 is stored as 319 and 199.
    WriteLE16(p + 8, static_cast<uint16_t>(width - 1));
    WriteLE16(p + 10, static_cast<uint16_t>(height - 1));
    WriteLE16(p + 12, static_cast<uint16_t>(width));
    WriteLE16(p + 14, static_cast<uint16_t>(height));
    memcpy(p + 16, palette, 48);
    p[65] = 1; // planes
    WriteLE16(p + 66, static_cast<uint16_t>(width));
    int32_t n = PCXHEADERBYTES;
    for (int32_t y = 0; y < height; y++)
    {
        // Each row is coded by itself, so no run crosses from one row into the next.
        n += EncodePcxRow(pixels + y * width, width, p + n);
    }
    // The byte 12 marks the 256-colour palette, which readers look for 769 bytes before the end of
    // the file; nothing may follow it.
    p[n++] = 12;
    memcpy(p + n, palette, PALETTEBYTES);
    n += PALETTEBYTES;
    return TrySaveWholeFile(path, p, n);
}

bool FindScreenshotName(bool lbm, char *path, size_t size)
{
    // The search starts at 0 each time, so the number of a deleted picture is used again.
    for (int32_t n = 0; n < SHOTNAMES; n++)
    {
        char name[16];
        UL_FormatString(name, sizeof(name), lbm ? "korv%04" PRId32 ".lbm" : "korv%04" PRId32 ".pcx",
                        n);
        JoinPath(path, size, datadirectory, name);
        if (!FileExists(path))
        {
            return true;
        }
    }
    return false;
}

void TakeScreenshot(bool lbm)
{
    uint8_t position = showposition;
    showposition = 0;
    viewdetailshift = 0;
    std::vector<uint8_t> picture(SHOTWIDTH * SHOTHEIGHT);
    if (shotdisplayedpage)
    {
        // The screen as the present shows it: a 2-D screen scaled, the play screen whole.
        memcpy(picture.data(), VL_ComposeScreen(), picture.size());
    }
    else
    {
        RenderFrame();
        // Rows are copied one by one through rowoffsets, since the writers need them packed at
        // SHOTWIDTH bytes each.
        for (int32_t y = 0; y < SHOTHEIGHT; y++)
        {
            memcpy(picture.data() + y * SHOTWIDTH, drawbuffer + rowoffsets[y], SHOTWIDTH);
        }
    }
    // The detail shift is worked out again from the player's setting, not saved beforehand, so it
    // must keep to this formula.
    viewdetailshift = 2 - detaillevel;
    showposition = position;
    char path[KV_MAXPATH];
    if (!FindScreenshotName(lbm, path, sizeof(path)))
    {
        Report("Screenshot not taken: korv0000 to korv9998 all exist.");
    }
    else if (!(lbm ? LbmScreenshot(path, picture.data(), SHOTWIDTH, SHOTHEIGHT)
                   : PcxScreenshot(path, picture.data(), SHOTWIDTH, SHOTHEIGHT)))
    {
        Report("Screenshot not saved.");
    }
    // One picture per press of the menus' and the automap's keys.
    const int32_t key = lbm ? sc_C : sc_X;
    while (keystate[sc_CapsLock] && keystate[key])
    {
        IN_DrainKeyQueue();
        VL_DelayFrame();
    }
}

void TakeDisplayedScreenshot(bool lbm)
{
    shotdisplayedpage = 1;
    TakeScreenshot(lbm);
    shotdisplayedpage = 0;
}
