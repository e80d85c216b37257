#pragma once

// The system values whose read or write is more than a field: the map view's scroll, the
// window's magnification and screen mode, the mouse, the clock and the play clock.

#include <cstdint>

// The view's x and y scroll in pixels, within one turn of a looping map (0 without a map).
int32_t ReadMapViewScrollX();
int32_t ReadMapViewScrollY();
// Moves the view to a scroll in pixels, limited to the map (a looping map by one screen less).
void WriteMapViewScrollX(int32_t value);
void WriteMapViewScrollY(int32_t value);

// The window's size rate in percent; 0 window, 1 maximised window, 2 full screen.
int32_t ReadWindowMagnification();
void WriteWindowMagnification(int32_t percent);
int32_t ReadScreenMode();
void WriteScreenMode(int32_t mode);

// Shows or hides the kit's cursor by the live SystemState's flag: hidden only while the window
// is active and the pointer is not above the screen.
void ApplyMouseCursorSetting();
// Moves the pointer to a game-pixel position on one axis (the other keeps the input state's).
void MoveMouseTo(bool vertical, int32_t value);

// Date and time as the clock values read them: 0 year, 1 month, 2 day, 3 hour, 4 minute,
// 5 second; by the clock mode (UTC or local time) and offset in SystemControl.
int32_t ReadClockPart(int part);
int32_t ReadDaylightSaving();
// Milliseconds of play since the play clock's last whole second, at most 1999.
int32_t ReadPlayClockMilliseconds();

// Asks the window title to be written again at the next drawn frame (the game's title, or the
// title the game set).
void RequestWindowTitleUpdate();
