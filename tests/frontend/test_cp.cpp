// The control panel under typed keys: the main menu's new game, the save and load menus with
// their slots, quick save and its undo, quit, and the main menu's frames.
#include "frontend/kv_cp.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "actors/kv_actor.h"
#include "core/kv_bytes.h"
#include "core/kv_config.h"
#include "core/kv_crc.h"
#include "core/kv_font.h"
#include "core/kv_gamestate.h"
#include "core/kv_screen.h"
#include "core/kv_util.h"
#include "core/kv_vid.h"
#include "frontend/kv_menu.h"
#include "frontend/kv_menubuf.h"
#include "frontend/kv_savegame.h"
#include "input_fixture.h"
#include "kv_fakeclock.h"
#include "kv_fakesound.h"
#include "kv_testlevel.h"
#include "kv_testreset.h"
#include "kv_testsupport.h"
#include "menu_fixture.h"
#include "play/kv_demo.h"
#include "play/kv_msg.h"
#include "play/kv_playr.h"
#include "play/kv_sound.h"
#include "view/kv_frame.h"
#include "view/kv_viewtab.h"
#include "world/kv_setup.h"

namespace
{
constexpr SDLKey UP = SDLK_UP;
constexpr SDLKey DOWN = SDLK_DOWN;
constexpr SDLKey ENTER = SDLK_RETURN;
constexpr SDLKey ESC = SDLK_ESCAPE;
constexpr SDLKey DEL = SDLK_DELETE;

int32_t exits = 0;
bool settingswrittenatexit = false;
void RecordExit()
{
    exits++;
    settingswrittenatexit = FileExists("config.kor");
}

// The keys that type a word into a line editor.
std::vector<keystep_t> Word(const std::string &text)
{
    std::vector<keystep_t> keys;
    for (char c : text)
    {
        keys.push_back({static_cast<SDLKey>(c), 60});
    }
    return keys;
}

std::vector<keystep_t> Join(std::initializer_list<std::vector<keystep_t>> parts)
{
    std::vector<keystep_t> keys;
    for (const std::vector<keystep_t> &part : parts)
    {
        keys.insert(keys.end(), part.begin(), part.end());
    }
    return keys;
}

bool SlotFileExists(int32_t slot)
{
    char path[KV_MAXPATH];
    SavedGameName(slot, path, sizeof(path));
    return FileExists(path);
}

std::vector<uint8_t> SlotBytes(int32_t slot)
{
    char path[KV_MAXPATH];
    SavedGameName(slot, path, sizeof(path));
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::string &name, const std::vector<uint8_t> &bytes)
{
    std::ofstream out(name, std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// The message line a quick save or its undo leaves.
std::string MessageOf(void (*action)())
{
    DeleteMessagesOfType(MSG_SYSTEM);
    action();
    std::string text;
    for (const messageslot_t &slot : messageslots)
    {
        if (slot.active && slot.type == MSG_SYSTEM)
        {
            text = slot.text;
        }
    }
    return text;
}

int32_t RefuseDamaged(const char *, int32_t)
{
    return 0;
}

struct PanelTest : MenuTest
{
    TempDir dir;
    char here[4096] = {};
    lineeditcalls_t savedlineedit = {};

    void SetUp() override
    {
        MenuTest::SetUp();
        ASSERT_NE(getcwd(here, sizeof(here)), nullptr);
        ASSERT_EQ(chdir(dir.path.c_str()), 0);
        settingsread = 0;
        exits = 0;
        settingswrittenatexit = false;
        controlpanelcalls.exitprogram = RecordExit;
        savedlineedit = lineeditcalls;
        lineeditcalls = {CP_PlayMenuSound, EraseMenuBufRegion, DrawMenuBufPropString,
                         RefreshMenuBuf};
        gameinprogress = 0;
        quicksaveslot = -1;
        networkgame = 0;
        RunState = RUN_TITLES;
        CP_SetViewScoresItem();
        defaultdifficulty = 0;
        defaultplayercharacter = 0;
    }
    void TearDown() override
    {
        controlpanelcalls.exitprogram = nullptr;
        lineeditcalls = savedlineedit;
        EXPECT_EQ(chdir(here), 0);
        MenuTest::TearDown();
    }
    void RunMainMenu(const std::vector<keystep_t> &keys)
    {
        std::vector<keystep_t> all = {{SDLK_HOME, 0}};
        all.insert(all.end(), keys.begin(), keys.end());
        Type(all);
        CP_MainMenu();
        EXPECT_FALSE(typisthung) << "the keys typed never ended the main menu";
    }
};

TEST_F(PanelTest, NewGameThroughCharacterAndDifficultyStartsTheGameWithTheChoicesStored)
{
    struct
    {
        const char *what;
        int32_t storeddifficulty;
        std::vector<keystep_t> keys;
        int32_t character;
        int32_t difficulty;
    } const cases[] = {
        {"first choices", 0, {{ENTER, 0}, {ENTER, 0}, {ENTER, 0}}, 0, 0},
        {"second character, hard",
         0,
         {{ENTER, 0}, {DOWN, 0}, {ENTER, 0}, {DOWN, 0}, {DOWN, 0}, {ENTER, 0}},
         1,
         2},
        {"the stored difficulty is where the cursor starts",
         3,
         {{ENTER, 0}, {ENTER, 0}, {ENTER, 0}},
         0,
         3},
        {"a stored difficulty past the last starts on easy",
         7,
         {{ENTER, 0}, {ENTER, 0}, {ENTER, 0}},
         0,
         0},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.what);
        RunState = RUN_TITLES;
        defaultdifficulty = c.storeddifficulty;
        defaultplayercharacter = 0;
        gamestate.battlemode = 3;
        settingsread = 1;
        remove("config.kor");
        RunMainMenu(c.keys);
        EXPECT_EQ(RunState, RUN_NEW_GAME);
        EXPECT_EQ(defaultplayercharacter, c.character);
        EXPECT_EQ(defaultdifficulty, c.difficulty);
        EXPECT_EQ(gamestate.battlemode, 0);
        EXPECT_TRUE(FileExists("config.kor")) << "leaving the panel writes the settings";
    }
}

TEST_F(PanelTest, EscapeFromTheChoicesGoesBackToTheMainMenu)
{
    // Esc in the character menu, Esc in the difficulty menu, then BACK TO DEMO.
    RunMainMenu({{ENTER, 0}, {ESC, 0}, {ENTER, 0}, {ENTER, 0}, {ESC, 0}, {SDLK_b, 0}, {ENTER, 0}});
    EXPECT_EQ(RunState, RUN_TITLES);
    EXPECT_EQ(exits, 0);
}

TEST_F(PanelTest, QuitAndYesWritesTheSettingsAndExits)
{
    settingsread = 1;
    RunMainMenu({{SDLK_q, 0}, {ENTER, 0}, {SDLK_y, 0}, {SDLK_SPACE, 100}});
    EXPECT_EQ(exits, 1);
    EXPECT_TRUE(settingswrittenatexit);
    std::vector<int32_t> sounds = Sounds();
    bool quitsound = false;
    for (int32_t s : sounds)
    {
        quitsound |= s >= SND_FIRSTQUIT && s <= SND_LASTQUIT;
    }
    EXPECT_TRUE(quitsound) << "a quit message's own sound plays on yes";
}

TEST_F(PanelTest, QuitAndNoStaysInTheMenu)
{
    RunMainMenu({{ESC, 0}, {SDLK_n, 0}, {SDLK_b, 0}, {ENTER, 0}});
    EXPECT_EQ(exits, 0);
    EXPECT_EQ(RunState, RUN_TITLES);
}

// Esc in the main menu asks to quit; while a game runs one Return more must not end it unsaved,
// so NO is preselected there.
TEST_F(PanelTest, EscapeAsksToQuitWithNoPreselectedWhileAGameRuns)
{
    for (bool playing : {false, true})
    {
        SCOPED_TRACE(playing ? "a game runs" : "no game");
        exits = 0;
        RunState = playing ? RUN_PLAYING : RUN_TITLES;
        gameinprogress = playing ? 1 : 0;
        if (playing)
        {
            CP_SetEndGameItem();
        }
        RunMainMenu({{ESC, 0}, {ENTER, 0}, {SDLK_b, 0}, {ENTER, 0}});
        EXPECT_EQ(exits, playing ? 0 : 1);
        CP_SetViewScoresItem();
        gameinprogress = 0;
    }
}

namespace
{
// The key that left the titles: seen there, and let go this many sleeps later.
SDLKey openerkey;
uint32_t openerreleaseat = 0;
bool openerheld = false;
void (*typiststep)() = nullptr;

void ReleaseOpenerInTime()
{
    if (openerheld && fakeclock.sleeps >= openerreleaseat)
    {
        PushKey(openerkey, false);
        openerheld = false;
    }
    typiststep();
}

int32_t CountSound(const std::vector<int32_t> &sounds, int32_t sound)
{
    return static_cast<int32_t>(std::count(sounds.begin(), sounds.end(), sound));
}
} // namespace

// A key pressed in the titles brings up the main menu, as the titles' own check sees it: held
// for 80 ms or tapped for 12, it does nothing more there. Esc asks nothing, Down leaves the
// cursor where it was, a letter jumps nowhere: B (on BACK TO DEMO already) and Return then go
// back to the demos.
TEST_F(PanelTest, TheKeyThatBringsUpTheMainMenuDoesNothingInIt)
{
    RunMainMenu({{SDLK_b, 0}, {ENTER, 0}});
    for (SDLKey key : {ESC, DOWN, SDLK_q})
    {
        for (uint32_t hold : {80u, 12u})
        {
            SCOPED_TRACE(testing::Message() << "key " << key << " held " << hold);
            exits = 0;
            RunState = RUN_TITLES;
            ResetInputState();
            PushKey(key, true);
            IN_PumpEvents();
            ASSERT_NE(lastkeycode, 0);
            openerkey = key;
            openerheld = true;
            openerreleaseat = fakeclock.sleeps + hold;
            fakesound.plays.clear();
            Type({{SDLK_b, 0}, {ENTER, 0}});
            typiststep = fakeclock.onsleep;
            fakeclock.onsleep = ReleaseOpenerInTime;
            CP_MainMenu();
            fakeclock.onsleep = typiststep;
            EXPECT_FALSE(typisthung);
            EXPECT_EQ(exits, 0);
            EXPECT_EQ(RunState, RUN_TITLES);
            const std::vector<int32_t> sounds = Sounds();
            EXPECT_EQ(CountSound(sounds, SND_MENUDIALOG), 0) << "a question was asked";
            EXPECT_EQ(CountSound(sounds, SND_MENUMOVE), 0) << "the cursor moved";
        }
    }
}

namespace
{
uint32_t capslockat = 0;

// Caps Lock goes down once the menu runs, and Q while it is held. A menu that takes no notice
// is left by Esc and Y at last, through the question.
void HoldCapsLockThenQ()
{
    const uint32_t since = fakeclock.sleeps - capslockat;
    if (since == 0)
    {
        PushKey(SDLK_CAPSLOCK, true);
    }
    else if (since == 30)
    {
        PushKey(SDLK_q, true);
    }
    else if (since == 3000)
    {
        PushKey(SDLK_q, false);
        PushKey(SDLK_CAPSLOCK, false);
    }
    else if (since == 3100 || since == 3300)
    {
        PushKey(since == 3100 ? ESC : SDLK_y, true);
    }
    else if (since == 3200 || since == 3400)
    {
        PushKey(since == 3200 ? ESC : SDLK_y, false);
    }
}
} // namespace

// Caps Lock + Q is a quit the player asked for: the orderly exit the QUIT item takes, with no
// question, never the fatal-error path.
TEST_F(PanelTest, CapsLockAndQQuitsTheOrderlyWay)
{
    capslockat = fakeclock.sleeps + 200;
    fakeclock.onsleep = HoldCapsLockThenQ;
    CP_MainMenu();
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(CountSound(Sounds(), SND_MENUDIALOG), 0);
    PushKey(SDLK_q, false);
    PushKey(SDLK_CAPSLOCK, false);
    ResetInputState();
}

TEST_F(PanelTest, PanelKeysAreEscAndTheFunctionKeysOutsideDemos)
{
    struct
    {
        int32_t key;
        uint8_t demo;
        bool panel;
    } const cases[] = {
        {sc_Escape, 0, true},  {sc_F1, 0, true},  {sc_F1 + 3, 0, true}, {sc_F1 + 4, 0, false},
        {sc_F1 + 6, 0, false}, {sc_F8, 0, true},  {sc_F10, 0, true},    {sc_F11, 0, false},
        {sc_Escape, 1, true},  {sc_F1, 1, false}, {sc_F9, 1, false},    {sc_Q, 0, false},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.key);
        inmenu = 0;
        demoplayback = c.demo;
        EXPECT_EQ(CP_IsPanelKey(c.key), c.panel);
        EXPECT_EQ(inmenu, c.panel ? 1 : 0);
    }
    demoplayback = 0;
    inmenu = 0;
}

TEST_F(PanelTest, TheEpisodeFollowsTheLevelInBlocksOfEight)
{
    const int32_t cases[][2] = {{0, 1},  {7, 1},  {8, 2},  {15, 2},
                                {16, 3}, {23, 3}, {24, 4}, {40, 4}};
    for (const auto &c : cases)
    {
        SetEpisodeFromLevel(c[0]);
        EXPECT_EQ(gamestate.episode, c[1]) << "level " << c[0];
    }
}

TEST_F(PanelTest, TheSlotScanTakesOnlyTheSlotNames)
{
    std::vector<uint8_t> file = {'K', 'O', 'R', 'V'};
    file.resize(4 + SAVEHEADERBYTES, 0);
    for (const char *name :
         {"korvgam0.kor", "korvgam9.kor", "korvgama.kor", "korvgamd.kor", "korvgame.kor",
          "korvgamf.kor", "korvgamA.kor", "korvgam0.kor.tmp", "xkorvgam1.kor", "korvgam1.korx"})
    {
        std::vector<uint8_t> bytes = file;
        memcpy(bytes.data() + 4, name, strlen(name));
        WriteFile(name, bytes);
    }
    CP_ScanSavedGames();
    std::vector<int32_t> used;
    for (int32_t k = 0; k < NUMMENUSLOTS; k++)
    {
        if (savedslotused[k])
        {
            used.push_back(k);
        }
    }
    EXPECT_EQ(used, (std::vector<int32_t>{0, 9, 10, 13}));
    EXPECT_STREQ(saveddescriptions[10], "korvgama.kor");
}

TEST_F(PanelTest, TheSlotScanReadsOnlyTheHeaderOfAHugeFile)
{
    std::vector<uint8_t> file = {'K', 'O', 'R', 'V'};
    file.resize(4 + SAVEHEADERBYTES, 0);
    memcpy(file.data() + 4, "Far away", 8);
    WriteFile("korvgam3.kor", file);
    // Sparse, past anything a whole-file read would take.
    ASSERT_EQ(truncate("korvgam3.kor", 256LL * 1024 * 1024), 0);
    CP_ScanSavedGames();
    EXPECT_TRUE(savedslotused[3]);
    EXPECT_STREQ(saveddescriptions[3], "Far away");
}

// A small level, so that a game can be saved and loaded.
struct SavedGamePanelTest : PanelTest
{
    void SetUp() override
    {
        PanelTest::SetUp();
        BuildTestLevel(CompileTestMap(MapText("", "#######\n"
                                                  "#P....#\n"
                                                  "#.....#\n"
                                                  "#######\n")));
        ASSERT_NE(localplayer, nullptr);
        InitMessageSystem();
        RunState = RUN_PLAYING;
        CP_SetEndGameItem();
        quicksaveslot = -1;
    }
    void TearDown() override
    {
        PanelTest::TearDown();
        ResetGameGlobals();
    }
    // F2 during play, the slot moved to with Down, a description typed.
    void SaveFromKey(int32_t downs, const std::string &description)
    {
        std::vector<keystep_t> keys = {{SDLK_HOME, 0}};
        for (int32_t i = 0; i < downs; i++)
        {
            keys.push_back({DOWN, 0});
        }
        keys.push_back({ENTER, 0});
        keys = Join({keys, Word(description), {{ENTER, 0}}});
        Type(keys);
        CP_ControlPanel(sc_F1 + 1);
        EXPECT_FALSE(typisthung);
    }
};

TEST_F(SavedGamePanelTest, ASavedGameLoadsBackAndIsTheQuickSaveSlot)
{
    SaveFromKey(2, "hall");
    ASSERT_TRUE(SlotFileExists(2));
    EXPECT_EQ(quicksaveslot, 2);
    CP_ScanSavedGames();
    EXPECT_STREQ(saveddescriptions[2], "hall");

    int32_t x = localplayer->x;
    localplayer->x += 0x10000;
    Type({{ENTER, 0}});
    CP_ControlPanel(sc_F1 + 2);
    EXPECT_FALSE(typisthung);
    EXPECT_EQ(restoringgame, 1);
    EXPECT_EQ(localplayer->x, x);
    restoringgame = 0;
}

// At the titles no game runs: RESTORE GAME from the main menu plays the saved level on.
TEST_F(SavedGamePanelTest, RestoreGameFromTheTitlesPlaysTheSavedLevel)
{
    SaveFromKey(2, "hall");
    ASSERT_TRUE(SlotFileExists(2));
    int32_t x = localplayer->x;
    localplayer->x += 0x10000;
    gameinprogress = 0;
    RunState = RUN_TITLES;
    CP_SetViewScoresItem();
    // The slab's flip to the load menu outlasts a typed key: a shift press waits it out.
    RunMainMenu({{DOWN, 0}, {DOWN, 0}, {ENTER, 0}, {SDLK_LSHIFT, 0}, {ENTER, 0}});
    EXPECT_EQ(RunState, RUN_PLAYING);
    EXPECT_EQ(restoringgame, 1);
    EXPECT_EQ(localplayer->x, x);
    restoringgame = 0;
}

TEST_F(SavedGamePanelTest, ASaveThatCannotBeWrittenLeavesNoQuickSaveSlot)
{
    // A directory where the slot's file would go makes the write fail.
    ASSERT_EQ(mkdir("korvgam0.kor.tmp", 0755), 0);
    ASSERT_EQ(mkdir("korvgam0.kor", 0755), 0);
    SaveFromKey(0, "lost");
    EXPECT_EQ(quicksaveslot, -1);
    CP_ScanSavedGames();
    EXPECT_STRNE(saveddescriptions[0], "lost");
}

// The question that deletes a file has NO preselected: Return alone keeps the game.
TEST_F(SavedGamePanelTest, DeleteInTheSaveMenuEmptiesTheSlotOnlyOnYes)
{
    SaveFromKey(1, "kept");
    ASSERT_TRUE(SlotFileExists(1));
    // F2 again: the cursor is on the last slot used; Delete, Return, Esc.
    Type({{DEL, 0}, {ENTER, 0}, {ESC, 0}});
    CP_ControlPanel(sc_F1 + 1);
    EXPECT_FALSE(typisthung);
    EXPECT_TRUE(SlotFileExists(1));
    EXPECT_EQ(quicksaveslot, 1);
    // Delete, yes, Esc.
    Type({{DEL, 0}, {SDLK_y, 0}, {ESC, 0}});
    CP_ControlPanel(sc_F1 + 1);
    EXPECT_FALSE(typisthung);
    EXPECT_FALSE(SlotFileExists(1));
    EXPECT_EQ(quicksaveslot, -1);
    EXPECT_FALSE(savedslotused[1]);
}

// A question whose yes ends the running game or replaces a file starts on NO: the key that
// opens it, then Return, loses nothing. The save list's Return once more would keep the
// description and write the slot.
TEST_F(SavedGamePanelTest, ReturnAloneInAQuestionThatWouldLoseTheGameKeepsIt)
{
    SaveFromKey(1, "kept");
    ASSERT_TRUE(SlotFileExists(1));
    const std::vector<uint8_t> saved = SlotBytes(1);
    // B and Return go back to the game; where a yes went on to the next menu, Esc leaves that
    // and B and Return the main menu.
    const std::vector<keystep_t> backtogame = {
        {SDLK_b, 0}, {ENTER, 0}, {ESC, 0}, {SDLK_b, 0}, {ENTER, 0}};
    const struct
    {
        const char *what;
        int32_t panelkey; // Esc: the main menu
        std::vector<keystep_t> keys;
    } cases[] = {
        {"F10, quit", sc_F10, {{ENTER, 0}}},
        {"QUIT in the main menu", sc_Escape,
         Join({{{SDLK_q, 0}, {ENTER, 0}, {ENTER, 0}}, backtogame})},
        {"NEW GAME", sc_Escape, Join({{{ENTER, 0}, {ENTER, 0}}, backtogame})},
        {"the battle item", sc_Escape, Join({{{SDLK_f, 0}, {ENTER, 0}, {ENTER, 0}}, backtogame})},
        {"END GAME", sc_Escape, Join({{{SDLK_e, 0}, {ENTER, 0}, {ENTER, 0}}, backtogame})},
        {"F8, end game", sc_F8, {{ENTER, 0}}},
        {"the save list's overwrite",
         sc_F1 + 1,
         {{ENTER, 0}, {ENTER, 0}, {ENTER, 0}, {ESC, 0}, {ESC, 0}}},
        {"F9, quick load", sc_F9, {{ENTER, 0}}},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.what);
        exits = 0;
        RunState = RUN_PLAYING;
        CP_SetEndGameItem();
        restoringgame = 0;
        localplayer->x += 0x10000;
        const int32_t x = localplayer->x;
        std::vector<keystep_t> keys = c.keys;
        if (c.panelkey == sc_Escape)
        {
            keys.insert(keys.begin(), {SDLK_HOME, 0});
        }
        Type(keys);
        CP_ControlPanel(c.panelkey);
        EXPECT_FALSE(typisthung);
        EXPECT_EQ(exits, 0) << "the program quit";
        EXPECT_EQ(gameinprogress, 1) << "the game ended";
        EXPECT_EQ(RunState, RUN_PLAYING);
        EXPECT_EQ(restoringgame, 0) << "a saved game was loaded";
        EXPECT_EQ(localplayer->x, x);
        EXPECT_EQ(SlotBytes(1), saved) << "the saved game was written over";
        restoringgame = 0;
        ResetInputState();
    }
    // With no game to lose, Return quits; the key after it ends the wait for the quit sound.
    gameinprogress = 0;
    RunState = RUN_TITLES;
    CP_SetViewScoresItem();
    exits = 0;
    RunMainMenu({{SDLK_q, 0}, {ENTER, 0}, {ENTER, 0}, {SDLK_SPACE, 100}});
    EXPECT_EQ(exits, 1);
}

