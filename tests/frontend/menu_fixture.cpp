/*
 * Sets up the menus on fake time and lets a typist press keys while they wait. The menu under test
 * blocks the caller, so the keys come from inside it: each sleep of the fake clock calls
 * TypistStep, which moves the typist's one shared state on by press, sighting and release. A test
 * therefore calls Type first and the menu after it. The sounds the fake driver records serve both
 * as the menu's answer to a key and as a result to check.
 */
#include "menu_fixture.h"

#include <cinttypes>
#include <cstdlib>
#include <cstring>

#include "core/kv_clock.h"
#include "core/kv_config.h"
#include "core/kv_font.h"
#include "core/kv_gamestate.h"
#include "core/kv_in.h"
#include "core/kv_vid.h"
#include "core/kv_wad.h"
#include "core/kv_zone.h"
#include "frontend/kv_menu.h"
#include "frontend/kv_menubuf.h"
#include "input_fixture.h"
#include "kv_fakeclock.h"
#include "kv_fakesound.h"
#include "kv_viewscene.h"
#include "play/kv_sound.h"
#include "view/kv_frame.h"
#include "view/kv_scale.h"

bool typisthung = false;

namespace
{
// Between a release and the next press: the release is seen before the next key comes.
constexpr uint32_t KEYGAP = 90;
// After the game has seen a key the menu never answers, it is let go after this.
constexpr uint32_t UNANSWEREDHOLD = 150;
// A key the game never sees is let go after this.
constexpr uint32_t LONGESTHOLD = 2000;
constexpr uint32_t HUNGAFTER = 300000;

struct typist_t
{
    std::vector<keystep_t> keys;
    size_t next;
    bool held;
    bool seen;
    uint32_t since; // of the press, or of the release
    uint32_t seenat;
    size_t playsatseen;
    uint32_t started;
};
typist_t typist;

bool KeySeen(SDLKey key)
{
    return keystate[sdlkeymap[key] & 0x7F] != 0;
}

void ReleaseKey()
{
    PushKey(typist.keys[typist.next].key, false);
    typist.held = false;
    typist.since = fakeclock.sleeps;
    typist.next++;
}

void TypistStep()
{
    uint32_t now = fakeclock.sleeps;
    // Only every 200th sleep is taken over by Esc, even multiples pressing it and odd ones
    // releasing it. With a start at 0, sleep 300200 (1501) releases and 300400 (1502) presses. The
    // sleeps between go on with the typed keys.
    if (now - typist.started > HUNGAFTER && now % 200 == 0)
    {
        typisthung = true;
        PushKey(SDLK_ESCAPE, (now / 200) % 2 == 0);
        return;
    }
    if (typist.next >= typist.keys.size())
    {
        return;
    }
    const keystep_t &key = typist.keys[typist.next];
    if (!typist.held)
    {
        if (now - typist.since >= KEYGAP)
        {
            PushKey(key.key, true);
            typist.held = true;
            typist.seen = false;
            typist.since = now;
        }
        return;
    }
    if (!typist.seen && KeySeen(key.key))
    {
        typist.seen = true;
        typist.seenat = now;
        typist.playsatseen = fakesound.plays.size();
    }
    bool done = now - typist.since >= LONGESTHOLD;
    if (key.frompress)
    {
        // This assignment drops the longest-hold limit as well, so a tap ends by its own time
        // alone, seen or not.
        done = now - typist.since >= key.hold;
    }
    else if (typist.seen && key.hold == 0)
    {
        // A key seen at 100 is let go at the first sound after that, or at 250 without one. Sounds
        // from before the sighting don't count, as playsatseen holds their number.
        done |=
            fakesound.plays.size() > typist.playsatseen || now - typist.seenat >= UNANSWEREDHOLD;
    }
    else if (typist.seen)
    {
        done |= now - typist.seenat >= key.hold;
    }
    if (done)
    {
        ReleaseKey();
    }
}
} // namespace

void MenuTest::SetUp()
{
    StartViewSceneData();
    StartFakeClock();
    SetGameClock(0);
    frametic = 0;
    StartTestInput();
    drawbuffer = drawpagestart;
    currentshade = identityshade;
    smallfontdata = US_CacheFont("smallfont", PU_STATIC);
    activefont = smallfontdata;
    int32_t lump = W_GetNumForName("menucmap");
    US_SetMenuColourMap(static_cast<const uint8_t *>(W_CacheLumpNum(lump, PU_STATIC, nullptr, 1)),
                        W_LumpLength(lump));
    UseFakeSoundDriver();
    fxmode = 6;
    ASSERT_EQ(SD_Startup(0), 0);
    menuflipspeed = 15;
    glumfinnmode = 0;
    menusoundsmuted = 0;
    mouseenabled = 0;
    joystickenabled = 0;
    cursorframe = 0;
    menukind = MENU_PLAIN;
    typist = {};
    typisthung = false;
    // The hook is in place before the page opens; with no keys typed yet it returns at once.
    fakeclock.onsleep = TypistStep;
    OpenMenuBuf();
}

void MenuTest::TearDown()
{
    // The hook goes first, so that sleeps during the closing press nothing.
    fakeclock.onsleep = nullptr;
    CloseMenuBuf();
    SD_Close();
    RemoveFakeSoundDriver();
    StopTestInput();
    StopFakeClock();
}

void MenuTest::Type(const std::vector<keystep_t> &keys)
{
    // A key left down by the last list would stay down for the next menu. ReleaseKey reads the old
    // list, so it must run before the reset.
    if (typist.held)
    {
        ReleaseKey();
    }
    typist = {};
    typist.keys = keys;
    typist.since = fakeclock.sleeps;
    typist.started = fakeclock.sleeps;
    typisthung = false;
}

std::vector<int32_t> MenuTest::Sounds() const
{
    std::vector<int32_t> sounds;
    for (const fakeplay_t &play : fakesound.plays)
    {
        sounds.push_back(play.sound);
    }
    return sounds;
}

uint8_t MenuTest::PagePixel(int32_t x, int32_t y) const
{
    // The page is stored column by column, so x picks the column and y the byte in it.
    return menubuf[x * MENUBUFHEIGHT + y];
}

uint8_t MenuTest::PlanePixel(int32_t x, int32_t y) const
{
    const uint8_t *plane =
        static_cast<const uint8_t *>(W_CacheLumpByName("plane", PU_CACHE, nullptr, 1));
    return plane[MENUPLANEHEADER + x * MENUBUFHEIGHT + y];
}

uint64_t ScreenHash()
{
    uint64_t h = 1469598103934665603ULL;
    for (int32_t i = 0; i < SCREENBYTES; i++)
    {
        h = (h ^ drawpagestart[i]) * 1099511628211ULL;
    }
    return h;
}

std::string DumpScreen(const std::string &name)
{
    const uint8_t *palette =
        static_cast<const uint8_t *>(W_CacheLumpByName("pal", PU_CACHE, nullptr, 1));
    std::string ppm = name + ".ppm";
    if (!WritePaletteImage(ppm, drawpagestart, SCREENWIDTH, SCREENHEIGHT, SCREENWIDTH, palette))
    {
        return "";
    }
    std::string png = name + ".png";
    std::string command = "convert '" + ppm + "' '" + png + "' 2>/dev/null";
    // Without a working converter the PPM is kept and its path returned.
    if (system(command.c_str()) == 0)
    {
        remove(ppm.c_str());
        return png;
    }
    return ppm;
}
