/*
 * Paints the sprite and first-person gun pictures of the sample data set and returns them as named
 * lumps. MakeSpriteLumps walks the shape numbers and offers each to a chain of painters: the
 * static kinds, then the effects, then the actor painter, and last a placeholder picked by number
 * range. Each painter draws into a 64 by 64 box that is then encoded. Names come from tables
 * merged once by BuildNames, with a numbered filler for the rest. Variation comes from MkHash with
 * fixed seeds and from sine steps, so a frame number alone decides how a picture looks.
 */
#include "mk_sprites.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <functional>

#include "mk_actorart.h"
#include "mk_canvas.h"
#include "mk_colour.h"
#include "mk_floors.h"
#include "mk_guns.h"
#include "mk_noise.h"
#include "mk_pics.h"
#include "mk_shape.h"
#include "world/kv_static.h"

namespace
{
// Side of the square that statics, effects and placeholders are painted in, and the size handed to
// the encoder. Painters centre on BOX / 2, but most extents are plain pixel numbers, so changing
// this value moves the figures without scaling them.
constexpr int32_t BOX = 64;
// Being the last row and not the height, it needs one more when a rectangle must reach the ground:
// rows top to FLOOR take a height of FLOOR - top + 1.
constexpr int32_t FLOOR = 63; // the box's bottom row stands on the floor

// Names the code looks up, with the numbered runs between them.
struct numbered_t
{
    // With its number appended, every name in the two tables below stays within eight characters,
    // as in EXPLOS20 or GODHAND8. Keep to that when adding a run.
    const char *prefix;
    int32_t first;
    int32_t count;
    // The number the first name of the run carries, counted apart from the shape. With first 642,
    // count 4 and start 11, shapes 642 to 645 become MISSMO11 to MISSMO14.
    int32_t start;
};
// BuildNames writes at first + i without a range check, so a run must end below MKSPRITECOUNT.
// Where start is 0 the names count from zero: 856 is FJUP0 and 878 is FJUP22.
constexpr numbered_t numberedsprites[] = {
    {"EXPLOS", 384, 20, 1},  {"EXP", 404, 20, 1},    {"GREXP", 424, 24, 1},
    {"BJMISS", 502, 16, 1},  {"ORGAN", 518, 12, 1},  {"GUTS", 530, 12, 1},
    {"BSTAR", 638, 4, 1},    {"MISSMO", 642, 4, 11}, {"RUBBLE", 646, 10, 1},
    {"WFRAG", 656, 14, 1},   {"SKEL", 711, 48, 1},   {"FWALL", 759, 15, 1},
    {"SPSTUP", 806, 16, 1},  {"SPSTDN", 822, 16, 1}, {"UBLADE", 838, 9, 1},
    {"DBLADE", 847, 9, 1},   {"FJUP", 856, 23, 0},   {"FJDOWN", 879, 23, 0},
    {"CRUP", 902, 8, 1},     {"CRDOWN", 910, 8, 1},  {"SPRING", 950, 9, 1},
    {"KSPHERE", 1120, 4, 1}, {"OBBOLO", 1626, 4, 1}, {"BCRAFT", 1750, 16, 1},
    {"MONFIRE", 1766, 4, 1}, {"MINE", 1889, 4, 1},   {"GODFIRE", 2252, 4, 1},
    {"ESTATUE", 2272, 8, 1},
};

// One name for one shape. These are written after the runs, so a single wins if a run covers the
// same number.
struct single_t
{
    int32_t shape;
    const char *name;
};
// The order of entries has no effect as long as the shape numbers differ, which is why 2850 can
// stand before 1008. Many entries are the first and last shape of a longer stretch whose middle
// keeps its filler names.
constexpr single_t singlesprites[] = {
    {1, "LWGSHOO1"},    {63, "SNGRISE4"},   {64, "HG2SHOO1"},   {122, "HG2WDEAD"},
    {124, "ANGSHOO1"},  {200, "ANLROLL6"},  {201, "LIGSHOO1"},  {291, "LIPEAD11"},
    {292, "VXLSHOO1"},  {350, "VXLWDEAD"},  {351, "TEGREN1"},   {357, "TGRENF6"},
    {358, "ROBOGRD1"},  {373, "ROBGRD16"},  {374, "ROBODIE1"},  {383, "ROBODEAD"},
    {448, "GREXP25"},   {542, "MARSHOO1"},  {557, "MNGRISE4"},  {558, "HIGSHOO1"},
    {573, "HIGWDEAD"},  {574, "PATSHOO1"},  {589, "PATDEAD"},   {590, "XYGSHOO1"},
    {605, "XYLROLL6"},  {606, "WIGSHOO1"},  {621, "WIHUSE28"},  {622, "MRKKSH1"},
    {637, "MRKDEAD7"},  {790, "CRFIRE11"},  {805, "CREXP5"},    {918, "SPEARUP1"},
    {933, "SPERUP16"},  {934, "SPEARDN1"},  {949, "SPERDN16"},  {959, "PUSHCOL1"},
    {961, "PSHCOL1A"},  {962, "BOL11"},     {988, "BSINK9"},    {1000, "GRISE11"},
    {2850, "BULLETHO"}, {2851, "ALTBHO"},   {1008, "GDEAD2"},   {1009, "GUNEMP1"},
    {1012, "GUNEMPF8"}, {1094, "BLOODS1"},  {1113, "PLATFRM5"}, {1118, "MSHARDS"},
    {1119, "PEDESTA"},  {1127, "HLVSHO11"}, {1212, "HLVWDEAD"}, {1565, "OBPSHOO1"},
    {1632, "OBPDEAD"},  {1637, "MONKDR1"},  {1689, "MONDEAD"},  {1690, "ALLKSH1"},
    {1749, "ALLDEAD7"}, {1773, "CRVSHOO1"}, {1859, "CRVUSE28"}, {1860, "HSIT1"},
    {1913, "HGLUM8"},   {1914, "RHEAD101"}, {2139, "ZEKSAUC4"}, {2140, "FENS1"},
    {2189, "FENRH1"},   {2251, "TOHRH8"},   {2256, "VAPO1"},    {2271, "LITSOUL"},
    {2560, "PART1"},    {2679, "GEYE3"},    {2502, "LIGNING1"}, {2529, "FSPARK4"},
};

// The runs follow each other without a gap from offset 1 to 92, and a number is appended even to a
// prefix that ends in a digit: offsets 38 to 40 are MP401, MP402 and MP403.
constexpr numbered_t numberedguns[] = {
    {"KNIFE", 1, 10, 1},   {"RBMPIST", 11, 6, 1}, {"LBMPIST", 17, 3, 1}, {"RMPIST", 20, 6, 1},
    {"LMPIST", 26, 3, 1},  {"RFPIST", 29, 6, 1},  {"LFPIST", 35, 3, 1},  {"MP40", 38, 3, 1},
    {"BAZOOKA", 41, 4, 1}, {"HSEEK", 45, 4, 1},   {"DRUNK", 49, 4, 1},   {"FBOMB", 53, 4, 1},
    {"FIREW", 57, 3, 1},   {"GODHAND", 60, 8, 1}, {"SPLIT", 68, 4, 1},   {"KES", 72, 6, 1},
    {"EXBAT", 78, 7, 1},   {"DOGNOSE", 85, 4, 1}, {"DOGPAW", 89, 4, 1},
};

// Builds the name list in three passes: numbered runs, then singles, then filler for whatever is
// still empty. The order matters, because the filler pass recognises a free place by its empty
// string. Entry 0 is skipped by the filler and stays empty unless a table names it.
std::vector<std::string> BuildNames(int32_t count, const char *filler, const numbered_t *numbered,
                                    size_t numberedcount, const single_t *singles,
                                    size_t singlecount)
{
    // Sized up front so that the passes can write by index in any order; the indexes from the
    // tables are not checked against count.
    std::vector<std::string> names(static_cast<size_t>(count));
    for (size_t r = 0; r < numberedcount; r++)
    {
        for (int32_t i = 0; i < numbered[r].count; i++)
        {
            names[static_cast<size_t>(numbered[r].first + i)] =
                numbered[r].prefix + std::to_string(numbered[r].start + i);
        }
    }
    for (size_t r = 0; r < singlecount; r++)
    {
        // Overwrites what a run may have put here. With singlecount 0 the loop does not run, so a
        // null singles pointer is fine.
        names[static_cast<size_t>(singles[r].shape)] = singles[r].name;
    }
    for (int32_t i = 1; i < count; i++)
    {
        if (names[static_cast<size_t>(i)].empty())
        {
            char name[16];
            // Pads to four digits, so shape 2 becomes SPR0002. Sixteen bytes hold a three-letter
            // filler and the digits of any 32-bit index.
            snprintf(name, sizeof(name), "%s%04d", filler, static_cast<int>(i));
            names[static_cast<size_t>(i)] = name;
        }
    }
    return names;
}

const std::vector<std::string> &SpriteNames()
{
    // A function-local static is built on the first call and kept, so later lookups only index it
    // and the returned reference stays valid until the program ends.
    static const std::vector<std::string> names =
        BuildNames(MKSPRITECOUNT, "SPR", numberedsprites, std::size(numberedsprites), singlesprites,
                   std::size(singlesprites));
    return names;
}

const std::vector<std::string> &GunNames()
{
    // The guns have no single names, hence the null table with a count of 0.
    static const std::vector<std::string> names =
        BuildNames(MKGUNCOUNT, "GUN", numberedguns, std::size(numberedguns), nullptr, 0);
    return names;
}

// ---------------------------------------------------------------------------------------------
// Placeholder figures: every shape of the range that no static owns is one of these, chosen
// by the block it lies in, so each kind of thing keeps its own silhouette and colour.

enum figure_t
{
    FIG_SOLDIER,
    FIG_MONK,
    FIG_ROBOT,
    FIG_BOSS,
    FIG_PLAYER,
    FIG_FIRE,
    FIG_EXPLOSION,
    FIG_SMOKE,
    FIG_BLOOD,
    FIG_SPARK,
    FIG_ORB,
    FIG_BLADE,
    FIG_JET,
    FIG_COLUMN,
    FIG_SPEAR,
    FIG_SPRING,
    FIG_BOULDER,
    FIG_GIB,
    FIG_CRAFT,
    FIG_GUN,
    FIG_DISK,
    FIG_SKELETON,
    FIG_SHARD,
    FIG_MARK,
};

// A range of shape numbers with both ends included, drawn as one kind of figure in one colour
// ramp. The distance from first becomes the frame index of the painter.
struct block_t
{
    int32_t first;
    int32_t last;
    figure_t figure;
    int32_t ramp;
};

// The ranges join without gaps or overlaps from 1 to 2888. Moving a boundary shifts the frame
// index of the later block, which changes its animation phase, so keep first on the shape where
// the sequence starts. An entry takes effect only for shapes that no static, effect or actor
// painter has drawn before.
constexpr block_t blocks[] = {
    {1, 63, FIG_SOLDIER, RAMP_OLIVE},      {64, 123, FIG_SOLDIER, RAMP_STEEL},
    {124, 200, FIG_SOLDIER, RAMP_TEAL},    {201, 291, FIG_SOLDIER, RAMP_PURPLE},
    {292, 350, FIG_SOLDIER, RAMP_RED},     {351, 357, FIG_ORB, RAMP_OLIVE},
    {358, 383, FIG_ROBOT, RAMP_STEEL},     {384, 448, FIG_EXPLOSION, RAMP_FIRE},
    {449, 456, FIG_SMOKE, RAMP_GREY},      {457, 464, FIG_BLOOD, RAMP_RED},
    {465, 472, FIG_SPARK, RAMP_GOLD},      {473, 474, FIG_DISK, RAMP_STEEL},
    {475, 481, FIG_SHARD, RAMP_STEEL},     {482, 493, FIG_ORB, RAMP_OLIVE},
    {494, 517, FIG_ORB, RAMP_FIRE},        {518, 541, FIG_GIB, RAMP_RED},
    {542, 557, FIG_SOLDIER, RAMP_BROWN},   {558, 573, FIG_SOLDIER, RAMP_SLATE},
    {574, 589, FIG_SOLDIER, RAMP_TAN},     {590, 605, FIG_SOLDIER, RAMP_BLUE},
    {606, 621, FIG_SOLDIER, RAMP_MAGENTA}, {622, 637, FIG_MONK, RAMP_ORANGE},
    {638, 641, FIG_SHARD, RAMP_GOLD},      {642, 645, FIG_SMOKE, RAMP_GREY},
    {646, 655, FIG_SHARD, RAMP_TAN},       {656, 669, FIG_SHARD, RAMP_BROWN},
    {670, 710, FIG_SPARK, RAMP_TEAL},      {711, 758, FIG_SKELETON, RAMP_FIRE},
    {759, 805, FIG_FIRE, RAMP_FIRE},       {806, 855, FIG_BLADE, RAMP_STEEL},
    {856, 901, FIG_JET, RAMP_FIRE},        {902, 917, FIG_COLUMN, RAMP_SLATE},
    {918, 949, FIG_SPEAR, RAMP_STEEL},     {950, 958, FIG_SPRING, RAMP_STEEL},
    {959, 961, FIG_COLUMN, RAMP_TAN},      {962, 989, FIG_BOULDER, RAMP_TAN},
    {990, 999, FIG_FIRE, RAMP_FIRE},       {1000, 1012, FIG_GUN, RAMP_STEEL},
    {1013, 1021, FIG_SMOKE, RAMP_GREY},    {1022, 1126, FIG_MARK, RAMP_GREY},
    {1127, 1556, FIG_PLAYER, RAMP_BLUE},   {1557, 1564, FIG_MARK, RAMP_GREY},
    {1565, 1636, FIG_SOLDIER, RAMP_GREEN}, {1637, 1689, FIG_MONK, RAMP_PURPLE},
    {1690, 1749, FIG_MONK, RAMP_RED},      {1750, 1765, FIG_CRAFT, RAMP_STEEL},
    {1766, 1772, FIG_ORB, RAMP_FIRE},      {1773, 1859, FIG_BOSS, RAMP_GREEN},
    {1860, 1913, FIG_BOSS, RAMP_RED},      {1914, 2139, FIG_BOSS, RAMP_PURPLE},
    {2140, 2251, FIG_BOSS, RAMP_STEEL},    {2252, 2271, FIG_ORB, RAMP_GOLD},
    {2272, 2279, FIG_COLUMN, RAMP_TAN},    {2280, 2363, FIG_MARK, RAMP_GREY},
    {2364, 2483, FIG_GIB, RAMP_RED},       {2484, 2501, FIG_SHARD, RAMP_TAN},
    {2502, 2529, FIG_ORB, RAMP_LAMPBLUE},  {2530, 2549, FIG_SPARK, RAMP_PURPLE},
    {2550, 2559, FIG_MARK, RAMP_GREY},     {2560, 2679, FIG_GIB, RAMP_RED},
    {2680, 2888, FIG_MARK, RAMP_GREY},
};

// Draws from the ground up, so that the torso covers the top of the tracks and the visor lies on
// the head. The body sways two pixels either way over eight frames.
void PaintRobot(MkSprite &s, int32_t ramp, int32_t frame)
{
    // The sine is scaled by 256. Multiplying by the amplitude before dividing keeps its fraction;
    // dividing first would leave little but -1, 0 and 1.
    int32_t cx = BOX / 2 + Sin256(frame, 8) * 2 / 256;
    SpriteFillRect(s, cx - 14, FLOOR - 8, 28, 8, RAMP_GREY, 50, 40);
    for (int32_t i = 0; i < 7; i++)
    {
        // The tread marks jump one pixel on odd frames, which reads as rolling tracks.
        SpriteFillRect(s, cx - 13 + 4 * i + frame % 2, FLOOR - 7, 2, 6, RAMP_GREY, 90, 0);
    }
    SpriteFillRect(s, cx - 10, FLOOR - 30, 20, 22, ramp, 140, 80);
    SpriteFillEllipse(s, cx, FLOOR - 34, 8, 6, ramp, 170, 90);
    SpriteFillRect(s, cx - 5, FLOOR - 36, 10, 3, RAMP_LAMPRED, 255, 0);
    SpriteFillRect(s, cx + 10, FLOOR - 26, 6, 4, RAMP_GREY, 100, 30);
    SpriteOutline(s, 3);
}

// Draws five triangular tongues side by side around cx, standing on row base, and a bright core
// over them. Height and width are nominal: tongues reach 60 to 99 percent of the height. The seed
// separates the users of this painter, so that two kinds of fire on the same frame do not flicker
// alike.
void PaintFlames(MkSprite &s, int32_t cx, int32_t base, int32_t height, int32_t width,
                 int32_t frame, uint32_t seed)
{
    for (int32_t tongue = 0; tongue < 5; tongue++)
    {
        // The hash takes the frame too, so each tongue gets a new height every frame, yet the same
        // one on every run. With height 24 the result lies between 14 and 23.
        int32_t h = height * (60 + static_cast<int32_t>(MkHash(tongue, frame, seed) % 40)) / 100;
        int32_t x = cx + (tongue - 2) * width / 5 + Sin256(frame + tongue, 6) * 2 / 256;
        // The two base corners move with x, while the tip adds a faster sway of up to four pixels,
        // so the tongue bends and does not just slide.
        int32_t xs[3] = {x - width / 5, x + width / 5, x + Sin256(frame * 2 + tongue, 8) / 64};
        int32_t ys[3] = {base, base, base - h};
        SpriteFillPolygon(s, xs, ys, 3, RAMP_FIRE, 150, 100);
    }
    // The centre is raised by the vertical radius, so the core's lowest point rests on base.
    SpriteFillEllipse(s, cx, base - height / 5, width / 4, height / 5, RAMP_FIRE, 230, 20);
}

// Draws frame index of count as seven puffs around the middle plus a hot core. The cloud grows by
// three pixels a frame until it reaches 30 at frame 8, while fade runs on to the end and picks
// colour and brightness.
void PaintExplosion(MkSprite &s, int32_t index, int32_t count)
{
    int32_t grow = std::min(index * 3 + 6, 30);
    // With 25 frames this is 8 per frame. The puffs turn grey above 120, from frame 16 on, and the
    // core disappears at 140 or more, from frame 18 on. The maximum guards the division against a
    // count of 0.
    int32_t fade = index * 200 / std::max(count, 1);
    int32_t cy = BOX / 2;
    for (int32_t puff = 0; puff < 7; puff++)
    {
        // The angle is hashed with the frame and jumps about; the distance below is hashed without
        // it, so each puff keeps its share of the growing radius.
        int32_t a = static_cast<int32_t>(MkHash(puff, index, 0xE11u) % 360);
        int32_t r = grow * static_cast<int32_t>(MkHash(puff, 0, 0xE12u) % 60) / 100;
        int32_t x = BOX / 2 + Cos256(a, 360) * r / 256;
        int32_t y = cy + Sin256(a, 360) * r / 256;
        int32_t size = grow / 2 + 2;
        int32_t ramp = fade > 120 ? RAMP_GREY : RAMP_FIRE;
        SpriteFillEllipse(s, x, y, size, size * 4 / 5, ramp, 220 - fade / 2, 60);
    }
    if (fade < 140)
    {
        SpriteFillEllipse(s, BOX / 2, cy, grow / 3 + 1, grow / 3 + 1, RAMP_FIRE, 250, 0);
    }
}

// Four puffs that drift apart, rise by a pixel per index, swell and darken. The hashes leave the
// index out, so the same four puffs are followed through the sequence. Brightness falls by 8 per
// index, from 170 to 114 at index 7, so the starting value has to leave room for the longest
// sequence.
void PaintPuffs(MkSprite &s, int32_t ramp, int32_t index, int32_t value, uint32_t seed)
{
    int32_t spread = 4 + index * 2;
    for (int32_t puff = 0; puff < 4; puff++)
    {
        int32_t x =
            BOX / 2 + static_cast<int32_t>(MkHash(puff, 1, seed) % 9) - 4 + (puff - 2) * spread / 3;
        int32_t y = BOX / 2 - index + static_cast<int32_t>(MkHash(puff, 2, seed) % 7) - 3;
        int32_t size = 3 + index / 2 + static_cast<int32_t>(MkHash(puff, 3, seed) % 3);
        SpriteFillEllipse(s, x, y, size, size, ramp, value - index * 8, 70);
    }
}

// Eight short strokes on rays from the centre, three pixels further out with each index. The seed
// decides the directions: keep it fixed over a sequence and the sparks fly straight outward,
// change it per frame and they scatter anew.
void PaintSparks(MkSprite &s, int32_t ramp, int32_t index, uint32_t seed)
{
    for (int32_t spark = 0; spark < 8; spark++)
    {
        int32_t a = static_cast<int32_t>(MkHash(spark, 0, seed) % 360);
        int32_t r = 3 + index * 3 + static_cast<int32_t>(MkHash(spark, 1, seed) % 5);
        int32_t x = BOX / 2 + Cos256(a, 360) * r / 256;
        int32_t y = BOX / 2 + Sin256(a, 360) * r / 256;
        SpriteLine(s, x, y, x + Cos256(a, 360) * 3 / 256, y + Sin256(a, 360) * 3 / 256, 1, ramp,
                   240);
    }
}

// Three ellipses from dim to bright, painted in that order because each covers part of the one
// before. The radius cycles through 5, 6 and 7 as a pulse.
void PaintOrb(MkSprite &s, int32_t ramp, int32_t index)
{
    int32_t r = 5 + index % 3;
    SpriteFillEllipse(s, BOX / 2, BOX / 2, r + 3, r + 3, ramp, 90, 20);
    SpriteFillEllipse(s, BOX / 2, BOX / 2, r, r, ramp, 220, 60);
    SpriteFillEllipse(s, BOX / 2 - 2, BOX / 2 - 2, 1, 1, ramp, 255, 0);
}

// Three arms a third of a turn apart (6 of 18 steps) on a post. The horizontal reach is 20 and the
// vertical 6, so the circle appears flattened, as if seen from the side.
void PaintBlade(MkSprite &s, int32_t index)
{
    // Two of 18 steps per frame, so after three frames each arm stands where its neighbour was and
    // the look repeats.
    int32_t a = index * 2;
    int32_t cx = BOX / 2, cy = BOX / 2 + 8;
    SpriteFillRect(s, cx - 2, cy, 4, FLOOR - cy, RAMP_GREY, 70, 20);
    for (int32_t arm = 0; arm < 3; arm++)
    {
        int32_t dx = Cos256(a + arm * 6, 18) * 20 / 256;
        int32_t dy = Sin256(a + arm * 6, 18) * 6 / 256;
        int32_t xs[3] = {cx, cx + dx, cx + dx * 3 / 4};
        int32_t ys[3] = {cy, cy + dy - 2, cy + dy + 3};
        SpriteFillPolygon(s, xs, ys, 3, RAMP_STEEL, 200, 60);
    }
    SpriteFillEllipse(s, cx, cy, 3, 3, RAMP_GREY, 120, 40);
}

void PaintJet(MkSprite &s, int32_t index)
{
    // Stepping by 37 modulo 40 makes the jet leap between 10 and 49 pixels without an obvious
    // order: indexes 0, 1 and 2 give 10, 47 and 44. A height comes back only after 40 frames.
    int32_t h = 10 + (index * 37) % 40;
    SpriteFillRect(s, BOX / 2 - 6, FLOOR - 3, 12, 3, RAMP_GREY, 70, 30);
    PaintFlames(s, BOX / 2, FLOOR - 3, h, 12, index, 0x1E7u);
}

void PaintColumn(MkSprite &s, int32_t ramp, int32_t index)
{
    // Eight heights, from row 8 down to row 36, then over again. Index 3 puts the top at row 20,
    // and the shaft fills rows 20 to 63.
    int32_t top = 8 + (index % 8) * 4;
    SpriteFillRect(s, BOX / 2 - 12, top, 24, FLOOR - top + 1, ramp, 130, 90);
    for (int32_t y = top + 6; y < FLOOR; y += 10)
    {
        SpriteFillRect(s, BOX / 2 - 12, y, 24, 1, ramp, 70, 0);
    }
    SpriteFillRect(s, BOX / 2 - 14, top, 28, 4, ramp, 170, 40);
    SpriteOutline(s, 2);
}

void PaintSpear(MkSprite &s, int32_t index)
{
    // The shafts reach 8 to 43 pixels in steps of five, repeating every eight frames; the heads
    // add six more on top.
    int32_t out = 8 + (index * 5) % 40;
    for (int32_t i = 0; i < 3; i++)
    {
        int32_t x = BOX / 2 - 10 + i * 10;
        SpriteLine(s, x, FLOOR, x, FLOOR - out, 2, RAMP_STEEL, 160);
        int32_t xs[3] = {x - 3, x + 3, x};
        int32_t ys[3] = {FLOOR - out, FLOOR - out, FLOOR - out - 6};
        SpriteFillPolygon(s, xs, ys, 3, RAMP_STEEL, 220, 30);
    }
}

// The coil is as many slanted lines as fit between the base and the top plate, one every three
// rows. Squeezing lowers the plate, so lines drop out: five at full height, three when pressed
// down by six.
void PaintSpring(MkSprite &s, int32_t index)
{
    int32_t squeeze = (index % 4) * 2;
    SpriteFillRect(s, BOX / 2 - 12, FLOOR - 2, 24, 3, RAMP_GREY, 70, 20);
    int32_t top = FLOOR - 16 + squeeze;
    for (int32_t y = FLOOR - 3; y > top; y -= 3)
    {
        SpriteLine(s, BOX / 2 - 8, y, BOX / 2 + 8, y - 1, 1, RAMP_STEEL, 190);
    }
    SpriteFillRect(s, BOX / 2 - 12, top - 2, 24, 3, RAMP_RED, 150, 40);
}

void PaintBoulder(MkSprite &s, int32_t index)
{
    int32_t r = 18;
    // The ball rests on the floor except on one frame in eight, where it hops by eight pixels.
    int32_t cy = FLOOR - r - (index % 8 == 4 ? 8 : 0);
    SpriteFillEllipse(s, BOX / 2, cy, r, r - 2, RAMP_TAN, 120, 120);
    for (int32_t i = 0; i < 5; i++)
    {
        // Pits sit on a ring and advance three of 36 steps per frame, so the stone seems to make a
        // full roll in twelve frames. The ring is 10 by 8 to stay inside the outline.
        int32_t a = index * 3 + i * 7;
        SpriteFillEllipse(s, BOX / 2 + Cos256(a, 36) * 10 / 256, cy + Sin256(a, 36) * 8 / 256, 2, 2,
                          RAMP_TAN, 60, 0);
    }
    SpriteOutline(s, 3);
}

// Two to four lumps thrown within six pixels of the middle. The seed includes the index, so
// neighbouring frames are separate scatterings and not one motion.
void PaintGib(MkSprite &s, int32_t index)
{
    uint32_t seed = 0x61B0u + static_cast<uint32_t>(index);
    int32_t n = 2 + index % 3;
    for (int32_t i = 0; i < n; i++)
    {
        int32_t x = BOX / 2 + static_cast<int32_t>(MkHash(i, 0, seed) % 13) - 6;
        int32_t y = BOX / 2 + static_cast<int32_t>(MkHash(i, 1, seed) % 13) - 6;
        SpriteFillEllipse(s, x, y, 2 + i % 2, 2, i % 2 ? RAMP_RED : RAMP_SKIN, 130, 60);
    }
}

void PaintCraft(MkSprite &s, int32_t index)
{
    // The width follows the size of the cosine, from 24 seen broadside to 10 seen end on, and is
    // the same for a view and its opposite.
    int32_t w = 10 + std::abs(Cos256(index, 16)) * 14 / 256;
    SpriteFillEllipse(s, BOX / 2, BOX / 2, w, 6, RAMP_STEEL, 150, 80);
    SpriteFillEllipse(s, BOX / 2, BOX / 2 - 5, 5, 4, RAMP_TEAL, 200, 60);
    SpriteFillRect(s, BOX / 2 - w, BOX / 2 + 4, 2 * w, 2, RAMP_FIRE, 230, 0);
    SpriteOutline(s, 3);
}

void PaintGunPost(MkSprite &s, int32_t index)
{
    SpriteFillRect(s, BOX / 2 - 10, FLOOR - 14, 20, 14, RAMP_GREY, 90, 60);
    SpriteFillRect(s, BOX / 2 - 6, FLOOR - 22, 12, 9, RAMP_STEEL, 140, 60);
    SpriteFillRect(s, BOX / 2 - 2 + (index % 3) - 1, FLOOR - 32, 4, 11, RAMP_GREY, 60, 20);
    SpriteOutline(s, 2);
}

void PaintDiskFigure(MkSprite &s, int32_t ramp)
{
    SpriteFillEllipse(s, BOX / 2, FLOOR - 6, 22, 5, ramp, 150, 90);
    SpriteFillRect(s, BOX / 2 - 22, FLOOR - 6, 44, 3, ramp, 80, 0);
    SpriteOutline(s, 2);
}

// The first half shows a clothed figure and the second a drawn skeleton; flames cover the change
// at index 24. Index is expected to run from 0 to 47.
void PaintSkeleton(MkSprite &s, int32_t index)
{
    // A figure burning down to its bones over 48 frames.
    if (index < 24)
    {
        MkPaintFigure(s, RAMP_GREY, false, 44, index % 8, true);
    }
    else
    {
        int32_t cx = BOX / 2;
        SpriteLine(s, cx, FLOOR - 40, cx, FLOOR - 18, 2, RAMP_TAN, 220);
        for (int32_t r = 0; r < 4; r++)
        {
            SpriteLine(s, cx - 6, FLOOR - 36 + 4 * r, cx + 6, FLOOR - 36 + 4 * r, 1, RAMP_TAN, 210);
        }
        SpriteLine(s, cx, FLOOR - 18, cx - 5, FLOOR, 2, RAMP_TAN, 200);
        SpriteLine(s, cx, FLOOR - 18, cx + 5, FLOOR, 2, RAMP_TAN, 200);
        SpriteFillEllipse(s, cx, FLOOR - 44, 5, 5, RAMP_TAN, 220, 40);
        SpriteFillRect(s, cx - 3, FLOOR - 45, 2, 2, RAMP_GREY, 10, 0);
        SpriteFillRect(s, cx + 1, FLOOR - 45, 2, 2, RAMP_GREY, 10, 0);
    }
    // The flames come last so that they lie over the body. Their height rises from 16 at index 0
    // to 40 at index 24 and falls to 17 at index 47.
    PaintFlames(s, BOX / 2, FLOOR, 40 - std::abs(index - 24), 24, index, 0x5CE1u);
}

void PaintShard(MkSprite &s, int32_t ramp, int32_t index)
{
    // The corners lie a third of a turn apart at radii 6, 5 and 7, which makes the triangle uneven
    // enough for its turning to show.
    int32_t a = index * 5;
    int32_t xs[3] = {BOX / 2 + Cos256(a, 24) * 6 / 256, BOX / 2 + Cos256(a + 8, 24) * 5 / 256,
                     BOX / 2 + Cos256(a + 16, 24) * 7 / 256};
    int32_t ys[3] = {BOX / 2 + Sin256(a, 24) * 6 / 256, BOX / 2 + Sin256(a + 8, 24) * 5 / 256,
                     BOX / 2 + Sin256(a + 16, 24) * 7 / 256};
    SpriteFillPolygon(s, xs, ys, 3, ramp, 170, 80);
    SpriteOutline(s, 2);
}

// ---------------------------------------------------------------------------------------------
// The blades' frames by where they lie in their block: four chains of a spinning star and a
// broad blade rising out of its slot, each on the floor or hanging from the ceiling.

constexpr int32_t SPINFRAMES = 16;
// The two lengths cut the block 806 to 855 into 16 + 16 + 9 + 9 pictures. They must agree with the
// runs SPSTUP, SPSTDN, UBLADE and DBLADE in the name table, or the names and pictures drift apart.
constexpr int32_t RISEFRAMES = 9;

// Turns the box upside down, for the variants that hang from the ceiling.
MkSprite SpriteFlip(const MkSprite &s)
{
    // A second sprite is needed: swapping rows inside the source would overwrite pixels that still
    // have to be read.
    MkSprite out = MkNewSprite(s.width, s.height);
    for (int32_t y = 0; y < s.height; y++)
    {
        for (int32_t x = 0; x < s.width; x++)
        {
            out.Put(x, s.height - 1 - y, s.Get(x, y));
        }
    }
    return out;
}

// A broad blade rising out of its floor slot: frame 0 hidden, the last at full height.
void PaintRisingBlade(MkSprite &s, int32_t frame)
{
    SpriteFillRect(s, BOX / 2 - 18, FLOOR - 2, 36, 3, RAMP_GREY, 50, 20);
    // Five pixels per frame: frame 0 draws the slot alone, and frame 8 lifts the shoulders 40
    // pixels with the point six higher.
    const int32_t up = frame * 5;
    if (up > 0)
    {
        const int32_t xs[5] = {BOX / 2 - 14, BOX / 2 + 14, BOX / 2 + 10, BOX / 2, BOX / 2 - 10};
        const int32_t ys[5] = {FLOOR - 2, FLOOR - 2, FLOOR - up, FLOOR - up - 6, FLOOR - up};
        SpriteFillPolygon(s, xs, ys, 5, RAMP_STEEL, 200, 90);
        SpriteLine(s, BOX / 2, FLOOR - 3, BOX / 2, FLOOR - up - 3, 1, RAMP_STEEL, 250);
    }
    SpriteOutline(s, 2);
}

// Finds chain and frame from the position in the block. Index 45 is past the 32 spinning pictures,
// so it is rising frame (45 - 32) % 9 = 4, and as 45 is not below 41 it hangs from the ceiling.
void PaintBladeFrame(MkSprite &s, int32_t index)
{
    const bool spinning = index < 2 * SPINFRAMES;
    if (spinning)
    {
        PaintBlade(s, index % SPINFRAMES);
    }
    else
    {
        PaintRisingBlade(s, (index - 2 * SPINFRAMES) % RISEFRAMES);
    }
    const bool ceiling = spinning ? index >= SPINFRAMES : index >= 2 * SPINFRAMES + RISEFRAMES;
    if (ceiling)
    {
        // Flipping after painting puts the slot or post at the top row, so the floor painters
        // serve both variants.
        s = SpriteFlip(s);
    }
}

// A small marker for shapes that nothing draws yet: a diamond in the block's colour.
void PaintMark(MkSprite &s, int32_t ramp, int32_t index)
{
    // The lower corner stays on the floor row while the half-height goes from 6 to 9, so the
    // marker grows upward.
    int32_t h = 6 + index % 4;
    int32_t xs[4] = {BOX / 2, BOX / 2 + h, BOX / 2, BOX / 2 - h};
    int32_t ys[4] = {FLOOR - 2 * h, FLOOR - h, FLOOR, FLOOR - h};
    SpriteFillPolygon(s, xs, ys, 4, ramp, 150, 80);
    SpriteOutline(s, 3);
}

// Starts from a box of its own, so nothing left in the caller's sprite shows through. It finds the
// block, turns the shape into an index within it and hands over to that block's painter. The pose
// matters only for explosions.
MkSprite PaintPlaceholder(int32_t shape, const mkshapepose_t &pose)
{
    MkSprite s = MkNewSprite(BOX, BOX);
    // Fallback for a shape outside every range; without it the switch would have nothing to read.
    const block_t *block = &blocks[0];
    for (const block_t &b : blocks)
    {
        if (shape >= b.first && shape <= b.last)
        {
            block = &b;
        }
    }
    int32_t index = shape - block->first;
    switch (block->figure)
    {
    case FIG_SOLDIER:
        // Walkers pass index % 8, so the eight stages repeat through the whole block whatever its
        // length.
        MkPaintFigure(s, block->ramp, false, 47, index % 8, false);
        break;
    case FIG_MONK:
        MkPaintFigure(s, block->ramp, true, 50, index % 8, false);
        break;
    case FIG_ROBOT:
        PaintRobot(s, block->ramp, index);
        break;
    case FIG_BOSS:
        // Alternates the third argument by frame, so neighbouring boss pictures differ in more
        // than the step.
        MkPaintFigure(s, block->ramp, index % 2 == 0, 55, index % 8, false);
        break;
    case FIG_PLAYER:
        // The five characters' sets of 86 look alike but for their colours.
        MkPaintFigure(s, index / 86 % 2 ? RAMP_SLATE : block->ramp, false, 46, index % 8, false);
        break;
    case FIG_FIRE:
        PaintFlames(s, BOX / 2, BOX / 2 + 12, 24, 16, index, 0xF12Eu);
        break;
    case FIG_EXPLOSION:
        // An explosion's frames follow the chain that plays them: it grows, then fades.
        if (pose.pose == MKPOSE_EFFECT)
        {
            // Stretches a chain of any length over the 25 stages: frame 4 of 10 becomes stage 10.
            // The maximum keeps a chain of 0 frames from dividing by zero.
            PaintExplosion(s, pose.frame * 25 / std::max<int32_t>(pose.frames, 1), 25);
        }
        else
        {
            PaintExplosion(s, index % 25, 25);
        }
        break;
    case FIG_SMOKE:
        PaintPuffs(s, block->ramp, index % 8, 170, 0x5300u);
        break;
    case FIG_BLOOD:
        PaintPuffs(s, block->ramp, index % 8, 120, 0xB100u);
        break;
    case FIG_SPARK:
        // The stage wraps at eight but the seed uses the whole index, so each shape of the block
        // gets its own scatter.
        PaintSparks(s, block->ramp, index % 8, 0x5A00u + static_cast<uint32_t>(index));
        break;
    case FIG_ORB:
        PaintOrb(s, block->ramp, index);
        break;
    case FIG_BLADE:
        // This painter takes the raw index, since it splits the block itself; wrapping it first
        // would merge the four chains.
        PaintBladeFrame(s, index);
        break;
    case FIG_JET:
        PaintJet(s, index);
        break;
    case FIG_COLUMN:
        PaintColumn(s, block->ramp, index);
        break;
    case FIG_SPEAR:
        PaintSpear(s, index);
        break;
    case FIG_SPRING:
        PaintSpring(s, index);
        break;
    case FIG_BOULDER:
        PaintBoulder(s, index);
        break;
    case FIG_GIB:
        PaintGib(s, index);
        break;
    case FIG_CRAFT:
        PaintCraft(s, index);
        break;
    case FIG_GUN:
        PaintGunPost(s, index);
        break;
    case FIG_DISK:
        PaintDiskFigure(s, block->ramp);
        break;
    case FIG_SKELETON:
        PaintSkeleton(s, index);
        break;
    case FIG_SHARD:
        PaintShard(s, block->ramp, index);
        break;
    case FIG_MARK:
        PaintMark(s, block->ramp, index);
        break;
    }
    return s;
}

// ---------------------------------------------------------------------------------------------
// The statics' own pictures.

void PaintHangingLamp(MkSprite &s, int32_t style)
{
    int32_t cx = BOX / 2;
    // Later styles hang lower: the chain ends at row 6 for style 0 and row 18 for style 4. It
    // starts at row 0 because the top of the box is the ceiling.
    int32_t chain = 6 + style * 3;
    SpriteLine(s, cx, 0, cx, chain, 1, RAMP_GREY, 110);
    switch (style)
    {
    case 0: // a bowl of light
        SpriteFillEllipse(s, cx, chain + 6, 12, 6, RAMP_GOLD, 140, 80);
        SpriteFillEllipse(s, cx, chain + 9, 7, 3, RAMP_FIRE, 245, 0);
        break;
    case 1: // a lantern
        SpriteFillRect(s, cx - 6, chain, 12, 3, RAMP_GREY, 80, 20);
        SpriteFillRect(s, cx - 5, chain + 3, 10, 12, RAMP_FIRE, 220, 40);
        SpriteFillRect(s, cx - 1, chain + 3, 2, 12, RAMP_GREY, 60, 0);
        SpriteFillRect(s, cx - 6, chain + 15, 12, 2, RAMP_GREY, 80, 20);
        break;
    case 2: // a globe
        SpriteFillEllipse(s, cx, chain + 8, 8, 8, RAMP_GOLD, 230, 60);
        SpriteFillEllipse(s, cx - 2, chain + 6, 2, 2, RAMP_FIRE, 255, 0);
        break;
    case 3: // a chandelier of candles
        SpriteLine(s, cx - 14, chain + 6, cx + 14, chain + 6, 2, RAMP_GOLD, 150);
        // Five candles seven pixels apart run from cx - 14 to cx + 14, exactly the ends of the
        // beam above.
        for (int32_t i = -2; i <= 2; i++)
        {
            SpriteFillRect(s, cx + 7 * i - 1, chain + 1, 3, 5, RAMP_TAN, 230, 0);
            SpriteFillEllipse(s, cx + 7 * i, chain - 1, 1, 2, RAMP_FIRE, 240, 0);
        }
        break;
    default: // a cage lamp
        SpriteFillEllipse(s, cx, chain + 7, 7, 7, RAMP_LAMPAMBER, 255, 0);
        for (int32_t i = -6; i <= 6; i += 4)
        {
            SpriteLine(s, cx + i, chain, cx + i, chain + 14, 1, RAMP_GREY, 70);
        }
        break;
    }
    SpriteOutline(s, 2);
}

void PaintStandingLamp(MkSprite &s, bool post)
{
    int32_t cx = BOX / 2;
    SpriteFillEllipse(s, cx, FLOOR - 2, 9, 3, RAMP_GREY, 80, 40);
    // The pole starts inside the lamp head, row 12 under a housing that ends at row 13 or row 24
    // inside the shade, so no gap opens between them.
    SpriteFillRect(s, cx - 1, post ? 12 : 24, 3, FLOOR - (post ? 12 : 24), RAMP_GREY, 110, 40);
    if (post)
    {
        SpriteFillRect(s, cx - 6, 2, 13, 12, RAMP_LAMPAMBER, 255, 0);
        SpriteFillRect(s, cx - 7, 0, 15, 3, RAMP_GREY, 70, 20);
    }
    else
    {
        int32_t xs[4] = {cx - 5, cx + 5, cx + 11, cx - 11};
        int32_t ys[4] = {12, 12, 26, 26};
        SpriteFillPolygon(s, xs, ys, 4, RAMP_TAN, 200, 40);
        SpriteFillEllipse(s, cx, 27, 4, 2, RAMP_FIRE, 250, 0);
    }
    SpriteOutline(s, 2);
}

// Turning is faked by width: bow, bit and tag are scaled by the cosine of the frame over 16 steps,
// while their heights stay put.
void PaintKey(MkSprite &s, int32_t frame)
{
    // The key turns above the little table it leaves when taken (kind 57). Its tag is in the
    // uniform ramp: each key kind's colour map gives the tag a colour of its own.
    int32_t cx = BOX / 2;
    // These three rectangles equal those of the table in PaintFurniture, case 57. Change both
    // together, or the table will seem to jump when the key is picked up.
    SpriteFillRect(s, cx - 20, FLOOR - 22, 40, 4, RAMP_BROWN, 160, 40);
    SpriteFillRect(s, cx - 18, FLOOR - 18, 3, 19, RAMP_BROWN, 100, 20);
    SpriteFillRect(s, cx + 15, FLOOR - 18, 3, 19, RAMP_BROWN, 100, 20);
    int32_t turn = Cos256(frame, 16);
    // At frames 4 and 12 the cosine is 0 and the key stands edge on; the minimum of one keeps the
    // bow from vanishing.
    int32_t w = std::max(1, std::abs(turn) * 7 / 256);
    int32_t top = FLOOR - 50;
    SpriteFillEllipse(s, cx, top + 5, w, 5, RAMP_GOLD, 210, 60);
    SpriteFillEllipse(s, cx, top + 5, std::max(1, w / 3), 2, RAMP_GOLD, 30, 0);
    SpriteFillRect(s, cx - 1, top + 10, 3, 16, RAMP_GOLD, 180, 40);
    int32_t bit = turn * 5 / 256;
    // The offset is negative for half of the turn, so the left edge is the smaller of the two ends
    // and the width uses the absolute value. At frame 8 the bit points left from cx - 5.
    SpriteFillRect(s, std::min(cx, cx + bit), top + 20, std::abs(bit) + 1, 2, RAMP_GOLD, 170, 0);
    SpriteFillRect(s, std::min(cx, cx + bit), top + 24, std::abs(bit) + 1, 2, RAMP_GOLD, 170, 0);
    int32_t tag = std::max(1, std::abs(turn) * 5 / 256);
    SpriteLine(s, cx, top + 9, cx - bit, top + 13, 1, RAMP_GREY, 90);
    // The tag hangs on the side opposite the bit, at cx - bit, so the two do not cover each other
    // while the key is seen broadside.
    SpriteFillRect(s, cx - bit - tag, top + 13, 2 * tag + 1, 7, MK_UNIFORMRAMP, 200, 60);
    SpriteOutline(s, 2);
}

void PaintBowl(MkSprite &s, bool porridge, int32_t frame)
{
    int32_t cx = BOX / 2;
    SpriteFillEllipse(s, cx, FLOOR - 6, 12, 6, RAMP_BROWN, 110, 70);
    SpriteFillEllipse(s, cx, FLOOR - 10, 11, 3, porridge ? RAMP_TAN : RAMP_ORANGE, 180, 30);
    if (!porridge)
    {
        SpriteFillEllipse(s, cx - 4, FLOOR - 11, 3, 2, RAMP_GREEN, 140, 20);
        SpriteFillEllipse(s, cx + 4, FLOOR - 11, 3, 2, RAMP_RED, 150, 20);
    }
    else
    {
        for (int32_t i = -1; i <= 1; i++)
        {
            // Each wisp is two of six steps ahead of its neighbour, so the three sway in turn; the
            // foot stays fixed and only the tip moves.
            int32_t sway = Sin256(frame + i * 2, 6) * 2 / 256;
            SpriteLine(s, cx + 5 * i, FLOOR - 14, cx + 5 * i + sway, FLOOR - 24, 1, RAMP_GREY, 200);
        }
    }
    SpriteOutline(s, 2);
}

void PaintCrystal(MkSprite &s, bool large, int32_t frame)
{
    int32_t cx = BOX / 2;
    int32_t h = large ? 28 : 16;
    int32_t w = large ? 9 : 6;
    int32_t xs[6] = {cx, cx + w, cx + w, cx, cx - w, cx - w};
    int32_t ys[6] = {FLOOR - h, FLOOR - h * 3 / 4, FLOOR - h / 4,
                     FLOOR,     FLOOR - h / 4,     FLOOR - h * 3 / 4};
    SpriteFillPolygon(s, xs, ys, 6, RAMP_TEAL, 170, 80);
    SpriteLine(s, cx, FLOOR - h + 1, cx, FLOOR - 1, 1, RAMP_TEAL, 230);
    // A glint travels over the facets.
    int32_t gy = FLOOR - h + (frame * h) / 7;
    SpriteFillEllipse(s, cx - w / 2, gy, 1, 1, RAMP_GREY, 255, 0);
    SpriteOutline(s, 3);
}

void PaintLifeItem(MkSprite &s, bool three, int32_t frame)
{
    // The hearts turn by narrowing from 9 to a minimum of 2 over an eight-step turn. The lambda
    // rescales this width to each heart's own size.
    int32_t w = std::max(2, std::abs(Cos256(frame, 8)) * 9 / 256);
    auto heart = [&](int32_t cx, int32_t cy, int32_t size)
    {
        int32_t ww = w * size / 9;
        // Two lobes and a triangle make the heart. When a small heart is edge on, ww is 1 and ww /
        // 2 is 0, so the added one keeps the lobes visible.
        SpriteFillEllipse(s, cx - ww / 2, cy, std::max(1, ww / 2 + 1), size / 2, RAMP_RED, 200, 60);
        SpriteFillEllipse(s, cx + ww / 2, cy, std::max(1, ww / 2 + 1), size / 2, RAMP_RED, 190, 60);
        int32_t xs[3] = {cx - ww - 1, cx + ww + 1, cx};
        int32_t ys[3] = {cy + 1, cy + 1, cy + size + 2};
        SpriteFillPolygon(s, xs, ys, 3, RAMP_RED, 170, 40);
    };
    if (three)
    {
        heart(BOX / 2 - 10, FLOOR - 16, 7);
        heart(BOX / 2 + 10, FLOOR - 16, 7);
    }
    // Painted after the side hearts so that it overlaps them and not the other way round.
    heart(BOX / 2, FLOOR - 26, 10);
    SpriteOutline(s, 3);
}

void PaintBrazier(MkSprite &s, int32_t frame, bool big)
{
    int32_t cx = BOX / 2;
    int32_t bowl = big ? FLOOR - 30 : FLOOR - 20;
    SpriteLine(s, cx - 8, FLOOR, cx - 3, bowl, 2, RAMP_GREY, 90);
    SpriteLine(s, cx + 8, FLOOR, cx + 3, bowl, 2, RAMP_GREY, 90);
    SpriteLine(s, cx, FLOOR, cx, bowl, 2, RAMP_GREY, 110);
    SpriteFillEllipse(s, cx, bowl, big ? 14 : 10, 5, RAMP_GREY, 120, 60);
    // The flames stand two rows above the bowl's centre and are painted over it, so their flat
    // feet are hidden in the rim.
    PaintFlames(s, cx, bowl - 2, big ? 26 : 18, big ? 22 : 16, frame, 0xB7A2u);
    SpriteOutline(s, 2);
}

void PaintBasin(MkSprite &s, int32_t frame)
{
    int32_t cx = BOX / 2;
    SpriteFillRect(s, cx - 4, FLOOR - 14, 8, 14, RAMP_SLATE, 140, 60);
    SpriteFillEllipse(s, cx, FLOOR - 16, 16, 6, RAMP_SLATE, 160, 70);
    // The water brightens by 20 and the highlight moves three pixels per frame. Both are unbounded
    // here, so the number of frames of this kind has to stay small.
    SpriteFillEllipse(s, cx, FLOOR - 17, 13, 3, RAMP_BLUE, 160 + frame * 20, 40);
    SpriteFillEllipse(s, cx - 4 + frame * 3, FLOOR - 17, 2, 1, RAMP_GREY, 240, 0);
    SpriteOutline(s, 2);
}

void PaintUrn(MkSprite &s, int32_t ramp)
{
    int32_t cx = BOX / 2;
    SpriteFillEllipse(s, cx, FLOOR - 12, 10, 12, ramp, 150, 90);
    SpriteFillRect(s, cx - 5, FLOOR - 28, 10, 5, ramp, 140, 40);
    SpriteFillRect(s, cx - 7, FLOOR - 29, 14, 2, ramp, 180, 0);
    SpriteFillRect(s, cx - 9, FLOOR - 14, 18, 2, RAMP_GOLD, 170, 0);
    SpriteOutline(s, 3);
}

void PaintBat(MkSprite &s, int32_t frame)
{
    int32_t cx = BOX / 2, cy = FLOOR - 22;
    // Both ends are mirrored about the centre, so the bat swings round its middle while leaning by
    // a constant 14 pixels up and down. One turn takes 16 frames.
    int32_t dx = Cos256(frame, 16) * 16 / 256;
    int32_t dy = Sin256(frame, 16) * 4 / 256;
    SpriteLine(s, cx - dx, cy - dy + 14, cx + dx, cy + dy - 14, 2, RAMP_BROWN, 150);
    // The thick part begins at the midpoint between centre and tip, using half of the same
    // offsets, so it stays in line with the handle.
    SpriteLine(s, cx + dx / 2, cy + dy / 2 - 7, cx + dx, cy + dy - 14, 4, RAMP_BROWN, 170);
    SpriteFillEllipse(s, cx + dx, cy + dy - 14, 3, 3, RAMP_LAMPBLUE, 255, 0);
    SpriteOutline(s, 2);
}

// Views 0..7 of a statue; `knife` puts a blade into its raised hand.
void PaintStatue(MkSprite &s, int32_t view, bool knife, int32_t ramp)
{
    int32_t cx = BOX / 2;
    SpriteFillRect(s, cx - 12, FLOOR - 8, 24, 8, ramp, 110, 60);
    // The only sign of the view on the head: it shifts from +4 at view 0 through 0 at view 2 to -4
    // at view 4. The hand moves the opposite way by the same amount.
    int32_t turn = Cos256(view, 8) * 4 / 256;
    int32_t xs[4] = {cx - 8, cx + 8, cx + 6, cx - 6};
    int32_t ys[4] = {FLOOR - 8, FLOOR - 8, FLOOR - 40, FLOOR - 40};
    SpriteFillPolygon(s, xs, ys, 4, ramp, 150, 70);
    SpriteFillEllipse(s, cx + turn, FLOOR - 45, 5, 6, ramp, 170, 80);
    SpriteLine(s, cx + 6, FLOOR - 36, cx + 12 - turn, FLOOR - 50, 3, ramp, 140);
    if (knife)
    {
        // Starts at the hand's end point, so the blade follows the arm through the views. Its tip
        // is at row 3, near the top of the box.
        SpriteLine(s, cx + 12 - turn, FLOOR - 50, cx + 12 - turn, FLOOR - 60, 2, RAMP_STEEL, 230);
    }
    SpriteOutline(s, 3);
}

// Handles kinds 25 to 33, with 33 as the default case. Each weapon lies on the floor around row y
// and does not turn, so no frame is needed.
void PaintWeaponItem(MkSprite &s, int32_t kind)
{
    int32_t cx = BOX / 2, y = FLOOR - 5;
    switch (kind)
    {
    case 25: // second pistol
        SpriteFillRect(s, cx - 7, y - 5, 14, 4, RAMP_STEEL, 120, 40);
        SpriteFillRect(s, cx - 7, y - 1, 4, 6, RAMP_BROWN, 110, 30);
        break;
    case 26: // MP40
        SpriteFillRect(s, cx - 14, y - 5, 28, 4, RAMP_GREY, 80, 40);
        SpriteFillRect(s, cx - 2, y - 1, 3, 8, RAMP_GREY, 70, 20);
        SpriteFillRect(s, cx - 14, y - 3, 6, 5, RAMP_BROWN, 100, 30);
        break;
    case 27: // bazooka
        SpriteFillRect(s, cx - 20, y - 7, 40, 7, RAMP_OLIVE, 130, 60);
        SpriteFillEllipse(s, cx + 20, y - 4, 3, 4, RAMP_GREY, 50, 0);
        break;
    case 28: // firebomb
        SpriteFillRect(s, cx - 16, y - 7, 32, 7, RAMP_RED, 130, 60);
        SpriteFillRect(s, cx - 4, y - 11, 8, 4, RAMP_GOLD, 180, 30);
        break;
    case 29: // heat-seeker
        SpriteFillRect(s, cx - 18, y - 6, 36, 6, RAMP_STEEL, 140, 60);
        SpriteFillRect(s, cx + 12, y - 9, 6, 3, RAMP_LAMPRED, 255, 0);
        break;
    case 30: // drunk missile
        SpriteFillRect(s, cx - 18, y - 6, 36, 6, RAMP_PURPLE, 140, 60);
        SpriteFillEllipse(s, cx - 6, y - 9, 3, 3, RAMP_GREEN, 200, 40);
        break;
    case 31: // flamewall
        SpriteFillRect(s, cx - 16, y - 8, 32, 8, RAMP_ORANGE, 140, 60);
        PaintFlames(s, cx + 18, y - 2, 8, 6, 2, 0xF1A3u);
        break;
    case 32: // split missile
        SpriteFillRect(s, cx - 16, y - 10, 32, 4, RAMP_TEAL, 150, 40);
        SpriteFillRect(s, cx - 16, y - 4, 32, 4, RAMP_TEAL, 130, 40);
        break;
    default: // dark staff
        SpriteLine(s, cx - 20, y, cx + 18, y - 8, 2, RAMP_BROWN, 80);
        SpriteFillEllipse(s, cx + 19, y - 9, 4, 4, RAMP_PURPLE, 210, 60);
        break;
    }
    SpriteOutline(s, 2);
}

void PaintTreasure(MkSprite &s, int32_t kind, int32_t frame)
{
    int32_t cx = BOX / 2;
    int32_t w = std::abs(Cos256(frame, kind == 37 ? 15 : 8));
    switch (kind)
    {
    case 34: // a coin
        // The coin spins by width alone. At frame 2 the cosine is 0, and the minimum of one leaves
        // a thin edge.
        SpriteFillEllipse(s, cx, FLOOR - 8, std::max(1, w * 7 / 256), 7, RAMP_GOLD, 190, 70);
        break;
    case 35: // a goblet
        SpriteFillEllipse(s, cx, FLOOR - 20, std::max(2, w * 8 / 256), 6, RAMP_GOLD, 180, 70);
        SpriteFillRect(s, cx - 1, FLOOR - 14, 3, 11, RAMP_GOLD, 160, 30);
        SpriteFillEllipse(s, cx, FLOOR - 2, 6, 2, RAMP_GOLD, 150, 40);
        break;
    case 36: // a jewelled box
        // The left edge uses half of the full width, each with its own minimum of 2 and 4, so the
        // box stays centred even at its narrowest.
        SpriteFillRect(s, cx - std::max(2, w * 10 / 256), FLOOR - 14, std::max(4, w * 20 / 256), 14,
                       RAMP_GOLD, 170, 60);
        SpriteFillEllipse(s, cx, FLOOR - 8, 2, 2, RAMP_LAMPRED, 255, 0);
        break;
    default: // a crown
        SpriteFillRect(s, cx - 10, FLOOR - 10, 20, 10, RAMP_GOLD, 190, 60);
        for (int32_t i = -1; i <= 1; i++)
        {
            int32_t xs[3] = {cx + 8 * i - 3, cx + 8 * i + 3, cx + 8 * i};
            int32_t ys[3] = {FLOOR - 10, FLOOR - 10, FLOOR - 18};
            SpriteFillPolygon(s, xs, ys, 3, RAMP_GOLD, 210, 30);
        }
        // The crown itself stays still; a glint crosses it in 15 frames, from cx - 6 to cx + 5.
        SpriteFillEllipse(s, cx - 6 + (frame % 15) * 12 / 15, FLOOR - 6, 1, 1, RAMP_GREY, 255, 0);
        break;
    }
    SpriteOutline(s, 2);
}

void PaintFurniture(MkSprite &s, int32_t kind)
{
    int32_t cx = BOX / 2;
    switch (kind)
    {
    case 38: // a wooden crate
    case 58:
        SpriteFillRect(s, cx - 14, FLOOR - 26, 28, 27, RAMP_BROWN, 140, 60);
        SpriteLine(s, cx - 13, FLOOR - 25, cx + 13, FLOOR - 1, 2, RAMP_BROWN, 90);
        SpriteLine(s, cx + 13, FLOOR - 25, cx - 13, FLOOR - 1, 2, RAMP_BROWN, 90);
        break;
    case 39: // a metal barrel
    case 67:
        // Kinds 39 and 67 share the barrel and differ in colour alone, like the two crates, which
        // do not differ at all.
        SpriteFillRect(s, cx - 10, FLOOR - 24, 20, 25, kind == 39 ? RAMP_STEEL : RAMP_RED, 130, 90);
        SpriteFillRect(s, cx - 10, FLOOR - 18, 20, 2, RAMP_GREY, 60, 0);
        SpriteFillRect(s, cx - 10, FLOOR - 6, 20, 2, RAMP_GREY, 60, 0);
        SpriteFillEllipse(s, cx, FLOOR - 24, 10, 3, RAMP_GREY, 110, 30);
        break;
    case 57: // a table
        SpriteFillRect(s, cx - 20, FLOOR - 22, 40, 4, RAMP_BROWN, 160, 40);
        SpriteFillRect(s, cx - 18, FLOOR - 18, 3, 19, RAMP_BROWN, 100, 20);
        SpriteFillRect(s, cx + 15, FLOOR - 18, 3, 19, RAMP_BROWN, 100, 20);
        break;
    case 59: // a stool
        SpriteFillEllipse(s, cx, FLOOR - 16, 9, 3, RAMP_BROWN, 160, 40);
        SpriteLine(s, cx - 6, FLOOR - 14, cx - 9, FLOOR, 2, RAMP_BROWN, 100);
        SpriteLine(s, cx + 6, FLOOR - 14, cx + 9, FLOOR, 2, RAMP_BROWN, 100);
        break;
    default:
        break;
    }
    SpriteOutline(s, 3);
}

void PaintBonusBall(MkSprite &s, int32_t ramp)
{
    SpriteFillEllipse(s, BOX / 2, FLOOR - 7, 7, 7, ramp, 170, 110);
    SpriteFillEllipse(s, BOX / 2 - 3, FLOOR - 10, 2, 1, RAMP_GREY, 250, 0);
    SpriteOutline(s, 2);
}

// Translucent glass in a metal rim, with a sign for each of the four plates.
void PaintTriggerPlate(MkSprite &s, int32_t kind)
{
    int32_t cx = BOX / 2;
    SpriteFillEllipse(s, cx, FLOOR - 4, 20, 4, RAMP_GREY, 100, 40);
    for (int32_t y = FLOOR - 7; y <= FLOOR - 1; y++)
    {
        for (int32_t x = cx - 17; x <= cx + 17; x++)
        {
            int32_t dx = x - cx, dy = y - (FLOOR - 4);
            // Tests for the inside of an ellipse with half-axes 17 and 3 in whole numbers: x²/17²
            // + y²/3² <= 1 multiplied out by 289 and 9. The point 15 across and 1 down gives 2025
            // + 289 = 2314, below 2601, and is glass; 17 across and 1 down is rim.
            if (dx * dx * 9 + dy * dy * 289 <= 289 * 9)
            {
                s.Put(x, y, MK_TRANSLUCENT);
            }
        }
    }
    const int32_t ramps[4] = {RAMP_LAMPRED, RAMP_LAMPGREEN, RAMP_LAMPBLUE, RAMP_LAMPAMBER};
    // Painted after the glass so that the sign stays solid. Kinds 45 to 48 take the four colours
    // in order, and the mask keeps the index within the array.
    SpriteFillRect(s, cx - 2, FLOOR - 5, 5, 2, ramps[(kind - 45) & 3], 255, 0);
}

void PaintBossPad(MkSprite &s, int32_t frame)
{
    SpriteFillEllipse(s, BOX / 2, FLOOR - 3, 22, 4, RAMP_SLATE, 100, 40);
    SpriteFillEllipse(s, BOX / 2, FLOOR - 3, 14 + frame * 2, 2, RAMP_PURPLE, 150 + frame * 40, 0);
}

void PaintHead(MkSprite &s, int32_t frame)
{
    int32_t cx = BOX / 2;
    // Added to every part, so head, eyes, mouth and ring float together by up to three pixels over
    // seven frames.
    int32_t bob = Sin256(frame, 7) * 3 / 256;
    SpriteFillEllipse(s, cx, FLOOR - 16 + bob, 10, 12, RAMP_SKIN, 150, 90);
    SpriteFillRect(s, cx - 6, FLOOR - 20 + bob, 3, 2, RAMP_GREY, 20, 0);
    SpriteFillRect(s, cx + 3, FLOOR - 20 + bob, 3, 2, RAMP_GREY, 20, 0);
    SpriteFillRect(s, cx - 4, FLOOR - 11 + bob, 8, 2, RAMP_RED, 100, 0);
    SpriteFillEllipse(s, cx, FLOOR - 30 + bob, 11, 3, RAMP_GOLD, 200, 0);
    SpriteOutline(s, 3);
}

// Serves two separate ranges, kinds 10 to 12 and 51 to 56. Kind 56 has no case and takes the weed
// tuft, so a new kind sent here would also turn into weeds unless it gets a case.
void PaintDecoration(MkSprite &s, int32_t kind)
{
    int32_t cx = BOX / 2;
    switch (kind)
    {
    case 10: // a potted plant
        SpriteFillRect(s, cx - 7, FLOOR - 10, 14, 11, RAMP_ORANGE, 120, 50);
        for (int32_t i = -3; i <= 3; i++)
        {
            SpriteLine(s, cx, FLOOR - 10, cx + 4 * i, FLOOR - 26 + std::abs(i) * 2, 2, RAMP_GREEN,
                       150 - std::abs(i) * 10);
        }
        break;
    case 11: // a bone pile
    case 51:
        for (int32_t i = 0; i < 4; i++)
        {
            SpriteLine(s, cx - 12 + i * 5, FLOOR - 1, cx - 4 + i * 4, FLOOR - 6 - i % 2 * 2, 2,
                       RAMP_TAN, 220);
        }
        SpriteFillEllipse(s, cx + 8, FLOOR - 5, 4, 4, RAMP_TAN, 220, 40);
        break;
    case 12: // a skull on a stake
        SpriteLine(s, cx, FLOOR, cx, FLOOR - 30, 2, RAMP_BROWN, 100);
        SpriteFillEllipse(s, cx, FLOOR - 33, 5, 5, RAMP_TAN, 220, 50);
        SpriteFillRect(s, cx - 3, FLOOR - 34, 2, 2, RAMP_GREY, 10, 0);
        SpriteFillRect(s, cx + 1, FLOOR - 34, 2, 2, RAMP_GREY, 10, 0);
        break;
    case 52: // a pool of blood
        SpriteFillEllipse(s, cx, FLOOR - 2, 16, 2, RAMP_RED, 80, 20);
        SpriteFillEllipse(s, cx + 6, FLOOR - 2, 6, 2, RAMP_RED, 100, 20);
        break;
    case 53: // a puddle
        SpriteFillEllipse(s, cx, FLOOR - 2, 14, 2, RAMP_BLUE, 130, 30);
        break;
    case 54: // rubble
        for (int32_t i = 0; i < 6; i++)
        {
            SpriteFillEllipse(s, cx - 12 + i * 5, FLOOR - 2 - (i % 3), 3, 2, RAMP_SLATE, 120, 50);
        }
        break;
    case 55: // a barrel of grain
        SpriteFillRect(s, cx - 8, FLOOR - 18, 16, 19, RAMP_BROWN, 130, 70);
        SpriteFillEllipse(s, cx, FLOOR - 18, 8, 3, RAMP_GOLD, 190, 20);
        break;
    default: // a weed tuft
        for (int32_t i = -4; i <= 4; i++)
        {
            SpriteLine(s, cx + i, FLOOR, cx + i * 3, FLOOR - 12 + std::abs(i), 1, RAMP_OLIVE, 150);
        }
        break;
    }
    SpriteOutline(s, 2);
}

void PaintStoneColumn(MkSprite &s, bool frombelow)
{
    int32_t cx = BOX / 2;
    SpriteFillRect(s, cx - 10, 0, 20, BOX, RAMP_SLATE, 140, 90);
    for (int32_t y = 4; y < BOX; y += 12)
    {
        SpriteFillRect(s, cx - 10, y, 20, 1, RAMP_SLATE, 80, 0);
    }
    // The wide block moves to the end named by the flag: rows 0 to 5 for the view from below,
    // otherwise rows 58 to 63 on the floor.
    SpriteFillRect(s, cx - 13, frombelow ? 0 : FLOOR - 5, 26, 6, RAMP_SLATE, 170, 40);
    SpriteOutline(s, 2);
}

void PaintWallTorch(MkSprite &s, int32_t frame)
{
    int32_t cx = BOX / 2;
    SpriteLine(s, cx, FLOOR, cx, FLOOR - 20, 2, RAMP_BROWN, 110);
    // The fire starts at the row where the stick ends. There is no outline pass after it, unlike
    // in most of the painters here.
    PaintFlames(s, cx, FLOOR - 20, 14, 8, frame, 0x70C4u);
}

void PaintPowerup(MkSprite &s, int32_t kind, int32_t frame)
{
    const struct
    {
        int32_t kind, ramp;
    } looks[] = {{71, RAMP_GOLD},  {72, RAMP_BROWN},  {73, RAMP_GREY},
                 {74, RAMP_GREEN}, {75, RAMP_PURPLE}, {79, RAMP_TEAL}};
    // Stays grey for a kind that the table above does not list.
    int32_t ramp = RAMP_GREY;
    for (const auto &look : looks)
    {
        if (look.kind == kind)
        {
            ramp = look.ramp;
        }
    }
    int32_t cx = BOX / 2;
    int32_t cy = FLOOR - 18 + Sin256(frame, 8) * 3 / 256;
    SpriteFillEllipse(s, cx, FLOOR - 1, 9, 2, RAMP_GREY, 40, 0);
    SpriteFillEllipse(s, cx, cy, 10, 10, ramp, 170, 110);
    // The sign on the ball turns by narrowing and reaches 0 when edge on. Its users therefore add
    // one to the width, take a minimum of one, or draw a line that simply becomes upright.
    int32_t w = std::abs(Cos256(frame, 8)) * 6 / 256;
    switch (kind)
    {
    case 71: // a hand
        SpriteFillRect(s, cx - w, cy - 5, 2 * w + 1, 9, RAMP_SKIN, 200, 30);
        break;
    case 72: // a paw
        SpriteFillEllipse(s, cx, cy + 2, std::max(1, w), 3, RAMP_BROWN, 60, 0);
        break;
    case 73: // a wing
        SpriteLine(s, cx - w, cy + 3, cx + w, cy - 4, 2, RAMP_GREY, 240);
        break;
    case 74: // a ring
        SpriteFillEllipse(s, cx, cy, std::max(1, w), 5, RAMP_GREEN, 60, 0);
        break;
    case 75: // a mushroom
        SpriteFillEllipse(s, cx, cy - 1, std::max(1, w), 3, RAMP_RED, 200, 0);
        SpriteFillRect(s, cx - 1, cy + 1, 3, 4, RAMP_TAN, 220, 0);
        break;
    default: // a question mark
        SpriteLine(s, cx - 3, cy - 4, cx + 3, cy - 4, 2, RAMP_GREY, 250);
        SpriteLine(s, cx + 3, cy - 4, cx, cy + 1, 2, RAMP_GREY, 250);
        SpriteFillRect(s, cx - 1, cy + 4, 2, 2, RAMP_GREY, 250, 0);
        break;
    }
    SpriteOutline(s, 3);
}

void PaintProtection(MkSprite &s, int32_t kind)
{
    int32_t cx = BOX / 2;
    if (kind == 76) // a gas mask
    {
        SpriteFillEllipse(s, cx, FLOOR - 10, 10, 9, RAMP_OLIVE, 120, 80);
        SpriteFillEllipse(s, cx - 4, FLOOR - 13, 3, 3, RAMP_TEAL, 200, 40);
        SpriteFillEllipse(s, cx + 4, FLOOR - 13, 3, 3, RAMP_TEAL, 200, 40);
        SpriteFillEllipse(s, cx, FLOOR - 4, 4, 3, RAMP_GREY, 70, 30);
    }
    else // vests
    {
        int32_t ramp = kind == 77 ? RAMP_STEEL : RAMP_TAN;
        int32_t xs[6] = {cx - 12, cx - 6, cx + 6, cx + 12, cx + 10, cx - 10};
        int32_t ys[6] = {FLOOR - 22, FLOOR - 24, FLOOR - 24, FLOOR - 22, FLOOR, FLOOR};
        SpriteFillPolygon(s, xs, ys, 6, ramp, 150, 60);
        SpriteFillEllipse(s, cx, FLOOR - 22, 4, 3, RAMP_GREY, 20, 0);
    }
    SpriteOutline(s, 3);
}

void PaintCollapse(MkSprite &s, int32_t frame, int32_t frames, int32_t ramp)
{
    // A pile that breaks and settles: the upright shrinks into scattered pieces.
    int32_t h = 30 - 30 * frame / std::max(frames - 1, 1);
    int32_t cx = BOX / 2;
    if (h > 2)
    {
        SpriteFillRect(s, cx - 8, FLOOR - h, 16, h, ramp, 140, 60);
    }
    for (int32_t i = 0; i < frame + 1; i++)
    {
        // One more piece lies on the floor with every frame. The frame is part of the hash, so the
        // pieces are thrown afresh each time.
        int32_t x = cx + static_cast<int32_t>(MkHash(i, frame, 0xC011u) % 33) - 16;
        SpriteFillEllipse(s, x, FLOOR - 2, 3, 2, ramp, 110, 40);
    }
    SpriteOutline(s, 2);
}

void PaintGenerator(MkSprite &s, int32_t frame)
{
    int32_t cx = BOX / 2;
    SpriteFillRect(s, cx - 14, FLOOR - 30, 28, 31, RAMP_STEEL, 110, 80);
    SpriteFillRect(s, cx - 10, FLOOR - 26, 20, 10, RAMP_GREY, 30, 0);
    for (int32_t i = 0; i < 4; i++)
    {
        // One of the four lights is bright on each frame from 0 to 3, so the light runs from left
        // to right.
        int32_t lit = (i == frame) ? 255 : 60;
        SpriteFillRect(s, cx - 9 + 5 * i, FLOOR - 24, 3, 6, RAMP_LAMPGREEN, lit, 0);
    }
    SpriteLine(s, cx - 8, FLOOR - 10, cx + 8, FLOOR - 10, 1, RAMP_GOLD, 200);
    SpriteOutline(s, 3);
}

void PaintBulletHole(MkSprite &s, bool solid)
{
    for (int32_t y = -2; y <= 2; y++)
    {
        for (int32_t x = -2; x <= 2; x++)
        {
            // Leaves out the four corners of the five by five square, where the sum is 8. That
            // also keeps the shade above zero: the smallest remaining x + y is -3, which gives 2.
            if (x * x + y * y <= 5)
            {
                s.Put(BOX / 2 + x, BOX / 2 + y,
                      solid ? MkShade(RAMP_GREY, 20 + (x + y) * 6) : MK_TRANSLUCENT);
            }
        }
    }
}

void PaintVexil(MkSprite &s, int32_t frame)
{
    // Set left of the middle, so that pole and 22 columns of cloth together fill the box evenly.
    int32_t cx = BOX / 2 - 8;
    SpriteFillRect(s, cx - 1, FLOOR - 50, 3, 51, RAMP_BROWN, 120, 30);
    for (int32_t x = 0; x < 22; x++)
    {
        // The phase moves on by one every four columns, so strips of the cloth ride up and down by
        // two pixels. The same value shifts the shade, which stays between 68 and 200.
        int32_t wave = Sin256(frame + x / 4, 8) * 2 / 256;
        for (int32_t y = 0; y < 14; y++)
        {
            s.Put(cx + 2 + x, FLOOR - 49 + y + wave, MkShade(RAMP_OLIVE, 160 - y * 4 + wave * 20));
        }
    }
    SpriteFillEllipse(s, cx, FLOOR - 52, 2, 2, RAMP_GOLD, 220, 0);
    SpriteOutline(s, 2);
}

void PaintMine(MkSprite &s)
{
    int32_t cx = BOX / 2;
    SpriteFillRect(s, cx - 9, FLOOR - 12, 18, 13, RAMP_GREY, 220, 40);
    SpriteFillRect(s, cx - 2, FLOOR - 10, 4, 9, RAMP_RED, 180, 0);
    SpriteFillRect(s, cx - 6, FLOOR - 7, 12, 3, RAMP_RED, 180, 0);
    SpriteOutline(s, 3);
}

void PaintDiskView(MkSprite &s, int32_t view)
{
    // The platform disk seen from level, from slightly above and below, far above and below.
    int32_t thick = view == 0 ? 1 : 1 + view;
    int32_t cy = FLOOR - 8;
    SpriteFillEllipse(s, BOX / 2, cy, 24, thick + 1, RAMP_STEEL, 160, 60);
    SpriteFillRect(s, BOX / 2 - 24, cy, 48, 3, RAMP_STEEL, 90, 0);
    SpriteOutline(s, 2);
}

// Paints frame `frame` of a static kind into an empty box. False when the kind owns no
// picture there.
bool PaintStaticFrame(MkSprite &s, int32_t kind, int32_t frame)
{
    // This also catches negative kinds, so the caller has to rule out a shape without an owner
    // first, as MakeSpriteLumps does.
    if (kind <= 4)
    {
        PaintHangingLamp(s, kind);
    }
    else if (kind == 5 || kind == 20)
    {
        PaintStandingLamp(s, kind == 20);
    }
    else if (kind >= 6 && kind <= 9)
    {
        PaintKey(s, frame);
    }
    else if (kind >= 10 && kind <= 12)
    {
        PaintDecoration(s, kind);
    }
    else if (kind == 13 || kind == 14)
    {
        PaintBowl(s, kind == 14, frame);
    }
    else if (kind == 15 || kind == 16)
    {
        PaintCrystal(s, kind == 16, frame);
    }
    else if (kind == 17 || kind == 18)
    {
        PaintLifeItem(s, kind == 18, frame);
    }
    else if (kind == 19 || kind == 40 || kind == 41)
    {
        PaintBrazier(s, frame, kind == 41);
    }
    else if (kind == 21)
    {
        PaintBasin(s, frame);
    }
    else if (kind == 22)
    {
        PaintUrn(s, RAMP_TAN);
    }
    else if (kind == 23)
    {
        PaintBat(s, frame);
    }
    else if (kind == 24)
    {
        PaintStatue(s, frame, true, RAMP_SLATE);
    }
    else if (kind >= 25 && kind <= 33)
    {
        PaintWeaponItem(s, kind);
    }
    else if (kind >= 34 && kind <= 37)
    {
        PaintTreasure(s, kind, frame);
    }
    else if (kind == 38 || kind == 39 || kind == 57 || kind == 58 || kind == 59 || kind == 67)
    {
        PaintFurniture(s, kind);
    }
    else if (kind >= 42 && kind <= 44)
    {
        const int32_t ramps[3] = {RAMP_RED, RAMP_BLUE, RAMP_GOLD};
        PaintBonusBall(s, ramps[kind - 42]);
    }
    else if (kind >= 45 && kind <= 48)
    {
        PaintTriggerPlate(s, kind);
    }
    else if (kind == 49)
    {
        PaintBossPad(s, frame);
    }
    else if (kind == 50)
    {
        PaintHead(s, frame);
    }
    else if (kind >= 51 && kind <= 56)
    {
        PaintDecoration(s, kind);
    }
    else if (kind >= 60 && kind <= 62)
    {
        // Picture 0 is the column with its base, picture 1 the view from below; StaticPictureCount
        // reserves two shapes for these kinds.
        PaintStoneColumn(s, frame == 1);
    }
    else if (kind >= 63 && kind <= 66)
    {
        const int32_t ramps[4] = {RAMP_TAN, RAMP_SLATE, RAMP_BROWN, RAMP_STEEL};
        PaintUrn(s, ramps[kind - 63]);
    }
    else if (kind == 68)
    {
        PaintWallTorch(s, frame);
    }
    else if (kind == 69 || kind == 83)
    {
        PaintStatue(s, frame, false, kind == 69 ? RAMP_TAN : RAMP_STEEL);
    }
    else if (kind == 70)
    {
        // Kind 70 borrows the table of kind 57.
        PaintFurniture(s, 57);
    }
    else if ((kind >= 71 && kind <= 75) || kind == 79)
    {
        PaintPowerup(s, kind, frame);
    }
    else if (kind >= 76 && kind <= 78)
    {
        PaintProtection(s, kind);
    }
    else if (kind == 80 || kind == 81)
    {
        // The totals are written out here and should match the number of pictures these kinds own;
        // otherwise the upright is gone too early or still stands on the last frame.
        PaintCollapse(s, frame, kind == 80 ? 10 : 14, kind == 80 ? RAMP_BROWN : RAMP_SLATE);
    }
    else if (kind == 82)
    {
        PaintCollapse(s, frame, 10, RAMP_STEEL);
    }
    else if (kind == 84)
    {
        PaintGenerator(s, frame);
    }
    else if (kind == 85)
    {
        PaintBulletHole(s, frame == 1);
    }
    else if (kind == 86)
    {
        PaintVexil(s, frame);
    }
    else if (kind == 87)
    {
        PaintMine(s);
    }
    else if (kind == 88)
    {
        PaintPuffs(s, RAMP_GREY, frame * 2, 200, 0x88u);
    }
    else if (kind == 89)
    {
        PaintDiskView(s, frame);
    }
    else
    {
        // Reached for kinds above 89. The sprite has not been touched then, so the caller can
        // offer the same empty box to the next painter.
        return false;
    }
    return true;
}

// The number of pictures a kind owns from its first shape on.
int32_t StaticPictureCount(int32_t kind)
{
    // No range check: kind must be a valid row of statictypes. Rows that show views or variants
    // instead of an animation get a fixed count below, because numframes does not tell how many
    // pictures they use.
    const statictype_t &row = statictypes[kind];
    if (kind == 24 || kind == 69 || kind == 83)
    {
        return 8;
    }
    if (kind >= 60 && kind <= 62)
    {
        return 2;
    }
    if (kind == 89)
    {
        return 5;
    }
    if (kind == 85)
    {
        return 2; // the fog's solid hole follows the translucent one
    }
    // A still static has no animation frames but owns one picture all the same.
    return row.numframes > 0 ? row.numframes : 1;
}

// Says which static kind paints a shape and with which frame; a kind of -1 marks a shape that no
// static owns.
struct staticpicture_t
{
    int32_t kind;
    int32_t frame;
};

// Turns the table of statics round, from kind to shapes into shape to kind, so that
// MakeSpriteLumps can go through the shapes in order. It visits the kinds in ascending order and
// claims first + i for each picture.
std::vector<staticpicture_t> StaticPictures()
{
    std::vector<staticpicture_t> owner(MKSPRITECOUNT, {-1, 0});
    for (int32_t kind = 0; kind < NUMSTATICKINDS; kind++)
    {
        int32_t first = statictypes[kind].shape;
        for (int32_t i = 0; i < StaticPictureCount(kind); i++)
        {
            int32_t shape = first + i;
            // The first claim stands, so when two kinds share a shape the lower kind paints it.
            // The bounds drop shape 0 and anything past the end of the table.
            if (shape > 0 && shape < MKSPRITECOUNT && owner[static_cast<size_t>(shape)].kind < 0)
            {
                owner[static_cast<size_t>(shape)] = {kind, i};
            }
        }
    }
    return owner;
}

// Chooses the encoder, so it must agree with the painters: the plates of kinds 45 to 48 and
// picture 0 of kind 85 are the ones that place MK_TRANSLUCENT pixels. The range test relies on the
// four plates having shapes in ascending order with nothing else between them. The second picture
// of kind 85 is solid and not included.
bool IsTranslucentShape(int32_t shape)
{
    // The four fog kinds and the fog's translucent hole.
    return (shape >= statictypes[45].shape && shape <= statictypes[48].shape) ||
           shape == statictypes[85].shape;
}

// ---------------------------------------------------------------------------------------------
// Effects: particles, gib pieces and smears, the splat on the screen, and the projectiles, each
// drawn as what it is.

// A point turned about (cx, cy) by step parts of a turn.
void Turn(int32_t cx, int32_t cy, int32_t dx, int32_t dy, int32_t step, int32_t parts, int32_t *x,
          int32_t *y)
{
    // Rows count downward, so a positive step turns clockwise on the screen: (5, 0) turned by 3 of
    // 12 about (32, 32) lands on (32, 37). The division drops fractions toward the centre, so
    // short offsets can come out a pixel short.
    int32_t c = Cos256(step, parts), sn = Sin256(step, parts);
    *x = cx + (dx * c - dy * sn) / 256;
    *y = cy + (dx * sn + dy * c) / 256;
}

// One look of a particle at (cx, cy), turned by step twelfths of a turn; flat lies it down.
void PaintPieceLook(MkSprite &s, int32_t look, int32_t cx, int32_t cy, int32_t step, bool flat)
{
    int32_t x0, y0, x1, y1;
    // Sets the shared end points of a line through the centre, half pixels to either side. Several
    // cases reuse x0 to y1 for other points, so call it right before the ends are needed.
    auto ends = [&](int32_t half)
    {
        Turn(cx, cy, -half, 0, flat ? 0 : step, 12, &x0, &y0);
        Turn(cx, cy, half, 0, flat ? 0 : step, 12, &x1, &y1);
    };
    switch (look)
    {
    case 0: // a chip of grey stone
    {
        int32_t xs[4], ys[4];
        const int32_t dx[4] = {-5, 1, 5, -1}, dy[4] = {-2, -4, 2, 3};
        for (int32_t i = 0; i < 4; i++)
        {
            // Lying flat means no turn and half the height, so that the chip looks flattened
            // against the floor.
            Turn(cx, cy, dx[i], flat ? dy[i] / 2 : dy[i], flat ? 0 : step, 12, &xs[i], &ys[i]);
        }
        SpriteFillPolygon(s, xs, ys, 4, RAMP_GREY, 150, 90);
        s.Put(cx - 1, cy - 1, MkShade(RAMP_GREY, 210));
        break;
    }
    case 1: // a lump of flesh
        SpriteFillEllipse(s, cx, cy, 4, flat ? 2 : 3, RAMP_RED, 140, 80);
        s.Put(cx - 1, cy - 1, MkShade(RAMP_SKIN, 190));
        break;
    case 2: // bloody bits
        // This look takes the step even when flat; it lies still because the landing frames pass a
        // step of 0. The heart below does the same.
        Turn(cx, cy, 3, 0, step, 12, &x0, &y0);
        SpriteFillEllipse(s, x0, y0, 2, 2, RAMP_RED, 150, 60);
        Turn(cx, cy, -3, 1, step, 12, &x0, &y0);
        SpriteFillEllipse(s, x0, y0, 3, 2, RAMP_RED, 110, 60);
        Turn(cx, cy, 0, -3, step, 12, &x0, &y0);
        SpriteFillEllipse(s, x0, y0, 1, 1, RAMP_SKIN, 170, 0);
        break;
    case 3: // a bone with meat on it
        ends(6);
        SpriteLine(s, x0, y0, x1, y1, 2, RAMP_TAN, 220);
        SpriteFillEllipse(s, x0, y0, 2, 2, RAMP_TAN, 230, 30);
        SpriteFillEllipse(s, x1, y1, 2, 2, RAMP_TAN, 230, 30);
        SpriteFillEllipse(s, (x0 + x1) / 2, (y0 + y1) / 2, 3, 2, RAMP_RED, 130, 50);
        break;
    case 4: // a loop of gut
        for (int32_t i = 0; i < 5; i++)
        {
            // Five beads three pixels apart, lifted along a sine of one full wave, so that they
            // join into an S-shaped strand.
            Turn(cx, cy, i * 3 - 6, Sin256(i * 3, 12) * 3 / 256, flat ? 0 : step, 12, &x0, &y0);
            SpriteFillEllipse(s, x0, y0, 2, 2, i % 2 ? RAMP_SKIN : RAMP_RED, 150, 60);
        }
        break;
    case 5: // a hand
        SpriteFillEllipse(s, cx, cy, 4, 3, RAMP_SKIN, 150, 70);
        for (int32_t f = 0; f < 4; f++)
        {
            Turn(cx, cy, f * 2 - 3, -5, flat ? 0 : step, 12, &x0, &y0);
            Turn(cx, cy, f * 2 - 3, -3, flat ? 0 : step, 12, &x1, &y1);
            SpriteLine(s, x0, y0, x1, y1, 1, RAMP_SKIN, 170);
        }
        SpriteFillEllipse(s, cx, cy + 2, 3, 1, RAMP_RED, 120, 0);
        break;
    case 6: // a heart
        Turn(cx, cy, -2, -1, step, 12, &x0, &y0);
        Turn(cx, cy, 2, -1, step, 12, &x1, &y1);
        SpriteFillEllipse(s, x0, y0, 3, 3, RAMP_RED, 160, 70);
        SpriteFillEllipse(s, x1, y1, 3, 3, RAMP_RED, 160, 70);
        {
            int32_t xs[3], ys[3];
            Turn(cx, cy, -5, 0, step, 12, &xs[0], &ys[0]);
            Turn(cx, cy, 5, 0, step, 12, &xs[1], &ys[1]);
            Turn(cx, cy, 0, 5, step, 12, &xs[2], &ys[2]);
            SpriteFillPolygon(s, xs, ys, 3, RAMP_RED, 140, 60);
        }
        break;
    case 7: // ribs
        for (int32_t r = 0; r < 3; r++)
        {
            Turn(cx, cy, -5, r * 3 - 3, flat ? 0 : step, 12, &x0, &y0);
            Turn(cx, cy, 5, r * 3 - 2, flat ? 0 : step, 12, &x1, &y1);
            SpriteLine(s, x0, y0, x1, y1, 1, RAMP_TAN, 210);
        }
        ends(4);
        SpriteFillEllipse(s, cx, cy, 2, 3, RAMP_RED, 120, 30);
        break;
    case 8: // a kidney
        SpriteFillEllipse(s, cx, cy, 4, flat ? 2 : 3, RAMP_BROWN, 110, 70);
        SpriteFillEllipse(s, cx + 1, cy - 1, 2, 1, RAMP_RED, 130, 0);
        break;
    default: // an eye on its string
        ends(4);
        SpriteLine(s, x0, y0, cx, cy, 1, RAMP_RED, 130);
        SpriteFillEllipse(s, x1, y1, 3, 3, RAMP_GREY, 235, 40);
        SpriteFillEllipse(s, x1, y1, 1, 1, RAMP_BLUE, 120, 0);
        break;
    }
}

// Look k of the particle chain owns twelve pictures: three tumbling in flight, eight of the
// landing (a splash of blood, or a puff of dust for debris, that spreads and then fades) and
// one spare.
void PaintParticle(MkSprite &s, int32_t index)
{
    // Index 30, for example, is look 2 with j = 6, which is landing frame 3. The 120 shapes of the
    // range give looks 0 to 9, and look 9 takes the default case of PaintPieceLook.
    int32_t look = index / 12, j = index % 12;
    if (j < 3 || j == 11)
    {
        // Flight pictures stand a third of a turn apart. The spare, j = 11, passes step 44, which
        // is three full turns and 8, so it repeats the third flight picture.
        PaintPieceLook(s, look, BOX / 2, BOX / 2, j * 4, false);
        return;
    }
    int32_t f = j - 3;
    // Over the eight landing frames the stain widens 3, 5, 7, 9, 11 and then shrinks 10, 9, 8.
    // Fading starts at frame 4 with 20 and reaches 80 at frame 7.
    int32_t spread = f < 4 ? 3 + f * 2 : 11 - (f - 4);
    int32_t fade = f < 4 ? 0 : (f - 3) * 20;
    int32_t ground = FLOOR - 2;
    // Debris has its own branch with dust and grey chips in place of blood, and its chip remains
    // on the last frame.
    if (look == 0)
    {
        for (int32_t chip = 0; chip < 3; chip++)
        {
            int32_t x = BOX / 2 + (chip - 1) * (2 + f);
            s.Put(x, ground - (chip == 1 ? 1 : 0), MkShade(RAMP_GREY, 150 - fade / 2));
        }
        if (f < 6)
        {
            SpriteFillEllipse(s, BOX / 2, ground - 2 - f, spread, 2 + f / 2, RAMP_GREY, 120 - fade,
                              40);
        }
        PaintPieceLook(s, 0, BOX / 2, ground - 1, 0, true);
        return;
    }
    SpriteFillEllipse(s, BOX / 2, ground, spread, 1 + spread / 4, RAMP_RED, 90 - fade / 2, 20);
    // Drops are in the air during the first four frames only, each a pixel higher and further out
    // than the frame before. The hash has no frame in it, so a drop keeps its own height.
    for (int32_t drop = 0; drop < 4 && f < 4; drop++)
    {
        int32_t x = BOX / 2 + (drop - 2) * (f + 3) + 1;
        int32_t y = ground - 3 - static_cast<int32_t>(MkHash(drop, look, 0x5B1u) % 4) - f;
        s.Put(x, y, MkShade(RAMP_RED, 140));
    }
    // On the last frame the lump is gone and only the stain is left.
    if (f < 7)
    {
        PaintPieceLook(s, look, BOX / 2, ground - 2, 0, true);
    }
}

// A gib stuck on a wall: the lump with a smear of blood above it that lengthens as it slides.
void PaintWallGib(MkSprite &s, int32_t frame)
{
    int32_t cx = BOX / 2, cy = BOX / 2 + 4;
    // The lump keeps its place in the box, so the smear grows upward by five pixels a frame, from
    // 6 to 21 at frame 3.
    int32_t trail = 6 + frame * 5;
    SpriteFillRect(s, cx - 2, cy - trail, 4, trail, RAMP_RED, 90, 0);
    SpriteFillRect(s, cx - 1, cy - trail, 1, trail, RAMP_RED, 120, 0);
    SpriteFillEllipse(s, cx, cy, 4, 3, RAMP_RED, 140, 70);
    s.Put(cx - 1, cy - 1, MkShade(RAMP_SKIN, 190));
}

// The gib on the player's screen: a wide splash whose drips run longer frame by frame.
void PaintScreenSplat(MkSprite &s, int32_t frame)
{
    int32_t cx = BOX / 2, cy = BOX / 2 - 6;
    for (int32_t lobe = 0; lobe < 9; lobe++)
    {
        // Hashed without the frame, so the splash holds its form and only the drips change.
        int32_t r = 10 + static_cast<int32_t>(MkHash(lobe, 0, 0x5C1u) % 8);
        int32_t x = cx + Cos256(lobe, 9) * r / 256, y = cy + Sin256(lobe, 9) * r * 3 / 4 / 256;
        SpriteFillEllipse(s, x, y, 5 + lobe % 3, 4 + lobe % 2, RAMP_RED, 100, 40);
    }
    SpriteFillEllipse(s, cx, cy, 13, 10, RAMP_RED, 115, 60);
    for (int32_t drip = 0; drip < 5; drip++)
    {
        int32_t x = cx - 10 + drip * 5;
        // Seven more pixels per frame. At frame 2, the last of the range, the longest is 27, which
        // ends at row 59 with its drop reaching row 61. A further frame would run out of the box.
        int32_t length = 6 + static_cast<int32_t>(MkHash(drip, 1, 0x5C2u) % 8) + frame * 7;
        SpriteFillRect(s, x, cy + 6, 2, length, RAMP_RED, 100, 0);
        SpriteFillEllipse(s, x, cy + 6 + length, 2, 2, RAMP_RED, 110, 0);
    }
    SpriteFillEllipse(s, cx - 4, cy - 4, 3, 2, RAMP_RED, 170, 0);
}

// A rocket seen from view 0..7 (0 nose on, counter-clockwise), its flame flickering by frame.
void PaintRocket(MkSprite &s, int32_t view, int32_t frame, int32_t ramp)
{
    int32_t cx = BOX / 2, cy = BOX / 2;
    int32_t side = Sin256(view, 8), depth = Cos256(view, 8);
    // Length of the rocket as seen, halved and signed: 0 for views 0 and 4, 7 for view 1, 10 for
    // view 2, negative for views 5 to 7.
    int32_t half = side * 10 / 256;
    int32_t flame = 5 + (frame + view) % 3;
    // Seen along its axis the rocket is a disk. The sign of depth tells front from back: from
    // behind, a halo of flame goes under the body and the middle glows, from the front the nose
    // shows.
    if (half > -2 && half < 2)
    {
        if (depth < 0)
        {
            SpriteFillEllipse(s, cx, cy, flame, flame, RAMP_FIRE, 230, 0);
        }
        SpriteFillEllipse(s, cx, cy, 4, 4, ramp, 160, 80);
        SpriteFillEllipse(s, cx, cy, 2, 2, depth > 0 ? RAMP_RED : RAMP_FIRE, 200, 0);
        return;
    }
    // The sign of half points from tail to nose. Flames are placed against it and fins along it,
    // so one set of calls serves both directions.
    int32_t nose = cx + half, tail = cx - half, dir = half > 0 ? 1 : -1;
    SpriteFillEllipse(s, tail - dir * flame, cy, flame, 2 + frame % 2, RAMP_FIRE, 220, 0);
    SpriteFillEllipse(s, tail - dir * 2, cy, 2, 2, RAMP_FIRE, 250, 0);
    SpriteLine(s, tail, cy, nose, cy, 4, ramp, 170);
    SpriteLine(s, tail, cy - 1, nose, cy - 1, 1, ramp, 220);
    SpriteFillEllipse(s, nose, cy, 2, 2, RAMP_RED, 170, 40);
    SpriteLine(s, tail, cy - 4, tail + dir * 3, cy, 1, ramp, 120);
    SpriteLine(s, tail, cy + 4, tail + dir * 3, cy, 1, ramp, 120);
}

void PaintFireball(MkSprite &s, int32_t frame, int32_t ramp, int32_t size)
{
    int32_t cx = BOX / 2, cy = BOX / 2;
    for (int32_t tongue = 0; tongue < 6; tongue++)
    {
        // Six lobes are 2 of 12 steps apart and move one step per frame, so the ring turns by half
        // a gap each time.
        int32_t a = tongue * 2 + frame;
        int32_t r = size + static_cast<int32_t>(MkHash(tongue, frame, 0xF1Bu) % 4);
        SpriteFillEllipse(s, cx + Cos256(a, 12) * r / 256, cy + Sin256(a, 12) * r / 256,
                          size / 2 + 1, size / 2 + 1, ramp, 170, 40);
    }
    SpriteFillEllipse(s, cx, cy, size, size, ramp, 215, 50);
    SpriteFillEllipse(s, cx - 1, cy - 1, size / 2, size / 2, RAMP_FIRE, 250, 0);
}

void PaintGrenade(MkSprite &s, int32_t frame)
{
    int32_t cx = BOX / 2, cy = BOX / 2;
    SpriteFillEllipse(s, cx, cy, 5, 6, RAMP_OLIVE, 120, 90);
    for (int32_t band = -3; band <= 3; band += 3)
    {
        SpriteLine(s, cx - 4, cy + band, cx + 4, cy + band, 1, RAMP_OLIVE, 80);
    }
    int32_t x, y;
    // Only the outer end swings, by a sixth of a turn per frame; the body and the point where the
    // lever begins stay fixed. The spark sits on that same end.
    Turn(cx, cy, 0, -8, frame * 2, 12, &x, &y);
    SpriteLine(s, cx, cy - 5, x, y, 2, RAMP_GREY, 170);
    s.Put(x, y, MkShade(RAMP_FIRE, 250));
}

// A star of four blades, turning by frame.
void PaintStar(MkSprite &s, int32_t frame, int32_t size, int32_t ramp)
{
    int32_t cx = BOX / 2, cy = BOX / 2;
    for (int32_t blade = 0; blade < 4; blade++)
    {
        int32_t xs[3], ys[3];
        // Blades are three of 12 steps apart and turn by one step a frame, so three frames bring
        // the star back to the same look. Each is a triangle with its point at size and a base two
        // quarters of the size wide.
        Turn(cx, cy, size, 0, blade * 3 + frame, 12, &xs[0], &ys[0]);
        Turn(cx, cy, size / 4, -size / 4, blade * 3 + frame, 12, &xs[1], &ys[1]);
        Turn(cx, cy, size / 4, size / 4, blade * 3 + frame, 12, &xs[2], &ys[2]);
        SpriteFillPolygon(s, xs, ys, 3, ramp, 200, 60);
    }
    SpriteFillEllipse(s, cx, cy, size / 4 + 1, size / 4 + 1, RAMP_GREY, 90, 20);
}

void PaintMineBall(MkSprite &s, int32_t frame)
{
    int32_t cx = BOX / 2, cy = BOX / 2;
    for (int32_t spike = 0; spike < 8; spike++)
    {
        int32_t x, y;
        Turn(cx, cy, 10, 0, spike, 8, &x, &y);
        SpriteLine(s, cx, cy, x, y, 1, RAMP_STEEL, 170);
    }
    SpriteFillEllipse(s, cx, cy, 7, 7, RAMP_STEEL, 90, 90);
    // The lamp is lit on even frames and dark on odd ones; ramp and brightness switch together.
    SpriteFillEllipse(s, cx, cy - 2, 2, 2, frame % 2 ? RAMP_GREY : RAMP_LAMPRED,
                      frame % 2 ? 40 : 255, 0);
}

// A ball of light with arcs or rays about it.
void PaintEnergyOrb(MkSprite &s, int32_t frame, int32_t ramp, int32_t size, bool arcs)
{
    int32_t cx = BOX / 2, cy = BOX / 2;
    SpriteFillEllipse(s, cx, cy, size + 2, size + 2, ramp, 110, 20);
    SpriteFillEllipse(s, cx, cy, size, size, ramp, 200, 40);
    SpriteFillEllipse(s, cx - 1, cy - 1, size / 2, size / 2, ramp, 255, 0);
    for (int32_t ray = 0; ray < 5; ray++)
    {
        // The rays stand 5 of 24 steps apart and turn by 3 steps a frame, starting on the edge of
        // the ball and reaching eight pixels beyond it.
        int32_t a = ray * 5 + frame * 3;
        int32_t x0 = cx + Cos256(a, 24) * size / 256, y0 = cy + Sin256(a, 24) * size / 256;
        int32_t x1 = cx + Cos256(a, 24) * (size + 8) / 256;
        int32_t y1 = cy + Sin256(a, 24) * (size + 8) / 256;
        if (arcs)
        {
            // An arc is a ray broken in the middle, with the joint moved up to two pixels either
            // way. The frame is part of the hash, so the arcs crackle; swapped arguments and
            // another seed keep the two directions independent.
            int32_t mx = (x0 + x1) / 2 + static_cast<int32_t>(MkHash(ray, frame, 0xA2Cu) % 5) - 2;
            int32_t my = (y0 + y1) / 2 + static_cast<int32_t>(MkHash(frame, ray, 0xA2Du) % 5) - 2;
            SpriteLine(s, x0, y0, mx, my, 1, ramp, 245);
            SpriteLine(s, mx, my, x1, y1, 1, ramp, 245);
        }
        else
        {
            SpriteLine(s, x0, y0, x1, y1, 1, ramp, 235);
        }
    }
}

void PaintSpit(MkSprite &s, int32_t frame, bool splash)
{
    int32_t cx = BOX / 2, cy = BOX / 2;
    if (!splash)
    {
        SpriteFillEllipse(s, cx, cy, 5, 4 + frame % 2, RAMP_GREEN, 170, 80);
        SpriteFillEllipse(s, cx + 4, cy + 1, 3, 2, RAMP_GREEN, 140, 40);
        s.Put(cx - 2, cy - 2, MkShade(RAMP_GREEN, 250));
        return;
    }
    for (int32_t drop = 0; drop < 7; drop++)
    {
        // Seven drops, evenly spaced at 3 of 21 steps, fly out four pixels per frame.
        int32_t a = drop * 3 + 1, r = 4 + frame * 4;
        SpriteFillEllipse(s, cx + Cos256(a, 21) * r / 256, cy + Sin256(a, 21) * r / 256, 2, 2,
                          RAMP_GREEN, 190 - frame * 25, 30);
    }
    // The middle shrinks as the drops leave, from 6 to 3 over the four frames of its range. A
    // range longer than six frames would bring the radius to 0.
    SpriteFillEllipse(s, cx, cy, 6 - frame, 3, RAMP_GREEN, 150 - frame * 20, 40);
}

// Maps a range of shapes, both ends included, to one effect. Several ranges may name the same
// effect, and the frame starts from 0 in each of them.
struct effectrange_t
{
    int32_t first, last;
    // Holds an effectkind_t value.
    int32_t kind; // what is drawn, below
};
enum effectkind_t
{
    FX_PARTICLE,
    FX_BONE,
    FX_CHUNK,
    FX_SKULL,
    FX_WALLGIB,
    FX_SCREENSPLAT,
    FX_PLAYERROCKET,
    FX_ROCKET,
    FX_FIREBALL,
    FX_DARKFIREBALL,
    FX_GRENADE,
    FX_SHURIKEN,
    FX_BIGSTAR,
    FX_STARHIT,
    FX_MINE,
    FX_GODBALL,
    FX_LIGHTNING,
    FX_STAFFBOLT,
    FX_SPIT,
    FX_SPLASH,
};
// The ranges do not overlap, so their order has no effect now; if two did, the earlier entry would
// win. These shapes also lie in the placeholder blocks, which are reached only when this table has
// no match.
constexpr effectrange_t effectranges[] = {
    {2560, 2679, FX_PARTICLE},   {2484, 2484, FX_BONE},      {2485, 2488, FX_CHUNK},
    {2489, 2489, FX_SKULL},      {2490, 2493, FX_WALLGIB},   {667, 669, FX_SCREENSPLAT},
    {502, 517, FX_PLAYERROCKET}, {1893, 1896, FX_ROCKET},    {2514, 2515, FX_ROCKET},
    {1766, 1772, FX_FIREBALL},   {2516, 2521, FX_FIREBALL},  {2132, 2135, FX_DARKFIREBALL},
    {351, 357, FX_GRENADE},      {482, 493, FX_GRENADE},     {475, 481, FX_SHURIKEN},
    {2494, 2497, FX_BIGSTAR},    {2498, 2500, FX_STARHIT},   {1889, 1892, FX_MINE},
    {2252, 2255, FX_GODBALL},    {2502, 2513, FX_LIGHTNING}, {2538, 2542, FX_STAFFBOLT},
    {2522, 2525, FX_SPIT},       {2526, 2529, FX_SPLASH},
};

// False for a shape that is none of the effects above.
bool PaintEffectShape(MkSprite &s, int32_t shape)
{
    for (const effectrange_t &r : effectranges)
    {
        if (shape < r.first || shape > r.last)
        {
            continue;
        }
        int32_t i = shape - r.first;
        switch (r.kind)
        {
        case FX_PARTICLE:
            PaintParticle(s, i);
            break;
        case FX_BONE:
            // A still picture, so the step is 0 and the piece look for a bone is used as it is.
            PaintPieceLook(s, 3, BOX / 2, BOX / 2, 0, false);
            break;
        case FX_CHUNK:
            // Two looks painted over each other, the second a little lower and to the right. Four
            // pictures at three steps each make a full turn.
            PaintPieceLook(s, 1, BOX / 2, BOX / 2, i * 3, false);
            PaintPieceLook(s, 2, BOX / 2 + 2, BOX / 2 + 1, i * 3, false);
            break;
        case FX_SKULL:
            SpriteFillEllipse(s, BOX / 2, BOX / 2, 6, 6, RAMP_TAN, 220, 60);
            SpriteFillRect(s, BOX / 2 - 3, BOX / 2 + 4, 6, 3, RAMP_TAN, 200, 30);
            SpriteFillEllipse(s, BOX / 2 - 2, BOX / 2, 1, 1, RAMP_GREY, 10, 0);
            SpriteFillEllipse(s, BOX / 2 + 2, BOX / 2, 1, 1, RAMP_GREY, 10, 0);
            break;
        case FX_WALLGIB:
            PaintWallGib(s, i);
            break;
        case FX_SCREENSPLAT:
            PaintScreenSplat(s, i);
            break;
        case FX_PLAYERROCKET:
            // Sixteen shapes are two flame frames of eight views: shape 511 has i = 9, which is
            // view 1 of frame 1.
            PaintRocket(s, i % 8, i / 8, RAMP_STEEL);
            break;
        case FX_ROCKET:
            // Fixed at view 2, the broadside with the nose to the right, so the range holds flame
            // frames and no views.
            PaintRocket(s, 2, i, RAMP_GREY);
            break;
        case FX_FIREBALL:
            PaintFireball(s, i, RAMP_ORANGE, 6);
            break;
        case FX_DARKFIREBALL:
            PaintFireball(s, i, RAMP_PURPLE, 6);
            break;
        case FX_GRENADE:
            PaintGrenade(s, i);
            break;
        case FX_SHURIKEN:
            PaintStar(s, i, 7, RAMP_STEEL);
            break;
        case FX_BIGSTAR:
            PaintStar(s, i, 13, RAMP_STEEL);
            break;
        case FX_STARHIT:
            // The fixed seed keeps the directions over the three pictures, while the doubled index
            // sends the sparks six pixels further each time.
            PaintSparks(s, RAMP_STEEL, i * 2, 0x57A0u);
            break;
        case FX_MINE:
            PaintMineBall(s, i);
            break;
        case FX_GODBALL:
            PaintEnergyOrb(s, i, RAMP_GOLD, 7, false);
            break;
        case FX_LIGHTNING:
            PaintEnergyOrb(s, i, RAMP_TEAL, 5, true);
            break;
        case FX_STAFFBOLT:
            PaintEnergyOrb(s, i, RAMP_PURPLE, 4, true);
            break;
        case FX_SPIT:
            PaintSpit(s, i, false);
            break;
        default:
            // FX_SPLASH ends up here, and so would any new effect kind without a case of its own.
            PaintSpit(s, i, true);
            break;
        }
        // One outline pass for all effects. The effect painters leave it out themselves, and
        // adding it there would outline a picture twice.
        SpriteOutline(s, 1);
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Loading screen and holidays.

MkSprite PaintCacheBar()
{
    // The size and the light grid fit each other: 57 lights at a pitch of 4 from column 9 end at
    // column 235, inside the slots that reach to column 237.
    MkSprite s = MkNewSprite(244, 16);
    SpriteFillRect(s, 0, 0, 244, 16, RAMP_STEEL, 90, 60);
    SpriteFillRect(s, 1, 1, 242, 1, RAMP_STEEL, 160, 0);
    // Two slots of 57 lights, one under the other (the lights sit at rows 186 and 190).
    SpriteFillRect(s, 8, 7, 230, 4, RAMP_GREY, 10, 0);
    SpriteFillRect(s, 8, 11, 230, 4, RAMP_GREY, 10, 0);
    for (int32_t i = 0; i < 57; i++)
    {
        int32_t x = 9 + 4 * i;
        // An unlit cell is three by three, the size of the picture made by PaintLed, so a lit lamp
        // covers it exactly. The cells lie on rows 8 and 12, four apart like the screen rows named
        // above.
        SpriteFillRect(s, x, 8, 3, 3, RAMP_GREY, 35, 0);
        SpriteFillRect(s, x, 12, 3, 3, RAMP_GREY, 35, 0);
    }
    // The two markers use the ramps of LED1 and LED2, amber for the upper slot and green for the
    // lower.
    SpriteFillRect(s, 2, 7, 4, 3, RAMP_LAMPAMBER, 200, 0);
    SpriteFillRect(s, 2, 11, 4, 3, RAMP_LAMPGREEN, 200, 0);
    return s;
}

MkSprite PaintLed(int32_t ramp)
{
    MkSprite s = MkNewSprite(3, 3);
    SpriteFillRect(s, 0, 0, 3, 3, ramp, 255, 0);
    // A light corner pixel as a reflection, so that the lamp does not look like a flat square.
    s.Put(0, 0, MkShade(RAMP_GREY, 250));
    return s;
}

// Each picture hangs in the screen's top left corner, where the screens that show it draw
// nothing: a strip 12 wide down the left edge to row 75 (the loading screen's plaque, the
// story's text and the tally's panel begin to its right) and a band 4 high along the top.
MkSprite PaintHoliday(int32_t which)
{
    MkSprite s = MkNewSprite(48, 80);
    switch (which)
    {
    case 0: // Santa's hat over the corner: the fur along the top, the cap drooping down the side
    {
        int32_t xs[7] = {0, 11, 11, 9, 6, 2, 0};
        int32_t ys[7] = {3, 3, 20, 36, 48, 50, 40};
        SpriteFillPolygon(s, xs, ys, 7, RAMP_RED, 170, 80);
        SpriteFillRect(s, 0, 0, 36, 4, RAMP_GREY, 240, 20);
        SpriteFillEllipse(s, 5, 55, 5, 5, RAMP_GREY, 250, 30);
        break;
    }
    case 1: // a sombrero hung on the wall by its brim, crown outward
        SpriteFillRect(s, 0, 0, 26, 3, RAMP_RED, 150, 20);
        SpriteLine(s, 6, 3, 4, 16, 1, RAMP_GOLD, 120);
        SpriteFillEllipse(s, 4, 44, 4, 28, RAMP_GOLD, 170, 60);
        SpriteFillEllipse(s, 8, 44, 4, 11, RAMP_GOLD, 200, 70);
        SpriteFillRect(s, 6, 36, 2, 16, RAMP_RED, 170, 0);
        break;
    case 2: // a striped banner hung from a pole along the top
        SpriteFillRect(s, 0, 0, 44, 3, RAMP_GREY, 200, 30);
        SpriteFillEllipse(s, 45, 1, 2, 2, RAMP_GOLD, 220, 30);
        for (int32_t stripe = 0; stripe < 12; stripe++)
        {
            SpriteFillRect(s, 0, 3 + stripe * 6, 12, 6, stripe % 2 ? RAMP_GREY : RAMP_RED,
                           stripe % 2 ? 240 : 170, 0);
        }
        // Laid over the finished stripes; it covers rows 3 to 24 across the full width of the
        // banner.
        SpriteFillRect(s, 0, 3, 12, 22, RAMP_BLUE, 120, 0);
        for (int32_t star = 0; star < 8; star++)
        {
            // Two stars per row, with every other row moved right by two: star 5 lands at (8, 16)
            // and star 7 at (10, 21), both inside the blue field.
            s.Put(2 + (star % 2) * 6 + (star / 2) % 2 * 2, 6 + (star / 2) * 5,
                  MkShade(RAMP_GREY, 255));
        }
        break;
    case 3: // a witch's hat over the corner: the brim along the top, the cone bent down the side
    {
        SpriteFillEllipse(s, 22, 1, 22, 2, RAMP_PURPLE, 60, 40);
        int32_t xs[7] = {0, 11, 10, 9, 11, 4, 0};
        int32_t ys[7] = {3, 3, 22, 36, 52, 58, 40};
        SpriteFillPolygon(s, xs, ys, 7, RAMP_PURPLE, 70, 60);
        SpriteFillRect(s, 0, 4, 12, 4, RAMP_ORANGE, 190, 0);
        break;
    }
    default: // eggs on a ribbon down the side, a bow at the corner
        SpriteFillRect(s, 0, 0, 30, 3, RAMP_PURPLE, 200, 20);
        SpriteFillRect(s, 5, 3, 2, 70, RAMP_PURPLE, 200, 20);
        SpriteFillEllipse(s, 4, 8, 4, 3, RAMP_PURPLE, 220, 40);
        SpriteFillEllipse(s, 6, 22, 5, 6, RAMP_GOLD, 210, 50);
        SpriteFillEllipse(s, 6, 38, 5, 6, RAMP_GREEN, 200, 50);
        SpriteFillEllipse(s, 6, 54, 5, 6, RAMP_BLUE, 200, 50);
        // One row closer than the spacing of 16 would put it, so that the egg ends at row 75, the
        // limit for this strip.
        SpriteFillEllipse(s, 6, 69, 5, 6, RAMP_RED, 200, 50);
        for (int32_t egg = 0; egg < 4; egg++)
        {
            SpriteFillRect(s, 2, 21 + egg * 16, 9, 2, RAMP_GREY, 245, 0);
        }
        break;
    }
    SpriteOutline(s, 3);
    return s;
}

std::string Upper(const char *name)
{
    std::string out(name);
    for (char &c : out)
    {
        // The cast to unsigned char is required, because toupper is undefined for negative values
        // other than EOF and char may be signed.
        c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    }
    return out;
}
} // namespace

// Gives an empty string for 0, negative numbers and anything from MKSPRITECOUNT on; a valid shape
// has a name from the tables or its filler.
std::string MkSpriteName(int32_t shape)
{
    return shape > 0 && shape < MKSPRITECOUNT ? SpriteNames()[static_cast<size_t>(shape)] : "";
}

std::string MkGunName(int32_t offset)
{
    return offset > 0 && offset < MKGUNCOUNT ? GunNames()[static_cast<size_t>(offset)] : "";
}

// The owner table is built on the first call and kept, so asking about many shapes does not go
// through the statics again.
bool MkStaticOwnsShape(int32_t shape)
{
    static const std::vector<staticpicture_t> owner = StaticPictures();
    return shape > 0 && shape < MKSPRITECOUNT && owner[static_cast<size_t>(shape)].kind >= 0;
}

// Emits a start marker, one lump per shape and an end marker. Since every shape from 1 on adds
// exactly one lump, a lump's place after SHAPSTRT is its shape number; skipping one would move all
// that follow.
std::vector<MkLump> MakeSpriteLumps()
{
    std::vector<MkLump> lumps;
    lumps.push_back({"SHAPSTRT", {}});
    std::vector<staticpicture_t> owner = StaticPictures();
    for (int32_t shape = 1; shape < MKSPRITECOUNT; shape++)
    {
        const staticpicture_t &picture = owner[static_cast<size_t>(shape)];
        MkSprite s = MkNewSprite(BOX, BOX);
        const mkshapepose_t &pose = MkShapePoses()[static_cast<size_t>(shape)];
        // The painters are tried in order of how specific they are, and the first to return true
        // stops the chain. The test for a negative kind has to come before the static painter,
        // which would take -1 for a hanging lamp. Statics and effects leave the box empty when
        // they decline, so the next painter starts clean.
        if ((picture.kind < 0 || !PaintStaticFrame(s, picture.kind, picture.frame)) &&
            !PaintEffectShape(s, shape) && !MkPaintActorShape(s, pose))
        {
            // Replaces the sprite and does not paint into it, because the placeholder brings its
            // own box.
            s = PaintPlaceholder(shape, pose);
        }
        std::vector<uint8_t> data =
            IsTranslucentShape(shape) ? EncodeTransShape(s, BOX, 30) : EncodeShape(s, BOX);
        lumps.push_back({MkSpriteName(shape), std::move(data)});
    }
    lumps.push_back({"SHAPSTOP", {}});
    return lumps;
}

std::vector<MkLump> MakeGunLumps()
{
    std::vector<MkLump> lumps;
    lumps.push_back({"GUNSTART", {}});
    // Starts at 1 so that the position after GUNSTART equals the gun offset. No end marker is
    // added here.
    for (int32_t offset = 1; offset < MKGUNCOUNT; offset++)
    {
        lumps.push_back({MkGunName(offset), EncodeShape(MkPaintGun(offset), MKGUNBOX)});
    }
    return lumps;
}

// The argument has no name because the pictures are made without it; it only has to be passed.
std::vector<MkLump> MakeLoadingLumps(const std::vector<uint8_t> &)
{
    std::vector<MkLump> lumps;
    lumps.push_back({"CACHEBAR", EncodeShape(PaintCacheBar(), 64)});
    lumps.push_back({"LED1", EncodeShape(PaintLed(RAMP_LAMPAMBER), 64)});
    lumps.push_back({"LED2", EncodeShape(PaintLed(RAMP_LAMPGREEN), 64)});

    // The loading backdrop: dark flagstones under a soft light from the top.
    MkCanvas c = CanvasMake(320, 200, RAMP_SLATE, 70);
    // The noise goes on before the joints and the light, so those are added on top of the grain.
    CanvasNoise(c, 0x4D4Bu, 8, 5, 4, 40);
    for (int32_t y = 0; y < 200; y += 25)
    {
        // Courses are 25 rows high and slabs 40 columns wide; odd courses start half a slab
        // further along, which gives a brick bond.
        int32_t shift = (y / 25) % 2 ? 20 : 0;
        CanvasAddLine(c, 0, y, 319, y, -30);
        for (int32_t x = shift; x < 320; x += 40)
        {
            CanvasAddLine(c, x, y, x, y + 24, -30);
        }
    }
    for (int32_t y = 0; y < 200; y++)
    {
        for (int32_t x = 0; x < 320; x++)
        {
            int32_t dx = x - 160, dy = y - 70;
            // Brightness is 40 at (160, 70) and falls with the square of the distance, twice as
            // fast vertically. The upper left corner still gets +1, the lower left one -25.
            CanvasAdd(c, x, y, 40 - (dx * dx + dy * dy * 2) / 900);
        }
    }
    MkPicture picture = MkNewPicture(320, 200, 0);
    for (int32_t y = 0; y < 200; y++)
    {
        for (int32_t x = 0; x < 320; x++)
        {
            // Colours are looked up only after grain, joints and light have been summed; adding to
            // finished indexes would not give a shade.
            picture.At(x, y) = CanvasIndex(c, x, y);
        }
    }
    lumps.push_back({"MMBK", EncodePlanarPic(picture)});
    return lumps;
}

std::vector<MkLump> MakeHolidayLumps()
{
    // 128: the shape drawer takes sizes of 64, 128 or 256 only.
    const char *names[5] = {"santahat", "sombrero", "amflag", "witchhat", "esterhat"};
    std::vector<MkLump> lumps;
    for (int32_t i = 0; i < 5; i++)
    {
        // The position in the list is the case number in PaintHoliday, so names and cases must
        // keep the same order. The pictures are 80 rows high, which is more than the 64 used for
        // the other shapes.
        lumps.push_back({Upper(names[i]), EncodeShape(PaintHoliday(i), 128)});
    }
    return lumps;
}
