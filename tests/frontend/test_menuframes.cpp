// Whole frames of a menu on its slab, golden per screen size, and pictures to look at.
//
// KORV_BLESS_FRAMES=1 rewrites the golden file of this build from the frames drawn now, and fails
// saying so.
// KORV_VIEW_SHOTS=DIR writes the frames as pictures into DIR.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include "core/kv_config.h"
#include "core/kv_font.h"
#include "core/kv_screen.h"
#include "core/kv_vid.h"
#include "core/kv_wad.h"
#include "core/kv_zone.h"
#include "frontend/kv_menu.h"
#include "frontend/kv_menubuf.h"
#include "menu_fixture.h"
#include "view/kv_frame.h"

namespace
{
char framenames[5][MENUNAMEBYTES] = {"NEW GAME", "RESTORE GAME", "SAVE GAME", "OPTIONS", "QUIT"};
// Runs in step with framenames, entry by entry. The states are mixed so that one page shows
// highlighted, enabled, disabled and cursorless items together.
menuitem_t frameitems[5] = {{ITEM_HIGHLIGHTED, "", 'N', nullptr},
                            {ITEM_ENABLED, "", 'R', nullptr},
                            {ITEM_DISABLED, "", 'S', nullptr},
                            {ITEM_ENABLED, "", 'O', nullptr},
                            {ITEM_NOCURSOR, "", 'Q', nullptr}};
menuinfo_t framemenu = {32, 30, 5, 0, 32, framenames, 3};

// The test menu's page: items, the cursor, an info line, a bevelled slot box and its text.
void DrawTestPage()
{
    SetAlternateMenuBuf();
    ClearMenuBuf();
    SetMenuTitle("Main Menu");
    CP_DrawMenu(&framemenu, frameitems);
    // The cursor goes beside the first item, the highlighted one, two rows above the item's own y.
    DrawMenuBufItem(framemenu.x, framemenu.y - 2, W_GetNumForName("cursor01"));
    CP_DrawBevelBox(190, 30, 80, 7, 0);
    DrawMenuBufPropString(192, 31, "- SLOT ONE -");
    DrawMenuBufItem(200, 60, W_GetNumForName("snd_on"));
    DrawMenuBufItem(220, 60, W_GetNumForName("snd_off"));
    DrawMenuBufItem(240, 62, W_GetNumForName("block3"));
    CP_DrawInfoLine(0);
    menuflipspeed = 5;
    FlipMenuBuf();
}

// The name is both the key in the golden file and the picture's file name. It must hold no spaces,
// because the file is read back as words in pairs.
struct goldenmenu_t
{
    const char *name;
    int32_t angle;
    int32_t distance;
};

const goldenmenu_t goldenmenus[] = {
    {"menu-still", 0, MENUBUFDISTANCE},
    {"menu-turning", 170, MENUBUFDISTANCE},
    {"menu-edge-on", 512, MENUBUFDISTANCE},
    {"menu-back", 1300, MENUBUFDISTANCE},
    {"menu-near", 60, 0x28000},
};

// Each screen size has its own file, so a 640 by 400 build reads menu-640x400.txt.
std::string GoldenPath()
{
    return std::string(KORV_SOURCE_DIR) + "/tests/frontend/golden/menu-" +
           std::to_string(SCREENWIDTH) + "x" + std::to_string(SCREENHEIGHT) + ".txt";
}

std::string HashText(uint64_t hash)
{
    // Sixteen digits and the end mark take 17 of the 24 bytes. Leading zeros are kept, so 255
    // becomes 00000000000000ff.
    char text[24];
    snprintf(text, sizeof(text), "%016" PRIx64, hash);
    return text;
}
} // namespace

TEST_F(MenuTest, FramesOfAMenuSlabMatchTheirHashes)
{
    bool bless = BlessingGoldenFrames();
    const char *shots = getenv("KORV_VIEW_SHOTS");
    std::map<std::string, std::string> golden;
    {
        // A file that can't be opened leaves the map empty, and the frames then fail to match
        // rather than pass.
        std::ifstream in(GoldenPath());
        std::string name, hash;
        while (in >> name >> hash)
        {
            golden[name] = hash;
        }
    }
    // The page is drawn once; the frames differ only in how the slab is placed.
    DrawTestPage();
    std::ostringstream blessed;
    for (const goldenmenu_t &m : goldenmenus)
    {
        // Cleared first, or what the frame before left on the screen would become part of this
        // one's hash.
        memset(drawpagestart, 0, SCREENBYTES);
        PositionMenuBuf(m.angle, m.distance, 1);
        std::string hash = HashText(ScreenHash());
        blessed << m.name << " " << hash << "\n";
        if (shots != nullptr)
        {
            DumpScreen(std::string(shots) + "/" + m.name);
        }
        if (bless)
        {
            continue;
        }
        if (golden[m.name] != hash)
        {
            // A mismatch does not stop the loop, so one run reports each frame that differs and
            // keeps its picture.
            std::string image = DumpScreen(std::string("frame-") + m.name);
            ADD_FAILURE() << m.name << ": hash " << hash << ", golden "
                          << (golden.count(m.name) ? golden[m.name] : "none")
                          << "; the frame is in " << image
                          << " (KORV_BLESS_FRAMES=1 takes the frames drawn now)";
        }
    }
    if (bless)
    {
        // Written once after the loop, with all the frames in the order of goldenmenus, so it
        // replaces the whole file.
        BlessGoldenFile(GoldenPath(), blessed.str());
    }
}