// Every pixel a font's glyphs ink at (x, y) for the text, and how many of them the page lacks.
int32_t GlyphMismatches(const MenuTest &test, const font_t *font, int32_t x, int32_t y,
                        const char *text)
{
    int32_t mismatches = 0;
    for (const unsigned char *c = reinterpret_cast<const unsigned char *>(text); *c; c++)
    {
        int32_t width;
        const uint8_t *pixels;
        if (!FontGlyph(font, *c, &width, &pixels))
        {
            continue;
        }
        for (int32_t k = 0; k < width; k++, x++, pixels += font->height)
        {
            for (int32_t r = 0; r < font->height; r++)
            {
                mismatches += pixels[r] != 0 && test.PagePixel(x, y + r) != pixels[r];
            }
        }
    }
    return mismatches;
}

TEST_F(PanelTest, SlotDescriptionsAreDrawnInTheSmallFont)
{
    CP_ScanSavedGames();
    savedslotused[2] = 1;
    UL_CopyString(saveddescriptions[2], "Ember Hall");
    CP_RedrawSaveLoadMenu(true);
    EXPECT_EQ(GlyphMismatches(*this, smallfontdata, 192, 18 + 9 * 2, "Ember Hall"), 0);
    EXPECT_EQ(GlyphMismatches(*this, smallfontdata, 192, 18 + 9 * 3, "     - \x81 -"), 0)
        << "an empty slot";
    savedslotused[2] = 0;
}

