#pragma once
// Screen effects, titles and the screen saver.
#include <cstdint>

void PublisherTitle();
void HeadTitle();
void EndScreenEffects();
void ZoomInView();
// The screen turned and scaled with the mouse until Escape.
void FreeRotateView();
void StartScreenSaver();
void StepScreenSaver();
void StopScreenSaver();
// The screen turns from angle a1 to a2 while its scale goes from s1 to s2, over n tics.
void RotateZoomEffect(int32_t a1, int32_t a2, int32_t s1, int32_t s2, int32_t n);
