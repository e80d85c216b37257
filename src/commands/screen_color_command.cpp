/*
 * Converts the stored 0..200 colour values of command 151 to -255..255 and starts either a flash
 * or a tone change that lasts the frames of operand 2.
 */
#include "commands/screen_color_command.h"

#include "interpreter/interpreter/game_event_interpreter.h"
#include "presentation/effects/screen_effects.h"

int32_t ScreenColourComponent(int32_t stored) {
    // The product is taken in 64 bits so large operand values cannot overflow. For example, 0
    // gives -255, 100 gives 0, 150 gives 50*255/100 = 127, and 200 gives 255.
    return int32_t((int64_t(stored) - 100) * 255 / 100);
}

bool ScreenColorCommand(Game_EventInterpreter& in) {
    const auto& args = in.CurrentCommand->IntArgs;
    const auto arg = [&](size_t i) { return i < args.size() ? args[i] : 0; };
    const int32_t word = arg(1);
    // Bit 24 of argument 1 chooses a flash over a tone change.
    const bool flash = ((word >> 24) & 1) != 0;
    const int32_t frames = in.GetOperandValue(arg(2));
    int32_t r, g, b;
    if (args.size() < 4) {
        // Older data packs the three colours into the low bytes of the first argument.
        r = word & 0xFF;
        g = (word >> 8) & 0xFF;
        b = (word >> 16) & 0xFF;
    } else {
        // Arguments 3..5 are operands, unlike the packed bytes, which are used as they stand.
        r = in.GetOperandValue(arg(3));
        g = in.GetOperandValue(arg(4));
        b = in.GetOperandValue(arg(5));
    }
    r = ScreenColourComponent(r);
    g = ScreenColourComponent(g);
    b = ScreenColourComponent(b);
    if (flash)
        StartScreenFlash(r, g, b, frames);
    else
        StartScreenTone(r, g, b, frames);
    return true;
}