// A description written by another build may be longer than the field's entry takes: it is cut
// where the entry would have stopped, and nothing of it is drawn past its box.
TEST_F(PanelTest, ALongSlotDescriptionStaysInItsBox)
{
    CP_ScanSavedGames();
    constexpr int32_t boxright = 190 + 80 + 2;
    const int32_t top = 18 + 9 * 2 - 2;
    auto rightofbox = [this, top]()
    {
        std::vector<uint8_t> pixels;
        for (int32_t y = top; y < top + 10; y++)
        {
            for (int32_t x = boxright; x < 320; x++)
            {
                pixels.push_back(PagePixel(x, y));
            }
        }
        return pixels;
    };
    savedslotused[2] = 0;
    CP_RedrawSaveLoadMenu(true);
    const std::vector<uint8_t> clear = rightofbox();
    const char *const cases[] = {
        "Ember Hall",
        "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW",
        "The long way round the north to",
        "iiiiiiiiiiiiiiiiiiiiiiiiiiiiiii",
    };
    for (const char *text : cases)
    {
        SCOPED_TRACE(text);
        savedslotused[2] = 1;
        UL_CopyString(saveddescriptions[2], text);
        CP_RedrawSaveLoadMenu(true);
        EXPECT_TRUE(rightofbox() == clear) << "drawn past the box";
        char start[5];
        UL_CopyString(start, text);
        EXPECT_EQ(GlyphMismatches(*this, smallfontdata, 192, 18 + 9 * 2, start), 0);
        EXPECT_STREQ(saveddescriptions[2], text) << "the slot keeps its whole description";
    }
    savedslotused[2] = 0;
}

