#pragma once
// The launcher files, the violence lock and the document restore.
#include <cstddef>
#include <cstdint>

struct ridiculemacro_t
{
    uint8_t used;
    char text[33];
};

constexpr int32_t NUMRIDICULEMACROS = 10;
extern ridiculemacro_t ridiculemacros[NUMRIDICULEMACROS];

// The file choices handed over by the outside set-up program.
struct filechoice_t
{
    char directory[41];
    uint8_t usefile;
    char filename[14];
};
static_assert(sizeof(filechoice_t) == 56);
static_assert(offsetof(filechoice_t, usefile) == 41);
static_assert(offsetof(filechoice_t, filename) == 42);

extern filechoice_t remotesoundfile;
extern filechoice_t gamelevelfile;
extern filechoice_t battlelevelfile;
