// The options menus under typed keys: the device and user toggles with their lamps, key,
// mouse and joystick bindings, the joystick calibration, the detail and speed settings, the
// screen size and the violence lock.
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/kv_config.h"
#include "core/kv_font.h"
#include "core/kv_gamestate.h"
#include "core/kv_in.h"
#include "core/kv_launch.h"
#include "core/kv_screen.h"
#include "core/kv_wad.h"
#include "core/kv_zone.h"
#include "frontend/kv_cp.h"
#include "frontend/kv_menu.h"
#include "frontend/kv_menubuf.h"
#include "frontend/kv_options.h"
#include "input_fixture.h"
#include "kv_fakeclock.h"
#include "kv_fakesound.h"
#include "menu_fixture.h"
#include "play/kv_control.h"
#include "play/kv_sound.h"
#include "view/kv_scale.h"

namespace
{
constexpr SDLKey UP = SDLK_UP;
constexpr SDLKey DOWN = SDLK_DOWN;
constexpr SDLKey LEFT = SDLK_LEFT;
constexpr SDLKey RIGHT = SDLK_RIGHT;
constexpr SDLKey ENTER = SDLK_RETURN;
constexpr SDLKey ESC = SDLK_ESCAPE;

std::vector<keystep_t> Keys(std::initializer_list<SDLKey> keys)
{
    std::vector<keystep_t> steps;
    for (SDLKey key : keys)
    {
        steps.push_back({key, 0});
    }
    return steps;
}

std::vector<keystep_t> Typed(const char *text)
{
    std::vector<keystep_t> steps;
    for (const char *c = text; *c; c++)
    {
        steps.push_back({static_cast<SDLKey>(*c), 0});
    }
    return steps;
}

std::vector<keystep_t> operator+(std::vector<keystep_t> a, const std::vector<keystep_t> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The controls page waits for Enter to be let go, and keys typed while it turns in are lost:
// Shift, held a while, takes their place.
const std::vector<keystep_t> SETTLE = {{SDLK_LSHIFT, 600}};

// A lamp of the menus at a page position, as drawn there on a blank page.
struct lamp_t
{
    int32_t x, y, width, height;
    std::vector<uint8_t> on, off;
};

std::vector<uint8_t> Region(const lamp_t &lamp)
{
    std::vector<uint8_t> pixels;
    for (int32_t x = lamp.x; x < lamp.x + lamp.width; x++)
    {
        for (int32_t y = lamp.y; y < lamp.y + lamp.height; y++)
        {
            pixels.push_back(menubuf[x * MENUBUFHEIGHT + y]);
        }
    }
    return pixels;
}

lamp_t MakeLamp(int32_t x, int32_t y)
{
    lamp_t lamp = {x, y, 0, 0, {}, {}};
    const shape_t *shape = CacheShape(W_GetNumForName("snd_on"), PU_CACHE);
    lamp.width = shape->width;
    lamp.height = shape->height;
    for (bool on : {true, false})
    {
        EraseMenuBufRegion(x, y, lamp.width, lamp.height);
        DrawMenuBufItem(x, y, W_GetNumForName(on ? "snd_on" : "snd_off"));
        (on ? lamp.on : lamp.off) = Region(lamp);
    }
    ClearMenuBuf();
    return lamp;
}

// What the lamps of a page last showed while that page was up: 1 on, 0 off, -1 never seen.
struct watch_t
{
    std::string title;
    std::vector<lamp_t> lamps;
    std::vector<int32_t> shown;
};
watch_t watch;
void (*typiststep)() = nullptr;
// Called at a sleep, for a test's own device script.
void (*sleephook)() = nullptr;

void WatchStep()
{
    typiststep();
    if (sleephook != nullptr)
    {
        sleephook();
    }
    if (watch.title.empty() || watch.title != menutitle)
    {
        return;
    }
    for (size_t i = 0; i < watch.lamps.size(); i++)
    {
        std::vector<uint8_t> pixels = Region(watch.lamps[i]);
        if (pixels == watch.lamps[i].on)
        {
            watch.shown[i] = 1;
        }
        else if (pixels == watch.lamps[i].off)
        {
            watch.shown[i] = 0;
        }
    }
}

// A joystick played back by the sleeps: each step moves the stick, waits for its page to be up,
// presses its buttons until the menus answer with a sound (or a while), and lets go.
struct joystep_t
{
    uint16_t x, y;
    uint16_t buttons;
    const char *title;
};
constexpr uint32_t JOYSETTLE = 200;
constexpr uint32_t JOYLONGESTHOLD = 1000;
std::vector<joystep_t> joyscript;
size_t joynext = 0;
uint32_t joyphasestart = 0;
size_t joysounds = 0;
int32_t joyphase = 0; // 0 moved, 1 pressed, 2 let go, 3 its page is up
uint16_t joyx = 0, joyy = 0;

void StartJoystickScript(const std::vector<joystep_t> &script)
{
    joyscript = script;
    joynext = 0;
    joyphase = 0;
    joyphasestart = fakeclock.sleeps;
    joybuttons = 0;
}

// A sound other than a page flip's since the press.
bool Answered()
{
    for (size_t i = joysounds; i < fakesound.plays.size(); i++)
    {
        if (fakesound.plays[i].sound != SND_MENUFLIP)
        {
            return true;
        }
    }
    return false;
}

void JoystickStep()
{
    if (joynext >= joyscript.size())
    {
        joybuttons = 0;
        return;
    }
    const joystep_t &step = joyscript[joynext];
    const uint32_t since = fakeclock.sleeps - joyphasestart;
    joyx = step.x;
    joyy = step.y;
    if (joyphase == 0 && strcmp(menutitle, step.title) == 0)
    {
        joyphase = 3;
        joyphasestart = fakeclock.sleeps;
    }
    else if (joyphase == 3 && since >= JOYSETTLE)
    {
        joybuttons = step.buttons;
        joysounds = fakesound.plays.size();
        joyphase = 1;
        joyphasestart = fakeclock.sleeps;
    }
    else if (joyphase == 1 && (Answered() || since >= JOYLONGESTHOLD))
    {
        joybuttons = 0;
        joyphase = 2;
        joyphasestart = fakeclock.sleeps;
    }
    else if (joyphase == 2 && since >= JOYSETTLE)
    {
        joynext++;
        joyphase = 0;
        joyphasestart = fakeclock.sleeps;
    }
}

void JoystickAxes(int32_t, uint16_t *x, uint16_t *y)
{
    *x = joyx;
    *y = joyy;
}

// A corner: moved there, a button pressed and let go.
joystep_t Corner(uint16_t x, uint16_t y, uint16_t button = 1)
{
    return {x, y, button, "Calibrate Joystick"};
}

struct OptionsTest : MenuTest
{
    void SetUp() override
    {
        MenuTest::SetUp();
        typiststep = fakeclock.onsleep;
        fakeclock.onsleep = WatchStep;
        sleephook = nullptr;
        watch = {};
        savedlineedit = lineeditcalls;
        lineeditcalls = {CP_PlayMenuSound, EraseMenuBufRegion, DrawMenuBufPropString,
                         RefreshMenuBuf};
        menupagecount = 1;
        // No page of an earlier test is taken for the one a script waits for.
        SetMenuTitle("");
        gameinprogress = 0;
        mousepresent = 1;
        mouseenabled = 1;
        joypresent[0] = joypresent[1] = 0;
        joystickenabled = joypadenabled = 0;
        joystickport = 0;
        spaceballpresent = cybermanpresent = 0;
        spaceballenabled = cybermanenabled = 0;
        controlsdevicesset = 0;
        autodetail = 1;
        lightdim = 0;
        bobbingon = 1;
        floorceiling = 1;
        detaillevel = 2;
        viewsize = 7;
        doubleclickspeed = 20;
        DefaultViolenceLockField();
        UnscramblePassword();
        StartJoystickScript({});
        joystickaxessource = JoystickAxes;
    }

    void TearDown() override
    {
        joystickaxessource = nullptr;
        joybuttons = 0;
        joypresent[0] = joypresent[1] = 0;
        lineeditcalls = savedlineedit;
        fakeclock.onsleep = typiststep;
        menupagecount = 0;
        controlsdevicesset = 0;
        MenuTest::TearDown();
    }

    void Watch(const char *title, std::vector<lamp_t> lamps)
    {
        watch.title = title;
        watch.lamps = std::move(lamps);
        watch.shown.assign(watch.lamps.size(), -1);
    }

    // Runs a menu routine over the keys; the keys must all be used.
    void RunOver(const std::vector<keystep_t> &keys, void (*routine)())
    {
        Type(keys);
        routine();
        EXPECT_FALSE(typisthung);
    }

    lineeditcalls_t savedlineedit;
};

TEST_F(OptionsTest, EachUserToggleFlipsItsSettingAndItsLamp)
{
    struct
    {
        const char *name;
        int32_t downs;
        int32_t (*setting)();
        int32_t before, after;
        int32_t lampafter; // the lamp: on when the option does what its name says
    } const cases[] = {
        {"auto detail", 0, [] { return static_cast<int32_t>(autodetail); }, 1, 0, 0},
        {"light diminishing", 1, [] { return lightdim; }, 0, 1, 0},
        {"bobbing", 2, [] { return static_cast<int32_t>(bobbingon); }, 1, 0, 0},
        {"floor and ceiling", 3, [] { return floorceiling; }, 1, 0, 0},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<lamp_t> lamps;
        for (int32_t k = 0; k < 4; k++)
        {
            lamps.push_back(MakeLamp(42, 16 + 14 * k - 1));
        }
        Watch("User Options", lamps);
        EXPECT_EQ(c.setting(), c.before);
        std::vector<keystep_t> keys = Keys({SDLK_HOME});
        for (int32_t i = 0; i < c.downs; i++)
        {
            keys = keys + Keys({DOWN});
        }
        RunOver(keys + Keys({ENTER, ESC}), CP_UserOptions);
        EXPECT_EQ(c.setting(), c.after);
        for (int32_t k = 0; k < 4; k++)
        {
            EXPECT_EQ(watch.shown[k], k == c.downs ? c.lampafter : 1) << "lamp " << k;
        }
        // Choosing it again puts both back.
        RunOver(Keys({ENTER, ESC}), CP_UserOptions);
        EXPECT_EQ(c.setting(), c.before);
        EXPECT_EQ(watch.shown[c.downs], 1);
        EXPECT_STREQ(menutitle, "Options");
    }
}

TEST_F(OptionsTest, TheControlsEnableThePresentDevicesOnceAndToggleThem)
{
    spaceballpresent = 1;
    cybermanpresent = 1;
    std::vector<lamp_t> lamps;
    for (int32_t k = 0; k < 6; k++)
    {
        lamps.push_back(MakeLamp(37, 15 + 14 * k));
    }
    Watch("Options", lamps);
    // No joystick: its three items are grey, so the arrows go from the mouse to the spaceball.
    joystickenabled = 1;
    joypadenabled = 1;
    joystickport = 1;
    RunOver(SETTLE + Keys({SDLK_HOME, ENTER, DOWN, ENTER, DOWN, ENTER, ESC}), CP_ControlsMenu);
    EXPECT_EQ(joystickenabled, 0);
    EXPECT_EQ(joypadenabled, 0);
    EXPECT_EQ(joystickport, 0);
    EXPECT_EQ(mouseenabled, 0);
    EXPECT_EQ(spaceballenabled, 1);
    EXPECT_EQ(cybermanenabled, 1);
    EXPECT_EQ(watch.shown, (std::vector<int32_t>{0, 0, 0, 0, 1, 1}));

    // The devices are enabled once a run: one found later is not offered.
    joypresent[0] = 1;
    RunOver(SETTLE + Keys({SDLK_HOME, ENTER, ESC}), CP_ControlsMenu);
    EXPECT_EQ(mouseenabled, 1);
    EXPECT_EQ(joystickenabled, 0);
    EXPECT_EQ(watch.shown[0], 1);
}

TEST_F(OptionsTest, WithoutAMouseItsItemsStayGreyAndItIsOff)
{
    mousepresent = 0;
    // Only CUSTOMIZE CONTROLS can be chosen: Enter opens it and Esc comes back.
    RunOver(SETTLE + Keys({SDLK_HOME, UP, ENTER, ESC, ESC}), CP_ControlsMenu);
    EXPECT_EQ(mouseenabled, 0);
    EXPECT_STREQ(menutitle, "Options");
}

TEST_F(OptionsTest, AKeyPressBindsTheItemsAction)
{
    struct
    {
        const char *name;
        int32_t item;
        std::vector<keystep_t> press;
        int32_t button;
        int32_t scancode;
    } const cases[] = {
        {"left", 0, Keys({SDLK_q}), bt_left, sc_Q},
        {"fire", 6, Keys({SDLK_f}), bt_fire, sc_F},
        {"escape can be bound", 19, Keys({ESC}), bt_sendmessage, sc_Escape},
        {"enter too", 20, Keys({ENTER}), bt_directmessage, sc_Return},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<keystep_t> keys = Keys({SDLK_HOME});
        for (int32_t i = 0; i < c.item; i++)
        {
            keys = keys + Keys({DOWN});
        }
        const int32_t others = buttonscan[bt_run];
        RunOver(keys + Keys({ENTER}) + c.press + Keys({ESC}), CP_CustomizeKeyboard);
        EXPECT_EQ(buttonscan[c.button], c.scancode);
        EXPECT_EQ(buttonscan[bt_run], others);
        EXPECT_STREQ(menutitle, "Customize Menu");
    }
}

// While the binding waits, a key code the control poll could not index keeps arriving; the
// binding waits for a real one.
void StrayKeyCode()
{
    if (lastkeycode == 0 && strcmp(menutitle, "Customize Keyboard") == 0)
    {
        lastkeycode = 0xC5;
    }
}

TEST_F(OptionsTest, AKeyBindingNeverStoresACodeOutsideTheKeys)
{
    sleephook = StrayKeyCode;
    RunOver(Keys({SDLK_HOME, ENTER, SDLK_t, ESC}), CP_CustomizeKeyboard);
    EXPECT_EQ(buttonscan[bt_left], sc_T);
}

TEST_F(OptionsTest, MouseAndJoystickButtonsTakeTheChosenFunction)
{
    struct
    {
        const char *name;
        void (*routine)();
        int32_t *binding;
        int32_t before;
        std::vector<keystep_t> keys;
        int32_t after;
    } const cases[] = {
        // The function menu opens on the binding's function (FIRE is item 7).
        {"mouse B0 one down", CP_CustomizeMouse, &buttonmouse[0], bt_fire,
         Keys({ENTER, DOWN, ENTER, ESC}), bt_strafe},
        {"mouse double B2 to NONE", CP_CustomizeMouse, &buttondblmouse[2], bt_map,
         Keys({DOWN, DOWN, DOWN, DOWN, DOWN, ENTER, SDLK_HOME, ENTER, ESC}), -1},
        {"escape keeps the binding", CP_CustomizeMouse, &buttonmouse[1], bt_strafe,
         Keys({DOWN, ENTER, DOWN, ESC, ESC}), bt_strafe},
        {"joystick B1 to the map", CP_CustomizeJoystick, &buttonjoy[1], bt_strafe,
         Keys({DOWN, ENTER, SDLK_END, ENTER, ESC}), bt_map},
        // Without a gamepad B2 and B3 are skipped: one down from B1 is the double click of B0.
        {"joystick double B0", CP_CustomizeJoystick, &buttondbljoy[0], -1,
         Keys({DOWN, DOWN, ENTER, DOWN, ENTER, ESC}), bt_left},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.name);
        *c.binding = c.before;
        RunOver(Keys({SDLK_HOME}) + c.keys, c.routine);
        EXPECT_EQ(*c.binding, c.after);
    }
}

TEST_F(OptionsTest, BindingsTheMenuDoesNotOfferBecomeNone)
{
    buttonmouse[1] = bt_selpistol;
    buttondbljoy[3] = 99;
    RunOver(Keys({ESC}), CP_CustomizeMouse);
    RunOver(Keys({ESC}), CP_CustomizeJoystick);
    EXPECT_EQ(buttonmouse[1], -1);
    EXPECT_EQ(buttondbljoy[3], -1);
}

TEST_F(OptionsTest, CalibrationStoresTheCornersInTheRightOrder)
{
    struct
    {
        const char *name;
        std::vector<joystep_t> script;
        std::vector<keystep_t> keys;
        int32_t result;
        int32_t minx, maxx, miny, maxy;
    } const cases[] = {
        {"upper left, then lower right",
         {Corner(100, 200), Corner(4000, 4100)},
         {},
         1,
         100,
         4000,
         200,
         4100},
        // The wrong order is refused with a message a button dismisses, and asked again.
        {"wrong order, then right",
         {Corner(4000, 4100),
          Corner(100, 200),
          {0, 0, 1, "Joystick Error"},
          Corner(300, 300),
          Corner(3000, 3300)},
         {},
         1,
         300,
         3000,
         300,
         3300},
        // Esc dismisses the message and then ends the calibration asked again.
        {"one axis the wrong way",
         {Corner(100, 900), Corner(900, 100)},
         Keys({ESC, ESC}),
         0,
         7,
         7,
         7,
         7},
        {"escape at the first corner", {}, Keys({ESC}), 0, 7, 7, 7, 7},
        // Buttons 3 and 4 are the gamepad's: without it they are not a press.
        {"other buttons do nothing",
         {Corner(10, 10, 4), Corner(20, 20, 8)},
         Keys({ESC}),
         0,
         7,
         7,
         7,
         7},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.name);
        joyminx = joymaxx = joyminy = joymaxy = 7;
        StartJoystickScript(c.script);
        sleephook = JoystickStep;
        std::vector<keystep_t> keys;
        if (!c.keys.empty())
        {
            // Esc comes once the script is over.
            keys.push_back({SDLK_LSHIFT, 2000});
            keys = keys + c.keys;
        }
        Type(keys);
        EXPECT_EQ(CP_CalibrateJoystick(), c.result);
        EXPECT_FALSE(typisthung);
        EXPECT_EQ(joyminx, c.minx);
        EXPECT_EQ(joymaxx, c.maxx);
        EXPECT_EQ(joyminy, c.miny);
        EXPECT_EQ(joymaxy, c.maxy);
        if (c.result == 1)
        {
            EXPECT_EQ(joycalib[0].minx, c.minx);
            EXPECT_EQ(joycalib[0].maxy, c.maxy);
        }
    }
}

