// The menu page: its primitives keep to the page, misuse is fatal with the design's texts, the
// flip and refresh, and the slab never draws outside its 320 by 200 corner of the screen.
#include <cstring>
#include <string>
#include <vector>

#include "core/kv_config.h"
#include "core/kv_font.h"
#include "core/kv_screen.h"
#include "core/kv_vid.h"
#include "core/kv_wad.h"
#include "core/kv_zone.h"
#include "frontend/kv_menu.h"
#include "frontend/kv_menubuf.h"
#include "kv_fakesound.h"
#include "menu_fixture.h"
#include "play/kv_sound.h"
#include "view/kv_frame.h"
#include "view/kv_shade.h"
#include "view/kv_viewtab.h"
#include "world/kv_setup.h"

namespace
{
// A pixel counts as changed when it no longer holds this value, so a draw that writes 0xFE itself
// would go unseen.
constexpr uint8_t MARK = 0xFE;

// A long line of text such as a file may hold: a level name, a saved game's description.
const char *const longtext = "THE LONGEST LEVEL NAME THAT ANY FILE COULD EVER HOLD FOR A MENU";

// The tests here start with the page open, and those that close it open it again before they end.
// MarkPages comes before a draw, CountChanged right after it, and OtherPageUntouched last, because
// that one switches pages and flips.
struct MenuPageTest : MenuTest
{
    // Both pages marked, so anything written past the drawing page shows on the other.
    void MarkPages()
    {
        // At speed 5 a flip is a single silent redraw, so marking the pages takes no animation.
        menuflipspeed = 5;
        memset(menubuf, MARK, MENUBUFBYTES);
        SetAlternateMenuBuf();
        memset(menubuf, MARK, MENUBUFBYTES);
        SetAlternateMenuBuf();
        // A flip is fatal unless SetAlternateMenuBuf came before it. The two switches above end on
        // the page they began with, and the flip finishes them so that this page is no longer half
        // drawn.
        FlipMenuBuf();
        memset(menubuf, MARK, MENUBUFBYTES);
    }
    // Pixels changed inside and outside a rectangle of the drawing page.
    void CountChanged(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t *inside,
                      int32_t *outside) const
    {
        *inside = *outside = 0;
        for (int32_t x = 0; x < MENUBUFWIDTH; x++)
        {
            for (int32_t y = 0; y < MENUBUFHEIGHT; y++)
            {
                // The rectangle is half open: x0 and y0 belong to it, x1 and y1 do not. One that
                // is all zeros holds no pixel, so every change on the page then counts as outside.
                bool in = x >= x0 && x < x1 && y >= y0 && y < y1;
                bool changed = PagePixel(x, y) != MARK;
                *inside += in && changed ? 1 : 0;
                *outside += !in && changed ? 1 : 0;
            }
        }
    }
    // Looks at the page that is not being drawn on, then switches back and flips so that the next
    // case does not start in the middle of a switch. It holds only after MarkPages has filled both
    // pages.
    bool OtherPageUntouched()
    {
        SetAlternateMenuBuf();
        bool same = true;
        for (int32_t i = 0; i < MENUBUFBYTES; i++)
        {
            same &= menubuf[i] == MARK;
        }
        SetAlternateMenuBuf();
        FlipMenuBuf();
        return same;
    }
};
} // namespace

