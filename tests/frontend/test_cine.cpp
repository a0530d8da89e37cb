// Cinematic scripts: reading, the schedule of their events, the layers and motion of what
// they show, the clipped drawing, and the script errors.
#include "frontend/kv_cine.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/kv_clock.h"
#include "core/kv_in.h"
#include "core/kv_pal.h"
#include "core/kv_screen.h"
#include "core/kv_vid.h"
#include "core/kv_wad.h"
#include "core/kv_zone.h"
#include "frontend/kv_cinefx.h"
#include "input_fixture.h"
#include "kv_fakeclock.h"
#include "kv_testarchive.h"
#include "kv_testsupport.h"
#include "lib/mk_pics.h"
#include "lib/mk_shape.h"
#include "view/kv_frame.h"

namespace
{
constexpr int32_t W = SCREENWIDTH;
constexpr int32_t H = SCREENHEIGHT;
// What the page holds before a test draws, so that a pixel left alone shows.
constexpr uint8_t UNTOUCHED = 77;

// "BACK": 16 x 8, column c row r is 1 + c * 8 + r.
uint8_t BackPixel(int32_t c, int32_t r)
{
    // The largest value is 1 + 15 * 8 + 7 = 128, so every texel of the picture has its own value
    // and none is 0. A probe that reads 0 therefore cannot have hit this picture.
    return static_cast<uint8_t>(1 + c * 8 + r);
}
// "TALL": 4 columns, 20 rows more than the screen; row r is 1 + r % 250 (never 0).
uint8_t TallPixel(int32_t, int32_t r)
{
    // The values stay within 1 to 250, so they fit a byte. Rows 250 apart look the same, so a
    // picture shifted by exactly that much would not be noticed.
    return static_cast<uint8_t>(1 + r % 250);
}
// With 20 rows to spare, an offset of -10 still fills the screen: its first row shows picture row
// 10 and its last shows row H + 9.
constexpr int32_t TALLHEIGHT = H + 20;
// "SPR1".."SPR4": an 8 x 8 block in the middle of a 64 box; frame f column k is 200 + 10f + k.
uint8_t SpritePixel(int32_t frame, int32_t column)
{
    // Frames 0 to 3 give 200-207, 210-217, 220-227 and 230-237. They never overlap each other, the
    // backdrop's 150-157 or UNTOUCHED, so one pixel tells both the frame and the texel column.
    return static_cast<uint8_t>(200 + 10 * frame + column);
}
// "DROP": a backdrop of 8 columns and 4 rows; column k is 150 + k.
uint8_t DropPixel(int32_t column)
{
    return static_cast<uint8_t>(150 + column);
}

// The callback gets the column first and the row second. For a size of 0 x 0 the loops do not run,
// which is how the EMPTY lump is made.
std::vector<uint8_t> LinearLump(int32_t w, int32_t h, uint8_t (*pixel)(int32_t, int32_t))
{
    MkPicture picture = MkNewPicture(w, h, 0);
    for (int32_t y = 0; y < h; y++)
    {
        for (int32_t x = 0; x < w; x++)
        {
            picture.At(x, y) = pixel(x, y);
        }
    }
    return EncodeLinearPic(picture);
}

// The block covers 28 to 35 of the 64 box, so it is centred on 32. At scale 64 a texel is one
// pixel, and a sprite placed at x = 40 inks screen columns 36 to 43.
std::vector<uint8_t> SpriteLump(int32_t frame)
{
    MkSprite sprite = MkNewSprite(64, 64);
    for (int32_t y = 28; y < 36; y++)
    {
        for (int32_t x = 28; x < 36; x++)
        {
            sprite.Put(x, y, SpritePixel(frame, x - 28));
        }
    }
    return EncodeShape(sprite, 64);
}

std::vector<uint8_t> DropLump()
{
    MkPicture picture = MkNewPicture(8, 4, 0);
    for (int32_t y = 0; y < 4; y++)
    {
        for (int32_t x = 0; x < 8; x++)
        {
            picture.At(x, y) = DropPixel(x);
        }
    }
    std::vector<uint8_t> lump;
    std::string error;
    // The check is EXPECT rather than ASSERT because this helper returns a value, and a fatal
    // assertion may only stand in a function returning void.
    EXPECT_TRUE(EncodeShape(picture, MK_TRANSPARENT, 64, 0, 0, &lump, &error)) << error;
    return lump;
}

std::vector<uint8_t> Text(const std::string &text)
{
    // Only the characters are copied, with no closing zero, so the end of a script lump is known
    // from the size of the lump alone.
    return std::vector<uint8_t>(text.begin(), text.end());
}

// The fixture script: a background, a background sprite, a backdrop over it and a
// foreground sprite over that, then the end mark. Times are relative: 0, 2, 5, 5, 20.
const char *const showscript = "; layers, in the order of their times\n"
                               "0 BACKGROUND NOSCROLL BACK 30 0\n"
                               "2 backgroundsprite SPR1 10 1 1 40 20 64 40 20 64\n"
                               "3 BACKDROP NOSCROLL DROP 10 18   ; over the sprite\n"
                               "0 FOREGROUNDSPRITE SPR2 5 1 1 40 24 64 40 24 64\n"
                               "$F MOVIEEND\n";

std::vector<MkLump> FixtureLumps()
{
    // A good sprite whose first two bytes are cleared. The malformed script test expects its size
    // to be read as 0 and refused.
    std::vector<uint8_t> zerosize = SpriteLump(0);
    zerosize[0] = 0;
    zerosize[1] = 0;
    std::vector<uint8_t> shortpic = LinearLump(16, 8, BackPixel);
    // Twenty bytes cannot hold the 16 * 8 = 128 pixels, so the lump must be refused before
    // anything is drawn from it.
    shortpic.resize(20);
    std::vector<uint8_t> palette(PALETTEBYTES);
    for (int32_t i = 0; i < PALETTEBYTES; i++)
    {
        // The mask clears the low two bits, so each entry is a 6-bit level times four and survives
        // a shift down and up again. Entry 100, for example, is 700 & 0xFC = 188, level 47.
        palette[i] = static_cast<uint8_t>((i * 7) & 0xFC);
    }
    return {
        {"BACK", LinearLump(16, 8, BackPixel)},
        {"TALL", LinearLump(4, TALLHEIGHT, TallPixel)},
        {"EMPTY", LinearLump(0, 0, BackPixel)},
        {"SHORTPIC", shortpic},
        {"DROP", DropLump()},
        {"ZEROSIZE", zerosize},
        {"CPAL", palette},
        {"SHOW", Text(showscript)},
        {"SPR1", SpriteLump(0)},
        {"SPR2", SpriteLump(1)},
        {"SPR3", SpriteLump(2)},
        {"SPR4", SpriteLump(3)},
    };
}

// What one present showed.
struct shown_t
{
    int32_t time;
    // One value for each point in the global probes, in the same order, read when the frame was
    // presented.
    std::vector<uint8_t> probes;
};
std::vector<shown_t> presents;
// A test fills this before it plays. SetUp empties it, and presents are then recorded with their
// time only.
std::vector<std::pair<int32_t, int32_t>> probes;
std::vector<std::vector<uint8_t>> colourchanges;
// Called at every sleep of the fake clock when set.
std::function<void()> onsleep;

uint8_t Pixel(int32_t x, int32_t y)
{
    // Nothing checks the range, so x and y must lie on the screen. The start of a row comes from
    // rowoffsets, not from a multiplication by the width.
    return drawbuffer[rowoffsets[y] + x];
}

// The pages passed in are ignored. The probes are read from drawbuffer during the call, so they
// show what it held at that moment.
void RecordPresent(const uint8_t *, const uint8_t *)
{
    shown_t shown = {cinematictime, {}};
    for (auto [x, y] : probes)
    {
        shown.probes.push_back(Pixel(x, y));
    }
    presents.push_back(shown);
}

void RecordColours(const uint8_t *colours)
{
    // The bytes are copied because the caller may reuse its buffer for the next step of a fade,
    // and the tests compare the steps afterwards.
    colourchanges.emplace_back(colours, colours + PALETTEBYTES);
}

void CallOnSleep()
{
    // Calling an empty std::function throws, and most tests leave it empty. The fake clock gets
    // this plain function, so a test can still set a lambda.
    if (onsleep)
    {
        onsleep();
    }
}

struct CineTest : ::testing::Test
{
    TempDir dir;