TEST_F(OptionsTest, EnablingTheJoystickCalibratesAndAFailedOneClearsIt)
{
    joypresent[0] = 1;
    struct
    {
        const char *name;
        std::vector<keystep_t> keys; // from the first item
        std::vector<joystep_t> script;
        int32_t enabled, pad, port;
    } const cases[] = {
        {"joystick calibrated", Keys({DOWN, ENTER}), {Corner(100, 100), Corner(900, 900)}, 1, 0, 0},
        {"joystick abandoned", Keys({DOWN, ENTER, ESC}), {}, 0, 0, 0},
        {"gamepad calibrated",
         Keys({DOWN, DOWN, DOWN, ENTER}),
         {Corner(100, 100, 4), Corner(900, 900, 8)},
         1,
         1,
         0},
        {"gamepad abandoned", Keys({DOWN, DOWN, DOWN, ENTER, ESC}), {}, 0, 0, 0},
        {"second port calibrated",
         Keys({DOWN, DOWN, ENTER}),
         {Corner(100, 100, 4), Corner(900, 900, 4)},
         1,
         0,
         1},
        {"second port abandoned", Keys({DOWN, DOWN, ENTER, ESC}), {}, 0, 0, 0},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.name);
        joystickenabled = joypadenabled = 0;
        joystickport = 0;
        StartJoystickScript(c.script);
        sleephook = JoystickStep;
        std::vector<keystep_t> keys = SETTLE + Keys({SDLK_HOME}) + c.keys;
        if (!c.script.empty())
        {
            // The calibration is done before the Esc that leaves.
            keys = keys + std::vector<keystep_t>{{SDLK_LSHIFT, 2000}, {SDLK_LSHIFT, 2000}};
        }
        RunOver(keys + Keys({ESC}), CP_ControlsMenu);
        EXPECT_EQ(joystickenabled, c.enabled);
        EXPECT_EQ(joypadenabled, c.pad);
        EXPECT_EQ(joystickport, c.port);
    }
}

