#include "mk_guns.h"

#include <algorithm>

namespace
{
constexpr int32_t CX = MKGUNBOX / 2;
constexpr int32_t BASE = MKGUNBOX - 1;

// A frame of a short animation: which of its frames this is and how far it moved.
struct pose_t
{
    int32_t frame;
    int32_t dx, dy;
};

// The forearm from the bottom edge up to the hand, in a sleeve; side -1 comes from the left.
void PaintArm(MkSprite &s, int32_t hx, int32_t hy, int32_t side, int32_t skin, int32_t sleeve)
{
    const int32_t fromx = hx + side * 22;
    const int32_t xs[4] = {fromx - 17, fromx + 17, hx + 10, hx - 10};
    const int32_t ys[4] = {BASE + 1, BASE + 1, hy, hy};
    SpriteFillPolygon(s, xs, ys, 4, skin, 150, 50);
    const int32_t cuffy = hy + (BASE - hy) * 3 / 5;
    const int32_t cuffx = hx + (fromx - hx) * 3 / 5;
    const int32_t sx[4] = {fromx - 19, fromx + 19, cuffx + 15, cuffx - 15};
    const int32_t sy[4] = {BASE + 1, BASE + 1, cuffy, cuffy};
    SpriteFillPolygon(s, sx, sy, 4, sleeve, 120, 60);
    SpriteLine(s, sx[3], cuffy, sx[2], cuffy, 2, sleeve, 70);
}

// A fist closed round a grip, knuckles up.
void PaintFist(MkSprite &s, int32_t x, int32_t y, int32_t skin)
{
    SpriteFillEllipse(s, x, y, 13, 11, skin, 165, 80);
    for (int32_t k = -1; k <= 2; k++)
    {
        SpriteFillEllipse(s, x + k * 6 - 3, y - 8, 3, 3, skin, 190, 40);
    }
    SpriteFillEllipse(s, x - 12, y - 1, 4, 7, skin, 140, 40); // the thumb
}

// The flash at a muzzle: a hot core with rays, brightest in the middle.
void PaintFlash(MkSprite &s, int32_t x, int32_t y, int32_t size)
{
    for (int32_t ray = 0; ray < 8; ray++)
    {
        const int32_t length = ray % 2 ? size : size * 3 / 2;
        const int32_t ex = x + Cos256(ray, 8) * length / 256;
        const int32_t ey = y - Sin256(ray, 8) * length / 256;
        SpriteLine(s, x, y, ex, ey, 2, RAMP_FIRE, 200);
    }
    SpriteFillEllipse(s, x, y, size * 2 / 3, size / 2, RAMP_FIRE, 225, 0);
    SpriteFillEllipse(s, x, y, size / 3, size / 4, RAMP_FIRE, 255, 0);
}

// Grey smoke clouds drifting up from a point.
void PaintSmoke(MkSprite &s, int32_t x, int32_t y, int32_t size)
{
    SpriteFillEllipse(s, x - size / 2, y, size, size * 3 / 4, RAMP_GREY, 130, 60);
    SpriteFillEllipse(s, x + size / 2, y - size / 2, size * 3 / 4, size * 2 / 3, RAMP_GREY, 160,
                      60);
    SpriteFillEllipse(s, x, y - size, size / 2, size / 2, RAMP_GREY, 185, 40);
}

// A pistol seen from behind: the back of the slide with its sights over a fist. Frame 1 is up
// on aim, frame 2 the shot: recoil and flash.
void PaintPistol(MkSprite &s, int32_t x, int32_t side, int32_t skin, int32_t frame)
{
    const int32_t kick = frame == 2 ? -12 : (frame == 1 ? -4 : 0);
    const int32_t y = BASE - 74 + kick;
    PaintArm(s, x + side * 3, y + 44, side, skin, RAMP_OLIVE);
    // The top of the slide running away to the muzzle, then its back face with the
    // serrations, a little narrower at the top.
    const int32_t tx[4] = {x - 12, x + 12, x + 6, x - 6};
    const int32_t ty[4] = {y, y, y - 12, y - 12};
    SpriteFillPolygon(s, tx, ty, 4, RAMP_GREY, 105, 40);
    SpriteFillRect(s, x - 1, y - 17, 3, 6, RAMP_GREY, 230, 0); // the front sight
    const int32_t xs[4] = {x - 14, x + 14, x + 12, x - 12};
    const int32_t ys[4] = {y + 22, y + 22, y, y};
    SpriteFillPolygon(s, xs, ys, 4, RAMP_GREY, 62, 70);
    for (int32_t k = 0; k < 4; k++)
    {
        SpriteLine(s, x - 9, y + 6 + 4 * k, x + 9, y + 6 + 4 * k, 1, RAMP_GREY, 35);
    }
    SpriteFillRect(s, x - 13, y - 4, 6, 6, RAMP_GREY, 95, 30); // the rear sight's ears
    SpriteFillRect(s, x + 8, y - 4, 6, 6, RAMP_GREY, 95, 30);
    SpriteLine(s, x - 12, y, x + 12, y, 1, RAMP_GREY, 150);
    // The frame and trigger guard under the slide, the grip in the fist.
    SpriteFillRect(s, x - 12, y + 22, 24, 6, RAMP_GREY, 45, 30);
    SpriteFillRect(s, x - 7, y + 28, 14, 14, RAMP_BROWN, 90, 40);
    PaintFist(s, x + side * 2, y + 40, skin);
    if (frame == 2)
    {
        PaintFlash(s, x, y - 24, 16);
        SpriteFillRect(s, x + side * 20, y - 6, 4, 7, RAMP_GOLD, 200, 40); // a spent case
    }
}

// The MP40 held low in both hands: the long receiver into the distance, the magazine down to the
// left, the folded stock behind.
void PaintMP40(MkSprite &s, int32_t frame)
{
    const int32_t kick = frame == 2 ? -8 : (frame == 1 ? -2 : 0);
    const int32_t x = CX + 6;
    const int32_t y = BASE - 96 + kick;
    PaintArm(s, x + 18, y + 82, 1, RAMP_SKIN, RAMP_OLIVE);
    PaintArm(s, x - 28, y + 64, -1, RAMP_SKIN, RAMP_OLIVE);
    // The magazine, slanting down to the left.
    SpriteLine(s, x - 8, y + 56, x - 28, y + 82, 9, RAMP_GREY, 60);
    // Receiver and barrel: a tube that narrows toward the muzzle, under its shroud.
    const int32_t xs[4] = {x - 14, x + 14, x + 4, x - 4};
    const int32_t ys[4] = {y + 86, y + 86, y, y};
    SpriteFillPolygon(s, xs, ys, 4, RAMP_GREY, 70, 80);
    for (int32_t k = 0; k < 6; k++)
    {
        SpriteFillEllipse(s, x, y + 12 + 7 * k, 2, 1, RAMP_GREY, 20, 0); // the shroud's holes
    }
    SpriteLine(s, x + 9, y + 60, x + 20, y + 58, 3, RAMP_GREY, 150); // the cocking handle
    SpriteFillRect(s, x - 2, y - 6, 5, 7, RAMP_GREY, 170, 0);
    PaintFist(s, x + 18, y + 80, RAMP_SKIN);
    PaintFist(s, x - 26, y + 64, RAMP_SKIN);
    if (frame == 2)
    {
        PaintFlash(s, x, y - 12, 14);
    }
}

struct launcher_t
{
    int32_t ramp, value;
    int32_t trim; // the colour of its bands and fittings
    int32_t kind; // 0 bazooka, 1 heat-seeker, 2 drunk, 3 firebomb, 4 flamewall, 5 split
};

// A launcher on the right shoulder: its tube runs from the near end at the bottom right into the
// view. Frame 1 is the aim, frame 2 the launch with its blast, 3 the smoke; frame 0 is lowered
// for the reload.
void PaintLauncher(MkSprite &s, const launcher_t &l, const pose_t &p)
{
    const int32_t nearx = CX + 34 + p.dx;
    const int32_t neary = BASE - 8 + p.dy;
    const int32_t farx = CX + 4 + p.dx;
    const int32_t fary = BASE - 78 + p.dy;
    PaintArm(s, CX - 6 + p.dx, neary - 26, -1, RAMP_SKIN, RAMP_OLIVE);
    const int32_t xs[4] = {nearx - 24, nearx + 24, farx + 12, farx - 12};
    const int32_t ys[4] = {neary, neary, fary, fary};
    SpriteFillPolygon(s, xs, ys, 4, l.ramp, l.value, 90);
    // Bands round the tube and the grip under it.
    for (int32_t k = 1; k <= 2; k++)
    {
        const int32_t by = neary + (fary - neary) * k / 3;
        const int32_t half = 24 - 12 * k / 3;
        const int32_t bx = nearx + (farx - nearx) * k / 3;
        SpriteLine(s, bx - half, by, bx + half, by, 3, l.trim, 110);
    }
    SpriteFillRect(s, CX - 12 + p.dx, neary - 32, 10, 16, RAMP_BROWN, 90, 40);
    PaintFist(s, CX - 6 + p.dx, neary - 26, RAMP_SKIN);
    // The muzzle, dark inside its rim.
    SpriteFillEllipse(s, farx, fary, 12, 5, l.trim, 140, 40);
    SpriteFillEllipse(s, farx, fary, 9, 3, RAMP_GREY, 15, 0);
    switch (l.kind)
    {
    case 0: // the flip-up sight
        SpriteFillRect(s, farx + 14, fary + 18, 3, 10, RAMP_STEEL, 120, 30);
        break;
    case 1: // the seeker head's lens and aerial
        SpriteFillRect(s, farx + 14, fary + 14, 10, 8, RAMP_STEEL, 100, 50);
        SpriteFillEllipse(s, farx + 19, fary + 18, 2, 2, RAMP_LAMPRED, 230, 0);
        SpriteLine(s, farx + 22, fary + 14, farx + 28, fary, 1, RAMP_GREY, 200);
        break;
    case 2: // five barrels in a ring
        for (int32_t k = 0; k < 5; k++)
        {
            SpriteFillEllipse(s, farx + Cos256(k, 5) * 7 / 256, fary - Sin256(k, 5) * 3 / 256, 2, 1,
                              RAMP_GREY, 5, 0);
        }
        break;
    case 3: // the fuel drum under the tube
        SpriteFillEllipse(s, nearx - 6, neary - 30, 9, 14, RAMP_RED, 130, 80);
        SpriteLine(s, nearx - 15, neary - 30, nearx + 3, neary - 30, 2, RAMP_GOLD, 180);
        break;
    case 4: // the pilot flame at the nozzle
        SpriteFillEllipse(s, farx, fary - 4, 3, 4, RAMP_FIRE, 210, 0);
        SpriteFillRect(s, nearx - 30, neary - 40, 8, 22, RAMP_ORANGE, 110, 60);
        break;
    default: // the second tube beside the first
    {
        const int32_t tx[4] = {nearx - 48, nearx - 20, farx - 8, farx - 22};
        const int32_t ty[4] = {neary, neary, fary + 4, fary + 4};
        SpriteFillPolygon(s, tx, ty, 4, l.ramp, l.value - 20, 90);
        SpriteFillEllipse(s, farx - 15, fary + 4, 7, 3, RAMP_GREY, 15, 0);
        break;
    }
    }
    if (p.frame == 2)
    {
        PaintFlash(s, farx, fary - 10, l.kind == 4 ? 18 : 14);
    }
    else if (p.frame == 3)
    {
        PaintSmoke(s, farx, fary - 10, 10);
    }
}

// The god hand: a glowing palm raised, a ball of light growing over it until it flies.
void PaintGodHand(MkSprite &s, int32_t frame)
{
    const int32_t x = CX;
    const int32_t y = BASE - 44 - std::min(frame, 5) * 2;
    PaintArm(s, x + 4, y + 20, 1, RAMP_GOLD, RAMP_PURPLE);
    SpriteFillEllipse(s, x, y + 8, 15, 14, RAMP_GOLD, 200, 70);
    for (int32_t f = 0; f < 4; f++)
    {
        const int32_t fx = x - 11 + f * 7;
        SpriteFillRect(s, fx - 2, y - 16 + (f == 0 || f == 3 ? 5 : 0), 5, 18, RAMP_GOLD, 215, 60);
    }
    SpriteFillEllipse(s, x - 16, y + 6, 4, 8, RAMP_GOLD, 190, 50); // the thumb
    if (frame >= 1 && frame <= 5)
    {
        const int32_t r = 3 + frame * 3;
        SpriteFillEllipse(s, x, y - 24 - r, r + 3, r + 3, RAMP_LAMPAMBER, 170, 0);
        SpriteFillEllipse(s, x, y - 24 - r, r, r, RAMP_FIRE, 235, 0);
        SpriteFillEllipse(s, x, y - 24 - r, r / 2, r / 2, RAMP_FIRE, 255, 0);
    }
    else if (frame == 6)
    {
        PaintFlash(s, x, y - 40, 20);
    }
    else if (frame == 7)
    {
        for (int32_t k = 0; k < 6; k++)
        {
            SpriteFillEllipse(s, x + Cos256(k, 6) * 18 / 256, y - 36 - Sin256(k, 6) * 14 / 256, 2,
                              2, RAMP_FIRE, 230, 0);
        }
    }
}

// The dark staff: a crooked shaft in the right hand, its claw holding an orb that glows brighter
// as the bolt gathers.
void PaintStaff(MkSprite &s, int32_t frame)
{
    const int32_t rise = frame * 3;
    const int32_t hx = CX + 18;
    const int32_t hy = BASE - 30 - rise;
    PaintArm(s, hx, hy, 1, RAMP_SKIN, RAMP_PURPLE);
    const int32_t topx = CX - 4;
    const int32_t topy = BASE - 104 - rise;
    SpriteLine(s, hx + 4, BASE, (hx + topx) / 2 + 4, (hy + topy) / 2, 5, RAMP_BROWN, 80);
    SpriteLine(s, (hx + topx) / 2 + 4, (hy + topy) / 2, topx, topy + 10, 5, RAMP_BROWN, 95);
    for (int32_t k = -1; k <= 1; k++)
    {
        SpriteLine(s, topx, topy + 10, topx + k * 9, topy - 2, 2, RAMP_BROWN, 60);
    }
    const int32_t glow = 6 + frame * 2;
    SpriteFillEllipse(s, topx, topy, glow + 3, glow + 3, RAMP_MAGENTA, 120, 0);
    SpriteFillEllipse(s, topx, topy, glow, glow, RAMP_PURPLE, 170 + frame * 12, 60);
    SpriteFillEllipse(s, topx - 2, topy - 2, glow / 3, glow / 3, RAMP_PURPLE, 250, 0);
    PaintFist(s, hx, hy, RAMP_SKIN);
}

// The Excalibat swung from over the right shoulder across to the lower left; a blue light runs
// along its barrel.
void PaintBat(MkSprite &s, int32_t frame)
{
    // Where the hand is and where the barrel's end points: the rest, the wind-up, the three
    // strikes from right to left, the follow-through.
    static const int32_t handx[7] = {20, 22, 18, 10, 0, -10, -16};
    static const int32_t handy[7] = {34, 30, 26, 36, 40, 42, 40};
    static const int32_t endx[7] = {14, 26, 34, 8, -22, -40, -48};
    static const int32_t endy[7] = {-76, -70, -58, -80, -72, -52, -28};
    const int32_t hx = CX + handx[frame];
    const int32_t hy = BASE - handy[frame];
    const int32_t ex = hx + endx[frame];
    const int32_t ey = hy + endy[frame];
    const int32_t mx = hx + (ex - hx) * 2 / 5;
    const int32_t my = hy + (ey - hy) * 2 / 5;
    PaintArm(s, hx, hy, hx >= CX ? 1 : -1, RAMP_SKIN, RAMP_OLIVE);
    SpriteLine(s, hx, hy, mx, my, 4, RAMP_BROWN, 110);
    SpriteLine(s, mx, my, ex, ey, 8, RAMP_TAN, 150);
    SpriteFillEllipse(s, ex, ey, 5, 5, RAMP_TAN, 160, 50);
    for (int32_t k = 2; k <= 5; k++)
    {
        const int32_t px = hx + (ex - hx) * k / 5;
        const int32_t py = hy + (ey - hy) * k / 5;
        SpriteFillEllipse(s, px + 5, py - 2, 2, 2, RAMP_LAMPBLUE, 240, 0);
    }
    if (frame >= 3 && frame <= 5)
    {
        // The trail of the strike, from where the barrel was a frame ago.
        const int32_t tx = CX + handx[frame - 1] + endx[frame - 1];
        const int32_t ty = BASE - handy[frame - 1] + endy[frame - 1];
        SpriteLine(s, ex, ey, (ex + tx) / 2, (ey + ty) / 2, 3, RAMP_LAMPBLUE, 200);
        SpriteLine(s, (ex + tx) / 2, (ey + ty) / 2, tx, ty, 2, RAMP_LAMPBLUE, 140);
    }
    PaintFist(s, hx, hy, RAMP_SKIN);
}

// The knife in the right fist, stabbing forward at the net and drawn back; frame 9 puts it away.
void PaintKnife(MkSprite &s, int32_t frame)
{
    const int32_t reach = frame == 0 || frame == 9 ? 0 : Sin256(frame % 4 + 1, 8) * 30 / 256;
    const int32_t sway = frame % 2 ? -10 : 6;
    const int32_t hx = CX + 20 + (frame ? sway : 0);
    const int32_t hy = BASE - 30 - reach + (frame == 9 ? 24 : 0);
    PaintArm(s, hx, hy, 1, RAMP_SKIN, RAMP_OLIVE);
    const int32_t tipx = hx - 8 - reach / 3;
    const int32_t tipy = hy - 60 + reach / 2;
    const int32_t xs[4] = {hx - 7, hx + 5, hx + 2, tipx};
    const int32_t ys[4] = {hy - 12, hy - 12, hy - 40, tipy};
    SpriteFillPolygon(s, xs, ys, 4, RAMP_STEEL, 190, 60);
    SpriteLine(s, hx - 2, hy - 14, tipx + 1, tipy + 4, 1, RAMP_GREY, 250); // the edge's glint
    SpriteFillRect(s, hx - 12, hy - 14, 22, 4, RAMP_GREY, 80, 20);         // the guard
    PaintFist(s, hx, hy, RAMP_SKIN);
}

// The dog's own muzzle at the bottom of the view; it opens to bite.
void PaintNose(MkSprite &s, int32_t frame)
{
    const int32_t open = frame == 2 ? 12 : (frame == 1 || frame == 3 ? 6 : 0);
    SpriteFillEllipse(s, CX, BASE - 10, 34, 22, RAMP_BROWN, 120, 70);
    if (open > 0)
    {
        SpriteFillEllipse(s, CX, BASE - 26, 18, open, RAMP_RED, 60, 20);
        for (int32_t k = -2; k <= 2; k++)
        {
            SpriteFillRect(s, CX + k * 7 - 1, BASE - 26 - open, 3, 4, RAMP_GREY, 235, 0);
            SpriteFillRect(s, CX + k * 7 - 1, BASE - 28 + open, 3, 4, RAMP_GREY, 225, 0);
        }
        SpriteFillEllipse(s, CX, BASE - 24 + open / 2, 7, 4, RAMP_RED, 160, 40); // the tongue
    }
    const int32_t top = BASE - 30 - open;
    SpriteFillEllipse(s, CX, top, 22, 12, RAMP_BROWN, 140, 70);
    SpriteFillEllipse(s, CX, top - 6, 10, 6, RAMP_GREY, 20, 40); // the nose
    SpriteFillEllipse(s, CX - 4, top - 8, 2, 1, RAMP_GREY, 90, 0);
    SpriteFillEllipse(s, CX - 4, top - 5, 2, 2, RAMP_GREY, 5, 0);
    SpriteFillEllipse(s, CX + 4, top - 5, 2, 2, RAMP_GREY, 5, 0);
}

// The front paws, raised in turn.
void PaintPaws(MkSprite &s, int32_t frame)
{
    for (int32_t side = -1; side <= 1; side += 2)
    {
        const bool up = (frame % 2 == 0) == (side < 0);
        const int32_t x = CX + side * (up ? 26 : 34);
        const int32_t y = BASE - (up ? 46 : 16) - (frame / 2) * 4;
        const int32_t xs[4] = {x - 20, x + 20, x + 16, x - 16};
        const int32_t ys[4] = {BASE + 1, BASE + 1, y + 6, y + 6};
        SpriteFillPolygon(s, xs, ys, 4, RAMP_BROWN, 110, 60);
        SpriteFillEllipse(s, x, y, 21, 16, RAMP_BROWN, 135, 70);
        SpriteFillEllipse(s, x, y + 4, 9, 6, RAMP_BROWN, 45, 20); // the big pad
        for (int32_t toe = -1; toe <= 1; toe++)
        {
            SpriteFillEllipse(s, x + toe * 10, y - 11, 6, 5, RAMP_BROWN, 155, 50);
            SpriteFillRect(s, x + toe * 10 - 1, y - 21, 3, 6, RAMP_GREY, 215, 0); // a claw
        }
    }
}

int32_t PistolSkin(int32_t set)
{
    return set == 0 ? RAMP_BROWN : (set == 2 ? RAMP_TAN : RAMP_SKIN);
}
} // namespace