    void SetUp() override
    {
        StartTestZones();
        OpenTestArchive(dir, FixtureLumps());
        VL_SetupPage();
        StartFakeClock();
        SetGameClock(0);
        frametic = 0;
        StartTestInput();
        gammaindex = 0;
        // An identity ramp: the gamma correction leaves each 6-bit level as it is, so the colours
        // recorded can be worked out from the palette lump alone.
        for (int32_t i = 0; i < 64; i++)
        {
            gammatable[i] = static_cast<uint8_t>(i);
        }
        presents.clear();
        probes.clear();
        colourchanges.clear();
        onsleep = nullptr;
        fakeclock.onsleep = CallOnSleep;
        // The hooks go in after the records are emptied, so what the setup itself may present or
        // set is not counted.
        VL_SetPresentHook(RecordPresent);
        VL_SetColoursHook(RecordColours);
        // One tic a frame, so every tic can be seen. A value other than zero also keeps the player
        // from measuring the speed itself.
        cinematicstep = 1;
        memset(drawbuffer, UNTOUCHED, SCREENBYTES);
        // This lets a test spawn, update and draw actors directly, without playing a script.
        StartCinematicActors();
    }
    void TearDown() override
    {
        EndCinematicActors();
        // The hooks are global and would go on recording for whatever test runs next, so they are
        // taken out here.
        VL_SetPresentHook(nullptr);
        VL_SetColoursHook(nullptr);
        fakeclock.onsleep = nullptr;
        StopTestInput();
        StopFakeClock();
    }

