// Sound set-up mode over a script of answers: each menu run, dialog and slider takes the next
// answer, and every page, message and card start is recorded. The cards start as they do on
// this platform: only the Soundscape device exists.
#include "frontend/kv_menu.h"
#include "frontend/kv_menubuf.h"
#include "frontend/kv_sndsetup.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "core/kv_config.h"
#include "core/kv_fx.h"
#include "core/kv_in.h"
#include "core/kv_music.h"
#include "core/kv_pal.h"
#include "core/kv_vid.h"
#include "input_fixture.h"
#include "kv_fakeclock.h"
#include "kv_fakesound.h"
#include "kv_testarchive.h"
#include "kv_testsupport.h"
#include "menu_fixture.h"
#include "play/kv_sound.h"

namespace
{
// This stands for leaving a menu or a dialog. It is below zero, so it cannot be mistaken for a
// menu row, which counts from 0.
constexpr int32_t ESCAPE = -1;
constexpr int32_t YES = 1, NO = 0;

// The next answer, given to the menu of that title (or to "QUIT" or "slider").
struct answer_t
{
    std::string title;
    int32_t choice;
};

// One opening of a menu, copied when it happens: the mode changes the states and the cursor of its
// menus later on, so a pointer to the menu would show the last condition, not this one.
struct menurun_t
{
    std::string title;
    int32_t curpos;
    std::vector<int32_t> states;
    bool muted;
};

struct slidercall_t
{
    // Kept as a pointer, so that a test can check which setting the slider was opened on, not just
    // its number.
    int32_t *value;
    int32_t maximum, minimum, x, y, width, step;
    std::string block, title;
};

// The replaced calls read their answers from here and leave their records here. Assigning {}
// starts a new case: the records are emptied, and the answer index and the exit count are 0 again.
struct script_t
{
    std::vector<answer_t> answers;
    size_t next;
    std::vector<menurun_t> runs;
    std::vector<std::string> pages; // menus drawn and card screens shown, in order
    std::vector<soundline_t> lines; // of the last page drawn with lines
    std::vector<std::string> messages;
    std::vector<slidercall_t> sliders;
    std::string confirmtext;
    int32_t exits;
};
// A global, because the mode calls plain functions that take no argument through which a test
// could hand them its script.
script_t script;

// The next answer, which must be for this title; past the script's end an Escape, and No.
bool TakeAnswer(const std::string &title, int32_t *choice)
{
    // When the script runs out, the caller's choice is left as it was. RunMenu has set Escape and
    // ConfirmDialog No, so the mode finds its way out and the test fails rather than looping.
    if (script.next >= script.answers.size())
    {
        ADD_FAILURE() << "no answer left for " << title;
        return false;
    }
    // An answer for another title is reported but still used up and returned, so one wrong step
    // can cause further failures after it; the first one reported is the one to look at.
    const answer_t &answer = script.answers[script.next++];
    EXPECT_EQ(answer.title, title) << "answer " << script.next - 1;
    *choice = answer.choice;
    return true;
}

void DrawMenu(const soundmenu_t *menu, const soundline_t *lines, int32_t count)
{
    script.pages.push_back(menu->title);
    if (count > 0)
    {
        // A page without lines leaves the earlier ones alone. That is how the tests can still look
        // at the Sound Blaster screen's lines after the mode has ended on other menus.
        script.lines.assign(lines, lines + count);
    }
}

int32_t RunMenu(soundmenu_t *menu)
{
    // The record is made before the answer is taken, so it shows the menu as the player would
    // first see it, with the muting in force at that moment.
    script.runs.push_back({menu->title, menu->curpos,
                           std::vector<int32_t>(menu->states, menu->states + menu->amount),
                           menusoundsmuted != 0});
    int32_t choice = ESCAPE;
    TakeAnswer(menu->title, &choice);
    return choice;
}

void TextScreen(const char *title, const char *text)
{
    script.pages.push_back(std::string(title) + ": " + text);
}

void MessageScreen(const char *title, const char *text, int32_t)
{
    script.messages.push_back(std::string(title) + ": " + text);
}

int32_t ConfirmDialog(const char *text, int32_t kind)
{
    EXPECT_EQ(kind, 12);
    script.confirmtext = text;
    int32_t choice = NO;
    TakeAnswer("QUIT", &choice);
    // Escape returns 0 just as No does. The flag is what lets the caller tell going back to the
    // menu from quitting without saving.
    if (choice == ESCAPE)
    {
        dialogleftback = 1;
        return 0;
    }
    return choice;
}

int32_t SliderMenu(int32_t *value, int32_t maximum, int32_t minimum, int32_t x, int32_t y,
                   int32_t width, int32_t step, const char *block, void (*onchange)(int32_t),
                   const char *title, const char *, const char *)
{
    // The call is recorded before the answer is looked for, so a slider opened without an answer
    // still shows up in the list.
    script.sliders.push_back({value, maximum, minimum, x, y, width, step, block, title});
    int32_t choice = 0;
    if (!TakeAnswer("slider", &choice))
    {
        return 0;
    }
    *value = choice;
    // The value is stored before the change is announced, so code that reads the setting and code
    // that uses the argument see the same number. Without an answer neither happens and 0 is
    // returned.
    onchange(choice);
    return 1;
}

// The program's exit writes the settings.
void ExitProgram()
{
    script.exits++;
    WriteAllSettings();
}

// Music devices other than the Soundscape fail as the real library does, with its text.
int32_t CardMusicStart(int32_t device, int32_t address)
{
    return device == FX_DEVICE ? MUSIC_Ok : MUSIC_Start(device, address);
}

// The driver is installed by address, and a test that changes a field after SetUp sees the change
// take effect. It must therefore outlive the use of the sound system, and it stands at file scope.
sounddriver_t carddriver;

// Runs the set-up mode with its menus replaced by the script above and its cards by a mixed
// driver. SetUp puts settings, directory, driver and calls in a known state; TearDown closes the
// sound, undoes these and checks that no answer was left unused.
class SoundSetup : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        StartTestZones();
        OpenLumpFiles({SampleArchivePath()});
        VL_SetupPage();
        StartFakeClock();
        ASSERT_NE(getcwd(olddirectory, sizeof(olddirectory)), nullptr);
        ASSERT_EQ(chdir(dir.path.c_str()), 0);
        // The directory changes first, so the settings are looked for in the temporary one and not
        // where the tests were started.
        settingsread = 0;
        ReadAllSettings();
        UseFakeSoundDriver();
        // The fake driver is copied and three entries are replaced: looking for a card gives this
        // platform's real result, while starting one is still recorded in fakesound.
        carddriver = *sounddriver;
        carddriver.SetupCard = FX_SetupCard;
        carddriver.NoBlasterCard = FX_NoBlasterCard;
        carddriver.MusicStart = CardMusicStart;
        SD_SetSoundDriver(&carddriver);
        savedcalls = soundsetupcalls;
        soundsetupcalls = {DrawMenu,      RunMenu,    TextScreen, MessageScreen,
                           ConfirmDialog, SliderMenu, ExitProgram};
        script = {};
    }

    void TearDown() override
    {
        // Both are closed while the fake driver is still installed, so that the closing calls go
        // to the driver that did the starting.
        SD_Close();
        MU_Close();
        RemoveFakeSoundDriver();
        soundsetupcalls = savedcalls;
        // TakeAnswer notices a script that is too short; this notices one that is too long, where
        // the mode left before asking everything.
        EXPECT_EQ(script.next, script.answers.size()) << "answers left over";
        ASSERT_EQ(chdir(olddirectory), 0);
        settingsread = 0;
        // Answering No clears this flag and ending the mode sets palettefaded, so both are put
        // back for the tests that follow.
        writesoundsettings = 1;
        palettefaded = 0;
        DefaultSoundSettings();
        StopFakeClock();
    }

    // Runs the mode over these answers; the mode must end through the program's exit.
    void Run(std::vector<answer_t> answers)
    {
        script.answers = std::move(answers);
        // The call returns because the exit is replaced by a counter. One exit is expected whether
        // the player saved or not.
        CP_SoundSetup();
        EXPECT_EQ(script.exits, 1);
    }

    bool Exists(const char *name) const
    {
        return access(dir.File(name).c_str(), F_OK) == 0;
    }

    std::vector<std::string> RunTitles() const
    {
        std::vector<std::string> titles;
        for (const menurun_t &run : script.runs)
        {
            titles.push_back(run.title);
        }
        return titles;
    }

    TempDir dir;
    char olddirectory[4096];
    soundsetupcalls_t savedcalls;
};