// Text from files runs off every edge; each glyph pixel stays on the page, and none wraps into
// the next column's top rows or the other page.
TEST_F(MenuPageTest, StringsClipEveryPixelToThePage)
{
    activeintensityfont = US_CacheIntensityFont("lifont", PU_CACHE);
    menutextshade = MENUSHADEDARK;
    struct
    {
        const char *what;
        int32_t x, y;
        int32_t kind;           // 0 plain, 1 intensity, 2 translucent
        // These are limits rather than exact boxes. Plain text at row 40 may touch rows 40 to 47,
        // while text that starts at row -5 is given rows 0 to 9.
        int32_t x0, y0, x1, y1; // where pixels may change
    } const cases[] = {
        {"past the right edge", 200, 40, 0, 200, 40, MENUBUFWIDTH, 48},
        {"past the bottom", 10, 153, 0, 10, 153, MENUBUFWIDTH, MENUBUFHEIGHT},
        {"from a negative column", -100, 30, 0, 0, 30, MENUBUFWIDTH, 38},
        {"from a negative row", 10, -5, 0, 10, 0, MENUBUFWIDTH, 10},
        {"far off the page", 5000, -5000, 0, 0, 0, 0, 0},
        {"intensity past the corner", 150, 148, 1, 150, 148, MENUBUFWIDTH, MENUBUFHEIGHT},
        {"intensity from above the page", -20, -10, 1, 0, 0, MENUBUFWIDTH, 10},
        {"translucent past the corner", 200, 152, 2, 200, 152, MENUBUFWIDTH, MENUBUFHEIGHT},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.what);
        // Marked anew for each case, or pixels of the case before would be counted again.
        MarkPages();
        if (c.kind == 0)
        {
            DrawMenuBufPropString(c.x, c.y, longtext);
        }
        else if (c.kind == 1)
        {
            DrawMenuBufIntensityString(c.x, c.y, longtext, MENUCOLOUR_HIGHLIGHTED);
        }
        else
        {
            // Translucent text shades what is under it: the marks turn into something else.
            DrawTMenuBufPropString(c.x, c.y, longtext);
        }
        int32_t inside, outside;
        CountChanged(c.x0, c.y0, c.x1, c.y1, &inside, &outside);
        EXPECT_EQ(outside, 0);
        // Text far off the page has an empty rectangle (x1 and x0 are both 0), so nothing is
        // expected inside it. For the others this check keeps a drawer that clips everything away
        // from passing.
        if (c.x1 > c.x0)
        {
            EXPECT_GT(inside, 20) << "the part on the page is drawn";
        }
        EXPECT_TRUE(OtherPageUntouched());
    }
    // The shade is shared by all menu text, so it must not stay dark for the tests that follow.
    menutextshade = FULLBRIGHTROW;
}

TEST_F(MenuPageTest, ATabInIntensityTextMovesToTheNextTwentyPixels)
{
    activeintensityfont = US_CacheIntensityFont("sifont", PU_CACHE);
    int32_t w, h;
    MeasureIntensityString("A", &w, &h);
    // Text that ends between 21 and 39 pixels from its start.
    std::string text;
    int32_t width = 0;
    // Adds one letter at a time until the text is wider than 20 pixels. The assertion after the
    // loop makes sure the last letter did not carry it to 40, where the expected tab stop would be
    // a different one.
    while (width <= 20)
    {
        text += "I";
        MeasureIntensityString(text.c_str(), &width, &h);
    }
    ASSERT_LT(width, 40);
    DrawMenuBufIntensityString(50, 30, (text + "\tA").c_str(), MENUCOLOUR_ENABLED);
    // Stops are counted from where the string starts, not from the page's edge: text 21 to 39
    // pixels wide goes on at 50 + 40, and the "A" then adds its own width.
    EXPECT_EQ(printcursorx, 50 + 40 + w);
    // A tab that already stands on a stop still moves a whole step, from 50 to 70.
    DrawMenuBufIntensityString(50, 30, "\t", MENUCOLOUR_ENABLED);
    EXPECT_EQ(printcursorx, 70);
}

