/*
 * Stores, reads and names the three configurable slots (decide, cancel, sub) of keyboard keys and
 * pad buttons, and polls for a key or pad button to assign. The configuration array keeps keyboard
 * key codes at indexes 0..2 and pad masks at 3..5. SetKeyConfig turns a pad code into its mask,
 * and GetKeyConfig and GetKeyConfigName turn the mask back into a code or a name. PressedKeyCode
 * and PressedPadCode read the current frame through Input() and share a caller-held state value
 * across calls, so a wait is armed with one call and then polled with new-only calls.
 */
#include "core/input/key_config.h"

#include "core/errors/error_screen.h"
#include "core/game_state.h"
#include "core/input/input_state.h"
#include "core/input/pad_records.h"
#include "messages/message_dictionary.h"

namespace {

constexpr int32_t kFirstKeyCode = 100;
constexpr int32_t kLastKeyCode = 355;
constexpr int32_t kFirstPadCode = 301;
constexpr int32_t kLastPadCode = 320;
constexpr int32_t kLastReadablePadCode = 315;

// Writes go to the state passed in, or to the live game state when it is null.
SystemState& Target(SystemState* target) {
    return target != nullptr ? *target : Game().state;
}

// The mask of a pad code 301..320. Codes 318 and 319 give the masks of 307 and 310.
uint32_t PadCodeMask(int32_t code) {
    if (code == 318) return 0x400;
    if (code == 319) return 0x2000;
    if (code == 320) return 0x400000;
    // Example: code 303 gives 0x10 << 2 = 0x40, the bit of pad button 3. Codes 316 and 317 give
    // bits that MaskPadCode maps back to 0.
    return 0x10u << (code - kFirstPadCode);
}

// The pad code 301..315 of a mask, 0 for any other mask.
int32_t MaskPadCode(uint32_t mask) {
    // Only the single bits of buttons 1..15 match, so a mask set from 318 (0x400) reads back as
    // 307 and one set from 319 reads back as 310.
    for (int32_t code = kFirstPadCode; code <= kLastReadablePadCode; ++code) {
        if (mask == (0x10u << (code - kFirstPadCode))) return code;
    }
    return 0;
}

void ReportRange(bool keyboard) {
    // Range errors are shown only while the test-play flag is 1; otherwise the call just returns
    // without changing anything.
    if (Game().globals.TestPlayFlag != 1) return;
    const char* key = keyboard ? "ERROR:キー設定(キーボード)で範囲外(100～355外)の値を与えました"
                               : "ERROR:キー設定(パッド)で範囲外(301～314外)の値を与えました";
    ShowErrorScreen(true, LookupMessageText(key), "", "");
}

}  // namespace

void SetKeyConfig(int32_t code, int32_t slot, bool keyboard, SystemState* target) {
    // An out-of-range slot is ignored without a report, unlike an out-of-range code.
    if (slot < 0 || slot > 2) return;
    int32_t value = 0;
    if (keyboard) {
        if (code < kFirstKeyCode || code > kLastKeyCode) return ReportRange(true);
        value = code;
    } else {
        if (code < kFirstPadCode || code > kLastPadCode) return ReportRange(false);
        value = static_cast<int32_t>(PadCodeMask(code));
    }
    auto& config = Target(target).KeyConfig;
    const int base = keyboard ? 0 : 3;
    // Any other slot of the same device that holds the new value takes this slot's old value, so
    // two slots never end up sharing one key. Example: keys {120,130,140} with code 130 set into
    // slot 0 become {130,120,140}.
    const int32_t old = config[base + slot];
    for (int other = 0; other < 3; ++other) {
        if (other != slot && config[base + other] == value) config[base + other] = old;
    }
    config[base + slot] = value;
}

