#include "play/kv_battle.h"

int32_t gravity = 30000;
