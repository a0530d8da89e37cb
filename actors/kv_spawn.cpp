#include "actors/kv_spawn.h"

const int32_t dirangle8[NODIR8 + 1] = {0, 256, 512, 768, 1024, 1280, 1536, 1792, 2048};

const int32_t dirangle16[NODIR16 + 1] = {0,    128,  256,  384,  512,  640,  768,  896, 1024,
                                         1152, 1280, 1408, 1536, 1664, 1792, 1920, 4096};
