/*
 * Paints the masked walls and the animated wall frames from code and packs them as named lumps. A
 * masked wall starts as a stone canvas or a new sprite, gets its openings by writing
 * MK_TRANSPARENT or by leaving pixels unset, and ends in EncodeTransShape or EncodeShape; animated
 * frames stay canvases and go through CanvasColumns. The noise seeds are fixed by the tables and
 * calls here and no function keeps state between calls, so a picture depends on its arguments
 * alone. The two public functions set the order of the lumps by the order in which they push them.
 */
#include "mk_mwalls.h"

#include "mk_canvas.h"
#include "mk_colour.h"
#include "mk_noise.h"
#include "mk_shape.h"

// The index here is the slot that AnimFrame switches on and that picks from its panelramps table,
// so an entry moved or inserted must move in all three places. The first name must end in a single
// digit, because FrameName drops the last character and appends the frame number.
const MkAnimWall mkanimwalls[17] = {
    {"FPLACE1", 4},  {"ANIMY1", 6},   {"ANIMR1", 6},   {"ANIMFAC1", 4}, {"ANIMONE1", 4},
    {"ANIMTWO1", 4}, {"ANIMTHR1", 4}, {"ANIMFOR1", 4}, {"ANIMGW1", 6},  {"ANIMYOU1", 6},
    {"ANIMBW1", 6},  {"ANIMBP1", 6},  {"ANIMCHN1", 6}, {"ANIMFW1", 6},  {"ANIMLAT1", 6},
    {"ANIMST1", 6},  {"ANIMRP1", 6},
};