TEST_F(PanelTest, AfterADeleteThePrintCursorIsInTheSlotsOwnField)
{
    for (int32_t slot : {0, 5, 13})
    {
        printcursorx = printcursory = 0;
        menukind = MENU_SAVE;
        CP_SaveSlotDeleted(slot, 1);
        EXPECT_EQ(printcursorx, 192) << slot;
        EXPECT_EQ(printcursory, 18 + 9 * slot) << slot;
        EXPECT_FALSE(savedslotused[slot]);
    }
}

TEST_F(SavedGamePanelTest, ADamagedSaveIsRefusedAndOfferedForDeletion)
{
    struct
    {
        const char *what;
        SDLKey answer;
        bool kept;
    } const cases[] = {
        {"kept on no", SDLK_n, true},
        {"kept on Return: NO is preselected", ENTER, true},
        {"deleted on yes", SDLK_y, false},
    };
    savedgameconfirm = RefuseDamaged;
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> file = {'K', 'O', 'R', 'V'};
        file.resize(4 + SAVEHEADERBYTES + 40, 0x5A);
        WriteFile("korvgam4.kor", file);
        CP_ScanSavedGames();
        ASSERT_TRUE(savedslotused[4]);
        CP_AllocSaveThumbnail();
        Type({{c.answer, 0}});
        EXPECT_EQ(CP_LoadSlot(4), 0);
        EXPECT_EQ(restoringgame, 0);
        EXPECT_EQ(SlotFileExists(4), c.kept);
        EXPECT_EQ(savedslotused[4] != 0, c.kept);
        CP_FreeSaveThumbnail();
        EXPECT_EQ(RunState, RUN_PLAYING) << "the running game goes on";
    }
    savedgameconfirm = CP_ConfirmDialog;
}

