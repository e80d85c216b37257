#include "core/text/debug_font.h"

#include <algorithm>

#include "core/game_state.h"
#include "kit/text/fonts.h"
#include "messages/message_dictionary.h"

namespace {

constexpr int kDebugFontSize = 11;

struct DebugFontState {
    int Handle = kit::kNoFont;
};

int DebugFont() {
    DebugFontState& state = Game().Part<DebugFontState>();
    if (!kit::Fonts().IsFontUsable(state.Handle)) {
        kit::FontSpec spec;
        spec.face = LookupMessageText("Meiryo");
        spec.size = kDebugFontSize;
        spec.thickness = 5;
        spec.type = kit::kFontAntiAliased;
        state.Handle = kit::Fonts().CreateFont(spec);
    }
    return state.Handle;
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
    return std::max(0, kit::Fonts().StringWidth(DebugFont(), text));
}
