#pragma once

// The game's key numbers. A keyboard key is named by its scan code in the 256-entry key table
// that games were written against (the one of the classic PC keyboard scan codes, with the
// extended keys at 0x80 and up); event commands and the key configuration add 100 to it. The
// kit reports keys by SDL scan code (USB usage), so every frame the kit's state is translated
// through one of two tables: the plain one, and one for Japanese keyboards, whose keys beside
// the letters carry other symbols and their own scan codes.

#include <array>
#include <cstdint>
#include <string>

#include "kit/backend/backend.h"

// Scan codes of the game's key table that the runtime itself reads.
namespace scan {
inline constexpr int kEscape = 0x01;
inline constexpr int kBackspace = 0x0E;
inline constexpr int kEnter = 0x1C;
inline constexpr int kLeftCtrl = 0x1D;
inline constexpr int kLeftShift = 0x2A;
inline constexpr int kRightShift = 0x36;
inline constexpr int kLeftAlt = 0x38;
inline constexpr int kSpace = 0x39;
inline constexpr int kCapsLock = 0x3A;
inline constexpr int kF1 = 0x3B;  // F1..F10 follow in order
inline constexpr int kScrollLock = 0x46;
inline constexpr int kNumpad7 = 0x47;
inline constexpr int kNumpad8 = 0x48;
inline constexpr int kNumpad4 = 0x4B;
inline constexpr int kNumpad6 = 0x4D;
inline constexpr int kNumpad2 = 0x50;
inline constexpr int kNumpad0 = 0x52;
inline constexpr int kF11 = 0x57;
inline constexpr int kF12 = 0x58;
inline constexpr int kKana = 0x70;
inline constexpr int kKanji = 0x94;
inline constexpr int kNumpadEnter = 0x9C;
inline constexpr int kRightCtrl = 0x9D;
inline constexpr int kPrintScreen = 0xB7;
inline constexpr int kRightAlt = 0xB8;
inline constexpr int kPause = 0xC5;
inline constexpr int kUp = 0xC8;
inline constexpr int kLeft = 0xCB;
inline constexpr int kRight = 0xCD;
inline constexpr int kDown = 0xD0;
inline constexpr int kInsert = 0xD2;
inline constexpr int kLeftWindows = 0xDB;
inline constexpr int kRightWindows = 0xDC;
}  // namespace scan

// The game's scan code of a function key F1..F12; 0 for other numbers.
int FunctionKeyScanCode(int number);

enum class KeyboardLayout { kPlain, kJapanese };

// The scan code of the game's table for an SDL scan code; 0 when the key has none.
int GameScanCode(int sdl_scan_code, KeyboardLayout layout);

// The game's 256-entry key table from the kit's keyboard state.
std::array<uint8_t, 256> TranslateKeyboard(const kit::KeyboardState& keys, KeyboardLayout layout);
// The keys the game reads, by game scan code: 1 where a key is held (`keys`) and enabled, or
// pressed by an event command (`simulated`); 0 elsewhere. Written over `keys`.
void MergeKeys(std::array<uint8_t, 256>& keys, const std::array<uint8_t, 256>& enabled,
               const std::array<uint8_t, 256>& simulated);

// The layout a player with this system language most likely types on: Japanese systems come
// with Japanese keyboards.
KeyboardLayout LayoutForSystemLanguage(const std::string& system_language_name);

// The name of a key for the key-configuration screens (UTF-8; some names pass through the
// message dictionary); "???" for a code without a name.
std::string KeyName(int scan_code);