TEST_F(OptionsTest, DetailSpeedsAndScreenSizeTakeTheirValues)
{
    struct
    {
        const char *name;
        std::vector<keystep_t> keys; // in the user options, from its first item
        int32_t *setting;
        int32_t before, after;
    } const cases[] = {
        {"medium detail", Keys({UP, UP, UP, ENTER, UP, ENTER, ESC, ESC}), &detaillevel, 2, 1},
        {"low detail", Keys({UP, UP, UP, ENTER, SDLK_l, ENTER, ESC, ESC}), &detaillevel, 2, 0},
        {"double click fastest",
         Keys({DOWN, DOWN, DOWN, DOWN, ENTER}) + std::vector<keystep_t>{{RIGHT, 2000}} +
             Keys({ENTER, ESC}),
         &doubleclickspeed, 20, 5},
        {"double click slowest",
         Keys({DOWN, DOWN, DOWN, DOWN, ENTER}) + std::vector<keystep_t>{{LEFT, 2000}} +
             Keys({ENTER, ESC}),
         &doubleclickspeed, 20, 50},
        {"double click one step faster", Keys({DOWN, DOWN, DOWN, DOWN, ENTER, RIGHT, ENTER, ESC}),
         &doubleclickspeed, 20, 17},
        {"menu flip slowest",
         Keys({DOWN, DOWN, DOWN, DOWN, DOWN, ENTER}) +
             std::vector<keystep_t>{{LEFT, 2000}, {LEFT, 2000}} + Keys({ENTER, ESC}),
         &menuflipspeed, 15, 50},
        {"screen size smaller", Keys({UP, ENTER, LEFT, ENTER, ESC}), &viewsize, 7, 6},
        {"screen size largest",
         Keys({UP, ENTER}) + std::vector<keystep_t>{{RIGHT, 2000}} + Keys({ENTER, ESC}), &viewsize,
         7, LARGESTVIEWSIZE},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.name);
        *c.setting = c.before;
        menuflipspeed = c.setting == &menuflipspeed ? c.before : 5;
        RunOver(Keys({SDLK_HOME}) + c.keys, CP_UserOptions);
        EXPECT_EQ(*c.setting, c.after);
    }
    menuflipspeed = 15;
}

