/*
 * Paints the 64 x 64 wall, exit and elevator textures from code and returns them as lumps, with a
 * marker lump ahead of each group. MkPaintWalls walks three tables; PaintWall gives each entry a
 * fresh canvas, runs its recipe and converts the result to lump data. A typical recipe cuts the
 * square into blocks in a layout_t, paints them, turns the layout into heights, embosses these as
 * light and shade, then adds details. Painting replaces pixels while lighting adds to them, so the
 * order within a recipe matters.
 */
#include "mk_walls.h"

#include <cstring>

#include "mk_canvas.h"
#include "mk_colour.h"
#include "mk_noise.h"

namespace
{

// Side of a texture in pixels. The layouts divide it by brick, panel and course sizes, so sizes
// that divide 64 leave no remainder at the far edge.
constexpr int32_t S = 64;

// The remainder of a negative number is negative in C++, hence the second step: -1 gives -1 + 64 =
// 63, and 64 gives 0. Neighbour lookups across an edge thus land on the opposite side and the
// texture tiles.
int32_t Wrap(int32_t v)
{
    return ((v % S) + S) % S;
}

int32_t Clamp(int32_t v, int32_t lo, int32_t hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

// Height field of a texture: the light of the sheet falls from the top left, so a slope that
// rises toward the bottom right is lit.
struct field_t
{
    // Row by row, y * S + x. The array starts out uninitialised, so every pixel needs a height
    // before Emboss reads it: from LayoutField, LayoutCells, ClearField or a loop over the whole
    // square.
    int32_t h[S * S];
};

// Writable access with wrapped coordinates, so a shape drawn over one edge continues at the
// opposite one.
int32_t &At(field_t &f, int32_t x, int32_t y)
{
    return f.h[Wrap(y) * S + Wrap(x)];
}

int32_t Get(const field_t &f, int32_t x, int32_t y)
{
    return f.h[Wrap(y) * S + Wrap(x)];
}

// Needed where heights are accumulated rather than assigned, as with the dents in MetalWelded.
void ClearField(field_t &f, int32_t v)
{
    for (int32_t &h : f.h)
    {
        h = v;
    }
}

// strength: value change per unit of height difference, in 1/16; occlusion: value change per
// unit of height, in 1/16 (low parts are darker).
void Emboss(MkCanvas &c, const field_t &f, int32_t strength, int32_t occlusion)
{
    // Only the height field is read here, so changing the canvas pixel by pixel does not disturb
    // the slopes still to come.
    for (int32_t y = 0; y < S; y++)
    {
        for (int32_t x = 0; x < S; x++)
        {
            // Main slope along the diagonal from top left to bottom right, plus half the vertical
            // slope. For a brick of relief 12 (heights 0, 6, 12 from the joint inward) the middle
            // of the top row gives 12 + 6 = 18, and the bottom row -18.
            int32_t slope = Get(f, x + 1, y + 1) - Get(f, x - 1, y - 1);
            slope += (Get(f, x, y + 1) - Get(f, x, y - 1)) / 2;
            // With strength 14 and occlusion 4, that top row gains 18 * 14 / 16 = 15 plus 6 * 4 /
            // 16 = 1, so 16. The bottom row changes by -15 + 1 = -14, and the flat top of the
            // brick gains 12 * 4 / 16 = 3.
            CanvasAdd(c, x, y, (slope * strength) / 16 + (Get(f, x, y) * occlusion) / 16);
        }
    }
}

// Blocks of a wall (bricks, stones, panels, planks): every pixel knows its block, or -1 for the
// joint between blocks, and its place inside the block.
struct layout_t
{
    // Index of the block in the order of creation, or the cell number from LayoutCells. The five
    // arrays make a layout about 80 KB, and each recipe that needs one keeps it on the stack.
    int32_t id[S * S];
    int32_t u[S * S]; // distance from the block's left edge
    int32_t v[S * S]; // distance from its top edge
    int32_t w[S * S]; // the block's inner width and height
    int32_t hgt[S * S];
    // Blocks added so far, which is also the id of the next one.
    int32_t count;
};

// Must run before the first AddBlock: a fresh layout_t holds neither a valid count nor valid ids.
// Pixels that no block covers afterwards stay joints.
void ClearLayout(layout_t &l)
{
    for (int32_t i = 0; i < S * S; i++)
    {
        l.id[i] = -1;
        l.u[i] = l.v[i] = l.w[i] = l.hgt[i] = 0;
    }
    l.count = 0;
}

// A block covering w by h pixels from (x, y) wrapped, less `gap` pixels of joint on its right
// and bottom.
void AddBlock(layout_t &l, int32_t x, int32_t y, int32_t w, int32_t h, int32_t gap)
{
    // The joint is part of the nominal size. A 16 x 8 brick with gap 2 fills 14 x 6 pixels, and
    // the two columns on its right and two rows below keep id -1.
    int32_t iw = w - gap, ih = h - gap;
    for (int32_t j = 0; j < ih; j++)
    {
        for (int32_t i = 0; i < iw; i++)
        {
            // Blocks may start at negative positions or run over an edge. u and v keep counting
            // from the block's own corner, so bevels and nails stay right across the seam. Where
            // blocks overlap, the later one wins.
            int32_t p = Wrap(y + j) * S + Wrap(x + i);
            l.id[p] = l.count;
            l.u[p] = i;
            l.v[p] = j;
            l.w[p] = iw;
            l.hgt[p] = ih;
        }
    }
    l.count++;
}

// Smallest of the distances to the four sides: 0 on the block's outermost pixels. Valid for block
// pixels only; on a cleared joint pixel the width is 0 and the result would be -1.
int32_t EdgeDistance(const layout_t &l, int32_t p)
{
    int32_t d = l.u[p];
    d = l.v[p] < d ? l.v[p] : d;
    d = l.w[p] - 1 - l.u[p] < d ? l.w[p] - 1 - l.u[p] : d;
    d = l.hgt[p] - 1 - l.v[p] < d ? l.hgt[p] - 1 - l.v[p] : d;
    return d;
}

// Courses of bricks of bw x bh, each course shifted `offset` further.
void LayoutBricks(layout_t &l, int32_t bw, int32_t bh, int32_t gap, int32_t offset)
{
    ClearLayout(l);
    // bh has to divide 64; otherwise the rows left over at the bottom remain one wide joint.
    for (int32_t course = 0; course < S / bh; course++)
    {
        // With bw 16 and offset 8 the courses shift by 0, 8, 0, 8 (running bond). With bw 32 and
        // offset 12 they shift by 0, 12, 24, 4 and so on.
        int32_t shift = (course * offset) % bw;
        // Starts one brick to the left so that a shifted course is covered from column 0 on.
        for (int32_t x = -bw; x < S; x += bw)
        {
            // Skips bricks wholly outside. With shift 8 the bricks at -8 and 56 both pass;
            // wrapped, they cover the same pixels, so the second replaces the first entirely and
            // one brick spans the seam. That holds as long as bw divides 64.
            if (x + shift >= S || x + shift + bw <= 0)
            {
                continue;
            }
            AddBlock(l, x + shift, course * bh, bw, bh, gap);
        }
    }
}

// Courses of the given heights, each cut into stones of random widths that wrap around.
void LayoutCourses(layout_t &l, const int32_t *heights, int32_t courses, int32_t minw, int32_t maxw,
                   int32_t gap, uint32_t seed)
{
    ClearLayout(l);
    MkRng rng = MkSeed(seed);
    int32_t y = 0;
    for (int32_t k = 0; k < courses; k++)
    {
        // A random starting column per course keeps the upright joints of neighbouring courses
        // from lining up at the left edge.
        int32_t start = MkRange(rng, 0, S - 1);
        int32_t x = 0;
        while (x < S)
        {
            int32_t w = MkRange(rng, minw, maxw);
            // A stone that would leave less than minw behind it takes the rest of the course. With
            // minw 14, x = 40 and w = 14 would leave 10, so w becomes 24. The same test trims a
            // stone that would run past 64. The last stone can therefore be wider than maxw, but
            // it is not narrower than minw.
            if (S - x - w < minw)
            {
                w = S - x;
            }
            AddBlock(l, start + x, y, w, heights[k], gap);
            x += w;
        }
        // The heights have to add up to 64. A smaller sum leaves bare joint at the bottom, a
        // larger one wraps over the first course.
        y += heights[k];
    }
}

// A regular grid of panels.
void LayoutGrid(layout_t &l, int32_t cols, int32_t rows, int32_t gap, int32_t x0, int32_t y0)
{
    ClearLayout(l);
    for (int32_t r = 0; r < rows; r++)
    {
        for (int32_t c = 0; c < cols; c++)
        {
            // cols and rows should divide 64. Ids run along each row: with 4 columns the panel in
            // row 1, column 2 has id 6.
            AddBlock(l, x0 + c * (S / cols), y0 + r * (S / rows), S / cols, S / rows, gap);
        }
    }
}

// Upright planks of the given widths, each cut once at a random height.
void LayoutPlanks(layout_t &l, const int32_t *widths, int32_t planks, int32_t gap, uint32_t seed,
                  bool cut)
{
    ClearLayout(l);
    MkRng rng = MkSeed(seed);
    int32_t x = 0;
    for (int32_t k = 0; k < planks; k++)
    {
        // Drawn for uncut planks as well, where it merely sets the row at which v starts counting.
        int32_t joint = MkRange(rng, 0, S - 1);
        if (cut)
        {
            // Both pieces end up 20 to 44 pixels long, because the second one gets S - len.
            // Together they go once round the texture, with two cuts per plank.
            int32_t len = MkRange(rng, 20, 44);
            AddBlock(l, x, joint, widths[k], len, gap);
            AddBlock(l, x, joint + len, widths[k], S - len, gap);
        }
        else
        {
            // Joints only between planks: the plank runs the full height.
            AddBlock(l, x, joint, widths[k], S + gap, gap);
        }
        // The widths have to add up to 64, just like the heights of courses.
        x += widths[k];
    }
}

// Raised blocks: the joints are at height 0, a block rises over `bevel` pixels to `height`.
void LayoutField(const layout_t &l, field_t &f, int32_t bevel, int32_t height)
{
    for (int32_t p = 0; p < S * S; p++)
    {
        if (l.id[p] < 0)
        {
            f.h[p] = 0;
            continue;
        }
        // Counting from 1 puts even the outermost pixel of a block above the joint at height 0.
        int32_t d = EdgeDistance(l, p) + 1;
        // With bevel 3 and height 14 the heights going inward are 4, 9, 14. With bevel 1 every
        // block pixel is at full height and the edge is a single hard step.
        f.h[p] = d >= bevel ? height : height * d / bevel;
    }
}

// Colours and variation for PaintBlocks. The recipes fill it by position, so adding or moving a
// field here means changing every initialiser.
struct blockpaint_t
{
    // Only the first nramps entries are used. Listing a ramp twice doubles its share, as
    // BrickMixed does with red.
    int32_t ramps[4];
    int32_t nramps;
    int32_t value; // mean brightness of a block
    // 0 is allowed and gives all blocks the same mean brightness.
    int32_t vary;  // each block -vary..vary
    int32_t grain; // fine noise inside blocks
    int32_t jointramp;
    int32_t jointvalue;
    // 40 means 40 of 256 blocks, roughly one in six; 0 turns chipping off. It must be 0 for
    // layouts made by LayoutCells, which leave u, v and the block sizes at 0: there every pixel of
    // a picked cell would count as its corner.
    int32_t chips; // chance in 256 of a chipped corner
};

// Gives every pixel its base ramp and value from the layout. It overwrites the canvas, so it has
// to come before Emboss, JointShadow and anything else that adds to the picture.
void PaintBlocks(MkCanvas &c, const layout_t &l, const blockpaint_t &bp, uint32_t seed)
{
    for (int32_t y = 0; y < S; y++)
    {
        for (int32_t x = 0; x < S; x++)
        {
            int32_t p = y * S + x;
            int32_t id = l.id[p];
            if (id < 0)
            {
                // Joints get one noise pattern running through the whole wall. For n within 32768
                // of zero the value strays by at most 27 from jointvalue.
                int32_t n = TileFractal(x, y, S, 16, 16, 2, seed + 3) - 32768;
                CanvasSet(c, x, y, bp.jointramp, bp.jointvalue + n / 1200);
                continue;
            }
            // One hash per block, not per pixel: ramp, brightness and chipped corner are taken
            // from it, so all pixels of a block agree on them, also across a wrapped edge.
            uint32_t h = MkHash(id, 17, seed);
            int32_t ramp = bp.ramps[h % static_cast<uint32_t>(bp.nramps)];
            // With value 120 and vary 18 the remainder by 37 is 0..36, which gives 102..138.
            int32_t value = bp.value + static_cast<int32_t>((h >> 8) % (2 * bp.vary + 1)) - bp.vary;
            // Adding the id to the seed gives each block its own grain, so the pattern breaks off
            // at the joints as it does between real bricks.
            int32_t n = TileFractal(x, y, S, 16, 16, 3, seed + static_cast<uint32_t>(id)) - 32768;
            // Scales the noise to about -grain..grain.
            value += (n * bp.grain) >> 15;
            // Chipped corners: a few pixels of the corner fall to the joint.
            int32_t corner = static_cast<int32_t>((h >> 16) & 3);
            if (static_cast<int32_t>((h >> 20) & 255) < bp.chips)
            {
                // Distances from the chosen corner: bit 0 of corner picks the right side, bit 1
                // the bottom.
                int32_t cu = (corner & 1) ? l.w[p] - 1 - l.u[p] : l.u[p];
                int32_t cv = (corner & 2) ? l.hgt[p] - 1 - l.v[p] : l.v[p];
                // The limit is 1 or 2, so either the corner pixel alone is lost or that pixel and
                // its two direct neighbours.
                if (cu + cv < 1 + static_cast<int32_t>((h >> 28) & 1))
                {
                    // The chipped pixel keeps its block id. LayoutField, JointShadow and Patches
                    // go on treating it as part of the block.
                    CanvasSet(c, x, y, bp.jointramp, bp.jointvalue - 10);
                    continue;
                }
            }
            CanvasSet(c, x, y, ramp, value);
        }
    }
}

// Joint pixels directly under a block lie in its shadow.
void JointShadow(MkCanvas &c, const layout_t &l, int32_t amount)
{
    for (int32_t y = 0; y < S; y++)
    {
        for (int32_t x = 0; x < S; x++)
        {
            // The block above is tested first, so a joint pixel with blocks both above and to the
            // left gets the full amount once. In a joint two pixels wide only the one next to the
            // block is shaded.
            if (l.id[y * S + x] < 0 && l.id[Wrap(y - 1) * S + x] >= 0)
            {
                CanvasAdd(c, x, y, -amount);
            }
            else if (l.id[y * S + x] < 0 && l.id[y * S + Wrap(x - 1)] >= 0)
            {
                // Half the amount, since the light comes more from above than from the side.
                CanvasAdd(c, x, y, -amount / 2);
            }
        }
    }
}

// Cells of cellular noise as stones: joint where the two nearest points are nearly as close.
void LayoutCells(layout_t &l, field_t &f, int32_t cells, int32_t jitter, int32_t joint,
                 int32_t bevel, int32_t height, uint32_t seed)
{
    // Fills the layout and the height field together, so no LayoutField call follows. Only id and
    // count are set in the layout; u, v, w and hgt stay 0 and EdgeDistance cannot be used on it.
    ClearLayout(l);
    for (int32_t y = 0; y < S; y++)
    {
        for (int32_t x = 0; x < S; x++)
        {
            MkCellHit hit = TileCells(x, y, S, cells, jitter, seed);
            // Half the difference of the distances approaches the distance to the cell edge.
            int32_t edge = (hit.second - hit.nearest) / 2; // 1/16 pixel
            int32_t p = y * S + x;
            // joint is in pixels and edge in sixteenths, hence the factor. With joint 1, a pixel
            // whose half difference is below 16 belongs to the seam.
            if (edge < joint * 16)
            {
                l.id[p] = -1;
                f.h[p] = 0;
                continue;
            }
            l.id[p] = hit.cellid;
            // Whole pixels in from the seam, counting from 1. For joint 1 and edge 40 this is 24 /
            // 16 + 1 = 2; with bevel 3 and height 18 the rise is then 12.
            int32_t d = (edge - joint * 16) / 16 + 1;
            int32_t rise = d >= bevel ? height : height * d / bevel;
            // Stones bulge toward their middles.
            rise += Clamp((S * 16 - hit.nearest * 3) / 64, 0, height / 2);
            // The bulge adds at most half the height. For height 18 that is 9 at the middle of a
            // stone, 8 at a distance of 10 pixels (nearest = 160) and nothing beyond 20 pixels, so
            // heights stay within 27.
            f.h[p] = rise;
        }
    }
    // Set directly from the cell grid because no blocks are added one by one.
    l.count = cells * cells;
}

// Streaks hanging from a line: each column's streak length is random.
void Drips(MkCanvas &c, int32_t x0, int32_t x1, int32_t y, int32_t maxlen, int32_t ramp,
           int32_t amount, uint32_t seed, int32_t chance)
{
    // Changes only what lies under the streaks, so the wall has to be painted first. Both end
    // columns are included.
    for (int32_t x = x0; x <= x1; x++)
    {
        uint32_t h = MkHash(x, y, seed);
        // chance is out of 256: with 70 about a quarter of the columns get a streak.
        if (static_cast<int32_t>(h % 256) >= chance)
        {
            continue;
        }
        // Lengths run from 2 to maxlen + 1.
        int32_t len = 2 + static_cast<int32_t>((h >> 8) % static_cast<uint32_t>(maxlen));
        for (int32_t k = 0; k < len; k++)
        {
            int32_t px = x, py = y + k;
            // A negative ramp keeps the colour underneath and leaves a mere stain, as on Concrete.
            if (ramp >= 0)
            {
                c.ramp[CanvasWrapIndex(c, px, py)] = static_cast<uint8_t>(ramp);
            }
            // Strongest at the top and fading downward: amount 20 over 4 pixels gives -20, -15,
            // -10, -5. A negative amount brightens instead, which the slime and blood recipes use.
            CanvasAdd(c, px, py, -amount * (len - k) / len);
        }
    }
}

// Patches where fractal noise exceeds a threshold take another ramp (moss, rust, paint).
void Patches(MkCanvas &c, uint32_t seed, int32_t cells, int32_t threshold, int32_t ramp,
             int32_t value, int32_t bias_bottom, bool jointsonly, const layout_t *l)
{
    for (int32_t y = 0; y < S; y++)
    {
        for (int32_t x = 0; x < S; x++)
        {
            // The joint filter needs a layout; with a null one jointsonly has no effect. The
            // layout must be the one the wall was painted from, or the patches miss the seams.
            if (jointsonly && l && l->id[y * S + x] >= 0)
            {
                continue;
            }
            int32_t n = TileFractal(x, y, S, cells, cells, 4, seed);
            // Tilts the threshold with height. A bias of 200 takes 6400 off the noise in the top
            // row and adds 6200 in the bottom row, so growth gathers below; 0 spreads it evenly.
            n += bias_bottom * (y - S / 2);
            if (n > threshold)
            {
                // Thin at the rim, thicker and lighter inside, never a flat colour.
                int32_t strength = Clamp((n - threshold) / 48, 0, 60);
                // Finer noise on top of strength, which saturates 2880 above the threshold. From
                // rim to middle the value therefore climbs from value - 30 to value + 30, give or
                // take the grain.
                int32_t grain = (TileFractal(x, y, S, 32, 32, 2, seed + 7) - 32768) / 700;
                CanvasSet(c, x, y, ramp, value - 30 + strength + grain);
            }
            else if (n > threshold - 600)
            {
                // A narrow belt just below the threshold darkens but keeps its own colour, which
                // reads as the patch's shadow on the wall.
                CanvasAdd(c, x, y, -25);
            }
        }
    }
}

// A crack wandering from (x, y) down or across.
void Crack(MkCanvas &c, int32_t x, int32_t y, int32_t steps, int32_t dx, int32_t dy, uint32_t seed)
{
    // Each crack seeds its own generator, so adding or removing one leaves the others unchanged.
    MkRng rng = MkSeed(seed);
    for (int32_t k = 0; k < steps; k++)
    {
        // A dark pixel with a faint light one to its right gives the crack a broken edge facing
        // the light.
        CanvasAdd(c, x, y, -70);
        CanvasAdd(c, x + 1, y, 18);
        // Of the ten outcomes, 0..2 step one way, 7..9 the other and 3..6 go straight on. A crack
        // advances one pixel per step along its main direction, which is down whenever dy is not
        // 0.
        int32_t r = MkRange(rng, 0, 9);
        if (dy != 0)
        {
            y += dy;
            x += r < 3 ? -1 : (r > 6 ? 1 : 0);
        }
        else
        {
            x += dx;
            y += r < 3 ? -1 : (r > 6 ? 1 : 0);
        }
        // Possible only after four steps, one time in ten. The recursion ends because a branch has
        // a third of the steps: 22 gives 7, then 2, which is too short to branch again.
        if (r == 9 && k > 3)
        {
            // A short branch.
            Crack(c, x, y, steps / 3, dx != 0 ? dx : (r & 1 ? 1 : -1), dy, seed + 99);
            // The main crack pays for each branch with two steps of its own.
            steps -= 2;
        }
    }
}

// Profile of a lit cylinder across its width: 0..255.
int32_t CylinderShade(int32_t i, int32_t width)
{
    // Bright a third of the way across, falling off to both sides.
    int32_t centre = width * 2 - width * 2 / 3; // in half pixels, toward the light
    int32_t d = Clamp(2 * i + 1 - centre, -2 * width, 2 * width);
    // Falls off with the square of the distance from the brightest line. For width 8 centre is 11:
    // i = 0 gives d = -10 and 58, i = 5 gives d = 0 and 255, i = 7 gives d = 4 and 224.
    int32_t t = 255 - (d * d * 255) / (4 * width * width / 2 + 1);
    return Clamp(t, 0, 255);
}

// A vertical pipe of the given width at x.
void Pipe(MkCanvas &c, int32_t x, int32_t width, int32_t ramp, int32_t lo, int32_t hi)
{
    // The shade depends on the column alone, so it is computed once and drawn down the full
    // height.
    for (int32_t i = 0; i < width; i++)
    {
        // Maps 0..255 to lo..hi. With lo 40 and hi 190 a shade of 58 becomes 40 + 34 = 74.
        int32_t v = lo + (hi - lo) * CylinderShade(i, width) / 255;
        for (int32_t y = 0; y < S; y++)
        {
            CanvasSet(c, x + i, y, ramp, v);
        }
    }
    // Contact shadow on the wall behind.
    for (int32_t y = 0; y < S; y++)
    {
        // The shadows add to what is already there, so the wall behind must be drawn before the
        // pipe. They fall on one column to each side, the stronger one on the right.
        CanvasAdd(c, x + width, y, -50);
        CanvasAdd(c, x - 1, y, -20);
    }
}

// A horizontal cylinder (log, band, pipe) of the given height at y.
void HPipe(MkCanvas &c, int32_t y, int32_t height, int32_t ramp, int32_t lo, int32_t hi)
{
    for (int32_t j = 0; j < height; j++)
    {
        // j runs down from the upper edge, so the profile of the upright pipe is turned on its
        // side.
        int32_t v = lo + (hi - lo) * CylinderShade(j, height) / 255;
        for (int32_t x = 0; x < S; x++)
        {
            CanvasSet(c, x, y + j, ramp, v);
        }
    }
    for (int32_t x = 0; x < S; x++)
    {
        // Only the row below gets a shadow. A caller that fills this row afterwards, like
        // WoodLogs, wipes it out.
        CanvasAdd(c, x, y + height, -50);
    }
}

// Wood grain inside a rectangle: long streaks along the plank, wavy rings and a few knots.
void WoodGrain(MkCanvas &c, int32_t x0, int32_t y0, int32_t w, int32_t h, bool upright,
               int32_t amount, uint32_t seed)
{
    // Adds to the values already there and leaves the ramps alone, so fill the rectangle first.
    // Coordinates are those of the whole canvas, so neighbouring rectangles with the same seed and
    // direction continue one grain.
    for (int32_t j = 0; j < h; j++)
    {
        for (int32_t i = 0; i < w; i++)
        {
            int32_t x = x0 + i, y = y0 + j;
            int32_t across = upright ? x : y;
            int32_t along = upright ? y : x;
            // Bends the rings. The coordinates are swapped for lying boards so that the noise is
            // stretched along the board in both cases.
            int32_t wobble = TileNoise(upright ? x : y, upright ? y : x, S, 4, 2, seed) / 2048;
            // 32 cells across the grain and only 2 along it turn the noise into long thin streaks.
            int32_t n = upright ? TileFractal(x, y, S, 32, 2, 2, seed + 1)
                                : TileFractal(x, y, S, 2, 32, 2, seed + 1);
            // The low three bits repeat every 8 units. along / 16 lets the lines drift slowly
            // sideways instead of running dead straight.
            int32_t ring = (across * 5 + wobble + along / 16) & 7;
            int32_t v = (n - 32768) * amount / 32768;
            if (ring == 0)
            {
                // A ring is a dark line with a softer one next to it: for amount 30 they take off
                // 15 and 7.
                v -= amount / 2;
            }
            else if (ring == 1)
            {
                v -= amount / 4;
            }
            CanvasAdd(c, x, y, v);
        }
    }
}

// Darkens a knot centred on (x, y). The core is r long and half as wide, and broken rings surround
// it out to twice that size, which is why the loops cover 2 * r each way.
void Knot(MkCanvas &c, int32_t x, int32_t y, int32_t r, bool upright)
{
    for (int32_t dy = -r * 2; dy <= r * 2; dy++)
    {
        for (int32_t dx = -r * 2; dx <= r * 2; dx++)
        {
            // An ellipse stretched along the grain.
            int32_t ax = upright ? dx * 2 : dx;
            // Doubling the distance across the grain halves the width of the ellipse: upright
            // knots are tall, others wide.
            int32_t ay = upright ? dy : dy * 2;
            int32_t d = ax * ax + ay * ay;
            // Darkest in the centre: for r = 2 the change goes from -45 at d = 0 to -45 + 80 / 5 =
            // -29 at d = 4.
            if (d <= r * r)
            {
                CanvasAdd(c, x + dx, y + dy, -45 + (d * 20) / (r * r + 1));
            }
            else if (d <= 4 * r * r && ((d / (r + 1)) & 1))
            {
                // Integer division cuts the outer zone into rings and every second one is
                // darkened. For r = 2 these are d = 5, 9 to 11, and 15 to 16.
                CanvasAdd(c, x + dx, y + dy, -14);
            }
        }
    }
}

// 5 x 7 letters for signs.
const char *Glyph(char ch)
{
    // Each glyph is one string of 35 characters, seven rows of five with no separators, so row j
    // starts at 5 * j. A new glyph has to keep exactly this size.
    switch (ch)
    {
    case 'E':
        return "#####"
               "#...."
               "#...."
               "####."
               "#...."
               "#...."
               "#####";
    case 'X':
        return "#...#"
               "#...#"
               ".#.#."
               "..#.."
               ".#.#."
               "#...#"
               "#...#";
    case 'I':
        return ".###."
               "..#.."
               "..#.."
               "..#.."
               "..#.."
               "..#.."
               ".###.";
    case 'T':
        return "#####"
               "..#.."
               "..#.."
               "..#.."
               "..#.."
               "..#.."
               "..#..";
    case '>':
        return "..#.."
               "...#."
               "....#"
               "#####"
               "....#"
               "...#."
               "..#..";
    case '1':
        return "..#.."
               ".##.."
               "..#.."
               "..#.."
               "..#.."
               "..#.."
               ".###.";
    case '2':
        return ".###."
               "#...#"
               "....#"
               "..##."
               ".#..."
               "#...."
               "#####";
    case '3':
        return ".###."
               "#...#"
               "....#"
               "..##."
               "....#"
               "#...#"
               ".###.";
    case '^':
        return "..#.."
               ".###."
               "#####"
               "..#.."
               "..#.."
               "..#.."
               "..#..";
    case 'v':
        return "..#.."
               "..#.."
               "..#.."
               "..#.."
               "#####"
               ".###."
               "..#..";
    default:
        // Characters without a picture print as a space. This string has one row only, so a reader
        // must check the length before indexing.
        return ".....";
    }
}

void Text(MkCanvas &c, int32_t x, int32_t y, const char *text, int32_t ramp, int32_t value)
{
    // Five pixels for the letter and one of space. "EXIT" at x = 21 covers columns 21..43.
    for (; *text; text++, x += 6)
    {
        const char *g = Glyph(*text);
        int32_t len = static_cast<int32_t>(std::strlen(g));
        for (int32_t j = 0; j < 7; j++)
        {
            for (int32_t i = 0; i < 5; i++)
            {
                int32_t k = j * 5 + i;
                // The blank glyph is shorter than the others.
                bool on = k < len && g[k] == '#';
                if (!on)
                {
                    continue;
                }
                // Only the strokes are set; the background shows through between them.
                CanvasSet(c, x + i, y + j, ramp, value);
            }
        }
    }
}

// A lamp: a disc of a light ramp with a hot centre and a rim.
void Lamp(MkCanvas &c, int32_t cx, int32_t cy, int32_t r, int32_t ramp, int32_t value)
{
    // Housing first, then the light over its middle, which leaves a rim one pixel wide.
    CanvasDisc(c, cx, cy, r + 1, RAMP_GREY, 40, 30);
    CanvasDisc(c, cx, cy, r, ramp, value, 40);
    // The hot spot sits one pixel up and left of the centre, toward the light. Lamps of radius 0
    // or 1 are too small for that and get it in the centre.
    CanvasSet(c, cx - (r > 1 ? 1 : 0), cy - (r > 1 ? 1 : 0), ramp, value + 80);
}

// A sunken screen: dark glass with rows of glowing marks.
void Screen(MkCanvas &c, int32_t x, int32_t y, int32_t w, int32_t h, int32_t ramp, uint32_t seed)
{
    // The frame lies one pixel outside the given rectangle, so a caller has to leave that margin
    // free.
    CanvasFill(c, x - 1, y - 1, w + 2, h + 2, RAMP_GREY, 60);
    CanvasBevel(c, x - 1, y - 1, w + 2, h + 2, 1, -40, -50);
    CanvasFill(c, x, y, w, h, ramp, 40);
    MkRng rng = MkSeed(seed);
    // Marks on every second row look like lines of text; the rows between stay dark glass.
    for (int32_t j = 1; j < h - 1; j += 2)
    {
        // Line length from a quarter of the width to just inside the right edge.
        int32_t len = MkRange(rng, w / 4, w - 2);
        for (int32_t i = 1; i < len; i++)
        {
            // About one mark in six is left out. The brightness is drawn only for marks that are
            // lit, so changing this test shifts all random numbers after it and redraws the rest
            // of the screen.
            if (MkRange(rng, 0, 5) != 0)
            {
                CanvasSet(c, x + i, y + j, ramp, 170 + MkRange(rng, 0, 60));
            }
        }
    }
    // Reflection in the glass.
    for (int32_t k = 0; k < w / 2 && k < h; k++)
    {
        // One diagonal from the top right corner down to the left, at most half the screen wide.
        CanvasAdd(c, x + w - 2 - k, y + k, 25);
    }
}

// A grille of horizontal slats.
void Vent(MkCanvas &c, int32_t x, int32_t y, int32_t w, int32_t h, int32_t ramp, int32_t value)
{
    CanvasFill(c, x, y, w, h, RAMP_GREY, 20);
    // Each slat takes three rows: a dark gap, a lit edge and a shaded edge. A height of 16 holds
    // five slats, and rows that do not make up a full slat stay dark.
    for (int32_t j = 0; j + 2 < h; j += 3)
    {
        CanvasFill(c, x + 1, y + j + 1, w - 2, 1, ramp, value + 40);
        CanvasFill(c, x + 1, y + j + 2, w - 2, 1, ramp, value - 20);
    }
    // Negative amounts turn the bevel round, so the grille looks sunken. It is drawn one pixel
    // outside the rectangle.
    CanvasBevel(c, x - 1, y - 1, w + 2, h + 2, 1, -30, -40);
}

// Diagonal warning stripes.
void Hazard(MkCanvas &c, int32_t x, int32_t y, int32_t w, int32_t h)
{
    for (int32_t j = 0; j < h; j++)
    {
        for (int32_t i = 0; i < w; i++)
        {
            // Counts from the canvas origin rather than from the rectangle, so separate hazard
            // areas share one pattern. Where x + y is 0..5 the stripe is gold, 6..11 grey, and so
            // on.
            bool yellow = (((x + i) + (y + j)) / 6) % 2 == 0;
            CanvasSet(c, x + i, y + j, yellow ? RAMP_GOLD : RAMP_GREY, yellow ? 190 : 40);
        }
    }
    // Wear goes on last and with a fixed seed; it has to follow the stripes, which set their
    // pixels outright.
    CanvasNoiseRect(c, x, y, w, h, 4242, 16, 16, 3, 30);
}

// --- Recipes ---------------------------------------------------------------------------

struct brickrecipe_t
{
    // Nominal brick size including the joint, the joint's width, and the shift of each course
    // against the one above.
    int32_t bw, bh, gap, offset;
    blockpaint_t paint;
    // Height of the brick face over the joint, handed to LayoutField.
    int32_t relief;
};

// The common brick recipe: layout, paint, relief, joint shadow, speckles. The layout is filled for
// the caller, who can use it afterwards to tell bricks from joints.
void BrickWall(MkCanvas &c, const brickrecipe_t &r, uint32_t seed, layout_t &l)
{
    LayoutBricks(l, r.bw, r.bh, r.gap, r.offset);
    PaintBlocks(c, l, r.paint, seed);
    field_t f;
    // Bevel 2: the outermost pixels of a brick stand at half the relief.
    LayoutField(l, f, 2, r.relief);
    Emboss(c, f, 14, 4);
    JointShadow(c, l, 26);
    CanvasSpeckle(c, seed + 5, 160, 26);
}

// Plain red brick shared by several recipes: value 120 give or take 18, grain 30, light grey
// joints around 115, and 40 in 256 bricks chipped.
const blockpaint_t redbrick = {{RAMP_RED}, 1, 120, 18, 30, RAMP_GREY, 115, 40};

void BrickRed(MkCanvas &c)
{
    layout_t l;
    BrickWall(c, {16, 8, 2, 8, redbrick, 12}, 101, l);
}

void BrickBrown(MkCanvas &c)
{
    layout_t l;
    blockpaint_t p = {{RAMP_BROWN}, 1, 130, 22, 34, RAMP_GREY, 60, 50};
    // Gap 1 instead of 2 leaves bricks of 15 x 7 with a hairline joint.
    BrickWall(c, {16, 8, 1, 8, p, 10}, 102, l);
}

void BrickGrey(MkCanvas &c)
{
    layout_t l;
    blockpaint_t p = {{RAMP_SLATE, RAMP_GREY}, 2, 128, 16, 30, RAMP_GREY, 70, 40};
    BrickWall(c, {16, 8, 2, 8, p, 12}, 103, l);
}

void BrickTan(MkCanvas &c)
{
    layout_t l;
    blockpaint_t p = {{RAMP_TAN}, 1, 150, 16, 28, RAMP_BROWN, 80, 30};
    BrickWall(c, {16, 8, 2, 8, p, 10}, 104, l);
}

void BrickSooty(MkCanvas &c)
{
    layout_t l;
    blockpaint_t p = {{RAMP_RED, RAMP_BROWN}, 2, 90, 20, 30, RAMP_GREY, 40, 90};
    BrickWall(c, {16, 8, 2, 8, p, 10}, 105, l);
    // Soot rising from below, heavier at the bottom.
    for (int32_t y = 0; y < S; y++)
    {
        for (int32_t x = 0; x < S; x++)
        {
            int32_t n = TileFractal(x, y, S, 4, 4, 3, 555) - 32768;
            // The soot front lies at row 30 and the noise moves it up or down. With n = 0, row 30
            // is untouched and row 63 gets d = 33, so 66 darker; from d = 35 on the limit of 70
            // holds.
            int32_t d = (n / 512) + (y - 20) - 10;
            if (d > 0)
            {
                CanvasAdd(c, x, y, -Clamp(d * 2, 0, 70));
            }
        }
    }
}

void BrickMoss(MkCanvas &c)
{
    layout_t l;
    BrickWall(c, {16, 8, 2, 8, redbrick, 12}, 106, l);
    // Two passes: the first fills the joints, the second creeps over the bricks. The second has
    // the higher threshold, so less of the brick face is covered, and the stronger bias keeps it
    // near the floor.
    Patches(c, 606, 4, 33000, RAMP_GREEN, 70, 200, true, &l);
    Patches(c, 607, 8, 41000, RAMP_GREEN, 80, 250, false, nullptr);
    CanvasSpeckle(c, 608, 100, 30);
}

void BrickMixed(MkCanvas &c)
{
    layout_t l;
    blockpaint_t p = {
        {RAMP_RED, RAMP_BROWN, RAMP_ORANGE, RAMP_RED}, 4, 115, 26, 30, RAMP_TAN, 120, 30};
    BrickWall(c, {16, 8, 2, 8, p, 12}, 107, l);
}

void BrickDamaged(MkCanvas &c)
{
    layout_t l;
    BrickWall(c, {16, 8, 2, 8, redbrick, 12}, 108, l);
    // Two bricks knocked out: a dark hole with the broken brick behind.
    const int32_t holes[2][2] = {{20, 24}, {40, 48}};
    for (const auto &h : holes)
    {
        // The fill wipes out the brick, the noise gives the hole a rough back, and the bevel with
        // negative amounts makes it look deep.
        CanvasFill(c, h[0], h[1], 13, 6, RAMP_BROWN, 30);
        CanvasNoiseRect(c, h[0], h[1], 13, 6, 909, 32, 32, 2, 30);
        CanvasBevel(c, h[0], h[1], 13, 6, 1, -30, -40);
    }
    // Drawn after the holes so that a crack can run on across them.
    Crack(c, 8, 0, 22, 0, 1, 910);
    Crack(c, 50, 30, 16, 0, 1, 911);
    Crack(c, 30, 10, 12, 1, 0, 912);
}

void BrickLarge(MkCanvas &c)
{
    layout_t l;
    blockpaint_t p = {{RAMP_TAN, RAMP_SLATE}, 2, 130, 14, 26, RAMP_GREY, 60, 60};
    // Bricks of 32 x 16 shifted by half: two to a course and four courses.
    BrickWall(c, {32, 16, 2, 16, p, 16}, 109, l);
    CanvasNoise(c, 1091, 8, 8, 3, 20);
}

void BrickRoman(MkCanvas &c)
{
    layout_t l;
    blockpaint_t p = {{RAMP_ORANGE, RAMP_TAN}, 2, 130, 20, 26, RAMP_TAN, 160, 20};
    // The shift of 12 repeats only after eight courses (8 * 12 = 96 = 3 * 32), exactly the eight
    // that fit into 64 rows. The bond therefore carries on from the bottom edge to the top.
    BrickWall(c, {32, 8, 2, 12, p, 10}, 110, l);
}

void BrickPainted(MkCanvas &c)
{
    layout_t l;
    blockpaint_t p = {{RAMP_GREY}, 1, 215, 6, 12, RAMP_GREY, 180, 10};
    BrickWall(c, {16, 8, 1, 8, p, 8}, 111, l);
    // Paint flaking off shows the red brick under it.
    for (int32_t y = 0; y < S; y++)
    {
        for (int32_t x = 0; x < S; x++)
        {
            // One noise value decides between three zones: above 41000 the paint is gone, from
            // 40301 to 41000 its lifted rim catches light, and below that it is untouched.
            int32_t n = TileFractal(x, y, S, 4, 4, 4, 1111);
            if (n > 41000)
            {
                // Bare brick under the paint, the flake's broken edge throwing a shadow.
                int32_t ramp = l.id[y * S + x] >= 0 ? RAMP_BROWN : RAMP_GREY;
                int32_t v = l.id[y * S + x] >= 0 ? 95 : 70;
                v += (TileFractal(x, y, S, 32, 32, 2, 1112) - 32768) / 900;
                // Within the bare part, the first 1200 units past the rim are 45 darker: the
                // shadow of the paint's edge.
                CanvasSet(c, x, y, ramp, n < 42200 ? v - 45 : v);
            }
            else if (n > 40300)
            {
                CanvasAdd(c, x, y, 25);
            }
        }
    }
}

void BrickBanded(MkCanvas &c)
{
    layout_t l;
    BrickWall(c, {16, 8, 2, 8, redbrick, 12}, 112, l);
    // A dressed stone course across the middle.
    CanvasFill(c, 0, 24, S, 14, RAMP_TAN, 160);
    // The band was filled flat just before; noise and bevel then work on stone only. It replaces
    // rows 24..37 of the brickwork, and row 38 becomes its shadow.
    CanvasNoiseRect(c, 0, 24, S, 14, 1121, 16, 16, 3, 26);
    for (int32_t x = 0; x < S; x += 32)
    {
        // Joints at columns 31 and 63 make two stones of the band.
        CanvasFill(c, x + 31, 24, 1, 14, RAMP_GREY, 60);
    }
    CanvasBevel(c, 0, 24, S, 14, 2, 40, 50);
    CanvasFill(c, 0, 38, S, 1, RAMP_GREY, 30);
    CanvasSpeckle(c, 1122, 60, 20);
}

void BrickBlood(MkCanvas &c)
{
    layout_t l;
    blockpaint_t p = {{RAMP_BROWN, RAMP_RED}, 2, 110, 16, 30, RAMP_GREY, 90, 40};
    BrickWall(c, {16, 8, 2, 8, p, 12}, 113, l);
    // A splash and its runs.
    for (int32_t y = 0; y < S; y++)
    {
        for (int32_t x = 0; x < S; x++)
        {
            int32_t dx = x - 30, dy = y - 22;
            int32_t n = TileFractal(x, y, S, 16, 16, 3, 1131) / 256;
            // dy counts double, so the splash is wider than it is tall, and the noise makes its
            // outline ragged: with n from 0 to 255 the limit moves between 90 and 600.
            if (dx * dx + dy * dy * 2 < 90 + n * 2)
            {
                CanvasSet(c, x, y, RAMP_RED, 70 + n / 4);
            }
        }
    }
    // The runs take over the red ramp but keep the brightness of the brick below, raised a little.
    // The loop after this evens them out.
    Drips(c, 22, 40, 28, 30, RAMP_RED, -10, 1132, 45);
    for (int32_t x = 22; x <= 40; x++)
    {
        for (int32_t y = 26; y < S; y++)
        {
            // Pixels that came out too bright for blood drop to 75; darker ones keep the texture
            // of the wall.
            if (CanvasRamp(c, x, y) == RAMP_RED && y > 28 && CanvasValue(c, x, y) > 120)
            {
                CanvasSetValue(c, x, y, 75);
            }
        }
    }
}

void BrickBasket(MkCanvas &c)
{
    layout_t l;
    // Blocks are added by hand here, so the layout has to be cleared first, which the Layout
    // functions otherwise do.
    ClearLayout(l);
    // Pairs of bricks turning a quarter every 16 pixels.
    for (int32_t by = 0; by < S; by += 16)
    {
        for (int32_t bx = 0; bx < S; bx += 16)
        {
            // Chequerboard of 16-pixel squares: even squares hold two lying bricks, odd ones two
            // standing bricks. 64 / 16 is even, so the pattern carries on across the edges.
            if (((bx + by) / 16) % 2 == 0)
            {
                AddBlock(l, bx, by, 16, 8, 2);
                AddBlock(l, bx, by + 8, 16, 8, 2);
            }
            else
            {
                AddBlock(l, bx, by, 8, 16, 2);
                AddBlock(l, bx + 8, by, 8, 16, 2);
            }
        }
    }
    blockpaint_t p = {{RAMP_RED, RAMP_BROWN}, 2, 120, 18, 28, RAMP_GREY, 100, 20};
    PaintBlocks(c, l, p, 114);
    field_t f;
    LayoutField(l, f, 2, 12);
    Emboss(c, f, 14, 4);
    JointShadow(c, l, 24);
}

void BrickTimber(MkCanvas &c)
{
    layout_t l;
    BrickWall(c, {16, 8, 2, 8, redbrick, 12}, 115, l);
    // A heavy beam across the top with pegs.
    CanvasFill(c, 0, 0, S, 14, RAMP_BROWN, 90);
    // The beam's fill hides the bricks in rows 0..13. The grain and bevel have to follow it
    // because they only add to the values; rows 14 and 15 are the shadow below.
    WoodGrain(c, 0, 0, S, 14, false, 30, 1151);
    CanvasBevel(c, 0, 0, S, 14, 2, 30, 50);
    CanvasFill(c, 0, 14, S, 2, RAMP_GREY, 25);
    for (int32_t x = 10; x < S; x += 32)
    {
        CanvasDisc(c, x, 7, 2, RAMP_BROWN, 60, 50);
    }
}

void BrickGlazed(MkCanvas &c)
{
    layout_t l;
    blockpaint_t p = {{RAMP_STEEL, RAMP_TEAL}, 2, 130, 14, 12, RAMP_GREY, 150, 15};
    BrickWall(c, {16, 8, 2, 8, p, 14}, 116, l);
    // Glaze catches the light along the top of every brick.
    for (int32_t p2 = 0; p2 < S * S; p2++)
    {
        // The second row of each brick, short of both ends: for a brick 14 wide u runs from 2 to
        // 10. Going by the layout keeps the highlights on the shifted courses too.
        if (l.id[p2] >= 0 && l.v[p2] == 1 && l.u[p2] > 1 && l.u[p2] < l.w[p2] - 3)
        {
            CanvasAdd(c, p2 % S, p2 / S, 45);
        }
    }
}

// The common recipe for cut stone. heights needs `courses` entries that add up to 64. As with
// BrickWall, the layout comes back to the caller.
void Ashlar(MkCanvas &c, const int32_t *heights, int32_t courses, int32_t minw, int32_t maxw,
            const blockpaint_t &p, uint32_t seed, layout_t &l)
{
    LayoutCourses(l, heights, courses, minw, maxw, 2, seed);
    PaintBlocks(c, l, p, seed);
    // A broad mottling that ignores the joints ties the separately coloured stones together.
    CanvasNoise(c, seed + 1, 4, 4, 4, 24);
    field_t f;
    // Bevel 3 gives stones a softer shoulder than bricks: heights 4, 9, 14.
    LayoutField(l, f, 3, 14);
    Emboss(c, f, 12, 3);
    JointShadow(c, l, 20);
    CanvasSpeckle(c, seed + 2, 220, 24);
}

void StoneGrey(MkCanvas &c)
{
    layout_t l;
    const int32_t h[] = {16, 12, 20, 16};
    blockpaint_t p = {{RAMP_GREY}, 1, 140, 18, 34, RAMP_GREY, 50, 70};
    Ashlar(c, h, 4, 14, 30, p, 201, l);
}

void StoneSand(MkCanvas &c)
{
    layout_t l;
    const int32_t h[] = {12, 20, 12, 20};
    blockpaint_t p = {{RAMP_TAN}, 1, 150, 16, 30, RAMP_BROWN, 70, 60};
    Ashlar(c, h, 4, 16, 34, p, 202, l);
    // Soft horizontal bedding lines of sandstone.
    for (int32_t y = 0; y < S; y++)
    {
        // x is fixed at 0, so the whole row shares one value. Only results of 13 and more draw a
        // line, which leaves a few thin beds.
        int32_t n = TileNoise(0, y, S, 1, 16, 2021) / 4096;
        if (n > 12)
        {
            CanvasAddRect(c, 0, y, S, 1, -10);
        }
    }
}

void StoneSlate(MkCanvas &c)
{
    layout_t l;
    const int32_t h[] = {8, 8, 16, 8, 8, 16};
    blockpaint_t p = {{RAMP_SLATE}, 1, 120, 20, 28, RAMP_GREY, 30, 60};
    Ashlar(c, h, 6, 12, 28, p, 203, l);
}

// Irregular stones from cellular noise. p.chips must be 0 here, because LayoutCells records no
// position inside a block. The heights come straight from LayoutCells.
void RubbleWall(MkCanvas &c, int32_t cells, const blockpaint_t &p, uint32_t seed, layout_t &l)
{
    field_t f;
    LayoutCells(l, f, cells, 80, 1, 3, 18, seed);
    PaintBlocks(c, l, p, seed);
    Emboss(c, f, 10, 3);
    CanvasSpeckle(c, seed + 1, 200, 24);
}

void StoneRubble(MkCanvas &c)
{
    layout_t l;
    blockpaint_t p = {{RAMP_GREY, RAMP_SLATE}, 2, 140, 26, 30, RAMP_GREY, 40, 0};
    // 5 x 5 cells, so about 25 stones.
    RubbleWall(c, 5, p, 204, l);
}

void StoneField(MkCanvas &c)
{
    layout_t l;
    blockpaint_t p = {{RAMP_BROWN, RAMP_TAN, RAMP_OLIVE}, 3, 130, 26, 30, RAMP_BROWN, 40, 0};
    // Fewer cells than StoneRubble, hence larger stones.
    RubbleWall(c, 4, p, 205, l);
}

void StoneMossy(MkCanvas &c)
{
    layout_t l;
    blockpaint_t p = {{RAMP_SLATE, RAMP_GREY}, 2, 125, 22, 30, RAMP_GREY, 35, 0};
    RubbleWall(c, 5, p, 206, l);
    // Moss fills the seams first, denser toward the floor. The second pass may cover stone faces,
    // but its high threshold keeps it to scattered spots.
    Patches(c, 2061, 4, 30000, RAMP_GREEN, 75, 120, true, &l);
    Patches(c, 2062, 8, 41000, RAMP_OLIVE, 90, 0, false, nullptr);
}

void StoneCobble(MkCanvas &c)
{
    layout_t l;
    blockpaint_t p = {{RAMP_GREY, RAMP_TAN, RAMP_SLATE}, 3, 145, 24, 20, RAMP_GREY, 30, 0};
    field_t f;
    // 8 x 8 cells with less jitter give small, fairly even cobbles about 8 pixels apart.
    LayoutCells(l, f, 8, 60, 1, 2, 14, 207);
    PaintBlocks(c, l, p, 207);
    Emboss(c, f, 12, 4);
}

void StoneBlocks(MkCanvas &c)
{
    layout_t l;
    blockpaint_t p = {{RAMP_GREY}, 1, 130, 16, 28, RAMP_GREY, 45, 80};
    // Two courses of two blocks each, the lower one shifted by half a block.
    LayoutBricks(l, 32, 32, 2, 16);
    PaintBlocks(c, l, p, 208);
    CanvasNoise(c, 2081, 4, 4, 4, 30);
    field_t f;
    LayoutField(l, f, 4, 16);
    Emboss(c, f, 10, 2);
    JointShadow(c, l, 20);
    Crack(c, 12, 36, 14, 1, 0, 2082);
    CanvasSpeckle(c, 2083, 260, 26);
}

void StoneFramed(MkCanvas &c)
{
    CanvasFill(c, 0, 0, S, S, RAMP_TAN, 140);
    CanvasNoise(c, 209, 8, 8, 4, 30);
    // A moulded frame: outer raised border, sunk field, inner raised panel.
    CanvasBevel(c, 0, 0, S, S, 3, 40, 50);
    // Alternating signs make the steps: raised border, sunk field, raised panel. Each bevel starts
    // further in, so they do not overlap.
    CanvasBevel(c, 6, 6, S - 12, S - 12, 2, -40, -40);
    CanvasBevel(c, 12, 12, S - 24, S - 24, 2, 40, 50);
    CanvasAddRect(c, 14, 14, S - 28, S - 28, -12);
    // A carved diamond in the middle.
    for (int32_t k = 0; k < 10; k++)
    {
        // Four strokes of ten pixels, bright on the left and dark on the right. At k = 0 left and
        // right meet in one pixel, where +40 and -40 cancel out.
        CanvasAdd(c, 32 - k, 22 + k, 40);
        CanvasAdd(c, 32 + k, 22 + k, -40);
        CanvasAdd(c, 32 - k, 42 - k, 40);
        CanvasAdd(c, 32 + k, 42 - k, -40);
    }
    CanvasSpeckle(c, 2091, 200, 22);
}

void StoneFlag(MkCanvas &c)
{
    layout_t l;
    const int32_t h[] = {32, 32};
    blockpaint_t p = {{RAMP_SLATE, RAMP_GREY}, 2, 120, 14, 24, RAMP_GREY, 40, 30};
    Ashlar(c, h, 2, 24, 40, p, 210, l);
    Crack(c, 20, 2, 26, 0, 1, 2101);
    Crack(c, 44, 34, 20, 0, 1, 2102);
    // The two long cracks go down, this one across; where they meet, the darkening adds up.
    Crack(c, 2, 48, 20, 1, 0, 2103);
}

void StonePillar(MkCanvas &c)
{
    CanvasFill(c, 0, 0, S, S, RAMP_TAN, 150);
    // Flutes: each 8 pixels wide, a concave groove lit on its right.
    for (int32_t x = 0; x < S; x++)
    {
        int32_t i = x % 8;
        // Across a flute: column 0 is -40, columns 1 and 2 are -20, 3 to 5 are +10, and 6 and 7
        // are +30.
        int32_t shade = i == 0 ? -40 : (i < 3 ? -20 : (i < 6 ? 10 : 30));
        for (int32_t y = 0; y < S; y++)
        {
            CanvasAdd(c, x, y, shade);
        }
    }
    CanvasNoise(c, 211, 4, 16, 3, 26);
    // Capital band at the top.
    CanvasFill(c, 0, 0, S, 6, RAMP_TAN, 170);
    // The band's fill has replaced the flutes in rows 0..5, so it must come after them; the dark
    // row below sets it off from the shaft.
    CanvasBevel(c, 0, 0, S, 6, 1, 40, 60);
    CanvasFill(c, 0, 6, S, 1, RAMP_BROWN, 30);
    CanvasSpeckle(c, 2111, 160, 20);
}

void StoneCave(MkCanvas &c)
{
    CanvasFill(c, 0, 0, S, S, RAMP_BROWN, 130);
    CanvasNoise(c, 2121, 4, 4, 3, 30);
    field_t f;
    for (int32_t y = 0; y < S; y++)
    {
        for (int32_t x = 0; x < S; x++)
        {
            // Ridged noise: sharp crevices between rounded bulges of rock.
            int32_t n = TileFractal(x, y, S, 4, 4, 4, 212) - 32768;
            int32_t ridge = 255 - (n < 0 ? -n : n) / 64;
            // ridge folds sharply where the noise passes through its middle: 255 there, 127 at n =
            // 8192 or -8192. The finer noise roughens the surface between. Every pixel is
            // assigned, so the field needs no clearing.
            At(f, x, y) = ridge + TileFractal(x, y, S, 16, 16, 2, 2123) / 1024;
        }
    }
    Emboss(c, f, 8, 3);
    // The occlusion term lifts the whole picture, by 47 at a height of 255, and this takes the
    // brightness back down.
    CanvasAddRect(c, 0, 0, S, S, -75);
    CanvasSpeckle(c, 2122, 300, 28);
}

void StoneLava(MkCanvas &c)
{
    layout_t l;
    field_t f;
    LayoutCells(l, f, 5, 90, 1, 3, 18, 213);
    blockpaint_t p = {{RAMP_GREY, RAMP_BROWN}, 2, 60, 14, 30, RAMP_FIRE, 150, 0};
    PaintBlocks(c, l, p, 213);
    Emboss(c, f, 10, 2);
    // The cracks glow: hotter in the middle of the seams.
    for (int32_t y = 0; y < S; y++)
    {
        for (int32_t x = 0; x < S; x++)
        {
            if (l.id[y * S + x] < 0)
            {
                // Runs after Emboss on purpose: setting the value here replaces the relief
                // shading, so the seams glow instead of being lit like stone. For 16-bit noise the
                // value lies between 60 and 187.
                int32_t n = TileNoise(x, y, S, 8, 8, 2131) / 512;
                CanvasSet(c, x, y, RAMP_FIRE, 60 + n);
            }
            else if (l.id[Wrap(y + 1) * S + x] < 0 || l.id[y * S + Wrap(x + 1)] < 0 ||
                     l.id[Wrap(y - 1) * S + x] < 0 || l.id[y * S + Wrap(x - 1)] < 0)
            {
                // Stone next to a seam on any of its four sides glows dull red. The wrapped
                // neighbours carry this rim across the texture's edges.
                CanvasSet(c, x, y, RAMP_RED, 90);
            }
        }
    }
}

void StoneCrystal(MkCanvas &c)
{
    layout_t l;
    field_t f;
    LayoutCells(l, f, 6, 100, 1, 2, 10, 214);
    // Purple is listed twice, so on average two crystals in three are purple and one blue.
    blockpaint_t p = {{RAMP_PURPLE, RAMP_PURPLE, RAMP_BLUE}, 3, 120, 40, 16, RAMP_PURPLE, 20, 0};
    PaintBlocks(c, l, p, 214);
    // Facets: every cell lit as a flat plane tilted its own way.
    for (int32_t y = 0; y < S; y++)
    {
        for (int32_t x = 0; x < S; x++)
        {
            int32_t id = l.id[y * S + x];
            if (id < 0)
            {
                continue;
            }
            // Hashing the id gives all pixels of a crystal the same tilt.
            uint32_t h = MkHash(id, 3, 2141);
            int32_t gx = static_cast<int32_t>(h % 7) - 3;
            int32_t gy = static_cast<int32_t>((h >> 4) % 7) - 3;
            // gx and gy are slopes from -3 to 3. The position is taken within a 16-pixel square,
            // which bounds the change at 180 either way and adds breaks like extra facets to
            // larger crystals.
            CanvasAdd(c, x, y, (gx * (x % 16) + gy * (y % 16)) * 2);
        }
    }
    // No occlusion: the relief shows at the edges only and the facets keep their brightness.
    Emboss(c, f, 16, 0);
    CanvasSpeckle(c, 2142, 40, 90);
}

void Marble(MkCanvas &c, int32_t ramp, int32_t value, int32_t veinramp, uint32_t seed)
{
    CanvasFill(c, 0, 0, S, S, ramp, value);
    // Veins: lines where a diagonal ramp bent by fractal noise crosses a multiple of its
    // period, found as a change of band between a pixel and its right or lower neighbour.
    auto band = [&](int32_t x, int32_t y, int32_t k)
    {
        // k selects the set of veins: 0 for the main ones, 1 for the thin ones, each with its own
        // noise.
        int32_t n = TileFractal(x, y, S, 4, 4, 5, seed + static_cast<uint32_t>(k)) - 32768;
        // Main bands are 32 units of x + 2 * y wide, thin ones 64 units of 2 * x + 3 * y. Going 64
        // pixels across or down passes a whole number of bands in both sets (2 and 4, 2 and 3), so
        // the veins can meet at the edges.
        int32_t f = k == 0 ? (x + 2 * y) * 16 + n / 56 : (2 * x + 3 * y) * 16 + n / 40;
        // The offset keeps the sum positive. Division rounds toward zero, so without it the band
        // around 0 would be twice as wide.
        return (f + 65536) / (k == 0 ? 512 : 1024);
    };
    for (int32_t y = 0; y < S; y++)
    {
        for (int32_t x = 0; x < S; x++)
        {
            int32_t b0 = band(x, y, 0), b1 = band(x, y, 1);
            // Comparing with two neighbours keeps the line about one pixel thick whichever way it
            // runs.
            bool main = b0 != band(x + 1, y, 0) || b0 != band(x, y + 1, 0);
            bool thin = b1 != band(x + 1, y, 1) || b1 != band(x, y + 1, 1);
            if (main)
            {
                CanvasSet(c, x, y, veinramp, value - 70);
                // A soft shadow below and to the right. If that pixel is itself part of a main
                // vein, its own turn later sets it afresh.
                CanvasAdd(c, x + 1, y + 1, -15);
            }
            else if (thin)
            {
                CanvasAdd(c, x, y, -35);
            }
            // Applied to veins and ground alike, so both share the same clouding.
            CanvasAdd(c, x, y, (TileFractal(x, y, S, 2, 2, 4, seed + 2) - 32768) / 1400);
        }
    }
    // Polished slabs: fine joints and a sheen.
    layout_t l;
    // Four slabs of 31 x 31 with joints in columns and rows 31 and 63.
    LayoutGrid(l, 2, 2, 1, 0, 0);
    for (int32_t p = 0; p < S * S; p++)
    {
        if (l.id[p] < 0)
        {
            CanvasSet(c, p % S, p / S, RAMP_GREY, 60);
        }
        else if (l.u[p] + l.v[p] < 6)
        {
            // A small triangle in the top left corner of each slab catches the light.
            CanvasAdd(c, p % S, p / S, 18);
        }
    }
}

void MarbleWhite(MkCanvas &c)
{
    Marble(c, RAMP_GREY, 210, RAMP_SLATE, 215);
}

void MarbleGreen(MkCanvas &c)
{
    Marble(c, RAMP_GREEN, 90, RAMP_GREY, 216);
    CanvasNoise(c, 2161, 16, 16, 2, 20);
}

void Granite(MkCanvas &c)
{
    CanvasFill(c, 0, 0, S, S, RAMP_GREY, 70);
    CanvasNoise(c, 217, 16, 16, 2, 30);
    MkRng rng = MkSeed(2171);
    for (int32_t k = 0; k < 500; k++)
    {
        int32_t x = MkRange(rng, 0, S - 1), y = MkRange(rng, 0, S - 1);
        // One fleck in six is red, two are light and three dark.
        int32_t kind = MkRange(rng, 0, 5);
        if (kind == 0)
        {
            CanvasSet(c, x, y, RAMP_RED, 100);
        }
        else if (kind < 3)
        {
            CanvasSet(c, x, y, RAMP_GREY, 170);
        }
        else
        {
            CanvasSet(c, x, y, RAMP_GREY, 25);
        }
    }
    layout_t l;
    // The slabs are laid after the flecks so that no fleck breaks a joint. The blocks are 31 x 15
    // and shifted by half from course to course.
    LayoutBricks(l, 32, 16, 1, 16);
    for (int32_t p = 0; p < S * S; p++)
    {
        if (l.id[p] < 0)
        {
            CanvasSet(c, p % S, p / S, RAMP_GREY, 15);
        }
        else if (l.v[p] == 0)
        {
            // The top row of each slab is its polished edge.
            CanvasAdd(c, p % S, p / S, 40);
        }
    }
}

void StoneRunes(MkCanvas &c)
{
    layout_t l;
    const int32_t h[] = {16, 32, 16};
    blockpaint_t p = {{RAMP_SLATE}, 1, 100, 12, 28, RAMP_GREY, 30, 40};
    Ashlar(c, h, 3, 20, 34, p, 218, l);
    // A band of carved signs that glow.
    const char *signs[4] = {"#.#.#"
                            ".###."
                            "..#.."
                            ".###."
                            "#.#.#"
                            "..#.."
                            "..#..",
                            "#####"
                            "#...#"
                            "#.#.#"
                            "#.#.#"
                            "#...#"
                            "#####"
                            ".....",
                            "..#.."
                            ".#.#."
                            "#...#"
                            ".#.#."
                            "..#.."
                            ".#.#."
                            "#...#",
                            "#...."
                            "##..."
                            "#.#.."
                            "#..#."
                            "#...#"
                            "#####"
                            "....."};
    for (int32_t k = 0; k < 4; k++)
    {
        // One sign every 16 pixels. Rows 28..34 lie within the middle course, which covers rows
        // 16..47.
        int32_t x0 = 4 + k * 16, y0 = 28;
        for (int32_t j = 0; j < 7; j++)
        {
            for (int32_t i = 0; i < 5; i++)
            {
                if (signs[k][j * 5 + i] == '#')
                {
                    // Strings are read as in Glyph, five characters to a row. The darkening falls
                    // on the pixel below right; if that one belongs to the sign it is set afresh
                    // later, so only the outline keeps the shadow.
                    CanvasSet(c, x0 + i, y0 + j, RAMP_TEAL, 210);
                    CanvasAdd(c, x0 + i + 1, y0 + j + 1, -30);
                }
            }
        }
    }
}

void StoneSlime(MkCanvas &c)
{
    layout_t l;
    const int32_t h[] = {16, 16, 16, 16};
    blockpaint_t p = {{RAMP_SLATE, RAMP_GREY}, 2, 80, 12, 26, RAMP_GREY, 20, 50};
    Ashlar(c, h, 4, 16, 30, p, 219, l);
    // Slime seeps out of the joints and runs down.
    for (int32_t y = 0; y < S; y += 16)
    {
        // Starts in the joint rows: courses are 16 high with gap 2, so rows 14 and 15 of each are
        // joint. Adding y to the seed gives every joint different runs. The negative amount
        // brightens the slime.
        Drips(c, 0, S - 1, y + 14, 12, RAMP_GREEN, -40, 2191 + static_cast<uint32_t>(y), 70);
    }
    for (int32_t p2 = 0; p2 < S * S; p2++)
    {
        if (c.ramp[p2] == RAMP_GREEN && c.value[p2] < 70)
        {
            // Runs over dark joints would be nearly black. They are raised to 70..101, and the low
            // five bits keep some of the variation.
            c.value[p2] = 70 + (c.value[p2] & 31);
        }
    }
    // A wet sheen.
    CanvasNoise(c, 2192, 2, 8, 3, 24);
}

// Boards for Planks. The first `planks` widths count and have to add up to 64; each includes one
// pixel of joint. cut also decides whether there are nails.
struct plankrecipe_t
{
    int32_t widths[8];
    int32_t planks;
    int32_t ramp;
    int32_t value;
    int32_t vary;
    bool cut;
};

// The common recipe for upright boards: layout, paint, grain, relief, knots, nails. The layout is
// left for callers that recolour single boards or gaps.
void Planks(MkCanvas &c, const plankrecipe_t &r, uint32_t seed, layout_t &l)
{
    LayoutPlanks(l, r.widths, r.planks, 1, seed, r.cut);
    // Nearly black joints and no chipped corners; the grain inside the blocks is low because
    // WoodGrain supplies the texture.
    blockpaint_t p = {{r.ramp}, 1, r.value, r.vary, 10, RAMP_GREY, 18, 0};
    PaintBlocks(c, l, p, seed);
    WoodGrain(c, 0, 0, S, S, true, 30, seed + 1);
    field_t f;
    // Bevel 1 keeps the boards flat with a sharp edge, also for boards a few pixels wide.
    LayoutField(l, f, 1, 8);
    Emboss(c, f, 14, 2);
    // A separate seed for the knots, so that the board layout does not depend on them.
    MkRng rng = MkSeed(seed + 2);
    for (int32_t k = 0; k < 3; k++)
    {
        Knot(c, MkRange(rng, 0, S - 1), MkRange(rng, 0, S - 1), 2, true);
    }
    // Nails at the cuts.
    for (int32_t p2 = 0; p2 < S * S; p2++)
    {
        // Two nails in the third row below each cut, the same distance from both sides: for a
        // board of 15 pixels u is 2 and 12.
        if (l.id[p2] >= 0 && l.v[p2] == 2 && (l.u[p2] == 2 || l.u[p2] == l.w[p2] - 3) && r.cut)
        {
            CanvasSet(c, p2 % S, p2 / S, RAMP_GREY, 40);
        }
    }
}

void WoodLight(MkCanvas &c)
{
    layout_t l;
    Planks(c, {{16, 16, 16, 16}, 4, RAMP_BROWN, 160, 16, true}, 301, l);
}

void WoodDark(MkCanvas &c)
{
    layout_t l;
    Planks(c, {{8, 12, 8, 12, 8, 16}, 6, RAMP_BROWN, 90, 14, true}, 302, l);
}

void WoodHorizontal(MkCanvas &c)
{
    // Boards laid across: draw upright then turn the picture a quarter.
    MkCanvas t = CanvasMake(S, S, RAMP_BROWN, 0);
    layout_t l;
    // Painted into a canvas of its own, because turning the picture in place would overwrite
    // pixels still to be read.
    Planks(t, {{8, 8, 8, 8, 8, 8, 8, 8}, 8, RAMP_BROWN, 130, 24, true}, 303, l);
    for (int32_t y = 0; y < S; y++)
    {
        for (int32_t x = 0; x < S; x++)
        {
            // Transposed: a mirror across the diagonal keeps the light at the top left.
            CanvasSet(c, x, y, CanvasRamp(t, y, x), CanvasValue(t, y, x));
        }
    }
}

void WoodPanel(MkCanvas &c)
{
    CanvasFill(c, 0, 0, S, S, RAMP_BROWN, 100);
    WoodGrain(c, 0, 0, S, S, true, 24, 304);
    // Two raised panels in a frame of rails and stiles.
    for (int32_t k = 0; k < 2; k++)
    {
        // Panels at x = 6 and 38. Each is a sunk edge of 20 x 52, inside it a raised one of 16 x
        // 48, and a slightly lighter face of 12 x 44.
        int32_t x = 6 + k * 32;
        CanvasBevel(c, x, 6, 20, 52, 2, -30, -30);
        CanvasBevel(c, x + 2, 8, 16, 48, 2, 34, 40);
        CanvasAddRect(c, x + 4, 10, 12, 44, 10);
    }
    CanvasFill(c, 0, 0, S, 1, RAMP_BROWN, 50);
    CanvasSpeckle(c, 3041, 60, 16);
}

void WoodCrate(MkCanvas &c)
{
    CanvasFill(c, 0, 0, S, S, RAMP_BROWN, 140);
    WoodGrain(c, 0, 0, S, S, false, 26, 305);
    // Boards behind the frame.
    for (int32_t y = 0; y < S; y += 16)
    {
        // Seams at rows 15, 31, 47 and 63; the frame drawn next covers the last one.
        CanvasFill(c, 0, y + 15, S, 1, RAMP_BROWN, 50);
    }
    // Frame and diagonal brace.
    CanvasFill(c, 0, 0, S, 6, RAMP_BROWN, 150);
    CanvasFill(c, 0, 58, S, 6, RAMP_BROWN, 150);
    CanvasFill(c, 0, 0, 6, S, RAMP_BROWN, 150);
    CanvasFill(c, 58, 0, 6, S, RAMP_BROWN, 150);
    for (int32_t k = 0; k < S; k++)
    {
        for (int32_t w = -3; w <= 3; w++)
        {
            // Seven pixels wide, with a light edge on one side and a dark one on the other. x runs
            // from -3 to 66, so the ends reach past the canvas columns.
            CanvasSet(c, k + w, k, RAMP_BROWN, 150 + (w == -3 ? 30 : (w == 3 ? -40 : 0)));
        }
    }
    WoodGrain(c, 0, 0, S, 6, false, 20, 3051);
    // The bevels come after the brace, so the frame's edges stay visible where the brace runs into
    // the corners.
    CanvasBevel(c, 0, 0, S, 6, 1, 40, 40);
    CanvasBevel(c, 0, 58, S, 6, 1, 40, 40);
    CanvasBevel(c, 0, 0, 6, S, 1, 40, 40);
    CanvasBevel(c, 58, 0, 6, S, 1, 40, 40);
    // Nails at the corners.
    const int32_t nails[4][2] = {{2, 2}, {60, 2}, {2, 60}, {60, 60}};
    for (const auto &n : nails)
    {
        CanvasRivet(c, n[0], n[1], RAMP_GREY, 110);
    }
    CanvasSpeckle(c, 3052, 80, 20);
}

void WoodLogs(MkCanvas &c)
{
    for (int32_t y = 0; y < S; y += 16)
    {
        HPipe(c, y, 14, RAMP_BROWN, 15, 150);
        // Replaces the contact shadow that HPipe has just added to row y + 14.
        CanvasFill(c, 0, y + 14, S, 2, RAMP_GREY, 8);
        // Chinking between the logs.
        CanvasFill(c, 0, y + 15, S, 1, RAMP_TAN, 70);
    }
    // Bark: dark furrows along the logs.
    for (int32_t y = 0; y < S; y++)
    {
        for (int32_t x = 0; x < S; x++)
        {
            int32_t n = TileFractal(x, y, S, 8, 32, 2, 306);
            // The row test keeps the furrows on the logs and off the chinking. The noise has few
            // cells across and many down, which makes the furrows long and level.
            if (n > 40000 && (y % 16) < 14)
            {
                CanvasAdd(c, x, y, -35);
            }
        }
    }
    CanvasSpeckle(c, 3061, 300, 30);
}

void WoodBanded(MkCanvas &c)
{
    layout_t l;
    // Uncut boards: the iron bands hold them, so Planks sets no nails.
    Planks(c, {{16, 16, 16, 16}, 4, RAMP_BROWN, 110, 18, false}, 307, l);
    for (int32_t y : {8, 44})
    {
        // Each band is filled, roughened, bevelled and riveted in that order; the row below it
        // becomes its shadow.
        CanvasFill(c, 0, y, S, 8, RAMP_GREY, 80);
        CanvasNoiseRect(c, 0, y, S, 8, 3071, 16, 4, 3, 26);
        CanvasBevel(c, 0, y, S, 8, 1, 50, 50);
        CanvasFill(c, 0, y + 8, S, 1, RAMP_BROWN, 20);
        for (int32_t x = 6; x < S; x += 16)
        {
            CanvasRivet(c, x, y + 3, RAMP_GREY, 110);
        }
    }
    // Last, so that rust can spread from the iron on to the wood.
    Patches(c, 3072, 8, 43000, RAMP_ORANGE, 70, 0, false, nullptr);
}

void WoodWeathered(MkCanvas &c)
{
    layout_t l;
    Planks(c, {{12, 10, 14, 8, 12, 8}, 6, RAMP_GREY, 140, 16, true}, 308, l);
    // A second, stronger pass with another seed on top of the one in Planks deepens the grain.
    WoodGrain(c, 0, 0, S, S, true, 40, 3081);
    // Some boards keep a trace of their brown.
    for (int32_t p = 0; p < S * S; p++)
    {
        // One hash bit per block decides, so about half of them turn tan. The boards are cut, and
        // the two pieces of one board are decided separately.
        if (l.id[p] >= 0 && (MkHash(l.id[p], 5, 3082) & 1))
        {
            c.ramp[p] = RAMP_TAN;
            c.value[p] -= 30;
        }
    }
    // Dark gaps between dried boards.
    for (int32_t p = 0; p < S * S; p++)
    {
        if (l.id[p] < 0)
        {
            // Both grain passes have also changed the joints; this sets them back to an even dark.
            c.value[p] = 10;
        }
    }
}

void WoodBooks(MkCanvas &c)
{
    CanvasFill(c, 0, 0, S, S, RAMP_BROWN, 80);
    WoodGrain(c, 0, 0, S, S, false, 20, 309);
    MkRng rng = MkSeed(3091);
    const int32_t ramps[6] = {RAMP_RED, RAMP_BLUE, RAMP_GREEN, RAMP_BROWN, RAMP_OLIVE, RAMP_PURPLE};
    // Two shelves of 28 pixels; each shelf board 4 high.
    for (int32_t shelf = 0; shelf < 2; shelf++)
    {
        int32_t top = shelf * 32;
        // Within 32 rows a shelf has its dark back in rows 2..27 and the board in 28..31. The
        // books are drawn between these two steps.
        CanvasFill(c, 0, top + 2, S, 26, RAMP_BROWN, 25);
        int32_t x = 0;
        while (x < S)
        {
            int32_t w = MkRange(rng, 3, 6);
            // The last book is cut to the width that is left.
            if (x + w > S)
            {
                w = S - x;
            }
            int32_t h = MkRange(rng, 18, 25);
            int32_t ramp = ramps[MkRange(rng, 0, 5)];
            int32_t v = MkRange(rng, 80, 140);
            for (int32_t i = 0; i < w; i++)
            {
                int32_t shade = i == 0 ? 30 : (i == w - 1 ? -40 : 0);
                for (int32_t j = 0; j < h; j++)
                {
                    // Books stand on row 27 of their shelf. With heights of 18 to 25 their tops
                    // lie between rows 3 and 10.
                    CanvasSet(c, x + i, top + 28 - h + j, ramp, v + shade);
                }
            }
            // Gold bands on the spine.
            if (w > 3)
            {
                // Bands three rows below the top and four above the foot. Books three pixels wide
                // have no room between their edges and go without.
                CanvasFill(c, x + 1, top + 28 - h + 3, w - 2, 1, RAMP_GOLD, 170);
                CanvasFill(c, x + 1, top + 28 - 4, w - 2, 1, RAMP_GOLD, 150);
            }
            x += w;
            if (MkRange(rng, 0, 9) == 0)
            {
                // May push x past the edge, which simply ends the shelf.
                x += 2; // a gap
            }
        }
        CanvasFill(c, 0, top + 28, S, 4, RAMP_BROWN, 130);
        CanvasBevel(c, 0, top + 28, S, 4, 1, 40, 40);
        // Shadow of the board above on the back and on the tallest books.
        CanvasAddRect(c, 0, top + 2, S, 2, -30);
    }
}

void WoodPainted(MkCanvas &c)
{
    layout_t l;
    Planks(c, {{16, 16, 16, 16}, 4, RAMP_BROWN, 120, 10, false}, 310, l);
    // Red paint over the boards, worn through where the noise is high.
    for (int32_t y = 0; y < S; y++)
    {
        for (int32_t x = 0; x < S; x++)
        {
            int32_t p = y * S + x;
            int32_t n = TileFractal(x, y, S, 8, 4, 4, 3101);
            // Joints stay unpainted, so the boards remain separate.
            if (l.id[p] >= 0 && n < 40000)
            {
                c.ramp[p] = RAMP_RED;
                // Only the ramp changes and the value drops a little, so the wood grain shows
                // through the paint.
                c.value[p] = c.value[p] - 10;
            }
        }
    }
}

void WoodCarved(MkCanvas &c)
{
    CanvasFill(c, 0, 0, S, S, RAMP_BROWN, 70);
    WoodGrain(c, 0, 0, S, S, true, 20, 311);
    for (int32_t by = 0; by < S; by += 32)
    {
        for (int32_t bx = 0; bx < S; bx += 32)
        {
            // Four tiles of 32 pixels, each a raised square with a sunk one inside and a boss in
            // the middle; the gold disc goes over the brown one.
            CanvasBevel(c, bx + 2, by + 2, 28, 28, 2, 30, 40);
            CanvasBevel(c, bx + 7, by + 7, 18, 18, 2, -30, -40);
            CanvasDisc(c, bx + 16, by + 16, 4, RAMP_BROWN, 90, 50);
            CanvasDisc(c, bx + 16, by + 16, 1, RAMP_GOLD, 160, 40);
        }
    }
    CanvasSpeckle(c, 3111, 80, 16);
}

void WoodBarn(MkCanvas &c)
{
    layout_t l;
    // The 2-pixel strips only space the boards; with the joint taken off they are one pixel wide
    // and end up under the battens.
    Planks(c, {{14, 2, 14, 2, 14, 2, 14, 2}, 8, RAMP_BROWN, 120, 16, false}, 312, l);
    // Battens over the seams.
    for (int32_t x = 14; x < S; x += 16)
    {
        // Covers columns 12..16 of each 16, which hides the strip at 14 and the joints at 13 and
        // 15.
        CanvasFill(c, x - 2, 0, 5, S, RAMP_BROWN, 140);
        WoodGrain(c, x - 2, 0, 5, S, true, 20, 3121);
        // Starts one row above the canvas and ends one below, so that the bevel's end edges lie
        // outside rows 0..63 and the batten seems to run on.
        CanvasBevel(c, x - 2, -1, 5, S + 2, 1, 30, 45);
        CanvasAddRect(c, x + 3, 0, 1, S, -40);
        CanvasRivet(c, x, 10, RAMP_GREY, 90);
        CanvasRivet(c, x, 42, RAMP_GREY, 90);
    }
}

// Values for Plates. cols and rows have to divide 64; rivetstep is the distance between rivets
// along a plate's edge.
struct platerecipe_t
{
    int32_t cols, rows, gap;
    int32_t ramp;
    int32_t value;
    int32_t vary;
    int32_t rivetstep; // 0: none
};

// The common recipe for sheet metal: grid, flat paint, brushed streaks, hard-edged relief, then
// rivets. They go last so that the relief does not shade them.
void Plates(MkCanvas &c, const platerecipe_t &r, uint32_t seed, layout_t &l)
{
    LayoutGrid(l, r.cols, r.rows, r.gap, 0, 0);
    blockpaint_t p = {{r.ramp}, 1, r.value, r.vary, 8, RAMP_GREY, 20, 0};
    PaintBlocks(c, l, p, seed);
    // Brushed: streaks across.
    CanvasNoise(c, seed + 1, 2, 32, 2, 16);
    field_t f;
    LayoutField(l, f, 1, 10);
    Emboss(c, f, 16, 2);
    if (r.rivetstep > 0)
    {
        for (int32_t pnum = 0; pnum < S * S; pnum++)
        {
            if (l.id[pnum] < 0)
            {
                continue;
            }
            int32_t u = l.u[pnum], v = l.v[pnum], w = l.w[pnum], h = l.hgt[pnum];
            // Rivet lines two pixels in from the left and top edge, and at w - 4 and h - 4 on the
            // far sides.
            bool edgeu = u == 2 || u == w - 4;
            bool edgev = v == 2 || v == h - 4;
            // Along a line the rivets start at 2: for a plate 31 wide and step 8 they stand at 2,
            // 10, 18 and 26. Nothing is placed beyond the far rivet line.
            bool onu = (u - 2) % r.rivetstep == 0 && u <= w - 4;
            bool onv = (v - 2) % r.rivetstep == 0 && v <= h - 4;
            // The side columns are stepped by v, the top and bottom rows by u.
            if ((edgeu && onv) || (edgev && onu))
            {
                CanvasRivet(c, pnum % S, pnum / S, r.ramp, r.value);
            }
        }
    }
}

void MetalSteel(MkCanvas &c)
{
    layout_t l;
    Plates(c, {2, 2, 1, RAMP_STEEL, 140, 10, 8}, 401, l);
}

void MetalRusted(MkCanvas &c)
{
    layout_t l;
    Plates(c, {2, 1, 1, RAMP_GREY, 120, 12, 8}, 402, l);
    // Broad orange rust first, then a few darker brown spots where a different noise is very high.
    Patches(c, 4021, 4, 34000, RAMP_ORANGE, 90, 0, false, nullptr);
    Patches(c, 4022, 8, 44000, RAMP_BROWN, 60, 0, false, nullptr);
    // Rust runs down from the rivet lines.
    Drips(c, 0, S - 1, 5, 20, RAMP_ORANGE, 20, 4023, 70);
    CanvasSpeckle(c, 4024, 200, 30);
}

void MetalCorrugated(MkCanvas &c)
{
    CanvasFill(c, 0, 0, S, S, RAMP_GREY, 130);
    for (int32_t x = 0; x < S; x++)
    {
        // One wave every 8 pixels, scaled from 0..255 to -50..50: the darkest column gets 22 - 50
        // = -28, the brightest +50.
        int32_t shade = CylinderShade(x % 8, 8) * 100 / 255 - 50;
        for (int32_t y = 0; y < S; y++)
        {
            CanvasAdd(c, x, y, shade);
        }
    }
    CanvasNoise(c, 403, 4, 4, 3, 20);
    // A seam where two sheets overlap, fixed with screws.
    CanvasFill(c, 0, 40, S, 1, RAMP_GREY, 30);
    CanvasAddRect(c, 0, 41, S, 2, -20);
    for (int32_t x = 3; x < S; x += 8)
    {
        CanvasRivet(c, x, 37, RAMP_GREY, 140);
    }
    Drips(c, 0, S - 1, 43, 16, RAMP_ORANGE, 10, 4031, 40);
}

void MetalTread(MkCanvas &c)
{
    CanvasFill(c, 0, 0, S, S, RAMP_GREY, 120);
    CanvasNoise(c, 404, 4, 4, 3, 20);
    // Raised diamonds in alternating directions.
    for (int32_t by = 0; by < S; by += 8)
    {
        for (int32_t bx = 0; bx < S; bx += 8)
        {
            // Raised bars, alternately turned, each lit on top and shaded below.
            bool flip = ((bx + by) / 8) % 2 == 1;
            for (int32_t k = 0; k < 5; k++)
            {
                // Each bar is five pixels of a diagonal, down to the right or up to the right. It
                // has one pixel per column, so light, body and shadow do not overlap, and it stays
                // inside its 8-pixel cell.
                int32_t x = bx + 1 + k, y = flip ? by + 1 + k : by + 5 - k;
                CanvasAdd(c, x, y - 1, 45);
                CanvasAdd(c, x, y, 30);
                CanvasAdd(c, x, y + 1, -45);
            }
        }
    }
}

void MetalGrate(MkCanvas &c)
{
    // Machinery glimpsed behind a mesh.
    CanvasFill(c, 0, 0, S, S, RAMP_GREY, 20);
    // Dim pipes, at most 70, stay well behind the bars at 140. The mesh has to be drawn after
    // them.
    Pipe(c, 8, 10, RAMP_STEEL, 20, 70);
    Pipe(c, 40, 14, RAMP_GREY, 20, 60);
    for (int32_t y = 0; y < S; y++)
    {
        for (int32_t x = 0; x < S; x++)
        {
            bool bar = (x % 8) == 0 || (y % 8) == 0;
            if (bar)
            {
                // Crossings are brighter than the bars, like welded points.
                int32_t v = (x % 8 == 0 && y % 8 == 0) ? 170 : 140;
                CanvasSet(c, x, y, RAMP_GREY, v);
                // The shadow falls on the opening below right. Where that pixel is a bar, its own
                // turn resets it.
                CanvasAdd(c, x + 1, y + 1, -10);
            }
        }
    }
    // Frame.
    CanvasFill(c, 0, 0, S, 3, RAMP_GREY, 120);
    CanvasBevel(c, 0, 0, S, 3, 1, 40, 40);
}

void MetalBolted(MkCanvas &c)
{
    layout_t l;
    // A single plate with a 2-pixel joint, no variation and no rivets from Plates; the bolts are
    // placed by hand below.
    Plates(c, {1, 1, 2, RAMP_SLATE, 120, 0, 0}, 405, l);
    CanvasBevel(c, 4, 4, 56, 56, 2, -30, -40);
    CanvasBevel(c, 8, 8, 48, 48, 2, 30, 40);
    const int32_t bolts[4][2] = {{4, 4}, {57, 4}, {4, 57}, {57, 57}};
    for (const auto &b : bolts)
    {
        CanvasDisc(c, b[0] + 1, b[1] + 1, 2, RAMP_GREY, 140, 70);
        CanvasSet(c, b[0] + 1, b[1] + 1, RAMP_GREY, 60);
    }
    Patches(c, 4051, 8, 44000, RAMP_ORANGE, 80, 0, false, nullptr);
}

void MetalCopper(MkCanvas &c)
{
    layout_t l;
    Plates(c, {4, 2, 1, RAMP_ORANGE, 120, 16, 0}, 406, l);
    CanvasNoise(c, 4063, 4, 4, 4, 30);
    for (int32_t p = 0; p < S * S; p++)
    {
        // The one centre pixel of each plate: for 15 x 31 that is u = 7, v = 15.
        if (l.id[p] >= 0 && l.u[p] == l.w[p] / 2 && l.v[p] == l.hgt[p] / 2)
        {
            CanvasRivet(c, p % S, p / S, RAMP_ORANGE, 170);
        }
    }
    // Verdigris in the seams.
    Patches(c, 4061, 8, 38000, RAMP_TEAL, 110, 0, true, &l);
    // Less than in the seams: the threshold is 8000 higher for the faces.
    Patches(c, 4062, 8, 46000, RAMP_TEAL, 120, 0, false, nullptr);
}

void MetalGirders(MkCanvas &c)
{
    CanvasFill(c, 0, 0, S, S, RAMP_GREY, 25);
    // Two uprights and a cross brace of I-beams.
    for (int32_t x : {0, 32})
    {
        CanvasFill(c, x, 0, 8, S, RAMP_STEEL, 100);
        // Overshoots the canvas at both ends so that no end edge shows and the upright seems
        // endless.
        CanvasBevel(c, x, -2, 8, S + 4, 1, 40, 50);
        CanvasAddRect(c, x + 3, 0, 2, S, -30);
        for (int32_t y = 4; y < S; y += 8)
        {
            CanvasRivet(c, x + 1, y, RAMP_STEEL, 110);
            CanvasRivet(c, x + 5, y, RAMP_STEEL, 110);
        }
        CanvasAddRect(c, x + 8, 0, 2, S, -15);
    }
    for (int32_t k = 0; k < 24; k++)
    {
        for (int32_t w = 0; w < 5; w++)
        {
            // The braces fill the two spaces of 24 pixels between the uprights at 0 and 32. One
            // descends from row 4, the other rises from row 36; w = 0 is the lit edge and w = 4
            // the shaded one.
            CanvasSet(c, 8 + k, 4 + k + w, RAMP_STEEL, 90 + (w == 0 ? 40 : (w == 4 ? -40 : 0)));
            CanvasSet(c, 40 + k, 28 - k + w + 8, RAMP_STEEL,
                      90 + (w == 0 ? 40 : (w == 4 ? -40 : 0)));
        }
    }
    CanvasNoise(c, 407, 8, 8, 3, 14);
    Patches(c, 4071, 8, 45000, RAMP_ORANGE, 70, 0, false, nullptr);
}

void MetalHazard(MkCanvas &c)
{
    layout_t l;
    Plates(c, {2, 2, 1, RAMP_GREY, 130, 8, 8}, 408, l);
    Hazard(c, 0, 24, S, 14);
    CanvasBevel(c, 0, 24, S, 14, 1, 30, 40);
    CanvasFill(c, 0, 38, S, 1, RAMP_GREY, 30);
    CanvasSpeckle(c, 4081, 120, 30);
}

void MetalPipes(MkCanvas &c)
{
    CanvasFill(c, 0, 0, S, S, RAMP_SLATE, 60);
    CanvasNoise(c, 409, 8, 8, 3, 20);
    // From left to right, each pipe leaves a gap for the contact shadows beside it.
    Pipe(c, 3, 10, RAMP_STEEL, 40, 190);
    Pipe(c, 18, 6, RAMP_ORANGE, 40, 180);
    Pipe(c, 28, 14, RAMP_GREY, 40, 190);
    Pipe(c, 48, 8, RAMP_STEEL, 40, 180);
    // Clamps and a valve wheel.
    for (int32_t y : {10, 46})
    {
        // The clamps are drawn over the pipes and so appear to hold them.
        CanvasFill(c, 0, y, S, 3, RAMP_GREY, 110);
        CanvasBevel(c, 0, y, S, 3, 1, 40, 40);
    }
    CanvasDisc(c, 35, 28, 6, RAMP_RED, 120, 60);
    // Covers the middle of the red disc and leaves a rim two pixels wide; hub and spokes go on top
    // of it.
    CanvasDisc(c, 35, 28, 4, RAMP_GREY, 50, 0);
    CanvasDisc(c, 35, 28, 1, RAMP_RED, 140, 30);
    CanvasLine(c, 31, 28, 39, 28, RAMP_RED, 110);
    CanvasLine(c, 35, 24, 35, 32, RAMP_RED, 110);
}

void MetalTiles(MkCanvas &c)
{
    layout_t l;
    Plates(c, {4, 4, 1, RAMP_BLUE, 100, 24, 0}, 410, l);
    for (int32_t p = 0; p < S * S; p++)
    {
        // One highlight near the top left corner of each 15 x 15 tile.
        if (l.id[p] >= 0 && l.u[p] == 1 && l.v[p] == 1)
        {
            CanvasRivet(c, p % S, p / S, RAMP_BLUE, 150);
        }
    }
}

void MetalWelded(MkCanvas &c)
{
    CanvasFill(c, 0, 0, S, S, RAMP_STEEL, 120);
    CanvasNoise(c, 411, 4, 4, 3, 22);
    // Dents: shallow bowls, lit at the bottom right.
    field_t f;
    // Must be cleared: the dents subtract from the field, and untouched pixels have to be level.
    ClearField(f, 0);
    MkRng rng = MkSeed(4111);
    for (int32_t k = 0; k < 7; k++)
    {
        int32_t cx = MkRange(rng, 0, S - 1), cy = MkRange(rng, 0, S - 1);
        int32_t r = MkRange(rng, 3, 7);
        for (int32_t dy = -r; dy <= r; dy++)
        {
            for (int32_t dx = -r; dx <= r; dx++)
            {
                int32_t d = dx * dx + dy * dy;
                if (d < r * r)
                {
                    // A bowl 3 * r deep in the centre and 0 at the rim: r = 7 gives 21.
                    // Overlapping dents add up, and At carries them over the edges.
                    At(f, cx + dx, cy + dy) -= 3 * (r * r - d) / r;
                }
            }
        }
    }
    // Occlusion 0: a dent shows by its slopes only and its floor is not darkened.
    Emboss(c, f, 10, 0);
    // Short scratches at random angles.
    for (int32_t k = 0; k < 8; k++)
    {
        int32_t x = MkRange(rng, 0, S - 1), y = MkRange(rng, 0, S - 1);
        CanvasAddLine(c, x, y, x + MkRange(rng, -6, 6), y + MkRange(rng, -6, 6), 35);
    }
    // Welded seams: a bumpy bead across and one down, with heat tint beside them.
    for (int32_t x = 0; x < S; x++)
    {
        // A brighter pixel every third column makes the bead look like a row of welding drops.
        int32_t bump = (x % 3 == 0) ? 50 : 20;
        CanvasSet(c, x, 30, RAMP_GREY, 120 + bump);
        CanvasSet(c, x, 31, RAMP_GREY, 90);
        CanvasSet(c, x, 32, RAMP_GREY, 50);
        // Heat tint in rows 29 and 33, on either side of the three-row bead; the multiplication
        // only varies it from column to column.
        CanvasSet(c, x, 29, RAMP_PURPLE, 80 + (x * 7) % 20);
        CanvasSet(c, x, 33, RAMP_ORANGE, 60 + (x * 5) % 20);
    }
    // Starts below the seam that goes across and runs on to row 92. Modulo 64 the rows past the
    // bottom are 0..28, so the bead stops just short of the tinted row 29.
    for (int32_t y = 33; y < S + 29; y++)
    {
        int32_t bump = (y % 3 == 0) ? 50 : 20;
        CanvasSet(c, 20, y, RAMP_GREY, 120 + bump);
        CanvasSet(c, 21, y, RAMP_GREY, 90);
        CanvasSet(c, 22, y, RAMP_GREY, 50);
    }
}

void MetalHatch(MkCanvas &c)
{
    layout_t l;
    Plates(c, {1, 1, 1, RAMP_GREY, 110, 0, 0}, 412, l);
    // A round hatch with a ring of bolts and a wheel.
    CanvasDisc(c, 32, 32, 26, RAMP_GREY, 70, 0);
    // Discs from large to small: each leaves a ring of the one before. The negative last amount
    // makes the inner one look hollow, the positive one domed.
    CanvasDisc(c, 32, 32, 24, RAMP_STEEL, 130, 70);
    CanvasDisc(c, 32, 32, 18, RAMP_STEEL, 110, -60);
    for (int32_t k = 0; k < 12; k++)
    {
        // Twelve bolts at 30 degree steps (fixed offsets, no trigonometry).
        const int32_t pos[12][2] = {{21, 0},    {18, 10},  {10, 18},  {0, 21},
                                    {-10, 18},  {-18, 10}, {-21, 0},  {-18, -10},
                                    {-10, -18}, {0, -21},  {10, -18}, {18, -10}};
        // A radius of about 21 puts the bolts on the ring between the discs of 24 and 18.
        CanvasRivet(c, 32 + pos[k][0], 32 + pos[k][1], RAMP_STEEL, 150);
    }
    CanvasDisc(c, 32, 32, 9, RAMP_RED, 120, 60);
    CanvasDisc(c, 32, 32, 7, RAMP_STEEL, 60, -30);
    CanvasLine(c, 24, 32, 40, 32, RAMP_RED, 120);
    CanvasLine(c, 32, 24, 32, 40, RAMP_RED, 120);
    CanvasDisc(c, 32, 32, 2, RAMP_RED, 140, 40);
}

void MetalGold(MkCanvas &c)
{
    CanvasFill(c, 0, 0, S, S, RAMP_GOLD, 115);
    CanvasNoise(c, 413, 4, 4, 3, 24);
    CanvasNoise(c, 4131, 2, 32, 2, 14);
    CanvasBevel(c, 0, 0, S, S, 3, 40, 60);
    CanvasBevel(c, 8, 8, 48, 48, 2, -40, -40);
    // Embossed scrolls: rings in the corners and a central boss.
    const int32_t corners[4][2] = {{16, 16}, {47, 16}, {16, 47}, {47, 47}};
    for (const auto &k : corners)
    {
        // The positions 16 and 47 mirror each other (16 + 47 = 63).
        CanvasDisc(c, k[0], k[1], 4, RAMP_GOLD, 170, 70);
        CanvasDisc(c, k[0], k[1], 2, RAMP_GOLD, 110, -40);
    }
    CanvasDisc(c, 32, 32, 8, RAMP_GOLD, 160, 90);
    CanvasDisc(c, 32, 32, 4, RAMP_RED, 130, 60);
    CanvasSet(c, 31, 31, RAMP_RED, 230);
}

void TechPanel(MkCanvas &c)
{
    layout_t l;
    Plates(c, {2, 2, 1, RAMP_SLATE, 120, 6, 0}, 501, l);
    CanvasFill(c, 6, 6, 20, 10, RAMP_GREY, 40);
    CanvasBevel(c, 6, 6, 20, 10, 1, -30, -30);
    for (int32_t k = 0; k < 4; k++)
    {
        // Lamps at x = 9, 14, 19 and 24; the third is red.
        Lamp(c, 9 + k * 5, 11, 1, k == 2 ? RAMP_LAMPRED : RAMP_LAMPGREEN, 255);
    }
    Screen(c, 38, 6, 20, 14, RAMP_TEAL, 5011);
    Vent(c, 6, 40, 20, 16, RAMP_GREY, 100);
    CanvasFill(c, 38, 40, 20, 16, RAMP_GOLD, 160);
    CanvasBevel(c, 38, 40, 20, 16, 1, 40, 50);
    for (int32_t k = 0; k < 3; k++)
    {
        // Three dark bars stand for writing on the gold label.
        CanvasFill(c, 41, 43 + k * 4, 14, 2, RAMP_GREY, 40);
    }
}

void TechVent(MkCanvas &c)
{
    layout_t l;
    Plates(c, {1, 1, 1, RAMP_GREY, 110, 0, 0}, 502, l);
    Vent(c, 6, 6, 52, 52, RAMP_GREY, 110);
    // Fan blades behind the slats.
    for (int32_t y = 7; y < 57; y++)
    {
        for (int32_t x = 7; x < 57; x++)
        {
            // Only the dark gaps between the slats are below 40, so the blades appear behind the
            // grille. It therefore has to be drawn first.
            if (CanvasValue(c, x, y) < 40)
            {
                int32_t dx = x - 32, dy = y - 32;
                // Two blades: dx and dy with the same sign pick two opposite quarters, within a
                // radius of about 22 pixels.
                if (dx * dx + dy * dy < 500 && ((dx * dy) > 0))
                {
                    CanvasSetValue(c, x, y, 60);
                }
            }
        }
    }
    for (int32_t y : {3, 58})
    {
        for (int32_t x : {3, 58})
        {
            CanvasRivet(c, x, y, RAMP_GREY, 140);
        }
    }
}

void TechCircuit(MkCanvas &c)
{
    CanvasFill(c, 0, 0, S, S, RAMP_GREEN, 60);
    CanvasNoise(c, 503, 16, 16, 2, 10);
    MkRng rng = MkSeed(5031);
    // Copper traces with right-angled turns.
    for (int32_t k = 0; k < 26; k++)
    {
        // Even coordinates put the starts on a 2-pixel grid, so parallel traces stay at least one
        // pixel apart.
        int32_t x = MkRange(rng, 0, 31) * 2, y = MkRange(rng, 0, 31) * 2;
        // 8 to 28 pixels, always even, so the bend comes halfway.
        int32_t len = MkRange(rng, 4, 14) * 2;
        bool across = MkRange(rng, 0, 1) == 0;
        for (int32_t s = 0; s < len; s++)
        {
            CanvasSet(c, x, y, RAMP_GOLD, 150);
            CanvasAdd(c, x + 1, y + 1, -20);
            if (across)
            {
                x++;
            }
            else
            {
                y++;
            }
            // After this pixel the trace goes on at a right angle, once per trace.
            if (s == len / 2)
            {
                across = !across;
            }
        }
        // A brighter solder point, one step past the last pixel.
        CanvasSet(c, x, y, RAMP_GOLD, 200);
    }
    // Chips.
    for (int32_t k = 0; k < 4; k++)
    {
        // The ranges keep the 12 x 8 body inside the canvas. Chips come after the traces and cover
        // them.
        int32_t x = MkRange(rng, 0, 48), y = MkRange(rng, 0, 50);
        CanvasFill(c, x, y, 12, 8, RAMP_GREY, 40);
        CanvasBevel(c, x, y, 12, 8, 1, 30, 20);
        for (int32_t i = 1; i < 12; i += 2)
        {
            CanvasSet(c, x + i, y - 1, RAMP_GREY, 190);
            CanvasSet(c, x + i, y + 8, RAMP_GREY, 190);
        }
    }
    Lamp(c, 56, 56, 1, RAMP_LAMPRED, 255);
}

void TechConsole(MkCanvas &c)
{
    layout_t l;
    Plates(c, {1, 2, 1, RAMP_STEEL, 110, 8, 0}, 504, l);
    Screen(c, 8, 6, 48, 18, RAMP_GREEN, 5041);
    // Rows of buttons.
    const int32_t ramps[4] = {RAMP_RED, RAMP_GOLD, RAMP_GREEN, RAMP_BLUE};
    for (int32_t j = 0; j < 2; j++)
    {
        for (int32_t i = 0; i < 6; i++)
        {
            int32_t x = 8 + i * 8, y = 38 + j * 8;
            // i + j moves the colours on by one in the second row, so no two buttons above each
            // other match.
            CanvasFill(c, x, y, 6, 5, ramps[(i + j) % 4], 140);
            CanvasBevel(c, x, y, 6, 5, 1, 50, 60);
            CanvasAdd(c, x + 6, y + 5, -30);
        }
    }
    Lamp(c, 54, 56, 1, RAMP_LAMPAMBER, 255);
}

void TechLights(MkCanvas &c)
{
    layout_t l;
    Plates(c, {1, 1, 1, RAMP_GREY, 90, 0, 0}, 505, l);
    // Two frosted light strips.
    for (int32_t x : {10, 38})
    {
        CanvasFill(c, x - 2, 4, 20, 56, RAMP_GREY, 50);
        CanvasBevel(c, x - 2, 4, 20, 56, 1, -20, -30);
        for (int32_t j = 0; j < 52; j++)
        {
            for (int32_t i = 0; i < 16; i++)
            {
                // 150 plus the cylinder profile scaled to 0..100 makes the strip look like a
                // rounded tube.
                int32_t v = 150 + CylinderShade(i, 16) * 100 / 255;
                CanvasSet(c, x + i, 6 + j, RAMP_FIRE, v);
            }
        }
        for (int32_t j = 6; j < 58; j += 8)
        {
            // Thin dividers every 8 rows split the tube into segments.
            CanvasFill(c, x, j, 16, 1, RAMP_GREY, 120);
        }
    }
}

void TechMonitors(MkCanvas &c)
{
    CanvasFill(c, 0, 0, S, S, RAMP_GREY, 50);
    CanvasNoise(c, 506, 8, 8, 2, 10);
    const int32_t ramps[4] = {RAMP_TEAL, RAMP_GREEN, RAMP_BLUE, RAMP_TEAL};
    for (int32_t j = 0; j < 2; j++)
    {
        for (int32_t i = 0; i < 2; i++)
        {
            int32_t x = 2 + i * 32, y = 2 + j * 32;
            CanvasFill(c, x, y, 28, 28, RAMP_GREY, 90);
            CanvasBevel(c, x, y, 28, 28, 2, 40, 50);
            // Seeds 5061 to 5064, so the four screens show different lines.
            Screen(c, x + 4, y + 4, 20, 16, ramps[i + j * 2],
                   5061 + static_cast<uint32_t>(i + j * 2));
            Lamp(c, x + 22, y + 24, 0, (i + j) % 2 ? RAMP_LAMPRED : RAMP_LAMPGREEN, 255);
        }
    }
}

void TechGauges(MkCanvas &c)
{
    layout_t l;
    Plates(c, {2, 1, 1, RAMP_OLIVE, 110, 8, 8}, 507, l);
    // Three dials with needles.
    const int32_t dials[3][3] = {{16, 18, 8}, {46, 18, 8}, {30, 44, 10}};
    // Tips of the needles relative to the centres of the dials, one per dial in the same order.
    const int32_t needles[3][2] = {{5, -4}, {-3, -6}, {6, 3}};
    for (int32_t k = 0; k < 3; k++)
    {
        int32_t x = dials[k][0], y = dials[k][1], r = dials[k][2];
        CanvasDisc(c, x, y, r + 1, RAMP_GREY, 150, 80);
        CanvasDisc(c, x, y, r - 1, RAMP_TAN, 210, 0);
        for (int32_t t = -r + 2; t <= r - 2; t += 3)
        {
            // t * t / (2 * r) approximates the arc with a parabola. For r = 8 the mark at t = 0
            // lies 6 above the centre and the one at t = -6 lies 4 above.
            CanvasSet(c, x + t, y - r + 2 + (t * t) / (2 * r), RAMP_GREY, 40);
        }
        CanvasLine(c, x, y, x + needles[k][0], y + needles[k][1], RAMP_RED, 90);
        CanvasSet(c, x, y, RAMP_GREY, 30);
    }
    Lamp(c, 56, 50, 1, RAMP_LAMPAMBER, 255);
}

void TechServer(MkCanvas &c)
{
    CanvasFill(c, 0, 0, S, S, RAMP_GREY, 30);
    MkRng rng = MkSeed(5081);
    for (int32_t y = 0; y < S; y += 8)
    {
        // Eight units of 8 rows, each 6 high with a dark row above and below.
        CanvasFill(c, 2, y + 1, 60, 6, RAMP_GREY, 70);
        CanvasBevel(c, 2, y + 1, 60, 6, 1, 40, 40);
        for (int32_t x = 6; x < 40; x += 3)
        {
            CanvasFill(c, x, y + 3, 2, 2, RAMP_GREY, 20);
        }
        for (int32_t k = 0; k < 4; k++)
        {
            int32_t r = MkRange(rng, 0, 3);
            // Of four outcomes one is red, one amber and two green.
            int32_t ramp = r == 0 ? RAMP_LAMPRED : (r == 1 ? RAMP_LAMPAMBER : RAMP_LAMPGREEN);
            CanvasSet(c, 44 + k * 4, y + 3, ramp, 255);
            CanvasSet(c, 44 + k * 4, y + 4, ramp, 255);
        }
    }
    // Side rails with holes.
    CanvasFill(c, 0, 0, 2, S, RAMP_STEEL, 110);
    CanvasFill(c, 62, 0, 2, S, RAMP_STEEL, 90);
}

void TechPurple(MkCanvas &c)
{
    layout_t l;
    Plates(c, {2, 4, 1, RAMP_PURPLE, 110, 12, 0}, 509, l);
    // A glowing slot down the middle and angled trim.
    CanvasFill(c, 28, 0, 8, S, RAMP_GREY, 30);
    CanvasFill(c, 30, 0, 4, S, RAMP_MAGENTA, 0);
    for (int32_t y = 0; y < S; y += 16)
    {
        // Rungs at rows 7, 23, 39 and 55 break the glowing slot into pieces of equal length.
        CanvasFill(c, 30, y + 7, 4, 2, RAMP_GREY, 80);
    }
    CanvasBevel(c, 28, -1, 8, S + 2, 1, -30, -30);
    for (int32_t k = 0; k < 8; k++)
    {
        // Two short strokes mirrored about the middle: 4 + k and 59 - k always add up to 63.
        CanvasAdd(c, 4 + k, 4 + k, 40);
        CanvasAdd(c, 59 - k, 4 + k, 40);
    }
}

void TechConduit(MkCanvas &c)
{
    CanvasFill(c, 0, 0, S, S, RAMP_STEEL, 80);
    CanvasNoise(c, 510, 4, 8, 3, 16);
    // A glass tube of energy between two housings.
    CanvasFill(c, 20, 0, 24, S, RAMP_GREY, 40);
    for (int32_t i = 0; i < 18; i++)
    {
        int32_t v = 80 + CylinderShade(i, 18) * 170 / 255;
        for (int32_t y = 0; y < S; y++)
        {
            // x is stretched by three so that the swirl is finer across the tube than along it.
            // For 16-bit noise it varies the value by -16..15.
            int32_t swirl = TileNoise(i * 3, y, S, 4, 8, 5101) / 2048 - 16;
            CanvasSet(c, 23 + i, y, RAMP_TEAL, v + swirl);
        }
    }
    for (int32_t y : {0, 30})
    {
        // The housings come after the tube and hide it where it enters them.
        CanvasFill(c, 18, y, 28, 6, RAMP_STEEL, 120);
        CanvasBevel(c, 18, y, 28, 6, 1, 40, 50);
        CanvasRivet(c, 20, y + 2, RAMP_STEEL, 130);
        CanvasRivet(c, 42, y + 2, RAMP_STEEL, 130);
    }
    Hazard(c, 2, 20, 12, 24);
    Hazard(c, 50, 20, 12, 24);
}

void LabTiles(MkCanvas &c)
{
    layout_t l;
    LayoutGrid(l, 4, 4, 1, 0, 0);
    blockpaint_t p = {{RAMP_GREY}, 1, 220, 6, 6, RAMP_GREY, 120, 0};
    PaintBlocks(c, l, p, 511);
    field_t f;
    LayoutField(l, f, 1, 6);
    Emboss(c, f, 12, 1);
    // A stripe of teal tiles and some grime.
    for (int32_t pix = 0; pix < S * S; pix++)
    {
        // Rows 32..46 are the third row of tiles; row 47 is its joint and keeps its colour through
        // the id test.
        if (l.id[pix] >= 0 && (pix / S) >= 32 && (pix / S) < 47)
        {
            c.ramp[pix] = RAMP_TEAL;
            c.value[pix] -= 60;
        }
    }
    // Grime settles in the joints only, more of it toward the floor.
    Patches(c, 5111, 4, 42000, RAMP_TAN, 120, 100, true, &l);
}

void Concrete(MkCanvas &c)
{
    CanvasFill(c, 0, 0, S, S, RAMP_GREY, 130);
    CanvasNoise(c, 512, 4, 4, 5, 30);
    CanvasSpeckle(c, 5121, 400, 30);
    // Form-work joints and tie holes.
    CanvasFill(c, 0, 31, S, 1, RAMP_GREY, 80);
    // A light row right under the dark one makes the joint look like a small ledge.
    CanvasFill(c, 0, 32, S, 1, RAMP_GREY, 150);
    for (int32_t y : {14, 46})
    {
        for (int32_t x : {14, 46})
        {
            CanvasDisc(c, x, y, 1, RAMP_GREY, 50, -30);
        }
    }
    // Ramp -1: water stains that darken the concrete without colouring it.
    Drips(c, 0, S - 1, 33, 20, -1, 25, 5122, 60);
}

void Plaster(MkCanvas &c)
{
    layout_t l;
    // The brickwork is finished first; the loop then covers it with plaster wherever it is not
    // broken away.
    BrickWall(c, {16, 8, 2, 8, redbrick, 12}, 513, l);
    // Plaster over most of it, broken away in a ragged hole.
    for (int32_t y = 0; y < S; y++)
    {
        for (int32_t x = 0; x < S; x++)
        {
            int32_t n = TileFractal(x, y, S, 4, 4, 5, 5131);
            int32_t dx = x - 36, dy = y - 38;
            // Raises the noise near (36, 38) and lowers it further out: +6000 in the centre, 0 at
            // about 14 pixels, -42000 at 40. In the centre brick shows from n = 31500 on.
            int32_t hole = 6000 - (dx * dx + dy * dy) * 30;
            if (n + hole < 36000)
            {
                int32_t v = 175 + (TileFractal(x, y, S, 16, 16, 2, 5132) - 32768) / 1600;
                CanvasSet(c, x, y, RAMP_TAN, v);
            }
            else if (n + hole < 37500)
            {
                // A narrow darker band is the broken edge between plaster and brick.
                CanvasSet(c, x, y, RAMP_TAN, 110);
            }
        }
    }
    Crack(c, 10, 0, 20, 0, 1, 5133);
    Crack(c, 0, 12, 14, 1, 0, 5134);
}

// --- Exits and elevators ---------------------------------------------------------------

void ExitSign(MkCanvas &c)
{
    layout_t l;
    Plates(c, {2, 2, 1, RAMP_STEEL, 110, 8, 6}, 601, l);
    // A lit box with the word.
    CanvasFill(c, 7, 20, 50, 17, RAMP_GREY, 40);
    CanvasBevel(c, 7, 20, 50, 17, 2, 40, 50);
    CanvasFill(c, 9, 22, 46, 13, RAMP_RED, 30);
    // The word is 23 pixels wide, so columns 21..43 centre it in the red field.
    Text(c, 21, 25, "EXIT", RAMP_FIRE, 140);
    // Glow round the letters.
    for (int32_t y = 22; y < 35; y++)
    {
        for (int32_t x = 9; x < 55; x++)
        {
            // Tests ramps but changes only values, so lit pixels do not spread the glow and the
            // order of the scan does not matter.
            if (CanvasRamp(c, x, y) == RAMP_RED)
            {
                bool near = false;
                for (int32_t k = -1; k <= 1; k++)
                {
                    near = near || CanvasRamp(c, x + k, y) == RAMP_FIRE ||
                           CanvasRamp(c, x, y + k) == RAMP_FIRE;
                }
                if (near)
                {
                    CanvasSetValue(c, x, y, 110);
                }
            }
        }
    }
}

void ExitArrow(MkCanvas &c)
{
    layout_t l;
    const int32_t h[] = {16, 16, 16, 16};
    blockpaint_t p = {{RAMP_GREY}, 1, 120, 14, 30, RAMP_GREY, 45, 60};
    Ashlar(c, h, 4, 14, 28, p, 602, l);
    CanvasFill(c, 6, 14, 52, 32, RAMP_GREY, 40);
    CanvasBevel(c, 6, 14, 52, 32, 2, 40, 50);
    CanvasFill(c, 8, 16, 48, 28, RAMP_GREEN, 30);
    Text(c, 21, 18, "EXIT", RAMP_LAMPGREEN, 255);
    // The arrow occupies rows 31..37, the word rows 18..24, and the guide line goes between them
    // in row 27.
    Text(c, 29, 31, ">", RAMP_LAMPGREEN, 255);
    // Run of lit guide lines.
    CanvasFill(c, 10, 27, 44, 1, RAMP_GREEN, 130);
}

// Backing for the exit switch. Both states must pass the same seed, or the wall would change along
// with the lever.
void SwitchPlate(MkCanvas &c, uint32_t seed)
{
    layout_t l;
    Plates(c, {1, 1, 2, RAMP_STEEL, 110, 0, 0}, seed, l);
    CanvasFill(c, 16, 10, 32, 44, RAMP_GREY, 70);
    CanvasBevel(c, 16, 10, 32, 44, 2, 40, 50);
    for (int32_t y : {12, 49})
    {
        for (int32_t x : {18, 43})
        {
            CanvasRivet(c, x, y, RAMP_GREY, 120);
        }
    }
}

// A lever in a slot, up or down, with a lamp above.
void Lever(MkCanvas &c, bool up, int32_t lampramp)
{
    CanvasFill(c, 29, 22, 6, 26, RAMP_GREY, 15);
    CanvasBevel(c, 29, 22, 6, 26, 1, -30, -20);
    // The lever turns about row 35, ten rows up or down, which stays inside the slot of rows
    // 22..47.
    int32_t knob = up ? 25 : 45;
    CanvasLine(c, 31, 35, 31, knob, RAMP_GREY, 170);
    // A light and a dark line side by side give the shaft its roundness. The knob is drawn over
    // its end.
    CanvasLine(c, 32, 35, 32, knob, RAMP_GREY, 120);
    CanvasDisc(c, 31, knob, 3, RAMP_RED, 140, 60);
    Lamp(c, 31, 15, 2, lampramp, 255);
}

void ExitSwitchOff(MkCanvas &c)
{
    SwitchPlate(c, 701);
    Lever(c, false, RAMP_LAMPRED);
    Hazard(c, 16, 54, 32, 4);
}

void ExitSwitchOn(MkCanvas &c)
{
    SwitchPlate(c, 701);
    Lever(c, true, RAMP_LAMPGREEN);
    // The same plate and stripes as the idle picture; only lever and lamp differ when the texture
    // is swapped.
    Hazard(c, 16, 54, 32, 4);
}

// A texture in its own right and also the base of ElevatorPanel and CallButton, so a change here
// shows in all of them.
void ElevatorWall(MkCanvas &c)
{
    CanvasFill(c, 0, 0, S, S, RAMP_STEEL, 150);
    CanvasNoise(c, 703, 2, 32, 2, 18);
    // Vertical grooves and a kick plate.
    for (int32_t x = 0; x < S; x += 16)
    {
        CanvasFill(c, x, 0, 1, S, RAMP_STEEL, 60);
        // A light line next to the dark one turns it into a groove with a lit edge.
        CanvasFill(c, x + 1, 0, 1, S, RAMP_STEEL, 190);
    }
    CanvasFill(c, 0, 50, S, 14, RAMP_GREY, 110);
    CanvasNoiseRect(c, 0, 50, S, 14, 7031, 4, 4, 2, 12);
    CanvasBevel(c, 0, 50, S, 14, 1, 50, 40);
    for (int32_t x = 4; x < S; x += 16)
    {
        CanvasRivet(c, x, 56, RAMP_GREY, 140);
    }
}

void ElevatorPanel(MkCanvas &c)
{
    ElevatorWall(c);
    // Handrail and a floor indicator.
    HPipe(c, 34, 4, RAMP_GOLD, 80, 220);
    CanvasFill(c, 12, 6, 40, 12, RAMP_GREY, 25);
    CanvasBevel(c, 12, 6, 40, 12, 1, -40, -40);
    Text(c, 15, 8, "1", RAMP_FIRE, 110);
    // The floor in the middle is lit, the other two are dimmed.
    Text(c, 29, 8, "2", RAMP_FIRE, 200);
    Text(c, 43, 8, "3", RAMP_FIRE, 110);
}

void CallButton(MkCanvas &c, bool lit)
{
    ElevatorWall(c);
    CanvasFill(c, 22, 14, 20, 34, RAMP_GOLD, 140);
    CanvasBevel(c, 22, 14, 20, 34, 2, 50, 60);
    // Both buttons share one state: the switch shows whether a call was made, not its direction.
    int32_t ramp = lit ? RAMP_FIRE : RAMP_GREY;
    int32_t value = lit ? 180 : 80;
    CanvasDisc(c, 31, 23, 5, RAMP_GREY, 60, -30);
    CanvasDisc(c, 31, 23, 4, ramp, value, 50);
    CanvasDisc(c, 31, 38, 5, RAMP_GREY, 60, -30);
    CanvasDisc(c, 31, 38, 4, ramp, value, 50);
    // The arrows go from dark on grey to red on a glowing disc; they come after the discs, which
    // would cover them.
    Text(c, 29, 20, "^", lit ? RAMP_RED : RAMP_GREY, lit ? 120 : 40);
    Text(c, 29, 35, "v", lit ? RAMP_RED : RAMP_GREY, lit ? 120 : 40);
}

void CallSwitchOff(MkCanvas &c)
{
    CallButton(c, false);
}

void CallSwitchOn(MkCanvas &c)
{
    CallButton(c, true);
}

void WallSwitch(MkCanvas &c, bool on)
{
    layout_t l;
    const int32_t h[] = {16, 16, 16, 16};
    blockpaint_t p = {{RAMP_GREY}, 1, 120, 14, 30, RAMP_GREY, 45, 60};
    // One fixed seed for both states keeps the stones the same when the switch is thrown.
    Ashlar(c, h, 4, 14, 28, p, 707, l);
    CanvasFill(c, 18, 12, 28, 40, RAMP_STEEL, 100);
    CanvasBevel(c, 18, 12, 28, 40, 2, 40, 50);
    Lever(c, on, on ? RAMP_LAMPGREEN : RAMP_LAMPRED);
}

void WallSwitchOff(MkCanvas &c)
{
    WallSwitch(c, false);
}

void WallSwitchOn(MkCanvas &c)
{
    WallSwitch(c, true);
}

// One lump: its name and the function that paints it. A table with fewer entries than its declared
// size compiles, but the rest are null pointers that PaintWall would use.
struct wallrecipe_t
{
    const char *name;
    void (*paint)(MkCanvas &c);
};

// Entry k is "WALLSTRT" + k + 1. The map's wall values reach them as: values 1..32 the walls
// 1..32, 36..43 walls 33..40, 49..71 walls 41..63, 80..89 walls 64..73, and 46 wall 74.
const wallrecipe_t walls[MK_WALLCOUNT] = {
    {"BRKRED", BrickRed},        {"BRKBROWN", BrickBrown},     {"BRKGREY", BrickGrey},
    {"BRKTAN", BrickTan},        {"BRKSOOT", BrickSooty},      {"BRKMOSS", BrickMoss},
    {"BRKMIXED", BrickMixed},    {"BRKBROKE", BrickDamaged},   {"BRKLARGE", BrickLarge},
    {"BRKROMAN", BrickRoman},    {"BRKPAINT", BrickPainted},   {"BRKBAND", BrickBanded},
    {"BRKBLOOD", BrickBlood},    {"BRKBASKT", BrickBasket},    {"BRKBEAM", BrickTimber},
    {"BRKGLAZE", BrickGlazed},   {"STNGREY", StoneGrey},       {"STNSAND", StoneSand},
    {"STNSLATE", StoneSlate},    {"STNRUBBL", StoneRubble},    {"STNFIELD", StoneField},
    {"STNMOSS", StoneMossy},     {"STNCOBBL", StoneCobble},    {"STNBLOCK", StoneBlocks},
    {"STNFRAME", StoneFramed},   {"STNFLAG", StoneFlag},       {"STNPILLR", StonePillar},
    {"STNCAVE", StoneCave},      {"STNLAVA", StoneLava},       {"STNCRYST", StoneCrystal},
    {"WMARBLEW", MarbleWhite},   {"WMARBLEG", MarbleGreen},    {"WGRANITE", Granite},
    {"STNRUNES", StoneRunes},    {"STNSLIME", StoneSlime},     {"WOODLITE", WoodLight},
    {"WOODDARK", WoodDark},      {"WOODHORZ", WoodHorizontal}, {"WOODPANL", WoodPanel},
    {"WCRATE", WoodCrate},       {"WOODLOGS", WoodLogs},       {"WOODBAND", WoodBanded},
    {"WOODGREY", WoodWeathered}, {"WBOOKS", WoodBooks},        {"WOODRED", WoodPainted},
    {"WOODCARV", WoodCarved},    {"WOODBARN", WoodBarn},       {"WSTEELPL", MetalSteel},
    {"WRUSTPL", MetalRusted},    {"WCORRUG", MetalCorrugated}, {"WTREAD", MetalTread},
    {"WGRATE", MetalGrate},      {"WBOLTPNL", MetalBolted},    {"WCOPPER", MetalCopper},
    {"WGIRDERS", MetalGirders},  {"WHAZARD", MetalHazard},     {"WPIPES", MetalPipes},
    {"WBLUTILE", MetalTiles},    {"WWELDED", MetalWelded},     {"WHATCH", MetalHatch},
    {"WGOLDPNL", MetalGold},     {"WTECHPNL", TechPanel},      {"WVENT", TechVent},
    {"WCIRCUIT", TechCircuit},   {"WCONSOLE", TechConsole},    {"WLITEPNL", TechLights},
    {"WMONITOR", TechMonitors},  {"WGAUGES", TechGauges},      {"WSERVER", TechServer},
    {"WTECHPUR", TechPurple},    {"WCONDUIT", TechConduit},    {"WLABTILE", LabTiles},
    {"WCONCRET", Concrete},      {"WPLASTER", Plaster},
};

// Found by position after "EXITSTRT": + 1 is the sign and + 2 the arrow, so the order is part of
// the data format.
const wallrecipe_t exits[MK_EXITCOUNT] = {
    {"EXITSIGN", ExitSign},
    {"EXITARRW", ExitArrow},
};

// "ELEVSTRT" + 1 is the exit switch and + 2 its thrown picture; + 5 and + 6 the elevator call
// switch idle and lit; + 7 and + 8 a wall switch off and on (on is always the lump after off).
const wallrecipe_t elevators[MK_ELEVCOUNT] = {
    {"EXITSW0", ExitSwitchOff},  {"EXITSW1", ExitSwitchOn},   {"ELEVWALL", ElevatorWall},
    {"ELEVPANL", ElevatorPanel}, {"ELEVCAL0", CallSwitchOff}, {"ELEVCAL1", CallSwitchOn},
    {"WALLSW0", WallSwitchOff},  {"WALLSW1", WallSwitchOn},
};

MkLump PaintWall(const wallrecipe_t &r)
{
    // Each recipe starts on a mid-grey canvas of its own, so nothing carries over from one texture
    // to the next.
    MkCanvas c = CanvasMake(S, S, RAMP_GREY, 128);
    r.paint(c);
    MkLump lump;
    lump.name = r.name;
    lump.data = CanvasColumns(c);
    return lump;
}

// A lump without data that only marks a place. In the archive it has size 0 and the same offset as
// the lump after it.
MkLump Marker(const char *name)
{
    MkLump lump;
    lump.name = name;
    return lump;
}

} // namespace

std::vector<MkLump> MkPaintWalls(const std::vector<uint8_t> &)
{
    std::vector<MkLump> lumps;
    // Order and group sizes have to match what CheckArchiveLayout demands: markers at 0, 75 and
    // 78. Another wall therefore needs the count there raised too, and it moves all later lump
    // numbers.
    lumps.push_back(Marker("WALLSTRT"));
    for (const wallrecipe_t &r : walls)
    {
        lumps.push_back(PaintWall(r));
    }
    lumps.push_back(Marker("EXITSTRT"));
    for (const wallrecipe_t &r : exits)
    {
        lumps.push_back(PaintWall(r));
    }
    lumps.push_back(Marker("ELEVSTRT"));
    for (const wallrecipe_t &r : elevators)
    {
        lumps.push_back(PaintWall(r));
    }
    return lumps;
}