// The numbers are rows of the main menu: 0 is the effects card, 1 the music card, 2 and 3 their
// volumes, and 4 is QUIT.
const answer_t SETUPFX = {"Sound Setup", 0};
const answer_t SETUPMUSIC = {"Sound Setup", 1};
const answer_t QUIT = {"Sound Setup", 4};
const answer_t QUITNO = {"QUIT", NO};
const char *const FXLIST = "Select Sound FX Card";
const char *const MUSICLIST = "Select Music Card";

TEST_F(SoundSetup, QuitWritesTheSoundFileOnlyWhenAskedTo)
{
    // Escape in the main menu asks the same question as QUIT. Escape in the question returns to
    // the menu, so that case needs a second QUIT and a second answer.
    struct
    {
        const char *name;
        std::vector<answer_t> answers;
        bool soundwritten;
    } cases[] = {
        {"yes", {QUIT, {"QUIT", YES}}, true},
        {"no", {QUIT, QUITNO}, false},
        {"escape at the menu is quit", {{"Sound Setup", ESCAPE}, {"QUIT", YES}}, true},
        {"escape in the dialog goes back", {QUIT, {"QUIT", ESCAPE}, QUIT, QUITNO}, false},
    };
    for (auto &c : cases)
    {
        SCOPED_TRACE(c.name);
        // A directory of its own for each case: a sound file saved by an earlier one would
        // otherwise look as if this case had written it.
        TempDir fresh;
        ASSERT_EQ(chdir(fresh.path.c_str()), 0);
        script = {};
        // An unusual value to find again. It is changed to 8 before the settings are read back, so
        // the 5 can come from the saved file alone.
        numvoices = 5;
        Run(c.answers);
        EXPECT_EQ(script.confirmtext,
                  "Do you wish to\nsave your changes?\nPress ESC to return\nto sound setup.");
        EXPECT_EQ(access(fresh.File("sound.kor").c_str(), F_OK) == 0, c.soundwritten);
        for (const char *name : {"config.kor", "battle.kor", "scores.kor"})
        {
            EXPECT_EQ(access(fresh.File(name).c_str(), F_OK), 0) << name;
        }
        if (c.soundwritten)
        {
            numvoices = 8;
            ReadAllSettings();
            EXPECT_EQ(numvoices, 5);
        }
        EXPECT_EQ(palettefaded, 1);
        palettefaded = 0;
    }
    ASSERT_EQ(chdir(dir.path.c_str()), 0);
}