MkSprite MkPaintGun(int32_t offset)
{
    MkSprite s = MkNewSprite(MKGUNBOX, MKGUNBOX);
    if (offset <= 10)
    {
        PaintKnife(s, offset - 1);
    }
    else if (offset <= 37)
    {
        // Nine frames a character: the pistol alone, then the right and the left of a pair.
        const int32_t set = (offset - 11) / 9;
        const int32_t i = (offset - 11) % 9;
        const int32_t x = i < 3 ? CX + 10 : (i < 6 ? CX + 8 : CX - 8);
        PaintPistol(s, x, i < 6 ? 1 : -1, PistolSkin(set), i % 3);
    }
    else if (offset <= 40)
    {
        PaintMP40(s, offset - 38);
    }
    else if (offset <= 59 || (offset >= 68 && offset <= 71))
    {
        static const launcher_t launchers[6] = {
            {RAMP_OLIVE, 120, RAMP_BROWN, 0},  {RAMP_STEEL, 130, RAMP_GREY, 1},
            {RAMP_PURPLE, 120, RAMP_GOLD, 2},  {RAMP_RED, 110, RAMP_GREY, 3},
            {RAMP_ORANGE, 110, RAMP_BROWN, 4}, {RAMP_TEAL, 130, RAMP_STEEL, 5},
        };
        int32_t kind = 5;
        int32_t frame = offset - 68;
        if (offset <= 56)
        {
            kind = (offset - 41) / 4;
            frame = (offset - 41) % 4;
        }
        else if (offset <= 59)
        {
            kind = 4;
            frame = offset - 57;
        }
        const pose_t pose = {frame, frame == 2 ? 4 : 0, frame == 0 ? 12 : (frame == 2 ? 6 : 0)};
        PaintLauncher(s, launchers[kind], pose);
    }
    else if (offset <= 67)
    {
        PaintGodHand(s, offset - 60);
    }
    else if (offset <= 77)
    {
        PaintStaff(s, offset - 72);
    }
    else if (offset <= 84)
    {
        PaintBat(s, offset - 78);
    }
    else if (offset <= 88)
    {
        PaintNose(s, offset - 85);
    }
    else
    {
        PaintPaws(s, offset - 89);
    }
    SpriteOutline(s, 3);
    return s;
}
