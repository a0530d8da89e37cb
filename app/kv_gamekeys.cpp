/*
 * Turns key presses into actions once per pass of the frame loop: cheats, view size, detail,
 * saving, gamma, volume and screenshots, plus messages and the end-of-game prompt in battles.
 * PollGameKeys runs first, and PollBattleKeys follows later in the same pass while a battle is
 * active. They share endgameprompt: the second opens and closes it, and while it is set the first
 * leaves most keys alone. keystate tells what is down now and lastkeycode what came last; many
 * handlers clear the one they used so that a press acts once.
 */
#include "app/kv_gamekeys.h"
#include "app/kv_gameloop.h"

#include <cinttypes>
#include <cstring>

#include "actors/kv_effect.h"
#include "app/kv_main.h"
#include "core/kv_in.h"
#include "core/kv_pal.h"
#include "core/kv_vid.h"
#include "frontend/kv_cp.h"
#include "frontend/kv_score.h"
#include "frontend/kv_shot.h"
#include "play/kv_battle.h"
#include "play/kv_chat.h"
#include "play/kv_cheat.h"
#include "play/kv_cmd.h"
#include "play/kv_control.h"
#include "play/kv_demo.h"
#include "play/kv_msg.h"
#include "play/kv_playr.h"
#include "play/kv_sound.h"
#include "view/kv_automap.h"
#include "view/kv_frame.h"
#include "view/kv_hud.h"
#include "view/kv_viewtab.h"

uint8_t endgameprompt = 0;
// Stays 1 while the autorun button is down, so holding it flips the setting once and not every
// frame.
int8_t autorunlatch = 0;

namespace
{
// The deadline of the battle end-of-game prompt, and whether it was answered with Y.
int32_t endgamedeadline = 0;

bool KeyHeld(int32_t scancode)
{
    // The range test comes first, so a code outside the table, such as a negative one from
    // buttonscan, reads as not held.
    return scancode >= 0 && scancode < NUMKEYS && keystate[scancode] != 0;
}

bool CanEndForEveryone()
{
    // Picks both the wording of the prompt and the command a Y sends, so the two agree.
    return consoleplayer == 0 || !networkmode;
}

void StartTyping(bool directed)
{
    typingmessage = 1;
    typingdirected = directed ? 1 : 0;
    choosingrecipient = 0;
    typedridicule = -1;
    // 255 addresses everyone, as in SendRidiculeKey; a directed message starts at player 0.
    typedrecipient = directed ? 0 : 255;
    typedline = AddMessage("_", MSG_TYPED);
    // The line already holds the underscore, so its length starts at 1.
    typedlength = 1;
    DeleteMessagesOfType(MSG_MACRO);
}

void AddValueMessage(const char *text, int32_t value)
{
    char line[64];
    UL_FormatString(line, sizeof(line), "%s%" PRId32, text, value);
    AddMessage(line, MSG_SYSTEM);
}
} // namespace