TEST_F(SoundSetup, EachEffectsCardStartsOrFailsAsOnThisPlatform)
{
    // Card 6 alone starts. Cards 2 and 5 go through the Sound Blaster menu first, and leaving that
    // gives no message. A card that fails sets the mode to 0 and comes back to the list, which is
    // why those cases need an Escape there; card 0 returns straight to the main menu.
    struct
    {
        int32_t card;
        std::vector<answer_t> steps; // after the card is chosen
        int32_t mode;
        bool started;
        const char *message;
    } cases[] = {
        {0, {}, 0, false, nullptr},
        {1, {{FXLIST, ESCAPE}}, 0, false, "Sound FX Error: Card not found."},
        {2, {{"Sound Blaster Setup", ESCAPE}, {FXLIST, ESCAPE}}, 0, false, nullptr},
        {3, {{FXLIST, ESCAPE}}, 0, false, "Sound FX Error: Card not found."},
        {4, {{FXLIST, ESCAPE}}, 0, false, "Sound FX Error: Card not found."},
        {5, {{"Sound Blaster Setup", ESCAPE}, {FXLIST, ESCAPE}}, 0, false, nullptr},
        {6,
         {{"Number of Voices", 7}, {"Number of Channels", 1}, {"Playback Resolution", 1}},
         6,
         true,
         nullptr},
        {7, {{FXLIST, ESCAPE}}, 0, false, "Sound FX Error: Card not found."},
        {8, {{FXLIST, ESCAPE}}, 0, false, "Sound FX Error: Card not found."},
        {9, {{FXLIST, ESCAPE}}, 0, false, "Sound FX Error: Card not found."},
        {10, {{FXLIST, ESCAPE}}, 0, false, "Sound FX Error: Card not found."},
    };
    for (auto &c : cases)
    {
        SCOPED_TRACE(c.card);
        script = {};
        std::vector<answer_t> answers = {SETUPFX, {FXLIST, c.card}};
        // The steps go between choosing the card and quitting, so a case lists just what its card
        // asks. The No at the end keeps a case from saving its settings.
        answers.insert(answers.end(), c.steps.begin(), c.steps.end());
        answers.push_back(QUIT);
        answers.push_back(QUITNO);
        Run(answers);
        EXPECT_EQ(fxmode, c.mode);
        EXPECT_EQ(soundstarted != 0, c.started);
        if (c.message != nullptr)
        {
            ASSERT_EQ(script.messages.size(), 1u);
            EXPECT_EQ(script.messages[0], c.message);
        }
        else
        {
            EXPECT_TRUE(script.messages.empty());
        }
        EXPECT_EQ(menusoundsmuted, 0);
        // A card left running would make the next case see soundstarted set, even where its own
        // card fails.
        SD_Close();
    }
}

