// The battle menus under typed keys: which modes and games can be started alone and in
// company, the set-up from the level list to the uniform colour, the option menus and the
// wording of the options summary.
#include <algorithm>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/kv_config.h"
#include "core/kv_font.h"
#include "core/kv_gamestate.h"
#include "core/kv_launch.h"
#include "core/kv_pal.h"
#include "core/kv_util.h"
#include "core/kv_wad.h"
#include "core/kv_zone.h"
#include "frontend/kv_battlemenu.h"
#include "frontend/kv_cp.h"
#include "frontend/kv_menu.h"
#include "frontend/kv_menubuf.h"
#include "kv_fakesound.h"
#include "kv_testlevel.h"
#include "kv_testsupport.h"
#include "lib/mk_map.h"
#include "menu_fixture.h"
#include "play/kv_battle.h"
#include "play/kv_playr.h"
#include "play/kv_sound.h"

namespace
{
constexpr SDLKey UP = SDLK_UP;
constexpr SDLKey DOWN = SDLK_DOWN;
constexpr SDLKey LEFT = SDLK_LEFT;
constexpr SDLKey RIGHT = SDLK_RIGHT;
constexpr SDLKey ENTER = SDLK_RETURN;
constexpr SDLKey ESC = SDLK_ESCAPE;
constexpr SDLKey HOME = SDLK_HOME;
constexpr SDLKey END = SDLK_END;

// Counts the calls of the character step, so that a test can tell whether and how often the set-up
// reached it. Tests that run several set-ups reset it for each.
int32_t playerchoices = 0;
// Accepts the character; a test whose keys went astray gets a cancel in the end, so that the
// typist's Esc can leave the set-up.
int32_t FakeChoosePlayer()
{
    playerchoices++;
    // Calls one to seven accept, the eighth and later ones cancel.
    return playerchoices < 8 ? 1 : 0;
}

// Shift does nothing in the menus: held for a while, it lets a new page finish turning before
// the next key, which the page's flip sound would otherwise release unread.
constexpr SDLKey W = SDLK_LSHIFT;
constexpr uint32_t PAGETURN = 400;

std::vector<keystep_t> Keys(std::initializer_list<SDLKey> keys)
{
    std::vector<keystep_t> steps;
    for (SDLKey key : keys)
    {
        // A hold of 0 ties the release to the menu's sound, while W is held for its 400
        // milliseconds whatever is played.
        steps.push_back({key, key == W ? PAGETURN : 0});
    }
    return steps;
}

std::vector<keystep_t> Repeat(SDLKey key, int32_t n)
{
    // Zero repeats give an empty list, which ToMode relies on for the first mode. A negative count
    // must not be passed, since the cast would turn it into a huge size.
    return std::vector<keystep_t>(static_cast<size_t>(n), keystep_t{key, 0});
}

std::vector<keystep_t> operator+(std::vector<keystep_t> a, const std::vector<keystep_t> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The record of a map in a level file image.
size_t RecordAt(int32_t slot)
{
    // Records follow the header in slot order, so a slot's record is found from its number even
    // when the slots before it are unused.
    return LEVELHEADERBYTES + static_cast<size_t>(slot) * MAPRECORDBYTES;
}

// Gives each test its own directory with a level file, a lone player on node 0 and no battle
// running. What it swaps for the tests, the line editor's calls, the character step and the
// working directory, is put back in TearDown.
struct BattleMenuTest : MenuTest
{
    TempDir dir;
    char here[4096] = {};
    lineeditcalls_t savededit = {};

    void SetUp() override
    {
        MenuTest::SetUp();
        ASSERT_NE(getcwd(here, sizeof(here)), nullptr);
        ASSERT_EQ(chdir(dir.path.c_str()), 0);
        savededit = lineeditcalls;
        // The line editor used by the code name draws and sounds through this table; here it is
        // pointed at the menu page's functions. The former table is kept in savededit for
        // TearDown.
        lineeditcalls = {CP_PlayMenuSound, EraseMenuBufRegion, DrawMenuBufPropString,
                         RefreshMenuBuf};
        battlechooseplayer = FakeChoosePlayer;
        playerchoices = 0;
        // Marks the warning for a lone player as given already. Otherwise it would take the first
        // key of each test that opens the modes menu alone.
        battlealonewarned = 1;
        numplayers = 1;
        consoleplayer = 0;
        networkgame = 0;
        gameinprogress = 0;
        menudone = 0;
        battleactive = 0;
        battlelevelfile.usefile = 0;
        gamestate.battlemode = BATTLE_NONE;
        gamestate.teamplay = 0;
        gamestate.level = 0;
        RunState = RUN_TITLES;
        // The pointer must be set before the memset below, which clears the player state through
        // it.
        localplayerstate = &playerstates[0];
        memset(localplayerstate, 0, sizeof(*localplayerstate));
        codename[0] = 0;
        defaultplayercolor = 0;
        DefaultBattleSettings();
        // This comes after the chdir, as the menus are to find the file in the current directory.
        // Tests that need other maps call it again and replace the file.
        WriteBattleLevels({"Ember Pit", "Cinder Cross"});
    }

    void TearDown() override
    {
        battlechooseplayer = CP_ChoosePlayer;
        lineeditcalls = savededit;
        battleactive = 0;
        gamestate.battlemode = BATTLE_NONE;
        numplayers = 1;
        // The working directory is left before the dir member is destroyed, which happens after
        // TearDown.
        EXPECT_EQ(chdir(here), 0);
        MenuTest::TearDown();
    }

    // The battle level file of the current directory: one small room a map, in the slots
    // given (by default 0, 1, 2, ...); names are patched in afterwards, so a name may fill
    // its whole field.
    void WriteBattleLevels(const std::vector<std::string> &names, std::vector<int32_t> slots = {})
    {
        // The room is compiled once and copied for each name, so the maps differ only in slot and
        // name.
        MkMap room = CompileTestMap(MapText("", "#####\n#P..#\n#####\n"));
        std::vector<MkMap> maps;
        for (size_t i = 0; i < names.size(); i++)
        {
            MkMap map = room;
            map.slot = slots.empty() ? static_cast<int32_t>(i) : slots[i];
            maps.push_back(map);
        }
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(WriteLevelFile("KVC", maps, &bytes, &error)) << error;
        for (size_t i = 0; i < names.size(); i++)
        {
            // The record is found by the map's slot, not its place in the list: with slots 0, 4
            // and 9 the third name goes into record 9. The field is cleared first, so a short name
            // ends in zeros, while one as long as the field has no terminator at all.
            uint8_t *field = &bytes[RecordAt(maps[i].slot) + offsetof(maprecord_t, name)];
            memset(field, 0, sizeof(maprecord_t::name));
            memcpy(field, names[i].data(), std::min(names[i].size(), sizeof(maprecord_t::name)));
        }
        // The string is built from the iterators because the image holds zero bytes, at which a
        // plain C string would end.
        WriteTextFile(dir.File("KORVCD.KVC"), std::string(bytes.begin(), bytes.end()));
    }

    bool RunModes(const std::vector<keystep_t> &keys)
    {
        // The keys are set before the menu is called, since it doesn't return until they have led
        // out of it. A hung typist fails the test here instead of blocking the run.
        Type(keys);
        bool started = CP_BattleModesMenu();
        EXPECT_FALSE(typisthung) << "the keys typed never ended the menus";
        return started;
    }

    // Collects a rectangle of the drawing page column by column and cuts it off at the page's
    // right and lower edges. Two results can be compared directly when they were taken with the
    // same rectangle.
    std::vector<uint8_t> Region(int32_t x, int32_t y, int32_t w, int32_t h) const
    {
        std::vector<uint8_t> bytes;
        for (int32_t i = x; i < x + w && i < MENUBUFWIDTH; i++)
        {
            for (int32_t j = y; j < y + h && j < MENUBUFHEIGHT; j++)
            {
                bytes.push_back(PagePixel(i, j));
            }
        }
        return bytes;
    }
};

// From the modes menu through PLAY GAME, the level the list starts on, the code name as it
// stands and the colour: the keys of a whole set-up once the cursor is on the mode.
const std::vector<keystep_t> wholesetup =
    Keys({ENTER, W, HOME, ENTER, W, ENTER, W, ENTER, W, ENTER});

// Home puts the cursor on the first mode, whatever was highlighted before, and each Down goes one
// further. Modes count from 1 in menu order, so mode 3 takes two Downs.
std::vector<keystep_t> ToMode(int32_t mode)
{
    return Keys({W, HOME}) + Repeat(DOWN, mode - 1);
}
} // namespace

// Walks the modes menu once per case with the keys for the expected outcome. A mode that wrongly
// starts or refuses would get the wrong keys, so the case fails on its result or on the hung
// typist.
TEST_F(BattleMenuTest, ModesThatNeedCompanyCannotBeStartedAlone)
{
    struct
    {
        int32_t mode;
        int32_t players;
        bool started;
    } const cases[] = {
        {BATTLE_NORMAL, 1, true},
        {BATTLE_SCORE_MORE, 1, false},
        {BATTLE_COLLECTOR, 1, true},
        {BATTLE_SCAVENGER, 1, true},
        {BATTLE_HUNTER, 1, false},
        {BATTLE_TAG, 1, false},
        {BATTLE_ELUDER, 1, true},
        {BATTLE_DELUDER, 1, true},
        {BATTLE_CAPTURE_THE_VEXIL, 1, false},
        {BATTLE_SCORE_MORE, 2, true},
        {BATTLE_HUNTER, 2, true},
        {BATTLE_TAG, 2, true},
    };
    for (const auto &c : cases)
    {
        // The trace packs both numbers into one: mode 5 with 2 players reads 52.
        SCOPED_TRACE(c.mode * 10 + c.players);
        numplayers = c.players;
        // Eight of the cases go through the character step. Without this reset the last of them
        // would be the eighth call and get FakeChoosePlayer's cancel.
        playerchoices = 0;
        RunState = RUN_TITLES;
        // A mode that cannot start takes the Enter without a page of its own; Esc leaves.
        bool started = RunModes(ToMode(c.mode) + (c.started ? wholesetup : Keys({ENTER, ESC})));
        EXPECT_EQ(started, c.started);
        if (c.started)
        {
            EXPECT_EQ(gamestate.battlemode, c.mode);
            EXPECT_EQ(RunState, RUN_NEW_GAME);
            EXPECT_EQ(battleactive, 1);
            EXPECT_EQ(menuposition, -2);
            EXPECT_EQ(gamestate.teamplay, 0);
        }
        else
        {
            EXPECT_EQ(gamestate.battlemode, BATTLE_NONE);
            EXPECT_EQ(RunState, RUN_TITLES);
            EXPECT_EQ(battleactive, 0);
            EXPECT_EQ(playerchoices, 0);
        }
        // A started case leaves its mode and active battle behind, and a refused one is checked
        // for having neither, so both are cleared for the next round.
        gamestate.battlemode = BATTLE_NONE;
        battleactive = 0;
    }
}

// Where the team game can be chosen, the cursor stops on it and the set-up runs to the start.
// Where it can't, the same Down lands on the options, and a changed speed proves where the cursor
// went.
TEST_F(BattleMenuTest, TeamGamesNeedCompanyAndCaptureNeedsTeams)
{
    // After the level, the code name and the colour.
    const std::vector<keystep_t> setup = Keys({W, ENTER, W, ENTER, W, ENTER});
    // On the options page: SPEED set to FAST, then back out of every menu.
    const std::vector<keystep_t> fast =
        Keys({W, SDLK_s, ENTER, W, END, ENTER, ESC, W, ESC, W, ESC, W, ESC});
    struct
    {
        const char *what;
        int32_t mode;
        int32_t players;
        std::vector<keystep_t> battlekeys; // on the battle menu; Home goes to the first game
        bool started;
        uint8_t teamplay;
    } const cases[] = {
        {"a plain game", BATTLE_NORMAL, 2, Keys({W, HOME, ENTER}) + setup, true, 0},
        {"a team game in company", BATTLE_NORMAL, 2, Keys({W, HOME, DOWN, ENTER}) + setup, true, 1},
        {"alone the arrow skips the team game", BATTLE_NORMAL, 1,
         Keys({W, HOME, DOWN, ENTER}) + fast, false, 0},
        {"tag has no team game", BATTLE_TAG, 2, Keys({W, HOME, DOWN, ENTER}) + fast, false, 0},
        {"capture is only a team game", BATTLE_CAPTURE_THE_VEXIL, 2, Keys({W, HOME, ENTER}) + setup,
         true, 1},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.what);
        numplayers = c.players;
        // 7 is neither of the expected values, so finding 0 or 1 afterwards shows that the menu
        // wrote the field itself.
        gamestate.teamplay = 7;
        DefaultBattleSettings();
        // Starts from the other speed, so that the 1 checked below can only come from the keys
        // typed on the options page.
        battlemodeoptions[c.mode].speed = 0;
        bool started = RunModes(ToMode(c.mode) + Keys({ENTER}) + c.battlekeys);
        EXPECT_EQ(started, c.started);
        if (started)
        {
            EXPECT_EQ(gamestate.teamplay, c.teamplay);
        }
        else
        {
            EXPECT_EQ(battlemodeoptions[c.mode].speed, 1) << "the cursor went to the options";
        }
        battleactive = 0;
        gamestate.battlemode = BATTLE_NONE;
    }
}

