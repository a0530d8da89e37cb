/*
 * Runs the sound set-up screens: choosing and starting an effects card and a music card, setting
 * the volumes, and quitting with or without saving. CP_SoundSetup loops over the main menu and
 * hands each choice to a step, which runs its own lists and then draws the main menu again.
 * Settings such as fxmode, musicmode and the sb values are globals written as soon as an item is
 * chosen, so a step that is abandoned or fails has to reset the mode itself. Screens are reached
 * through the soundsetupcalls table, whose entries may be null, by way of small wrappers that
 * check for that.
 */
#include "frontend/kv_sndsetup.h"

#include <cinttypes>
#include <iterator>

#include "core/kv_config.h"
#include "core/kv_font.h"
#include "core/kv_fx.h"
#include "core/kv_in.h"
#include "core/kv_music.h"
#include "core/kv_pal.h"
#include "core/kv_util.h"
#include "core/kv_zone.h"
#include "frontend/kv_menu.h"
#include "frontend/kv_menubuf.h"
#include "play/kv_sound.h"

namespace
{
// The mode's menus on the menu framework: one menu record, filled from the mode's menu before
// each draw and run.
char frameworknames[SOUNDMENUITEMS][MENUNAMEBYTES];
// These records are shared by all the menus and refilled by ToFramework, so only one menu can be
// running at a time.
menuitem_t frameworkitems[SOUNDMENUITEMS];
menuinfo_t frameworkmenu;

void ToFramework(const soundmenu_t *menu)
{
    // The amount is cut to the size of the arrays, so a menu with more items loses its last ones
    // instead of writing past the end.
    const int32_t amount = menu->amount < SOUNDMENUITEMS ? menu->amount : SOUNDMENUITEMS;
    frameworkmenu = {menu->x,      menu->y,        amount,        menu->curpos,
                     menu->indent, frameworknames, menu->fontsize};
    for (int32_t i = 0; i < amount; i++)
    {
        UL_CopyString(frameworknames[i], menu->names[i]);
        frameworkitems[i] = {menu->states[i], "",
                             menu->letters != nullptr ? menu->letters[i] : '\0', nullptr};
    }
}

void DrawFrameworkMenu(const soundmenu_t *menu, const soundline_t *lines, int32_t count)
{
    menukind = menu->kind;
    SetAlternateMenuBuf();
    ClearMenuBuf();
    SetMenuTitle(menu->title);
    ToFramework(menu);
    CP_DrawMenu(&frameworkmenu, frameworkitems);
    const font_t *savedfont = activefont;
    // The small font may not have been loaded yet; the lines are then drawn in the font already
    // active.
    activefont = smallfontdata != nullptr ? smallfontdata : activefont;
    for (int32_t i = 0; i < count; i++)
    {
        DrawMenuBufPropString(lines[i].x, lines[i].y, lines[i].text);
    }
    activefont = savedfont;
    CP_DrawInfoLine(0);
    FlipMenuBuf();
}

int32_t RunFrameworkMenu(soundmenu_t *menu)
{
    ToFramework(menu);
    menukind = menu->kind;
    const int32_t choice = CP_RunMenu(&frameworkmenu, frameworkitems, nullptr);
    // The framework works on its own copy of the menu, so the item states and the cursor are
    // copied back. PlaceCursor later relies on a state of 2 to find the highlighted item again.
    for (int32_t i = 0; i < frameworkmenu.amount; i++)
    {
        menu->states[i] = frameworkitems[i].active;
    }
    menu->curpos = frameworkmenu.curpos;
    return choice;
}

void FrameworkTextScreen(const char *title, const char *text)
{
    SetAlternateMenuBuf();
    ClearMenuBuf();
    SetMenuTitle(title);
    textwindowx = 0;
    textwindowy = 65;
    textwindoww = MENUBUFWIDTH;
    textwindowh = MENUBUFHEIGHT;
    printcursorx = textwindowx;
    printcursory = textwindowy;
    const font_t *savedfont = activefont;
    activefont = US_CacheFont("newfnt1", PU_CACHE);
    MenuBufCPrintText(text);
    activefont = savedfont;
    FlipMenuBuf();
    RefreshMenuBuf(0);
}
} // namespace

