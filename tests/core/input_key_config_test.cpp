/*
 * Tests the key configuration layer. It covers how the keyboard state is turned into the game's
 * key table for each layout, how keys and pad buttons are set into the six config slots (with
 * swaps and range checks), and how they read back. It also covers key names and finding a pressed
 * key or button. Tests that set message language 0 set it back to 1 at the end, so later tests see
 * language 1.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "core/input/key_codes.h"
#include "core/input/key_config.h"
#include "input_test_support.h"
#include "messages/message_language.h"

namespace {

using namespace input_test;

// InputFixture provides the Game() state, Frame(), the backend and the helpers the tests call.
class KeyConfigTest : public ::testing::Test, public InputFixture {};

// The game's key table from the keyboard: the game code of every held key set, and no other,
// whichever keys are held together and wherever they lie among the keyboard's scan codes.
TEST_F(KeyConfigTest, KeyTableHoldsTheGameCodesOfTheHeldKeys) {
    // Holding every scan code from 0 to kScanCodeCount - 1 at once is the largest case.
    std::vector<int> every_key;
    for (int i = 0; i < kit::kScanCodeCount; ++i) every_key.push_back(i);
    const std::vector<std::vector<int>> cases = {
        {},
        {SDL_SCANCODE_A},
        {SDL_SCANCODE_D, SDL_SCANCODE_E},  // the last of a group of eight and the next
        {SDL_SCANCODE_RETURN, SDL_SCANCODE_ESCAPE, SDL_SCANCODE_SPACE},
        {SDL_SCANCODE_RIGHT, SDL_SCANCODE_LEFT, SDL_SCANCODE_DOWN, SDL_SCANCODE_UP},
        {SDL_SCANCODE_LCTRL, SDL_SCANCODE_LSHIFT, SDL_SCANCODE_RGUI, SDL_SCANCODE_Z},
        {kit::kScanCodeCount - 1, SDL_SCANCODE_F12},
        every_key,
    };
    for (const KeyboardLayout layout : {KeyboardLayout::kPlain, KeyboardLayout::kJapanese})
        for (const std::vector<int>& held : cases) {
            kit::KeyboardState keys;
            // The expected table is built on its own from GameScanCode. A key whose game code is 0
            // sets nothing.
            std::array<uint8_t, 256> expected{};
            for (const int key : held) {
                keys.down[size_t(key)] = 1;
                const int code = GameScanCode(key, layout);
                if (code != 0) expected[size_t(code)] = 1;
            }
            // Failures report the count of held keys and the first one, or -1 when none is held.
            EXPECT_EQ(TranslateKeyboard(keys, layout), expected)
                << held.size() << " keys held, the first " << (held.empty() ? -1 : held.front());
        }
}

// Keyboard codes go to config[0..2] and pad masks to config[3..5]. Setting a code already held by
// another slot swaps the two: 145 was in slot 1, so slot 1 takes slot 0's 144. A free code such as
// 130 changes only its own slot.
TEST_F(KeyConfigTest, AssigningAnotherSlotsValueSwapsTheTwo) {
    auto& config = Game().state.KeyConfig;
    SetKeyConfig(145, 0, true);  // the cancel key (X) as decide
    EXPECT_EQ(config[0], 145);
    EXPECT_EQ(config[1], 144);
    SetKeyConfig(303, 1, false);  // the sub button as cancel
    EXPECT_EQ(config[4], 0x40);
    EXPECT_EQ(config[5], 0x20);
    SetKeyConfig(130, 2, true);  // a free key
    EXPECT_EQ(config, (std::array<int32_t, 6>{145, 144, 130, 0x10, 0x40, 0x20}));
}

// The keyboard codes 99, 356, 0 and -1 and the pad codes 300, 321 and 100 are all refused. So is
// keyboard slot 3, even with the 150 code.
TEST_F(KeyConfigTest, OutOfRangeCodesChangeNothing) {
    const auto before = Game().state.KeyConfig;
    for (int32_t code : {99, 356, 0, -1}) SetKeyConfig(code, 0, true);
    for (int32_t code : {300, 321, 100}) SetKeyConfig(code, 1, false);
    SetKeyConfig(150, 3, true);
    EXPECT_EQ(Game().state.KeyConfig, before);
}

TEST_F(KeyConfigTest, PadCodesReadBackOnlyForButtonsOneToFifteen) {
    struct Case {
        int32_t code;
        int32_t mask;
        int32_t read_back;
    };
    // Each pad code stores a one-bit mask: 301 gives bit 4 (0x10) and 315 gives bit 18 (0x40000).
    // 318 stores 0x400, the mask of 307, so it reads back as 307. Masks that match no button 1–15
    // read back 0.
    const Case cases[] = {{301, 0x10, 301},   {315, 0x40000, 315}, {316, 0x80000, 0},
                          {317, 0x100000, 0}, {318, 0x400, 307},   {319, 0x2000, 310},
                          {320, 0x400000, 0}};
    for (const Case& c : cases) {
        // A fresh state per case keeps swaps from earlier cases out. Pad slot 0 lands in
        // KeyConfig[3].
        SystemState state;
        SetKeyConfig(c.code, 0, false, &state);
        EXPECT_EQ(state.KeyConfig[3], c.mask) << c.code;
        EXPECT_EQ(GetKeyConfig(0, false, &state), c.read_back) << c.code;
    }
    EXPECT_EQ(GetKeyConfig(0, true), 144);
    EXPECT_EQ(GetKeyConfig(5, true), 0);
}

TEST_F(KeyConfigTest, NamesOfConfiguredKeysAndButtons) {
    SetMessageLanguage(0);
    EXPECT_EQ(GetKeyConfigName(0, true), "Z");
    EXPECT_EQ(GetKeyConfigName(1, false), "ボタン2");
    SetKeyConfig(316, 0, false);
    // 316 reads back as no button, so it has no name.
    EXPECT_EQ(GetKeyConfigName(0, false), "");
    // A keyboard code is 100 plus the key number.
    SetKeyConfig(100 + scan::kLeftShift, 2, true);
    EXPECT_EQ(GetKeyConfigName(2, true), "左Shift");
    SetMessageLanguage(1);
}

TEST(KeyNames, FixedNamesAndUnknownCodes) {
    SetMessageLanguage(0);
    struct Case {
        int code;
        const char* name;
    };
    const Case cases[] = {{0x01, "ESC"}, {0x02, "1"},   {0x0B, "0"},   {0x10, "Q"},
                          {0x26, "L"},   {0x32, "M"},   {0x3B, "F1"},  {0x44, "F10"},
                          {0x57, "F11"}, {0x7D, "\\"},  {0x91, "@"},   {0xC8, "↑"},
                          {0xD3, "DEL"}, {0x00, "???"}, {0x0D, "???"}, {0xFF, "???"}};
    for (const Case& c : cases) EXPECT_EQ(KeyName(c.code), c.name) << c.code;
    SetMessageLanguage(1);
}

TEST_F(KeyConfigTest, PressedKeyCodeSkipsReservedKeysAndArmsTheFound) {
    int32_t state = 0;
    Frame({kSdlEnter, kSdlLeftShift, kSdlZ});
    // Enter and Left Shift are passed over, and Z gives 100 + 0x2C. The first flag is off, so the
    // state is left alone.
    EXPECT_EQ(PressedKeyCode(false, false, state, 0), 100 + 0x2C);
    EXPECT_EQ(state, 0);
    // A nonzero last argument asks about that code only: Z's 144 is held, 145 is not.
    EXPECT_EQ(PressedKeyCode(false, false, state, 144), 144);
    EXPECT_EQ(PressedKeyCode(false, false, state, 145), 0);
    // Z was already down at the previous update: new-only finds nothing.
    Frame({kSdlZ});
    EXPECT_EQ(PressedKeyCode(false, true, state, 0), 0);
    Frame({kSdlZ, kSdlA});
    // With the first flag on, the found key A gives 130 and its key number 0x1E goes into the
    // state.
    EXPECT_EQ(PressedKeyCode(true, false, state, 0), 100 + 0x1E);
    EXPECT_EQ(state, 0x1E);
    Frame();
    state = 77;
    // With nothing held, 0 comes back and the state is cleared.
    EXPECT_EQ(PressedKeyCode(false, false, state, 0), 0);
    EXPECT_EQ(state, 0);
}

TEST_F(KeyConfigTest, PressedPadCodeReportsAHeldButtonOnceWhileArmed) {
    kit::PadState pad;
    pad.connected = true;
    pad.buttons[1] = 1;  // B: pad button 2
    backend->SetPad(0, pad);
    Frame();
    int32_t state = 0;
    // Pad button index 1 is code 302. Arming stores it, and while it is stored the same held
    // button gives 0.
    EXPECT_EQ(PressedPadCode(true, false, state, 0), 302);
    EXPECT_EQ(state, 302);
    EXPECT_EQ(PressedPadCode(true, false, state, 0), 0);  // the same button again
    // Asking for 302 finds it; 301 is not held and 316 is no button. The state ends at 0.
    EXPECT_EQ(PressedPadCode(false, false, state, 302), 302);
    EXPECT_EQ(PressedPadCode(false, false, state, 301), 0);
    EXPECT_EQ(PressedPadCode(false, false, state, 316), 0);
    EXPECT_EQ(state, 0);
}

}  // namespace