void PollGameKeys()
{
    if (demoplayback)
    {
        // The tic loops skip PollControls during a demo, so the key queue is emptied here instead.
        IN_DrainKeyQueue();
    }
    if (!battleactive)
    {
        ScanCheatEntries();
        if (KeyHeld(sc_CapsLock) && cheatsenabled)
        {
            CheatKeyHook();
        }
    }
    if (localplayerstate->buttonstate[bt_autorun])
    {
        if (!autorunlatch)
        {
            autorunlatch = 1;
            gamestate.autorun = !gamestate.autorun;
            AddMessage(gamestate.autorun ? "AutoRun is \\cON" : "AutoRun is \\cOFF", MSG_SYSTEM);
        }
    }
    else
    {
        autorunlatch = 0;
    }
    // Cheats and autorun above still work while a line is typed or the prompt is up; the keys
    // below would clash with the text or the answer.
    if (typingmessage || endgameprompt)
    {
        return;
    }
    if (battleactive)
    {
        if (KeyHeld(buttonscan[bt_sendmessage]))
        {
            StartTyping(false);
        }
        else if (KeyHeld(buttonscan[bt_directmessage]))
        {
            StartTyping(true);
        }
    }
    if (buttonpoll[bt_map])
    {
        if (!battleactive)
        {
            StopActorSounds();
            int32_t tilex = 0;
            int32_t tiley = 0;
            LocalPlayerTile(&tilex, &tiley);
            RunAutomap(tilex, tiley);
        }
        else
        {
            // The automap is not opened in a battle; the button flips the kills bar instead, and
            // showkillcount is kept equal to the flag.
            hudflags ^= HUD_KILLSBAR;
            showkillcount = (hudflags & HUD_KILLSBAR) != 0;
            DrawPlayScreen(1);
        }
    }
    // One step a press: the state is cleared, and only the key's next press sets it again.
    if (KeyHeld(sc_Minus))
    {
        keystate[sc_Minus] = 0;
        if (viewsize > 0)
        {
            viewsize--;
            DrawPlayScreen(1);
        }
    }
    if (KeyHeld(sc_Equals))
    {
        keystate[sc_Equals] = 0;
        if (viewsize < LARGESTVIEWSIZE)
        {
            viewsize++;
            DrawPlayScreen(1);
        }
    }
    // In a battle plain F1 to F10 send ridicules, so F5 and F7 need the right shift there.
    // SendRidiculeKey passes over the same two combinations.
    bool rightshift = KeyHeld(sc_RShift);
    if (KeyHeld(sc_F5) && (!battleactive || rightshift))
    {
        keystate[sc_F5] = 0;
        lastkeycode = 0;
        detaillevel = detaillevel + 1 > 2 ? 0 : detaillevel + 1;
        static constexpr const char *detailnames[3] = {"Low detail", "Medium detail",
                                                       "High detail"};
        AddMessage(detailnames[detaillevel], MSG_SYSTEM);
        // The shift runs against the level: low detail 0 gives 2, medium 1 gives 1, high 2 gives
        // 0.
        viewdetailshift = 2 - detaillevel;
    }
    if (KeyHeld(sc_F7) && (!battleactive || rightshift))
    {
        keystate[sc_F7] = 0;
        lastkeycode = 0;
        messages = !messages;
        AddMessage(messages ? "Messages enabled." : "Messages disabled.", MSG_MESSAGES_TOGGLE);
    }
    if (KeyHeld(sc_F6) && !battleactive)
    {
        keystate[sc_F6] = 0;
        // Right shift undoes the last quick save. Without a slot, marked by -1, the panel opens as
        // if F2 was pressed; otherwise the save is made at once. The control clock is stopped
        // around all three.
        if (rightshift)
        {
            StopControlClock();
            CP_UndoQuickSave();
            StartControlClock();
        }
        else if (quicksaveslot == -1)
        {
            StopControlClock();
            lastkeycode = sc_F2;
            inmenu = 1;
            CP_ControlPanel(sc_F2);
            StartControlClock();
        }
        else
        {
            lastkeycode = 0;
            StopControlClock();
            RenderFrame();
            CP_QuickSave();
            StartControlClock();
        }
    }
    if (KeyHeld(sc_F12) && !battleactive)
    {
        keystate[sc_F12] = 0;
        lastkeycode = 0;
        DoBossKey();
    }
    if (KeyHeld(sc_F11))
    {
        gammaindex = gammaindex + 1 >= NUMGAMMARAMPS ? 0 : gammaindex + 1;
        VL_SetGammaPalette(basepalette);
        AddValueMessage("Gamma Correction Level ", gammaindex);
        // Waits for the release so that one press is one gamma step; the queue is drained inside
        // the loop so that the release is noticed.
        while (KeyHeld(sc_F11))
        {
            IN_DrainKeyQueue();
            VL_DelayFrame();
        }
    }
    if (KeyHeld(sc_RightBracket))
    {
        // The bracket keys are not cleared, so a held key moves the volume by one each frame until
        // it stops at 255 or 0.
        if (rightshift)
        {
            musicvolume = musicvolume < 255 ? musicvolume + 1 : 255;
            MUSIC_SetVolumeLevel(musicvolume);
            AddValueMessage("Music Volume Level ", musicvolume);
        }
        else
        {
            fxvolume = fxvolume < 255 ? fxvolume + 1 : 255;
            FX_SetMasterVolume(fxvolume);
            AddValueMessage("Sound FX Volume Level ", fxvolume);
        }
    }
    if (KeyHeld(sc_LeftBracket))
    {
        if (rightshift)
        {
            musicvolume = musicvolume > 0 ? musicvolume - 1 : 0;
            MUSIC_SetVolumeLevel(musicvolume);
            AddValueMessage("Music Volume Level ", musicvolume);
        }
        else
        {
            fxvolume = fxvolume > 0 ? fxvolume - 1 : 0;
            FX_SetMasterVolume(fxvolume);
            AddValueMessage("Sound FX Volume Level ", fxvolume);
        }
    }
    else if (KeyHeld(sc_Alt) && (KeyHeld(sc_C) || KeyHeld(sc_V)))
    {
        // One picture a press, however many frames the keys are held.
        bool lbm = !KeyHeld(sc_C);
        keystate[sc_C] = 0;
        keystate[sc_V] = 0;
        TakeScreenshot(lbm);
    }
}

