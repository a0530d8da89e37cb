// One node of a network run on this machine: the game itself over a faster clock, its player
// driven by scripted keys, and the world's digest printed at a chosen world tic. The network
// run tests start several of these through scripts/netplay. A node of a game set to start in
// the menus (battle 0) goes through them as a player at the keys would, the master taking
// KORV_NODE_CHOOSE_MS of its clock before his first key; with KORV_NODE_GAMES above 1 the
// master ends each game but the last at world tic KORV_NODE_ENDTIC, and every node leaves the
// final score and goes through the menus again.
#include <SDL.h>
#include <cinttypes>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

#include "actors/kv_actor.h"
#include "actors/kv_states.h"
#include "app/kv_frameloop.h"
#include "app/kv_gamekeys.h"
#include "app/kv_main.h"
#include "core/kv_clock.h"
#include "core/kv_config.h"
#include "core/kv_gamestate.h"
#include "core/kv_in.h"
#include "core/kv_rand.h"
#include "frontend/kv_loadscreen.h"
#include "kv_gamerun.h"
#include "kv_scriptedkeys.h"
#include "play/kv_battle.h"
#include "play/kv_clocksync.h"
#include "play/kv_cmd.h"
#include "play/kv_control.h"
#include "play/kv_msg.h"
#include "play/kv_net.h"
#include "play/kv_netdrv.h"
#include "play/kv_netsetup.h"
#include "play/kv_playr.h"
#include "play/kv_server.h"
#include "support/kv_testdate.h"

#if defined(__SANITIZE_ADDRESS__)
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libSDL_mixer-1.2.so\n";
}
#endif

