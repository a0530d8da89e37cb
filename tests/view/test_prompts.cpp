// The demo prompts over play: drawn at the screen's own size, as the status bar and the message
// lines are, in the middle of the screen, with nothing else on the page touched.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/kv_font.h"
#include "core/kv_gamestate.h"
#include "core/kv_in.h"
#include "core/kv_vid.h"
#include "core/kv_zone.h"
#include "kv_viewtest.h"
#include "play/kv_demo.h"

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
        for (int32_t code : {int32_t{sc_Escape}, sc_Escape | KEYRELEASE})
        {
            keyqueue[keyqueuehead] = code;
            keyqueuehead = (keyqueuehead + 1) & (KEYQUEUESIZE - 1);
        }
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