    // Plays a script written as a file of the temporary directory.
    void PlayScript(const std::string &text)
    {
        // The file is written with its extension but played without it, because the reader adds
        // ".ms". The false asks for a file; true asks for a lump of the archive.
        WriteTextFile(dir.File("test.ms"), text);
        PlayCinematic(dir.File("test").c_str(), false);
    }

    std::vector<int32_t> PresentTimes() const
    {
        std::vector<int32_t> times;
        for (const shown_t &shown : presents)
        {
            times.push_back(shown.time);
        }
        return times;
    }

    // Spawns one actor and draws it over the untouched page.
    void DrawAlone(int32_t type, void *effect)
    {
        // The page is filled again on each call, so a loop over cases never sees the drawing of
        // the case before. No update runs, so the actor is drawn at its start position.
        memset(drawbuffer, UNTOUCHED, SCREENBYTES);
        SpawnCinematicActor(type, effect);
        DrawCinematicActors();
        // Leaves no actor for the next call. Spawning works again after this without another
        // StartCinematicActors, which the loops rely on.
        EndCinematicActors();
    }
};

// A fatal message prints its words one space apart.
std::string Words(const std::string &message)
{
    // The result is a regular expression anchored at the start, so a message may contain ".*" for
    // a part that varies. It may also stop early, at a space, where a path follows.
    return "^" + message + " ";
}
} // namespace

TEST_F(CineTest, TheFixtureScriptShowsItsLayersFromTheirStartTimesInOrder)
{
    // All points are in column 38, and each row meets another stack: 3 the background, 17 the back
    // sprite, 19 the backdrop over it, 21 all of them under the front sprite, 25 the front sprite
    // alone, 30 nothing.
    probes = {{38, 3}, {38, 17}, {38, 19}, {38, 21}, {38, 25}, {38, 30}};
    PlayCinematic("show", true);

    // Lives, in cinematic tics shown: the background from 1, the background sprite 3..12, the
    // backdrop 6..15 and the foreground sprite 6..10; the end mark at 20 shows nothing.
    auto during = [](int32_t t, int32_t first, int32_t last) { return t >= first && t <= last; };
    ASSERT_EQ(presents.size(), 20u);
    for (size_t i = 0; i < presents.size(); i++)
    {
        int32_t t = presents[i].time;
        ASSERT_EQ(t, static_cast<int32_t>(i) + 1);
        // An event at time t first shows at tic t + 1 and stays for its duration. The back sprite
        // starts at 2 and lasts 10, which gives 3 to 12.
        bool back = during(t, 3, 12), drop = during(t, 6, 15), front = during(t, 6, 10);
        // Both sprites are centred on x = 40, so their blocks start at column 36 and column 38 is
        // texel 2.
        uint8_t backsprite = SpritePixel(0, 2), frontsprite = SpritePixel(1, 2);
        std::vector<uint8_t> expected = {
            BackPixel(38 % 16, 3),
            static_cast<uint8_t>(back ? backsprite : 0),
            static_cast<uint8_t>(drop ? DropPixel(38 % 8) : (back ? backsprite : 0)),
            static_cast<uint8_t>(front ? frontsprite
                                       : (drop ? DropPixel(6) : (back ? backsprite : 0))),
            static_cast<uint8_t>(front ? frontsprite : 0),
            0,
        };
        EXPECT_EQ(presents[i].probes, expected) << "tic " << t;
    }
    // The player must free both lists itself, even though the end mark stops the show.
    EXPECT_EQ(cinematicevents, nullptr);
    EXPECT_EQ(cinematicactors, nullptr);
}

