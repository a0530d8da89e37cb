// Functions and data of this subsystem that other modules already use, until their modules
// are built.
#include "frontend/kv_battlemenu.h"
#include "frontend/kv_config.h"
#include "frontend/kv_launch.h"

uint8_t mouseenabled = 1;

ridiculemacro_t ridiculemacros[NUMRIDICULEMACROS];

filechoice_t remotesoundfile = {".", 0, "foo.foo"};
filechoice_t gamelevelfile = {".", 0, "foo.foo"};
filechoice_t battlelevelfile = {".", 0, "foo.foo"};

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
