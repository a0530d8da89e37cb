#pragma once
// Saved games: one file per slot, "korvgam0.kor" to "korvgamf.kor" in the data directory, with
// a header and thumbnail, the tagged blocks of the world's owners, the raw game and player
// records and a CRC-16 trailer.
#include <cstddef>
#include <cstdint>

#include "core/kv_launch.h"
#include "world/kv_setup.h"

constexpr int32_t NUMSAVESLOTS = 16;
constexpr int32_t SAVEGAMEVERSION = 14;
constexpr int32_t SAVEDESCRIPTIONBYTES = 30;
constexpr int32_t THUMBNAILWIDTH = 160;
constexpr int32_t THUMBNAILHEIGHT = 100;
constexpr int32_t THUMBNAILBYTES = THUMBNAILWIDTH * THUMBNAILHEIGHT;
constexpr int32_t SAVEHEADERBYTES = 16092;

// In memory as stored; it is written and read field by field all the same.
struct savegameheader_t
{
    char description[SAVEDESCRIPTIONBYTES];
    uint8_t episode;
    uint8_t level;
    uint8_t version;
    uint8_t thumbnail[THUMBNAILBYTES];
    uint8_t pad16033;
    uint16_t mapchecksum;
    filechoice_t levelfile;
};
static_assert(offsetof(savegameheader_t, thumbnail) == 33);
static_assert(offsetof(savegameheader_t, mapchecksum) == 16034);
static_assert(offsetof(savegameheader_t, levelfile) == 16036);
static_assert(sizeof(savegameheader_t) == SAVEHEADERBYTES);

// The game clock tic and the frame of the indicator drawn while a game loads.
extern int32_t loadblinktime;
extern uint8_t loadblinkstate;
// Why the last read refused its file; empty after a good one.
extern char savedgameproblem[96];
// After a refusal of a sound file that loads once the player puts back what it needs (its
// level file, the number of players), what the menu tells him; null when the file itself is
// damaged or of another version, which the menu offers to delete.
extern const char *savedgamefixable;
// Asks whether a file whose checksum is wrong loads all the same (the control panel's yes/no
// dialog; tests answer it themselves). Non-zero is yes.
extern int32_t (*savedgameconfirm)(const char *text, int32_t kind);

// The file of a slot, joined to the data directory.
void SavedGameName(int32_t slot, char *path, size_t size);
// The caller fills the description, episode, level, version and thumbnail; this fills the
// level-file choice and the map checksum and writes the file beside the old one, which it
// replaces only once the new one is safely on the disk. False with the message "Game Not
// Saved." when it could not be written.
bool WriteSavedGame(int32_t slot, savegameheader_t *header);
// Restores the game of a slot; the header is copied out. False, with the running game as it
// was, for a missing, damaged or foreign file or one of a level the level file no longer has.
bool ReadSavedGame(int32_t slot, savegameheader_t *header);
// The same from a whole file's bytes, without a slot or the menus: `continueanyway` answers the
// question asked of a file whose checksum is wrong (the fuzz target's entry).
bool RestoreSavedGameBytes(const uint8_t *data, int32_t size, bool continueanyway,
                           savegameheader_t *header);
// Only the header (the load menu's thumbnail) or the description (the slot list); false when
// the file is missing or too short to hold them.
bool ReadSavedHeader(int32_t slot, savegameheader_t *header);
bool ReadSavedDescription(int32_t slot, char *text, size_t size);
// Blinks the disk light while a saved game loads.
void BlinkLoadIndicator();

// The CRC-16 of every byte of a file, -1 when it cannot be read.
int32_t ChecksumFile(const char *path);