namespace
{
// One call that must end the program, and the text it must end with. The call is a plain function
// pointer, so its lambda can capture nothing and has to fetch what it needs when it runs.
struct fatalcase_t
{
    const char *what;
    void (*call)();
    const char *message;
};

// Looked up when a case runs, not when the table is set up at program start.
int32_t Cursor()
{
    return W_GetNumForName("cursor01");
}

int32_t Info()
{
    return W_GetNumForName("info1");
}

// The texts are matched as patterns, which is why the brackets in the last one are escaped. For
// shapes, pictures and erases the start plus the size must stay below the page's size: an erase of
// 8 rows from row 150 would end on the last row, and that is already fatal.
const fatalcase_t rangecases[] = {
    {"a picture up to the last column", [] { DrawMenuBufPicture(280, 0, menubuf, 8, 1); },
     "DrawMenuBufPicture: x is out of range"},
    {"a picture down to the last row", [] { DrawMenuBufPicture(0, 150, menubuf, 1, 8); },
     "DrawMenuBufPicture: y is out of range"},
    {"a shape at a negative column", [] { DrawMenuBufItem(-1, 10, Cursor()); },
     "DrawMenuBufItem: x is out of range"},
    {"a shape past the bottom", [] { DrawIMenuBufItem(10, 142, Cursor(), 21); },
     "DrawIMenuBufItem: y is out of range"},
    {"a translucent shape past the right", [] { DrawTMenuBufItem(272, 10, Cursor()); },
     "DrawTMenuBufItem: x is out of range"},
    {"a planar picture at a negative row", [] { DrawMenuBufPic(10, -1, Info()); },
     "DrawMenuBufPic: y is out of range"},
    {"a planar picture at a negative column", [] { DrawTMenuBufPic(-4, 10, Info()); },
     "DrawTMenuBufPic: x is out of range"},
    {"an erase of negative width", [] { EraseMenuBufRegion(10, 10, -5, 5); },
     "EraseMenuBufRegion: x is out of range"},
    {"an erase down to the last row", [] { EraseMenuBufRegion(10, 150, 5, 8); },
     "EraseMenuBufRegion: y is out of range"},
    {"a bar at a negative row", [] { DrawTMenuBar(10, -2, 5, 5); },
     "DrawTMenuBar : y is out of range"},
    {"a line below the page", [] { DrawTMenuBufHorizontal(10, MENUBUFHEIGHT, 5, 0); },
     "DrawTMenuBufBox: y is out of range"},
    {"a line right of the page", [] { DrawTMenuBufVertical(MENUBUFWIDTH, 10, 5, 1); },
     "DrawTMenuBufBox: x is out of range"},
    {"an intensity colour past 255", [] { DrawMenuBufIntensityString(0, 0, "A", 256); },
     "Intensity Color out of range"},
    {"a line wider than its window",
     []
     {
         // The line is measured against the text window, so the case sets its own, 20 pixels wide,
         // just before printing.
         textwindowx = 0;
         textwindoww = 20;
         MenuBufCPrintLine("FAR TOO WIDE FOR TWENTY");
     },
     "MenuBufCPrintLine\\(\\) - String exceeds width"},
};

// The match is on the text, not on the function called: the intensity drawer answers with the
// string drawer's name, and a bar with DrawTMenuBufBox. The places given lie on the page, so it is
// the closed page that stops the call.
const fatalcase_t closedcases[] = {
    {"the string drawer", [] { DrawMenuBufPropString(0, 0, "A"); },
     "Called DrawMenuBufPropString without menubuf started"},
    {"the intensity drawer", [] { DrawMenuBufIntensityString(0, 0, "A", 21); },
     "Called DrawMenuBufPropString without menubuf started"},
    {"the picture drawer", [] { DrawMenuBufPicture(0, 0, nullptr, 0, 0); },
     "Called DrawMenuBufPictoure without menubuf started"},
    {"a translucent line", [] { DrawTMenuBufHorizontal(0, 0, 5, 0); },
     "Called DrawTMenuBufHorizontal without menubuf started"},
    {"a bar", [] { DrawTMenuBar(0, 0, 5, 5); }, "Called DrawTMenuBufBox without menubuf started"},
    {"the title", [] { SetMenuTitle("Options"); }, "Called SetMenuTitle without menubuf started"},
    {"a refresh", [] { RefreshMenuBuf(0); }, "Called RefreshMenuBuf without menubuf started"},
};
} // namespace