// Takes one set-up through all its pages with a choice on each that differs from the default, then
// checks where each choice was stored.
TEST_F(BattleMenuTest, TheSetUpStoresTheLevelCodeNameAndColour)
{
    // The gaps make list position and map number differ: the third entry has index 2 but map
    // number 9.
    WriteBattleLevels({"Ember Pit", "Cinder Cross", "Ash Ring"}, {0, 4, 9});
    // From 3 the arrow keys below go to 4, 5, back to 4 and to 5 again, which is the colour
    // expected in both the player state and the saved setting.
    defaultplayercolor = 3;
    std::vector<keystep_t> keys = ToMode(BATTLE_COLLECTOR) + Keys({ENTER, W, HOME, ENTER}) +
                                  Keys({W, HOME, DOWN, DOWN, ENTER}) + // the third level
                                  Keys({W, SDLK_z, SDLK_e, SDLK_d, ENTER}) +
                                  Keys({W, RIGHT, RIGHT, LEFT, RIGHT, ENTER});
    EXPECT_TRUE(RunModes(keys));
    EXPECT_EQ(gamestate.battlemode, BATTLE_COLLECTOR);
    EXPECT_EQ(gamestate.level, 9) << "the map number of the chosen entry";
    EXPECT_STREQ(codename, "zed");
    EXPECT_STREQ(localplayerstate->codename, "zed");
    EXPECT_EQ(localplayerstate->uniformcolor, 5);
    EXPECT_EQ(defaultplayercolor, 5);
    EXPECT_EQ(RunState, RUN_NEW_GAME);
    EXPECT_EQ(battleactive, 1);
    EXPECT_EQ(menudone, 1);
    EXPECT_EQ(playerchoices, 1);
}