// The program fills in its exit; the rest is the menu framework.
soundsetupcalls_t soundsetupcalls = {
    DrawFrameworkMenu, RunFrameworkMenu, FrameworkTextScreen, CP_MessageScreen, CP_ConfirmDialog,
    CP_SliderMenu,     nullptr};
// What the card reported when StartFXCard set it up. ChooseMixing asks only about the values that
// leave a choice.
int32_t fxmaxvoices = 0, fxmaxbits = 0, fxmaxchannels = 0;

namespace
{
// What an item's step leaves for the list that runs it.
enum : int32_t
{
    // The sign decides whether a card list goes on. SetupSoundFX stays in its list for 0 and
    // above, SetupMusic only for values above 0, and negative results end both. A new result that
    // must keep either list open has to be positive.
    STEPDONE = -1,
    BACKTOBLASTER = -2,
    STAYINLIST = 100,
};

constexpr int32_t KIND_PLAIN = 1;
constexpr int32_t KIND_SOUNDSETUP = 12;
constexpr int32_t MESSAGEFONT = 2;

enum : int32_t
{
    MAIN_SOUNDFX,
    MAIN_MUSIC,
    MAIN_FXVOLUME,
    MAIN_MUSICVOLUME,
    MAIN_QUIT,
};

constexpr const char *mainnames[] = {"SETUP SOUND FX", "SETUP MUSIC", "SOUND FX VOLUME",
                                     "MUSIC VOLUME", "QUIT"};
constexpr const char *fxcardnames[] = {
    "None",      "Ultrasound", "Sound Blaster", "Sound Man 16",        "Pro Audio Spectrum",
    "AWE 32",    "Soundscape", "Adlib",         "Disney Sound Source", "Tandy Sound Source",
    "PC Speaker"};
constexpr const char *musiccardnames[] = {
    "None",   "Ultrasound", "Sound Blaster", "Sound Man 16", "Pro Audio Spectrum",
    "AWE 32", "Soundscape", "Wave Blaster",  "General Midi", "Sound Canvas",
    "Adlib"};
// Each value equals its item number, so fxmode and musicmode are also indices into fxcardmap and
// musiccardmap. Reordering the card names means reordering those maps and the hot-key letters too.
constexpr int32_t cardvalues[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
constexpr const char *midinames[] = {"220", "230", "240", "250", "300", "320",
                                     "330", "332", "334", "336", "340", "360"};
// Names and values are paired by position, here and in the lists below; an entry added to one
// needs its partner at the same place in the other.
constexpr int32_t midivalues[] = {0x220, 0x230, 0x240, 0x250, 0x300, 0x320,
                                  0x330, 0x332, 0x334, 0x336, 0x340, 0x360};
constexpr const char *voicenames[] = {"1 voice",  "2 voices", "3 voices", "4 voices",
                                      "5 voices", "6 voices", "7 voices", "8 voices"};
constexpr int32_t voicevalues[] = {1, 2, 3, 4, 5, 6, 7, 8};
constexpr const char *channelnames[] = {"  Mono Sound FX", "Stereo Sound FX"};
constexpr int32_t channelvalues[] = {1, 2};
constexpr const char *bitnames[] = {"8 Bit Mixing", "16 Bit Mixing"};
constexpr int32_t bitvalues[] = {8, 16};
constexpr const char *blasternames[] = {"Use Current Settings", "Custom Setup"};
constexpr const char *blastertypenames[] = {
    "Sound Blaster or compatible", "Sound Blaster 2.0", "Sound Blaster Pro (old)",
    "Sound Blaster Pro 2.0 (new)", "Sound Blaster 16 or AWE32"};
// The types are not in numerical order: the second item, "Sound Blaster 2.0", is type 3 and the
// third is type 2.
constexpr int32_t blastertypevalues[] = {1, 3, 2, 4, 6};
constexpr const char *blasterportnames[] = {"210", "220", "230", "240", "250", "260", "280"};
constexpr int32_t blasterportvalues[] = {0x210, 0x220, 0x230, 0x240, 0x250, 0x260, 0x280};
constexpr const char *dma8names[] = {"DMA channel 0", "DMA channel 1", "DMA channel 3"};
constexpr int32_t dma8values[] = {0, 1, 3};
constexpr const char *dma16names[] = {"DMA channel 5", "DMA channel 6", "DMA channel 7"};
constexpr int32_t dma16values[] = {5, 6, 7};
constexpr const char *irqnames[] = {"IRQ 2",  "IRQ 3",  "IRQ 5",  "IRQ 7",
                                    "IRQ 10", "IRQ 11", "IRQ 12", "IRQ 15"};
constexpr int32_t irqvalues[] = {2, 3, 5, 7, 10, 11, 12, 15};

// The item count comes from the names array alone. The letters and values arrive as plain
// pointers, so their lengths are not checked and must cover all N items. A menu without values
// must not be given to SelectByValue or RunValueList, which read them for each item.
template <size_t N>
constexpr soundmenu_t Menu(const char *title, int32_t kind, int32_t x, int32_t y, int32_t indent,
                           int32_t fontsize, const char *const (&names)[N],
                           const char *letters = nullptr, const int32_t *values = nullptr)
{
    static_assert(N <= SOUNDMENUITEMS);
    soundmenu_t menu = {title, kind,    x,      y, indent, fontsize, static_cast<int32_t>(N),
                        names, letters, values, 0, {}};
    for (size_t i = 0; i < N; i++)
    {
        // A state of 0 is a disabled item, 1 an enabled one and 2 the highlighted one.
        menu.states[i] = 1;
    }
    return menu;
}

soundmenu_t mainmenu = Menu("Sound Setup", KIND_PLAIN, 32, 48, 32, 3, mainnames, "SSSMQ");
soundmenu_t fxmenu = Menu("Select Sound FX Card", KIND_SOUNDSETUP, 32, 31, 16, 2, fxcardnames,
                          "NUSSPASASTP", cardvalues);
soundmenu_t musicmenu = Menu("Select Music Card", KIND_SOUNDSETUP, 44, 31, 16, 2, musiccardnames,
                             "NUSSPASWGSA", cardvalues);
soundmenu_t midimenu = Menu("Select MIDI Port Address", KIND_SOUNDSETUP, 108, 26, 16, 2, midinames,
                            nullptr, midivalues);
soundmenu_t voicemenu =
    Menu("Number of Voices", KIND_SOUNDSETUP, 68, 24, 32, 3, voicenames, nullptr, voicevalues);
soundmenu_t channelmenu =
    Menu("Number of Channels", KIND_SOUNDSETUP, 32, 60, 32, 3, channelnames, "MS", channelvalues);
soundmenu_t bitmenu =
    Menu("Playback Resolution", KIND_SOUNDSETUP, 32, 60, 32, 3, bitnames, nullptr, bitvalues);
soundmenu_t blastermenu =
    Menu("Sound Blaster Setup", KIND_SOUNDSETUP, 21, 92, 19, 3, blasternames, "UC");
soundmenu_t blastertypemenu = Menu("Select Sound Blaster Type", KIND_SOUNDSETUP, 19, 52, 10, 2,
                                   blastertypenames, nullptr, blastertypevalues);
soundmenu_t blasterportmenu = Menu("Select Sound Blaster Port", KIND_SOUNDSETUP, 92, 32, 32, 3,
                                   blasterportnames, nullptr, blasterportvalues);
soundmenu_t dma8menu = Menu("Select 8-bit DMA Channel", KIND_SOUNDSETUP, 32, 60, 32, 3, dma8names,
                            nullptr, dma8values);
soundmenu_t dma16menu = Menu("Select 16-bit DMA Channel", KIND_SOUNDSETUP, 32, 60, 32, 3,
                             dma16names, nullptr, dma16values);
soundmenu_t irqmenu =
    Menu("Select Sound Blaster IRQ", KIND_SOUNDSETUP, 82, 24, 32, 3, irqnames, nullptr, irqvalues);

constexpr const char *QUITTEXT =
    "Do you wish to\nsave your changes?\nPress ESC to return\nto sound setup.";
constexpr const char *MUSICNEEDSBLASTER =
    "Please set your Sound FX card to Sound Blaster before selecting this card for music.";

void Draw(const soundmenu_t &menu, const soundline_t *lines = nullptr, int32_t count = 0)
{
    if (soundsetupcalls.drawmenu != nullptr)
    {
        soundsetupcalls.drawmenu(&menu, lines, count);
    }
}

// The chosen item, or -1 for Escape (and for an answer the menu cannot give).
int32_t Run(soundmenu_t &menu)
{
    // Without a menu to run, the answer is the same as Escape, so each list ends instead of
    // waiting for a choice that cannot come.
    if (soundsetupcalls.runmenu == nullptr)
    {
        return -1;
    }
    const int32_t choice = soundsetupcalls.runmenu(&menu);
    if (choice < 0 || choice >= menu.amount)
    {
        return -1;
    }
    menu.curpos = choice;
    return choice;
}

void Message(const char *title, const char *text)
{
    if (soundsetupcalls.messagescreen != nullptr)
    {
        soundsetupcalls.messagescreen(title, text, MESSAGEFONT);
    }
}

// Shown while a card starts: nothing else is drawn until it answers.
void CardScreen(const char *title)
{
    if (soundsetupcalls.textscreen != nullptr)
    {
        soundsetupcalls.textscreen(title, "Initializing card.\nPlease wait.");
    }
}

// The highlighted item, or the first enabled one, becomes the cursor's.
void PlaceCursor(soundmenu_t &menu)
{
    int32_t found = -1;
    // The first pass looks for a highlighted item, the second for an enabled one. If the
    // highlighted volume item has just been disabled, its state is 0 and the cursor moves to the
    // first item that is still enabled. With nothing enabled the menu is left as it was.
    for (int32_t want : {2, 1})
    {
        for (int32_t i = 0; i < menu.amount && found < 0; i++)
        {
            if (menu.states[i] == want)
            {
                found = i;
            }
        }
    }
    if (found >= 0)
    {
        menu.states[found] = 2;
        menu.curpos = found;
    }
}

// A setting that no item holds (a hand-edited file) puts the cursor on the first item.
void SelectByValue(soundmenu_t &menu, int32_t value)
{
    int32_t selected = 0;
    for (int32_t i = 0; i < menu.amount; i++)
    {
        // All items are reset to 1 first, which clears the old highlight and also enables each
        // item again.
        menu.states[i] = 1;
        if (menu.values[i] == value && selected == 0)
        {
            selected = i;
        }
    }
    menu.states[selected] = 2;
    menu.curpos = selected;
}

void DrawValueMenu(soundmenu_t &menu, int32_t setting)
{
    SelectByValue(menu, setting);
    Draw(menu);
}

// False when the list was left with Escape; the setting keeps its value then.
bool RunValueList(soundmenu_t &menu, int32_t *setting)
{
    // The list opens with the cursor on the current value, so accepting it at once changes nothing
    // if an item holds that value.
    DrawValueMenu(menu, *setting);
    const int32_t choice = Run(menu);
    if (choice < 0)
    {
        return false;
    }
    *setting = menu.values[choice];
    return true;
}

// A mode from outside the map gives -1, which none of the device tests below accept.
int32_t FXDevice(int32_t mode)
{
    return mode >= 0 && mode < static_cast<int32_t>(std::size(fxcardmap)) ? fxcardmap[mode] : -1;
}

bool IsBlasterFXDevice(int32_t device)
{
    return device == 0 || device == 6;
}

bool IsBlasterMusicDevice(int32_t device)
{
    return device == 0 || device == 6 || device == 7;
}

bool AsksMidiPort(int32_t device)
{
    return device >= 4 && device <= 7;
}

void SetItemEnabled(soundmenu_t &menu, int32_t item, bool enabled)
{
    if (!enabled)
    {
        menu.states[item] = 0;
    }
    else if (menu.states[item] == 0)
    {
        // Only a disabled item is raised to 1; one that is highlighted keeps its 2, so the cursor
        // does not jump when the menu is drawn again.
        menu.states[item] = 1;
    }
}

void DrawSoundSetupMenu()
{
    // A volume can be changed only while its card is chosen. This is worked out at each draw
    // because the steps may have changed either mode.
    SetItemEnabled(mainmenu, MAIN_FXVOLUME, fxmode != 0);
    SetItemEnabled(mainmenu, MAIN_MUSICVOLUME, musicmode != 0);
    PlaceCursor(mainmenu);
    Draw(mainmenu);
}

const char *BlasterTypeName(int32_t type)
{
    switch (type)
    {
    case 1:
        return "Sound Blaster or compatible";
    case 2:
        return "Sound Blaster Pro (old)";
    case 3:
        return "Sound Blaster 2.0";
    case 4:
        return "Sound Blaster Pro 2.0 (new)";
    // Type 5 has no item in the type list but shares the name of type 6, so a setting of 5 still
    // shows as a known card.
    case 5:
    case 6:
        return "Sound Blaster 16 or AWE32";
    default:
        return "Undefined";
    }
}

void SetLine(soundline_t &line, int32_t x, int32_t y, const char *label, const char *format,
             int32_t value)
{
    line.x = x;
    line.y = y;
    // A value of -1 stands for a setting that is not known and skips the format. Otherwise the
    // number is formatted by itself first, so a port of 0x220 with the hexadecimal format gives
    // "Port : 220".
    if (value == -1)
    {
        UL_FormatString(line.text, sizeof(line.text), "%sUndefined", label);
        return;
    }
    char number[16];
    UL_FormatString(number, sizeof(number), format, value);
    UL_FormatString(line.text, sizeof(line.text), "%s%s", label, number);
}

void DrawBlasterScreen()
{
    constexpr int32_t WINDOWX = 96;
    constexpr int32_t WINDOWY = 32;
    // A type out of range is stored back as -1, not just shown as undefined, and that disables
    // "Use Current Settings" below until a type has been chosen.
    if (sbtype < 1 || sbtype > 6)
    {
        sbtype = -1;
    }
    soundline_t lines[6];
    lines[0] = {WINDOWX + 16, WINDOWY, "Current Settings:"};
    int32_t y = WINDOWY + 9;
    lines[1] = {WINDOWX, y, ""};
    UL_FormatString(lines[1].text, sizeof(lines[1].text), "Card Type : %s",
                    BlasterTypeName(sbtype));
    SetLine(lines[2], WINDOWX + 19, y += 6, "Port : ", "%" PRIX32, sbport);
    SetLine(lines[3], WINDOWX + 23, y += 6, "IRQ : ", "%" PRId32, sbirq);
    SetLine(lines[4], WINDOWX + 21, y += 6, "DMA : ", "%" PRId32, sbdma8);
    SetLine(lines[5], WINDOWX - 4, y += 6, "16-Bit DMA : ", "%" PRId32, sbdma16);

    SetItemEnabled(blastermenu, 0, sbtype != -1);
    PlaceCursor(blastermenu);
    Draw(blastermenu, lines, static_cast<int32_t>(std::size(lines)));
}

// Every SoundBlaster set-up fails here; the screen is shown again after its message.
int32_t BlasterSetUp()
{
    int32_t voices = 0, bits = 0, channels = 0;
    if (SD_SetupFXCard(&voices, &bits, &channels) == FX_Ok)
    {
        return STEPDONE;
    }
    Message("Sound FX Error", FX_ErrorText(FX_Error));
    return BACKTOBLASTER;
}

// Escape in a list goes back to the list before it, and out of the type list.
int32_t CustomBlasterSetUp()
{
    enum
    {
        TYPE,
        PORT,
        DMA8,
        DMA16,
        IRQ,
        SETUP,
    };
    // The step variable makes the lists a small state machine: a choice moves forward and Escape
    // moves back. Values chosen before an Escape stay in the sb globals, so going back shows them
    // highlighted again.
    int32_t step = TYPE;
    while (step != SETUP)
    {
        switch (step)
        {
        case TYPE:
            if (!RunValueList(blastertypemenu, &sbtype))
            {
                return BACKTOBLASTER;
            }
            step = PORT;
            break;
        case PORT:
            if (!RunValueList(blasterportmenu, &sbport))
            {
                step = TYPE;
                break;
            }
            // The emulation port always follows the port chosen here; it has no list of its own.
            sbemu = sbport;
            step = DMA8;
            break;
        case DMA8:
            if (!RunValueList(dma8menu, &sbdma8))
            {
                step = PORT;
                break;
            }
            // Only type 6 is asked for a 16-bit DMA channel. The Escape branch of the IRQ step
            // repeats this test so that going back skips the same list; change the two together.
            step = sbtype == 6 ? DMA16 : IRQ;
            break;
        case DMA16:
            step = RunValueList(dma16menu, &sbdma16) ? IRQ : DMA8;
            break;
        case IRQ:
            if (!RunValueList(irqmenu, &sbirq))
            {
                step = sbtype == 6 ? DMA16 : DMA8;
                break;
            }
            step = SETUP;
            break;
        }
    }
    return BlasterSetUp();
}

int32_t ChooseBlasterFX()
{
    for (;;)
    {
        DrawBlasterScreen();
        const int32_t choice = Run(blastermenu);
        if (choice < 0)
        {
            // Escape gives up the card: the list is drawn again with "None" highlighted, and the 0
            // returned keeps SetupSoundFX in it.
            fxmode = 0;
            DrawValueMenu(fxmenu, fxmode);
            return 0;
        }
        const int32_t result = choice == 0 ? BlasterSetUp() : CustomBlasterSetUp();
        // After a failed set-up, or an Escape from the type list, the loop shows the blaster
        // screen again with the settings as they now stand.
        if (result != BACKTOBLASTER)
        {
            return STEPDONE;
        }
    }
}

// Voices, channels and resolution, each asked only when the card has a choice; Escape goes
// back to the last list asked, and from the first one out. False when left that way.
bool ChooseMixing()
{
    // The three arrays and the forced values run in parallel, one entry per question, and the 3 in
    // the loop is their length.
    soundmenu_t *const menus[] = {&voicemenu, &channelmenu, &bitmenu};
    int32_t *const settings[] = {&numvoices, &numchannels, &numbits};
    const int32_t forced[] = {1, 1, 8};
    const bool asks[] = {fxmaxvoices > 1, fxmaxchannels > 1, fxmaxbits > 15};
    int32_t step = 0;
    while (step < 3)
    {
        // A question the card leaves no choice on gets its fixed value: one voice, one channel or
        // 8 bits.
        if (!asks[step])
        {
            *settings[step] = forced[step];
            step++;
            continue;
        }
        if (RunValueList(*menus[step], settings[step]))
        {
            step++;
            continue;
        }
        // Going back passes over questions that were not asked. On a card with several voices, one
        // channel and 16 bits, Escape in the resolution list takes step 2 past 1 to 0, the voices.
        // Stopping at 1 would only fill in the forced value and return to the resolution list, so
        // Escape would seem to do nothing.
        do
        {
            step--;
        } while (step >= 0 && !asks[step]);
        if (step < 0)
        {
            return false;
        }
    }
    return true;
}

int32_t StartFXCard()
{
    int32_t voices = 0, bits = 0, channels = 0;
    // The card is asked for its limits first, since ChooseMixing needs them, and is started only
    // after the mixing values have been chosen.
    int32_t status = SD_SetupFXCard(&voices, &bits, &channels);
    if (status == FX_Ok)
    {
        fxmaxvoices = voices;
        fxmaxbits = bits;
        fxmaxchannels = channels;
        if (!ChooseMixing())
        {
            // The list is drawn before fxmode is cleared, so after an Escape the cursor stays on
            // the card just tried. The failure branch below clears it first and so puts the cursor
            // on "None".
            DrawValueMenu(fxmenu, fxmode);
            fxmode = 0;
            SD_Close();
            return STAYINLIST;
        }
        CardScreen("Sound Card Initialization");
        status = SD_Startup(0);
        RefreshMenuBuf(0);
    }
    // This catches a failure of the set-up as well as of the start, as both leave their result in
    // status.
    if (status != FX_Ok)
    {
        fxmode = 0;
        Message("Sound FX Error", FX_ErrorText(FX_Error));
        DrawValueMenu(fxmenu, fxmode);
        return STAYINLIST;
    }
    return STEPDONE;
}

int32_t ChooseFXCard(int32_t index)
{
    // The flag is set before the old card is closed and cleared once the new choice has been dealt
    // with. A return added between the two would leave it set.
    menusoundsmuted = 1;
    fxmode = index;
    SD_Close();
    int32_t result = STEPDONE;
    if (index != 0)
    {
        // The index can be used on the map directly because Run returns only item numbers of the
        // list or -1, and the caller has taken out the -1.
        result = IsBlasterFXDevice(fxcardmap[index]) ? ChooseBlasterFX() : StartFXCard();
    }
    menusoundsmuted = 0;
    return result;
}

int32_t ChooseMusicCard(int32_t index)
{
    const int32_t device = musiccardmap[index];
    // This test comes before musicmode is changed or the music closed, so a refused card leaves
    // the current music as it was. The result then ends the list and returns to the main menu.
    if (IsBlasterMusicDevice(device) && !IsBlasterFXDevice(FXDevice(fxmode)))
    {
        Message("Music Error", MUSICNEEDSBLASTER);
        return STEPDONE;
    }
    musicmode = index;
    MU_Close();
    // The port list appears only for devices 4 to 7. Escape in it gives up the card, with the list
    // drawn before the mode is cleared so that the cursor stays on that card.
    if (AsksMidiPort(device) && !RunValueList(midimenu, &midiaddress))
    {
        DrawValueMenu(musicmenu, musicmode);
        musicmode = 0;
        return STAYINLIST;
    }
    if (index == 0)
    {
        MU_Close();
        return STEPDONE;
    }
    // These cards share the effects card, which must let go of it first.
    const bool sharesfx = device == 6 || device == 7;
    // The order matters: effects are closed, the music starts, and only then are the effects
    // started again on the card they share.
    if (sharesfx)
    {
        SD_Close();
    }
    CardScreen("Music Card Initialization");
    const int32_t status = MU_Startup(0);
    RefreshMenuBuf(0);
    int32_t result = STEPDONE;
    if (status != MUSIC_Ok)
    {
        musicmode = 0;
        Message("Music Error", MUSIC_ErrorText(MUSIC_Error));
        DrawValueMenu(musicmenu, musicmode);
        result = STAYINLIST;
    }
    else
    {
        MU_StartSongOfType(SONG_TITLE);
    }
    if (sharesfx && musicmode != 0 && SD_Startup(0) != FX_Ok)
    {
        Message("Sound FX Error", FX_ErrorText(FX_Error));
        result = BACKTOBLASTER;
    }
    return result;
}

void SetupSoundFX()
{
    DrawValueMenu(fxmenu, fxmode);
    IN_ResetKeyStates();
    int32_t result = 0;
    do
    {
        const int32_t choice = Run(fxmenu);
        result = choice < 0 ? -1 : ChooseFXCard(choice);
    } while (result >= 0);
    DrawSoundSetupMenu();
}

void SetupMusic()
{
    DrawValueMenu(musicmenu, musicmode);
    IN_ResetKeyStates();
    int32_t result = 0;
    do
    {
        const int32_t choice = Run(musicmenu);
        // BACKTOBLASTER is negative, so it ends this list just as STEPDONE does.
        result = choice < 0 ? -1 : ChooseMusicCard(choice);
    } while (result > 0);
    DrawSoundSetupMenu();
}

void SetEffectsVolume(int32_t volume)
{
    sounddriver->SetMasterVolume(volume);
}

void SetMusicVolume(int32_t volume)
{
    sounddriver->SetVolumeLevel(volume);
}

void VolumeSlider(bool music)
{
    if (soundsetupcalls.slidermenu != nullptr)
    {
        // The slider gets a pointer to the setting itself and a function that passes a volume on
        // to the driver.
        soundsetupcalls.slidermenu(music ? &musicvolume : &fxvolume, 254, 0, 33, 81, 225, 8,
                                   "block3", music ? SetMusicVolume : SetEffectsVolume,
                                   music ? "Music Volume" : "Sound Volume", "Low", "High");
    }
    DrawSoundSetupMenu();
}

// True when the program was told to end; a back in the dialog (Esc, the second mouse button,
// the stick's second button) goes back to the menu.
bool Quit()
{
    // Cleared first, so that a value left by an earlier dialog is not taken for a back in this
    // one. An answer of 0 alone is a plain No, which ends the program without saving; only 0
    // together with this flag returns to the menu.
    dialogleftback = 0;
    const int32_t answer = soundsetupcalls.confirmdialog != nullptr
                               ? soundsetupcalls.confirmdialog(QUITTEXT, KIND_SOUNDSETUP)
                               : 0;
    if (answer == 0 && dialogleftback)
    {
        DrawSoundSetupMenu();
        return false;
    }
    // Set before exitprogram is called, so the choice is already in place when the program's exit
    // runs.
    writesoundsettings = answer != 0 ? 1 : 0;
    MU_FadeAway(310);
    VL_FadeToColour(0, 255, 0, 0, 0, 10);
    CloseMenuBuf();
    if (soundsetupcalls.exitprogram != nullptr)
    {
        soundsetupcalls.exitprogram();
    }
    return true;
}
} // namespace

void CP_SoundSetup()
{
    // Nothing is marked for saving until Quit gets a yes.
    writesoundsettings = 0;
    OpenMenuBuf();
    DrawSoundSetupMenu();
    IN_ResetKeyStates();
    if (musicmode != 0)
    {
        MU_StartSongOfType(SONG_TITLE);
    }
    for (;;)
    {
        const int32_t choice = Run(mainmenu);
        // A disabled item may still be returned, for instance a volume whose card is "None"; the
        // menu is then just drawn again. The test for -1 must come first, as it would index before
        // the array.
        if (choice >= 0 && mainmenu.states[choice] == 0)
        {
            DrawSoundSetupMenu();
            continue;
        }
        switch (choice)
        {
        case MAIN_SOUNDFX:
            SetupSoundFX();
            break;
        case MAIN_MUSIC:
            SetupMusic();
            break;
        case MAIN_FXVOLUME:
            VolumeSlider(false);
            break;
        case MAIN_MUSICVOLUME:
            VolumeSlider(true);
            break;
        // Escape arrives here as -1 and is treated like the Quit item, so both ask before leaving.
        default:
            if (Quit())
            {
                return;
            }
            break;
        }
    }
}
