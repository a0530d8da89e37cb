// Functions and data of this subsystem that other modules already use, until their modules
// are built.
#include "core/kv_launch.h"
#include "frontend/kv_battlemenu.h"
#include "frontend/kv_loadscreen.h"

void RestoreLicenceDocument()
{
}

bool CP_BattleModesMenu()
{
    return false;
}

void CP_BattleGameSetup()
{
}

void CP_WarnCaptureTeams()
{
}

void CP_WarnTeamCount()
{
}

#include "frontend/kv_cine.h"
#include "frontend/kv_cp.h"
#include "frontend/kv_death.h"
#include "frontend/kv_endgame.h"
#include "frontend/kv_options.h"
#include "frontend/kv_titles.h"

uint8_t gameinprogress = 0;

uint8_t canquickload = 0;

int32_t quicksaveslot = -1;

int32_t CP_ChoosePlayer()
{
    return 0;
}

void CP_EndGameReset()
{
}

void CP_OptionsMenu()
{
}

void CP_MainMenu()
{
}

void CP_ControlPanel(int32_t)
{
}

void CP_EnterControlPanel()
{
}

void CP_LeaveControlPanel()
{
}

int32_t CP_LevelSelectionMenu()
{
    return -1;
}

bool CP_IsPanelKey(int32_t)
{
    return false;
}

void CP_SetViewScoresItem()
{
}

void CP_SetEndGameItem()
{
}

void CP_AllocSaveThumbnail()
{
}

void CP_FreeSaveThumbnail()
{
}

int32_t CP_LoadGame(int32_t, int32_t)
{
    return 0;
}

void CP_SaveSlotDeleted(int32_t, int32_t)
{
}

void CP_QuickSave()
{
}

void CP_UndoQuickSave()
{
}

void InitViolencePassword()
{
}

void RunPlayerDeath()
{
}

void PlayCinematic(const char *, bool)
{
}

void PublisherTitle()
{
}

void HeadTitle()
{
}

void EndScreenEffects()
{
}

void ZoomInView()
{
}

void FreeRotateView()
{
}

void StartScreenSaver()
{
}

void StepScreenSaver()
{
}

void StopScreenSaver()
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

void RotateZoomEffect(int32_t, int32_t, int32_t, int32_t, int32_t)
{
}

void CP_DrawBattleOptionsSummary(bool, int32_t, int32_t)
{
}