// Calls the set-up directly, without the modes menu, so the state that menu would have left is
// filled in by hand for each case. Node 0 begins with the level list; another node has no such
// page and begins with the code name. Esc on the colour runs the character step again, hence the
// two choices in that case.
TEST_F(BattleMenuTest, EachStepOfTheSetUpGoesBackToTheOneBefore)
{
    struct
    {
        const char *what;
        int32_t console;
        std::vector<keystep_t> keys;
        bool started;
        int32_t playerchoices;
    } const cases[] = {
        {"Esc on the level list ends it", 0, Keys({W, ESC}), false, 0},
        {"Esc on the code name goes back to the levels", 0, Keys({W, ENTER, W, ESC, W, ESC}), false,
         0},
        {"Esc on the colour goes back to the character", 0,
         Keys({W, ENTER, W, ENTER, W, ESC, W, ENTER}), true, 2},
        {"another node starts at the code name", 1, Keys({W, ENTER, W, ENTER}), true, 1},
        {"and leaves from it", 1, Keys({W, ESC}), false, 0},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.what);
        consoleplayer = c.console;
        playerchoices = 0;
        // A case that starts a game sets menudone, and the check below reads the start from it, so
        // it has to be cleared each time.
        menudone = 0;
        RunState = RUN_TITLES;
        gamestate.battlemode = BATTLE_NORMAL;
        battleactive = 1;
        Type(c.keys);
        CP_BattleGameSetup();
        EXPECT_FALSE(typisthung);
        EXPECT_EQ(menudone != 0, c.started);
        EXPECT_EQ(RunState, c.started ? RUN_NEW_GAME : RUN_TITLES);
        EXPECT_EQ(playerchoices, c.playerchoices);
    }
    consoleplayer = 0;
}

