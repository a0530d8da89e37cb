#pragma once
// The game server, packet recovery and the sync check.
#include <cstdint>

// The standalone server's loop.
void SetupGameServer();
void AdjustGameClock();
void CheckPlayerSync();
