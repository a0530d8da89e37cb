// The save and load menus, the slot scan, quick save and its undo.
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "core/kv_clock.h"
#include "core/kv_font.h"
#include "core/kv_gamestate.h"
#include "core/kv_util.h"
#include "core/kv_wad.h"
#include "core/kv_zone.h"
#include "frontend/kv_cp.h"
#include "frontend/kv_menu.h"
#include "frontend/kv_menubuf.h"
#include "frontend/kv_savegame.h"
#include "frontend/kv_tally.h"
#include "play/kv_msg.h"
#include "play/kv_sound.h"
#include "world/kv_setup.h"

// Keeps the table of saved games that the save menu, the load menu, quick save and quick load work
// from. CP_ScanSavedGames rebuilds the table from the files on disk, and the menus draw it and
// hand the chosen row back as a slot number. Both menus share one cursor, which also picks the
// quick load's slot, while quick save follows quicksaveslot, set by a successful save from the
// menu. A quick save first copies the slot's old file aside, and the undo copies it back. As an
// example of the area number, map 9 in episode 2 gives 9 + 1 - 8 = 2.
void CP_FormatSlotArea(char *text, int32_t size, int32_t episode, int32_t map)
{
    if (!TallyShowsAreaNumber(map))
    {
        UL_CopyString(text, static_cast<size_t>(size), "");
        return;
    }
    UL_FormatString(text, static_cast<size_t>(size), "%" PRId32, map + 1 - (episode - 1) * 8);
}

// Parallel to saveddescriptions by slot number: 1 when the scan found a readable file or a save
// succeeded, else 0. An unused slot's description is emptied along with it.
int32_t savedslotused[NUMMENUSLOTS];
char saveddescriptions[NUMMENUSLOTS][SLOTDESCRIPTIONBYTES];

