#pragma once
// The clock sync before each level of a network or modem game: every node's game clock is set to
// the master's (the server of a network game, player 0 of a modem game), and every node agrees
// on the tic the level starts.
#include <cstdint>

// The common start tic agreed by ComSetTime.
extern int32_t gamestarttime;
// The round trip to the master in tics, as the last clock sync measured it on the slave.
extern int32_t syncroundtrip;

// Synchronises the clock of one node pair: the master with player, a slave with the master.
void SyncTime(int32_t player);
// Synchronises every node and agrees gamestarttime.
void ComSetTime();
// While the clock sync runs, the first command tic of the game once it has agreed the start;
// -1 before then and outside the sync.
int32_t AgreedFirstTic();
