#include "mk_viewart.h"

#include "mk_canvas.h"
#include "mk_colour.h"
#include "mk_pics.h"
#include "mk_shape.h"

namespace
{
constexpr int32_t S = 64;

MkPicture CanvasPicture(const MkCanvas &c)
{
    MkPicture p = MkNewPicture(c.width, c.height, 0);
    for (int32_t y = 0; y < c.height; y++)
    {
        for (int32_t x = 0; x < c.width; x++)
        {
            p.At(x, y) = CanvasIndex(c, x, y);
        }
    }
    return p;
}

std::vector<uint8_t> PictureColumns(const MkPicture &p)
{
    std::vector<uint8_t> out;
    for (int32_t x = 0; x < p.width; x++)
    {
        for (int32_t y = 0; y < p.height; y++)
        {
            out.push_back(p.Get(x, y));
        }
    }
    return out;
}

// Dark slate blocks in staggered courses, the frame around a small view.
MkLump BackTile()
{
    MkCanvas c = CanvasMake(S, S, RAMP_SLATE, 70);
    CanvasNoise(c, 9101, 4, 4, 3, 26);
    for (int32_t row = 0; row < 4; row++)
    {
        int32_t shift = row % 2 == 0 ? 0 : 16;
        for (int32_t k = -1; k < 2; k++)
        {
            CanvasBevel(c, k * 32 + shift, row * 16, 32, 16, 1, 28, 34);
        }
    }
    CanvasSpeckle(c, 9102, 120, 18);
    return {"BACKTILE", EncodePlanarPic(CanvasPicture(c))};
}

// A heavy sliding door of riveted steel with a hazard band at its foot.
MkPicture DoorPanel()
{
    MkCanvas c = CanvasMake(S, S, RAMP_STEEL, 118);
    CanvasNoise(c, 9201, 4, 4, 4, 18);
    CanvasBevel(c, 0, 0, S, S, 2, 34, 40);
    CanvasBevel(c, 6, 6, 52, 22, 2, -26, -30);
    CanvasBevel(c, 6, 32, 52, 18, 2, -26, -30);
    for (int32_t x = 8; x < 58; x += 10)
    {
        CanvasRivet(c, x, 3, RAMP_STEEL, 160);
        CanvasRivet(c, x, 29, RAMP_STEEL, 160);
    }
    // A handle recess by the leading edge.
    CanvasFill(c, 54, 20, 4, 14, RAMP_GREY, 40);
    CanvasBevel(c, 54, 20, 4, 14, 1, -20, -20);
    for (int32_t y = 53; y < 62; y++)
    {
        for (int32_t x = 2; x < 62; x++)
        {
            bool yellow = ((x + y) / 5) % 2 == 0;
            CanvasSet(c, x, y, yellow ? RAMP_GOLD : RAMP_GREY, yellow ? 170 : 30);
        }
    }
    CanvasNoiseRect(c, 2, 53, 60, 9, 9202, 8, 8, 2, 16);
    return CanvasPicture(c);
}

// Frame k shows the panel slid k eighths into the wall; the opening is transparent.
std::vector<MkLump> DoorFrames()
{
    MkPicture panel = DoorPanel();
    std::vector<MkLump> lumps;
    for (int32_t k = 0; k < MK_DOORFRAMES; k++)
    {
        MkPicture frame = MkNewPicture(S, S, MK_TRANSPARENT);
        for (int32_t x = 0; x + 8 * k < S; x++)
        {
            for (int32_t y = 0; y < S; y++)
            {
                frame.At(x, y) = panel.Get(x + 8 * k, y);
            }
        }
        lumps.push_back({"RAMDOOR" + std::to_string(k + 1), PictureColumns(frame)});
    }
    return lumps;
}

// The jamb a door slides into: a steel channel striped in warning colours.
MkLump DoorSide()
{
    MkCanvas c = CanvasMake(S, S, RAMP_GREY, 96);
    CanvasNoise(c, 9301, 4, 4, 3, 20);
    for (int32_t y = 0; y < S; y++)
    {
        for (int32_t x = 22; x < 42; x++)
        {
            bool yellow = ((y - x / 2) / 6) % 2 == 0;
            CanvasSet(c, x, y, yellow ? RAMP_GOLD : RAMP_GREY, yellow ? 160 : 28);
        }
    }
    CanvasBevel(c, 20, 0, 24, S, 2, -30, -36);
    CanvasBevel(c, 0, 0, 20, S, 2, 26, 30);
    CanvasBevel(c, 44, 0, 20, S, 2, 26, 30);
    for (int32_t y = 6; y < S; y += 14)
    {
        CanvasRivet(c, 9, y, RAMP_GREY, 150);
        CanvasRivet(c, 53, y, RAMP_GREY, 150);
    }
    return {"SIDE8", PictureColumns(CanvasPicture(c))};
}

// The wall above a door: stone courses on a steel lintel.
MkLump AboveDoor()
{
    MkCanvas c = CanvasMake(S, S, RAMP_TAN, 110);
    CanvasNoise(c, 9401, 4, 4, 4, 24);
    for (int32_t row = 0; row < 3; row++)
    {
        int32_t shift = row % 2 == 0 ? 0 : 12;
        for (int32_t k = -1; k < 3; k++)
        {
            CanvasBevel(c, k * 24 + shift, row * 16, 24, 16, 1, 24, 36);
        }
    }
    CanvasFill(c, 0, 48, S, 16, RAMP_STEEL, 100);
    CanvasNoiseRect(c, 0, 48, S, 16, 9402, 8, 4, 3, 18);
    CanvasBevel(c, 0, 48, S, 16, 2, 36, 44);
    for (int32_t x = 6; x < S; x += 13)
    {
        CanvasRivet(c, x, 55, RAMP_STEEL, 165);
    }
    return {"ABOVEW3", PictureColumns(CanvasPicture(c))};
}

constexpr int32_t OVERLAYWIDTH = 256;
constexpr int32_t OVERLAYHEIGHT = 200;
// Row 100 of the picture sits on the view's middle row: 128 + topoffset = 100.
constexpr int32_t OVERLAYTOPOFFSET = OVERLAYHEIGHT / 2 - OVERLAYWIDTH / 2;

// A rope net thrown over the view: two sets of diagonal cords with knots where they cross;
// its frames shift the mesh as it settles.
MkPicture NetOverlay(int32_t frame)
{
    MkPicture p = MkNewPicture(OVERLAYWIDTH, OVERLAYHEIGHT, MK_TRANSPARENT);
    for (int32_t y = 0; y < OVERLAYHEIGHT; y++)
    {
        for (int32_t x = 0; x < OVERLAYWIDTH; x++)
        {
            int32_t a = (x + y + 3 * frame) % 40;
            int32_t b = (x - y + 400 + 2 * frame) % 40;
            int32_t d = a < 3 ? a : (b < 3 ? b : -1);
            if (d >= 0)
            {
                // Twisted cord: a lighter middle strand and a darker edge.
                int32_t twist = ((x + 2 * y) / 3) % 2;
                p.At(x, y) = RampColour(RAMP_BROWN, d == 1 ? 150 + 30 * twist : 90);
            }
            if (a < 5 && b < 5)
            {
                p.At(x, y) = RampColour(RAMP_BROWN, 70 + 20 * ((a + b) % 3));
            }
        }
    }
    return p;
}

// The inside of a gas mask: dark rubber with two round lenses and their rims.
MkPicture GasMaskOverlay()
{
    MkPicture p = MkNewPicture(OVERLAYWIDTH, OVERLAYHEIGHT, MK_TRANSPARENT);
    const int32_t lenses[2][2] = {{72, 92}, {184, 92}};
    for (int32_t y = 0; y < OVERLAYHEIGHT; y++)
    {
        for (int32_t x = 0; x < OVERLAYWIDTH; x++)
        {
            int32_t nearest = INT32_MAX;
            for (const auto &l : lenses)
            {
                // Ellipses 60 wide and 70 high, in units of 1/4096 of the radius squared.
                int32_t dx = x - l[0];
                int32_t dy = y - l[1];
                int32_t e = (dx * dx * 4096) / (60 * 60) + (dy * dy * 4096) / (70 * 70);
                nearest = e < nearest ? e : nearest;
            }
            if (nearest < 4096)
            {
                continue;
            }
            if (nearest < 4700)
            {
                p.At(x, y) = RampColour(RAMP_GREY, 60 + (4700 - nearest) / 12);
                continue;
            }
            int32_t grain = ((x * 7 + y * 13) % 5) * 3;
            p.At(x, y) = RampColour(RAMP_GREY, 18 + grain);
        }
    }
    return p;
}
} // namespace

bool MakeViewLumps(const std::vector<uint8_t> &, std::vector<MkLump> *lumps, std::string *error)
{
    lumps->push_back(BackTile());
    const struct
    {
        const char *name;
        MkPicture picture;
    } overlays[] = {{"NET1", NetOverlay(0)},
                    {"NET2", NetOverlay(1)},
                    {"NET3", NetOverlay(2)},
                    {"NET4", NetOverlay(3)},
                    {"P_GMASK", GasMaskOverlay()}};
    for (const auto &o : overlays)
    {
        MkLump lump = {o.name, {}};
        if (!EncodeShape(o.picture, MK_TRANSPARENT, OVERLAYWIDTH, 0, OVERLAYTOPOFFSET, &lump.data,
                         error))
        {
            return false;
        }
        lumps->push_back(lump);
    }
    std::vector<MkLump> frames = DoorFrames();
    lumps->insert(lumps->end(), frames.begin(), frames.end());
    lumps->push_back(DoorSide());
    lumps->push_back(AboveDoor());
    return true;
}