TEST_F(OptionsTest, TheOptionsPageFlipsUnlessItIsTheFirstOfTheVisit)
{
    for (int32_t count : {0, 3})
    {
        SCOPED_TRACE(count);
        menupagecount = count;
        size_t flips = 0;
        Type(Keys({ESC}));
        const size_t before = Sounds().size();
        CP_OptionsMenu();
        for (size_t i = before; i < Sounds().size(); i++)
        {
            flips += Sounds()[i] == SND_MENUFLIP ? 1 : 0;
        }
        EXPECT_EQ(flips, count == 0 ? 0u : 1u);
        EXPECT_STREQ(menutitle, "Options");
        EXPECT_EQ(menupagecount, count + 1);
    }
}

TEST_F(OptionsTest, TheVolumeSlidersSetTheVolumes)
{
    musicvolume = 100;
    fxvolume = 300; // from a hand-edited file: the slider takes it in range
    RunOver(Keys({SDLK_m, ENTER, RIGHT, ENTER, SDLK_s, ENTER, LEFT, ENTER, ESC}), CP_OptionsMenu);
    EXPECT_EQ(musicvolume, 108);
    EXPECT_EQ(fxvolume, 246);
}

// The violence menu from its page: the items, then what the password pages ask.
struct ViolenceTest : OptionsTest
{
    void SetUp() override
    {
        OptionsTest::SetUp();
        gamestate.violence = 3;
        CP_StoreViolenceLock();
    }

