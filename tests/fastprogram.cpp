// The program itself over a faster clock, for the program tests whose runs wait on the clock:
// the same start-up, titles and attract loop, with every wait KORV_CLOCK_SPEED times shorter.
#include <SDL.h>
#include <cstdlib>

#include "app/kv_main.h"
#include "core/kv_clock.h"

#if defined(__SANITIZE_ADDRESS__)
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libSDL_mixer-1.2.so\n";
}

extern "C" const char *__lsan_default_options()
{
    return "print_suppressions=0";
}
#endif

namespace
{
uint32_t speed = 16;

uint32_t FastClock()
{
    return SDL_GetTicks() * speed;
}

void FastSleep(uint32_t ms)
{
    const uint32_t real = ms / speed;
    SDL_Delay(real > 0 ? real : 1);
}
} // namespace

int main(int argc, char **argv)
{
    const char *value = getenv("KORV_CLOCK_SPEED");
    if (value != nullptr && atoi(value) > 0)
    {
        speed = static_cast<uint32_t>(atoi(value));
    }
    // The clock counts from here.
    SDL_Init(SDL_INIT_NOPARACHUTE);
    SetClockSource(FastClock, FastSleep);
    return SDL_main(argc, argv);
}
