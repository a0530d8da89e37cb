// What the waits of the set-up and the clock sync say, on standard output and on the screen.
#include "play/kv_netwait.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "core/kv_clock.h"
#include "core/kv_config.h"
#include "core/kv_gamestate.h"
#include "core/kv_in.h"
#include "core/kv_util.h"
#include "play/kv_cmd.h"
#include "play/kv_msg.h"
#include "play/kv_net.h"
#include "play/kv_netsetup.h"
#include "play/kv_playr.h"

namespace
{
// How long a node that ends before play shows why before it ends.
constexpr int32_t LASTWORDTICS = 105;

// What this wait has said so far.
struct waitwords_t
{
    // A calling node that has heard nothing from the host says so once, after a while; where
    // it calls it says from the start.
    bool callingsaid;
    bool callingshown;
    // How many players the host says it still waits for, from the start and whenever that
    // changes; -1 before its first line.
    int32_t waitingsaid;
    // The bound the screen shows with the count, counted down on it each second (standard
    // output has each count once).
    int32_t secondsshown;
    // The set-up's last word on who left stays on the screen above the count that follows it.
    char eventlines[2][160];
    int32_t eventcount;
};
waitwords_t words = {false, false, -1, -1, {}, 0};

// The count's lines under the last event: printed when said, shown whenever they change.
void ShowCount(const char *const *lines, int32_t count, bool print)
{
    if (print)
    {
        PrintJoined(lines, count);
    }
    const char *shown[6];
    int32_t n = 0;
    for (int32_t i = 0; i < words.eventcount; i++)
    {
        shown[n++] = words.eventlines[i];
    }
    for (int32_t i = 0; i < count && n < 6; i++)
    {
        shown[n++] = lines[i];
    }
    ShowLines(shown, n);
}
} // namespace

void DrawWaitFrame()
{
    if (commandcalls.drawframe != nullptr)
    {
        commandcalls.drawframe();
    }
}

void ShowLines(const char *const *lines, int32_t count)
{
    if (!messagesystemstarted)
    {
        return;
    }
    DeleteMessagesOfType(MSG_SYSTEM);
    for (int32_t i = 0; i < count; i++)
    {
        AddMessageLine(lines[i], MSG_SYSTEM);
    }
    ResetMessageClock();
    DrawWaitFrame();
}

void PrintJoined(const char *const *lines, int32_t count)
{
    char joined[512] = {};
    for (int32_t i = 0; i < count; i++)
    {
        UL_AppendString(joined, i > 0 ? " " : "");
        UL_AppendString(joined, lines[i]);
    }
    printf("%s\n", joined);
    fflush(stdout);
}

void SayLines(const char *const *lines, int32_t count)
{
    PrintJoined(lines, count);
    ShowLines(lines, count);
}

void Say(const char *line)
{
    SayLines(&line, 1);
}

void SayLastWords(const char *const *lines, int32_t count)
{
    if (!messagesystemstarted)
    {
        return;
    }
    ShowLines(lines, count);
    for (const int32_t until = ReadGameClock() + LASTWORDTICS; ReadGameClock() < until;)
    {
        DrawWaitFrame();
        IdleInNetWait();
    }
}

void StartWaitWords()
{
    words.callingsaid = false;
    words.callingshown = false;
    words.waitingsaid = -1;
    words.secondsshown = -1;
    words.eventcount = 0;
}

void ShowCalling()
{
    const char *where = Calling();
    if (words.callingshown || words.callingsaid || where == nullptr)
    {
        return;
    }
    words.callingshown = true;
    char line[256];
    UL_FormatString(line, sizeof(line), "Set-up: calling the host at %s.", where);
    Say(line);
}