TEST_F(SoundSetup, TheSoundscapeAsksVoicesChannelsAndResolution)
{
    fxmode = 0;
    // Escape in the channels list goes back one question, to the voices. The rows then give the
    // values: row 3 is 4 voices, row 0 of the channels is 1, and row 0 of the resolution is 8
    // bits.
    Run({SETUPFX,
         {FXLIST, 6},
         {"Number of Voices", 3},
         {"Number of Channels", ESCAPE},
         {"Number of Voices", 3},
         {"Number of Channels", 0},
         {"Playback Resolution", 0},
         QUIT,
         {"QUIT", YES}});
    EXPECT_EQ(fxmaxvoices, 8);
    EXPECT_EQ(fxmaxchannels, 2);
    EXPECT_EQ(fxmaxbits, 16);
    EXPECT_EQ(numvoices, 4);
    EXPECT_EQ(numchannels, 1);
    EXPECT_EQ(numbits, 8);
    EXPECT_TRUE(soundstarted);
    EXPECT_EQ(fakesound.startdevice, FX_DEVICE);
    EXPECT_EQ(fakesound.startvoices, 4);
    EXPECT_EQ(fakesound.startchannels, 1);
    EXPECT_EQ(fakesound.startbits, 8);
    // The lists open on the current value, and the menus are silent while the card is set up.
    EXPECT_EQ(script.runs[2].curpos, 7);
    // The voices list had already stored row 3 when Escape came in the channels list, so its
    // second opening starts there and not on the earlier 8.
    EXPECT_EQ(script.runs[4].curpos, 3);
    EXPECT_EQ(script.runs[6].curpos, 1);
    // Runs 0 and 1 are the main menu and the card list; 2 to 6 are the questions, the repeated
    // ones included. Run 7 is the main menu again, where the sounds must be back.
    for (size_t i = 2; i <= 6; i++)
    {
        EXPECT_TRUE(script.runs[i].muted) << script.runs[i].title;
    }
    EXPECT_FALSE(script.runs[7].muted);
    const std::string screen = "Sound Card Initialization: Initializing card.\nPlease wait.";
    // The last page is the main menu drawn again after the card has started, so the waiting screen
    // is the one before it.
    EXPECT_EQ(script.pages[script.pages.size() - 2], screen);

    ReadAllSettings();
    EXPECT_EQ(fxmode, 6);
    EXPECT_EQ(numvoices, 4);
    EXPECT_EQ(numchannels, 1);
    EXPECT_EQ(numbits, 8);
}

// A card whose limits leave no choice sets the value itself and asks nothing.
fx_device cardlimits;

// Reports the case's limits for whatever card is asked about and says that it was found, so the
// questions depend on cardlimits alone.
int32_t LimitedSetupCard(int32_t, fx_device *limits)
{
    *limits = cardlimits;
    return FX_Ok;
}

TEST_F(SoundSetup, OnlyTheChoicesACardHasAreAsked)
{
    // The limits are voices, bits and channels, in that order. With {8, 16, 1} the voices are
    // asked and row 1 gives 2; the single channel is set without asking; then row 1 of the
    // resolution gives 16 bits. With {1, 8, 2} Escape comes before the channels or bits are
    // stored, so these keep 2 and 16.
    struct
    {
        fx_device limits;
        std::vector<answer_t> steps;
        int32_t voices, channels, bits, mode;
    } cases[] = {
        {{1, 8, 1}, {}, 1, 1, 8, 6},
        {{8, 16, 1}, {{"Number of Voices", 1}, {"Playback Resolution", 1}}, 2, 1, 16, 6},
        // Escape in the bits list goes back past the channels nobody was asked.
        {{8, 16, 1},
         {{"Number of Voices", 1},
          {"Playback Resolution", ESCAPE},
          {"Number of Voices", 2},
          {"Playback Resolution", 0}},
         3,
         1,
         8,
         6},
        // With the voices fixed, Escape in the channels list leaves the card.
        {{1, 8, 2}, {{"Number of Channels", ESCAPE}, {FXLIST, ESCAPE}}, 1, 2, 16, 0},
    };
    carddriver.SetupCard = LimitedSetupCard;
    for (auto &c : cases)
    {
        SCOPED_TRACE(c.voices);
        script = {};
        cardlimits = c.limits;
        // The values start at the top, so a limit of 1 voice, 1 channel or 8 bits has to show as a
        // change, even though no question was asked.
        numvoices = 8;
        numchannels = 2;
        numbits = 16;
        std::vector<answer_t> answers = {SETUPFX, {FXLIST, 6}};
        answers.insert(answers.end(), c.steps.begin(), c.steps.end());
        answers.push_back(QUIT);
        answers.push_back(QUITNO);
        Run(answers);
        EXPECT_EQ(numvoices, c.voices);
        EXPECT_EQ(numchannels, c.channels);
        EXPECT_EQ(numbits, c.bits);
        EXPECT_EQ(fxmode, c.mode);
        SD_Close();
    }
}

TEST_F(SoundSetup, EscapeAtTheVoicesLeavesTheEffectsOff)
{
    Run({SETUPFX, {FXLIST, 6}, {"Number of Voices", ESCAPE}, {FXLIST, ESCAPE}, QUIT, QUITNO});
    EXPECT_EQ(fxmode, 0);
    EXPECT_FALSE(soundstarted);
    // The value from before is kept, as Escape stores nothing. The start device still at 0 shows
    // that the mode did not get as far as starting the driver.
    EXPECT_EQ(numvoices, 8);
    EXPECT_TRUE(script.messages.empty());
    EXPECT_EQ(fakesound.startdevice, 0);
}

