// Functions of the 3-D view that other modules already call, until their modules are built.
#include "view/kv_frame.h"
#include "view/kv_light.h"

int32_t elapsedtics = 0;

uint8_t *shademaps = nullptr;
int32_t minshade = 0, maxshade = 0;

void RenderFrame()
{
}

void WaitForTics()
{
}
