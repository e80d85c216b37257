// The message box the kit draws itself, in a window of its own: for displays where SDL's own box
// cannot be shown (on X it needs the server's core fonts, on Wayland an outside dialog program).
// The text is drawn with the kit's fonts, so every script the game's messages use shows.

#include <SDL.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kit/backend/box_layout.h"
#include "kit/backend/sdl_backend.h"
#include "kit/gfx/graphics.h"
#include "kit/gfx/scoped_draw_state.h"
#include "kit/system/stop_signal.h"
#include "kit/text/fonts.h"

namespace kit {

namespace {

// The part of the display the box may take: the usable part of the display the game's window is
// on (without panels), the whole display where that is unknown.
BoxRect BoxArea(SDL_Window* game_window) {
    const int index =
        game_window != nullptr ? std::max(0, SDL_GetWindowDisplayIndex(game_window)) : 0;
    SDL_Rect bounds{};
    if (SDL_GetDisplayUsableBounds(index, &bounds) != 0 || bounds.w <= 0 || bounds.h <= 0) {
        if (SDL_GetDisplayBounds(index, &bounds) != 0 || bounds.w <= 0 || bounds.h <= 0)
            bounds = {0, 0, 640, 480};
    }
    return {bounds.x, bounds.y, bounds.w, bounds.h};
}

// Draws the box into a screen of the kit's renderer and returns its pixels' copy.
std::vector<uint32_t> DrawBox(FontSystem& fonts, int font, const BoxLayout& box,
                              const std::vector<std::string>& labels, int selected) {
    Graphics& gfx = Gfx();
    const ScopedDrawState keep;
    std::vector<uint32_t> pixels;
    const int box_width = box.window.w;
    const int box_height = box.window.h;
    const int screen = gfx.CreateScreen(box_width, box_height, false);
    if (screen < 0) return pixels;
    gfx.SetDrawTarget(screen);
    gfx.SetBlendMode(BlendMode::kNone, 255);
    gfx.SetBrightness(255, 255, 255);
    gfx.DrawBox(0, 0, box_width, box_height, MakeColour(240, 240, 240), true);
    for (size_t i = 0; i < box.lines.size(); ++i)
        fonts.DrawString(kBoxMargin, kBoxMargin + static_cast<int>(i) * kBoxLineHeight + 2,
                         box.lines[i], MakeColour(0, 0, 0), font, 0);
    for (size_t i = 0; i < box.buttons.size(); ++i) {
        const BoxRect& r = box.buttons[i];
        const Colour frame =
            static_cast<int>(i) == selected ? MakeColour(0, 90, 200) : MakeColour(120, 120, 120);
        gfx.DrawBox(r.x, r.y, r.x + r.w, r.y + r.h, frame, true);
        gfx.DrawBox(r.x + 2, r.y + 2, r.x + r.w - 2, r.y + r.h - 2, MakeColour(252, 252, 252),
                    true);
        const int label_width = fonts.StringWidth(font, labels[i]);
        fonts.DrawString(r.x + (r.w - label_width) / 2, r.y + (r.h - kBoxFontSize) / 2, labels[i],
                         MakeColour(0, 0, 0), font, 0);
    }
    const PixelRows rows = gfx.Pixels(screen);
    if (rows.pixels != nullptr) {
        pixels.resize(static_cast<size_t>(box_width) * box_height);
        for (int y = 0; y < box_height; ++y) {
            const auto* row =
                reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(rows.pixels) +
                                                  static_cast<size_t>(y) * rows.stride_bytes);
            std::copy(row, row + box_width, pixels.begin() + static_cast<size_t>(y) * box_width);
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
    spec.size = kBoxFontSize;
    const int font = fonts.CreateFont(spec);
    if (font < 0) {
        *failure = "no font to draw it with";
        return -1;
    }
    const int count = static_cast<int>(labels.size());
    const BoxLayout box = LayOutBox(text, count, BoxArea(window_), [&](std::string_view line) {
        return fonts.StringWidth(font, line);
    });
    const BoxRect& place = box.window;
    SDL_Window* window = SDL_CreateWindow(caption.c_str(), place.x, place.y, place.w, place.h,
                                          SDL_WINDOW_SHOWN | SDL_WINDOW_ALWAYS_ON_TOP);
    SDL_Renderer* renderer =
        window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    SDL_Texture* texture = renderer
                               ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                                   SDL_TEXTUREACCESS_STREAMING, place.w, place.h)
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
                SDL_UpdateTexture(texture, nullptr, pixels.data(), place.w * 4);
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
                        const BoxRect& r = box.buttons[static_cast<size_t>(i)];
                        const SDL_Point point{event.button.x, event.button.y};
                        const SDL_Rect button{r.x, r.y, r.w, r.h};
                        if (SDL_PointInRect(&point, &button)) answer = i;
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