TEST_F(SoundSetup, SoundBlasterCustomSetupStoresEveryChoiceAndStillFails)
{
    fxmode = 0;
    // Each Escape goes one list back: from the port to the type, from the IRQ to the 16-bit
    // channel, and from the type to the Sound Blaster menu. Row 0 of that menu uses the stored
    // settings, row 1 asks for new ones.
    Run({SETUPFX,
         {FXLIST, 2},
         {"Sound Blaster Setup", 1},
         {"Select Sound Blaster Type", 4},
         {"Select Sound Blaster Port", ESCAPE},
         {"Select Sound Blaster Type", 4},
         {"Select Sound Blaster Port", 3},
         {"Select 8-bit DMA Channel", 2},
         {"Select 16-bit DMA Channel", 1},
         {"Select Sound Blaster IRQ", ESCAPE},
         {"Select 16-bit DMA Channel", 1},
         {"Select Sound Blaster IRQ", 3},
         {"Sound Blaster Setup", 0},
         {"Sound Blaster Setup", 1},
         {"Select Sound Blaster Type", ESCAPE},
         {"Sound Blaster Setup", ESCAPE},
         {FXLIST, ESCAPE},
         QUIT,
         QUITNO});
    // The lists hold values, not rows: row 4 of the types stores 6, row 3 of the ports 0x240, row
    // 2 of the 8-bit channels 3, row 1 of the 16-bit ones 6, and row 3 of the IRQs 7.
    EXPECT_EQ(sbtype, 6);
    EXPECT_EQ(sbport, 0x240);
    EXPECT_EQ(sbemu, 0x240);
    EXPECT_EQ(sbdma8, 3);
    EXPECT_EQ(sbdma16, 6);
    EXPECT_EQ(sbirq, 7);
    EXPECT_EQ(fxmode, 0);
    // The card is tried twice in this script, and both times the same message comes and the Sound
    // Blaster menu returns. The choices stay stored although the card does not start.
    const std::vector<std::string> failed(2, "Sound FX Error: No SoundBlaster cards available.");
    EXPECT_EQ(script.messages, failed);
    // The screen shows what was stored.
    ASSERT_EQ(script.lines.size(), 6u);
    EXPECT_STREQ(script.lines[1].text, "Card Type : Sound Blaster 16 or AWE32");
    // The port is shown in hexadecimal without a prefix, so 0x240 reads as 240.
    EXPECT_STREQ(script.lines[2].text, "Port : 240");
}

TEST_F(SoundSetup, OtherSoundBlasterTypesHaveNo16BitChannel)
{
    // For this type the IRQ list follows the 8-bit channel directly, and Escape there goes back to
    // the 8-bit list, not to a 16-bit one that was not shown.
    Run({SETUPFX,
         {FXLIST, 5},
         {"Sound Blaster Setup", 1},
         {"Select Sound Blaster Type", 1},
         {"Select Sound Blaster Port", 0},
         {"Select 8-bit DMA Channel", 0},
         {"Select Sound Blaster IRQ", ESCAPE},
         {"Select 8-bit DMA Channel", 1},
         {"Select Sound Blaster IRQ", 7},
         {"Sound Blaster Setup", ESCAPE},
         {FXLIST, ESCAPE},
         QUIT,
         QUITNO});
    EXPECT_EQ(sbtype, 3);
    EXPECT_EQ(sbport, 0x210);
    EXPECT_EQ(sbdma8, 1);
    // Nobody was asked for this channel, so it keeps the value from the default settings.
    EXPECT_EQ(sbdma16, 5);
    EXPECT_EQ(sbirq, 15);
}