TEST_F(CineTest, ScriptTimesAddUpAndKeepTheirOrder)
{
    struct Case
    {
        const char *script;
        // Absolute times, summed from the relative ones in the script. In the second case $10 and
        // 0x10 are both 16, giving 16 and 32; a negative step gives 10 and then 6, and the events
        // are not sorted.
        std::vector<int32_t> times;
        std::vector<int32_t> types;
    } const cases[] = {
        {"0 BLANKSCREEN\n35 CLEARBUFFER\n35 MOVIEEND\n", {0, 35, 70}, {11, 12, 10}},
        {"$10 FADEOUT\n0x10 movieend ; hex both ways\n", {16, 32}, {9, 10}},
        {"10 BLANKSCREEN\n-4 CLEARBUFFER\n", {10, 6}, {11, 12}},
        {"0 BACKGROUND SCROLL BACK 5 0 0 8\n0 BACKDROP SCROLL DROP 5 0 0 8\n"
         "1 BACKGROUND MULTISCROLL BACK BACK 5 0 0 8\n0 BACKDROP NOSCROLL DROP 5 0\n"
         "0 PALETTE CPAL\n0 FLIC INTRO NOLOOP FILE\n",
         {0, 0, 1, 1, 1, 1},
         {1, 5, 2, 6, 7, 8}},
        {"; nothing but a comment", {}, {}},
    };
    for (const Case &c : cases)
    {
        WriteTextFile(dir.File("times.ms"), c.script);
        // The script is only read, so the event list is left to inspect and names such as INTRO
        // need not exist in the archive.
        ReadCinematicScript(dir.File("times").c_str(), false);
        std::vector<int32_t> times, types;
        for (cinematicevent_t *e = cinematicevents; e != nullptr; e = e->next)
        {
            times.push_back(e->time);
            types.push_back(e->type);
        }
        EXPECT_EQ(times, c.times) << c.script;
        EXPECT_EQ(types, c.types) << c.script;
        // Nothing was played, so the test frees the list, and the next case starts from an empty
        // one.
        FreeCinematicEvents();
    }
}

TEST_F(CineTest, PresentsSkipTheFramesOfScreenEventsAndTheEndMark)
{
    struct Case
    {
        const char *script;
        std::vector<int32_t> presented;
    } const cases[] = {
        // The clear acts at tic 2 and hides the frame of tic 3.
        {"0 BACKGROUND NOSCROLL BACK 5 0\n2 CLEARBUFFER\n", {1, 2, 4, 5, 6}},
        {"0 BACKGROUND NOSCROLL BACK 5 0\n1 BLANKSCREEN\n3 MOVIEEND\n", {1, 3, 4}},
        // An end mark alone ends after the first step without a frame.
        {"0 MOVIEEND\n", {}},
        // The palette presents once itself, before the colours change.
        {"0 PALETTE CPAL\n1 MOVIEEND\n", {1}},
        {"0 FADEOUT\n", {}},
    };
    for (const Case &c : cases)
    {
        presents.clear();
        PlayScript(c.script);
        EXPECT_EQ(PresentTimes(), c.presented) << c.script;
    }
}

TEST_F(CineTest, AStepOfSeveralTicsStillStartsEachEventOnItsTic)
{
    // The frames fall on tics 3, 6, 9 and so on, while the events still start at 0, 2, 5 and 20.
    // Starting them on frame boundaries would shift the sprite's life.
    cinematicstep = 3;
    probes = {{38, 17}};
    PlayCinematic("show", true);
    // Frames at 3, 6, ..., 18; the end mark at tic 20 falls in the frame of 21.
    std::vector<int32_t> expected = {3, 6, 9, 12, 15, 18};
    EXPECT_EQ(PresentTimes(), expected);
    // The background sprite lives for tics 3 to 12.
    std::vector<uint8_t> sprite;
    for (const shown_t &shown : presents)
    {
        sprite.push_back(shown.probes[0]);
    }
    uint8_t s = SpritePixel(0, 2);
    // Tics 3, 6, 9 and 12 lie in the sprite's life; 15 and 18 do not, and show the 0 of the
    // cleared page.
    EXPECT_EQ(sprite, (std::vector<uint8_t>{s, s, s, s, 0, 0}));
}

