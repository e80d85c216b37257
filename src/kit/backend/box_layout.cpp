#include "kit/backend/box_layout.h"

#include <algorithm>

namespace kit {

namespace {

constexpr int kMaxTextWidth = 560;
constexpr int kMinWidth = 280;
constexpr int kButtonGap = 8;
// Room kept free around the box within the area for the frame and title bar a window manager
// adds: the box's own size does not include them.
constexpr int kFrameRoom = 64;
constexpr std::string_view kEllipsis = "\u2026";

// `line` shortened, a character at a time from its end, until it and an ellipsis fit.
std::string WithEllipsis(std::string line, int max_width, const TextWidth& width) {
    while (!line.empty() && width(line + std::string(kEllipsis)) > max_width) {
        // A UTF-8 character goes whole: its continuation bytes first, then the byte they follow
        // (its lead byte, or the whole of a character of one byte).
        while (!line.empty() && (static_cast<unsigned char>(line.back()) & 0xC0) == 0x80)
            line.pop_back();
        if (!line.empty()) line.pop_back();
    }
    return line + std::string(kEllipsis);
}

}  // namespace

BoxLayout LayOutBox(std::string_view text, int button_count, const BoxRect& area,
                    const TextWidth& width) {
    BoxLayout box;
    const int buttons_width = button_count * kBoxButtonWidth + (button_count - 1) * kButtonGap;
    const int room_width = std::max(area.w - kFrameRoom, buttons_width + 2 * kBoxMargin);
    const int room_height = area.h - kFrameRoom;
    const int max_text_width = std::clamp(room_width - 2 * kBoxMargin, 1, kMaxTextWidth);
    // At least one line shows, on a display too small even for that.
    const int fixed_height = 3 * kBoxMargin + kBoxButtonHeight;
    const auto max_lines =
        static_cast<size_t>(std::max(1, (room_height - fixed_height) / kBoxLineHeight));
    box.lines = WrapBoxText(text, max_text_width, width, max_lines + 1);
    if (box.lines.size() > max_lines) {
        box.lines.resize(max_lines);
        box.lines.back() = WithEllipsis(box.lines.back(), max_text_width, width);
    }
    int text_width = 0;
    for (const std::string& line : box.lines) text_width = std::max(text_width, width(line));
    BoxRect& window = box.window;
    window.w = std::max({std::min(kMinWidth, room_width), text_width + 2 * kBoxMargin,
                         buttons_width + 2 * kBoxMargin});
    window.h = fixed_height + static_cast<int>(box.lines.size()) * kBoxLineHeight;
    // Centred in the area; a box larger than the area (a display smaller than one line and the
    // buttons) keeps its top left corner, where its text starts, on the screen.
    window.x = area.x + std::max(0, (area.w - window.w) / 2);
    window.y = area.y + std::max(0, (area.h - window.h) / 2);
    int x = window.w - kBoxMargin - buttons_width;
    for (int i = 0; i < button_count; ++i) {
        box.buttons.push_back(
            {x, window.h - kBoxMargin - kBoxButtonHeight, kBoxButtonWidth, kBoxButtonHeight});
        x += kBoxButtonWidth + kButtonGap;
    }
    return box;
}

}  // namespace kit
