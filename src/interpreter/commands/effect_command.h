#pragma once

// Command 290: visual effects on a range of pictures, on one character, on the whole screen
// (map zoom and screen filters) or on the screen mask and what is drawn through it. The command
// only starts an effect; the effect runs in the frames that follow, in the subsystem that owns
// it. The map and the screen sit above this library and are reached through the links below.

#include <cstdint>
#include <functional>
#include <string>

class Game_EventInterpreter;

bool EffectCommand(Game_EventInterpreter& interpreter);  // 290

// A character effect with its values already read. Effects and what a, b, c carry:
// 0 flash (a packed colour), 1 shake (a, b amplitudes, c count), 2 and 3 looping animation
// (a packed colour, kind effect - 2), 4 fade (a target), 5 forced cell (a), 6 height (a),
// 7 pixel move (a, b), 8 walk in place (a, 0 or 1), 50 graphic (text), 51 extra graphic (text,
// slot a). `frames` is the length or period.
struct CharacterEffect {
    int32_t character = 0;  // 0 and up a map event, -2 the player, -3 to -7 followers
    int32_t effect = 0;
    int32_t a = 0, b = 0, c = 0;
    int32_t frames = 0;
    std::string text;
};

struct EffectLinkTable {
    // Pictures `first` to `last` (first <= last): effect code and its values.
    std::function<void(int32_t first, int32_t last, int32_t code, int32_t p1, int32_t p2,
                       int32_t p3, int32_t frames)>
        PictureEffectRange = [](int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {};
    std::function<void(const CharacterEffect& effect)> ApplyCharacterEffect =
        [](const CharacterEffect&) {};
    std::function<void(int32_t x, int32_t y, int32_t percent, int32_t frames)> StartMapZoom =
        [](int32_t, int32_t, int32_t, int32_t) {};
    std::function<void(int32_t code, int32_t a, int32_t b, int32_t c, int32_t frames)>
        StartScreenFilter = [](int32_t, int32_t, int32_t, int32_t, int32_t) {};
    std::function<void()> ClearScreenMask = [] {};
    std::function<void(int32_t value)> FillScreenMask = [](int32_t) {};
    std::function<void(int32_t x, int32_t y, int32_t mode, int32_t centre, const std::string& name)>
        DrawMaskImage = [](int32_t, int32_t, int32_t, int32_t, const std::string&) {};
    // Characters whose references lie in first..last draw through the mask (on) or not:
    // followers for -7..-3, the player for -2, the running map event for -1 and every map
    // event whose id lies in the range.
    std::function<void(int32_t first, int32_t last, int32_t running_map_event, bool on)>
        SetCharactersMasked = [](int32_t, int32_t, int32_t, bool) {};
};

// The links of this process (wiring between the libraries, no game state).
EffectLinkTable& EffectLinks();
void ResetEffectLinks();
