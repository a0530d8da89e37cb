#pragma once
// Demo recording and playback.
#include <cstdint>

extern uint8_t demorecording;
extern uint8_t demoplayback;

void FreeDemo();
// Demo files are numbered 1..NUMDEMOS.
constexpr int32_t NUMDEMOS = 4;
bool DemoExists(int32_t number);
void LoadDemo(int32_t number);
void RecordDemo();
void SetupDemoPlayback();
void AddDemoCommand();
void PlayDemoTic(int32_t tic);
