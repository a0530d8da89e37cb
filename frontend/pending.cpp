// Functions and data of this subsystem that other modules already use, until their modules
// are built.
#include "core/kv_launch.h"
#include "frontend/kv_battlemenu.h"
#include "frontend/kv_loadscreen.h"
#include "frontend/kv_score.h"
#include "frontend/kv_tally.h"
#include "frontend/kv_endgame.h"
#include "frontend/kv_titles.h"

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

void PublisherTitle()
{
}

void HeadTitle()
{
}

void ScrollingCredits()
{
}

void ShowStoryPage()
{
}

void ShowStoryCaption(int32_t, const char *, int32_t, const char *)
{
}

void PlayEndGameSequence()
{
}