    // Sets a password through the menu.
    void SetPassword(const char *password)
    {
        RunOver(Keys({SDLK_HOME, DOWN, ENTER}) + Typed(password) + Keys({ENTER}) + Typed(password) +
                    Keys({ENTER, ESC}),
                CP_ViolenceMenu);
    }

    // The level as start-up would read it back from the stored lock.
    int32_t StoredLevel()
    {
        int32_t level = gamestate.violence;
        UnscramblePassword();
        int32_t stored = gamestate.violence;
        gamestate.violence = level;
        return stored;
    }
};

TEST_F(ViolenceTest, APasswordIsStoredOnlyAsItsHash)
{
    SetPassword("gore12");
    EXPECT_EQ(violencepasswordset, 1);
    EXPECT_TRUE(CheckViolencePassword("gore12"));
    EXPECT_FALSE(CheckViolencePassword("Gore12"));
    char field[VIOLENCELOCKDIGITS + 1];
    FormatViolenceLockField(field, sizeof(field));
    // Neither the bytes nor their hexadecimal digits are in the stored field.
    EXPECT_EQ(std::string(field).find("676f72653132"), std::string::npos) << field;
    EXPECT_EQ(memmem(violencelockfield, sizeof(violencelockfield), "gore", 4), nullptr);
    // The item now reads CHANGE PASSWORD.
    RunOver(Keys({ESC}), CP_ViolenceMenu);
    TempDir dir;
    char old[4096];
    ASSERT_NE(getcwd(old, sizeof(old)), nullptr);
    ASSERT_EQ(chdir(dir.path.c_str()), 0);
    settingsread = 1;
    WriteAllSettings();
    const std::string config = ReadTextFile(dir.File("config.kor"));
    EXPECT_EQ(config.find("gore12"), std::string::npos);
    EXPECT_NE(config.find(field), std::string::npos);
    ASSERT_EQ(chdir(old), 0);
    settingsread = 0;
}