TEST_F(CineTest, TheSpeedTestIsMeasuredOnceAndGivesAtLeastOneTic)
{
    // Zero stands for a speed not measured yet; any other step is kept, as the second half checks
    // with 2.
    cinematicstep = 0;
    PlayScript("0 MOVIEEND\n");
    EXPECT_EQ(cinematicstep, 1);
    cinematicstep = 2;
    PlayScript("0 MOVIEEND\n");
    EXPECT_EQ(cinematicstep, 2);
}

TEST_F(CineTest, ANewPressEndsTheCinematicAndAKeyHeldBeforeDoesNot)
{
    const std::string endless = "0 BACKGROUND NOSCROLL BACK 1000 0\n";
    lastkeycode = 57; // pressed before the cinematic began
    onsleep = []()
    {
        // The hook runs at every sleep, so it may see tic 40 more than once; setting the same key
        // again does no harm. The step after it notices the press, hence the end at 41.
        if (cinematictime == 40)
        {
            lastkeycode = 28;
        }
    };
    PlayScript(endless);
    EXPECT_EQ(cinematictime, 41);
    EXPECT_EQ(cinematicactors, nullptr);
}

TEST_F(CineTest, ShowsWithoutAnEndMarkStillEnd)
{
    struct Case
    {
        const char *script;
        // Five tics show the background, and the sixth finds no actor and no event left. An empty
        // script finds that at once, at tic 1.
        int32_t endtime;
    } const cases[] = {
        // Nothing left to show or to come.
        {"0 BACKGROUND NOSCROLL BACK 5 0\n", 6},
        {"", 1},
        // An event far off is cut short.
        {"999999 MOVIEEND\n", MAXCINEMATICTICS},
    };
    for (const Case &c : cases)
    {
        PlayScript(c.script);
        EXPECT_EQ(cinematictime, c.endtime) << c.script;
    }
}

TEST_F(CineTest, BackgroundRowsAreClippedToTheScreen)
{
    struct Case
    {
        int32_t yoffset;
        // A last row below the first, as in 0 and -1, means that no row is drawn.
        int32_t firstrow, lastrow; // screen rows drawn; the rest 0 when not all
    } const cases[] = {
        {0, 0, H - 1}, {-10, 0, H - 1}, {H - 100, H - 100, H - 1}, {H, 0, -1}, {-TALLHEIGHT, 0, -1},
    };
    for (const Case &c : cases)
    {
        DrawAlone(CIN_BACKGROUND_NOSCROLL, SpawnCinematicBack("TALL", 5, 4, 0, 0, c.yoffset));
        // Columns 5 and W - 1 lie past the four columns of the picture, so they also check that it
        // repeats across the screen.
        for (int32_t x : {0, 5, W - 1})
        {
            for (int32_t y = 0; y < H; y++)
            {
                bool drawn = y >= c.firstrow && y <= c.lastrow;
                // With an offset of -10, screen row 0 must show picture row 10. Rows outside the
                // picture must be 0 and not UNTOUCHED, since a background clears what it does not
                // cover.
                uint8_t expected = drawn ? TallPixel(0, y - c.yoffset) : 0;
                ASSERT_EQ(Pixel(x, y), expected)
                    << "offset " << c.yoffset << " at " << x << "," << y;
            }
        }
    }
}

TEST_F(CineTest, BackgroundsScrollAndWrapRoundTheirColumns)
{
    for (int32_t startx : {0, 12, -3, 21, -35})
    {
        DrawAlone(CIN_BACKGROUND_SCROLL, SpawnCinematicBack("BACK", 5, 16, startx, startx, 0));
        for (int32_t c = 0; c < 40; c++)
        {
            // The remainder of a negative number is negative in C++, so 16 is added before the
            // second one: -35 % 16 is -3, and -3 + 16 = 13 is the column.
            int32_t column = ((startx + c) % 16 + 16) % 16;
            ASSERT_EQ(Pixel(c, 2), BackPixel(column, 2)) << "start " << startx << " column " << c;
        }
    }
    // Two tics at two columns a tic: the picture moved by four.
    cinematicback_t *back = SpawnCinematicBack("BACK", 8, 16, 0, 16, 0);
    SpawnCinematicActor(CIN_BACKGROUND_SCROLL, back);
    UpdateCinematicActors();
    UpdateCinematicActors();
    DrawCinematicActors();
    EXPECT_EQ(Pixel(0, 0), BackPixel(4, 0));
    // Two pictures side by side wrap as one of their added width.
    EndCinematicActors();
    // The two pictures make a strip of 32 columns. Starting at 30, screen column 0 shows column 14
    // of the second picture, and screen column 3 is 33 % 32 = 1, in the first.
    DrawAlone(CIN_BACKGROUND_MULTISCROLL, SpawnCinematicMultiBack("BACK", "BACK", 5, 30, 30, 0));
    EXPECT_EQ(Pixel(0, 1), BackPixel(14, 1));
    EXPECT_EQ(Pixel(3, 1), BackPixel(1, 1));
}

