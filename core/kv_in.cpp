/*
 * Collects keyboard, mouse and joystick input from SDL and gives it out as key states, motion
 * counts, button words and menu samples. IN_PumpEvents takes the SDL events: mouse and joystick
 * events change their globals at once, while key events become scan codes in a ring buffer.
 * IN_DrainKeyQueue and IN_NextPressedKey later move that ring into keystate, so keystate lags
 * behind eventkeystate and lastkeycode, which change during the pump. IN_Startup has to run first,
 * because until it fills the key map an ordinary key has no code and is dropped. The waits for a
 * press, the axis calibration and the full-screen switch build on the same globals.
 */
#include "core/kv_in.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <SDL/SDL.h>

#include "core/kv_clock.h"
#include "core/kv_config.h"
#include "core/kv_gamestate.h"
#include "core/kv_launch.h"
#include "core/kv_spbal.h"
#include "core/kv_swift.h"
#include "core/kv_util.h"
#include "core/kv_vid.h"

// The key map is indexed directly by SDL's key symbol, so its size has to match SDL's symbol
// count.
static_assert(SDLK_LAST == SDLKEYMAPSIZE);

int32_t sdlkeymap[SDLKEYMAPSIZE];
int32_t keyqueue[KEYQUEUESIZE];
int32_t keyqueuehead, keyqueuetail;
int32_t keystate[NUMKEYS];
int32_t eventkeystate[NUMKEYS];
int32_t lastkeycode;
uint8_t pausekeyhit, scrolllockhit;
uint8_t inputgrabbed = 1;

int32_t mousedx, mousedy, mouselastx, mouselasty;
// A button whose bit is in mousebuttonmask is hidden from IN_ReadMouseButtons until it has been
// let go.
uint16_t mousebuttons, mousebuttonmask;
uint8_t mousepresent;

int32_t numjoysticks;
SDL_Joystick *joysticks[MAXJOYSTICKS];
uint8_t joypresent[MAXJOYSTICKS];
uint16_t joybuttons;
uint16_t *joybuttonwords;
joycalib_t joycalib[MAXJOYSTICKS];

const uint8_t menukeybuttons[10] = {sc_Control,   sc_Alt,        sc_Home, sc_UpArrow,   sc_PgUp,
                                    sc_LeftArrow, sc_RightArrow, sc_End,  sc_DownArrow, sc_PgDn};
// Indexed by (yaxis + 1) * 3 + (xaxis + 1). Up alone is index 1 and gives 0, right is index 5 and
// gives 2, and the centre, index 4, gives 8 for no direction.
const int32_t menudirections[9] = {7, 0, 1, 6, 8, 2, 5, 4, 3};
uint8_t armedbuttons[8];

uint8_t spaceballpresent, spaceballenabled;
uint8_t cybermanpresent, cybermanenabled;
uint8_t assassinpresent, assassinenabled;

// IN_WaitForAnyPressTimed measures its time through this pointer; the late key releases read
// ReadGameClock directly.
int32_t (*inputclock)() = ReadGameClock;

static bool inputstarted;
// Set by IN_PumpEventsBeforeDrain and used up by the next drain, which then skips its own pump.
static bool keysjustpumped;
// Remembers that Return went down with Shift, so its release looks up the same map entry even when
// Shift was let go first.
static bool shiftreturndown;

