/*
 * Checks the text files shared with the launcher and the password lock on the violence level.
 * ReadLauncherFiles takes directories, code name and macros from setup.kor, and the files chosen
 * for one run from korv.kor, which it then deletes. Both are read by position, so a missing key
 * upsets what follows it. For the lock, ScramblePassword comes before WriteAllSettings and
 * UnscramblePassword after ReadAllSettings; this order carries both password and level through
 * config.kor.
 */
#include <cstring>
#include <string>

#include "core/kv_launch.h"
#include "core/kv_util.h"
#include "kv_settingstest.h"

namespace
{
using LauncherFiles = SettingsTest;
using ViolenceLock = SettingsTest;

// Nine lines the reader skips, the three paths, the code name, seventeen more skipped lines
// and the ten macros.
std::string SetupFile(const std::string &paths, const std::string &codename,
                      const std::string &macros)
{
    std::string text = "; written by the launcher\n";
    // The blank lines here and the comment lines in the second loop do not count as skipped lines.
    // Only the nine and the seventeen lines with a key do.
    for (int i = 1; i <= 9; i++)
    {
        text += "HEAD" + std::to_string(i) + " value\n\n";
    }
    text += paths + codename;
    for (int i = 1; i <= 17; i++)
    {
        text += "; skipped lines may hold comments\nSKIP" + std::to_string(i) + " x\n";
    }
    return text + macros;
}

// The second path has a space in it, so a value runs to the end of its line. A tilde is kept as it
// stands in a directory, whereas for a code name or a macro it means empty.
const char *const STANDARDPATHS = "REMOTESOUNDPATH   sounds/remote\n"
                                  "GAMELEVELPATH levels/my own\n"
                                  "BATTLELEVELPATH ~\n";

std::string Macros()
{
    std::string text;
    for (int i = 1; i <= 10; i++)
    {
        text += "MACRO" + std::to_string(i) + " ";
        // Macro 2 tests that a leading tilde switches the macro off even with text after it. Macro
        // 3 has 40 characters, more than the 32 that are kept.
        text += i == 2   ? "~ never sent"
                : i == 3 ? std::string(40, 'm')
                         : "Macro text " + std::to_string(i);
        text += "\n";
    }
    return text;
}

TEST_F(LauncherFiles, SetupFileGivesDirectoriesCodeNameAndMacros)
{
    Put("setup.kor", SetupFile(STANDARDPATHS, "CODENAME Zephyrine99\n", Macros()));
    ReadLauncherFiles();
    EXPECT_STREQ(remotesoundfile.directory, "sounds/remote");
    EXPECT_STREQ(gamelevelfile.directory, "levels/my own");
    EXPECT_STREQ(battlelevelfile.directory, "~");
    // Only the first 8 of the 11 characters are kept.
    EXPECT_STREQ(codename, "Zephyrin");
    EXPECT_EQ(ridiculemacros[0].used, 1);
    EXPECT_STREQ(ridiculemacros[0].text, "Macro text 1");
    EXPECT_EQ(ridiculemacros[1].used, 0);
    EXPECT_STREQ(ridiculemacros[1].text, "");
    EXPECT_STREQ(ridiculemacros[2].text, std::string(32, 'm').c_str());
    EXPECT_EQ(ridiculemacros[9].used, 1);
    EXPECT_STREQ(ridiculemacros[9].text, "Macro text 10");
    EXPECT_TRUE(Exists("setup.kor"));
}

TEST_F(LauncherFiles, SetupFileEdgeCases)
{
    struct setupcase_t
    {
        const char *name;
        std::string paths;
        std::string codename;
        const char *gamedirectory;
        const char *expectedcodename;
        bool aligned; // the lines after the code name are where the reader expects them
    };
    const setupcase_t cases[] = {
        {"a tilde code name is empty", STANDARDPATHS, "CODENAME ~\n", "levels/my own", "", true},
        {"a code name key without a value", STANDARDPATHS, "CODENAME\n", "levels/my own", "", true},
        // Reading stays positional: what follows a key out of place is read one token late.
        {"a missing code name key takes the empty default", STANDARDPATHS, "NAME Bob\n",
         "levels/my own", "", false},
        {"a missing path key leaves the directory at . and uses up its token",
         "REMOTESOUNDPATH a\nLEVELPATH b\nBATTLELEVELPATH c\n", "CODENAME Kess\n", ".", "", false},
        {"a long directory is cut to 40 characters",
         "REMOTESOUNDPATH a\nGAMELEVELPATH " + std::string(60, 'd') + "\nBATTLELEVELPATH c\n",
         "CODENAME Kess\n", "dddddddddddddddddddddddddddddddddddddddd", "Kess", true},
    };
    for (const setupcase_t &c : cases)
    {
        SCOPED_TRACE(c.name);
        Put("setup.kor", SetupFile(c.paths, c.codename, Macros()));
        // Each pass must start again from the defaults. The case that expects "." follows cases
        // that left "levels/my own" in the same directory.
        ReadLauncherFiles();
        EXPECT_STREQ(gamelevelfile.directory, c.gamedirectory);
        EXPECT_STREQ(codename, c.expectedcodename);
        // In the other cases the reader is out of step by the time it reaches the macros, so their
        // texts are not checked.
        if (c.aligned)
        {
            EXPECT_STREQ(ridiculemacros[0].text, "Macro text 1");
        }
    }
}

TEST_F(LauncherFiles, WithoutRunFileNoFileIsChosen)
{
    // A choice left over from before, to show that reading resets it even when there are no files
    // at all. Code that uses a choice has to look at usefile, since the default name is filled in
    // either way.
    gamelevelfile.usefile = 1;
    UL_CopyString(gamelevelfile.filename, "old.kvl");
    ReadLauncherFiles();
    for (const filechoice_t *choice : {&remotesoundfile, &gamelevelfile, &battlelevelfile})
    {
        EXPECT_EQ(choice->usefile, 0);
        EXPECT_STREQ(choice->filename, "foo.foo");
        EXPECT_STREQ(choice->directory, ".");
    }
    EXPECT_STREQ(codename, "");
    EXPECT_EQ(ridiculemacros[0].used, 0);
}

TEST_F(LauncherFiles, RunFileChoosesFilesAndIsDeletedAfterReading)
{
    // The first line is passed over whatever it says. The key FRAYLINKLEVELFILE fills
    // battlelevelfile, although the two names differ.
    Put("korv.kor", "FILES chosen for this run\n"
                    "REMOTESOUNDFILE ~\n"
                    "GAMELEVELFILE MYLEVELS.KVL\n"
                    "FRAYLINKLEVELFILE averyveryverylongname.kvc\n");
    ReadLauncherFiles();
    EXPECT_EQ(remotesoundfile.usefile, 0);
    EXPECT_STREQ(remotesoundfile.filename, "foo.foo");
    EXPECT_EQ(gamelevelfile.usefile, 1);
    EXPECT_STREQ(gamelevelfile.filename, "MYLEVELS.KVL");
    EXPECT_EQ(battlelevelfile.usefile, 1);
    // The name is cut to 13 characters and loses its extension, but the file still counts as
    // chosen.
    EXPECT_STREQ(battlelevelfile.filename, "averyveryvery");
    EXPECT_FALSE(Exists("korv.kor"));

    // The next run finds no run file and uses the default names again.
    ReadLauncherFiles();
    EXPECT_EQ(gamelevelfile.usefile, 0);
    EXPECT_STREQ(gamelevelfile.filename, "foo.foo");
}

TEST_F(LauncherFiles, RunFileNamesMustBeBareFileNames)
{
    // Path separators, a drive letter and two dots in a row are all refused, even inside a name as
    // in "a..b". Only the entry concerned falls back to the default; the sound file in front of it
    // stays chosen.
    const char *const names[] = {"../escape.kvl", "levels/a.kvl", "c:\\a.kvl", "..", "a..b"};
    for (const char *name : names)
    {
        // Written afresh for each name, because reading deletes the file.
        Put("korv.kor", std::string("x\nREMOTESOUNDFILE a.kvs\nGAMELEVELFILE ") + name + "\n");
        ReadLauncherFiles();
        EXPECT_EQ(gamelevelfile.usefile, 0) << name;
        EXPECT_STREQ(gamelevelfile.filename, "foo.foo") << name;
        EXPECT_EQ(remotesoundfile.usefile, 1) << name;
    }
}

TEST_F(LauncherFiles, RunFileKeyOutOfPlaceOrWithoutValue)
{
    Put("korv.kor", "x\nGAMELEVELFILE a.kvl\nFRAYLINKLEVELFILE\n");
    ReadLauncherFiles();
    // REMOTESOUNDFILE uses up "GAMELEVELFILE"; "a.kvl" is not GAMELEVELFILE; the last has no
    // value.
    EXPECT_EQ(remotesoundfile.usefile, 0);
    EXPECT_EQ(gamelevelfile.usefile, 0);
    EXPECT_EQ(battlelevelfile.usefile, 0);
    // The run file goes even when nothing in it could be used, so its choices cannot carry over to
    // a later run.
    EXPECT_FALSE(Exists("korv.kor"));
}

std::string FieldText()
{
    char text[VIOLENCELOCKDIGITS + 1];
    FormatViolenceLockField(text, sizeof(text));
    return text;
}

// The lock field ends the config file with no newline after it, so its digits are counted back
// from the end. A byte takes two digits, and what follows the password's bytes in the field is
// left out. The search for the key only makes sure that the setting is there.
std::string PasswordBytes(const std::string &config)
{
    size_t at = config.find("SecretPassword");
    EXPECT_NE(at, std::string::npos);
    return config.substr(config.size() - VIOLENCELOCKDIGITS, 2 * VIOLENCEPASSWORDLENGTH);
}

TEST_F(ViolenceLock, PasswordSurvivesTheConfigFileAndOnlyTheRightOneUnlocks)
{
    ReadAllSettings();
    UnscramblePassword();
    EXPECT_EQ(violencepasswordset, 0);
    EXPECT_EQ(gamestate.violence, 3);
    EXPECT_FALSE(CheckViolencePassword(""));

    SetViolencePassword("swordfish");
    gamestate.violence = 1;
    ScramblePassword();
    WriteAllSettings();

    // Changed after saving, so that the 1 expected below can only have come from the file.
    gamestate.violence = 3;
    ReadAllSettings();
    UnscramblePassword();
    EXPECT_EQ(violencepasswordset, 1);
    EXPECT_EQ(gamestate.violence, 1);
    EXPECT_TRUE(CheckViolencePassword("swordfish"));
    // Near misses: another case, one letter short, one space too many.
    const char *const wrong[] = {"Swordfish", "swordfis", "swordfish ", "", "x"};
    for (const char *typed : wrong)
    {
        EXPECT_FALSE(CheckViolencePassword(typed)) << typed;
    }

    SetViolencePassword("");
    // Without a password nothing typed is accepted, not even the old one. Callers therefore have
    // to look at violencepasswordset before they ask for a password.
    EXPECT_EQ(violencepasswordset, 0);
    EXPECT_FALSE(CheckViolencePassword(""));
    EXPECT_FALSE(CheckViolencePassword("swordfish"));
}

TEST_F(ViolenceLock, TwelveCharacterPasswordIsWhole)
{
    SetViolencePassword("abcdefghijkl");
    // All twelve characters count: leaving off the last one must fail.
    EXPECT_TRUE(CheckViolencePassword("abcdefghijkl"));
    EXPECT_FALSE(CheckViolencePassword("abcdefghijk"));
}

// Counts the places where two strings of hexadecimal digits differ, two digits at a time: "0a1b"
// and "0a2b" give 1. The second string must be at least as long as the first, or compare can
// throw.
int DifferingBytes(const std::string &a, const std::string &b)
{
    int differing = 0;
    for (size_t i = 0; i + 1 < a.size(); i += 2)
    {
        differing += a.compare(i, 2, b, i, 2) != 0;
    }
    return differing;
}

TEST_F(ViolenceLock, ConfigFileHoldsNoReversibleFormOfThePassword)
{
    ReadAllSettings();
    const std::string a = "swordfish1";
    const std::string b = "swordfish2";
    SetViolencePassword(a.c_str());
    WriteAllSettings();
    const std::string config = File("config.kor");
    const std::string fielda = PasswordBytes(config);
    EXPECT_EQ(config.find("swordfish"), std::string::npos);
    EXPECT_EQ(config.find("73776f7264"), std::string::npos); // "sword" in hexadecimal

    SetViolencePassword(b.c_str());
    // Taken straight from memory while the first field came from the file. They can be compared
    // because the config file holds exactly the text that FormatViolenceLockField gives.
    const std::string fieldb = FieldText().substr(0, 2 * VIOLENCEPASSWORDLENGTH);
    // A byte-wise scramble would change one byte for one changed character, and the two
    // fields together would give away the two passwords' difference; a hash spreads it.
    EXPECT_GE(DifferingBytes(fielda, fieldb), 8);
    uint8_t xorfields[VIOLENCEPASSWORDLENGTH];
    // The passwords differ only in their tenth character, so this is zero but for '1' ^ '2' = 3 at
    // index 9. A scramble with a fixed XOR key would give the same bytes for the two fields.
    uint8_t xorpasswords[VIOLENCEPASSWORDLENGTH] = {};
    for (int i = 0; i < VIOLENCEPASSWORDLENGTH; i++)
    {
        unsigned va = std::stoul(fielda.substr(2 * i, 2), nullptr, 16);
        unsigned vb = std::stoul(fieldb.substr(2 * i, 2), nullptr, 16);
        xorfields[i] = static_cast<uint8_t>(va ^ vb);
        if (static_cast<size_t>(i) < a.size())
        {
            xorpasswords[i] = static_cast<uint8_t>(a[i] ^ b[i]);
        }
    }
    EXPECT_NE(memcmp(xorfields, xorpasswords, sizeof(xorfields)), 0);
}

TEST_F(ViolenceLock, FieldIsTwentySixLowerCaseDigitsInConfig)
{
    ReadAllSettings();
    SetViolencePassword("Key");
    WriteAllSettings();
    const std::string config = File("config.kor");
    // Includes the line before the setting and the padding after its name, so the layout is
    // checked as well. Everything after it up to the end of the file must be digits.
    const std::string tail = "\n;\nSecretPassword         ";
    size_t at = config.rfind(tail);
    ASSERT_NE(at, std::string::npos);
    const std::string digits = config.substr(at + tail.size());
    ASSERT_EQ(digits.size(), VIOLENCELOCKDIGITS);
    EXPECT_EQ(digits.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(digits, FieldText());
}

TEST_F(ViolenceLock, SecretPasswordOtherThan26DigitsKeepsTheBuiltInField)
{
    DefaultViolenceLockField();
    const std::string builtin = FieldText();
    const std::string config = Golden("config.kor");
    // Keeps the rest of a known config file and replaces only its last setting.
    const std::string head = config.substr(0, config.rfind("SecretPassword"));
    const std::string valid = "0123456789ABCDEF0123456789";
    // In turn: 25 digits, 27 digits, 26 characters with one that is not a digit, no value, and a
    // comment in place of the value.
    const char *const values[] = {"0123456789abcdef012345678", "0123456789abcdef01234567890",
                                  "0123456789abcdef012345678g", "", "; comment"};
    for (const char *value : values)
    {
        Put("config.kor", head + "SecretPassword " + value);
        ReadAllSettings();
        EXPECT_EQ(FieldText(), builtin) << value;
    }
    Put("config.kor", head + "SecretPassword " + valid);
    ReadAllSettings();
    // Upper-case digits are accepted but written back in lower case.
    EXPECT_EQ(FieldText(), "0123456789abcdef0123456789");
}

TEST_F(ViolenceLock, LevelAboveThreeUnscramblesToZero)
{
    gamestate.violence = 7;
    ScramblePassword();
    // Set to another level in between, so that the result can only come from the scrambled field.
    // The 7 comes back as 0 and is not cut to the highest level, 3.
    gamestate.violence = 2;
    UnscramblePassword();
    EXPECT_EQ(gamestate.violence, 0);
}
} // namespace
