#pragma once
// The options menus and the violence password.
#include <cstdint>

// Set once the controls menu has enabled the devices present; a program run does it once.
extern uint8_t controlsdevicesset;

// The stored violence lock into the level and violencepasswordset, at start-up.
void InitViolencePassword();
// The OPTIONS item of the main menu and F4 during play.
void CP_OptionsMenu();

void CP_ControlsMenu();
void CP_DrawControlsSigns();
void CP_CustomizeMenu();
void CP_CustomizeKeyboard();
void CP_CustomizeMouse();
void CP_CustomizeJoystick();
// The routines of the customise pages' items, by item.
void CP_DefineKey(int32_t item);
void CP_DefineMouseButton(int32_t entry);
void CP_DefineJoystickButton(int32_t entry);
// 1 when a calibration was stored, 0 when Esc ended it.
int32_t CP_CalibrateJoystick();
void CP_UserOptions();
void CP_DetailMenu();
void CP_ViolenceMenu();
void CP_SetViolenceLevel();
void CP_ViolencePassword();
// The violence level into the stored lock; the password's hash is stored when it is set.
void CP_StoreViolenceLock();
