// The message box the kit draws itself, in a window of its own: for displays where SDL's own box
// cannot be shown (on X it needs the server's core fonts, on Wayland an outside dialog program).
// The text is drawn with the kit's fonts, so every script the game's messages use shows.

#include <SDL.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kit/backend/sdl_backend.h"
#include "kit/backend/wrap_box_text.h"
#include "kit/gfx/graphics.h"
#include "kit/gfx/scoped_draw_state.h"
#include "kit/system/stop_signal.h"
#include "kit/text/fonts.h"

namespace kit {

namespace {

constexpr int kFontSize = 16;
constexpr int kLineHeight = 22;
constexpr int kMargin = 16;
constexpr int kMaxTextWidth = 560;
constexpr int kMinWidth = 280;
constexpr int kButtonWidth = 88;
constexpr int kButtonHeight = 28;
constexpr int kButtonGap = 8;

struct BoxLayout {
    int width = 0;
    int height = 0;
    std::vector<std::string> lines;
    std::vector<SDL_Rect> buttons;
};

BoxLayout LayOut(FontSystem& fonts, int font, const std::string& text, int button_count) {
    BoxLayout box;
    box.lines = WrapBoxText(text, kMaxTextWidth,
                            [&](std::string_view line) { return fonts.StringWidth(font, line); });
    int text_width = 0;
    for (const std::string& line : box.lines)
        text_width = std::max(text_width, fonts.StringWidth(font, line));
    const int buttons_width = button_count * kButtonWidth + (button_count - 1) * kButtonGap;
    box.width = std::max({kMinWidth, text_width + 2 * kMargin, buttons_width + 2 * kMargin});
    const int text_height = static_cast<int>(box.lines.size()) * kLineHeight;
    box.height = kMargin + text_height + kMargin + kButtonHeight + kMargin;
    int x = box.width - kMargin - buttons_width;
    for (int i = 0; i < button_count; ++i) {
        box.buttons.push_back(
            {x, box.height - kMargin - kButtonHeight, kButtonWidth, kButtonHeight});
        x += kButtonWidth + kButtonGap;
    }
    return box;
}

// Draws the box into a screen of the kit's renderer and returns its pixels' copy.
std::vector<uint32_t> DrawBox(FontSystem& fonts, int font, const BoxLayout& box,
                              const std::vector<std::string>& labels, int selected) {
    Graphics& gfx = Gfx();
    const ScopedDrawState keep;
    std::vector<uint32_t> pixels;
    const int screen = gfx.CreateScreen(box.width, box.height, false);
    if (screen < 0) return pixels;
    gfx.SetDrawTarget(screen);
    gfx.SetBlendMode(BlendMode::kNone, 255);
    gfx.SetBrightness(255, 255, 255);
    gfx.DrawBox(0, 0, box.width, box.height, MakeColour(240, 240, 240), true);
    for (size_t i = 0; i < box.lines.size(); ++i)
        fonts.DrawString(kMargin, kMargin + static_cast<int>(i) * kLineHeight + 2, box.lines[i],
                         MakeColour(0, 0, 0), font, 0);
    for (size_t i = 0; i < box.buttons.size(); ++i) {
        const SDL_Rect& r = box.buttons[i];
        const Colour frame =
            static_cast<int>(i) == selected ? MakeColour(0, 90, 200) : MakeColour(120, 120, 120);
        gfx.DrawBox(r.x, r.y, r.x + r.w, r.y + r.h, frame, true);
        gfx.DrawBox(r.x + 2, r.y + 2, r.x + r.w - 2, r.y + r.h - 2, MakeColour(252, 252, 252),
                    true);
        const int label_width = fonts.StringWidth(font, labels[i]);
        fonts.DrawString(r.x + (r.w - label_width) / 2, r.y + (r.h - kFontSize) / 2, labels[i],
                         MakeColour(0, 0, 0), font, 0);
    }
    const PixelRows rows = gfx.Pixels(screen);
    if (rows.pixels != nullptr) {
        pixels.resize(static_cast<size_t>(box.width) * box.height);
        for (int y = 0; y < box.height; ++y) {
            const auto* row =
                reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(rows.pixels) +
                                                  static_cast<size_t>(y) * rows.stride_bytes);
            std::copy(row, row + box.width, pixels.begin() + static_cast<size_t>(y) * box.width);
        }
    }
    gfx.DeleteImage(screen);
    return pixels;
}

}  // namespace

