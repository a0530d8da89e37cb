#pragma once
// The options menus and the violence password.
#include <cstdint>

void InitViolencePassword();