int32_t GetKeyConfig(int32_t slot, bool keyboard, const SystemState* source) {
    if (slot < 0 || slot > 2) return 0;
    const auto& config = (source != nullptr ? *source : Game().state).KeyConfig;
    if (keyboard) return config[slot];
    // Pad slots hold masks, and they are reported as pad codes: 0 when the mask is not the single
    // bit of one of buttons 1..15.
    return MaskPadCode(static_cast<uint32_t>(config[3 + slot]));
}

std::string GetKeyConfigName(int32_t slot, bool keyboard) {
    if (slot < 0 || slot > 2) return std::string();
    const auto& config = Game().state.KeyConfig;
    if (keyboard) {
        // Key codes 100..355 map to scan codes 0..255; anything else, such as 0 in an unset slot,
        // has no name.
        const int32_t scan = config[slot] - kFirstKeyCode;
        if (scan < 0 || scan > 255) return std::string();
        return KeyName(scan);
    }
    const int32_t code = MaskPadCode(static_cast<uint32_t>(config[3 + slot]));
    if (code == 0) return std::string();
    // The pad name is the dictionary text stored under a fixed prefix followed by the button
    // number 1..15.
    return LookupMessageText("ボタン" + std::to_string(code - 300));
}

int32_t PressedKeyCode(bool arm, bool new_only, int32_t& state, int32_t code) {
    const InputState& in = Input();
    // Arming clears the state, so on an arming call only the previous-frame check below filters
    // keys.
    if (arm) state = 0;
    // A key code in range is checked directly. It answers while that key is down, with no arm or
    // new-only filtering, and the state is left as it is.
    if (code >= kFirstKeyCode && code <= kLastKeyCode)
        return in.Keys[code - kFirstKeyCode] != 0 ? code : 0;
    // Otherwise the lowest scan code from 0x02 to 0x92 that is down and not excluded answers. The
    // keys listed below never answer here.
    for (int sc = 0x02; sc <= 0x92; ++sc) {
        switch (sc) {
            case scan::kEnter:
            case scan::kEscape:
            case scan::kLeftShift:
            case scan::kRightShift:
            case scan::kBackspace:
            case scan::kSpace:
            case scan::kCapsLock:
            case scan::kKana:
                continue;
            default:
                break;
        }
        if (in.Keys[sc] == 0) continue;
        // An arming or new-only call skips a key already down in the previous frame and the key
        // remembered in state, so holding the key that armed the wait gives nothing.
        if ((arm || new_only) && (sc == state || in.PreviousKeys[sc] != 0)) continue;
        if (arm)
            state = sc;
        else if (new_only)
            state = 0;
        return kFirstKeyCode + sc;
    }
    // When no key qualifies, the state clears to 0.
    state = 0;
    return 0;
}

int32_t PressedPadCode(bool arm, bool new_only, int32_t& state, int32_t code) {
    const uint32_t mask = Input().PadMask;
    // A plain read, neither arming nor new-only, forgets any armed button.
    if (!arm && !new_only) state = 0;
    // While a wait reads only new presses, a button held since the wait was armed keeps the
    // state until it is let go: it answers only once pressed again, as a held key does.
    auto take = [&](int32_t c) {
        const bool held_since_armed = state == c;
        state = arm || (new_only && held_since_armed) ? c : 0;
        return held_since_armed ? 0 : c;
    };
    // Codes 300..320 test one button; codes 300 and 316..320 never read as down here.
    if (code >= 300 && code <= kLastPadCode) {
        if (code < kFirstPadCode || code > kLastReadablePadCode ||
            (mask & PadButtonBit(code - 300)) == 0) {
            state = 0;
            return 0;
        }
        return take(code);
    }
    // Without a specific code, the lowest held button 1..15 answers. Example with new_only: armed
    // on 305 and still held, the call returns 0 and keeps 305. Once the button is let go, no
    // button is down and the state clears. Pressed again, it returns 305.
    for (int32_t c = kFirstPadCode; c <= kLastReadablePadCode; ++c) {
        if ((mask & PadButtonBit(c - 300)) != 0) return take(c);
    }
    state = 0;
    return 0;
}
