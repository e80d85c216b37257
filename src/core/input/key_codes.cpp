#include "core/input/key_codes.h"

#include <cstring>

#include "messages/message_dictionary.h"

namespace {

// SDL scan codes (USB usage numbers) of the keys whose game scan code differs by layout.
constexpr int kSdlEquals = 46;
constexpr int kSdlLeftBracket = 47;
constexpr int kSdlRightBracket = 48;
constexpr int kSdlBackslash = 49;
constexpr int kSdlNonUsHash = 50;
constexpr int kSdlApostrophe = 52;
constexpr int kSdlGrave = 53;

struct Pair {
    uint16_t sdl;
    uint8_t game;
};

// Keys that read the same on every layout.
constexpr Pair kCommonKeys[] = {
    // Letters A..Z (SDL 4..29).
    {4, 0x1E},
    {5, 0x30},
    {6, 0x2E},
    {7, 0x20},
    {8, 0x12},
    {9, 0x21},
    {10, 0x22},
    {11, 0x23},
    {12, 0x17},
    {13, 0x24},
    {14, 0x25},
    {15, 0x26},
    {16, 0x32},
    {17, 0x31},
    {18, 0x18},
    {19, 0x19},
    {20, 0x10},
    {21, 0x13},
    {22, 0x1F},
    {23, 0x14},
    {24, 0x16},
    {25, 0x2F},
    {26, 0x11},
    {27, 0x2D},
    {28, 0x15},
    {29, 0x2C},
    // Digits 1..9, 0.
    {30, 0x02},
    {31, 0x03},
    {32, 0x04},
    {33, 0x05},
    {34, 0x06},
    {35, 0x07},
    {36, 0x08},
    {37, 0x09},
    {38, 0x0A},
    {39, 0x0B},
    // Enter, Escape, Backspace, Tab, Space, minus.
    {40, 0x1C},
    {41, 0x01},
    {42, 0x0E},
    {43, 0x0F},
    {44, 0x39},
    {45, 0x0C},
    // Semicolon, comma, period, slash, Caps Lock.
    {51, 0x27},
    {54, 0x33},
    {55, 0x34},
    {56, 0x35},
    {57, 0x3A},
    // F1..F10, F11, F12.
    {58, 0x3B},
    {59, 0x3C},
    {60, 0x3D},
    {61, 0x3E},
    {62, 0x3F},
    {63, 0x40},
    {64, 0x41},
    {65, 0x42},
    {66, 0x43},
    {67, 0x44},
    {68, 0x57},
    {69, 0x58},
    // PrintScreen, Scroll Lock, Pause, Insert, Home, PageUp, Delete, End, PageDown.
    {70, 0xB7},
    {71, 0x46},
    {72, 0xC5},
    {73, 0xD2},
    {74, 0xC7},
    {75, 0xC9},
    {76, 0xD3},
    {77, 0xCF},
    {78, 0xD1},
    // Right, Left, Down, Up.
    {79, 0xCD},
    {80, 0xCB},
    {81, 0xD0},
    {82, 0xC8},
    // Num Lock and the keypad: / * - + Enter 1..9 0 .
    {83, 0x45},
    {84, 0xB5},
    {85, 0x37},
    {86, 0x4A},
    {87, 0x4E},
    {88, 0x9C},
    {89, 0x4F},
    {90, 0x50},
    {91, 0x51},
    {92, 0x4B},
    {93, 0x4C},
    {94, 0x4D},
    {95, 0x47},
    {96, 0x48},
    {97, 0x49},
    {98, 0x52},
    {99, 0x53},
    // The key beside left Shift on ISO keyboards, the menu key, keypad =, F13..F15.
    {100, 0x56},
    {101, 0xDD},
    {103, 0x8D},
    {104, 0x64},
    {105, 0x65},
    {106, 0x66},
    // Japanese keys: Ro, Kana, Yen, Henkan, Muhenkan (international 1..5), the Katakana and
    // Hiragana keys that some keyboards report instead of Kana, Zenkaku/Hankaku.
    {135, 0x73},
    {136, 0x70},
    {137, 0x7D},
    {138, 0x79},
    {139, 0x7B},
    {146, 0x70},
    {147, 0x70},
    {148, 0x94},
    // Left Ctrl, Shift, Alt, Windows; right Ctrl, Shift, Alt, Windows.
    {224, 0x1D},
    {225, 0x2A},
    {226, 0x38},
    {227, 0xDB},
    {228, 0x9D},
    {229, 0x36},
    {230, 0xB8},
    {231, 0xDC},
};

// The keys between the letters and Enter: their game scan codes on each layout.
struct LayoutPair {
    uint16_t sdl;
    uint8_t plain;
    uint8_t japanese;
};
constexpr LayoutPair kLayoutKeys[] = {
    {kSdlEquals, 0x0D, 0x90},        // "=" / "^"
    {kSdlLeftBracket, 0x1A, 0x91},   // "[" / "@"
    {kSdlRightBracket, 0x1B, 0x1A},  // "]" / "["
    {kSdlBackslash, 0x2B, 0x1B},     // "\" / "]"
    {kSdlNonUsHash, 0x2B, 0x1B},     // "#" of ISO keyboards / "]"
    {kSdlApostrophe, 0x28, 0x92},    // "'" / ":"
    {kSdlGrave, 0x29, 0x94},         // "`" / Zenkaku/Hankaku
};

struct Tables {
    std::array<uint8_t, kit::kScanCodeCount> plain{};
    std::array<uint8_t, kit::kScanCodeCount> japanese{};
    Tables() {
        for (const Pair& p : kCommonKeys) plain[p.sdl] = japanese[p.sdl] = p.game;
        for (const LayoutPair& p : kLayoutKeys) {
            plain[p.sdl] = p.plain;
            japanese[p.sdl] = p.japanese;
        }
    }
};

const Tables& KeyTables() {
    static const Tables tables;
    return tables;
}

}  // namespace

