#pragma once

// A game state for the text renderer and the font cache: a 640 x 480 screen at window scale 1,
// 60 frames a second, data version 250, base font size 20 in the Japanese Gothic, anti-aliased,
// no extra spacing, and a colour table of 16 rows; plus builders of encoded display codes.

#include <gtest/gtest.h>

#include <string>

#include "core/game_state.h"
#include "core/imagecache/graph_cache.h"
#include "core/text/control_token.h"
#include "data/database/database.h"
#include "data/settings/game_settings.h"
#include "kit/gfx/graphics.h"
#include "kit/text/fonts.h"
#include "presentation/fonts/font_cache.h"
#include "presentation/text/text_renderer.h"

namespace text_test {

// Colour rows of the system database: row i = (i * 16, 255 - i * 16, 128); rows 1 to 3 and 13
// are pure colours for pictures that are easy to read.
inline uint32_t RowColour(int row) {
    switch (row) {
        case 0:
            return kit::MakeColour(255, 255, 255);
        case 1:
            return kit::MakeColour(255, 64, 64);
        case 2:
            return kit::MakeColour(64, 255, 64);
        case 3:
            return kit::MakeColour(96, 128, 255);
        case 13:
            return kit::MakeColour(255, 255, 0);
        default:
            return kit::MakeColour(row * 16, 255 - row * 16, 128);
    }
}

inline void SetColourRows(int rows) {
    Database& db = SystemDB();
    if (db.TypeData.size() < 13) db.TypeData.resize(13);
    if (db.Types.size() < 13) db.Types.resize(13);
    DbTypeData& type = db.TypeData[12];
    type.ItemCodes = {1000, 1001, 1002};
    type.Rows.clear();
    for (int i = 0; i < rows; ++i) {
        const uint32_t c = RowColour(i);
        DbRow row;
        row.Ints = {int32_t(c >> 16), int32_t((c >> 8) & 0xFF), int32_t(c & 0xFF)};
        row.Strings.clear();
        type.Rows.push_back(row);
    }
    db.Types[12].ItemDefaults = {0, 0, 0};
}

class TextFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        kit::ResetGfx(640, 480);
        ClearFontCache();
        ReleaseGraphCache();
        Game().ResetAll();
        ResetGameSettings(GameSettings(), 300);
        GameSettingsRecord& settings = GameSettings();
        settings.Bytes[kChipSizeSetting] = 32;
        settings.Bytes[kTextSpacingSetting] = 0;
        settings.Bytes[kLineSpacingSetting] = 0;
        settings.Bytes[kChoiceLineSpacingSetting] = 0;
        settings.Bytes[kCodePageSetting] = 1;
        settings.Bytes[kFontSmoothingSetting] = 0;
        for (int slot = 0; slot < 4; ++slot) settings.Texts[kFontFaceSlot0 + slot].clear();
        // The base font is the monospaced Japanese Gothic: half-width characters are half
        // the size wide, the others the size.
        settings.Texts[kFontFaceSlot0] = "MS Gothic";
        RuntimeGlobals& g = Game().globals;
        g.DataVersion = 250;
        g.WindowScale = 1;
        g.TicksPerFrame = 1;
        g.ScreenWidth = 640;
        g.ScreenHeight = 480;
        g.ChipSize = 32;
        g.DrawFilterMode = 0;
        SystemState& s = Game().state;
        s.TextSize = 20;
        s.RubyFontSize = 10;
        s.FontWeight = 5;
        s.TextShadow = 0;
        s.MessageSpeed = 120;
        s.PictureTextSpeed = 60;
        s.MessageWait = 1;
        ResetDatabaseState();
        SetColourRows(16);
        ChooseDefaultFonts();
    }
    void TearDown() override {
        ClearFontCache();
        ReleaseGraphCache();
    }
};

// --- Encoded display codes, as the message-text encoder writes them ------------------------------

inline std::string Simple(int code) {
    return std::string{control_token::kLead, '\x02', static_cast<char>(code)};
}
inline std::string Three(int code, int32_t value, bool closing) {
    std::string token{control_token::kLead, static_cast<char>(closing ? 6 : 5),
                      static_cast<char>(code)};
    control_token::AppendThreeByte(token, value);
    if (closing) token += control_token::kLead;
    return token;
}
inline std::string Two(int code, int32_t value, bool closing) {
    std::string token{control_token::kLead, static_cast<char>(closing ? 5 : 4),
                      static_cast<char>(code)};
    control_token::AppendTwoByte(token, value);
    if (closing) token += control_token::kLead;
    return token;
}
inline std::string Colour(int index) {
    return Three(2, index, true);
}
inline std::string Size(int size) {
    return Two(3, size, true);
}
inline std::string Speed(int speed) {
    return Three(12, speed, true);
}
inline std::string Slot(int slot) {
    return std::string{control_token::kLead, '\x04', '\x11', static_cast<char>(slot + 14),
                       control_token::kLead};
}
inline std::string EdgeWidth(int width) {
    return Two(35, width, true);
}
inline std::string Icon(int number) {
    return Three(22, number, false);
}
inline std::string IconScale(int percent) {
    return Three(37, percent, false);
}
inline std::string MoveX(int offset) {
    return Two(24, offset + 5000, true);
}
inline std::string AbsoluteX(int x) {
    return Two(29, x + 5000, true);
}
inline std::string Ruby(const std::string& base, const std::string& reading) {
    return Simple(9) + base + "," + reading + "]";
}
inline std::string Image(const std::string& name) {
    return Simple(23) + name + "]";
}
inline const std::string kWait = Simple(14);
inline const std::string kKeyWait = Simple(15);
inline const std::string kAutoClose = Simple(16);
inline const std::string kEdgeOn = Simple(5);
inline const std::string kEdgeOff = Simple(6);
inline const std::string kShadowOn = Simple(40);
inline const std::string kInstantOn = Simple(32);
inline const std::string kInstantOff = Simple(11);

// An icon image of size x size in 4-pixel squares of two opaque colours.
inline int MakeCheckerIcon(int size) {
    kit::Bitmap bitmap;
    bitmap.width = bitmap.height = size;
    bitmap.has_alpha = true;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            bitmap.pixels.push_back(((x / 4 + y / 4) % 2) ? 0xFFFF8000 : 0xFF0080FF);
    return kit::Gfx().AddBitmap(bitmap);
}

// Draws `renderer` `frames` times the way a window does: advance, then draw.
inline void RunFrames(TextRenderer& renderer, int frames) {
    for (int i = 0; i < frames; ++i) {
        renderer.AdvanceTextReveal();
        DrawText(renderer, true);
    }
}

}  // namespace text_test
