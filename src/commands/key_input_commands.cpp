#include "commands/key_input_commands.h"

#include <algorithm>
#include <cstdint>

#include "core/game_state.h"
#include "core/input/input_state.h"
#include "interpreter/interpreter/game_event_interpreter.h"
#include "interpreter/waits/key_input_wait.h"

namespace {

// Bits of 123's flag word that the command itself reads; the reading reads the others.
constexpr int32_t kWaitForAnswer = 1 << 7;
constexpr int32_t kSpecificCode = 1 << 12;

// The flag word of 125 and 126 keeps its kind in the top four bits.
int32_t KindOf(int32_t word) {
    return static_cast<int32_t>(static_cast<uint32_t>(word) >> 28);
}

// Index into the 256-entry key tables of a key code, held inside the table.
size_t KeyIndex(int32_t key_code) {
    return size_t(std::clamp<int64_t>(int64_t{key_code} - 100, 0, 255));
}

// Bits of 125 and 126 kind 0 and the enable entries they name.
struct ButtonBit {
    int32_t bit;
    EnableIndex index;
};
constexpr ButtonBit kButtonBits[] = {
    {0, kEnableDecide}, {1, kEnableCancel}, {2, kEnableSub}, {4, kEnableDown},
    {5, kEnableLeft},   {6, kEnableRight},  {7, kEnableUp},
};

}  // namespace

bool KeyInputCommand(Game_EventInterpreter& in) {
    const EventCommand& command = *in.CurrentCommand;
    const int32_t flags = CommandArg(command, 2);
    in.KeyCodeToTest = 0;
    if ((flags & kSpecificCode) != 0 && command.IntArgs.size() >= 4)
        in.KeyCodeToTest = in.GetOperandValue(command.IntArgs[3]);
    if ((flags & kWaitForAnswer) == 0) {
        WaitForKeyInput(in);
        return true;
    }
    in.WaitingForKey = 1;
    // A key or button already held when the wait begins does not answer it.
    IgnoreKeysAlreadyHeld(in, flags);
    return true;
}

bool SimulateInputCommand(Game_EventInterpreter& in) {
    const EventCommand& command = *in.CurrentCommand;
    const int32_t word = CommandArg(command, 1);
    SimulatedInput& sim = Input().Simulated;
    sim.used = 1;
    auto bit = [word](int n) { return ((word >> n) & 1) != 0; };
    switch (KindOf(word)) {
        case 0: {
            uint8_t* flags[7] = {&sim.decide, &sim.cancel, &sim.sub,  &sim.up,
                                 &sim.down,   &sim.left,   &sim.right};
            for (const ButtonBit& b : kButtonBits)
                if (bit(b.bit)) *flags[b.index] = 1;
            break;
        }
        case 1:
            sim.keys[KeyIndex(in.GetOperandValue(CommandArg(command, 2)))] = 1;
            break;
        case 2:
            if (bit(0)) sim.mouse_left = 1;
            if (bit(1)) sim.mouse_right = 1;
            if (bit(2)) sim.mouse_middle = 1;
            if (bit(3)) {
                sim.mouse_x = in.GetOperandValue(CommandArg(command, 2));
                sim.mouse_y = in.GetOperandValue(CommandArg(command, 3));
            }
            if (bit(4)) {
                sim.wheel_flag = 1;
                sim.wheel = in.GetOperandValue(CommandArg(command, 2));
            }
            break;
        default:
            break;
    }
    return true;
}

bool InputEnableCommand(Game_EventInterpreter& in) {
    const EventCommand& command = *in.CurrentCommand;
    const int32_t word = CommandArg(command, 1);
    InputState& input = Input();
    auto bit = [word](int n) { return ((word >> n) & 1) != 0; };
    switch (KindOf(word)) {
        case 0:
            // Bit 8 switches a button off for the player's own actions only; bit 9 entirely.
            for (const ButtonBit& b : kButtonBits) {
                if (!bit(b.bit)) continue;
                input.ButtonEnableFlags[b.index] = bit(9) ? 0 : 1;
                input.PlayerButtonFlags[b.index] = (bit(8) || bit(9)) ? 0 : 1;
            }
            break;
        case 1: {
            const uint8_t value = bit(8) ? 0 : 1;
            const int32_t item = word & 15;
            if (item == 0) {
                const int32_t key = in.GetOperandValue(CommandArg(command, 2));
                if (key == -1)
                    input.KeyEnableFlags.fill(value);
                else
                    input.KeyEnableFlags[KeyIndex(key)] = value;
            } else if (item == 1) {
                input.MouseEnabled = value;
            } else if (item == 2) {
                input.PadEnabled = value;
            } else if (item == 3) {
                input.KeyEnableFlags.fill(value);
                input.MouseEnabled = value;
                input.PadEnabled = value;
            }
            break;
        }
        default:
            break;
    }
    return true;
}
