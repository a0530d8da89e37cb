// Functions and data of this subsystem that other modules already use, until their modules
// are built.
#include "core/kv_launch.h"
#include "frontend/kv_score.h"
#include "frontend/kv_tally.h"

void RestoreLicenceDocument()
{
}

void RunLevelTally(int32_t)
{
}

void EnterHighScore(int32_t, int32_t, int32_t)
{
}

void ShowBattleStats(int32_t)
{
}