int FunctionKeyScanCode(int number) {
    if (number >= 1 && number <= 10) return scan::kF1 + number - 1;
    if (number == 11) return scan::kF11;
    if (number == 12) return scan::kF12;
    return 0;
}

int GameScanCode(int sdl_scan_code, KeyboardLayout layout) {
    if (sdl_scan_code < 0 || sdl_scan_code >= kit::kScanCodeCount) return 0;
    const Tables& t = KeyTables();
    return layout == KeyboardLayout::kJapanese ? t.japanese[sdl_scan_code] : t.plain[sdl_scan_code];
}

std::array<uint8_t, 256> TranslateKeyboard(const kit::KeyboardState& keys, KeyboardLayout layout) {
    const Tables& t = KeyTables();
    const auto& table = layout == KeyboardLayout::kJapanese ? t.japanese : t.plain;
    std::array<uint8_t, 256> out{};
    // Read every frame, with a key or two held at most: groups of eight keys none of which is
    // held are passed over as one.
    static_assert(kit::kScanCodeCount % 8 == 0);
    for (int group = 0; group < kit::kScanCodeCount; group += 8) {
        uint64_t held = 0;
        std::memcpy(&held, keys.down.data() + group, sizeof held);
        if (held == 0) continue;
        for (int i = group; i < group + 8; ++i)
            if (keys.down[size_t(i)] != 0 && table[size_t(i)] != 0) out[table[size_t(i)]] = 1;
    }
    return out;
}

void MergeKeys(std::array<uint8_t, 256>& keys, const std::array<uint8_t, 256>& enabled,
               const std::array<uint8_t, 256>& simulated) {
    // Run every frame over every key: without branches, into a table of its own (which no input
    // can overlap), so that the compiler takes the keys a vector at a time.
    std::array<uint8_t, 256> merged;
    for (size_t i = 0; i < merged.size(); ++i) {
        const uint8_t held = static_cast<uint8_t>(keys[i] != 0) & (enabled[i] != 0);
        merged[i] = held | (simulated[i] != 0);
    }
    keys = merged;
}