int SdlBackend::ShowOwnMessageBox(const std::string& caption, const std::string& text,
                                  const std::vector<std::string>& labels, std::string* failure) {
    FontSystem& fonts = Fonts();
    FontSpec spec;
    spec.size = kFontSize;
    const int font = fonts.CreateFont(spec);
    if (font < 0) {
        *failure = "no font to draw it with";
        return -1;
    }
    const int count = static_cast<int>(labels.size());
    const BoxLayout box = LayOut(fonts, font, text, count);
    SDL_Window* window =
        SDL_CreateWindow(caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, box.width,
                         box.height, SDL_WINDOW_SHOWN | SDL_WINDOW_ALWAYS_ON_TOP);
    SDL_Renderer* renderer =
        window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    SDL_Texture* texture =
        renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                     SDL_TEXTUREACCESS_STREAMING, box.width, box.height)
                 : nullptr;
    int answer = -1;
    if (texture == nullptr) *failure = SDL_GetError();
    if (texture != nullptr) {
        const Uint32 id = SDL_GetWindowID(window);
        SDL_RaiseWindow(window);
        int selected = 0;
        bool redraw = true;
        while (answer < 0) {
            // A stop asked for by a signal has no one to answer the box: it gives its escape
            // answer, and the request stays for the game, as a request to close does.
            if (StopSignal() != 0) {
                closed_ = true;
                answer = count - 1;
                break;
            }
            if (redraw) {
                const std::vector<uint32_t> pixels = DrawBox(fonts, font, box, labels, selected);
                if (pixels.empty()) {
                    *failure = "it could not be drawn";
                    break;
                }
                SDL_UpdateTexture(texture, nullptr, pixels.data(), box.width * 4);
                SDL_RenderClear(renderer);
                SDL_RenderCopy(renderer, texture, nullptr, nullptr);
                SDL_RenderPresent(renderer);
                redraw = false;
            }
            SDL_Event event;
            if (!SDL_WaitEventTimeout(&event, 200)) continue;
            switch (event.type) {
                case SDL_QUIT:
                    // The game was asked to close: the box gives its escape answer, and the
                    // request stays for the game.
                    closed_ = true;
                    answer = count - 1;
                    break;
                case SDL_WINDOWEVENT:
                    if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
                        if (event.window.windowID == id)
                            answer = count - 1;
                        else if (IsToolWindowEvent(event.window.windowID))
                            tool_input_.close_requested = true;
                        else
                            closed_ = true;
                    } else if (event.window.windowID == id) {
                        redraw = true;
                    }
                    break;
                case SDL_KEYDOWN:
                    if (event.key.windowID != id) break;
                    switch (event.key.keysym.scancode) {
                        case SDL_SCANCODE_RETURN:
                        case SDL_SCANCODE_KP_ENTER:
                        case SDL_SCANCODE_SPACE:
                            answer = selected;
                            break;
                        case SDL_SCANCODE_ESCAPE:
                            answer = count - 1;
                            break;
                        case SDL_SCANCODE_LEFT:
                        case SDL_SCANCODE_RIGHT:
                        case SDL_SCANCODE_TAB:
                            selected = (selected + 1) % count;
                            redraw = true;
                            break;
                        default:
                            break;
                    }
                    break;
                case SDL_MOUSEBUTTONUP:
                    if (event.button.windowID != id || event.button.button != SDL_BUTTON_LEFT)
                        break;
                    for (int i = 0; i < count; ++i) {
                        const SDL_Point point{event.button.x, event.button.y};
                        if (SDL_PointInRect(&point, &box.buttons[static_cast<size_t>(i)]))
                            answer = i;
                    }
                    break;
                default:
                    break;
            }
        }
    }
    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    fonts.DeleteFont(font);
    return answer;
}

}  // namespace kit
