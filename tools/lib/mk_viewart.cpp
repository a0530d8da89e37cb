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

// The look of one door set: body, band and jamb colours and the noise seed.
struct doorstyle_t
{
    const char *first; // lump of the closed frame
    mkramp_t body;
    int32_t level;
    mkramp_t band;
    int32_t seed;
    bool planks; // wooden boards instead of riveted plates
};

// A heavy sliding door of riveted plates with a hazard band at its foot; a wooden one shows
// vertical boards and iron straps instead.
MkPicture DoorPanel(const doorstyle_t &style)
{
    MkCanvas c = CanvasMake(S, S, style.body, style.level);
    CanvasNoise(c, style.seed, 4, 4, 4, 18);
    CanvasBevel(c, 0, 0, S, S, 2, 34, 40);
    if (style.planks)
    {
        for (int32_t x = 2; x < 62; x += 10)
        {
            CanvasBevel(c, x, 2, 10, 50, 1, 20, 26);
        }
        for (int32_t y : {8, 40})
        {
            CanvasFill(c, 2, y, 60, 5, RAMP_STEEL, 70);
            CanvasBevel(c, 2, y, 60, 5, 1, 24, 30);
            for (int32_t x = 6; x < 62; x += 12)
            {
                CanvasRivet(c, x, y + 2, RAMP_STEEL, 150);
            }
        }
    }
    else
    {
        CanvasBevel(c, 6, 6, 52, 22, 2, -26, -30);
        CanvasBevel(c, 6, 32, 52, 18, 2, -26, -30);
        for (int32_t x = 8; x < 58; x += 10)
        {
            CanvasRivet(c, x, 3, style.body, 160);
            CanvasRivet(c, x, 29, style.body, 160);
        }
    }
    // A handle recess by the leading edge.
    CanvasFill(c, 54, 20, 4, 14, RAMP_GREY, 40);
    CanvasBevel(c, 54, 20, 4, 14, 1, -20, -20);
    for (int32_t y = 53; y < 62; y++)
    {
        for (int32_t x = 2; x < 62; x++)
        {
            bool lit = ((x + y) / 5) % 2 == 0;
            CanvasSet(c, x, y, lit ? style.band : RAMP_GREY, lit ? 170 : 30);
        }
    }
    CanvasNoiseRect(c, 2, 53, 60, 9, style.seed + 1, 8, 8, 2, 16);
    return CanvasPicture(c);
}

// The name of frame k of a door set: the set's first name, then the first six letters and
// "F" and the frame number, except for sets numbered 1 whose frames count on (RAMDOOR1..9).
std::string DoorFrameName(const std::string &first, int32_t k)
{
    if (k == 0)
    {
        return first;
    }
    if (first.back() == '1')
    {
        return first.substr(0, first.size() - 1) + std::to_string(k + 1);
    }
    return first.substr(0, 6) + "F" + std::to_string(k + 1);
}

// Frame k shows the panel slid k eighths into the wall; the opening is transparent.
std::vector<MkLump> DoorFrames(const doorstyle_t &style)
{
    MkPicture panel = DoorPanel(style);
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
        // The closed frame is drawn as a wall; the moving ones as shapes, which the opening
        // shows through.
        std::vector<uint8_t> data = PictureColumns(frame);
        std::string error;
        // A 64 x 64 picture always fits the shape format.
        if (k > 0 && !EncodeShape(frame, MK_TRANSPARENT, S, 0, 0, &data, &error))
        {
            data.clear();
        }
        lumps.push_back({DoorFrameName(style.first, k), data});
    }
    return lumps;
}

// The jamb a door slides into: a channel striped in warning colours.
MkPicture DoorSidePicture(mkramp_t body, mkramp_t stripe, int32_t seed)
{
    MkCanvas c = CanvasMake(S, S, body, 96);
    CanvasNoise(c, seed, 4, 4, 3, 20);
    for (int32_t y = 0; y < S; y++)
    {
        for (int32_t x = 22; x < 42; x++)
        {
            bool lit = ((y - x / 2) / 6) % 2 == 0;
            CanvasSet(c, x, y, lit ? stripe : RAMP_GREY, lit ? 160 : 28);
        }
    }
    CanvasBevel(c, 20, 0, 24, S, 2, -30, -36);
    CanvasBevel(c, 0, 0, 20, S, 2, 26, 30);
    CanvasBevel(c, 44, 0, 20, S, 2, 26, 30);
    for (int32_t y = 6; y < S; y += 14)
    {
        CanvasRivet(c, 9, y, body, 150);
        CanvasRivet(c, 53, y, body, 150);
    }
    return CanvasPicture(c);
}