KeyboardLayout LayoutForSystemLanguage(const std::string& system_language_name) {
    return system_language_name == "Japanese" ? KeyboardLayout::kJapanese : KeyboardLayout::kPlain;
}

std::string KeyName(int scan_code) {
    static const char* const kLetters1 = "QWERTYUIOP";
    static const char* const kLetters2 = "ASDFGHJKL";
    static const char* const kLetters3 = "ZXCVBNM";
    if (scan_code >= 0x02 && scan_code <= 0x0A) return std::string(1, char('1' + scan_code - 2));
    if (scan_code >= 0x10 && scan_code <= 0x19) return std::string(1, kLetters1[scan_code - 0x10]);
    if (scan_code >= 0x1E && scan_code <= 0x26) return std::string(1, kLetters2[scan_code - 0x1E]);
    if (scan_code >= 0x2C && scan_code <= 0x32) return std::string(1, kLetters3[scan_code - 0x2C]);
    if (scan_code >= 0x3B && scan_code <= 0x44) return "F" + std::to_string(scan_code - 0x3A);
    switch (scan_code) {
        case 0x01:
            return "ESC";
        case 0x0B:
            return "0";
        case 0x0C:
            return "-";
        case 0x0E:
            return "BS";
        case 0x0F:
            return "TAB";
        case 0x1A:
            return "[";
        case 0x1B:
            return "]";
        case 0x1C:
            return "Enter";
        case 0x1D:
            return LookupMessageText("左Ctrl");
        case 0x27:
            return LookupMessageText(";");
        case 0x2A:
            return LookupMessageText("左Shift");
        case 0x2B:
        case 0x7D:
            return "\\";
        case 0x33:
            return LookupMessageText(",");
        case 0x34:
            return ".";
        case 0x35:
            return "/";
        case 0x36:
            return LookupMessageText("右Shift");
        case 0x37:
            return "Num *";
        case 0x38:
            return LookupMessageText("左Alt");
        case 0x39:
            return "SPACE";
        case 0x3A:
            return "Caps";
        case 0x45:
            return "NumLock";
        case 0x46:
            return "Scroll";
        case 0x47:
            return "Num 7";
        case 0x48:
            return "Num 8";
        case 0x49:
            return "Num 9";
        case 0x4A:
            return "Num -";
        case 0x4B:
            return "Num 4";
        case 0x4C:
            return "Num 5";
        case 0x4D:
            return "Num 6";
        case 0x4E:
            return "Num +";
        case 0x4F:
            return "Num 1";
        case 0x50:
            return "Num 2";
        case 0x51:
            return "Num 3";
        case 0x52:
            return "Num 0";
        case 0x53:
            return "Num .";
        case 0x57:
            return "F11";
        case 0x58:
            return "F12";
        case 0x90:
            return "^";
        case 0x91:
            return "@";
        case 0x92:
            return LookupMessageText(":");
        case 0x9C:
            return "Num Enter";
        case 0x9D:
            return LookupMessageText("右Ctrl");
        case 0xB5:
            return "Num /";
        case 0xB8:
            return LookupMessageText("右Alt");
        case 0xC5:
            return "Pause";
        case 0xC7:
            return "HOME";
        case 0xC8:
            return LookupMessageText("↑");
        case 0xC9:
            return "PageUp";
        case 0xCB:
            return LookupMessageText("←");
        case 0xCD:
            return LookupMessageText("→");
        case 0xCF:
            return "END";
        case 0xD0:
            return LookupMessageText("↓");
        case 0xD1:
            return "PageDown";
        case 0xD3:
            return "DEL";
        default:
            return "???";
    }
}
