/*
 * Produces the lumps of two short animated scenes: text scripts, four palettes for fading in, full
 * pictures, a skyline and sprite frames. MakeCinematicLumps is the entry point and appends the
 * lumps in order. The pictures are computed pixel by pixel from hashed noise and fixed seeds, with
 * brightness chosen through Ramp. DuskScript and TitleScript refer to the lumps by name and place
 * them by fractions of the screen size, so a lump name or a position such as the horizon has to
 * agree between the painter and the script.
 */
#include "mk_cine.h"

#include <algorithm>
#include <cstdio>

#include "core/kv_screen.h"
#include "mk_colour.h"
#include "mk_noise.h"
#include "mk_pics.h"
#include "mk_shape.h"

namespace
{
constexpr int32_t W = SCREENWIDTH;
constexpr int32_t H = SCREENHEIGHT;
// The horizon of the first scene: the river below it, the far bank's skyline on it.
constexpr int32_t HORIZON = H * 62 / 100;
// Two screens wide, which leaves the script room to scroll.
constexpr int32_t SKYWIDTH = 2 * W;
// Skyline pieces repeat every this many columns; its rows stay within a shape's reach.
constexpr int32_t CITYWIDTH = 256;
// 30 percent of the screen height, but at most 200 rows: 480 rows give 144, while 1080 would give
// 324 and are held to 200.
constexpr int32_t CITYHEIGHT = H * 30 / 100 < 200 ? H * 30 / 100 : 200;

int32_t Clamp(int32_t v, int32_t lo, int32_t hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

// Value noise, periodic in x with the given period (a multiple of cell): 0..255.
int32_t Noise(int32_t x, int32_t y, int32_t cell, int32_t period, uint32_t seed)
{
    // The column of a lattice point is taken modulo the number of cells, so the cell past the
    // right end reads the first one again. With cell 8 and period 128 there are 16 cells, and x =
    // 127 blends column 15 with column 0. Rows do not wrap. Callers pass x and y from 0 up,
    // because a negative remainder would break the blend.
    int32_t cells = period / cell;
    auto at = [&](int32_t i, int32_t j)
    { return static_cast<int32_t>(MkHash(((i % cells) + cells) % cells, j, seed) & 255); };
    int32_t cx = x / cell, cy = y / cell;
    int32_t fx = x % cell, fy = y % cell;
    // Linear blend along x, then between the two rows below. With cell 8, x = 10 lies 2/8 of the
    // way between its lattice points, so corners 100 and 200 give 125.
    int32_t top = at(cx, cy) + (at(cx + 1, cy) - at(cx, cy)) * fx / cell;
    int32_t bottom = at(cx, cy + 1) + (at(cx + 1, cy + 1) - at(cx, cy + 1)) * fx / cell;
    return top + (bottom - top) * fy / cell;
}

// The recipes add and subtract freely and may leave the range, so every brightness is clamped here
// before the lookup.
uint8_t Ramp(int32_t ramp, int32_t value)
{
    return RampColour(ramp, Clamp(value, 0, 255));
}

std::vector<uint8_t> ScaledPalette(const std::vector<uint8_t> &palette, int32_t quarters)
{
    std::vector<uint8_t> out(palette.size());
    for (size_t i = 0; i < palette.size(); i++)
    {
        // The product is an int, so it cannot overflow the byte before the division. A component
        // of 200 becomes 50 at one quarter, and four quarters return the palette unchanged.
        out[i] = static_cast<uint8_t>(palette[i] * quarters / 4);
    }
    return out;
}

// The height of the far hills above the horizon at sky column x.
int32_t HillHeight(int32_t x)
{
    int32_t broad = Noise(x, 0, SKYWIDTH / 8, SKYWIDTH, 0x4111);
    int32_t fine = Noise(x, 0, SKYWIDTH / 64, SKYWIDTH, 0x4112);
    // The broad noise contributes up to 10 percent of the screen height, the fine one up to 3, on
    // top of a fixed 2. On 480 rows the ridge therefore stands 9 to 71 rows above the horizon.
    return H * (broad * 10 + fine * 3) / (255 * 100) + H / 50;
}

// Each column is split at two rows: sky above the ridge, hills from the ridge to the horizon,
// river below. Within the sky, later assignments to c paint over earlier ones, so the order is
// dusk colours, clouds, then sun and halo.
MkPicture MakeSky()
{
    MkPicture p = MkNewPicture(SKYWIDTH, H, 0);
    const int32_t sunx = SKYWIDTH * 3 / 10, suny = HORIZON * 7 / 10, sunr = H / 11;
    for (int32_t x = 0; x < SKYWIDTH; x++)
    {
        int32_t hill = HORIZON - HillHeight(x);
        for (int32_t y = 0; y < H; y++)
        {
            int32_t dx = x - sunx, dy = y - suny;
            int32_t d2 = dx * dx + dy * dy;
            uint8_t c;
            if (y < hill)
            {
                // Dusk: violet at the top, blood red, then orange at the horizon; the grain
                // breaks the ramps' bands.
                int32_t t = y * 256 / HORIZON + (static_cast<int32_t>(MkHash(x, y, 7) & 15) - 8);
                // t is about 0 at the top and 256 at the horizon, shifted by -8..7 of grain so
                // that the ramps change along a ragged line. Each ramp starts from its own
                // brightness: t = 90 begins red at 60, t = 175 begins orange at 110.
                if (t < 90)
                {
                    c = Ramp(RAMP_PURPLE, 40 + t);
                }
                else if (t < 175)
                {
                    c = Ramp(RAMP_RED, 60 + (t - 90));
                }
                else
                {
                    c = Ramp(RAMP_ORANGE, 110 + (t - 175));
                }
                // Ash clouds drift in bands, lit from below near the sun.
                int32_t n = Noise(x, y * 4, 64, SKYWIDTH, 0xC10D) +
                            Noise(x, y * 4, 16, SKYWIDTH, 0xC10E) / 2;
                // The two noises sum to at most 382, and only the part above 250 is cloud.
                // Sampling at y * 4 makes the clouds about four times as wide as high. They stop a
                // twentieth of the screen above the ridge.
                if (n > 250 && y < hill - H / 20)
                {
                    // A sum of 300 gives lit = 100: orange at 160 within three sun radii, brown at
                    // 70 elsewhere.
                    int32_t lit = Clamp((n - 250) * 2, 0, 120);
                    c = d2 < sunr * sunr * 9 ? Ramp(RAMP_ORANGE, 60 + lit)
                                             : Ramp(RAMP_BROWN, 20 + lit / 2);
                }
                // Painted after the clouds, so the disc covers them. It fades from 255 at the
                // centre to 196 at the rim.
                if (d2 < sunr * sunr)
                {
                    c = Ramp(RAMP_GOLD, 255 - d2 * 60 / (sunr * sunr));
                }
                else if (d2 < sunr * sunr * 2 && c != Ramp(RAMP_BROWN, 20))
                {
                    // Squared distances are compared, so twice the square of the radius puts the
                    // edge of the halo at about 1.4 radii.
                    c = Ramp(RAMP_FIRE, 200);
                }
            }
            else if (y < HORIZON)
            {
                // The far hills, with a lava seam glowing on their slopes.
                int32_t seam = Noise(x, y * 2, 32, SKYWIDTH, 0x1A7A);
                // Lava begins three rows below the ridge, which keeps the outline dark, and its
                // brightness runs from 62 to 170. The plain slope gets lighter by one for every
                // two rows down.
                c = seam > 200 && y > hill + 2 ? Ramp(RAMP_FIRE, 60 + (seam - 200) * 2)
                                               : Ramp(RAMP_SLATE, 18 + (y - hill) / 2);
            }
            else
            {
                // The river: dark water with ripples and the sun's broken reflection.
                int32_t depth = (y - HORIZON) * 256 / (H - HORIZON);
                int32_t ripple = Noise(x, y * 8, 32, SKYWIDTH, 0xA0A0);
                // depth grows from 0 at the horizon towards 256 at the bottom, so the water
                // darkens by up to 31 towards the viewer while ripples add up to 21.
                c = Ramp(RAMP_BLUE, 50 - depth / 8 + ripple / 12);
                // The reflection is one sun radius to each side at the horizon and nearly two at
                // the bottom. The ripple test breaks it into glints.
                int32_t band = sunr + depth * sunr / 256;
                if (dx > -band && dx < band && ripple > 150)
                {
                    c = Ramp(RAMP_FIRE, 120 + ripple / 3 - depth / 3);
                }
            }
            p.At(x, y) = c;
        }
    }
    return p;
}

// The ruined towers on the far bank, black against the sky, a few windows still lit.
MkPicture MakeSkyline()
{
    MkPicture p = MkNewPicture(CITYWIDTH, CITYHEIGHT, MK_TRANSPARENT);
    // A fixed seed gives the same towers on every run. The draws share one sequence, so adding or
    // moving one changes all the towers after it.
    MkRng rng = MkSeed(0xC17E);
    int32_t x = 0;
    while (x < CITYWIDTH)
    {
        int32_t w = MkRange(rng, 10, 30);
        // The last tower is cut so that it ends at the edge of the picture.
        w = std::min(w, CITYWIDTH - x);
        int32_t h = CITYHEIGHT * MkRange(rng, 25, 100) / 100;
        int32_t broken = MkRange(rng, 0, 2);
        for (int32_t i = 0; i < w; i++)
        {
            // A broken top slants down and is jagged.
            int32_t top = CITYHEIGHT - h;
            if (broken == 1)
            {
                // Only the drawn value 1 gives a broken top. The slant loses up to half the
                // tower's height: with w = 20 and h = 100, column 10 starts 25 rows lower, plus 0
                // to 3 rows of jag.
                top += i * h / (2 * w) + static_cast<int32_t>(MkHash(x + i, 0, 3) % 4);
            }
            for (int32_t y = top; y < CITYHEIGHT; y++)
            {
                uint8_t c = Ramp(RAMP_GREY, 10 + (y - top) / 16);
                if (i == 0)
                {
                    c = Ramp(RAMP_ORANGE, 50); // the sky's rim light on the sunward side
                }
                // The wall is divided into cells of 5 columns by 7 rows, with the window on
                // columns 1..2 and rows 2..4 of a cell. The further tests keep windows off the
                // tower's sides and top.
                bool window = (y - top) % 7 >= 2 && (y - top) % 7 <= 4 && i % 5 >= 1 &&
                              i % 5 <= 2 && i > 1 && i < w - 1 && y > top + 3;
                // The hash takes the cell and not the pixel, so the pixels of one window agree.
                // About one window in nine is lit.
                if (window && MkHash(x + i / 5, (y - top) / 7, 0x717E) % 9 == 0)
                {
                    c = Ramp(RAMP_LAMPAMBER, 255);
                }
                p.At(x + i, y) = c;
            }
        }
        // A gap of 0 to 6 columns stays transparent and shows the sky. Running past the width here
        // just ends the loop.
        x += w + MkRange(rng, 0, 6);
    }
    return p;
}

// A sprite of the given box painted by a function of (x, y) that returns MK_TRANSPARENT where
// nothing is.
template <typename Paint> std::vector<uint8_t> PaintSprite(int32_t box, Paint paint)
{
    MkSprite s = MkNewSprite(box, box);
    for (int32_t y = 0; y < box; y++)
    {
        for (int32_t x = 0; x < box; x++)
        {
            uint8_t c = paint(x, y);
            // The sprite is written only where the painter returned a colour, so the rest keeps
            // the state MkNewSprite gave it.
            if (c != MK_TRANSPARENT)
            {
                s.Put(x, y, c);
            }
        }
    }
    return EncodeShape(s, box);
}

// An airship: a long hull, its gondola and a lamp that blinks between the frames.
std::vector<uint8_t> AirshipFrame(int32_t frame)
{
    return PaintSprite(128,
                       [frame](int32_t x, int32_t y) -> uint8_t
                       {
                           int32_t dx = x - 64, dy = y - 56;
                           // An ellipse without division: 56 pixels to each side of the centre and
                           // a little under 17 above and below.
                           if (dx * dx * 9 + dy * dy * 100 < 56 * 56 * 9)
                           {
                               // Light falls from the top: ten rows above the centre line gives
                               // 200 and a final 120, ten rows below gives 40 and a final 40.
                               // Every twelfth column is a rib, 15 darker after the halving.
                               int32_t light = 120 - dy * 8 - dx / 2;
                               bool rib = (x % 12) == 0;
                               return Ramp(RAMP_STEEL, (rib ? light - 30 : light) / 2 + 20);
                           }
                           if (y >= 64 && y < 72 && x >= 52 && x < 76)
                           {
                               return (y == 67 && x % 4 == 1) ? Ramp(RAMP_LAMPAMBER, 255)
                                                              : Ramp(RAMP_GREY, 14);
                           }
                           if (x >= 100 && x < 110 && y >= 46 && y < 66 && x - 100 < (y - 46))
                           {
                               return Ramp(RAMP_STEEL, 30); // the tail fin
                           }
                           if (frame == 1 && x >= 14 && x < 17 && y >= 55 && y < 58)
                           {
                               return Ramp(RAMP_LAMPRED, 255);
                           }
                           return MK_TRANSPARENT;
                       });
}

// The river launch: hull, cabin with lit portholes, a funnel whose smoke puffs move on.
std::vector<uint8_t> LaunchFrame(int32_t frame)
{
    return PaintSprite(
        128,
        [frame](int32_t x, int32_t y) -> uint8_t
        {
            // The hull narrows to a bow on the right.
            int32_t bow = 112 - (y - 80) * 2;
            // Each row down moves the stern in by one pixel and the bow by two: the hull spans
            // 12..111 at row 80 and 27..81 at row 95.
            if (y >= 80 && y < 96 && x >= 12 + (y - 80) && x < bow)
            {
                return y < 83 ? Ramp(RAMP_TAN, 200) : Ramp(RAMP_BROWN, 150 - (y - 80) * 6);
            }
            if (y >= 62 && y < 80 && x >= 30 && x < 84)
            {
                bool porthole = y >= 68 && y < 73 && (x - 34) % 10 < 4 && x < 80;
                return porthole ? Ramp(RAMP_LAMPAMBER, 255) : Ramp(RAMP_TAN, 150 - (y - 62) * 3);
            }
            if (y >= 40 && y < 62 && x >= 46 && x < 54)
            {
                // The top four rows form a red band. Below it the grey rises from 60 to 116 from
                // left to right, which makes the funnel look round.
                return y < 44 ? Ramp(RAMP_RED, 120) : Ramp(RAMP_GREY, 60 + (x - 46) * 8);
            }
            // Smoke: puffs drifting back from the funnel.
            for (int32_t k = 0; k < 3; k++)
            {
                // In frame 0 the puffs sit at (44, 34), (30, 28) and (16, 22) with radii 6, 8 and
                // 10; frame 1 moves them 6 left and 2 up. Older puffs are larger and darker, and
                // where two overlap the one nearer the funnel is returned first.
                int32_t cx = 44 - k * 14 - frame * 6, cy = 34 - k * 6 - frame * 2;
                int32_t r = 6 + k * 2;
                int32_t dx = x - cx, dy = y - cy;
                if (dx * dx + dy * dy < r * r)
                {
                    return Ramp(RAMP_GREY, 110 - k * 25 - dy * 3);
                }
            }
            // Its wake on the water.
            if (y >= 96 && y < 99 && x >= 4 && x < 110 && (x + frame * 3) % 9 < 5)
            {
                return Ramp(RAMP_GREY, 200 - (y - 96) * 40);
            }
            return MK_TRANSPARENT;
        });
}

MkPicture MakeWall()
{
    MkPicture p = MkNewPicture(W, H, 0);
    const int32_t platew = W / 6, plateh = H / 4;
    // TitleScript places its flames at the same 15 and 85 percent across and 62 percent down. Move
    // both together, or the glow parts from the fire.
    const int32_t lightx[2] = {W * 15 / 100, W * 85 / 100};
    const int32_t lighty = H * 62 / 100;
    for (int32_t y = 0; y < H; y++)
    {
        for (int32_t x = 0; x < W; x++)
        {
            int32_t px = x % platew, py = y % plateh;
            int32_t v = 34 + Noise(x, y, 8, W, 0xFE11) / 12;
            // The seam is tested first, so pixels 0..1 of a plate are dark and only 2..3 get the
            // lit edge. Replacing v here also removes the noise from the seam.
            if (px < 2 || py < 2)
            {
                v = 10; // the seams between plates
            }
            else if (px < 4 || py < 4)
            {
                v += 24; // their lit edges
            }
            // Two columns of rivets per plate, 8 pixels in from the seams on either side, one
            // every 12 rows.
            bool rivet = (px == 8 || px == platew - 8) && (py % 12) == 6;
            if (rivet)
            {
                v += 40;
            }
            // Glow of the braziers.
            int32_t glow = 0;
            for (int32_t lx : lightx)
            {
                int32_t dx = (x - lx) * 256 / W, dy = (y - lighty) * 256 / H;
                // Offsets are measured in 256ths of the screen, so the glow keeps its proportions
                // at other sizes. It reaches 20 units across and 31 down, making it taller than
                // wide. The stronger of the two braziers counts, and a pixel outside both stays at
                // 0.
                glow = std::max(glow, 100 - ISqrt(dx * dx * 24 + dy * dy * 10));
            }
            // Dividing y by 3 stretches the noise into vertical streaks, like rust running down.
            // The glow is tested before it, so lit pixels show no rust.
            int32_t rust = Noise(x, y / 3, 16, W, 0x7057);
            if (glow > 0)
            {
                p.At(x, y) = Ramp(RAMP_ORANGE, v + glow);
            }
            else if (rust > 228 && py > 4)
            {
                p.At(x, y) = Ramp(RAMP_ORANGE, v - 10);
            }
            else
            {
                p.At(x, y) = Ramp(RAMP_STEEL, v);
            }
        }
    }
    return p;
}

// A brazier's flame: tongues that lick higher in turn, over an iron bowl.
std::vector<uint8_t> FlameFrame(int32_t frame)
{
    return PaintSprite(64,
                       [frame](int32_t x, int32_t y) -> uint8_t
                       {
                           // The bowl narrows by one pixel on each side per row, from 16..47 at
                           // row 48 to 23..40 at row 55. A stem six pixels wide stands below it,
                           // and the flame uses only the rows above 48.
                           if (y >= 48 && y < 56 && x >= 16 + (y - 48) && x < 48 - (y - 48))
                           {
                               return Ramp(RAMP_STEEL, 70 - (y - 48) * 6);
                           }
                           if (y >= 56 && y < 64 && x >= 29 && x < 35)
                           {
                               return Ramp(RAMP_STEEL, 40);
                           }
                           if (y >= 48)
                           {
                               return MK_TRANSPARENT;
                           }
                           // x is doubled to match the period of 128 over the box of 64. The frame
                           // changes both the seed and the row offset, so the tongues differ from
                           // one frame to the next.
                           int32_t n = Noise(x * 2, y + frame * 12, 8, 128, 0xF1A3 + frame);
                           // The flame's height above row 48, worked out per pixel, which makes
                           // its outline ragged. It drops with distance from column 32, less
                           // steeply in later frames: ten columns out with n = 100, frame 0
                           // reaches 4 rows and frame 3 reaches 9.
                           int32_t reach =
                               48 - (14 + n / 10) - std::abs(x - 32) * (40 - frame * 3) / 20;
                           if (y < 48 - reach || x < 14 || x >= 50)
                           {
                               return MK_TRANSPARENT;
                           }
                           // Heat rises from 0 at the tip to nearly 255 at the bowl, whatever the
                           // height of the tongue, so short tongues use the same span of the ramp
                           // as tall ones.
                           int32_t heat = (y - (48 - reach)) * 255 / (reach > 0 ? reach : 1);
                           return Ramp(RAMP_FIRE, 60 + heat * 3 / 4 - std::abs(x - 32) * 2);
                       });
}

// Letters of the small glyph set drawn in blocks of scale pixels, gold lit from the top, with
// a dark rim.
void DrawBlockText(MkPicture &p, int32_t x, int32_t y, const std::string &text, int32_t scale)
{
    int32_t width = MkTextWidth(text, false);
    // The text is first drawn at its plain size into a scratch picture with a border of one pixel;
    // each nonzero pixel there becomes a block of scale by scale pixels.
    MkPicture ink = MkNewPicture(width + 2, 18, 0);
    MkDrawText(ink, 1, 1, text, false, 1);
    // The rims of all blocks are laid down before any face. In a single pass the rim of one block
    // would cut into the face of its neighbour.
    for (int32_t pass = 0; pass < 2; pass++)
    {
        for (int32_t gy = 0; gy < ink.height; gy++)
        {
            for (int32_t gx = 0; gx < ink.width; gx++)
            {
                if (ink.Get(gx, gy) == 0)
                {
                    continue;
                }
                // The range reaches one pixel past the block on each side; those extra pixels are
                // the rim.
                for (int32_t sy = -1; sy <= scale; sy++)
                {
                    for (int32_t sx = -1; sx <= scale; sx++)
                    {
                        int32_t px = x + gx * scale + sx, py = y + gy * scale + sy;
                        bool inside = sx >= 0 && sy >= 0 && sx < scale && sy < scale;
                        if (pass == 0 && !inside)
                        {
                            p.Put(px, py, Ramp(RAMP_BROWN, 8));
                        }
                        else if (pass == 1 && inside)
                        {
                            // Each glyph row is 12 darker than the one above, with a finer fall
                            // inside the block. At scale 5, glyph row 5 and sy = 4 give 255 - 60 -
                            // 32 = 163.
                            int32_t v = 255 - gy * 12 - sy * 40 / scale;
                            p.Put(px, py, Ramp(RAMP_GOLD, v));
                        }
                    }
                }
            }
        }
    }
}

std::vector<uint8_t> MakeLogo()
{
    const std::string title = "KORVANE";
    int32_t scale = 5;
    MkSprite s = MkNewSprite(256, 256);
    MkPicture p = MkNewPicture(256, 256, MK_TRANSPARENT);
    int32_t width = MkTextWidth(title, false) * scale;
    // DrawBlockText works on a picture, so the word is painted there and then copied into the
    // sprite. A title wider than 256 after scaling would get a negative start column.
    DrawBlockText(p, (256 - width) / 2, 128 - 9 * scale / 2 - 4, title, scale);
    for (int32_t y = 0; y < 256; y++)
    {
        for (int32_t x = 0; x < 256; x++)
        {
            if (p.Get(x, y) != MK_TRANSPARENT)
            {
                s.Put(x, y, p.Get(x, y));
            }
        }
    }
    return EncodeShape(s, 256);
}

// The subtitle as a backdrop a screen wide, its letters in the middle.
bool MakeSubtitle(std::vector<uint8_t> *lump, std::string *error)
{
    const std::string text = "UPRIVER TO ASHFALL";
    // Whole block sizes keep the letters crisp: 1 below 640 columns, 2 from 640, 3 from 1024. The
    // picture is 16, 28 or 40 rows high to match.
    int32_t scale = W >= 1024 ? 3 : (W >= 640 ? 2 : 1);
    MkPicture p = MkNewPicture(W, 12 * scale + 4, MK_TRANSPARENT);
    int32_t width = MkTextWidth(text, false) * scale;
    DrawBlockText(p, (W - width) / 2, 1, text, scale);
    return EncodeShape(p, MK_TRANSPARENT, 256, 0, 0, lump, error);
}

std::string Number(int32_t n)
{
    return std::to_string(n);
}

// Scripts count each event's time from the one before; these are written with absolute times.
struct cue_t
{
    int32_t time;
    std::string event;
};

// Cues must be listed in order of time, since each line holds the difference from the cue before
// and an earlier time would come out negative. Cues at the same time get a 0.
std::string Script(const char *title, const std::vector<cue_t> &cues)
{
    std::string text = std::string("; ") + title + "\n";
    int32_t last = 0;
    for (const cue_t &cue : cues)
    {
        // Absolute times 12, 40 and 300 are written as 28 for the second and 260 for the third.
        text += Number(cue.time - last) + " " + cue.event + "\n";
        last = cue.time;
    }
    return text;
}

// Steps from the quarter palette to the full one. The names are those MakeCinematicLumps gives to
// the four scaled palettes.
std::vector<cue_t> FadeIn()
{
    return {{0, "PALETTE CINEPAL1"},
            {4, "PALETTE CINEPAL2"},
            {8, "PALETTE CINEPAL3"},
            {12, "PALETTE CINEPAL4"}};
}

// Joins the eleven fields with single spaces in a fixed order: duration, frame count and delay,
// then the start position and scale, then the end position and scale. A sprite that stands still
// repeats its start values as its end values.
std::string SpriteEvent(const char *kind, const char *name, int32_t duration, int32_t frames,
                        int32_t delay, int32_t x, int32_t y, int32_t scale, int32_t endx,
                        int32_t endy, int32_t endscale)
{
    return std::string(kind) + " " + name + " " + Number(duration) + " " + Number(frames) + " " +
           Number(delay) + " " + Number(x) + " " + Number(y) + " " + Number(scale) + " " +
           Number(endx) + " " + Number(endy) + " " + Number(endscale);
}

std::string DuskScript()
{
    std::vector<cue_t> cues = FadeIn();
    // Inserted after the first cue, so the darkest palette is set before any picture appears and
    // the times stay in order. The skyline's row puts its foot three rows below the horizon: on
    // 480 rows it starts at 156 and, 144 rows high, ends at 300 with the horizon at 297. The
    // airship starts a tenth of a screen beyond the right edge and ends as far beyond the left.
    cues.insert(cues.begin() + 1, {
                                      {0, "BACKGROUND SCROLL CINESKY 305 0 0 " + Number(W / 2)},
                                      {0, "BACKDROP SCROLL CINECITY 305 " +
                                              Number(HORIZON - CITYHEIGHT + 3) + " 0 " + Number(W)},
                                      {0, SpriteEvent("BACKGROUNDSPRITE", "CINESHP1", 305, 2, 18,
                                                      W * 11 / 10, HORIZON * 45 / 100, H * 4 / 10,
                                                      -W / 10, HORIZON * 40 / 100, H * 4 / 10)},
                                  });
    // The launch starts off the left edge and grows from a sixth of the screen height to two
    // thirds while it moves down the screen, so it seems to come closer. 40 + 265 = 305 outlasts
    // the end of the scene at 301.
    cues.push_back(
        {40, SpriteEvent("FOREGROUNDSPRITE", "CINEBOT1", 265, 2, 8, -W / 8, HORIZON + H / 14, H / 6,
                         W * 58 / 100, H * 82 / 100, H * 2 / 3)});
    cues.push_back({300, "FADEOUT"});
    cues.push_back({301, "MOVIEEND"});
    return Script("Dusk over Ashfall: the launch comes up the river.", cues);
}

std::string TitleScript()
{
    int32_t flamey = H * 62 / 100, flames = H * 45 / 100;
    int32_t logoy = H * 36 / 100, logo = W * 9 / 10;
    std::vector<cue_t> cues = FadeIn();
    // The two flames share their frames but use delays of 3 and 4, so they do not flicker in step.
    cues.insert(cues.begin() + 1,
                {
                    {0, "BACKGROUND NOSCROLL CINEWALL 255 0"},
                    {0, SpriteEvent("BACKGROUNDSPRITE", "CINEFLM1", 255, 4, 3, W * 15 / 100, flamey,
                                    flames, W * 15 / 100, flamey, flames)},
                    {0, SpriteEvent("BACKGROUNDSPRITE", "CINEFLM1", 255, 4, 4, W * 85 / 100, flamey,
                                    flames, W * 85 / 100, flamey, flames)},
                });
    // The logo grows from 8 to nine tenths of the screen width at a fixed centre.
    cues.push_back({14, SpriteEvent("FOREGROUNDSPRITE", "CINELOGO", 50, 1, 1, W / 2, logoy, 8,
                                    W / 2, logoy, logo)});
    // Takes over just after the growing logo ends at 14 + 50 = 64 and holds the final size. It
    // lasts until 65 + 190 = 255, the time of the fade-out, as does the subtitle with 95 + 160.
    cues.push_back({65, SpriteEvent("FOREGROUNDSPRITE", "CINELOGO", 190, 1, 1, W / 2, logoy, logo,
                                    W / 2, logoy, logo)});
    cues.push_back({95, "BACKDROP NOSCROLL CINESUB 160 " + Number(H * 58 / 100)});
    cues.push_back({255, "FADEOUT"});
    cues.push_back({256, "MOVIEEND"});
    return Script("The title, between two braziers.", cues);
}

std::vector<uint8_t> Bytes(const std::string &text)
{
    // Copies the characters alone; no terminating zero is added.
    return std::vector<uint8_t>(text.begin(), text.end());
}
} // namespace

// Appends to the caller's list and returns false as soon as a shape cannot be encoded, with error
// naming the lump. Lumps added before that point stay in the list, so a caller must not use it
// after a failure.
bool MakeCinematicLumps(const std::vector<uint8_t> &palette, std::vector<MkLump> *lumps,
                        std::string *error)
{
    lumps->push_back({"SHARTITL", Bytes(DuskScript())});
    lumps->push_back({"SHARTIT2", Bytes(TitleScript())});
    for (int32_t q = 1; q <= 4; q++)
    {
        // The numbers 1..4 are both the quarters of brightness and the names used by FadeIn; the
        // fourth is the palette itself.
        lumps->push_back({"CINEPAL" + Number(q), ScaledPalette(palette, q)});
    }
    lumps->push_back({"CINESKY", EncodeLinearPic(MakeSky())});
    std::vector<uint8_t> city;
    if (!EncodeShape(MakeSkyline(), MK_TRANSPARENT, 256, 0, 0, &city, error))
    {
        *error = "CINECITY: " + *error;
        return false;
    }
    lumps->push_back({"CINECITY", city});
    // Animation frames follow their first lump.
    lumps->push_back({"CINESHP1", AirshipFrame(0)});
    lumps->push_back({"CINESHP2", AirshipFrame(1)});
    lumps->push_back({"CINEBOT1", LaunchFrame(0)});
    lumps->push_back({"CINEBOT2", LaunchFrame(1)});
    lumps->push_back({"CINEWALL", EncodeLinearPic(MakeWall())});
    for (int32_t f = 0; f < 4; f++)
    {
        // The scripts name only CINEFLM1 and ask for 4 frames, so the number of turns here has to
        // match that count.
        lumps->push_back({"CINEFLM" + Number(f + 1), FlameFrame(f)});
    }
    lumps->push_back({"CINELOGO", MakeLogo()});
    std::vector<uint8_t> subtitle;
    // Scaled text on a picture as wide as the screen can fail to encode like the skyline, so it is
    // checked before the lump is added.
    if (!MakeSubtitle(&subtitle, error))
    {
        *error = "CINESUB: " + *error;
        return false;
    }
    lumps->push_back({"CINESUB", subtitle});
    return true;
}