TEST_F(ViolenceTest, TheLevelChangesOnlyWithTheRightPassword)
{
    struct
    {
        const char *name;
        const char *password; // null: none set
        std::vector<keystep_t> typed;
        int32_t level;
    } const cases[] = {
        {"no password", nullptr, {}, 1},
        {"the right one", "blood", Typed("blood") + Keys({ENTER}), 1},
        // The message screen waits for a key.
        {"another case", "Blood", Typed("blood") + Keys({ENTER, SDLK_SPACE}), 3},
        {"a part of it", "blood", Typed("blo") + Keys({ENTER, SDLK_SPACE}), 3},
        {"cancelled", "blood", Typed("blood") + Keys({ESC}), 3},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.name);
        DefaultViolenceLockField();
        UnscramblePassword();
        if (c.password != nullptr)
        {
            SetViolencePassword(c.password);
        }
        gamestate.violence = 3;
        // SOME is the second level; the level page opens on the current one.
        std::vector<keystep_t> choose =
            c.level == 1 ? Keys({SDLK_HOME, DOWN, ENTER, ESC}) : std::vector<keystep_t>{};
        RunOver(Keys({SDLK_HOME, ENTER}) + c.typed + choose + Keys({ESC}), CP_ViolenceMenu);
        EXPECT_EQ(gamestate.violence, c.level);
        EXPECT_EQ(StoredLevel(), c.level);
        EXPECT_EQ(violencepasswordset, c.password != nullptr ? 1 : 0);
    }
}

