/*
 * Fills the fine-angle tables for sines, cosines and eight directions; the cosines share the sine
 * table's memory.
 */
#include "core/kv_angle.h"

#include "core/kv_bytes.h"

int32_t sintable[SINTABLESIZE];
int32_t *costable = sintable + FINEANGLES / 4;
int32_t angletodir8[FINEANGLES];
int32_t viewsin, viewcos;

void ReadSineTable(const uint8_t *sines)
{
    for (int32_t i = 0; i < SINTABLESIZE; i++)
    {
        sintable[i] = ReadLES32(sines + 4 * i);
    }
    costable = sintable + FINEANGLES / 4;
}

void BuildAngleToDir8()
{
    for (int32_t a = 0; a < FINEANGLES; a++)
    {
        // 128 rounds up to 1; 1920 gives 8, wrapped to 0.
        int32_t dir = (a + 128) / 256;
        angletodir8[a] = dir == 8 ? 0 : dir;
    }
}
