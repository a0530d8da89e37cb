#pragma once
// Launcher files: the file choices handed over by the outside set-up program.
#include <cstddef>
#include <cstdint>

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
