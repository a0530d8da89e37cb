#pragma once
// SDL under its dummy video driver with input started, and helpers that push events.
#include <cstdint>
#include <string>
#include <vector>

#include <SDL/SDL.h>

#include "core/kv_in.h"
#include <gmock/gmock.h>

#include "kv_testsupport.h"

// The set-up and tear-down of InputTest, for fixtures that need input besides their own.
void StartTestInput();
void StopTestInput();

class InputTest : public ::testing::Test
{
  protected:
    void SetUp() override;
    void TearDown() override;
};

void ResetInputState();
void PushKey(SDLKey key, bool down, int mod = KMOD_NONE);
void TapKey(SDLKey key, int mod = KMOD_NONE);
void PushMouseButton(uint8_t button, bool down);
void PushMouseMotion(uint16_t x, uint16_t y, int16_t xrel, int16_t yrel);
void PushJoystickButton(uint8_t which, uint8_t button, bool down);
void PushBallMotion(int16_t xrel, int16_t yrel);
void PushQuit();
// The queue from tail to head, without taking anything.
std::vector<int32_t> QueuedEntries();
