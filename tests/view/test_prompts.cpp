// The demo prompts over play: drawn at the screen's own size, as the status bar and the message
// lines are, in the middle of the screen, with nothing else on the page touched; when play goes
// on, nothing of the window is left around a view smaller than it.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/kv_config.h"
#include "core/kv_font.h"
#include "core/kv_gamestate.h"
#include "core/kv_in.h"
#include "core/kv_vid.h"
#include "core/kv_zone.h"
#include "kv_viewtest.h"
#include "play/kv_chat.h"
#include "play/kv_cheat.h"
#include "play/kv_cmd.h"
#include "play/kv_demo.h"
#include "play/kv_playr.h"
#include "view/kv_hud.h"
#include "view/kv_viewtab.h"

namespace
{
std::vector<uint8_t> firstshown;

void KeepFirstShown(const uint8_t *screen, const uint8_t *)
{
    if (firstshown.empty())
    {
        firstshown.assign(screen, screen + SCREENBYTES);
    }
}

struct box_t
{
    int32_t left = SCREENWIDTH, top = SCREENHEIGHT, right = 0, bottom = 0;
};

// The smallest box around every pixel that is not the sentinel.
box_t DrawnBox(const std::vector<uint8_t> &screen)
{
    box_t box;
    for (int32_t y = 0; y < SCREENHEIGHT; y++)
    {
        for (int32_t x = 0; x < SCREENWIDTH; x++)
        {
            if (screen[y * SCREENWIDTH + x] != SENTINEL)
            {
                box.left = x < box.left ? x : box.left;
                box.top = y < box.top ? y : box.top;
                box.right = x + 1 > box.right ? x + 1 : box.right;
                box.bottom = y + 1 > box.bottom ? y + 1 : box.bottom;
            }
        }
    }
    return box;
}

void QueueTap(int32_t code)
{
    for (int32_t entry : {code, code | KEYRELEASE})
    {
        keyqueue[keyqueuehead] = entry;
        keyqueuehead = (keyqueuehead + 1) & (KEYQUEUESIZE - 1);
    }
}

// Types an entry's code as the keyboard layer does, for the frame's scan to find.
void TypeCode(int32_t entry)
{
    const cheatcode_t &code = cheatcodes[entry];
    for (int32_t i = code.length - 1; i >= 0; i--)
    {
        letterqueue[letterqueuepos] = code.letters[i];
        letterqueuepos = (letterqueuepos + 1) & 31;
    }
}

struct PromptTest : ViewTest
{
    void SetUp() override
    {
        ViewTest::SetUp();
        smallfontdata = US_CacheFont("smallfont", PU_STATIC);
        gamestate.battlemode = 0;
        demorecording = 0;
        FillPage(SENTINEL);
    }
    void TearDown() override
    {
        VL_SetPresentHook(nullptr);
        IN_FlushKeyQueue();
        demorecording = 0;
        ViewTest::TearDown();
    }
};

struct promptcase_t
{
    const char *name;
    void (*prompt)();
    int32_t cellswide, cellshigh; // the window inside its border of one cell
};

TEST_F(PromptTest, EachPromptIsDrawnAtScreenSizeInTheMiddleOfTheScreen)
{
    const promptcase_t cases[] = {
        {"save",
         []
         {
             demorecording = 1;
             DemoSavePrompt();
         },
         26, 4},
        {"record", DemoRecordPrompt, 26, 5},
        {"playback", DemoPlaybackPrompt, 33, 4},
    };
    for (const promptcase_t &c : cases)
    {
        SCOPED_TRACE(c.name);
        FillPage(SENTINEL);
        firstshown.clear();
        QueueTap(sc_Escape);
        VL_SetPresentHook(KeepFirstShown);
        c.prompt();
        VL_SetPresentHook(nullptr);
        ASSERT_FALSE(firstshown.empty()) << "the prompt was never shown";
        const box_t box = DrawnBox(firstshown);
        // Unscaled: one pixel of the window a pixel of the screen.
        EXPECT_EQ(box.right - box.left, 8 * (c.cellswide + 2));
        EXPECT_EQ(box.bottom - box.top, 8 * (c.cellshigh + 2));
        // Centred, to within the half cell of the window's cell grid.
        EXPECT_LE(std::abs(box.left + box.right - SCREENWIDTH), 8)
            << "left " << box.left << ", right " << box.right;
        EXPECT_LE(std::abs(box.top + box.bottom - SCREENHEIGHT), 8)
            << "top " << box.top << ", bottom " << box.bottom;
    }
}
} // namespace

// The codes' prompts: the window spreads over the border round the smallest view, which no frame
// draws again, so when play goes on the play screen is drawn again.
TEST_F(PromptTest, APromptLeavesNothingAroundASmallViewWhenPlayGoesOn)
{
    localplayerstate = &playerstates[0];
    *localplayerstate = {};
    CacheHudPics();
    const cheatcalls_t saved = cheatcalls;
    cheatcalls.drawplayscreen = DrawPlayScreen;
    cheatsenabled = 1;
    viewsize = 0;
    constexpr int32_t KEY9 = 10;
    const struct
    {
        const char *name;
        int32_t entry;
        std::vector<int32_t> keys;
    } cases[] = {
        {"record, escaped", CHEAT_RECORDDEMO, {sc_Escape}},
        {"record, a level out of range", CHEAT_RECORDDEMO, {KEY9, KEY9, sc_Return}},
        {"playback, a demo out of range", CHEAT_PLAYDEMO, {KEY9, sc_Return}},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.name);
        RunState = RUN_PLAYING;
        FillPage(SENTINEL);
        DrawPlayScreen(1);
        const std::vector<uint8_t> before(drawpagestart, drawpagestart + pagebytes);
        for (int32_t key : c.keys)
        {
            QueueTap(key);
        }
        TypeCode(c.entry);
        firstshown.clear();
        VL_SetPresentHook(KeepFirstShown);
        ScanCheatEntries();
        VL_SetPresentHook(nullptr);
        ASSERT_FALSE(firstshown.empty()) << "the prompt was never shown";
        EXPECT_EQ(RunState, RUN_PLAYING);
        std::string changed;
        for (int32_t y = 0; y < SCREENHEIGHT && changed.empty(); y++)
        {
            for (int32_t x = 0; x < SCREENWIDTH && changed.empty(); x++)
            {
                const bool inview = x >= viewleft && x < viewleft + viewwidth && y >= viewtop &&
                                    y < viewtop + viewheight;
                if (!inview && drawpagestart[y * rowbytes + x] != before[y * rowbytes + x])
                {
                    changed = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
                }
            }
        }
        EXPECT_EQ(changed, "") << "left of the window around the view";
    }
    cheatsenabled = 0;
    cheatcalls = saved;
    viewsize = LARGESTVIEWSIZE;
    SetViewSize(viewsize);
}