namespace
{
uint32_t speed = 3;
int32_t digesttic = 2000;
uint32_t lingerms = 3000;
int32_t worldtics = 0;
// Every world tic's digest, to find where two nodes part.
bool trace = false;
// At the first world tic: the game's clock, and the memory the node held.
uint32_t playstarted = 0;
int64_t memoryatstart = 0;
// The longest real time between two world tics in play: how long a busy machine held up this
// node or the lock-step, to weigh against the others' drop timer.
uint32_t lastticreal = 0;
uint32_t longestwait = 0;

int64_t PeakMemoryKB()
{
    struct rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<int64_t>(usage.ru_maxrss);
}
// One player quits at a world tic, moving as his script has him: "PLAYER:TIC", player numbers
// as the game counts them.
int32_t quitplayer = -1;
int32_t quittic = -1;
// One player stops himself at a world tic, "PLAYER:TIC", so that the fault a test makes on him or
// on another node lands at that moment of the game on every machine; the test continues him.
int32_t haltplayer = -1;
int32_t halttic = -1;
// Who has left, as this node's world knows it, so a test can tell that a quit reached the others.
bool saidleft[MAXPLAYERS] = {};
// Every so many world tics a node says where it is, for a test waiting on the game's progress.
constexpr int32_t MARKTICS = 50;

// The network's time-outs follow the clock: over the faster one from the start, a node still
// starting or loading on a busy machine would be taken for a lost one. So the clock keeps real
// time until every player is in play (a player has run his first second of world tics, a
// standalone server has built that second, past the network's start delay of 70 tics), runs
// SPEED times as fast while the game is played, and keeps real time again in the menus and the
// set-up between two games.
constexpr int32_t FASTFROMTIC = 35;
constexpr int32_t SERVERFASTFROMTIC = 70 + FASTFROMTIC;
// The clock counts on from its value at the last change of pace.
uint32_t pacesince = 0;
uint32_t pacebase = 0;
bool fast = false;

bool EveryoneInPlay()
{
    if (standaloneserver)
    {
        return serveractive && !servergameover &&
               serverupdatetime >= gamestarttime + SERVERFASTFROMTIC;
    }
    return RunState == RUN_PLAYING && worldtics >= FASTFROMTIC;
}

void MenuPlayerStep();
// The game's own call on each pump of the events, and whether one runs.
void (*gamepump)() = nullptr;
bool inpump = false;
void GuardedPump()
{
    inpump = true;
    gamepump();
    inpump = false;
}
// The world tic of the game that ended, and its digest, once per game.
void SayGameEnded();

uint32_t FastClock()
{
    const uint32_t now = SDL_GetTicks();
    if (pacesince == 0)
    {
        pacesince = pacebase = now;
    }
    const uint32_t clock = pacebase + (now - pacesince) * (fast ? speed : 1);
    if (fast != EveryoneInPlay())
    {
        fast = !fast;
        pacebase = clock;
        pacesince = now;
    }
    // The player at the keys looks at what the game shows whenever it reads the clock, but not
    // while the game reads the keys he pressed.
    static bool stepping = false;
    if (!stepping && !inpump)
    {
        stepping = true;
        MenuPlayerStep();
        stepping = false;
    }
    return clock;
}

void FastSleep(uint32_t ms)
{
    const uint32_t real = fast ? ms / speed : ms;
    SDL_Delay(real > 0 ? real : 1);
}

int32_t Setting(const char *name, int32_t fallback)
{
    const char *value = getenv(name);
    return value != nullptr ? atoi(value) : fallback;
}

// Keys a wandering, shooting player would hold, a new choice every 20 tics; the same node
// makes the same choices in every run.
void HoldScriptedKeys()
{
    const int32_t moves[] = {bt_forward, bt_backward, bt_left, bt_right, bt_fire, bt_use};
    for (int32_t button : moves)
    {
        const int32_t scan = buttonscan[button];
        if (scan > 0 && scan < NUMKEYS)
        {
            keystate[scan] = eventkeystate[scan] = 0;
        }
    }
    uint32_t roll = static_cast<uint32_t>(consoleplayer + 1) * 2654435761u ^
                    static_cast<uint32_t>(worldtics / 20) * 40503u;
    roll ^= roll >> 13;
    roll *= 0x5bd1e995u;
    roll ^= roll >> 15;
    const bool held[] = {(roll & 3) != 0,       (roll & 3) == 0,     (roll & 0x30) == 0x10,
                         (roll & 0x30) == 0x20, (roll & 0x300) != 0, (roll & 0x7000) == 0};
    for (size_t i = 0; i < sizeof(moves) / sizeof(moves[0]); i++)
    {
        const int32_t scan = buttonscan[moves[i]];
        if (held[i] && scan > 0 && scan < NUMKEYS)
        {
            keystate[scan] = eventkeystate[scan] = 1;
        }
    }
}

bool menupath = false;
// The menu path: games to play, those played so far, how long the master takes before his first
// key in the menus of each, and the world tic at which he ends each game but the last.
int32_t games = 1;
int32_t gamesplayed = 0;
uint32_t choosems = 0;
int32_t endtic = 300;
std::thread::id mainthread;
// The key the player at the keys holds; when the master's menus of this game first showed.
SDLKey held = SDLK_UNKNOWN;
uint32_t menushownat = 0;

// Presses go by what the game shows, never by the time: each once the last was let go.
void Press(SDLKey key)
{
    if (held == SDLK_UNKNOWN && !KeysPending() && !GameHolds(key))
    {
        PushKey(key, true);
        held = key;
    }
}

// A held key is let go once the game has read it into its keys; one the game cleared with its
// keys before it read it is pressed again.
void FollowHeldKey()
{
    if (held == SDLK_UNKNOWN || KeysPending())
    {
        return;
    }
    if (GameHolds(held))
    {
        PushKey(held, false);
        held = SDLK_UNKNOWN;
    }
    else
    {
        PushKey(held, true);
    }
}

// Every choice of the battle menus is the one under the cursor: FRAYLINK GAME, the mode, PLAY
// GAME, the level, the code name, the character and the colour, each taken with Enter. The
// final score is left with Esc, and the master ends a game with Esc and Y.
// KORV_NODE_LEAVE=PLAYER:HOW: that player leaves before play once the game shows him where he
// is, as a player at the keys or the system would: esc-sync presses Esc once the clock sync has
// begun for him, term-wait and term-sync send him SIGTERM in the set-up's wait and in the sync.
int32_t leaveplayer = -1;
char leavehow[16] = {};
bool leaving = false;

// The machine's steady clock, which every node of the run shares: how long after a node left the
// host went on is measured across the two.
uint64_t SharedClockMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000 + static_cast<uint64_t>(now.tv_nsec) / 1000000;
}