TEST_F(MenuPageTest, PlacesOffThePageAreFatalWithTheirTexts)
{
    for (const fatalcase_t &c : rangecases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_FATAL(c.call(), c.message);
    }
    // The largest places each rule allows are drawn.
    DrawMenuBufItem(MENUBUFWIDTH - 17, MENUBUFHEIGHT - 17, Cursor());
    EraseMenuBufRegion(0, 0, MENUBUFWIDTH - 1, MENUBUFHEIGHT - 1);
    // A line on the last row is allowed, as a horizontal line adds no height to its row; the table
    // above has the next row down as fatal.
    DrawTMenuBufHorizontal(0, MENUBUFHEIGHT - 1, MENUBUFWIDTH - 1, 1);
}

TEST_F(MenuPageTest, EveryPrimitiveNeedsThePageOpen)
{
    CloseMenuBuf();
    for (const fatalcase_t &c : closedcases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_FATAL(c.call(), c.message);
    }
    // The page is closed at this point, so it is opened within the checked statement; otherwise
    // the flip could stop for the closed page instead of the missing switch.
    EXPECT_FATAL(
        {
            OpenMenuBuf();
            FlipMenuBuf();
        },
        "FlipMenuBuf called without SetAlternateMenuBuf beforehand");
    // Opening or closing twice is harmless.
    CloseMenuBuf();
    OpenMenuBuf();
    OpenMenuBuf();
    EXPECT_NE(menubuf, nullptr);
}

TEST_F(MenuPageTest, TheViewIsTheScreensCornerWhileOpenAndComesBackOnClose)
{
    EXPECT_EQ(viewwidth, 320);
    EXPECT_EQ(viewheight, 200);
    EXPECT_EQ(viewoffset, 0);
    EXPECT_EQ(viewcentery, 100);
    // Closing sizes the view from viewsize, so a size other than the full screen shows that the
    // close really did it.
    viewsize = 5;
    CloseMenuBuf();
    EXPECT_EQ(viewwidth, viewsizetable[5][0]);
    // With restoringgame set, closing leaves the view as the menu had it, 320 wide, although
    // viewsize is still 5.
    restoringgame = 1;
    OpenMenuBuf();
    CloseMenuBuf();
    EXPECT_EQ(viewwidth, 320) << "a restore sets the view itself";
    restoringgame = 0;
    // Puts back the view size and the open page, which later tests would otherwise find changed.
    viewsize = LARGESTVIEWSIZE;
    SetViewSize(viewsize);
    OpenMenuBuf();
}

namespace
{
int32_t presents = 0;
void CountPresent(const uint8_t *, const uint8_t *)
{
    presents++;
}
} // namespace

// A half-drawn page is never shown; a slow flip turns the slab through its edge with one sound,
// a fast one is a single redraw in silence.
TEST_F(MenuPageTest, FlipsShowTheNewPageOnlyWhenItIsDone)
{
    VL_SetPresentHook(CountPresent);
    presents = 0;
    // From this switch until the next flip the page counts as half drawn, so even a refresh asked
    // for 100 tics presents no frame.
    SetAlternateMenuBuf();
    RefreshMenuBuf(100);
    EXPECT_EQ(presents, 0);

    struct
    {
        int32_t speed;
        // A lower bound, not an exact count: speed 15 must present at least 4 frames and speed 40
        // at least 10.
        int32_t fewestframes;
        std::vector<int32_t> sounds;
    } const cases[] = {{5, 1, {}}, {15, 4, {SND_MENUFLIP}}, {40, 10, {SND_MENUFLIP}}};
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.speed);
        menuflipspeed = c.speed;
        // Each speed gets its own title, so the one still shown from the case before can't equal
        // the new one by chance.
        std::string title = "Page " + std::to_string(c.speed);
        SetAlternateMenuBuf();
        ClearMenuBuf();
        uint8_t *drawn = menubuf;
        SetMenuTitle(title.c_str());
        EXPECT_STRNE(menutitle, title.c_str()) << "the shown title waits for the flip";
        // Cleared after the page is drawn, so that the sounds and frames counted belong to the
        // flip alone.
        fakesound.plays.clear();
        presents = 0;
        FlipMenuBuf();
        EXPECT_STREQ(menutitle, title.c_str());
        EXPECT_EQ(menubuf, drawn) << "the page flipped in is the one drawn on";
        EXPECT_EQ(Sounds(), c.sounds);
        EXPECT_GE(presents, c.fewestframes);
    }
    VL_SetPresentHook(nullptr);
}

