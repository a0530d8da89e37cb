#pragma once
// The episode's boss levels: the boss screen after each, its number on the pause picture and the
// story page that introduces it, kept in one table so the three cannot drift apart.
#include <cstdint>

#include "play/kv_sound.h"
#include "world/kv_setup.h"

struct bosslevel_t
{
    int32_t level;
    int32_t number; // the boss number on the pause picture
    const char *portrait;
    const char *caption;
    int32_t song; // the introduction before the level: its song and story page
    int32_t y;
    const char *lump; // nullptr: no introduction
    int32_t tenths;
    const char *text;
};

// The sample episode's ten levels hold a boss on each of the last four, in the order of the
// bosses the story pages and portraits tell of: the general, the war machine, the third boss
// (the dark monk) and, on the last level, the final boss. The rows and numbers are those of the
// bosses they hold, so the last level is boss 5: boss 4 is the serpent's chase, a level the
// sample episode has not got.
inline constexpr bosslevel_t bosslevels[] = {
    {6, 1, "deadkolb", "\"General\" Harl Corvel", 0, 0, nullptr, 0, nullptr},
    {7, 2, "deadruk", "Evander \"Wedge\" Sabrel", SONG_INTROLOOP, 0, "epi12", 1200,
     "The PACK makes their way\ninto the main keep."},
    {8, 3, "deadrobo", "the ZEK", SONG_INTRO, 20, "epi23", 1200,
     "The PACK stands before a pair\nof ominous wooden doors.\nThe sounds of machinery and\n"
     "servomotors fill the air.\n"},
    {9, 5, "deadfen", "El Malvane", SONG_INTROLOOP, 0, "epi34", 1200,
     "Stairs lead down beneath the\nkeep.  From behind the doors\ncome the moans of the "
     "undead."},
};
inline constexpr int32_t NUMBOSSLEVELS = sizeof(bosslevels) / sizeof(bosslevels[0]);
// The final level: its tally shows no area number, and the bad ending sends the player back.
inline constexpr int32_t LASTBOSSLEVEL = bosslevels[NUMBOSSLEVELS - 1].level;

// The table's row for a level, or nullptr for a level without a boss.
inline const bosslevel_t *BossLevel(int32_t level)
{
    for (const bosslevel_t &boss : bosslevels)
    {
        if (boss.level == level)
        {
            return &boss;
        }
    }
    return nullptr;
}

// A defeated boss shows its screen, but not where the serpent only fled to its path.
inline bool ShowsBossScreen(int32_t level)
{
    return SpecialMapKindForLevel(level) != 1;
}