// Expects wastyping as it was before PollGameKeys ran in this frame. A call either opens the
// prompt or handles an open one, and the result names the step taken.
battlekeyaction_t PollBattleKeys(bool wastyping)
{
    if (!typingmessage)
    {
        SendRidiculeKey(lastkeycode);
    }
    if (!endgameprompt)
    {
        // An Esc pressed while a message was being typed belongs to that message and must not open
        // the prompt.
        if (lastkeycode != sc_Escape || wastyping)
        {
            return BATTLEKEY_NONE;
        }
        // The Esc is used up, so the prompt does not open again once it times out.
        lastkeycode = 0;
        endgameprompt = 1;
        endgamedeadline = ReadGameClock() + ENDGAMEPROMPTTICS;
        AddMessage(CanEndForEveryone() ? "Do you want to end this game? (\\FY\\O/\\FN\\O)"
                                       : "Do you want to exit to DOS? (\\FY\\O/\\EN\\O)",
                   MSG_QUESTION);
        return BATTLEKEY_PROMPT;
    }
    // The deadline tic itself still accepts an answer; only a later one times out.
    if (ReadGameClock() > endgamedeadline)
    {
        endgameprompt = 0;
        return BATTLEKEY_TIMEOUT;
    }
    if (lastkeycode == sc_N)
    {
        DeleteMessagesOfType(MSG_QUESTION);
        endgameprompt = 0;
        return BATTLEKEY_CANCEL;
    }
    // The prompt stays up to its deadline, and each frame the Y is still the last key sends the
    // answer again, so a lost command does not leave the game running.
    if (lastkeycode == sc_Y)
    {
        DeleteMessagesOfType(MSG_QUESTION);
        if (CanEndForEveryone())
        {
            AddEndGameCommand();
        }
        else
        {
            AddQuitCommand();
        }
        return BATTLEKEY_ENDGAME;
    }
    return BATTLEKEY_NONE;
}

void SendRidiculeKey(int32_t scancode)
{
    if (scancode < sc_F1 || scancode > sc_F10)
    {
        return;
    }
    if ((scancode == sc_F5 || scancode == sc_F7) && KeyHeld(sc_RShift))
    {
        return;
    }
    // F1 gives ridicule 0 and F10 gives 9, which relies on the ten scan codes being consecutive.
    // Clearing lastkeycode below keeps the next frame from sending it again.
    AddRemoteRidiculeCommand(consoleplayer, 255, scancode - sc_F1);
    lastkeycode = 0;
}

void DoBossKey()
{
    KV_STUB();
}
