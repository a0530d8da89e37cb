// The message lines on the page: each line keeps to its strip, the strips of moved lines are
// refilled with the background tile, and lines hidden by the Messages setting go.
#include <cstring>
#include <string>

#include "core/kv_config.h"
#include "core/kv_draw.h"
#include "core/kv_font.h"
#include "core/kv_pal.h"
#include "core/kv_vid.h"
#include "core/kv_wad.h"
#include "core/kv_zone.h"
#include "kv_viewtest.h"
#include "play/kv_chat.h"
#include "play/kv_msg.h"
#include "view/kv_hud.h"
#include "view/kv_msgdraw.h"
#include "view/kv_viewtab.h"

namespace
{
// The lines of these tests keep to the 320 by 200 layout.
constexpr int32_t STRIPEND = 320;

struct MsgDrawTest : ViewTest
{
    void SetUp() override
    {
        ViewTest::SetUp();
        messages = 1;
    }
    void TearDown() override
    {
        messages = 1;
        InitMessageSystem();
        ViewTest::TearDown();
    }
    void UseViewSize(int32_t size)
    {
        viewsize = size;
        SetViewSize(size);
    }
    static uint8_t Pixel(int32_t x, int32_t y)
    {
        return drawpagestart[y * SCREENWIDTH + x];
    }
    // Pixels written in rows [top, bottom) and columns [left, right).
    static int32_t Written(int32_t top, int32_t bottom, int32_t left = 0,
                           int32_t right = SCREENWIDTH)
    {
        int32_t count = 0;
        for (int32_t y = top; y < bottom; y++)
        {
            for (int32_t x = left; x < right; x++)
            {
                count += Pixel(x, y) != SENTINEL;
            }
        }
        return count;
    }
    static int32_t StripTop(int32_t line)
    {
        return MessageLineY(line);
    }
    static int32_t StripBottom(int32_t line)
    {
        return MessageLineY(line) + MESSAGELINEHEIGHT;
    }
};
} // namespace

TEST_F(MsgDrawTest, EachLineIsDrawnInsideItsOwnStrip)
{
    // A size with the top bar and one without it.
    for (int32_t size : {5, LARGESTVIEWSIZE})
    {
        SCOPED_TRACE(size);
        UseViewSize(size);
        InitMessageSystem();
        AddMessage("Picked up a \\Bshiny\\O key!", MSG_BONUS);
        AddMessage("\\N9Rook:\\NFwhere are you?", MSG_CHAT);
        typedlength = 1;
        typedline = AddMessage("_", MSG_TYPED);
        for (char c : std::string("on my way"))
        {
            AddTypedMessageChar(typedline, c);
        }
        FillPage(SENTINEL);
        DrawMessages();

        EXPECT_EQ(StripTop(0), (hudflags & HUD_TOPBAR) ? 18 : 2);
        EXPECT_EQ(Written(0, StripTop(0)), 0);
        EXPECT_EQ(Written(StripBottom(messagesshown - 1), SCREENHEIGHT), 0);
        EXPECT_EQ(Written(StripTop(0), StripBottom(messagesshown - 1), STRIPEND, SCREENWIDTH), 0);
        for (int32_t line = 0; line < messagesshown; line++)
        {
            EXPECT_GT(Written(StripTop(line), StripBottom(line)), 0) << line;
            EXPECT_EQ(Written(StripTop(line), StripBottom(line), 0, 1), 0) << line;
        }
        // The typed line: its prompt, then the text 64 pixels on.
        EXPECT_GT(Written(StripTop(0), StripBottom(0), 1, 64), 0);
        EXPECT_GT(Written(StripTop(0), StripBottom(0), 65, STRIPEND), 0);
    }
}

TEST_F(MsgDrawTest, AMovedLinesStripIsRefilledOnThreeFrames)
{
    UseViewSize(5);
    const planarpic_t *backtile = CachePlanarPic("backtile", PU_CACHE);
    const uint8_t *planes = PlanarPicPixels(backtile);
    const int32_t tilew = backtile->width * 4;

    AddMessage("first", MSG_CHAT);
    AddMessage("second", MSG_CHAT);
    AddMessage("third", MSG_CHAT);
    RestoreMessageBackground();
    RestoreMessageBackground();
    RestoreMessageBackground();
    ASSERT_EQ(messagerepainttotal, 0);

    // The second line goes: its strip and the one below, whose text moved up, are refilled.
    DeleteMessage(messageorder[1]);
    for (int32_t frame = 0; frame < 4; frame++)
    {
        SCOPED_TRACE(frame);
        FillPage(SENTINEL);
        RestoreMessageBackground();
        const bool refill = frame < 3;
        EXPECT_EQ(Written(0, StripTop(1)), 0);
        EXPECT_EQ(Written(StripBottom(2), SCREENHEIGHT), 0);
        // Across the whole screen: on a larger one a line runs past 320 columns.
        for (int32_t y = StripTop(1); y < StripBottom(2); y++)
        {
            for (int32_t x = 0; x < SCREENWIDTH; x++)
            {
                int32_t tx = x % tilew;
                int32_t ty = y % backtile->height;
                uint8_t tile = planes[(tx % 4) * backtile->width * backtile->height +
                                      ty * backtile->width + tx / 4];
                ASSERT_EQ(Pixel(x, y), refill ? tile : SENTINEL) << x << ", " << y;
            }
        }
    }
}

