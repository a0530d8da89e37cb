#include "app/kv_main.h"

#include <cstdio>

#if defined(__SANITIZE_ADDRESS__)
// The mixer library loses a sound-font path of its own at start-up; it is not ours to free.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libSDL_mixer-1.2.so\n";
}

extern "C" const char *__lsan_default_options()
{
    return "print_suppressions=0";
}
#endif

// No start-up wrapper on this platform: standard output and error stay where they are.
int main(int argc, char **argv)
{
    // Line by line even into a pipe or a file, so a notice is there when it is printed, not at
    // exit, and not lost when the process is killed.
    setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
    return SDL_main(argc, argv);
}