TEST_F(SoundSetup, SoundBlasterScreenShowsTheCurrentSettings)
{
    // An empty text means that the line is not compared in that case. Settings the lists do not
    // know are shown as Undefined; using the current settings is then disabled, with state 0, and
    // the cursor starts on row 1.
    struct
    {
        int32_t type, port, irq;
        std::vector<std::string> lines;
        int32_t usecurrentstate;
    } cases[] = {
        {1,
         0x220,
         7,
         {"Current Settings:", "Card Type : Sound Blaster or compatible", "Port : 220", "IRQ : 7",
          "DMA : 1", "16-Bit DMA : 5"},
         2},
        {5, 0x280, 10, {"", "Card Type : Sound Blaster 16 or AWE32", "Port : 280", "IRQ : 10"}, 2},
        {9, -1, -1, {"", "Card Type : Undefined", "Port : Undefined", "IRQ : Undefined"}, 0},
    };
    for (auto &c : cases)
    {
        SCOPED_TRACE(c.type);
        script = {};
        sbtype = c.type;
        sbport = c.port;
        sbirq = c.irq;
        Run({SETUPFX,
             {FXLIST, 2},
             {"Sound Blaster Setup", ESCAPE},
             {FXLIST, ESCAPE},
             QUIT,
             QUITNO});
        ASSERT_EQ(script.lines.size(), 6u);
        for (size_t i = 0; i < c.lines.size(); i++)
        {
            if (!c.lines[i].empty())
            {
                EXPECT_STREQ(script.lines[i].text, c.lines[i].c_str());
            }
        }
        // Runs 0 and 1 are the main menu and the card list, so the third is the Sound Blaster
        // menu.
        const menurun_t &blaster = script.runs[2];
        EXPECT_EQ(blaster.states[0], c.usecurrentstate);
        EXPECT_EQ(blaster.curpos, c.usecurrentstate == 0 ? 1 : 0);
    }
    // The lines stand where the screen's text window puts them.
    const int32_t xs[] = {112, 96, 115, 119, 117, 92};
    const int32_t ys[] = {32, 41, 47, 53, 59, 65};
    // The lines still held here are those of the last case, so these positions belong to its
    // texts, the undefined ones.
    for (size_t i = 0; i < 6; i++)
    {
        EXPECT_EQ(script.lines[i].x, xs[i]) << i;
        EXPECT_EQ(script.lines[i].y, ys[i]) << i;
    }
    // The last case set the type to 9, which is not in the list; after the mode it has become -1.
    EXPECT_EQ(sbtype, -1);
}

TEST_F(SoundSetup, EachMusicCardStartsOrFailsAsOnThisPlatform)
{
    const char *const NEEDSBLASTER = "Music Error: Please set your Sound FX card to Sound Blaster "
                                     "before selecting this card for music.";
    // Cards 2, 5 and 7 depend on the effects card. With the Soundscape chosen for effects they are
    // refused, the music mode stays 6, and the main menu follows without the list. The other cards
    // that fail set the mode to 0 and return to the list, so an Escape is needed there.
    struct
    {
        int32_t card;
        std::vector<answer_t> steps; // after the card is chosen
        int32_t mode;
        bool started;
        const char *message;
    } cases[] = {
        {0, {}, 0, false, nullptr},
        {1, {{MUSICLIST, ESCAPE}}, 0, false, "Music Error: Card not found."},
        {2, {}, 6, false, NEEDSBLASTER},
        {3, {{MUSICLIST, ESCAPE}}, 0, false, "Music Error: Card not found."},
        {4, {{MUSICLIST, ESCAPE}}, 0, false, "Music Error: Card not found."},
        {5, {}, 6, false, NEEDSBLASTER},
        {6, {}, 6, true, nullptr},
        {7, {}, 6, false, NEEDSBLASTER},
        {8,
         {{"Select MIDI Port Address", 1}, {MUSICLIST, ESCAPE}},
         0,
         false,
         "Music Error: Card not found."},
        {9, {{"Select MIDI Port Address", ESCAPE}, {MUSICLIST, ESCAPE}}, 0, false, nullptr},
        {10, {{MUSICLIST, ESCAPE}}, 0, false, "Music Error: Card not found."},
    };
    for (auto &c : cases)
    {
        SCOPED_TRACE(c.card);
        script = {};
        // Every case starts from the same two modes and address. The refused cards must leave the
        // music mode at 6, which could not be told after a case that had set it to 0.
        fxmode = 6;
        musicmode = 6;
        midiaddress = 0x330;
        fakesound.songs.clear();
        std::vector<answer_t> answers = {SETUPMUSIC, {MUSICLIST, c.card}};
        answers.insert(answers.end(), c.steps.begin(), c.steps.end());
        answers.push_back(QUIT);
        answers.push_back(QUITNO);
        Run(answers);
        EXPECT_EQ(musicmode, c.mode);
        EXPECT_EQ(musicstarted != 0, c.started);
        if (c.message != nullptr)
        {
            ASSERT_EQ(script.messages.size(), 1u);
            EXPECT_EQ(script.messages[0], c.message);
        }
        else
        {
            EXPECT_TRUE(script.messages.empty());
        }
        // A started card plays the title song at once.
        EXPECT_EQ(fakesound.songs.size(), c.started ? 1u : 0u);
        if (c.started)
        {
            EXPECT_EQ(currentsong, MU_GetNumForType(SONG_TITLE));
        }
        // Card 8 stores the address of row 1 although the card then fails. Escape in the same
        // list, as for card 9, leaves the earlier address.
        EXPECT_EQ(midiaddress, c.card == 8 ? 0x230 : 0x330);
        MU_Close();
    }
}