namespace
{
constexpr int32_t SLOTMENUX = 180;
constexpr int32_t SLOTMENUY = 16;
constexpr int32_t SLOTBOXX = 190;
constexpr int32_t SLOTTEXTX = 192;
constexpr int32_t SLOTSTEP = 9;
constexpr int32_t SLOTBOXWIDTH = 80;
constexpr int32_t SLOTTEXTWIDTH = 75;
constexpr int32_t QUICKSAVEBYTES = 64 * 1024 * 1024;

// The texts stay empty because DrawSlotText draws the descriptions itself. The order matters: the
// index CP_RunMenu returns is used directly as the slot number.
menuitem_t slotitems[NUMMENUSLOTS] = {
    {1, "", 'a', nullptr}, {1, "", 'b', nullptr}, {1, "", 'c', nullptr}, {1, "", 'd', nullptr},
    {1, "", 'e', nullptr}, {1, "", 'f', nullptr}, {1, "", 'g', nullptr}, {1, "", 'h', nullptr},
    {1, "", 'i', nullptr}, {1, "", 'j', nullptr}, {1, "", 'k', nullptr}, {1, "", 'l', nullptr},
    {1, "", 'm', nullptr}, {1, "", 'n', nullptr},
};
// One menu for saving and loading: a quick load takes the slot last used by either.
menuinfo_t slotmenu = {SLOTMENUX, SLOTMENUY, NUMMENUSLOTS, 0, 10, nullptr, 2};

// The slot whose previous file the quick save's backup holds, -1 none.
int32_t quickbackupof = -1;

// The top of a slot's box on the menu page: slot 0 lies at 17 and slot 13 at 16 + 1 + 9 * 13 =
// 134. Text goes one row lower.
int32_t SlotRow(int32_t slot)
{
    return SLOTMENUY + 1 + SLOTSTEP * slot;
}

// "korvgam" and one digit 0..9 or a..d, then ".kor"; -1 for any other name.
int32_t SlotOfName(const char *name)
{
    // The length comes first, so that name + 8 points into the string: 7 letters, one slot
    // character and 4 for the ending make 12.
    if (strlen(name) != 12 || strncmp(name, "korvgam", 7) != 0 || strcmp(name + 8, ".kor") != 0)
    {
        return -1;
    }
    char c = name[7];
    if (c >= '0' && c <= '9')
    {
        return c - '0';
    }
    // With 14 slots the letters end at 'd', which gives 13; 'e' already gives -1.
    if (c >= 'a' && c < 'a' + NUMMENUSLOTS - 10)
    {
        return c - 'a' + 10;
    }
    return -1;
}

// The slot descriptions' small proportional font.
const font_t *SlotFont()
{
    // A font cached as PU_CACHE may be purged from the zone, so the drawing code asks for it again
    // each time instead of keeping the pointer.
    return smallfontdata != nullptr ? smallfontdata : US_CacheFont("smallfont", PU_CACHE);
}

// A description written by another build may be longer than the field takes: it is cut where
// the field's own entry would have stopped.
void FittedDescription(int32_t slot, char *text, size_t size)
{
    // Set before the measuring below, and left set for the caller.
    activefont = SlotFont();
    UL_CopyString(text, size, saveddescriptions[slot]);
    const int32_t n = US_EditableLength(text, SLOTTEXTWIDTH);
    // A length equal to the buffer size would put the terminator one past its end.
    if (n < static_cast<int32_t>(size))
    {
        text[n] = 0;
    }
}

void DrawSlotText(int32_t slot)
{
    activefont = SlotFont();
    if (savedslotused[slot])
    {
        char text[SLOTDESCRIPTIONBYTES];
        FittedDescription(slot, text, sizeof(text));
        DrawMenuBufPropString(SLOTTEXTX, SlotRow(slot) + 1, text);
    }
    else
    {
        DrawMenuBufPropString(SLOTTEXTX, SlotRow(slot) + 1, "     - \x81 -");
    }
}

void DrawSlotBox(int32_t slot)
{
    CP_DrawBevelBox(SLOTBOXX, SlotRow(slot), SLOTBOXWIDTH, 7, 0);
    DrawSlotText(slot);
}

// Clears one row more than the height passed for the box, then draws the empty box again, ready
// for typing or for DrawSlotText.
void EraseSlotField(int32_t slot)
{
    EraseMenuBufRegion(SLOTBOXX, SlotRow(slot), SLOTBOXWIDTH, 8);
    CP_DrawBevelBox(SLOTBOXX, SlotRow(slot), SLOTBOXWIDTH, 7, 0);
}

void DrawEpisodeAndArea(int32_t episode, int32_t map)
{
    activefont = US_CacheFont("newfnt1", PU_CACHE);
    // Erased first, since a shorter number, or the empty area of a last level, would leave parts
    // of the previous one standing.
    EraseMenuBufRegion(74, 128, 85, 14);
    char text[16];
    DrawMenuBufPropString(74, 128, "E");
    UL_FormatString(text, sizeof(text), "%" PRId32, episode);
    DrawMenuBufPropString(87, 128, text);
    DrawMenuBufPropString(103, 128, "A");
    CP_FormatSlotArea(text, sizeof(text), episode, map);
    DrawMenuBufPropString(117, 128, text);
}

// CP_RunMenu gets this as its callback to show the picture and level of a slot. It reads the
// header from the file on each call, so a file that has become unreadable shows as an empty slot.
void SlotInformation(int32_t slot)
{
    if (slot < 0 || slot >= NUMMENUSLOTS)
    {
        return;
    }
    // Static because the header carries the whole thumbnail, which is large for the stack.
    static savegameheader_t header;
    if (savedslotused[slot] && ReadSavedHeader(slot, &header))
    {
        DrawMenuBufPicture(18, 18, header.thumbnail, THUMBNAILWIDTH, THUMBNAILHEIGHT);
        DrawEpisodeAndArea(header.episode, header.level);
    }
    else
    {
        // 124 rows from 18 reach down to 142, so this clears both the thumbnail and the episode
        // and area line, which takes rows 128 to 141.
        EraseMenuBufRegion(18, 18, THUMBNAILWIDTH, 124);
    }
}

void DrawSaveLoadPage(bool save, bool inplace)
{
    if (!inplace)
    {
        SetAlternateMenuBuf();
    }
    ClearMenuBuf();
    SetMenuTitle(save ? "Save Game" : "Load Game");
    for (int32_t k = 0; k < NUMMENUSLOTS; k++)
    {
        DrawSlotBox(k);
    }
    // A cursor outside the slots is drawn at the first one; the stored position is left as it is.
    int32_t slot = slotmenu.curpos >= 0 && slotmenu.curpos < NUMMENUSLOTS ? slotmenu.curpos : 0;
    DrawMenuBufItem(SLOTMENUX, SLOTMENUY + SLOTSTEP * slot, W_GetNumForName("smallc01"));
    CP_DrawInfoLine(7);
}

void CP_DrawSaveLoadMenu(bool save)
{
    // Asked once and kept, so that the buffer drawn into and the way it is shown agree.
    bool inplace = CP_FirstPageInPlace();
    DrawSaveLoadPage(save, inplace);
    if (inplace)
    {
        RefreshMenuBuf(0);
    }
    else
    {
        FlipMenuBuf();
    }
    WaitKeyUp();
    menupagecount++;
}

// Copies through memory, and returns false when the source cannot be loaded or the destination
// cannot be written. The buffer is freed in both outcomes of the write.
bool CopySavedFile(int32_t from, int32_t to)
{
    char source[KV_MAXPATH], destination[KV_MAXPATH];
    SavedGameName(from, source, sizeof(source));
    SavedGameName(to, destination, sizeof(destination));
    void *data = nullptr;
    int32_t size = TryLoadWholeFile(source, &data, QUICKSAVEBYTES);
    if (size < 0)
    {
        return false;
    }
    bool written = TrySaveWholeFile(destination, data, size);
    SafeFree(data);
    return written;
}

void FillHeader(savegameheader_t *header, int32_t slot)
{
    // Clears the thumbnail too, so callers must fill it in after this call.
    memset(header, 0, sizeof(*header));
    // The slot's present description is taken over, which is how a quick save keeps its name.
    // CP_SaveGame replaces it with the text just typed.
    UL_CopyString(header->description, saveddescriptions[slot]);
    header->episode = static_cast<uint8_t>(gamestate.episode);
    header->level = static_cast<uint8_t>(gamestate.level);
    header->version = SAVEGAMEVERSION;
}
} // namespace