// Three Backspaces remove OLD, then eleven letters are typed, of which the first eight are kept.
// The second half shows that Esc discards an edit and leaves the stored name alone.
TEST_F(BattleMenuTest, ACodeNameKeepsEightLetters)
{
    gamestate.battlemode = BATTLE_NORMAL;
    UL_CopyString(codename, "OLD");
    Type(Keys({W, SDLK_BACKSPACE, SDLK_BACKSPACE, SDLK_BACKSPACE}) + Repeat(SDLK_q, 11) +
         Keys({ENTER}));
    EXPECT_TRUE(CP_EnterCodeName());
    EXPECT_FALSE(typisthung);
    EXPECT_STREQ(codename, "qqqqqqqq");
    EXPECT_STREQ(localplayerstate->codename, "qqqqqqqq");

    Type(Keys({W, SDLK_x, ESC}));
    EXPECT_FALSE(CP_EnterCodeName());
    EXPECT_STREQ(codename, "qqqqqqqq") << "a cancelled name changes nothing";
}

// The field shows the name as it stands; what is typed replaces it rather than adding to it.
TEST_F(BattleMenuTest, ATypedCodeNameReplacesTheOldOne)
{
    gamestate.battlemode = BATTLE_NORMAL;
    struct
    {
        const char *old;
        std::vector<keystep_t> keys;
        const char *name;
    } const cases[] = {
        {"TESTER", Keys({W, SDLK_t, SDLK_e, SDLK_s, SDLK_t, SDLK_e, SDLK_r, ENTER}), "tester"},
        {"zed", Keys({W, SDLK_a, SDLK_l, ENTER}), "al"},
        {"TESTER", Keys({W, ENTER}), "TESTER"}, // Return alone keeps the name
        {"zed", Keys({W, SDLK_BACKSPACE, ENTER}), "ze"},
        // A field emptied is no name: Return keeps the old one, as Return alone does.
        {"zed", Keys({W, SDLK_BACKSPACE, SDLK_BACKSPACE, SDLK_BACKSPACE, ENTER}), "zed"},
    };
    for (const auto &c : cases)
    {
        // Traced by the expected name, which two of the cases share; the old name and the keys
        // tell those apart.
        SCOPED_TRACE(c.name);
        UL_CopyString(codename, c.old);
        Type(c.keys);
        EXPECT_TRUE(CP_EnterCodeName());
        EXPECT_FALSE(typisthung);
        EXPECT_STREQ(codename, c.name);
        // The player state still holds the name of the case before, such as "al" when TESTER is
        // kept by Return alone. The check thus shows that a kept name is copied to the player as
        // well as a typed one.
        EXPECT_STREQ(localplayerstate->codename, c.name);
    }
}

namespace
{
// The code-name field as the page leaves it: the box inside the bevel, column by column.
std::vector<uint8_t> CodeNameField()
{
    // Covers columns 98 to 189 and rows 80 to 91, 92 by 12 pixels or 1104 bytes. The rows of a
    // column lie together in the page, so each column is added in one piece.
    std::vector<uint8_t> field;
    for (int32_t x = 98; x < 98 + 92; x++)
    {
        const uint8_t *column = menubuf + x * MENUBUFHEIGHT;
        field.insert(field.end(), column + 80, column + 78 + 14);
    }
    return field;
}
} // namespace