namespace
{
constexpr int32_t S = 64;
// Number of the last break frame, not a count of pictures: Pane takes 0..9, so PaneWithBreaks
// yields ten lumps for each pane.
constexpr int32_t BREAKFRAMES = 9;
// How dark the glass makes what lies behind it.
constexpr int32_t GLASSLEVEL = 20;

// Stone courses for the walls above and beside masked walls.
MkCanvas StoneCourses(uint32_t seed, int32_t ramp, int32_t value)
{
    MkCanvas c = CanvasMake(S, S, ramp, value);
    CanvasNoise(c, seed, 4, 4, 3, 30);
    for (int32_t row = 0; row < 4; row++)
    {
        // Four courses of 16 rows fill the 64. Odd courses move their joints by half a stone:
        // joints fall at x = 0 and 32 in rows 0 and 2, at 16 and 48 in rows 1 and 3.
        int32_t y = row * 16;
        CanvasAddRect(c, 0, y, S, 1, -60);
        int32_t shift = (row % 2) * 16;
        for (int32_t x = shift; x < S; x += 32)
        {
            CanvasAddRect(c, x, y, 1, 16, -50);
        }
        // The bevel starts below the mortar line and is 15 high, so it ends just above the next
        // course and leaves the darkened line alone.
        CanvasBevel(c, 0, y + 1, S, 15, 1, 18, 18);
    }
    return c;
}

// Turns each pixel's ramp and brightness into one palette index with MkShade. All pixels get
// written, so the sprite is solid until a caller cuts holes in it afterwards.
MkSprite CanvasSprite(const MkCanvas &c)
{
    MkSprite s = MkNewSprite(c.width, c.height);
    for (int32_t y = 0; y < c.height; y++)
    {
        for (int32_t x = 0; x < c.width; x++)
        {
            s.Put(x, y, MkShade(CanvasRamp(c, x, y), CanvasValue(c, x, y)));
        }
    }
    return s;
}

// A pane in a frame: `ramp` colours the frame; `bars` > 0 draws a grate of that many bars
// instead of glass. frame 0 is whole, 1..9 show the break spreading from the centre.
MkSprite Pane(uint32_t seed, int32_t ramp, int32_t bars, int32_t frame)
{
    MkSprite s = MkNewSprite(S, S);
    for (int32_t y = 4; y < S - 4; y++)
    {
        for (int32_t x = 4; x < S - 4; x++)
        {
            int32_t dx = x - S / 2;
            int32_t dy = y - S / 2;
            int32_t dist = ISqrt(static_cast<int64_t>(dx) * dx + static_cast<int64_t>(dy) * dy);
            // The break eats the pane from the centre out, ragged by the hash.
            int32_t reach = frame * 5 + static_cast<int32_t>(MkHash(x, y, seed) % 9);
            // The frame test keeps frame 0 whole, since its reach can still be up to 8 from the
            // hash. Example: in frame 3 reach is 15..23, so pixels up to 14 from the centre are
            // gone, those at 23 or more stay, and between them the hash decides.
            bool broken = frame > 0 && dist < reach;
            if (frame == BREAKFRAMES)
            {
                // The last frame ignores the radius and clears x and y from 8 to 55, which leaves
                // a rim of glass 4 pixels wide inside the frame. By radius alone nothing would
                // remain: reach is at least 45 there, and the farthest pane pixel, (4, 4), is only
                // 39 away.
                broken = x > 7 && y > 7 && x < S - 8 && y < S - 8;
            }
            if (broken)
            {
                continue;
            }
            // For a grate only the bar pixels are written and the gaps keep the new sprite's
            // background. With 4 bars the spacing is 56 / 4 = 14, so upright bars 3 wide start at
            // x = 4, 18, 32 and 46; crossbars are 2 rows high, every 16 rows. More than 56 bars
            // would make the spacing 0 and divide by zero.
            if (bars > 0)
            {
                int32_t spacing = (S - 8) / bars;
                if ((x - 4) % spacing < 3 || (y - 4) % 16 < 2)
                {
                    s.Put(x, y, MkShade(ramp, 120 + ((x - 4) % spacing) * 20));
                }
                continue;
            }
            bool streak = (x + y) % 23 == 0 && (x * 3 + y) % 7 < 3;
            // Dividing x and y by 3 makes the cracks blocks of 3 by 3 pixels, and adding the frame
            // to the seed moves them from frame to frame. They appear only within 12 pixels beyond
            // the ragged edge of the hole.
            bool crack = frame > 0 && frame < BREAKFRAMES &&
                         (MkHash(x / 3, y / 3, seed + frame) % 31) == 0 && dist < reach + 12;
            s.Put(x, y, streak || crack ? MkShade(RAMP_GREY, 230) : MK_TRANSLUCENT);
        }
    }
    // The pane loop covers 4..59 only, so these four strips fill exactly the border it left. The
    // break never reaches them, and the frame looks the same in all ten pictures.
    SpriteFillRect(s, 0, 0, S, 4, ramp, 150, 30);
    SpriteFillRect(s, 0, S - 4, S, 4, ramp, 110, 30);
    SpriteFillRect(s, 0, 0, 4, S, ramp, 140, 30);
    SpriteFillRect(s, S - 4, 0, 4, S, ramp, 120, 30);
    for (int32_t y = 8; y < S; y += 24)
    {
        s.Put(1, y, MkShade(ramp, 230));
        s.Put(S - 2, y, MkShade(ramp, 230));
    }
    return s;
}

// The whole pane carries the full name and the breaks the stem with 1..9, for example MULTI1
// followed by MULTA1 to MULTA9. One seed serves all ten, so the ragged outline belongs to one
// pane: from frame 1 to 8 a pixel's reach grows by 5 each time and a hole never closes.
std::vector<MkLump> PaneWithBreaks(const std::string &name, const std::string &stem, uint32_t seed,
                                   int32_t ramp, int32_t bars)
{
    std::vector<MkLump> lumps;
    for (int32_t frame = 0; frame <= BREAKFRAMES; frame++)
    {
        std::string lumpname = frame == 0 ? name : stem + std::to_string(frame);
        lumps.push_back({lumpname, EncodeTransShape(Pane(seed, ramp, bars, frame), S, GLASSLEVEL)});
    }
    return lumps;
}

// A stone wall cut by an opening: a peep-hole, a hole at the floor, or an arch.
enum opening_t
{
    OPENING_PEEP,
    OPENING_DOG,
    OPENING_ARCH,
    OPENING_LOWARCH
};

// Starts from a solid stone wall and clears the pixels inside the chosen opening. dx is measured
// from the middle column, so the openings are symmetrical around x = 32.
MkSprite CutWall(uint32_t seed, int32_t ramp, opening_t opening)
{
    MkSprite s = CanvasSprite(StoneCourses(seed, ramp, 140));
    for (int32_t y = 0; y < S; y++)
    {
        for (int32_t x = 0; x < S; x++)
        {
            int32_t dx = x - S / 2;
            bool open = false;
            switch (opening)
            {
            case OPENING_PEEP:
                open = dx * dx + (y - 26) * (y - 26) < 36;
                break;
            case OPENING_DOG:
                // The limit grows by 60 per row, so the hole widens toward the floor: in row 41 it
                // reaches 17 pixels to either side of the middle, in row 63 it reaches 30.
                open = y > 40 && dx * dx + (y - 44) * (y - 44) * 2 < 256 + (y - 40) * 60;
                break;
            case OPENING_ARCH:
                // Straight sides from row 24 down, topped by a circle of radius 20 centred on that
                // row. Both allow dx from -19 to 19 there, so they join without a step; the top of
                // the arch is row 5. The low arch below does the same with radius 16 at row 34,
                // topping out at row 19.
                open = (y >= 24 && dx > -20 && dx < 20) || (dx * dx + (y - 24) * (y - 24) < 400);
                break;
            case OPENING_LOWARCH:
                open = (y >= 34 && dx > -16 && dx < 16) || (dx * dx + (y - 34) * (y - 34) < 256);
                break;
            }
            if (open)
            {
                s.Put(x, y, MK_TRANSPARENT);
            }
        }
    }
    // Must follow the cutting, since the outline is to run along the finished openings.
    SpriteOutline(s, 2);
    return s;
}

MkSprite Railing()
{
    MkSprite s = MkNewSprite(S, S);
    for (int32_t x = 2; x < S; x += 15)
    {
        SpriteFillRect(s, x, 30, 4, 34, RAMP_STEEL, 150, 40);
    }
    // The rails come after the posts and cover them: the top rail takes rows 28..31, over the
    // first two rows of each post.
    SpriteFillRect(s, 0, 28, S, 4, RAMP_STEEL, 190, 40);
    SpriteFillRect(s, 0, 46, S, 2, RAMP_STEEL, 140, 20);
    return s;
}

// The wall over a masked wall on higher floors: stone or riveted metal, optionally pierced.
MkSprite Above(uint32_t seed, int32_t ramp, bool metal, int32_t holes)
{
    MkCanvas c = StoneCourses(seed, ramp, metal ? 120 : 150);
    if (metal)
    {
        CanvasBevel(c, 0, 0, S, S, 3, 40, 40);
        for (int32_t x = 6; x < S; x += 13)
        {
            CanvasRivet(c, x, 5, RAMP_STEEL, 200);
            CanvasRivet(c, x, S - 8, RAMP_STEEL, 200);
        }
    }
    MkSprite s = CanvasSprite(c);
    for (int32_t h = 0; h < holes; h++)
    {
        // Spreads the holes from x = 12 to 52: two holes sit at 12 and 52, three at 12, 32 and 52.
        // The inner test avoids a division by zero for a single hole, which stays at 12.
        int32_t cx = 12 + h * (40 / (holes > 1 ? holes - 1 : 1));
        SpriteFillEllipse(s, cx, 32, 5, 9, RAMP_GREY, 0, 0);
        for (int32_t y = 23; y <= 41; y++)
        {
            for (int32_t x = cx - 5; x <= cx + 5; x++)
            {
                // The cut is a little smaller than the dark ellipse drawn before it: it reaches 4
                // pixels sideways and 8 up and down against radii of 5 and 9, so a dark rim is
                // left around the hole.
                if ((x - cx) * (x - cx) * 9 + (y - 32) * (y - 32) * 3 < 225)
                {
                    s.Put(x, y, MK_TRANSPARENT);
                }
            }
        }
    }
    return s;
}

// A masked switch panel: the lever up (off, red lamp) or down (on, green lamp).
MkSprite SwitchPanel(bool on)
{
    // Both states use the same seed and panel, so switching changes only the lever, its knob and
    // the lamp. The lever fills rows 16..31 when off and 32..47 when on.
    MkSprite s = CanvasSprite(StoneCourses(77, RAMP_SLATE, 130));
    SpriteFillRect(s, 16, 12, 32, 40, RAMP_STEEL, 120, 50);
    SpriteFillRect(s, 29, on ? 32 : 16, 6, 16, RAMP_GREY, 200, 40);
    SpriteFillEllipse(s, 32, on ? 46 : 18, 5, 4, RAMP_RED, 170, 30);
    SpriteFillEllipse(s, 24, 8, 2, 2, on ? RAMP_LAMPGREEN : RAMP_LAMPRED, 250, 0);
    return s;
}

// Platform pieces: a slab at the top of the picture, a column under it, or both.
MkSprite PlatformPiece(int32_t ramp, bool slab, bool column, bool seenfromabove)
{
    MkSprite s = MkNewSprite(S, S);
    if (column)
    {
        SpriteFillRect(s, 22, 0, 20, S, ramp, 130, 50);
        SpriteFillRect(s, 22, 0, 2, S, ramp, 190, 0);
    }
    if (slab)
    {
        // Seen from above, the slab shows its top as well and is 14 rows deep instead of 8. It is
        // painted after the column and hides the column's upper end.
        int32_t depth = seenfromabove ? 14 : 8;
        SpriteFillRect(s, 0, 0, S, depth, ramp, seenfromabove ? 180 : 150, 40);
        for (int32_t x = 4; x < S; x += 12)
        {
            s.Put(x, 2, MkShade(ramp, 230));
        }
    }
    return s;
}

// Which pictures of the platform set are drawn by the translucent drawer (bottoms).
bool IsPlatformBottom(int32_t offset)
{
    return offset == 0 || offset == 4 || offset == 8 || offset == 9 || offset == 12 || offset == 14;
}

// Offsets 0 to 3 are listed by hand, the rest follow from the number. Offset 9 is a tan slab
// without column, 14 deep; offset 15 is a steel slab with column, 8 deep; 7 and 12 are columns
// alone. Offsets 0 and 1 hold the same picture but differ in encoding, because IsPlatformBottom is
// true only for 0.
MkLump PlatformLump(int32_t offset)
{
    std::string name = offset == 0 ? "HMSKSTRT" : "HMSK" + std::to_string(offset);
    MkSprite s;
    switch (offset)
    {
    case 0:
        s = PlatformPiece(RAMP_STEEL, false, true, false);
        break;
    case 1:
        s = PlatformPiece(RAMP_STEEL, false, true, false);
        break;
    case 2:
        s = SwitchPanel(false);
        break;
    case 3:
        s = SwitchPanel(true);
        break;
    default:
    {
        bool metal = offset >= 14;
        int32_t ramp = metal ? RAMP_STEEL : RAMP_TAN;
        bool slab = offset != 7 && offset != 12;
        bool column = offset == 4 || offset == 7 || offset == 12 || offset == 15;
        s = PlatformPiece(ramp, slab, column, offset % 2 == 1 && offset != 7 && offset != 15);
        break;
    }
    }
    std::vector<uint8_t> data =
        IsPlatformBottom(offset) ? EncodeTransShape(s, S, GLASSLEVEL) : EncodeShape(s, S);
    return {name, data};
}

// Opaque from edge to edge, so it is stored as plain columns, unlike the other lumps of the masked
// set. The groove in the middle gets a bevel with negative strengths, the reverse of the outer
// one.
MkLump SideLump()
{
    MkCanvas c = CanvasMake(S, S, RAMP_STEEL, 120);
    CanvasNoise(c, 2121, 4, 8, 2, 20);
    CanvasBevel(c, 0, 0, S, S, 4, 40, 40);
    CanvasFill(c, 26, 0, 12, S, RAMP_SLATE, 90);
    CanvasBevel(c, 26, 0, 12, S, 2, -20, -20);
    for (int32_t y = 6; y < S; y += 14)
    {
        CanvasRivet(c, 8, y, RAMP_STEEL, 200);
        CanvasRivet(c, S - 10, y, RAMP_STEEL, 200);
    }
    return {"SIDE21", CanvasColumns(c)};
}

// ---- Animated walls ----

// One frame of an animated wall: a panel (ramp, seed) with a moving element by style.
MkCanvas AnimFrame(int32_t slot, int32_t frame, int32_t frames)
{
    static constexpr int32_t panelramps[17] = {
        RAMP_GREY,  RAMP_STEEL, RAMP_STEEL, RAMP_SLATE, RAMP_STEEL, RAMP_STEEL,
        RAMP_STEEL, RAMP_STEEL, RAMP_GREEN, RAMP_SLATE, RAMP_BLUE,  RAMP_PURPLE,
        RAMP_BROWN, RAMP_FIRE,  RAMP_TEAL,  RAMP_SLATE, RAMP_RED,
    };
    int32_t ramp = panelramps[slot];
    MkCanvas c = slot == 0 ? StoneCourses(300, RAMP_GREY, 120) : CanvasMake(S, S, ramp, 110);
    if (slot != 0)
    {
        // The seed depends on the slot but not on the frame. The panel behind is therefore
        // identical in all frames, and only the moving element changes.
        CanvasNoise(c, 400 + slot, 4, 4, 2, 18);
        CanvasBevel(c, 0, 0, S, S, 3, 30, 30);
    }
    switch (slot)
    {
    case 0: // a fireplace: a dark hearth, flames that lick up in turn
        CanvasFill(c, 12, 28, 40, 36, RAMP_GREY, 20);
        for (int32_t x = 14; x < 50; x++)
        {
            // Columns share a flame height in groups of three, 10..27 pixels, and the frame in the
            // hash makes it jump from picture to picture. Brightness falls by 6 per row from 249
            // at the floor to 93 at the tip of the tallest flame.
            int32_t h = 10 + static_cast<int32_t>(MkHash(x / 3, frame, 77) % 18);
            for (int32_t y = S - h; y < S; y++)
            {
                CanvasSet(c, x, y, RAMP_FIRE, 255 - (S - y) * 6);
            }
        }
        break;
    case 1:
    case 2: // warning lamps that sweep from side to side
    {
        int32_t lamp = slot == 1 ? RAMP_LAMPAMBER : RAMP_LAMPRED;
        for (int32_t i = 0; i < frames; i++)
        {
            // One lamp per frame, ten pixels apart from x = 8. Six lamps end at x = 62 with their
            // radius, so a longer animation would need closer spacing.
            int32_t lit = (i == frame) ? 255 : 60;
            CanvasDisc(c, 8 + i * 10, 32, 4, lamp, lit, 20);
        }
        break;
    }
    case 3: // a face on a monitor, blinking
        CanvasFill(c, 10, 8, 44, 40, RAMP_GREEN, 40);
        CanvasDisc(c, 32, 28, 14, RAMP_GREEN, 120, 20);
        if (frame != 2)
        {
            CanvasDisc(c, 26, 24, 2, RAMP_GREEN, 240, 0);
            CanvasDisc(c, 38, 24, 2, RAMP_GREEN, 240, 0);
        }
        CanvasFill(c, 26, 34 + (frame % 2), 12, 2, RAMP_GREEN, 220);
        break;
    case 4:
    case 5:
    case 6:
    case 7: // numbered panels: 1..4 bars that fill one after another
        // Slot 4 has one bar and slot 7 has four. In frame 1 of slot 7, bars 0 and 1 are bright at
        // 230 and bars 2 and 3 dim at 70.
        for (int32_t i = 0; i <= slot - 4; i++)
        {
            int32_t lit = i <= frame ? 230 : 70;
            CanvasFill(c, 10 + i * 12, 12, 8, 40, RAMP_LAMPBLUE, lit);
        }
        break;
    default: // tech panels: a bright band that scrolls down
    {
        // Spreads one full pass of 64 rows over the frames, so the last leads back to the first:
        // with six frames the band stands at 0, 10, 21, 32, 42 and 53. The second, thinner band
        // runs half a picture lower and wraps, for example from 42 to 10.
        int32_t band = (frame * S) / frames;
        CanvasAddRect(c, 6, band, S - 12, 6, 90);
        CanvasAddRect(c, 6, (band + 32) % S, S - 12, 3, 50);
        for (int32_t y = 8; y < S; y += 16)
        {
            CanvasRivet(c, 4, y, ramp, 200);
            CanvasRivet(c, S - 6, y, ramp, 200);
        }
        break;
    }
    }
    return c;
}

// "FPLACE1" -> "FPLACE", frame numbers follow.
std::string FrameName(const char *first, int32_t frame)
{
    // The frame counts from 0 and the name from 1, so frame 5 of ANIMY1 becomes ANIMY6. An empty
    // name is not allowed, as pop_back needs a character to remove.
    std::string stem(first);
    stem.pop_back();
    return stem + std::to_string(frame + 1);
}
} // namespace

