/*
 * Loads the start-up choices left in two script files of the data directory and keeps the violence
 * lock, a level and a password hash that travel as one hex text. ReadLauncherFiles sets defaults,
 * then lets setup.kor fill in directories, code name and macros, and korv.kor the files to use.
 * Both readers share the script reader's global token and text, so one file is finished and freed
 * before the next is loaded. For the lock, a parsed text takes effect through UnscramblePassword,
 * and ScramblePassword must run before formatting so that the text carries the current level.
 */
#include "core/kv_launch.h"

#include <cstdio>
#include <cstring>
#include <sodium.h>

#include "core/kv_gamestate.h"
#include "core/kv_script.h"
#include "core/kv_util.h"
#include "core/kv_zone.h"

filechoice_t remotesoundfile = {".", 0, "foo.foo"};
filechoice_t gamelevelfile = {".", 0, "foo.foo"};
filechoice_t battlelevelfile = {".", 0, "foo.foo"};
ridiculemacro_t ridiculemacros[NUMRIDICULEMACROS];
char codename[CODENAMELENGTH + 1];

uint8_t violencelockfield[VIOLENCELOCKBYTES];
uint8_t violencepasswordset = 0;

namespace
{
constexpr const char *DEFAULTDIRECTORY = ".";
constexpr const char *DEFAULTFILENAME = "foo.foo";

// Scrambles the level byte of the lock; the password bytes are a hash and need no key of this
// kind.
constexpr uint8_t LEVELKEY = 0x5d;
static_assert(crypto_generichash_KEYBYTES_MIN <= 32 && crypto_generichash_KEYBYTES_MAX >= 32);
// Part of every stored hash: with other bytes here, passwords already saved in a lock field would
// no longer match.
constexpr uint8_t passwordhashkey[32] = {
    0x8b, 0x21, 0xe4, 0x5f, 0x07, 0xca, 0x93, 0x3d, 0x6e, 0xf1, 0x42, 0xb8, 0x19, 0x7c, 0xa5, 0x60,
    0xd3, 0x2e, 0x94, 0x0b, 0x71, 0xfe, 0x58, 0xc6, 0x3a, 0x8d, 0x15, 0xe9, 0x4c, 0xb0, 0x27, 0x6f};
constexpr uint8_t DEFAULTVIOLENCE = 3;

void ResetFileChoice(filechoice_t *choice)
{
    memset(choice, 0, sizeof(*choice));
    UL_CopyString(choice->directory, DEFAULTDIRECTORY);
    UL_CopyString(choice->filename, DEFAULTFILENAME);
}

// The rest of the next line that is neither empty nor a comment; false at the end of the text.
bool SkipLine()
{
    ScriptRestOfLine(true);
    return scriptdone == 0;
}

void SkipLines(int32_t count)
{
    // The count is tested before SkipLine, so no line beyond the last one wanted is consumed; a
    // short text ends the loop early.
    for (int32_t i = 0; i < count && SkipLine(); i++)
    {
    }
}

// Takes the next token; true when it is the key and something follows it on its line.
bool NextKeyWithValue(const char *key)
{
    // The token is consumed even when it is not the key, and is not offered to the next call. Keys
    // therefore have to stand in the order in which the callers ask for them.
    ScriptNextToken(true);
    return scriptdone == 0 && UL_CompareNoCase(scripttoken, key) == 0 && ScriptHasToken();
}

// A name joined to a directory: it must not climb out of it or name another one.
bool IsBareFileName(const char *name)
{
    return name[0] != '\0' && strchr(name, '/') == nullptr && strchr(name, '\\') == nullptr &&
           strstr(name, "..") == nullptr;
}

void ReadSetupFile(const char *path)
{
    ScriptLoadFile(path);
    SkipLines(9);

    constexpr const char *pathkeys[3] = {"REMOTESOUNDPATH", "GAMELEVELPATH", "BATTLELEVELPATH"};
    filechoice_t *choices[3] = {&remotesoundfile, &gamelevelfile, &battlelevelfile};
    for (int32_t i = 0; i < 3; i++)
    {
        UL_CopyString(choices[i]->directory, DEFAULTDIRECTORY);
        if (NextKeyWithValue(pathkeys[i]))
        {
            // Takes the rest of the line instead of one token, so a directory name may contain
            // spaces.
            ScriptRestOfLine(false);
            UL_CopyString(choices[i]->directory, scriptrest);
        }
    }

    // Without the key the code name stays empty, as with "~".
    memset(codename, 0, sizeof(codename));
    if (NextKeyWithValue("CODENAME"))
    {
        ScriptRestOfLine(false);
        if (strcmp(scriptrest, "~") != 0)
        {
            UL_CopyString(codename, scriptrest);
        }
    }

    SkipLines(17);

    memset(ridiculemacros, 0, sizeof(ridiculemacros));
    for (int32_t i = 0; i < NUMRIDICULEMACROS; i++)
    {
        // This token is the macro's label, which is not compared with anything: the position in
        // the file alone decides the slot. A label without text still uses up its slot, so later
        // macros keep their numbers.
        ScriptNextToken(true);
        if (scriptdone)
        {
            break;
        }
        if (!ScriptHasToken())
        {
            continue;
        }
        ScriptRestOfLine(false);
        // Only the first character counts here, unlike the code name, which must be exactly "~" to
        // stay empty.
        if (scriptrest[0] != '~')
        {
            UL_CopyString(ridiculemacros[i].text, scriptrest);
            ridiculemacros[i].used = 1;
        }
    }
    SafeFree(scripttext);
}

// Sets only file names and use flags, so the directories read from setup.kor stay in place. A
// missing key, "~" or a name with a path in it leaves the default name and usefile at 0.
void ReadRunFile(const char *path)
{
    ScriptLoadFile(path);
    SkipLine();

    constexpr const char *filekeys[3] = {"REMOTESOUNDFILE", "GAMELEVELFILE", "FRAYLINKLEVELFILE"};
    filechoice_t *choices[3] = {&remotesoundfile, &gamelevelfile, &battlelevelfile};
    for (int32_t i = 0; i < 3; i++)
    {
        UL_CopyString(choices[i]->filename, DEFAULTFILENAME);
        if (!NextKeyWithValue(filekeys[i]))
        {
            continue;
        }
        ScriptNextToken(false);
        if (strcmp(scripttoken, "~") != 0 && IsBareFileName(scripttoken))
        {
            UL_CopyString(choices[i]->filename, scripttoken);
            choices[i]->usefile = 1;
        }
    }
    SafeFree(scripttext);
    // The choices hold for one start: the next one finds no file and falls back to the defaults.
    remove(path);
}

void HashPassword(const uint8_t (&password)[VIOLENCEPASSWORDLENGTH],
                  uint8_t (&hash)[VIOLENCEPASSWORDLENGTH])
{
    // sodium_init returns 1 when the library is already running, so calling it for every hash is
    // fine; only a negative result is a failure.
    if (sodium_init() < 0)
    {
        FatalError("The password hash could not be started\n");
    }
    // The library does not make a hash shorter than this minimum, so the full one is made here and
    // its first 12 bytes are kept.
    uint8_t full[crypto_generichash_BYTES_MIN];
    crypto_generichash(full, sizeof(full), password, sizeof(password), passwordhashkey,
                       sizeof(passwordhashkey));
    memcpy(hash, full, sizeof(hash));
    sodium_memzero(full, sizeof(full));
}

// The typed text as the 12 zero-filled bytes that are hashed.
void PasswordBlock(const char *text, uint8_t (&block)[VIOLENCEPASSWORDLENGTH])
{
    memset(block, 0, sizeof(block));
    // Only the first 12 characters count, and the block has no terminator when all 12 are used.
    size_t length = strnlen(text, VIOLENCEPASSWORDLENGTH);
    memcpy(block, text, length);
}

// Twelve zero bytes stand for "no password"; the level byte behind them is not looked at.
bool PasswordBytesSet()
{
    for (int32_t i = 0; i < VIOLENCEPASSWORDLENGTH; i++)
    {
        if (violencelockfield[i] != 0)
        {
            return true;
        }
    }
    return false;
}

} // namespace

