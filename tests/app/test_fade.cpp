#include <vector>

#include "actors/kv_actor.h"
#include "app/kv_main.h"
#include "core/kv_clock.h"
#include "core/kv_pal.h"
#include "core/kv_sqrt.h"
#include "core/kv_util.h"
#include "core/kv_vid.h"
#include "kv_testsupport.h"
#include "play/kv_cmd.h"
#include "play/kv_playr.h"
#include "view/kv_frame.h"
#include "view/kv_light.h"

namespace
{
std::vector<std::vector<uint8_t>> coloursseen;
uint32_t fakenow = 0;

void RecordColours(const uint8_t *colours)
{
    coloursseen.emplace_back(colours, colours + 768);
}

uint32_t FakeClock()
{
    return fakenow;
}

void FakeSleep(uint32_t ms)
{
    fakenow += ms;
}

// The fade in play with the program's hooks: the 3-D view is drawn at every step.
class PlayFade : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        savedfatal = fatalhooks;
        savedfade = playfadecalls;
        InstallProgramHooks();
        for (int32_t i = 0; i < NUMGAMMARAMPS * 64; i++)
        {
            gammatable[i] = static_cast<uint8_t>(i & 63);
        }
        gammaindex = 0;
        palettefaded = 0;
        fakenow = 0;
        SetClockSource(FakeClock, FakeSleep);
        // From tic 0 whatever an earlier test of the binary left on the clock.
        SetGameClock(0);
        frametic = 0;
        coloursseen.clear();
        VL_SetColoursHook(RecordColours);
    }
    void TearDown() override
    {
        VL_SetColoursHook(nullptr);
        SetClockSource(nullptr, nullptr);
        fatalhooks = savedfatal;
        playfadecalls = savedfade;
        palettefaded = 0;
    }
    fatalhooks_t savedfatal;
    playfadecalls_t savedfade;
};
} // namespace

TEST_F(PlayFade, ShadeLimitsDimWithThePaletteByTics)
{
    std::vector<uint8_t> palette(768, 40);
    VL_SetGammaPalette(palette.data());
    coloursseen.clear();
    maxshade = 31;
    minshade = 16;
    // Each frame waits one tic of the fake clock; the view has a player to look from.
    // Controls running: a frame without them draws the "wait" picture this archive lacks.
    actor_t viewer = {};
    localplayer = &viewer;
    // Empty-handed: this archive has no weapon frames.
    localplayerstate->weapon = -1;
    controlsstarted = 1;
    VL_FadeToColourInPlay(4, 252, 0, 128);
    controlsstarted = 0;
    localplayer = nullptr;
    ASSERT_EQ(coloursseen.size(), 5u);
    for (int32_t t = 0; t < 4; t++)
    {
        int32_t red = 40 + FixedMulRound((63 - 40) * 0x10000 / 4, t);
        EXPECT_EQ(coloursseen[t][0], red * 4) << t;
    }
    EXPECT_EQ(coloursseen[4][0], 252);
    EXPECT_EQ(maxshade, (31 * 0x10000 / 4 * 1) >> 16);
    EXPECT_EQ(minshade, (16 * 0x10000 / 4 * 1) >> 16);
    EXPECT_EQ(palettefaded, 1);
}
