// Data of this subsystem that built modules already use, until their modules are built.
#include "frontend/kv_score.h"

highscore_t highscores[NUMHIGHSCORES] = {
    {"Halvorn", 70000, 7, 1}, {"Dunmoor", 60000, 6, 1}, {"Pellis", 50000, 5, 1},
    {"Vey", 40000, 4, 1},     {"Ostrand", 30000, 3, 1}, {"Velmaro", 20000, 2, 1},
    {"Kess", 10000, 1, 1},
};

#include "frontend/kv_launch.h"

void RestoreLicenceDocument()
{
}

#include "frontend/kv_menu.h"
#include "frontend/kv_menubuf.h"

void EraseMenuBufRegion(int32_t, int32_t, int32_t, int32_t)
{
}

void DrawMenuBufPropString(int32_t, int32_t, const char *)
{
}

void RefreshMenuBuf(int32_t)
{
}

void CP_PlayMenuSound(int32_t)
{
}

#include "frontend/kv_battlemenu.h"

int32_t CP_PagedListMenu(const char *const *, int32_t, int32_t, const char *, listcallback_t,
                         listcallback_t, int32_t)
{
    return -1;
}

void CP_DrawMenuInfoLine(const char *)
{
}

#include "frontend/kv_cp.h"

void SetEpisodeFromLevel(int32_t)
{
}

#include "frontend/kv_savegame.h"

uint8_t restoringgame = 0;
#include "frontend/kv_cp.h"
#include "frontend/kv_titles.h"

uint8_t inmenu = 0;

void RotateZoomEffect(int32_t, int32_t, int32_t, int32_t, int32_t)
{
}
