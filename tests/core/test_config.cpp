/*
 * Checks how the settings files are read, repaired and written. A typical test puts an edited
 * golden text into the temporary data directory, calls ReadAllSettings and compares the globals it
 * fills; others call WriteAllSettings and compare the bytes on disk. Rules for single battle modes
 * go through ScriptSetBuffer and ReadBattleSettings instead, because there the state before the
 * read matters. The settings are globals that outlive a test, so many expected values rest on
 * ReadAllSettings bringing back the defaults, and WriteAllSettings leaves no file behind unless a
 * read came first.
 */
#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <sys/stat.h>

#include "core/kv_launch.h"
#include "core/kv_screen.h"
#include "core/kv_script.h"
#include "core/kv_util.h"
#include "kv_settingstest.h"

namespace
{
constexpr int32_t LARGESTVIEW = SCREENWIDTH == 320 ? 10 : 11;

using SettingsFiles = SettingsTest;

// The fresh directory holds no settings file, so the read leaves the built-in defaults and the
// write must turn them into the golden texts byte for byte. The score file is binary: seven rows
// of 68 bytes make 476.
TEST_F(SettingsFiles, DefaultsWriteTheGoldenLayout)
{
    ReadAllSettings();
    WriteAllSettings();
    EXPECT_EQ(File("sound.kor"), Golden("sound.kor"));
    EXPECT_EQ(File("config.kor"), Golden("config.kor"));
    EXPECT_EQ(File("battle.kor"), Golden("battle.kor"));
    EXPECT_EQ(File("scores.kor").size(), 476u);
}

TEST_F(SettingsFiles, ReadingWhatWasWrittenWritesTheSameBytes)
{
    ReadAllSettings();
    musicvolume = 12;
    midiaddress = 0x300;
    stereoreverse = 1;
    viewsize = 3;
    // The file holds minutes, so the test value has to be a whole number of them in tics, here 10
    // * 2100 = 21000, to come back unchanged.
    blanktime = 10 * TICSPERMINUTE;
    gamestate.autorun = 1;
    buttonscan[14] = 66;
    buttondblmouse[2] = 24;
    joymaxx = 900;
    defaultplayercolor = 10;
    powerupseconds[15] = 5;
    ekg = 1;
    battlemodeoptions[5].timelimit = 30;
    battlemodeoptions[9].pointgoal = -2;
    battlemodeoptions[1].gravity = 250000;
    UL_CopyString(highscores[3].name, "Rowan");
    highscores[3].score = 123456;
    SetViolencePassword("sesame");
    gamestate.violence = 1;
    // The password goes to the file scrambled, so it has to be unscrambled after the read before
    // CheckViolencePassword can match it.
    ScramblePassword();
    WriteAllSettings();
    const std::string sound = File("sound.kor");
    const std::string config = File("config.kor");
    const std::string battle = File("battle.kor");
    const std::string scores = File("scores.kor");

    // With the table cleared, the names and scores checked below must come from the score file.
    memset(highscores, 0, sizeof(highscores));
    ReadAllSettings();
    UnscramblePassword();
    EXPECT_EQ(musicvolume, 12);
    EXPECT_EQ(midiaddress, 0x300);
    EXPECT_EQ(stereoreverse, 1);
    EXPECT_EQ(viewsize, 3);
    EXPECT_EQ(blanktime, 10 * TICSPERMINUTE);
    EXPECT_EQ(gamestate.autorun, 1);
    EXPECT_EQ(buttonscan[14], 66);
    EXPECT_EQ(buttondblmouse[2], 24);
    EXPECT_EQ(joymaxx, 900);
    EXPECT_EQ(defaultplayercolor, 10);
    EXPECT_EQ(powerupseconds[15], 5);
    EXPECT_EQ(ekg, 1);
    EXPECT_EQ(battlemodeoptions[5].timelimit, 30);
    EXPECT_EQ(battlemodeoptions[9].pointgoal, -2);
    EXPECT_EQ(battlemodeoptions[1].gravity, 250000);
    EXPECT_STREQ(highscores[3].name, "Rowan");
    EXPECT_EQ(highscores[3].score, 123456);
    EXPECT_EQ(gamestate.violence, 1);
    EXPECT_TRUE(CheckViolencePassword("sesame"));

    WriteAllSettings();
    EXPECT_EQ(File("sound.kor"), sound);
    EXPECT_EQ(File("config.kor"), config);
    EXPECT_EQ(File("battle.kor"), battle);
    EXPECT_EQ(File("scores.kor"), scores);
}

// One file put in place before ReadAllSettings, and what must hold afterwards.
struct readercase_t
{
    const char *name;
    const char *file;
    std::function<std::string(const SettingsFiles &)> text;
    std::function<void()> check;
    // True when ReadAllSettings must have removed the file, false when the file must still be
    // there.
    bool deleted;
};

std::string Config(const SettingsFiles &t)
{
    return t.Golden("config.kor");
}

std::string Sound(const SettingsFiles &t)
{
    return t.Golden("sound.kor");
}

std::string ConfigWith(const SettingsFiles &t, const char *key, const char *value)
{
    return WithKey(Config(t), key, value);
}

TEST_F(SettingsFiles, ReaderCases)
{
    // The expected defaults cannot be left over from the case before: musicmode is 2 after the
    // case that ignores case, and the malformed value that follows must bring back 6. AutoDetail
    // 258 is 0x102, whose low byte is 2.
    const readercase_t cases[] = {
        {"version 13 deletes the file", "config.kor",
         [](const SettingsFiles &t) { return ConfigWith(t, "Version", "13"); },
         [] { EXPECT_EQ(viewsize, 7); }, true},
        {"a first key other than Version deletes the file", "sound.kor",
         [](const SettingsFiles &) { return std::string("MusicMode 3\nVersion 14\n"); },
         [] { EXPECT_EQ(musicmode, 6); }, true},
        {"an empty file has no version", "battle.kor",
         [](const SettingsFiles &) { return std::string(); }, [] {}, true},
        {"a file that stops early keeps the later defaults", "config.kor",
         [](const SettingsFiles &)
         {
             // The text breaks off after MouseAdjustment. Keys up to there take the file's values,
             // and the settings checked after it, from threshold on, must hold their defaults.
             return std::string("Version 14\nMouseEnabled 0\nJoystickEnabled 0\n"
                                "JoypadEnabled 0\nJoystickPort 0\nViewSize 2\n"
                                "MouseAdjustment 9\n");
         },
         []
         {
             EXPECT_EQ(mouseenabled, 0);
             EXPECT_EQ(viewsize, 2);
             EXPECT_EQ(mouseadjustment, 9);
             EXPECT_EQ(threshold, 1);
             EXPECT_EQ(blanktime, 4200);
             EXPECT_EQ(buttonscan[26], 44);
             EXPECT_EQ(defaultdifficulty, 2);
         },
         false},
        {"hexadecimal with $ and 0x", "sound.kor",
         [](const SettingsFiles &t)
         { return WithKey(WithKey(Sound(t), "MusicMode", "$1F"), "FXMode", "0x1F"); },
         []
         {
             EXPECT_EQ(musicmode, 31);
             EXPECT_EQ(fxmode, 31);
         },
         false},
        {"keys are compared without case", "sound.kor",
         [](const SettingsFiles &) { return std::string("VERSION 14\nmusicmode 2\n"); },
         [] { EXPECT_EQ(musicmode, 2); }, false},
        {"a malformed hexadecimal value counts as missing", "sound.kor",
         [](const SettingsFiles &t)
         { return WithKey(WithKey(Sound(t), "MusicMode", "$1G"), "FXMode", "0x"); },
         []
         {
             // G is no hexadecimal digit and "0x" has no digits at all, so both modes get their
             // default and not the part that could be read.
             EXPECT_EQ(musicmode, 6);
             EXPECT_EQ(fxmode, 6);
             EXPECT_EQ(musicvolume, 196);
         },
         false},
        {"a key out of place uses up its token", "sound.kor",
         [](const SettingsFiles &) { return std::string("Version 14\nFXMode 3\nMusicVolume 9\n"); },
         []
         {
             // MusicMode uses up "FXMode", FXMode uses up "3", MusicVolume is in step again.
             EXPECT_EQ(musicmode, 6);
             EXPECT_EQ(fxmode, 6);
             EXPECT_EQ(musicvolume, 9);
         },
         false},
        {"a key without a value keeps the default", "config.kor",
         [](const SettingsFiles &t) { return ConfigWith(t, "ViewSize", "; none"); },
         []
         {
             // The semicolon starts a comment, so ViewSize has no value on its line and must not
             // take the next line's key, MouseAdjustment, for one.
             EXPECT_EQ(viewsize, 7);
             EXPECT_EQ(mouseadjustment, 5);
         },
         false},
        {"blank time is read in minutes", "config.kor",
         [](const SettingsFiles &t) { return ConfigWith(t, "BlankTime", "5"); },
         [] { EXPECT_EQ(blanktime, 5 * 2100); }, false},
        {"a byte key keeps the low 8 bits", "config.kor",
         [](const SettingsFiles &t) { return ConfigWith(t, "AutoDetail", "258"); },
         [] { EXPECT_EQ(autodetail, 2); }, false},
    };
    for (const readercase_t &c : cases)
    {
        SCOPED_TRACE(c.name);
        // The cases put different files in place, so without a directory of its own a case would
        // also read what an earlier one left behind.
        TempDir fresh;
        ASSERT_EQ(chdir(fresh.path.c_str()), 0);
        WriteTextFile(fresh.File(c.file), c.text(*this));
        ReadAllSettings();
        c.check();
        EXPECT_EQ(access(fresh.File(c.file).c_str(), F_OK) != 0, c.deleted);
        ASSERT_EQ(chdir(dir.path.c_str()), 0);
    }
}

// The read deletes the version 13 file, and the write then creates a new one with the current
// version and the defaults.
TEST_F(SettingsFiles, DeletedOldVersionIsRewrittenWithDefaults)
{
    Put("config.kor", ConfigWith(*this, "Version", "13"));
    ReadAllSettings();
    WriteAllSettings();
    EXPECT_EQ(File("config.kor"), Golden("config.kor"));
}

// A key of "config.kor" set to a value, and the value the program must hold.
struct clampcase_t
{
    const char *key;
    const char *value;
    // Points at the global itself, so one table can cover plain variables and array elements
    // alike.
    int32_t *variable;
    int32_t expected;
};

// Numbers beyond an end are pulled to that end: DetailLevel 7 becomes 2 and -1 becomes 0.
// BlankTime is capped in whole minutes so that the tics fit 32 bits: INT32_MAX / 2100 is 1022611
// minutes, or 2147483100 tics. Fire differs: scan codes 200 and -1 give back the default 29, while
// 127 is still taken.
TEST_F(SettingsFiles, ConfigValuesAreClampedToWhatTheCodeCanUse)
{
    const clampcase_t cases[] = {
        {"ViewSize", "99", &viewsize, LARGESTVIEW},
        {"ViewSize", "-4", &viewsize, 0},
        {"DetailLevel", "7", &detaillevel, 2},
        {"DetailLevel", "-1", &detaillevel, 0},
        {"GammaIndex", "9", &gammaindex, 7},
        {"GammaIndex", "6", &gammaindex, 6},
        {"MouseAdjustment", "40", &mouseadjustment, 11},
        {"JoystickPort", "5", &joystickport, 1},
        {"MenuFlipSpeed", "2000000000", &menuflipspeed, 100},
        {"BlankTime", "5000000", &blanktime, INT32_MAX / 2100 * 2100},
        {"BlankTime", "-3", &blanktime, 0},
        {"DefaultPlayerCharacter", "9", &defaultplayercharacter, 4},
        {"DefaultPlayerColor", "-1", &defaultplayercolor, 0},
        {"DefaultPlayerColor", "10", &defaultplayercolor, 10},
        {"Fire", "200", &buttonscan[0], 29},
        {"Fire", "-1", &buttonscan[0], 29},
        {"Strafe", "127", &buttonscan[1], 127},
    };
    for (const clampcase_t &c : cases)
    {
        SCOPED_TRACE(std::string(c.key) + " " + c.value);
        Put("config.kor", ConfigWith(*this, c.key, c.value));
        ReadAllSettings();
        EXPECT_EQ(*c.variable, c.expected);
    }
}

// A value that a slider shows or the code uses as an index, out of what they take.
struct defaultcase_t
{
    const char *file;
    const char *key;
    const char *value;
    int32_t *variable;
    int32_t expected;
};

// Here a value outside its range gives the default and not the nearest end: DoubleClickSpeed takes
// 5 to 50, so both 4 and 51 give 20. MenuFlipSpeed does both, falling back to 15 below 5 but
// stopping at 100 above, as the clamping test shows. Values on either side of a limit, such as
// Threshold 15 and 16, pin where it lies.
TEST_F(SettingsFiles, ValuesOutOfTheirRangeFallBackToTheDefault)
{
    const defaultcase_t cases[] = {
        {"sound.kor", "MusicVolume", "256", &musicvolume, 196},
        {"sound.kor", "MusicVolume", "-1", &musicvolume, 196},
        {"sound.kor", "MusicVolume", "255", &musicvolume, 255},
        {"sound.kor", "FXVolume", "1000", &fxvolume, 196},
        {"sound.kor", "FXVolume", "0", &fxvolume, 0},
        {"config.kor", "DoubleClickSpeed", "4", &doubleclickspeed, 20},
        {"config.kor", "DoubleClickSpeed", "51", &doubleclickspeed, 20},
        {"config.kor", "DoubleClickSpeed", "5", &doubleclickspeed, 5},
        {"config.kor", "DoubleClickSpeed", "50", &doubleclickspeed, 50},
        {"config.kor", "Threshold", "16", &threshold, 1},
        {"config.kor", "Threshold", "0", &threshold, 1},
        {"config.kor", "Threshold", "15", &threshold, 15},
        {"config.kor", "MenuFlipSpeed", "4", &menuflipspeed, 15},
        {"config.kor", "MenuFlipSpeed", "-2000000000", &menuflipspeed, 15},
        {"config.kor", "MenuFlipSpeed", "5", &menuflipspeed, 5},
        {"config.kor", "DefaultDifficulty", "4", &defaultdifficulty, 2},
        {"config.kor", "DefaultDifficulty", "-1", &defaultdifficulty, 2},
        {"config.kor", "DefaultDifficulty", "3", &defaultdifficulty, 3},
        // Bindings must be functions the button menus offer.
        {"config.kor", "MouseButton0", "27", &buttonmouse[0], 0},
        {"config.kor", "MouseButton2", "10", &buttonmouse[2], 20}, // a weapon choice
        {"config.kor", "MouseButton1", "24", &buttonmouse[1], 24}, // the map
        {"config.kor", "DblClickB1", "-5", &buttondblmouse[1], 3},
        {"config.kor", "DblClickB0", "-1", &buttondblmouse[0], -1},
        {"config.kor", "JoyButton0", "26", &buttonjoy[0], 0}, // direct message
        {"config.kor", "JoyButton3", "15", &buttonjoy[3], 3}, // live ridicule
        {"config.kor", "DblClickJB3", "1000", &buttondbljoy[3], -1},
        {"config.kor", "DblClickJB2", "18", &buttondbljoy[2], 18},
        {"config.kor", "Fire", "0", &buttonscan[0], 29},
        {"config.kor", "Map", "128", &buttonscan[24], 15},
        {"config.kor", "Map", "1", &buttonscan[24], 1},
    };
    for (const defaultcase_t &c : cases)
    {
        SCOPED_TRACE(std::string(c.key) + " " + c.value);
        Put(c.file, WithKey(Golden(c.file), c.key, c.value));
        ReadAllSettings();
        EXPECT_EQ(*c.variable, c.expected);
    }
}

TEST_F(SettingsFiles, NumberOfVoicesIsClamped)
{
    const std::pair<const char *, int32_t> cases[] = {{"0", 1}, {"99", 8}, {"4", 4}};
    for (const auto &[value, expected] : cases)
    {
        Put("sound.kor", WithKey(Sound(*this), "NumVoices", value));
        ReadAllSettings();
        EXPECT_EQ(numvoices, expected) << value;
    }
}

TEST_F(SettingsFiles, JoystickNeedsItsDeviceAndACalibrationItCanDivideBy)
{
    struct joycase_t
    {
        uint8_t present;
        const char *minx, *maxx, *miny, *maxy;
        uint8_t enabled;
    };
    // The first row is usable and each later row spoils one condition in it, so a 0 points to that
    // rule alone. The range of 3 is 13 - 10, and 70000 lies above 65535.
    const joycase_t cases[] = {
        {1, "10", "4000", "12", "3900", 1}, // usable
        {0, "10", "4000", "12", "3900", 0}, // no joystick at the port
        {1, "0", "4000", "12", "3900", 0},  // a zero coordinate
        {1, "10", "13", "12", "3900", 0},   // a range of 3 leaves an empty zone
        {1, "4000", "10", "12", "3900", 0}, // corners the wrong way round
        {1, "10", "70000", "12", "3900", 0} // beyond the 16-bit axes
    };
    for (const joycase_t &c : cases)
    {
        // JoystickPort 1, set below, picks this second entry; SetUp has cleared both.
        joypresent[1] = c.present;
        std::string text = ConfigWith(*this, "JoystickEnabled", "1");
        text = WithKey(text, "JoystickPort", "1");
        text = WithKey(text, "JoyMinX", c.minx);
        text = WithKey(text, "JoyMaxX", c.maxx);
        text = WithKey(text, "JoyMinY", c.miny);
        text = WithKey(text, "JoyMaxY", c.maxy);
        Put("config.kor", text);
        ReadAllSettings();
        EXPECT_EQ(joystickenabled, c.enabled) << c.minx << " " << c.maxx;
    }
}

TEST_F(SettingsFiles, DevicesThatWereNotFoundAreSwitchedOff)
{
    mousepresent = 0;
    // Set to 1 first, so that a 0 afterwards must come from the read.
    spaceballenabled = cybermanenabled = assassinenabled = 1;
    Put("config.kor", Config(*this));
    ReadAllSettings();
    EXPECT_EQ(mouseenabled, 0);
    EXPECT_EQ(spaceballenabled, 0);
    EXPECT_EQ(cybermanenabled, 0);
    EXPECT_EQ(assassinenabled, 0);
}

// Battle blocks are read through ReadBattleSettings on a prepared state, so that a key's value
// for a missing key differs from what the option held before.
struct battlecase_t
{
    const char *title;
    const char *key;
    const char *value; // null: the line is removed
    // The index in battlemodeoptions, which must belong to the block named by title: Hunter is 5,
    // Tag is 6.
    int32_t mode;
    int32_t battleoptions_t::*field;
    // Usually unlike both the file's value and the missing key's value, so that the result tells
    // which of the three was used.
    int32_t before;
    int32_t expected;
};

TEST_F(SettingsFiles, BattleModeRules)
{
    // Speed 5 is refused and leaves the 1 held before, while a missing Speed gives 0. Ammo 7 gives
    // 1 and not the 2 held before, and a missing Gravity keeps 777. A point goal of -2 is
    // accepted, but -3 gives 21. Hunter turns a time limit of 0 into 99, where Standard keeps the
    // 0. RespawnTime is capped at INT32_MAX / 35, which is 61356675 seconds, so that its count in
    // tics fits 32 bits.
    const battlecase_t cases[] = {
        {"Standard", "Speed", "5", 1, &battleoptions_t::speed, 1, 1},
        {"Standard", "Speed", nullptr, 1, &battleoptions_t::speed, 1, 0},
        {"Standard", "Ammo", nullptr, 1, &battleoptions_t::ammo, 2, 1},
        {"Standard", "Ammo", "7", 1, &battleoptions_t::ammo, 2, 1},
        {"Standard", "Ammo", "0", 1, &battleoptions_t::ammo, 2, 0},
        {"Standard", "Gravity", nullptr, 1, &battleoptions_t::gravity, 777, 777},
        {"Score More", "PointGoal", "-3", 2, &battleoptions_t::pointgoal, 5, 21},
        {"Score More", "PointGoal", "-2", 2, &battleoptions_t::pointgoal, 5, -2},
        {"Hunter", "TimeLimit", "0", 5, &battleoptions_t::timelimit, 1, 99},
        {"Hunter", "TimeLimit", nullptr, 5, &battleoptions_t::timelimit, 1, 99},
        {"Standard", "TimeLimit", "0", 1, &battleoptions_t::timelimit, 1, 0},
        {"Standard", "TimeLimit", "99999999", 1, &battleoptions_t::timelimit, 1, 99999999},
        {"Standard", "TimeLimit", "-5", 1, &battleoptions_t::timelimit, 1, -5},
        {"Hunter", "TimeLimit", "-1", 5, &battleoptions_t::timelimit, 1, -1},
        {"Tag", "LightLevel", "9", 6, &battleoptions_t::lightlevel, 3, 3},
        {"Tag", "LightLevel", nullptr, 6, &battleoptions_t::lightlevel, 3, 1},
        {"Tag", "FriendlyFire", nullptr, 6, &battleoptions_t::friendlyfire, 0, 1},
        {"Eluder", "DangerDamage", "40", 7, &battleoptions_t::dangerdamage, 40, 40},
        {"Deluder", "RespawnTime", "2000000000", 8, &battleoptions_t::respawntime, 30,
         INT32_MAX / 35},
        {"Capture the Vexil", "SpawnDangers", nullptr, 9, &battleoptions_t::spawndangers, 0, 1},
    };
    const std::string golden = Golden("battle.kor");
    for (const battlecase_t &c : cases)
    {
        SCOPED_TRACE(std::string(c.title) + " " + c.key + " " + (c.value ? c.value : "missing"));
        // The same key stands in several mode blocks, so the search starts at this mode's title.
        // From position 0 it would change the first block that has the key.
        std::string text = WithKey(golden, c.key, c.value, ModeBlock(golden, c.title));
        // The defaults drop what the case before has read. They must come before the prepared
        // value, or they would overwrite it.
        DefaultBattleSettings();
        battlemodeoptions[c.mode].*c.field = c.before;
        ScriptSetBuffer(text.data(), static_cast<int32_t>(text.size()), "battle.kor");
        EXPECT_TRUE(ReadBattleSettings());
        EXPECT_EQ(battlemodeoptions[c.mode].*c.field, c.expected);
    }
}

// Read, written at shutdown and read at the next start, a time limit keeps its value; only a 0
// in Hunter becomes 99, and then stays 99.
TEST_F(SettingsFiles, ABattleTimeLimitSurvivesARestart)
{
    for (int32_t limit : {-1, 0, 7})
    {
        SCOPED_TRACE(limit);
        const std::string golden = Golden("battle.kor");
        std::string text = WithKey(golden, "TimeLimit", std::to_string(limit).c_str(),
                                   ModeBlock(golden, "Hunter"));
        Put("battle.kor", text);
        ReadAllSettings();
        const int32_t expected = limit == 0 ? 99 : limit;
        EXPECT_EQ(battlemodeoptions[5].timelimit, expected);
        WriteAllSettings();
        // Replaces the value in memory, so that the second read must get it from the file just
        // written.
        DefaultBattleSettings();
        ReadAllSettings();
        EXPECT_EQ(battlemodeoptions[5].timelimit, expected);
    }
}

TEST_F(SettingsFiles, KeysAbsentFromAModeAreLeftAlone)
{
    // Eluder has no Ammo key: its ammo keeps whatever it held.
    const std::string golden = Golden("battle.kor");
    DefaultBattleSettings();
    // A missing Ammo key gives 1 in Standard, so a 2 that survives shows that the reader does not
    // look for the key in this mode.
    battlemodeoptions[7].ammo = 2;
    std::string text = golden;
    ScriptSetBuffer(text.data(), static_cast<int32_t>(text.size()), "battle.kor");
    ReadBattleSettings();
    EXPECT_EQ(battlemodeoptions[7].ammo, 2);
    EXPECT_EQ(battlemodeoptions[7].spawnhealth, 0);
}

TEST_F(SettingsFiles, BattleFileThatStopsAfterItsHeadGivesTheMissingValues)
{
    // The file ends after the first power-up time. Its 2147483647 seconds are cut to INT32_MAX /
    // 35, so that the tics fit 32 bits. The options that follow get the values for missing keys,
    // which for Hunter's time limit means 99.
    Put("battle.kor", "Version 14\nShowKillCount 0\nGodModeTime 2147483647\n");
    ReadAllSettings();
    EXPECT_EQ(showkillcount, 0);
    EXPECT_EQ(powerupseconds[0], INT32_MAX / 35);
    EXPECT_EQ(powerupseconds[1], 60);
    EXPECT_EQ(battlemodeoptions[5].timelimit, 99);
    EXPECT_EQ(battlemodeoptions[9].pointgoal, 21);
    EXPECT_EQ(battlemodeoptions[7].spawnhealth, 0);
    EXPECT_EQ(battlemodeoptions[0].gravity, 30000);
}

// A row is 60 bytes of name, 4 of score, then 2 each of completed and episode, with the low byte
// first: score 0x01020304 is stored as 04 03 02 01.
TEST_F(SettingsFiles, HighScoresAreRawBytes)
{
    ReadAllSettings();
    memset(highscores, 0, sizeof(highscores));
    UL_CopyString(highscores[0].name, "Ada");
    highscores[0].score = 0x01020304;
    highscores[0].completed = 0x0506;
    highscores[0].episode = 0x0708;
    SaveHighScores();
    const std::string bytes = File("scores.kor");
    ASSERT_EQ(bytes.size(), 476u);
    // The length is given so that the name's closing zero is compared too; a plain literal would
    // end before it.
    EXPECT_EQ(bytes.substr(0, 4), std::string("Ada\0", 4));
    EXPECT_EQ(bytes.substr(60, 8), "\x04\x03\x02\x01\x06\x05\x08\x07");
}

TEST_F(SettingsFiles, ShortScoreFileIsIgnoredAndNamesAreTerminated)
{
    // Copied before the first read, as this is the row that a refused file must leave in place.
    const highscore_t builtin = highscores[0];
    // The size must be exactly 476: one byte less, one byte more and 952, two whole tables, are
    // refused alike.
    for (size_t size : {size_t{0}, size_t{100}, size_t{475}, size_t{477}, size_t{952}})
    {
        SCOPED_TRACE(size);
        Put("scores.kor", std::string(size, 'x'));
        ReadAllSettings();
        EXPECT_STREQ(highscores[0].name, builtin.name);
        EXPECT_EQ(highscores[0].score, builtin.score);
    }

    // With every byte an A, no name in the file has an end. The reader must put a zero in the last
    // of the 60 bytes, which leaves a length of 59, while the score keeps its four bytes of 0x41.
    Put("scores.kor", std::string(476, 'A'));
    ReadAllSettings();
    for (const highscore_t &row : highscores)
    {
        EXPECT_EQ(strnlen(row.name, sizeof(row.name)), 59u);
        EXPECT_EQ(row.score, 0x41414141);
    }
}

// SetUp leaves settingsread at 0. Writing in that state would replace the player's files with
// values that never came from them.
TEST_F(SettingsFiles, NothingIsWrittenBeforeTheSettingsWereRead)
{
    WriteAllSettings();
    EXPECT_FALSE(Exists("sound.kor"));
    EXPECT_FALSE(Exists("scores.kor"));
    EXPECT_FALSE(Exists("battle.kor"));
    EXPECT_FALSE(Exists("config.kor"));
}

TEST_F(SettingsFiles, SoundFileIsKeptWhenTheSoundSetUpSaysSo)
{
    Put("sound.kor", "Version 14\nMusicMode 3\n");
    ReadAllSettings();
    // The flag holds back the sound file alone; the configuration is still written.
    writesoundsettings = 0;
    WriteAllSettings();
    EXPECT_EQ(File("sound.kor"), "Version 14\nMusicMode 3\n");
    EXPECT_TRUE(Exists("config.kor"));
}

TEST_F(SettingsFiles, AFailedWriteKeepsTheOldFileAndStopsTheOrder)
{
    ReadAllSettings();
    // Put in place after the read, which would delete a file that does not start with a version.
    Put("battle.kor", "old battle file");
    // A directory under the temporary file's name makes opening it for writing fail, before the
    // old battle file is touched.
    ASSERT_EQ(mkdir(dir.File("battle.kor.tmp").c_str(), 0700), 0);
    EXPECT_FATAL(WriteAllSettings(), "Error opening \\./battle\\.kor\\.tmp:");
    EXPECT_EQ(File("battle.kor"), "old battle file");
    // Sound settings and scores come before the battle file, the configuration after it.
    EXPECT_TRUE(Exists("sound.kor"));
    EXPECT_TRUE(Exists("scores.kor"));
    EXPECT_FALSE(Exists("config.kor"));
}
} // namespace