namespace
{
void (*menutypist)() = nullptr;
uint32_t capsfrom = 0;
uint32_t quitat = 0;
int32_t levelatexit = -1;

// The typist's keys, then, once NONE is chosen, Caps Lock held and Q while it is; after the quit
// (which returns in a test) Esc leaves the menus.
void ChooseThenCapsLockQ()
{
    menutypist();
    const uint32_t now = fakeclock.sleeps;
    if (capsfrom == 0 && gamestate.violence == 0)
    {
        capsfrom = now + 100;
    }
    if (quitat != 0)
    {
        if (now == quitat + 10)
        {
            PushKey(SDLK_q, false);
            PushKey(SDLK_CAPSLOCK, false);
        }
        else if (now > quitat + 10 && (now - quitat) % 100 < 2)
        {
            PushKey(SDLK_ESCAPE, (now - quitat) % 100 == 0);
        }
    }
    else if (capsfrom != 0 && (now == capsfrom || now == capsfrom + 30))
    {
        PushKey(now == capsfrom ? SDLK_CAPSLOCK : SDLK_q, true);
    }
}

// What the settings written at the exit would hold: the level start-up reads back.
void RecordStoredLevelAtExit()
{
    if (quitat != 0)
    {
        return;
    }
    quitat = fakeclock.sleeps;
    const int32_t level = gamestate.violence;
    UnscramblePassword();
    levelatexit = gamestate.violence;
    gamestate.violence = level;
}
} // namespace