// A sound save that waits for what the player can put back is explained in a box its lines
// fit, and no key deletes it.
TEST_F(SavedGamePanelTest, ASaveRefusedForWhatThePlayerCanFixIsExplainedAndKept)
{
    SaveFromKey(4, "elsewhere");
    ASSERT_TRUE(SlotFileExists(4));
    const std::vector<uint8_t> good = SlotBytes(4);
    const struct
    {
        const char *what;
        void (*damage)(std::vector<uint8_t> *f);
        int32_t players, console; // of the running game
    } cases[] = {
        {"its level file is gone",
         [](std::vector<uint8_t> *f)
         {
             (*f)[4 + 16077] = 1;
             memcpy(f->data() + 4 + 16078, "GONE.KVL", 9);
         },
         1, 0},
        {"its level has changed", [](std::vector<uint8_t> *f) { (*f)[4 + 16034] ^= 0x55; }, 1, 0},
        {"another number of players", [](std::vector<uint8_t> *) {}, 2, 0},
        {"another player's seat", [](std::vector<uint8_t> *) {}, 1, 1},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> file = good;
        c.damage(&file);
        const int32_t crc = Crc16Block(file.data(), static_cast<int32_t>(file.size()) - 4);
        WriteLE32(file.data() + file.size() - 4, static_cast<uint32_t>(crc));
        WriteFile("korvgam4.kor", file);
        CP_ScanSavedGames();
        ASSERT_TRUE(savedslotused[4]);
        CP_AllocSaveThumbnail();
        Type({{SDLK_y, 0}, {SDLK_y, 0}});
        numplayers = c.players;
        consoleplayer = c.console;
        OpenMenuBuf();
        EXPECT_EQ(CP_LoadSlot(4), 0);
        CloseMenuBuf();
        numplayers = 1;
        consoleplayer = 0;
        CP_FreeSaveThumbnail();
        ASSERT_NE(savedgamefixable, nullptr);
        EXPECT_NE(strstr(savedgamefixable, "kept"), nullptr);
        EXPECT_TRUE(SlotFileExists(4));
        EXPECT_TRUE(savedslotused[4]);
        EXPECT_EQ(RunState, RUN_PLAYING) << "the running game goes on";
    }
}