void ReadLauncherFiles()
{
    // Every value starts from its default, also the use flags when the files are missing.
    ResetFileChoice(&remotesoundfile);
    ResetFileChoice(&gamelevelfile);
    ResetFileChoice(&battlelevelfile);
    memset(codename, 0, sizeof(codename));
    memset(ridiculemacros, 0, sizeof(ridiculemacros));

    char path[KV_MAXPATH];
    JoinPath(path, datadirectory, "setup.kor");
    if (FileExists(path))
    {
        ReadSetupFile(path);
    }
    JoinPath(path, datadirectory, "korv.kor");
    if (FileExists(path))
    {
        ReadRunFile(path);
    }
}

void DefaultViolenceLockField()
{
    memset(violencelockfield, 0, sizeof(violencelockfield));
    // The level byte follows the password bytes: 3 ^ 0x5d is stored as 0x5e.
    violencelockfield[VIOLENCEPASSWORDLENGTH] = DEFAULTVIOLENCE ^ LEVELKEY;
}

bool ParseViolenceLockField(const char *text)
{
    // Checked before anything is written, so a rejected text leaves the old lock field whole. The
    // game's level and violencepasswordset change only with UnscramblePassword.
    if (strlen(text) != VIOLENCELOCKDIGITS || !IsHexNumber(text))
    {
        return false;
    }
    for (int32_t i = 0; i < VIOLENCELOCKBYTES; i++)
    {
        const char pair[3] = {text[2 * i], text[2 * i + 1], '\0'};
        violencelockfield[i] = static_cast<uint8_t>(ReadHexNumber(pair));
    }
    return true;
}