// The field holds the name as it stands until a typed one replaces it: kept by Return or left
// by Esc, the page closes on the name.
TEST_F(BattleMenuTest, TheCodeNameFieldShowsTheNameItKeeps)
{
    gamestate.battlemode = BATTLE_NORMAL;
    // Runs the page once from the given old name and returns the field it leaves. The result of
    // CP_EnterCodeName is not checked, because the lambda serves both kept and cancelled edits.
    auto CodeNameFieldAfter = [this](const char *old, const std::vector<keystep_t> &keys)
    {
        UL_CopyString(codename, old);
        Type(keys);
        CP_EnterCodeName();
        EXPECT_FALSE(typisthung);
        return CodeNameField();
    };
    // The reference picture comes from typing the name in full. The later runs start from the same
    // name already stored and must end in the same pixels.
    const std::vector<uint8_t> typed =
        CodeNameFieldAfter("x", Keys({W, SDLK_t, SDLK_e, SDLK_s, SDLK_t, ENTER}));
    ASSERT_STREQ(codename, "test");
    const std::vector<uint8_t> empty = CodeNameFieldAfter("", Keys({W, ENTER}));
    // Guards the comparisons that follow: if the field stayed blank in every run, they would all
    // agree without showing anything.
    ASSERT_NE(typed, empty) << "the typed name was never drawn";
    EXPECT_EQ(CodeNameFieldAfter("test", Keys({W, ENTER})), typed) << "Return";
    EXPECT_STREQ(codename, "test");
    EXPECT_EQ(CodeNameFieldAfter("test", Keys({W, ESC})), typed) << "Esc";
    EXPECT_STREQ(codename, "test");
    // Five Backspaces for four letters, so the last one meets a field that is already empty.
    const std::vector<keystep_t> emptied = Keys(
        {W, SDLK_BACKSPACE, SDLK_BACKSPACE, SDLK_BACKSPACE, SDLK_BACKSPACE, SDLK_BACKSPACE, ENTER});
    EXPECT_EQ(CodeNameFieldAfter("test", emptied), typed) << "a field emptied";
    EXPECT_STREQ(codename, "test");
}

// Colours run from 0 to 10 and wrap at both ends. A stored value outside that range is taken as 0
// before the keys apply: 57 with Return gives 0, and -3 with Left goes from 0 round to 10.
TEST_F(BattleMenuTest, TheUniformColourWrapsAndStaysInsideTheColourTables)
{
    struct
    {
        int32_t stored;
        std::vector<keystep_t> keys;
        int32_t colour;
    } const cases[] = {
        {10, Keys({W, RIGHT, ENTER}), 0},
        {0, Keys({W, LEFT, ENTER}), 10},
        {4, Keys({W, ENTER}), 4},
        // Settings written by hand or by another version.
        {57, Keys({W, ENTER}), 0},
        {-3, Keys({W, LEFT, ENTER}), 10},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.stored);
        defaultplayercolor = c.stored;
        localplayerstate->character = 2;
        Type(c.keys);
        EXPECT_TRUE(CP_ChooseUniformColor());
        EXPECT_FALSE(typisthung);
        EXPECT_EQ(localplayerstate->uniformcolor, c.colour);
    }
    Type(Keys({W, ESC}));
    EXPECT_FALSE(CP_ChooseUniformColor());
    // The list holds every sound since the fixture started, so only its last entry belongs to the
    // Esc.
    EXPECT_EQ(Sounds().back(), SND_MENUBACK);
}

// The cases build on each other and must keep their order. The second leaves entry 2, map 5, as
// the last choice, and the third starts there. The fourth moves to entry 3 but cancels, so the
// fifth again starts on entry 2, and one Down gives map 7.
TEST_F(BattleMenuTest, TheLevelListGivesTheChosenMapAndRemembersIt)
{
    WriteBattleLevels({"Ember Pit", "Cinder Cross", "Ash Ring", "Soot Well"}, {0, 1, 5, 7});
    battleactive = 1;
    gamestate.battlemode = BATTLE_NORMAL;
    struct
    {
        const char *what;
        std::vector<keystep_t> keys;
        int32_t result;
    } const cases[] = {
        {"the first entry", Keys({W, HOME, ENTER}), 0},
        {"an entry after a gap", Keys({W, HOME, DOWN, DOWN, ENTER}), 5},
        {"the list starts on the last choice", Keys({W, ENTER}), 5},
        {"Esc", Keys({W, DOWN, ESC}), -1},
        {"Esc kept the last choice", Keys({W, DOWN, ENTER}), 7},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.what);
        Type(c.keys);
        EXPECT_EQ(CP_LevelSelectionMenu(), c.result);
        EXPECT_FALSE(typisthung);
    }
}

TEST_F(BattleMenuTest, ALevelNameThatFillsItsFieldIsShownWithoutWhatFollowsIt)
{
    // The name of slot 64 fills its 24 bytes; the next entry's map number 65 is an 'A'.
    const std::string full = "XXXXXXXXXXXXXXXXXXXXXXXX";
    WriteBattleLevels({"Ember Pit", full, "Last"}, {0, 64, 65});
    battleactive = 1;
    // Home keeps the highlight on the first entry, so the long name is drawn in the plain enabled
    // colour that the expected text uses. Esc then leaves the page in the buffer to be read.
    Type(Keys({W, HOME, ESC}));
    EXPECT_EQ(CP_LevelSelectionMenu(), -1);
    // Entry 1 is item 3 of the list menu (18, 17, indent 12, font size 2).
    const int32_t x = 30, row = 17 + 3 * 9 - 1;
    // The row comes to 17 + 27 - 1 = 43. The menu's pixels must be read first, as the expected
    // text is drawn over the same place.
    std::vector<uint8_t> shown = Region(x, row, 250, 9);
    EraseMenuBufRegion(x, row, 250, 9);
    // The expected text is drawn with this font whichever one the menu left active.
    activeintensityfont = US_CacheIntensityFont("sifont", PU_CACHE);
    // The level file's reader keeps the first 23 characters.
    DrawMenuBufIntensityString(x, row, full.substr(0, 23).c_str(), MENUCOLOUR_ENABLED);
    std::vector<uint8_t> expected = Region(x, row, 250, 9);
    EXPECT_EQ(shown, expected);
}

