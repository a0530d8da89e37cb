#pragma once
// What a cinematic shows: the effect records, the actors that carry them, their motion and
// their drawing into the screen page.
#include <cstdint>

struct cinematicback_t
{
    char name[10];
    int32_t lump;
    int32_t duration; // tics left
    int32_t width;    // columns of the picture
    int32_t x;        // 16.16: the picture column at the screen's left edge
    int32_t xstep;    // 16.16 per tic
    int32_t yoffset;  // the screen row of the picture's first row
    // Two-picture backgrounds only: both pictures' columns, height bytes each.
    int32_t height;
    uint8_t *pixels;
};

struct cinematicsprite_t
{
    char name[10];
    int32_t lump; // the first frame; the others follow it
    int32_t duration;
    int32_t frame;
    int32_t framedelay;
    int32_t numframes;
    int32_t framecount;  // tics to the next frame
    int32_t x, y, scale; // 16.16: the centre column, the centre row, the size in pixels
    int32_t xstep, ystep, scalestep;
};

struct cinematicflic_t
{
    char name[10];
    uint8_t loop;
    uint8_t fromfile;
};

struct cinematicpalette_t
{
    char name[10];
};

struct cinematicactor_t
{
    int32_t type;
    void *effect;
    cinematicactor_t *prev;
    cinematicactor_t *next;
};

constexpr int32_t MAXCINEMATICACTORS = 30;

extern cinematicactor_t *cinematicactors;
extern cinematicactor_t *lastcinematicactor;
// Actors created in this cinematic; removing one does not lower it.
extern int32_t numcinematicactors;

cinematicback_t *SpawnCinematicBack(const char *name, int32_t duration, int32_t width,
                                    int32_t startx, int32_t endx, int32_t yoffset);
cinematicback_t *SpawnCinematicMultiBack(const char *name1, const char *name2, int32_t duration,
                                         int32_t startx, int32_t endx, int32_t yoffset);
cinematicsprite_t *SpawnCinematicSprite(const char *name, int32_t duration, int32_t numframes,
                                        int32_t framedelay, int32_t x, int32_t y, int32_t scale,
                                        int32_t endx, int32_t endy, int32_t endscale);
cinematicflic_t *SpawnCinematicFlic(const char *name, bool loop, bool fromfile);
cinematicpalette_t *SpawnCinematicPalette(const char *name);
// Frees an effect record of that type with what it owns.
void FreeCinematicEffect(int32_t type, void *effect);

void StartCinematicActors();
void SpawnCinematicActor(int32_t type, void *effect);
void UpdateCinematicActors();
void DrawCinematicActors();
void PrecacheCinematicEffect(int32_t type, const void *effect);
// Frees every actor with its record.
void EndCinematicActors();

// The speed test: the cost of a frame without showing one.
void ProfileDrawScreen();

// The palettes a cinematic shows, as 6-bit components: what its palette events set last.
void CinematicGetPalette(uint8_t *palette);
void CinematicSetPalette(const uint8_t *palette);
// Takes the colours on display as the cinematic's palette.
void StartCinematicPalette();