void FormatViolenceLockField(char *text, size_t size)
{
    constexpr char digits[] = "0123456789abcdef";
    char formatted[VIOLENCELOCKDIGITS + 1];
    for (int32_t i = 0; i < VIOLENCELOCKBYTES; i++)
    {
        // High digit first, the order ParseViolenceLockField reads: 0x5e becomes "5e".
        formatted[2 * i] = digits[violencelockfield[i] >> 4];
        formatted[2 * i + 1] = digits[violencelockfield[i] & 15];
    }
    formatted[VIOLENCELOCKDIGITS] = '\0';
    UL_CopyString(text, size, formatted);
}

void UnscramblePassword()
{
    int32_t level = violencelockfield[VIOLENCEPASSWORDLENGTH] ^ LEVELKEY;
    // A level byte that decodes above 3 becomes 0: 0x5e gives 3, while 0x00 gives 93 and so 0.
    gamestate.violence = level > 3 ? 0 : level;
    violencepasswordset = PasswordBytesSet() ? 1 : 0;
}

// Writes the level byte alone; the password bytes are kept up to date by SetViolencePassword.
void ScramblePassword()
{
    uint8_t level = static_cast<uint8_t>(gamestate.violence);
    violencelockfield[VIOLENCEPASSWORDLENGTH] = level ^ LEVELKEY;
}

void SetViolencePassword(const char *password)
{
    // An empty password removes the lock's password but keeps its level byte.
    if (password[0] == '\0')
    {
        memset(violencelockfield, 0, VIOLENCEPASSWORDLENGTH);
        violencepasswordset = 0;
        return;
    }
    uint8_t block[VIOLENCEPASSWORDLENGTH];
    uint8_t hash[VIOLENCEPASSWORDLENGTH];
    PasswordBlock(password, block);
    HashPassword(block, hash);
    memcpy(violencelockfield, hash, sizeof(hash));
    sodium_memzero(block, sizeof(block));
    violencepasswordset = 1;
}

bool CheckViolencePassword(const char *typed)
{
    // Without a stored password nothing matches, not even empty input, so callers have to treat
    // that case separately.
    if (!PasswordBytesSet())
    {
        return false;
    }
    uint8_t block[VIOLENCEPASSWORDLENGTH];
    uint8_t hash[VIOLENCEPASSWORDLENGTH];
    PasswordBlock(typed, block);
    HashPassword(block, hash);
    sodium_memzero(block, sizeof(block));
    // Compares in a time that does not depend on how many bytes agree, which memcmp does not
    // promise.
    return sodium_memcmp(hash, violencelockfield, sizeof(hash)) == 0;
}

void RestoreLicenceDocument()
{
    // The document is only named here: nothing in the game reads or rewrites it, so a
    // missing or changed file leaves the start-up as it is.
    char path[KV_MAXPATH];
    JoinPath(path, datadirectory, "LICENSE.DOC");
    (void)path;
}