// Caps Lock + Q in the level page quits at once; the level chosen there is in what is written.
TEST_F(ViolenceTest, ALevelChosenIsKeptByAQuitInItsPage)
{
    const controlpanelcalls_t kept = controlpanelcalls;
    controlpanelcalls.exitprogram = RecordStoredLevelAtExit;
    levelatexit = -1;
    capsfrom = 0;
    quitat = 0;
    Type(Keys({SDLK_HOME, ENTER, SDLK_HOME, ENTER}));
    menutypist = fakeclock.onsleep;
    fakeclock.onsleep = ChooseThenCapsLockQ;
    CP_ViolenceMenu();
    fakeclock.onsleep = menutypist;
    controlpanelcalls = kept;
    ResetInputState();
    EXPECT_FALSE(typisthung);
    EXPECT_NE(quitat, 0u) << "Caps Lock + Q never quit";
    EXPECT_EQ(gamestate.violence, 0);
    EXPECT_EQ(levelatexit, 0) << "NONE, chosen before the quit";
}

TEST_F(ViolenceTest, WhileAGameRunsTheLevelStays)
{
    gameinprogress = 1;
    RunOver(Keys({SDLK_HOME, ENTER, SDLK_SPACE, ESC}), CP_ViolenceMenu);
    EXPECT_EQ(gamestate.violence, 3);
    gameinprogress = 0;
}

TEST_F(ViolenceTest, ChangingThePasswordAsksTheOldOneAndTheNewOneTwice)
{
    struct
    {
        const char *name;
        std::vector<keystep_t> keys; // after CHANGE PASSWORD is chosen
        const char *works;           // the password afterwards; null: none
    } const cases[] = {
        {"changed",
         Typed("old") + Keys({ENTER}) + Typed("new") + Keys({ENTER}) + Typed("new") + Keys({ENTER}),
         "new"},
        {"wrong old one", Typed("odl") + Keys({ENTER, SDLK_SPACE}), "old"},
        {"retyped differently, then cancelled",
         Typed("old") + Keys({ENTER}) + Typed("new") + Keys({ENTER}) + Typed("now") +
             Keys({ENTER, SDLK_SPACE, ESC}),
         "old"},
        {"cleared", Typed("old") + Keys({ENTER, ENTER, SDLK_y}), nullptr},
        {"not cleared, then cancelled", Typed("old") + Keys({ENTER, ENTER, SDLK_n, ESC}), "old"},
        {"twelve characters",
         Typed("old") + Keys({ENTER}) + Typed("abcdefghijklm") + Keys({ENTER}) +
             Typed("abcdefghijkl") + Keys({ENTER}),
         "abcdefghijkl"},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.name);
        SetViolencePassword("old");
        RunOver(Keys({SDLK_HOME, DOWN, ENTER}) + c.keys + Keys({ESC}), CP_ViolenceMenu);
        EXPECT_EQ(violencepasswordset, c.works != nullptr ? 1 : 0);
        if (c.works != nullptr)
        {
            EXPECT_TRUE(CheckViolencePassword(c.works));
        }
        EXPECT_EQ(StoredLevel(), 3);
    }
}

TEST_F(ViolenceTest, StartUpTakesTheStoredLevel)
{
    gamestate.violence = 1;
    CP_StoreViolenceLock();
    gamestate.violence = 3;
    InitViolencePassword();
    EXPECT_EQ(gamestate.violence, 1);
    EXPECT_EQ(violencepasswordset, 0);
    SetViolencePassword("x");
    InitViolencePassword();
    EXPECT_EQ(violencepasswordset, 1);
}
} // namespace
