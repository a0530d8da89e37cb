// The program itself as the program tests start it: on an ordinary day with its random seed
// pinned, and, with KORV_CLOCK_SPEED set, over a faster clock for the runs that wait on the
// clock: the same start-up, titles and attract loop, with every wait that many times shorter.
// With KORV_RESTORE_TICS set, a player at the keys restores slot 0 from the main menu (RESTORE
// GAME, then the first slot), plays that many tics unharmed and quits; a refused load ends the
// program with status 4, a restored game that leaves play before then with status 5.
#include <SDL.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "actors/kv_actor.h"
#include "app/kv_main.h"
#include "core/kv_clock.h"
#include "core/kv_gamestate.h"
#include "core/kv_in.h"
#include "frontend/kv_cp.h"
#include "frontend/kv_menu.h"
#include "frontend/kv_savegame.h"
#include "kv_scriptedkeys.h"
#include "play/kv_cheat.h"
#include "play/kv_playr.h"
#include "support/kv_testdate.h"
#include "world/kv_setup.h"

#if defined(__SANITIZE_ADDRESS__)
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libSDL_mixer-1.2.so\n";
}

extern "C" const char *__lsan_default_options()
{
    return "print_suppressions=0";
}
#endif

namespace
{
uint32_t speed = 1;

// The player who restores: one step at a time, each once the game shows what it answers.
enum restorestep_t
{
    RESTORE_NONE,
    RESTORE_MAINMENU, // waits for the main menu, then chooses RESTORE GAME
    RESTORE_SLOT,     // chooses the slot under the cursor, then waits for the load's answer
    RESTORE_PLAYING,
    RESTORE_DONE
};
restorestep_t restorestep = RESTORE_NONE;
constexpr int32_t RESTOREITEM = 2;
int32_t restoretics = 0;
int32_t restoredat = 0;
// The key the player holds, and the menu item a move down was pressed on.
SDLKey held = SDLK_UNKNOWN;
int32_t movedfrom = -1;
std::thread::id mainthread;

// Presses go by what the game shows, never by the time: on a busy machine a frame of the menu
// may last longer than any pause a player would leave between two keys.
bool Press(SDLKey key)
{
    if (held != SDLK_UNKNOWN || KeysPending() || GameHolds(key))
    {
        return false;
    }
    PushKey(key, true);
    held = key;
    return true;
}

// A held key is let go once the game has answered it: a move once the cursor has left its item,
// since the menus sample the keys and must see the arrow down and up again between two moves; a
// choice once the game has read it into its keys, since the menu waits for it to be let go. A
// press the game read and then cleared with its keys before it acted on it is pressed again.
void FollowHeldKey()
{
    if (held == SDLK_UNKNOWN || KeysPending())
    {
        return;
    }
    const bool answered = held == SDLK_DOWN ? menuposition != movedfrom : GameHolds(held);
    if (answered)
    {
        PushKey(held, false);
        held = SDLK_UNKNOWN;
    }
    else if (!GameHolds(held))
    {
        PushKey(held, true);
    }
}

void RestoreStep()
{
    if (restorestep == RESTORE_NONE || restorestep == RESTORE_DONE ||
        std::this_thread::get_id() != mainthread || SDL_WasInit(SDL_INIT_VIDEO) == 0)
    {
        return;
    }
    FollowHeldKey();
    switch (restorestep)
    {
    case RESTORE_MAINMENU:
        // Down to RESTORE GAME, the third item, one move at a time, then chosen with the menus'
        // first button until the load menu shows: a choice the menu cleared with its keys
        // before it acted on it is made again.
        if (menukind == MENU_LOAD)
        {
            restorestep = RESTORE_SLOT;
            break;
        }
        if (menukind != MENU_PLAIN || menupagecount == 0 || menuposition == movedfrom)
        {
            break;
        }
        if (menuposition != RESTOREITEM)
        {
            const int32_t from = menuposition;
            if (Press(SDLK_DOWN))
            {
                movedfrom = from;
            }
        }
        else
        {
            Press(SDLK_LCTRL);
        }
        break;
    case RESTORE_SLOT:
        if (savedgameproblem[0] != '\0')
        {
            printf("Restore refused: %s\n", savedgameproblem);
            fflush(stdout);
            _exit(4);
        }
        if (canquickload && RunState == RUN_PLAYING && localplayer != nullptr)
        {
            woundless = 1;
            restoredat = ReadGameClock();
            printf("Restored level %d, the player on %d,%d\n", static_cast<int>(gamestate.level),
                   localplayer->tilex, localplayer->tiley);
            fflush(stdout);
            restorestep = RESTORE_PLAYING;
        }
        // The slot under the cursor, chosen until its load begins.
        else if (menukind == MENU_LOAD && restoringgame == 0 && Press(SDLK_LCTRL))
        {
            // Unharmed from the first tic after the load: a game saved near death under fire
            // plays on.
            woundless = 1;
        }
        break;
    case RESTORE_PLAYING:
        if (RunState != RUN_PLAYING)
        {
            printf("The restored game left play: run state %d\n", static_cast<int>(RunState));
            fflush(stdout);
            _exit(5);
        }
        if (ReadGameClock() - restoredat >= restoretics)
        {
            printf("Played %d tics\n", static_cast<int>(restoretics));
            fflush(stdout);
            restorestep = RESTORE_DONE;
            raise(SIGTERM);
        }
        break;
    default:
        break;
    }
}

uint32_t FastClock()
{
    const uint32_t now = SDL_GetTicks() * speed;
    // The step reads the game clock itself.
    static bool stepping = false;
    if (!stepping)
    {
        stepping = true;
        RestoreStep();
        stepping = false;
    }
    return now;
}

void FastSleep(uint32_t ms)
{
    const uint32_t real = ms / speed;
    SDL_Delay(real > 0 ? real : 1);
}
} // namespace

int main(int argc, char **argv)
{
    // Line by line, as the program's own: a run stopped for hanging shows how far it came.
    setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
    const char *value = getenv("KORV_CLOCK_SPEED");
    if (value != nullptr && atoi(value) > 0)
    {
        speed = static_cast<uint32_t>(atoi(value));
    }
    const char *tics = getenv("KORV_RESTORE_TICS");
    if (tics != nullptr && atoi(tics) > 0)
    {
        restoretics = atoi(tics);
        restorestep = RESTORE_MAINMENU;
        mainthread = std::this_thread::get_id();
    }
    // Its screens, songs and random numbers are those of an ordinary day, as in the tests that
    // start it.
    PinOrdinaryDay();
    if (speed > 1 || restorestep != RESTORE_NONE)
    {
        // The clock counts from here.
        SDL_Init(SDL_INIT_NOPARACHUTE);
        SetClockSource(FastClock, FastSleep);
    }
    return SDL_main(argc, argv);
}
