#pragma once
// The shade tables and light state live in the colour-map module.
#include "view/kv_shade.h"