void CP_RedrawSaveLoadMenu(bool save)
{
    DrawSaveLoadPage(save, true);
    RefreshMenuBuf(0);
    WaitKeyUp();
    menupagecount++;
}

void CP_ScanSavedGames()
{
    // Everything is forgotten first, so that a file deleted since the last scan drops out.
    for (int32_t k = 0; k < NUMMENUSLOTS; k++)
    {
        savedslotused[k] = 0;
        saveddescriptions[k][0] = '\0';
    }
    char pattern[KV_MAXPATH];
    JoinPath(pattern, datadirectory, "korvgam?.kor");
    dirfind_t search;
    for (int found = DirFindFirst(pattern, 0, &search); found == 0; found = DirFindNext(&search))
    {
        // The pattern's question mark matches any character, so names that belong to no slot turn
        // up here and are skipped.
        int32_t slot = SlotOfName(search.name);
        if (slot < 0)
        {
            continue;
        }
        char path[KV_MAXPATH];
        SavedGameName(slot, path, sizeof(path));
        uint8_t first;
        if (TryLoadFileStart(path, &first, 1) < 0)
        {
            continue;
        }
        savedslotused[slot] = 1;
        // A file too short for its header still shows, so that loading it can offer to delete it.
        if (!ReadSavedDescription(slot, saveddescriptions[slot], SLOTDESCRIPTIONBYTES))
        {
            UL_CopyString(saveddescriptions[slot], "(damaged)");
        }
    }
    CP_UpdateRestoreItem();
}