std::vector<MkLump> MakeMaskedWallLumps()
{
    std::vector<MkLump> lumps;
    lumps.push_back({"PEEPMASK", EncodeTransShape(CutWall(11, RAMP_GREY, OPENING_PEEP), S, 0)});
    lumps.push_back({"DOGMASK", EncodeTransShape(CutWall(12, RAMP_BROWN, OPENING_DOG), S, 0)});
    // Each row gives one whole pane and its nine breaks. The stems must differ from one another,
    // or break frames of two panes would share lump names.
    const struct
    {
        const char *name;
        const char *stem;
        uint32_t seed;
        int32_t ramp;
        int32_t bars;
    } panes[] = {
        {"MULTI1", "MULTA", 21, RAMP_STEEL, 0},  {"MULTI2", "MULTB", 22, RAMP_GOLD, 0},
        {"MULTI3", "MULTC", 23, RAMP_TEAL, 0},   {"MASKED1", "MASKA", 31, RAMP_BROWN, 0},
        {"MASKED2", "MASKB", 32, RAMP_STEEL, 6}, {"MASKED3", "MASKC", 33, RAMP_OLIVE, 4},
        {"MASKED4", "MASKD", 34, RAMP_SLATE, 0},
    };
    for (const auto &p : panes)
    {
        std::vector<MkLump> frames = PaneWithBreaks(p.name, p.stem, p.seed, p.ramp, p.bars);
        lumps.insert(lumps.end(), frames.begin(), frames.end());
    }
    lumps.push_back({"EXITARCH", EncodeTransShape(CutWall(41, RAMP_RED, OPENING_ARCH), S, 0)});
    lumps.push_back({"EXITARCA", EncodeTransShape(CutWall(42, RAMP_RED, OPENING_LOWARCH), S, 0)});
    lumps.push_back({"ENTRARCH", EncodeTransShape(CutWall(43, RAMP_GREEN, OPENING_ARCH), S, 0)});
    lumps.push_back({"RAILING", EncodeTransShape(Railing(), S, 0)});
    lumps.push_back({"ABOVEM4", EncodeShape(Above(51, RAMP_GREY, false, 0), S)});
    lumps.push_back({"ABOVEM4A", EncodeShape(Above(52, RAMP_GREY, false, 1), S)});
    lumps.push_back({"ABOVEM5", EncodeShape(Above(53, RAMP_STEEL, true, 0), S)});
    lumps.push_back({"ABOVEM5A", EncodeShape(Above(54, RAMP_STEEL, true, 1), S)});
    lumps.push_back({"ABOVEM5B", EncodeShape(Above(55, RAMP_STEEL, true, 2), S)});
    lumps.push_back({"ABOVEM5C", EncodeShape(Above(56, RAMP_STEEL, true, 3), S)});
    lumps.push_back({"ABOVEM9", EncodeShape(Above(57, RAMP_BROWN, false, 1), S)});
    lumps.push_back(SideLump());
    // Pushed in number order, so HMSKSTRT comes first and the picture at offset i lies i lumps
    // after it.
    for (int32_t i = 0; i < MK_PLATFORMPICTURES; i++)
    {
        lumps.push_back(PlatformLump(i));
    }
    return lumps;
}

// Keeps the frames of a wall next to each other and in order, wall after wall in slot order. The
// frame counts of the table add up to 90 lumps.
std::vector<MkLump> MakeAnimatedWallLumps()
{
    std::vector<MkLump> lumps;
    for (int32_t slot = 0; slot < 17; slot++)
    {
        const MkAnimWall &w = mkanimwalls[slot];
        for (int32_t frame = 0; frame < w.frames; frame++)
        {
            lumps.push_back(
                {FrameName(w.firstlump, frame), CanvasColumns(AnimFrame(slot, frame, w.frames))});
        }
    }
    return lumps;
}