TEST_F(SavedGamePanelTest, QuickSaveBacksUpTheSlotAndUndoPutsItBack)
{
    SaveFromKey(0, "first");
    ASSERT_EQ(quicksaveslot, 0);
    std::vector<uint8_t> before = SlotBytes(0);
    localplayer->x += 0x8000;
    EXPECT_EQ(MessageOf(CP_QuickSave), "Game Saved: first");
    EXPECT_EQ(SlotBytes(QUICKBACKUPSLOT), before);
    EXPECT_NE(SlotBytes(0), before);
    EXPECT_EQ(MessageOf(CP_UndoQuickSave), "Previous Quicksave Game Restored.");
    EXPECT_EQ(SlotBytes(0), before);
}

TEST_F(SavedGamePanelTest, QuickSaveAndUndoRefuseWhatTheyCannotDo)
{
    // No slot chosen yet.
    EXPECT_EQ(MessageOf(CP_UndoQuickSave), "No Quick Save Slot Selected.");

    // The slot's file went away: the save goes on without a backup, and has no undo.
    SaveFromKey(0, "gone");
    ASSERT_EQ(quicksaveslot, 0);
    remove("korvgam0.kor");
    EXPECT_EQ(MessageOf(CP_QuickSave), "Game Saved: ");
    EXPECT_TRUE(SlotFileExists(0));
    EXPECT_EQ(MessageOf(CP_UndoQuickSave), "No Previous Quicksave To Restore.");

    // A backup made for another slot is not put over this one.
    SaveFromKey(1, "other");
    ASSERT_EQ(quicksaveslot, 1);
    CP_QuickSave();
    std::vector<uint8_t> slot1 = SlotBytes(1);
    quicksaveslot = 0;
    EXPECT_EQ(MessageOf(CP_UndoQuickSave), "No Previous Quicksave To Restore.");
    EXPECT_EQ(SlotBytes(1), slot1);

    // A write that fails is reported and the game goes on.
    quicksaveslot = 2;
    ASSERT_EQ(mkdir("korvgam2.kor", 0755), 0);
    ASSERT_EQ(mkdir("korvgam2.kor.tmp", 0755), 0);
    EXPECT_EQ(MessageOf(CP_QuickSave), "Game Not Saved.");
    EXPECT_EQ(RunState, RUN_PLAYING);
}