// Calls the real character page, which the fixture's hook replaces only inside the set-up. The top
// line is compared with the same text drawn afresh: node 0 sees the description while a battle
// mode is set, another node sees none.
TEST_F(BattleMenuTest, ChoosePlayerTellsTheMasterWhatTheBattleModeIs)
{
    struct
    {
        const char *who;
        int32_t mode, console, players;
        const char *description; // nullptr: the top line stays empty
    } const cases[] = {
        {"alone", BATTLE_NORMAL, 0, 1, "Kill your enemies!  Don't get killed!  Kill some more!"},
        {"the master", BATTLE_CAPTURE_THE_VEXIL, 0, 2,
         "Capture the opposing team's vexil while guarding your own."},
        {"another node", BATTLE_NORMAL, 1, 2, nullptr},
        {"no battle", BATTLE_NONE, 0, 1, nullptr},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.who);
        gamestate.battlemode = c.mode;
        consoleplayer = c.console;
        numplayers = c.players;
        Type(Keys({W, ESC}));
        EXPECT_EQ(CP_ChoosePlayer(), 0);
        // Read before the strip is erased for the expected picture. With no description the text
        // is empty, so the strip must match the bare background.
        const std::vector<uint8_t> shown = Region(25, 4, 262, 10);
        EraseMenuBufRegion(25, 4, 262, 10);
        const font_t *savedfont = activefont;
        // Measuring and drawing both go by the active font, so it is switched before the width is
        // taken. The centring below would otherwise be worked out for another font.
        activefont = smallfontdata;
        const char *text = c.description != nullptr ? c.description : "";
        int32_t w = 0, h = 0;
        MeasurePropString(text, &w, &h);
        DrawMenuBufPropString((MENUBUFWIDTH - w) / 2, 4, text);
        activefont = savedfont;
        EXPECT_EQ(shown, Region(25, 4, 262, 10));
    }
    consoleplayer = 0;
}

// The modes page's top line, as the highlight moves from any mode to any other, shows the new
// mode's description alone: nothing of the one before, and nothing but the text on its row.
TEST_F(BattleMenuTest, EachModesDescriptionReplacesTheOneBefore)
{
    // With a second player the modes that need company are covered under the conditions in which
    // they can be chosen.
    numplayers = 2;
    // Erases the strip before drawing, so its result shows one description with nothing left over
    // from an earlier one.
    auto clean = [this](int32_t mode)
    {
        EraseMenuBufRegion(0, 0, MENUBUFWIDTH - 1, 16);
        gamestate.battlemode = mode;
        CP_DrawBattleModeDescription();
        return Region(0, 0, MENUBUFWIDTH, 16);
    };
    // Reference strips, one per mode in ascending order; a mode's strip is at its number less
    // BATTLE_NORMAL.
    std::vector<std::vector<uint8_t>> alone;
    for (int32_t mode = BATTLE_NORMAL; mode <= BATTLE_CAPTURE_THE_VEXIL; mode++)
    {
        alone.push_back(clean(mode));
    }
    for (int32_t before = BATTLE_NORMAL; before <= BATTLE_CAPTURE_THE_VEXIL; before++)
    {
        for (int32_t after = BATTLE_NORMAL; after <= BATTLE_CAPTURE_THE_VEXIL; after++)
        {
            // Only the first description gets a clean strip. The second is drawn straight over it,
            // so it has to remove the old text itself, even where that was the longer of the two.
            clean(before);
            gamestate.battlemode = after;
            CP_DrawBattleModeDescription();
            // Compared inside EXPECT_TRUE, so that a failure prints the two modes and not both
            // strips byte by byte.
            EXPECT_TRUE(Region(0, 0, MENUBUFWIDTH, 16) == alone[after - BATTLE_NORMAL])
                << "mode " << after << " after mode " << before;
        }
    }
    gamestate.battlemode = BATTLE_NONE;
    numplayers = 1;
}

TEST_F(BattleMenuTest, AnEmptyLevelFileEndsTheProgram)
{
    // The file is there but holds no maps, which is a different case from a missing file. No keys
    // are typed, as the program is to end before the list waits for one.
    WriteBattleLevels({});
    battleactive = 1;
    EXPECT_FATAL(CP_LevelSelectionMenu(), "CP_LevelSelectionMenu : No maps found in KVL/KVC file.");
}

