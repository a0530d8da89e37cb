// Functions of this subsystem that other modules already call, until their modules are built.
#include "world/kv_area.h"
#include "world/kv_light.h"
#include "world/kv_mwall.h"
#include "world/kv_place.h"
#include "world/kv_setup.h"
#include "world/kv_static.h"
#include "world/kv_touch.h"
