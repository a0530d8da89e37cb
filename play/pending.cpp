// Functions of this subsystem that other modules already call, until their modules are built.
#include "play/kv_battle.h"
#include "play/kv_contact.h"
#include "play/kv_control.h"
#include "play/kv_items.h"
#include "play/kv_net.h"
#include "play/kv_playr.h"
#include "play/kv_pmove.h"
#include "play/kv_ridicule.h"
#include "play/kv_server.h"
#include "play/kv_weapon.h"

uint8_t battleactive = 0;

int32_t specialteam = 0;

int16_t playerteam[11];

uint8_t battlehudchanged = 0;