bool SystemLineShown(const char *start)
{
    for (int32_t line = 0; line < messagesshown; line++)
    {
        const messageslot_t &m = messageslots[messageorder[line]];
        if (m.active && m.text != nullptr && m.type == MSG_SYSTEM &&
            strncmp(m.text, start, strlen(start)) == 0)
        {
            return true;
        }
    }
    return false;
}

void LeaveStep()
{
    // The host has gone on without him once its command clock runs: the first tic follows by
    // the network's fixed start delay.
    static bool wenton = false;
    if (controlsstarted && !wenton && !standaloneserver)
    {
        wenton = true;
        printf("went on at shared ms %" PRIu64 "\n", SharedClockMs());
    }
    if (!messagesystemstarted || controlsstarted || standaloneserver)
    {
        return;
    }
    if (consoleplayer != leaveplayer || !networkgame)
    {
        return;
    }
    const bool insync = SystemLineShown("Server is synchronizing your system");
    const bool inwait = SystemLineShown("Set-up: in the game.");
    if (strcmp(leavehow, "esc-sync") == 0 && insync)
    {
        if (!leaving)
        {
            leaving = true;
            printf("pressing Esc in the clock sync at shared ms %" PRIu64 "\n", SharedClockMs());
            fflush(stdout);
        }
        Press(SDLK_ESCAPE);
    }
    else if (!leaving && ((strcmp(leavehow, "term-wait") == 0 && inwait) ||
                          (strcmp(leavehow, "term-sync") == 0 && insync)))
    {
        leaving = true;
        printf("sent SIGTERM in the %s at shared ms %" PRIu64 "\n",
               inwait ? "set-up's wait" : "clock sync", SharedClockMs());
        fflush(stdout);
        raise(SIGTERM);
    }
}

void MenuPlayerStep()
{
    if (std::this_thread::get_id() != mainthread || SDL_WasInit(SDL_INIT_VIDEO) == 0)
    {
        return;
    }
    if (leaveplayer >= 0)
    {
        FollowHeldKey();
        LeaveStep();
    }
    // The game goes through the menus when its network settings start no battle.
    const netconfig_t *config = NET_RunningConfig();
    menupath = config != nullptr && config->battle == 0 && !standaloneserver;
    if (!menupath)
    {
        return;
    }
    if (pumpcall != GuardedPump && pumpcall != nullptr)
    {
        gamepump = pumpcall;
        pumpcall = GuardedPump;
    }
    FollowHeldKey();
    const bool master = consoleplayer == 0;
    if (RunState != RUN_TITLES)
    {
        menushownat = 0;
    }
    switch (RunState)
    {
    case RUN_TITLES:
        if (menushownat == 0)
        {
            menushownat = ReadMilliseconds();
            printf("in the menus for game %" PRId32 "\n", gamesplayed + 1);
        }
        if (!master || ReadMilliseconds() - menushownat >= choosems)
        {
            Press(SDLK_RETURN);
        }
        break;
    case RUN_BATTLE_DONE:
        SayGameEnded();
        Press(SDLK_ESCAPE);
        break;
    case RUN_PLAYING:
        if (master && gamesplayed + 1 < games && worldtics >= endtic && controlsstarted)
        {
            Press(endgameprompt ? SDLK_y : SDLK_ESCAPE);
        }
        break;
    default:
        break;
    }
}

