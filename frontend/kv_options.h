#pragma once
// The options menus and the violence password.
#include <cstdint>

void InitViolencePassword();
// The OPTIONS item of the main menu and F4 during play.
void CP_OptionsMenu();
