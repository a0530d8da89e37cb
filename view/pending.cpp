// Functions and data of the 3-D view that other modules already use, until their modules are
// built.
#include "view/kv_automap.h"
#include "view/kv_floor.h"
#include "view/kv_frame.h"
#include "view/kv_hud.h"
#include "view/kv_hudstat.h"
#include "view/kv_light.h"
#include "view/kv_scale.h"
#include "view/kv_vis.h"
#include "world/kv_setup.h"
