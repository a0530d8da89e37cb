#pragma once
// The launcher files, the violence lock and the document restore.
#include <cstdint>

struct ridiculemacro_t
{
    uint8_t used;
    char text[33];
};

constexpr int32_t NUMRIDICULEMACROS = 10;
extern ridiculemacro_t ridiculemacros[NUMRIDICULEMACROS];
