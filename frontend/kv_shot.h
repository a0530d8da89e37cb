#pragma once
// Screenshots.
#include <cstdint>

// lbm true writes the IFF PBM file, false the PCX file.
void TakeScreenshot(bool lbm);