std::string GoldenPath()
{
    return std::string(KORV_SOURCE_DIR) + "/tests/frontend/golden/mainmenu-" +
           std::to_string(SCREENWIDTH) + "x" + std::to_string(SCREENHEIGHT) + ".txt";
}

TEST_F(PanelTest, TheMainMenuSlabMatchesItsFrames)
{
    bool bless = BlessingGoldenFrames();
    std::string golden[2];
    {
        std::ifstream in(GoldenPath());
        std::string name;
        in >> name >> golden[0] >> name >> golden[1];
    }
    std::string drawn[2];
    // No saved games: RESTORE GAME is off and the cursor is on NEW GAME.
    CP_ScanSavedGames();
    CP_RestoreItemGone();
    for (int32_t running = 0; running < 2; running++)
    {
        if (running)
        {
            CP_SetEndGameItem();
        }
        else
        {
            CP_SetViewScoresItem();
            gameinprogress = 0;
        }
        SetAlternateMenuBuf();
        ClearMenuBuf();
        CP_DrawMainMenu();
        menuflipspeed = 5;
        FlipMenuBuf();
        memset(drawpagestart, 0, SCREENBYTES);
        PositionMenuBuf(0, MENUBUFDISTANCE, 1);
        char text[24];
        snprintf(text, sizeof(text), "%016" PRIx64, ScreenHash());
        drawn[running] = text;
        if (!bless && drawn[running] != golden[running])
        {
            ADD_FAILURE() << (running ? "in a game" : "no game") << ": hash " << drawn[running]
                          << ", golden " << golden[running] << "; the frame is in "
                          << DumpScreen(std::string("frame-mainmenu-") + std::to_string(running))
                          << " (KORV_BLESS_FRAMES=1 takes the frames drawn now)";
        }
    }
    gameinprogress = 0;
    if (bless)
    {
        BlessGoldenFile(GoldenPath(), "no-game " + drawn[0] + "\nin-a-game " + drawn[1] + "\n");
    }
}
} // namespace