void SayGameEnded()
{
    if (worldtics == 0)
    {
        return;
    }
    gamesplayed++;
    printf("game %" PRId32 " ended at world tic %" PRId32 " player %" PRId32 ": %016" PRIx64 "\n",
           gamesplayed, worldtics, consoleplayer, WorldStateDigest());
    fflush(stdout);
    worldtics = 0;
}

// Nobody is at the keyboard to start the battle. Every node plays on to the digest tic: with
// many players a point goal would end the battle first, and its nodes would sit in the menus.
void StartAtOnce()
{
    gamestate.battleoptions[BO_POINTGOAL] = 0;
    goalendsbattle = 0;
}

// At the digest tic: the digest, then a few seconds of answering the others' requests, so a
// node a little behind still gets every command it asks for, then the end.

void AfterWorldTic()
{
    worldtics++;
    if (RunState == RUN_BATTLE_DONE)
    {
        SayGameEnded();
        return;
    }
    const uint32_t real = SDL_GetTicks();
    if (worldtics == 1)
    {
        playstarted = FastClock();
        memoryatstart = PeakMemoryKB();
    }
    else if (real - lastticreal > longestwait)
    {
        longestwait = real - lastticreal;
    }
    lastticreal = real;
    HoldScriptedKeys();
    for (int32_t p = 0; p < MAXPLAYERS; p++)
    {
        if (playerstatus[p] == PLAYER_LEFT && !saidleft[p])
        {
            saidleft[p] = true;
            printf("player#%" PRId32 " left at world tic %" PRId32 "%s\n", p, worldtics,
                   p < MAXBATTLETEAMS && seatplayed[p] == SEAT_NEVER_JOINED ? ", never joined"
                                                                            : "");
        }
    }
    if (worldtics % MARKTICS == 0)
    {
        printf("at world tic %" PRId32 "\n", worldtics);
    }
    if (!standaloneserver && consoleplayer == haltplayer && worldtics == halttic)
    {
        printf("halted at world tic %" PRId32 "\n", worldtics);
        fflush(stdout);
        raise(SIGSTOP);
        lastticreal = SDL_GetTicks();
    }
    if (consoleplayer == quitplayer && worldtics == quittic)
    {
        printf("quitting at world tic %" PRId32 "\n", worldtics);
        fflush(stdout);
        AddQuitCommand();
    }
    if (trace)
    {
        printf("tic %" PRId32 " oldpolltime %" PRId32 " random %" PRId32 " from %" PRId32
               ": %016" PRIx64 "\n",
               worldtics, oldpolltime, static_cast<int32_t>(gamerandomindex), gamestate.randomindex,
               WorldStateDigest());
        for (const actor_t *a = actorlisthead; a != nullptr; a = a->next)
        {
            printf("  actor %d x %" PRId32 " y %" PRId32 " z %" PRId32 " angle %" PRId32
                   " slot %" PRId32 " flags %" PRIx32 "\n",
                   static_cast<int32_t>(a->obclass), a->x, a->y, a->z,
                   static_cast<int32_t>(a->angle), a->state != nullptr ? a->state->slot : -1,
                   static_cast<uint32_t>(a->flags));
        }
    }
    if (worldtics < digesttic || gamesplayed + 1 < games)
    {
        return;
    }
    printf("world digest tic %" PRId32 " player %" PRId32 ": %016" PRIx64 "\n", worldtics,
           consoleplayer, WorldStateDigest());
    // The share of the normal 35 tics a second (of the faster clock's), in tenths of a percent.
    const int64_t ms = static_cast<int64_t>(FastClock() - playstarted);
    const int64_t permille = ms > 0 ? int64_t{worldtics - 1} * 1000 * 1000 / (ms * 35) : 0;
    printf("tic rate %" PRId64 ".%" PRId64 " %% of 35 a second\n", permille / 10, permille % 10);
    printf("memory grew %" PRId64 " KB in play\n", PeakMemoryKB() - memoryatstart);
    printf("longest real wait between world tics %" PRIu32 " ms\n", longestwait);
    // The faults this node made, and what the datagrams it took met: the others' faults.
    const netfaultsmade_t made = NET_FaultsMade();
    printf("network faults made %" PRId32 ": %" PRId32 " dropped, %" PRId32 " doubled, %" PRId32
           " held back, %" PRId32 " damaged\n",
           made.dropped + made.doubled + made.held + made.damaged, made.dropped, made.doubled,
           made.held, made.damaged);
    const netmet_t met = NET_DatagramsMet();
    printf("network datagrams met: %" PRIu32 " refused as damaged, %" PRIu32
           " that brought nothing new, %" PRIu32 " packets taken from the copies of a later one\n",
           met.damaged, met.repeats, met.recovered);
    fflush(stdout);
    const uint32_t until = SDL_GetTicks() + lingerms;
    while (SDL_GetTicks() < until)
    {
        UpdateClientControls();
        IdleBetweenPolls();
    }
    _exit(0);
}

