#pragma once

// What the rest of the runtime asks of screen presentation: pictures, the message and choice
// windows, screen tone, flash and filters, transitions, the held screen and the screen mask.
// Each is carried out by its module (pictures/, windows/, effects/, transition/, fonts/);
// callers outside presentation include this header only.

#include <cstdint>
#include <string>

#include "core/screen/screen_mask_record.h"
#include "presentation/effects/screen_effects.h"

// Pictures.
void ClearPictures(bool free_images);
void UpdatePictures();
void DrawPictureLayer(int layer);
// The picture side of the image-cache reload: movies start again; after a change of screen mode
// every picture with a file loads its image again, and every picture of a kept capture takes
// the capture made anew (CutPictureCells), each with its cells and filters.
void RestartPictureMovies();
void ReloadPictureImages();
// Before the kit deletes every image (a restart, the end): the kept copies of the screen that
// the picture captures are made from go too, and the capture handles are cleared, so the next
// capture starts afresh.
void DeleteCaptureCopies();

// Message and choice windows.
void LoadMessageSkin();
void LoadChoiceSkin();
void CloseMessageWindow();
void CloseChoiceWindow();
void UpdateMessageWindow();
void UpdateChoiceWindow();
void DrawMessageWindow();
void DrawChoiceWindow();
void ChooseDefaultFonts();
void ClearFontCache();
void LoadIconList();
// The face of a font slot (0..4) as a system string names it; false when it is refused.
bool SetFontFace(int32_t slot, const std::string& face);

// Screen effects.
int CaptureScreenshotImage(int kind);

// Transitions, held screen and mouse.
void CreateTransitionBuffers(int mode);
// The transition mask of the system database's number; -1 clears it, -2 reloads the current one.
void LoadTransitionMask(int32_t number, int32_t length, int32_t block);
void DrawTransition();
void DrawHeldScreen();
void UpdateSystemControl();
void ConfineMouse(int mode);

// Screen mask (its record and switch, SetMaskEnabled, lie in the core, below every drawer).
void ClearScreenMask();
void FillScreenMask(int value);