TEST_F(CineTest, BackdropsDrawOnlyTheirPostsAndWrap)
{
    // Only the top two of the four rows fit at this offset. The row above them must stay
    // UNTOUCHED, because a backdrop, unlike a background, clears nothing.
    DrawAlone(CIN_BACKDROP_NOSCROLL, SpawnCinematicBack("DROP", 5, 8, 0, 0, H - 2));
    for (int32_t c : {0, 9, W - 1})
    {
        EXPECT_EQ(Pixel(c, H - 3), UNTOUCHED) << c;
        EXPECT_EQ(Pixel(c, H - 2), DropPixel(c % 8)) << c;
        EXPECT_EQ(Pixel(c, H - 1), DropPixel(c % 8)) << c;
    }
    // A start of -2 wraps to column 6, and an offset of -3 leaves just the last of the four rows,
    // on screen row 0.
    DrawAlone(CIN_BACKDROP_SCROLL, SpawnCinematicBack("DROP", 5, 8, -2, -2, -3));
    EXPECT_EQ(Pixel(0, 0), DropPixel(6));
    EXPECT_EQ(Pixel(0, 1), UNTOUCHED);
}

TEST_F(CineTest, SpritesDrawOnlyTheirVisibleColumns)
{
    struct Case
    {
        int32_t x, scale;
        int32_t firstcolumn, lastcolumn; // on the screen
        int32_t firsttexel;              // the texel column at the first screen column
        // The loop divides by this even where nothing is drawn, so those cases hold 1 and not 0.
        int32_t pixelspertexel;
    } const cases[] = {
        {40, 64, 36, 43, 0, 1},   {0, 64, 0, 3, 4, 1},  {W, 64, W - 4, W - 1, 0, 1},
        {40, 128, 32, 47, 0, 2},  {2, 128, 0, 9, 3, 2}, {-4, 64, 0, -1, 0, 1},
        {W + 4, 64, 0, -1, 0, 1}, {40, 1, 0, -1, 0, 1},
    };
    for (const Case &c : cases)
    {
        DrawAlone(CIN_FOREGROUNDSPRITE,
                  SpawnCinematicSprite("SPR1", 5, 1, 1, c.x, 100, c.scale, c.x, 100, c.scale));
        for (int32_t x = 0; x < W; x++)
        {
            bool drawn = x >= c.firstcolumn && x <= c.lastcolumn;
            // For x = 2 at scale 128 the block is 16 pixels wide and starts at -6. Screen column 0
            // is 6 pixels into it, which is texel 3, and column 5 is 3 + 5 / 2 = 5.
            int32_t texel = c.firsttexel + (x - c.firstcolumn) / c.pixelspertexel;
            uint8_t expected = drawn ? SpritePixel(0, texel) : UNTOUCHED;
            ASSERT_EQ(Pixel(x, 100), expected)
                << "x " << c.x << " scale " << c.scale << " column " << x;
        }
    }
}