bool PlayerAtTic(const char *name, int32_t *player, int32_t *tic)
{
    const char *value = getenv(name);
    if (value == nullptr || sscanf(value, "%" SCNd32 ":%" SCNd32, player, tic) != 2)
    {
        *player = *tic = -1;
        return false;
    }
    return true;
}
} // namespace

int main(int argc, char **argv)
{
    // Line by line into the output file, so a node killed or timed out shows how far it got.
    setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
    speed = static_cast<uint32_t>(Setting("KORV_NODE_SPEED", 3));
    speed = speed < 1 ? 1 : speed;
    digesttic = Setting("KORV_NODE_TICS", 2000);
    lingerms = static_cast<uint32_t>(Setting("KORV_NODE_LINGER_MS", 3000));
    // A server drops a player it has not heard from for two thirds of the network's time-out of
    // the game's clock, which the faster clock brings sooner in real time. A busy machine holds
    // a node up now and then, and a node lingers after its digest for the others a little
    // behind: a drop within twice the linger would take a node that is only slow for a lost one.
    const uint32_t dropms = NETTIMEOUTMS * 2 / 3 / speed;
    if (dropms < 2 * lingerms)
    {
        fprintf(stderr,
                "korvnetnode: over KORV_NODE_SPEED=%" PRIu32 " a silent player is dropped after "
                "%" PRIu32 " ms of real time, less than twice the linger of %" PRIu32 " ms\n",
                speed, dropms, lingerms);
        return 2;
    }
    trace = getenv("KORV_NODE_TRACE") != nullptr;
    PlayerAtTic("KORV_NODE_QUIT", &quitplayer, &quittic);
    PlayerAtTic("KORV_NODE_HALT", &haltplayer, &halttic);
    const char *leave = getenv("KORV_NODE_LEAVE");
    if (leave == nullptr || sscanf(leave, "%" SCNd32 ":%15s", &leaveplayer, leavehow) != 2)
    {
        leaveplayer = -1;
    }
    games = Setting("KORV_NODE_GAMES", 1);
    choosems = static_cast<uint32_t>(Setting("KORV_NODE_CHOOSE_MS", 0));
    endtic = Setting("KORV_NODE_ENDTIC", 300);
    mainthread = std::this_thread::get_id();
    // The nodes of a run share this machine with each other and with other tests: drawing
    // threads that spin for the next pass would starve them, and one thread draws the same page.
    setenv("KORV_RENDER_THREADS", "1", 0);
    // What it draws and plays is an ordinary day's, as in every test.
    PinOrdinaryDay();
    SDL_Init(SDL_INIT_NOPARACHUTE);
    SetClockSource(FastClock, FastSleep);

    afterworldtic = AfterWorldTic;
    battlestartwait = StartAtOnce;
    return SDL_main(argc, argv);
}