void CP_SaveSlotDeleted(int32_t slot, int32_t deleted)
{
    if (slot < 0 || slot >= NUMMENUSLOTS)
    {
        return;
    }
    if (deleted)
    {
        savedslotused[slot] = 0;
        saveddescriptions[slot][0] = '\0';
        // Once the slot is deleted its backup no longer counts, and CP_UndoQuickSave will refuse
        // to bring it back.
        if (quickbackupof == slot)
        {
            quickbackupof = -1;
        }
    }
    CP_ScanSavedGames();
    slotmenu.curpos = slot;
    CP_RedrawSaveLoadMenu(menukind == MENU_SAVE);
    // Must follow the redraw, which clears the whole menu page.
    SlotInformation(slot);
    // The print cursor is left in the slot's own field for the next edit.
    printcursorx = SLOTTEXTX;
    printcursory = SlotRow(slot) + 1;
}

// Runs until a save was attempted or the menu is left; a refused overwrite or a cancelled entry
// goes back to the slot menu.
void CP_SaveGame()
{
    menukind = MENU_SAVE;
    CP_DrawSaveLoadMenu(true);
    for (;;)
    {
        menukind = MENU_SAVE;
        int32_t slot = CP_RunMenu(&slotmenu, slotitems, SlotInformation);
        if (slot < 0 || slot >= NUMMENUSLOTS)
        {
            return;
        }
        if (savedslotused[slot])
        {
            int32_t overwrite = CP_ConfirmDialogNo(
                "There's already a game\nsaved at this position.\nOverwrite?", DIALOG_QUESTION);
            // The page is redrawn before the answer is looked at, as the dialog covered it in
            // either case.
            CP_RedrawSaveLoadMenu(true);
            if (!overwrite)
            {
                continue;
            }
        }
        EraseSlotField(slot);
        // From here the page shows the game about to be saved instead of the one in the slot.
        if (savethumbnail != nullptr)
        {
            DrawMenuBufPicture(18, 18, savethumbnail, THUMBNAILWIDTH, THUMBNAILHEIGHT);
        }
        DrawEpisodeAndArea(gamestate.episode, gamestate.level);
        char initial[SLOTDESCRIPTIONBYTES] = "";
        if (savedslotused[slot])
        {
            FittedDescription(slot, initial, sizeof(initial));
        }
        activefont = SlotFont();
        char text[SLOTDESCRIPTIONBYTES];
        int32_t entered = US_EditLine(SLOTTEXTX, SlotRow(slot) + 1, text, sizeof(text), initial, 1,
                                      SLOTDESCRIPTIONCHARS, SLOTTEXTWIDTH, 0);
        if (!entered)
        {
            // Nothing has been written yet, so putting the old description back is enough to undo
            // the entry.
            EraseSlotField(slot);
            DrawSlotText(slot);
            continue;
        }
        static savegameheader_t header;
        FillHeader(&header, slot);
        UL_CopyString(header.description, text);
        if (savethumbnail != nullptr)
        {
            memcpy(header.thumbnail, savethumbnail, THUMBNAILBYTES);
        }
        // If writing fails, the table and quicksaveslot keep their old values, and the menu closes
        // all the same.
        if (WriteSavedGame(slot, &header))
        {
            savedslotused[slot] = 1;
            UL_CopyString(saveddescriptions[slot], text);
            CP_UpdateRestoreItem();
            // Only a slot that holds a game is the quick save's.
            quicksaveslot = slot;
        }
        WaitKeyUp();
        return;
    }
}

// Returns 1 when the game was restored and 0 when the slot is empty or its file was refused. After
// a refusal the load menu is drawn again, so the caller can simply go on with it.
int32_t CP_LoadSlot(int32_t slot)
{
    if (slot < 0 || slot >= NUMMENUSLOTS || !savedslotused[slot])
    {
        return 0;
    }
    // Set before the file is read and taken back only on failure; after a successful load it is
    // still 1 on return.
    restoringgame = 1;
    if (quickloading)
    {
        CP_PlayMenuSound(SND_MENUCHOOSE);
    }
    static savegameheader_t header;
    if (ReadSavedGame(slot, &header))
    {
        CP_SetEndGameItem();
        menudone = 1;
        // From the titles too the restored level is played on, without a new game's reset.
        RunState = RUN_PLAYING;
        return 1;
    }
    printf("Saved game %" PRId32 " not loaded: %s\n", slot, savedgameproblem);
    // A sound file waiting for its level file or its players is only explained, never deleted.
    if (savedgamefixable != nullptr)
    {
        CP_ConfirmDialog(savedgamefixable, DIALOG_INFORMATION);
    }
    else if (CP_ConfirmDialogNo("Saved Game is\n old or incompatible\nDelete it?", DIALOG_QUESTION))
    {
        char path[KV_MAXPATH];
        SavedGameName(slot, path, sizeof(path));
        remove(path);
        savedslotused[slot] = 0;
        saveddescriptions[slot][0] = '\0';
        if (quicksaveslot == slot)
        {
            quicksaveslot = -1;
        }
        CP_UpdateRestoreItem();
    }
    restoringgame = 0;
    CP_RedrawSaveLoadMenu(false);
    return 0;
}