TEST_F(SoundSetup, VolumesOnlyWithACardAndSavedWithTheRest)
{
    fxmode = 0;
    musicmode = 0;
    // Choosing a disabled row comes straight back to the main menu. After the effects card has
    // started the same row opens the slider.
    Run({{"Sound Setup", 2}, // disabled: nothing runs
         SETUPFX,
         {FXLIST, 6},
         {"Number of Voices", 7},
         {"Number of Channels", 1},
         {"Playback Resolution", 1},
         {"Sound Setup", 2},
         {"slider", 64},
         QUIT,
         {"QUIT", YES}});
    // FX and music volume disabled while their modes are 0; the effects one enabled again.
    EXPECT_EQ(script.runs[0].states, (std::vector<int32_t>{2, 1, 0, 0, 1}));
    // Run 6 is the main menu after the card's three questions. The effects volume is now enabled,
    // while the music volume stays disabled as its mode is still 0.
    EXPECT_EQ(script.runs[6].states[2], 1);
    EXPECT_EQ(script.runs[6].states[3], 0);
    // Row 2 was chosen twice, so exactly one slider shows that the disabled row opened none.
    ASSERT_EQ(script.sliders.size(), 1u);
    const slidercall_t &slider = script.sliders[0];
    EXPECT_EQ(slider.value, &fxvolume);
    EXPECT_EQ(slider.title, "Sound Volume");
    EXPECT_EQ(slider.block, "block3");
    EXPECT_EQ(slider.maximum, 254);
    EXPECT_EQ(slider.minimum, 0);
    EXPECT_EQ(slider.step, 8);
    // The slider's answer reaches the driver while the menu is open, through the function called
    // at each change, and not just when the settings are saved.
    EXPECT_EQ(fakesound.mastervolume, 64);
    ReadAllSettings();
    EXPECT_EQ(fxvolume, 64);
}

TEST_F(SoundSetup, WithoutTheMenuFrameworkTheModeEndsWithoutSaving)
{
    // With no calls but the exit, the mode must notice the missing menus before using one. It
    // still ends through the exit, where the other settings are written and the sound file is left
    // out.
    soundsetupcalls = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, ExitProgram};
    CP_SoundSetup();
    EXPECT_EQ(script.exits, 1);
    EXPECT_FALSE(Exists("sound.kor"));
    EXPECT_TRUE(Exists("config.kor"));
}

// The mode on the menu framework itself, under typed keys.
int32_t frameworkexits = 0;
// Saves as the program's exit does, but returns, so that the test can go on and look at the files.
void CountedExit()
{
    frameworkexits++;
    WriteAllSettings();
}

// Unlike SoundSetup, this replaces nothing but the exit: menus, dialogs and sliders are the
// framework's own and are worked by typed keys. The base fixture is set up first and torn down
// last, because the code here relies on what it prepares.
struct SoundSetupMenus : MenuTest
{
    void SetUp() override
    {
        MenuTest::SetUp();
        ASSERT_NE(getcwd(olddirectory, sizeof(olddirectory)), nullptr);
        ASSERT_EQ(chdir(dir.path.c_str()), 0);
        settingsread = 0;
        ReadAllSettings();
        savedcalls = soundsetupcalls;
        soundsetupcalls.exitprogram = CountedExit;
        frameworkexits = 0;
    }

    void TearDown() override
    {
        soundsetupcalls = savedcalls;
        ASSERT_EQ(chdir(olddirectory), 0);
        settingsread = 0;
        writesoundsettings = 1;
        palettefaded = 0;
        DefaultSoundSettings();
        MenuTest::TearDown();
    }

    TempDir dir;
    char olddirectory[4096];
    soundsetupcalls_t savedcalls;
};

TEST_F(SoundSetupMenus, QuitOnTheMenusKeepsTheChangesOnlyWhenAskedTo)
{
    // Q moves to QUIT, Return opens the question and Y or N answers it, while Escape in the menu
    // opens the question at once. One step to the right on the slider adds 8, so 196 becomes 204.
    struct
    {
        const char *name;
        std::vector<keystep_t> keys;
        bool soundwritten;
        int32_t fxvolume;
    } cases[] = {
        {"yes", {{SDLK_q, 0}, {SDLK_RETURN, 0}, {SDLK_y, 0}}, true, 196},
        {"no", {{SDLK_q, 0}, {SDLK_RETURN, 0}, {SDLK_n, 0}}, false, 196},
        {"escape at the menu, then no", {{SDLK_ESCAPE, 0}, {SDLK_n, 0}}, false, 196},
        // The second S is the effects volume; its slider steps by 8.
        {"a louder effects volume kept",
         {{SDLK_s, 0},
          {SDLK_s, 0},
          {SDLK_RETURN, 0},
          {SDLK_RIGHT, 0},
          {SDLK_RETURN, 0},
          {SDLK_q, 0},
          {SDLK_RETURN, 0},
          {SDLK_y, 0}},
         true,
         204},
    };
    for (auto &c : cases)
    {
        SCOPED_TRACE(c.name);
        TempDir fresh;
        ASSERT_EQ(chdir(fresh.path.c_str()), 0);
        frameworkexits = 0;
        // Set again for each case, since the last one changes it. After a save it is cleared to 0
        // before the settings are read, so the number compared has to come from the file.
        fxvolume = 196;
        // Home only takes the keys' place while the first page turns in.
        std::vector<keystep_t> keys = {{SDLK_HOME, 0}};
        keys.insert(keys.end(), c.keys.begin(), c.keys.end());
        Type(keys);
        CP_SoundSetup();
        EXPECT_FALSE(typisthung);
        EXPECT_EQ(frameworkexits, 1);
        EXPECT_EQ(access(fresh.File("sound.kor").c_str(), F_OK) == 0, c.soundwritten);
        EXPECT_TRUE(access(fresh.File("config.kor").c_str(), F_OK) == 0);
        if (c.soundwritten)
        {
            fxvolume = 0;
            ReadAllSettings();
            EXPECT_EQ(fxvolume, c.fxvolume);
        }
        palettefaded = 0;
    }
    ASSERT_EQ(chdir(dir.path.c_str()), 0);
}
} // namespace