TEST_F(MsgDrawTest, WithMessagesOffHiddenLinesGoAtTheirFirstDrawing)
{
    UseViewSize(5);
    AddMessage("Picked up a key", MSG_BONUS);
    AddMessage("The door is locked", MSG_DOOR);
    AddMessage("Do you want to end this game?", MSG_QUESTION);
    AddMessage("Messages disabled.", MSG_MESSAGES_TOGGLE);
    AddMessage("A push wall moves", MSG_GAME);
    messages = 0;
    FillPage(SENTINEL);
    DrawMessages();

    ASSERT_EQ(messagesshown, 2);
    EXPECT_EQ(messageslots[messageorder[0]].type, MSG_QUESTION);
    EXPECT_EQ(messageslots[messageorder[1]].type, MSG_MESSAGES_TOGGLE);
    // Drawn where they stood before the others went; the others were not drawn.
    EXPECT_EQ(Written(StripTop(0), StripBottom(1)), 0);
    EXPECT_GT(Written(StripTop(2), StripBottom(2)), 0);
    EXPECT_GT(Written(StripTop(3), StripBottom(3)), 0);
    EXPECT_EQ(Written(StripTop(4), StripBottom(4)), 0);
}

TEST_F(MsgDrawTest, TheSampleFontDrawsEveryCharacterALineCanHold)
{
    const intensityfont_t *font = US_CacheIntensityFont("ifnt", PU_CACHE);
    // Typed lines show every key's character as it stands, escapes too.
    for (int32_t code = ' '; code <= '~'; code++)
    {
        int32_t width = 0;
        const uint8_t *pixels = nullptr;
        EXPECT_TRUE(IntensityGlyph(font, code, &width, &pixels)) << static_cast<char>(code);
    }
    EXPECT_LE(font->height, MESSAGELINEHEIGHT);
    EXPECT_NE(CachePlanarPic("backtile", PU_CACHE), nullptr);
}

// Light on the dark stone of the border, whatever the line's colour.
TEST_F(MsgDrawTest, EveryKindOfLineStandsOutFromTheStoneBehindIt)
{
    const uint8_t *palette =
        static_cast<const uint8_t *>(W_CacheLumpByName("pal", PU_CACHE, nullptr, 1));
    auto luma = [&](uint8_t c)
    { return (299 * palette[3 * c] + 587 * palette[3 * c + 1] + 114 * palette[3 * c + 2]) / 1000; };
    const planarpic_t *backtile = CachePlanarPic("backtile", PU_CACHE);
    const uint8_t *planes = PlanarPicPixels(backtile);
    const int32_t tilebytes = backtile->width * 4 * backtile->height;
    int64_t stone = 0;
    for (int32_t i = 0; i < tilebytes; i++)
    {
        stone += luma(planes[i]);
    }
    stone /= tilebytes;
    // The text colours and the colour map, as the start-up finds them.
    uint8_t pal8[768];
    memcpy(pal8, palette, sizeof(pal8));
    uint8_t *savedpalette = basepalette;
    basepalette = pal8;
    MatchTextColours();
    basepalette = savedpalette;
    const int32_t maplump = W_GetNumForName("menucmap");
    US_SetMenuColourMap(
        static_cast<const uint8_t *>(W_CacheLumpNum(maplump, PU_STATIC, nullptr, 1)),
        W_LumpLength(maplump));
    UseViewSize(5);
    for (uint8_t type : {MSG_SYSTEM, MSG_QUESTION, MSG_MACRO, MSG_MESSAGES_TOGGLE, MSG_CHAT,
                         MSG_REMOTE_RIDICULE, MSG_DOOR, MSG_BONUS, MSG_GAME, MSG_CHEAT})
    {
        SCOPED_TRACE(static_cast<int>(type));
        InitMessageSystem();
        AddMessage("Game Saved: mine", type);
        FillPage(SENTINEL);
        DrawMessages();
        int64_t ink = 0, count = 0;
        for (int32_t y = StripTop(0); y < StripBottom(0); y++)
        {
            for (int32_t x = 0; x < STRIPEND; x++)
            {
                if (Pixel(x, y) != SENTINEL)
                {
                    ink += luma(Pixel(x, y));
                    count++;
                }
            }
        }
        ASSERT_GT(count, 0);
        EXPECT_GE(ink / count - stone, 30) << "text " << ink / count << ", stone " << stone;
    }
}