// The jamb of a key door: a lock plate in the key's colour with a keyhole.
MkLump LockSide(int32_t lock, mkramp_t key)
{
    MkCanvas c = CanvasMake(S, S, RAMP_GREY, 96);
    CanvasNoise(c, 9501 + lock, 4, 4, 3, 20);
    CanvasBevel(c, 0, 0, 20, S, 2, 26, 30);
    CanvasBevel(c, 44, 0, 20, S, 2, 26, 30);
    CanvasFill(c, 20, 0, 24, S, RAMP_GREY, 40);
    CanvasFill(c, 22, 18, 20, 28, key, 150);
    CanvasBevel(c, 22, 18, 20, 28, 2, 40, 46);
    CanvasFill(c, 30, 26, 4, 5, RAMP_GREY, 8);
    CanvasFill(c, 31, 31, 2, 7, RAMP_GREY, 8);
    for (int32_t y : {21, 42})
    {
        CanvasRivet(c, 25, y, key, 190);
        CanvasRivet(c, 38, y, key, 190);
    }
    return {"LOCK" + std::to_string(lock), PictureColumns(CanvasPicture(c))};
}

// The wall above a door: stone courses on a lintel.
MkPicture AboveDoorPicture(mkramp_t stone, mkramp_t lintel, int32_t seed)
{
    MkCanvas c = CanvasMake(S, S, stone, 110);
    CanvasNoise(c, seed, 4, 4, 4, 24);
    for (int32_t row = 0; row < 3; row++)
    {
        int32_t shift = row % 2 == 0 ? 0 : 12;
        for (int32_t k = -1; k < 3; k++)
        {
            CanvasBevel(c, k * 24 + shift, row * 16, 24, 16, 1, 24, 36);
        }
    }
    CanvasFill(c, 0, 48, S, 16, lintel, 100);
    CanvasNoiseRect(c, 0, 48, S, 16, seed + 1, 8, 4, 3, 18);
    CanvasBevel(c, 0, 48, S, 16, 2, 36, 44);
    for (int32_t x = 6; x < S; x += 13)
    {
        CanvasRivet(c, x, 55, lintel, 165);
    }
    return CanvasPicture(c);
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
    const doorstyle_t styles[] = {
        {"RAMDOOR1", RAMP_STEEL, 118, RAMP_GOLD, 9201, false},
        {"DOOR2", RAMP_BROWN, 120, RAMP_ORANGE, 9211, true},
        {"VXLDOOR1", RAMP_TEAL, 112, RAMP_CYAN, 9221, false},
        {"SDOOR4", RAMP_SLATE, 116, RAMP_BLUE, 9231, false},
        {"EDOOR", RAMP_RED, 104, RAMP_GOLD, 9241, false},
        {"SNDOOR", RAMP_OLIVE, 116, RAMP_GREEN, 9251, false},
        {"SNADOOR", RAMP_OLIVE, 100, RAMP_LAMPAMBER, 9261, true},
        {"SNKDOOR", RAMP_GREEN, 96, RAMP_GOLD, 9271, false},
        {"TNDOOR", RAMP_TAN, 118, RAMP_BROWN, 9281, false},
        {"TNADOOR", RAMP_TAN, 104, RAMP_RED, 9291, true},
        {"TNKDOOR", RAMP_PURPLE, 100, RAMP_MAGENTA, 9301, false},
    };
    for (const doorstyle_t &style : styles)
    {
        std::vector<MkLump> frames = DoorFrames(style);
        lumps->insert(lumps->end(), frames.begin(), frames.end());
    }
    lumps->push_back({"SIDE8", PictureColumns(DoorSidePicture(RAMP_GREY, RAMP_GOLD, 9301))});
    lumps->push_back({"SIDE16", PictureColumns(DoorSidePicture(RAMP_OLIVE, RAMP_GREEN, 9311))});
    lumps->push_back({"SIDE17", PictureColumns(DoorSidePicture(RAMP_TAN, RAMP_RED, 9321))});
    lumps->push_back({"ABOVEW3", PictureColumns(AboveDoorPicture(RAMP_TAN, RAMP_STEEL, 9401))});
    lumps->push_back({"ABOVEW16", PictureColumns(AboveDoorPicture(RAMP_SLATE, RAMP_OLIVE, 9411))});
    lumps->push_back({"ABOVEW17", PictureColumns(AboveDoorPicture(RAMP_BROWN, RAMP_TAN, 9421))});
    const mkramp_t keys[4] = {RAMP_GOLD, RAMP_GREY, RAMP_STEEL, RAMP_PURPLE};
    for (int32_t lock = 1; lock <= 4; lock++)
    {
        lumps->push_back(LockSide(lock, keys[lock - 1]));
    }
    return true;
}