// Each case opens one option page by its letter, picks an entry and checks a single field of the
// mode's own settings. The field is given as a pointer to member, so one loop serves them all.
TEST_F(BattleMenuTest, OptionMenusStoreTheirValuesForTheMode)
{
    struct
    {
        const char *what;
        int32_t mode;
        void (*before)(battleoptions_t &);
        std::vector<keystep_t> keys; // on the options menu
        int32_t battleoptions_t::*field;
        int32_t value;
    } const cases[] = {
        {"low gravity", BATTLE_NORMAL, nullptr, Keys({W, SDLK_g, ENTER, W, HOME, ENTER}),
         &battleoptions_t::gravity, 10000},
        {"the most hit points", BATTLE_NORMAL, nullptr, Keys({W, SDLK_h, ENTER, W, END, ENTER}),
         &battleoptions_t::hitpoints, 4000},
        {"no time limit", BATTLE_NORMAL, nullptr, Keys({W, SDLK_t, ENTER, W, END, ENTER}),
         &battleoptions_t::timelimit, 0},
        {"hunter has a time limit", BATTLE_HUNTER, [](battleoptions_t &o) { o.timelimit = 0; },
         Keys({W, SDLK_t, ENTER, W, END, ENTER}), &battleoptions_t::timelimit, 99},
        {"hunter without a limit starts on the first", BATTLE_HUNTER,
         [](battleoptions_t &o) { o.timelimit = 0; }, Keys({W, SDLK_t, ENTER, W, ENTER}),
         &battleoptions_t::timelimit, 1},
        {"a random point goal", BATTLE_NORMAL, nullptr,
         Keys({W, SDLK_p, ENTER, W, HOME}) + Repeat(DOWN, 6) + Keys({ENTER}),
         &battleoptions_t::pointgoal, -2},
        {"deadly dangers", BATTLE_NORMAL, nullptr, Keys({W, SDLK_d, ENTER, W, END, ENTER}),
         &battleoptions_t::dangerdamage, 30000},
        {"a radical switch toggles", BATTLE_NORMAL, [](battleoptions_t &o) { o.spawndangers = 1; },
         Keys({W, SDLK_r, ENTER, W, HOME, ENTER}), &battleoptions_t::spawndangers, 0},
        {"and back", BATTLE_NORMAL, [](battleoptions_t &o) { o.spawndangers = 0; },
         Keys({W, SDLK_r, ENTER, W, HOME, ENTER, ENTER}), &battleoptions_t::spawndangers, 0},
        {"the eluder's last radical item is spawn mines", BATTLE_ELUDER,
         [](battleoptions_t &o) { o.spawnmines = 0; }, Keys({W, SDLK_r, ENTER, W, END, ENTER}),
         &battleoptions_t::spawnmines, 1},
        {"a bad value left by a peer is clamped with any change", BATTLE_NORMAL,
         [](battleoptions_t &o) { o.gravity = -7; }, Keys({W, SDLK_s, ENTER, W, END, ENTER}),
         &battleoptions_t::gravity, NORMALGRAVITY},
        {"esc keeps the value", BATTLE_NORMAL, [](battleoptions_t &o) { o.speed = 0; },
         Keys({W, SDLK_s, ENTER, W, END}), &battleoptions_t::speed, 0},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.what);
        // Every case begins from the defaults, with its own change applied on top, so no value
        // chosen earlier can satisfy a later check.
        DefaultBattleSettings();
        if (c.before != nullptr)
        {
            c.before(battlemodeoptions[c.mode]);
        }
        gamestate.battlemode = c.mode;
        // Enter on a value leaves its page open, so the first Esc closes that page and the second
        // the options menu. For the case that ends on End, the first Esc is the cancel being
        // tested.
        Type(c.keys + Keys({ESC, W, ESC}));
        CP_BattleOptionsMenu(0);
        EXPECT_FALSE(typisthung);
        EXPECT_EQ(battlemodeoptions[c.mode].*c.field, c.value);
    }
}

// Choosing the last ammo entry must play the thunder and then a player's voice. The keys go on to
// Home and Enter afterwards, and the final 0 shows that the menu still takes a choice once the
// warning is over.
TEST_F(BattleMenuTest, GunfinityIsChosenWithAWarning)
{
    gamestate.battlemode = BATTLE_NORMAL;
    battlemodeoptions[BATTLE_NORMAL].ammo = 1;
    // The flash fades back to the game's palette.
    std::vector<uint8_t> palette(PALETTEBYTES);
    // Works on a copy, because the conversion to 6 bits rewrites the bytes in place and the cached
    // lump is shared.
    memcpy(palette.data(), W_CacheLumpByName("pal", PU_CACHE, nullptr, 1), PALETTEBYTES);
    VL_PaletteTo6Bit(palette.data());
    uint8_t *const savedpalette = basepalette;
    basepalette = palette.data();
    // Cleared before Type, so that the sounds searched below come from this menu alone.
    fakesound.plays.clear();
    Type(Keys({W, SDLK_a, ENTER, W, END, ENTER, HOME, ENTER, ESC, W, ESC}));
    CP_BattleOptionsMenu(0);
    EXPECT_FALSE(typisthung);
    std::vector<int32_t> sounds = Sounds();
    auto thunder = std::find(sounds.begin(), sounds.end(), SND_THUNDER);
    ASSERT_NE(thunder, sounds.end());
    // The search begins at the thunder, so a voice played before it would not count.
    EXPECT_NE(std::find(thunder, sounds.end(), SND_FIRSTPLAYERVOICE), sounds.end());
    EXPECT_EQ(battlemodeoptions[BATTLE_NORMAL].ammo, 0);
    basepalette = savedpalette;
}