void SayCallingUnanswered()
{
    const char *where = Calling();
    if (words.callingsaid || where == nullptr || !NodeSilentFor(servernode, CALLINGSAYMS))
    {
        return;
    }
    words.callingsaid = true;
    // A host name may be long: the line keeps it, its port and the end of the sentence whole.
    char first[256];
    UL_FormatString(first, sizeof(first), "Network: no answer yet from the host at %s.", where);
    const char *const lines[] = {first, CHECKCALL};
    SayLines(lines, 2);
}

void KeepEvent(const char *const *lines, int32_t count)
{
    words.eventcount = count < 2 ? count : 2;
    for (int32_t i = 0; i < words.eventcount; i++)
    {
        UL_CopyString(words.eventlines[i], sizeof(words.eventlines[i]), lines[i]);
    }
}

void SayWithoutHim(const char *first)
{
    uint8_t states[MAXPLAYERS];
    HostSeatStates(states);
    const int32_t awaited = SeatsAwaited(states);
    char line[160];
    if (awaited == 0)
    {
        UL_FormatString(line, sizeof(line), "%s, now.", first);
        Say(line);
        const char *const event[] = {line};
        KeepEvent(event, 1);
        words.waitingsaid = awaited;
        return;
    }
    // The ones silent as long go on the same turn: the bound is a second at least.
    const int32_t bound = BoundSeconds();
    const int32_t seconds = bound > 1 ? bound : 1;
    char next[120];
    UL_FormatString(line, sizeof(line), "%s,", first);
    UL_FormatString(next, sizeof(next),
                    "once %" PRId32 " more player%s joined or been given up on, within %" PRId32
                    " second%s.",
                    awaited, awaited == 1 ? " has" : "s have", seconds, seconds == 1 ? "" : "s");
    const char *const lines[] = {line, next};
    SayLines(lines, 2);
    KeepEvent(lines, 2);
    words.waitingsaid = awaited;
}

void SayPlayersAwaited()
{
    if (!isserver && !ModemGame() && !(networkgame && consoleplayer == 0))
    {
        return;
    }
    uint8_t states[MAXPLAYERS];
    HostSeatStates(states);
    // Before the master has fixed the game a standalone server waits for him alone.
    const int32_t master = standaloneserver && states[0] != SEAT_IN ? states[0] : 0;
    const int32_t awaited = master != 0 ? 0 : SeatsAwaited(states);
    const int32_t choosing = master != 0 ? 0 : SeatsIn(states, SEAT_CHOOSING);
    const int32_t said = awaited | choosing << 4 | master << 8;
    if (said == 0)
    {
        if (words.waitingsaid > 0)
        {
            words.waitingsaid = 0;
            Say("Set-up: no player is awaited any more: the game starts in a moment.");
        }
        return;
    }
    const int32_t seconds = awaited > 0 ? BoundSeconds() : 0;
    if (said == words.waitingsaid && seconds == words.secondsshown)
    {
        return;
    }
    const bool news = said != words.waitingsaid;
    words.waitingsaid = said;
    words.secondsshown = seconds;
    if (master == SEAT_AWAITED)
    {
        const char *const lines[] = {
            "Set-up: waiting for the game's master (player#1) to call the server."};
        ShowCount(lines, 1, news);
        return;
    }
    if (master != 0)
    {
        const char *const lines[] = {"Set-up: the game's master (player#1) is choosing the game;",
                                     "the server waits for him."};
        ShowCount(lines, 2, news);
        return;
    }
    char first[120];
    char more[80];
    UL_FormatString(more, sizeof(more), "and for %" PRId32 " still choosing in the menus.",
                    choosing);
    if (awaited == 0)
    {
        UL_FormatString(first, sizeof(first),
                        "Set-up: waiting for %" PRId32 " player%s still choosing in the menus.",
                        choosing, choosing == 1 ? "" : "s");
        const char *const lines[] = {first};
        ShowCount(lines, 1, news);
        return;
    }
    UL_FormatString(first, sizeof(first),
                    "Set-up: waiting for %" PRId32 " player%s to join, %" PRId32
                    " seconds at most.",
                    awaited, awaited == 1 ? "" : "s", seconds);
    // Behind a standalone server the players call the server, which gives up on them.
    const bool behind = !isserver && !ModemGame();
    const char *lines[4] = {first};
    int32_t count = 1;
    if (choosing > 0)
    {
        lines[count++] = more;
    }
    lines[count++] = behind ? "Each calls the server at its address and port,"
                            : "Each calls this host at its address and port,";
    lines[count++] =
        behind ? "with the same key as this player." : "with the same key as this host.";
    ShowCount(lines, count, news);
}

