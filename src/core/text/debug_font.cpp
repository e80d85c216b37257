/*
 * Lazily creates the debug fonts and draws or measures text with them. Each size keeps its font
 * handle in the game's DebugFontState part. Every draw or measure call checks that handle and
 * builds the font again when it is unusable, so no call has to come first.
 */
#include "core/text/debug_font.h"

#include <algorithm>

#include "core/game_state.h"
#include "kit/text/fonts.h"
#include "messages/message_dictionary.h"

namespace {

constexpr int kDebugFontSize = 11;
constexpr int kSmallDebugFontSize = 10;

struct DebugFontState {
    int Handle = kit::kNoFont;
    int SmallHandle = kit::kNoFont;
};

// The font is built only when the stored handle is unusable, at first kit::kNoFont. The new handle
// is written back through the reference, so later calls reuse it.
int DebugFontOfSize(int& handle, int size) {
    if (!kit::Fonts().IsFontUsable(handle)) {
        kit::FontSpec spec;
        spec.face = LookupMessageText("Meiryo");
        spec.size = size;
        spec.thickness = 5;
        spec.type = kit::kFontAntiAliased;
        handle = kit::Fonts().CreateFont(spec);
    }
    return handle;
}

int DebugFont() {
    return DebugFontOfSize(Game().Part<DebugFontState>().Handle, kDebugFontSize);
}

int SmallDebugFont() {
    return DebugFontOfSize(Game().Part<DebugFontState>().SmallHandle, kSmallDebugFontSize);
}

}  // namespace

void SetDebugFont() {
    DebugFont();
}

void DrawDebugText(int x, int y, const std::string& text) {
    DrawDebugTextInColour(x, y, text, kit::MakeColour(255, 255, 255));
}

void DrawDebugTextInColour(int x, int y, const std::string& text, kit::Colour colour) {
    kit::Fonts().DrawString(x, y, text, colour, DebugFont(), 0);
}

int DebugTextWidth(const std::string& text) {
    // A negative width from the font library reads as 0.
    return std::max(0, kit::Fonts().StringWidth(DebugFont(), text));
}

void DrawSmallDebugTextInColour(int x, int y, const std::string& text, kit::Colour colour) {
    kit::Fonts().DrawString(x, y, text, colour, SmallDebugFont(), 0);
}
