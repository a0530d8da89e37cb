// Functions of this subsystem that other modules already call, until their modules are built.
#include "frontend/kv_battlemenu.h"
#include "frontend/kv_config.h"

int32_t musicmode = 6;
int32_t fxmode = 6;
int32_t musicvolume = 196;
int32_t fxvolume = 196;
int32_t numvoices = 8;
int32_t numchannels = 2;
int32_t numbits = 16;
int32_t midiaddress = 0x330;
uint8_t stereoreverse = 0;

void DeleteSoundSettings()
{
}

int32_t CP_PagedListMenu(const char *const *, int32_t, int32_t, const char *, listcallback_t,
                         listcallback_t, int32_t)
{
    return -1;
}

void CP_DrawMenuInfoLine(const char *)
{
}