// Sets one option per case, draws the whole summary and compares only the cell of that option with
// the expected text drawn by the test. The gravity cases cover the named values and the ranges
// around them: 20000 lies above the low 10000 and reads Low+, while 100000 lies below high and
// reads High-.
TEST_F(BattleMenuTest, TheSummaryNamesEachOption)
{
    struct
    {
        const char *what;
        int32_t mode;
        void (*set)(battleoptions_t &);
        int32_t column, line;
        const char *value;
    } const cases[] = {
        {"normal gravity", BATTLE_NORMAL, [](battleoptions_t &o) { o.gravity = 30000; }, 1, 9,
         "Normal"},
        {"a little above low", BATTLE_NORMAL, [](battleoptions_t &o) { o.gravity = 20000; }, 1, 9,
         "Low+"},
        {"below low", BATTLE_NORMAL, [](battleoptions_t &o) { o.gravity = 5000; }, 1, 9, "Low-"},
        {"low", BATTLE_NORMAL, [](battleoptions_t &o) { o.gravity = 10000; }, 1, 9, "Low"},
        {"above high", BATTLE_NORMAL, [](battleoptions_t &o) { o.gravity = 260000; }, 1, 9,
         "High+"},
        {"between normal and high", BATTLE_NORMAL, [](battleoptions_t &o) { o.gravity = 100000; },
         1, 9, "High-"},
        {"negative reads as unsigned", BATTLE_NORMAL, [](battleoptions_t &o) { o.gravity = -1; }, 1,
         9, "High+"},
        {"no time limit", BATTLE_NORMAL, [](battleoptions_t &o) { o.timelimit = 0; }, 1, 2, "None"},
        {"a time limit", BATTLE_NORMAL, [](battleoptions_t &o) { o.timelimit = 21; }, 1, 2, "21"},
        {"blind goal", BATTLE_NORMAL, [](battleoptions_t &o) { o.pointgoal = -1; }, 1, 3, "Blind"},
        {"the collector's goal is hidden", BATTLE_COLLECTOR,
         [](battleoptions_t &o) { o.pointgoal = 5; }, 1, 3, "?"},
        {"gunfinity", BATTLE_NORMAL, [](battleoptions_t &o) { o.ammo = 2; }, 1, 4, "Gunfinity"},
        {"hit points by character", BATTLE_NORMAL, [](battleoptions_t &o) { o.hitpoints = 0; }, 1,
         5, "Character"},
        {"fog", BATTLE_NORMAL, [](battleoptions_t &o) { o.lightlevel = 3; }, 1, 8, "Fog"},
        {"friendly fire", BATTLE_NORMAL, [](battleoptions_t &o) { o.friendlyfire = 1; }, 0, 1,
         "On"},
        {"no mines", BATTLE_NORMAL, [](battleoptions_t &o) { o.spawnmines = 0; }, 0, 7, "Off"},
        {"deadly dangers", BATTLE_NORMAL, [](battleoptions_t &o) { o.dangerdamage = 30000; }, 0, 9,
         "Kill"},
        {"other danger damage", BATTLE_NORMAL, [](battleoptions_t &o) { o.dangerdamage = 7; }, 0, 9,
         "7"},
        {"the level file", BATTLE_NORMAL, nullptr, 0, 10, "KORVCD.KVC"},
        {"players", BATTLE_NORMAL, nullptr, 1, 1, "1"},
    };
    battleactive = 1;
    activeintensityfont = US_CacheIntensityFont("itnyfont", PU_CACHE);
    const int32_t x = 32, y = 65;
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.what);
        gamestate.battlemode = c.mode;
        // The case changes a local copy, which PutBattleOptions then makes the options in force
        // for the summary.
        battleoptions_t options = battlemodeoptions[c.mode];
        if (c.set != nullptr)
        {
            c.set(options);
        }
        PutBattleOptions(&options);
        // Each case draws on a cleared page of its own, which the flip at the end of the round
        // closes again. Text from the previous case can't show through in the cell.
        SetAlternateMenuBuf();
        ClearMenuBuf();
        CP_DrawBattleOptionsSummary(true, x, y);
        const int32_t vx = x + 120 * c.column + 60, vy = y + 1 + 7 * c.line;
        std::vector<uint8_t> drawn = Region(vx, vy, 60, 7);
        EraseMenuBufRegion(vx, vy, 60, 7);
        std::string text = std::string(": ") + c.value;
        // The text is drawn twice: first in colour 0, one pixel right and down, as a shadow, then
        // highlighted on top. In the other order the shadow would cover parts of the letters.
        DrawMenuBufIntensityString(vx + 1, vy + 1, text.c_str(), 0);
        DrawMenuBufIntensityString(vx, vy, text.c_str(), MENUCOLOUR_HIGHLIGHTED);
        EXPECT_EQ(drawn, Region(vx, vy, 60, 7));
        FlipMenuBuf();
    }
}

TEST_F(BattleMenuTest, AloneTheWarningComesOncePerRun)
{
    // Undoes the fixture's setting, so that this run of the modes menu is the first for a lone
    // player.
    battlealonewarned = 0;
    // The first key answers the warning; the second leaves the modes menu.
    EXPECT_FALSE(RunModes(std::vector<keystep_t>{{ENTER, PAGETURN}} + Keys({W, ESC})));
    EXPECT_EQ(battlealonewarned, 1);
    // The same keys without the extra Enter now suffice. Were the warning to come again, it would
    // take one of them and the menu would be left waiting.
    EXPECT_FALSE(RunModes(Keys({W, ESC})));
}

TEST_F(BattleMenuTest, LeavingTheMenusWithoutAGameEndsTheBattle)
{
    // A mode is set beforehand, so BATTLE_NONE at the end shows that leaving the menu cleared it.
    gamestate.battlemode = BATTLE_TAG;
    EXPECT_FALSE(RunModes(Keys({W, ESC})));
    EXPECT_EQ(battleactive, 0);
    EXPECT_EQ(gamestate.battlemode, BATTLE_NONE);
}
