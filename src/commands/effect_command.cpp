/*
 * Applies the effect command. EffectCommand splits argument 1 into a target in the low four bits
 * and an effect number in the next eight bits, then sends the effect to pictures, one character,
 * the screen or the mask. Values are read through GetOperandValue, so they may come from
 * variables; the walk-in-place value and the mask-image mode are the exceptions and are used as
 * written. A character effect is gathered into a CharacterEffect and applied only when its number
 * is known. Picture effects also write watch lines to the debug window.
 */
#include "commands/effect_command.h"

#include <algorithm>
#include <climits>
#include <utility>

#include "commands/character_ref.h"
#include "core/game_state.h"
#include "interpreter/debug/debug_watch.h"
#include "interpreter/interpreter/game_event_interpreter.h"
#include "interpreter/text/message_text.h"
#include "map/current_map/game_current_map.h"
#include "map/current_map/map_characters.h"
#include "map/scene/scene_feed.h"
#include "messages/message_dictionary.h"
#include "presentation/effects/screen_effects.h"
#include "presentation/effects/screen_mask.h"
#include "presentation/pictures/picture.h"
#include "presentation/pictures/picture_range.h"
#include "presentation/services/presentation_services.h"

namespace {

// Selected by the low four bits of argument 1 in EffectCommand; any other value is ignored there.
enum Target : int32_t { kPictures = 0, kCharacter = 1, kScreen = 2, kMask = 3 };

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

void ApplyCharacterEffect(const CharacterEffect& e) {
    // An unknown character reference changes nothing.
    Game_Character* c = FindCharacter(e.character);
    if (c == nullptr) return;
    switch (e.effect) {
        case 0:
            c->SetCharacterFlash(e.a, e.frames);
            return;
        case 1:
            c->SetCharacterShake(e.a, e.b, e.c, e.frames);
            return;
        case 2:
        case 3:
            // Effect 2 passes 0 and effect 3 passes 1 as the second value.
            c->SetCharacterLoopAnimation(e.a, e.effect - 2, e.frames);
            return;
        case 4:
            c->SetCharacterFade(e.a, e.frames);
            return;
        case 5:
            // Forced cell, height and walk in place are set directly, with no frame count.
            c->ForcedCell = e.a;
            return;
        case 6:
            c->Height = e.a;
            return;
        case 7:
            c->PixelMove(e.a, e.b);
            return;
        case 8:
            c->WalkInPlace = e.a;
            return;
        case 50:
        case 51:
            // The page's own look first, so that it cannot undo the new graphic later.
            if (e.character >= 0) c->RefreshEventPage(true);
            if (e.effect == 50)
                c->SetCharacterGraphic(e.text);
            else
                c->SetExtraGraphic(e.text, e.a);
            // The sprite takes the graphic now, so that a file that cannot be read is reported
            // by this command even when a later one names another.
            LoadCharacterSpriteGraphics(*c);
            return;
        default:
            return;
    }
}

// Makes three passes over one id range. The first loop covers the player and follower references,
// the second the running map event when the range holds -1, and the third every map event whose id
// lies in the range. on sets the flag to 1, off to 0.
void SetCharactersMasked(int32_t first, int32_t last, int32_t running_map_event, bool on) {
    const uint8_t flag = on ? 1 : 0;
    for (int32_t ref = kFirstFollowerRef - 4; ref <= kPlayerRef; ++ref)
        if (ref >= first && ref <= last)
            if (Game_Character* c = FindCharacter(ref)) c->MaskEnabled = flag;
    if (first <= -1 && last >= -1 && running_map_event >= 0)
        if (Game_Event* e = FindMapEvent(running_map_event)) e->MaskEnabled = flag;
    for (Game_Event& e : CurrentMap().MapEvents)
        if (e.Id >= 0 && e.Id >= first && e.Id <= last) e.MaskEnabled = flag;
}

// A colour value -100..100 per channel as one integer of three bytes, 100 neutral.
int32_t PackCharacterColour(int32_t r, int32_t g, int32_t b) {
    // Example: -100, 0 and 100 become bytes 0, 100 and 200, packed as 0x0064C8 (25800). A value of
    // 150 is clamped to 100 first and gives 200.
    const auto byte = [](int32_t v) { return std::clamp(v, -100, 100) + 100; };
    return byte(r) << 16 | byte(g) << 8 | byte(b);
}

void WritePictureEffectWatchLines(int32_t first, int32_t last) {
    // Nothing is written unless the debug window is open and at least one picture number is
    // watched.
    if (!DebugWindowIsOpen() || DebugWatches().PictureWatchSet.empty()) return;
    WritePictureWatchLines(first, last, LookupMessageText("Effect"));
    RequestDebugWindowRefresh();
}

// Expands string argument 0. With value_codes_only set, only value codes are expanded.
std::string ExpandText(Game_EventInterpreter& in, bool value_codes_only) {
    ExpandOptions options;
    options.value_codes_only = value_codes_only;
    return ExpandMessageText(std::string(CommandText(*in.CurrentCommand, 0)), in.MapEventId(),
                             in.CommonEventId(), in.MapId, options);
}

void CharacterEffectCommand(Game_EventInterpreter& in, int32_t effect, int32_t frames) {
    const EventCommand& command = *in.CurrentCommand;
    const int32_t character = ResolveCharacterRef(in, CommandArg(command, 3));
    // A reference that names no character ends the command before any value is read.
    if (character == kNoCharacter) return;
    CharacterEffect e;
    e.character = character;
    e.effect = effect;
    e.frames = frames;
    const auto value = [&](size_t i) { return in.GetOperandValue(CommandArg(command, i)); };
    switch (effect) {
        case 0:
        case 2:
        case 3:
            e.a = PackCharacterColour(value(5), value(6), value(7));
            break;
        case 1:
            e.a = value(5), e.b = value(6), e.c = value(7);
            break;
        case 4:
        case 5:
        case 6:
            e.a = value(5);
            break;
        case 7:
            e.a = value(5), e.b = value(6);
            break;
        case 8:
            // Written in the command as it stands, never read as a variable.
            e.a = std::clamp(CommandArg(command, 5), 0, 1);
            break;
        case 50:
            e.text = ExpandText(in, false);
            break;
        case 51:
            e.text = ExpandText(in, false);
            e.a = value(5);
            break;
        // Unknown effect numbers return here, so ApplyCharacterEffect only ever sees the effects
        // listed above.
        default:
            return;
    }
    ApplyCharacterEffect(e);
}

void ScreenEffectCommand(Game_EventInterpreter& in, int32_t effect, int32_t frames) {
    const EventCommand& command = *in.CurrentCommand;
    const auto value = [&](size_t i) { return in.GetOperandValue(CommandArg(command, i)); };
    switch (effect) {
        case 0: {
            // The percentage is at least 1, so 0 or a negative value zooms at 1.
            const int32_t x = value(5), y = value(6), percent = std::max(value(7), 1);
            CurrentMap().StartMapZoom(x, y, percent, frames);
            return;
        }
        case 10:
            // Effect 10 clears the filter: kind -1, with zero values and no frames.
            StartScreenFilter(-1, 0, 0, 0, 0);
            return;
        case 11:
        case 12:
        case 13:
        case 16:
        case 17:
        case 18: {
            const int32_t a = value(5), b = value(6), c = value(7);
            // The filter kind is the effect minus 10; for example, effect 16 gives kind 6.
            StartScreenFilter(effect - 10, a, b, c, frames);
            return;
        }
        default:
            return;
    }
}

void MaskEffectCommand(Game_EventInterpreter& in, int32_t effect, int32_t frames) {
    const EventCommand& command = *in.CurrentCommand;
    const auto value = [&](size_t i) { return in.GetOperandValue(CommandArg(command, i)); };
    // Arguments 3 and 4 give the range in either order: 9 and 3 become 3 to 9.
    const auto range = [&] {
        const int32_t a = value(3), b = value(4);
        return std::pair{std::min(a, b), std::max(a, b)};
    };
    switch (effect) {
        case 0: {
            const int32_t p1 = value(5), p2 = value(6), p3 = value(7);
            // Effect 0 applies kind 1002 to every picture number from -INT32_MAX to INT32_MAX - 1,
            // then clears the screen mask.
            PictureEffectRange(LivePictures(), -INT32_MAX, INT32_MAX - 1, 1002, p1, p2, p3, frames);
            ClearScreenMask();
            return;
        }
        case 1:
        case 2: {
            const auto [first, last] = range();
            const int32_t p1 = value(5), p2 = value(6), p3 = value(7);
            // Effects 1 and 2 become kinds 1001 and 1002 over the given picture range.
            PictureEffectRange(LivePictures(), first, last, 1000 + effect, p1, p2, p3, frames);
            return;
        }
        case 3:
        case 4:
            // Effect 3 fills with 0 and effect 4 with 1.
            FillScreenMask(effect - 3);
            return;
        case 5:
        case 6: {
            const int32_t x = value(5), y = value(6);
            // The mode is written in the command as it stands.
            DrawMaskImage(x, y, CommandArg(command, 7), effect == 6 ? 1 : 0, ExpandText(in, true));
            return;
        }
        case 7:
        case 8: {
            const auto [first, last] = range();
            // Effect 7 turns masking on and 8 turns it off for the characters in the range.
            SetCharactersMasked(first, last, in.MapEventId(), effect == 7);
            return;
        }
        case 9:
        case 10:
            // Effect 9 masks the tile map and 10 unmasks it.
            Game().state.TileMapMasked = effect == 9 ? 1 : 0;
            return;
        default:
            return;
    }
}

}  // namespace

