#pragma once
// The launcher files "setup.kor" and "korv.kor", the violence lock and the document restore.
#include <cstddef>
#include <cstdint>

// Also stored in the saved-game header, so its layout is fixed.
struct filechoice_t
{
    char directory[41];
    uint8_t usefile;
    char filename[14];
};
static_assert(sizeof(filechoice_t) == 56);

struct ridiculemacro_t
{
    uint8_t used;
    char text[33];
};

constexpr int32_t NUMRIDICULEMACROS = 10;
constexpr int32_t CODENAMELENGTH = 8;

extern filechoice_t remotesoundfile, gamelevelfile, battlelevelfile;
extern ridiculemacro_t ridiculemacros[NUMRIDICULEMACROS];
extern char codename[CODENAMELENGTH + 1];

// The violence lock: 12 bytes of a keyed one-way hash of the password (all zero without a
// password), then the violence level scrambled with the built-in key.
constexpr int32_t VIOLENCELOCKBYTES = 13;
constexpr int32_t VIOLENCEPASSWORDLENGTH = 12;
constexpr size_t VIOLENCELOCKDIGITS = 2 * VIOLENCELOCKBYTES;
extern uint8_t violencelockfield[VIOLENCELOCKBYTES];
extern uint8_t violencepasswordset;

void ReadLauncherFiles();

void DefaultViolenceLockField();
// Takes exactly 26 hexadecimal digits; anything else leaves the field and returns false.
bool ParseViolenceLockField(const char *text);
// The 26 lower-case digits and a terminator.
void FormatViolenceLockField(char *text, size_t size);
// The field into the game state's violence level and violencepasswordset.
void UnscramblePassword();
// The game state's violence level into the field.
void ScramblePassword();
// Stores the hash of a new password; an empty one clears the lock.
void SetViolencePassword(const char *password);
// True when a password is set and the typed one is the same.
bool CheckViolencePassword(const char *typed);

void RestoreLicenceDocument();
