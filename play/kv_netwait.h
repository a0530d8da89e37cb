#pragma once
// What the waits of the set-up and the clock sync say: each line printed on standard output and
// shown on the screen as a system message over a frame. The rules those lines tell of are
// kv_netsetup's and kv_clocksync's.
#include <cstdint>

// A frame with the lines, where the program draws one.
void DrawWaitFrame();
// The lines in place of every system line on the screen, aged from now: a wait draws no frames,
// and its time would take them away at the next.
void ShowLines(const char *const *lines, int32_t count);
// Standard output has the lines as one.
void PrintJoined(const char *const *lines, int32_t count);
void SayLines(const char *const *lines, int32_t count);
void Say(const char *line);
// A node that ends before play shows why a moment before its window closes.
void SayLastWords(const char *const *lines, int32_t count);

// A new wait of the set-up: nothing said in it yet.
void StartWaitWords();
// A calling node says where it calls from its first moment, and after a while without an answer
// what to check.
void ShowCalling();
void SayCallingUnanswered();
// The set-up's word on a seat that ended (first: "Set-up: player#n has left; the game starts
// without him"), followed by when the game starts, as the host's seats now stand.
void SayWithoutHim(const char *first);
// The host, and the master behind a standalone server, say how many players they wait for.
void SayPlayersAwaited();
// The last word on who left stays on the screen above the count that follows it.
void KeepEvent(const char *const *lines, int32_t count);
// A player says what the host's waiting acknowledgement tells: who has left, and how many the
// host still waits for, with the bound.
void SayHostWaiting(const uint8_t *states, int32_t seconds, bool firstword,
                    const uint8_t *statesbefore);
