#pragma once
// Keyboard, mouse and joystick: SDL events seen as PC scan codes (set 1), mouse motion and
// buttons, two calibrated joysticks, the press waits and the chat typing keys.
#include <csignal>
#include <cstdint>

struct SDL_Surface;
struct _SDL_Joystick;
typedef struct _SDL_Joystick SDL_Joystick;

constexpr int32_t SDLKEYMAPSIZE = 323;
constexpr int32_t KEYQUEUESIZE = 256;
constexpr int32_t NUMKEYS = 128;

// Every scan code the game names: PC set 1, the code of a key's press.
enum : int32_t
{
    sc_Escape = 1,
    sc_1 = 2,
    sc_2 = 3,
    sc_3 = 4,
    sc_4 = 5,
    sc_5 = 6,
    sc_6 = 7,
    sc_7 = 8,
    sc_8 = 9,
    sc_9 = 10,
    sc_0 = 11,
    sc_Minus = 12,
    sc_Equals = 13,
    sc_BackSpace = 14,
    sc_Tab = 15,
    sc_Q = 16,
    sc_W = 17,
    sc_E = 18,
    sc_R = 19,
    sc_T = 20,
    sc_Y = 21,
    sc_U = 22,
    sc_I = 23,
    sc_O = 24,
    sc_P = 25,
    sc_LeftBracket = 26,
    sc_RightBracket = 27,
    sc_Return = 28,
    sc_Control = 29,
    sc_A = 30,
    sc_S = 31,
    sc_D = 32,
    sc_F = 33,
    sc_G = 34,
    sc_H = 35,
    sc_J = 36,
    sc_K = 37,
    sc_L = 38,
    sc_SemiColon = 39,
    sc_Quote = 40,
    sc_Tilde = 41,
    sc_LShift = 42,
    sc_BackSlash = 43,
    sc_Z = 44,
    sc_X = 45,
    sc_C = 46,
    sc_V = 47,
    sc_B = 48,
    sc_N = 49,
    sc_M = 50,
    sc_Comma = 51,
    sc_Period = 52,
    sc_Slash = 53,
    sc_RShift = 54,
    sc_KeypadStar = 55,
    sc_Alt = 56,
    sc_Space = 57,
    sc_CapsLock = 58,
    sc_F1 = 59,
    sc_F2 = 60,
    sc_F3 = 61,
    sc_F4 = 62,
    sc_F5 = 63,
    sc_F6 = 64,
    sc_F7 = 65,
    sc_F8 = 66,
    sc_F9 = 67,
    sc_F10 = 68,
    sc_NumLock = 69,
    sc_ScrollLock = 70,
    sc_Home = 71,
    sc_UpArrow = 72,
    sc_PgUp = 73,
    sc_KeypadMinus = 74,
    sc_LeftArrow = 75,
    sc_Keypad5 = 76,
    sc_RightArrow = 77,
    sc_KeypadPlus = 78,
    sc_End = 79,
    sc_DownArrow = 80,
    sc_PgDn = 81,
    sc_Insert = 82,
    sc_Delete = 83,
    sc_F11 = 87,
    sc_F12 = 88,
};

constexpr int32_t KEYRELEASE = 0x80;
constexpr int32_t KEYPREFIX = 0xE0;

extern int32_t sdlkeymap[SDLKEYMAPSIZE];
extern int32_t keyqueue[KEYQUEUESIZE];
extern int32_t keyqueuehead, keyqueuetail;
extern int32_t keystate[NUMKEYS];
extern int32_t eventkeystate[NUMKEYS];
extern int32_t lastkeycode;
extern uint8_t pausekeyhit, scrolllockhit;
// Kept by the game itself: SDL's grab query does not answer truly under every driver.
extern uint8_t inputgrabbed;

extern int32_t mousedx, mousedy, mouselastx, mouselasty;
extern uint16_t mousebuttons, mousebuttonmask;
extern uint8_t mousepresent;