TEST_F(CineTest, SpritesMoveScaleAndAnimateTicByTic)
{
    // The arguments are 12 tics of life, 4 frames of 3 tics each, then x, y and scale at the start
    // and at the end.
    cinematicsprite_t *sprite = SpawnCinematicSprite("SPR1", 12, 4, 3, 10, 20, 64, 70, 80, 16);
    SpawnCinematicActor(CIN_FOREGROUNDSPRITE, sprite);
    std::vector<int32_t> frames;
    for (int32_t tic = 0; tic < 13; tic++)
    {
        UpdateCinematicActors();
        // The thirteenth update removes the actor, so sprite may be read only while the list is
        // not empty.
        if (cinematicactors != nullptr)
        {
            frames.push_back(sprite->frame);
        }
    }
    // The frame is noted after each update, so the third update already shows frame 1. The twelfth
    // steps past frame 3 and wraps to 0.
    EXPECT_EQ(frames, (std::vector<int32_t>{0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 0}));
    EXPECT_EQ(cinematicactors, nullptr) << "gone after its 12 tics";

    // Six tics of twelve: halfway along each line.
    sprite = SpawnCinematicSprite("SPR1", 12, 4, 3, 10, 20, 64, 70, 80, 16);
    SpawnCinematicActor(CIN_FOREGROUNDSPRITE, sprite);
    for (int32_t tic = 0; tic < 6; tic++)
    {
        UpdateCinematicActors();
    }
    // Positions and scales are 16.16 fixed point. Here x moves 60 / 12 = 5 a tic, so it is 10 + 6
    // * 5 = 40; the scale falls by 4 a tic, from 64 to 40.
    EXPECT_EQ(sprite->x, 40 << 16);
    EXPECT_EQ(sprite->y, 50 << 16);
    EXPECT_EQ(sprite->scale, 40 << 16);
}

TEST_F(CineTest, DurationsOfZeroCountAsOneTic)
{
    cinematicback_t *back = SpawnCinematicBack("BACK", 0, 16, 0, 16, 0);
    cinematicsprite_t *sprite = SpawnCinematicSprite("SPR1", 0, 1, 1, 0, 0, 64, 8, 8, 128);
    // The whole distance is covered in one step. Dividing by the duration as written would divide
    // by zero.
    EXPECT_EQ(back->xstep, 16 << 16);
    EXPECT_EQ(sprite->xstep, 8 << 16);
    EXPECT_EQ(sprite->scalestep, 64 << 16);
    SpawnCinematicActor(CIN_BACKGROUND_SCROLL, back);
    SpawnCinematicActor(CIN_FOREGROUNDSPRITE, sprite);
    UpdateCinematicActors();
    // The first update is the one tic of life, and the second removes both actors.
    EXPECT_NE(cinematicactors, nullptr);
    UpdateCinematicActors();
    EXPECT_EQ(cinematicactors, nullptr);
}

TEST_F(CineTest, PaletteEventsAndFadesSetTheColours)
{
    PlayScript("0 PALETTE CPAL\n1 FADEOUT\n");
    const uint8_t *cpal =
        static_cast<const uint8_t *>(W_CacheLumpByName("CPAL", PU_CACHE, nullptr, 1));
    // One change for the palette event and twenty for the fade.
    ASSERT_EQ(colourchanges.size(), 21u);
    // The palette's 6-bit colours through the plain gamma ramp, then twenty steps to black.
    for (int32_t step = 0; step <= 20; step++)
    {
        for (int32_t k : {3, 100, 767})
        {
            // The division comes before the multiplication by four, so the level is rounded down
            // to a whole 6-bit step. For entry 100 at step 10 this is 47 * 10 / 20 = 23, times 4 =
            // 92.
            int32_t expected = (cpal[k] >> 2) * (20 - step) / 20 * 4;
            ASSERT_EQ(colourchanges[step][k], expected) << "step " << step << " entry " << k;
        }
    }
    for (int32_t k = 0; k < SCREENBYTES; k += 997)
    {
        ASSERT_EQ(drawbuffer[k], 0) << "the fade clears the screen";
    }
}

TEST_F(CineTest, AFlicFadesOutAndGivesItsPaletteBack)
{
    PlayScript("0 PALETTE CPAL\n1 FLIC CPAL LOOP LUMP\n");
    ASSERT_EQ(colourchanges.size(), 42u);
    // The first change recorded is the palette event's, so the last one must bring those same
    // colours back after the flic's fade to black.
    EXPECT_EQ(colourchanges.back(), colourchanges.front());
    // This compares pointers: drawing must go to the normal page again after the flic.
    EXPECT_EQ(drawbuffer, drawpagestart);
}

