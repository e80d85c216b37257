#include "picture_art.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "canvas.h"

namespace demo_art {

namespace {

int Mix(int a, int b, double t) {
    return int(std::lround(a + (b - a) * t));
}

Rgb MixRgb(Rgb a, Rgb b, double t) {
    return {Mix(a.r, b.r, t), Mix(a.g, b.g, t), Mix(a.b, b.b, t)};
}

// An evening sky over the hills with the town's roofs, the screen's size.
bool DrawTitleBackground(const std::filesystem::path& file) {
    constexpr int kWidth = 640, kHeight = 480;
    Canvas c(kWidth, kHeight);
    const Rgb top{24, 32, 88}, middle{150, 90, 140}, low{250, 170, 96};
    for (int y = 0; y < kHeight; ++y) {
        const double t = std::min(1.0, double(y) / 300.0);
        const Rgb sky =
            t < 0.6 ? MixRgb(top, middle, t / 0.6) : MixRgb(middle, low, (t - 0.6) / 0.4);
        c.Rect(0, y, kWidth, 1, sky);
    }
    // A few stars high up, the same in every build.
    for (int i = 0; i < 40; ++i) {
        const int x = int((i * 7919u) % kWidth), y = int((i * 104729u) % 140);
        c.Set(x, y, {255, 255, 230}, 120 + (i * 37) % 120);
    }
    c.Disc(470, 300, 46, {255, 214, 140});
    c.Disc(470, 300, 56, {255, 214, 140}, 50);
    // Two rows of hills, the nearer one darker.
    auto hills = [&](double base, double height, double wave, double phase, Rgb colour) {
        for (int x = 0; x < kWidth; ++x) {
            const double top_y = base - height * (0.5 + 0.5 * std::sin(x / wave + phase));
            c.Rect(x, int(top_y), 1, kHeight - int(top_y), colour);
        }
    };
    hills(330, 40, 70, 0.5, {70, 60, 110});
    hills(380, 30, 45, 2.0, {40, 64, 60});
    // Roofs of the town in front.
    for (int i = 0; i < 7; ++i) {
        const int x = 30 + i * 88, w = 56, y = 392 + (i % 3) * 6;
        c.Rect(x, y, w, kHeight - y, {36, 40, 52});
        for (int row = 0; row < 22; ++row) {
            const int roof_w = 8 + (w + 4) * row / 21;
            c.Rect(x + w / 2 - roof_w / 2, y - 22 + row, roof_w, 1, {90, 40, 44});
        }
        c.Rect(x + 20, y + 18, 12, 12, {255, 210, 120});
    }
    c.Rect(0, 440, kWidth, 40, {30, 36, 40});
    return c.Save(file);
}

// The game's name in block letters, each letter five by seven blocks.
bool DrawLogo(const std::filesystem::path& file) {
    static const char* const kLetters[5][7] = {
        {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."},  // P
        {"#####", "#....", "#....", "####.", "#....", "#....", "#####"},  // E
        {"#....", "#....", "#....", "#....", "#....", "#....", "#####"},  // L
        {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."},  // T
        {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"},  // A
    };
    constexpr int kBlock = 14, kGap = 14, kPad = 8;
    constexpr int kWidth = 5 * 5 * kBlock + 4 * kGap + 2 * kPad;
    constexpr int kHeight = 7 * kBlock + 2 * kPad;
    Canvas c(kWidth, kHeight);
    const Rgb outline{60, 30, 20}, gold{250, 204, 80}, light{255, 240, 170};
    for (int pass = 0; pass < 2; ++pass) {
        for (int letter = 0; letter < 5; ++letter) {
            const int x0 = kPad + letter * (5 * kBlock + kGap);
            for (int row = 0; row < 7; ++row) {
                for (int col = 0; col < 5; ++col) {
                    if (kLetters[letter][row][col] != '#') continue;
                    const int x = x0 + col * kBlock, y = kPad + row * kBlock;
                    if (pass == 0) {  // outline and shadow first, under every block
                        c.Rect(x - 3, y - 3, kBlock + 6, kBlock + 6, outline);
                        c.Rect(x + 3, y + 4, kBlock, kBlock, {20, 10, 10}, 160);
                    } else {
                        const double t = double(row) / 6.0;
                        c.Rect(x, y, kBlock, kBlock, MixRgb(light, gold, t));
                        c.Rect(x, y, kBlock, 2, light);
                    }
                }
            }
        }
    }
    return c.Save(file);
}

// A rounded panel with a light border, its inside `alpha` opaque.
bool DrawPanel(const std::filesystem::path& file, int width, int height, int alpha) {
    constexpr int kRadius = 12;
    Canvas c(width, height);
    auto inside = [&](int x, int y, int inset) {
        const int l = inset, t = inset, r = width - 1 - inset, b = height - 1 - inset,
                  radius = kRadius - inset;
        if (x < l || x > r || y < t || y > b) return false;
        const int cx = x < l + radius ? l + radius : (x > r - radius ? r - radius : x);
        const int cy = y < t + radius ? t + radius : (y > b - radius ? b - radius : y);
        const int dx = x - cx, dy = y - cy;
        return dx * dx + dy * dy <= radius * radius;
    };
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (!inside(x, y, 0)) continue;
            if (!inside(x, y, 2)) {
                c.Set(x, y, {236, 232, 248});
            } else {
                c.Set(x, y, Shade({18, 26, 70}, (height - y) / 12), alpha);
            }
        }
    }
    return c.Save(file);
}

// A small arrow pointing right.
bool DrawCursor(const std::filesystem::path& file) {
    Canvas c(24, 24);
    for (int y = 0; y < 20; ++y) {
        const int width = std::min(y, 19 - y) + 2;
        c.Rect(3, 2 + y, width + 1, 1, {60, 30, 20});
        if (y > 0 && y < 19) c.Rect(4, 2 + y, width - 1, 1, {255, 220, 110});
    }
    return c.Save(file);
}

}  // namespace

bool DrawPictures(const std::filesystem::path& folder) {
    bool ok = DrawTitleBackground(folder / "title_back.png");
    ok = DrawLogo(folder / "logo.png") && ok;
    // The menus' and the name entry's panel lets the map show through; the slot window, drawn
    // over the menu, and the notes that confirm a save or say there is none hide what is under
    // them, so no text shows through theirs. The slot window is wide enough for the longest line
    // it shows: a name of ten wide letters with "no talks yet".
    ok = DrawPanel(folder / "panel.png", 400, 240, 215) && ok;
    ok = DrawPanel(folder / "panel_solid.png", 520, 180, 255) && ok;
    ok = DrawPanel(folder / "note.png", 360, 44, 255) && ok;
    return DrawCursor(folder / "cursor.png") && ok;
}

}  // namespace demo_art