TEST_F(MenuTest, TheThumbnailIsThePlayViewScaledAtEverySize)
{
    const int32_t savedsize = viewsize;
    for (int32_t size = 0; size <= LARGESTVIEWSIZE; size++)
    {
        SCOPED_TRACE(size);
        viewsize = size;
        const playwindow_t window = PlayWindowOfSize(size, false);
        // The sentinel outside the window, the pixel's place in the window inside it.
        memset(drawpagestart, 250, pagebytes);
        for (int32_t y = 0; y < window.height; y++)
        {
            for (int32_t x = 0; x < window.width; x++)
            {
                drawpagestart[(window.top + y) * rowbytes + window.left + x] =
                    static_cast<uint8_t>((x * 8 / window.width) * 16 + y * 8 / window.height);
            }
        }
        // The menu page has its own window while the thumbnail is taken.
        std::vector<uint8_t> thumbnail(THUMBNAILBYTES);
        CP_TakeThumbnail(thumbnail.data());
        for (int32_t x = 0; x < THUMBNAILWIDTH; x++)
        {
            for (int32_t y = 0; y < THUMBNAILHEIGHT; y++)
            {
                const uint8_t pixel = thumbnail[x * THUMBNAILHEIGHT + y];
                ASSERT_EQ(pixel, (x * 8 / THUMBNAILWIDTH) * 16 + y * 8 / THUMBNAILHEIGHT)
                    << "at " << x << ", " << y;
            }
        }
    }
    viewsize = savedsize;
}

TEST_F(MenuTest, TheDifficultyNameLeavesTheInfoLineWhole)
{
    ClearMenuBuf();
    CP_DrawInfoLine(0);
    std::vector<uint8_t> before(MENUBUFWIDTH * MENUBUFHEIGHT);
    for (int32_t x = 0; x < MENUBUFWIDTH; x++)
    {
        for (int32_t y = 0; y < MENUBUFHEIGHT; y++)
        {
            before[x * MENUBUFHEIGHT + y] = PagePixel(x, y);
        }
    }
    for (int32_t d = 0; d < 4; d++)
    {
        SCOPED_TRACE(d);
        CP_DrawDifficultyName(d);
        int32_t inked = 0;
        for (int32_t x = 0; x < MENUBUFWIDTH; x++)
        {
            for (int32_t y = 0; y < MENUBUFHEIGHT; y++)
            {
                if (y >= 149)
                {
                    ASSERT_EQ(PagePixel(x, y), before[x * MENUBUFHEIGHT + y]) << x << ", " << y;
                }
                inked += PagePixel(x, y) != before[x * MENUBUFHEIGHT + y];
            }
        }
        EXPECT_GT(inked, 0) << "the name is drawn";
    }
}