bool EffectCommand(Game_EventInterpreter& in) {
    const EventCommand& command = *in.CurrentCommand;
    const int32_t word = CommandArg(command, 1);
    // Example: word 0x51 gives target 1, one character, and effect 5, forced cell.
    const int32_t target = word & 0xF, effect = (word >> 4) & 0xFF;
    switch (target) {
        case kPictures: {
            const int32_t a = in.GetOperandValue(CommandArg(command, 3));
            const int32_t b = in.GetOperandValue(CommandArg(command, 4));
            const int32_t frames = in.GetOperandValue(CommandArg(command, 2));
            const int32_t p3 = in.GetOperandValue(CommandArg(command, 7));
            const int32_t p2 = in.GetOperandValue(CommandArg(command, 6));
            const int32_t p1 = in.GetOperandValue(CommandArg(command, 5));
            // The two range ends may come in either order.
            const int32_t first = std::min(a, b), last = std::max(a, b);
            PictureEffectRange(LivePictures(), first, last, effect, p1, p2, p3, frames);
            WritePictureEffectWatchLines(first, last);
            return true;
        }
        case kCharacter:
            CharacterEffectCommand(in, effect, in.GetOperandValue(CommandArg(command, 2)));
            return true;
        case kScreen:
            ScreenEffectCommand(in, effect, in.GetOperandValue(CommandArg(command, 2)));
            return true;
        case kMask:
            MaskEffectCommand(in, effect, in.GetOperandValue(CommandArg(command, 2)));
            return true;
        // Unknown targets do nothing; every path returns true.
        default:
            return true;
    }
}
