// Functions and data of this subsystem that other modules already use, until their modules
// are built.
#include "frontend/kv_config.h"
#include "frontend/kv_cp.h"
#include "frontend/kv_launch.h"
#include "frontend/kv_savegame.h"

uint8_t mouseenabled = 1;

ridiculemacro_t ridiculemacros[NUMRIDICULEMACROS];

filechoice_t remotesoundfile = {".", 0, "foo.foo"};
filechoice_t gamelevelfile = {".", 0, "foo.foo"};
filechoice_t battlelevelfile = {".", 0, "foo.foo"};

void SetEpisodeFromLevel(int32_t)
{
}

uint8_t restoringgame = 0;
