#pragma once
// Screen effects, titles and the screen saver.
#include <cstdint>

void PublisherTitle();
void HeadTitle();
// The title head's shape.
constexpr const char *HEADTITLESHAPE = "titlhead";
// The publisher title turns for this many tics.
constexpr int32_t PUBLISHERTITLETICS = 123;
// The publisher title's scale, a 16.16 value in unsigned 32 bits, as the signed scale drawn.
int32_t TitleScale(uint32_t scale);
// Music ends these waits, and so does a key, no music at all, or the time cap.
constexpr int32_t MAXTITLEWAITTICS = 35 * 20;
bool SongPlaying();
void WaitForSongOrKey(int32_t maxtics);
void EndScreenEffects();
void ZoomInView();
// The screen turned and scaled with the mouse until Escape.
void FreeRotateView();
void StartScreenSaver();
void StepScreenSaver();
void StopScreenSaver();
// The screen turns from angle a1 to a2 while its scale goes from s1 to s2, over n tics.
void RotateZoomEffect(int32_t a1, int32_t a2, int32_t s1, int32_t s2, int32_t n);

// The 512 by 256 copy of the screen's 320 by 200 top left that the rotations draw from.
constexpr int32_t ROTATIONCOPYWIDTH = 512;
constexpr int32_t ROTATIONCOPYHEIGHT = 256;
extern uint8_t *rotationscreen;
extern uint8_t rotationscreenactive;
void SaveScreenForRotation(int32_t masked);
void FreeRotationScreen();
void RotateScreenEffect(int32_t a1, int32_t a2, int32_t s1, int32_t s2, int32_t n);
// The copy turned by angle and scaled (2048 full size), its centre at screen point (x, y).
void DrawRotatedScreen(int32_t x, int32_t y, uint8_t *dest, int32_t angle, int32_t scale,
                       int32_t masked);
// A 320 by 200 picture drawn from (left, top), step 16.16 source pixels per screen pixel.
void DrawZoomedScreen(int32_t left, int32_t top, int32_t step, const uint8_t *copy);
// The angle and scale the last rotation frame was drawn with.
extern int32_t rotationlastangle, rotationlastscale;

struct screensaver_t
{
    int32_t x, y;
    int32_t angle;
    int32_t scale;
    int32_t dx, dy, dangle, dscale;
    int32_t phase;
    int32_t timer;
    int32_t waittimer, waitx, waity;
};
static_assert(sizeof(screensaver_t) == 13 * 4);
extern screensaver_t *screensaver;
extern uint8_t screensaveractive;
void SetScreenSaverPhase();
