#pragma once

// The window title, written once in every drawn frame: the game's title, or a line with the
// frame rates and the frame-skip mode (F8), and in test play a detailed line with timings. In
// test play, while F8 is held, a debug overlay is drawn over the frame; while a replay plays,
// its time is drawn. It also counts the drawn frames per second.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "kit/gfx/pixel.h"

// What the title keeps for the whole run.
struct WindowTitleState {
    bool Started = false;
    int32_t DrawnCounter = 0;
    int64_t BaseMs = 0;
    int32_t DrawnRate = 0;
    int32_t PreviousMode = 0;
    // The values the short line was last written with (-1: none yet).
    int32_t LastMode = -1;
    int32_t LastDrawnRate = -1;
    int32_t LastRunRate = -1;
    int32_t LastSkipMode = -1;
    std::array<int32_t, 5> CommandSamples{};
    int32_t SampleIndex = 0;
};

// One interpreter of the running chain, for the overlay.
struct OverlayInterpreter {
    int32_t map_event = -1;     // -1: no map event runs
    int32_t common_event = -1;  // -1: no common event runs
    int32_t line = 0;
    bool waits_for_child = false;
};

// What the test-play overlay shows, gathered from the subsystems that own it
// (GatherTitleOverlayData in runtime/title/title_overlay.h).
struct TitleOverlayData {
    int32_t picture_count = 0;
    int32_t image_cache_count = 0;
    int32_t sound_count = 0;
    int32_t map_number = 0;
    // Common event number and current line of every running parallel common event.
    std::vector<std::array<int32_t, 2>> running_common_events;
    // The main interpreter and its children, outermost first; empty when it does not run.
    std::vector<OverlayInterpreter> interpreter_chain;
    std::vector<std::string> image_cache_names;
    std::vector<std::string> sound_names;
    std::vector<std::string> sprite_names;
    std::vector<int32_t> picture_numbers;
};

// One text of the overlay at drawing-screen pixels.
struct OverlayText {
    int x = 0;
    int y = 0;
    std::string text;
    kit::Colour colour = 0;
};

// The overlay's texts in drawing order: those over the darkened frame, and those over the
// darker band of its lower part (the picture numbers).
struct TitleOverlayLayout {
    std::vector<OverlayText> upper;
    std::vector<OverlayText> lower;
};

// Places the overlay's texts for a screen `width` pixels wide, with `sprite_count` images loaded
// and texts as wide as `text_width` measures them.
TitleOverlayLayout LayOutTitleOverlay(const TitleOverlayData& data, int32_t sprite_count,
                                      int32_t width,
                                      const std::function<int(const std::string&)>& text_width);

// The time a replay has played, as hours, minutes and seconds of 60 frames ("00:01:02").
std::string ReplayTimeText(int32_t frames);

void UpdateWindowTitle(float frame_skip_factor);

// The game's own title: the template of the game's settings (or the default one) filled in, or
// the title the game set, which replaces it whole.
std::string GameWindowTitle();
// The update-time part of the test-play line for an update of `micros` µs.
std::string UpdateTimeText(int64_t micros);