int32_t CP_LoadGame(int32_t quick, int32_t noconfirm)
{
    menukind = MENU_LOAD;
    loadblinktime = ReadGameClock();
    int32_t slot = slotmenu.curpos;
    // A quick load with no used slot under the cursor falls through to the ordinary load menu.
    if (quick && slot >= 0 && slot < NUMMENUSLOTS && savedslotused[slot])
    {
        if (!noconfirm)
        {
            CP_DrawSaveLoadMenu(false);
            if (!CP_ConfirmDialogNo("Quick load saved game?\nAre you sure?", DIALOG_QUESTION))
            {
                return 0;
            }
            CP_DrawSaveLoadMenu(false);
        }
        else
        {
            CP_RedrawSaveLoadMenu(false);
        }
        // The redraw before this wiped the slot's picture, so it is drawn again before loading
        // starts.
        SlotInformation(slot);
        RefreshMenuBuf(0);
        return CP_LoadSlot(slot);
    }
    CP_DrawSaveLoadMenu(false);
    int32_t result = 0;
    for (;;)
    {
        menukind = MENU_LOAD;
        int32_t chosen = CP_RunMenu(&slotmenu, slotitems, SlotInformation);
        if (chosen < 0)
        {
            break;
        }
        if (CP_LoadSlot(chosen))
        {
            result = 1;
            break;
        }
    }
    // Slots may have been deleted while the menu was open, so this runs after a load and after a
    // cancel alike.
    CP_RestoreItemGone();
    return result;
}

void CP_QuickSave()
{
    int32_t slot = quicksaveslot;
    if (slot < 0 || slot >= NUMMENUSLOTS)
    {
        return;
    }
    // Without the slot's old file there is nothing to back up, and no undo for this save.
    quickbackupof = CopySavedFile(slot, QUICKBACKUPSLOT) ? slot : -1;
    static savegameheader_t header;
    // Brings the description up to date with the file before FillHeader copies it.
    CP_ScanSavedGames();
    FillHeader(&header, slot);
    CP_TakeThumbnail(header.thumbnail);
    // The longest message fits: 12 characters before the name, at most 31 of the name and the
    // terminator make 44.
    char text[64];
    if (WriteSavedGame(slot, &header))
    {
        UL_FormatString(text, sizeof(text), "Game Saved: %s", saveddescriptions[slot]);
        CP_ScanSavedGames();
    }
    else
    {
        UL_CopyString(text, "Game Not Saved.");
    }
    AddMessage(text, MSG_SYSTEM);
}

void CP_UndoQuickSave()
{
    // Must come before the comparison below: with both values at -1 they would count as equal.
    if (quicksaveslot == -1)
    {
        AddMessage("No Quick Save Slot Selected.", MSG_SYSTEM);
        return;
    }
    // The backup serves one slot. After a quick save in slot 2 and a menu save in slot 5,
    // quicksaveslot is 5 and the backup is of 2, so the undo is refused. The backup survives a
    // successful undo, so a second one copies the same file again.
    if (quickbackupof != quicksaveslot || !CopySavedFile(QUICKBACKUPSLOT, quicksaveslot))
    {
        AddMessage("No Previous Quicksave To Restore.", MSG_SYSTEM);
        return;
    }
    CP_ScanSavedGames();
    AddMessage("Previous Quicksave Game Restored.", MSG_SYSTEM);
}
