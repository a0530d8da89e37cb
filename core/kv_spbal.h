#pragma once
// The Spaceball: placeholders, the device is never found.
#include <cstdint>

void OpenSpaceBall();
void PollSpaceBall();
uint16_t GetSpaceBallButtons();
void CloseSpaceBall();