namespace
{

struct keymapping_t
{
    int32_t key;
    int32_t code;
};

// Several symbols may share a code, such as both Ctrl keys at 29, and then they share one held
// state as well. A code above 0xFF stands for a prefix entry followed by its low byte.
constexpr keymapping_t keytable[] = {
    {SDLK_ESCAPE, 1},
    {SDLK_1, 2},
    {SDLK_2, 3},
    {SDLK_3, 4},
    {SDLK_4, 5},
    {SDLK_5, 6},
    {SDLK_6, 7},
    {SDLK_7, 8},
    {SDLK_8, 9},
    {SDLK_9, 10},
    {SDLK_0, 11},
    {SDLK_MINUS, 12},
    {SDLK_EQUALS, 13},
    {SDLK_BACKSPACE, 14},
    {SDLK_TAB, 15},
    {SDLK_q, 16},
    {SDLK_w, 17},
    {SDLK_e, 18},
    {SDLK_r, 19},
    {SDLK_t, 20},
    {SDLK_y, 21},
    {SDLK_u, 22},
    {SDLK_i, 23},
    {SDLK_o, 24},
    {SDLK_p, 25},
    {SDLK_LEFTBRACKET, 26},
    {SDLK_RIGHTBRACKET, 27},
    {SDLK_RETURN, 28},
    {SDLK_LCTRL, 29},
    {SDLK_RCTRL, 29},
    {SDLK_a, 30},
    {SDLK_s, 31},
    {SDLK_d, 32},
    {SDLK_f, 33},
    {SDLK_g, 34},
    {SDLK_h, 35},
    {SDLK_j, 36},
    {SDLK_k, 37},
    {SDLK_l, 38},
    {SDLK_SEMICOLON, 39},
    {SDLK_QUOTE, 40},
    {SDLK_BACKQUOTE, 41},
    {SDLK_BACKSLASH, 43},
    {SDLK_z, 44},
    {SDLK_x, 45},
    {SDLK_c, 46},
    {SDLK_v, 47},
    {SDLK_b, 48},
    {SDLK_n, 49},
    {SDLK_m, 50},
    {SDLK_COMMA, 51},
    {SDLK_PERIOD, 52},
    {SDLK_SLASH, 53},
    {SDLK_LSHIFT, 54},
    {SDLK_RSHIFT, 54},
    {SDLK_KP_DIVIDE, 53},
    {SDLK_LALT, 56},
    {SDLK_RALT, 56},
    {SDLK_SPACE, 57},
    {SDLK_CAPSLOCK, 58},
    {SDLK_F1, 59},
    {SDLK_F2, 60},
    {SDLK_F3, 61},
    {SDLK_F4, 62},
    {SDLK_F5, 63},
    {SDLK_F6, 64},
    {SDLK_F7, 65},
    {SDLK_F8, 66},
    {SDLK_F9, 67},
    {SDLK_F10, 68},
    {SDLK_F11, 87},
    {SDLK_F12, 88},
    {SDLK_NUMLOCK, 69},
    {SDLK_SCROLLOCK, 70},
    {SDLK_KP7, 71},
    {SDLK_HOME, 71},
    {SDLK_KP8, 72},
    {SDLK_UP, 72},
    {SDLK_KP9, 73},
    {SDLK_PAGEUP, 73},
    {SDLK_KP_MINUS, 0xE04A},
    {SDLK_KP4, 75},
    {SDLK_LEFT, 75},
    {SDLK_KP5, 76},
    {SDLK_KP6, 77},
    {SDLK_RIGHT, 77},
    {SDLK_KP_PLUS, 13},
    {SDLK_KP1, 79},
    {SDLK_END, 79},
    {SDLK_KP2, 80},
    {SDLK_DOWN, 80},
    {SDLK_KP3, 81},
    {SDLK_PAGEDOWN, 81},
    {SDLK_KP0, 82},
    {SDLK_INSERT, 82},
    {SDLK_DELETE, 83},
    {SDLK_KP_ENTER, 28},
};

struct asciitable_t
{
    char c[NUMKEYS];
};

// Puts the characters at consecutive scan codes: text starting with "qw" and first 16 fills 16
// with q and 17 with w. The closing null is not stored.
constexpr void PlaceText(asciitable_t &table, int32_t first, const char *text)
{
    for (int32_t i = 0; text[i] != '\0'; i++)
    {
        table.c[first + i] = text[i];
    }
}

// Each string covers a run of neighbouring scan codes in keytable's numbering. Codes given no
// character keep the 0 of the empty table, which callers of IN_ScanCodeToAscii get as "no
// character".
constexpr asciitable_t MakeAsciiTable(bool shifted)
{
    asciitable_t table{};
    if (shifted)
    {
        PlaceText(table, 2, "!@#$%^&*()_+");
        PlaceText(table, 16, "QWERTYUIOP{}");
        PlaceText(table, 30, "ASDFGHJKL:\"~");
        PlaceText(table, 43, "|ZXCVBNM<>?");
    }
    else
    {
        PlaceText(table, 2, "1234567890-=");
        PlaceText(table, 16, "qwertyuiop[]");
        PlaceText(table, 30, "asdfghjkl;'`");
        PlaceText(table, 43, "\\zxcvbnm,./");
    }
    // Set after the branch, so these four are the same with and without Shift.
    table.c[57] = ' ';
    table.c[74] = '-';
    table.c[76] = '5';
    table.c[78] = '+';
    return table;
}

constexpr asciitable_t scantoascii = MakeAsciiTable(false);
constexpr asciitable_t shiftscantoascii = MakeAsciiTable(true);

// A word's position is its case number in the switch of IN_Startup, so the two orders must stay
// matched.
constexpr const char *inputwords[] = {"nojoys",   "nomouse",  "spaceball",
                                      "cyberman", "assassin", nullptr};

// SDL gives signed axes centred on 0; the calibration works on the unsigned range of the
// old game port, centred near 2500, so a centred stick is found and the thresholds fit.
constexpr uint32_t JOYAXISRANGE = 5000;
// IN_OpenJoystick turns down a stick whose first reading on either axis lies outside these two
// limits.
constexpr int32_t JOYAXISFIRST = 1;
constexpr int32_t JOYAXISLAST = 4990;

// 255 entries at most: a full ring would look empty.
bool KeyQueueHasRoom(int32_t entries)
{
    // The mask makes the difference right after the head has wrapped: head 3 and tail 250 give
    // -247, which masks to 9 entries.
    int32_t used = (keyqueuehead - keyqueuetail) & (KEYQUEUESIZE - 1);
    return used + entries <= KEYQUEUESIZE - 1;
}

// Does not test for space itself; the caller must have asked KeyQueueHasRoom, or the head could
// run over the tail.
void QueueKey(int32_t entry)
{
    keyqueue[keyqueuehead] = entry;
    keyqueuehead = (keyqueuehead + 1) & (KEYQUEUESIZE - 1);
}

// The flag also decides how HandleMouseMotion reads its events, so it has to change together with
// SDL's grab.
void ToggleGrab()
{
    inputgrabbed ^= 1;
    SDL_WM_GrabInput(inputgrabbed ? SDL_GRAB_ON : SDL_GRAB_OFF);
}

// Turns one SDL key event into queue entries. Ctrl+G, Alt+Enter, Pause and Scroll Lock are dealt
// with first and return before the map is consulted, so those presses never reach the queue. For
// the two chords only the press is caught; the release passes on as an ordinary key release.
void HandleKey(const SDL_KeyboardEvent &key)
{
    bool pressed = key.type == SDL_KEYDOWN;
    int32_t sym = key.keysym.sym;
    SDLMod mod = key.keysym.mod;

    if (pressed && sym == SDLK_g && (mod & KMOD_CTRL) != 0)
    {
        ToggleGrab();
        return;
    }
    if (pressed && (sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && (mod & KMOD_ALT) != 0)
    {
        SDL_Surface *surface = SDL_GetVideoSurface();
        if (surface != nullptr)
        {
            uint32_t flags = surface->flags;
            attempt_fullscreen_toggle(&surface, &flags);
        }
        return;
    }
    // The press alone: a release would toggle the pause straight back.
    if (sym == SDLK_PAUSE)
    {
        if (pressed)
        {
            pausekeyhit = 1;
        }
        return;
    }
    if (sym == SDLK_SCROLLOCK)
    {
        // The press and the release both set this flag, unlike Pause above.
        scrolllockhit = 1;
        return;
    }

    int32_t code;
    if (sym == SDLK_RETURN && pressed && (mod & KMOD_SHIFT) != 0)
    {
        shiftreturndown = true;
        code = sdlkeymap[SDLK_KP_ENTER];
    }
    else if (sym == SDLK_RETURN && !pressed && shiftreturndown)
    {
        shiftreturndown = false;
        code = sdlkeymap[SDLK_KP_ENTER];
    }
    else if (sym >= 0 && sym < SDLKEYMAPSIZE)
    {
        code = sdlkeymap[sym];
    }
    else
    {
        code = 0;
    }
    // Zero means that the map has no entry for the key, since IN_Startup clears the map before
    // filling it.
    if (code == 0)
    {
        return;
    }

    // Keypad minus, 0xE04A, becomes a prefix entry followed by 0x4A; the flag must be taken before
    // the mask removes the high byte.
    bool prefixed = code > 0xFF;
    code &= 0xFF;
    if (!pressed)
    {
        code |= KEYRELEASE;
        eventkeystate[code & 0x7F] = 0;
    }
    else
    {
        // Done before the room test, so eventkeystate and lastkeycode stay correct even for a key
        // that a full queue drops.
        eventkeystate[code] = 1;
        lastkeycode = code;
    }
    // A prefixed key goes in whole or not at all, so no prefix byte is left alone.
    if (!KeyQueueHasRoom(prefixed ? 2 : 1))
    {
        return;
    }
    if (prefixed)
    {
        QueueKey(KEYPREFIX);
    }
    QueueKey(code);
}

// Adds relative motion to the running totals and moves the last position along with it, from which
// the ungrabbed mode takes its differences.
void HandleMotion(int32_t dx, int32_t dy)
{
    mouselastx += dx;
    mouselasty += dy;
    mousedx += dx;
    mousedy += dy;
}

void HandleMouseMotion(const SDL_MouseMotionEvent &motion)
{
    if (inputgrabbed)
    {
        HandleMotion(motion.xrel, motion.yrel);
        return;
    }
    // Without the grab the motion is the difference between absolute positions: a last x of 100
    // and an event at 103 add 3.
    int32_t dx = static_cast<int32_t>(motion.x) - mouselastx;
    int32_t dy = static_cast<int32_t>(motion.y) - mouselasty;
    mouselastx = motion.x;
    mouselasty = motion.y;
    mousedx += dx;
    mousedy += dy;
}

// The button of the event itself: SDL's button state only follows the driver, and an event
// taken from the queue belongs to the moment it was queued.
void HandleMouseButton(const SDL_MouseButtonEvent &button)
{
    uint16_t bit;
    switch (button.button)
    {
    // The bits are the game's own order, left 1, right 2, middle 4, and not SDL's button numbers.
    case SDL_BUTTON_LEFT:
        bit = 1;
        break;
    case SDL_BUTTON_RIGHT:
        bit = 2;
        break;
    case SDL_BUTTON_MIDDLE:
        bit = 4;
        break;
    default:
        // Other buttons, the wheel among them, leave the button word alone.
        return;
    }
    if (button.state == SDL_PRESSED)
    {
        mousebuttons |= bit;
    }
    else
    {
        mousebuttons &= ~bit;
    }
}

// The old port carried four buttons: two per stick, or all four on a pad in the first port.
void HandleJoystickButton(const SDL_JoyButtonEvent &button)
{
    // The second stick's buttons 0 and 1 use bits 2 and 3, the same bits as buttons 2 and 3 of the
    // first stick.
    int32_t bit;
    if (button.which == 0 && button.button < 4)
    {
        bit = button.button;
    }
    else if (button.which == 1 && button.button < 2)
    {
        bit = 2 + button.button;
    }
    else
    {
        return;
    }
    if (button.state == SDL_PRESSED)
    {
        joybuttons |= static_cast<uint16_t>(1 << bit);
    }
    else
    {
        joybuttons &= static_cast<uint16_t>(~(1 << bit));
    }
}

// Releases of taps that a drain kept held until the clock moves on, so that every reader in
// that tic (the menu's sample, its letter search, its Enter test) sees the tap.
uint8_t releaselater[NUMKEYS];
// One tic serves all pending releases, so a newer late release also sets the time for those still
// waiting.
int32_t releaselatertic;

void ApplyLateReleases()
{
    // Tests for a different tic and not a later one, so a clock that has been set back also lets
    // the keys go.
    if (ReadGameClock() == releaselatertic)
    {
        return;
    }
    for (int32_t code = 0; code < NUMKEYS; code++)
    {
        if (releaselater[code])
        {
            releaselater[code] = 0;
            keystate[code] = 0;
        }
    }
}

void TakeQueueEntry(int32_t entry)
{
    if ((entry & KEYRELEASE) != 0)
    {
        keystate[entry & 0x7F] = 0;
    }
    else
    {
        keystate[entry & 0x7F] = 1;
    }
}

// The values run min, low, high, max. Between low and high the axis counts as centred, and each
// outer zone has its own scale because the two can differ in width.
struct axiscalib_t
{
    uint16_t min, low, high, max, lowscale, highscale;
};

// A zone of no width has no motion to scale (equal or nearly equal limits from the settings).
uint16_t ZoneScale(uint16_t width)
{
    // The scale makes a full zone's width times scale come close to 0x8000, which ScaleAxis shifts
    // down to about 128. It also keeps a width of zero from being divided by.
    return width == 0 ? 0 : static_cast<uint16_t>(0x8000 / width);
}

// Splits the range into two outer zones around a dead middle that reaches a third of the range
// each way from the centre. Limits 0 and 5000 give half 2500 and third 1666, so low is 834, high
// is 4166 and both scales are 0x8000 / 834 = 39.
axiscalib_t CalibrateAxis(int32_t minimum, int32_t maximum)
{
    axiscalib_t axis;
    axis.min = static_cast<uint16_t>(minimum);
    axis.max = static_cast<uint16_t>(maximum);
    uint16_t range = static_cast<uint16_t>(axis.max - axis.min);
    uint16_t half = range >> 1;
    uint16_t third = range / 3;
    axis.low = static_cast<uint16_t>(axis.min + half - third);
    axis.high = static_cast<uint16_t>(axis.min + half + third);
    axis.lowscale = ZoneScale(static_cast<uint16_t>(axis.low - axis.min));
    axis.highscale = ZoneScale(static_cast<uint16_t>(axis.max - axis.high));
    return axis;
}

// Maps a raw reading to -127..127, with 0 across the dead zone. With limits 0 and 5000, a reading
// of 400 is 434 below low; 434 * 39 = 16926, and shifted right by 8 that gives 66, so the result
// is -66.
int32_t ScaleAxis(uint16_t v, const axiscalib_t &axis)
{
    if (v < axis.low)
    {
        // Readings past the calibrated end count as the end itself, which keeps the product below
        // within 16 bits.
        if (v < axis.min)
        {
            v = axis.min;
        }
        uint32_t width = static_cast<uint16_t>(axis.low - v);
        uint32_t d = ((width * axis.lowscale) & 0xFFFF) >> 8;
        return d > 127 ? -127 : -static_cast<int32_t>(d);
    }
    if (v > axis.high)
    {
        if (v > axis.max)
        {
            v = axis.max;
        }
        uint32_t width = static_cast<uint16_t>(v - axis.high);
        uint32_t d = ((width * axis.highscale) & 0xFFFF) >> 8;
        // A zone whose width is a power of two gives exactly 0x8000 at its end, so d is 128 and
        // has to be cut to 127.
        return d >= 128 ? 127 : static_cast<int32_t>(d);
    }
    return 0;
}

uint16_t JoystickAxis(SDL_Joystick *joystick, int axis)
{
    int32_t value = SDL_JoystickGetAxis(joystick, axis);
    // Shifts the signed axis up to 0..65535 and scales it: -32768 gives 0, a centred 0 gives 2500
    // and 32767 gives 4999.
    return static_cast<uint16_t>((static_cast<uint32_t>(value + 32768) * JOYAXISRANGE) >> 16);
}

// Packs the buttons into one word: the mouse in the low bits, the joystick from bit 4 up. The
// joystick word is fetched before IN_ReadMouseButtons pumps, so the callers pump first to have it
// current.
uint32_t NewButtonWord(bool withspaceball)
{
    uint32_t word = static_cast<uint32_t>(IN_GetJoystickButtons()) << 4;
    word |= IN_ReadMouseButtons();
    if (withspaceball && spaceballpresent && spaceballenabled)
    {
        word |= GetSpaceBallButtons();
    }
    return word;
}

} // namespace

void IN_AskForLockKeysAsKeys()
{
    // The final 0 keeps a value that the user has already set. SDL reads the variable when it sets
    // up its keyboard, so the call must come before video starts.
    setenv("SDL_DISABLE_LOCK_KEYS", "1", 0);
}

// Fills the key map, reads the device words from the command line and opens the devices they
// allow. A repeated call does nothing until IN_Close has run.
void IN_Startup()
{
    if (inputstarted)
    {
        return;
    }
    inputgrabbed = 1;

    memset(sdlkeymap, 0, sizeof(sdlkeymap));
    for (const keymapping_t &mapping : keytable)
    {
        sdlkeymap[mapping.key] = mapping.code;
    }
    spaceballpresent = 0;
    cybermanpresent = 0;
    assassinpresent = 0;

    bool nojoys = false;
    bool nomouse = false;
    bool spaceball = false;
    bool cyberman = false;
    bool assassin = false;
    // Starts at 1 because argument 0 is the program's name.
    for (int32_t i = 1; i < commandargcount; i++)
    {
        switch (MatchWordInList(commandargs[i], inputwords))
        {
        case 0:
            nojoys = true;
            break;
        case 1:
            nomouse = true;
            break;
        case 2:
            spaceball = true;
            break;
        case 3:
            cyberman = true;
            // Either Swift device takes the mouse's place, so its word turns the mouse off as
            // well.
            nomouse = true;
            break;
        case 4:
            assassin = true;
            nomouse = true;
            break;
        default:
            break;
        }
    }

    mousepresent = nomouse ? 0 : 1;
    if (!mousepresent)
    {
        mouseenabled = 0;
    }
    else if (!quietstartup)
    {
        printf("IN_Startup: Mouse Present\n");
    }

    if (!nojoys)
    {
        for (int32_t n = 0; n < MAXJOYSTICKS; n++)
        {
            joypresent[n] = IN_OpenJoystick(n) ? 1 : 0;
            if (joypresent[n] && !quietstartup)
            {
                printf("IN_Startup: Joystick Present\n");
            }
        }
    }

    if (spaceball)
    {
        OpenSpaceBall();
        spaceballenabled = 1;
    }

    if (cyberman || assassin)
    {
        int32_t device = SWIFT_Initialize();
        if (device != 0)
        {
            // When both words are given, cyberman wins and assassinpresent stays 0.
            if (cyberman)
            {
                cybermanpresent = static_cast<uint8_t>(device);
                cybermanenabled = 1;
            }
            else
            {
                assassinpresent = static_cast<uint8_t>(device);
                assassinenabled = 1;
            }
            SWIFT_GetDynamicDeviceData();
            SWIFT_TactileFeedback(40, 20, 20);
            if (SWIFT_GetDynamicDeviceData() == 2)
            {
                FatalError("SWIFT ERROR : External Power too high!\n");
            }
            SWIFT_TactileFeedback(100, 10, 10);
            if (!quietstartup)
            {
                printf("IN_Startup: Swift Device Present\n");
            }
        }
    }

    inputstarted = true;
}

void IN_Close()
{
    if (!inputstarted)
    {
        return;
    }
    for (int32_t n = 0; n < MAXJOYSTICKS; n++)
    {
        joypresent[n] = 0;
        // Goes by the open handle and not by joypresent, since IN_OpenJoystick can turn down a
        // stick after opening it.
        if (n < numjoysticks && joysticks[n] != nullptr)
        {
            SDL_JoystickClose(joysticks[n]);
            joysticks[n] = nullptr;
        }
    }
    if (cybermanpresent || assassinpresent)
    {
        SWIFT_Terminate();
    }
    CloseSpaceBall();
    inputstarted = false;
}

// A type that a signal handler may set; the quit itself waits for the next IN_PumpEvents, outside
// the handler.
volatile sig_atomic_t quitsignalled = 0;
void (*quitsignalcall)() = nullptr;
// Optional hooks: a null pointer means that there is nothing to call.
void (*pumpcall)() = nullptr;
void (*quiteventcall)() = nullptr;

void IN_CheckQuitSignal()
{
    static bool quitting = false;
    // The signal flag is not cleared here, so a signal that comes before quitsignalcall is set is
    // acted on at a later pump.
    if (quitsignalled == 0 || quitsignalcall == nullptr || quitting)
    {
        return;
    }
    // The quit path waits and pumps on its own way out; it must not start over.
    quitting = true;
    quitsignalcall();
}

namespace
{
// SDL takes a lock the X server has on for its key held, when it reads the keyboard at start and
// at each focus, and then drops the player's next press of it as no change. A lock key the game
// never saw pressed is not held, so that press comes through.
void ReleaseLocksNotSeenPressed()
{
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
    {
        return;
    }
    // This is SDL's own array and not a copy, so writing to it changes what SDL compares the next
    // key event with.
    Uint8 *sdlkeys = SDL_GetKeyState(nullptr);
    const struct
    {
        SDLKey key;
        int32_t code;
    } locks[] = {{SDLK_CAPSLOCK, sc_CapsLock}, {SDLK_NUMLOCK, sc_NumLock}};
    for (const auto &lock : locks)
    {
        if (sdlkeys[lock.key] == SDL_PRESSED && eventkeystate[lock.code] == 0)
        {
            sdlkeys[lock.key] = SDL_RELEASED;
        }
    }
}
} // namespace

// Handles a waiting quit signal first, then the hook, then every queued SDL event. Most readers
// here call it themselves, so it may run many times in a frame; it only adds to the totals and the
// key queue, and takes nothing out.
void IN_PumpEvents()
{
    IN_CheckQuitSignal();
    if (pumpcall != nullptr)
    {
        pumpcall();
    }
    ReleaseLocksNotSeenPressed();
    SDL_Event event;
    while (SDL_PollEvent(&event))
    {
        switch (event.type)
        {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            HandleKey(event.key);
            break;
        case SDL_MOUSEMOTION:
            HandleMouseMotion(event.motion);
            break;
        case SDL_JOYBALLMOTION:
            // Whole hundreds only: a ball motion of 250 counts as 2, and anything under 100 counts
            // as 0.
            HandleMotion(event.jball.xrel / 100, event.jball.yrel / 100);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            HandleMouseButton(event.button);
            break;
        case SDL_JOYBUTTONDOWN:
        case SDL_JOYBUTTONUP:
            HandleJoystickButton(event.jbutton);
            break;
        case SDL_QUIT:
            fprintf(stderr, "\n\n\nSDL_QUIT!\n\n\n");
            if (quiteventcall != nullptr)
            {
                // If the hook returns, the program still ends below with exit status 42.
                quiteventcall();
            }
            SDL_Quit();
            exit(42);
        default:
            break;
        }
    }
    // Repeated because the polling itself may have handled a focus change, at which SDL reads the
    // keyboard again.
    ReleaseLocksNotSeenPressed();
}

// Brings keystate up to date from the whole queue. If the queue holds a press and a release of
// code 57, the key is left held and its release is put off; the first drain or IN_NextPressedKey
// call in another tic clears it.
void IN_DrainKeyQueue()
{
    if (!keysjustpumped)
    {
        IN_PumpEvents();
    }
    keysjustpumped = false;
    ApplyLateReleases();
    // Local to one drain: a release whose press was taken by an earlier drain is applied at once.
    bool pressedhere[NUMKEYS] = {};
    while (keyqueuetail != keyqueuehead)
    {
        int32_t entry = keyqueue[keyqueuetail];
        keyqueuetail = (keyqueuetail + 1) & (KEYQUEUESIZE - 1);
        int32_t code = entry & 0x7F;
        // A tap pressed and let go between two reads still shows as held to the first.
        if ((entry & KEYRELEASE) != 0 && pressedhere[code])
        {
            releaselater[code] = 1;
            releaselatertic = ReadGameClock();
            continue;
        }
        if ((entry & KEYRELEASE) == 0)
        {
            pressedhere[code] = true;
            // A new press cancels the pending release, which would otherwise clear a key that is
            // really held.
            releaselater[code] = 0;
        }
        TakeQueueEntry(entry);
    }
}

// Takes entries only as far as the next press and leaves the rest queued. Releases passed on the
// way are applied to keystate, and 0 means that the queue ran out. It does not pump, so the caller
// must have brought the events in.
int32_t IN_NextPressedKey()
{
    ApplyLateReleases();
    while (keyqueuetail != keyqueuehead)
    {
        int32_t entry = keyqueue[keyqueuetail];
        keyqueuetail = (keyqueuetail + 1) & (KEYQUEUESIZE - 1);
        TakeQueueEntry(entry);
        if ((entry & KEYRELEASE) == 0)
        {
            return entry;
        }
    }
    return 0;
}

// Keys still held down read as up until another press entry is taken. The queue and eventkeystate
// are left as they are. Pending late releases go too, as there is no held state left for them to
// end.
void IN_ResetKeyStates()
{
    lastkeycode = 0;
    memset(keystate, 0, sizeof(keystate));
    memset(releaselater, 0, sizeof(releaselater));
}

void IN_FlushKeyQueue()
{
}

void IN_TakeMouseMotion(int32_t *dx, int32_t *dy)
{
    IN_PumpEvents();
    *dx = mousedx;
    *dy = mousedy;
    // Zeroed after being read, so each count is handed out once.
    mousedx = 0;
    mousedy = 0;
}

void IN_TakeLayoutMouseMotion(int32_t *dx, int32_t *dy)
{
    IN_PumpEvents();
    const int32_t scale = VL_ScreenMode() == SCREEN_LAYOUT ? LAYOUTSCALE : 1;
    // Whole layout pixels only: the rest of a slow motion adds up with the next.
    *dx = mousedx / scale;
    *dy = mousedy / scale;
    // Subtracts only what was handed out. With a scale of 4, a motion of 10 gives 2 and keeps 2,
    // and -10 gives -2 and keeps -2, as the division rounds towards zero.
    mousedx -= *dx * scale;
    mousedy -= *dy * scale;
}

uint16_t IN_ReadMouseButtons()
{
    IN_PumpEvents();
    uint16_t buttons = mousebuttons & static_cast<uint16_t>(~mousebuttonmask);
    // Drops released buttons from the mask. While a masked left button is held the result lacks
    // bit 1; once a call has seen it up, the next press shows again.
    mousebuttonmask &= mousebuttons;
    return buttons;
}

// Reports the buttons once and hides them until they are let go, so a press held across two
// screens acts only on the first.
uint16_t IN_MaskHeldMouseButtons()
{
    uint16_t buttons = IN_ReadMouseButtons();
    mousebuttonmask |= buttons;
    return buttons;
}

uint16_t IN_GetJoystickButtons()
{
    return joybuttons;
}

bool IN_OpenJoystick(int32_t n)
{
    // The first call starts SDL's joystick part and counts the sticks; the limits below keep that
    // count within the joysticks array.
    if (SDL_WasInit(SDL_INIT_JOYSTICK) == 0)
    {
        SDL_InitSubSystem(SDL_INIT_JOYSTICK);
        numjoysticks = SDL_NumJoysticks();
        if (numjoysticks > MAXJOYSTICKS)
        {
            numjoysticks = MAXJOYSTICKS;
        }
        if (numjoysticks < 0)
        {
            numjoysticks = 0;
        }
        if (joybuttonwords == nullptr && numjoysticks > 0)
        {
            joybuttonwords = static_cast<uint16_t *>(calloc(numjoysticks, sizeof(uint16_t)));
            if (joybuttonwords == nullptr)
            {
                SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
            }
        }
        // Without this SDL queues no joystick button events, and joybuttons would never change.
        SDL_JoystickEventState(SDL_ENABLE);
    }
    if (n < 0 || n >= numjoysticks)
    {
        return false;
    }
    joysticks[n] = SDL_JoystickOpen(n);
    if (joysticks[n] == nullptr)
    {
        return false;
    }
    uint16_t x, y;
    IN_ReadJoystickAxes(n, &x, &y);
    if (x < JOYAXISFIRST || x > JOYAXISLAST || y < JOYAXISFIRST || y > JOYAXISLAST)
    {
        return false;
    }
    // Takes the present position as the centre, so the stick should be at rest. A reading of 2500
    // gives limits 0 and 5000, while 2400 gives 0 and 4800.
    IN_CalibrateJoystick(n, 0, 2 * x, 0, 2 * y);
    return true;
}

void IN_CalibrateJoystick(int32_t n, int32_t minx, int32_t maxx, int32_t miny, int32_t maxy)
{
    if (n < 0 || n >= MAXJOYSTICKS)
    {
        return;
    }
    axiscalib_t x = CalibrateAxis(minx, maxx);
    axiscalib_t y = CalibrateAxis(miny, maxy);
    joycalib_t &calib = joycalib[n];
    calib.minx = x.min;
    calib.miny = y.min;
    calib.lowthresholdx = x.low;
    calib.lowthresholdy = y.low;
    calib.highthresholdx = x.high;
    calib.highthresholdy = y.high;
    calib.maxx = x.max;
    calib.maxy = y.max;
    calib.lowscalex = x.lowscale;
    calib.lowscaley = y.lowscale;
    calib.highscalex = x.highscale;
    calib.highscaley = y.highscale;
}

// When set, this replaces SDL for the axis readings and is handed the stick number unchecked.
void (*joystickaxessource)(int32_t n, uint16_t *x, uint16_t *y) = nullptr;

void IN_ReadJoystickAxes(int32_t n, uint16_t *x, uint16_t *y)
{
    if (joystickaxessource != nullptr)
    {
        joystickaxessource(n, x, y);
        return;
    }
    // A stick that is not open reads 0 on both axes, which is the low end of the range and not its
    // centre.
    if (n < 0 || n >= numjoysticks || joysticks[n] == nullptr)
    {
        *x = 0;
        *y = 0;
        return;
    }
    *x = JoystickAxis(joysticks[n], 0);
    *y = JoystickAxis(joysticks[n], 1);
}

void IN_ScaledJoystickMotion(int32_t n, int32_t *dx, int32_t *dy)
{
    if (n < 0 || n >= MAXJOYSTICKS)
    {
        *dx = 0;
        *dy = 0;
        return;
    }
    uint16_t x, y;
    IN_ReadJoystickAxes(n, &x, &y);
    // A stick that was never calibrated has zeros for all its limits and scales, and ScaleAxis
    // then gives 0 for any reading.
    const joycalib_t &calib = joycalib[n];
    *dx = ScaleAxis(x, {calib.minx, calib.lowthresholdx, calib.highthresholdx, calib.maxx,
                        calib.lowscalex, calib.highscalex});
    *dy = ScaleAxis(y, {calib.miny, calib.lowthresholdy, calib.highthresholdy, calib.maxy,
                        calib.lowscaley, calib.highscaley});
}

// Builds the menu's control sample from keystate alone. It does not pump or drain, so the caller
// has to drain the queue first for fresh keys.
void IN_SampleControl(int32_t device, inputsample_t *sample)
{
    memset(sample, 0, sizeof(*sample));
    // Device 0 is the keyboard; the others give a centred sample without buttons.
    if (device != 0)
    {
        sample->dir = 8;
        return;
    }
    // Up wins when both up and down are held, and left wins over right in the same way.
    sample->yaxis = keystate[sc_UpArrow] ? -1 : (keystate[sc_DownArrow] ? 1 : 0);
    sample->xaxis = keystate[sc_LeftArrow] ? -1 : (keystate[sc_RightArrow] ? 1 : 0);
    sample->x = sample->xaxis * 127;
    sample->y = sample->yaxis * 127;
    sample->button[0] = keystate[menukeybuttons[0]] ? 1 : 0;
    sample->button[1] = keystate[menukeybuttons[1]] ? 1 : 0;
    sample->dir = menudirections[(sample->yaxis + 1) * 3 + (sample->xaxis + 1)];
}

// Prepares a wait for a new press. The key state is cleared before the pump, so a key arriving in
// that pump already counts, while buttons found down are marked and do not count until they have
// been released.
void IN_ArmButtonWait()
{
    lastkeycode = 0;
    IN_ResetKeyStates();
    memset(armedbuttons, 0, sizeof(armedbuttons));
    IN_PumpEvents();
    uint32_t word = NewButtonWord(true);
    for (int32_t i = 0; i < 8; i++)
    {
        if ((word & (1u << i)) != 0)
        {
            armedbuttons[i] = 1;
        }
    }
}

bool IN_AnyNewPress()
{
    // Checked before the pump, so a key that comes in below is reported by the next call. The code
    // is not cleared here, and the answer stays true until the key states are reset.
    if (lastkeycode != 0)
    {
        return true;
    }
    IN_PumpEvents();
    uint32_t word = NewButtonWord(false);
    for (int32_t i = 0; i < 8; i++)
    {
        if ((word & (1u << i)) == 0)
        {
            // The button is up, so its next press counts as new.
            armedbuttons[i] = 0;
        }
        else if (!armedbuttons[i])
        {
            return true;
        }
    }
    return false;
}

void IN_WaitForAnyPress()
{
    IN_ArmButtonWait();
    while (!IN_AnyNewPress())
    {
        IdleBetweenPolls();
    }
}

bool IN_WaitForAnyPressTimed(int32_t tics)
{
    // Read before arming, so the time spent there counts towards the limit.
    int32_t start = inputclock();
    IN_ArmButtonWait();
    while (!IN_AnyNewPress())
    {
        // Tested after the look for a press, so even a limit of 0 looks once before giving up.
        if (inputclock() - start >= tics)
        {
            return false;
        }
        IdleBetweenPolls();
    }
    return true;
}

void IN_PumpEventsBeforeDrain()
{
    IN_PumpEvents();
    keysjustpumped = true;
}

char IN_ScanCodeToAscii(int32_t code, bool shifted)
{
    if (code < 0 || code >= NUMKEYS)
    {
        return 0;
    }
    return shifted ? shiftscantoascii.c[code] : scantoascii.c[code];
}

// Switches between window and full screen, and returns 1 when a usable surface is left. SDL's own
// toggle is tried first as it keeps the surface; otherwise the mode is set anew, and the picture,
// palette, clip, grab and cursor are carried over. Callers must use *surface afterwards, since it
// may be a new one.
int attempt_fullscreen_toggle(SDL_Surface **surface, uint32_t *flags)
{
    bool grabbed = inputgrabbed != 0;
    int cursor = SDL_ShowCursor(SDL_QUERY);
    if (surface == nullptr || *surface == nullptr || flags == nullptr)
    {
        return 0;
    }
    if (SDL_WM_ToggleFullScreen(*surface))
    {
        *flags ^= SDL_FULLSCREEN;
        return 1;
    }
    const SDL_VideoInfo *info = SDL_GetVideoInfo();
    if (info == nullptr || !info->wm_available)
    {
        return 0;
    }

    // All that is needed from the old surface is copied out before SDL_SetVideoMode, which may
    // free it.
    SDL_Surface *old = *surface;
    uint32_t oldflags = old->flags;
    int width = old->w;
    int height = old->h;
    int bits = old->format->BitsPerPixel;
    int bytesperpixel = old->format->BytesPerPixel;
    SDL_Rect clip;
    SDL_GetClipRect(old, &clip);
    size_t rowsize = static_cast<size_t>(width) * bytesperpixel;

    uint8_t *pixels = nullptr;
    // An OpenGL surface has no pixel memory to copy, so pixels stays null and the copy back is
    // skipped.
    if ((oldflags & SDL_OPENGL) == 0)
    {
        pixels = static_cast<uint8_t *>(malloc(rowsize * height));
        if (pixels == nullptr)
        {
            return 0;
        }
        SDL_LockSurface(old);
        for (int row = 0; row < height; row++)
        {
            // Rows are saved without the padding at their end, as the new surface may have another
            // pitch.
            memcpy(pixels + row * rowsize, static_cast<uint8_t *>(old->pixels) + row * old->pitch,
                   rowsize);
        }
        SDL_UnlockSurface(old);
    }
    // The new mode starts with SDL's default colours; the game sets its palette only on change.
    SDL_Color colours[256];
    int numcolours = 0;
    if (old->format->palette != nullptr)
    {
        numcolours = old->format->palette->ncolors > 256 ? 256 : old->format->palette->ncolors;
        memcpy(colours, old->format->palette->colors, numcolours * sizeof(SDL_Color));
    }

    KV_STUB();
    // The grab and the hidden cursor are lifted for the mode change and put back at the end from
    // grabbed and cursor.
    if (grabbed)
    {
        SDL_WM_GrabInput(SDL_GRAB_OFF);
    }
    SDL_ShowCursor(SDL_ENABLE);

    SDL_Surface *fresh = SDL_SetVideoMode(width, height, bits, *flags ^ SDL_FULLSCREEN);
    if (fresh != nullptr)
    {
        *flags ^= SDL_FULLSCREEN;
    }
    else
    {
        // The other mode was refused, so the old one is set again with *flags unchanged; the
        // result is then still 1.
        fresh = SDL_SetVideoMode(width, height, bits, *flags);
        if (fresh == nullptr)
        {
            free(pixels);
            return 0;
        }
    }
    *surface = fresh;

    if (pixels != nullptr)
    {
        SDL_LockSurface(fresh);
        // The shorter of the two row lengths, so neither the saved copy nor the new surface is
        // overrun.
        size_t copied = rowsize < fresh->pitch ? rowsize : fresh->pitch;
        for (int row = 0; row < height && row < fresh->h; row++)
        {
            memcpy(static_cast<uint8_t *>(fresh->pixels) + row * fresh->pitch,
                   pixels + row * rowsize, copied);
        }
        SDL_UnlockSurface(fresh);
        free(pixels);
    }
    if (numcolours > 0)
    {
        SDL_SetPalette(fresh, SDL_LOGPAL | SDL_PHYSPAL, colours, 0, numcolours);
    }
    KV_STUB();
    // The new surface starts with a clip covering all of it, so the caller's clip has to be set
    // again.
    SDL_SetClipRect(fresh, &clip);
    if (grabbed)
    {
        SDL_WM_GrabInput(SDL_GRAB_ON);
    }
    SDL_ShowCursor(cursor);
    return 1;
}
