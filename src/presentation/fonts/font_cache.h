#pragma once

// The font cache and the icons of message text.
//
// Fonts are made lazily, one kit font handle per combination of font slot, size, edge width
// and anti-aliasing, and the whole cache is thrown away after 100 creations, when a creation
// fails, when a face changes or when the font thickness changes. The five font slots: 0 the
// base font, 1 to 3 the sub fonts that text selects, 4 the key-input face. Icons are the images
// "icon???.png" / "icon????.png" of the data folder's "BasicData" (or those that its icon list
// file names), indexed by number.
//
// The cache is one record of the game state (FontCacheState()), so a reset of the game state
// starts it afresh.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "kit/gfx/owned_image.h"

constexpr int kFontSlotCount = 5;
constexpr int kFontHandleVectors = 100;  // slot x 20 + edge width x 2 + anti-alias index
constexpr int kMaxIconNumber = 9999;
constexpr int kIconTableSize = 10000;

struct FontCache {
    FontCache();

    // Kit font handles by pixel size; vector number = slot x 20 + edge width x 2 + anti-alias
    // index. 0 = not created.
    std::vector<std::vector<int32_t>> FontHandles;
    int32_t FontTypeNoEdge = 34;
    int32_t FontTypeEdge = 35;
    int32_t CreatedFontCount = 0;
    int32_t SlotCharSets[4] = {7, 7, 7, 7};
    // 1 when the game's fonts are anti-aliased; every text starts with this mode.
    int32_t AntiAliasIndex = 1;
    std::string DefaultFace;
    std::vector<std::string> SlotFaces = std::vector<std::string>(4);
    // The icon images by number; numbers without an icon hold none. Replacing the cache deletes
    // them.
    std::vector<kit::OwnedImage> IconHandles;
    std::vector<int32_t> IconWidths = std::vector<int32_t>(kIconTableSize, 0);
    std::vector<int32_t> IconHeights = std::vector<int32_t>(kIconTableSize, 0);

    // 100, or 200 in the doubled-pixel mode (fonts made at half size, drawn twice as large).
    int32_t FontScalePercent = 100;
    // The code page the text drawing measures characters with: always UTF-8.
    int32_t FontCodePage = 65001;
    // Face of slot 4 (the key-input box).
    std::string KeyInputFontFace;
    // A default face still to be chosen: the faces it is chosen from, best first, and the face
    // taken when none of them is installed (empty once chosen). See SettledFontCache.
    std::vector<std::string> DefaultFaceCandidates;
    std::string DefaultFaceFallback;
    // The thickness the cached fonts were made with; a different one clears the cache.
    int32_t CachedThickness = -1;
};

FontCache& FontCacheState();
// The font cache with its default face chosen: the default face, and the slot faces that take
// it, are read through this. Asking which faces are installed reads the system's font
// configuration, which a start whose first frames draw no text need not wait for, so the
// choice is made here, at its first reader.
FontCache& SettledFontCache();

// Chooses the default face from the game's code-page setting (at its first reader, see
// SettledFontCache), sets the slot faces from the game's settings and the smoothing mode;
// clears the cache.
void ChooseDefaultFonts();
// Deletes every cached font handle; the handle vectors start empty again.
void ClearFontCache();
// Makes sure the handle of the combination exists. The mode is 0 (plain), 1 (anti-aliased) or
// anything else (the game's setting). Sizes are screen pixels.
void GetFont(int32_t slot, int32_t size, int32_t thickness, int32_t edge_width, int32_t mode);
// The handle that GetFont made for the combination (0 when none); `mode` as for GetFont.
int32_t CachedFontHandle(int32_t slot, int32_t size, int32_t edge_width, int32_t mode);
// Applies a face that the game set for a slot (0 to 4); refuses faces that are not installed.
bool SetFontFace(int32_t slot, const std::string& face);
// Reloads every icon.
void LoadIconList();

// The (file name, icon number) pairs of an icon list file's text ("BasicData\" + line; the
// number from the line's characters 5 to 8). Lines that give no number get -1.
std::vector<std::pair<std::string, int32_t>> ParseIconList(const std::string& text);
// The icon number of a searched file name: the digits after "icon" ("icon" + 3 or 4 characters
// + ".png"), or -1.
int32_t IconNumberOfFileName(const std::string& name, int digits);