// The title stands on the backdrop beside the slab, and a refresh draws the backdrop only once:
// a title changed without a flip (a question's) must still take the old one's place.
TEST_F(MenuPageTest, ANewTitleWithoutAFlipTakesTheOldOnesPlace)
{
    auto shown = []
    {
        std::vector<uint8_t> corner(LAYOUTWIDTH * LAYOUTHEIGHT);
        for (int32_t y = 0; y < LAYOUTHEIGHT; y++)
        {
            // The screen's rows may be longer than the layout's, so reading steps by rowbytes
            // while the copy is packed at LAYOUTWIDTH.
            memcpy(&corner[y * LAYOUTWIDTH], drawpagestart + y * rowbytes, LAYOUTWIDTH);
        }
        return corner;
    };
    SetMenuTitle("End Game");
    RefreshMenuBuf(0);
    const std::vector<uint8_t> fresh = shown();
    SetMenuTitle("Main Menu");
    RefreshMenuBuf(0);
    // The two titles must give different pictures, or the comparison at the end would prove
    // nothing.
    EXPECT_NE(shown(), fresh);
    SetMenuTitle("End Game");
    RefreshMenuBuf(0);
    EXPECT_TRUE(shown() == fresh) << "the old title shows through";
}

TEST_F(MenuPageTest, RefreshKeepsThePageUpForTheTicsAsked)
{
    int32_t start = ReadGameClock();
    RefreshMenuBuf(0);
    int32_t one = ReadGameClock() - start;
    // A refresh for 0 tics still takes at least one, and one more is allowed for where in a tic it
    // starts.
    EXPECT_GE(one, 1);
    EXPECT_LE(one, 2);
    start = ReadGameClock();
    RefreshMenuBuf(35);
    EXPECT_GE(ReadGameClock() - start, 35);
    EXPECT_LE(ReadGameClock() - start, 38);
}

// From every side, near and far, the slab and its title stay in the top-left 320 x 200.
TEST_F(MenuPageTest, TheSlabNeverDrawsOutsideItsCorner)
{
    PositionMenuBuf(0, MENUBUFDISTANCE, 1);
    const int32_t distances[] = {0x4800, 0x8000, 0x20000, MENUBUFDISTANCE, 0x400000};
    for (int32_t distance : distances)
    {
        // A full turn is 2048 and 61 does not divide it, so the slab is tried at 34 uneven angles.
        // The edge-on angle, 512, falls between two of them, 488 and 549.
        for (int32_t angle = 0; angle < 2048; angle += 61)
        {
            // Marked again for each placing, so a stray pixel is reported with the angle and
            // distance that drew it.
            memset(drawpagestart, MARK, SCREENBYTES);
            PositionMenuBuf(angle, distance, 0);
            int32_t outside = 0;
            for (int32_t y = 0; y < SCREENHEIGHT; y++)
            {
                for (int32_t x = 0; x < SCREENWIDTH; x++)
                {
                    bool corner = x < 320 && y < 200;
                    outside += !corner && drawpagestart[y * SCREENWIDTH + x] != MARK ? 1 : 0;
                }
            }
            ASSERT_EQ(outside, 0) << "angle " << angle << " distance " << distance;
        }
    }
}