namespace
{
int32_t realexits = 0;
// Writes no settings, so this test looks at the flag writesoundsettings itself to see what the
// answer was.
void CountRealExit()
{
    realexits++;
}

bool rightclicked = false;
// The count of sleeps at which the button comes up again: pressed at sleep 1000, it is released at
// 1150. The press has to last over several rounds of the menu's input reading to be noticed.
uint32_t rightupat = 0;
// The sleep handler that was there before. It does the typing and is called at the end of the new
// one, so keys and mouse run side by side.
void (*soundsetuptypist)() = nullptr;

// The right mouse button, clicked in the first question of QUIT.
void RightClickTheFirstQuestion()
{
    // The question plays this sound when it opens, so counting the sound tells how many questions
    // have been asked so far. One means that the first is on the screen.
    const int32_t asked = static_cast<int32_t>(
        std::count_if(fakesound.plays.begin(), fakesound.plays.end(),
                      [](const fakeplay_t &p) { return p.sound == SND_MENUVEXILDIALOG2; }));
    // The count stays at 1 for many sleeps, so the flag is needed to press the button once and not
    // at each of them.
    if (asked == 1 && !rightclicked)
    {
        rightclicked = true;
        PushMouseButton(SDL_BUTTON_RIGHT, true);
        rightupat = fakeclock.sleeps + 150;
    }
    if (rightclicked && fakeclock.sleeps == rightupat)
    {
        PushMouseButton(SDL_BUTTON_RIGHT, false);
    }
    soundsetuptypist();
}
} // namespace

// In the real menus: QUIT's question, left with the right mouse button, goes back to the menu
// as Esc does; only the second question, answered No, ends the program, without the sound file.
TEST_F(MenuTest, EveryBackInTheQuitQuestionReturnsToTheSoundSetup)
{
    TempDir dir;
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof(here)), nullptr);
    ASSERT_EQ(chdir(dir.path.c_str()), 0);
    const soundsetupcalls_t saved = soundsetupcalls;
    soundsetupcalls.exitprogram = CountRealExit;
    realexits = 0;
    rightclicked = false;
    // The mouse is switched on for this test and off again at its end, so the other menu tests are
    // not affected.
    mousepresent = 1;
    mouseenabled = 1;
    CloseMenuBuf();
    // QUIT, the right button in its question; then Esc in the menu, which asks the same, and
    // No. The cursor goes home first: the menu keeps it for the next run.
    Type({{SDLK_q, 0}, {SDLK_RETURN, 0}, {SDLK_HOME, 300}, {SDLK_ESCAPE, 0}, {SDLK_n, 0}});
    // Type comes first, as it puts its own handler in place; that one is kept here and then
    // wrapped. In the other order Type would replace the handler that clicks.
    soundsetuptypist = fakeclock.onsleep;
    fakeclock.onsleep = RightClickTheFirstQuestion;
    CP_SoundSetup();
    fakeclock.onsleep = soundsetuptypist;
    EXPECT_TRUE(rightclicked);
    EXPECT_FALSE(typisthung);
    EXPECT_EQ(realexits, 1);
    EXPECT_EQ(std::count_if(fakesound.plays.begin(), fakesound.plays.end(),
                            [](const fakeplay_t &p) { return p.sound == SND_MENUVEXILDIALOG2; }),
              2)
        << "the question is asked again after the right button";
    // The No of the second question cleared the flag, so an exit that saves would leave the sound
    // file alone.
    EXPECT_EQ(writesoundsettings, 0);
    soundsetupcalls = saved;
    mousepresent = 0;
    mouseenabled = 0;
    OpenMenuBuf();
    EXPECT_EQ(chdir(here), 0);
}
