/*
 * Draws and measures hot-key notice text with a throwaway font: each call creates a font of the
 * given size in the cache's default face, uses it once and deletes it. If the font can't be
 * created, nothing is drawn and the width is 0; a negative width is clamped to 0.
 */
#include "runtime/hotkeys/notice_text.h"

#include <algorithm>

#include "kit/text/fonts.h"
#include "presentation/fonts/font_cache.h"

namespace {

int NoticeFont(int size) {
    kit::FontSpec spec;
    spec.face = SettledFontCache().DefaultFace;
    spec.size = size;
    return kit::Fonts().CreateFont(spec);
}

}  // namespace

void DrawNoticeText(int x, int y, const std::string& text, kit::Colour colour, int size) {
    const int font = NoticeFont(size);
    if (font < 0) return;
    kit::Fonts().DrawString(x, y, text, colour, font, 0);
    kit::Fonts().DeleteFont(font);
}

int NoticeTextWidth(const std::string& text, int size) {
    const int font = NoticeFont(size);
    if (font < 0) return 0;
    const int width = kit::Fonts().StringWidth(font, text);
    kit::Fonts().DeleteFont(font);
    return std::max(0, width);
}