namespace
{
// What the host's seats tell a player, as one number: a change of it is news.
int32_t HostWaitsFor(const uint8_t *states)
{
    if (states[0] == SEAT_AWAITED || states[0] == SEAT_CHOOSING)
    {
        return states[0] << 8;
    }
    return SeatsAwaited(states) | SeatsIn(states, SEAT_CHOOSING) << 4;
}
} // namespace

void SayHostWaiting(const uint8_t *states, int32_t seconds, bool firstword,
                    const uint8_t *statesbefore)
{
    const int32_t said = HostWaitsFor(states);
    bool changed = firstword || said != HostWaitsFor(statesbefore);
    for (int32_t p = 0; p < numplayers; p++)
    {
        const bool out = states[p] == SEAT_LEFT || states[p] == SEAT_GIVENUP;
        if (p == consoleplayer || !out || (!firstword && statesbefore[p] == states[p]))
        {
            continue;
        }
        char line[96];
        UL_FormatString(line, sizeof(line),
                        states[p] == SEAT_LEFT ? "Set-up: player#%" PRId32
                                                 " has left; the game starts without him."
                                               : "Set-up: player#%" PRId32
                                                 " does not answer; the game starts without him.",
                        p + 1);
        Say(line);
        const char *const event[] = {line};
        KeepEvent(event, 1);
        changed = true;
    }
    const int32_t awaited = said & 15;
    const int32_t choosing = (said >> 4) & 15;
    if (!changed && (awaited == 0 || seconds == words.secondsshown))
    {
        return;
    }
    words.secondsshown = seconds;
    char first[96];
    char second[96];
    char third[96] = {};
    if (states[0] == SEAT_AWAITED)
    {
        UL_FormatString(first, sizeof(first), "Set-up: in the game. The host waits for the game's");
        UL_FormatString(second, sizeof(second), "master (player#1) to call it.");
    }
    else if (states[0] == SEAT_CHOOSING)
    {
        UL_FormatString(first, sizeof(first), "Set-up: in the game. The game's master is still");
        UL_FormatString(second, sizeof(second), "choosing the game; the host waits for him.");
    }
    else if (awaited > 0)
    {
        UL_FormatString(first, sizeof(first), "Set-up: in the game. The host waits for %" PRId32,
                        awaited);
        UL_FormatString(second, sizeof(second),
                        "more player%s to join, %" PRId32 " seconds at most.",
                        awaited == 1 ? "" : "s", seconds);
        if (choosing > 0)
        {
            UL_FormatString(third, sizeof(third),
                            "and for %" PRId32 " still choosing in the menus.", choosing);
        }
    }
    else if (choosing > 0)
    {
        UL_FormatString(first, sizeof(first), "Set-up: in the game. The host waits for %" PRId32,
                        choosing);
        UL_FormatString(second, sizeof(second), "player%s still choosing in the menus.",
                        choosing == 1 ? "" : "s");
    }
    else
    {
        UL_FormatString(first, sizeof(first),
                        "Set-up: in the game. The host waits for nobody more:");
        UL_FormatString(second, sizeof(second), "the game starts in a moment.");
    }
    const char *const lines[] = {first, second, third};
    // Where only the bound has moved, the screen counts it down.
    ShowCount(lines, third[0] != 0 ? 3 : 2, changed);
}
