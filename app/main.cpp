#include "core/kv_main.h"

int main(int argc, char **argv)
{
    return SDL_main(argc, argv);
}