TEST_F(CineTest, MalformedScriptsGiveTheirMessages)
{
    std::string manyevents, manyactors;
    // The <= makes one event more than the limit, and the loop below does the same for actors.
    for (int32_t i = 0; i <= MAXCINEMATICEVENTS; i++)
    {
        manyevents += "1 BLANKSCREEN\n";
    }
    for (int32_t i = 0; i <= MAXCINEMATICACTORS; i++)
    {
        // The end marks all fall on tic 0, so their actors exist together. The script must still
        // fit in the event limit, because all events are read before the first actor is spawned.
        manyactors += "0 MOVIEEND\n";
    }
    struct Case
    {
        std::string script;
        std::string message;
    } const cases[] = {
        {"0 BACKGROUND SIDEWAYS BACK 5 0\n", "Illegal Background Scrolling token"},
        {"0 BACKDROP UPWARDS DROP 5 0\n", "Illegal Backdrop Scrolling token"},
        {"0 EXPLODE\n", "GetEventType: Illegal Token EXPLODE"},
        {"0 FLIC INTRO FOREVER LUMP\n", "ParseFlic: Illegal or missing flic loop token FOREVER"},
        {"0 FLIC INTRO LOOP DISK\n", "ParseFlic: Illegal or missing flic use token DISK"},
        {"0 MOVIEEND\n5 BACKGROUND NOSCROLL BACK 5\n0 MOVIEEND\n", "Line 2 is incomplete in file"},
        {"0 BACKGROUND NOSCROLL BACK 5", "Line 1 is incomplete in file"},
        {"0 FOREGROUNDSPRITE SPR1 5 1 1 0 0 64 0 0 ; the end scale\n",
         "Line 1 is incomplete in file"},
        {"0 BACKGROUND NOSCROLL LONGNAME9 5 0\n",
         "Name LONGNAME9 is longer than 8 characters on line 1 in file"},
        {"0 PALETTE PALETTE01\n", "Name PALETTE01 is longer than 8 characters on line 1"},
        {"0 BACKGROUND MULTISCROLL BACK TALL 5 0 0 0\n",
         "SpawnCinematicMultiBack: heights are not the same name1=BACK name2=TALL"},
        {"0 BACKGROUND NOSCROLL EMPTY 5 0\n", "SpawnCinematicBack: EMPTY has no columns"},
        {"0 BACKGROUND SCROLL SHORTPIC 5 0 0 8\n",
         "Cinematic picture SHORTPIC is not a whole linear picture"},
        {"0 BACKGROUNDSPRITE ZEROSIZE 5 1 1 0 0 64 0 0 64\n",
         "Shape lump ZEROSIZE of .* is damaged: its size 0 is not 64, 128 or 256"},
        {"0 FOREGROUNDSPRITE SPR3 5 3 1 0 0 64 0 0 64\n",
         "SpawnCinematicSprite: SPR3 has no 3 frames"},
        {"0 BACKGROUND NOSCROLL NOSUCH 5 0\n", "W_GetNumForName: NOSUCH not found!"},
        {manyevents, "Too many Cinematic events"},
        {manyactors, "Too many Cinematic actors"},
    };
    for (const Case &c : cases)
    {
        EXPECT_FATAL(PlayScript(c.script), Words(c.message)) << c.script;
    }
    // Only the file name is looked for, anywhere in the message, which also shows that the
    // extension was added.
    EXPECT_FATAL(PlayCinematic(dir.File("missing").c_str(), false), "missing\\.ms");
    EXPECT_FATAL(PlayCinematic("nosuch", true), Words("W_GetNumForName: nosuch not found!"));
}

TEST_F(CineTest, TheTitleCinematicsOfTheSampleDataPlayToTheirEndMarks)
{
    // Opens the sample archive in place of the fixture lumps that SetUp opened.
    OpenLumpFiles({SampleArchivePath()});
    probes = {{W / 2, H / 2}, {W / 10, H * 9 / 10}};
    struct Case
    {
        const char *name;
        int32_t endtime; // the tic after the end mark
    } const cases[] = {{"shartitl", 302}, {"shartit2", 257}};
    for (const Case &c : cases)
    {
        presents.clear();
        PlayCinematic(c.name, true);
        EXPECT_EQ(cinematictime, c.endtime) << c.name;
        // Something is shown in the middle and at the bottom all along.
        int32_t dark = 0;
        for (const shown_t &shown : presents)
        {
            // Adds 1 for a frame in which either probe is black, since the comparison is worked
            // out before the addition.
            dark += shown.probes[0] == 0 || shown.probes[1] == 0;
        }
        // Without this, a cinematic that presented nothing would pass the check for dark frames.
        EXPECT_GT(presents.size(), 200u) << c.name;
        EXPECT_EQ(dark, 0) << c.name;
    }
}
