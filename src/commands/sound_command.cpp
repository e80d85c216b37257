/*
 * Carries out command 140. It reads the packed word once, settles on a sound number from the
 * word's bits, an operand or a by-name play, and then plays, loads or unloads by that number.
 * Release skips everything else.
 */
#include "commands/sound_command.h"

#include "interpreter/interpreter/game_event_interpreter.h"
#include "interpreter/text/message_text.h"
#include "sound/manager/sound_manager.h"

namespace {

enum SoundAction { kPlay = 0, kLoad = 1, kUnload = 2, kRelease = 3 };
enum NumberSource { kFromBits = 0, kFromOperand = 1, kFromFileName = 2 };
constexpr int kSoundEffect = 2;
// A by-name play returning this value ends the command.
constexpr int kNothingMore = -10;
// Play and load skip this number; unload still passes it on.
constexpr int kNoNumber = -2;

int32_t OperandArg(Game_EventInterpreter& in, size_t index) {
    const EventCommand& command = *in.CurrentCommand;
    // A missing argument is a plain 0, not operand 0 resolved.
    if (index >= command.IntArgs.size()) return 0;
    return in.GetOperandValue(command.IntArgs[index]);
}

int32_t PercentOr100(int32_t v) {
    // Turns 0 into 100, so an unset volume or pitch counts as 100; 50 stays 50.
    return v == 0 ? 100 : v;
}

}  // namespace

bool SoundCommand(Game_EventInterpreter& in) {
    const EventCommand& command = *in.CurrentCommand;
    const uint32_t word = static_cast<uint32_t>(CommandArg(command, 1));
    const int action = static_cast<int>(word & 0x0F);
    const int kind = static_cast<int>((word >> 4) & 0x0F);
    const int source = static_cast<int>((word >> 24) & 0x0F);
    if (action == kRelease) {
        ReleaseSounds(false);
        return true;
    }
    const int32_t fade = OperandArg(in, 2);
    const int32_t start = OperandArg(in, 4);
    int32_t number = static_cast<int32_t>((word >> 8) & 0xFFFF);
    if (source == kFromOperand) {
        number = OperandArg(in, 3);
        // Unloading from an operand value of -1 does nothing.
        if (action == kUnload && number == -1) return true;
    } else if (source == kFromFileName) {
        ExpandOptions options;
        // Only value codes are expanded before the name is decoded.
        options.value_codes_only = true;
        const std::string name = DecodeMessageText(
            ExpandMessageText(std::string(CommandText(command, 0)), in.MapEventId(),
                              in.CommonEventId(), in.MapId, options));
        // Argument 7 goes to the by-name call only for BGM and BGS. An effect passes 0 there and
        // later uses argument 7 as its tag.
        const int32_t further = kind == kSoundEffect ? 0 : OperandArg(in, 7);
        // The number this call returns goes on into the action switch like a number from any other
        // source.
        number = PlaySoundByName(kind, fade, further, PercentOr100(OperandArg(in, 5)),
                                 PercentOr100(OperandArg(in, 6)), start, name);
        if (number == kNothingMore) return true;
    }
    switch (action) {
        case kPlay:
            if (number != kNoNumber) {
                const int32_t tag =
                    kind == kSoundEffect && command.IntArgs.size() >= 8 ? OperandArg(in, 7) : 0;
                PlaySound(kind, number, fade, start, tag);
            }
            break;
        case kLoad:
            if (number != kNoNumber) LoadSoundByNumber(kind, number);
            break;
        case kUnload:
            UnloadSound(kind, number);
            break;
        default:
            break;
    }
    return true;
}
