// Functions of the menus that other modules already call, until their modules are built.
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