struct joycalib_t
{
    uint16_t minx, miny;
    uint16_t lowthresholdx, lowthresholdy;
    uint16_t highthresholdx, highthresholdy;
    uint16_t maxx, maxy;
    uint16_t lowscalex, lowscaley;
    uint16_t highscalex, highscaley;
};
static_assert(sizeof(joycalib_t) == 24);

constexpr int32_t MAXJOYSTICKS = 2;
extern int32_t numjoysticks;
extern SDL_Joystick *joysticks[MAXJOYSTICKS];
extern uint8_t joypresent[MAXJOYSTICKS];
extern uint16_t joybuttons;
extern uint16_t *joybuttonwords;
extern joycalib_t joycalib[MAXJOYSTICKS];

struct inputsample_t
{
    uint8_t button[4];
    int32_t x, y;         // motion: -127, 0 or 127
    int32_t xaxis, yaxis; // -1, 0 or 1
    int32_t dir;          // 0 north, clockwise in eighths, 8 none
};

extern const uint8_t menukeybuttons[10];
extern const int32_t menudirections[9];
extern uint8_t armedbuttons[8];

extern uint8_t spaceballpresent, spaceballenabled;
extern uint8_t cybermanpresent, cybermanenabled;
extern uint8_t assassinpresent, assassinenabled;

// The tic clock the timed wait reads; tests step it.
extern int32_t (*inputclock)();

// Set by the program's SIGTERM and SIGINT handler, which may do nothing else. The pump (and
// the frame loop, which does not always pump) then calls quitsignalcall once: the program's
// orderly quit, which never returns.
extern volatile sig_atomic_t quitsignalled;
extern void (*quitsignalcall)();
void IN_CheckQuitSignal();
// Called on every pump of the events, before they are read: while a menu or a screen waits for
// the keys, the program keeps its network link. Null: nothing.
extern void (*pumpcall)();
// Called once on SDL's quit event, before the program ends with status 42. Null: nothing.
extern void (*quiteventcall)();

void IN_Startup();
// Caps Lock and Num Lock are keys the game reads held and let go; SDL 1.2 reports them as locks
// (a press turns one on, the next press off, and no release) unless asked otherwise before its
// video starts. A value the player set for that is kept.
void IN_AskForLockKeysAsKeys();
void IN_Close();
void IN_PumpEvents();
void IN_DrainKeyQueue();
int32_t IN_NextPressedKey();
void IN_ResetKeyStates();
void IN_FlushKeyQueue();

void IN_TakeMouseMotion(int32_t *dx, int32_t *dy);
// The motion on a scaled 2-D screen in its layout's pixels; what is left of a pixel is kept.
void IN_TakeLayoutMouseMotion(int32_t *dx, int32_t *dy);
uint16_t IN_ReadMouseButtons();
uint16_t IN_MaskHeldMouseButtons();

uint16_t IN_GetJoystickButtons();
bool IN_OpenJoystick(int32_t n);
void IN_CalibrateJoystick(int32_t n, int32_t minx, int32_t maxx, int32_t miny, int32_t maxy);
void IN_ReadJoystickAxes(int32_t n, uint16_t *x, uint16_t *y);
// When set, the raw axes come from here instead of the device (a test's joystick).
extern void (*joystickaxessource)(int32_t n, uint16_t *x, uint16_t *y);
void IN_ScaledJoystickMotion(int32_t n, int32_t *dx, int32_t *dy);

void IN_SampleControl(int32_t device, inputsample_t *sample);

void IN_ArmButtonWait();
bool IN_AnyNewPress();
void IN_WaitForAnyPress();
bool IN_WaitForAnyPressTimed(int32_t tics);

// Pumps the events now, for a pass over the queue before it is drained; the next
// IN_DrainKeyQueue does not pump again.
void IN_PumpEventsBeforeDrain();
// The character a key types (0 none) on the keyboard the chat line reads.
char IN_ScanCodeToAscii(int32_t code, bool shifted);

int attempt_fullscreen_toggle(SDL_Surface **surface, uint32_t *flags);
