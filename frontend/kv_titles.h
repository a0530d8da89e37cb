#pragma once
// Screen effects, titles and the screen saver.
#include <cstdint>

void PublisherTitle();
void HeadTitle();
void EndScreenEffects();
void ZoomInView();
void StartScreenSaver();
void StepScreenSaver();
