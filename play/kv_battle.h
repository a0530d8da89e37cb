#pragma once
// Battle-mode rules and scoring.
#include <cstdint>

extern uint8_t battleactive;

// Fall acceleration of the world; 30000 unless a battle option sets it.
extern int32_t gravity;

struct battleoptions_t;

void PutBattleOptions(const battleoptions_t *options);
void ClearBattleSession();
void ConvertPowerTimesToTics();
void StartBattleSession(int32_t mode, int32_t players);
// 0 go on, 1 the battle is over, 2 a new Hunter round began, 3 over as well.
int32_t ReportBattleEvent(int32_t event, int32_t player);
